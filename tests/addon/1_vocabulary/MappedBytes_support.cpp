/*
 * Keeps one atomic running total of the byte changes reported to it.
 */
#include "tests/addon/1_vocabulary/MappedBytes.hpp"

#include <atomic>

namespace {
std::atomic<std::ptrdiff_t> gMapped{0};
}  // namespace

extern "C" void HostMemoryMapped(std::ptrdiff_t bytes) { gMapped += bytes; }

std::ptrdiff_t MappedBytes() { return gMapped; }
