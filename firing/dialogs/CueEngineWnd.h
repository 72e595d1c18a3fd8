// A window that hosts a deck's cue engine with its list control: it is the engine's deck
// window (notification target of the output's advance word, thumbnails, views, the row
// under a point) and hands the live output's calls to hooks the deck fills in.
#pragma once

#include "firing/CueEngine.h"

#include <wx/panel.h>

#include <functional>
#include <memory>

class CCueListCtrl;

struct CueDeckHooks {
    std::function<void(uint32_t flags, CMainItem* item)> playPlaylistEntry;
    std::function<void()> clearOutput;
    std::function<void(CMainItem* item, int sourceId)> showItemBackground;
    std::function<void(const CPreviewSourceKey& key)> refreshPreviewEngines;
    std::function<void()> setDocumentModified;
};

class CCueEngineWnd : public wxPanel, public ICueDeckWindow {
public:
    // The cue deck: kind 0, index 100, menus 422 and 423, source id 2004; an audio deck:
    // kind 3, its clone index, menu 416 (417 once it has started), its pane id.
    CCueEngineWnd(wxWindow* parent, wxWindowID id, int deckKind, int deckIndex, int menuNoSelection,
                  int menuSelection, int sourceId);
    ~CCueEngineWnd() override;

    CCueEngine& Engine() { return *m_engine; }
    CCueListCtrl& List() { return *m_list; }
    void SetHooks(CueDeckHooks hooks) { m_hooks = std::move(hooks); }
    int GetDeckSourceId() const { return m_sourceId; }

    // ICueDeckWindow
    wxEvtHandler* GetNotifyWindow() override { return this; }
    void PlayPlaylistEntry(uint32_t flags, CMainItem* item) override;
    void ClearOutput() override;
    void ShowItemBackground(CMainItem* item, int sourceId) override;
    void RefreshPreviewEngines(const CPreviewSourceKey& key) override;
    void SetDocumentModified() override;
    void ApplyViewStyle(int viewMode) override;
    void ClearThumbnails() override;
    int GetThumbnailCount() override;
    int AddThumbnail(CMainItem& item) override;
    void ReplaceThumbnail(int index, CMainItem& item) override;
    int RowAtPoint(int x, int y) override;

private:
    void OnAdvanceDue(wxThreadEvent& event);

    std::unique_ptr<CCueEngine> m_engine;
    CCueListCtrl* m_list = nullptr;
    CueDeckHooks m_hooks;
    int m_sourceId;
};
