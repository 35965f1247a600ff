// Projects saved by an old version of the add-on: their elements carry the
// old, short form of the add-on's record, and a terrain names itself by its
// numeric unique identifier. When the host opens such a project it sends the
// identifier-conversion event; the conversion rewrites every old record in
// the current form, with GUIDs in place of the unique identifiers: the site
// objects named their parts, their terrain and their road by unique
// identifiers held in parameters, which their new records name by GUID.
#pragma once

// The whole conversion is one undo step: when any record cannot be rewritten
// the step is rolled back, the project stays as it was opened, and the
// report window says so. Then the add-on's library folder is put among the
// project's libraries, and the contour objects of the converted terrains,
// which now name them by their new identifiers, are drawn again.
void Notify_Project_ConvertUnID();
