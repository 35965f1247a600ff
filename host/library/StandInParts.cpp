// Another part's body as faces, for the stand-ins that draw over it.
#include "host/library/Library.hpp"
#include "host/library/Script.hpp"
#include "host/library/StandIn.hpp"

namespace HostStandIn {

// Reads the other part's 3D script with the caller's context, then cuts each body's flat index
// list into outlines. The result can be true with an empty list, when no face keeps three corners.
bool PartFaces(const GS::UniString& partName, const Context& context, std::vector<std::vector<API_Coord3D>>& faces)
{
    faces.clear();
    const HostLibrary::Part* part = HostLibrary::FindByName(partName, HostLibrary::kTypeObject);
    if (part == nullptr || part->missing)
        return false;
    std::vector<HostLibrary::ScriptBody> bodies;
    std::string error;
    if (!HostLibrary::ScriptBody3D(part->Data(), context, bodies, error))
        return false;
    std::size_t count = 0;
    for (const HostLibrary::ScriptBody& body : bodies)
        count += body.faceEnds.size();
    faces.reserve(count);
    for (const HostLibrary::ScriptBody& body : bodies) {
        std::uint32_t contour = 0;
        for (const std::uint32_t faceEnd : body.faceEnds) {
            if (contour >= body.contourEnds.size() || faceEnd <= contour)
                break;
            // Both arrays hold running ends: faceEnds counts contours, contourEnds counts indices.
            // With faceEnds {2, 3} and contourEnds {4, 8, 12}, the first face takes indices 0 to
            // 3, its hole 4 to 7 is passed over, and the second takes 8 to 11.
            const std::uint32_t begin = contour == 0 ? 0 : body.contourEnds[contour - 1];
            const std::uint32_t end = body.contourEnds[contour];
            // Moved on before the range check, so a skipped face still leaves the next one
            // starting at its own outline.
            contour = faceEnd;
            if (begin > end || end > body.indices.size())
                continue;
            std::vector<API_Coord3D> face;
            for (std::uint32_t i = begin; i < end; ++i)
                if (body.indices[i] < body.vertices.size())
                    face.push_back(body.vertices[body.indices[i]]);
            if (face.size() >= 3)
                faces.push_back(std::move(face));
        }
    }
    return true;
}

}  // namespace HostStandIn
