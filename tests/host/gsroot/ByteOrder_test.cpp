/*
 * Checks the converters that turn big-endian numbers into host numbers in place, by value for each
 * type and then by applying them twice.
 */
#include "host/gsroot/ByteOrder.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a number stored big-endian, as the framework's byte files hold them.
template <class T>
T FromBigEndian(std::initializer_list<unsigned char> bytes, void (*convert)(T*))
{
    // Copying the bytes avoids reading a T through a misaligned or wrongly typed pointer. The list
    // must hold at least sizeof(T) bytes.
    T value;
    std::memcpy(&value, bytes.begin(), sizeof(T));
    convert(&value);
    return value;
}

TEST(ByteOrder, BigEndianBytesGiveHostNumbers)
{
    EXPECT_EQ(FromBigEndian<std::int16_t>({0xFF, 0xFE}, IVShort), -2);
    EXPECT_EQ(FromBigEndian<std::uint16_t>({0x12, 0x34}, IVUShort), 0x1234);
    // 0x270A is 39 * 256 + 10 = 9994.
    EXPECT_EQ(FromBigEndian<std::int32_t>({0x00, 0x00, 0x27, 0x0A}, IVLong), 9994);  // shapefile file code
    EXPECT_EQ(FromBigEndian<std::uint32_t>({0x80, 0, 0, 1}, IVULong), 0x80000001u);
    EXPECT_EQ(FromBigEndian<std::int64_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, IVInt64), -2);
    EXPECT_EQ(FromBigEndian<double>({0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, IVDouble), 3.141592653589793);
    EXPECT_EQ(FromBigEndian<float>({0x3F, 0xC0, 0x00, 0x00}, IVFloat), 1.5f);
}

TEST(ByteOrder, ConversionIsItsOwnInverse)
{
    double d = -1234.5678;
    IVDouble(&d);
    IVDouble(&d);
    EXPECT_EQ(d, -1234.5678);
    std::uint64_t u = 0x0102030405060708ull;
    IVUInt64(&u);
    // A single conversion reverses all eight bytes, as expected on a little-endian host.
    EXPECT_EQ(u, 0x0807060504030201ull);
}

}  // namespace
