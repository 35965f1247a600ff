// SimHost's side of the components' test hooks and recorders: each forwards
// to the component that owns the state, so a framework test names only the
// facade and the components stay free to rearrange their internals.
#include "host/script/SimHost.hpp"

#include "host/gsroot/Clock.hpp"
#include "host/library/StandIn.hpp"
#include "host/os/HttpStream.hpp"
#include "host/os/RunLoop.hpp"
#include "host/script/UserInterface.hpp"

// --- Handles and allocation failures ---
std::size_t SimHost::LiveHandles() { return HostMemory::LiveHandles(); }
// None of these bodies uses a SimHost member, so the counts and hooks behind them are shared by
// every test in the process and carry over until something resets them.
std::size_t SimHost::LivePointers() { return HostMemory::LivePointers(); }
void SimHost::FailNthAllocation(long k) { HostMemory::FailNthAllocation(k); }
void SimHost::FailAllocationsAbove(long long bytes) { HostMemory::FailAllocationsAbove(bytes); }
// A plain switch: the flag goes through unchanged, so a test that turns it on has to turn it off
// again or use the allocation reset below.
void SimHost::MoveBlocksOnRealloc(bool on) { HostMemory::MoveOnRealloc(on); }
long SimHost::AllocationCount() { return HostMemory::AllocationCount(); }
void SimHost::ResetAllocationHooks() { HostMemory::ResetHooks(); }

// --- Violations ---
std::vector<SimHost::Violation> SimHost::TakeViolations() { return HostLog::TakeViolations(); }
void SimHost::ClearViolations() { HostLog::ClearViolations(); }

// --- The call log ---
const std::vector<SimHost::LoggedCall>& SimHost::CallLog() { return HostCalls::Log(); }
// The matches come back by value, so a test can keep them across a later ClearCallLog. CallLog
// hands out a reference instead, which shows the recorder's own list.
std::vector<SimHost::LoggedCall> SimHost::CallsNamed(const std::string& name) { return HostCalls::CallsNamed(name); }
void SimHost::ClearCallLog() { HostCalls::ClearLog(); }
// Both skip and count are int and sit side by side, so swapping them at a call still compiles. The
// order here has to match HostCalls::InjectFailure.
void SimHost::InjectCallFailure(const std::string& name, GSErrCode error, int skip, int count)
{
    HostCalls::InjectFailure(name, error, skip, count);
}
// This forwards to a different call than ClearCallLog, so emptying the log and dropping the
// injected failures are two separate steps for a test.
void SimHost::ClearCallFailures() { HostCalls::ClearInjections(); }

// --- The report window ---
const std::vector<SimHost::ReportLine>& SimHost::ReportLines() { return HostReport::Lines(); }
// Alerts are returned as an own copy of plain strings, while ReportLines exposes the recorder's
// list by reference.
std::vector<std::string> SimHost::ReportAlerts() { return HostReport::Alerts(); }
void SimHost::ClearReport() { HostReport::Clear(); }

// --- The answer queue ---
void SimHost::ExpectDialog(short resource, std::vector<DialogAction> actions, bool autoCancel)
{
    // The list was taken by value, so moving it hands the caller's copy on without a second one.
    // After this line actions must not be read again. The same pattern holds for the vectors,
    // callbacks and optional text in the calls below.
    HostScript::ExpectDialog(resource, std::move(actions), autoCancel);
}
void SimHost::ExpectDialogCancel(short resource) { HostScript::ExpectDialogCancel(resource); }
// Both optionals are passed on as they are, so an absent kind stays distinct from a kind of 0, and
// an absent text from an empty one.
void SimHost::ExpectAlert(short button, std::optional<short> kind, std::optional<std::string> largeText)
{
    HostScript::ExpectAlert(button, kind, std::move(largeText));
}
void SimHost::ExpectPoint(double x, double y, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectPoint(x, y, std::move(cursor));
}
void SimHost::ExpectPoint3D(double x, double y, double z, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectPoint3D(x, y, z, std::move(cursor));
}
// The neig is passed by reference and not moved, unlike the cursor track, so the caller's object
// is left unchanged by this forwarding.
void SimHost::ExpectPointOn(double x, double y, const API_Neig& neig, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectPointOn(x, y, neig, std::move(cursor));
}
// The callback is moved into the answer queue. Anything it captures by reference must still be
// alive when the queue gets round to calling it, which can be after the test function's current
// scope has ended.
void SimHost::ExpectPointDuring(double x, double y, std::function<void()> during, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectPointDuring(x, y, std::move(during), std::move(cursor));
}
void SimHost::ExpectLine(double x, double y, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectLine(x, y, std::move(cursor));
}
void SimHost::ExpectPolygon(std::vector<PolyStep> steps, std::vector<API_Coord3D> cursor)
{
    HostScript::ExpectPolygon(std::move(steps), std::move(cursor));
}
void SimHost::ExpectCancel(std::vector<API_Coord3D> cursor) { HostScript::ExpectCancel(std::move(cursor)); }
void SimHost::ExpectInputError(std::int32_t code) { HostScript::ExpectInputError(code); }
void SimHost::ExpectColour(unsigned short red, unsigned short green, unsigned short blue)
{
    HostScript::ExpectColour(red, green, blue);
}
void SimHost::ExpectColourCancel() { HostScript::ExpectColourCancel(); }
// Paths are expected as UTF-8 strings. Two vectors are moved here, with the filter between them,
// so the order must stay the same as in HostScript::ExpectFiles.
void SimHost::ExpectFiles(std::vector<std::string> utf8Paths, short filter, std::vector<DialogAction> panelActions)
{
    HostScript::ExpectFiles(std::move(utf8Paths), filter, std::move(panelActions));
}
void SimHost::ExpectFilesCancel() { HostScript::ExpectFilesCancel(); }
void SimHost::ExpectFolder(const std::string& utf8Path) { HostScript::ExpectFolder(utf8Path); }
void SimHost::ExpectFolderCancel() { HostScript::ExpectFolderCancel(); }
// Each edit is a pair of strings, so a numeric parameter has to be written as text here. The
// elementEdit callback gets the element by non-const reference and can change it in place.
void SimHost::ExpectObjectSettings(long libIndex, std::vector<std::pair<std::string, std::string>> parameterEdits,
                                   std::function<void(API_Element&)> elementEdit)
{
    HostScript::ExpectObjectSettings(libIndex, std::move(parameterEdits), std::move(elementEdit));
}
void SimHost::ExpectToolSettings(std::function<void(API_Element&)> elementEdit)
{
    HostScript::ExpectToolSettings(std::move(elementEdit));
}
void SimHost::ExpectSettingsCancel(std::int32_t error) { HostScript::ExpectSettingsCancel(error); }
// HostUserInterface::Problems reads this same number: with 2 answers pending it reports "2
// scripted answer(s) left unused", and with 0 it adds nothing.
std::size_t SimHost::PendingAnswers() { return HostScript::Pending(); }
std::size_t SimHost::PendingAnswers(AnswerKind kind) { return HostScript::Pending(kind); }
// Runs the same HostScript::Reset that is one step of HostUserInterface::Reset, so it is the
// narrow choice when dialogs, menus and palettes should keep their state.
void SimHost::ClearAnswers() { HostScript::Reset(); }
const std::vector<SimHost::AlertRecord>& SimHost::Alerts() { return HostScript::Alerts(); }

// --- The user interface ---
void SimHost::ResetUserInterface() { HostUserInterface::Reset(); }
// Returns nothing: leftovers are recorded as violations in HostLog, each of those recorded
// directly starting with the context text. TakeViolations is the way to read them afterwards.
void SimHost::CheckUserInterfaceClean(const std::string& context) { HostUserInterface::CheckClean(context); }
// Check the result before relying on the resources. HostUserInterface::Reset makes no call to
// HostResources itself, so ClearResources is the explicit way to drop them.
bool SimHost::LoadResources(const std::string& folder) { return HostResources::LoadFolder(folder); }
void SimHost::ClearResources() { HostResources::Clear(); }
void SimHost::SetResourceString(short listNumber, short index, const GS::UniString& text)
{
    HostResources::SetString(listNumber, index, text);
}
void SimHost::AddDialogResource(const DialogResource& dialog) { HostResources::AddDialog(dialog); }
void SimHost::AddMenuResource(const MenuResource& menu) { HostResources::AddMenu(menu); }
// Goes straight to the dialog manager. Unlike UserPaletteClick it sets no modifier keys and skips
// the closing steps of a user action: no idle message, no after-action hook and no check for
// unused answers. That makes it usable while a larger action is still under way.
bool SimHost::ClickDialogItem(short dialId, short item) { return HostDialogs::Click(dialId, item); }
bool SimHost::SelectTreeNode(short dialId, short item, int node) { return HostDialogs::TreeSelect(dialId, item, node); }
bool SimHost::SelectListViewItem(short dialId, short item, short pos)
{
    return HostDialogs::ListViewSelect(dialId, item, pos);
}
bool SimHost::DoubleClickListViewItem(short dialId, short item, short pos)
{
    return HostDialogs::ListViewDoubleClick(dialId, item, pos);
}
std::vector<short> SimHost::OpenDialogs() { return HostDialogs::OpenDialogs(); }
// The same idle call that ends every HostUser action. After a direct ClickDialogItem it has to be
// made by hand if the test depends on it.
void SimHost::IdleModelessDialogs() { HostDialogs::IdleModeless(); }
// The result is a pointer to state kept by HostUserControls, not a copy, so the caller must not
// delete it.
const SimHost::UserControlState* SimHost::UserControl(short dialId, short item)
{
    return HostUserControls::Find(dialId, item);
}
// A complete top-level action: the modifier keys hold only during the click, and answers still
// queued at the end are checked against a text such as "click on palette 5 item 3".
bool SimHost::UserPaletteClick(short dialId, short item, unsigned modifierKeys)
{
    return HostUser::PaletteClick(dialId, item, modifierKeys);
}
// Sends through the same HostPalettes::SendMessage as the next function, with the dialog id used
// as the reference id, and then runs the closing steps of a user action.
GSErrCode SimHost::UserPaletteMessage(short dialId, API_PaletteMessageID message)
{
    return HostUser::PaletteMessage(dialId, message);
}
// Only delivers the message, with no idle, hook or queue check after it. The reference id is 32
// bits wide here, so it also reaches palettes whose id does not fit a short.
GSErrCode SimHost::SendPaletteMessage(std::int32_t referenceID, API_PaletteMessageID message)
{
    return HostPalettes::SendMessage(referenceID, message);
}
bool SimHost::PaletteRegistered(std::int32_t referenceID) { return HostPalettes::IsRegistered(referenceID); }
std::string SimHost::MenuItemText(short menuResId, short item) { return HostMenus::ItemText(menuResId, item); }
std::int32_t SimHost::MenuItemFlags(short menuResId, short item) { return HostMenus::ItemFlags(menuResId, item); }
const std::vector<SimHost::FileDialogRecord>& SimHost::FileDialogs() { return HostFileDialogs::Dialogs(); }
void SimHost::ClearFileDialogs() { HostFileDialogs::Reset(); }
// Kept by HostFolderDialog, apart from the ExpectFolder answers of HostScript. Its count and reset
// are therefore PendingFolderChoices and ResetFolderChoices, not PendingAnswers and ClearAnswers.
void SimHost::ExpectFolderChoice(const std::string& utf8Path) { HostFolderDialog::ExpectFolder(utf8Path); }
void SimHost::ExpectFolderChoiceCancel() { HostFolderDialog::ExpectCancel(); }
std::size_t SimHost::PendingFolderChoices() { return HostFolderDialog::Pending(); }
const std::vector<GS::UniString>& SimHost::FolderChoiceTitles() { return HostFolderDialog::Shown(); }
void SimHost::ResetFolderChoices() { HostFolderDialog::Reset(); }

// --- Drawing recorders ---
const std::vector<SimHost::DrawOp>& SimHost::DisplayList(short dialId, short item, short row, short tabField)
{
    // All four arguments are short, so a wrong order compiles without complaint and simply asks
    // for another list.
    return HostDrawing::DisplayList(dialId, item, row, tabField);
}
const std::map<SimHost::DisplayKey, std::vector<SimHost::DrawOp>>& SimHost::DisplayLists()
{
    return HostDrawing::DisplayLists();
}
void SimHost::ClearDisplayLists() { HostDrawing::ClearDisplayLists(); }
int SimHost::OpenDrawingContexts() { return HostDrawing::OpenContexts(); }
// Opens a bracket that EndRubberInvocation closes; the two calls carry no token, so the caller has
// to keep them paired.
void SimHost::BeginRubberInvocation() { HostDrawing::BeginRubberInvocation(); }
void SimHost::EndRubberInvocation() { HostDrawing::EndRubberInvocation(); }
const std::vector<SimHost::RubberInvocation>& SimHost::RubberInvocations() { return HostDrawing::RubberInvocations(); }
const std::vector<SimHost::DrawnImage>& SimHost::DrawnImages() { return HostPictures::DrawnImages(); }
void SimHost::ClearDrawnImages() { HostPictures::ClearDrawnImages(); }
std::vector<unsigned char> SimHost::ItemImage(short dialId, short item)
{
    return HostPictures::ItemImage(dialId, item);
}
// Source and target have the same type, so only the order, from before to, tells them apart. The
// result bytes are passed by reference and the caller keeps its vector.
void SimHost::RegisterPictureConversion(API_PictureFormat from, API_PictureFormat to,
                                        const std::vector<unsigned char>& result)
{
    HostPictures::RegisterConversion(from, to, result);
}
void SimHost::RegisterMimeConversion(const std::string& from, const std::string& to,
                                     const std::vector<unsigned char>& result)
{
    HostPictures::RegisterMimeConversion(from, to, result);
}

// --- The 3D window and model ---
SimHost::Window3DState& SimHost::Window3D() { return Host3DWindow::Current(); }
void SimHost::ClearBodyCache() { Model3D::ClearCache(); }
void SimHost::SetNaturalVertexOrder(bool on) { Model3D::SetNaturalVertexOrder(on); }
std::vector<std::string> SimHost::TakeModel3DNotes() { return Model3D::TakeNotes(); }

// --- Files and the host home ---
std::string SimHost::HomeFolder() { return HostHome::Path(); }
std::string SimHost::AddonFile() { return HostHome::OwnFile(); }
std::string SimHost::MakeFreshHome() { return HostHome::MakeFresh(); }
// Same skip and count order as InjectCallFailure, but the failure is tied to a file operation and
// a path instead of a call name.
void SimHost::InjectFileFailure(FileOp op, const std::string& path, GSErrCode error, int skip, int count)
{
    HostIO::InjectFailure(op, path, error, skip, count);
}
// The limit is an unsigned 64-bit count, so it can lie beyond 4 GB but cannot be negative.
void SimHost::InjectFileByteLimit(FileOp op, const std::string& path, std::uint64_t bytes, GSErrCode error)
{
    HostIO::InjectByteLimit(op, path, bytes, error);
}
void SimHost::ResetFileHooks() { HostIO::ResetHooks(); }
std::vector<std::string> SimHost::OpenFiles() { return HostIO::OpenFiles(); }
const std::vector<std::string>& SimHost::FileOpenCloseRecord() { return HostIO::OpenCloseRecord(); }

// --- Libraries ---
void SimHost::ResetLibraries() { HostLibrary::Reset(); }
void SimHost::SetEmbeddedLibrary(const std::filesystem::path& folder) { HostLibrary::SetEmbeddedFolder(folder); }
GSErrCode SimHost::AddActiveLibrary(const std::filesystem::path& folder)
{
    return HostLibrary::AddActiveFolder(folder);
}
// Takes the full list in one call, where AddActiveLibrary takes a single folder. Both return an
// error code that a test should check before looking up parts.
GSErrCode SimHost::SetActiveLibraries(const std::vector<std::filesystem::path>& folders)
{
    return HostLibrary::SetActiveFolders(folders);
}
const std::vector<std::filesystem::path>& SimHost::ActiveLibraries() { return HostLibrary::ActiveFolders(); }
void SimHost::RescanLibraries() { HostLibrary::Rescan(); }
// Yields a pointer to a part held by HostLibrary, as LibraryPartAt does, so ownership stays there.
const SimHost::LibraryPart* SimHost::FindLibraryPart(const GS::UniString& name, std::int32_t type)
{
    return HostLibrary::FindByName(name, type);
}
const SimHost::LibraryPart* SimHost::LibraryPartAt(std::int32_t index) { return HostLibrary::Get(index); }
const std::vector<std::string>& SimHost::LibraryWriteLog() { return HostLibrary::WriteLog(); }
std::vector<std::string> SimHost::TakeLibraryNotes() { return HostLibrary::TakeNotes(); }
// Resets HostLibPartApi only. ResetLibraries goes to HostLibrary, so a full clean start of library
// state calls both.
void SimHost::ResetLibraryPartCalls() { HostLibPartApi::Reset(); }
bool SimHost::LibraryParamAccessOpen() { return HostLibPartApi::ParamAccessOpen(); }
bool SimHost::LibraryPartCreationPending() { return HostLibPartApi::CreationPending(); }
void SimHost::ClearScriptStandIns() { HostStandIn::Clear(); }

// --- The platform ---
const std::vector<std::string>& SimHost::LaunchedURLs() { return HostLaunch::URLs(); }
const std::vector<std::string>& SimHost::OpenedDocuments() { return HostLaunch::Documents(); }
void SimHost::FailURLLauncher(GSErrCode error) { HostLaunch::FailURLLauncher(error); }
void SimHost::ClearLaunches() { HostLaunch::Clear(); }
std::uint64_t SimHost::ClockMs() { return HostClock::NowMs(); }
// The step is unsigned, so the clock cannot be turned back with a negative value: -1 would convert
// to 18446744073709551615.
void SimHost::AdvanceClockMs(std::uint64_t ms) { HostClock::AdvanceMs(ms); }
// Seconds are signed, unlike the millisecond clock, so a moment before 1970 can be expressed as a
// negative number.
void SimHost::SetClockEpochSeconds(std::int64_t seconds) { HostClock::SetEpochSeconds(seconds); }
std::int64_t SimHost::SecondsSince1970() { return HostClock::SecondsSince1970(); }
// Both limits are long: the first counts steps, the second is real time in milliseconds, not the
// simulated time of ClockMs. Swapping them compiles.
long SimHost::RunUntilIdle(long maxSteps, long maxRealMs) { return HostRunLoop::RunUntilIdle(maxSteps, maxRealMs); }
bool SimHost::RunLoopIdle() { return HostRunLoop::Idle(); }
void SimHost::JumpTimersWhenStalled(bool on) { HostRunLoop::JumpTimersWhenStalled(on); }
const std::vector<std::string>& SimHost::HttpRequests() { return HostHttp::Requests(); }
long SimHost::LiveHttpStreams() { return HostHttp::LiveStreams(); }
void SimHost::SetCompanionPresent(bool present) { HostEnvironment::SetCompanionPresent(present); }
void SimHost::ResetEnvironment() { HostEnvironment::Reset(); }
const std::vector<SimHost::SaveRequest>& SimHost::SaveRequests() { return HostSave::Requests(); }
void SimHost::ClearSaveRequests() { HostSave::Reset(); }
