// The engine's own picture of the part of a page that a browser shows: taken by the engine
// (not read back from the screen, so nothing over the browser gets into it) and handed
// back on the user-interface thread.
#pragma once

#include <functional>
#include <memory>

class wxImage;
class CWebView;

class CWebSnapshot {
public:
    // Gets the picture; an image that is not IsOk() when the engine made none.
    using Done = std::function<void(const wxImage& picture)>;

    CWebSnapshot();
    // The requests in flight are forgotten: their Done is never called.
    ~CWebSnapshot();
    CWebSnapshot(const CWebSnapshot&) = delete;
    CWebSnapshot& operator=(const CWebSnapshot&) = delete;

    // Asks the browser's engine for a picture; false (and no call of done) when the
    // browser has none.
    bool Take(CWebView* browser, Done done);
    // Whether a request is still in flight.
    bool IsPending() const;
    // Forgets the requests in flight.
    void Cancel();

    // What the requests of one object share with the engine's answers.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
