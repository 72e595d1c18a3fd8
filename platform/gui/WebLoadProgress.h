// The load progress of a browser page as the engine estimates it, reported on the
// user-interface thread while the page loads.
#pragma once

#include <functional>
#include <memory>

class CWebView;

class CWebLoadProgress {
public:
    // progress of maximum (0 to 100 of 100).
    using Changed = std::function<void(int progress, int maximum)>;

    CWebLoadProgress() = default;
    // Reports stop when this object goes, even while the browser stays.
    ~CWebLoadProgress();
    CWebLoadProgress(const CWebLoadProgress&) = delete;
    CWebLoadProgress& operator=(const CWebLoadProgress&) = delete;

    // False when the browser has no engine to ask.
    bool Watch(CWebView* browser, Changed changed);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
