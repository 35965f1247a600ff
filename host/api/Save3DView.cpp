#include "host/api/Save3DView.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "host/api/Api3DWindow.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/library/Hooks.hpp"
#include "host/library/Library.hpp"
#include "host/library/Script.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"

namespace HostSave {

namespace {

namespace fs = std::filesystem;

// The part every object descends from.
constexpr char kObjectRootId[] = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";
constexpr char kNullRevision[] = "{00000000-0000-0000-0000-000000000000}";

// The model elements the 3D window shows, in creation order: after 'SS3D'
// the ones selected then (those still there), otherwise every one on a
// visible layer of the floor plan.
std::vector<const HostModel::ElementRec*> ShownElements()
{
    const HostModel::Project& p = HostModel::TheProject();
    const Host3DWindow::State& window = Host3DWindow::Current();
    std::vector<const HostModel::ElementRec*> out;
    if (window.showsSelection) {
        for (const API_Guid& g : window.shown)
            if (const HostModel::ElementRec* rec = p.Find(g))
                if (rec->db == HostModel::kFloorPlan && HostModel::InfoOf(rec->elem.header.typeID).has3D &&
                    std::find(out.begin(), out.end(), rec) == out.end())
                    out.push_back(rec);
    } else {
        for (const auto& [type, list] : p.byType)
            if (HostModel::InfoOf(static_cast<API_ElemTypeID>(type)).has3D)
                list.ForEach([&](const HostModel::ElementRec& rec) {
                    if (rec.db == HostModel::kFloorPlan && !p.attributes.LayerHidden(rec.elem.header.layer))
                        out.push_back(&rec);
                });
    }
    std::sort(out.begin(), out.end(),
              [](const HostModel::ElementRec* a, const HostModel::ElementRec* b) { return a->order < b->order; });
    return out;
}

HostLibrary::ScriptBody Plain(const Model3D::Body& body)
{
    HostLibrary::ScriptBody out;
    out.vertices.reserve(body.vertices.size());
    for (const Model3D::Point3& v : body.vertices)
        out.vertices.push_back({v.x, v.y, v.z});
    for (Model3D::FaceView f : body.faces) {
        for (Model3D::ContourView c : f.contours) {
            out.indices.insert(out.indices.end(), c.begin(), c.end());
            out.contourEnds.push_back(static_cast<std::uint32_t>(out.indices.size()));
        }
        out.faceEnds.push_back(static_cast<std::uint32_t>(out.contourEnds.size()));
    }
    return out;
}

// The shown result bodies, each element's in the order of its body indices.
std::vector<HostLibrary::ScriptBody> ShownBodies()
{
    std::vector<HostLibrary::ScriptBody> out;
    // Each element has one body at most. It is taken as the model holds it:
    // the component view that the interface's reads would make of it (its
    // vertices sorted, its edges numbered, its top indexed) is not needed.
    for (const HostModel::ElementRec* rec : ShownElements()) {
        const std::shared_ptr<const Model3D::Body> body = Model3D::ElementBody(rec->elem.header.guid);
        if (body && !body->vertices.empty())
            out.push_back(Plain(*body));
    }
    return out;
}

bool Inside(const fs::path& path, const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path f = fs::weakly_canonical(folder, ec);
    const auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fi == f.end();
}

HostLibrary::ParamDef Length(const char* name, double value, const char* description)
{
    HostLibrary::ParamDef d;
    d.name = name;
    d.type = 2;  // length
    d.numbers = {value};
    d.description = description;
    return d;
}

}  // namespace

std::string SavedViewScript(const std::string& fileName)
{
    return "! 3D view saved as " + fileName +
           "\nMULX 1\nMULY 1\nMULZ 1\nADDX 0\nADDY 0\nADDZ 0\nBINARY 3, 1\nDEL TOP\n";
}

GSErrCode Save3DView(const std::string& path, std::string& error)
{
    const fs::path file(path);
    if (Inside(file, HostLibrary::BuiltInFolder())) {
        error = path + " lies in the built-in library, which is read-only";
        return APIERR_READONLY;
    }
    std::vector<HostLibrary::ScriptBody> bodies = ShownBodies();
    if (bodies.empty()) {
        error = "nothing shown in the 3D window has a body";
        return APIERR_NO3D;
    }
    // A part the library would refuse to read back is not written at all.
    std::size_t vertices = 0, corners = 0;
    for (const HostLibrary::ScriptBody& b : bodies) {
        vertices += b.vertices.size();
        corners += b.indices.size();
    }
    std::string bodyText;
    if (vertices <= HostLibrary::kMaxScriptVertices && corners <= HostLibrary::kMaxScriptCorners &&
        bodies.size() <= HostLibrary::kMaxBodiesPerSection)
        bodyText = HostLibrary::WriteBodySection(bodies);
    if (bodyText.empty() || bodyText.size() + 4096 > HostLibrary::kMaxPartFileBytes) {
        error = "the shown bodies (" + std::to_string(vertices) + " vertices) are too large for a library part";
        return APIERR_GENERAL;
    }
    double lo[3], hi[3];
    std::fill(lo, lo + 3, std::numeric_limits<double>::infinity());
    std::fill(hi, hi + 3, -std::numeric_limits<double>::infinity());
    for (const HostLibrary::ScriptBody& b : bodies)
        for (const API_Coord3D& v : b.vertices) {
            const double c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }

    // Whatever draws the part next (a contour object over a terrain) finds
    // its body as read already, rather than parsing the megabytes just written.
    HostLibrary::KeepBodySection(bodyText, std::move(bodies));

    HostLibrary::PartFile part;
    GS::Guid own;
    own.Generate();
    part.ownId = "{" + own.ToUniString().ToCStr() + "}-" + kNullRevision;
    part.parentId = kObjectRootId;
    part.placeable = true;
    const std::vector<HostLibrary::ParamDef> params{Length("A", hi[0] - lo[0], "Width"),
                                                    Length("B", hi[1] - lo[1], "Depth"),
                                                    Length("ZZYZX", hi[2] - lo[2], "Height")};
    part.sections.push_back({HostLibrary::kSectParams, 0, 0, HostLibrary::WriteParamSection(params)});
    part.sections.push_back({HostLibrary::kSectAncestry, 0, 0, std::string(kObjectRootId) + "\n"});
    part.sections.push_back({HostLibrary::kSect2D, 0, 0, "PROJECT2 3, 270, 2\n"});
    part.sections.push_back({HostLibrary::kSect3D, 0, 0, SavedViewScript(file.filename().string())});
    part.sections.push_back({HostLibrary::kSectBody, 1, 0, std::move(bodyText)});
    const GSErrCode err = HostLibrary::WritePartFile(file, std::move(part), error);
    if (err == NoError)
        HostLibrary::LogWrite("saved " + file.string());
    return err;
}

}  // namespace HostSave
