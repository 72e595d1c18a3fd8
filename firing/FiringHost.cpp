#include "firing/FiringHost.h"

#include <chrono>

namespace {

class NoFiringHost : public IFiringHost {
public:
    bool FireItem(CMainItem*, int, wxEvtHandler*, uint32_t, int, int) override { return false; }
    void StopAndClearOutput() override {}
    int GetPlaybackMode() const override { return 0; }
    int GetSlideShowEndOption() const override { return 1; }
    CMainItem* GetOutputItem() override { return nullptr; }
    void KillOutputAdvanceTimer() override {}
    void HandAdvanceToOutputItem(int32_t, int32_t) override {}
    std::vector<IOutputLayer*> GetNowPlaying() override { return {}; }
    void RemoveNowPlaying(IOutputLayer*) override {}
    IOutputLayer* GetOutputLayer(int) override { return nullptr; }
    IOutputLayer* FindExtraLayer(int32_t, bool) override { return nullptr; }
    void UpdatePreviewEngineLiveStates() override {}
    void ShowOnStageDisplay(CMainItem*, int) override {}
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
