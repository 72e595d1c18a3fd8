// The program's property sheet: its standard buttons speak Spanish when translation is
// on, and in wizard mode it shows its pages one at a time with Back, Next and Finish.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/propdlg.h>

class wxButton;

// With Spanish translation on, relabels the standard buttons of a dialog that exist:
// Back "< " + 41827, OK 42764, Apply 42763, Next 60212, Cancel 42765, Help 42735.
// Returns how many buttons were relabelled.
int RelabelStandardButtons(wxWindow* dialog);

// The wizard buttons a page asks for when it becomes active.
enum : unsigned { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };
// What DoModal returns when the user pressed Finish.
constexpr int ID_WIZFINISH = 0x3025;

// A page of a wizard-mode sheet answers the sheet's steps. Next and Back return 0 to
// go to the neighbouring page, -1 to stay; Finish returns false to stay.
class IWizardPage {
public:
    virtual ~IWizardPage() = default;
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual int OnWizardNext() { return 0; }
    virtual int OnWizardBack() { return 0; }
    virtual bool OnWizardFinish() { return true; }
};

class CSPPropertySheet : public COwnerPlaced<wxPropertySheetDialog> {
public:
    using COwnerPlaced<wxPropertySheetDialog>::COwnerPlaced;
    // Call after CreateButtons; the sheet also does it when the dialog initialises.
    bool OnInitDialog();

    // Wizard mode is chosen before the sheet is created (the wizard style flag).
    void SetWizardMode(bool on) { m_wizard = on; }
    bool IsWizardMode() const { return m_wizard; }
    // In wizard mode: the Back, Next, Finish, Cancel and Help buttons (Help only with
    // withHelp). Otherwise the base's buttons.
    void CreateWizardButtons(bool withHelp);
    // Which of Back, Next and Finish are offered (PSWIZB_*): Finish replaces Next.
    void SetWizardButtons(unsigned flags);
    unsigned GetWizardButtons() const { return m_buttons; }
    // Shows the sheet's pages one at a time, starting with the first; the result is
    // ID_WIZFINISH or wxID_CANCEL. Outside wizard mode the plain modal run.
    int DoModal();
    // The wizard's steps, as the buttons run them.
    bool PressNext();
    bool PressBack();
    bool PressFinish();
    int GetActiveIndex() const;
    bool SetActivePage(int index);

    wxButton* GetBackButton() const { return m_back; }
    wxButton* GetNextButton() const { return m_next; }
    wxButton* GetFinishButton() const { return m_finish; }

protected:
    wxBookCtrlBase* CreateBookCtrl() override;

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void OnCharHook(wxKeyEvent& event);
    IWizardPage* ActiveWizardPage() const;

    bool m_wizard = false;
    unsigned m_buttons = 0;
    wxButton* m_back = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_finish = nullptr;
    wxDECLARE_EVENT_TABLE();
};
