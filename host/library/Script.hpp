// The script subset: the few statements of a part's 2D and 3D scripts the
// host interprets for parts without a stand-in, which is what the host itself
// writes when it saves the 3D view as a part. The scripts come from part
// files found anywhere, so every statement is checked before anything is
// built, the work a script can ask for is capped, and anything outside the
// subset makes the whole script unsupported: no body, no symbol, a reason.
//
// Statements, one a line; "!" starts a comment, blank lines are skipped,
// keywords are read in any case:
//   MULX e | MULY e | MULZ e     scale along an axis
//   ADDX e | ADDY e | ADDZ e     move along an axis
//   DEL n | DEL TOP              drop the last n transformations, or all
//   BINARY mode, sub             the bodies of the part's 'BODY' section of
//                                that sub-ident (mode 0 to 3, all alike here)
//   PROJECT2 3, 270, 2           (2D script only) the top view of the 3D
//                                script's bodies: their upward faces as
//                                filled polygons with contours
// Transformations apply in script order with the first outermost: after
// "MULX 2" and "ADDX 1" a vertex at x lands on 2 × (x + 1). An expression is
// built from numbers (decimal point, optional exponent), the names A, B and
// ZZYZX (any case), the part's other numeric scalar parameters (exact name),
// + - * / and parentheses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/library/BodySection.hpp"
#include "host/library/PartFile.hpp"
#include "host/library/StandIn.hpp"

namespace HostLibrary {

// What a script may ask for. A statement is cheap, so the statement cap only
// bounds a file of millions of "ADDX 1" lines; the bodies all BINARY
// statements together make are bounded by the caps of BodySection.hpp.
constexpr std::size_t kMaxScriptStatements = 100000;
constexpr std::size_t kMaxTransformations = 1000;
constexpr int kMaxExpressionDepth = 64;

// The bodies the part's 3D script builds, in the part's frame, its
// transformations applied (a mirroring one turns the faces round, so they
// still face outwards). False (nothing built, `error` says why) when the part
// has no 3D script, a statement lies outside the subset or does not parse,
// an expression cannot be evaluated or is not finite, a transformation scales
// by zero, a 'BODY' section is missing or malformed, or a cap is reached.
bool ScriptBody3D(const PartFile& part, const HostStandIn::Context& context, std::vector<ScriptBody>& bodies,
                  std::string& error);

// Keeps `bodies` as what the BODY section `text` (the text WriteBodySection
// made of them) reads as, so that a part saved with that section is drawn
// without reading it again. Bodies the text would not read back as they are
// (a contour of fewer than three corners, a corner that is no vertex, a face
// with no outline, a coordinate that is not finite, an empty body) are not kept.
void KeepBodySection(const std::string& text, std::vector<ScriptBody> bodies);

// Draws the part's 2D script into the sink; each projected face is a polygon
// with `faceFill`. False, with nothing drawn, on the faults above (in either
// script) and when the part has no 2D script.
bool ScriptDraw2D(const PartFile& part, const HostStandIn::Context& context, const HostStandIn::FillAttributes& faceFill,
                  HostStandIn::Sink2D& sink, std::string& error);

}  // namespace HostLibrary
