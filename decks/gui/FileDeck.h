// The file deck (pane 5015): a docked browser of the file system from which media files
// become cues. The operator picks a folder (the folder combo, the history of visited
// folders, Up and the fast folders), narrows the list to one kind of media and selects a
// file: the deck makes it its current cue and offers it to the preview. Firing shows it
// on the output or, in BG mode, only changes the output's background. A script file
// opens in the main window; a folder is entered. Files drag out as files.
#pragma once

#include "decks/DeckMenus.h"
#include "decks/FileDeckRules.h"
#include "firing/FireNotify.h"
#include "model/TemplateDialogs.h"

#include <wx/bitmap.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/vscroll.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CChildTemplateDialog;
class CFileAdvancedToolBars;
class CMainItem;
class CFileDeck;
class CTemplateComboBox;
class IProfileValues;
class wxBitmapButton;
class wxChoice;
class wxComboBox;
class wxDataObject;
class wxImageList;
class wxMenu;
class wxSizer;
class wxToggleButton;

// Commands and messages of the deck.
enum FileDeckCommand : int {
    ID_FILE_NORMAL = 20,
    ID_FILE_BG = 21,
    ID_FILE_TEMPLATE_OPTIONS = 30,
    ID_FILE_TEMPLATE_COMBO = 31,
    ID_FILE_FIRE = 1023,
    ID_FILE_BACK = 40014,
    ID_FILE_FORWARD = 40015,
    ID_FILE_UP = 40016,
    ID_FILE_FILTER = 49917,
    ID_FILE_MENU = 49993,
    ID_FILE_SHELL_COMBO = 4471,
    ID_FILE_ADD_FAST = 4469,
    ID_FILE_REMOVE_FAST = 4470,
    ID_FILE_VIEW_THUMBNAILS = 4099,
    ID_FILE_VIEW_ICONS = 4100,
    ID_FILE_VIEW_LIST = 4101,
    ID_FILE_VIEW_DETAILS = 4102,
    ID_FILE_SORT_NAME = 4104,
    ID_FILE_SORT_TYPE = 4105,
    ID_FILE_SORT_MODIFIED = 4106,
    ID_FILE_SORT_SIZE = 4107,
    ID_FILE_REFRESH = 33107,
    ID_FILE_PASTE = 33332,
    ID_FILE_NEW_FOLDER = 33333,
    ID_FILE_PROPERTIES = 33334,
    ID_FILE_COPY = 20025,
    ID_FILE_CUT = 20024,
    ID_FILE_TRASH = 20026,
    ID_FILE_OPEN_WITH = 20027,
    ID_FILE_LIST_ADD_FAST = 70104,
    ID_FILE_LIST_IMPORT_SLIDES = 70105,
    ID_FILE_LIST_KEEP_FOLDER = 70106,
    IDC_FILE_LIST = 1540,
    // Where the template gallery sits (kept hidden: it feeds the template combo).
    IDC_FILE_TEMPLATE_GALLERY = 1738,
};
inline constexpr int kFileBlinkTimerId = 62013;
inline constexpr int kFileBlinkPeriodMs = 400;

// What the file deck asks of the application; installed at start-up.
struct FileDeckServices {
    std::function<IProfileValues*()> profile;
    std::function<wxString()> userDataFolder;
    // The pane's play box and pointing it at the deck's media (owner 2003).
    std::function<wxWindow*(wxWindow* parent)> makePlayBox;
    std::function<void(wxWindow* playBox)> pointPlayBox;
    std::function<void(int kind, int sourceId, wxWindow* deck)> refreshPreviews;
    // Fires the cue onto the output (owner 2003).
    std::function<void(CMainItem* item, wxWindow* deck)> fire;
    // The output's background only; dropping this deck's background (false: none of it).
    std::function<void(CMainItem* item)> showBackground;
    std::function<bool()> releaseBackground;
    // A script file opened in the main window.
    std::function<void(const wxString& path)> openScript;
    // The programs that open the file, at the point.
    std::function<void(const wxString& path, const wxPoint& point, wxWindow* owner)> openWith;
    std::function<void(const wxString& path)> importSlides;
    // The desktop's file manager shows the item's properties; false without one.
    std::function<bool(const wxString& path)> showProperties;
    std::function<bool()> canShowProperties;
    // Moves the file to the desktop's trash.
    std::function<bool(const wxString& path)> moveToTrash;
    // Shows the box; returns its answer (tests answer it).
    std::function<int(const wxString& text, unsigned type)> ask;
    // The docking pane's caption.
    std::function<void(int paneId, const wxString& title)> setPaneTitle;
    std::function<void(int context)> help;
    std::function<void(int paneId)> closePane;
    // Runs the drag of the rows' files (tests answer in place of the toolkit's drag).
    std::function<void(wxDataObject& data)> runDrag;
    // Picks from the list's menu (the item's toolkit id, wxID_NONE: dismissed); tests
    // answer it in place of the operator.
    std::function<int(const wxMenu& menu)> pickFromMenu;
};
FileDeckServices& GetFileDeckServices();

// The folder combo: the folder tree of BuildFolderComboEntries, each folder indented by
// its depth with a folder picture; a typed path is entered with Enter.
class CFolderComboBox : public wxOwnerDrawnComboBox {
public:
    CFolderComboBox(wxWindow* parent, wxWindowID id);
    void SetEntries(std::vector<FolderComboEntry> entries, const wxString& current);
    const std::vector<FolderComboEntry>& Entries() const { return m_entries; }
    // The folder of the chosen entry; empty for none.
    wxString GetChosenPath() const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    std::vector<FolderComboEntry> m_entries;
    wxBitmap m_folder;
};

// The file list: a virtual list over the rows the folder reader posted.
class CFileListContrl : public wxListView {
public:
    CFileListContrl(CFileDeck* deck, wxWindow* parent);
    void SetRows(std::vector<FileRow> rows);
    const std::vector<FileRow>& Rows() const { return m_rows; }
    const FileRow* RowAt(long row) const;
    void ApplyView(int view);
    // A picture made for a row's path by the thumbnail worker.
    void SetThumbnail(const wxString& path, const wxBitmap& picture);
    // The row's picture as the view shows it (its thumbnail in the thumbnails view, else
    // the picture of its kind), drawn with its top-left corner at the point.
    void DrawPicture(long row, int view, wxDC& dc, const wxPoint& point) const;
    static int PictureSize(int view);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    CFileDeck* m_deck;
    std::vector<FileRow> m_rows;
    std::unique_ptr<wxImageList> m_small;
    std::unique_ptr<wxImageList> m_medium;
    std::unique_ptr<wxImageList> m_large;
    std::map<wxString, int> m_thumbs;
    int m_view = FileViewDetails;
};

// The Thumbnails, Icons, Small Icons and List views: the list's rows as a grid of cells,
// filled line by line, a picture over its name (thumbnails and icons) or beside it. Only
// the lines in sight are drawn. The rows, their selection and focus stay the list's, so
// the deck reads one list whatever the view.
class CFileGrid : public wxVScrolledWindow {
public:
    CFileGrid(CFileDeck* deck, CFileListContrl* list, wxWindow* parent);
    void SetView(int view);
    int GetView() const { return m_view; }
    // The list's rows changed (a new folder, a filter).
    void RowsChanged();
    int Columns() const;
    wxSize CellSize() const;
    // The row of the cell under a client point; -1 over no cell.
    int HitTest(const wxPoint& client) const;
    // The cell of a row in client coordinates (as scrolled now).
    wxRect CellRect(int row) const;
    // A press on a row as the mouse gives it: a plain press selects it alone, Ctrl adds or
    // takes it away, Shift selects from the focused row; -1 clears the selection.
    void ClickRow(int row, bool ctrl, bool shift);
    // The arrow keys Up and Down, Home and End move the focus (and the selection).
    bool MoveFocus(int key);

protected:
    wxCoord OnGetRowHeight(size_t line) const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void ShowRow(int row);

    CFileDeck* m_deck;
    CFileListContrl* m_list;
    int m_view = FileViewThumbnails;
    wxPoint m_pressAt = wxDefaultPosition;
    bool m_pressed = false;
};

class CFileDeck : public wxPanel, public CPreviewSourceDeck, public CTemplateDlgHolder {
public:
    CFileDeck(wxWindow* parent, int paneId);
    ~CFileDeck() override;

    int GetSourceId() const override { return m_paneId; }
    CMainItem* GetCurrentItem() override { return m_current.get(); }
    CMainItem* GetNextItem() override { return m_next.get(); }

    // ---- the application's calls
    void SetPreviewLink(bool enable);
    void ReleasePreviewLink();
    void StopPreviewTimer();

    // ---- folders
    // Lists the folder (the worker reads it; `wait` reads it at once). False when the
    // folder does not exist.
    bool Populate(const wxString& folder, bool record, bool wait = false);
    const wxString& GetCurrentFolder() const { return m_folder; }
    CFolderHistory& History() { return m_history; }
    CFastFolderList& FastFolders() { return m_fast; }
    void GoBack();
    void GoForward();
    void GoUp();
    void AddFastFolder();
    void RemoveFastFolder();
    void GoToFastFolder(int index);
    void ShowFastFolderMenu();
    // The title of the docking pane: "Files: <folder name>".
    wxString GetTitle() const;
    void OnNewFolder();
    void SetFilterKind(int kind);
    int GetFilterKind() const { return m_filter; }
    void SetViewMode(int view);
    int GetViewMode() const { return m_view; }
    void SetSortType(int sort);
    int GetSortType() const { return m_sort; }
    void Refresh2();

    // ---- files
    CFileListContrl* GetList() const { return m_list; }
    // The grid that shows the list in every view but Details.
    CFileGrid* GetGrid() const { return m_grid; }
    int FindRow(const wxString& name) const;
    void SelectRow(int row);
    void OnFileSelected(int row);
    void OnListClick();
    void ActivateSelection();
    void FireSelectedFile();
    void PrepareNextItem();
    bool OnListKey(int key, bool ctrl);
    void CopyOrCut(bool cut);
    void PasteFiles();
    void ShowListMenu(int row, const wxPoint& point);
    // The selected rows dragged out as files.
    void DragSelection();
    void RunCommand(int command);
    bool IsCommandEnabled(int command) const;
    bool IsCommandChecked(int command) const;
    void OnTemplateChosen(int index);
    // The gallery follows the current cue and the template combo follows the gallery.
    void RefreshTemplates();
    void OnTemplatesRefreshed(CChildTemplateDialog* gallery) override;

    // The advanced bar (Normal, BG and the template combo) shown or hidden.
    void ShowAdvancedToolBar(bool show);
    bool IsAdvancedToolBarShown() const;

    bool IsBgMode() const { return m_bgMode; }
    bool IsBlinking() const { return m_blinking; }
    bool IsNormalMarked() const { return m_normalMarked; }
    bool IsBgMarked() const { return m_bgMarked; }
    CFolderComboBox* GetShellCombo() const { return m_shellCombo; }
    wxChoice* GetFilterCombo() const { return m_filterCombo; }
    CTemplateComboBox* GetTemplateCombo() const;
    CFileAdvancedToolBars* GetAdvancedBars() const { return m_advanced.get(); }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    // The folder reader's rows arrived (tests wait for it).
    bool IsListing() const { return m_listing; }
    void SaveState();

private:
    void BuildBars();
    void LoadState();
    // The list in Details, the grid in the other views.
    void ShowView();
    void FillShellCombo();
    void OnFolderChanged();
    void OnRowsRead(wxThreadEvent& event);
    void ApplyRows();
    wxString SelectedPath() const;
    void EnterBgMode();
    void MarkButtons();
    void ApplyTemplateFor(CMainItem* item);
    // One selected row, the one at the selection mark, of a media kind.
    bool CanChooseTemplate() const;
    void EnableTemplateCombo();
    void RefreshPreviews(int kind);
    // Replaces the current (or next) cue: the previews let go of the old one before it
    // is deleted.
    void ReplaceItem(std::unique_ptr<CMainItem>& slot, std::unique_ptr<CMainItem> item, int kind);
    void StartThumbnails();
    void OnThumbnail(wxThreadEvent& event);

    int m_paneId;
    CFileListContrl* m_list = nullptr;
    CFileGrid* m_grid = nullptr;
    CFolderComboBox* m_shellCombo = nullptr;
    wxChoice* m_filterCombo = nullptr;
    std::unique_ptr<CFileAdvancedToolBars> m_advanced;
    CChildTemplateDialog* m_gallery = nullptr;
    wxTimer m_blinkTimer;
    CFolderHistory m_history;
    CFastFolderList m_fast;
    std::array<wxString, 18> m_templateNames;
    std::vector<FileRow> m_allRows;
    wxString m_folder;
    wxString m_pendingFolder;
    wxString m_fastText;
    int m_filter = 1;
    int m_view = FileViewThumbnails;
    int m_sort = FileSortName;
    unsigned m_generation = 0;
    bool m_listing = false;
    bool m_bgMode = false;
    bool m_bgEnabled = true;
    bool m_blinking = false;
    bool m_blinkPhase = false;
    bool m_normalMarked = true;
    bool m_bgMarked = false;
    std::unique_ptr<CMainItem> m_current;
    std::unique_ptr<CMainItem> m_next;
    std::shared_ptr<bool> m_alive;
};

// The docking pane: the play box above the deck.
class CPaneBrowsel : public wxPanel, public CPreviewSourceDeck {
public:
    CPaneBrowsel(wxWindow* parent, int paneId);
    ~CPaneBrowsel() override;
    static CPaneBrowsel* Current();

    int GetSourceId() const override { return m_paneId; }
    CMainItem* GetCurrentItem() override { return m_deck->GetCurrentItem(); }
    CMainItem* GetNextItem() override { return m_deck->GetNextItem(); }
    CFileDeck* GetDeck() const { return m_deck; }
    wxWindow* GetPlayBox() const { return m_playBox; }
    // The deck menu from the pane caption's menu button.
    void ShowDeckMenu(const wxPoint& screen);
    CDeckMenuState& MenuState() { return m_menu; }

private:
    int m_paneId;
    CDeckMenuState m_menu;
    wxWindow* m_playBox = nullptr;
    CFileDeck* m_deck = nullptr;
};
