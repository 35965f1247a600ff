/*
 * Cuts a text buffer into rows, rows into fields and fields into numbers, keeping the rows that
 * give three coordinates. ReadPointRows drives it: the row reader hands over one non-blank row at
 * a time, SplitFields refills a shared field list, and ParseNumber decides whether the row is
 * kept. Ids and descriptions are views into the caller's bytes, which must outlive the points.
 */
#include "import/text/TextRows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace TextFile {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

void SplitFields(std::string_view row, const FieldRule& rule, std::vector<std::string_view>& fields)
{
    fields.clear();
    if (rule.mode == Separator::Blanks) {
        std::size_t i = 0;
        while (i < row.size()) {
            while (i < row.size() && IsBlank(row[i]))
                ++i;
            if (i == row.size())
                break;
            std::size_t j = i;
            while (j < row.size() && !IsBlank(row[j]))
                ++j;
            fields.push_back(row.substr(i, j - i));
            i = j;
        }
        return;
    }
    const char sep = rule.mode == Separator::Tab ? '\t' : rule.mode == Separator::Semicolon ? ';' : rule.separator;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(row.find(sep, start), row.size());
        // After a separator at the row's end start equals the row's size, which substr allows, so
        // "1;2;" gives "1", "2" and an empty third field.
        fields.push_back(Trim(row.substr(start, end - start)));
        if (end == row.size())
            break;
        start = end + 1;
    }
}

bool ParseNumber(std::string_view field, bool decimalComma, double& value)
{
    field = Trim(field);
    if (field.empty() || field.size() > 64)
        return false;
    char buf[65];
    std::size_t n = 0;
    for (char c : field) {
        if (c == ',' && decimalComma)
            c = '.';
        buf[n++] = c;
    }
    const char* first = buf;
    // from_chars accepts a leading minus but no plus.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, buf + n, value);
    // The ptr test rejects leftovers: "12m" stops at the m, and "1,2,3" with a decimal comma
    // becomes "1.2.3" and stops at the second point. from_chars also reads "inf" and "nan", hence
    // isfinite.
    return ec == std::errc() && ptr == buf + n && std::isfinite(value) && std::fabs(value) <= kMaxValue;
}

bool RowReader::Next(std::string_view& row)
{
    while (pos_ < bytes_.size()) {
        // Counted before the blank test, so skipped rows still advance the 1-based line number.
        ++line_;
        const std::size_t end = std::min(bytes_.find('\n', pos_), bytes_.size());
        row = bytes_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        if (!Trim(row).empty())
            return true;
    }
    return false;
}

void ReadPointRows(std::string_view bytes, const FieldRule& rule, const Columns& columns,
                   std::vector<PointRow>& points, RowCounts& counts)
{
    points.clear();
    counts = RowCounts();
    RowReader reader(bytes);
    std::vector<std::string_view> fields;
    std::string_view row;
    // An index of -1 or past the row's last field gives an empty view: ParseNumber rejects it as a
    // coordinate, while id and description just stay empty.
    auto field = [&](int index) { return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[index] : std::string_view(); };
    while (reader.Next(row)) {
        ++counts.rows;
        SplitFields(row, rule, fields);
        PointRow p;
        p.line = reader.Line();
        if (!ParseNumber(field(columns.x), rule.decimalComma, p.x) || !ParseNumber(field(columns.y), rule.decimalComma, p.y) ||
            !ParseNumber(field(columns.z), rule.decimalComma, p.z)) {
            if (counts.skipped++ == 0)
                counts.firstSkippedLine = reader.Line();
            continue;
        }
        p.id = field(columns.id);
        p.description = field(columns.description);
        points.push_back(p);
    }
}

}  // namespace TextFile
