// The "Spelling" dialog that walks the unknown words of a range of a text control, and
// the "Options" dialog of the checker's three options.
#pragma once

#include "editor/SpellSession.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

class wxComboBox;
class wxTextCtrl;
class wxCheckBox;

// Ids of the dialogs' controls.
enum : int {
    kSpellWordEdit = 101,
    kSpellChangeCombo = 102,
    kSpellIgnore = 103,
    kSpellIgnoreAll = 104,
    kSpellChange = 105,
    kSpellChangeAll = 106,
    kSpellAdd = 107,
    kSpellSuggest = 108,
    kSpellOptions = 109,
    kSpellOptionAlwaysSuggest = 101,
    kSpellOptionUppercase = 102,
    kSpellOptionNumbers = 103,
};

// Checks [one end, other end) of the session's control; the dialog's parent is parent
// (the control's window when null). True when the check reached the end of the range,
// false when the user closed the dialog or a checker failure ended it. Failures before
// the dialog opens pass to the caller as CSpellCheckerException.
bool SpellCheckRange(SpellSession& session, long from, long to, wxWindow* parent = nullptr);

class TSpellDlg : public COwnerPlaced<wxDialog> {
public:
    TSpellDlg(wxWindow* parent, SpellSession& session);
    wxTextCtrl* WordEdit() const { return m_word; }
    wxComboBox* ChangeCombo() const { return m_change; }

private:
    void FillSuggestions(const wxString& word);
    void Next();
    void SelectWord();
    void ShowFailure(const std::exception& e);
    void OnIgnoreAll(wxCommandEvent&);
    void OnChange(wxCommandEvent&);
    void OnChangeAll(wxCommandEvent&);
    void OnAdd(wxCommandEvent&);
    void OnSuggest(wxCommandEvent&);
    void OnOptions(wxCommandEvent&);

    SpellSession& m_session;
    wxTextCtrl* m_word;
    wxComboBox* m_change;
};

class TSpellOptionsDynamicDlg : public COwnerPlaced<wxDialog> {
public:
    TSpellOptionsDynamicDlg(wxWindow* parent, SpellCheckerLib::CSpellChecker& checker);
    bool TransferDataFromWindow() override;

private:
    SpellCheckerLib::CSpellChecker& m_checker;
    wxCheckBox* m_boxes[3];
};
