#include "platform/gui/WebLoadProgress.h"

#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <cmath>

struct CWebLoadProgress::State {
    Changed changed;
};

namespace {

void OnProgress(WebKitWebView* view, GParamSpec*, gpointer data)
{
    const auto& state = *static_cast<std::shared_ptr<CWebLoadProgress::State>*>(data);
    if (state && state->changed)
        state->changed(static_cast<int>(std::lround(webkit_web_view_get_estimated_load_progress(view) * 100.0)), 100);
}

void FreeState(gpointer data, GClosure*)
{
    delete static_cast<std::shared_ptr<CWebLoadProgress::State>*>(data);
}

} // namespace

CWebLoadProgress::~CWebLoadProgress()
{
    if (m_state)
        m_state->changed = nullptr;
}

bool CWebLoadProgress::Watch(wxWebView* browser, Changed changed)
{
    if (!browser)
        return false;
    auto* view = static_cast<WebKitWebView*>(browser->GetNativeBackend());
    if (!view || !WEBKIT_IS_WEB_VIEW(view))
        return false;
    if (m_state)
        m_state->changed = nullptr;
    m_state = std::make_shared<State>();
    m_state->changed = std::move(changed);
    // The connection keeps its own reference; it goes with the engine's view.
    g_signal_connect_data(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress),
                          new std::shared_ptr<State>(m_state), FreeState, GConnectFlags(0));
    return true;
}
