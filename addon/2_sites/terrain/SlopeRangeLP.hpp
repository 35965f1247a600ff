// The parameters of the slope-range map: its slope polygons with their
// indices and slopes, and its settings record.
#pragma once

#include "addon/1_vocabulary/parts/BaseLP.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"
#include "framework/geometry/Mesh.hpp"

class SlopeRangeLP : public BaseLP {
public:
    SlopeRangeLP() = default;
    explicit SlopeRangeLP(API_AddParType** handle) : BaseLP(handle) {}

    const char* ParamName(long index) override;

    // Written by the map itself, never read back.
    bool XYZmask(VF_List<VF_Poly3D>& polygons);
    bool indici(VF_List<long>& indices);
    bool slopes(VF_List<double>& values);
    // true writes, false reads; a failed read leaves the record as it was.
    bool Data(SlopeRangeData& record, bool write);

    // The rows of the mask for `rows` rows: row i holds x, y, z of vertex i
    // of every polygon, or zeros where a polygon has fewer vertices.
    static void PgonsToDouble(VF_List<VF_Poly3D>& polygons, long const& rows, VF_List<double>& out);
};
