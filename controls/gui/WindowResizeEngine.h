// The anchor layout on real windows: the engine's host finds a form's children by id or
// window and moves them with an immediate repaint.
#pragma once

#include "controls/ResizeEngine.h"

#include <wx/gdicmn.h>

#include <wx/scrolwin.h>

class wxWindow;
class wxSizeEvent;

class CWindowResizeHost : public IResizeHost {
public:
    explicit CWindowResizeHost(wxWindow* owner) : m_owner(owner) {}
    bool FindChild(const CResizeInfo& entry, ResizeRect& windowRect, ResizeRect& clientRect) override;
    void MoveChild(const CResizeInfo& entry, const ResizeRect& newRect, const ResizeRect& oldRect) override;
    void EndLayout() override;

private:
    wxWindow* ChildOf(const CResizeInfo& entry) const;
    wxWindow* m_owner;
    bool m_moved = false; // since the last layout's end
};

ResizeRect ToResizeRect(const wxRect& rect);
wxRect ToWxRect(const ResizeRect& rect);

// An engine bound to its owner window: the size kind of the owner's size events
// (restored, maximised, minimised) and its client size.
class CWindowResizeEngine : public CResizeEngine {
public:
    CWindowResizeEngine(unsigned templateId, wxWindow* owner);
    // The creation size from the owner's client size.
    void InitFromOwner();
    void AddWindow(wxWindow* window, uint16_t anchor, const wxRect& rect = wxRect());
    // Lays out for the owner's present client size and state.
    void LayOut();

private:
    wxWindow* m_window;
    CWindowResizeHost m_host;
};

// A docked form (the cue panes, viewer panes, deck panes): its children follow its size
// by their anchors. The form calls InitForm once its controls exist.
class CResizingFormView : public wxScrolledWindow {
public:
    CResizingFormView(unsigned templateId, wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    CWindowResizeEngine& GetResizeEngine() { return m_resize; }
    // Lays the form out once at its present size (sizers included) and starts the anchors.
    void InitForm();

protected:
    CWindowResizeEngine m_resize;

private:
    bool m_initialised = false;
};
