// Test hooks of the base library: the handle registry's counts and its
// allocation failures. Tests and the test facade use them; the add-on never does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
