/*
 * Turns the text of a symbol section into calls on a 2D sink, in two passes. The first resolves
 * each line's operands against the part's context and queues a step; a bad line returns an error
 * before any step has run. The second runs the steps in line order, which also fixes the hotspot
 * numbers. Steps hold their numbers by value, so running them needs neither the text nor the
 * context.
 */
#include "host/library/Symbol.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace HostLibrary {

namespace {

// A statement waiting to be drawn: the whole section is checked first, so a
// bad line further down draws nothing at all.
using Step = std::function<void(HostStandIn::Sink2D&)>;

// The sign is taken off first so that it works on names too: with a parameter width of 0.5,
// "-width" gives -0.5. A word that is not a number to its last character is looked up as a scalar
// parameter.
bool Operand(std::string_view word, const HostStandIn::Context& context, double& value)
{
    const bool negative = !word.empty() && word[0] == '-';
    const std::string_view body = negative ? word.substr(1) : word;
    if (body.empty())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size()) {
        const std::string name(body);
        if (!context.Has(name.c_str()) || context.Dim1(name.c_str()) != 0 || context.Dim2(name.c_str()) != 0)
            return false;
        // A text parameter gives the NaN fallback, which the finite check below then refuses, as
        // it does a literal "inf" or "nan".
        v = context.Number(name.c_str(), std::nan(""));
    }
    if (!std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

bool Operands(const std::vector<std::string_view>& words, std::size_t from, const HostStandIn::Context& context,
              std::vector<double>& out)
{
    out.clear();
    for (std::size_t i = from; i < words.size(); ++i) {
        double v = 0;
        if (!Operand(words[i], context, v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Fractions are cut off, so 7.9 gives pen 7. Anything outside 1 to 255, NaN included, gives pen 1;
// the range test comes first because casting such a value could be undefined.
std::int32_t Pen(double v) { return v >= 1 && v <= 255 ? static_cast<std::int32_t>(v) : 1; }

// The lines of an array parameter's rows; a -1 in column 4 ends a contour.
bool Path(std::string_view nameWord, double pen, const HostStandIn::Context& context, std::vector<Step>& steps)
{
    const std::string name(nameWord);
    const std::int32_t rows = context.Dim1(name.c_str()), cols = context.Dim2(name.c_str());
    if (!context.Has(name.c_str()) || rows < 1 || cols < 2)
        return false;
    const std::vector<double> v = context.Numbers(name.c_str());
    if (v.size() != std::size_t(rows) * std::size_t(cols))
        return false;  // a text array, or an array handle shorter than its dimensions
    std::vector<std::pair<API_Coord, API_Coord>> lines;
    bool open = false;
    API_Coord last{};
    for (std::int32_t r = 0; r < rows; ++r) {
        const double* row = &v[std::size_t(r) * std::size_t(cols)];
        const API_Coord c{row[0], row[1]};
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
        if (open)
            lines.push_back({last, c});
        last = c;
        open = !(cols >= 4 && row[3] == -1);
    }
    const std::int32_t p = Pen(pen);
    steps.push_back([lines = std::move(lines), p](HostStandIn::Sink2D& sink) {
        for (const auto& [a, b] : lines)
            sink.Line(a, b, p);
    });
    return true;
}

}  // namespace

bool DrawSymbol(std::string_view text, const HostStandIn::Context& context, HostStandIn::Sink2D& sink,
                std::string& error)
{
    std::vector<Step> steps;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Counted before blank and "!" lines are skipped, so the number in an error is the line's
        // place in the section, from 1.
        ++lineNo;
        const std::vector<std::string_view> w = Words(line);
        if (w.empty() || w[0][0] == '!')
            continue;
        auto fail = [&](const char* why) {
            error = "symbol line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::vector<double> n;
        if (w[0] == "path") {
            double pen = 0;
            if (w.size() != 3 || !Operand(w[2], context, pen))
                return fail("path takes an array parameter and a pen");
            if (!Path(w[1], pen, context, steps))
                return fail("path needs a numeric array parameter of two columns or more");
        } else if (w[0] == "line") {
            // The word count is tested first: it guarantees five numbers in n, which the step
            // indexes unchecked.
            if (w.size() != 6 || !Operands(w, 1, context, n))
                return fail("line takes two points and a pen");
            steps.push_back([n](HostStandIn::Sink2D& s) { s.Line({n[0], n[1]}, {n[2], n[3]}, Pen(n[4])); });
        } else if (w[0] == "circle") {
            if (w.size() != 5 || !Operands(w, 1, context, n) || !(n[2] > 0))
                return fail("circle takes a centre, a positive radius and a pen");
            steps.push_back([n](HostStandIn::Sink2D& s) { s.Arc({n[0], n[1]}, n[2], 0.0, 2.0 * std::numbers::pi, Pen(n[3])); });
        } else if (w[0] == "hotspot") {
            if (w.size() != 3 || !Operands(w, 1, context, n))
                return fail("hotspot takes a point");
            steps.push_back([n](HostStandIn::Sink2D& s) { s.Hotspot({n[0], n[1]}); });
        } else {
            return fail("unknown statement");
        }
    }
    // Reached only when each line was accepted; a section without statements draws nothing and
    // still succeeds.
    for (const Step& step : steps)
        step(sink);
    return true;
}

}  // namespace HostLibrary
