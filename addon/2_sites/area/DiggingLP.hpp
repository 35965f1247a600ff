// The parameters of plateau parts, level or sloped: the shared site-part
// block, then the slopes, the level and (sloped plateaus only) the slope's
// direction and origin from 43 on.
#pragma once

#include "addon/1_vocabulary/records/DiggingData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class DiggingLP : public BaseIDLP {
public:
    enum { kSlopeAngleCut = 43, kSlopeAngleFill = 44, kLivello = 45, kSlope = 47, kLanguage = 50 };

    explicit DiggingLP(bool slopedPlateau = false) : BaseIDLP(nullptr, EntDigging), sloped(slopedPlateau) {}
    DiggingLP(API_AddParType** handle, bool slopedPlateau) : BaseIDLP(handle, EntDigging), sloped(slopedPlateau) {}

    // The slope's direction and origin (46 to 49) are names of sloped plateaus only.
    const char* ParamName(long index) override;
    // The slopes lean above flat and at most upright, the bands' extensions
    // are 0 or more, and a sloped plateau's slope stays under upright.
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. The flag says whether the plateau is sloped.
    bool Data(DiggingData& record, bool slopedPlateau, short mode);
    // The placed plateau's level.
    bool GetDiggingLevel(API_Element& element, double& level);

    bool sloped;
};
