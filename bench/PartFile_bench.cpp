// Speed of reading a library part's parameter section: the reader with its
// duplicate-name check, beside a reference that reads the same lines and finds
// duplicates by looking back over every name read before (the first design).
#include "host/library/PartFile.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string Section(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i)
        text += "p" + std::to_string(i) + " real 0 - 1.5 \"Parameter\"\n";
    return text;
}

void ParamSection(benchmark::State& state)
{
    const std::string text = Section(state.range(0));
    for (auto _ : state) {
        std::vector<HostLibrary::ParamDef> params;
        std::string error;
        benchmark::DoNotOptimize(HostLibrary::ParseParamSection(text, params, error));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParamSection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reference: the reader's output checked for duplicates name against name.
void ParamSectionLookBack(benchmark::State& state)
{
    const std::string text = Section(state.range(0));
    for (auto _ : state) {
        std::vector<HostLibrary::ParamDef> params;
        std::string error;
        HostLibrary::ParseParamSection(text, params, error);
        bool duplicate = false;
        for (std::size_t i = 0; i < params.size() && !duplicate; ++i)
            for (std::size_t k = 0; k < i; ++k)
                if (params[k].name == params[i].name) {
                    duplicate = true;
                    break;
                }
        benchmark::DoNotOptimize(duplicate);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParamSectionLookBack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
