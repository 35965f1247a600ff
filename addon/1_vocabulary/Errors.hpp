// Command errors: every command reports a failure as a code and shows it at
// its end with Errors, an alert whose title and text are the add-on's
// resource strings in the interface language.
#pragma once

#include <cstdint>

// 0 is no error; 1 to 70 have an alert; any other value shows nothing.
enum CodeErrs : std::int32_t {
    kErrNone = 0,
    kErrNoTerrain = 10,
    kErrOperation = 43,
    kErrTitle = 54,  // its text is also every alert's title
    kErrLast = 70,
};

// The code of the running command: set to 0 when it starts, shown at its end.
extern CodeErrs gCodeErr;

// The string lists of the alert texts (plus the interface language).
constexpr short kErrorStrings = 32520;
constexpr short kErrorStringsMore = 32570;

// Shows the alert of the code; `kind` is the alert kind (callers pass -1).
// The reason ErrorsBecause gave, if any, is written under its text; every
// call takes the reason, shown or not.
void Errors(CodeErrs code, short kind = -1);

// Why the running command fails, when a step deep inside it knows and the
// command's code only says that it failed: string `why` of the alert texts,
// shown under the alert of the command's end (0: no reason).
void ErrorsBecause(long why);
