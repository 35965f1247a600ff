// The bytes the add-on and the host have mapped past the C allocator (large
// lists and blocks on large pages) and not given back, as a program that
// measures its memory learns of them.
#pragma once

#include <cstddef>

std::ptrdiff_t MappedBytes();
