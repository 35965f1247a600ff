// The parameters of painted-area objects: the shared site-part block, then
// the areas (node counts, coordinates and one value per area of each
// attribute), the origin and the display settings from 43 on.
#pragma once

#include <cstdint>

#include "addon/1_vocabulary/records/PaintData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "host/types/ApiBase.hpp"

// One painted area of a painted-area object.
struct PaintInfo {
    PaintInfo();
    ~PaintInfo();
    PaintInfo(const PaintInfo&) = default;
    PaintInfo& operator=(const PaintInfo&) = default;

    VF_List<VF_CoordLong> outline;
    std::int32_t fill;          // retino
    std::int16_t pen;           // penna
    std::int16_t fillPen;       // penna_retino
    std::int16_t fillBkgPen;    // sfondo_retino
    std::int16_t material;      // mat
    double levelDifference;     // dislivello
};

class PaintLP : public BaseIDLP {
public:
    enum {
        kNodes = 43,
        kCoordinates = 44,
        kMat = 45,
        kRetino = 46,
        kPennaRetino = 47,
        kSfondoRetino = 48,
        kPenna = 49,
        kOffsetZ = 50,
        kOrigine = 51,
        kShowID = 52,
        kDislivello = 53,
    };

    PaintLP() : BaseIDLP(nullptr, EntPaint) {}
    explicit PaintLP(API_AddParType** handle) : BaseIDLP(handle, EntPaint) {}

    const char* ParamName(long index) override;

    // One value per area, one column. 1 writes, 0 appends what it reads.
    bool mat(VF_List<short>& values, short mode);
    bool retino(VF_List<short>& values, short mode);
    bool retino(VF_List<int>& values, short mode);
    bool pennaretino(VF_List<short>& values, short mode);
    bool sfondoretino(VF_List<short>& values, short mode);
    bool penna(VF_List<short>& values, short mode);
    bool dislivello(VF_List<double>& values, short mode);
    // The object's origin, one row of x, y; other modes do nothing.
    bool origine(API_Coord& origin, short mode);
    // The areas' node counts and all their nodes, area after area. Reading
    // checks the counts against the coordinates before it keeps anything:
    // a count without its nodes refuses the whole read.
    bool nodescoordinates(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, short mode);
    // Writes the origin into the element's parameters; stored only with `store`.
    bool SetOrigine(API_Element& element, API_Coord& origin, bool store);
    // The whole list of areas.
    bool HatchesData(VF_List<PaintInfo>& areas, short mode);
    bool Data(PaintData& record, short mode);
    // Copies every parameter the painted-area settings do not set into the
    // other adapter's part; the flag is not used.
    bool DataNotSet(PaintLP& target, bool unused);
};
