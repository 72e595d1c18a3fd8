/*
 * Relabels the standard buttons of a dialog and runs a property sheet that can also act as a
 * wizard. A press of Back, Next or Finish first asks the active page; if it agrees, MoveTo looks
 * for a neighbour that accepts activation, or the run ends with ID_WIZFINISH. Pages are found by a
 * cast to IWizardPage, so a page without that interface never objects. The mode must be set before
 * the sheet is created and the pages added before DoModal, which activates the first one.
 */
#include "controls/gui/PropertySheet.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>

int RelabelStandardButtons(wxWindow* dialog)
{
    if (!dialog || !IsSpanishTranslationOn())
        return 0;
    const std::pair<int, wxString> labels[] = {
        {wxID_BACKWARD, "< " + LoadResString(41827)}, {wxID_OK, LoadResString(42764)},
        {wxID_APPLY, LoadResString(42763)},           {wxID_FORWARD, LoadResString(60212)},
        {wxID_CANCEL, LoadResString(42765)},          {wxID_HELP, LoadResString(42735)},
    };
    int count = 0;
    // FindWindow also searches nested children. A button the dialog lacks is passed over and not
    // counted, so a dialog with just OK and Cancel gives 2.
    for (const auto& [id, label] : labels)
        if (wxWindow* button = dialog->FindWindow(id)) {
            button->SetLabel(label);
            ++count;
        }
    return count;
}

namespace {
// Goes from page `from` to the next page in the direction of travel that accepts its
// activation; a page that refuses is passed over.
bool MoveTo(wxBookCtrlBase* book, int from, int step)
{
    if (!book)
        return false;
    // With four pages, from 1 and step +1, page 2 is tried, then page 3; if both refuse, index 4
    // ends the loop.
    for (int index = from + step; index >= 0 && index < int(book->GetPageCount()); index += step) {
        // ChangeSelection sends no page-change events, and the page is already current when
        // OnSetActive runs.
        book->ChangeSelection(size_t(index));
        auto* page = dynamic_cast<IWizardPage*>(book->GetCurrentPage());
        if (!page || page->OnSetActive())
            return true;
    }
    if (from >= 0)
        book->ChangeSelection(size_t(from));
    return false;
}
} // namespace

wxBEGIN_EVENT_TABLE(CSPPropertySheet, wxPropertySheetDialog)
    EVT_INIT_DIALOG(CSPPropertySheet::OnInitDialogEvent)
    EVT_CHAR_HOOK(CSPPropertySheet::OnCharHook)
wxEND_EVENT_TABLE()

bool CSPPropertySheet::OnInitDialog()
{
    RelabelStandardButtons(this);
    return true;
}

void CSPPropertySheet::OnInitDialogEvent(wxInitDialogEvent& event)
{
    event.Skip(); // the dialog's own initialisation first
    OnInitDialog();
}

void CSPPropertySheet::OnCharHook(wxKeyEvent& event)
{
    // F1 is the program's Help here too: it opens the topic the sheet's opener set for
    // its run (the set-up assistant has no Help button of its own).
    if (event.GetKeyCode() != WXK_F1 || !TranslateFunctionKey(event))
        event.Skip();
}

// The base calls this while it creates the dialog, so a mode set later no longer changes the kind
// of book.
wxBookCtrlBase* CSPPropertySheet::CreateBookCtrl()
{
    if (!m_wizard)
        return wxPropertySheetDialog::CreateBookCtrl();
    // No tabs: the wizard shows one page at a time.
    return new wxSimplebook(this, wxID_ANY);
}

void CSPPropertySheet::CreateWizardButtons(bool withHelp)
{
    if (!m_wizard) {
        CreateButtons(wxOK | wxCANCEL | (withHelp ? wxHELP : 0));
        return;
    }
    // The window system labels no buttons here, so the wizard's own buttons speak the
    // program's language from the start.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_back = new wxButton(this, wxID_BACKWARD, "< " + LoadResString(41827));
    m_next = new wxButton(this, wxID_FORWARD, LoadResString(60212));
    m_finish = new wxButton(this, ID_WIZFINISH, LoadResString(59511));
    row->AddStretchSpacer();
    row->Add(m_back);
    row->Add(m_next);
    row->Add(m_finish, wxSizerFlags().Border(wxLEFT, FromDIP(6)));
    row->Add(new wxButton(this, wxID_CANCEL, LoadResString(42765)), wxSizerFlags().Border(wxLEFT, FromDIP(6)));
    if (withHelp)
        row->Add(new wxButton(this, wxID_HELP, LoadResString(42735)), wxSizerFlags().Border(wxLEFT, FromDIP(6)));
    GetInnerSizer()->Add(row, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    m_back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressBack(); });
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressNext(); });
    m_finish->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressFinish(); });
    SetEscapeId(wxID_CANCEL);
    // Needs all three buttons to exist, because SetWizardButtons tests only m_back before it uses
    // the others.
    SetWizardButtons(PSWIZB_NEXT);
}

void CSPPropertySheet::SetWizardButtons(unsigned flags)
{
    m_buttons = flags;
    if (!m_back)
        return;
    // For example, PSWIZB_BACK | PSWIZB_DISABLEDFINISH enables Back, hides Next and shows Finish
    // greyed.
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    m_back->Enable((flags & PSWIZB_BACK) != 0);
    m_next->Show(!finish);
    m_next->Enable((flags & PSWIZB_NEXT) != 0);
    m_finish->Show(finish);
    m_finish->Enable((flags & PSWIZB_FINISH) != 0);
    (finish ? m_finish : m_next)->SetDefault();
    // Next and Finish take each other's place in the row, so it must be laid out again after the
    // change.
    Layout();
}

IWizardPage* CSPPropertySheet::ActiveWizardPage() const
{
    wxBookCtrlBase* book = GetBookCtrl();
    return book ? dynamic_cast<IWizardPage*>(book->GetCurrentPage()) : nullptr;
}

int CSPPropertySheet::GetActiveIndex() const
{
    return GetBookCtrl() ? GetBookCtrl()->GetSelection() : wxNOT_FOUND;
}

bool CSPPropertySheet::SetActivePage(int index)
{
    wxBookCtrlBase* book = GetBookCtrl();
    if (!book || index < 0 || index >= int(book->GetPageCount()))
        return false;
    book->ChangeSelection(size_t(index));
    if (IWizardPage* page = ActiveWizardPage())
        page->OnSetActive();
    return true;
}

bool CSPPropertySheet::PressNext()
{
    IWizardPage* page = ActiveWizardPage();
    // OnKillActive is asked only after OnWizardNext has agreed; either one can keep the page.
    if (page && (page->OnWizardNext() < 0 || !page->OnKillActive()))
        return false;
    return MoveTo(GetBookCtrl(), GetActiveIndex(), +1);
}

// Back asks OnWizardBack alone and does not call OnKillActive. On the first page MoveTo finds no
// index to try and returns false.
bool CSPPropertySheet::PressBack()
{
    IWizardPage* page = ActiveWizardPage();
    if (page && page->OnWizardBack() < 0)
        return false;
    return MoveTo(GetBookCtrl(), GetActiveIndex(), -1);
}

bool CSPPropertySheet::PressFinish()
{
    IWizardPage* page = ActiveWizardPage();
    if (page && !page->OnWizardFinish())
        return false;
    // EndModal is valid only during a modal run; otherwise just the return code is stored and the
    // sheet stays open.
    if (IsModal())
        EndModal(ID_WIZFINISH);
    else
        SetReturnCode(ID_WIZFINISH);
    return true;
}

int CSPPropertySheet::DoModal()
{
    if (m_wizard) {
        // The layout is computed now that the pages are in, and the first page gets its
        // OnSetActive before anything is shown.
        LayoutDialog();
        SetActivePage(0);
    }
    return ShowModal();
}
