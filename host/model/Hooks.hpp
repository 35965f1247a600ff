// Test hooks of the project database: scripted shape primitives and the switch
// that renews GUIDs on edits.
#pragma once

#include "host/model/ShapePrims.hpp"

namespace HostShapePrims {

// A scripted list stands in for the primitives of the element with that guid,
// whether or not such an element exists; controls 14 to 17 and element
// references come only this way.
void SetScripted(const API_Guid& guid, PrimList prims);
const PrimList* FindScripted(const API_Guid& guid);
void ClearScripted();

}  // namespace HostShapePrims

namespace HostModel {

// Test switch: every element an edit moves gets a new GUID; user data,
// observers, links and selection follow it.
void SetRenewGuidsOnEdit(bool on);
bool RenewGuidsOnEdit();

}  // namespace HostModel
