#include "controls/gui/ControlHooks.h"

#include "platform/gui/DialogOwner.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <atomic>
#include <limits>

namespace {

FunctionKeyTranslator& Translator()
{
    static FunctionKeyTranslator translator;
    return translator;
}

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

// The dialogs' placement keeps the main window: it owns the dialogs whose parent is hidden.
void SetMainFrameWindow(wxWindow* frame)
{
    SetDialogMainWindow(frame);
}

wxWindow* GetMainFrameWindow()
{
    return GetDialogMainWindow();
}

bool PostMainFrameCommand(int commandId)
{
    wxWindow* frame = GetMainFrameWindow();
    if (!frame)
        return false;
    // Menu command ids may pass 32767 (only window ids may not), so the id goes as it is.
    auto* event = new wxCommandEvent(wxEVT_MENU, commandId);
    event->SetEventObject(frame);
    wxQueueEvent(frame->GetEventHandler(), event);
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
    // Rounded as Windows' MulDiv rounds: halves away from zero on both sides, -1 when
    // the result leaves 32 bits.
    const long long product = static_cast<long long>(n) * dpi;
    const long long scaled = product >= 0 ? (product + 48) / 96 : (product - 48) / 96;
    if (scaled > std::numeric_limits<int>::max() || scaled < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(scaled);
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

namespace {
std::function<bool()>& HelpBookCheck()
{
    static std::function<bool()> check;
    return check;
}
} // namespace

void SetHelpBookCheck(std::function<bool()> check)
{
    HelpBookCheck() = std::move(check);
}

bool IsHelpBookAvailable()
{
    return !HelpBookCheck() || HelpBookCheck()();
}

void BindHelpButton(wxWindow* button)
{
    button->Enable(IsHelpBookAvailable());
}
