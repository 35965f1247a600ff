// Byte-order helpers: convert numbers in place between big-endian order (the
// order of the framework's byte files and of shapefile headers) and host order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace HostByteOrder {

template <class T>
inline void Reverse(T* value)
{
    if constexpr (std::endian::native == std::endian::little) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
            const unsigned char t = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = t;
        }
        std::memcpy(value, bytes, sizeof(T));
    }
}

}  // namespace HostByteOrder

// Each converts big-endian to host order and back (the operation is its own inverse).
inline void IVShort(std::int16_t* value) { HostByteOrder::Reverse(value); }
inline void IVUShort(std::uint16_t* value) { HostByteOrder::Reverse(value); }
inline void IVLong(std::int32_t* value) { HostByteOrder::Reverse(value); }
inline void IVULong(std::uint32_t* value) { HostByteOrder::Reverse(value); }
inline void IVInt64(std::int64_t* value) { HostByteOrder::Reverse(value); }
inline void IVUInt64(std::uint64_t* value) { HostByteOrder::Reverse(value); }
inline void IVFloat(float* value) { HostByteOrder::Reverse(value); }
inline void IVDouble(double* value) { HostByteOrder::Reverse(value); }
