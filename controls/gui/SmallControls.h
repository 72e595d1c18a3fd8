// Small controls shared by dialogs and panes: a blinking tool-bar button, a two-state
// picture button, a list with colour cells, a static with its own colours, the slide
// content list of the song and cue editors, a list without scroll bars, a one-message
// window in a large bold face, an image list from icons and a status bar that can take a
// text without painting at once.
#pragma once

#include "base/gui/ContextMenuControls.h"
#include "controls/ContentList.h"

#include <wx/control.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/treebase.h>

#include <functional>
#include <vector>

class wxAuiToolBar;

// A tool of a tool bar that blinks (the cue deck's preview-link button).
class CBlinkingButton {
public:
    CBlinkingButton(wxAuiToolBar* bar, int toolId) : m_bar(bar), m_toolId(toolId) {}
    void ToggleBlinkPhase();
    void StopBlinking();
    bool GetBlinkPhase() const { return m_phase; }

private:
    void Show();
    wxAuiToolBar* m_bar;
    int m_toolId;
    bool m_phase = false;
};

// A picture button: picture 617 while its state is set, 618 while clear, 287 while
// disabled (pictures from the command icon provider), drawn centred at 16 x 16.
class CColorButton : public wxControl {
public:
    CColorButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    void SetState(bool on) { m_state = on; Refresh(); }
    bool GetState() const { return m_state; }
    void SetButtonEnabled(bool on) { m_enabledFlag = on; Refresh(); }
    // The picture id drawn now.
    unsigned PictureId() const;

    bool IsPressed() const { return m_pressed; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    bool m_state = true;
    bool m_enabledFlag = true;
    bool m_pressed = false;
};

// Rows with a colour shown as the background of column 1.
class CColorListCtrl : public wxListCtrl {
public:
    CColorListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    long InsertColorItem(long index, const wxString& text, const wxColour& colour);
    wxColour GetRowColour(long row) const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

private:
    struct Row {
        wxString text;
        wxColour colour;
    };
    std::vector<Row> m_rows;
    mutable wxItemAttr m_attr;
};

class CColorStatic : public wxStaticText {
public:
    CColorStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    void SetTextColor(const wxColour& colour);
    // The width of its text in its own font; height and position stay.
    void SizeToText();
};

// The play-order tree that takes the content list's drops (the song and cue editors').
class IPlayOrderTree {
public:
    virtual ~IPlayOrderTree() = default;
    virtual bool HasSong() const = 0;
    virtual wxRect GetTreeScreenRect() const = 0;
    virtual wxPoint TreeScreenToClient(const wxPoint& point) const = 0;
    virtual wxTreeItemId HitTestItem(const wxPoint& client) const = 0;
    virtual wxTreeItemId GetFirstRoot() const = 0;
    virtual wxTreeItemId GetParentItem(const wxTreeItemId& item) const = 0;
    virtual bool IsItemExpanded(const wxTreeItemId& item) const = 0;
    virtual wxTreeItemId GetPrevVisibleItem(const wxTreeItemId& item) const = 0;
    virtual wxTreeItemId GetLastVisibleItem() const = 0;
    virtual void ScrollToFirstVisible(const wxTreeItemId& item) = 0;
    virtual void EnsureItemVisible(const wxTreeItemId& item) = 0;
    // The tree's own refusal of a drop on the item.
    virtual bool RefusesDrop(const wxTreeItemId& item, int mode) = 0;
    virtual void SetInsertMarkAfter(const wxTreeItemId& item) = 0;
    virtual void RemoveInsertMark() = 0;
    virtual int GetItemPosition(const wxTreeItemId& item) const = 0;
    virtual void SetDropPosition(int position) = 0;
};

// The list asks its parent to insert the dragged reference at the recorded position.
wxDECLARE_EVENT(EVT_CONTENT_DROPPED, wxCommandEvent);

enum : int { DRAG_NODROP = 1, DRAG_COPY = 2 };

class CContentListBox : public CContextMenuListBox {
public:
    CContentListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    void SetTree(IPlayOrderTree* tree) { m_tree = tree; }
    // Fills the names of the song's references and returns the current entry (see
    // FindContentEntryIndex); an edit gets that entry's text.
    int FillEntries(const std::vector<SlideReference>& references, wxTextCtrl* edit, wxUniChar currentType,
                    int currentNumber, bool matchFirst);
    // The drag over the tree (a screen point): DRAG_NODROP or DRAG_COPY.
    int Dragging(const wxPoint& screenPoint);
    void Dropped(int sourceIndex, const wxPoint& screenPoint);
    wxString GetEntryTip(int index) const;
    // Whether the tips show the slides' full texts (the "ShowContentPageTooltip" option).
    static void SetShowFullTextTips(bool on);
    static bool GetShowFullTextTips();

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    IPlayOrderTree* m_tree = nullptr;
    std::vector<SlideReference> m_references;
    int m_dragIndex = -1;
    bool m_dragging = false;
    wxPoint m_downAt;
};

// A report list that can hide its scroll bars: mode 2 remembers which (0 horizontal,
// 1 vertical, 3 both); mode 1 grows the window by the bars' sizes and clips them away.
class CListCtrlHiddenSB : public wxListCtrl {
public:
    CListCtrlHiddenSB(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    void HideScrollBars(int mode, int bars = 3);
    int GetHiddenBars() const { return m_bars; }

private:
    void ApplyHiddenBars();
    bool m_pending = false;
    int m_bars = 3;
};

// One message in a large bold face of wide character coverage, on the button face.
class CMessageWnd : public wxControl {
public:
    CMessageWnd(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    // The face chosen: the first installed of a list of faces with wide coverage.
    static wxString MessageFaceName();

private:
    void OnPaint(wxPaintEvent& event);
};

class CCVImageList : public wxImageList {
public:
    // A list of size x size pictures of the icon ids; false only when it cannot be made.
    bool CreateFromIcons(int size, const unsigned* iconIds, int count);
};

// A status bar that can take a pane's text without painting it at once (a status bar
// paints every new text before it returns): the status progress sets its title at the
// start and end of every run and paints the bar itself a few times a second at most, so
// a script of thousands of cues, each a run of its own, is not held up painting the bar.
// Every other text is painted at once.
class CStatusBarPaintLater : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;
    // The pane's text, shown at the bar's next paint.
    void SetStatusTextUnpainted(const wxString& text, int pane);

protected:
    void DoUpdateStatusText(int pane) override;

private:
    bool m_later = false;
};
