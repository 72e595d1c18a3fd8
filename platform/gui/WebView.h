// The program's web view: a panel that holds the engine's view, made by the web view
// module the first time a view is asked for (WebKitGTK and what it pulls in load only
// then). Without the module the panel says so in place of the page and every call is
// answered harmlessly.
//
// The engine's notifications come as CWebViewEvent from the panel and go up to its
// parents like command events; a handler of EVT_WEB_NAVIGATING may Veto() the navigation.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

class wxImage;

namespace webview {
class IView;
class IHost;
} // namespace webview

class CWebViewEvent : public wxNotifyEvent {
public:
    CWebViewEvent(wxEventType type = wxEVT_NULL, int id = 0, const wxString& address = wxString(),
                  const wxString& target = wxString())
        : wxNotifyEvent(type, id), m_address(address), m_target(target)
    {
    }
    const wxString& GetURL() const { return m_address; }
    const wxString& GetTarget() const { return m_target; }
    // The handler a script message came through (empty where the engine does not say).
    const wxString& GetMessageHandler() const { return m_handler; }
    void SetMessageHandler(const wxString& handler) { m_handler = handler; }
    wxEvent* Clone() const override { return new CWebViewEvent(*this); }

private:
    wxString m_address;
    wxString m_target;
    wxString m_handler;
};

wxDECLARE_EVENT(EVT_WEB_NAVIGATING, CWebViewEvent);
wxDECLARE_EVENT(EVT_WEB_NAVIGATED, CWebViewEvent);
wxDECLARE_EVENT(EVT_WEB_LOADED, CWebViewEvent);
// GetString() is the engine's reason.
wxDECLARE_EVENT(EVT_WEB_ERROR, CWebViewEvent);
wxDECLARE_EVENT(EVT_WEB_NEWWINDOW, CWebViewEvent);
// GetString() is the new title.
wxDECLARE_EVENT(EVT_WEB_TITLE_CHANGED, CWebViewEvent);
// GetString() is the message.
wxDECLARE_EVENT(EVT_WEB_SCRIPT_MESSAGE, CWebViewEvent);

class CWebView : public wxPanel {
public:
    // Loads the module (once); false when it is missing or the engine cannot run here.
    static bool IsBackendAvailable();
    // Where the module is looked for: the program's own folder unless set (tests); an
    // empty path goes back to that. The next view asked for loads it again.
    static void SetModulePath(const wxString& path);
    // The text shown in place of the page when there is no engine.
    static wxString MissingText();
    // Starts a view ahead, hidden under keeper, so that the next view asked for shows its
    // page without waiting for the engine's page process to start. One at a time; it goes
    // with keeper.
    static void PrepareView(wxWindow* keeper);
    // Closes the view started ahead when no view took it.
    static void DropPreparedView();

    // A view opening address; with no engine, a panel that shows MissingText().
    static CWebView* New(wxWindow* parent, wxWindowID id, const wxString& address = wxS("about:blank"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         const wxString& name = wxS("webView"));
    ~CWebView() override;

    // Whether the engine's view is there (false where the missing text stands).
    bool HasEngine() const { return m_view != nullptr; }

    void LoadURL(const wxString& address);
    void SetPage(const wxString& html, const wxString& baseAddress);
    wxString GetCurrentURL() const;
    // The engine's title of the page, else the document's own (a busy engine tells it late).
    wxString GetCurrentTitle() const;
    bool RunScript(const wxString& script, wxString* result = nullptr) const;
    // Starts a script without waiting for it (its result is dropped).
    void RunScriptLater(const wxString& script);
    // A page from a file may read the files beside it.
    void AllowFileAccess();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Reload();
    void Stop();
    bool IsBusy() const;
    float GetZoomFactor() const;
    void SetZoomFactor(float zoom);
    bool UseLayoutZoom();
    void EnableContextMenu(bool enable);
    bool AddUserScript(const wxString& script);
    bool AddScriptMessageHandler(const wxString& name);
    void SilenceScriptDialogs();
    bool Snapshot(std::function<void(const wxImage& picture)> done);
    bool WatchProgress(std::function<void(int percent)> changed);

    // The engine's view is drawn again with the panel.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

private:
    class Host;

    CWebView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name);
    void Attach(const wxString& address);

    std::unique_ptr<Host> m_host;
    webview::IView* m_view = nullptr;

    wxDECLARE_CLASS(CWebView);
};
