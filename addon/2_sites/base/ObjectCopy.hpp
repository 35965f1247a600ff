// The element settings the parts of one site object share: when one part of
// a cut, fill and result triple (or a ditch's pair) changes, its siblings take
// these over, so that the parts stay one object on the plan and in 3D.
#pragma once

#include "host/types/ApiElements.hpp"

// The change mask of the shared settings: the story and the small header
// fields after the layer; the object's position, angle, mirror flag, level,
// sizes, pens, line type, materials, switches, options and scales.
void FillObjectMask(API_Element& mask);
void FillObjectMaskDitch(API_Element& mask);
// Copies the shared settings from the source into both targets.
void FillObject(API_Element const& source, API_Element& target1, API_Element& target2);
// The ditch form: the target keeps its own material and its switch to use it.
void FillObject(API_Element const& source, API_Element& target);
