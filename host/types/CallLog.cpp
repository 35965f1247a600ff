#include "host/types/CallLog.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>

#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Memory.hpp"

namespace HostCalls {

namespace Internal {
std::size_t gLastKept = 0;
const std::uint8_t* gKept = nullptr;
}  // namespace Internal

namespace {

struct Injection {
    std::string name;
    GSErrCode error;
    int skip;
    int count;
    std::function<bool(const std::string&)> predicate;
};

// What a detail is.
enum DetailKind : std::uint8_t { kText, kNumeric, kGuid, kInline };
// How a record writes it: as what it is, or by what came before it (the
// GUID of the call before, the same detail as the name's last call, the
// name's last numbers with the second one more: the next index read, the
// GUID the host made right after the last one written: see MadeGuids).
enum Coding : std::uint8_t { kAsText, kAsNumeric, kAsGuid, kAsInline, kSameGuid, kSameDetail, kNextIndex, kNextMade };
constexpr unsigned kCodingBits = 3;
// A record's head is one byte: its coding and the slot of its name in a small
// table of names that both the writer and the reader keep (slot: the name's
// number modulo its size). A name not in its slot is written out after a head
// with the slot kFullName, and takes the slot.
constexpr std::uint32_t kSlots = 31;
constexpr std::uint32_t kFullName = kSlots;
static_assert(kFullName < (1u << (8 - kCodingBits)));

// A detail of at most this many bytes is written into the stream itself,
// after its length: most details are short ("2", a selector's empty one).
constexpr std::size_t kMaxInline = 24;

// An import names each new element in a call right after making it, and a
// command that reads a site back reads the elements in the order they were
// made: such a GUID is written as "the one made after the last GUID
// written", a head byte, instead of its 16 bytes (see GuidStream). Another
// stream, or GUIDs from elsewhere, only make the log longer.
class MadeGuids {
public:
    // Takes `raw` (a GUID as the interface passes it) as the reference: its
    // state is known when the stream made it.
    void Sync(const unsigned char* raw)
    {
        known_ = GuidStream::StateAfter(raw, state_);
        if (known_)
            Following();
    }
    void Forget() { known_ = false; }
    bool Known() const { return known_; }
    // The GUID made after the reference, when the reference's state is known.
    bool IsNext(const unsigned char* raw) const { return known_ && std::memcmp(raw, next_, 16) == 0; }
    const unsigned char* Next() const { return next_; }
    // The next GUID becomes the reference.
    void Advance() { Following(); }

private:
    void Following()
    {
        GuidStream::Made(state_, next_);
        state_ += GuidStream::kStep;
    }

    bool known_ = false;
    std::uint64_t state_ = 0;  // after the reference was made
    unsigned char next_[16] = {};
};

// One logged call as the log reads it back.
struct Entry {
    std::uint32_t name = 0;
    DetailKind kind = kText;
    bool logged = false;  // an entry the name's last call left: it has a detail
    std::uint32_t format = 0;
    long long a = 0, b = 0;          // text and inline: address and length; numeric: the numbers
    unsigned char guid[16] = {};     // kGuid and kSameGuid
};

constexpr std::uint32_t kMaxNames = 1u << 20;
constexpr std::uint32_t kNone = ~0u;
constexpr std::size_t kMaxFormats = 1u << 10;

// The log keeps its calls as a stream of short records: a head byte (how the
// detail is written and the name's slot), then the detail itself (numbers as
// variable-length integers, a GUID as its 16 bytes, a short text as its length
// and bytes), or nothing when the call repeats what came before it: an add-on
// reads an element and then its user data (the same GUID), makes a million
// points with one call and the same type, reads the vertices of a body one
// index after the other. A terrain command logs a few calls per survey point,
// millions in all, and fixed records of the largest detail cost it more memory
// than its triangulation. Results are nearly always NoError: only the others
// are kept, by call number.
class CallLog {
public:
    std::uint32_t Intern(std::string_view name)
    {
        std::uint32_t id = 0;
        if (Find(name, id))
            return id;
        if (names_.size() >= kMaxNames)
            return 0;  // never in practice: the host has a few hundred calls
        names_.emplace_back(name);
        id = static_cast<std::uint32_t>(names_.size() - 1);
        ids_.emplace(names_.back(), id);
        lastOf_.push_back(kNoCall);
        lastKept_.push_back(0);
        Internal::gKept = lastKept_.data();
        lastEntry_.emplace_back();
        slotOf_.push_back(static_cast<std::uint8_t>(id % kSlots));
        Remember(id);
        return id;
    }
    // The id of a name already logged, or false. A command calls a few
    // names over and over (an element, then its record): those are compared
    // with the last names seen before the table is asked.
    bool Find(std::string_view name, std::uint32_t& id) const
    {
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
    std::uint32_t Format(const char* format)
    {
        // A call of many numbers is made over and over with one format.
        if (format == formats_[lastFormat_])
            return lastFormat_;
        return OtherFormat(format);
    }
    [[gnu::noinline]] std::uint32_t OtherFormat(const char* format)
    {
        for (std::size_t i = 0; i < formats_.size(); ++i)
            if (formats_[i] == format)
                return lastFormat_ = static_cast<std::uint32_t>(i);
        if (formats_.size() >= kMaxFormats)
            return 0;
        formats_.push_back(format);
        return lastFormat_ = static_cast<std::uint32_t>(formats_.size() - 1);
    }
    const std::string& Name(std::uint32_t id) const { return names_[id]; }

    // Whether a call of this name can go as its head byte alone: its name
    // holds its slot, it has no kept result to follow, and the chunk has room.
    bool HeadFits(std::uint32_t name, std::uint32_t slot) const
    {
        return slots_[slot] == name && lastKept_[name] == 0 && capacity_ - used_ >= kMaxRecord;
    }

    // Appends a call; its result starts as `result`. The record is written
    // straight into the stream: a chunk always has room for the largest one.
    void Append(const Entry& e, GSErrCode result)
    {
        Entry& last = lastEntry_[e.name];
        const Coding coding = CodingOf(e, last);
        const std::uint32_t slot = slotOf_[e.name];
        // Nearly every call of a large import or read repeats or follows what
        // came before it, by a name in its slot, and succeeds: its record is
        // the head byte alone, and nothing else is looked at.
        const bool headOnly = coding == kSameDetail || coding == kSameGuid || coding == kNextMade || coding == kNextIndex;
        if (!headOnly || result != NoError || !HeadFits(e.name, slot))
            return AppendRecord(e, result, last, coding, slot);
        chunk_[used_++] = static_cast<unsigned char>(slot << kCodingBits | coding);
        if (coding == kNextMade) {
            made_.Advance();
            fullSinceNext_ = 0;
        }
        Remember(e, last, coding);
        lastOf_[e.name] = size_++;
    }
    // The same for a call naming one element, the nearly every call of a
    // large import or read: its record is coded from the GUID's bytes as they
    // are, with no entry made and copied for it.
    void AppendGuid(std::uint32_t name, const unsigned char* guid)
    {
        Entry& last = lastEntry_[name];
        Coding coding = kAsGuid;
        if (hasGuid_ && std::memcmp(guid, lastGuid_, 16) == 0)
            coding = kSameGuid;
        else if (made_.IsNext(guid))
            coding = kNextMade;
        else if (last.logged && last.kind == kGuid && std::memcmp(guid, last.guid, 16) == 0)
            coding = kSameDetail;
        const std::uint32_t slot = slotOf_[name];
        if (coding == kAsGuid || !HeadFits(name, slot))
            return AppendGuidRecord(name, guid, coding, slot);
        chunk_[used_++] = static_cast<unsigned char>(slot << kCodingBits | coding);
        if (coding == kNextMade) {
            made_.Advance();
            fullSinceNext_ = 0;
        }
        std::memcpy(lastGuid_, guid, 16);
        hasGuid_ = true;
        // What Remember keeps of a GUID entry: the rest of the name's last
        // entry is compared only with an entry of its own kind.
        if (coding != kSameDetail) {
            last.kind = kGuid;
            last.logged = true;
            std::memcpy(last.guid, guid, 16);
        }
        lastOf_[name] = size_++;
    }
    // The same for a call of two numbers (a format's number from Format).
    void AppendNumbers(std::uint32_t name, std::uint32_t format, long long a, long long b)
    {
        Entry& last = lastEntry_[name];
        Coding coding = kAsNumeric;
        if (last.logged && last.kind == kNumeric && last.format == format && last.a == a) {
            if (last.b == b)
                coding = kSameDetail;
            else if (last.b != std::numeric_limits<long long>::max() && last.b + 1 == b)
                coding = kNextIndex;
        }
        const std::uint32_t slot = slotOf_[name];
        if (coding == kAsNumeric || !HeadFits(name, slot))
            return AppendNumbersRecord(name, format, a, b, coding, slot);
        chunk_[used_++] = static_cast<unsigned char>(slot << kCodingBits | coding);
        if (coding == kNextIndex)
            ++last.b;
        lastOf_[name] = size_++;
    }
    std::size_t Size() const { return size_; }

private:
    // The records of AppendGuid and AppendNumbers that are more than a head
    // byte: apart, so that the short path keeps no entry on its stack.
    [[gnu::noinline]] void AppendGuidRecord(std::uint32_t name, const unsigned char* guid, Coding coding, std::uint32_t slot)
    {
        Entry e{name, kGuid};
        std::memcpy(e.guid, guid, 16);
        AppendRecord(e, NoError, lastEntry_[name], coding, slot);
    }
    [[gnu::noinline]] void AppendNumbersRecord(std::uint32_t name, std::uint32_t format, long long a, long long b,
                                               Coding coding, std::uint32_t slot)
    {
        // A body's parts are read kind after kind (a polygon, its vector, its
        // edges): most of those calls write their numbers out, by a name in
        // its slot. The record AppendRecord would write, without its cases.
        if (coding == kAsNumeric && slots_[slot] == name && capacity_ - used_ >= kMaxRecord) {
            unsigned char* at = chunk_ + used_;
            *at++ = static_cast<unsigned char>(slot << kCodingBits | kAsNumeric);
            at = PutVarint(at, format);
            at = PutVarint(at, ZigZag(a));
            at = PutVarint(at, ZigZag(b));
            used_ = static_cast<std::size_t>(at - chunk_);
            lastEntry_[name] = Entry{name, kNumeric, true, format, a, b};
            lastOf_[name] = size_;
            Keep(name, false);
            ++size_;
            return;
        }
        AppendRecord(Entry{name, kNumeric, false, format, a, b}, NoError, lastEntry_[name], coding, slot);
    }
    static unsigned char* PutVarint(unsigned char* at, std::uint64_t v)
    {
        while (v >= 0x80) {
            *at++ = static_cast<unsigned char>(v | 0x80);
            v >>= 7;
        }
        *at++ = static_cast<unsigned char>(v);
        return at;
    }
    static std::uint64_t ZigZag(long long v)
    {
        return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
    }
    // What the next record of the name is coded against.
    void Remember(const Entry& e, Entry& last, Coding coding)
    {
        if (e.kind == kGuid) {
            std::memcpy(lastGuid_, e.guid, 16);
            hasGuid_ = true;
        }
        if (coding == kNextIndex) {
            ++last.b;
        } else if (coding != kSameDetail) {
            last = e;
            last.logged = true;
        }
    }
    // Any record: its detail written out when it is, its name in full when it
    // is not in its slot, a result other than NoError kept.
    [[gnu::noinline]] void AppendRecord(const Entry& e, GSErrCode result, Entry& last, Coding coding, std::uint32_t slot)
    {
        if (capacity_ - used_ < kMaxRecord)  // no chunk yet: no capacity
            NewChunk();
        unsigned char* const start = chunk_ + used_;
        unsigned char* at = start;
        auto put = [&](std::uint64_t v) { at = PutVarint(at, v); };
        if (slots_[slot] == e.name) {
            *at++ = static_cast<unsigned char>(slot << kCodingBits | coding);
        } else {
            *at++ = static_cast<unsigned char>(kFullName << kCodingBits | coding);
            put(e.name);
            slots_[slot] = e.name;
        }
        const long long inlineAt = static_cast<long long>(reinterpret_cast<std::uintptr_t>(at + 1));
        switch (coding) {
        case kAsText:
            put(static_cast<std::uint64_t>(e.a));
            put(static_cast<std::uint64_t>(e.b));
            break;
        case kAsInline:
            *at++ = static_cast<unsigned char>(e.b);
            if (e.b != 0)
                std::memcpy(at, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.a)), static_cast<std::size_t>(e.b));
            at += e.b;
            break;
        case kAsNumeric:
            put(e.format);
            put(ZigZag(e.a));
            put(ZigZag(e.b));
            break;
        case kAsGuid:
            std::memcpy(at, e.guid, 16);
            at += 16;
            // A GUID written out is the reference of the next made one. Finding
            // its state costs a few multiplications: after a long run of GUIDs
            // that were not the next made (an add-on reading elements in no
            // particular order) it is looked for only now and then.
            if (++fullSinceNext_ <= 16 || fullSinceNext_ % 64 == 0)
                made_.Sync(e.guid);
            else
                made_.Forget();
            break;
        case kNextMade:
            made_.Advance();
            fullSinceNext_ = 0;
            break;
        case kSameGuid:
        case kSameDetail:
        case kNextIndex: break;
        }
        Remember(e, last, coding);
        if (coding == kAsInline)
            last.a = inlineAt;  // the copy in the stream: the caller's text goes away
        used_ += static_cast<std::size_t>(at - start);
        if (result != NoError)
            results_[size_] = result;
        lastOf_[e.name] = size_;
        Keep(e.name, result != NoError);
        ++size_;
    }

public:

    // Records the result of the last call with this name.
    void SetResult(std::uint32_t id, GSErrCode result)
    {
        if (id >= lastOf_.size() || lastOf_[id] == kNoCall)
            return;
        // Nearly every call succeeds and none was kept for it: nothing to look up.
        if (!lastKept_[id]) {
            if (result != NoError) {
                results_.emplace(lastOf_[id], result);
                Keep(id, true);
            }
            return;
        }
        auto it = results_.find(lastOf_[id]);
        if (it != results_.end())
            it->second = result;  // kept even when NoError: the view re-reads it
        else if (result != NoError)
            results_.emplace(lastOf_[id], result);
    }
    GSErrCode Result(std::size_t call) const
    {
        auto it = results_.find(call);
        return it == results_.end() ? NoError : it->second;
    }

    // Reads the calls in order from where `at` stands.
    struct Cursor {
        std::size_t chunk = 0, offset = 0, call = 0;
        unsigned char guid[16] = {};
        std::array<std::uint32_t, kSlots> slots;
        std::vector<Entry> last;  // by name: its last call's detail
        // The reference of the next made GUID, and whether `made` knows it.
        unsigned char ref[16] = {};
        bool refKnown = false;
        MadeGuids made;
        Cursor() { slots.fill(kNone); }
    };
    bool Next(Cursor& at, Entry& e) const
    {
        if (at.call >= size_)
            return false;
        // A record never spans two chunks: one that did not fit where the
        // stream stood starts the next chunk.
        while (at.chunk + 1 < chunks_.size() && at.offset == Written(at.chunk)) {
            ++at.chunk;
            at.offset = 0;
        }
        const unsigned char* p = chunks_[at.chunk].get() + at.offset;
        auto get = [&]() {
            std::uint64_t v = 0;
            for (int shift = 0;; shift += 7) {
                const unsigned char byte = *p++;
                v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    return v;
            }
        };
        auto unzigzag = [](std::uint64_t v) { return static_cast<long long>(v >> 1) ^ -static_cast<long long>(v & 1); };
        const unsigned char head = *p++;
        const auto coding = static_cast<Coding>(head & ((1u << kCodingBits) - 1));
        const std::uint32_t slot = head >> kCodingBits;
        std::uint32_t name = 0;
        if (slot == kFullName) {
            name = static_cast<std::uint32_t>(get());
            at.slots[name % kSlots] = name;
        } else {
            name = at.slots[slot];
        }
        if (at.last.size() <= name)
            at.last.resize(std::max<std::size_t>(name + 1, names_.size()));
        Entry& last = at.last[name];
        switch (coding) {
        case kAsText:
            e = Entry{};
            e.kind = kText;
            e.a = static_cast<long long>(get());
            e.b = static_cast<long long>(get());
            break;
        case kAsInline:
            e = Entry{};
            e.kind = kInline;
            e.b = *p++;
            e.a = static_cast<long long>(reinterpret_cast<std::uintptr_t>(p));
            p += e.b;
            break;
        case kAsNumeric:
            e = Entry{};
            e.kind = kNumeric;
            e.format = static_cast<std::uint32_t>(get());
            e.a = unzigzag(get());
            e.b = unzigzag(get());
            break;
        case kAsGuid:
            e = Entry{};
            e.kind = kGuid;
            std::memcpy(e.guid, p, 16);
            p += 16;
            std::memcpy(at.ref, e.guid, 16);
            at.refKnown = false;
            break;
        case kNextMade:
            // The writer knew the reference's state: so does the reader.
            if (!at.refKnown)
                at.made.Sync(at.ref);
            at.refKnown = true;
            e = Entry{};
            e.kind = kGuid;
            std::memcpy(e.guid, at.made.Next(), 16);
            at.made.Advance();
            break;
        case kSameGuid:
            e = Entry{};
            e.kind = kGuid;
            std::memcpy(e.guid, at.guid, 16);
            break;
        case kSameDetail: e = last; break;
        case kNextIndex:
            e = last;
            ++e.b;
            break;
        }
        e.name = name;
        if (e.kind == kGuid)
            std::memcpy(at.guid, e.guid, 16);
        last = e;
        at.offset = static_cast<std::size_t>(p - chunks_[at.chunk].get());
        ++at.call;
        return true;
    }

    const char* Store(std::string_view text)
    {
        if (text.empty())
            return "";
        if (text.size() > kText_ - textUsed_ || text_.empty()) {
            if (text.size() > kText_ / 4) {  // a large text gets a chunk of its own
                big_.push_back(std::make_unique<char[]>(text.size()));
                std::memcpy(big_.back().get(), text.data(), text.size());
                return big_.back().get();
            }
            text_.push_back(std::make_unique<char[]>(kText_));
            textUsed_ = 0;
        }
        char* p = text_.back().get() + textUsed_;
        std::memcpy(p, text.data(), text.size());
        textUsed_ += text.size();
        return p;
    }

    std::string Detail(const Entry& e) const
    {
        if (e.kind == kText || e.kind == kInline)
            return std::string(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.a)),
                               static_cast<std::size_t>(e.b));
        if (e.kind == kGuid) {
            GS::Guid guid;
            static_assert(sizeof guid == 16);
            std::memcpy(static_cast<void*>(&guid), e.guid, 16);
            char text[37];
            guid.ConvertToString(text);
            return text;
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, formats_[e.format], e.a, e.b);
        return buf;
    }

    void Clear()
    {
        recent_ = {kNone, kNone, kNone, kNone};
        chunks_.clear();
        ends_.clear();
        chunk_ = nullptr;
        used_ = 0;
        capacity_ = 0;
        size_ = 0;
        results_.clear();
        std::fill(lastOf_.begin(), lastOf_.end(), kNoCall);
        std::fill(lastKept_.begin(), lastKept_.end(), 0);
        Internal::gLastKept = 0;
        std::fill(lastEntry_.begin(), lastEntry_.end(), Entry{});
        slots_.fill(kNone);
        hasGuid_ = false;
        made_.Forget();
        fullSinceNext_ = 0;
        text_.clear();
        big_.clear();
        textUsed_ = 0;
        view_.clear();
        viewAt_ = Cursor{};
    }

    // The log as calls, decoded for what was added and re-read for results
    // recorded after the last read.
    const std::vector<Call>& View()
    {
        if (view_.size() > size_) {
            view_.clear();
            viewAt_ = Cursor{};
        }
        for (const auto& [call, result] : results_)
            if (call < view_.size())
                view_[call].result = result;
        view_.reserve(size_);
        Entry e;
        while (Next(viewAt_, e))
            view_.push_back({names_[e.name], Detail(e), Result(viewAt_.call - 1)});
        return view_;
    }

private:
    // The largest record: a head byte, a name of up to 5 bytes, and three
    // numbers of up to 10 each, 16 bytes of GUID, or an inline text and its length.
    static constexpr std::size_t kMaxRecord = 48;
    static_assert(1 + 5 + 1 + kMaxInline <= kMaxRecord && 1 + 5 + 3 * 10 <= kMaxRecord);
    // Chunks grow from 64 KiB to 1 MiB as the log does: a command that reads
    // a large site logs megabytes, and writing into fresh memory a page fault
    // at a time cost more than the records. A large chunk's pages are mapped
    // in one request when it is made; at most one chunk is partly unused.
    static constexpr std::size_t kFirstChunk = std::size_t{1} << 16;
    static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;
    static constexpr std::size_t kText_ = 1 << 16;
    static constexpr std::size_t kNoCall = ~std::size_t{0};

    [[gnu::noinline]] void NewChunk()
    {
        if (!chunks_.empty())
            ends_.push_back(used_);
        capacity_ = std::min(kFirstChunk << std::min<std::size_t>(chunks_.size(), 4), kLargestChunk);
        chunks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[capacity_]));
        chunk_ = chunks_.back().get();
        HostMemory::PrepareForWrite(chunk_, capacity_);
        used_ = 0;
    }
    // How a call is written, given the name's last call.
    Coding CodingOf(const Entry& e, const Entry& last) const
    {
        const bool same = last.logged && last.kind == e.kind;
        switch (e.kind) {
        case kInline:
            if (same && last.b == e.b &&
                (e.b == 0 || std::memcmp(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(last.a)),
                                         reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.a)),
                                         static_cast<std::size_t>(e.b)) == 0))
                return kSameDetail;
            return kAsInline;
        case kNumeric:
            if (same && last.format == e.format && last.a == e.a) {
                if (last.b == e.b)
                    return kSameDetail;
                if (last.b != std::numeric_limits<long long>::max() && last.b + 1 == e.b)
                    return kNextIndex;
            }
            return kAsNumeric;
        case kGuid:
            if (hasGuid_ && std::memcmp(e.guid, lastGuid_, 16) == 0)
                return kSameGuid;
            if (made_.IsNext(e.guid))
                return kNextMade;
            if (same && std::memcmp(e.guid, last.guid, 16) == 0)
                return kSameDetail;
            return kAsGuid;
        case kText: break;
        }
        return kAsText;
    }
    // Where the stream written in a chunk ends (the last chunk: so far).
    std::size_t Written(std::size_t chunk) const { return chunk + 1 == chunks_.size() ? used_ : ends_[chunk]; }

    std::deque<std::string> names_;  // stable addresses for the keys of ids_
    std::unordered_map<std::string_view, std::uint32_t> ids_;
    std::vector<std::size_t> lastOf_;  // by name: the number of its last call
    std::vector<std::uint8_t> lastKept_;  // by name: whether results_ holds its last call
    void Keep(std::uint32_t id, bool kept)
    {
        if (lastKept_[id] == kept)
            return;
        lastKept_[id] = kept;
        if (kept)
            ++Internal::gLastKept;
        else
            --Internal::gLastKept;
    }
    std::vector<Entry> lastEntry_;     // by name: its last call's detail, as the stream holds it
    std::vector<std::uint8_t> slotOf_;  // by name: its slot in the heads
    std::array<std::uint32_t, kSlots> slots_ = MakeSlots();  // the name in each slot of the heads
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    unsigned char* chunk_ = nullptr;  // the last one
    std::vector<std::size_t> ends_;  // of every chunk but the last
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;  // of the last chunk
    std::size_t size_ = 0;
    std::unordered_map<std::size_t, GSErrCode> results_;
    unsigned char lastGuid_[16] = {};
    bool hasGuid_ = false;
    MadeGuids made_;  // the next made GUID after the last one written
    std::size_t fullSinceNext_ = 0;  // GUIDs written out since the last next made one
    std::vector<std::unique_ptr<char[]>> text_;
    std::vector<std::unique_ptr<char[]>> big_;
    std::size_t textUsed_ = 0;
    std::vector<Call> view_;
    Cursor viewAt_;
    std::vector<const char*> formats_{"%lld %lld"};
    std::uint32_t lastFormat_ = 0;
    static std::array<std::uint32_t, kSlots> MakeSlots()
    {
        std::array<std::uint32_t, kSlots> a;
        a.fill(kNone);
        return a;
    }
    mutable std::array<std::uint32_t, 4> recent_{kNone, kNone, kNone, kNone};
    mutable std::size_t nextRecent_ = 0;
    void Remember(std::uint32_t id) const
    {
        recent_[nextRecent_] = id;
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
    }
};

// Every call enters the log: after the first, finding it is one load, with no
// check that a static has been made.
CallLog* gLog = nullptr;
std::vector<Injection>* gInjections = nullptr;

[[gnu::noinline]] CallLog& MakeLog()
{
    static CallLog log;
    gLog = &log;
    return log;
}

inline CallLog& TheLog() { return gLog != nullptr ? *gLog : MakeLog(); }

[[gnu::noinline]] std::vector<Injection>& MakeInjections()
{
    static std::vector<Injection> list;
    gInjections = &list;
    return list;
}

inline std::vector<Injection>& Injections() { return gInjections != nullptr ? *gInjections : MakeInjections(); }

// The injected error for a call about to be logged as `e`, or NoError.
GSErrCode Injected(std::string_view name, const Entry& e)
{
    auto& list = Injections();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name != name || (it->predicate && !it->predicate(TheLog().Detail(e))))
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        const GSErrCode error = it->error;
        if (it->count > 0 && --it->count == 0)
            list.erase(it);
        return error;
    }
    return NoError;
}

GSErrCode Logged(CallId name, Entry& e)
{
    CallLog& log = TheLog();
    e.name = name;
    const GSErrCode result = Injections().empty() ? NoError : Injected(log.Name(name), e);
    log.Append(e, result);
    return result;
}

GSErrCode Logged(std::string_view name, Entry& e) { return Logged(TheLog().Intern(name), e); }

// A text detail: a short one is written into the record, a longer one kept
// in the text arena.
Entry TextEntry(std::string_view detail)
{
    Entry e;
    if (detail.size() <= kMaxInline) {
        e.kind = kInline;
        e.a = static_cast<long long>(reinterpret_cast<std::uintptr_t>(detail.data()));
    } else {
        e.a = static_cast<long long>(reinterpret_cast<std::uintptr_t>(TheLog().Store(detail)));
    }
    e.b = static_cast<long long>(detail.size());
    return e;
}

}  // namespace

GSErrCode Enter(std::string_view name, std::string_view detail)
{
    Entry e = TextEntry(detail);
    return Logged(name, e);
}

GSErrCode Enter(CallId name, std::string_view detail)
{
    Entry e = TextEntry(detail);
    return Logged(name, e);
}

namespace {

// Whether an injection is set: the calls of a large import look at nothing else of it.
inline bool Injecting() { return gInjections != nullptr && !gInjections->empty(); }

[[gnu::noinline]] GSErrCode EnterInjecting(CallId name, std::uint32_t format, const NumberDetail& detail)
{
    Entry e;
    e.format = format;
    e.a = detail.a;
    e.b = detail.b;
    e.kind = kNumeric;
    return Logged(name, e);
}

[[gnu::noinline]] GSErrCode EnterInjecting(CallId name, const GuidDetail& detail)
{
    Entry e;
    std::memcpy(e.guid, detail.bytes, 16);
    e.kind = kGuid;
    return Logged(name, e);
}

}  // namespace

GSErrCode Enter(CallId name, const NumberDetail& detail)
{
    CallLog& log = TheLog();
    const std::uint32_t format = log.Format(detail.format);
    if (Injecting())
        return EnterInjecting(name, format, detail);
    log.AppendNumbers(name, format, detail.a, detail.b);
    return NoError;
}

GSErrCode Enter(std::string_view name, const NumberDetail& detail) { return Enter(Intern(name), detail); }

CallId Intern(std::string_view name) { return TheLog().Intern(name); }

GSErrCode Enter(CallId name, const GuidDetail& detail)
{
    if (Injecting())
        return EnterInjecting(name, detail);
    TheLog().AppendGuid(name, detail.bytes);
    return NoError;
}

GSErrCode Enter(std::string_view name, const GuidDetail& detail) { return Enter(Intern(name), detail); }

void RecordResult(CallId name, GSErrCode result) { TheLog().SetResult(name, result); }

void Leave(std::string_view name, GSErrCode result)
{
    CallLog& log = TheLog();
    std::uint32_t id = 0;
    if (log.Find(name, id))
        log.SetResult(id, result);
}

const std::vector<Call>& Log() { return TheLog().View(); }
void ClearLog() { TheLog().Clear(); }
std::size_t LogSize() { return TheLog().Size(); }

std::vector<Call> CallsNamed(const std::string& name)
{
    std::vector<Call> out;
    CallLog& log = TheLog();
    std::uint32_t id = 0;
    if (!log.Find(name, id))
        return out;
    CallLog::Cursor at;
    Entry e;
    while (log.Next(at, e))
        if (e.name == id)
            out.push_back({log.Name(id), log.Detail(e), log.Result(at.call - 1)});
    return out;
}

void InjectFailure(const std::string& name, GSErrCode error, int skip, int count,
                   std::function<bool(const std::string&)> predicate)
{
    Injections().push_back({name, error, skip, count, std::move(predicate)});
}

void ClearInjections() { Injections().clear(); }

std::string SelectorText(std::uint32_t code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
    return s;
}

static_assert(GuidStream::kStep == HostGuid::kStep);

}  // namespace HostCalls
