// Passage page tiles: a caption button with the page's label, a number button, a fire
// button and the page text, stacked in a vertically scrolling strip. The buttons are
// drawn by us, since the toolkit's buttons take no face colours.
#pragma once

#include "decks/PageTileLooks.h"

#include <wx/control.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <vector>

class wxTextCtrl;

// A tile asks its deck to preview (caption or number button) or fire its page; the
// event's int is the tile's page index (from 0).
wxDECLARE_EVENT(EVT_PREVIEW_PAGE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FIRE_PAGE, wxCommandEvent);
inline constexpr int ID_PREVIEW_PAGE_MESSAGE = 0x8BC5;
inline constexpr int ID_FIRE_PAGE_MESSAGE = 0x8BC6;

class CFaceButton : public wxControl {
public:
    enum class Content { Text, LeftText, Play };
    CFaceButton(wxWindow* parent, wxWindowID id, const wxString& label, Content content);
    void SetFace(const wxColour& face, const wxColour& text);
    wxColour GetFace() const { return m_face; }
    wxColour GetTextColour() const { return m_text; }
    void SetLabel(const wxString& label) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    Content m_content;
    wxColour m_face, m_text;
    bool m_pressed = false;
};

class CPageOf : public wxPanel {
public:
    // owner: told of the clicks (none: the clicks are the subclass's own).
    CPageOf(wxWindow* parent, wxWindow* owner);
    void SetPage(const wxString& caption, int index);
    void SetPageText(const wxString& text);
    void SetLook(const CTileLook& look);
    // Looks by number: 1 marked (yellow) or current (black, the later of the two), 2
    // current and selected (blue), any other the normal look, which clears both flags.
    void SetHighlight(int look);
    void SetMarked(bool marked) { m_marked = marked; }
    void SetCurrent(bool current) { m_current = current; }
    bool IsMarked() const { return m_marked; }
    bool IsCurrent() const { return m_current; }
    int GetPageIndex() const { return m_index; }
    wxColour GetNormalColour() const { return m_normal; }
    CFaceButton* GetCaptionButton() const { return m_caption; }
    CFaceButton* GetNumberButton() const { return m_number; }
    CFaceButton* GetFireButton() const { return m_fire; }
    wxTextCtrl* GetTextEdit() const { return m_text; }
    void Send(wxEventType type);

protected:
    // The buttons' clicks: the caption and number buttons ask the owner for a preview of
    // the page, the fire button for a fire.
    virtual void OnCaptionClicked() { Send(EVT_PREVIEW_PAGE); }
    virtual void OnNumberClicked() { Send(EVT_PREVIEW_PAGE); }
    virtual void OnFireClicked() { Send(EVT_FIRE_PAGE); }

private:
    wxWindow* m_owner;
    bool m_marked = false;
    bool m_current = false;
    CFaceButton* m_caption;
    CFaceButton* m_number;
    CFaceButton* m_fire;
    wxTextCtrl* m_text;
    wxColour m_normal;
    int m_index = 0;
};

class CBiblePages : public wxScrolledWindow {
public:
    // owner: the deck told of the tiles' clicks.
    CBiblePages(wxWindow* parent, wxWindow* owner, int count);
    void AddPage(const wxString& caption, const wxString& text, int slideIndex);
    void Clear();
    bool IsPageValid(int index) const;
    void SetLivePage(int index, bool alsoPreview);
    void SetPreviewPage(int index);
    void ClickPage(int index);
    void ScrollToEnd();
    void NudgeScroll();
    int GetCount() const { return m_count; }
    int GetAdded() const { return static_cast<int>(m_tiles.size()); }
    CPageOf* GetTile(int index) const;
    const CPageMarks& Marks() const { return m_marks; }
    int TileHeight() const;

private:
    void Redraw(const std::vector<int>& tiles);
    void OnSize(wxSizeEvent& event);

    wxWindow* m_owner;
    int m_count;
    std::vector<CPageOf*> m_tiles;
    CPageMarks m_marks;
};
