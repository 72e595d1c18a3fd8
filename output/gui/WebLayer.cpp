#include "output/gui/WebLayer.h"

#include "output/LayerMedia.h"
#include "platform/gui/WebView.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>

namespace {

constexpr char kWebWindowName[] = "WEB";
constexpr int kWebPollMs = 100;

// Who hears the browser's notifications; kept with the browser.
class CWebNotifyTarget : public wxClientData {
public:
    wxWeakRef<wxWindow> notify;
};

void Forward(CWebViewEvent& event)
{
    event.Skip();
    auto* browser = wxDynamicCast(event.GetEventObject(), CWebView);
    if (!browser)
        return;
    auto* target = static_cast<CWebNotifyTarget*>(browser->GetClientObject());
    if (!target || !target->notify)
        return;
    std::unique_ptr<wxEvent> copy(event.Clone());
    target->notify->GetEventHandler()->ProcessEvent(*copy);
}

CWebView* CreateBrowser(wxWindow* parent, const wxRect& rect)
{
    if (!CWebView::IsBackendAvailable())
        return nullptr;
    CWebView* browser = CWebView::New(parent, wxID_ANY, wxS("about:blank"), rect.GetPosition(), rect.GetSize(),
                                      wxASCII_STR(kWebWindowName));
    // The engine never shows script errors in a dialog. A page's alert, confirm or prompt
    // would draw its box over the picture and hold the page's script until someone
    // answered it: the browser is silent, so every such request counts as handled (a
    // confirm as "cancel", a prompt as empty) and the script goes on.
    browser->EnableContextMenu(false);
    browser->SilenceScriptDialogs();
    browser->SetClientObject(new CWebNotifyTarget);
    for (const wxEventTypeTag<CWebViewEvent>& type : {EVT_WEB_NAVIGATING, EVT_WEB_NAVIGATED, EVT_WEB_LOADED,
                                                      EVT_WEB_ERROR, EVT_WEB_NEWWINDOW, EVT_WEB_TITLE_CHANGED})
        browser->Bind(type, &Forward);
    browser->Enable();
    return browser;
}

// Waits for the page to finish loading while the window keeps being served; a page
// that never completes must not hold the output.
void WaitUntilReady(CWebView* browser)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWebReadyWaitMs);
    wxWeakRef<CWebView> alive(browser);
    while (alive && alive->IsBusy() && std::chrono::steady_clock::now() < deadline) {
        wxMilliSleep(kWebPollMs);
        if (wxTheApp)
            wxTheApp->Yield(true);
    }
}

} // namespace

CWebView* FindWebBrowser(wxWindow* parent)
{
    if (!parent)
        return nullptr;
    for (wxWindow* child : parent->GetChildren())
        if (child->GetName() == wxASCII_STR(kWebWindowName))
            if (auto* browser = dynamic_cast<CWebView*>(child))
                return browser;
    return nullptr;
}

void ShowWebBrowser(wxWindow* parent, const wxRect& rect, wxWindow* notify, const wxString& address,
                    int outputWidth)
{
    CWebView* browser = FindWebBrowser(parent);
    if (browser)
        browser->SetSize(rect);
    else
        browser = CreateBrowser(parent, rect);
    if (!browser)
        return;
    browser->Raise();
    browser->Show();
    wxWeakRef<CWebView> alive(browser);
    browser->LoadURL(wxS("about:blank"));
    WaitUntilReady(browser);
    if (!alive)
        return;
    browser->UseLayoutZoom();
    browser->SetZoomFactor(float(WebZoomPercent(rect.width, outputWidth)) / 100.0f);
    if (auto* target = static_cast<CWebNotifyTarget*>(browser->GetClientObject()))
        target->notify = notify;
    // No browser home page exists here: "*Home" stays on the blank page.
    if (!address.empty() && address != wxS("*Home"))
        browser->LoadURL(address);
    browser->Show();
}

void DeleteWebBrowser(wxWindow* parent)
{
    if (CWebView* browser = FindWebBrowser(parent))
        browser->Destroy();
}
