// The Synchora Settings dialog: a property grid over a private copy of the sync settings
// (enable, account, server, recent playlists, flashing on a message). On OK the caller
// takes the copy back and restarts or stops the sync service when that is needed.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "platform/gui/DialogOwner.h"

#include <functional>
#include <memory>

class CLyricItem;
class CPageSongFinder;
class CPaneVersel;
class wxPropertyGrid;
class wxPropertyGridEvent;

enum : int {
    IDD_SYNCHORA_SETTINGS = 605,
    IDC_SY_GRID_FRAME = 2154,
    IDC_SY_GRID = 2155,
    IDC_SY_WEB_LINK = 1168,
};

// The items' string ids, also their names in the grid.
enum : unsigned {
    IDS_SY_ENABLE = 10400,
    IDS_SY_ACCOUNT_ID = 10401,
    IDS_SY_SERVER = 10404,
    IDS_SY_RECENT_PLAYLISTS = 10405,
    IDS_SY_CLEAR_PLAYLISTS = 10406,
    IDS_SY_FLASH_WINDOW = 10407,
};

// The sync fields of the options, in their order there.
struct SynchoraSettings {
    int enabled = 0;
    int recentPlaylists = 5;
    int flashWindow = 1;
    wxString accountId;
    wxString server;
};

inline constexpr int kSynchoraMinRecentPlaylists = 1;
inline constexpr int kSynchoraMaxRecentPlaylists = 10;

class CSynchoraSettingsDlg : public CBaseDialog {
public:
    // deckFinder gives the song finder of the main window's song deck (null when there is
    // none); by default the main window's.
    explicit CSynchoraSettingsDlg(wxWindow* parent, std::function<CPageSongFinder*()> deckFinder = nullptr);
    ~CSynchoraSettingsDlg() override;

    void SetSettings(const SynchoraSettings& settings);
    // Copies the dialog's settings back; a ticked "Clear Playlists MRU" empties the song
    // deck's remembered sync playlists. False when the dialog holds no settings.
    bool GetSettings(SynchoraSettings& settings) const;

    bool OnInitDialog() override;
    wxPropertyGrid* GetGrid() const { return m_grid; }
    bool IsClearPlaylistsTicked() const { return m_clearPlaylists != 0; }

private:
    void FillGrid(SynchoraSettings& settings);
    void OnGridChanged(wxPropertyGridEvent& event);

    std::unique_ptr<SynchoraSettings> m_settings;
    wxPropertyGrid* m_grid = nullptr;
    int m_clearPlaylists = 0;
    std::function<CPageSongFinder*()> m_deckFinder;
};

// The service's web site behind the dialog's link: the installation value
// "SynchoraWebSite" of [OnlineServices], else the service's own address.
wxString SynchoraWebSite();

// Whether new sync settings need the service restarted or stopped: the enabled flag, the
// server (without regard to case) or the recent-playlist count changed.
bool SynchoraServiceNeedsRestart(const SynchoraSettings& before, const SynchoraSettings& after);

// Restarts or stops the sync service after the settings changed (the settings the service
// reads must hold the new values already) and empties the engine's last state text. The
// song deck, when there is one, also leaves the Synchora source and closes the message box
// pane when the service stops.
void RestartSynchoraService(CPaneVersel* deck);

// The main window's song deck, null when there is none.
CPaneVersel* MainWindowSongDeck();

enum : int {
    IDD_SYNCHORA_LINK = 614,
    IDC_SY_LINKED = 2132,
    IDC_SY_LINK_TITLE = 1000,
    IDC_SY_LINK_ID = 2118,
    IDC_SY_LINK_CREATED = 2120,
    IDC_SY_LINK_MODIFIED = 1240,
};

// How a lyric cue is linked to a Synchora song; clearing "Linked" and pressing OK removes
// the link.
class CSynchoraInCPBDlg : public COwnerPlaced<wxDialog> {
public:
    explicit CSynchoraInCPBDlg(wxWindow* parent);

    // Fills the fields from the cue's link (linked ticked).
    void SetFromSong(const CLyricItem& song);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int m_linked = 0;
    wxString m_title;
    wxString m_id;
    wxString m_createDate;
    wxString m_modifiedDate;
};

// Runs the link dialog over the cue; true when it ended with OK and "Linked" cleared (the
// caller then removes the cue's link).
bool RunSynchoraLinkDialog(wxWindow* parent, const CLyricItem& song);
