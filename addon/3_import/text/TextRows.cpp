/*
 * Cuts text into lines and lines into fields, and reads numbers out of fields, for both the import
 * and its preview. LineReader hands out views into the caller's bytes, and SplitRow cuts such a
 * view further without copying, so the bytes must outlive both. The preview uses BlanksToTab and a
 * plain split instead of SplitRow; the two must treat runs of blanks alike, or the dialog would
 * show other columns than the import reads.
 */
#include "addon/3_import/text/TextRows.hpp"

#include "addon/3_import/base/Decimal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace TextFile {

// A line ends at LF, CR or CR LF, and the last one needs no ending. Line numbers count empty lines
// too.
bool LineReader::Next(std::string_view& line)
{
    if (pos_ >= bytes_.size())
        return false;
    // The next LF is remembered and searched again only once passed; otherwise a file with CR
    // endings alone would be scanned to its end for every line.
    if (!haveLF_ || nextLF_ < pos_) {
        const void* p = std::memchr(bytes_.data() + pos_, '\n', bytes_.size() - pos_);
        nextLF_ = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - bytes_.data()) : bytes_.size();
        haveLF_ = true;
    }
    ++line_;
    const char* start = bytes_.data() + pos_;
    const void* cr = std::memchr(start, '\r', nextLF_ - pos_);
    if (cr != nullptr) {
        const std::size_t r = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes_.data());
        line = bytes_.substr(pos_, r - pos_);
        // Steps over both characters of CR LF. In "a\r\nb" the CR is at 1 and the LF at 2, so the
        // next line starts at 3. The position may pass the end by one, which the test at the top
        // allows for.
        pos_ = (r + 1 == nextLF_) ? r + 2 : r + 1;
        return true;
    }
    line = bytes_.substr(pos_, nextLF_ - pos_);
    pos_ = nextLF_ + 1;
    return true;
}

void LineReader::Skip(std::size_t pos, long long linesBefore)
{
    pos_ = std::min(pos, bytes_.size());
    // The remembered LF may lie beyond nearer ones after a move back, so it is dropped.
    haveLF_ = false;
    line_ = linesBefore;
}

// Stores at most `maxFields` fields and stops counting one past that: with 3 wanted, a row of ten
// returns 4. The result thus tells whether there are enough fields, not how many there are.
std::size_t SplitRow(std::string_view row, const SplitRule& rule, std::string_view* fields, std::size_t maxFields)
{
    std::size_t n = 0;
    const std::size_t size = row.size();
    const char* d = row.data();
    if (!rule.blankRuns || rule.separator != '\t') {
        std::size_t start = 0;
        for (;;) {
            // The size test covers a row that ends in a separator: its last field is empty and
            // there is nothing left to search.
            const void* p = size > start ? std::memchr(d + start, rule.separator, size - start) : nullptr;
            const std::size_t end = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - d) : size;
            if (n < maxFields)
                fields[n] = row.substr(start, end - start);
            ++n;
            if (p == nullptr || n > maxFields)
                return n;
            start = end + 1;
        }
    }
    // Here a tab separates as well as a run of at least this many blanks; a count below 1 is
    // raised to 1.
    const std::size_t minRun = static_cast<std::size_t>(std::max<long>(rule.blankCount, 1));
    std::size_t start = 0, i = 0;
    while (i < size) {
        const char c = d[i];
        std::size_t cut = 0, next = 0;
        if (c == '\t') {
            cut = i;
            next = i + 1;
        } else if (c == ' ') {
            std::size_t j = i;
            while (j < size && d[j] == ' ')
                ++j;
            // Shorter runs stay inside the field: with a count of 2, "A B  5" splits into "A B"
            // and "5". A run at the row's end adds no empty field.
            if (j - i >= minRun && j < size) {
                cut = i;
                next = j;
            } else {
                i = j;
                continue;
            }
        } else {
            ++i;
            continue;
        }
        if (n < maxFields)
            fields[n] = row.substr(start, cut - start);
        if (++n > maxFields)
            return n;
        start = i = next;
    }
    if (n < maxFields)
        fields[n] = row.substr(start);
    return n + 1;
}

// Finds the first number anywhere in the field, so "H=12,5m" reads as 12.5. False when there is
// none or its value is out of range.
bool ReadNumber(std::string_view field, double& value)
{
    const std::size_t size = field.size();
    const char* d = field.data();
    auto digit = [&](std::size_t k) { return k < size && d[k] >= '0' && d[k] <= '9'; };
    std::size_t i = 0;
    for (; i < size; ++i) {
        const char c = d[i];
        if (digit(i))
            break;
        // A sign counts only with a digit behind it, or a decimal mark and then a digit: "a-b7"
        // reads as 7, "N-.5" as -0.5.
        if ((c == '-' || c == '+') && (digit(i + 1) || ((i + 1 < size && (d[i + 1] == '.' || d[i + 1] == ',')) && digit(i + 2))))
            break;
        if ((c == '.' || c == ',') && digit(i + 1))
            break;
    }
    if (i == size)
        return false;
    char buf[72];
    std::size_t n = 0;
    if (d[i] == '+')
        ++i;
    bool mark = false;
    for (; i < size && n < 64; ++i) {
        char c = d[i];
        if (c == ',' || c == '.') {
            // A second mark ends the number: "1.234,5" reads as 1.234.
            if (mark)
                break;
            mark = true;
            c = '.';
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            break;
        }
        buf[n++] = c;
    }
    auto [ptr, ec] = ImportNumbers::ReadDecimal(buf, buf + n, value);
    (void)ptr;
    return ec == std::errc() && std::isfinite(value) && std::fabs(value) <= kMaxValue;
}

// With a count of 3, "P1   10 20" becomes "P1", a tab and "10 20". Tabs already in the row stay.
std::string BlanksToTab(std::string_view row, long blankCount)
{
    std::string out;
    out.reserve(row.size());
    const std::size_t minRun = static_cast<std::size_t>(std::max<long>(blankCount, 1));
    std::size_t i = 0;
    while (i < row.size()) {
        if (row[i] != ' ') {
            out += row[i++];
            continue;
        }
        std::size_t j = i;
        while (j < row.size() && row[j] == ' ')
            ++j;
        // A run at the row's end stays blanks, since a tab there would add an empty field.
        if (j - i >= minRun && j < row.size())
            out += '\t';
        else
            out.append(row.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string_view TrimBlanks(std::string_view row, bool tabs)
{
    const auto blank = [tabs](char c) { return c == ' ' || (tabs && c == '\t'); };
    while (!row.empty() && blank(row.front()))
        row.remove_prefix(1);
    while (!row.empty() && blank(row.back()))
        row.remove_suffix(1);
    return row;
}

void PreviewRows(LineReader& reader, bool tabs, std::vector<std::string>& rows)
{
    std::string_view line;
    // k counts lines read, not rows kept, so blank lines among the first five make the preview
    // shorter.
    for (int k = 0; k < 5 && reader.Next(line); ++k) {
        line = TrimBlanks(line, tabs);
        if (!line.empty())
            rows.emplace_back(line.substr(0, kPreviewRow));
    }
}

}  // namespace TextFile
