// The web deck (pane 5018): web pages become web cues. The operator types or picks an
// address (the address combo, the visited history, the bookmarks, the home page or an
// HTML file); in preview mode the deck shows it in the preview, in live mode it fires it.
// The output's browser renders the page; the deck steers it (back, forward, refresh,
// stop), hears when a page has loaded or asks for a pop-up, records visited addresses
// and keeps a picture of each loaded page. Addresses drag out as web cues; a web cue or
// an HTML file can be dropped on the deck.
#pragma once

#include "decks/DeckMenus.h"
#include "decks/WebDeckRules.h"
#include "firing/FireNotify.h"

#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

class CMainItem;
class CMediaItem;
class CMRUArray;
class CWebView;
class IProfileValues;
class wxBitmapButton;
class wxChoice;
class wxComboBox;
class wxDataObject;
class wxDataObjectComposite;
class wxImageList;
class wxListView;
class wxListEvent;
class wxStaticText;

enum WebDeckCommand : int {
    ID_WEB_PREV_PAGE = 6565,
    ID_WEB_PLAY = 6570,
    ID_WEB_NEXT_PAGE = 6575,
    ID_WEB_PAUSE = 6580,
    ID_WEB_REMOVE_BOOKMARK = 6585,
    ID_WEB_BACK = 6905,
    ID_WEB_REFRESH = 6910,
    ID_WEB_FORWARD = 6915,
    ID_WEB_HOME = 6920,
    ID_WEB_STOP = 6925,
    ID_WEB_TOGGLE_LISTS = 6930,
    ID_WEB_URL = 6935,
    ID_WEB_CLEAR_HISTORY = 6940,
    ID_WEB_FILE_MENU = 6945,
    ID_WEB_GO = 6950,
    ID_WEB_PREVIEW_MODE = 6050,
    ID_WEB_LIVE_MODE = 6055,
    ID_WEB_SET_HOME = 6060,
    ID_WEB_MENU_CLEAR = 6065,
    ID_WEB_OPEN_FILE = 6070,
    ID_WEB_BOOKMARK_PAGE = 33205,
    ID_WEB_HELP = 33084,
    ID_WEB_CLOSE = 33122,
    ID_WEB_TEMPLATE_OPTIONS = 40013,
    ID_WEB_TEMPLATES = 40014,
    IDC_WEB_HISTORY = 6015,
    IDC_WEB_BOOKMARKS = 6010,
    IDC_WEB_HEADING = 6005,
};

// The output's browser's words to the deck: a pop-up asked for (0x7E9; the address in
// the string) and a document finished loading (0x7EA).
wxDECLARE_EVENT(EVT_WEB_POPUP_REQUEST, wxCommandEvent);
wxDECLARE_EVENT(EVT_WEB_DOCUMENT_COMPLETE, wxCommandEvent);
inline constexpr int ID_WEB_POPUP_MESSAGE = 0x7E9;
inline constexpr int ID_WEB_DOCUMENT_MESSAGE = 0x7EA;

// What the web deck asks of the application; installed at start-up.
struct WebDeckServices {
    std::function<IProfileValues*()> profile;
    // The application's visited addresses (the newest first).
    std::function<CMRUArray*()> history;
    std::function<void(int kind, int sourceId, wxWindow* deck)> refreshPreviews;
    // Fires the cue onto the output (owner 2006), the deck hearing the browser.
    std::function<void(CMainItem* item, wxWindow* deck)> fire;
    // Shows the cue in the current preview only; false without a preview engine.
    std::function<bool(CMainItem* item, wxWindow* deck)> showInPreview;
    std::function<bool()> hasPreviewEngine;
    // The display mode is 0 (no output screen: the preview stands in for it).
    std::function<bool()> previewStandsInForOutput;
    // The live output's browser, or null.
    std::function<CWebView*()> outputBrowser;
    // The page's picture saved as the address's thumbnail.
    std::function<void(const wxString& address, CWebView* browser)> saveThumbnail;
    std::function<int(const wxString& text, unsigned type)> ask;
    std::function<wxString(wxWindow* parent)> chooseHtmlFile;
    std::function<void(int context)> help;
    std::function<void(int paneId)> closePane;
    // Runs the drag of the data (tests answer in place of the toolkit's drag).
    std::function<void(wxDataObject& data)> runDrag;
};
WebDeckServices& GetWebDeckServices();

class CPartWebDeck : public wxPanel {
public:
    CPartWebDeck(wxWindow* parent, int paneId);
    ~CPartWebDeck() override;

    CMediaItem& LiveCue() { return *m_live; }
    CMediaItem& CurrentCue() { return *m_currentCue; }
    CMediaItem& NextCue() { return *m_nextCue; }
    // The preview source's cues: null while they carry no address.
    CMainItem* GetCurrentItem();
    CMainItem* GetNextItem();

    void GoToUrl();
    void ShowUrlItem(bool previewOnly);
    void OnUrlChosen(int index);
    void OnUrlCommand();
    void HistoryBack();
    void HistoryForward();
    void PrepareNextItem(bool useNext);
    void GoHome();
    void OnDocumentComplete(const wxString& address, CWebView* browser);
    void OnPopupRequest(const wxString& address);
    int OnBarState(int wParam, int lParam);
    void OnHistoryClick(int row, int x);
    void OnBookmarkClick(int row, int x);
    void ActivateHistoryRow(int row);
    void ActivateBookmark(int row);
    void AddBookmark();
    void RemoveBookmark();
    void SaveBookmarks();
    void ReloadBookmarks();
    void ToggleLiveMode();
    void ToggleHistoryBookmarks();
    void ClearRecentUrls(bool confirm);
    void SaveHomePage();
    void OpenHtmlFile();
    void ShowWebMenu();
    void RunMenuCommand(int command);
    bool IsCommandEnabled(int command) const;
    // The web cue a history or bookmark row drags out.
    std::unique_ptr<CMainItem> MakeDragCue(const wxString& address) const;
    // The web cue the address box drags out: the address shown, always as a web address;
    // null while the box is empty.
    std::unique_ptr<CMainItem> GetDragItem() const;
    void StartListDrag(const wxString& address);
    // The answer to a drag over the deck: copy, or none for a drag of ours that carries
    // anything but one web cue.
    wxDragResult DragEffect() const;
    // The drop of the deck's data object (the cue format or files): copy when it was taken.
    wxDragResult DropData(wxDataObjectComposite& data, const wxPoint& point);
    // A dropped web cue or HTML file: true when it was taken.
    bool DropCues(const std::vector<CMainItem*>& cues);
    bool DropFiles(const std::vector<wxString>& paths);
    void FillHistoryList();

    void SetCurrentAddress(const wxString& address) { m_address = address; }
    const wxString& GetCurrentAddress() const { return m_address; }
    int GetHistoryPosition() const { return m_position; }
    bool IsLiveMode() const { return m_liveMode; }
    bool AreBookmarksShown() const { return m_bookmarksShown; }
    wxComboBox* GetUrlCombo() const { return m_urlCombo; }
    wxListView* GetHistoryList() const { return m_history; }
    wxListView* GetBookmarksList() const { return m_bookmarks; }
    wxStaticText* GetHeading() const { return m_heading; }
    CBookmarkList& Bookmarks() { return m_bookmarkItems; }
    wxWindow* FindBarButton(int id) const;

private:
    void BuildBars();
    void MakeAddressDragSource();
    void UpdateWebBar();
    void AddUrlToCombo(const wxString& address);
    void FillUrlComboFromHistory();
    void FillBookmarksList();
    void SetCueAddress(CMediaItem& cue, const wxString& address);
    void RefreshPreviews(int kind);
    void Fire();
    wxString HistoryEntry(int index) const;
    int HistoryCount() const;
    wxImageList* ModeImages() const;

    int m_paneId;
    wxString m_address;
    wxString m_nextAddress;
    std::unique_ptr<CMediaItem> m_live, m_currentCue, m_nextCue;
    int m_position = -1;
    bool m_bookmarksShown = false;
    bool m_liveMode = false;
    bool m_sourceBarShown = true, m_webBarShown = true, m_thirdFlag = false;
    CBookmarkList m_bookmarkItems;
    wxComboBox* m_urlCombo = nullptr;
    wxListView* m_history = nullptr;
    wxListView* m_bookmarks = nullptr;
    wxStaticText* m_heading = nullptr;
    wxChoice* m_templateCombo = nullptr;
    wxWindow* m_sourceBar = nullptr;
    wxWindow* m_webBar = nullptr;
    std::unique_ptr<wxImageList> m_previewImages, m_liveImages;
};

class CPaneWebDeck : public wxPanel, public CPreviewSourceDeck {
public:
    CPaneWebDeck(wxWindow* parent, int paneId);
    ~CPaneWebDeck() override;
    static CPaneWebDeck* Current();

    int GetSourceId() const override { return m_paneId; }
    CMainItem* GetCurrentItem() override { return m_deck->GetCurrentItem(); }
    CMainItem* GetNextItem() override { return m_deck->GetNextItem(); }
    CPartWebDeck* GetDeck() const { return m_deck; }
    // The deck menu from the pane caption's menu button.
    void ShowDeckMenu(const wxPoint& screen);

private:
    int m_paneId;
    CDeckMenuState m_menu;
    CPartWebDeck* m_deck = nullptr;
};
