// A drop-down of colour swatches under a tool or button: an optional checkable entry
// above the grid ("Automatic"), the colours as swatches by rows, and an entry below it
// ("More Colors..."). A menu cannot do it here: the desktop hides menu pictures and
// does not break a menu into columns, so a colour menu showed only its hex codes.
// The entry chosen reaches the owner as the menu command of its id, as a menu's would.
#pragma once

#include <wx/colour.h>
#include <wx/popupwin.h>

#include <vector>

class CColorGridPopup : public wxPopupTransientWindow {
public:
    struct Entry {
        int id = 0;   // 0: no such entry
        wxString text;
        bool checked = false;
    };
    struct Swatch {
        int id;
        wxColour colour;
        wxString tip;
    };
    CColorGridPopup(wxWindow* owner, const Entry& top, const std::vector<Swatch>& swatches, int columns,
                    const Entry& bottom);

    // Shows it with its top left corner at the point of the owner's client area.
    void PopupAt(const wxPoint& clientPoint);
    // The window of an entry or swatch, null for an unknown id.
    wxWindow* GetEntryWindow(int id) const;
    // As a click on the entry or swatch: closes and sends the command.
    void Choose(int id);

private:
    // Gone once closed: each drop-down is made afresh.
    void OnDismiss() override;

    wxWindow* m_owner;
    std::vector<wxWindow*> m_entries;
};
