// A window that hosts a deck's cue engine with its list control: it is the engine's deck
// window (notification target of the output's advance word, thumbnails, views, the row
// under a point) and hands the live output's calls to hooks the deck fills in.
#pragma once

#include "firing/CueEngine.h"

#include "controls/gui/BaseDialog.h"

#include <wx/panel.h>

#include <functional>
#include <memory>

class CCueListCtrl;
class CCueListDragDrop;
class CDragDropComboBox;

struct CueDeckHooks {
    std::function<void(uint32_t flags, CMainItem* item)> playPlaylistEntry;
    std::function<void()> clearOutput;
    std::function<void(CMainItem* item, int sourceId)> showItemBackground;
    std::function<void(const CPreviewSourceKey& key)> refreshPreviewEngines;
    std::function<void()> setDocumentModified;
    // Editing commands: the deck document's Locked flag; the script view's insert edit
    // (empty: there is no script view) and its Locked flag.
    std::function<bool()> isDeckLocked;
    // What an insert command needs besides that (empty: every insert is available).
    std::function<bool(int commandId)> insertAvailable;
    std::function<void(std::unique_ptr<CCueCommand> command)> executeScriptCommand;
    std::function<bool()> isScriptLocked;
    // The cue properties box (empty: the deck has none and its cues cannot be edited);
    // the slide is the cue's page the box starts on.
    std::function<bool()> hasCueBox;
    std::function<bool(const CMainItem* cue)> isCueInBox;
    std::function<void(const CMainItem* cue)> closeCueBox;
    std::function<bool()> promptApplyCueBox;
    std::function<void(CMainItem* cue, int slide)> showCueBox;
    std::function<bool()> autoOpenCueProperties;
};

class CCueEngineWnd : public wxPanel, public ICueDeckWindow, public CDragDropOwner {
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

    // ---- Editing commands ----
    bool IsDeckLocked() override { return m_hooks.isDeckLocked && m_hooks.isDeckLocked(); }
    bool IsInsertAvailable(int commandId) override
    {
        return !m_hooks.insertAvailable || m_hooks.insertAvailable(commandId);
    }
    ICueClipboard* GetClipboard() override { return m_clipboard.get(); }
    bool HasScriptView() override { return static_cast<bool>(m_hooks.executeScriptCommand); }
    bool IsScriptLocked() override { return m_hooks.isScriptLocked && m_hooks.isScriptLocked(); }
    void ExecuteScriptCommand(std::unique_ptr<CCueCommand> command) override;
    void EditRowLabel(int row) override;
    void ArrangeIcons() override;
    bool HasCuePropertiesBox() override { return m_hooks.hasCueBox && m_hooks.hasCueBox(); }
    bool IsCueInPropertiesBox(const CMainItem* cue) override { return m_hooks.isCueInBox && m_hooks.isCueInBox(cue); }
    void CloseCueProperties(const CMainItem* cue) override;
    bool PromptApplyCueChanges() override { return !m_hooks.promptApplyCueBox || m_hooks.promptApplyCueBox(); }
    void ShowCueProperties(CMainItem* cue, int page) override;
    bool AutoOpenCueProperties() override { return m_hooks.autoOpenCueProperties && m_hooks.autoOpenCueProperties(); }

    // ---- Drag and drop ----
    // The deck's file combo above the list (a script file dropped on it opens).
    CDragDropComboBox& FileCombo() { return *m_fileCombo; }
    CCueListDragDrop& DragDrop() { return *m_dragDrop; }
    int RunCueDrag(const CMainItemArray& cues, bool allowMove) override;
    void ShowInsertMark(int previous, int row) override;
    void StartDragScrollTimer() override;
    int AskOpenOrCopyScript() override;
    bool OpenDeckFile(const wxString& path, bool addToRecent) override;
    int GetCueKindDropState() override;
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    void OnDragLeave() override;

private:
    void OnAdvanceDue(wxThreadEvent& event);

    std::unique_ptr<CCueEngine> m_engine;
    CCueListCtrl* m_list = nullptr;
    CDragDropComboBox* m_fileCombo = nullptr;
    std::unique_ptr<CCueListDragDrop> m_dragDrop;
    CueDeckHooks m_hooks;
    std::unique_ptr<ICueClipboard> m_clipboard;
    int m_sourceId;
};
