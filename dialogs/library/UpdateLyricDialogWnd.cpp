/*
 * Shows a lyric cue and its song record side by side with their dates and lets the user choose
 * which one wins. RunModal needs CueSong and LibrarySong set; it builds the window on first use,
 * has ShowCue refill it for the current pair, and blocks until EndModal. Refresh, Update and Add
 * go through OnButton to ApplyChoice, while Ignore closes the window directly. ProcessAll and
 * RememberedAnswer outlive a single showing, so a choice can carry over to later differences.
 */
#include "dialogs/library/UpdateLyricDialogWnd.h"

#include "base/GlobalHelpers.h"
#include "controls/DataExchange.h"
#include "controls/gui/DialogPlacement.h"
#include "library/SongLibrary.h"
#include "model/LyricItem.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

constexpr unsigned kStrDiffers = 51729;
constexpr unsigned kStrLibraryRecord = 59506;
constexpr unsigned kStrBackupRecord = 59507;
// Limits the tooltips in characters: a name of 100 characters shows its first 80.
constexpr size_t kTipLength = 80;

wxString TimeText(int64_t seconds)
{
    return FormatFileTimeText(FileTimeFromUnixSeconds(seconds));
}

wxString CueName(const CLyricItem& song)
{
    return song.GetName();
}

} // namespace

CUpdateLyricDialogWnd::CUpdateLyricDialogWnd(wxWindow* parent, int templateId, const wxString& location)
    : m_parent(parent), m_templateId(templateId)
{
    Location = location;
}

CUpdateLyricDialogWnd::~CUpdateLyricDialogWnd()
{
    // The new-song dialog may have the window as its parent.
    m_newSong.reset();
    // Deleting a window also deletes its children, so a new-song dialog parented here must be gone
    // by now or it would be freed twice. The pointer is null when RunModal never built the window,
    // and deleting null does nothing.
    delete m_window.get();
}

// Creates the controls with empty texts; whatever depends on the two songs is left to ShowCue, so
// one window serves many pairs.
void CUpdateLyricDialogWnd::BuildWindow()
{
    m_window = new COwnerPlaced<wxDialog>(m_parent, wxID_ANY, "Reconcile Lyric Cue");
    wxDialog* const self = m_window;
    const int gap = self->FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_message = new wxStaticText(self, IDC_MESSAGE, wxString());
    top->Add(m_message, wxSizerFlags().Expand().Border(wxALL, gap));
    m_note = new wxStaticText(self, IDC_NOTE,
                              "The song library is inaccessible at this time, so the backup records file is being "
                              "used instead.");
    top->Add(m_note, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));

    // Builds one column and hands its controls back through the reference parameters, so that cue
    // and record get the same layout.
    auto side = [&](wxStaticBox*& box, const wxString& title, int newerId, int nameId, int createdId, int modifiedId,
                    wxStaticText*& newer, wxStaticText*& name, wxStaticText*& created, wxStaticText*& modified) {
        auto* sizer = new wxStaticBoxSizer(wxVERTICAL, self, title);
        box = sizer->GetStaticBox();
        newer = new wxStaticText(box, newerId, "MORE RECENT");
        newer->SetFont(newer->GetFont().Bold());
        // The fixed width with an ellipsis keeps a long name from stretching the dialog; ShowCue
        // puts more of the name in the tooltip.
        name = new wxStaticText(box, nameId, wxString(), wxDefaultPosition, self->FromDIP(wxSize(220, -1)),
                                wxST_ELLIPSIZE_END);
        created = new wxStaticText(box, createdId, wxString());
        modified = new wxStaticText(box, modifiedId, wxString());
        auto* grid = new wxFlexGridSizer(2, gap / 2, gap);
        grid->Add(new wxStaticText(box, wxID_ANY, "Cue name:"));
        grid->Add(name, wxSizerFlags().Expand());
        grid->Add(new wxStaticText(box, wxID_ANY, "Created:"));
        grid->Add(created);
        grid->Add(new wxStaticText(box, wxID_ANY, "Modified:"));
        grid->Add(modified);
        grid->AddGrowableCol(1);
        sizer->Add(newer, wxSizerFlags().Border(wxALL, gap / 2));
        sizer->Add(grid, wxSizerFlags().Expand().Border(wxALL, gap / 2));
        return sizer;
    };
    // Needed only to satisfy the lambda: the cue's heading never changes, whereas the record's box
    // is kept because ShowCue relabels it.
    wxStaticBox* cueBox = nullptr;
    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    sides->Add(side(cueBox, "Cue", IDC_CUE_NEWER, IDC_CUE_NAME, IDC_CUE_CREATED, IDC_CUE_MODIFIED, m_cueNewer,
                    m_cueName, m_cueCreated, m_cueModified),
               wxSizerFlags(1).Expand().Border(wxRIGHT, gap));
    sides->Add(side(m_recordBox, LoadResString(kStrLibraryRecord), IDC_RECORD_NEWER, IDC_RECORD_NAME,
                    IDC_RECORD_CREATED, IDC_RECORD_MODIFIED, m_recordNewer, m_recordName, m_recordCreated,
                    m_recordModified),
               wxSizerFlags(1).Expand());
    top->Add(sides, wxSizerFlags().Expand().Border(wxALL, gap));

    auto* buttons = new wxFlexGridSizer(2, gap / 2, gap);
    auto button = [&](wxButton*& made, int id, const wxString& label, const wxString& what) {
        made = new wxButton(self, id, label);
        buttons->Add(made, wxSizerFlags().Expand());
        buttons->Add(new wxStaticText(self, wxID_ANY, what), wxSizerFlags().CenterVertical());
    };
    button(m_refresh, IDC_REFRESH, "&Refresh", "Replace the cue with the song record.");
    button(m_update, IDC_UPDATE, "&Update", "Replace the song record with the cue.");
    button(m_add, IDC_ADD, "&Add", "Save the cue as a new song record.");
    // With the id wxID_CANCEL, Escape and the title bar's close button also act as Ignore and run
    // its handler.
    button(m_ignore, wxID_CANCEL, "&Ignore", "Leave both as they are.");
    top->Add(buttons, wxSizerFlags().Border(wxALL, gap));
    m_processAll = new wxCheckBox(self, IDC_PROCESS_ALL, "Process all similar differences in this file this way");
    top->Add(m_processAll, wxSizerFlags().Border(wxALL, gap));
    self->SetSizer(top);

    m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(AnswerRefresh); });
    m_update->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(AnswerUpdate); });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(AnswerAdd); });
    m_ignore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ProcessAll = m_processAll->GetValue();
        // An answer remembered earlier is kept; Ignore is stored only when there is none yet.
        if (ProcessAll && RememberedAnswer == AnswerNone)
            RememberedAnswer = AnswerIgnore;
        EndModal(false);
    });
}

void CUpdateLyricDialogWnd::ShowCue()
{
    if (!CueSong || !LibrarySong)
        return;
    // The comparison is strict, so equal times count as the record being newer: with 100 on both
    // sides the record carries the mark and Refresh is preferred.
    const bool cueNewer = CueSong->ModificationTime > LibrarySong->ModificationTime;
    m_cueNewer->Show(cueNewer);
    m_recordNewer->Show(!cueNewer);
    m_message->SetLabel(Location + "\n" + FormatResString(kStrDiffers, {CueSong->SongTitle, CueSong->SongID}));
    // Asked on every showing, since the library may come or go between two differences; the
    // heading and the note follow the result.
    const bool library = IsSongLibraryAvailable(SONGLIB_READY);
    m_recordBox->SetLabel(LoadResString(library ? kStrLibraryRecord : kStrBackupRecord));
    m_note->Show(!library);
    m_cueName->SetLabel(CueName(*CueSong));
    m_recordName->SetLabel(CueName(*LibrarySong));
    m_cueName->SetToolTip(CueName(*CueSong).Left(kTipLength));
    m_recordName->SetToolTip(CueName(*LibrarySong).Left(kTipLength));
    m_cueCreated->SetLabel(TimeText(CueSong->CreateTime));
    m_cueModified->SetLabel(TimeText(CueSong->ModificationTime));
    m_recordCreated->SetLabel(TimeText(LibrarySong->CreateTime));
    m_recordModified->SetLabel(TimeText(LibrarySong->ModificationTime));
    m_processAll->SetValue(ProcessAll);

    // The default: Refresh for an older or equal cue, Update for a newer one; Ignore
    // where that button cannot act.
    const bool writable = !TheSongLibrary().IsLocked();
    m_update->Enable(writable);
    m_add->Enable(writable);
    m_refresh->Enable(!KeepCue);
    wxButton* preferred = cueNewer ? m_update : m_refresh;
    // Example: cue time 200, record time 100 and a locked library prefer Update at first, then
    // fall back to Ignore.
    if (preferred == m_update && !writable)
        preferred = m_ignore;
    // A record time of 0 moves only the default to Ignore and leaves Refresh enabled; KeepCue
    // disables the button as well.
    if (preferred == m_refresh && (LibrarySong->ModificationTime == 0 || KeepCue))
        preferred = m_ignore;
    m_default = preferred;
    m_default->SetDefault();
    m_default->SetFocus();
    // Labels and hidden controls have just changed, so the sizer is run again and the window
    // resized to its contents.
    m_window->Layout();
    m_window->Fit();
}

// Returns true only when the window was ended with wxID_OK; a missing song gives false without
// showing anything, the same result as Ignore.
bool CUpdateLyricDialogWnd::RunModal()
{
    if (!CueSong || !LibrarySong)
        return false;
    if (!m_window)
        BuildWindow();
    ShowCue();
    m_shown = true;
    const int result = m_window->ShowModal();
    m_shown = false;
    return result == wxID_OK;
}

// Does nothing unless RunModal is currently showing the window, because wxWidgets does not allow
// ending a dialog that is not modal.
void CUpdateLyricDialogWnd::EndModal(bool changed)
{
    if (m_shown && m_window && m_window->IsModal())
        m_window->EndModal(changed ? wxID_OK : wxID_CANCEL);
}

void CUpdateLyricDialogWnd::OnButton(int answer)
{
    // Read before ApplyChoice so that the answer is applied with the current state of the box.
    ProcessAll = m_processAll->GetValue();
    wxBusyCursor wait;
    ApplyChoice(answer, true, false);
}

bool CUpdateLyricDialogWnd::PromptSaveToLibrary(CLyricItem& cue, bool makeUniqueId)
{
    // The dialog is created once and reused, so its parent is settled by the first call: this
    // window if it is showing then, otherwise the owner's parent.
    if (!m_newSong)
        m_newSong = std::make_unique<CCreateNewSongDialog>(m_window && m_window->IsShown() ? m_window.get() : m_parent);
    return ::PromptSaveToSongLibrary(cue, *m_newSong, makeUniqueId, nullptr);
}
