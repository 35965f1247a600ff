// The parameters of basin parts and of the temporary part the basin tool
// draws its areas with.
#pragma once

#include "addon/1_vocabulary/records/BasinData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class BasinLP : public BaseIDLP {
public:
    enum { kPerimetroBase = 43, kShowFill = 44, kRetino = 45, kNegativeLevel = 46, kLanguage = 47 };

    BasinLP() : BaseIDLP(nullptr, EntBasin) {}
    explicit BasinLP(API_AddParType** handle) : BaseIDLP(handle, EntBasin) {}

    const char* ParamName(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. The depth is split as a building's height is.
    bool Data(Basin::BasinData& record, short mode);
    // The base perimeter as rows of x, y, status (not the four-column form of
    // the shared block); reading appends, other modes do nothing.
    using BaseIDLP::perimetrobase;
    bool perimetrobase(VF_List<VF_CoordLong>& nodes, short mode);
};

class BasinBuilderLP : public BaseIDLP {
public:
    enum { kLivello = 43, kMeshLevel = 44 };

    BasinBuilderLP() : BaseIDLP(nullptr, EntBasin) {}
    explicit BasinBuilderLP(API_AddParType** handle) : BaseIDLP(handle, EntBasin) {}

    const char* ParamName(long index) override;
};
