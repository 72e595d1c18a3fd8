/*
 * Forwards a browser's progress through a state shared with the callback, which can therefore
 * outlive this object. Clearing the state's function silences the old callback, on destruction and
 * when Watch is called again.
 */
#include "platform/gui/WebLoadProgress.h"

#include "platform/gui/WebView.h"

struct CWebLoadProgress::State {
    Changed changed;
};

CWebLoadProgress::~CWebLoadProgress()
{
    if (m_state)
        m_state->changed = nullptr;
}

bool CWebLoadProgress::Watch(CWebView* browser, Changed changed)
{
    if (!browser || !browser->HasEngine())
        return false;
    if (m_state)
        m_state->changed = nullptr;
    m_state = std::make_shared<State>();
    m_state->changed = std::move(changed);
    std::shared_ptr<State> state = m_state;
    return browser->WatchProgress([state](int percent) {
        if (state->changed)
            state->changed(percent, 100);
    });
}
