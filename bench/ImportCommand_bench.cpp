// The text import command whole, as a user runs it (the add-on loaded through
// its entry points, the file chosen, the options and results dialogs confirmed, the points created with their
// records in one undo step, the notifications delivered), beside GDAL's
// read-all of the same file through its CSV driver, in the same run. The
// file is survey rows "code;x;y;z;comment" tiled from one synthetic terrain.
// Counters: ours_ms, gdal_ms, ratio_vs_gdal, the same in CPU time, and the heap peak of the
// command per point created with the file's bytes taken off
// (bytes_per_point; every allocation, malloc's included).
#include "SideBySide.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/Entry.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/answers/Answers.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Project.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/CallLog.hpp"

#include <gdal/gdal_priv.h>
#include <gdal/ogrsf_frmts.h>

#include <malloc.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllHeap.hpp"

namespace {

namespace fs = std::filesystem;

double Terrain(double x, double y) { return 200 + 30 * std::sin(x / 170) * std::cos(y / 230) + 0.01 * x; }

// `rows` survey rows on lines of 1000, with a code each.
const fs::path& SurveyFile(long rows)
{
    static std::map<long, fs::path> made;
    auto it = made.find(rows);
    if (it != made.end())
        return it->second;
    const fs::path dir = fs::temp_directory_path() / "lantova_import_command_bench";
    fs::create_directories(dir);
    const fs::path f = dir / ("survey_" + std::to_string(rows) + ".TXT");
    std::ofstream out(f);
    char buf[128];
    for (long i = 0; i < rows; ++i) {
        const double x = 500000 + (i % 1000) * 1.013, y = 6000000 + (i / 1000) * 0.987;
        std::snprintf(buf, sizeof buf, "P%ld;%.3f;%.3f;%.3f;pt\n", i, x, y, Terrain(x - 500000, y - 6000000));
        out << buf;
    }
    return made.emplace(rows, f).first->second;
}

using AllHeap::Measure;
using AllHeap::Measured;

// A fresh host with the add-on's resources and default point settings.
std::unique_ptr<SimHost> FreshHost()
{
    auto host = std::make_unique<SimHost>();
    if (!HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"))
        std::abort();
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
    gVF_Language = 1;
    // The add-on as the host loads it: its notification handlers run on the
    // points the command creates, as they do for a user.
    API_EnvirParams envir;
    envir.serverInfo = {};
    envir.serverInfo.serverApplication = 1;
    if (CheckEnvironment(&envir) != APIAddon_Preload || RegisterInterface() != NoError || Initialize() != NoError)
        std::abort();
    gMain.pointData.Default();
    HostCalls::ClearLog();
    return host;
}

void TextImportCommand(benchmark::State& state)
{
    const long rows = state.range(0);
    const fs::path f = SurveyFile(rows);
    GDALAllRegister();
    double oursSeconds = 0, gdalSeconds = 0, oursCpu = 0, gdalCpu = 0, oursPeak = 0;
    std::size_t made = 0;
    for (auto _ : state) {
        std::unique_ptr<SimHost> host = FreshHost();
        // The file where a user keeps it: in the host's home.
        const fs::path in = fs::path(host->Home()) / "survey" / f.filename();
        fs::create_directories(in.parent_path());
        fs::copy_file(f, in, fs::copy_options::overwrite_existing);
        HostScript::ExpectFiles({in.string()});
        HostScript::ExpectDialog(32568, {HostScript::Act::Click(1)});
        HostScript::ExpectDialog(32569, {HostScript::Act::Click(1)});
        const Measured o = Measure([] {
            gMain.ImportTXT();
            HostModel::Notify::Deliver();
        });
        made = HostModel::TheProject().elements.size();
        // A dialog answered wrongly would leave nothing made and a fast figure.
        if (made < static_cast<std::size_t>(rows))
            std::abort();
        for (const auto& v : HostLog::TakeViolations())
            std::fprintf(stderr, "violation: %s: %s\n", v.call.c_str(), v.reason.c_str());
        FreeData();
        VF_AddonSettings_Free();
        host.reset();
        HostResources::Clear();

        std::vector<std::array<double, 3>> pts;
        const Measured g = Measure([&] {
            const char* const options[] = {"HEADERS=NO", nullptr};
            // The CSV driver takes a ".txt" file when named with its prefix.
            const std::string name = "CSV:" + f.string();
            GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(name.c_str(), GDAL_OF_VECTOR, nullptr, options, nullptr));
            if (ds == nullptr)
                std::abort();
            OGRLayer* layer = ds->GetLayer(0);
            pts.reserve(static_cast<std::size_t>(rows));
            for (auto& feature : layer)
                pts.push_back({feature->GetFieldAsDouble(1), feature->GetFieldAsDouble(2), feature->GetFieldAsDouble(3)});
            GDALClose(ds);
        });
        if (pts.size() != static_cast<std::size_t>(rows))
            std::abort();
        state.SetIterationTime(o.seconds);
        oursSeconds += o.seconds;
        gdalSeconds += g.seconds;
        oursCpu += o.cpuSeconds;
        gdalCpu += g.cpuSeconds;
        oursPeak = std::max(oursPeak, o.peakBytes);
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || made == 0)
        return;
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["gdal_ms"] = gdalSeconds / n * 1e3;
    state.counters["ratio_vs_gdal"] = oursSeconds / gdalSeconds;
    state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
    state.counters["gdal_cpu_ms"] = gdalCpu / n * 1e3;
    state.counters["cpu_ratio_vs_gdal"] = gdalCpu > 0 ? oursCpu / gdalCpu : 0;
    state.counters["elements"] = static_cast<double>(made);
    state.counters["bytes_per_point"] =
        std::max(0.0, oursPeak - static_cast<double>(fs::file_size(f))) / static_cast<double>(made);
}
BENCHMARK(TextImportCommand)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(2);

}  // namespace
