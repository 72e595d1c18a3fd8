// The content tool bars of the cue properties box: for the foreground, background or
// soundtrack of the edited cue, a bar with the source in a combo filled from the layer's
// recent list, the button that chooses another source and the buttons the page offers;
// and the control bar with the kind of the cue's command. The bars write into the box's
// copy and tell the box through its page notification.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "controls/gui/ThemedToolBar.h"
#include "cueeditor/bars/gui/BaseBar.h"

#include <wx/aui/auibar.h>

#include <functional>
#include <vector>

class CDragDropComboBox;
class CLyricItem;
class CMainItem;
class CMediaData;
class CMediaItem;
class CMRUArray;
class CItem;
class wxAuiToolBar;
class wxComboBox;
class wxControl;
struct CueEditContext;

// What the bars need of the application: the recent lists and the undoable change of a
// layer's source. Without them the lists are empty and the source is set directly.
struct ContentBarHooks {
    std::function<CMRUArray*(const CItem* item)> recentListForItem;
    std::function<CMRUArray*(int kind)> recentList;
    // A change record of kind 18 for the media data with the name and its source type.
    std::function<void(CMainItem& cue, CMediaData& media, const wxString& name, int32_t sourceType)> changeSource;
    // Whether an outside program is configured for a file of the cue type, and running it.
    std::function<bool(const wxString& path, int cueType)> canEditExternally;
    std::function<void(const wxString& path, int cueType)> editExternally;
    // The sync-service link dialog of a lyric cue; true when it ended with OK and the
    // link was removed.
    std::function<bool(CLyricItem& song)> syncLinkDialog;
};
ContentBarHooks& GetContentBarHooks();

// Command ids of the bars.
enum ContentBarCommand : int {
    kBarPath = 34956, kBarSelect = 34957, kBarEdit = 34958, kBarRefresh = 34959, kBarSaveSong = 39980,
    kBarSaveSongAs = 39981, kBarSyncData = 39982, kBarLabel = 40022, kBarControlHelp = 60311,
    kBarControlLast = 40090,
};

// The buttons of the tool-bar resource a mode chooses (0 separator).
std::vector<int> ContentBarButtons(int mode);
// How much wider than the design's 150 pixels a path combo is drawn so that its fixed
// entries ("(embedded text)", the inherit entries) show whole in the present language.
int PathComboExtraWidth(wxWindow* window);
// The tool tip of a button for the cue type, the box's page, the bar's layer and mode;
// empty for none.
wxString ContentBarTip(int command, int cueType, int page, int layer, int mode);

class CContentToolBar;

// The tool-bar window of a content bar. Drags over its path combo come here (the combo's
// drop target tells its parent): entering marks the owning bar as the drop target and
// leaving clears it; every notification then goes on to the box.
class CContentComboBox : public CThemedToolBar, public CDragDropOwner {
public:
    CContentComboBox(wxWindow* parent, CContentToolBar* owner);
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    void OnDragLeave() override;

private:
    CDragDropOwner* Box() const;
    CContentToolBar* m_owner;
};

class CContentToolBar : public CBaseBar {
public:
    CContentToolBar(wxWindow* parent, CueEditContext* context, int layer, int mode);

    virtual void FillPathList() = 0;
    virtual void OnPathChosen(bool force) = 0;
    virtual bool BrowseContent() = 0;
    virtual int GetIconId() const { return 652; }
    virtual wxString GetCaption() const;

    int GetLayer() const { return m_layer; }
    int GetMode() const { return m_mode; }
    CDragDropComboBox* GetPathCombo() const { return m_combo; }
    wxAuiToolBar* GetToolBar() const { return m_bar; }
    // The layer's media data; null when the layer has none.
    CMediaData* GetLayerMedia() const;
    // Enables the edit and refresh buttons by the layer's media.
    void UpdateButtons();
    // A kept bar made ready for the box's cue and page as if built anew: the tips of the
    // cue's kind, an empty enabled path list (FillPathList fills it), no drag mark.
    void Renew();
    // Set while a drag is over this bar's path combo.
    bool IsDropTargetBar() const { return m_dropTarget; }
    void SetDropTargetBar(bool on) { m_dropTarget = on; }

protected:
    // Builds the tool bar; called by the subclass's constructor.
    void Build();
    CMainItem* Cue() const;
    CMediaItem* MediaCue() const;
    void MarkModified(unsigned flags = 0);
    void FillCombo(const CMRUArray* list, int placeholderMode, bool verse);

    CueEditContext* m_context;
    int m_layer;
    int m_mode;
    CContentComboBox* m_bar = nullptr;
    CDragDropComboBox* m_combo = nullptr;
    bool m_dropTarget = false;
};

class CContentToolBarFG : public CContentToolBar {
public:
    CContentToolBarFG(wxWindow* parent, CueEditContext* context, int mode);
    void FillPathList() override;
    void OnPathChosen(bool force) override;
    bool BrowseContent() override;
};

class CContentToolBarBG : public CContentToolBar {
public:
    CContentToolBarBG(wxWindow* parent, CueEditContext* context, int mode);
    void FillPathList() override;
    void OnPathChosen(bool force) override;
    bool BrowseContent() override;
    int GetIconId() const override { return 654; }
};

class CContentToolBarST : public CContentToolBar {
public:
    CContentToolBarST(wxWindow* parent, CueEditContext* context, int mode);
    void FillPathList() override;
    void OnPathChosen(bool force) override;
    bool BrowseContent() override;
    int GetIconId() const override { return 673; }
};

// Hides every control of a tool bar but the first (their windows stay, hidden).
void ShowFirstControlOnly(wxAuiToolBar& bar);

// The control bar: the kind of the cue's command ("(none)", "Script Control", "Sound
// Control", "Time Trigger"). Kind 2 (the Cue page's) is headed by the command icon and
// "Command:"; the others end with a help button. Every kind carries the time-trigger
// controls on a second row, hidden until the box shows them.
class CContentToolBarControl : public CBaseBar {
public:
    CContentToolBarControl(wxWindow* parent, CueEditContext* context, int kind);
    // A kept bar made ready for the box's cue as if built anew.
    void Renew();
    void FillKindCombo();
    void OnKindChosen();
    wxComboBox* GetKindCombo() const { return m_kinds; }
    wxAuiToolBar* GetToolBar() const { return m_bar; }
    // The second row: the time-trigger controls.
    wxAuiToolBar* GetTriggerRow() const { return m_triggerRow; }
    // Every control of the bar shown, the time-trigger ones among them.
    void ShowAllControls();
    // The Command page's bar: the reference combo and the time-trigger buttons (record,
    // clear, convert) with every other control while the cue's command is a time
    // trigger, else the kind combo alone.
    void ShowTriggerControls(bool show);
    bool AreTriggerControlsShown() const { return m_shown == Shown::All; }
    wxComboBox* GetReferenceCombo() const { return m_reference; }
    void FillReferenceCombo();

private:
    // One control of the bar, in order; hidden ones are left out until all are shown.
    struct ControlEntry {
        enum Type { Window, Label, Tool, Separator } type;
        int id = 0;
        wxControl* window = nullptr;
        bool hidden = false;
        unsigned tip = 0;
    };
    // What the bar shows: its resource's controls, the first alone, or every one.
    enum class Shown { Resource, First, All };
    void MakeControls();
    void LayControls(Shown shown);

    CueEditContext* m_context;
    int m_kind;
    wxAuiToolBar* m_bar = nullptr;
    wxAuiToolBar* m_triggerRow = nullptr;
    wxComboBox* m_kinds = nullptr;
    wxComboBox* m_reference = nullptr;
    std::vector<ControlEntry> m_controls;
    Shown m_shown = Shown::Resource;
};

// The reference entries of a cue's time triggers: "Timer", then the file names of the
// foreground, background and soundtrack media that are sound or video, each with its
// time base.
struct TriggerReference {
    wxString label;
    int32_t timeBase = 0;
};
std::vector<TriggerReference> TriggerReferences(const CMainItem* cue);
