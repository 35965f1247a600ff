// Relocatable memory handles and plain blocks of the host's base library.
// Every block is zero-filled and registered, so tests can count what is still
// alive and make any allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using GSHandle = char**;
using GSPtr = char*;
using GSSize = std::int32_t;

// Flag bit 2 asks for a cleared block; the host clears every block anyway.
constexpr std::int32_t ALLCLEAR = 2;

GSHandle BMAllocateHandle(GSSize size, std::int32_t flags, std::int32_t reserved);
GSHandle BMReallocHandle(GSHandle handle, GSSize size, std::int32_t flags, std::int32_t reserved);
GSSize BMGetHandleSize(GSHandle handle);
void BMKillHandle(GSHandle handle);
GSPtr BMAllocatePtr(GSSize size, std::int32_t flags, std::int32_t reserved);
void BMKillPtr(GSPtr ptr);
GSSize BMGetPtrSize(GSPtr ptr);
void BNMoveMemory(void* dst, const void* src, std::size_t n);
void BNZeroMemory(void* dst, std::size_t n);

namespace HostMemory {
// Asks the system to map the pages of a large fresh block about to be
// written in one go: a page fault per page costs far more (on a virtual
// machine above all) than the copy that touches it. Small blocks and
// systems without the request are left as they are.
void PrepareForWrite(void* block, std::size_t bytes);
// A new handle holding a copy of `size` bytes: what BMAllocateHandle and a
// copy into it give, without clearing first what the copy overwrites at
// once (a read of a large site's user data makes one per element).
GSHandle NewHandleWith(const void* bytes, GSSize size);
// The same for a block of `size` bytes whose first `used` come from `bytes`
// and the rest are zero.
GSHandle NewHandleWith(const void* bytes, GSSize used, GSSize size);
// `reuse` itself, cleared and resized to `size`, when it is a live handle of
// the host; else a new cleared handle. A reader of many elements' user data
// then fills one handle over and over rather than making one per element.
// Null when memory runs out: `reuse` is then left as it was.
GSHandle ClearedHandle(GSHandle reuse, GSSize size);
}  // namespace HostMemory

