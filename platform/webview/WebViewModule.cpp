// The web view module: every use of the browser engine (wxWebView over WebKitGTK). It is
// loaded by the program the first time a web view is asked for.
#include "platform/gui/WebViewModule.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using SnapshotDone = std::function<void(const wxImage& picture)>;
using ProgressChanged = std::function<void(int percent)>;

// The engine's picture (premultiplied native-endian ARGB) as an image.
wxImage ImageFromSurface(cairo_surface_t* surface)
{
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return wxImage();
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (!data || width <= 0 || height <= 0 || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return wxImage();
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const unsigned a = opaque ? 255u : p >> 24;
            auto channel = [a](unsigned v) {
                return static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, v * 255 / a));
            };
            *out++ = channel((p >> 16) & 0xff);
            *out++ = channel((p >> 8) & 0xff);
            *out++ = channel(p & 0xff);
        }
    }
    return image;
}

void OnSnapshotReady(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<SnapshotDone> done(static_cast<SnapshotDone*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error)
        g_error_free(error);
    wxImage picture;
    if (surface) {
        picture = ImageFromSurface(surface);
        cairo_surface_destroy(surface);
    }
    if (*done)
        (*done)(picture);
}

void OnProgress(WebKitWebView* view, GParamSpec*, gpointer data)
{
    const auto& changed = *static_cast<ProgressChanged*>(data);
    if (changed)
        changed(static_cast<int>(std::lround(webkit_web_view_get_estimated_load_progress(view) * 100.0)));
}

void FreeProgress(gpointer data, GClosure*)
{
    delete static_cast<ProgressChanged*>(data);
}

gboolean SilenceScriptDialog(gpointer, gpointer, gpointer)
{
    return TRUE;
}

// The blank page a view started ahead opened on: it is no page of its user's.
bool IsStartPage(WebKitBackForwardListItem* item)
{
    return item && g_strcmp0(webkit_back_forward_list_item_get_uri(item), "about:blank") == 0;
}

class View : public webview::IView {
public:
    View(wxWebView* web, webview::IHost* host, bool startedAhead = false)
        : m_web(web), m_host(host), m_startedAhead(startedAhead)
    {
        web->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            if (!m_host->Navigating(event.GetURL(), event.GetTarget()))
                event.Veto();
        });
        web->Bind(wxEVT_WEBVIEW_NAVIGATED,
                  [this](wxWebViewEvent& event) { m_host->Navigated(event.GetURL(), event.GetTarget()); });
        web->Bind(wxEVT_WEBVIEW_LOADED,
                  [this](wxWebViewEvent& event) { m_host->Loaded(event.GetURL(), event.GetTarget()); });
        web->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& event) {
            m_host->LoadFailed(event.GetURL(), event.GetTarget(), event.GetString());
        });
        web->Bind(wxEVT_WEBVIEW_NEWWINDOW,
                  [this](wxWebViewEvent& event) { m_host->NewWindow(event.GetURL(), event.GetTarget()); });
        web->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, [this](wxWebViewEvent& event) { m_host->TitleChanged(event.GetString()); });
        web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [this](wxWebViewEvent& event) {
            auto* call = static_cast<ScriptCall*>(event.GetClientData());
            if (std::find(m_calls.begin(), m_calls.end(), call) == m_calls.end())
                return;
            call->done = true;
            call->succeeded = !event.IsError();
            call->output = event.GetString();
        });
        web->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [this](wxWebViewEvent& event) {
            m_host->ScriptMessage(event.GetString(), event.GetMessageHandler());
        });
        // The toolkit's view keeps the keyboard focus on the scrolled frame around the
        // engine, so focus given by the program or by Tab never reached the page: no key
        // typed went in. The engine's own widget takes it (a click gives it there itself).
        web->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            if (WebKitWebView* view = Engine(); view && !gtk_widget_has_focus(GTK_WIDGET(view)))
                gtk_widget_grab_focus(GTK_WIDGET(view));
        });
    }

    ~View() override
    {
        if (!m_web)
            return;
        // The engine's view can outlive the toolkit's (a script still running holds it):
        // the page's messages must not reach the toolkit's view once it is gone.
        if (WebKitWebView* view = Engine())
            g_signal_handlers_disconnect_matched(webkit_web_view_get_user_content_manager(view), G_SIGNAL_MATCH_DATA,
                                                 0, 0, nullptr, nullptr, m_web.get());
        delete m_web.get();
    }

    wxWindow* GetWindow() override { return m_web; }

    void LoadURL(const wxString& address) override
    {
        if (m_web)
            m_web->LoadURL(address);
    }
    void SetPage(const wxString& html, const wxString& baseAddress) override
    {
        if (m_web)
            m_web->SetPage(html, baseAddress);
    }
    wxString GetCurrentURL() const override { return m_web ? m_web->GetCurrentURL() : wxString(); }
    wxString GetCurrentTitle() const override { return m_web ? m_web->GetCurrentTitle() : wxString(); }
    bool RunScript(const wxString& script, wxString* result) override
    {
        if (!m_web)
            return false;
        // Each call waits for its own answer. The toolkit's waiting form keeps one answer
        // per view: a script run from inside the wait (a page notice's handler) took the
        // first answer to come, and the other came later as a notice to the view, which by
        // then could be gone (a crash when the page's dialog had closed meanwhile).
        ScriptCall call;
        m_calls.push_back(&call);
        m_web->RunScriptAsync(script, &call);
        while (!call.done && m_web)
            wxYield();
        std::erase(m_calls, &call);
        if (!call.done)
            return false; // the view went while the script ran
        if (!call.succeeded)
            wxLogWarning(_("Error running JavaScript: %s"), call.output);
        else if (result)
            *result = call.output;
        return call.succeeded;
    }
    void RunScriptLater(const wxString& script) override
    {
        // Straight to the engine without an answer: the toolkit's form answers through the
        // view, which may be gone by then.
        if (WebKitWebView* view = Engine())
            webkit_web_view_evaluate_javascript(view, script.utf8_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
    }
    void AllowFileAccess() override
    {
        if (WebKitWebView* view = Engine()) {
            WebKitSettings* settings = webkit_web_view_get_settings(view);
            webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
        }
    }
    bool CanGoBack() const override { return m_web && m_web->CanGoBack() && !BackIsStartPage(); }
    bool CanGoForward() const override { return m_web && m_web->CanGoForward(); }
    void GoBack() override
    {
        if (CanGoBack())
            m_web->GoBack();
    }
    void GoForward() override
    {
        if (m_web)
            m_web->GoForward();
    }
    void Reload() override
    {
        if (m_web)
            m_web->Reload();
    }
    void Stop() override
    {
        if (m_web)
            m_web->Stop();
    }
    bool IsBusy() const override { return m_web && m_web->IsBusy(); }
    float GetZoomFactor() const override { return m_web ? m_web->GetZoomFactor() : 1.0f; }
    void SetZoomFactor(float zoom) override
    {
        if (m_web)
            m_web->SetZoomFactor(zoom);
    }
    bool UseLayoutZoom() override
    {
        if (!m_web || !m_web->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT))
            return false;
        m_web->SetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT);
        return true;
    }
    void EnableContextMenu(bool enable) override
    {
        if (m_web)
            m_web->EnableContextMenu(enable);
    }
    bool AddUserScript(const wxString& script) override
    {
        return m_web && m_web->AddUserScript(script, wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    }
    bool AddScriptMessageHandler(const wxString& name) override
    {
        return m_web && m_web->AddScriptMessageHandler(name);
    }
    void SilenceScriptDialogs() override
    {
        if (WebKitWebView* view = Engine())
            g_signal_connect(view, "script-dialog", G_CALLBACK(&SilenceScriptDialog), nullptr);
    }
    bool Snapshot(SnapshotDone done) override
    {
        WebKitWebView* view = Engine();
        if (!view)
            return false;
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     &OnSnapshotReady, new SnapshotDone(std::move(done)));
        return true;
    }
    bool WatchProgress(ProgressChanged changed) override
    {
        WebKitWebView* view = Engine();
        if (!view)
            return false;
        // The connection keeps its own copy; it goes with the engine's view.
        g_signal_connect_data(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress),
                              new ProgressChanged(std::move(changed)), FreeProgress, GConnectFlags(0));
        return true;
    }

private:
    // Whether going back would reach the blank page of a view started ahead.
    bool BackIsStartPage() const
    {
        WebKitWebView* view = m_startedAhead ? Engine() : nullptr;
        if (!view)
            return false;
        // Only the blank page behind: going back would show it.
        GList* back = webkit_back_forward_list_get_back_list(webkit_web_view_get_back_forward_list(view));
        const bool onlyStartPage = back && !back->next && IsStartPage(static_cast<WebKitBackForwardListItem*>(back->data));
        g_list_free(back);
        return onlyStartPage;
    }

    WebKitWebView* Engine() const
    {
        auto* view = m_web ? static_cast<WebKitWebView*>(m_web->GetNativeBackend()) : nullptr;
        return view && WEBKIT_IS_WEB_VIEW(view) ? view : nullptr;
    }

    // A script run by RunScript, waiting for its answer.
    struct ScriptCall {
        bool done = false;
        bool succeeded = false;
        wxString output;
    };

    wxWeakRef<wxWebView> m_web;
    webview::IHost* m_host;
    bool m_startedAhead;
    std::vector<ScriptCall*> m_calls; // the scripts waited for, innermost last
};

class Factory final : public webview::IFactory {
public:
    int InterfaceVersion() const override { return webview::kInterfaceVersion; }
    bool IsAvailable() override { return wxWebView::IsBackendAvailable(wxWebViewBackendDefault); }
    webview::IView* Create(wxWindow* parent, const wxString& address, webview::IHost* host) override
    {
        if (!parent || !host || !IsAvailable())
            return nullptr;
        if (wxWebView* web = TakePrepared(parent)) {
            auto* view = new View(web, host, true);
            web->LoadURL(address);
            return view;
        }
        wxWebView* web = wxWebView::New(parent, wxID_ANY, address);
        return web ? new View(web, host) : nullptr;
    }

    void Prepare(wxWindow* keeper) override
    {
        if (m_prepared || !keeper || !IsAvailable())
            return;
        // Opening a page is what starts the engine's page process: most of the time a
        // new view takes before it shows anything.
        m_preparedReady = false;
        wxWebView* web = wxWebView::New(keeper, wxID_ANY, "about:blank", wxDefaultPosition, wxSize(1, 1));
        if (!web)
            return;
        web->Hide();
        // Its blank page's notices are nobody's business.
        web->SetExtraStyle(web->GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
        web->Bind(wxEVT_WEBVIEW_LOADED, [this, web](wxWebViewEvent& event) {
            if (m_prepared.get() == web)
                m_preparedReady = true;
            event.Skip();
        });
        m_prepared = web;
    }

    void DropPrepared() override
    {
        if (m_prepared)
            delete m_prepared.get();
        m_prepared = nullptr;
    }

private:
    // The view started ahead, moved under parent, once its blank page is in: a notice of
    // that page arriving later would reach the new user. Waiting for it never takes longer
    // than a new view's start; one that does not come up in time is given up.
    wxWebView* TakePrepared(wxWindow* parent)
    {
        if (!m_prepared)
            return nullptr;
        constexpr gint64 kMostWaitMicroseconds = 15 * G_USEC_PER_SEC;
        const gint64 end = g_get_monotonic_time() + kMostWaitMicroseconds;
        while (m_prepared && !m_preparedReady && g_get_monotonic_time() < end)
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(1000);
        wxWebView* web = m_prepared;
        m_prepared = nullptr;
        if (!web || !m_preparedReady) {
            delete web;
            return nullptr;
        }
        web->SetExtraStyle(web->GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
        web->Reparent(parent);
        web->Show();
        return web;
    }

    wxWeakRef<wxWebView> m_prepared;
    bool m_preparedReady = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) webview::IFactory* CantivoWebViewFactory()
{
    static Factory factory;
    return &factory;
}
