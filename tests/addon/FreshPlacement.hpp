// Sessions played into a fresh project with every site part's stand-in, and
// the comparison of the objects of one project with the same objects placed
// fresh in another: the oracle of the tests where a changed terrain must
// leave its objects as a placement on the changed terrain leaves them.
#pragma once

#include "tests/addon/AddonFixture.hpp"

#include "addon/2_sites/placed/Tree.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/Session.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/RoadStandIns.hpp"
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/TerrainStandIns.hpp"
#include "standins/TreeStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace FreshPlacement {

constexpr double kExact = 1e-9;

// The bowl of the example data (7 x 7 survey points over (0, 0)-(60, 60))
// imported, its outline drawn and the terrain made.
inline const char* const kTerrain = R"(
menu 32501 1
palette 32400 click 2
file data/bowl.txt
dialog 32568
popup 20 4
type 22 ,
popup 16 6
real 24 0.5
integer 33 4
pick 36 1
click 1
end
dialog 32569
real 21 0
real 23 0
click 1
end
palette 32401 click 1
dialog 32546
choose 9
pick 23 1
click 1
end
point -1 -1
polygon 61 61
palette 32401 click 7
dialog 32547
pick 45 1
click 1
end
alert 1
palette 32401 click 8
)";

struct Placed {
    double x = 0, y = 0, level = 0;
    std::map<std::string, std::vector<double>> numbers;
};

// Every placed object of a project by its key "<part>/<role>#<n>", the n-th
// of its part and role in the order of its place in plan.
using Project = std::map<std::string, Placed>;

class Fixture : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        Model3D::ClearCache();
        ResetTreeState();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        RegisterBandStandIns();
        RegisterAreaStandIns();
        RegisterTerrainAreaStandIns();
        RegisterRoadStandIns();
        RegisterTerrainStandIns();
        RegisterLinearStandIns();
        RegisterTreeStandIns();
    }
    void TearDown() override
    {
        HostStandIn::Clear();
        ResetTreeState();
        AddonFixture::TearDown();
    }
    // A new project, empty.
    void Restart()
    {
        TearDown();
        SetUp();
    }
    void Play(const std::string& script)
    {
        HostSession::Session session(Host(), LANTOVA_SOURCE_DIR "/examples");
        std::vector<std::string> errors;
        ASSERT_TRUE(session.Parse(script, errors)) << (errors.empty() ? "" : errors.front());
        session.Run();
        for (const std::string& e : session.ScriptErrors())
            ADD_FAILURE() << e;
    }
    static std::string PartName(long index)
    {
        API_LibPart lp{};
        lp.index = static_cast<std::int32_t>(index);
        if (ACAPI_LibPart_Get(&lp) != NoError)
            return "?";
        delete lp.location;
        return GS::UniString(lp.docuName).ToCStr(GS::CC_UTF8);
    }
    static std::map<std::string, std::vector<double>> Numeric(const API_Guid& g, std::string& role)
    {
        std::map<std::string, std::vector<double>> out;
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        const long n = memo.params == nullptr ? 0 : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) /
                                                         static_cast<long>(sizeof(API_AddParType));
        for (long i = 0; i < n; ++i) {
            const API_AddParType& p = (*memo.params)[i];
            if (std::string(p.name) == "operatore" && p.typeMod != API_ParArray)
                role = GS::UniString(p.value.uStr).ToCStr(GS::CC_UTF8);
            if (p.typeID == APIParT_CString || p.typeID == APIParT_Title || p.typeID == APIParT_Separator)
                continue;
            std::vector<double>& v = out[p.name];
            if (p.typeMod == API_ParArray) {
                const double* values = reinterpret_cast<const double*>(*p.value.array);
                v.assign(values, values + static_cast<long>(p.dim1) * p.dim2);
            } else {
                v.push_back(p.value.real);
            }
        }
        ACAPI_DisposeElemMemoHdls(&memo);
        return out;
    }
    // Every placed object by its part, its role and its place in plan.
    Project Snapshot()
    {
        std::map<std::string, std::vector<Placed>> byPart;
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        for (const API_Guid& g : guids) {
            API_Element e{};
            e.header.guid = g;
            if (ACAPI_Element_Get(&e) != NoError)
                continue;
            std::string role;
            Placed p;
            p.numbers = Numeric(g, role);
            p.x = e.object.pos.x;
            p.y = e.object.pos.y;
            p.level = e.object.level;
            byPart[PartName(e.object.libInd) + "/" + role].push_back(p);
        }
        Project out;
        for (auto& [key, list] : byPart) {
            std::sort(list.begin(), list.end(), [](const Placed& a, const Placed& b) {
                return std::make_pair(std::round(a.x * 1e3), std::round(a.y * 1e3)) <
                       std::make_pair(std::round(b.x * 1e3), std::round(b.y * 1e3));
            });
            for (std::size_t i = 0; i < list.size(); ++i)
                out[key + "#" + std::to_string(i)] = list[i];
        }
        return out;
    }
};

// The library parts the add-on may have written, by file, with their texts
// as they stand (none for a file that is gone): every part of the project's
// embedded library, and every part the add-on made, changed or saved
// elsewhere in this run. The host's undo does not take a part back, so a
// command that fails must leave them as they were.
using PartTexts = std::map<std::string, std::optional<std::string>>;
inline PartTexts WrittenParts()
{
    std::vector<std::string> files;
    std::error_code ignored;
    if (!HostLibrary::EmbeddedFolder().empty())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(HostLibrary::EmbeddedFolder(), ignored))
            if (entry.is_regular_file(ignored))
                files.push_back(entry.path().string());
    for (const std::string& line : SimHost::LibraryWriteLog()) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(0, space, "refused") != 0)
            files.push_back(line.substr(space + 1));
    }
    PartTexts out;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        out[file] = in ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(in), {})) : std::nullopt;
    }
    return out;
}

// Puts the parts back as `before` holds them (a part written since is
// removed) and lets the host read its libraries again.
inline void RestoreParts(const PartTexts& before)
{
    PartTexts now = WrittenParts();
    for (const auto& [file, text] : before)
        now.emplace(file, std::nullopt);
    for (const auto& [file, text] : now) {
        const auto was = before.find(file);
        std::error_code ignored;
        if (was == before.end() || !was->second) {
            std::filesystem::remove(file, ignored);
        } else if (text != was->second) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << *was->second;
        }
    }
    SimHost::RescanLibraries();
}

// The project's elements, their links and records, as the project file
// writes them (the tools' settings and module data are left out), and the
// library parts the add-on wrote.
inline std::string ProjectText()
{
    const std::string text = HostModel::WriteProjectText(SimHost::Project());
    const std::size_t from = text.find("\"elements\"");
    const std::size_t to = text.find("\"moduleData\"");
    const std::string part = from == std::string::npos || to == std::string::npos ? text : text.substr(from, to - from);
    // An element's modification stamp counts every change, the one undo
    // makes too: it is no content of the element.
    std::string out;
    for (std::size_t at = 0; at < part.size();) {
        std::size_t end = part.find('\n', at);
        end = end == std::string::npos ? part.size() : end + 1;
        if (part.substr(at, end - at).find("modiStamp") == std::string::npos)
            out.append(part, at, end - at);
        at = end;
    }
    for (const auto& [file, text] : WrittenParts())
        if (text)
            out += "\npart " + file + "\n" + *text;
    return out;
}

inline bool StartsWith(const std::string& key, const char* part) { return key.rfind(std::string(part) + "/", 0) == 0; }

// How a raised object's heights are compared with a fresh placement's: a
// raise lifts the object's level and keeps its parameters in its own frame,
// where a fresh placement on the raised terrain reads the raise into them.
// Per part: the parameters that hold heights in the object's frame (each
// with its stride and the height's place in a row; a stride 1 for single
// values), compared absolute as value + level, less original_mesh_level for
// the parts whose bodies measure from it. Everything else, and the level of
// the parts not listed, is compared as it is.
struct Height {
    const char* name;
    std::size_t stride, at;
};
struct Frame {
    const char* part;
    bool fromOriginal;
    std::vector<Height> heights;
};
inline const std::vector<Height> kBand = {{"perimetro_base_SX", 4, 3}, {"perimetro_base_DX", 4, 3},
                                          {"road_DX", 3, 2},           {"road_SX", 3, 2},
                                          {"mesh_min_level", 1, 0},    {"mesh_max_level", 1, 0}};
inline const std::vector<Frame> kFrames = {
    {"ZR_ROAD", false, kBand},
    {"ZR_SIDEWALK", false, kBand},
    {"ZR_PLATEAU", false, {{"perimetro_base", 4, 3}, {"mesh_min_level", 1, 0}, {"mesh_max_level", 1, 0}}},
    {"ZR_RETAINING_WALL",
     true,
     {{"perimetro_base_SX", 4, 3}, {"perimetro_base_DX", 4, 3}, {"mesh_min_level", 1, 0}, {"mesh_max_level", 1, 0}}},
    {"ZR_WALL", true, {{"perimetro_base", 4, 3}}},
    {"ZR_BUILDING", true, {{"ZZYZX", 1, 0}}},
    {"ZR_BASIN", true, {{"ZZYZX", 1, 0}}},
    // Their bodies and traced lines come from the terrain's body they carry,
    // which the raise lifts with them.
    {"ZR_CONTOURLINES", false, {{"quota_minima", 1, 0}, {"quota_massima", 1, 0}}},
    {"ZR_PAINTER", false, {{"quota_minima", 1, 0}, {"quota_massima", 1, 0}}},
};

inline const Frame* FrameOf(const std::string& key, const std::vector<Frame>& frames = kFrames)
{
    for (const Frame& f : frames)
        if (StartsWith(key, f.part))
            return &f;
    return nullptr;
}

inline double Original(const Placed& p)
{
    const auto o = p.numbers.find("original_mesh_level");
    return o == p.numbers.end() || o->second.empty() ? 0.0 : o->second[0];
}

// What a comparison leaves out: `placeOnly` compares an object's place in
// plan alone, `parameter` leaves one of an object's parameters out.
struct Leave {
    std::function<bool(const std::string& key)> placeOnly = [](const std::string&) { return false; };
    std::function<bool(const std::string& key, const std::string& name)> parameter =
        [](const std::string&, const std::string&) { return false; };
};

// Compares every object of a changed project with the same object placed
// fresh on the changed terrain; `raised`: the terrain was raised, and heights
// are compared in the project's frame (above), `frames` telling which.
inline void CompareWithFresh(const Project& changed, const Project& fresh, bool raised = false, const Leave& leave = {},
                             const std::vector<Frame>& frames = kFrames)
{
    for (const auto& [key, p] : changed)
        if (fresh.count(key) == 0)
            ADD_FAILURE() << key << " is in the changed project only";
    for (const auto& [key, f] : fresh) {
        SCOPED_TRACE(key);
        const auto u = changed.find(key);
        if (u == changed.end()) {
            ADD_FAILURE() << key << " is in the fresh project only";
            continue;
        }
        EXPECT_NEAR(u->second.x, f.x, kExact);
        EXPECT_NEAR(u->second.y, f.y, kExact);
        if (leave.placeOnly(key))
            continue;
        const Frame* frame = raised ? FrameOf(key, frames) : nullptr;
        if (frame == nullptr) {
            EXPECT_NEAR(u->second.level, f.level, kExact);
        }
        const auto base = [frame](const Placed& p) {
            return frame == nullptr ? 0.0 : p.level - (frame->fromOriginal ? Original(p) : 0.0);
        };
        for (const auto& [name, values] : f.numbers) {
            if (leave.parameter(key, name) || (frame != nullptr && frame->fromOriginal && name == "original_mesh_level"))
                continue;
            const Height* height = nullptr;
            if (frame != nullptr)
                for (const Height& h : frame->heights)
                    if (name == h.name)
                        height = &h;
            const auto other = u->second.numbers.find(name);
            if (other == u->second.numbers.end()) {
                ADD_FAILURE() << name << " is in the fresh object only";
                continue;
            }
            if (values.size() != other->second.size()) {
                ADD_FAILURE() << name << ": " << other->second.size() << " values, fresh " << values.size();
                continue;
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const bool h = height != nullptr && i % height->stride == height->at;
                const double ours = other->second[i] + (h ? base(u->second) : 0.0);
                const double theirs = values[i] + (h ? base(f) : 0.0);
                if (std::fabs(ours - theirs) > kExact) {
                    ADD_FAILURE() << name << "[" << i << "] " << ours << ", fresh " << theirs;
                    break;
                }
            }
        }
    }
}

}  // namespace FreshPlacement
