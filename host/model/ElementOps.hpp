// The element operations behind the interface calls and the fixtures: the
// database, undo-scope and layer policies, creation with validation, masked
// changes, deletion, and the hooks by which the library tells the project
// which library indices exist and what a part's default parameters are.
#pragma once

#include <cstdint>
#include <functional>

#include "host/types/ApiElements.hpp"
#include "host/model/Project.hpp"

namespace HostModel {

// While a fixture scope is open, changes need no undo step, are not journaled
// and send no notifications: tests build their starting project this way.
class FixtureScope {
public:
    FixtureScope();
    ~FixtureScope();
    FixtureScope(const FixtureScope&) = delete;
    FixtureScope& operator=(const FixtureScope&) = delete;
};
namespace FixtureDetail {
extern int depth;  // fixture scopes open
}
// Asked several times for every element a command makes.
inline bool FixtureActive() { return FixtureDetail::depth > 0; }

struct LibraryHooks {
    // Does a library index name a usable part? Unset: every index above 0.
    std::function<bool(std::int32_t libInd)> exists;
    // The part's default parameters. Unset or false: the element keeps none.
    std::function<bool(std::int32_t libInd, ParamBlock& params)> defaultParams;
};
void SetLibraryHooks(LibraryHooks hooks);
// The actual parameters of a placed element (the library's parameter-owner
// access asks here): a new handle the caller owns.
GSErrCode ElementParams(const API_Guid& guid, double* a, double* b, API_AddParType*** params);
const LibraryHooks& GetLibraryHooks();

// P1: a change of the element database needs an undo step (or a handler of
// element notifications, or a fixture). Otherwise APIERR_NEEDSUNDOSCOPE and a
// violation naming the call.
GSErrCode RequireUndoScope(const char* call);

// P3: which elements the current database may read and write.
bool ReadableIn(const ElementRec& rec, const DbKey& current);
bool WritableIn(const ElementRec& rec, const DbKey& current);
// Null or unknown guid APIERR_BADID, deleted APIERR_DELETED, another database
// APIERR_BADDATABASE (a violation).
GSErrCode LookupForRead(const API_Guid& guid, const ElementRec*& rec, const char* call);
GSErrCode LookupForWrite(const API_Guid& guid, ElementRec*& rec, const char* call);

// Creates in a database; `e` receives the stored record. The undo-scope check
// is the caller's; every other check is here.
GSErrCode CreateElement(API_Element& e, MemoData memo, const DbKey& db, const char* call,
                        const API_Guid& copySource = APINULLGuid);
// The same for an element given without a memo (as an empty one): points,
// lines and the other types that need none are stored without one.
GSErrCode CreateElement(API_Element& e, const DbKey& db, const char* call);
// Replaces an element's record and memo by new ones (identity fields are kept).
GSErrCode ReplaceElement(const API_Guid& guid, API_Element newElem, MemoData newMemo, bool edit, const char* call);
GSErrCode DeleteElement(const API_Guid& guid, const char* call);

// Copies the fields the mask marks (first byte 0xFF) from source into target,
// within the part of target's type; identity fields and counts never change.
void ApplyMask(API_Element& target, const API_Element& source, const API_Element& mask);
// Objects keep their sizes a and b equal to the parameters A and B: with
// sizesWin the parameters follow the sizes, else the sizes follow them.
void SyncObjectSizes(API_Element& e, MemoData& memo, bool sizesWin);

// Journals an element before a change of its user data, observer or group.
void NoteElementChange(const API_Guid& guid);

}  // namespace HostModel
