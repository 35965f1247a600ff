// Downloading one URL into a file without blocking the host: the transfer runs
// on the host's run loop, each block is written as it arrives, and a one-shot
// timer ends a transfer still running 60 seconds after it started.
//
// A transfer that does not end well leaves no file behind: the target is
// emptied when the transfer opens and deleted after an error status, a cut-off
// body, a failed write, a body above kMaxDownloadBytes, a time-out or a stop
// asked by the callback. A callback's 1 stops the transfer at any message and
// nothing more is told.
#include "framework/core/VF_File.hpp"
#include "framework/core/VF_General.hpp"
#include "host/os/HttpStream.hpp"
#include "host/os/RunLoop.hpp"

namespace {

// The versions file is a few kilobytes; 256 MB leaves room for any real file
// while an endless body cannot fill the disk.
constexpr unsigned long long kMaxDownloadBytes = 256ull * 1024 * 1024;
constexpr long kReadBuffer = 16384;
constexpr double kTimeoutSeconds = 60.0;

struct URLDownloadParams {
    VF_URL_CallBack callBack = nullptr;
    void* user = nullptr;
    OS::RunLoopTimer* timer = nullptr;
    OS::ReadStream* stream = nullptr;
    VF_Location target;
    VF_File* file = nullptr;
    int state = 0;  // 0 opened, 50 receiving, 101 finished, -1 failed
    unsigned long long written = 0;
};

void CloseFile(URLDownloadParams* p)
{
    if (p->file != nullptr) {
        delete p->file;  // closes it
        p->file = nullptr;
    }
}

void TerminateDownload(URLDownloadParams* p)
{
    if (p->stream != nullptr) {
        OS::ReadStreamSetClient(p->stream, 0, nullptr, nullptr);
        OS::ReadStreamUnscheduleFromRunLoop(p->stream);
        OS::ReadStreamClose(p->stream);
        OS::ReadStreamRelease(p->stream);
        p->stream = nullptr;
    }
    CloseFile(p);
    if (p->timer != nullptr) {
        OS::RunLoopRemoveTimer(p->timer);
        OS::RunLoopTimerInvalidate(p->timer);
        OS::RunLoopTimerRelease(p->timer);
        p->timer = nullptr;
    }
    delete p;
}

int Tell(URLDownloadParams* p, VF_URL_Message message)
{
    return p->callBack != nullptr ? p->callBack(message, message == VF_URL_DataRead ? 0.5 : 0.0, p->user) : 0;
}

// Ends the transfer as failed: no file stays, the callback hears 1 unless told not to.
void Fail(URLDownloadParams* p, bool tell)
{
    const bool hadFile = p->file != nullptr || p->state == 50;
    CloseFile(p);
    if (hadFile)
        VF_File::Delete(p->target);
    p->state = -1;
    if (tell)
        Tell(p, VF_URL_Error);
    TerminateDownload(p);
}

void Opened(URLDownloadParams* p)
{
    p->state = 0;
    if (Tell(p, VF_URL_Opened) == 1) {
        TerminateDownload(p);
        return;
    }
    p->file = new VF_File;
    if (p->file->Open(p->target, 4) != 0)  // emptied: an older, longer file leaves no tail
        Fail(p, true);
}

void BytesAvailable(URLDownloadParams* p)
{
    unsigned char buffer[kReadBuffer];
    const long n = OS::ReadStreamRead(p->stream, buffer, kReadBuffer);
    if (n < 0) {
        Fail(p, true);
        return;
    }
    if (n == 0)
        return;
    p->written += static_cast<unsigned long long>(n);
    if (p->file == nullptr || p->written > kMaxDownloadBytes ||
        p->file->GetHostFile()->WriteBin(reinterpret_cast<const char*>(buffer), static_cast<std::uint32_t>(n)) != NoError) {
        Fail(p, true);
        return;
    }
    p->state = 50;
    if (Tell(p, VF_URL_DataRead) == 1)
        Fail(p, false);
}

void Finished(URLDownloadParams* p)
{
    const bool closed = p->file != nullptr && p->file->GetHostFile()->Close() == NoError;
    if (!closed) {
        Fail(p, true);
        return;
    }
    CloseFile(p);
    p->state = 101;
    Tell(p, VF_URL_Finished);
    TerminateDownload(p);
}

void ReadStreamClientCallBack(OS::ReadStream*, unsigned long event, void* info)
{
    auto* p = static_cast<URLDownloadParams*>(info);
    switch (event) {
    case OS::StreamEventOpenCompleted: Opened(p); break;
    case OS::StreamEventHasBytesAvailable: BytesAvailable(p); break;
    case OS::StreamEventErrorOccurred: Fail(p, true); break;
    case OS::StreamEventEndEncountered: Finished(p); break;
    default: break;
    }
}

void NetworkTimerProc(OS::RunLoopTimer*, void* info) { Fail(static_cast<URLDownloadParams*>(info), true); }

}  // namespace

bool VF_General::URLDownload(VF_String const& url, VF_Location const& target, VF_URL_CallBack callBack, void* user)
{
    if (url.IsNull() || target.IsEmpty())
        return false;
    const VF_CString text = url.ToCStr(VF_String::EncUTF8);
    if (text.Get() == nullptr)
        return false;
    // With or without escapes, the same request goes out.
    const std::string request = OS::URLAddPercentEscapes(OS::URLReplacePercentEscapes(text.Get()));
    OS::ReadStream* stream = OS::HttpReadStreamCreate(request.c_str());
    if (stream == nullptr)
        return false;
    auto* p = new URLDownloadParams;
    p->callBack = callBack;
    p->user = user;
    p->target = target;
    p->stream = stream;
    const unsigned long events = OS::StreamEventOpenCompleted | OS::StreamEventHasBytesAvailable |
                                 OS::StreamEventErrorOccurred | OS::StreamEventEndEncountered;
    if (!OS::ReadStreamSetClient(stream, events, ReadStreamClientCallBack, p)) {
        TerminateDownload(p);
        return false;
    }
    OS::ReadStreamScheduleWithRunLoop(stream);
    if (!OS::ReadStreamOpen(stream)) {
        TerminateDownload(p);
        return false;
    }
    p->timer = OS::RunLoopTimerCreate(OS::AbsoluteTimeGetCurrent() + kTimeoutSeconds, NetworkTimerProc, p);
    OS::RunLoopAddTimer(p->timer);
    return true;
}
