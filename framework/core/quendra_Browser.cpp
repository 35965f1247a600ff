// The object-settings browser of the host-version layer. No command of the
// add-on opens it; it reports a cancelled or refused choice by throwing
// std::logic_error, the one place where the add-on throws.
#include "framework/core/ObjectData.hpp"
#include "framework/core/quendra.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>
#include <stdexcept>

namespace quendra {

namespace {

// Copies a C text into a fixed field with its terminator, never past the field.
template <std::size_t N>
void CopyField(char (&field)[N], char const* text)
{
    std::memset(field, 0, N);
    if (text != nullptr)
        std::strncpy(field, text, N - 1);
}

// Makes the part the object tool's default: its index, sizes and parameters.
void SetObjectDefaults(const API_LibPart& part)
{
    API_Element defaults;
    API_ElementMemo memo;
    std::memset(&defaults, 0, sizeof defaults);
    std::memset(&memo, 0, sizeof memo);
    ElementHelpers::SetTypeId(defaults, API_ElemType_Object);
    if (ACAPI_Element_GetDefaults(&defaults, &memo) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        throw std::logic_error("The object tool's settings cannot be read!");
    }
    double a = 0, b = 0;
    std::int32_t count = 0;
    API_AddParType** params = nullptr;
    if (ACAPI_LibPart_GetParams(part.index, &a, &b, &count, &params) == NoError) {
        API_Element mask;
        API_ELEM_MASK_CLEAR(mask);
        defaults.object.libInd = part.index;
        defaults.object.xRatio = a;
        defaults.object.yRatio = b;
        API_ELEM_MASK_SET(mask, object, libInd);
        API_ELEM_MASK_SET(mask, object, xRatio);
        API_ELEM_MASK_SET(mask, object, yRatio);
        if (memo.params != nullptr)
            ACAPI_DisposeAddParHdl(&memo.params);
        memo.params = params;
        ACAPI_Element_ChangeDefaults(&defaults, &memo, &mask);
    }
    ACAPI_DisposeElemMemoHdls(&memo);  // with the part's parameter handle
}

}  // namespace

std::shared_ptr<ObjectData> OpenLibpartBroswer(char const* uniqueID, bool samePartOnly)
{
    API_LibPart part;
    std::memset(&part, 0, sizeof part);
    CopyField(part.ownUnID, uniqueID);
    ACAPI_LibPart_Search(&part, false);  // a part not found leaves index 0
    delete part.location;
    part.location = nullptr;

    SetObjectDefaults(part);

    API_ToolBoxItem tool;
    std::memset(&tool, 0, sizeof tool);
    ToolboxHelpers::SetTypeId(tool, API_ElemType_Object);
    ACAPI_Environment('STBX', &tool);

    API_ObjectSettingsPars settings;
    std::memset(&settings, 0, sizeof settings);
    SetObjectSettingsTypeId(settings, API_ElemType_Object);
    CopyField(settings.subtypeID, uniqueID);
    if (ACAPI_Interface('OBJS', &settings) != NoError) {
        ACAPI_DisposeAddParHdl(&settings.addPars);
        throw std::logic_error("The process is interrupted!");
    }
    if (samePartOnly && settings.elemDef.object.libInd != part.index) {
        ACAPI_DisposeAddParHdl(&settings.addPars);
        throw std::logic_error("Please use the complex element!");
    }
    return std::make_shared<ObjectData>(settings);
}

}  // namespace quendra
