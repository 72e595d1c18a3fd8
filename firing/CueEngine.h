// The cue-list logic of the list decks (the cue deck and the audio decks): firing the
// selected cue with the deck as firing source, advancing to the next cue when the
// output says the advance is due (skips, comments, loops with their play counters,
// random order, end of list), the current mark, the next item for the preview, row
// insertion, edited copies, numbering, sorting and the three views. The deck window
// is reached through ICueDeckWindow, so all of it runs without a display.
#pragma once

#include "firing/CueRows.h"
#include "firing/FireNotify.h"
#include "firing/ShuffleRandom.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMainItem;
class CMainItemArray;
class wxEvtHandler;

// Firing source of the decks, the private messages they exchange and the preview key
// they refresh.
constexpr int kDeckFiringSource = 5;
constexpr int kCueDeckSourceId = 2004;
constexpr int ID_FIRE_ADVANCE_DUE_MESSAGE = 1125;
constexpr int ID_PLAY_PLAYLIST_ENTRY_MESSAGE = 1534;
constexpr int ID_CUE_UPDATED_MESSAGE = 1089;
constexpr int ID_RELEASE_MULTISELECTION_MESSAGE = 1091;
constexpr uint32_t kDeckFireFlags = 0x4000;
constexpr uint32_t kFireContinuePage = 16;

// View modes and their commands.
enum CueViewMode : int { CueViewIcons = 0, CueViewList = 2, CueViewThumbnails = 4 };
constexpr int ID_VIEW_THUMBNAILS = 4099;
constexpr int ID_VIEW_ICONS = 4100;
constexpr int ID_VIEW_LIST = 4101;

// Sort keys.
enum CueSortKey : int { CueSortName = 0, CueSortType = 2, CueSortModified = 3, CueSortNumber = 4 };

// What the engine needs of the deck window that hosts it. The defaults do nothing, so a
// host overrides only what it shows.
class ICueDeckWindow {
public:
    virtual ~ICueDeckWindow() = default;
    // The window the output tells when a fired cue's advance is due.
    virtual wxEvtHandler* GetNotifyWindow() { return nullptr; }
    // A playlist entry for the deck's own player; null stops it.
    virtual void PlayPlaylistEntry(uint32_t flags, CMainItem* item) { (void)flags; (void)item; }
    // The live output: cleared, or only its background changed.
    virtual void ClearOutput() {}
    virtual void ShowItemBackground(CMainItem* item, int sourceId) { (void)item; (void)sourceId; }
    // Redraw every preview engine that shows the source.
    virtual void RefreshPreviewEngines(const CPreviewSourceKey& key) { (void)key; }
    virtual void SetDocumentModified() {}
    // Views: the list's style and image lists follow the mode.
    virtual void ApplyViewStyle(int viewMode) { (void)viewMode; }
    // Thumbnail pictures of the rows (96 x 96 with a grey frame).
    virtual void ClearThumbnails() {}
    virtual int GetThumbnailCount() { return 0; }
    virtual int AddThumbnail(CMainItem& item) { (void)item; return -1; }
    virtual void ReplaceThumbnail(int index, CMainItem& item) { (void)index; (void)item; }
    // The row under a point of the deck window's client area; -1 for none.
    virtual int RowAtPoint(int x, int y) { (void)x; (void)y; return -1; }
};

// Graphic, video and animation cues: the decks enable their picture commands for them.
bool IsVisualMediaItem(const CMainItem* item);

class CCueEngine {
public:
    CCueEngine(int deckKind, int deckIndex, ICueDeckWindow* window);
    virtual ~CCueEngine();
    CCueEngine(const CCueEngine&) = delete;
    CCueEngine& operator=(const CCueEngine&) = delete;

    CCueRows& Rows() { return m_rows; }
    const CCueRows& Rows() const { return m_rows; }
    int GetDeckKind() const { return m_deckKind; }
    int GetDeckIndex() const { return m_deckIndex; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    int GetPlayMode() const { return m_playMode; }
    void SetSortKey(int key) { m_sortKey = key; }
    int GetSortKey() const { return m_sortKey; }
    int GetViewMode() const { return m_viewMode; }
    CMainItem* GetNextItem() const { return m_nextItem; }
    int32_t GetUniqueCounter() const { return m_uniqueCounter; }
    void SetUniqueCounter(int32_t next) { m_uniqueCounter = next; }
    void SetInternalDrag(bool on) { m_internalDrag = on; }
    bool IsInternalDrag() const { return m_internalDrag; }
    // The random order's generator (seedable for tests).
    CShuffleRandom& Random() { return m_random; }

    // Firing and advancing.
    virtual void FireSelectedCue(uint32_t flags, int sourceId, bool mediaOnly);
    void SelectAndFireRow(int row, uint32_t flags, int sourceId);
    void FireSelectedIfFireable(int sourceId, bool mediaOnly);
    void FireNextCue(long wParam, long lParam, int sourceId);
    int FindCurrentRow() const;
    void ClearCurrentMark();
    void UpdateNextItem(int sourceId);
    static int GetItemRowSpan(const CMainItem* item);
    bool CanPlayRow(int row) const;

    // Rows.
    void InsertRow(int row, std::unique_ptr<CMainItem> item, bool select);
    void InsertItems(std::vector<std::unique_ptr<CMainItem>> items, int x, int y);
    void UpdateRowItem(CMainItem* item, const CMainItem& editedCopy);
    // An edited copy handed back by the cue properties box; the copy is the engine's.
    void OnCueUpdated(const CMainItem* cue, std::unique_ptr<CMainItem> editedCopy);
    void RenumberRows();
    int FindRowOfItem(const CMainItem* item) const { return m_rows.FindRowOfItem(item); }
    CMainItem* GetSelectedItem() const { return m_rows.GetItem(GetSelectedRow()); }
    int GetSelectedRow() const { return m_rows.GetFirstSelected(); }
    void GetAllItems(CMainItemArray& items) const;
    // The list's order: true when item1 goes before item2.
    static bool CompareRows(const CMainItem* item1, const CMainItem* item2, const CCueEngine& engine);
    void SortRows();

    // Items taken out by Delete and Cut, deleted at the next list change.
    void AddRemovedItem(std::unique_ptr<CMainItem> item);
    void DeleteRemovedItems();
    int GetRemovedCount() const { return static_cast<int>(m_removed.size()); }

    // The working item of a multiple selection and the cues it stands for (not owned).
    void SetMultiSelection(std::unique_ptr<CMainItem> working, std::vector<CMainItem*> cues);
    CMainItem* GetMultiSelectionItem() const { return m_multiItem.get(); }
    void ReleaseMultiSelection();

    // Views (commands 4101 List, 4100 Icons, 4099 Thumbnails).
    void SetListView();
    void SetIconView();
    void SetThumbnailView();
    void ApplyViewMode();
    void ResetRowImages();
    bool OnViewCommand(int id);

private:
    int RowImageFor(CMainItem& item);
    bool IsSkippedByMode(const CMainItem* item) const;
    void FireEndOfList(int sourceId);
    void FireFoundRow(int row, int sourceId);

    CMainItem* m_nextItem = nullptr;
    int32_t m_uniqueCounter = 0;
    int m_sortKey = CueSortNumber;
    int m_deckKind;
    int m_deckIndex;
    CCueRows m_rows;
    std::vector<std::unique_ptr<CMainItem>> m_removed;
    bool m_internalDrag = false;
    int m_viewMode = CueViewList;
    int m_playMode = 0;
    std::unique_ptr<CMainItem> m_multiItem;
    std::vector<CMainItem*> m_multiItems;
    ICueDeckWindow* m_window;
    ICueDeckWindow m_noWindow;
    CShuffleRandom m_random;
};
