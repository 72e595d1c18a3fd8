// "Select Songs": the songs of the library (those with stanzas) in a sortable list, from
// which the song exporters take the records to write.
#pragma once

#include "library/SongDialogRules.h"
#include "online/gui/ListSong.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

class CSongSelector : public COwnerPlaced<wxDialog>, public IListSongHost {
public:
    enum { IDD = 522, IDC_SONG_LIST = 1967, IDC_PROMPT = 1968 };
    // The selection is filled on OK and left alone on Cancel.
    CSongSelector(SongSelection& selection, wxWindow* parent);
    int DoModal() { return ShowModal(); }
    CListSong* GetList() const { return m_list; }

    // IListSongHost: the library's songs, in a dialog.
    int GetListSourceKind() const override { return 0; }
    bool IsInDialog() const override { return true; }
    bool IsCurrentPlaylistSource() const override { return false; }

private:
    void Fill();
    void OnOK();

    SongSelection& m_selection;
    CListSong* m_list = nullptr;
};
