// Bodies of placed library parts: what the part's stand-in emits through the
// 3D sink (prisms, general bodies, the bodies of other parts, under a stack of
// transformations), checked to be valid solids and placed in absolute
// coordinates. A part without a stand-in gets its body from the script-body
// source when one is set (the host's reader of the script subset), else none.
#pragma once

#include <cstdint>
#include <string>

#include "host/types/ApiParams.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model3d/Body.hpp"

namespace Model3D {

// Supplies the body of a part that has no stand-in, from its scripts, through
// the same sink a stand-in draws into. False with `error` set when the part's
// scripts give no body (a statement outside the subset, a missing section).
using ScriptBodySource = bool (*)(const HostLibrary::Part& part, const HostStandIn::Context& context,
                                  HostStandIn::Sink3D& sink, std::string& error);
void SetScriptBodySource(ScriptBodySource source);
ScriptBodySource GetScriptBodySource();

// Where a placed part stands: its local frame is mirrored (x negated) when
// `mirrored`, turned by `angle` about z and moved to (x, y, z).
struct Placement {
    double x = 0.0, y = 0.0, z = 0.0;
    double angle = 0.0;
    bool mirrored = false;
};

struct PartBodyResult {
    bool hasBody = false;  // false: no body (an empty drawing, or `problem` says why)
    Body body;
    std::string problem;   // why the part has no body when it should have one; names the part
};

// The body of the part with library index `libIndex` drawn with `params` (not
// owned; null: the part's defaults) and the nominal sizes a and b, placed.
// Several solids that meet are united into one; a drawing that fails (the
// stand-in throws, asks for a part that does not exist, emits a body that is
// not closed or intersects itself) gives no body and a problem.
PartBodyResult PlacedPartBody(std::int32_t libIndex, API_AddParType** params, double a, double b,
                              const Placement& at);

// Changes whenever a placed part's body may have changed without the element
// changing: stand-ins registered or removed, parts found or changed in the
// libraries, the script-body source set.
std::string PartSourcesKey();

}  // namespace Model3D
