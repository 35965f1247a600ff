// One list-box cell of a line-type preview at its worst: a pattern short
// enough that all 100 passes run. The reference computes the same dash
// pixels into a plain vector without the host's attribute read or drawing
// contexts, so the difference is the cost of the host round trips.
#include "framework/core/VF_Attribute.hpp"
#include "framework/ui/VF_DialogDraw.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/script/SimHost.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

API_LinetypeType AddLineType(API_LtypTypeID type, std::vector<API_DashItems> dashes, std::vector<API_LineItems> items,
                             double period)
{
    return SimHost::AddLineType(type, 1.0, std::move(dashes), std::move(items), period, 0, 1.0,
                                type == API_LtypDashed ? u"bench dashed" : u"bench symbol");
}

DG::ListBoxUpdateEventArg Cell()
{
    DGUpdateData data{{0, 0, 400, 16}, 1, 1, false};
    return DG::ListBoxUpdateEventArg(1, 1, data);
}

// Dashes of 0.1 and gaps of 0.3 units (1.1 pixels per item pair): 100 passes
// of 4 items end before the 400-pixel cell does.
std::vector<API_DashItems> Dashes() { return {{0.1, 0.3}, {0.1, 0.3}}; }

// Draws the line type's preview into one cell per iteration; `counter`
// counts the drawing operations of the last pass.
void PreviewCell(benchmark::State& state, const API_LinetypeType& lt, const char* counter)
{
    const DG::ListBoxUpdateEventArg cell = Cell();
    for (auto _ : state) {
        HostDrawing::ClearDisplayLists();
        benchmark::DoNotOptimize(VF_Attribute::DlgLineTypePreview(cell, lt, nullptr));
    }
    state.counters[counter] = static_cast<double>(HostDrawing::DisplayList(1, 1, 1, 1).size());
}

void LineTypePreviewDashed(benchmark::State& state)
{
    SimHost host;
    PreviewCell(state, AddLineType(API_LtypDashed, Dashes(), {}, 0), "lines");
}
BENCHMARK(LineTypePreviewDashed);

void LineTypePreviewSymbol(benchmark::State& state)
{
    SimHost host;
    API_LineItems tick{};
    tick.itemType = API_LtypItem_Separator;
    API_LineItems circle{};
    circle.itemType = API_LtypItem_Circle;
    circle.itemBegPos = {0.5, 0};
    circle.itemRadius = 0.2;
    PreviewCell(state, AddLineType(API_LtypSymbol, {}, {tick, circle}, 1.0), "ops");
}
BENCHMARK(LineTypePreviewSymbol);

// Reference: the dash pixels alone.
void LineTypePreviewDashedReference(benchmark::State& state)
{
    const std::vector<API_DashItems> items = Dashes();
    const double s = 2.822;
    const short xEnd = 399;
    std::vector<short> out;
    for (auto _ : state) {
        out.clear();
        double x = 0;
        short start = 0;
        bool done = false;
        for (int p = 0; p < 100 && !done; ++p)
            for (const API_DashItems& it : items) {
                x = std::min(x + it.dash * s, static_cast<double>(xEnd));
                const short rx = static_cast<short>(std::floor(x + 0.5));
                out.push_back(start);
                out.push_back(rx == start ? static_cast<short>(start + 1) : rx);
                if (x >= xEnd || (x += it.gap * s) >= xEnd) {
                    done = true;
                    break;
                }
                start = static_cast<short>(std::floor(x + 0.5));
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = static_cast<double>(out.size() / 2);
}
BENCHMARK(LineTypePreviewDashedReference);

}  // namespace
