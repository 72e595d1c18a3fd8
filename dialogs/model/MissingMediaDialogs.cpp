/*
 * Handles the user's side of a search for missing media: a notice with two search options, and a
 * question about one missing file in one layer of a cue. AskForMissingFile picks the template,
 * hands over the candidate and shows the dialog, which tries that candidate on the caller's cue so
 * that an installed preview can show it. Replacing keeps the new path, while skipping or
 * cancelling the search puts the missing one back first; the return code tells which ending it
 * was. The cue and the MissingMediaState are held by reference, so both must outlive the dialog.
 */
#include "dialogs/model/MissingMediaDialogs.h"

#include "base/GlobalHelpers.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

enum : int {
    IDC_PROMPT = 1179, IDC_OTHER_DRIVES = 1180, IDC_PROMPT_REPLACE = 1181,
    IDC_MISSING_PATH = 1027, IDC_USAGE = 1185, IDC_CANDIDATE_FOLDER = 1028, IDC_NO_PROMPT = 1625,
    IDC_BROWSE = 1002, IDC_CANCEL_SEARCH = 1188, IDC_DELETE_TEMPLATE = 3,
    // The select engine's controls: it binds them by these ids.
    IDC_PREVIEW_FRAME = 1011, IDC_PLAY = 1364, IDC_STOP = 1365, IDC_POSITION = 1367, IDC_MUTE = 1368,
    IDC_PAUSE_FADE = 1858, IDC_STOP_FADE = 1859, IDC_VOLUME = 1868, IDC_MARK_IN = 1076, IDC_MARK_OUT = 1054,
    IDC_MARK_THUMB = 1063, IDC_FIRST_PAGE = 1269, IDC_LAST_PAGE = 1272, IDC_PAGE_LIST = 1653,
};

// The result keeps its separator, and both kinds are looked for: "/clips/a.mp4" has its last one
// at index 6, so Left(7) gives "/clips/". A bare file name gives an empty string.
wxString FolderPart(const wxString& path)
{
    const size_t cut = path.find_last_of(wxS("/\\"));
    return cut == wxString::npos ? wxString() : path.Left(cut + 1);
}

// A function-local static is built on the first call, so it does not depend on the order of static
// initialisation. The factory stays empty until SetMissingMediaPreviewFactory fills it, which is
// why InitializeDialog tests it before calling it.
MissingMediaPreviewFactory& PreviewFactory()
{
    static MissingMediaPreviewFactory factory;
    return factory;
}

// The handler does not skip the event, so wxDialog's own treatment of wxID_OK and wxID_CANCEL does
// not run for these buttons. Closing is left to the action: one that returns without reaching
// Finish leaves the dialog open.
void OnClick(wxButton* button, std::function<void()> action)
{
    button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
}

} // namespace

void SetMissingMediaPreviewFactory(MissingMediaPreviewFactory factory)
{
    PreviewFactory() = std::move(factory);
}

// ---------------------------------------------------------------- the notice

CMissingMediaDialog::CMissingMediaDialog(int templateId, wxWindow* parent, int& includeOtherDrives,
                                         int& promptBeforeReplace)
    : COwnerPlaced(parent, templateId, LoadResString(63257)), m_templateId(templateId),
      m_includeOtherDrives(includeOtherDrives), m_promptBeforeReplace(promptBeforeReplace)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The prompt starts empty, so FormatPrompt has to be called before the notice is shown.
    m_prompt = new wxStaticText(this, IDC_PROMPT, wxString());
    top->Add(m_prompt, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
    m_otherDrives = new wxCheckBox(this, IDC_OTHER_DRIVES, LoadResString(63261));
    m_promptReplace = new wxCheckBox(this, IDC_PROMPT_REPLACE, LoadResString(63262));
    top->Add(m_otherDrives, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(12)));
    top->Add(m_promptReplace, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(12)));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* find = new wxButton(this, wxID_OK, LoadResString(63258));
    find->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(find, wxSizerFlags().Border(wxRIGHT, FromDIP(6)));
    buttons->Add(new wxButton(this, wxID_CANCEL,
                              LoadResString(templateId == IDD_MISSING_MEDIA_SONGS ? 63260 : 63259)));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);

    // Any non-zero option shows as checked. The references are used again when the dialog is
    // confirmed, so the caller's two integers must live as long as the dialog.
    m_otherDrives->SetValue(m_includeOtherDrives != 0);
    m_promptReplace->SetValue(m_promptBeforeReplace != 0);
}

void CMissingMediaDialog::FormatPrompt(int count, unsigned singularId, unsigned pluralId, const wxString& document)
{
    m_prompt->SetLabel(FormatMissingMediaPrompt(count, singularId, pluralId, document));
    // The constructor fitted the window around an empty prompt; without new size hints a long text
    // would not fit into it.
    GetSizer()->SetSizeHints(this);
}

wxString CMissingMediaDialog::GetPrompt() const
{
    return m_prompt->GetLabel();
}

// wxDialog calls this for the OK button but not for Cancel, so a cancelled notice leaves the
// caller's options as they were. The values are normalised: an option passed in as 5 comes back as
// 1 if its box stays checked.
bool CMissingMediaDialog::TransferDataFromWindow()
{
    m_includeOtherDrives = m_otherDrives->GetValue() ? 1 : 0;
    m_promptBeforeReplace = m_promptReplace->GetValue() ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------- one missing file

CMissingMediaFileDialog::CMissingMediaFileDialog(int templateId, CMediaItem& cue, int layer,
                                                 MissingMediaState& state, wxWindow* parent)
    : COwnerPlaced(parent, templateId, LoadResString(templateId == IDD_MISSING_MEDIA_FILE ? 63264 : 63263),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_templateId(templateId), m_cue(cue), m_layer(layer), m_state(state)
{
    // Taken before a candidate is assigned to the cue, because UndoTentative restores the layer
    // from this copy.
    m_missing = MissingMediaLayerData(cue, layer).Path;

    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, gap, gap);
    fields->AddGrowableCol(1);
    m_missingEdit = new wxTextCtrl(this, IDC_MISSING_PATH, m_missing, wxDefaultPosition,
                                   wxSize(FromDIP(420), -1), wxTE_READONLY);
    fields->Add(new wxStaticText(this, wxID_ANY, LoadResString(63270)), wxSizerFlags().CenterVertical());
    fields->Add(m_missingEdit, wxSizerFlags().Expand());
    // Fills the label column of the second row, so that the usage text lands under the path.
    fields->AddSpacer(0);
    m_usageEdit = new wxTextCtrl(this, IDC_USAGE, MissingMediaUsageText(layer, state.SearchKinds, cue),
                                 wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxTE_MULTILINE | wxTE_NO_VSCROLL);
    fields->Add(m_usageEdit, wxSizerFlags().Expand());
    m_folderEdit = new wxTextCtrl(this, IDC_CANDIDATE_FOLDER, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_READONLY);
    fields->Add(new wxStaticText(this, wxID_ANY, LoadResString(63271)), wxSizerFlags().CenterVertical());
    fields->Add(m_folderEdit, wxSizerFlags().Expand());
    top->Add(fields, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));

    // InitializeDialog makes the same test before it creates the preview. The two must agree,
    // because the preview works on the controls that BuildPreviewArea adds.
    if (templateId != IDD_MISSING_MEDIA_FILE)
        top->Add(BuildPreviewArea(), wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(12)));

    m_noPrompt = new wxCheckBox(this, IDC_NO_PROMPT, LoadResString(63269));
    top->Add(m_noPrompt, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(12)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_replace = new wxButton(this, wxID_OK, LoadResString(63265));
    auto* browse = new wxButton(this, IDC_BROWSE, LoadResString(63266));
    m_cancel = new wxButton(this, wxID_CANCEL, MissingMediaCancelCaption(state.SearchKinds, GetProgramLanguage()));
    auto* cancelSearch = new wxButton(this, IDC_CANCEL_SEARCH, LoadResString(63267));
    // Created for all kinds of search; InitializeDialog hides it unless templates are being
    // searched.
    m_deleteTemplate = new wxButton(this, IDC_DELETE_TEMPLATE, LoadResString(63268));
    for (wxButton* button : {m_replace, browse, m_cancel, cancelSearch, m_deleteTemplate})
        buttons->Add(button, wxSizerFlags().Border(wxRIGHT, gap));
    top->Add(buttons, wxSizerFlags().Border(wxALL, FromDIP(12)));
    SetSizerAndFit(top);

    OnClick(m_replace, [this] { OnReplace(); });
    OnClick(browse, [this] { OnBrowse(); });
    OnClick(m_cancel, [this] { OnSkip(); });
    OnClick(cancelSearch, [this] { OnCancelSearch(); });
    OnClick(m_deleteTemplate, [this] { OnDeleteTemplate(); });
    // Escape and the close box take the missing path back as the cancel button does.
    SetEscapeId(wxID_NONE);
    // The close event is not skipped, so the default close handling does not run as well; OnSkip
    // alone ends the dialog.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnSkip(); });
    // This event arrives before the focused control sees the key, so Escape also works from inside
    // a text box or list. Other keys must be skipped, or they would not reach the controls.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            OnSkip();
        else
            event.Skip();
    });
}

// The preview of the candidate with the transport, points and pages of the media dialogs.
wxSizer* CMissingMediaFileDialog::BuildPreviewArea()
{
    const int gap = FromDIP(4);
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxPanel(this, IDC_PREVIEW_FRAME, wxDefaultPosition, FromDIP(wxSize(320, 180))),
              wxSizerFlags(1).Expand());
    left->Add(new wxSlider(this, IDC_POSITION, 0, 0, 1000), wxSizerFlags().Expand().Border(wxTOP, gap));
    auto* transport = new wxBoxSizer(wxHORIZONTAL);
    // Each pair is a control id and the string id of its caption, in the order shown on screen. No
    // handlers are bound here, since the preview finds these controls by id.
    const std::pair<int, unsigned> buttons[] = {
        {IDC_PLAY, 63272},      {IDC_STOP, 63273},      {IDC_PAUSE_FADE, 63275}, {IDC_STOP_FADE, 63276},
        {IDC_FIRST_PAGE, 63277}, {IDC_LAST_PAGE, 63278}, {IDC_MARK_IN, 63279},   {IDC_MARK_OUT, 63280},
        {IDC_MARK_THUMB, 63281},
    };
    for (const auto& [id, text] : buttons)
        transport->Add(new wxButton(this, id, LoadResString(text), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                       wxSizerFlags().Border(wxRIGHT, gap));
    transport->Add(new wxCheckBox(this, IDC_MUTE, LoadResString(63274)), wxSizerFlags().CenterVertical());
    left->Add(transport, wxSizerFlags().Border(wxTOP, gap));
    area->Add(left, wxSizerFlags(1).Expand());
    area->Add(new wxListBox(this, IDC_PAGE_LIST, wxDefaultPosition, FromDIP(wxSize(110, -1))),
              wxSizerFlags().Expand().Border(wxLEFT, gap));
    // The inverse style puts the maximum, 100, at the top of the vertical slider, which starts
    // there.
    area->Add(new wxSlider(this, IDC_VOLUME, 100, 0, 100, wxDefaultPosition, wxDefaultSize,
                           wxSL_VERTICAL | wxSL_INVERSE),
              wxSizerFlags().Expand().Border(wxLEFT, gap));
    return area;
}

CMissingMediaFileDialog::~CMissingMediaFileDialog()
{
    // The preview goes while the dialog's controls still exist.
    m_preview.reset();
}

wxString CMissingMediaFileDialog::GetUsageText() const
{
    return m_usageEdit->GetValue();
}

// A second call returns at once, so running this before ShowModal neither builds another preview
// nor assigns the candidate twice. SetCandidate has to come first: a path set afterwards is not
// tried on the cue and does not enable the replace button.
void CMissingMediaFileDialog::InitializeDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    // The preview is created while the cue still has the missing path; the Reload in ShowCandidate
    // then makes it pick up the candidate.
    if (m_templateId != IDD_MISSING_MEDIA_FILE && PreviewFactory())
        m_preview = PreviewFactory()(this, m_cue, m_layer);
    // "&Replace" is the default button; without a file to offer it stays disabled, so
    // Enter does nothing then.
    m_replace->Enable(!m_candidate.empty());
    m_replace->SetDefault();
    if (!m_candidate.empty())
        m_replace->SetFocus();
    if (!m_candidate.empty()) {
        // Tried on the working cue so that the preview shows it.
        AssignMissingMediaLayer(m_cue, m_layer, m_candidate);
        ShowCandidate();
    }
    // Hiding a button does not rearrange its sizer by itself, hence the Layout call that follows.
    m_deleteTemplate->Show(m_state.SearchKinds == kMissingPlaceTemplates);
    Layout();
}

int CMissingMediaFileDialog::ShowModal()
{
    InitializeDialog();
    return COwnerPlaced::ShowModal();
}

// There is no preview in the template without a candidate, nor when no factory is installed; the
// folder field is filled all the same.
void CMissingMediaFileDialog::ShowCandidate()
{
    m_folderEdit->SetValue(FolderPart(m_candidate));
    if (m_preview)
        m_preview->Reload();
}

// Also runs when no candidate was tried, and then just assigns the missing path once more.
void CMissingMediaFileDialog::UndoTentative()
{
    AssignMissingMediaLayer(m_cue, m_layer, m_missing);
    if (m_preview)
        m_preview->Reload();
}

// EndModal may be called only while ShowModal is running. If a handler is called on a dialog that
// is not modal, the result is kept as the return code instead.
void CMissingMediaFileDialog::Finish(int result)
{
    if (IsModal())
        EndModal(result);
    else
        SetReturnCode(result);
}

void CMissingMediaFileDialog::OnReplace()
{
    // The button is disabled without a candidate, but the method is public and can be called
    // directly.
    if (m_candidate.empty())
        return;
    wxBusyCursor wait;
    if (m_preview)
        m_preview->DataExchange(true);
    // The check box is read only here, so ticking it has no effect on the other endings.
    AcceptMissingMediaReplacement(m_state, m_cue, m_layer, m_missing, m_candidate, m_noPrompt->GetValue());
    Finish(kMissingFileReplaced);
}

void CMissingMediaFileDialog::OnBrowse()
{
    wxBusyCursor wait;
    bool chosen = false;
    // Both branches work on m_cue itself and report only whether something was chosen, so the path
    // is read back from the cue afterwards.
    if (m_layer == kLayerForeground) {
        // The media dialog of the cue's kind; its choice becomes the cue's content.
        chosen = m_cue.SelectReplacementMedia(true, true, true, true, true, true);
    } else {
        chosen = ReplaceMediaSource(m_cue, m_layer);
    }
    if (!chosen)
        return;   // nothing picked: the dialog stays
    const wxString path = MissingMediaLayerData(m_cue, m_layer).Path;
    if (path.empty())
        return;
    // Picking a file is also the confirmation: the path becomes the candidate and OnReplace closes
    // the dialog without a second click. When browsing is given up, m_candidate stays unchanged,
    // so a file offered earlier can still be accepted.
    m_candidate = path;
    m_replace->Enable();
    ShowCandidate();
    OnReplace();
}

void CMissingMediaFileDialog::OnSkip()
{
    wxBusyCursor wait;
    // The path goes back before Finish, so the cue is already restored when ShowModal returns to
    // the caller.
    UndoTentative();
    Finish(kMissingFileSkipped);
}

void CMissingMediaFileDialog::OnCancelSearch()
{
    wxBusyCursor wait;
    UndoTentative();
    // Recorded in the shared state besides the return code, so code that holds only the state can
    // tell that the search was stopped.
    m_state.cancelled = true;
    Finish(kMissingFileSearchCancelled);
}

void CMissingMediaFileDialog::OnDeleteTemplate()
{
    wxString reason;
    if (!DeleteCueTemplateFile(m_cue, reason)) {
        // Nothing was deleted: the user decides again.
        if (ShowError)
            ShowError(reason);
        else
            ShowMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Set only once the delete has succeeded; after a failure the dialog is still open and the
    // state unchanged.
    m_state.templateDeleted = true;
    Finish(kMissingFileTemplateDeleted);
}

int AskForMissingFile(MissingMediaState& state, CMediaItem& cue, int layer, const wxString& candidate,
                      wxWindow* parent)
{
    // The template follows from the candidate: an empty one gives the dialog without a preview
    // area.
    CMissingMediaFileDialog dialog(candidate.empty() ? IDD_MISSING_MEDIA_FILE : IDD_REPLACE_MEDIA_FILE, cue, layer,
                                   state, parent);
    // Must precede ShowModal, whose initialisation reads the candidate.
    dialog.SetCandidate(candidate);
    return dialog.ShowModal();
}
