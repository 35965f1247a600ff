// The host's own settings dialogs: 'OBJS' (object settings: a library part,
// its parameters and the element) and 'SETD' (tool settings of a toolbox
// item). Both are answered by the scripted user: cancel or an error code, or
// OK with what the user chose.
#include "host/api/SettingsDialogs.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/types/ApiElements.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/model/Project.hpp"
#include "host/answers/Answers.hpp"

namespace {

using HostScript::Answer;

// Reports a mistake in the scripted answer under its own heading, apart from violations filed
// under the add-on's call.
void ScriptError(const std::string& what) { HostLog::RecordViolation("scripted user", what); }

// The tool defaults of a type and variation (a variation takes its type's).
HostModel::Defaults* DefaultsOf(API_ElemTypeID type, API_ElemVariationID variation)
{
    auto& defaults = HostModel::TheProject().defaults;
    auto it = defaults.find({type, variation});
    // With no entry for {type, 5}, say, the entry {type, 0} answers.
    if (it == defaults.end())
        it = defaults.find({type, 0});
    // The pointer leads into the project's own map, so a write through it changes the tool's
    // defaults. It is null when neither entry exists.
    return it == defaults.end() ? nullptr : &it->second;
}

// The part, or one of its ancestors, has the unique ID `subtype`.
bool DescendsFrom(const HostLibrary::Part& part, const std::string& subtype)
{
    if (part.Data().ownId == subtype)
        return true;
    if (const HostLibrary::Section* s = part.Data().FindFirst(HostLibrary::kSectAncestry)) {
        std::size_t from = 0;
        // A list that ends in a newline gives one last empty line, with `from` equal to the size,
        // which substr still accepts. That line could only match an empty subtype, and
        // ObjectSettings does not ask for one.
        while (from <= s->bytes.size()) {
            const std::size_t end = s->bytes.find('\n', from);
            const std::string line = s->bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (line == subtype)
                return true;
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    // The direct parent counts even when the ancestry section is absent or does not list it.
    return !part.Data().parentId.empty() && part.Data().parentId == subtype;
}

// Applies "name = value" edits to the part's parameters; false (with a
// script error) for a name the part lacks or a value its type does not take.
bool ApplyEdits(std::vector<HostLibrary::ParamDef>& params, const Answer& a)
{
    // Edits before a refused one stay applied in `params`. ObjectSettings then returns without
    // using its local list, so the add-on sees none of them.
    for (const auto& [name, value] : a.parameterEdits) {
        HostLibrary::ParamDef* p = nullptr;
        for (auto& q : params)
            if (q.name == name)
                p = &q;
        if (p == nullptr) {
            ScriptError("object settings: the part has no parameter \"" + name + "\"");
            return false;
        }
        // Only single values can be edited; a non-zero dimension marks an array.
        if (p->dim1 != 0 || p->dim2 != 0) {
            ScriptError("object settings: parameter \"" + name + "\" is an array");
            return false;
        }
        // A text parameter takes the value as it stands, even an empty one.
        if (!p->texts.empty()) {
            p->texts[0] = value;
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The whole value must be read as a number: "1.5" passes, while "1.5m" stops at the m and
        // is refused. Empty input needs its own test, because strtod then stops at the terminator
        // just as it does after a full read.
        if (value.empty() || end == nullptr || *end != '\0' || p->numbers.empty()) {
            ScriptError("object settings: \"" + value + "\" is no value for parameter \"" + name + "\"");
            return false;
        }
        p->numbers[0] = v;
    }
    return true;
}

// The index sits in a different record for each group of types. Types not listed here are left
// unchanged.
void SetLibIndex(API_Element& e, std::int32_t index)
{
    switch (e.header.typeID) {
    case API_ElemType_Window:
    case API_ElemType_Door: e.window.libInd = index; break;
    case API_ElemType_Object:
    case API_ElemType_Lamp: e.object.libInd = index; break;
    case API_ElemType_Zone: e.zone.libInd = index; break;
    default: break;
    }
}

// Checks the record, takes the scripted answer, finds the part, then builds parameters and element
// in local variables. The add-on's record is written only at the very end, so an early return
// leaves it as it was.
GSErrCode ObjectSettings(void* p1, void*, void*)
{
    auto* rec = static_cast<API_ObjectSettingsPars*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    // The field is overwritten on success, so a handle already in it would be lost.
    if (rec->addPars != nullptr) {
        HostLog::RecordViolation("ACAPI_Interface 'OBJS'", "the record's parameter handle must be null");
        return APIERR_BADPARS;
    }
    std::optional<Answer> a =
        HostScript::Take({Answer::Kind::ObjectSettings, Answer::Kind::SettingsCancel}, "object settings dialog");
    if (!a)
        return APIERR_CANCEL;
    if (a->kind == Answer::Kind::SettingsCancel)
        return a->error;
    // A name in the answer takes precedence; the index is used only when the name is empty.
    const HostLibrary::Part* part =
        a->libName.empty() ? HostLibrary::Get(static_cast<std::int32_t>(a->libIndex))
                           : HostLibrary::FindByName(GS::UniString(a->libName.c_str(), GS::CC_UTF8), HostLibrary::kTypeObject);
    // A part found by index can be of another type, so the type is tested for both ways of
    // choosing.
    if (part == nullptr || part->missing || part->type != HostLibrary::kTypeObject) {
        ScriptError("object settings: no object part " +
                    (a->libName.empty() ? "of index " + std::to_string(a->libIndex) : "named " + a->libName));
        return APIERR_CANCEL;
    }
    // The length is bounded by the field's size, so an ID that fills it without a terminator is
    // still read correctly. An empty ID accepts any object part.
    const std::string subtype(rec->subtypeID, strnlen(rec->subtypeID, sizeof rec->subtypeID));
    if (!subtype.empty() && !DescendsFrom(*part, subtype)) {
        ScriptError("object settings: part " + std::to_string(a->libIndex) + " does not descend from " + subtype);
        return APIERR_CANCEL;
    }
    const HostModel::Defaults* defaults = DefaultsOf(rec->typeID, rec->variationID);
    if (defaults == nullptr)
        return APIERR_BADELEMENTTYPE;
    std::vector<HostLibrary::ParamDef> params;
    double sizeA = 0, sizeB = 0;
    HostLibrary::DefaultParams(*part, params, sizeA, sizeB);
    // The tool's defaults hold this part already: the dialog opens on their
    // values, as the user saw them last.
    if (rec->typeID == API_ElemType_Object && defaults->elem.object.libInd == part->index &&
        !defaults->memo.params.empty()) {
        // The stored records become a parameter list by way of a temporary handle. If either
        // conversion fails, the part's own defaults stay in `params`; the handle is disposed of in
        // both cases.
        API_AddParType** current = nullptr;
        std::vector<HostLibrary::ParamDef> kept;
        if (HostModel::ParamsToHandle(defaults->memo.params, current) == NoError && current != nullptr &&
            HostLibrary::HandleToParams(current, kept) == NoError)
            params = kept;
        if (current != nullptr)
            ACAPI_DisposeAddParHdl(&current);
    }
    // The edits come after the defaults, so the scripted values win.
    if (!ApplyEdits(params, *a))
        return APIERR_CANCEL;
    // Read again because the defaults or an edit may have changed them: an edit of "A" to 2 makes
    // xRatio 2 below. A part without these parameters keeps the sizes from DefaultParams.
    for (const auto& p : params) {
        if (p.name == "A" && !p.numbers.empty())
            sizeA = p.numbers[0];
        if (p.name == "B" && !p.numbers.empty())
            sizeB = p.numbers[0];
    }
    // A copy, so the project's defaults stay unchanged. Type and variation are set from the
    // request because DefaultsOf may have answered with the entry for variation 0.
    API_Element element = defaults->elem;
    element.header.typeID = rec->typeID;
    element.header.variationID = rec->variationID;
    SetLibIndex(element, part->index);
    if (rec->typeID == API_ElemType_Object || rec->typeID == API_ElemType_Lamp) {
        element.object.xRatio = sizeA;
        element.object.yRatio = sizeB;
    }
    // Runs last on the element, so it can override the library index and sizes set above. It does
    // not touch the parameter list.
    if (a->elementEdit)
        a->elementEdit(element);
    API_AddParType** handle = nullptr;
    // Made before the record is written, so a failure here leaves the record unchanged. On success
    // the handle is not released here but handed over in `addPars`.
    if (GSErrCode err = HostLibrary::ParamsToHandle(params, &handle))
        return err;
    rec->elemDef = element;
    rec->addPars = handle;
    return NoError;
}

// Unlike 'OBJS', this returns nothing in the record: the result is the changed defaults in the
// project.
GSErrCode ToolSettings(void* p1, void*, void*)
{
    auto* item = static_cast<API_ToolBoxItem*>(p1);
    if (item == nullptr)
        return APIERR_BADPARS;
    std::optional<Answer> a =
        HostScript::Take({Answer::Kind::ToolSettings, Answer::Kind::SettingsCancel}, "tool settings dialog");
    if (!a)
        return APIERR_CANCEL;
    if (a->kind == Answer::Kind::SettingsCancel)
        return a->error;
    HostModel::Defaults* defaults = DefaultsOf(item->typeID, item->variationID);
    if (defaults == nullptr)
        return APIERR_BADELEMENTTYPE;
    // An OK without an edit succeeds and leaves the defaults as they are.
    if (a->elementEdit) {
        API_Element element = defaults->elem;
        a->elementEdit(element);
        element.header.typeID = defaults->elem.header.typeID;  // the tool stays the tool
        defaults->elem = element;
    }
    return NoError;
}

}  // namespace

namespace HostSettingsDialogs {

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'OBJS', ObjectSettings);
    RegisterSelector(SelectorFamily::Interface, 'SETD', ToolSettings);
}

}  // namespace HostSettingsDialogs
