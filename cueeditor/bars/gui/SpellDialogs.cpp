/*
 * Steps through the unknown words of a text range with a modal dialog and lets the user skip,
 * replace or learn each one. The session carries the state shared by the dialog and the search:
 * the range, the current word with its bounds, the checker and the control. The button handlers
 * act on the current word and then call Next, which searches on from that word's end and either
 * shows the following word or closes the dialog. The options dialog writes to the same checker, so
 * its settings apply to the rest of the walk.
 */
#include "cueeditor/bars/gui/SpellDialogs.h"

#include "base/GlobalHelpers.h"
#include "editor/SpellChecker.h"
#include "editor/TextControl.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using SpellCheckerLib::CSpellChecker;
using SpellCheckerLib::CSpellCheckerException;

namespace {
// Texts of the two dialogs.
constexpr unsigned kSpellingTitle = 65200;      // "Spelling"
constexpr unsigned kNotInDictionary = 65201;    // "Not in Dictionar&y:"
constexpr unsigned kChangeTo = 65202;           // "Change To:"
constexpr unsigned kButtonTexts[] = {65203, 65204, 65205, 65206, 65207, 65208, 65209};
constexpr unsigned kCloseText = 63653;          // "Close"
constexpr unsigned kNoSuggestions = 51733;      // "(No Suggestions)"
constexpr unsigned kOptionsTitle = 63691;       // "Options"
constexpr unsigned kOptionTexts[] = {65210, 65211, 65212};
// Limit, in characters, on what can be typed into the replacement box.
constexpr int kLongestReplacement = 31;
} // namespace

// The dialog is opened only after a first unknown word is found, because its constructor shows and
// selects the session's current word. An empty search counts as a completed check and returns true
// without any window.
bool SpellCheckRange(SpellSession& session, long from, long to, wxWindow* parent)
{
    if (!StartSpellRange(session, from, to))
        return true;
    if (!FindNextMisspelling(session))
        return true;
    if (!parent)
        parent = session.control->GetWindow();
    TSpellDlg dialog(parent, session);
    return dialog.ShowModal() == wxID_OK;
}

TSpellDlg::TSpellDlg(wxWindow* parent, SpellSession& session)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kSpellingTitle)), m_session(session)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, LoadResString(kNotInDictionary)));
    m_word = new wxTextCtrl(this, kSpellWordEdit, session.word, wxDefaultPosition, wxSize(FromDIP(220), -1));
    left->Add(m_word, wxSizerFlags().Expand().Border(wxBOTTOM));
    left->Add(new wxStaticText(this, wxID_ANY, LoadResString(kChangeTo)));
    m_change = new wxComboBox(this, kSpellChangeCombo);
    m_change->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    left->Add(m_change, wxSizerFlags().Expand());
    top->Add(left, wxSizerFlags(1).Expand().Border());
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // The ids must stay consecutive and in the order of kButtonTexts, as the text is picked by
    // offset: kSpellChange is 105, so 105 - 103 = 2 selects 65205.
    for (int id = kSpellIgnore; id <= kSpellOptions; ++id)
        buttons->Add(new wxButton(this, id, LoadResString(kButtonTexts[id - kSpellIgnore])),
                     wxSizerFlags().Expand().Border(wxBOTTOM, 2));
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadResString(kCloseText)), wxSizerFlags().Expand());
    top->Add(buttons, wxSizerFlags().Border());
    SetSizerAndFit(top);
    CentreOnParent();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Next(); }, kSpellIgnore);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnIgnoreAll, this, kSpellIgnoreAll);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnChange, this, kSpellChange);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnChangeAll, this, kSpellChangeAll);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnAdd, this, kSpellAdd);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnSuggest, this, kSpellSuggest);
    Bind(wxEVT_BUTTON, &TSpellDlg::OnOptions, this, kSpellOptions);
    m_change->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        FindWindow(kSpellSuggest)->Enable(!m_change->GetValue().empty());
    });

    // Comes after the controls are built, since FillSuggestions looks up the Suggest button by id
    // and fills the combo box.
    SelectWord();
    FillSuggestions(session.word);
    m_change->SetMaxLength(kLongestReplacement);
}

void TSpellDlg::ShowFailure(const std::exception& e)
{
    ShowWindowMessageBox(this, wxString::FromUTF8(e.what()), wxString(), MB_OK | MB_ICONSTOP);
}

void TSpellDlg::SelectWord()
{
    m_session.control->SetSel(m_session.wordStart, m_session.wordEnd);
    if (wxWindow* window = m_session.control->GetWindow()) {
        wxWindow* redraw = window->GetParent() ? window->GetParent() : window;
        // The parent is redrawn where there is one, and Update paints at once instead of waiting
        // for the next paint event, so the new selection shows right away.
        redraw->Refresh(true);
        redraw->Update();
    }
}

// Leaves the Suggest button enabled when suggestions are not automatic, and disabled once the list
// has been filled. An empty suggestion ends the list early. If the checker fails midway, the
// failure is shown and the suggestions added so far are kept.
void TSpellDlg::FillSuggestions(const wxString& word)
{
    CSpellChecker& checker = *m_session.checker;
    m_change->Clear();
    wxWindow* suggest = FindWindow(kSpellSuggest);
    if (!checker.GetAlwaysSuggest()) {
        m_change->Append(wxString());
        suggest->Enable(true);
        return;
    }
    int added = 0;
    try {
        const int count = checker.GetSuggestionCount(word);
        for (int i = 0; i < count; ++i) {
            const wxString suggestion = checker.Widen(checker.GetSuggestion(word, i));
            if (suggestion.empty())
                break;
            m_change->Append(suggestion);
            ++added;
        }
    } catch (const CSpellCheckerException& e) {
        ShowFailure(e);
    }
    // The first suggestion becomes the replacement text. The "no suggestions" entry is listed but
    // not selected, so the box stays empty and OnChange has nothing to insert.
    if (added > 0)
        m_change->SetSelection(0);
    else
        m_change->Append(LoadResString(kNoSuggestions));
    suggest->Enable(false);
}

void TSpellDlg::Next()
{
    wxBusyCursor wait;
    // The search window becomes the rest of the range: with a range ending at 40 and a word at 10
    // to 14, it is now 14 to 40. Handlers that replace the word must do so before calling Next,
    // because these lines give up its bounds.
    m_session.wordStart = m_session.wordEnd;
    m_session.wordEnd = m_session.rangeEnd;
    bool found = false;
    try {
        // A word that ends at the range's end leaves nothing to search; found stays false and the
        // check finishes with wxID_OK.
        found = m_session.wordStart < m_session.rangeEnd && FindNextMisspelling(m_session);
    } catch (const CSpellCheckerException& e) {
        // The check ends as Close ends it: it did not run to its end.
        ShowFailure(e);
        EndModal(wxID_CANCEL);
        return;
    }
    if (!found) {
        EndModal(wxID_OK);
        return;
    }
    SelectWord();
    m_word->ChangeValue(m_session.word);
    FillSuggestions(m_session.word);
}

void TSpellDlg::OnIgnoreAll(wxCommandEvent&)
{
    // Taken from the edit box, not the session, so a word the user has edited there is the one
    // ignored. An empty box leaves the dialog on the current word.
    const wxString word = m_word->GetValue();
    if (word.empty())
        return;
    try {
        m_session.checker->AddToIgnoreAll(word);
    } catch (const CSpellCheckerException& e) {
        ShowFailure(e);
        return;
    }
    Next();
}

void TSpellDlg::OnChange(wxCommandEvent&)
{
    // With no replacement text the dialog stays where it is; a failed replacement also stays on
    // the word so the user can choose again.
    const wxString text = m_change->GetValue();
    if (text.empty())
        return;
    try {
        ReplaceCurrentWord(m_session, text);
    } catch (const CSpellCheckerException& e) {
        ShowFailure(e);
        return;
    }
    Next();
}

void TSpellDlg::OnChangeAll(wxCommandEvent&)
{
    const wxString word = m_word->GetValue();
    const wxString text = m_change->GetValue();
    // Registering the pair and replacing the current word are separate steps: a failure to
    // register is shown, and the current word is still replaced.
    if (!word.empty()) {
        try {
            m_session.checker->AddToChangeAll(word, text);
        } catch (const CSpellCheckerException& e) {
            ShowFailure(e);
        }
    }
    if (!text.empty())
        ReplaceCurrentWord(m_session, text);
    Next();
}

void TSpellDlg::OnAdd(wxCommandEvent&)
{
    const wxString word = m_word->GetValue();
    if (word.empty())
        return;
    // The walk moves on only if the word was stored; after a failure the same word remains
    // current.
    try {
        m_session.checker->AddWord(word);
    } catch (const CSpellCheckerException& e) {
        ShowFailure(e);
        return;
    }
    Next();
}

void TSpellDlg::OnSuggest(wxCommandEvent&)
{
    const wxString text = m_change->GetValue();
    FillSuggestions(text);
    // Filling the list clears the box, so the typed text, saved beforehand, is put back.
    m_change->SetValue(text);
    FindWindow(kSpellSuggest)->Enable(!m_session.checker->GetAlwaysSuggest());
}

void TSpellDlg::OnOptions(wxCommandEvent&)
{
    TSpellOptionsDynamicDlg options(this, *m_session.checker);
    // The list is rebuilt because the automatic suggestions may have been switched. It is filled
    // for the session's word, which stays current even if the new options would skip it.
    if (options.ShowModal() == wxID_OK)
        FillSuggestions(m_session.word);
}

TSpellOptionsDynamicDlg::TSpellOptionsDynamicDlg(wxWindow* parent, CSpellChecker& checker)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kOptionsTitle)), m_checker(checker)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const bool values[] = {checker.GetAlwaysSuggest(), checker.GetIgnoreWordsInUppercase(),
                           checker.GetIgnoreWordsWithNumbers()};
    for (int i = 0; i < 3; ++i) {
        // Ids, texts, values and m_boxes share one order, which TransferDataFromWindow relies on.
        // The ids repeat some of the spelling dialog's, which is a separate window.
        m_boxes[i] = new wxCheckBox(this, kSpellOptionAlwaysSuggest + i, LoadResString(kOptionTexts[i]));
        m_boxes[i]->SetValue(values[i]);
        top->Add(m_boxes[i], wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    }
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);
    CentreOnParent();
}

// Runs when the dialog is confirmed, so cancelling leaves the checker's options as they were.
// Returning true lets the dialog close.
bool TSpellOptionsDynamicDlg::TransferDataFromWindow()
{
    m_checker.SetAlwaysSuggest(m_boxes[0]->GetValue());
    m_checker.SetIgnoreWordsInUppercase(m_boxes[1]->GetValue());
    m_checker.SetIgnoreWordsWithNumbers(m_boxes[2]->GetValue());
    return true;
}
