// A growable byte block in host memory for the framework's file texts. An
// allocation failure is sticky: the buffer reports it instead of throwing.
#pragma once

#include "host/gsroot/Memory.hpp"

#include <cstring>

class VF_ByteBuffer {
public:
    VF_ByteBuffer() = default;
    ~VF_ByteBuffer()
    {
        if (handle != nullptr)
            BMKillHandle(handle);
    }
    VF_ByteBuffer(VF_ByteBuffer const&) = delete;
    VF_ByteBuffer& operator=(VF_ByteBuffer const&) = delete;

    // Makes room for `size` bytes (contents kept, new bytes zero); false when
    // the host cannot give that much.
    bool Reserve(unsigned long long size)
    {
        if (failed || size > kMaxSize)
            return !(failed = true);
        if (size <= capacity)
            return true;
        unsigned long long grown = capacity < 256 ? 256 : capacity * 2;
        if (grown < size)
            grown = size;
        if (grown > kMaxSize)
            grown = kMaxSize;
        GSHandle h = handle == nullptr ? BMAllocateHandle(static_cast<GSSize>(grown), ALLCLEAR, 0)
                                       : BMReallocHandle(handle, static_cast<GSSize>(grown), ALLCLEAR, 0);
        if (h == nullptr)
            return !(failed = true);
        handle = h;
        capacity = grown;
        return true;
    }
    bool Append(char const* bytes, unsigned long long n)
    {
        if (n == 0)
            return !failed;
        if (!Reserve(size + n))
            return false;
        std::memcpy(*handle + size, bytes, n);
        size += n;
        return true;
    }
    bool Append(char c) { return Append(&c, 1); }
    // Sets the used size after the caller wrote into Data() (at most the capacity).
    void SetSize(unsigned long long n) { size = n <= capacity ? n : capacity; }

    char* Data() { return handle != nullptr ? *handle : nullptr; }
    char const* Data() const { return handle != nullptr ? *handle : nullptr; }
    unsigned long long Size() const { return size; }
    bool Failed() const { return failed; }

    // Host blocks take 32-bit sizes.
    static constexpr unsigned long long kMaxSize = 0x7FFFFFF0ull;

private:
    GSHandle handle = nullptr;
    unsigned long long size = 0;
    unsigned long long capacity = 0;
    bool failed = false;
};
