#include "online/gui/SongSelector.h"

#include "base/GlobalHelpers.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongSearch.h"
#include "library/gui/ErrorsDialog.h"
#include "online/SongList.h"
#include "online/gui/ListSong.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

CSongSelector::CSongSelector(SongSelection& selection, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Select Songs", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_selection(selection)
{
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, IDC_PROMPT, LoadResString(IDS_SELECT_SONGS_FOR_EXPORT)),
               wxSizerFlags().Border(wxALL, gap));
    m_list = new CListSong(this, IDC_SONG_LIST, wxDefaultPosition, FromDIP(wxSize(420, 360)));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    Fill();
}

void CSongSelector::Fill()
{
    wxBusyCursor wait;
    m_list->SetHost(this);
    // Title and song id only; the quick song deck's column widths are not the selector's.
    m_list->Init(1, true, 9);
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    if (!session.IsOpen())
        return;
    std::string sql = "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs";
    // Only songs with stanzas, once the library has its current tables: the first stanza
    // found decides, where a count would read every stanza of every song.
    if (IsSongLibraryAvailable(SONGLIB_READY))
        sql += " WHERE EXISTS (SELECT 1 FROM Verses WHERE Verses.Record=Songs.Record)";
    // Read as the song lists read their rows: each time text is parsed once.
    std::vector<CSongSearchRow> rows;
    try {
        CDbStatement query(session, sql);
        ReadSongTitleRows(query, rows);
    } catch (const COLEDBException& error) {
        m_list->AddRows(SongListEntries(rows));
        CErrorsDialog(error, this).ShowModal();
        return;
    }
    m_list->AddRows(SongListEntries(rows));
}

void CSongSelector::OnOK()
{
    // In list order, as the user sorted it.
    SongSelection chosen;
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (CSongListEntry* entry = m_list->GetEntry(int(row)))
            chosen.Records.push_back(entry->Record);
    chosen.Count = int(chosen.Records.size());
    m_selection = std::move(chosen);
    EndModal(wxID_OK);
}
