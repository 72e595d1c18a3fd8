// What the Synchora station reads from the network: a controller's announcement datagram
// (its payload taken as the receive thread takes it, then handed to the engine as the
// main window hands it) and the controller's TCP answer to a message, arriving in pieces.
// No crash or undefined behaviour; the answer kept stays within its bound; nothing
// connects anywhere.
#include "fuzz/FuzzTarget.h"
#include "online/SynchoraEngine.h"

#include <wx/init.h>

#include <algorithm>

namespace {

// The sender's reading side, as its socket's watcher calls it.
class Sender : public CSynchoraSender {
public:
    using CSynchoraSender::OnDataReceived;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool hooked = [] {
        fuzztarget::ScratchFolder();
        GetSynchoraHooks().allowConnect = [] { return false; };
        GetSynchoraStationSeam().pauseMs = 0;
        return true;
    }();
    (void)hooked;
    CSynchoraEngine engine;
    engine.SetWindows({[](const wxString&, int) {}, [](int) {}});
    engine.SetMode(2);
    // The receive thread's rule: past 6 header bytes, all but the last byte.
    if (size > 6) {
        CSynchoraBuffer payload(static_cast<uint32_t>(size - 7), data + 6);
        engine.OnServiceMessage(kSynchoraStateKind, &payload);
    }
    CSynchoraBuffer whole(static_cast<uint32_t>(size), data);
    engine.OnServiceMessage(kSynchoraStateKind, &whole);
    engine.OnServiceMessage(kSynchoraStateKind, &whole);
    engine.OnWatchdogTimer();

    // The answer in three pieces, at places the input's first byte chooses.
    Sender sender;
    sender.ResetAnswer();
    const size_t first = size ? std::min<size_t>(size, data[0] % 9) : 0;
    const size_t second = first + (size - first) / 2;
    for (auto [from, to] : {std::pair{size_t(0), first}, std::pair{first, second}, std::pair{second, size}})
        if (to > from)
            sender.OnDataReceived(data + from, static_cast<int>(to - from));
    return 0;
}
