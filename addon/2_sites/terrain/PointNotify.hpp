// Survey points moved, copied and deleted with the host's own tools. Break
// lines carry no reference to their points, only the coincidence of their
// ends with the points' positions; PointNotifyCls keeps that coincidence
// true: a moved point drags the ends that lay on it, a point moved onto
// another goes back, a copy on an existing point goes, a copy gets a point
// code of its own, and break lines that lost a point are deleted.
#pragma once

#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"

class PointNotifyCls {
public:
    // The event kind of the batch (1 new, 2 copy, 3 change, 4 edit, 5 delete),
    // its heads and, for an edit, the elements as they were before it, one per
    // head in the same order. False stops the rest of the notification chain.
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, VF_List<API_Element>* before);

    bool EditCmd(VF_List<API_Elem_Head>& heads, VF_List<API_Element>& before);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
    // Deletes every break line of the project that does not end on two
    // survey points; the heads are not consulted.
    bool DeleteCmd();
};

// Puts the survey points' handler into the collector's table.
void InstallPointNotify();

// The clean-up the add-on runs once when it is loaded: the break lines of the
// current project that do not end on two survey points are deleted, in one
// undo step (the host refuses element changes outside one).
void CleanBreakLinesAtLoad();
