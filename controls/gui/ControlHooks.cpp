#include "controls/gui/ControlHooks.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <atomic>

namespace {

FunctionKeyTranslator& Translator()
{
    static FunctionKeyTranslator translator;
    return translator;
}

wxWindow* g_mainFrame = nullptr;
IProfileValues* g_profile = nullptr;
std::atomic<int> g_dpi{0};
int g_barsTheme = 0;
wxColour g_barsBackground;

} // namespace

void SetFunctionKeyTranslator(FunctionKeyTranslator translator)
{
    Translator() = std::move(translator);
}

bool TranslateFunctionKey(const wxKeyEvent& event)
{
    return Translator() && Translator()(event);
}

void SetMainFrameWindow(wxWindow* frame)
{
    g_mainFrame = frame;
}

wxWindow* GetMainFrameWindow()
{
    return g_mainFrame;
}

bool PostMainFrameCommand(int commandId)
{
    if (!g_mainFrame)
        return false;
    // Menu command ids may pass 32767 (only window ids may not), so the id goes as it is.
    auto* event = new wxCommandEvent(wxEVT_MENU, commandId);
    event->SetEventObject(g_mainFrame);
    wxQueueEvent(g_mainFrame->GetEventHandler(), event);
    return true;
}

int ScaleByDpi(int n)
{
    int dpi = g_dpi.load();
    if (dpi <= 0) {
        dpi = wxGetDisplayPPI().y;
        if (dpi <= 0)
            dpi = 96;
        g_dpi = dpi;
    }
    return static_cast<int>((static_cast<long long>(n) * dpi + 48) / 96);
}

void SetScreenDpiForScaling(int dpi)
{
    g_dpi = dpi;
}

void SetControlsProfile(IProfileValues* profile)
{
    g_profile = profile;
}

IProfileValues* GetControlsProfile()
{
    return g_profile;
}

void SetCommandBarsTheme(int theme, const wxColour& background)
{
    g_barsTheme = theme;
    g_barsBackground = background;
}

int GetCommandBarsTheme()
{
    return g_barsTheme;
}

wxColour GetCommandBarsBackground()
{
    return g_barsBackground;
}
