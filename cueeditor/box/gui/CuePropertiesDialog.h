// The cue properties box: the one modeless editor of a cue's properties. It edits a deep
// copy of the cue a window opened, shows it through a row of pages, and hands the copy
// back to that window on Apply; it never changes the opened cue itself. The box watches
// the opened cue and the window: when either goes, it closes without touching them.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "cueeditor/box/gui/CueComponents.h"
#include "cueeditor/grid/EditContext.h"
#include "frame/gui/SelectEngine.h"

#include <functional>
#include <memory>
#include <vector>

class CCueBoxBars;
class CCueBoxViews;
class CLyricItem;
class CMainItemArray;
class wxBitmapComboBox;
class wxButton;
class wxChoice;
class wxStaticBitmap;
class wxPropertyGridEvent;

// What the box needs of the application; empty entries do nothing.
struct CueBoxHooks {
    // "SettingsText"/"Synchronize" (2: no synchronisation).
    std::function<int()> synchronizeOption;
    // The application's help on a topic.
    std::function<void(int topic)> winHelp;
    // The box opened or closed (the main window disables commands while it is open).
    std::function<void(bool open)> openChanged;
    // A lyric cue's edits were applied: the quick lyrics deck hears of a song without a
    // sync link, and the other copies of the song follow.
    std::function<void(const CLyricItem& song)> lyricApplied;
    // The live output plays a DVD (the box opens no DVD cue meanwhile).
    std::function<bool()> dvdPlayingOnOutput;
    // "LockSongLibrary": a lyric cue shows "Locked".
    std::function<bool()> songLibraryLocked;
};
CueBoxHooks& GetCueBoxHooks();

// Window ids of the box.
enum CueBoxControl : int {
    kBoxOk = 1, kBoxCancel = 2, kBoxPlayCue = 1023, kBoxGrid = 1071, kBoxTabRow = 1072, kBoxPlaceholder1073 = 1073,
    kBoxPlaceholder1074 = 1074, kBoxNavigation = 1075, kBoxPreviewArea = 1076, kBoxViewCombo = 1108,
    kBoxApply = 1110, kBoxHelp = 1396, kBoxLeftColumn = 2195, kBoxTypeIcon = 1018, kBoxTitleCombo = 1720,
    kBoxNoSync = 1952, kBoxLocked = 1953,
};

class CCuePropertiesDialog2 : public CBaseDialog, public CSelectEngineEx {
public:
    explicit CCuePropertiesDialog2(wxWindow* parent);
    ~CCuePropertiesDialog2() override;
    // The theme's font and colours, kept (ThemeAttributes.h): each paint of the box's own
    // background asks for them, and the toolkit looks a window's up in the theme anew.
    wxVisualAttributes GetDefaultAttributes() const override;

    bool ShowCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple, int reserved, int viewMode,
                 bool flagA, bool flagB);
    // A cue that belongs to no window (a new song typed in the box): the box keeps it
    // while it shows it and deletes it when it closes or opens another cue. False when
    // the box did not take it (the cue is deleted).
    bool ShowNewCue(wxWindow* source, std::unique_ptr<CMainItem> cue, int slide, int page, int viewMode);
    void FollowCurrentCue(wxWindow* source, CMainItem* cue);
    void CloseForDocument(wxWindow* source, const CMainItem* cue);
    // While the box is hidden and holds no cue: opens a song of one stanza without showing
    // it and lets it go, so the first cue opened finds the box made, filled and painted once.
    void PrepareFirstOpen();
    // The same work cut into short steps, one whenever the program is idle and no input
    // waits, so that a key pressed meanwhile waits for one step at most. A cue opened
    // before the last step drops what was prepared and opens as in an unprepared box.
    void PrepareFirstOpenWhenIdle();
    // Begins the stepped preparation; false when there is nothing to prepare.
    bool BeginPreparation();
    // The next step of a begun preparation; false when none is left.
    bool PrepareNextStep();
    bool IsPreparing() const { return m_preparation != nullptr; }
    bool PromptApplyChanges();
    bool CloseBox(bool force);
    void SetModified(bool modified, bool stamp = true);
    bool Apply(bool askSongSave);
    void PrepareMultipleSelection(wxWindow* source, CMainItemArray& cues);
    void MarkOpenedFromLibrary() { m_fromLibrary = true; }
    bool IsOpenedFromLibrary() const { return m_fromLibrary; }
    // The cue shown is a new song: saving it as a new song asks no Save Song dialog.
    void MarkNewSong() { m_newSong = true; }
    bool IsNewSong() const { return m_newSong; }
    // A lyric copy's song saved to the song library (the content bar's save command).
    bool SaveSongData();
    // The song's title and id the next save compares with.
    void RememberSong(const wxString& title, const wxString& songId);
    static int& GetContentSourceState();

    bool IsOpen() const { return m_open; }
    bool IsModified() const { return m_modified; }
    CMainItem* GetCopy() const { return m_copy.get(); }
    // The opened cue: compared, never reached through (it may be gone).
    const CMainItem* GetOpenedCue() const { return m_opened; }
    wxWindow* GetSourceWindow() const { return m_source; }
    int GetViewMode() const { return m_context.viewMode; }
    int GetCurrentPage() const { return m_context.page; }
    const std::vector<std::unique_ptr<CBaseComponent>>& GetComponents() const { return m_components; }
    int GetFullWidth() const { return m_fullWidth; }
    int GetNarrowWidth() const { return m_narrowWidth; }
    // Where the text pages' rich-text control will sit: the left column of the box.
    wxWindow* GetTextControlHost() const { return m_leftColumn; }

    // Selects a page as its tab button does.
    void SelectPage(int page);
    void SetViewMode(int mode);
    // The whole box again from the copy (full) or its lighter form.
    void RefreshAll(bool full);
    void OnPageNotify(unsigned flags, CMainItem* cue);

    // The preview page, the play-order tree and Play Cue (CueBoxViews.h).
    CCueBoxViews* GetViews() const { return m_views.get(); }
    // The content tool bar, object bar and Bible version combo of the page (CueBoxBars.h).
    CCueBoxBars* GetBars() const { return m_bars.get(); }
    wxBitmapComboBox* GetTitleCombo() const { return m_titleCombo; }
    wxStaticBitmap* GetTypeIcon() const { return m_typeIcon; }
    // The title typed in the title combo becomes the copy's name.
    void CommitTitle();
    // The preview page stands in for the select engine's own preview.
    void ReleasePreview() override;
    void SetItemAndReload(CMainItem* item) override;
    void RefreshPreview(uint32_t extraFlags);
    void Stop();
    long GetMediaPosition(int layer);
    // Files dragged over a content bar's path combo (CueBoxViews.cpp).
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;

private:
    // The copy's pages laid out again (0x200, 0x80000): the preview stopped first, a
    // one-verse-a-paragraph Bible cue loaded again from its passage, then a reload and a
    // full refresh.
    void RepaginateCopy(int paginateFlags);
    void BuildWindow();
    // Widens the preview column (and moves what lies right of it) until the bars over
    // the preview and its own rows fit at their natural sizes, and makes the bar's place
    // as tall as the bars; then places the buttons under it.
    void FitPreviewColumn();
    // The buttons of the bottom row at least as wide as their words: view combo, Play
    // Cue and Help from the left, OK, Cancel and Apply ending under the preview.
    void PlaceBottomButtons();
    // The cue goes; closing when the box hides right after, whose windows are then left
    // as they show for the next cue (as they are whenever the box is hidden).
    void ReleaseCue(bool closing = false);
    // All of an open but the showing: the copy taken, the pages, bars and preview filled.
    bool LoadCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple, int viewMode, bool flagA,
                 bool flagB);
    // What the parts of a load hand on to the later ones.
    struct CueLoad {
        int cueType = 0;
        int viewMode = -1;
        bool isNew = false;
        bool repaginated = false;
    };
    // The parts of LoadCue in their order: the copy taken and the context set (false when
    // the cue is not opened); the pages made; the copy's state, caption and view; the
    // pages, bars and preview filled; the Apply state.
    bool TakeCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple, int viewMode, bool flagA,
                 bool flagB, CueLoad& load);
    void ShowLoadedCue(const CueLoad& load);
    void FinishLoadedCue(const CueLoad& load);
    void CreateComponents();
    // Before the components' pages are made: the tab row back at its start, the script's
    // cues taken, the components made once.
    void BeginComponents();
    void CreateComponentPage(CBaseComponent& component);
    // RefreshAll's two halves: the pages shown and filled; the bars, view combo and preview.
    void ShowPages();
    void RefreshBars(bool full);
    struct Preparation;
    // The prepared song let go, the box as it was before (after the last step, or when a
    // cue is opened first).
    void EndPreparation();
    // An outside change loaded into the copy replaced its pages: every page's grid, bar
    // and page window is made again from it, as for a cue just opened, so that nothing
    // still points into the old pages.
    void ReloadPages();
    // The cues of the script open now, read again at each use: a script closed while the
    // box stays open (a deck's cue) must leave no page reading its freed cues.
    void TakeScriptCues();
    // The pages of the cue shown go; their windows stay for the next cue, hidden or, when
    // keepShown, as they show.
    void ReleaseComponents(bool keepShown);
    void PlaceTabButtons();
    void ApplyViewMode(int mode, bool force);
    void ContentRefresh();
    void UpdateCaption();
    void FillTitleCombo();
    void WatchSource(wxWindow* source);
    void WatchOpenedCue(CMainItem* cue);
    void CloseLater();
    bool ApplyMultiple();
    void ChooseMediaForPage();
    // "No sync" and "Locked" under the left column, for a lyric cue only.
    void ShowSongLibraryState();
    // The steps before a cue is loaded: false when the cue is not to be opened now.
    bool MayOpenCue(CMainItem& cue);

    void OnTabButton(wxCommandEvent& event);
    void OnGridEvent(wxPropertyGridEvent& event);
    void OnNotifyEvent(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnViewCombo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTextPageMoved(wxCommandEvent& event);
    void OnObjectBarChange(wxCommandEvent& event);

    // The opened cue's lifetime: told by the item-deleting notice before the cue goes.
    class COpenedCueWatch : public IItemHolder {
    public:
        explicit COpenedCueWatch(CCuePropertiesDialog2& box) : m_box(box) {}
        const CItem* GetHeldItem() const override;
        void ForgetHeldItem() override;

    private:
        CCuePropertiesDialog2& m_box;
    };

    CueEditContext m_context;
    std::unique_ptr<CMainItem> m_copy;
    CMainItem* m_opened = nullptr;
    int32_t m_openedUnique = -1;
    wxWindow* m_source = nullptr;
    COpenedCueWatch m_openedWatch{*this};
    std::vector<int32_t> m_selection;   // unique numbers of a multiple selection's cues
    std::vector<std::unique_ptr<CBaseComponent>> m_components;
    CuePageControls m_pageControls;
    wxWindow* m_tabRow = nullptr;
    wxRect m_tabRowRect;
    wxWindow* m_gridPlaceholder = nullptr;
    wxWindow* m_navPlaceholder = nullptr;
    wxWindow* m_leftColumn = nullptr;
    wxWindow* m_placeholder1073 = nullptr;
    wxWindow* m_placeholder1074 = nullptr;
    wxChoice* m_viewCombo = nullptr;
    wxButton* m_applyButton = nullptr;
    wxButton* m_playButton = nullptr;
    int m_fullWidth = 0;
    int m_narrowWidth = 0;
    int64_t m_templateModified = 0;
    wxString m_songTitle, m_songId;
    bool m_applying = false;
    bool m_modified = false;
    bool m_building = false;
    bool m_keepSelection = false;
    bool m_closing = false;
    // The cue being let go of leaves the windows as they show (the box is or goes hidden).
    bool m_releaseKeepsWindows = false;
    bool m_open = false;
    bool m_fromLibrary = false;
    bool m_newSong = false;
    std::unique_ptr<CMainItem> m_ownedCue;   // the opened cue when no window owns it
    std::unique_ptr<CCueBoxViews> m_views;
    std::unique_ptr<CCueBoxBars> m_bars;
    wxStaticBitmap* m_typeIcon = nullptr;
    wxBitmapComboBox* m_titleCombo = nullptr;
    wxString m_rememberedTitle;
    bool m_previewQueued = false;
    std::unique_ptr<Preparation> m_preparation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
