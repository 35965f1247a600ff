// What the importer tests share: the simulated host with the add-on's
// resources, scratch files, and the survey points and break lines an import
// left in the project, read back with their records.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/model/Project.hpp"
#include "tests/addon/AddonFixture.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Gives importer tests a clean set of the add-on's globals, files to import and a way to read the
// result back from the simulated project. A test writes its input with Scratch or CopyIn, runs an
// import, then calls Points and Lines, which walk the project's elements and decode their user
// data. MadePoint joins both sources: position, layer and pen come from the hotspot, while height,
// code and comment come from the record. The globals outlive a test, so they are reset on both
// sides of it.
struct MadePoint {
    double x = 0, y = 0, z = 0;
    std::string code;  // the stored code text
    std::string comment;
    std::int32_t layer = 0;
    std::int16_t pen = 0;
};

struct MadeLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t layer = 0;
    // True if the line's user data reads as a constraint record.
    bool tagged = false;
};

class ImportFixture : public AddonFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the resets in between run while its host
        // exists.
        AddonFixture::SetUp();
        gOffset = {0.0, 0.0};
        gMain.pointData.Default();
        // Set after Default so that the code number is 0 whatever Default puts there.
        gMain.pointData.codeNumber = 0;
        gCodeErr = kErrNone;
    }
    void TearDown() override
    {
        gIsCreating.Clear();
        gIsCreating = false;
        gOwnBreakLines.Clear();  // no handler took them without the add-on loaded
        gOffset = {0.0, 0.0};
        AddonFixture::TearDown();
    }
    // Replaces a file of the same name and returns its full path. Binary mode keeps line ends as
    // given, and the temporary stream is closed before the return, so the bytes are there for the
    // next reader. Empty bytes still create a file.
    std::string Scratch(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path dir = std::filesystem::path(Host().Home()) / "scratch";
        std::filesystem::create_directories(dir);
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Lets a test work on a copy of a sample. A source that cannot be opened is not reported; it
    // yields an empty file.
    std::string CopyIn(const std::filesystem::path& from, const std::string& name)
    {
        std::ifstream in(from, std::ios::binary);
        return Scratch(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    static std::string Text(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }
    std::vector<MadePoint> Points()
    {
        std::vector<MadePoint> out;
        for (auto&& [order, rec] : Host().Project().elements) {
            // Hotspots without user data, or whose data is not a point record, are left out, so
            // the count covers survey points only.
            if (rec.elem.header.typeID != API_ElemType_Hotspot || !rec.userData)
                continue;
            UserData d;
            const std::vector<char> bytes = rec.userData->Bytes();
            if (!d.ReadRecord(EntPoint, bytes.data(), bytes.size()))
                continue;
            MadePoint p;
            p.x = rec.elem.hotspot.pos.x;
            p.y = rec.elem.hotspot.pos.y;
            p.z = d.level;
            p.code = Text(d.name);
            p.comment = Text(d.comment);
            p.layer = rec.elem.header.layer;
            p.pen = rec.elem.hotspot.pen;
            out.push_back(p);
        }
        return out;
    }
    // Unlike Points, this keeps lines without a fitting record and marks them untagged, so a test
    // can see both kinds.
    std::vector<MadeLine> Lines()
    {
        std::vector<MadeLine> out;
        for (auto&& [order, rec] : Host().Project().elements) {
            if (rec.elem.header.typeID != API_ElemType_Line)
                continue;
            // The values follow the member order of MadeLine; a member added in between would
            // shift them.
            MadeLine l{rec.elem.line.begC.x, rec.elem.line.begC.y, rec.elem.line.endC.x, rec.elem.line.endC.y,
                       rec.elem.header.layer, false};
            UserData d;
            // The null check has to come first, since a line may carry no user data.
            l.tagged = rec.userData && d.ReadRecord(EntConstraint, rec.userData->Bytes().data(), rec.userData->Size());
            out.push_back(l);
        }
        return out;
    }
};
