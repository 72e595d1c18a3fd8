/*
 * Puts an engine's view, made by a separately loaded module, inside a wxWidgets panel. The first
 * request for a view or for availability opens the module through one shared state record, and the
 * outcome is kept until a module path is set. New() builds the panel and then asks the factory for
 * the view, or shows a text in its place. Calls go down from the panel to the view, while the
 * engine's reports come back through Host as events sent from the panel. The host has to outlive
 * the view, which fixes the order in the destructor.
 */
#include "platform/gui/WebView.h"

#include "platform/SpecialFolders.h"
#include "platform/StringTable.h"
#include "platform/gui/WebViewModule.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <dlfcn.h>

wxDEFINE_EVENT(EVT_WEB_NAVIGATING, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_NAVIGATED, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_LOADED, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_ERROR, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_NEWWINDOW, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_TITLE_CHANGED, CWebViewEvent);
wxDEFINE_EVENT(EVT_WEB_SCRIPT_MESSAGE, CWebViewEvent);

wxIMPLEMENT_CLASS(CWebView, wxPanel);

namespace {

constexpr unsigned kMissingTextId = 68600;

// Holds one load attempt and its outcome. factory may be set while available is false: the module
// fits, but its engine cannot run here, and Factory() then gives null.
struct ModuleState {
    bool tried = false;
    webview::IFactory* factory = nullptr;
    bool available = false;
    wxString path; // empty: the program's own folder
};

ModuleState& Module()
{
    static ModuleState state;
    return state;
}

// The module is opened once and stays: the engine keeps threads and callbacks of its own.
webview::IFactory* Factory()
{
    ModuleState& module = Module();
    if (module.tried)
        return module.available ? module.factory : nullptr;
    // Set before the attempt, so that a failure further down is remembered too and later views do
    // not search for the module again.
    module.tried = true;
    const wxString path = module.path.empty() ? GetProgramFolder() + "/" + webview::kModuleFileName : module.path;
    // RTLD_NOW resolves the module's functions here, so an unresolved one fails the load instead
    // of a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // afterwards.
    void* handle = ::dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        wxLogDebug("web view module not loaded: %s", wxString::FromUTF8(::dlerror()));
        return nullptr;
    }
    auto make = reinterpret_cast<webview::FactoryFunction>(::dlsym(handle, webview::kFactorySymbol));
    webview::IFactory* factory = make ? make() : nullptr;
    // The version is asked before the other calls, since these go through a table of virtual
    // functions whose layout must match. InterfaceVersion() therefore has to stay the first
    // function of IFactory.
    if (factory && factory->InterfaceVersion() == webview::kInterfaceVersion) {
        module.factory = factory;
        module.available = factory->IsAvailable();
    }
    return module.available ? module.factory : nullptr;
}

} // namespace

// Turns the engine's notifications into the panel's events.
class CWebView::Host final : public webview::IHost {
public:
    explicit Host(CWebView* panel) : m_panel(panel) {}

    // An event starts out allowed, so the navigation goes on when no handler vetoes it, and also
    // when Send() drops the event because the panel is going away.
    bool Navigating(const wxString& address, const wxString& target) override
    {
        CWebViewEvent event(EVT_WEB_NAVIGATING, m_panel->GetId(), address, target);
        Send(event);
        return event.IsAllowed();
    }
    void Navigated(const wxString& address, const wxString& target) override
    {
        CWebViewEvent event(EVT_WEB_NAVIGATED, m_panel->GetId(), address, target);
        Send(event);
    }
    void Loaded(const wxString& address, const wxString& target) override
    {
        CWebViewEvent event(EVT_WEB_LOADED, m_panel->GetId(), address, target);
        Send(event);
    }
    void LoadFailed(const wxString& address, const wxString& target, const wxString& reason) override
    {
        CWebViewEvent event(EVT_WEB_ERROR, m_panel->GetId(), address, target);
        event.SetString(reason);
        Send(event);
    }
    void NewWindow(const wxString& address, const wxString& target) override
    {
        CWebViewEvent event(EVT_WEB_NEWWINDOW, m_panel->GetId(), address, target);
        Send(event);
    }
    void TitleChanged(const wxString& title) override
    {
        // The engine gives just the title, so the address is asked of the panel; it is empty while
        // Attach() has not stored the view yet.
        CWebViewEvent event(EVT_WEB_TITLE_CHANGED, m_panel->GetId(), m_panel->GetCurrentURL());
        event.SetString(title);
        Send(event);
    }
    void ScriptMessage(const wxString& message, const wxString& handler) override
    {
        CWebViewEvent event(EVT_WEB_SCRIPT_MESSAGE, m_panel->GetId());
        event.SetString(message);
        event.SetMessageHandler(handler);
        Send(event);
    }

private:
    // Handlers run before this returns, which is what lets Navigating() read their veto from the
    // same event object. Nothing is sent once the panel's deletion has begun.
    void Send(CWebViewEvent& event)
    {
        if (m_panel->IsBeingDeleted())
            return;
        event.SetEventObject(m_panel);
        m_panel->HandleWindowEvent(event);
    }

    CWebView* m_panel;
};

bool CWebView::IsBackendAvailable()
{
    return Factory() != nullptr;
}

void CWebView::SetModulePath(const wxString& path)
{
    ModuleState& module = Module();
    // Forgets the earlier outcome, so the next request loads again. The reset comes first because
    // it also empties the path. Views already open hold their own pointer, and the old library is
    // not unloaded.
    module = ModuleState();
    module.path = path;
}

void CWebView::PrepareView(wxWindow* keeper)
{
    if (webview::IFactory* factory = Factory())
        factory->Prepare(keeper);
}

void CWebView::DropPreparedView()
{
    // Asking Factory() at once would load the whole engine merely to find that nothing was
    // prepared.
    if (!Module().tried)
        return;
    if (webview::IFactory* factory = Factory())
        factory->DropPrepared();
}

wxString CWebView::MissingText()
{
    const wxString text = StringTable::Load(kMissingTextId);
    return text.empty() ? wxString("Web pages cannot be shown: the web view module is missing.") : text;
}

CWebView::CWebView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, name), m_host(std::make_unique<Host>(this))
{
}

// The panel belongs to its parent, as wxWidgets windows do, and comes back even without an engine;
// HasEngine() tells the two cases apart.
CWebView* CWebView::New(wxWindow* parent, wxWindowID id, const wxString& address, const wxPoint& pos,
                        const wxSize& size, const wxString& name)
{
    auto* panel = new CWebView(parent, id, pos, size, name);
    panel->Attach(address);
    return panel;
}

void CWebView::Attach(const wxString& address)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (webview::IFactory* factory = Factory())
        m_view = factory->Create(this, address, m_host.get());
    // Null either because there is no factory or because the engine made no view; both end in the
    // text.
    if (m_view) {
        sizer->Add(m_view->GetWindow(), wxSizerFlags(1).Expand());
    } else {
        auto* text = new wxStaticText(this, wxID_ANY, MissingText());
        sizer->AddStretchSpacer();
        sizer->Add(text, wxSizerFlags().Center().Border(wxALL, FromDIP(10)));
        sizer->AddStretchSpacer();
    }
    SetSizer(sizer);
    // A panel that already has its size may get no further size event, so the children are placed
    // now.
    Layout();
}

// Members and child windows are destroyed after this body, so m_host and the parent window are
// both still whole here.
CWebView::~CWebView()
{
    // The engine's window goes first, while the host it reports to still exists.
    delete m_view;
    m_view = nullptr;
}

void CWebView::LoadURL(const wxString& address)
{
    if (m_view)
        m_view->LoadURL(address);
}

void CWebView::SetPage(const wxString& html, const wxString& baseAddress)
{
    if (m_view)
        m_view->SetPage(html, baseAddress);
}

wxString CWebView::GetCurrentURL() const
{
    return m_view ? m_view->GetCurrentURL() : wxString();
}

wxString CWebView::GetCurrentTitle() const
{
    if (!m_view)
        return wxString();
    // A busy engine tells the title only after the load has finished: the document
    // itself already has it.
    wxString title = m_view->GetCurrentTitle();
    // The script runs, and is waited for, just when the engine's title is empty. If it fails, the
    // title stays empty.
    if (wxString fromDocument; title.empty() && m_view->RunScript("document.title", &fromDocument))
        title = fromDocument;
    return title;
}

// With no engine this gives false and leaves result as it was.
bool CWebView::RunScript(const wxString& script, wxString* result) const
{
    return m_view && m_view->RunScript(script, result);
}

void CWebView::RunScriptLater(const wxString& script)
{
    if (m_view)
        m_view->RunScriptLater(script);
}

void CWebView::AllowFileAccess()
{
    if (m_view)
        m_view->AllowFileAccess();
}

bool CWebView::CanGoBack() const
{
    return m_view && m_view->CanGoBack();
}

bool CWebView::CanGoForward() const
{
    return m_view && m_view->CanGoForward();
}

void CWebView::GoBack()
{
    if (m_view)
        m_view->GoBack();
}

void CWebView::GoForward()
{
    if (m_view)
        m_view->GoForward();
}

void CWebView::Reload()
{
    if (m_view)
        m_view->Reload();
}

void CWebView::Stop()
{
    if (m_view)
        m_view->Stop();
}

bool CWebView::IsBusy() const
{
    return m_view && m_view->IsBusy();
}

float CWebView::GetZoomFactor() const
{
    return m_view ? m_view->GetZoomFactor() : 1.0f;
}

void CWebView::SetZoomFactor(float zoom)
{
    if (m_view)
        m_view->SetZoomFactor(zoom);
}

bool CWebView::UseLayoutZoom()
{
    return m_view && m_view->UseLayoutZoom();
}

void CWebView::EnableContextMenu(bool enable)
{
    if (m_view)
        m_view->EnableContextMenu(enable);
}

bool CWebView::AddUserScript(const wxString& script)
{
    return m_view && m_view->AddUserScript(script);
}

bool CWebView::AddScriptMessageHandler(const wxString& name)
{
    return m_view && m_view->AddScriptMessageHandler(name);
}

void CWebView::SilenceScriptDialogs()
{
    if (m_view)
        m_view->SilenceScriptDialogs();
}

// With no engine this gives false and drops done without a call, so a caller must not wait for it
// then.
bool CWebView::Snapshot(std::function<void(const wxImage& picture)> done)
{
    return m_view && m_view->Snapshot(std::move(done));
}

bool CWebView::WatchProgress(std::function<void(int percent)> changed)
{
    return m_view && m_view->WatchProgress(std::move(changed));
}

// rect limits the panel's own redraw; the engine's window is redrawn whole.
void CWebView::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxPanel::Refresh(eraseBackground, rect);
    if (m_view)
        if (wxWindow* engine = m_view->GetWindow())
            engine->Refresh(eraseBackground);
}
