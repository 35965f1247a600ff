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

// Test hooks of the handle registry.
namespace HostMemory {

std::size_t LiveHandles();
std::size_t LivePointers();
// Labels of the calls that allocated the blocks still alive.
std::vector<std::string> LiveBlocks();
// Makes the k-th allocation from now (1 = the next) fail; 0 switches it off.
// Reallocations count as allocations.
void FailNthAllocation(long k);
// Makes every allocation of more than `bytes` fail; negative switches it off.
void FailAllocationsAbove(long long bytes);
// Makes every reallocation move the block, to catch stale pointers into handles.
void MoveOnRealloc(bool on);
// Number of allocations and reallocations seen so far.
long AllocationCount();
// Clears every hook (not the registry).
void ResetHooks();

}  // namespace HostMemory
