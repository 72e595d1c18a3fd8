/*
 * Packs a script and its media into a presentation folder, from the first question to the closing
 * report. PackPresentation asks about missing media and then runs a two-page wizard, whose folder
 * page checks the user's entries and writes them into a PackerJob. The progress dialog runs
 * PackerThreadProc on that job in a worker thread, and the report is shown only if the run was not
 * cancelled. Dialog and worker share ownership of the job: the worker reports back through queued
 * events, and the dialog stops it through the job's Cancel flag.
 */
#include "dialogs/model/PackerDialogs.h"

#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "base/HelpTopics.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "platform/MessageBox.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>

// Both events are queued by the job's callbacks and handled by the progress dialog. The progress
// event carries the position as its int and the range as its extra long.
wxDEFINE_EVENT(EVT_PACKER_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(EVT_PACKER_DONE, wxThreadEvent);

namespace {

constexpr unsigned kPackerHelpContext = helptopic::kPacker;

// There is no bottom border, so stacked rows are separated by one gap and not two.
wxSizerFlags Spaced(wxWindow* window)
{
    return wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, window->FromDIP(10));
}

// The width is in device-independent pixels: 380 becomes 760 where FromDIP doubles. The text is
// wrapped once, before the dialog is fitted around it.
wxStaticText* WrappedText(wxWindow* parent, const wxString& text, int width = 380)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->Wrap(parent->FromDIP(width));
    return label;
}

void AddOkButton(wxDialog* dialog, wxBoxSizer* top)
{
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->Realize();
    top->Add(buttons, wxSizerFlags().Right().Border(wxALL, dialog->FromDIP(10)));
}

// Returns the index of the checked button, passing over hidden ones, and 0 if none qualifies. In
// both question dialogs 0 is the answer that does not go on with packing, so the fallback starts
// nothing.
int CheckedChoice(wxRadioButton* const* choices, int count)
{
    for (int i = 0; i < count; ++i)
        if (choices[i] && choices[i]->IsShown() && choices[i]->GetValue())
            return i;
    return 0;
}

// The result ends with a separator, so "/shows/a.cvk" gives "/shows/". A script without a path
// gives an empty string, which the folder page takes as having no original folder to compare with.
wxString ScriptFolder(const CScriptDoc& script)
{
    const wxString path = script.GetPathName();
    return path.empty() ? wxString() : wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

// Returns the context that was replaced, so that RunPackerWizard can put it back with a second
// call. Without an installed hook it changes nothing and returns 0.
unsigned ExchangeHelpContext(unsigned context)
{
    const auto& hook = GetModelDialogHooks().exchangePromptHelpContext;
    return hook ? hook(context) : 0;
}

} // namespace

// The home folder is listed in all cases, the other two only if the application has installed
// their hooks. The folder page uses the list to decide whether replacing the entire contents may
// be offered.
std::vector<wxString> ProtectedPackerFolders()
{
    std::vector<wxString> folders{wxGetHomeDir()};
    const ModelDialogHooks& hooks = GetModelDialogHooks();
    if (hooks.userDataFolder)
        folders.push_back(hooks.userDataFolder());
    if (hooks.programFolder)
        folders.push_back(hooks.programFolder());
    return folders;
}

// ------------------------------------------------------------------ questions

CPackerWarningDialog::CPackerWarningDialog(wxWindow* parent) : CBaseDialog(425, parent, "Warning")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(WrappedText(this, "One or more cues in this Script are disabled because of missing media, which means "
                               "that the missing media files will not be included in the process. What do you want "
                               "to do?"),
             Spaced(this));
    // wxRB_GROUP starts the group and the next button joins it. The array index is the answer's
    // number: CheckMissingMediaForPacking stops on 0 and goes on with 1.
    m_choices[0] = new wxRadioButton(this, wxID_ANY, "Find the missing media, then restart this wizard",
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_choices[1] = new wxRadioButton(this, wxID_ANY, "Proceed without the missing files");
    for (wxRadioButton* choice : m_choices)
        top->Add(choice, Spaced(this));
    AddOkButton(this, top);
    SetSizerAndFit(top);
    SetChoice(0);
}

int CPackerWarningDialog::GetChoice() const
{
    return CheckedChoice(m_choices, 2);
}

void CPackerWarningDialog::SetChoice(int choice)
{
    // Numbers out of range are moved to the nearest choice: -1 selects 0 and 7 selects 1.
    m_choices[std::clamp(choice, 0, 1)]->SetValue(true);
}

CPackerExistingFolderDialog::CPackerExistingFolderDialog(wxWindow* parent, const wxString& folder, bool root,
                                                         bool withholdReplaceAll)
    : CBaseDialog(435, parent, "Existing Presentation Folder")
{
    // Both texts have exactly one %s. The folder is passed as an argument, so a percent sign in
    // its name is not read as a format.
    m_question = wxString::Format(root ? "The %s is Root folder. What do you want to do?"
                                       : "The folder %s already exists. What do you want to do?",
                                  folder);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(WrappedText(this, m_question), Spaced(this));
    m_choices[0] = new wxRadioButton(this, wxID_ANY, "Choose a different folder", wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    m_choices[1] = new wxRadioButton(this, wxID_ANY, "Replace only the files that have been modified");
    m_choices[2] = new wxRadioButton(this, wxID_ANY, "Replace entire contents of existing folder with this presentation");
    for (wxRadioButton* choice : m_choices)
        top->Add(choice, Spaced(this));
    // Hidden before the dialog is fitted, so no gap is left for it. The button still exists, so
    // SetChoice(2) does not fail, but GetChoice then answers 0 because CheckedChoice passes over
    // hidden buttons.
    if (withholdReplaceAll || root)
        m_choices[2]->Hide();
    AddOkButton(this, top);
    SetSizerAndFit(top);
    SetChoice(0);
}

int CPackerExistingFolderDialog::GetChoice() const
{
    return CheckedChoice(m_choices, 3);
}

void CPackerExistingFolderDialog::SetChoice(int choice)
{
    m_choices[std::clamp(choice, 0, 2)]->SetValue(true);
}

// IsShown gives the button's own flag, so the answer is right even before the dialog is on screen.
bool CPackerExistingFolderDialog::IsReplaceAllOffered() const
{
    return m_choices[2]->IsShown();
}

// ------------------------------------------------------------------ wizard pages

CPackerIntroductionDialog::CPackerIntroductionDialog(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(WrappedText(this, "The Packer copies this script and every media file its cues use into one "
                               "presentation folder, so the presentation can be moved to another computer and "
                               "played there."),
             Spaced(this));
    top->Add(WrappedText(this, "Please close any media files of this script that are open in other applications "
                               "before you go on."),
             Spaced(this));
    SetSizerAndFit(top);
}

CPackerPresentationFolder::CPackerPresentationFolder(wxWizard* parent, PackerJob& job, const CScriptDoc& script)
    : wxWizardPageSimple(parent), m_job(job), m_scriptDoc(script)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Presentation Folder:"), Spaced(this));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_folder = new wxTextCtrl(this, 1831);
    auto* browse = new wxButton(this, 1830, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    browse->SetToolTip("Browse folder");
    row->Add(m_folder, wxSizerFlags(1).CenterVertical());
    row->Add(browse, wxSizerFlags().CenterVertical().Border(wxLEFT, FromDIP(4)));
    top->Add(row, Spaced(this));
    top->Add(new wxStaticText(this, wxID_ANY, "Script File:"), Spaced(this));
    m_script = new wxTextCtrl(this, 1011);
    top->Add(m_script, Spaced(this));
    auto* explanation = WrappedText(this, "The presentation folder receives a copy of the script and of every media "
                                          "file it uses. The copied cues find their media in that folder.");
    explanation->SetId(1846);
    top->Add(explanation, Spaced(this));
    SetSizerAndFit(top);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The wizard reads a page also when it goes back; the folder's checks and questions
    // belong to Finish only.
    parent->Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            // Handlers added with Bind run before the wizard's own event table, so the flag is
            // already set when the wizard asks the page for its data. CallAfter clears it once
            // this event has been dealt with, and Skip lets the wizard change the page.
            m_goingBack = true;
            CallAfter([this] { m_goingBack = false; });
            event.Skip();
        },
        wxID_BACKWARD);

    // The user data folder is only the default for the profile entry. With a base of "/data/" and
    // the name "Sunday.cvk" the page suggests "/data/Sunday/", since GetName drops the extension.
    const wxString name = DefaultPackedScriptName(script);
    const ModelDialogHooks& hooks = GetModelDialogHooks();
    wxString base = hooks.userDataFolder ? hooks.userDataFolder() : wxString();
    if (hooks.getProfileString)
        base = hooks.getProfileString("Packer", "CantaMediaFolder\\", base);
    base = WithTrailingSeparator(base);
    m_script->SetValue(name);
    m_folder->SetValue(base + wxFileName(name).GetName() + "/");
}

void CPackerPresentationFolder::OnBrowse()
{
    wxDirDialog dialog(this, "Presentation Folder", m_folder->GetValue());
    if (dialog.ShowModal() == wxID_OK)
        m_folder->SetValue(dialog.GetPath());
}

// Returning false keeps the wizard on this page. The job is written only after the last check, so
// a refused entry leaves it as it was.
bool CPackerPresentationFolder::TransferDataFromWindow()
{
    if (m_goingBack)
        return true;
    const wxString folder = WithTrailingSeparator(m_folder->GetValue().Strip(wxString::both));
    wxString name = m_script->GetValue().Strip(wxString::both);
    // Empty for a script that was never saved, in which case the comparison with the original
    // folder is left out.
    const wxString own = ScriptFolder(m_scriptDoc);
    if (folder.empty() || (!own.empty() && IsSameFolder(folder, own))) {
        ShowWindowMessageBox(this, "Packer cannot copy a Cantivo presentation to its original folder. Please choose a "
                                   "different folder.",
                             "Improper Destination", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Stays 0 when the folder has no contents. An answer of 0 to the question returns below, so a
    // 0 that reaches the job means that nothing was asked; otherwise the job gets 1 for modified
    // files only or 2 for replacing everything.
    int existingChoice = 0;
    if (FolderHasContents(folder)) {
        const bool root = IsDriveRootFolder(folder);
        CPackerExistingFolderDialog question(this, folder, root,
                                             IsProtectedPackerFolder(folder, ProtectedPackerFolders()));
        question.SetChoice(0);
        // Reset first, so that closing the question without OK counts as choosing a different
        // folder and not as the answer of an earlier run.
        ThePackerChoices().ExistingFolderChoice = 0;
        if (question.ShowModal() == wxID_OK)
            ThePackerChoices().ExistingFolderChoice = question.GetChoice();
        existingChoice = ThePackerChoices().ExistingFolderChoice;
        if (existingChoice == 0)
            return false;
    }
    if (name.empty()) {
        ShowWindowMessageBox(this, PackerEmptyNameMessage, wxString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The script is written inside the folder: its name is a plain file name.
    if (name.find_first_of("/\\") != wxString::npos || name == "." || name == "..") {
        ShowWindowMessageBox(this, LoadResString(819), wxString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Only the last level is made; a folder whose parent is missing cannot hold the copy.
    if (!wxFileName::DirExists(folder) && !wxFileName::DirExists(wxFileName(folder).GetPath().BeforeLast('/'))) {
        // For "/media/new/show/" the path tested is "/media/new": if neither it nor the folder
        // itself exists, the page refuses the entry.
        ShowWindowMessageBox(this, FormatStringArgs("Failed to save document: %1", {folder + name}), wxString(),
                             MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // "Sunday" becomes "Sunday.cvk", while a name such as "Sunday.old" keeps its own extension.
    if (!wxFileName(name).HasExt())
        name += ".cvk";
    m_job.ScriptName = name;
    m_job.Folder = folder;
    m_job.ExistingFolderChoice = existingChoice;
    return true;
}

// ------------------------------------------------------------------ progress

CPackerProgressDialog::CPackerProgressDialog(wxWindow* parent, std::shared_ptr<PackerJob> job)
    : CBaseDialog(427, parent, "Packing...", wxDefaultPosition, wxDefaultSize, wxCAPTION), m_job(std::move(job))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_gauge = new wxGauge(this, 1837, 100, wxDefaultPosition, FromDIP(wxSize(320, -1)));
    top->Add(m_gauge, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    top->Add(m_cancel, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10)));
    SetSizerAndFit(top);
    // Escape is not mapped to a button, and the close event below only asks for a cancel. The
    // dialog ends in OnDone, when the worker has finished.
    SetEscapeId(wxID_NONE);
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    Bind(EVT_PACKER_PROGRESS, [this](wxThreadEvent& e) {
        // The range is set first because the value is limited to it: position 12 with range 10
        // shows as 10. An empty job with range 0 still gets a range of 1.
        m_gauge->SetRange(std::max(1, static_cast<int>(e.GetExtraLong())));
        m_gauge->SetValue(std::min(e.GetInt(), m_gauge->GetRange()));
    });
    Bind(EVT_PACKER_DONE, [this](wxThreadEvent&) { OnDone(); });
}

CPackerProgressDialog::~CPackerProgressDialog()
{
    // Never leave a worker running on a job whose window is gone.
    if (m_worker.joinable()) {
        // The flag has to be set before the join, or closing would wait for the whole copy. The
        // join cannot be left out either: destroying a std::thread that is still joinable
        // terminates the program.
        m_job->Cancel = true;
        m_worker.join();
    }
}

int CPackerProgressDialog::ShowModal()
{
    m_job->Cancel = false;
    wxEvtHandler* handler = GetEventHandler();
    // Called on the worker thread, which must not touch the gauge. wxQueueEvent may be used from
    // another thread and takes ownership of the event; the handler then runs on the GUI thread.
    m_job->OnProgress = [handler](int position, int range) {
        auto* event = new wxThreadEvent(EVT_PACKER_PROGRESS);
        event->SetInt(position);
        event->SetExtraLong(range);
        wxQueueEvent(handler, event);
    };
    m_job->OnFinished = [handler] { wxQueueEvent(handler, new wxThreadEvent(EVT_PACKER_DONE)); };
    // Started last, because the worker reads the callbacks and the Cancel flag from the job. The
    // thread gets its own shared_ptr, which keeps the job alive as long as it runs. Events queued
    // before the modal loop starts wait for it.
    m_worker = std::thread(PackerThreadProc, m_job);
    return CBaseDialog::ShowModal();
}

void CPackerProgressDialog::OnCancel()
{
    // The worker stops at its next file or copy piece; the dialog waits for its end.
    m_job->Cancel = true;
    // One request is enough, and the greyed button shows that it was taken.
    m_cancel->Disable();
}

void CPackerProgressDialog::OnDone()
{
    if (m_worker.joinable())
        m_worker.join();
    // Cleared only after the join, when the worker can no longer be calling them. They hold a
    // plain pointer to this dialog's handler, which the job may outlive.
    m_job->OnProgress = nullptr;
    m_job->OnFinished = nullptr;
    // The flag decides the result, so a cancel that comes after the last file was copied still
    // ends as cancelled and no report follows.
    if (IsModal())
        EndModal(m_job->Cancel ? wxID_CANCEL : wxID_OK);
}

CPackerComplete::CPackerComplete(wxWindow* parent, const wxString& text) : CBaseDialog(437, parent, "Packing Complete")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // A read-only text box instead of a label, so that a long report can be scrolled and its text
    // selected.
    m_text = new wxTextCtrl(this, 1838, text, wxDefaultPosition, FromDIP(wxSize(420, 200)),
                            wxTE_MULTILINE | wxTE_READONLY);
    top->Add(m_text, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    AddOkButton(this, top);
    SetSizerAndFit(top);
}

// ------------------------------------------------------------------ the run

bool CheckMissingMediaForPacking(wxWindow* parent, const CScriptDoc& script)
{
    // Without missing media there is no question, and MissingMediaChoice keeps its earlier value.
    if (CountCuesWithMissingMedia(script) == 0)
        return true;
    CPackerWarningDialog warning(parent);
    ThePackerChoices().MissingMediaChoice = 0;
    warning.SetChoice(0);
    if (warning.ShowModal() != wxID_OK)
        return true;
    ThePackerChoices().MissingMediaChoice = warning.GetChoice();
    return ThePackerChoices().MissingMediaChoice != 0;
}

void RunPackerWizard(wxWindow* parent, const CScriptDoc& script)
{
    const unsigned oldContext = ExchangeHelpContext(kPackerHelpContext);
    // Created outside the wizard's block because the folder page holds a reference to it and the
    // progress dialog needs it afterwards.
    auto job = std::make_shared<PackerJob>();
    bool finished = false;
    {
        // The inner block destroys the wizard before the progress dialog opens. The pages are its
        // children and are deleted with it, so they are not freed here.
        COwnerPlaced<wxWizard> wizard(parent, wxID_ANY, "Packer");
        auto* intro = new CPackerIntroductionDialog(&wizard);
        auto* folder = new CPackerPresentationFolder(&wizard, *job, script);
        wxWizardPageSimple::Chain(intro, folder);
        // Pages in the page area sizer count towards the wizard's size, so it is large enough for
        // either of them.
        wizard.GetPageAreaSizer()->Add(intro);
        wizard.GetPageAreaSizer()->Add(folder);
        if (GetModelDialogHooks().relabelStandardButtons)
            GetModelDialogHooks().relabelStandardButtons(&wizard);
        finished = wizard.RunWizard(intro);
    }
    if (finished) {
        if (job->ScriptName.empty()) {
            ShowWindowMessageBox(parent, LoadResString(819), wxString(), MB_OK | MB_ICONEXCLAMATION);
        } else {
            // The worker receives the job and not the script, so what it needs from the script has
            // to be in the job before ShowModal starts the thread.
            PreparePackerJob(*job, script);
            job->Locked = script.Locked;
            CPackerProgressDialog progress(parent, job);
            if (progress.ShowModal() == wxID_OK) {
                // This check comes before the text is built, since both work on the same job.
                CheckMissingMediaAfterPacking(*job, script);
                CPackerComplete(parent, BuildPackerCompletionText(*job)).ShowModal();
            }
        }
    }
    // Reached on all paths, as nothing above returns early; a new early return would leave the
    // Packer's help context in place.
    ExchangeHelpContext(oldContext);
}

void PackPresentation(wxWindow* parent, const CScriptDoc& script)
{
    if (CheckMissingMediaForPacking(parent, script))
        RunPackerWizard(parent, script);
}
