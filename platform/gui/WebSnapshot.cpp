/*
 * Counts snapshot requests in a state shared with their callbacks, so an answer that comes after
 * the object is gone finds the forgotten flag and stops.
 */
#include "platform/gui/WebSnapshot.h"

#include "platform/gui/WebView.h"

#include <wx/image.h>

struct CWebSnapshot::State {
    bool forgotten = false;
    int pending = 0;
};

CWebSnapshot::CWebSnapshot() : m_state(std::make_shared<State>()) {}

CWebSnapshot::~CWebSnapshot()
{
    m_state->forgotten = true;
}

bool CWebSnapshot::Take(CWebView* browser, Done done)
{
    if (!browser)
        return false;
    std::shared_ptr<State> state = m_state;
    ++state->pending;
    const bool asked = browser->Snapshot([state, done = std::move(done)](const wxImage& picture) {
        if (state->forgotten)
            return;
        --state->pending;
        if (done)
            done(picture);
    });
    if (!asked)
        --state->pending;
    return asked;
}

bool CWebSnapshot::IsPending() const
{
    return m_state->pending > 0;
}

void CWebSnapshot::Cancel()
{
    m_state->forgotten = true;
    // Old requests keep the flagged state, while new ones start from zero pending and are answered
    // normally.
    m_state = std::make_shared<State>();
}
