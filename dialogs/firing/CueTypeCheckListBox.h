// The element deck's list of cue kinds: a check box, the kind's icon and its name per
// entry, all drawn here. A disabled entry (or a disabled list) shows its grey icon and
// grey text.
#pragma once

#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include <vector>

// The icon of an id from the program's built-in icons; an invalid bitmap when unknown.
wxBitmap LoadAppIcon(int id);
// The icon of a check-list entry (its grey form when disabled).
wxBitmap GetCueKindIcon(int index, bool disabled);

class CCueTypeCheckListBox : public wxVListBox {
public:
    CCueTypeCheckListBox(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);

    // Appends an entry for the cue kind (0..17); returns its index.
    int AddKind(int kind);
    int GetKind(int entry) const { return m_entries[entry].kind; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    bool IsChecked(int entry) const { return m_entries[entry].checked; }
    void Check(int entry, bool check = true);
    bool IsEntryEnabled(int entry) const { return m_entries[entry].enabled; }
    void EnableEntry(int entry, bool enable = true);
    // The entry is drawn disabled: the entry or the whole list is disabled.
    bool IsEntryDisabled(int entry) const { return !IsEnabled() || !m_entries[entry].enabled; }
    // Where the icon and the name of an entry start, from the entry's left edge.
    static int IconOffset();
    static int TextOffset();

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void Toggle(int entry);

    struct Entry {
        int kind = 0;
        bool checked = false;
        bool enabled = true;
    };
    std::vector<Entry> m_entries;
};
