// The program's small warnings with a "don't show again" box, and the start-up prompt
// that offers to switch on the automatic song library backup.
//
// A warning belongs to a flag its caller owns: while the flag is non-zero the dialog
// is shown; ticking the box clears it, and later calls answer at once without a window.
// The overwrite question also needs the answer given when its box was ticked: the
// caller keeps it beside the flag and passes both.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/string.h>

class wxCheckBox;
class wxStaticText;

// The templates in use.
enum : unsigned {
    IDD_WARN_ADD_SONG = 265,          // add a downloaded song to the song library
    IDD_WARN_DELETE_STAGE_TEXT = 25805,
    IDD_WARN_OVERWRITE_FILE = 25812,  // one file of many already exists
    IDD_WARN_LIB_BACKUP = 552,
    IDD_APPLY_TEXT_STYLE = 508,       // a text style wipes out the custom formatting
};

// Control ids of the templates.
enum : int { IDC_WARNING_TEXT = 1047, IDC_DONT_SHOW_AGAIN = 1318 };

class CWarningDlg : public COwnerPlaced<wxDialog> {
public:
    // The show flag stays owned by the caller. For the overwrite question the caller
    // also keeps the remembered answer (IDOK or IDCANCEL); without it a silent call
    // answers IDOK.
    CWarningDlg(unsigned templateId, int* showFlag, wxWindow* parent, int* rememberedAnswer = nullptr);

    // IDOK or IDCANCEL. When the show flag is 0 no window opens.
    int DoModal();

    // Replaces the template's text when not empty (the overwrite question's file name).
    wxString m_strMessage;
    bool m_bDontShowAgain = false;

    unsigned GetTemplateId() const { return m_templateId; }
    wxCheckBox* GetCheckBox() const { return m_check; }

private:
    void Build();
    void OnButton(int result);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    unsigned m_templateId;
    int* m_showFlag;
    int* m_answer;
    wxWindow* m_parentWindow;
    wxStaticText* m_text = nullptr;
    wxCheckBox* m_check = nullptr;
};

// "Do you want to enable the library backup?" at start-up. IDOK for "Enable".
class CWarnLibBackUpDisabled : public COwnerPlaced<wxDialog> {
public:
    explicit CWarnLibBackUpDisabled(wxWindow* parent);
    int DoModal();
};
