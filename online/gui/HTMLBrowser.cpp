#include "online/gui/HTMLBrowser.h"

#include "base/GlobalHelpers.h"
#include "online/HTMLSongDownload.h"
#include "platform/MessageBox.h"
#include "platform/gui/WebView.h"

#include <wx/tokenzr.h>

#include <utility>

wxDEFINE_EVENT(EVT_BROWSER_ADDRESS, wxCommandEvent);
wxDEFINE_EVENT(EVT_BROWSER_DOCUMENT_COMPLETE, wxCommandEvent);
wxDEFINE_EVENT(EVT_BROWSER_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(EVT_BROWSER_COPY_COMMAND, wxCommandEvent);

namespace {

const char* const kFormHandler = "cantivoForm";

// Every form submission of a page (in any frame) is held and its fields handed to the
// program, which lets it go on (__cantivoResume) or drops it (__cantivoDrop). The fields
// are URL-encoded in the form's order, as they would be posted.
const char* const kFormScript = R"JS(
(function () {
  if (window.__cantivoForms) return;
  var registry;
  try { registry = window.top.__cantivoRegistry || (window.top.__cantivoRegistry = { next: 1, pending: {} }); }
  catch (e) { registry = { next: 1, pending: {} }; }
  window.__cantivoForms = registry;
  function encode(form, submitter) {
    var data;
    try { data = new FormData(form, submitter || undefined); }
    catch (e) {
      data = new FormData(form);
      if (submitter && submitter.name) data.append(submitter.name, submitter.value || '');
    }
    var parts = [];
    data.forEach(function (value, key) {
      if (typeof value === 'string') parts.push(encodeURIComponent(key) + '=' + encodeURIComponent(value));
    });
    return parts.join('&');
  }
  document.addEventListener('submit', function (event) {
    var form = event.target;
    if (form.__cantivoPass) { form.__cantivoPass = false; return; }
    event.preventDefault();
    var id = registry.next++;
    registry.pending[id] = { form: form, submitter: event.submitter || null };
    var method = (form.getAttribute('method') || 'get').toLowerCase();
    window.webkit.messageHandlers.cantivoForm.postMessage(
      id + '\n' + method + '\n' + form.action + '\n' + encode(form, event.submitter));
  }, true);
  if (window === window.top) {
    window.__cantivoResume = function (id) {
      var held = registry.pending[id];
      delete registry.pending[id];
      if (!held) return;
      held.form.__cantivoPass = true;
      if (held.form.requestSubmit) held.form.requestSubmit(held.submitter || undefined);
      else held.form.submit();
    };
    window.__cantivoDrop = function (id) { delete registry.pending[id]; };
  }
})();
)JS";

} // namespace

// The view is a child of its parent window and is often destroyed after this object (a
// dialog's members go before its children): it must no longer reach it.
CWebBrowser2::~CWebBrowser2()
{
    if (m_view)
        ConnectView(false);
}

void CWebBrowser2::ConnectView(bool connect)
{
    using Handler = void (CWebBrowser2::*)(CWebViewEvent&);
    const std::pair<const wxEventTypeTag<CWebViewEvent>&, Handler> events[] = {
        {EVT_WEB_NAVIGATING, &CWebBrowser2::OnNavigating}, {EVT_WEB_NAVIGATED, &CWebBrowser2::OnNavigated},
        {EVT_WEB_LOADED, &CWebBrowser2::OnLoaded},         {EVT_WEB_NEWWINDOW, &CWebBrowser2::OnNewWindow},
        {EVT_WEB_SCRIPT_MESSAGE, &CWebBrowser2::OnScriptMessage}};
    if (connect) {
        for (const auto& [type, handler] : events)
            m_view->Bind(type, handler, this);
        m_view->Bind(wxEVT_DESTROY, &CWebBrowser2::OnViewDestroyed, this);
        return;
    }
    for (const auto& [type, handler] : events)
        m_view->Unbind(type, handler, this);
    m_view->Unbind(wxEVT_DESTROY, &CWebBrowser2::OnViewDestroyed, this);
}

bool CWebBrowser2::Create(wxWindow* parent, wxWindowID id, const wxString& address)
{
    if (!CWebView::IsBackendAvailable())
        return false;
    m_view = CWebView::New(parent, id, address);
    m_view->EnableContextMenu(true);
    m_view->AddScriptMessageHandler(kFormHandler);
    m_view->AddUserScript(kFormScript);
    ConnectView(true);
    m_progress.Watch(m_view, [this](int progress, int maximum) { OnProgress(progress, maximum); });
    return true;
}

void CWebBrowser2::OnViewDestroyed(wxWindowDestroyEvent& event)
{
    if (event.GetEventObject() == m_view)
        m_view = nullptr;
    event.Skip();
}

void CWebBrowser2::SetOwner(wxWindow* owner)
{
    if (owner && !owner->IsBeingDeleted())
        m_owner = owner;
}

void CWebBrowser2::Navigate(const wxString& address)
{
    if (m_view)
        m_view->LoadURL(address);
}

wxString CWebBrowser2::GetLocationURL() const
{
    return m_view ? m_view->GetCurrentURL() : wxString();
}

wxString CWebBrowser2::GetTitle() const
{
    return m_view ? m_view->GetCurrentTitle() : wxString();
}

bool CWebBrowser2::RunScript(const wxString& script, wxString* result) const
{
    return m_view && m_view->RunScript(script, result);
}

long CWebBrowser2::SendAddress(const wxString& address, int kind)
{
    if (!m_owner)
        return 0;
    wxCommandEvent event(EVT_BROWSER_ADDRESS, WM_BROWSER_ADDRESS);
    event.SetString(address);
    event.SetInt(kind);
    event.SetExtraLong(0);
    m_owner->GetEventHandler()->ProcessEvent(event);
    return event.GetExtraLong();
}

void CWebBrowser2::OnNavigating(CWebViewEvent& event)
{
    // A checked post that was let go was asked about already.
    if (!m_passedPost.empty() && event.GetURL() == m_passedPost) {
        m_passedPost.clear();
        return;
    }
    SendAddress(event.GetURL(), 0);
}

void CWebBrowser2::OnNavigated(CWebViewEvent&)
{
    SendAddress(GetLocationURL(), 2);
}

void CWebBrowser2::OnLoaded(CWebViewEvent& event)
{
    // The engine reports the top-level document once, whatever frames it holds.
    if (m_view)
        m_view->Refresh();
    if (m_owner) {
        wxCommandEvent complete(EVT_BROWSER_DOCUMENT_COMPLETE, WM_BROWSER_DOCUMENT_COMPLETE);
        complete.SetString(event.GetURL());
        m_owner->GetEventHandler()->AddPendingEvent(complete);
    }
}

void CWebBrowser2::OnNewWindow(CWebViewEvent& event)
{
    // No second window is opened, hidden or not: the owner only hears the address.
    SendAddress(event.GetURL(), 1);
}

void CWebBrowser2::OnProgress(int progress, int maximum)
{
    if (!m_view)
        return;
    m_view->Refresh();
    wxCommandEvent changed(EVT_BROWSER_PROGRESS, WM_BROWSER_PROGRESS);
    changed.SetInt((maximum << 16) | (progress & 0xFFFF));
    if (wxWindow* parent = m_view->GetParent())
        parent->GetEventHandler()->AddPendingEvent(changed);
    if (m_owner && m_owner.get() != m_view->GetParent())
        m_owner->GetEventHandler()->AddPendingEvent(changed);
}

void CWebBrowser2::OnScriptMessage(CWebViewEvent& event)
{
    // The toolkit does not name the handler on every system; the page script is the only
    // one that posts.
    if (!event.GetMessageHandler().empty() && event.GetMessageHandler() != kFormHandler)
        return;
    wxStringTokenizer parts(event.GetString(), "\n", wxTOKEN_RET_EMPTY_ALL);
    long id = 0;
    if (!parts.GetNextToken().ToLong(&id))
        return;
    const wxString method = parts.GetNextToken();
    const wxString action = parts.GetNextToken();
    const wxString data = parts.GetNextToken();
    // The page's script waits for no answer; the decision runs outside the engine's call.
    CallAfter([this, action, method, data, id] { OnFormSubmission(action, method, data, id); });
}

void CWebBrowser2::OnFormSubmission(const wxString& action, const wxString& method, const wxString& data, long id)
{
    // Only a post carries fields to look at, and only a song page's posts are looked at.
    bool goOn = true;
    if (method == "post") {
        if (SendAddress(action, 0) != 0) {
            switch (CheckSongPagePost(data)) {
            case SongPagePost::GoOn:
                break;
            case SongPagePost::PlainTextExport:
                ShowMessageBox(LoadResString(235), MB_OK);
                break;
            case SongPagePost::ClipboardCopy:
                if (m_owner)
                    m_owner->GetEventHandler()->AddPendingEvent(wxCommandEvent(EVT_BROWSER_COPY_COMMAND));
                break;
            case SongPagePost::Stop:
                goOn = false;
                break;
            }
        }
        if (goOn)
            m_passedPost = action;
    }
    RunScript(wxString::Format(goOn ? "window.__cantivoResume(%ld);" : "window.__cantivoDrop(%ld);", id));
}
