// The quick Bible deck (pane 5014): the operator types a reference or words to search
// for, sees the passage as page tiles, previews and fires pages, extends the passage
// verse by verse and drags the passage or a hit into the script as a Bible cue.
#pragma once

#include "decks/DeckMenus.h"
#include "decks/gui/BibleEngine.h"
#include "controls/gui/TitleBarGroup.h"
#include "firing/FireNotify.h"
#include "frame/gui/PlayBox.h"
#include "dialogs/model/TemplateDialogs.h"

#include <wx/panel.h>

#include <memory>
#include <vector>

class CBibleAdvancedToolBars;
class CBibleItem;
class CBiblePages;
class CMainItemArray;
class CMediaComboBox;
class wxAuiToolBar;
class wxBoxSizer;
class wxButton;
class wxSlider;
class wxStaticText;

inline constexpr int kScriptelPaneId = 5014;
// The owner by which the deck's play box lists the media its fired pages play.
inline constexpr int kScriptelMediaSource = 2002;

enum ScriptelCommand : int {
    ID_TEXT_SEARCH = 40108,
    ID_REFERENCE_SEARCH = 40109,
    ID_EXTEND_PREVIOUS = 40110,
    ID_EXTEND_NEXT = 40111,
    ID_SOURCE_MENU = 40112,
    ID_MENU_REFERENCE_SEARCH = 49913,
    ID_MENU_TEXT_SEARCH = 49914,
    ID_ADD_VERSION = 40028,
    ID_BIBLE_SETTINGS = 40029,
    ID_LIST_VIEW = 1020,
    ID_PAGES_VIEW = 1021,
    ID_FIRE_FIRST = 1025,
    ID_DRAG_TITLE = 5502,
    ID_EDIT_CUE = 1111,
    ID_TEMPLATE_HOLDER = 1738,
    // The Media Bar and the Playback Slider Bar.
    ID_MEDIABAR_COMBO = 2620,
    ID_MEDIABAR_REWIND = 49921,
    ID_MEDIABAR_PLAY = 49922,
    ID_MEDIABAR_PAUSE = 49901,
    ID_MEDIABAR_STOP = 49923,
    ID_MEDIABAR_FAST_FORWARD = 49924,
    ID_MEDIABAR_FADE = 49925,
    ID_PLAYBACK_SLIDER = 2621,
};

class CPaneScriptel : public wxPanel,
                      public CBibleEngine,
                      public CPreviewSourceDeck,
                      public CTemplateDlgHolder,
                      public CTitleBarGroup,
                      public CPlayBoxHost {
public:
    CPaneScriptel(wxWindow* parent, int paneId);
    ~CPaneScriptel() override;

    CBibleItem& GetPassageCue() { return *m_passage; }

    // The preview source: the passage cue at its previewed page; next, the page after it.
    int GetSourceId() const override { return m_paneId; }
    CMainItem* GetCurrentItem() override;
    CMainItem* GetNextItem() override;
    // The previewed page's slide; next, the slide of the page after the live page.
    int GetItemSlide(bool next) override;
    CBiblePages* GetPages() const { return m_pages; }
    int GetSearchMode() const { return m_searchMode; }
    int GetColumnMode() const { return m_columnMode; }
    bool ArePagesShown() const { return m_pagesShown; }
    CDeckMenuState& MenuState() { return m_menu; }
    CBibleAdvancedToolBars* GetAdvancedBars() const { return m_advanced.get(); }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    wxAuiToolBar* GetMediaBar() const { return m_mediaBar; }
    wxAuiToolBar* GetSliderBar() const { return m_sliderBar; }
    wxSlider* GetPlaybackSlider() const { return m_playbackSlider; }
    int GetFadeTime() const { return m_fadeTime; }
    bool IsMediaPlaying() const { return m_mediaPlaying; }
    // The bars of the deck from the top: search, source, advanced, media, slider.
    std::vector<wxAuiToolBar*> GetBars() const;

    // 0x52D: runs the typed text as a passage or a search.
    void RunTypedQuery();
    void RebuildPages();
    void ShowListView();
    void ShowPagesView();
    void ShowSingleColumn();
    void ShowDualColumn();
    void SetReferenceMode();
    void SetTextSearchMode();
    // The search-mode button: switchAlways for 40109 (switches to the chosen mode even
    // when it is the current one).
    void ChooseSearchMode(int chosenMenuItem, bool switchAlways);
    void PreviewPage(int page);
    void FirePage(int page, bool newCue);
    void ExtendPassage(bool next);
    bool CanExtend(bool next);
    // A click on a hit row: the passage becomes that verse.
    void TakeExcerpt(int row);
    // The deck menu's chosen command.
    void ExecuteMenuCommand(int command);
    void ShowDeckMenu(const wxPoint& screen);
    DeckMenuTarget MenuTarget();
    void RefreshVersionAndTemplateLists();
    // After the text settings changed: a passage laid out for another page shape is laid
    // out again.
    void RefreshAfterTextSettings();
    void ShowAdvancedToolBar(bool show);
    // 0x8BC7: the template of that entry of the advanced bar's combo.
    void OnTemplateChosen(int index);
    // The edit-cue button: the cue properties box opens the passage cue.
    void EditCue();
    // The edited copy of the passage cue from the cue properties box.
    void TakeEditedCopy(const CMainItem& copy);
    // The Media Bar's commands on the output chosen in "Now Playing".
    void ExecuteMediaCommand(int command);
    // "Add Version...": the Resource Manager, while the application can add a version.
    void AddVersion();
    // CTemplateDlgHolder
    void OnTemplatesRefreshed(CChildTemplateDialog* gallery) override;
    // Drags the cues in the "Cantivo Script" format, copy only.
    void DragCues(const CMainItemArray& cues);
    std::unique_ptr<CBibleItem> CueForExcerpt(int row) const;
    // A dropped cue: the first one counts, when it is a picture, video, animation or
    // sound cue and the operator agrees; true when the passage took its media.
    bool OnDropMedia(const CMainItemArray& cues);

private:
    void BuildBars();
    void BuildMediaBars();
    void FillMediaBar();
    void ShowPlayButton(bool play);
    void FillSearchBar();
    void AfterPassageLoaded();
    void OnSourceVersionChosen();
    void RefreshAfterChange();
    void UpdateViewButtons();
    // The page strip with the drag title, focused (in single column instead of the list).
    void ShowStrip();
    void OnExcerptMouse(wxMouseEvent& event);

    int m_paneId;
    std::unique_ptr<CBibleItem> m_passage;
    CBiblePages* m_pages = nullptr;
    CDeckMenuState m_menu;
    wxAuiToolBar* m_searchBar = nullptr;
    wxAuiToolBar* m_sourceBar = nullptr;
    wxAuiToolBar* m_mediaBar = nullptr;
    wxAuiToolBar* m_sliderBar = nullptr;
    wxSlider* m_playbackSlider = nullptr;
    std::unique_ptr<CMediaComboBox> m_mediaCombo;
    std::unique_ptr<CBibleAdvancedToolBars> m_advanced;
    CChildTemplateDialog* m_gallery = nullptr;
    int m_fadeTime = 3000;
    bool m_mediaPlaying = false;
    wxButton* m_listButton = nullptr;
    wxButton* m_pagesButton = nullptr;
    wxBoxSizer* m_content = nullptr;
    wxBoxSizer* m_listArea = nullptr;
    int m_searchMode = 1;
    int m_columnMode = 3;
    bool m_pagesShown = false;
    wxPoint m_dragFrom;
    int m_dragRow = -1;
};
