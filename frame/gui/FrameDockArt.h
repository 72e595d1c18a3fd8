// The main window's docking manager and the way it draws pane captions: a caption may
// carry a menu button (the pane's menu) and, for panes grouped as tabs, the group's tabs
// in place of its title. Clicks on them and right clicks on a caption go to the window.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>
#include <wx/aui/floatpane.h>

#include <functional>
#include <vector>

// What a caption shows besides the pane's title.
struct PaneCaptionLook {
    std::vector<wxString> tabs;   // the group's tab titles; empty for a pane on its own
    int selected = -1;            // the tab of the pane shown
    bool menuButton = false;
};

class CFrameDockArt : public wxAuiDefaultDockArt {
public:
    using LookSource = std::function<PaneCaptionLook(const wxAuiPaneInfo& pane)>;
    explicit CFrameDockArt(LookSource source) : m_source(std::move(source)) {}

    wxAuiDockArt* Clone() override { return new CFrameDockArt(*this); }
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;

    PaneCaptionLook GetLook(const wxAuiPaneInfo& pane) const { return m_source ? m_source(pane) : PaneCaptionLook(); }
    // The menu button of a pane's caption of that rectangle, at its right end before the
    // manager's buttons; empty without one.
    wxRect GetMenuButtonRect(const wxRect& caption, const wxAuiPaneInfo& pane, const PaneCaptionLook& look) const;
    // The stretch of the caption the tabs share.
    wxRect GetTabsRect(const wxRect& caption, const wxAuiPaneInfo& pane, const PaneCaptionLook& look) const;
    // The manager's buttons at the caption's right end (close, maximise, ...).
    int GetPaneButtonsWidth(const wxAuiPaneInfo& pane) const;
    // The caption last drawn by this art (one art draws one floating pane's caption).
    wxRect GetLastCaptionRect() const { return m_lastCaption; }

    enum class CaptionPart { None, Title, Tab, MenuButton };
    // What lies at a point of a caption of that rectangle: its title, one of its tabs
    // (its index in `tab`) or its menu button.
    CaptionPart HitCaptionPart(const wxRect& caption, const wxAuiPaneInfo& pane, const wxPoint& point, int* tab) const;

private:
    LookSource m_source;
    wxRect m_lastCaption;
};

class CFrameDockManager;

// The frame of a floating pane. The pane keeps a caption of ours inside it (its title and
// the menu button) that acts as a docked pane's does; the window
// manager's title bar stays, and a drag on our caption moves the pane as the docking
// manager's own drag. The toolkit lays the pane out without a caption and without
// telling: the caption is put back once the pane is in.
class CFloatingPaneFrame : public wxAuiFloatingFrame {
public:
    CFloatingPaneFrame(wxWindow* parent, CFrameDockManager* owner, const wxAuiPaneInfo& pane);

    // The pane's caption as last laid out (client coordinates); empty before that.
    wxRect GetCaptionRect();
    CFrameDockArt* Art() const;
    // The caption takes the pane's current look (title, tabs, menu button).
    void RefreshCaption();

private:
    void ShowOwnCaption();
    wxAuiPaneInfo* OwnerPane();
    void OnLeftDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMoveFrame(wxMoveEvent& event);

    CFrameDockManager* m_owner;
    wxString m_name;
};

class CFrameDockManager : public wxAuiManager {
public:
    CFrameDockManager();

    using CaptionPart = CFrameDockArt::CaptionPart;
    // What lies under a point of the managed window (client coordinates): a docked pane's
    // caption, one of its tabs (its index in `tab`) or its menu button.
    CaptionPart HitCaption(const wxPoint& point, wxAuiPaneInfo** pane, int* tab);
    // The caption rectangle of a docked pane as last laid out; empty when it has none.
    wxRect GetCaptionRect(const wxAuiPaneInfo& pane);

    // A tab clicked (the pane shown and the tab's index); the pane's menu asked for by its
    // menu button or a right click on its caption (the tab's index or -1, screen point).
    std::function<void(wxAuiPaneInfo& pane, int tab)> onTabClicked;
    std::function<void(wxAuiPaneInfo& pane, int tab, const wxPoint& screen)> onPaneMenu;
    // A dragged pane over another docked pane's caption: whether it may become a tab of
    // that pane's group, and its drop there (by the two panes' names, once the drag is
    // done with).
    std::function<bool(const wxAuiPaneInfo& pane, const wxAuiPaneInfo& target)> canDropOnCaption;
    std::function<void(const wxString& pane, const wxString& target)> onDroppedOnCaption;
    // A floating pane moved by the user's drag (of the window manager's title bar or of
    // our caption), by the pane's name.
    std::function<void(const wxString& pane)> onFloatingPaneDragged;

    // The dragged pane at a point of the managed window (client coordinates): over a
    // caption that takes it, the pane it would join; `dropped` hands it over.
    wxAuiPaneInfo* DropOnCaption(const wxAuiPaneInfo& pane, const wxPoint& point, bool dropped);

    // Pixels (at 96 dpi) of a caption beside a bar between panes that still take the bar.
    static constexpr int kSashGrip = 6;
    // A press on a docked pane's caption within that reach of a bar is moved onto the bar,
    // which the manager then drags; false when no bar is that near.
    bool TakeNearbySash(wxMouseEvent& event);

    // A floating pane's frame carries our caption.
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;

    // The main window's rule for docking a dragged pane: it docks only right above or
    // below a pane docked at a side of the window, in that pane's column (its row, for a
    // pane docked at the top or the bottom); the window's edges, a new column beside a
    // pane and the script view refuse it, and the pane stays floating. `under` is the
    // docked pane under the point and `area` its window's rectangle (where the manager
    // tells an insertion of a new column from one into the pane's own).
    static bool MayDockAt(const wxAuiPaneInfo& newPos, const wxAuiPaneInfo& under, const wxRect& area,
                          const wxPoint& point);
    // The rule at a point of the managed window (client coordinates) for the pane.
    bool MayDockAt(const wxAuiPaneInfo& pane, const wxAuiPaneInfo& newPos, const wxPoint& point);

protected:
    // wxAUI has no tabs of docked panes: a drop on a caption joins its group rather than
    // docking beside it, and the hint covers the pane it joins. Any other dock follows
    // the docking rule (MayDockAt).
    bool ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos) override;
    void HideHint() override;

private:
    CFrameDockArt* Art() const;
    void OnLeftDownCaption(wxMouseEvent& event);
    void OnRightUpCaption(wxMouseEvent& event);
    // The pane whose caption a drag is over, while the button is held.
    wxString m_captionHint;
};
