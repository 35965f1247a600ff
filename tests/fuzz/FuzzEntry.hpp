// One libFuzzer entry point per reader. Built with LANTOVA_FUZZER (clang,
// -fsanitize=fuzzer) each file is a fuzzer of its own; otherwise the entry is
// an ordinary function that the corpus replay test calls on every seed.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef LANTOVA_FUZZER
#define LANTOVA_FUZZ_ENTRY(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define LANTOVA_FUZZ_ENTRY(name) int Fuzz_##name(const std::uint8_t* data, std::size_t size)
#endif

int Fuzz_bmp_load(const std::uint8_t* data, std::size_t size);
int Fuzz_picture_detect(const std::uint8_t* data, std::size_t size);
int Fuzz_versions_parse(const std::uint8_t* data, std::size_t size);
