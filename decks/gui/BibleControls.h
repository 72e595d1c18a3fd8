// The controls of the Bible engine: the version combo box with type-ahead, the passage
// picker (book, chapter, start verse, end verse in two columns drawn by us) and the
// excerpt list that draws the hits of a text search with their match underlined.
#pragma once

#include "controls/gui/TooltipControls.h"
#include "decks/BiblePassage.h"
#include "decks/BiblePickerSteps.h"
#include "decks/ExcerptSplit.h"

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include <vector>

class wxStaticText;
class CIconButton;

// Posted to the engine's host: run the passage combo box's text (the picker completed a
// passage, Enter, a type-ahead choice). The event object is the sender.
wxDECLARE_EVENT(EVT_BIBLE_RUN_QUERY, wxCommandEvent);
inline constexpr int ID_BIBLE_RUN_QUERY_MESSAGE = 0x52D;
// The picker completed a passage (int 1) or went back (int 0).
wxDECLARE_EVENT(EVT_BIBLE_PICKER_STEP, wxCommandEvent);
inline constexpr int ID_BIBLE_PICKER_STEP_MESSAGE = 0x8BC0;

class CBibleVersionComboBox : public CTooltipComboBox {
public:
    CBibleVersionComboBox(wxWindow* parent, wxWindowID id);
    // The available versions by name, or "(none)".
    void FillComboBox();
    // Names of the entries, for the type-ahead.
    std::vector<wxString> GetNames() const;
    // A letter, digit or blank was typed (tests call it directly).
    void TypeAhead(wxUniChar ch);

private:
    void OnKeyDown(wxKeyEvent& event);
    wxTimer m_timer;
    wxString m_typed;
};

class CBibleBookList;

// The two-column list of the picker.
class CPickerGrid : public wxScrolledCanvas {
public:
    CPickerGrid(wxWindow* parent, wxWindowID id);
    void SetRows(const std::vector<CPickerRow>& rows, bool keepSelection);
    const std::vector<CPickerRow>& GetRows() const { return m_rows; }
    int GetSelection() const { return m_selection; }
    void SetSelection(int index);
    // The cell rectangle of a row (client coordinates, scrolled).
    wxRect GetRowRect(int index) const;
    int HitTest(const wxPoint& point) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    int RowHeight() const;
    int LeftWidth() const;
    void UpdateVirtualSize();
    void Activate();

    std::vector<CPickerRow> m_rows;
    int m_selection = -1;
};

class CBiblePicker : public wxPanel {
public:
    // owner: the window told of completed passages; combo: the passage combo box it writes.
    CBiblePicker(wxWindow* parent, CBibleBookList& books, wxComboCtrl* combo, wxWindow* owner);
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // Back to the first step with the books of the book list.
    void ResetToBooks();
    void ClickRow(int index);
    void OnBack();
    CBiblePickerSteps& Steps() { return m_steps; }
    CPickerGrid* GetGrid() const { return m_grid; }
    CIconButton* GetBackButton() const { return m_back; }

private:
    void FillBooks();
    void Notify(bool completed);

    CBibleBookList& m_books;
    wxComboCtrl* m_combo;
    wxWindow* m_owner;
    CBiblePickerSteps m_steps;
    CPickerGrid* m_grid = nullptr;
    wxStaticText* m_prompt = nullptr;
    CIconButton* m_back = nullptr;
};

// A hit and how it is drawn.
struct CExcerptRow {
    CExcerpt hit;
    CExcerptPieces pieces;
};

class CExcerptListCtrl : public wxVListBox {
public:
    // deckLook: the quick Bible deck's rows (a Bible picture at the left).
    CExcerptListCtrl(wxWindow* parent, wxWindowID id, bool multiple, bool deckLook);

    // Runs the search over the book list with the list's scope; the count message out.
    unsigned Search(CBibleBookList& books, const wxString& text, wxString& message);
    // One row per hit; the count message.
    wxString Refill();
    void RemoveAll();

    int scope = 0;
    int firstBook = 0, lastBook = 0;
    const std::vector<CExcerptRow>& GetHits() const { return m_hits; }
    std::vector<int> GetSelectedRows() const;
    const wxString& GetSearchText() const { return m_searchText; }
    // The pieces as last drawn (measured once per hit).
    const CExcerptPieces& PiecesOf(int row) const { return m_hits[static_cast<size_t>(row)].pieces; }
    bool IsDeckLook() const { return m_deckLook; }

    static const wxColour kLabel, kMatch, kHighlight;

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void InitFonts() const;

    mutable std::vector<CExcerptRow> m_hits;
    wxString m_searchText;
    bool m_deckLook;
    mutable bool m_fontsMade = false;
    mutable wxFont m_normal, m_label, m_match;
};

// The 18 x 15 picture of a Bible drawn at the left of the deck's hit rows and on its
// title bar.
const wxBitmap& BiblePicture();
