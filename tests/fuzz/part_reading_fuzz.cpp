// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Library parts as the add-on reads them: any bytes as the preferences part,
// the localizator part and a part of no special name in an active library.
// The defaults are read from the preferences part's parameters (each kind's
// record, or the built-in values where a parameter is missing or of another
// kind), the language goes into the localizator's parameter section, and
// every section and parameter of the third part is read through the
// framework: names, kinds, every array cell, matrices and long texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "tests/fuzz/FuzzAddon.hpp"

namespace {

void ReadEveryParameter(API_AddParType** handle)
{
    VF_Params p(handle);
    for (long i = 0; i < p.count; ++i) {
        const VF_String name = p.GetParamName(i);
        bool isArray = false, isText = false;
        p.GetParamType(i, isArray, isText);
        if (isArray) {
            long d1 = 0, d2 = 0;
            p.GetArrayParamDims(name, &d1, &d2);
            const long cells = std::min(std::clamp(d1, 0L, 4096L) * std::clamp(d2, 1L, 4096L), 4096L);
            for (long k = 0; k < cells; ++k)
                isText ? (void)p.GetTextArrayParam(name, k, -1) : (void)p.GetRealArrayParam(name, k, -1);
            if (isText) {
                VF_List<VF_String> texts;
                p.GetSetMatrixStringParam(texts, d1, d2, name, 0);
            } else {
                VF_List<double> values;
                p.GetSetMatrixDoubleParam(values, d1, d2, name, 0);
            }
        } else if (isText) {
            (void)p.GetTextParam(name);
            (void)p.GetLongTextParam(name, true);
        } else {
            const VF_CString c = name.ToCStr(VF_String::EncPlatform);
            if (c.Get() != nullptr)
                (void)p.GetRealParam(c.Get());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::AddonHost h;
    const std::filesystem::path lib = std::filesystem::path(h.Host().Home()) / "fuzzlib";
    std::filesystem::create_directories(lib);
    for (const char* name : {"ZR_PREFS.gsm", "ZR_Localizator.gsm", "FUZZ_PART.gsm"})
        std::ofstream(lib / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SimHost::AddActiveLibrary(lib);

    gMain.InitDefaults();
    gMain.UpdLocalizator(kLocalizatorUnknownLanguage);

    const long index = VF_LibPart::Index("FUZZ_PART", API_LibTypeObject);
    if (index > 0) {
        API_AddParType** params = nullptr;
        double a = 0, b = 0;
        long count = 0;
        if (VF_LibPart::Params(index, &params, &a, &b, &count))
            ReadEveryParameter(params);
        ACAPI_DisposeAddParHdl(&params);
        VF_List<VF_LibPartSection> sections;
        if (VF_LibPart::Sections(index, sections, nullptr))
            for (long i = 0; i < sections.GetCount(); ++i) {
                VF_List<VF_String> lines;
                VF_LibPart::SectionData(sections[i], lines, i % 2 == 0);
            }
    }
    return 0;
}
