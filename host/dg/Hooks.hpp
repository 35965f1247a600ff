// Test hooks of the resource registry: loading a chosen folder, clearing it,
// the loader's notes, and fixtures that add strings, dialogs and menus.
#pragma once

#include <string>
#include <vector>

#include "host/dg/Resources.hpp"

namespace HostResources {

// Replaces the registry with the blocks of a resource folder. Malformed files
// are skipped with a note; false when the folder has no "int" block.
bool LoadFolder(const std::string& folder);
void Clear();  // an empty registry that counts as loaded
// Forgets every resource and the language, as in a new process: the next
// lookup loads the default folder again.
void Unload();
// Loader notes: skipped files, unknown item kinds, missing images asked for.
const std::vector<std::string>& Notes();

// Fixtures.
void SetString(short listNumber, short index, const GS::UniString& text);
void AddDialog(const DialogResource& dialog, int language = InternationalLanguage);
void AddMenu(const MenuResource& menu);
// With placeholders on, a string the registry lacks answers "list#index".
void UsePlaceholderStrings(bool on);

}  // namespace HostResources
