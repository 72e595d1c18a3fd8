// Preview engines: each picture box of a viewer shows its chosen source (the live
// program, or the current or next cue of a deck) through an engine of its own. The
// engine keeps a copy of the item it shows, makes the box's child window (a preview
// that takes drops, or a stage window) and a keyed-message overlay over the picture.
//
// Every engine is in one process-wide list, so the output and the decks tell all of
// them at once that the program or a source changed. With no output screen (display
// mode 0) one engine that shows the live program is the current engine: the live
// output window is hosted in its box.
#pragma once

#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/VideoPreviewWnd.h"

#include <wx/dnd.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CItem;
class CMainItem;
class CMediaItem;
class CStageWnd;
class CViewerSource;
class CPreviewEngine;
class CPreviewWndWithDrop;

// A change of the item a pane shows: the displays it shows on (bits 2 main, 4 stage),
// the pane (deck id; 62000 the script) and the window the item answers to.
struct CPreviewChange {
    int32_t Mask = 0;
    int32_t SourceId = 0;
    wxWindow* Owner = nullptr;
};

// What the engines ask of the program around them; each entry may be empty.
struct CPreviewEngineHooks {
    // The item a pane shows now, or would fire next; false when the pane is not there.
    // The item may be null (nothing there) or a page row. A pane that knows the page of
    // a cue sets `page` (it comes in as -1: the cue's own current page).
    std::function<bool(int32_t paneId, bool next, const CItem*& item, int& page)> paneItem;
    // The application lays the output windows out again (the current engine hosts the
    // output in display mode 0).
    std::function<void()> layOutOutputWindows;
    // The application's own keyed-message overlay goes.
    std::function<void()> hideKeyedMessage;
    // Whether the stage display shows an item now.
    std::function<bool(const CItem* item)> stageShowsItem;
    // A box was given another source (a source button, a new viewer of a layout): the
    // application has it filled from its source, which would otherwise leave it empty
    // until the source next changes.
    std::function<void(CPreviewEngine& engine)> sourceChosen;
    // A drop over a picture box; while empty every drop is refused.
    std::function<wxDragResult(CPreviewWndWithDrop& window, wxCoord x, wxCoord y, wxDragResult def)> dragOver;
    std::function<bool(CPreviewWndWithDrop& window, wxCoord x, wxCoord y, wxDataObject& data)> drop;
    // A picture box's preview window was made: the program binds its clicks and the
    // keyed-message overlay's tracking to it.
    std::function<void(CPreviewWndWithDrop& window)> windowCreated;
};
CPreviewEngineHooks& PreviewEngineHooks();

// The picture box's preview: a preview window that takes drops and, when it mirrors
// the program, paints the live output's composed picture scaled into its picture. It
// plays video as the cue panes' previews do (a Preview box plays the selected video).
class CPreviewWndWithDrop : public CVideoPreviewWnd {
public:
    explicit CPreviewWndWithDrop(CPreviewEngine* engine);
    ~CPreviewWndWithDrop() override;

    // Creates the window and registers its drop target.
    bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent) override;
    bool IsDropPreview() const override { return true; }

    // Dragging over the window; refused until a drop handler is installed.
    virtual wxDragResult OnDragEnter(wxCoord x, wxCoord y, wxDragResult def);
    virtual wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def);

    CPreviewEngine* GetEngine() const { return m_engine; }

protected:
    bool PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area) override;

private:
    CPreviewEngine* m_engine;
    // The output's picture at the box's size, while mirroring.
    struct _cairo_surface* m_mirrorSurface = nullptr;
};

class CPreviewEngine {
public:
    CPreviewEngine();
    virtual ~CPreviewEngine();
    CPreviewEngine(const CPreviewEngine&) = delete;
    CPreviewEngine& operator=(const CPreviewEngine&) = delete;

    // The viewer window that hosts the child; the engine joins the front of the list.
    void AttachViewer(wxWindow* viewer);
    wxWindow* GetViewer() const { return m_viewer; }

    // The user picked a source for the box (null: none).
    void SetSource(const CViewerSource* source);
    const CViewerSource* GetSource() const { return m_source.get(); }
    // The new item copy for the source after a change; null without a change, a source,
    // the pane or an item there.
    const CMainItem* GetSourceItem(const CPreviewChange* change);
    // Replaces the item copy (page rows and sections as the previews show them); without
    // an item nothing changes. Returns the copy.
    const CMainItem* SetItemCopy(const CItem* item, int page);
    const CMainItem* GetItemCopy() const { return m_item.get(); }

    // The child window for the source's view type (a drop preview for the main
    // display's picture, a stage window for the stage layout).
    void CreateChild();
    void DestroyChild();
    wxWindow* GetChild() const { return m_child.get(); }
    CPreviewWndWithDrop* GetDropChild() const;
    CStageWnd* GetStageChild() const;

    // A live-program source with dual play takes part in the output.
    void Activate();
    // The keyed message over the picture, and its removal (cleared to see-through).
    void ShowOverlayItem(CMediaItem* item);
    void HideOverlay();
    CNotikLayer& GetOverlay() { return m_overlay; }

    // A visible child mirroring the program (dual play, program of the main display),
    // not standing in for the output.
    bool IsShowingProgram() const;
    // A visible Program box of the main display (with or without dual play) that is not
    // the output's stand-in: it mirrors the screen copy of the output's moving content.
    bool FollowsProgram() const;
    // The current engine while there is no output screen: its box hosts the output.
    bool IsStandInForOutput() const;

    // Shows the item copy in the child, answering to `notify`.
    void ShowCopy(wxWindow* notify);
    // A Program box takes the live output's item (none: empty) and shows it; other boxes
    // are left alone.
    void ShowLiveItem();

private:
    bool IsDualProgram() const;

    std::unique_ptr<CMainItem> m_item;
    std::unique_ptr<CViewerSource> m_source;
    CNotikLayer m_overlay;
    wxWeakRef<wxWindow> m_child;
    wxWindow* m_viewer = nullptr;
};

// The engines, newest first, and the current engine (null when none).
const std::vector<CPreviewEngine*>& GetPreviewEngines();
CPreviewEngine* GetCurrentPreviewEngine();
// The current engine's child; null when there is no current engine.
wxWindow* GetCurrentEngineChild();

// Whether another engine than `excluded` shows the live program of the main display in
// a visible child (with acceptHidden, also in a hidden one); it becomes the current
// engine when none is. None found: no current engine.
bool PickSubstituteEngine(CPreviewEngine* excluded, bool acceptHidden);
// The engines whose source follows the changed pane on one of its displays show the
// pane's item again.
void RefreshPreviewEnginesForItem(const CPreviewChange& change);
bool IsAnyEngineShowingProgram();
void ShowOverlayOnProgramEngines(CMediaItem* item);
void HideOverlayOnProgramEngines();
// The boxes that mirror the program paint the output's picture again.
void RedrawProgramEngines();
// The live-program boxes with dual play show the output's current item again.
void UpdatePreviewEngineLiveStates();
// Every Program box shows the output's current item again, whichever pane fired it.
void RefreshProgramEngines();
// The output hosted in `host` (a picture box going away) is hidden and taken back.
void ReleaseHostedOutput(wxWindow* host);
