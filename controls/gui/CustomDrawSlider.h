// A slider drawn by the program itself (the toolkit's GTK slider takes no drawing of
// ours): a channel with a sunken frame and a round thumb in a base colour, chequered
// while the thumb is pressed or under the pointer. It sends the toolkit's scroll events
// (thumb track while dragged, thumb release and a slider event at the end).
#pragma once

#include <wx/control.h>

class wxDC;

class CCustomDrawSliderCtrl : public wxControl {
public:
    enum class Orientation { Horizontal, Vertical };

    CCustomDrawSliderCtrl(wxWindow* parent, wxWindowID id, Orientation orientation,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetRange(int minimum, int maximum);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    // Moves the thumb (clamped to the range); no event is sent.
    void SetValue(int value);
    int GetValue() const { return m_value; }

    // The base colour; the highlight, dark, shadow and darkest colours follow it.
    void SetColor(const wxColour& colour);
    const wxColour& GetBaseColour() const { return m_base; }
    const wxColour& GetHighlightColour() const { return m_highlight; }
    const wxColour& GetDarkColour() const { return m_dark; }

    // The thumb and channel rectangles in client pixels.
    wxRect GetThumbRect() const;
    wxRect GetChannelRect() const;
    // The value a client point of the channel stands for.
    int ValueAtPoint(const wxPoint& point) const;

    bool AcceptsFocus() const override { return true; }
    // Draws the slider as its paint handler does, into any device context.
    void Draw(wxDC& dc) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKey(wxKeyEvent& event);
    void SendScroll(wxEventType type);
    int Length() const;

    Orientation m_orientation;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_dragging = false;
    bool m_hot = false;
    wxColour m_base;
    wxColour m_highlight;
    wxColour m_dark;
    wxColour m_shadow;
    wxColour m_darkest;
};

// A colour's luminance moved by n thousandths of the full range (positive: lighter).
wxColour ColorAdjustLuma(const wxColour& colour, int n);
