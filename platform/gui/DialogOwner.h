// Where a dialog opens: centred over the window it belongs to. Its parent may be a window
// that is not on the screen (a hidden keeper, the application's top window before the
// main window shows): centring on that put dialogs in the screen's corner. The owner is
// then the main window, and without one on the screen, the screen itself.
//
// Every dialog class of the program derives from COwnerPlaced<its toolkit base>, so the
// rule is kept in one place: a dialog nobody placed before it shows opens over its owner,
// and CentreOnParent centres it over that owner too.
#pragma once

#include <wx/defs.h>
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

// The main window, which owns the dialogs whose parent is not on the screen; null before
// it exists and after it is gone.
void SetDialogMainWindow(wxWindow* window);
wxWindow* GetDialogMainWindow();

// The shown, not minimised top-level window the dialog belongs to: its parent's, else the
// main window; null when neither is on the screen.
wxWindow* VisibleDialogOwner(const wxWindow* dialog);
// Centres the dialog over that owner (kept on the owner's display), or on the screen.
void PlaceOverOwner(wxTopLevelWindow* dialog);
// Centres it over the owner in the directions given (wxHORIZONTAL, wxVERTICAL, wxBOTH).
void PlaceOverOwner(wxTopLevelWindow* dialog, int direction);

template <class Dialog>
class COwnerPlaced : public Dialog {
public:
    using Dialog::Dialog;

    // A dialog that nobody placed opens centred over its owner, before it is shown, so
    // it neither appears where the window manager puts new windows nor jumps.
    bool Show(bool show = true) override
    {
        if (show)
            PlaceBeforeShowing();
        return Dialog::Show(show);
    }
    int ShowModal() override
    {
        PlaceBeforeShowing();
        return Dialog::ShowModal();
    }

protected:
    // A position given before the first showing (a restored placement, a place the
    // dialog's caller chose) is kept.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override
    {
        if (m_centring) {
            Dialog::DoSetSize(x, y, width, height, sizeFlags);
            return;
        }
        if (x != wxDefaultCoord || y != wxDefaultCoord)
            m_placed = true;
        Dialog::DoSetSize(x, y, width, height, sizeFlags);
        CentreAgainAfterResize();
    }
    void DoSetClientSize(int width, int height) override
    {
        Dialog::DoSetClientSize(width, height);
        CentreAgainAfterResize();
    }
    // Centring on the parent means centring over the owner the dialog is seen with; the
    // dialog is centred again at its size when it shows.
    void DoCentre(int direction) override
    {
        if (direction & wxCENTRE_ON_SCREEN) {
            Dialog::DoCentre(direction);
            return;
        }
        m_directions = direction;
        CentreOverOwner();
    }
    // For a position the constructor was given.
    void KeepPlacement() { m_placed = true; }

private:
    void PlaceBeforeShowing()
    {
        if (!m_placed && !this->IsShown())
            CentreOverOwner();
    }
    // The toolkit fits a dialog to its sizer once more as it first shows (the controls
    // hidden since then left out), and a dialog may fit itself to texts set as it shows:
    // one still where the rule put it is centred again at its new size.
    void CentreAgainAfterResize()
    {
        if (m_centred && !m_placed && this->IsShown() && this->GetPosition().x == m_centredX &&
            this->GetPosition().y == m_centredY && this->GetSize() != m_centredSize)
            CentreOverOwner();
    }
    void CentreOverOwner()
    {
        m_centring = true;
        PlaceOverOwner(this, m_directions);
        m_centring = false;
        m_centred = true;
        m_centredX = this->GetPosition().x;
        m_centredY = this->GetPosition().y;
        m_centredSize = this->GetSize();
    }
    bool m_placed = false;
    bool m_centring = false;
    bool m_centred = false;
    int m_directions = wxBOTH;
    int m_centredX = 0;
    int m_centredY = 0;
    wxSize m_centredSize;
};
