// Blocks of megabytes that a command fills at once (the GUID table of a
// project of a million elements, the regions its records are cut from),
// mapped on their own: they start on a large-page boundary, take whole large
// pages (LargeRoom), and are mapped on large pages where the system offers
// them, so that their first write costs a fault per 2 MiB rather than one per
// 4 KiB. A block reads as zeros.
//
// A program that measures its memory may define
//   extern "C" void HostMemoryMapped(std::ptrdiff_t bytes);
// to learn of the bytes MapLarge and GrowLarge map (positive) and UnmapLarge
// gives back (negative), which the C allocator does not see.
#pragma once

#include <cstddef>

namespace HostMemory {

std::size_t LargeRoom(std::size_t bytes);
// Null when the system refuses.
void* MapLarge(std::size_t bytes);
// Grows a block of MapLarge from `oldBytes` to `bytes` (no fewer): in place
// where the addresses after it are free, else moved whole without a copy (its
// pages go along). The added bytes read as zeros. Null when refused: the
// block is then as it was.
void* GrowLarge(void* block, std::size_t oldBytes, std::size_t bytes);
// Gives back a block of MapLarge of `bytes` (as asked for, or as last grown to).
void UnmapLarge(void* block, std::size_t bytes) noexcept;

// One large page (LargeRoom(1) bytes) for a caller that takes them one after
// another, as a command that makes a million records does: the next one is
// cleared by the system on a thread of its own while the caller fills this
// one. The system clears a fresh page on its first write, and on a virtual
// machine that is a trip to the hypervisor for each of its small pages: a
// large part of such a command's time, spent here beside it. The page asked
// for ahead is counted (HostMemoryMapped) when asked for, on the caller's
// thread. Given back with UnmapLarge; null when the system refuses.
void* MapLargeAhead();

}  // namespace HostMemory
