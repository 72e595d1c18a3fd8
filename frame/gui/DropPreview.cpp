#include "frame/gui/DropPreview.h"

#include "base/CommandIds.h"
#include "controls/gui/BaseDialog.h"
#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/PlayBox.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ScriptDragDrop.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "platform/Archive.h"
#include "model/gui/ItemClipboardGui.h"
#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace {

// The cue deck's id as a picture box source.
constexpr int32_t kCueDeckSource = 5016;
// The element deck's cue type that may be dropped anywhere.
constexpr int kAnyElementType = -100;


bool ShowsProgram(const CPreviewWndWithDrop& window)
{
    const CPreviewEngine* engine = window.GetEngine();
    const CViewerSource* source = engine ? engine->GetSource() : nullptr;
    return source && source->GetType() == ViewerSourceProgram;
}

// Dropped files pass only as one file of a cue kind; other data passes here.
bool DroppedFilesAccepted(wxDataObject* data)
{
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (!composite || composite->GetReceivedFormat() != wxDF_FILENAME)
        return true;
    auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDF_FILENAME));
    if (!files)
        return false;
    const std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
    return CanAcceptDroppedFiles(paths, 1);
}

// Fires a copy: the engine replaces the item it shows while the fire refreshes it.
void FireCopy(const CMainItem& item, wxWindow* notify)
{
    std::unique_ptr<CMainItem> copy = CloneItem(item);
    if (!copy)
        return;
    GetFiringHost().FireItem(copy.get(), kFireSourceSelect, notify, 0, 0, 0);
    UpdatePlayBoxVisibility(copy.get());
}

// The overlay follows only boxes that stand for the output or mirror the program.
bool TracksOverlay(const CPreviewEngine& engine)
{
    const auto& active = DropPreviewHooks().keyedMessageActive;
    return active && active() && (engine.IsStandInForOutput() || engine.IsShowingProgram());
}

void OnLeftDown(CPreviewWndWithDrop& window, wxMouseEvent& event)
{
    const auto& click = DropPreviewHooks().clickToFire;
    if ((click ? click() : 0) == 0)
        FireShownItem(window);
    event.Skip();
}

void OnDoubleClick(CPreviewWndWithDrop& window, wxMouseEvent& event)
{
    const auto& click = DropPreviewHooks().clickToFire;
    if (click && click() == 1)
        FireShownItem(window);
    event.Skip();
}

void BindWindow(CPreviewWndWithDrop& window)
{
    CPreviewWndWithDrop* self = &window;
    window.Bind(wxEVT_LEFT_DOWN, [self](wxMouseEvent& e) { OnLeftDown(*self, e); });
    // Skipped on, so the preview's own double-click handling still runs.
    window.Bind(wxEVT_LEFT_DCLICK, [self](wxMouseEvent& e) { OnDoubleClick(*self, e); });
    window.Bind(wxEVT_IDLE, [self](wxIdleEvent& e) {
        e.Skip();
        TrackOverlay(*self);
    });
    window.Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
        e.Skip();
        // After the preview's own size handling has placed the picture.
        self->CallAfter([self] { TrackOverlayOnSize(*self); });
    });
    window.Bind(wxEVT_MOVE, [self](wxMoveEvent& e) {
        e.Skip();
        TrackOverlay(*self);
    });
}

} // namespace

CDropPreviewHooks& DropPreviewHooks()
{
    static CDropPreviewHooks hooks;
    return hooks;
}

void FireShownItem(CPreviewWndWithDrop& window)
{
    const CPreviewEngine* engine = window.GetEngine();
    const CViewerSource* source = engine ? engine->GetSource() : nullptr;
    if (!source)
        return;
    const CMainItem* shown = window.GetShownItem();
    const int32_t kind = source->GetType();
    const int32_t deck = source->GetDeckId();
    CReportView* script = CReportView::GetScriptView();
    // What the box shows of the script is fired by the script, as its row or F10 would
    // be: the row turns live, the next cue follows, the viewers and the play box with it.
    const bool fromScript = script && shown && window.GetNotifyWindow() == script->GetViewWindow();
    if (kind == ViewerSourceNext && deck == kViewerPresentationDeck) {
        if (fromScript)
            script->FireNextCue();
        else if (shown)
            if (std::unique_ptr<CMainItem> copy = CloneItem(*shown))
                GetFiringHost().FireItem(copy.get(), kFireSourceSelect, &window, 0, 0, 0);
    } else if (kind == ViewerSourcePreview && deck == kCueDeckSource) {
        // The cue deck's selection is fired from the deck itself.
    } else if (kind == ViewerSourceProgram) {
        if (CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow())
            monitor->Reshow();
    } else if (kind == ViewerSourceNext) {
        if (script)
            script->FireNextCue();
    } else if (shown && !(fromScript && script->Core().FireScriptCue(*shown))) {
        FireCopy(*shown, &window);
    }
}

bool AcceptsDroppedCues(CPreviewWndWithDrop& window, const CMainItemArray& cues)
{
    if (!ShowsProgram(window))
        return false;
    if (const auto& element = DropPreviewHooks().elementDragType)
        if (const std::optional<int> type = element(); type && *type != kAnyElementType)
            return false;
    if (cues.GetSize() != 1)
        return false;
    const CItem* cue = cues.GetAtOrNull(0);
    return cue && cue->CanFire() && cue->GetCueType() != CueTypeScriptControl;
}

wxDragResult DropPreviewDragOver(CPreviewWndWithDrop& window, wxDataObject* data)
{
    if (!ShowsProgram(window))
        return wxDragNone;
    // A drag of this program is judged by its cues.
    if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
        return AcceptsDroppedCues(window, *own) ? wxDragCopy : wxDragNone;
    // Another program's data, asked for as the drag entered, may not have arrived yet: it
    // is let through until it does (and judged again at the drop).
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (!composite || composite->GetReceivedFormat().GetType() == wxDF_INVALID)
        return wxDragCopy;
    if (!DroppedFilesAccepted(data))
        return wxDragNone;
    return AcceptsDroppedCues(window, DraggedCuesOf(data)) ? wxDragCopy : wxDragNone;
}

bool DropPreviewDrop(CPreviewWndWithDrop& window, const wxPoint& point, wxDataObject& data)
{
    DroppedCues dropped;
    ReadDroppedCues(&data, dropped.cues);
    if (dropped.cues.IsEmpty())
        if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
            for (CItem* entry : *own)
                if (auto* cue = dynamic_cast<CMainItem*>(entry))
                    if (std::unique_ptr<CMainItem> copy = CloneItem(*cue))
                        dropped.cues.Add(copy.release());
    // Dropped data is checked again: data that had not arrived was let through unread.
    if (!DroppedFilesAccepted(&data) || !AcceptsDroppedCues(window, dropped.cues))
        return false;
    if (CPaneCue::IsOwnRightButtonDrag()) {
        if (wxWindow* top = wxGetTopLevelParent(&window))
            top->Raise();
        int answer = kDropMenuCancel;
        if (const auto& test = DropPreviewHooks().dropMenuAnswer) {
            answer = test();
        } else {
            const std::unique_ptr<wxMenu> menu = CPaneCue::BuildDropMenu();
            answer = UnmapCommandId(window.GetPopupMenuSelectionFromUser(*menu, point));
        }
        if (answer != kDropMenuCopy)
            return false;
    }
    auto* first = dynamic_cast<CMainItem*>(dropped.cues.GetAtOrNull(0));
    // A row dragged from the script is fired by the script, as a click on its play
    // button would fire it.
    CReportView* script = CReportView::GetScriptView();
    CScriptDragDrop* drag = script ? GetScriptDragDrop(*script) : nullptr;
    if (first && drag && drag->Actions().IsDragFromHere() && script->Core().FireScriptCue(*first))
        return true;
    GetFiringHost().FireItem(first, kFireSourceSelect, &window, 0, 0, 0);
    UpdatePlayBoxVisibility(first);
    return true;
}

void TrackOverlay(CPreviewWndWithDrop& window)
{
    CPreviewEngine* engine = window.GetEngine();
    if (!engine)
        return;
    const auto& active = DropPreviewHooks().keyedMessageActive;
    if (!active || !active())
        return;
    // A box that stands for the output hosts the output window, whose own overlay
    // follows it.
    if (engine->IsStandInForOutput())
        return;
    CNotikLayer& overlay = engine->GetOverlay();
    if (!window.IsShownOnScreen() || !engine->IsShowingProgram()) {
        if (overlay.IsVisible())
            overlay.ShowLayer(false);
        return;
    }
    if (overlay.GetHost() != &window)
        overlay.AttachTo(&window);
    // Placed over the box's picture and shown; each step only when needed, as this runs
    // on every idle pass.
    if (overlay.GetLayerPlace() != window.GetPictureRect())
        overlay.Relayout();
    if (!overlay.IsVisible())
        overlay.Raise();
}

void TrackOverlayOnSize(CPreviewWndWithDrop& window)
{
    CPreviewEngine* engine = window.GetEngine();
    if (!engine || !TracksOverlay(*engine))
        return;
    if (engine->IsStandInForOutput()) {
        if (const auto& reshow = DropPreviewHooks().reshowKeyedMessage)
            reshow();
        return;
    }
    CNotikLayer& overlay = engine->GetOverlay();
    if (overlay.GetHost() != &window)
        return;
    overlay.Relayout();
    TrackOverlay(window);
    // The message was drawn for the old size: the application draws it again.
    const CRgbaPicture& drawn = overlay.GetLayerPicture();
    const wxSize place = overlay.GetLayerPlace().GetSize();
    if (drawn.IsOk() && (drawn.GetWidth() != place.x || drawn.GetHeight() != place.y))
        if (const auto& reshow = DropPreviewHooks().reshowKeyedMessage)
            reshow();
}

void InstallDropPreviewHandling()
{
    CPreviewEngineHooks& hooks = PreviewEngineHooks();
    hooks.dragOver = [](CPreviewWndWithDrop& window, wxCoord, wxCoord, wxDragResult) {
        wxDropTarget* target = window.GetDropTarget();
        return DropPreviewDragOver(window, target ? target->GetDataObject() : nullptr);
    };
    hooks.drop = [](CPreviewWndWithDrop& window, wxCoord x, wxCoord y, wxDataObject& data) {
        return DropPreviewDrop(window, wxPoint(x, y), data);
    };
    hooks.windowCreated = [](CPreviewWndWithDrop& window) { BindWindow(window); };
}
