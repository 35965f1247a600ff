/*
 * Logs the interface calls in a compact form and answers chosen ones with injected failures. Enter
 * appends an entry with its detail, interns the name and asks the injections for an error; Leave
 * later writes the result into the newest entry of that name. Text is built only when the log is
 * read or an injection's predicate needs it. The log and the list of injections are shared by the
 * whole process and cleared separately.
 */
#include "host/api/types/CallLog.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "host/gsroot/Guid.hpp"

namespace HostCalls {

namespace {

// A failure to answer for calls of one name. With skip 2 and count 1, two matching calls pass, the
// third fails and the injection is removed.
struct Injection {
    std::string name;
    GSErrCode error;
    int skip;
    // Failures still to give; zero or less means no limit.
    int count;
    // Sees the detail as text; an empty function matches every call of the name.
    std::function<bool(const std::string&)> predicate;
};

enum DetailKind : std::uint32_t { kText, kNumeric, kGuid };

// One logged call, 24 bytes: a log of millions of element reads stays small.
// A text detail points into the arena (`a` its address, `b` its length); a
// numeric detail keeps the number of its format and its two numbers; a GUID
// keeps its bytes in `a` and `b`.
struct Entry {
    // The three fields share 32 bits, so their widths set the limits kMaxNames and kMaxFormats
    // below. Change them together.
    std::uint32_t name : 20 = 0;
    std::uint32_t format : 10 = 0;
    std::uint32_t kind : 2 = kText;
    GSErrCode result = NoError;
    long long a = 0, b = 0;
};
static_assert(sizeof(Entry) == 24, "a log entry stays 24 bytes");
constexpr std::uint32_t kMaxNames = 1u << 20;
constexpr std::size_t kMaxFormats = 1u << 10;

class CallLog {
public:
    std::uint32_t Intern(std::string_view name)
    {
        std::uint32_t id = 0;
        if (Find(name, id))
            return id;
        if (names_.size() >= kMaxNames)
            return 0;  // never in practice: the host has a few hundred calls
        // The name is copied first and the table's key then views that copy, because the caller's
        // text may be gone after the call.
        names_.emplace_back(name);
        id = static_cast<std::uint32_t>(names_.size() - 1);
        ids_.emplace(names_.back(), id);
        Remember(id);
        return id;
    }
    // The id of a name already logged, or false. A command calls a few
    // names over and over (an element, then its record): those are compared
    // with the last names seen before the table is asked.
    bool Find(std::string_view name, std::uint32_t& id) const
    {
        // Unused slots hold kNone, which the size test rejects before names_ is indexed.
        for (std::uint32_t recent : recent_)
            if (recent < names_.size() && names_[recent] == name) {
                id = recent;
                return true;
            }
        auto it = ids_.find(name);
        if (it == ids_.end())
            return false;
        id = it->second;
        Remember(id);
        return true;
    }
    // Formats are compared by address, not by text, and only the pointer is kept. A format must
    // therefore outlive the log, as a string literal does.
    std::uint32_t Format(const char* format)
    {
        for (std::size_t i = 0; i < formats_.size(); ++i)
            if (formats_[i] == format)
                return static_cast<std::uint32_t>(i);
        // With the table full, number 0 stands in: the plain "%lld %lld", which still prints both
        // numbers.
        if (formats_.size() >= kMaxFormats)
            return 0;
        formats_.push_back(format);
        return static_cast<std::uint32_t>(formats_.size() - 1);
    }
    const std::string& Name(std::uint32_t id) const { return names_[id]; }

    // Blocks do not move when the log grows, so the reference stays valid until Clear. Entry 4096
    // is the first to need a second block and lands at its index 0.
    Entry& Append()
    {
        if (size_ == blocks_.size() * kBlock)
            blocks_.push_back(std::make_unique<Entry[]>(kBlock));
        Entry& e = blocks_[size_ / kBlock][size_ % kBlock];
        e = Entry{};
        ++size_;
        return e;
    }
    Entry& At(std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    std::size_t Size() const { return size_; }

    // Copies the text without a terminator; the entry keeps its length.
    const char* Store(std::string_view text)
    {
        if (text.empty())
            return "";
        // With 65000 of 65536 bytes used, a text of 600 starts a new chunk, while one of 20000
        // exceeds a quarter chunk and is stored apart, leaving the current chunk in use. The test
        // for no chunks covers the first text, when used_ is still 0.
        if (text.size() > kChunk - used_ || chunks_.empty()) {
            if (text.size() > kChunk / 4) {  // a large text gets a chunk of its own
                big_.push_back(std::make_unique<char[]>(text.size()));
                std::memcpy(big_.back().get(), text.data(), text.size());
                return big_.back().get();
            }
            chunks_.push_back(std::make_unique<char[]>(kChunk));
            used_ = 0;
        }
        char* p = chunks_.back().get() + used_;
        std::memcpy(p, text.data(), text.size());
        used_ += text.size();
        return p;
    }

    std::string Detail(const Entry& e) const
    {
        if (e.kind == kText)
            return std::string(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.a)),
                               static_cast<std::size_t>(e.b));
        if (e.kind == kGuid) {
            GS::Guid guid;
            static_assert(sizeof guid == 16);
            std::memcpy(static_cast<void*>(&guid), &e.a, 8);
            std::memcpy(reinterpret_cast<char*>(&guid) + 8, &e.b, 8);
            char text[37];
            guid.ConvertToString(text);
            return text;
        }
        // Longer output is cut to 95 characters. The format must take exactly two long long
        // values.
        char buf[96];
        std::snprintf(buf, sizeof buf, formats_[e.format], e.a, e.b);
        return buf;
    }

    // Names and formats stay, so their numbers remain valid. Text details go together with the
    // entries that point to them.
    void Clear()
    {
        recent_ = {kNone, kNone, kNone, kNone};
        blocks_.clear();
        chunks_.clear();
        big_.clear();
        used_ = 0;
        size_ = 0;
        view_.clear();
    }

    // The log as calls, rebuilt for what was added and re-read for results
    // recorded after the last read.
    const std::vector<Call>& View()
    {
        if (view_.size() > size_)
            view_.clear();
        // A call read while still running showed NoError or its injected error; Leave may have
        // changed that since.
        for (std::size_t i = 0; i < view_.size(); ++i)
            view_[i].result = At(i).result;
        view_.reserve(size_);
        for (std::size_t i = view_.size(); i < size_; ++i) {
            const Entry& e = At(i);
            view_.push_back({names_[e.name], Detail(e), e.result});
        }
        return view_;
    }

private:
    static constexpr std::size_t kBlock = 4096;
    static constexpr std::size_t kChunk = 1 << 16;
    std::deque<std::string> names_;  // stable addresses for the keys of ids_
    std::unordered_map<std::string_view, std::uint32_t> ids_;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::unique_ptr<char[]>> big_;
    // Bytes taken in the last of chunks_; the big_ texts do not count.
    std::size_t used_ = 0;
    std::vector<Call> view_;
    std::vector<const char*> formats_{"%lld %lld"};
    static constexpr std::uint32_t kNone = ~0u;
    // Mutable because Find, though const, notes what it found.
    mutable std::array<std::uint32_t, 4> recent_{kNone, kNone, kNone, kNone};
    mutable std::size_t nextRecent_ = 0;
    void Remember(std::uint32_t id) const
    {
        // Overwrites the slots in turn, so a fifth name replaces the first.
        recent_[nextRecent_] = id;
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
    }
};

CallLog& TheLog()
{
    static CallLog log;
    return log;
}

std::vector<Injection>& Injections()
{
    static std::vector<Injection> list;
    return list;
}

// The injected error for a call about to be logged as `e`, or NoError.
GSErrCode Injected(std::string_view name, const Entry& e)
{
    auto& list = Injections();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // The detail text is built only once the name matches and there is a predicate to ask.
        if (it->name != name || (it->predicate && !it->predicate(TheLog().Detail(e))))
            continue;
        if (it->skip > 0) {
            // A skipped injection does not end the search, so one call can lower the skip of
            // several and still fail through a later one.
            --it->skip;
            continue;
        }
        // Copied first, because erasing the injection destroys it.
        const GSErrCode error = it->error;
        if (it->count > 0 && --it->count == 0)
            list.erase(it);
        return error;
    }
    return NoError;
}

// The detail must already be in the entry, since a predicate may read it. An injected error is
// stored as the result at once, so it is logged even if Leave is never called.
GSErrCode Logged(std::string_view name, Entry& e)
{
    e.name = TheLog().Intern(name);
    if (!Injections().empty())
        e.result = Injected(name, e);
    return e.result;
}

}  // namespace

GSErrCode Enter(std::string_view name, std::string_view detail)
{
    Entry& e = TheLog().Append();
    // The text is copied into the log because the caller's view may end with the call.
    e.a = static_cast<long long>(reinterpret_cast<std::uintptr_t>(TheLog().Store(detail)));
    e.b = static_cast<long long>(detail.size());
    return Logged(name, e);
}

GSErrCode Enter(std::string_view name, const NumberDetail& detail)
{
    Entry& e = TheLog().Append();
    e.format = TheLog().Format(detail.format);
    e.a = detail.a;
    e.b = detail.b;
    e.kind = kNumeric;
    return Logged(name, e);
}

GSErrCode Enter(std::string_view name, const GuidDetail& detail)
{
    Entry& e = TheLog().Append();
    std::memcpy(&e.a, detail.bytes, 8);
    std::memcpy(&e.b, detail.bytes + 8, 8);
    e.kind = kGuid;
    return Logged(name, e);
}

// Searches from the newest entry back, passing over calls of other names made in between. A name
// never logged, or with no entry left after ClearLog, is ignored.
void Leave(std::string_view name, GSErrCode result)
{
    CallLog& log = TheLog();
    std::uint32_t id = 0;
    if (!log.Find(name, id))
        return;
    for (std::size_t i = log.Size(); i-- > 0;) {
        Entry& e = log.At(i);
        if (e.name == id) {
            e.result = result;
            return;
        }
    }
}

// The reference leads to the log's own list: later reads extend it and ClearLog empties it.
const std::vector<Call>& Log() { return TheLog().View(); }
void ClearLog() { TheLog().Clear(); }
std::size_t LogSize() { return TheLog().Size(); }

// Returns copies in call order, which later calls do not change.
std::vector<Call> CallsNamed(const std::string& name)
{
    std::vector<Call> out;
    CallLog& log = TheLog();
    std::uint32_t id = 0;
    if (!log.Find(name, id))
        return out;
    for (std::size_t i = 0; i < log.Size(); ++i) {
        const Entry& e = log.At(i);
        if (e.name == id)
            out.push_back({log.Name(id), log.Detail(e), e.result});
    }
    return out;
}

// Injections are tried in the order they were added.
void InjectFailure(const std::string& name, GSErrCode error, int skip, int count,
                   std::function<bool(const std::string&)> predicate)
{
    Injections().push_back({name, error, skip, count, std::move(predicate)});
}

void ClearInjections() { Injections().clear(); }

// Takes the highest byte first: for 0x474C4942 the shifts 24, 16, 8 and 0 give "GLIB".
std::string SelectorText(std::uint32_t code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
    return s;
}

}  // namespace HostCalls
