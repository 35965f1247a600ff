// A polygon held as the host's polygon record, for the host's polygon
// services. Its node lists use a notation of their own: a vertex has status 0;
// an arc edge is its centre (1), its middle point (2) and then its end vertex
// (0); the last entry, the first vertex repeated, has status -1.
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "host/geometry/Polygon2DData.hpp"

class VF_Poly;
class VF_HPoly;

class VF_Poly2DAC {
public:
    // The working record of one contour while a polygon with holes is converted.
    struct VF_Poly2DACSub {
        VF_List<VF_CoordLong> nodes;
        long vertexCount = 0;
        long arcCount = 0;
        ~VF_Poly2DACSub();
    };

    VF_Poly2DAC();
    VF_Poly2DAC(const VF_Poly2DAC& other);
    VF_Poly2DAC& operator=(const VF_Poly2DAC& other);
    ~VF_Poly2DAC();

    bool Set(Geometry::Polygon2DData const& record);
    bool Set(VF_List<VF_CoordLong> const& nodes);
    bool Set(VF_Poly const& poly);
    bool Set(VF_HPoly const& poly);
    // Contour c (from 1) as a record of its own.
    bool GetPoly(long const& contour, VF_Poly2DAC& target) const;
    bool IsClockwise();
    void GetCoordLongList(VF_List<VF_CoordLong>& nodes) const;
    bool Equals(VF_Poly2DAC const& other);

    Geometry::Polygon2DData& Data() { return data_; }
    const Geometry::Polygon2DData& Data() const { return data_; }

private:
    bool Build(const VF_List<VF_Poly2DACSub>& contours, long centreStatus);
    bool Finish();
    Geometry::Polygon2DData data_;
};
