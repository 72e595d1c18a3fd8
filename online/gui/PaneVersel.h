// The quick song deck (pane 5013): the song finder page in its deck form over a play box.
// The song chosen in the finder is loaded into the deck's lyric cue; a section tile fires
// that page of it to the output. Songs and texts dropped on the pane go to the library.
#pragma once

#include "decks/DeckMenus.h"
#include "firing/FireNotify.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/PlayBox.h"

#include <functional>
#include <vector>

class CLyricItem;
class CPageSongFinder;

// What the pane asks of the application; each may be empty.
struct VerselPaneHooks {
    // The program-wide lyric cue of the deck.
    std::function<CLyricItem*()> deckItem;
    // Imports a song text file into the library (path, kind 2 text or 9 USR, whether to
    // show the import results); false when it did not take the file.
    std::function<bool(const wxString& path, int kind, bool showResults)> importSongTextFile;
    // The lyric import wizard on a text; false when it declines the text.
    std::function<bool(const wxString& text)> runLyricImport;
    // A document's plain text through the shared text control; false when it cannot load.
    std::function<bool(const wxString& path, wxString& text)> documentText;
    // Dropped cues of the program's own format to library songs.
    std::function<void(const std::vector<CMainItem*>& cues)> importSongsFromCues;
};
VerselPaneHooks& GetVerselPaneHooks();

// Commands the pane answers itself when they reach it: the song library's import and
// export, the Song Deck Updates dialog, the group manager, the song settings, and the
// finder's group commands for its selected songs.
enum : int {
    kVerselCmdFromFiles = 33079,
    kVerselCmdExportSongs = 33080,
    kVerselCmdGroupManager = 33081,
    kVerselCmdSongSettings = 33083,
    kVerselCmdAddToGroup = 33324,
    kVerselCmdRemoveFromGroup = 33325,
    kVerselCmdFromSongSelect = 51966,
};

// The select engine's source of a deck's fire.
inline constexpr int kVerselFireSource = 2001;
inline constexpr int kVerselForm = 177;

class CPaneVersel : public CPaneDBCue, public CPlayBoxHost, public CPreviewSourceDeck {
public:
    CPaneVersel(wxWindow* parent, wxWindowID id);
    ~CPaneVersel() override;

    void OnInitialUpdate() override;
    void SetPaneItem() override;
    bool RefusesDrop() override;

    // The finder's notice (code 2 a row with its list's rows version as the value, 5 fire
    // a shown page, 6 go to a shown page).
    void OnFinderNotify(int code, long value, void* entry);
    // The item's page of a shown page: hidden blank pages up to it are passed over.
    int ToStoredPageIndex(int index) const;

    void RefreshSongFinder();
    // After the sync settings changed: the station starts with the option on; with it off
    // it leaves its state, its receive thread ends, the finder leaves the sync source and
    // the message box closes.
    void ApplySynchoraSettings();
    void ReloadTemplateList();
    void SelectTemplate(int index);
    void ShowSelectedFinderSong();
    // Hands the deck's lyric cue to the song reconcile (owner kind 3).
    void AddItemToReconcile(const std::function<void(CMainItem* cue, int ownerKind)>& add);
    void SetColumnStyle(int style);
    // The deck menu (menu 309) at a screen point; the choice is carried out.
    void ShowDeckMenu(const wxPoint& screen);
    void ExecuteMenuCommand(int command);
    // The pane's own commands (kVerselCmd...): whether one is enabled, and running it.
    bool IsPaneCommandEnabled(int command) const;
    void RunPaneCommand(int command);
    CDeckMenuState& MenuState() { return m_menu; }

    // Drops on the pane.
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    // The dropped files, as OnDrop takes them (true when they were the pane's to take).
    bool DropFiles(const std::vector<wxString>& paths);
    bool DropText(const wxString& text);

    // CPreviewSourceDeck
    int GetSourceId() const override { return GetId(); }
    CMainItem* GetCurrentItem() override;
    CMainItem* GetNextItem() override;

    CPageSongFinder* GetFinder() const { return m_finder; }
    CLyricItem* GetDeckItem() const;

private:
    void LayOutPane();
    void RefreshDeckPreviews(int kind);
    void DropTextFile(const wxString& path);

    CPageSongFinder* m_finder = nullptr;
    bool m_created = false;
    std::unique_ptr<CMainItem> m_nextCopy;
    CDeckMenuState m_menu;
};

// The pane as the main window's pane 5013.
void RegisterVerselPaneClass();
