// The runner: options, the add-on package, the load sequence, the session,
// the outputs. Exit codes: 0 a clean session; 1 violations or script errors;
// 2 the add-on cannot be loaded (no plug-in, no entry point, CheckEnvironment
// answering 0, RegisterInterface failing) or the command line is wrong.
#pragma once

#include <string>

namespace LantovaRunner {

int Main(int argc, char** argv);
const char* Usage();
// Writes the interface language where the add-on reads it: the settings
// file shared by the framework's add-ons in the host's settings folder.
bool WriteLanguageSetting(int language, std::string& error);

}  // namespace LantovaRunner
