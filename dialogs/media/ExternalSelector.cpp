/*
 * Lets the user pick a video and an audio source from two lists and applies each choice at once.
 * CExternalSelectorModel holds the entries and selections; the form copies them into the controls
 * and hands back row numbers. A device notice, or a choice whose device has gone, rebuilds both
 * lists from the model.
 */
#include "dialogs/media/ExternalSelector.h"

#include "media/DeviceNotice.h"
#include "platform/Archive.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

CExternalSelector::CExternalSelector(wxWindow* parent, int mode, IExternalSelectorOwner& owner,
                                     CExternalSelectorModel::VideoDeviceSource videoDevices,
                                     CExternalSelectorModel::AudioDeviceSource audioDevices)
    : CSelector(366, parent), m_model(mode, &owner, std::move(videoDevices), std::move(audioDevices))
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    auto* grid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(6));
    grid->AddGrowableCol(1);
    wxWindow* group = box->GetStaticBox();
    grid->Add(new wxStaticText(group, wxID_ANY, "Video:"), wxSizerFlags().CentreVertical());
    m_video = new wxChoice(group, IDC_EXT_VIDEO);
    grid->Add(m_video, wxSizerFlags(1).Expand());
    grid->Add(new wxStaticText(group, wxID_ANY, "Audio:"), wxSizerFlags().CentreVertical());
    m_audio = new wxChoice(group, IDC_EXT_AUDIO);
    grid->Add(m_audio, wxSizerFlags(1).Expand());
    box->Add(grid, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    SetSizer(top);

    m_video->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChosen(); });
    m_audio->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChosen(); });
    OnInitDialog();
    // Listening starts last, because the callback refills lists that must exist by then. It holds
    // this form's pointer, so the destructor ends it.
    m_noticeId = ListenForDeviceNotices([this](int kind, bool) {
        // Cameras are listed as the program last read them; sound inputs afresh.
        if (kind == kDeviceNoticeCapture || kind == kDeviceNoticeSoundInput)
            OnDeviceChange();
    });
}

CExternalSelector::~CExternalSelector()
{
    StopListeningForDeviceNotices(m_noticeId);
}

bool CExternalSelector::OnInitDialog()
{
    CSelector::OnInitDialog();
    // The form never gets smaller than it was made.
    SetMinSize(GetBestSize());
    // A host that lays the form out runs this again: the lists are filled anew.
    m_model.ClearLists();
    m_model.FillLists();
    FillLists();
    ShowCurrentSource();
    return true;
}

// Rows are added in the model's order and none is left out, because selections travel both ways as
// plain row numbers: the third video entry is row 2 here and in the model.
void CExternalSelector::FillLists()
{
    m_video->Clear();
    m_audio->Clear();
    for (const CExternalSelectorModel::VideoItem& item : m_model.GetVideoItems())
        m_video->Append(item.Text);
    for (const wxString& name : m_model.GetAudioItems())
        m_audio->Append(name);
    m_video->Enable(m_model.IsVideoEnabled());
    m_audio->Enable(m_model.IsAudioEnabled());
}

void CExternalSelector::ShowCurrentSource()
{
    // The model works out the selections first. Setting them raises no choice event, so showing a
    // source does not apply it.
    m_model.ShowCurrentSource();
    m_video->SetSelection(m_model.GetVideoSelection());
    m_audio->SetSelection(m_model.GetAudioSelection());
}

void CExternalSelector::OnDeviceChange()
{
    m_model.OnDeviceChange();
    FillLists();
    ShowCurrentSource();
}

// Both lists are read whichever one changed, so the model applies a matching pair.
void CExternalSelector::OnListChosen()
{
    m_model.SetVideoSelection(m_video->GetSelection());
    m_model.SetAudioSelection(m_audio->GetSelection());
    ApplySelection();
}

void CExternalSelector::ApplySelection()
{
    wxBusyCursor wait;
    // Only CInvalidArgException is handled here; any other exception goes on to the caller.
    try {
        m_model.ApplySelection();
    } catch (const CInvalidArgException&) {
        // The entry's device left the program's list after the list was filled: the lists
        // are shown as the program knows the devices now.
        OnDeviceChange();
    }
}
