// Basic records of the host interface shared by every area: GUIDs and plane and
// space coordinates. Callers zero a record over its whole size before filling it.
#pragma once

#include <cstdint>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Guid.hpp"

struct API_Guid {
    std::uint32_t time_low;
    std::uint16_t time_mid;
    std::uint16_t time_hi_and_version;
    std::uint8_t clock_seq_hi_and_reserved;
    std::uint8_t clock_seq_low;
    std::uint8_t node[6];
};
static_assert(sizeof(API_Guid) == 16, "API_Guid is 16 bytes");


inline GS::Guid APIGuid2GSGuid(const API_Guid& g)
{
    GS::Guid out;
    static_assert(sizeof(out) == sizeof(g));
    __builtin_memcpy(static_cast<void*>(&out), &g, sizeof g);
    return out;
}

inline API_Guid GSGuid2APIGuid(const GS::Guid& g)
{
    API_Guid out;
    __builtin_memcpy(static_cast<void*>(&out), &g, sizeof g);
    return out;
}

inline bool operator==(const API_Guid& a, const API_Guid& b) { return __builtin_memcmp(&a, &b, sizeof a) == 0; }
inline bool operator!=(const API_Guid& a, const API_Guid& b) { return !(a == b); }

const API_Guid APINULLGuid = {0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};

struct API_Coord {
    double x;
    double y;
};

struct API_Coord3D {
    double x;
    double y;
    double z;
};

struct API_Box {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

struct API_Box3D {
    double xMin;
    double yMin;
    double zMin;
    double xMax;
    double yMax;
    double zMax;
};

// An arc of a host polygon: the edge from vertex begIndex to endIndex (both
// 1-based) bulges by arcAngle (radians, positive counter-clockwise).
struct API_PolyArc {
    std::int32_t begIndex;
    std::int32_t endIndex;
    double arcAngle;
};
