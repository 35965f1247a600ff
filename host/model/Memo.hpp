// The host's own copy of an element memo, and the conversions between it and
// the API_ElementMemo handles the add-on gives and receives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/types/ApiElements.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/model/SharedArray.hpp"

namespace HostModel {

struct MemoData {
    // First: a read of any element asks whether it has one (the record's
    // hot part lies just before).
    std::u16string infoString;
    std::vector<API_Coord> coords;  // polygons: from 1 (entry 0 unused); spline control points: from 0
    std::vector<std::int32_t> pends;
    std::vector<API_PolyArc> parcs;
    std::vector<std::uint32_t> vertexIDs;
    std::vector<std::uint32_t> edgeIDs;
    std::vector<std::uint32_t> contourIDs;
    std::vector<API_EdgeSide> edgeSides;
    std::vector<API_EdgeAttr> edgeAttrs;
    std::vector<double> meshPolyZ;
    // A terrain's level points: shared with the undo history's copies.
    SharedArray<API_MeshLevelCoord> meshLevelCoords;
    SharedArray<std::int32_t> meshLevelEnds;
    std::vector<API_SplineDir> bezierDirs;
    std::string textContent;  // UTF-8, lines joined by LF
    bool hasText = false;
    std::vector<std::int32_t> textLineStarts;
    ParamBlock params;
    bool hasParams = false;
};

// Whether a memo holds nothing: no member differs from a new one.
bool IsEmpty(const MemoData& data);

// An element's memo, held out of line: most elements a survey makes (points,
// lines) have none, and an empty memo inline would cost every record its
// full size. Reading an absent memo reads an empty one; writing through a
// non-const access makes it. Assigning an empty memo drops it.
class MemoSlot {
public:
    MemoSlot() = default;
    MemoSlot(const MemoSlot& o) : p_(o.p_ ? std::make_unique<MemoData>(*o.p_) : nullptr) {}
    MemoSlot(MemoSlot&&) noexcept = default;
    MemoSlot& operator=(const MemoSlot& o)
    {
        if (this != &o)
            p_ = o.p_ ? std::make_unique<MemoData>(*o.p_) : nullptr;
        return *this;
    }
    MemoSlot& operator=(MemoSlot&&) noexcept = default;
    MemoSlot& operator=(MemoData data)
    {
        if (IsEmpty(data))
            p_.reset();
        else if (p_)
            *p_ = std::move(data);
        else
            p_ = std::make_unique<MemoData>(std::move(data));
        return *this;
    }

    bool Present() const { return p_ != nullptr; }
    const MemoData& operator*() const { return p_ ? *p_ : Empty(); }
    const MemoData* operator->() const { return &**this; }
    MemoData& operator*()
    {
        if (!p_)
            p_ = std::make_unique<MemoData>();
        return *p_;
    }
    MemoData* operator->() { return &**this; }
    // Reads take it where a memo is asked for.
    operator const MemoData&() const { return **this; }

private:
    static const MemoData& Empty();
    std::unique_ptr<MemoData> p_;
};

// Does the mask select a member group (0 selects everything)?
inline bool MaskHas(std::uint64_t mask, std::uint64_t bit) { return mask == 0 || (mask & bit) != 0; }

// Copies the members the mask selects from a memo the add-on gave; members
// that are null leave the data's member as it is. False for a malformed
// parameter handle.
bool MemoFromApi(const API_ElementMemo& memo, std::uint64_t mask, MemoData& data);
// Fills a zeroed memo with new copies of the members the mask selects for the
// element type (the caller owns them). APIERR_MEMFULL on a failed allocation,
// with nothing left allocated.
GSErrCode MemoToApi(const MemoData& data, API_ElemTypeID type, std::uint64_t mask, API_ElementMemo& memo);
// Frees every member; null members are fine.
void DisposeMemo(API_ElementMemo& memo);

// Checks an element's geometry against its memo (polygon counts, contours,
// arcs, mesh heights and level lines, spline and text data), and completes
// what the host derives (vertex, edge and contour ids; text lines; trims the
// arrays to their counts). NoError, APIERR_BADPOLY or APIERR_BADPARS.
GSErrCode CheckAndComplete(API_Element& element, MemoData& data);

}  // namespace HostModel
