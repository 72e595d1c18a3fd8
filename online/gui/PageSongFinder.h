// The song finder page: the search box, the source list, the song list and, on the deck
// page, the section preview of the chosen song, three tool bars and a title bar whose
// button drags the song into the script. The deck page lives in the quick song deck;
// the compact page is the song picker of the song dialogs. The page tells its host what
// the user did with EVT_FINDER_NOTIFY.
#pragma once

#include "controls/MRUList.h"
#include "dialogs/model/TemplateDialogs.h"
#include "model/PrintSongs.h"
#include "online/SongFinder.h"
#include "online/SongFinderCommands.h"
#include "online/gui/ListSong.h"
#include "online/gui/TitleBarGroup.h"

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <vector>

class CChapters;
class CColorStatic;
class CSongDragData;
class CSourceComboBox;
class CTeamlyreItemSong;
struct MissingMediaState;
class CLyricItem;
class wxAuiToolBar;
class wxPrintDialogData;
class wxMenu;
class wxStaticBitmap;

// Controls and commands of the page.
enum : int {
    kFinderList = 1013,
    kFinderListButton = 1014,
    kFinderSectionsButton = 1015,
    kFinderDeckStatus = 1030,
    kFinderCompactStatus = 1060,
    kFinderSourceCombo = 1058,
    kFinderSearchBox = 1284,
    kFinderGroupButton = 1003,
    kFinderGroupsButton = 1659,
    kFinderMoreButton = 1184,
    kFinderTitleStatic = 1738,
    kFinderFind = 4002,
    kFinderSourceSplit = 4003,
    kFinderSourceTool = 4004,
    kFinderLibraryTools = 40003,
    kFinderGroupManager = 40033,
    kFinderTemplateOptions = 40200,
    kFinderTemplateCombo = 40201,
    kFinderSourceStandard = 40059,
    kFinderSourceSongSelect = 40060,
    kFinderSourceTeamlyre = 40061,
    kFinderSourcePlanningCenter = 40062,
    kFinderSourceSynchora = 40063,
    // The Teamlyre menu (button 4004 in the Teamlyre kind).
    kFinderMenuTeamlyreSets = 31833,
    kFinderTlRetrieveSets = 40120,
    kFinderTlCopySet = 40066,
    kFinderTlDeleteSet = 40072,
    kFinderTlDeleteAllSets = 40074,
    kFinderTlSettings = 40076,
};

// What the page asks of the application; each may be empty.
struct SongFinderHooks {
    // The text-search fields of the options (bit i for field i, 128 "Info").
    std::function<unsigned()> searchFieldMask;
    // The interface language option (10 Spanish).
    std::function<int()> interfaceLanguage;
    // The song group manager (modal).
    std::function<void(wxWindow* parent)> songGroupManager;
    // Help of a context.
    std::function<void(int context)> showHelp;
    // Answers the template options menu in place of the user (the chosen item's id, or
    // wxID_NONE).
    std::function<int(const wxMenu& menu)> templateMenuAnswer;
    // The source menu opens (-1), or closed with the kind it is about to fill (Standard
    // when it changes nothing): a service that asks the user to sign in is picked
    // there, so its browser can start while the menu is open.
    std::function<void(int kind)> sourceMenuAhead;

    // The row commands and the song library tools; a command whose entry is empty
    // stays disabled.
    // Shows a library song in the cue properties box (opened from the library).
    std::function<bool(wxWindow* page, CLyricItem& song)> editSong;
    // The Add Song Group dialog: the groups chosen, false on Cancel.
    std::function<bool(wxWindow* parent, std::vector<wxString>& groups)> addToSongGroup;
    std::function<void(wxWindow* parent, CListSong& list)> removeFromSongGroup;
    // Song import (mode 1) and export (mode 0).
    std::function<void(int mode, wxWindow* page)> runSongImport;
    std::function<void()> newSongWizard;
    std::function<void()> lyricImportWithoutPath;
    std::function<void()> backUpLibrary;
    std::function<void()> restoreLibrary;
    std::function<void()> compactLibrary;
    std::function<void()> songDeckUpdates;
    std::function<void()> songSettings;
    // LibreOffice Impress stands in for the slide program.
    std::function<bool()> isSlideProgramInstalled;
    // The song changed in the library: its lyric cues everywhere follow.
    std::function<void(const CLyricItem& song)> updateSongEverywhere;
    // Every quick song deck shows the template of that name.
    std::function<void(const wxString& name)> selectTemplateInDecks;
    // The "Missing Media" notice for songs; the search state on "Find Missing Files".
    std::function<std::unique_ptr<MissingMediaState>(wxWindow* parent, int count)> askFindMissingSongMedia;
    // The "don't show again" option of adding a downloaded song (section "Options").
    std::function<int*()> warnDownloadFlag;
    // The sync settings dialog on the application's settings, applied to the song deck.
    std::function<void(wxWindow* parent)> synchoraSettings;
    // The sync setting "AllowConnect": the Synchora source kind is offered only with it.
    std::function<bool()> synchoraAllowConnect;
};
SongFinderHooks& GetSongFinderHooks();
// The main window refuses to close while sets are retrieved from the planning service.
void RefuseCloseWhileRetrievingSets(wxWindow* frame);

class CPageSongFinder : public wxPanel, public CTitleBarGroup, public IListSongHost, public CTemplateDlgHolder {
public:
    // fieldMask < 0 gives 127. Builds and initialises the page (the first search runs).
    CPageSongFinder(int fieldMask, int mode, wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CPageSongFinder() override;

    void Search(const wxString& title, const wxString& songId, bool groupsOnly);
    void FindNow();
    void ShowSections(CSongListEntry* entry, int row);
    void SetColumnStyle(int style);
    int GetColumnStyle() const { return m_columnStyle; }
    void ClearSearchHistory();
    void ShowAdvancedToolBar(bool show);
    void ReloadTemplateList();
    void SetSourceKind(int kind, bool refill);
    void FillSourceList(int kind, int selection, bool selectFirstRow);
    void OnSourceListChanged(int reason, int index);
    // Removes the remembered Synchora playlists from the source list.
    void ClearSynchoraPlaylists();
    // "More": the next page of the SongSelect search.
    void OnMoreSongSelect();
    void SetStatusText(int count, int entryKind);
    // The selected plan's name on the title bar (Planning Center Online); hidden without one.
    void ShowPlanTitle();
    // The source-kind menu with its items checked and enabled as when it pops up.
    wxMenu& PrepareSourceMenu();
    // Runs a source-kind command (40059 to 40063).
    void OnSourceKindCommand(int command);
    // The Teamlyre menu and its commands.
    std::unique_ptr<wxMenu> BuildTeamlyreMenu();
    void RunTeamlyreCommand(int command);
    void RetrieveTeamlyreSets();
    void CopySetToScript();
    void DeleteSetList();
    void DeleteAllSetLists();
    // The icon of the source split button (725, 724, 726, 728, 16334) and the tooltip of
    // button 4004 for the current kind.
    int GetSourceKindIcon() const { return m_sourceKindIcon; }
    wxString GetSourceToolTip() const;
    // The search of the command-bar search box (1: from the box, 2: also clears the preview).
    void OnToolBarSearch(int how);
    void ShowListView();
    void ShowSectionsView();
    void LayOut();

    // IListSongHost
    int GetListSourceKind() const override { return m_sourceKind; }
    bool IsInDialog() const override { return m_mode == FinderCompact; }
    bool IsCurrentPlaylistSource() const override;
    void ShowPlanningCenterLines(const std::vector<PlanningCenterSourceLine>& lines) override;
    // CTemplateDlgHolder
    void OnTemplatesRefreshed(CChildTemplateDialog* gallery) override;

    CListSong* GetList() const { return m_list; }
    CChapters* GetSections() const { return m_sections; }
    wxComboBox* GetSearchBox() const { return m_searchBox; }
    CSearchComboBox* GetToolBarSearchBox() const { return m_barSearch; }
    wxComboBox* GetSourceCombo() const { return m_source.GetCombo(); }
    // The source bar's control of the list (deck page only).
    CSourceComboBox* GetSourceControl() const { return m_sourceControl.get(); }
    wxComboBox* GetTemplateCombo() const { return m_templateCombo; }
    // The template state label's icon (706 to 708), 0 while it is hidden.
    int GetTemplateStateIcon() const { return m_templateStateIcon; }
    CChildTemplateDialog* GetTemplateGallery() const { return m_gallery; }
    wxAuiToolBar* GetSearchBar() const { return m_searchBar; }
    wxAuiToolBar* GetSourceBar() const { return m_sourceBar; }
    wxAuiToolBar* GetAdvancedBar() const { return m_advancedBar; }
    CColorStatic* GetStatusLabel() const;
    wxWindow* GetTitleStatic() const { return m_titleStatic; }
    wxButton* GetMoreButton() const { return m_moreButton; }
    int GetMode() const { return m_mode; }
    int GetSourceKind() const { return m_sourceKind; }
    int GetSectionsRow() const { return m_sectionsRow; }
    unsigned GetFieldMask() const { return m_fieldMask; }
    bool IsDragActive() const { return m_dragActive; }
    // The selected source entry, null when none.
    const CSongSourceEntry* GetSelectedSource() const;
    // The song the section preview shows (loaded from the library).
    CLyricItem* GetPreviewSong() const { return m_previewSong.get(); }

    // Set by hosts that link a foreign song to a library song.
    int LinkSearch = 0;

    // The row commands (SongFinderCommands.h ids): run one, and whether it is enabled now.
    void RunCommand(int command);
    bool IsCommandEnabled(int command);
    // The menu of the result list for the current source kind and first selected row.
    int GetListMenuId() const;
    std::unique_ptr<wxMenu> BuildListMenu(int menuId);
    // The song library tools menu with its items enabled as when it pops up.
    std::unique_ptr<wxMenu> BuildLibraryToolsMenu();
    // The rows' commands (public for the deck and tests).
    void PlaySelectedSong();
    void InsertSelectedSongs();
    void EditSelectedSong();
    void OnSongEdited();
    void AddSelectedToSongGroup();
    void DeleteSelectedSongs();
    void ApplyTemplateToSelected(int index);
    void CheckMediaFilesInLibrary();
    void ActivateSelectedRow();
    void PrintSongs();
    // Shows the toolkit's print dialog over that data and prints the songs on the printer
    // chosen there; false when printing failed or was cancelled.
    bool PrintSongList(wxPrintDialogData& data, const SongPrintChoices& choices, const std::vector<int>& selected,
                       int printableCount);
    // Builds the drag data of the selected rows (or every row) and starts the drag.
    void BeginDrag(bool allRows);
    // The drag data of the rows, null when no drag starts.
    std::unique_ptr<CSongDragData> BuildDragData(bool allRows);
    void DragAllSetItems();
    // The print settings of the deck page (profile section "CantaSinger").
    SongPrintSettings& GetPrintSettings() { return m_printSettings; }
    // The records of the selected rows in list order.
    std::vector<int> GetSelectedRecords() const;
    std::vector<FinderRow> GetRows(bool selectedOnly) const;
    int GetTemplateIndex() const { return m_templateIndex; }
    // Takes a source kind as it stands, without filling the list (the online sources
    // fill it themselves).
    void UseSourceKind(int kind) { m_sourceKind = kind; }

    // The last page created and the process-wide flag of a link search.
    static CPageSongFinder* GetLastCreated();
    static int& FinderSearchFlag();

private:
    // A menu's text in the program's language (the English one where the table has none).
    static wxString MenuText(unsigned id, const char* english);
    // Appends a command of the page to a menu, in the program's language, enabled as the
    // command is.
    void AppendCommand(wxMenu& to, int command, unsigned textId, const char* label);
    void BuildControls();
    void BuildToolBars();
    void InitPage();
    void DeleteSourceRecords();
    void AddSource(const wxString& text, int kind, const wxString& id);
    void CopyHistoryToToolBar();
    void OnListItemChanged();
    void OnListClick(wxListEvent& event);
    void OnListActivated();
    void OnListContextMenu();
    void OnLibraryToolsMenu();
    void BindCommands();
    void ReadPrintSettings();
    void StartDrag(std::unique_ptr<CSongDragData> data);
    // The song that the finder pages edit goes with the last page.
    static void ReleaseEditItem();
    void OnSourceMenu();
    void OnSourceTool();
    void OnTeamlyreMenu();
    void PrepareListForKind(int kind);
    void ShowSourceKindLooks(int kind);
    void SelectAfterTeamlyreFill(const wxString& title, const wxString& songId);
    void LinkTeamlyreSong();
    void IgnoreTeamlyreSong();
    void AddSongSelectSong();
    // The Teamlyre song item of the first selected row while it is in the data, else null.
    CTeamlyreItemSong* FirstSelectedTeamlyreSong() const;
    void OnTemplateMenu();
    void OnTemplateChosen();
    void UpdateTemplateState();
    void OnDragTitle();
    void OnCharHook(wxKeyEvent& event);
    void SaveDeckState();
    void LayOutCompact();
    void PostToHost(int code, long value, void* entry = nullptr);
    wxWindow* DeckPane() const;

    int m_mode;
    unsigned m_fieldMask;
    int m_sourceKind = FinderStandard;
    int m_columnStyle = 1;
    int m_sectionsRow = -1;
    bool m_layoutBusy = false;
    bool m_layoutReady = false;
    bool m_dragActive = false;
    bool m_saved = false;
    bool m_changePending = false;
    int m_templateStateIcon = 0;
    int m_sourceKindIcon = 725;
    int m_group = 0;
    int m_lookFor = 0;
    wxRect m_insets;

    CListSong* m_list = nullptr;
    CChapters* m_sections = nullptr;
    wxComboBox* m_searchBox = nullptr;
    CSearchComboBox* m_barSearch = nullptr;
    CDeckOrDialogCombo m_source;
    std::unique_ptr<CSourceComboBox> m_sourceControl;
    std::vector<std::unique_ptr<CSongSourceEntry>> m_sourceRecords;
    CColorStatic* m_deckStatus = nullptr;
    CColorStatic* m_compactStatus = nullptr;
    wxStaticText* m_titleStatic = nullptr;
    wxButton* m_listButton = nullptr;
    wxButton* m_sectionsButton = nullptr;
    wxButton* m_moreButton = nullptr;
    wxButton* m_groupButton = nullptr;
    wxButton* m_groupsButton = nullptr;
    wxAuiToolBar* m_searchBar = nullptr;
    wxAuiToolBar* m_sourceBar = nullptr;
    wxAuiToolBar* m_advancedBar = nullptr;
    wxComboBox* m_templateCombo = nullptr;
    wxStaticBitmap* m_templateState = nullptr;
    CChildTemplateDialog* m_gallery = nullptr;
    std::unique_ptr<CLyricItem> m_galleryItem;
    std::unique_ptr<CLyricItem> m_previewSong;
    std::unique_ptr<IComboItems> m_historyItems;
    CComboHistory m_history;
    std::unique_ptr<wxMenu> m_sourceMenu;
    SongPrintSettings m_printSettings;
    int m_templateIndex = -1;
    // The Play command's test of the first selected row, kept while the rows and the
    // selection stay.
    struct PlayCheck {
        long version = -1;
        int record = -1;
        bool playable = false;
    } m_playCheck;

public:
    // Rows of a Planning Center Online plan: the link dialog for a row's song, and a
    // library song's link cleared; after either the plan is loaded again, the row kept.
    void LinkPlanSong(int row);
    void UnlinkPlanSong();

private:
    void ReloadPlanSelectingRow(int row);

    // ---------------------------------------------------------------- Synchora playlists
    // (PageSongFinderSynchora.cpp)
public:
    // The Synchora kind's entries: "SY: Current Playlist" (deck page only), then the
    // remembered playlists.
    void FillSynchoraSourceList();
    // Writes the remembered playlists (the entries after "SY: Current Playlist").
    void SaveSynchoraPlaylists();
    // A selected remembered playlist moves just below "SY: Current Playlist" (the first
    // entry when there is none), stays selected, and the remembered playlists are saved.
    void RaiseSelectedPlaylist();
    // Searches again when the page shows the station's current playlist.
    void RefreshIfCurrentPlaylist();
    // Sync data that reached the song deck: the list takes what concerns the shown entry.
    void OnSynchoraData(const wxCommandEvent& event);
    // The playlist chosen in the chooser becomes the shown source.
    void ShowChosenPlaylist(const wxString& id, const wxString& title);
    // The rows of the shown playlist as cues at the end of the script.
    void InsertAllInScript();
    // The Synchora menu of the source bar's tool button.
    std::unique_ptr<wxMenu> BuildSynchoraMenu();
    bool IsSynchoraCommand(int command) const;
    bool IsSynchoraCommandEnabled(int command);
    void RunSynchoraCommand(int command);

private:
    void ShowSynchoraMenu();
    void ViewSynchoraPlaylist();
    void LinkSynchoraSong();
    bool IsSynchoraPlaylistSource() const;
    // Set while FindNow searches, so a sync playlist is fetched again.
    bool m_synchoraFind = false;
};

// Every live finder page, so that code which changes the song library can make them all
// search again.
class CPageSongFinderContainer {
public:
    static void Add(CPageSongFinder* page);
    static void Remove(CPageSongFinder* page);
    static const std::vector<CPageSongFinder*>& Pages();
    // Search on every page, in registration order (groupsOnly: only pages showing a group).
    static void RequeryAll(const wxString& title, const wxString& songId, bool groupsOnly);
    // Every list showing the song takes its new modification time.
    static void UpdateSongTime(const wxString& title, const wxString& songId, int64_t time);
};
