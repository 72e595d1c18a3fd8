// The player of the cue properties box's preview page: two edit-on-preview windows side
// by side, one shown at a time (the in-place text editing preview for the cue's pictures,
// the stage layout editor for the stage display); which layers show, the show flags, the
// medium of the edited layer and its transport, and the title a new text cue takes from
// its first line.
#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <memory>

class CMainItem;
class CMotionManager;
class CPreview;
class CPreviewEditWnd;
class CStageEditWnd;
class CTextOperationDialog;
class CTextPaletteDialog;
class wxWindow;

// Modes of the switcher.
enum PreviewSwitcherMode : int { PreviewModeNone = 0, PreviewModeText = 2, PreviewModeStage = 4 };

class CPreviewSwitcher {
public:
    CPreviewSwitcher();
    virtual ~CPreviewSwitcher();
    CPreviewSwitcher(const CPreviewSwitcher&) = delete;
    CPreviewSwitcher& operator=(const CPreviewSwitcher&) = delete;

    // The window of the current mode; null in mode 0.
    wxWindow* GetCurrent() const { return GetWindowForMode(m_mode); }
    wxWindow* GetWindowForMode(int mode) const;
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // Both windows over the rectangle of the parent's control `placeholderId`.
    void CreateWindows(int placeholderId, wxWindow* parent);

    CPreviewEditWnd* GetTextPreview() const { return m_text; }
    CStageEditWnd* GetStageEditor() const { return m_stage; }

private:
    int m_mode = PreviewModeNone;
    CPreviewEditWnd* m_text;
    CStageEditWnd* m_stage;
    // Cleared by each window's destruction (the parent may go first).
    std::shared_ptr<bool> m_textAlive, m_stageAlive;
};

// The media times of the shown layer, in milliseconds.
struct CueEditorMediaTimes {
    bool valid = false;
    int elapsed = 0;
    int remaining = 0;
    int position = 0;
    int startMark = 0;
    int endMark = 0;
};

// Layer bits of the player.
enum : int { PreviewLayerForeground = 1, PreviewLayerBackground = 2, PreviewLayerSoundtrack = 0x20 };

class CCueEditorPreview {
public:
    CCueEditorPreview(int placeholderId, wxWindow* parent);
    virtual ~CCueEditorPreview();
    CCueEditorPreview(const CCueEditorPreview&) = delete;
    CCueEditorPreview& operator=(const CCueEditorPreview&) = delete;

    void SelectMode(int mode);
    int GetMode() const { return m_switcher.GetMode(); }
    void SetItem(CMainItem* item, bool showNow);
    CMainItem* GetItem() const { return m_item; }
    void SetSwitchA(bool value, bool showNow);
    void SetSwitchB(bool value, bool showNow);
    bool GetSwitchA() const { return m_switchA; }
    bool GetSwitchB() const { return m_switchB; }
    void SetLayer(int layer, bool showNow);
    int GetLayerBits() const { return m_layerBits; }
    // The flags the current window shows the item with.
    uint32_t ShowFlags() const;
    void Show();
    void SetWindowValue(bool store);

    CueEditorMediaTimes GetMediaTimes();
    bool IsPlayingMedia();
    bool TakeTitleFromText();

    // Transport of the shown layer.
    CMotionManager* GetLayer();
    void Play();
    void Pause();
    void Stop();
    void Seek(int position);
    void Mute(bool mute);
    bool IsFinished();
    bool IsPlaying();
    long GetMediaPosition();

    // Pass-through to the current window.
    void EnableTextEditing(bool enable);
    void FocusTextEditor();
    void StoreEditedText();
    // The command goes to the current window; false when nothing handles it.
    bool RouteCommand(int id);

    // The palette sizes text through the current window.
    void ConnectTextPalette(CTextPaletteDialog* palette);
    // The bar's commands go to the text editing preview.
    void AttachEditWindow(CTextOperationDialog* bar);

    CPreviewSwitcher& Switcher() { return m_switcher; }
    CPreviewEditWnd* GetTextPreview() const { return m_switcher.GetTextPreview(); }
    CStageEditWnd* GetStageEditor() const { return m_switcher.GetStageEditor(); }

private:
    CPreview* CurrentPreview() const;
    // The layer index asked of the window: 0 background, 1 foreground, 2 soundtrack, -1 none.
    int ShownLayerIndex() const;

    CPreviewSwitcher m_switcher;
    bool m_switchA = true;
    bool m_switchB = true;
    CMainItem* m_item = nullptr;
    int m_layerBits = PreviewLayerForeground | PreviewLayerBackground;
};
