#include "output/gui/WebLayer.h"

#include "output/LayerMedia.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/webview.h>
#include <wx/window.h>

#include <glib-object.h>

#include <chrono>

namespace {

constexpr char kWebWindowName[] = "WEB";
constexpr int kWebPollMs = 100;

// Who hears the browser's notifications; kept with the browser.
class CWebNotifyTarget : public wxClientData {
public:
    wxWeakRef<wxWindow> notify;
};

void Forward(wxWebViewEvent& event)
{
    event.Skip();
    auto* browser = wxDynamicCast(event.GetEventObject(), wxWebView);
    if (!browser)
        return;
    auto* target = static_cast<CWebNotifyTarget*>(browser->GetClientObject());
    if (!target || !target->notify)
        return;
    std::unique_ptr<wxEvent> copy(event.Clone());
    target->notify->GetEventHandler()->ProcessEvent(*copy);
}

// A page's alert, confirm or prompt would draw its box over the picture and hold the
// page's script until someone answered it: the browser is silent, so every such request
// counts as handled (a confirm as "cancel", a prompt as empty) and the script goes on.
gboolean SilenceScriptDialog(gpointer, gpointer, gpointer)
{
    return TRUE;
}

wxWebView* CreateBrowser(wxWindow* parent, const wxRect& rect)
{
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return nullptr;
    wxWebView* browser = wxWebView::New(parent, wxID_ANY, wxASCII_STR(wxWebViewDefaultURLStr), rect.GetPosition(),
                                        rect.GetSize(), wxASCII_STR(wxWebViewBackendDefault), 0,
                                        wxASCII_STR(kWebWindowName));
    if (!browser)
        return nullptr;
    // The engine never shows script errors in a dialog; the pages' own dialogs go too.
    browser->EnableContextMenu(false);
    if (void* native = browser->GetNativeBackend(); native && G_IS_OBJECT(native))
        g_signal_connect(native, "script-dialog", G_CALLBACK(&SilenceScriptDialog), nullptr);
    browser->SetClientObject(new CWebNotifyTarget);
    for (const wxEventTypeTag<wxWebViewEvent>& type :
         {wxEVT_WEBVIEW_NAVIGATING, wxEVT_WEBVIEW_NAVIGATED, wxEVT_WEBVIEW_LOADED, wxEVT_WEBVIEW_ERROR,
          wxEVT_WEBVIEW_NEWWINDOW, wxEVT_WEBVIEW_TITLE_CHANGED})
        browser->Bind(type, &Forward);
    browser->Enable();
    return browser;
}

// Waits for the page to finish loading while the window keeps being served; a page
// that never completes must not hold the output.
void WaitUntilReady(wxWebView* browser)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWebReadyWaitMs);
    wxWeakRef<wxWebView> alive(browser);
    while (alive && alive->IsBusy() && std::chrono::steady_clock::now() < deadline) {
        wxMilliSleep(kWebPollMs);
        if (wxTheApp)
            wxTheApp->Yield(true);
    }
}

} // namespace

wxWebView* FindWebBrowser(wxWindow* parent)
{
    if (!parent)
        return nullptr;
    for (wxWindow* child : parent->GetChildren())
        if (child->GetName() == wxASCII_STR(kWebWindowName))
            if (auto* browser = wxDynamicCast(child, wxWebView))
                return browser;
    return nullptr;
}

void ShowWebBrowser(wxWindow* parent, const wxRect& rect, wxWindow* notify, const wxString& address,
                    int outputWidth)
{
    wxWebView* browser = FindWebBrowser(parent);
    if (browser)
        browser->SetSize(rect);
    else
        browser = CreateBrowser(parent, rect);
    if (!browser)
        return;
    browser->Raise();
    browser->Show();
    wxWeakRef<wxWebView> alive(browser);
    browser->LoadURL(wxASCII_STR(wxWebViewDefaultURLStr));
    WaitUntilReady(browser);
    if (!alive)
        return;
    if (browser->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT))
        browser->SetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT);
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
    if (wxWebView* browser = FindWebBrowser(parent))
        browser->Destroy();
}
