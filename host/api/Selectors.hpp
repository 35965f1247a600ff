// The selector families of the host interface. One family function takes a
// four-character code ('GLIB') and up to three untyped arguments; each area of
// the host registers the codes it serves. An unknown code answers
// APIERR_NOTSUPPORTED and is a violation, so a missing service never passes silently.
#pragma once

#include <cstdint>

#include "host/types/ApiErrors.hpp"

enum class SelectorFamily {
    Environment,
    Database,
    Automate,
    Interface,
    Goodies,
    ElementTool,
    Edit,
    SolidLink,
    Command,
};

using SelectorHandler = GSErrCode (*)(void* par1, void* par2, void* par3);

void RegisterSelector(SelectorFamily family, std::uint32_t code, SelectorHandler handler);
bool SelectorRegistered(SelectorFamily family, std::uint32_t code);

GSErrCode ACAPI_Environment(std::uint32_t code, void* par1 = nullptr, void* par2 = nullptr, void* par3 = nullptr);
GSErrCode ACAPI_Database(std::uint32_t code, void* par1 = nullptr, void* par2 = nullptr, void* par3 = nullptr);
GSErrCode ACAPI_Automate(std::uint32_t code, void* par1 = nullptr, void* par2 = nullptr, void* par3 = nullptr);
GSErrCode ACAPI_Interface(std::uint32_t code, void* par1 = nullptr, void* par2 = nullptr, void* par3 = nullptr);
GSErrCode ACAPI_Goodies(std::uint32_t code, void* par1 = nullptr, void* par2 = nullptr, void* par3 = nullptr);

// Each area of the host adds its registration function to InitSelectors() in
// Selectors.cpp; the first family call runs it once.
void InitSelectors();
