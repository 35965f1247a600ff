// The refusal of a command this build does not have: an information alert
// naming the command; nothing in the project changes.
#pragma once

// The list of the refusal's texts (plus the interface language): #1 the
// sentence after the command's name, #2 the title.
constexpr short kNotInThisBuildStrings = 32580;

void NotInThisBuild(const char* command);
