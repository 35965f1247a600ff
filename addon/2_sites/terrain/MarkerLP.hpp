// The parameters of level markers (a grid of levels or single ones) and of
// markers on survey points, both over the one marker settings record.
#pragma once

#include "addon/1_vocabulary/parts/BaseLP.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"
#include "host/types/ApiBase.hpp"

class MarkerLP : public BaseLP {
public:
    MarkerLP() = default;
    explicit MarkerLP(API_AddParType** handle) : BaseLP(handle) {}

    const char* ParamName(long index) override;
    // 1 writes, any other mode reads; a failed read leaves the record as it was.
    bool Data(MarkerData& record, short mode);
    // The level grid; reading appends and gives the counts only when the
    // whole grid was read and holds rows x columns values.
    bool livello(VF_List<double>& levels, long& rows, long& cols, short mode);
    bool pointref(API_Coord& point, short mode);
};

class MarkerPtLP : public BaseLP {
public:
    MarkerPtLP() = default;
    explicit MarkerPtLP(API_AddParType** handle) : BaseLP(handle) {}

    const char* ParamName(long index) override;
    // As MarkerLP::Data; a write also stores the project's offset, negated,
    // which is never read back.
    bool Data(MarkerData& record, short mode);
    // One point per row of x, y, z; reading appends.
    bool coordinates(VF_List<API_Coord3D>& points, short mode);
    bool codice(VF_List<VF_String>& codes, short mode);
    bool commenti(VF_List<VF_String>& comments, short mode);

private:
    bool Texts(VF_List<VF_String>& texts, long index, short mode);
};
