// fuzz-libs: framework_ui framework_geometry framework_core host
// The host's HTTP stream and the downloads over it: any bytes as a peer's
// whole answer (status line, headers, body; redirects lead back to the same
// peer) are received by a download into a file, which is left whole or not at
// all, and by the update check, which reads the versions file it fetched and
// shows its result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/core/VF_General.hpp"
#include "framework/ui/VF_AddonUpdate.hpp"
#include "tests/fuzz/FuzzAddon.hpp"
#include "tests/fuzz/FuzzHttpPeer.hpp"

namespace {

struct Heard {
    int last = -1;
    int messages = 0;
};

int Listen(VF_URL_Message m, double, void* user)
{
    auto* h = static_cast<Heard*>(user);
    h->last = m;
    ++h->messages;
    return 0;
}

Fuzz::HttpPeer& Peer()
{
    static Fuzz::HttpPeer* peer = new Fuzz::HttpPeer();  // lives as long as the process
    return *peer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::HttpPeer& peer = Peer();
    peer.Answer(std::string(reinterpret_cast<const char*>(data), size));
    Fuzz::AddonHost h;
    SimHost::JumpTimersWhenStalled(true);

    const std::filesystem::path target = std::filesystem::path(h.Host().Home()) / "download.tmp";
    Heard heard;
    if (VF_General::URLDownload(VF_String(peer.Url("/file").c_str(), VF_String::EncUTF8),
                                VF_Location(VF_String(target.c_str(), VF_String::EncUTF8)), Listen, &heard)) {
        SimHost::RunUntilIdle(1000000, 5000);
        // A transfer that ended in an error leaves no file.
        if (heard.last == VF_URL_Error && std::filesystem::exists(target))
            std::abort();
    }

    const std::string server = peer.Url("");
    gVF_AddonUpdate_Server = server.c_str();
    VF_AddonUpdate_Reset();
    VF_AddonUpdate_CheckForUpdate(0, true, VF_String("LantovaPlus 1.4.0.0 (AC25) 31-12-2029", VF_String::EncPlatform),
                                  VF_String("TRB_Library", VF_String::EncPlatform));
    SimHost::RunUntilIdle(1000000, 5000);
    if (SimHost::DialogOpen(kVF_AddonUpdate_Dialog))
        SimHost::ClickDialogItem(kVF_AddonUpdate_Dialog, 2);  // its Close
    VF_AddonUpdate_Reset();
    gVF_AddonUpdate_Server = "http://updates.lantova.invalid";
    if (SimHost::LiveHttpStreams() != 0)
        std::abort();
    return 0;
}
