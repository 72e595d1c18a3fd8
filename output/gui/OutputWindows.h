// The live output window and its helpers: the borderless frame on the output monitor,
// the transparent layer, the two text transition windows ("TextIn", "TextOut") and the
// keyed-message window ("Notik"). The helpers are picture layers of the output window,
// composed over its picture (X11 without a compositor has no per-window colour key or
// alpha). CreateOutputWindows makes them once and lays them out again for every
// display mode: the output surface moves by reparenting between its own frame and the
// control screen's preview, and is never recreated.
#pragma once

#include "output/gui/MonitorWnd.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/WndCover.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class CMediaItem;

// The keyed-message window: a layer on top of the output that shows a message rendered
// like a preview, see-through where its pixels have the key colour.
class CNotikLayer : public CPictureLayer {
public:
    // RGB(31, 118, 201) as 0xRRGGBB.
    static constexpr uint32_t kColourKey = 0x1F76C9;

    CNotikLayer();
    // Renders the message over the output's picture rectangle; a second message shows
    // through the first one's key colour.
    void ShowMessage(CMediaItem& message, CMediaItem* second);
    // Back to the key colour (all see-through) and hidden.
    void ResetToKey();
    // Follows the output window's picture rectangle.
    void Relayout();
    // Puts the layer over every other layer of its window.
    void Raise();
    bool IsVisible() const { return IsLayerShown(); }
};

struct COutputWindowsHooks {
    // The substitute preview engine's preview window that hosts the output in the
    // single-screen mode (child 987); null while there is none.
    std::function<wxWindow*()> substitutePreview;
    // That engine's overlay is cleared when the output moves into it.
    std::function<void()> clearSubstituteOverlay;
    // "MonitorAlwaysOnTop".
    std::function<bool()> alwaysOnTop;
    // The output rectangle changed: the panes, panic items, cue deck and script view
    // repaginate when the aspect changed (the question is not asked in the overlay).
    std::function<void(bool aspectChanged, int mode)> outputRectChanged;
    // A keyed message is up: shown again on the new rectangle.
    std::function<bool()> notikUp;
    std::function<void()> reshowNotik;
};

class COutputWindows {
public:
    COutputWindows();
    ~COutputWindows();
    COutputWindows(const COutputWindows&) = delete;
    COutputWindows& operator=(const COutputWindows&) = delete;

    void SetHooks(COutputWindowsHooks hooks) { m_hooks = std::move(hooks); }
    COutputWindowsHooks& Hooks() { return m_hooks; }

    // Makes the windows the first time and lays them out for the monitor
    // configuration's display mode.
    void CreateOutputWindows();
    // Destroys the windows (at exit, before the toolkit goes).
    void DestroyWindows();
    // A picture box that hosted the output goes or shows something else: the output
    // goes back, hidden, into its own frame (never destroyed with the box).
    void ReleaseOutput();

    CMonitorWnd* GetMonitorWindow() const { return m_monitor.get(); }
    wxFrame* GetOutputFrame() const { return m_frame.get(); }
    CTransparentWnd& GetTransparent() { return m_transparent; }
    CTransparentWnd& GetTextIn() { return m_textIn; }
    CTransparentWnd& GetTextOut() { return m_textOut; }
    CNotikLayer& GetNotik() { return m_notik; }
    // The cover over the output (it takes the clicks above embedded players).
    CWndCover& GetCover() { return m_cover; }
    // How often a lay-out moved the output (for the checks of unchanged lay-outs).
    int GetMoveCount() const { return m_moves; }

private:
    bool Create(const wxRect& rect, wxWindow* parent, bool child);
    void AttachLayers();
    void LayCover(int mode);

    COutputWindowsHooks m_hooks;
    wxWeakRef<wxFrame> m_frame;
    wxWeakRef<CMonitorWnd> m_monitor;
    CTransparentWnd m_transparent;
    CTransparentWnd m_textIn;
    CTransparentWnd m_textOut;
    CNotikLayer m_notik;
    CWndCover m_cover;
    wxWindow* m_coverTop = nullptr;
    // The last lay-out: parent (null: the own frame), child style, screen rectangle.
    wxWindow* m_parent = nullptr;
    bool m_child = false;
    bool m_visible = false;
    wxRect m_screenRect;
    int m_moves = 0;
};

COutputWindows& TheOutputWindows();
