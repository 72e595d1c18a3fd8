#include "firing/FiringHost.h"

#include <chrono>

namespace {

// Before the application installs its entry: the program's own slide-show end option
// and a running clock.
class NoFiringHost : public CQuietFiringHost {
public:
    int GetSlideShowEndOption() const override { return 1; }
    uint32_t GetTickCount() override
    {
        using namespace std::chrono;
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

NoFiringHost g_noHost;
IFiringHost* g_host = nullptr;

} // namespace

void SetFiringHost(IFiringHost* host)
{
    g_host = host;
}

IFiringHost& GetFiringHost()
{
    return g_host ? *g_host : g_noHost;
}
