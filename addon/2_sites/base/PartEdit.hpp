// The edit of placed site parts that every kind shares: the parts read with
// their parameters and ID text, the dialog's changes written into each part
// (only what the user changed; each object keeps its own ID unless the user
// typed one), and the flow of an edit from the floor plan to one undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/FieldTable.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/types/ApiElements.hpp"

namespace SiteEdit {

// A placed part with its parameters and ID text, read for an edit and
// released with it; `ok` false when the host gave either no element or no
// parameters.
struct PartMemo {
    API_Element element{};
    API_ElementMemo memo{};
    bool ok = false;
    explicit PartMemo(const API_Guid& guid);
    ~PartMemo();
    PartMemo(const PartMemo&) = delete;
    PartMemo& operator=(const PartMemo&) = delete;
};

// What an edit of several parts writes besides each kind's parameters: the
// layer and the 3D pen where the user changed them, and the element ID text
// only where the user typed one, so that each object keeps its own otherwise.
struct EditedFields {
    bool layerChanged = false, penChanged = false, idChanged = false;
    std::int32_t layer = 0;
    std::int16_t pen3D = 0;
    VF_String id;
    // What else of the element a kind's edit sets (a line type, ...), with
    // the mask of what it sets; none when empty.
    std::function<void(API_Element& part, API_Element& mask)> more = {};
};

// The first part's record read through its adapter LP, with the part as
// read (`element`) and the ID text its memo holds (`id`). False when there is
// no part or it cannot be read.
template <class LP, class Data>
bool ReadFirstRecord(const VF_List<API_Element>& parts, Data& data, API_Element& element, VF_String& id)
{
    if (parts.GetCount() == 0)
        return false;
    PartMemo p(parts[0].header.guid);
    if (!p.ok)
        return false;
    LP lp(p.memo.params);
    const bool ok = lp.Data(data, 0);
    lp.params.SetHandle(nullptr);
    element = p.element;
    id = p.memo.elemInfoString != nullptr ? VF_FromUniString(*p.memo.elemInfoString) : VF_String();
    return ok;
}

// The settings an edit shows: the first part's record read through its
// adapter LP, with the part's layer and ID text; `element` the part as read,
// for what else the kind takes from it. False when there is no part or it
// cannot be read.
template <class LP, class Data>
bool ReadFirst(const VF_List<API_Element>& parts, Data& data, API_Element& element)
{
    VF_String ignored;
    if (!ReadFirstRecord<LP>(parts, data, element, ignored))
        return false;
    data.layer = element.header.layer;
    return VF_Element::GetInfoString(element, data.id);
}

// Writes one part: its element fields and ID text as `fields` say, its
// parameters through `params` (false stops), in one change of the host's.
// False also when the part had a body and the change leaves it none.
bool WritePart(PartMemo& part, const EditedFields& fields, const std::function<bool(API_AddParType**&)>& params);

// The kind's record read from a part's parameters, changed by `fill`, written
// back (then `finish` may add what the record does not hold).
template <class LP, class Data>
bool EditParams(API_AddParType**& params, const std::function<void(Data&)>& fill,
                const std::function<bool(LP&)>& finish = {})
{
    LP lp(params);
    Data own;
    if constexpr (requires { own.Reset(); })
        own.Reset();
    bool ok = lp.Data(own, 0);
    if (ok) {
        fill(own);
        ok = lp.Data(own, 1) && (!finish || finish(lp));
    }
    params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    return ok;
}

// Notes the parts an edit has written as the add-on left them, so that the
// notification batch after its step does not read them back nor copy them
// to their siblings again (a refusal there could no longer fail the edit).
// False when a part cannot be read.
bool NoteWritten(VF_List<API_Element>& parts);

// Writes an edit into every part, each read afresh (`after` then runs on
// each part written: its siblings, its record); the first failure ends the
// walk.
template <class LP, class Data>
bool WriteEach(VF_List<API_Element>& parts, const EditedFields& fields, const std::function<void(Data&)>& fill,
               const std::function<bool(API_Elem_Head&)>& after = {}, const std::function<bool(LP&)>& finish = {})
{
    for (long i = 0; i < parts.GetCount(); ++i) {
        PartMemo p(parts[i].header.guid);
        if (!p.ok ||
            !WritePart(p, fields, [&](API_AddParType**& h) { return EditParams<LP, Data>(h, fill, finish); }))
            return false;
        parts[i] = p.element;
        if (after && !after(p.element.header))
            return false;
    }
    return NoteWritten(parts);
}

// WriteEach, where nothing is written when the user changed nothing.
template <class LP, class Data>
bool WriteEdits(VF_List<API_Element>& parts, const unsigned char* changes, std::size_t count,
                const EditedFields& fields, const std::function<void(Data&)>& fill,
                const std::function<bool(API_Elem_Head&)>& after = {},
                const std::function<bool(LP&)>& finish = {})
{
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
        any = any || changes[i] != 0;
    return !any || WriteEach<LP, Data>(parts, fields, fill, after, finish);
}

// The edit of selected parts every site kind shares: the floor plan made
// current (42 when the host refuses: the edit must not run on a view the user
// cannot see, nor report success), the selection cleared, the parts' settings
// read into the dialog (`read`), the dialog (`cancelled` answers whether the
// user left it), then every part written in one undoable step (`write`; 43
// when it fails, the step rolled back).
CodeErrs EditParts(const std::function<bool()>& read, const std::function<bool()>& cancelled,
                   const std::function<bool()>& write);

// The fields of a kind's record that its part's element holds instead of its
// parameters, by field number (-1 for none): the layer, the 3D pen and the
// element ID text.
struct ElementFields {
    short layer = -1, pen = -1, id = -1;
};

// The edit of a kind whose record is numbered by its field table, the
// dialog's change flags (`changes`, `count` of them) standing by field
// number: the first part's record is read with the element's fields (a part
// that cannot be read fails the edit), `cancelled` shows the dialog, and
// every field the user changed is written into each part, in one step.
template <class LP, class Data>
CodeErrs EditRecords(VF_List<API_Element>& parts, Data& data, const unsigned char* changes, std::size_t count,
                     ElementFields element, const std::function<bool()>& cancelled)
{
    const auto changed = [&](short no) {
        return no >= 0 && static_cast<std::size_t>(no) < count && changes[no] != 0;
    };
    const auto read = [&] {
        data.Reset();
        API_Element first;
        VF_String id;
        if (!ReadFirstRecord<LP>(parts, data, first, id))
            return false;
        data.SetAttributeIndex(element.layer, first.header.layer);
        data.SetShrt(element.pen, first.object.pen);
        data.SetStr(element.id, id);
        return true;
    };
    const auto write = [&] {
        const EditedFields fields{changed(element.layer),
                                  changed(element.pen),
                                  changed(element.id),
                                  data.GetAttributeIndex(element.layer),
                                  data.GetShrt(element.pen),
                                  data.GetStr(element.id)};
        return WriteEdits<LP, Data>(parts, changes, count, fields, [&](Data& own) {
            for (const auto& f : Data::Fields())
                if (changed(f.no) && f.no != element.layer && f.no != element.pen && f.no != element.id)
                    Fields::Copy(own, data, f);
        });
    };
    return EditParts(read, cancelled, write);
}

}  // namespace SiteEdit
