// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// The SOSI import after reading: any bytes, read in the mode the first byte
// picks, are measured and made into elements in the project: survey points
// and break lines (terrain input), SOSI objects placed with the settings of
// the object part (objects), or a drawing in a new worksheet (drawing),
// with the arcs, circles and splines segmented as the arc dialog answers.
#include <cstddef>
#include <cstdint>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/3_import/sosi/SOSIFile.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "tests/fuzz/FuzzAddon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Fuzz::AddonHost h;
    SOSIResetKeptSettings();
    SOSIFileCls sosi;
    sosi.importMode = static_cast<short>(data[0] % 3);
    sosi.reader.mode = sosi.importMode;
    sosi.reader.pointDistance = (data[1] & 3) * 0.25;
    sosi.reader.AddFile("fuzz.sos", data + 2, size - 2);
    sosi.reader.IncludeAll();
    sosi.Prepare();
    SimHost::ExpectDialog(32744, {SimHost::Act::Click(1)});  // the arcs' segmentation, when asked
    if (!sosi.CheckForArcs())
        return 0;
    SimHost::ClearAnswers();
    if (sosi.importMode == 1) {
        sosi.objectIndex = VF_LibPart::Index("SOSI OBJECT", API_LibTypeObject);
        SimHost::ExpectObjectSettings(sosi.objectIndex);
        if (!sosi.AskForObject())
            return 0;
    }
    if (sosi.importMode == 2) {
        gMain.globalData.worksheetRef = VF_String("SOSI-01", VF_String::EncPlatform);
        gMain.globalData.worksheetName = VF_String("Kart", VF_String::EncPlatform);
        sosi.newWorksheet = (data[1] & 4) != 0;
    }
    bool created = false;
    sosi.CreateData(created);
    SOSIResetKeptSettings();
    return 0;
}
