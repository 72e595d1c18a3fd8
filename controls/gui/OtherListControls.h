// Small list and combo controls with one behaviour each:
// - CSeparatorComboBox: separator lines below chosen entries of the drop-down list;
// - CSortedListCtrl: sorts by a click on a column header, with the header's own sort
//   arrow (pointing up for the reverse order); every sort turns the direction;
// - CFilePathComboBox and CStoringCombo: a path history kept in the profile;
// - CTabCheckListBox: a check list of numbered slides with a picture each, drawn by us;
// - CStaticLink: a text that opens its target (a web address, file or folder);
// - CSmartWindowPainter: suspends a window's redrawing for a bulk change.
#pragma once

#include "controls/ControlRules.h"
#include "controls/gui/DragDropControls.h"
#include "controls/gui/DropButtonCombo.h"

#include <wx/bitmap.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>
#include <wx/vlbox.h>

#include <vector>

class IProfileValues;

class CSeparatorComboBox : public CDropButtonComboBox {
public:
    CSeparatorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxCB_READONLY);
    void AddSeparator(int index) { m_marks.push_back(index); }
    void ClearSeparators() { m_marks.clear(); }
    const std::vector<int>& GetSeparators() const { return m_marks; }
    int GetMargin() const { return m_margin; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;

private:
    std::vector<int> m_marks;
    int m_margin = 2;
};

// The list holds its rows itself (a virtual report list): a sort then moves whole rows,
// where the toolkit's own sort copies both rows' first item for every comparison. The
// item members below hide the toolkit's same-named ones and work on those rows, so call
// them through a CSortedListCtrl, never through a wxListCtrl pointer (the toolkit's
// GetItemData, for one, knows no data of a virtual row). Selection and focus stay the
// toolkit's: SetItemState, GetNextItem and GetSelectedItemCount work as in any list.
class CSortedListCtrl : public wxListCtrl {
public:
    CSortedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    // Keeps the compare function and adds grid lines; call once after the columns exist.
    void Initialize(wxListCtrlCompare compare);
    // Sorts the rows with the compare function as the toolkit's SortItems does (same
    // order, ties included) and clears the selection and the focus as it does.
    void SortColumn(int column);
    const SortState& GetSortState() const { return m_sort; }
    // Shows the arrow (up for the reverse order) and returns the previous sort column.
    int SetSortArrow(int column, bool reverse);

    // Rows: an index past the end appends; returns the new row's index (-1 for a negative
    // one). The selection and focus of later rows move down with them (with the events of
    // the moves, which the toolkit's own list does not send).
    long InsertItem(long index, const wxString& label);
    bool SetItem(long index, int column, const wxString& label);
    bool SetItemData(long item, long data) { return SetItemPtrData(item, static_cast<wxUIntPtr>(data)); }
    bool SetItemPtrData(long item, wxUIntPtr data);
    wxUIntPtr GetItemData(long item) const;
    wxString GetItemText(long item, int column = 0) const;
    // The first row from start on (from the top for -1) whose data is the given one; -1
    // when none.
    long FindItem(long start, wxUIntPtr data) const;
    bool DeleteItem(long item);
    bool DeleteAllItems();

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    struct Row {
        std::vector<wxString> texts;
        wxUIntPtr data = 0;
    };
    bool IsRow(long item) const { return item >= 0 && item < static_cast<long>(m_rows.size()); }
    void OnColumnClick(wxListEvent& event);
    wxListCtrlCompare m_compare = nullptr;
    SortState m_sort;
    std::vector<Row> m_rows;
};

class CFilePathComboBox : public CDragDropComboBox {
public:
    CFilePathComboBox(wxWindow* parent, wxWindowID id, unsigned flags, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxCB_READONLY)
        : CDragDropComboBox(parent, id, flags, -1, pos, size, style)
    {
    }
};

class CStoringCombo : public CFilePathComboBox {
public:
    CStoringCombo(wxWindow* parent, wxWindowID id, const wxString& entryPrefix, const wxString& section,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCB_READONLY);
    // Write and read the history in the profile (the application's when none is given).
    virtual void SaveHistory(IProfileValues* profile = nullptr);
    virtual void LoadHistory(IProfileValues* profile = nullptr);
    // "text<TAB>path" (or a path alone) appended at the end; returns its index.
    int AddHistoryEntry(const wxString& entry);
    wxString GetFullPath(int index) const;

private:
    wxString m_prefix;
    wxString m_section;
};

// The file deck's folder history ("FastFolder List" in "Folder").
CStoringCombo* CreateFastFolderCombo(wxWindow* parent, wxWindowID id);

class CTabCheckListBox : public wxVListBox {
public:
    CTabCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);
    // Adds a slide with its picture; returns its index.
    int AddSlide(const wxBitmap& picture);
    void DeleteSlide(int index);
    void ClearSlides();
    bool IsChecked(int index) const;
    void Check(int index, bool check = true);
    int GetSlideCount() const { return static_cast<int>(m_slides.size()); }
    // The slide's picture (not valid for a slide that has none).
    wxBitmap GetSlidePicture(int index) const
    {
        return index >= 0 && index < GetSlideCount() ? m_slides[size_t(index)].picture : wxBitmap();
    }
    static wxString SlideLabel(int index);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void Toggle(int index);
    struct Slide {
        wxBitmap picture;
        bool checked = false;
    };
    std::vector<Slide> m_slides;
};

class CStaticLink : public wxStaticText {
public:
    CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& link = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    void SetLink(const wxString& link) { m_link = link; }
    const wxString& GetLink() const { return m_link; }
    bool IsVisited() const { return m_visited; }
    // Opens the link as a click does; false (with a beep) when it cannot be opened.
    bool Open();

    static const wxColour UnvisitedColour;
    static const wxColour VisitedColour;

    // Tests replace the opening.
    using Opener = std::function<bool(const wxString&)>;
    static void SetOpener(Opener opener);

private:
    wxString m_link;
    bool m_visited = false;
};

class CSmartWindowPainter {
public:
    explicit CSmartWindowPainter(wxWindow* window);
    virtual ~CSmartWindowPainter();
    CSmartWindowPainter(const CSmartWindowPainter&) = delete;
    CSmartWindowPainter& operator=(const CSmartWindowPainter&) = delete;

private:
    wxWindow* m_window;
};
