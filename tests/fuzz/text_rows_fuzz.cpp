// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the text point-file reader: every separator mode over
// any bytes gives bounded values and fields inside the file, never a crash.
#include "import/text/TextRows.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto inside = [&](std::string_view s) { return s.empty() || (s.data() >= bytes.data() && s.data() + s.size() <= bytes.data() + size); };
    for (int mode = 1; mode <= 4; ++mode) {
        TextFile::FieldRule rule;
        rule.mode = static_cast<TextFile::Separator>(mode);
        rule.separator = ',';
        rule.decimalComma = mode == 2;
        TextFile::Columns columns;
        columns.id = 0;
        columns.x = 2;
        columns.y = 1;
        columns.z = 3;
        columns.description = 4;
        std::vector<TextFile::PointRow> points;
        TextFile::RowCounts counts;
        TextFile::ReadPointRows(bytes, rule, columns, points, counts);
        if (static_cast<long long>(points.size()) + counts.skipped != counts.rows)
            std::abort();
        for (const auto& p : points)
            if (!(std::fabs(p.x) <= TextFile::kMaxValue && std::fabs(p.y) <= TextFile::kMaxValue &&
                  std::fabs(p.z) <= TextFile::kMaxValue) || !inside(p.id) || !inside(p.description))
                std::abort();
    }
    return 0;
}
