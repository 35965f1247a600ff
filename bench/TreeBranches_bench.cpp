// A procedural tree at the row bound (the most rows a tree may have, reached
// by few branches over many levels, many branches over two, and between),
// beside filling arrays of the same shape cell by cell with drawn angles,
// their sines and cosines and a running position. The generator draws only
// each branch's own column and copies its ancestors', so it stays below that
// fill: a tree at the bound costs well under a millisecond.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "SideBySide.hpp"
#include "addon/2_sites/placed/TreeBranches.hpp"

namespace {

TreeBranches::Draw Seeded(unsigned seed)
{
    auto gen = std::make_shared<std::mt19937>(seed);
    return [gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

void BM_TreeAtTheRowBound(benchmark::State& state)
{
    const long n = state.range(0), levels = state.range(1);
    long rows = 0;
    if (!TreeBranches::RowCount(n, levels, rows)) {
        state.SkipWithError("refused counts");
        return;
    }
    const TreeBranches::Draw draw = Seeded(3);
    SideBySide::Compare(
        state, "fill",
        [&] {
            TreeBranches::Arrays a;
            if (!TreeBranches::Generate(n, levels, 40, draw, a))
                std::abort();
            return a;
        },
        [&] {
            const std::size_t cells = static_cast<std::size_t>(rows * (levels + 1));
            std::vector<double> pos(cells), az(cells), el(cells), len(static_cast<std::size_t>(rows));
            double run = 0;
            for (std::size_t k = 0; k < cells; ++k) {
                az[k] = 6.283185307179586 * draw();
                el[k] = 1.5707963267948966 * draw();
                run += std::sin(az[k]) * std::cos(el[k]);
                pos[k] = run;
            }
            for (double& l : len)
                l = draw();
            benchmark::DoNotOptimize(pos.data());
            return std::vector<std::vector<double>>{std::move(pos), std::move(az), std::move(el), std::move(len)};
        },
        true);
    state.counters["rows"] = static_cast<double>(rows);
}
// 2 over 11 levels: 4095 rows; 4 over 5: 1365; 63 over 2: 4033; 7 over 4: 2801.
BENCHMARK(BM_TreeAtTheRowBound)->Args({2, 11})->Args({4, 5})->Args({7, 4})->Args({63, 2})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
