// Test hooks of the 3D model: scripted bodies, the vertex order switch, the
// body cache and the notes on what the model left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/model3d/Body.hpp"

namespace Model3D {

void SetScriptedBody(const API_Guid& guid, const Body& body);
void ClearScriptedBodies();
void SetNaturalVertexOrder(bool on);
// Drops every cached body and the current body.
void ClearCache();
// The probe shortcut (a downward cut keeping only small holes of the plan
// works on the terrain's triangles near the holes): on by default; how many
// results took it since the process started.
void SetProbeShortcut(bool on);
std::size_t ProbeShortcutsTaken();
// Notes of the 3D model (left-out points and operators, placed parts without
// a body and why); taken by tests.
std::vector<std::string> TakeNotes();
// Strict-geometry mode: a body or an operator the model leaves out (not a
// valid solid, a stand-in that fails) is also a violation. Off by default.
void SetStrictGeometry(bool on);

}  // namespace Model3D
