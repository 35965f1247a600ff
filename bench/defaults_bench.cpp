// The defaults read at every opening of the tool palette: from the user's
// preferences file over the shipped preferences part, beside the built-in
// values alone and beside reading the file alone.
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Preferences.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/script/SimHost.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void WithPart(SimHost&)
{
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
    ACAPI_Register_BuiltInLibrary();
}

void WritePreferencesFromPart()
{
    API_AddParType** params = nullptr;
    double a = 0, b = 0;
    long count = 0;
    VF_LibPart::Params(VF_LibPart::Index("ZR_PREFS", API_LibTypeObject), &params, &a, &b, &count);
    VF_Preferences p;
    p.ImportFromParams(params, true);
    p.SavePreferences(VF_Preferences::GetDefaultPrefLoc());
    ACAPI_DisposeAddParHdl(&params);
}

// Argument 1: from the preferences file over the part; 0: no file, the built-in values.
void InitDefaults(benchmark::State& state)
{
    SimHost host;
    WithPart(host);
    if (state.range(0) != 0)
        WritePreferencesFromPart();
    Main store;
    for (auto _ : state)
        store.InitDefaults();
    benchmark::DoNotOptimize(store.roadData.leftCutAngle);
}
BENCHMARK(InitDefaults)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void ReadPreferencesFileAlone(benchmark::State& state)
{
    SimHost host;
    WithPart(host);
    WritePreferencesFromPart();
    for (auto _ : state) {
        VF_Preferences p;
        p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true);
        benchmark::DoNotOptimize(p.items.GetCount());
    }
}
BENCHMARK(ReadPreferencesFileAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
