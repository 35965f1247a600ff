// Speed of the framework's list and string foundations: appending to and
// sorting host-handle lists, and string conversions through the encodings.
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// The list is created inside the timed loop, so each iteration includes its growth from empty to n
// elements.
void ListAppendDoubles(benchmark::State& state)
{
    const long n = state.range(0);
    for (auto _ : state) {
        VF_List<double> list;
        for (long i = 0; i < n; ++i)
            list.AddData(static_cast<double>(i), -1);
        benchmark::DoNotOptimize(list.GetData());
    }
    // Counting elements rather than iterations makes the rates for different n comparable.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListAppendDoubles)->Arg(100)->Arg(1000)->Arg(10000);

// The text is converted once, before the loop, so the timing covers appending the string and not
// its encoding.
void ListAppendStrings(benchmark::State& state)
{
    const long n = state.range(0);
    const VF_String text("survey point name", VF_String::EncPlatform);
    for (auto _ : state) {
        VF_List<VF_String> list;
        for (long i = 0; i < n; ++i)
            list.AddData(text, -1);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListAppendStrings)->Arg(1000)->Arg(10000);

// The sort hands over elements as raw addresses, so the cast must match the list's element type:
// this one is only for lists of double. The comparison is strict, so equal values are not before
// each other in either order.
bool Before(char* a, char* b, void*) { return *reinterpret_cast<double*>(a) < *reinterpret_cast<double*>(b); }

void ListSortDoubles(benchmark::State& state)
{
    const long n = state.range(0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    VF_List<double> source;
    source.SetSize(n, false);
    for (long i = 0; i < n; ++i)
        source[i] = any(rng);
    for (auto _ : state) {
        // Sorting happens in place, so each iteration needs an unsorted copy; without it every
        // pass after the first would sort a sorted list. The pause keeps the copy out of the time,
        // though pausing has a small cost of its own that weighs more at 1000 elements than at
        // 100000.
        state.PauseTiming();
        VF_List<double> list = source;
        state.ResumeTiming();
        list.Sort(Before);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListSortDoubles)->Arg(1000)->Arg(100000);

// The counterpart of Before for lists of VF_String, and valid for those only.
bool StringBefore(char* a, char* b, void*)
{
    return *reinterpret_cast<VF_String*>(a) < *reinterpret_cast<VF_String*>(b);
}

void ListSortStrings(benchmark::State& state)
{
    const long n = state.range(0);
    std::mt19937 rng(7);
    VF_List<VF_String> source;
    // Numbers below 1000000 drawn with a fixed seed, the same list in every run. With 10000 draws
    // about 50 pairs of equal strings are to be expected, so the sort meets duplicates as well.
    for (long i = 0; i < n; ++i)
        source.AddData(VF_String::LongToString(static_cast<long>(rng() % 1000000), 0), -1);
    for (auto _ : state) {
        state.PauseTiming();
        VF_List<VF_String> list = source;
        state.ResumeTiming();
        list.Sort(StringBefore);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListSortStrings)->Arg(10000);

// One line of a survey file: ASCII, or with accented names.
const std::string kAscii = "P1042;6543210.123;123456.789;42.125;Terrain point near road edge";
// The escapes spell UTF-8 bytes, so the text must be read as EncUTF8, as RoundTrip does. A hex
// escape takes in every hex digit after it, so a letter from a to f must not follow one directly.
const std::string kAccented = "P1042;6543210.123;123456.789;42.125;Fj\xC3\xA6rland \xC3\xB8st, caf\xC3\xA9 \xE2\x82\xAC";

// Converts the text to the given encoding and back in each iteration; the first reading from UTF-8
// stays outside the loop.
void RoundTrip(benchmark::State& state, std::string const& utf8, VF_String::Encoding encoding)
{
    const VF_String text(utf8.c_str(), VF_String::EncUTF8);
    for (auto _ : state) {
        const VF_CString bytes = text.ToCStr(encoding);
        // The length of the bytes includes the terminator, whose size depends on the encoding. It
        // is subtracted so that it does not become part of the text read back.
        VF_String back(bytes.Get(), bytes.GetLength() - VF_String::TerminatorSize(encoding), encoding);
        benchmark::DoNotOptimize(back.GetBuffer());
    }
    // The text's own length is counted twice, once for each direction, whatever the encoding.
    // Rates therefore compare the same text, not the number of encoded bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.GetLength()) * 2);
}

void RoundTripUTF8Ascii(benchmark::State& s) { RoundTrip(s, kAscii, VF_String::EncUTF8); }
void RoundTripUTF8Accented(benchmark::State& s) { RoundTrip(s, kAccented, VF_String::EncUTF8); }
void RoundTripUTF16BEAccented(benchmark::State& s) { RoundTrip(s, kAccented, VF_String::EncUTF16BE); }
void RoundTripUTF32Accented(benchmark::State& s) { RoundTrip(s, kAccented, VF_String::EncUTF32); }
void RoundTripPlatformAscii(benchmark::State& s) { RoundTrip(s, kAscii, VF_String::EncPlatform); }
void RoundTripWindowsLatin1Accented(benchmark::State& s) { RoundTrip(s, kAccented, VF_String::EncWindowsLatin1); }
BENCHMARK(RoundTripUTF8Ascii);
BENCHMARK(RoundTripUTF8Accented);
BENCHMARK(RoundTripUTF16BEAccented);
BENCHMARK(RoundTripUTF32Accented);
BENCHMARK(RoundTripPlatformAscii);
BENCHMARK(RoundTripWindowsLatin1Accented);

void ParseDoubles(benchmark::State& state)
{
    // The inputs cover a decimal point, a decimal comma, an exponent, leading text and more digits
    // than a double keeps.
    const char* texts[] = {"6543210.123", "-42,125", "1.5e-3", "x: .5", "123456789.987654321"};
    for (auto _ : state)
        for (const char* t : texts)
            benchmark::DoNotOptimize(VF_String::ToDouble(t));
    // The 5 is the number of texts above and must change with them.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(ParseDoubles);

void SplitSurveyLine(benchmark::State& state)
{
    const VF_String line(kAscii.c_str(), VF_String::EncPlatform);
    // Unlike the lists in the append benchmarks, this one is kept across iterations, so each split
    // after the first receives a list already used. The line has four separators and therefore
    // five fields.
    VF_List<VF_String> fields;
    for (auto _ : state) {
        line.Split(fields, ';');
        benchmark::DoNotOptimize(fields.GetData());
    }
}
BENCHMARK(SplitSurveyLine);

}  // namespace
