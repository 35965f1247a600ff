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

// For a caller that knows it will need a block (or more of one) soon but not
// yet, as a table that fills towards its next doubling does: the pages are
// mapped and cleared by the thread of MapLargeAhead while the caller goes on,
// rather than on the caller's thread when it needs them. They are counted
// (HostMemoryMapped) at once, on the caller's thread, as MapLarge counts them.
//
// A block of MapLarge as MapLarge gives it; its pages may still be being
// cleared, which its first writes then wait for. Null when refused.
void* MapLargeLater(std::size_t bytes);
// Grows a block of MapLarge from `oldBytes` to `bytes` as GrowLarge does,
// moved or not, but the added bytes stay out of the caller's reach (for the
// address checker) until it grows the block to them with GrowLarge (old bytes
// `bytes`), which then maps here what the thread has not yet. The block
// counts as grown to `bytes` for GrowLarge and UnmapLarge from now on. Null
// when refused: the block is then as it was.
void* GrowLargeLater(void* block, std::size_t oldBytes, std::size_t bytes);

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
