// A free-floating tip window that a tool-bar button shows next to itself while it is
// hovered, after a short delay: a borderless popup that takes no focus.
#pragma once

#include "controls/gui/ThreadTimer.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxWindow;
class CFloatingTipWindow;

class CFloatingToolTip {
public:
    CFloatingToolTip();
    virtual ~CFloatingToolTip();
    CFloatingToolTip(const CFloatingToolTip&) = delete;
    CFloatingToolTip& operator=(const CFloatingToolTip&) = delete;

    // Once: makes the tip window (nothing when it exists).
    void Create(int ownerId, bool balloon, wxWindow* parent = nullptr);
    // Measures the widest line ended by a line feed the first time, then keeps the text.
    void SetText(const wxString& text);
    // Nothing without a window or with an empty text. With steps 0 shows at once, else
    // after steps times 10 ms.
    void Show(int x, int y, int steps);
    // Cancels a pending show and hides the tip.
    void Hide();
    // Cancels a pending show and destroys the window; a pending show never runs after it.
    void Destroy();

    bool IsCreated() const { return m_wnd != nullptr; }
    bool IsShowPending() const { return m_timer.IsRunning(); }
    bool IsTipShown() const;
    int GetMaxTipWidth() const { return m_width; }
    int GetOwnerId() const { return m_ownerId; }
    bool IsBalloon() const { return m_balloon; }
    wxWindow* GetTipWindow() const;
    wxString GetText() const { return m_text; }

    // The width the tip is limited to: the widest line that ends with a line feed
    // (carriage returns dropped, tabs expanded); 0 when the text has no line feed.
    static int MeasureTipWidth(const wxString& text, wxWindow* window);

private:
    void ShowNow(int x, int y);
    static void OnDelayedShow(void* owner, intptr_t argument);

    wxString m_text;
    int m_x = 0;
    int m_y = 0;
    bool m_balloon = false;
    int m_width = 0;
    CFloatingTipWindow* m_wnd = nullptr;
    int m_ownerId = 0;
    CThreadTimer m_timer;
    // Cleared by the destructor: the tip window, which its parent may destroy first,
    // tells a living tooltip only.
    std::shared_ptr<CFloatingToolTip*> m_self = std::make_shared<CFloatingToolTip*>(this);
};
