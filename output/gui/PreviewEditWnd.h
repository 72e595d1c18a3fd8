// The edit-on-preview window: a preview that composes the cue exactly as the output
// would and lets the operator change it on that picture: type the text of the current
// slide in place (header, footer or body), resize the body with a tracker (the cue's
// text margins), let the text flow onto new slides; or move and resize the foreground
// or background picture. Every change goes into the cue at once and is told to the
// parent window (messages of output/PreviewEditCore.h through EditWindowEvents.h). The
// editing commands of the in-place text are in PreviewEditCommands.cpp.
//
// The window bases the video preview so the cue panes that host it keep playing video.
#pragma once

#include "editor/TextControl.h"
#include "output/FontDialogData.h"
#include "output/gui/RectTrackerWnd.h"
#include "output/PreviewEditCore.h"
#include "output/gui/VideoPreviewWnd.h"

#include <wx/accel.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class CMediaItem;
class CTextControlWindow;
class CTextItem;
class CTrackerLayer;
class CRectTrackerEx;
class IProfileValues;
class wxUpdateUIEvent;

// The spelling checker's three options ("SpellChecker" in the profile).
struct SpellCheckOptions {
    int AlwaysSuggest = 1;
    int IgnoreWordsInUppercase = 0;
    int IgnoreWordsWithNumbers = 0;
    bool operator==(const SpellCheckOptions&) const = default;
};

// What the window asks of the application; each entry may be empty.
struct CPreviewEditHooks {
    // The profile the spelling options are kept in.
    std::function<IProfileValues*()> profile;
    // Whether the main dictionary file exists in the dictionaries folder.
    std::function<bool()> dictionaryExists;
    // Runs the spelling dialog over [from, to) of the control with the options (which it
    // may change); true when the check ran to its end.
    std::function<bool(CTextControl& control, long from, long to, SpellCheckOptions& options, wxWindow* parent)>
        checkSpelling;
    // Whether the named Bible is available, opens, and carries page numbers.
    std::function<bool(const wxString& bibleVersion)> bibleHasPageNumbers;
    // The passage dialog on a working Bible cue; the text to insert, empty on Cancel.
    std::function<wxString(wxWindow* parent)> choosePassage;
    std::function<void()> showHelp;
};
CPreviewEditHooks& PreviewEditHooks();

class CPreviewEditWnd : public CVideoPreviewWnd, public IFontDialogData {
public:
    CPreviewEditWnd();
    ~CPreviewEditWnd() override;

    // CPreview
    bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent) override;
    void EditItem(const CItem* item, wxWindow* notify, uint32_t flags) override;
    // Forgets the edited cue (it may be going) and shows nothing.
    void Clear() override;
    void EnableTracker(bool enable) override;
    void EndEdit(bool save) override;
    void FocusEditor() override;
    void CommitEdit() override;
    bool IsFontSizeAllowed(int points) override;
    CTextControl* GetEditControl() override;
    IFontDialogData* GetFontDialogData() override { return this; }
    void SetNotifyWindow(wxWindow* window) override { m_notifyWindow = window; }
    // CPreviewWnd
    void Repaint() override;
    int DrawEditOverlay(CRgbaPicture& picture) override;
    // IFontDialogData
    CTextControl* GetTextControl() override { return GetEditControl(); }

    // State, for the cue editor and tests.
    bool IsTextEditing() const { return m_textEditing; }
    bool IsForegroundTracking() const { return m_fgTracking; }
    bool IsBackgroundTracking() const { return m_bgTracking; }
    bool IsTrackingEnabled() const { return m_trackingEnabled; }
    bool IsModified() const { return m_modified; }
    void SetEditable(bool editable) { m_editable = editable; }
    int GetEditedRegion() const { return m_region; }
    // The in-place editor's window (control id 1333), null while no text is edited.
    CTextControlWindow* GetEditorWindow() const { return m_editorWnd; }
    CRectTrackerEx* GetTracker() const { return m_tracker.get(); }
    const wxRect& GetEditorRect() const { return m_editorRect; }
    CMainItem* GetEditedCue() const { return m_cue; }

    // A finished tracker move from `before` to `after` (window pixels), as the left
    // button's tracking hands it over.
    void ApplyTrackerMove(const MonitorRect& before, const MonitorRect& after);
    // The region a press at this point selects, as the left button up does.
    void ClickAt(const wxPoint& point);
    void SelectRegion(int region, bool commit);
    // The text notices of the in-place editor (message 1525).
    void OnTextNotice(int code, intptr_t lParam);

    // Commands (PreviewEditCommands.cpp).
    void ExecuteCommand(int id);
    PreviewEditState GetCommandState();
    void InsertDataTag(int code);
    void PageBreak();
    void InsertSlideAt(bool after, bool blank, const wxString& movedText);
    void DeletePage();
    void CheckSpelling();
    void ToggleGridLines();
    void InsertBiblePassage();
    // The accelerator table 514, loaded once.
    static const wxAcceleratorTable& GetAcceleratorTable();

private:
    void SetupEditing(const CItem* item, uint32_t flags);
    void PositionEditor(int region);
    void LoadRegion(int region);
    MonitorRect PictureRect() const;
    MonitorRect RegionRect(int region) const;
    EditScale Scale() const;
    int LayoutHeight() const;
    void ApplyRegionRect(int region, const MonitorRect& rect);
    void ApplyPictureRect(const MonitorRect& rect);
    CMediaData* TrackedData();
    void GetMediaSize(int& width, int& height);
    void Recompose();
    // The editor shows the current slide's region again with the caret at `caret`.
    void ReloadEditor(long caret);
    void UpdateTrackerLayer();
    void MakeTracker(const MonitorRect& rect, unsigned style);
    void CreateEditor();
    void DestroyEditor();
    CharRange EditorSel() const;
    void SetEditorSel(long start, long end);
    // Text typed or inserted by a command, as one edit of the control (undo, notice).
    void InsertEditorText(const wxString& text);
    void SendToParent(int message, intptr_t wParam, intptr_t lParam = 0);
    void PostToParent(int message, intptr_t wParam, intptr_t lParam = 0);
    void NotifyWindow(bool post);
    void OnBodyChanged();
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // Escape during a tracker drag puts the tracker back and ends the drag.
    void OnCharHook(wxKeyEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMessage(CPreviewNotifyEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void BindCommands();
    CTextItem* TextCue() const;
    bool IsTitleSlide() const;
    bool TrackingActive() const { return m_trackingEnabled || m_bgTracking; }

    // It may go before this window (a palette torn down with its pane).
    wxWeakRef<wxWindow> m_notifyWindow;
    // The in-place text control; its window (a child of this one) owns it.
    CTextControl* m_editor = nullptr;
    CTextControlWindow* m_editorWnd = nullptr;
    CMediaItem* m_textCue = nullptr;
    CMainItem* m_cue = nullptr;
    bool m_textEditing = false;
    bool m_bgTracking = false;
    bool m_fgTracking = false;
    bool m_trackingEnabled = false;
    bool m_modified = false;
    bool m_editable = true;
    int m_lineCount = 0;
    int m_textHeight = 0;
    int m_verticalOffset = 0;
    bool m_trackerNeedsUpdate = false;
    int m_region = EditRegionNone;
    long m_savedStart = 0;
    long m_savedEnd = 0;
    std::unique_ptr<CRectTrackerEx> m_tracker;
    wxRect m_editorRect;
    MediaSettingsRecord* m_trackedLayout = nullptr;
    uint32_t m_lastFlags = 0;
    wxWindow* m_source = nullptr;
    // Where the tracker shows over the picture.
    std::unique_ptr<CTrackerLayer> m_trackerLayer;
    // A drag of the tracker under way.
    TrackerDrag m_drag;
    wxPoint m_dragStart;
    MonitorRect m_dragRect;
};
