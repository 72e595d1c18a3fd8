// The slide range page of the cue properties box: the first ("Slide In") and the last
// ("Slide Out") slide a presentation cue shows. The page reads the box's working item
// through the box's pointer to it, so it always edits the current item.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <wx/event.h>

class CMainItem;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

// Sent to the page's top-level owner when a value changed (1426: the box notes a change).
wxDECLARE_EVENT(EVT_CUE_PAGE_CHANGED, wxCommandEvent);

class CCuePropertiesPartPPT : public CBaseForm {
public:
    enum : int {
        IDD = 25807,
        IDC_SLIDE_IN = 1122,
        IDC_SLIDE_IN_SPIN = 1125,
        IDC_SLIDE_OUT = 1126,
        IDC_SLIDE_OUT_SPIN = 1127,
        kItemChangedMessage = 1426,
    };

    // A child page of its parent; PDF documents use template 25810.
    explicit CCuePropertiesPartPPT(wxWindow* parent, unsigned templateId = IDD);

    // Accepted only when the item is a presentation; the page then shows its values.
    bool SetItem(CMainItem** item);
    // Out: the item's values into the edits. In: the edits into the item, each checked
    // against its range in the order the last edit left sets; false (with the range
    // message) at the first value outside its range.
    bool DoDataExchange(bool saveAndValidate);
    void OnEditChange();
    void OnSlideInKillFocus();
    void OnSlideOutKillFocus();

    wxTextCtrl* GetSlideInEdit() const { return m_slideIn; }
    wxTextCtrl* GetSlideOutEdit() const { return m_slideOut; }
    wxSpinButton* GetSlideInSpin() const { return m_slideInSpin; }
    wxSpinButton* GetSlideOutSpin() const { return m_slideOutSpin; }
    int GetLastEdit() const { return m_lastEdit; }

private:
    void BuildLayout();
    void OnKillFocus(int edit);
    void NotifyOwner();
    // Reads an edit's integer; false (with the message) when it holds none.
    bool ReadEdit(wxTextCtrl* edit, int& value);
    void OnSpin(wxSpinEvent& event, wxTextCtrl* edit);

    CMainItem** m_item = nullptr;
    int m_lastEdit = 0;
    bool m_exchanging = false;
    wxTextCtrl* m_slideIn = nullptr;
    wxTextCtrl* m_slideOut = nullptr;
    wxSpinButton* m_slideInSpin = nullptr;
    wxSpinButton* m_slideOutSpin = nullptr;
};
