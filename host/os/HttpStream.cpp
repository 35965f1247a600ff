// The one file of the host that includes curl.h: the HTTP read stream over
// libcurl's multi interface, progressed by the run loop.
#include "host/os/HttpStream.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "host/types/CallLog.hpp"
#include "host/os/RunLoop.hpp"

namespace OS {

// Belongs to the list in Http() from creation until ReadStreamRelease or ResetStreams deletes it.
// `opened`, `done` and `closed` are never set back, so a stream carries one request at most.
struct ReadStream {
    CURL* easy = nullptr;
    std::string url;
    unsigned long events = 0;
    ReadStreamClientCallBack callBack = nullptr;
    void* info = nullptr;
    // Governs the events only: Progress moves the data of an open stream whether it is scheduled
    // or not.
    bool scheduled = false;
    bool opened = false;      // the request went out
    bool openPending = false; // open completed, not yet told
    bool done = false;        // the transfer ended (result below)
    // Keeps the end or error event from being sent again on each later pass.
    bool endTold = false;
    bool closed = false;
    // Set by Write when the buffer is too full, cleared by ReadStreamRead once enough was taken
    // out.
    bool paused = false;
    CURLcode result = CURLE_OK;
    std::string buffer;  // received, not yet read
    // Everything before this offset was handed out; the unread bytes run from here to the end of
    // `buffer`.
    std::size_t readAt = 0;
};

}  // namespace OS

namespace {

// Bytes held for a client that reads slower than the peer sends; the
// transfer pauses above it.
constexpr std::size_t kMaxBuffered = 8u * 1024 * 1024;

struct HttpState {
    CURLM* multi = nullptr;
    std::vector<OS::ReadStream*> streams;
    // URLs as given to the opened streams, in order. Refused opens and redirect targets don't
    // appear.
    std::vector<std::string> requests;
};

HttpState& Http()
{
    static HttpState s;
    return s;
}

// Only the exact value "1" allows it. The variable is read on each call, so a change applies from
// the next check on.
bool NetworkAllowed()
{
    const char* v = std::getenv("LANTOVA_HOST_NETWORK");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

bool LoopbackHost(std::string host)
{
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) == 4 && a == 127 && b < 256 && c < 256 &&
           d < 256;
}

// Every connection, redirects included, goes to a loopback address only.
curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* addr)
{
    bool loopback = false;
    if (addr->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (addr->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (!loopback && !NetworkAllowed())
        return CURL_SOCKET_BAD;
    return socket(addr->family, addr->socktype, addr->protocol);
}

std::size_t Write(char* data, std::size_t size, std::size_t n, void* user)
{
    auto* s = static_cast<OS::ReadStream*>(user);
    // Checked before appending, so the unread part can pass the limit by one chunk. Nothing may be
    // stored when pausing, because libcurl delivers the same chunk again after the transfer goes
    // on.
    if (s->buffer.size() - s->readAt > kMaxBuffered) {
        s->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // The space is reclaimed only when everything was read; until then the bytes already read stay
    // at the front.
    if (s->readAt > 0 && s->readAt == s->buffer.size()) {
        s->buffer.clear();
        s->readAt = 0;
    }
    s->buffer.append(data, size * n);
    return size * n;
}

// Compares the pointer without following it, so a handle that was already released is simply not
// found.
bool Known(OS::ReadStream* s) { return std::find(Http().streams.begin(), Http().streams.end(), s) != Http().streams.end(); }

// Takes a running transfer out of the multi handle, which must happen before its easy handle is
// cleaned up. A finished one was already taken out by Progress.
void Detach(OS::ReadStream* s)
{
    if (s->opened && !s->done && Http().multi != nullptr)
        curl_multi_remove_handle(Http().multi, s->easy);
    s->done = true;
}

bool Active()
{
    for (OS::ReadStream* s : Http().streams)
        if (s->opened && !s->done)
            return true;
    return false;
}

// True when a transfer ended or the buffered total changed; waits for socket activity for `waitMs`
// at most.
bool Progress(long waitMs)
{
    if (Http().multi == nullptr)
        return false;
    std::size_t before = 0;
    for (OS::ReadStream* s : Http().streams)
        before += s->buffer.size();
    int running = 0;
    curl_multi_perform(Http().multi, &running);
    curl_multi_poll(Http().multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
    // The second call handles what arrived during the poll, so that it shows in this same pass.
    curl_multi_perform(Http().multi, &running);
    bool moved = false;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(Http().multi, &left)) {
        if (m->msg != CURLMSG_DONE)
            continue;
        for (OS::ReadStream* s : Http().streams)
            if (s->easy == m->easy_handle && !s->done) {
                s->result = m->data.result;
                curl_multi_remove_handle(Http().multi, s->easy);
                s->done = true;
                moved = true;
            }
    }
    std::size_t after = 0;
    for (OS::ReadStream* s : Http().streams)
        after += s->buffer.size();
    return moved || after != before;
}

// One event for each scheduled stream that has one; the stream may be closed
// and released by its client inside the callback.
bool Deliver()
{
    bool any = false;
    // A copy, because a callback may create or release streams and so change the list under the
    // loop. Known comes first in the test below, since an entry of the copy may be deleted by now.
    const std::vector<OS::ReadStream*> streams = Http().streams;
    for (OS::ReadStream* s : streams) {
        if (!Known(s) || !s->scheduled || s->closed || s->callBack == nullptr)
            continue;
        unsigned long event = 0;
        // The order makes a client hear of the opening first, then of bytes on each pass until it
        // has read them all, and of the end only after that, even when the transfer finished long
        // before.
        if (s->openPending) {
            s->openPending = false;
            event = OS::StreamEventOpenCompleted;
        } else if (s->readAt < s->buffer.size()) {
            event = OS::StreamEventHasBytesAvailable;
        } else if (s->done && !s->endTold) {
            s->endTold = true;
            event = s->result == CURLE_OK ? OS::StreamEventEndEncountered : OS::StreamEventErrorOccurred;
        }
        // The flags above are already updated, so an opening or end the client didn't ask for is
        // dropped, not kept for later.
        if (event == 0 || (s->events & event) == 0)
            continue;
        any = true;
        // The stream may be gone when this returns, so it isn't used afterwards.
        s->callBack(s, event, s->info);
    }
    return any;
}

// Clients hear nothing of it, and their handles become unknown. The multi handle and the run
// loop's driver stay in place for later streams.
void ResetStreams()
{
    for (OS::ReadStream* s : Http().streams) {
        Detach(s);
        curl_easy_cleanup(s->easy);
        delete s;
    }
    Http().streams.clear();
    Http().requests.clear();
}

// Runs its body for the first stream only; from then on the run loop has the four functions it
// needs to drive transfers.
void EnsureInit()
{
    if (Http().multi != nullptr)
        return;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Http().multi = curl_multi_init();
    HostRunLoop::SetStreamDriver({Active, Progress, Deliver, ResetStreams});
}

}  // namespace

namespace OS {

// Returns null for anything that doesn't parse as an http or https URL. Nothing is sent yet: the
// request waits for ReadStreamOpen. The caller ends the stream with ReadStreamRelease.
ReadStream* HttpReadStreamCreate(const char* url)
{
    if (url == nullptr)
        return nullptr;
    EnsureInit();
    CURLU* u = curl_url();
    char* scheme = nullptr;
    const bool parsed = curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                        (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    curl_free(scheme);
    curl_url_cleanup(u);
    if (!parsed)
        return nullptr;
    auto* s = new ReadStream;
    s->url = url;
    s->easy = curl_easy_init();
    CURL* e = s->easy;
    curl_easy_setopt(e, CURLOPT_URL, url);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds redirects to the same two schemes as the first URL.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    // Matches every host, so connections are direct and OpenSocket sees the address of the server
    // itself, not that of a proxy.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    // Turns a status of 400 or above into a failed result, which Deliver then reports as an error
    // event instead of a normal end.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, s);
    Http().streams.push_back(s);
    return s;
}

bool ReadStreamSetClient(ReadStream* s, unsigned long events, ReadStreamClientCallBack callBack, void* info)
{
    if (s == nullptr || !Known(s))
        return false;
    // Without a callback the events and `info` are cleared too, so no stale pointer is kept.
    s->events = callBack != nullptr ? events : 0;
    s->callBack = callBack;
    s->info = callBack != nullptr ? info : nullptr;
    return true;
}

void ReadStreamScheduleWithRunLoop(ReadStream* s)
{
    if (s != nullptr && Known(s))
        s->scheduled = true;
}

void ReadStreamUnscheduleFromRunLoop(ReadStream* s)
{
    if (s != nullptr && Known(s))
        s->scheduled = false;
}

// Only hands the transfer to the multi handle; the data moves in later Progress calls. A refusal
// leaves `opened` false, so the call may be tried again, while a second open after a success
// answers false.
bool ReadStreamOpen(ReadStream* s)
{
    if (s == nullptr || !Known(s) || s->opened)
        return false;
    if (HostCalls::Enter("OS::ReadStreamOpen", s->url) != NoError)
        return false;  // an injected failure: nothing goes out
    if (!NetworkAllowed()) {
        CURLU* u = curl_url();
        char* host = nullptr;
        // Judges the host by its text, before any name lookup; OpenSocket judges the resolved
        // address again for each connection.
        const bool ok = curl_url_set(u, CURLUPART_URL, s->url.c_str(), 0) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && LoopbackHost(host);
        curl_free(host);
        curl_url_cleanup(u);
        if (!ok)
            return false;  // refused before anything goes out
    }
    if (curl_multi_add_handle(Http().multi, s->easy) != CURLM_OK)
        return false;
    Http().requests.push_back(s->url);
    s->opened = true;
    s->openPending = true;
    return true;
}

// Answers the number of bytes copied, 0 when none are waiting, and -1 for a bad argument or a
// failed transfer.
long ReadStreamRead(ReadStream* s, unsigned char* buffer, long max)
{
    if (s == nullptr || !Known(s) || buffer == nullptr || max < 0)
        return -1;
    // Bytes that came before a failure are handed out first; the error shows only once they are
    // used up.
    if (s->done && s->result != CURLE_OK && s->readAt == s->buffer.size())
        return -1;
    const std::size_t n = std::min(static_cast<std::size_t>(max), s->buffer.size() - s->readAt);
    std::memcpy(buffer, s->buffer.data() + s->readAt, n);
    s->readAt += n;
    // Goes on only below half the limit, 4 MiB, so that a slow reader doesn't make the transfer
    // stop and start at each read.
    if (s->paused && s->buffer.size() - s->readAt < kMaxBuffered / 2) {
        // Cleared before the call below, because libcurl may call Write from inside it, and Write
        // may pause again.
        s->paused = false;
        curl_easy_pause(s->easy, CURLPAUSE_CONT);
    }
    return static_cast<long>(n);
}

// Ends the transfer and all further events. Bytes already buffered can still be read, and the
// stream must still be released.
void ReadStreamClose(ReadStream* s)
{
    if (s == nullptr || !Known(s))
        return;
    Detach(s);
    s->closed = true;
}

void ReadStreamRelease(ReadStream* s)
{
    if (s == nullptr || !Known(s))
        return;
    Detach(s);
    curl_easy_cleanup(s->easy);
    Http().streams.erase(std::find(Http().streams.begin(), Http().streams.end(), s));
    delete s;
}

// Decodes in a single pass: "%41" becomes "A", and "%2541" becomes "%41", not "A". A percent sign
// without two hex digits after it is copied as it stands.
std::string URLReplacePercentEscapes(const std::string& text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Works byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two escapes.
// The percent sign isn't among the kept characters: text that is already escaped gets escaped
// again, "%20" to "%2520".
std::string URLAddPercentEscapes(const std::string& text)
{
    static const char* kKeep = "-._~:/?#[]@!$&'()*+,;=";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) != 0 && c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x80 && c != 0 && std::strchr(kKeep, c) != nullptr)
            out.push_back(static_cast<char>(c));
        else {
            static const char* kHex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace OS

namespace HostHttp {

const std::vector<std::string>& Requests() { return Http().requests; }
// Closed streams count until they are released.
long LiveStreams() { return static_cast<long>(Http().streams.size()); }
void Reset() { ResetStreams(); }

}  // namespace HostHttp
