#include "online/gui/SelectSongDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/ProgressDisplays.h"
#include "library/SongDialogRules.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/PageSongFinder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// The preview shows the song's pages only (no notes, stage or other layers).
constexpr uint32_t kPickerPreviewFlags = 2048;

std::unique_ptr<CLyricItem> LoadSong(int record)
{
    auto song = std::make_unique<CLyricItem>();
    return LoadFinderSong(*song, record) ? std::move(song) : nullptr;
}

// Finder rows dropped on the chosen list are added as Add adds them. The finder drags its
// rows as script cues with song text files; texts are taken too.
class CSelTarget : public wxDropTarget {
public:
    explicit CSelTarget(CSelectSongDlg* dialog) : m_dialog(dialog)
    {
        auto* data = new wxDataObjectComposite;
        data->Add(new wxCustomDataObject(wxDataFormat(kScriptClipboardFormat)), true);
        data->Add(new wxFileDataObject);
        data->Add(new wxTextDataObject);
        SetDataObject(data);
    }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override
    {
        return m_dialog->CanDrop() ? wxDragCopy : wxDragNone;
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult) override
    {
        // The rows come from the finder's selection; the dragged data only names them.
        if (!m_dialog->CanDrop())
            return wxDragNone;
        m_dialog->AddSelected();
        return wxDragCopy;
    }

private:
    CSelectSongDlg* m_dialog;
};

} // namespace

CSelectSongDlg::CSelectSongDlg(CMainItemArray& chosen, bool multiple, wxWindow* parent)
    : CBaseDialog(IDD, parent, "Select Song"), CSelectEngine(false, false, nullptr), m_result(chosen),
      m_multiple(multiple)
{
    m_previewFlags = kPickerPreviewFlags;
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_finder = new CPageSongFinder(1, FinderCompact, this, IDC_FINDER_PLACE);
    m_finder->SetMinSize(FromDIP(wxSize(340, 300)));
    top->Add(m_finder, wxSizerFlags(1).Expand());

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_add = new wxButton(this, IDC_ADD, "> Add");
    m_addAll = new wxButton(this, IDC_ADD_ALL, ">> Add All");
    m_remove = new wxButton(this, IDC_REMOVE, "< Remove");
    m_clear = new wxButton(this, IDC_CLEAR, "<< Clear");
    m_add->SetToolTip(LoadResString(42758));
    m_addAll->SetToolTip(LoadResString(60080));
    m_remove->SetToolTip(LoadResString(42793));
    m_clear->SetToolTip(LoadResString(42794));
    for (wxButton* button : {m_add, m_addAll, m_remove, m_clear})
        buttons->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    top->Add(buttons, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, gap));

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_chosen = new CListSong(this, IDC_CHOSEN, wxDefaultPosition, FromDIP(wxSize(280, 260)));
    m_chosen->SetHost(this);
    // Title and song id only; the quick song deck's column widths are not the picker's.
    m_chosen->Init(0, multiple, 1);
    m_count = new wxStaticText(this, IDC_COUNT, wxString());
    right->Add(m_chosen, wxSizerFlags(1).Expand());
    right->Add(m_count, wxSizerFlags().Border(wxTOP, gap));
    top->Add(right, wxSizerFlags(1).Expand());
    sizer->Add(top, wxSizerFlags(1).Expand().Border(wxALL, gap));

    // The preview with the template gallery above it, the page and media controls below,
    // and the song's information beside it.
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* previewColumn = new wxBoxSizer(wxVERTICAL);
    m_gallery = new CChildTemplateDialog(this);
    previewColumn->Add(m_gallery, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    previewColumn->Add(new wxStaticText(this, kSelPreviewFrame, wxString(), wxDefaultPosition,
                                        FromDIP(wxSize(256, 144))));
    const wxSize buttonSize = FromDIP(wxSize(24, 24));
    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, unsigned> pageButtons[] = {
        {kSelFirstPage, 41844}, {kSelPreviousPage, 41845}, {kSelNextPage, 41846}, {kSelLastPage, 41847}};
    for (const auto& [id, tip] : pageButtons) {
        auto* button = new CIconButton(this, id, wxString(), BUTTON_TYPE_PUSH, wxDefaultPosition, buttonSize);
        button->SetToolTip(LoadResString(tip));
        pages->Add(button);
    }
    pages->AddStretchSpacer();
    auto* fire = new wxButton(this, kSelFire, LoadResString(41837), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    fire->SetToolTip(LoadResString(41837));
    pages->Add(fire);
    previewColumn->Add(pages, wxSizerFlags().Expand().Border(wxTOP, gap));
    auto* media = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, unsigned> mediaButtons[] = {{kSelPlay, 41879}, {kSelPause, 41881}, {kSelStop, 41880}};
    for (const auto& [id, tip] : mediaButtons) {
        auto* button = new CIconButton(this, id, wxString(), BUTTON_TYPE_PUSH, wxDefaultPosition, buttonSize);
        button->SetToolTip(LoadResString(tip));
        media->Add(button);
    }
    auto* position = new wxSlider(this, kSelPosition, 0, 0, 1);
    position->SetToolTip(LoadResString(168));
    media->Add(position, wxSizerFlags(1).CenterVertical());
    auto* mute = new wxCheckBox(this, kSelMute, LoadResString(63212));
    mute->SetToolTip(LoadResString(41857));
    media->Add(mute, wxSizerFlags().CenterVertical());
    previewColumn->Add(media, wxSizerFlags().Expand().Border(wxTOP, gap));
    bottom->Add(previewColumn);
    auto* info = new wxBoxSizer(wxVERTICAL);
    m_title = new wxStaticText(this, IDC_TITLE, wxString());
    m_songId = new wxStaticText(this, IDC_SONG_ID, wxString());
    m_lyrics = new wxTextCtrl(this, IDC_LYRICS, wxString(), wxDefaultPosition, FromDIP(wxSize(260, 120)),
                              wxTE_MULTILINE | wxTE_READONLY);
    info->Add(m_title);
    info->Add(m_songId, wxSizerFlags().Border(wxTOP, gap));
    info->Add(m_lyrics, wxSizerFlags(1).Expand().Border(wxTOP, gap));
    bottom->Add(info, wxSizerFlags(1).Expand().Border(wxLEFT, gap));
    sizer->Add(bottom, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));

    auto* ok = new wxStdDialogButtonSizer();
    ok->AddButton(new wxButton(this, wxID_OK, "Select"));
    ok->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    ok->Realize();
    sizer->Add(ok, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    m_chosen->SetDropTarget(new CSelTarget(this));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddAll(); }, IDC_ADD_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearChosen(); }, IDC_CLEAR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& e) {
        e.Skip();
        if (e.GetInt() != kTemplateNotifyBeforeChange)
            OnTemplateApplied();
    });
    Bind(EVT_FINDER_NOTIFY, [this](wxCommandEvent& e) { OnFinderNotify(e.GetInt()); });
    m_chosen->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { PreviewChosen(int(e.GetIndex()), false); });
    // The engine answers the page, media and Play controls.
    AttachToDialog(this);
    m_finder->SetFocus();
    if (m_finder->GetList()->GetRowCount() > 0) {
        m_finder->GetList()->SelectRow(0, false);
        PreviewFinderSelection();
    }
    UpdateButtons();
}

CSelectSongDlg::~CSelectSongDlg()
{
    // The preview and the gallery let go of the song before the song goes.
    m_gallery->SetItem(nullptr);
    ForgetHeldItem();
    ReleasePreview();
    m_chosen->DeleteAllRows();
}

void CSelectSongDlg::ShowSongInformation()
{
    CLyricItem* song = m_previewSong.get();
    m_title->SetLabel(song ? song->SongTitle : wxString());
    // A long title is cut by the field; its tip shows it whole.
    m_title->SetToolTip(m_title->GetLabel());
    m_songId->SetLabel(song ? song->SongID : wxString());
    m_lyrics->ChangeValue(song ? song->FormatPlayOrder() : wxString());
}

void CSelectSongDlg::ShowPreviewSong(std::unique_ptr<CLyricItem> song, bool templateChoice)
{
    m_gallery->SetItem(nullptr);
    SetItem(nullptr);
    m_previewSong = std::move(song);
    SetItem(m_previewSong.get());
    m_gallery->SetItem(m_previewSong.get());
    // A template is chosen for songs already chosen, not for the finder's row.
    m_gallery->EnableGallery(templateChoice);
    RefreshPreview(0);
}

void CSelectSongDlg::PreviewFinderSelection()
{
    CSongListEntry* entry = m_finder->GetList()->GetFirstSelectedEntry();
    std::unique_ptr<CLyricItem> song = entry ? LoadSong(entry->Record) : nullptr;
    if (!song) {
        auto empty = CreateItemByCueType(CueTypeLyric, true);
        song.reset(dynamic_cast<CLyricItem*>(empty.release()));
    }
    ShowPreviewSong(std::move(song), false);
    ShowSongInformation();
    UpdateButtons();
}

void CSelectSongDlg::PreviewChosen(int row, bool scroll)
{
    CSongListEntry* entry = m_chosen->GetEntry(row);
    if (!entry || !entry->Song)
        return;
    if (scroll)
        m_chosen->EnsureVisible(row);
    auto song = std::make_unique<CLyricItem>();
    CloneByArchive(*entry->Song, *song);
    ShowPreviewSong(std::move(song), true);
    ShowSongInformation();
    UpdateButtons();
}

bool CSelectSongDlg::AddFinderRow(const CSongListEntry& entry)
{
    // A song already chosen from the same finder row is not added twice.
    for (int row = 0; row < m_chosen->GetRowCount(); ++row) {
        const CSongListEntry* chosen = m_chosen->GetEntry(row);
        if (chosen && chosen->Record == entry.Record && chosen->Title == entry.Title && chosen->SongID == entry.SongID)
            return false;
    }
    std::unique_ptr<CLyricItem> song = LoadSong(entry.Record);
    if (!song)
        return false;
    auto copy = std::make_unique<CSongListEntry>(entry.Title, entry.SongID, entry.Record, entry.ModificationTime);
    copy->Song = std::move(song);
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    rows.push_back(std::move(copy));
    m_chosen->AddRows(std::move(rows));
    return true;
}

void CSelectSongDlg::AddSelected()
{
    if (!CanDrop())
        return;
    for (long row = 0; row < m_chosen->GetItemCount(); ++row)
        m_chosen->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    CListSong* finder = m_finder->GetList();
    for (long row = finder->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = finder->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const CSongListEntry* entry = finder->GetEntry(int(row)))
            AddFinderRow(*entry);
    if (m_chosen->GetRowCount() > 0) {
        const int last = m_chosen->GetRowCount() - 1;
        m_chosen->SelectRow(last, true);
        PreviewChosen(last, true);
        m_chosen->SetFocus();
    }
    UpdateButtons();
}

void CSelectSongDlg::AddAll()
{
    for (long row = 0; row < m_chosen->GetItemCount(); ++row)
        m_chosen->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    CListSong* finder = m_finder->GetList();
    const int total = finder->GetRowCount();
    {
        CProgress progress(GetTitle(), IDS_LOADING_SONGS, true, this);
        for (int row = 0; row < total && progress.CanContinue(); ++row) {
            if (const CSongListEntry* entry = finder->GetEntry(row))
                AddFinderRow(*entry);
            progress.SetProgress(row + 1, total);
        }
    }
    if (m_chosen->GetRowCount() > 0) {
        const int last = m_chosen->GetRowCount() - 1;
        m_chosen->SelectRow(last, true);
        PreviewChosen(last, true);
    }
    UpdateButtons();
}

void CSelectSongDlg::RemoveSelected()
{
    // Exactly the selected rows go, from the last so the indexes stay right.
    std::vector<int> rows;
    for (long row = m_chosen->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_chosen->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(int(row));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_chosen->DeleteRow(*it);
    PreviewFinderSelection();
}

void CSelectSongDlg::ClearChosen()
{
    m_chosen->DeleteAllRows();
    PreviewFinderSelection();
}

void CSelectSongDlg::OnFinderNotify(int code)
{
    if (code == FinderSearched || code == FinderFocusChanged) {
        PreviewFinderSelection();
    } else if (code == FinderRowChosen) {
        if (!m_multiple)
            ClearChosen();
        AddSelected();
    }
}

bool CSelectSongDlg::CanDrop() const
{
    return ComputeSongPickerState(m_multiple, m_finder->GetList()->GetSelectedRowCount(),
                                  m_finder->GetList()->GetRowCount(), m_chosen->GetRowCount())
        .Add;
}

void CSelectSongDlg::UpdateButtons()
{
    const SongPickerState state = ComputeSongPickerState(m_multiple, m_finder->GetList()->GetSelectedRowCount(),
                                                         m_finder->GetList()->GetRowCount(), m_chosen->GetRowCount());
    FindWindow(wxID_OK)->Enable(state.Select);
    m_remove->Enable(state.Remove);
    m_clear->Enable(state.Clear);
    m_add->Enable(state.Add);
    m_addAll->Enable(state.AddAll);
    m_count->SetLabel(state.CountText);
}

void CSelectSongDlg::OnTemplateApplied()
{
    if (!m_previewSong)
        return;
    wxBusyCursor wait;
    const wxString templateName = m_previewSong->Template;
    for (long row = m_chosen->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_chosen->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        CSongListEntry* entry = m_chosen->GetEntry(int(row));
        if (!entry || !entry->Song || entry->Song.get() == m_previewSong.get())
            continue;
        ApplyTemplateByName(entry->Song.get(), templateName, true);
        entry->Song->ModificationTime = int64_t(wxDateTime::Now().GetTicks());
        SaveSongToLibrary(*entry->Song, false);
    }
    RefreshPreview(0);
}

bool CSelectSongDlg::OnSelect()
{
    if (m_chosen->GetRowCount() == 0)
        return false;
    for (int row = 0; row < m_chosen->GetRowCount(); ++row)
        if (CSongListEntry* entry = m_chosen->GetEntry(row); entry && entry->Song)
            m_result.Add(entry->Song.release());
    EndModal(wxID_OK);
    return true;
}

void ChooseSongsForInsert(CMainItemArray& list, bool multiple, wxWindow* parent)
{
    CSelectSongDlg dialog(list, multiple, parent);
    dialog.DoModal();
}
