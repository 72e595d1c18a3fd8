// The program's embedded web browser (the engine's view through CWebView) with what it tells its
// owner window, as events:
// - EVT_BROWSER_ADDRESS (sent): before a navigation (int 0; the handler answers through
//   SetExtraLong, nonzero meaning "a song page whose form posts are checked"), for a
//   page that asked for a new window (int 1; no window is opened), and after a
//   navigation with the current address (int 2). The string is the address.
// - EVT_BROWSER_DOCUMENT_COMPLETE (posted): the top-level document is loaded.
// - EVT_BROWSER_PROGRESS (posted, also to the browser's parent): int is the progress in
//   the low and the maximum in the high 16 bits.
// - EVT_BROWSER_COPY_COMMAND (posted): a song page's copy-to-clipboard command went out.
// Form posts on a song page are looked at before they leave (a page script hands their
// fields over): the plain-text export shows string 235 and goes on, the copy command
// goes on and tells the owner, the same commands without the page's language field at
// their end are stopped. Script errors stay silent.
#pragma once

#include "platform/gui/WebLoadProgress.h"

#include <wx/event.h>
#include <wx/weakref.h>

class CWebView;
class CWebViewEvent;
class wxWindow;

wxDECLARE_EVENT(EVT_BROWSER_ADDRESS, wxCommandEvent);
wxDECLARE_EVENT(EVT_BROWSER_DOCUMENT_COMPLETE, wxCommandEvent);
wxDECLARE_EVENT(EVT_BROWSER_PROGRESS, wxCommandEvent);
wxDECLARE_EVENT(EVT_BROWSER_COPY_COMMAND, wxCommandEvent);
inline constexpr int WM_BROWSER_ADDRESS = 2025;
inline constexpr int WM_BROWSER_DOCUMENT_COMPLETE = 2026;
inline constexpr int WM_BROWSER_PROGRESS = 2027;

class CWebBrowser2 : public wxEvtHandler {
public:
    CWebBrowser2() = default;
    ~CWebBrowser2() override;
    CWebBrowser2(const CWebBrowser2&) = delete;
    CWebBrowser2& operator=(const CWebBrowser2&) = delete;

    // Makes the browser window; false when the toolkit has no browser.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& address = "about:blank");
    // Kept only when the window exists.
    void SetOwner(wxWindow* owner);
    wxWindow* GetOwner() const { return m_owner; }
    CWebView* GetWebView() const { return m_view; }

    void Navigate(const wxString& address);
    wxString GetLocationURL() const;
    wxString GetTitle() const;
    // Runs a script in the page; its result as text (false when it failed).
    bool RunScript(const wxString& script, wxString* result = nullptr) const;

    // A form post reported by the page script: its target, method and fields.
    void OnFormSubmission(const wxString& action, const wxString& method, const wxString& data, long id);

private:
    long SendAddress(const wxString& address, int kind);
    void OnNavigating(CWebViewEvent& event);
    void OnNavigated(CWebViewEvent& event);
    void OnLoaded(CWebViewEvent& event);
    void OnNewWindow(CWebViewEvent& event);
    void OnScriptMessage(CWebViewEvent& event);
    void OnViewDestroyed(wxWindowDestroyEvent& event);
    // Binds this object's handlers to the view's events, or unbinds them.
    void ConnectView(bool connect);
    void OnProgress(int progress, int maximum);

    CWebView* m_view = nullptr;
    wxWeakRef<wxWindow> m_owner;
    CWebLoadProgress m_progress;
    // The address of a checked post that was let go, so its navigation is not asked again.
    wxString m_passedPost;
};
