// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the SOSI reader: any bytes are decoded (alike in small
// blocks and in one), indexed and read in each import mode, with the filters,
// extent, level filter and geometry run over what was read; nothing may be
// read past its list, and every record kept must have the points its kind
// needs.
#include "addon/3_import/sosi/SOSIRead.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file(data, data + size);
    const int mode = size ? data[0] % 3 : 0;
    SOSIReader r;
    r.mode = mode;
    r.heightsOnly = mode == 0 && size > 1 && (data[1] & 1);
    r.pointDistance = size > 2 ? data[2] / 100.0 : 0.0;
    r.AddFile("fuzz.sos", file.data(), file.size());
    // Read in small blocks, the bytes decode as read in one.
    const SOSIText cut = DecodeSOSIBytes(file.data(), file.size(), 16 + (size > 4 ? data[4] % 48 : 0));
    if (cut.charset != r.files[0].charset || !(cut.rows == r.files[0].rows) ||
        cut.notes.size() != r.report.size())
        std::abort();
    r.IncludeAll();
    r.ImportData();
    r.ComputeBox();
    r.contourFilterOn = true;
    r.levelStep = size > 3 ? (data[3] - 128) / 16.0 : 0.0;
    r.FilterKurve();
    static const std::size_t kNeed[] = {1, 0, 2, 2, 2, 3, 1, 3, 4, 1, 0};
    for (const auto& d : r.data) {
        if (d.typeCode < 0 || d.typeCode > 10 || d.fileIndex != 0)
            std::abort();
        if (d.coords.size() < kNeed[d.typeCode])
            std::abort();
        SOSIArc arc;
        if (d.typeCode == kSOSIBue || d.typeCode == kSOSIBueP)
            (void)SOSIReader::ArcFromBUE(d, arc);
        if (d.typeCode == kSOSISirkel || d.typeCode == kSOSISirkelP)
            (void)SOSIReader::CircleOf(d, arc);
        if (d.typeCode == kSOSIBezier)
            (void)SOSIReader::SplineCosByNSubs(d, 36);
        for (const auto& ring : d.rings)
            if (ring.size() < 4)
                std::abort();
    }
    return 0;
}
