// Unlinked Teamlyre Song: a song downloaded from the planning service that the library
// does not know, shown beside a song finder over the library. The operator links it to
// a library song, adds it to the library as a new song, or sets it aside.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <memory>

class CLyricItem;
class CPageSongFinder;
class CTeamlyreItemSong;
class wxButton;
class wxStaticText;
class wxTextCtrl;

enum : int {
    IDD_TL_LINK_SONG = 714,
    IDC_TL_LINK = 1174,
    IDC_TL_NEW = 1175,
    IDC_TL_IGNORE = 1173,
    IDC_TL_LIBRARY_PLAY_ORDER = 1284,
    IDC_TL_SONG_PLAY_ORDER = 1165,
    IDC_TL_SONG_AUTHOR = 1167,
    IDC_TL_LIBRARY_AUTHOR = 2140,
    IDC_TL_SONG_TITLE = 1166,
    IDC_TL_LIBRARY_TITLE = 1014,
    IDC_TL_FINDER_PLACE = 1848,
};

class CTLLinkSongDlg : public COwnerPlaced<wxDialog> {
public:
    CTLLinkSongDlg(CTeamlyreItemSong& item, wxWindow* parent);
    ~CTLLinkSongDlg() override;

    // The library song of the finder's first selected row; Link is disabled without one.
    void ShowLibrarySong();
    void OnIgnore();
    void OnLink();
    void OnNew();
    // True when a song item of the application's sets is linked to a song of that id.
    static bool IsLinkedInAnySet(const CLyricItem& cue);

    CPageSongFinder* GetFinder() const { return m_finder; }
    const CLyricItem& GetLibrarySong() const { return *m_librarySong; }

private:
    CTeamlyreItemSong& m_item;
    CPageSongFinder* m_finder = nullptr;
    std::unique_ptr<CLyricItem> m_librarySong;
    wxTextCtrl* m_libraryPlayOrder = nullptr;
    wxTextCtrl* m_songPlayOrder = nullptr;
    wxStaticText* m_songAuthor = nullptr;
    wxStaticText* m_libraryAuthor = nullptr;
    wxStaticText* m_songTitle = nullptr;
    wxStaticText* m_libraryTitle = nullptr;
    wxButton* m_link = nullptr;
};
