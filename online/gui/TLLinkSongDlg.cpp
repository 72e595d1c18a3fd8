/*
 * Links a song of a Teamlyre set to a song of the library, adds it there as a new one, or marks it
 * as ignored. A selection in the embedded finder goes through ShowLibrarySong, which loads the
 * song for display and turns the Link button on or off. OnLink, OnNew and OnIgnore work directly
 * on the item given to the constructor and end the dialog with OK once done. In the item's state,
 * 1 stands for linked and 3 for ignored.
 */
#include "online/gui/TLLinkSongDlg.h"

#include "base/GlobalHelpers.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"
#include "online/SongList.h"
#include "online/SongFinder.h"
#include "online/TeamlyreData.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>

enum : unsigned {
    IDS_TL_ALREADY_LINKED = 39931,
    IDS_TL_ADD_TO_LIBRARY = 59444,
    IDS_TL_LINK_CAPTION = 67416,
    IDS_TL_SONG_BOX = 67417,
    IDS_TL_LINK_BOX = 67418,
    IDS_TL_LIBRARY_BOX = 67419,
    IDS_TL_LINK_BUTTON = 67420,
    IDS_TL_NEW_BUTTON = 67421,
    IDS_TL_IGNORE_BUTTON = 67422,
};

namespace {

// Builds one titled box and hands its three controls back through the reference parameters. They
// are children of the static box, not of the dialog, as a static box sizer expects. The service's
// song and the library's song use the same layout.
wxStaticBoxSizer* SongBox(wxWindow* parent, unsigned caption, wxStaticText*& title, wxTextCtrl*& playOrder,
                          wxStaticText*& author, int titleId, int playOrderId, int authorId)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, LoadResString(caption));
    wxWindow* inside = box->GetStaticBox();
    title = new wxStaticText(inside, titleId, wxString());
    playOrder = new wxTextCtrl(inside, playOrderId, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(260, -1)),
                               wxTE_READONLY);
    author = new wxStaticText(inside, authorId, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(260, 60)));
    box->Add(title, wxSizerFlags().Border(wxALL, 4));
    box->Add(playOrder, wxSizerFlags().Expand().Border(wxALL, 4));
    box->Add(author, wxSizerFlags(1).Expand().Border(wxALL, 4));
    return box;
}

} // namespace

// The item is held by reference and must outlive the dialog. The library song starts as an empty
// item, so m_librarySong is not null even before a selection.
CTLLinkSongDlg::CTLLinkSongDlg(CTeamlyreItemSong& item, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(IDS_TL_LINK_CAPTION), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_item(item), m_librarySong(std::make_unique<CLyricItem>())
{
    const int gap = FromDIP(7);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(SongBox(this, IDS_TL_SONG_BOX, m_songTitle, m_songPlayOrder, m_songAuthor, IDC_TL_SONG_TITLE,
                      IDC_TL_SONG_PLAY_ORDER, IDC_TL_SONG_AUTHOR),
              wxSizerFlags(1).Expand());
    left->Add(SongBox(this, IDS_TL_LINK_BOX, m_libraryTitle, m_libraryPlayOrder, m_libraryAuthor,
                      IDC_TL_LIBRARY_TITLE, IDC_TL_LIBRARY_PLAY_ORDER, IDC_TL_LIBRARY_AUTHOR),
              wxSizerFlags(1).Expand().Border(wxTOP, gap));

    auto* libraryBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(IDS_TL_LIBRARY_BOX));
    // The finder in its compact form fills the library box.
    m_finder = new CPageSongFinder(-1, FinderCompact, this, IDC_TL_FINDER_PLACE);
    m_finder->SetMinSize(FromDIP(wxSize(340, 320)));
    libraryBox->Add(m_finder, wxSizerFlags(1).Expand().Border(wxALL, 4));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, wxSizerFlags().Expand());
    top->Add(libraryBox, wxSizerFlags(1).Expand().Border(wxLEFT, gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_link = new wxButton(this, IDC_TL_LINK, LoadResString(IDS_TL_LINK_BUTTON));
    buttons->Add(m_link);
    buttons->Add(new wxButton(this, IDC_TL_NEW, LoadResString(IDS_TL_NEW_BUTTON)), wxSizerFlags().Border(wxLEFT, gap));
    buttons->Add(new wxButton(this, IDC_TL_IGNORE, LoadResString(IDS_TL_IGNORE_BUTTON)),
                 wxSizerFlags().Border(wxLEFT, gap));
    buttons->Add(new wxButton(this, wxID_CANCEL), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    SetSizerAndFit(sizer);

    if (const CLyricItem* song = m_item.m_lyric.get()) {
        m_songTitle->SetLabel(song->SongTitle);
        m_songPlayOrder->ChangeValue(song->FormatPlayOrder());
        m_songAuthor->SetLabel(song->Author + ";\n\n" + song->Copyright);
    }
    // Stays off until ShowLibrarySong has a selected row, as OnLink needs that song's title and
    // id.
    m_link->Disable();

    m_finder->GetList()->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // Skip lets the list's own handling of the selection go on.
        event.Skip();
        ShowLibrarySong();
    });
    // Clearing the selection must be followed as well, or Link would stay on with no row selected.
    m_finder->GetList()->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
        event.Skip();
        ShowLibrarySong();
    });
    // A search refills the list without selection events of its own.
    Bind(EVT_FINDER_NOTIFY, [this](wxCommandEvent& event) {
        if (event.GetInt() == FinderSearched || event.GetInt() == FinderFocusChanged)
            ShowLibrarySong();
    });
    m_link->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLink(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); }, IDC_TL_NEW);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnIgnore(); }, IDC_TL_IGNORE);
}

CTLLinkSongDlg::~CTLLinkSongDlg() = default;

// Follows the finder's list. With several rows selected the first one counts; with none Link is
// turned off and the texts stay as they were.
void CTLLinkSongDlg::ShowLibrarySong()
{
    CSongListEntry* entry = m_finder->GetList()->GetFirstSelectedEntry();
    if (!entry) {
        m_link->Disable();
        return;
    }
    // Loads into a fresh item, so nothing of the song shown before can remain in it.
    auto song = std::make_unique<CLyricItem>();
    if (!LoadFinderSong(*song, entry->Record)) {
        // The report needs the item that failed, so it comes before the replacement. The empty
        // item then keeps half-read texts off the dialog.
        ReportUnexpectedFormat(*song);
        song = std::make_unique<CLyricItem>();
    }
    m_librarySong = std::move(song);
    m_libraryTitle->SetLabel(m_librarySong->SongTitle);
    m_libraryPlayOrder->ChangeValue(m_librarySong->FormatPlayOrder());
    m_libraryAuthor->SetLabel(m_librarySong->Author + "\n\n" + m_librarySong->Copyright);
    m_link->Enable();
}

// Changes the state alone; the item keeps the cue it has. OK tells the caller that a choice was
// made.
void CTLLinkSongDlg::OnIgnore()
{
    m_item.m_songState = 3;
    EndModal(wxID_OK);
}

// Looks through the items of all sets in the shared Teamlyre data for a linked song with the cue's
// SongID. The title plays no part, so a renamed song is still found.
bool CTLLinkSongDlg::IsLinkedInAnySet(const CLyricItem& cue)
{
    for (const CTeamlyreSet& set : TheTeamlyreData().m_sets)
        for (const auto& item : set.m_items)
            if (item->IsSong() && item->GetSongState() == 1) {
                const auto& song = static_cast<const CTeamlyreItemSong&>(*item);
                if (song.m_lyric && song.m_lyric->SongID == cue.SongID)
                    return true;
            }
    return false;
}

// The item is not touched until the record is found, the cue is loaded and any question is
// answered with Yes. Each return before that leaves the dialog open for another choice.
void CTLLinkSongDlg::OnLink()
{
    if (!m_item.m_lyric)
        return;
    // The song on show supplies just the title and id for the search. The cue to be linked is read
    // anew from the library record, and a negative record means there is none.
    const int record = FindSongRecord(m_librarySong->SongTitle, m_librarySong->SongID);
    auto cue = std::make_unique<CLyricItem>();
    try {
        if (record < 0 || !LoadFromCueRecord(*cue, record))
            return;
    } catch (const std::exception&) {
        return;
    }
    // The question is asked only if the song is already linked somewhere; any answer but Yes stops
    // the link.
    if (IsLinkedInAnySet(*cue) &&
        ShowWindowMessageBox(this, LoadResString(IDS_TL_ALREADY_LINKED), wxString(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    // The old cue goes before the new one takes its place in m_lyric.
    m_item.DeleteCue();
    // The service's ids are set before the save, so the cue handed to the library already carries
    // them.
    cue->TLSongID = m_item.m_songId;
    cue->TLSongViewID = m_item.m_viewId;
    // A save that throws does not stop the link; the item still takes the cue and becomes linked.
    try {
        SaveSongToLibrary(*cue, false);
    } catch (const std::exception&) {
    }
    m_item.m_lyric = std::move(cue);
    m_item.m_songState = 1;
    EndModal(wxID_OK);
}

// Offers the item's own song for the library, with its title and id as the starting values. Cancel
// in the save dialog returns here with this dialog still open.
void CTLLinkSongDlg::OnNew()
{
    if (!m_item.m_lyric)
        return;
    CLyricItem& song = *m_item.m_lyric;
    CSaveSongDialog dialog(this);
    dialog.m_caption = LoadResString(IDS_TL_ADD_TO_LIBRARY);
    dialog.m_song = &song;
    dialog.m_cueName = song.SongTitle;
    dialog.m_songId = song.SongID;
    dialog.m_title = song.SongTitle;
    if (dialog.DoModal() != wxID_OK)
        return;
    // A linked item keeps its cue: a copy goes to the library.
    const bool linked = m_item.m_songState == 1;
    // The new title, id and template go into the target. For a linked item that is the copy, so
    // its cue keeps its own values; otherwise the item's song is changed itself and becomes the
    // linked cue.
    std::unique_ptr<CLyricItem> copy = linked ? std::make_unique<CLyricItem>(song) : nullptr;
    CLyricItem& target = linked ? *copy : song;
    target.SongTitle = dialog.m_title;
    target.SetTitle(dialog.m_cueName);
    target.SongID = dialog.m_songId;
    ApplyDefaultTemplate(&target);
    // Stays false if the save throws, so a failure by exception and one by return value are
    // handled alike.
    bool saved = false;
    try {
        saved = SaveSongToLibrary(target, true);
    } catch (const std::exception&) {
    }
    // An unlinked item becomes linked only after a successful save; one already in state 1 needs
    // no change.
    if (saved && !linked)
        m_item.m_songState = 1;
    EndModal(wxID_OK);
}
