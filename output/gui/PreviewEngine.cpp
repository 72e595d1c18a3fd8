/*
 * Feeds the viewer boxes, each of which shows a cue of the program, of a pane's selection or of
 * what comes next. An engine holds its source, its own clone of the cue and one child window,
 * either a picture preview or a stage view. SetSource rebuilds the child for a new source; later
 * changes arrive through the process-wide functions at the end, which walk the shared engine list,
 * renew the clone and show it again. Program boxes can instead mirror the live output's composed
 * picture. With no output screen, the engine in g_current stands in for the output, so its box
 * leaves mirroring alone.
 */
#include "output/gui/PreviewEngine.h"

#include "media/MediaHandle.h"
#include "model/ItemFactory.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/SectionItem.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/StageWnd.h"
#include "output/gui/Viewer.h"
#include "platform/gui/DragData.h"

#include <wx/dcclient.h>

#include <cairo.h>

#include <algorithm>

namespace {

// The list lives inside the function, so it is built on first use whatever the initialisation
// order of other globals. AttachViewer puts engines at the front, which makes every walk run from
// the latest attached to the oldest.
std::vector<CPreviewEngine*>& Engines()
{
    static std::vector<CPreviewEngine*> engines;
    return engines;
}

// The engine picked to stand in for the output. It can also be set while an output screen exists,
// where it has no such meaning, so test it through IsStandInForOutput rather than alone.
CPreviewEngine* g_current = nullptr;
// A copy of the keyed message that is up, for boxes that join the program later.
std::unique_ptr<CMainItem> g_keyedMessage;

bool NoOutputScreen()
{
    return TheMonitorConfig().GetDisplayMode() == 0;
}

// Null when there is no live output window and also when the live window is of another class, so
// callers must check the result even if a live window exists.
CMonitorWnd* LiveOutput()
{
    return dynamic_cast<CMonitorWnd*>(CPreviewWnd::GetLiveOutputWindow());
}

bool IsVisibleWindow(const wxWindow* window)
{
    return window && window->GetHandle() && window->IsShownOnScreen();
}

// Forwards dragging to the window and drops to the program's drop handler. The drag's
// data is asked for as it enters, so the window judges another program's cue before the
// drop.
class CPreviewDropTarget : public wxDropTarget {
public:
    // The rejudge callback lets the fetch ask the window again about the same point, since the
    // first answer may be given before the drag's data has arrived. The window is held by
    // reference and must outlive the callback; it owns this target through SetDropTarget.
    explicit CPreviewDropTarget(CPreviewWndWithDrop& window) : m_window(window)
    {
        SetDataObject(NewData());
        m_fetch.newData = &NewData;
        m_fetch.rejudge = [this](wxCoord x, wxCoord y) { return m_window.OnDragOver(x, y, wxDragCopy); };
    }
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override
    {
        m_fetch.Fetch(x, y);
        return m_window.OnDragEnter(x, y, def);
    }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override
    {
        m_fetch.Fetch(x, y);
        return m_window.OnDragOver(x, y, def);
    }
    void OnLeave() override {}
    // Without a drop handler this refuses the drop, and wxWidgets then does not go on to OnData.
    bool OnDrop(wxCoord, wxCoord) override
    {
        m_fetch.Dropped();
        return static_cast<bool>(PreviewEngineHooks().drop);
    }
    // GetData must succeed first: it is what copies the dropped data into the data object handed
    // to the handler. A handler that returns false turns the result into wxDragNone, so the drag
    // source learns that nothing was taken.
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override
    {
        const auto& drop = PreviewEngineHooks().drop;
        if (!drop || !GetData())
            return wxDragNone;
        return drop(m_window, x, y, *GetDataObject()) ? def : wxDragNone;
    }

private:
    // The program's own cue format is marked as preferred, ahead of files and plain text, so a
    // drag that offers several formats arrives as a cue. The composite owns the parts added to it,
    // and whoever receives the composite owns that.
    static wxDataObject* NewData()
    {
        auto* data = new wxDataObjectComposite;
        data->Add(new wxCustomDataObject(wxDataFormat(kScriptClipboardFormat)), true);
        data->Add(new wxFileDataObject);
        data->Add(new wxTextDataObject);
        return data;
    }

    CPreviewWndWithDrop& m_window;
    CDragDataFetch m_fetch{*this};
};

// Paints the picture layers over the box (the keyed-message overlay).
void PaintLayers(cairo_t* cr, const std::vector<CPictureLayer*>& layers, const wxRect& area)
{
    for (CPictureLayer* layer : layers) {
        if (!layer->IsLayerPainted())
            continue;
        // Only the clip uses the intersected rectangle; the surface is still placed at the layer's
        // full origin. A layer 100 wide at x = -10 over an area starting at 0 is clipped to 0..89
        // and shows its columns 10..99. Using the clipped origin would shift the picture.
        const wxRect place = layer->GetLayerPlace().Intersect(area);
        cairo_surface_t* surface = layer->GetLayerSurface().GetCairoSurface();
        if (place.IsEmpty() || !surface)
            continue;
        cairo_save(cr);
        cairo_rectangle(cr, place.x, place.y, place.width, place.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, surface, layer->GetLayerPlace().x, layer->GetLayerPlace().y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // Opacity runs from 0 to 255 and cairo wants 0 to 1, so 255 paints at 1.0 and 51 at 0.2.
        cairo_paint_with_alpha(cr, layer->GetLayerOpacity() / 255.0);
        cairo_restore(cr);
    }
}

} // namespace

// One set of hooks for the whole process, filled in by the application. Entries may be empty, so
// test one before calling it.
CPreviewEngineHooks& PreviewEngineHooks()
{
    static CPreviewEngineHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- drop preview

CPreviewWndWithDrop::CPreviewWndWithDrop(CPreviewEngine* engine) : m_engine(engine) {}

CPreviewWndWithDrop::~CPreviewWndWithDrop()
{
    if (m_mirrorSurface)
        cairo_surface_destroy(m_mirrorSurface);
}

// The base creates the real window first, because the drop target needs one to register with. The
// windowCreated hook runs last and so receives a window that already accepts drops.
bool CPreviewWndWithDrop::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    if (!CPreviewWnd::CreatePreviewWindow(rect, parent))
        return false;
    SetDropTarget(new CPreviewDropTarget(*this));
    if (PreviewEngineHooks().windowCreated)
        PreviewEngineHooks().windowCreated(*this);
    return true;
}

wxDragResult CPreviewWndWithDrop::OnDragEnter(wxCoord x, wxCoord y, wxDragResult def)
{
    return OnDragOver(x, y, def);
}

// Both hooks are required: with a dragOver handler but no drop handler the cursor would promise a
// drop that OnDrop then refuses.
wxDragResult CPreviewWndWithDrop::OnDragOver(wxCoord x, wxCoord y, wxDragResult def)
{
    const auto& over = PreviewEngineHooks().dragOver;
    return over && PreviewEngineHooks().drop ? over(*this, x, y, def) : wxDragNone;
}

// Draws the box's picture into cr, limited to area, and returns whether it did so. Without a
// mirror it passes an open video to the base class; with one it composes the live output at the
// box's size, then lays the box's own layers over it.
bool CPreviewWndWithDrop::PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area)
{
    if (!GetMirror()) {
        // The video's pictures while one is open in the box (a Preview box's selected
        // video); the box's own picture otherwise.
        CMotionManager* layer = GetLayer(0);
        CMediaHandle* handle = layer ? layer->GetHandle() : nullptr;
        const bool video =
            handle && handle->HasControl() && (handle->IsSourceLoaded(0) || handle->IsVideoLoaded(1));
        return video && CVideoPreviewWnd::PaintComposed(cr, picture, area);
    }
    CMonitorWnd* live = LiveOutput();
    // The output window cannot mirror itself, so it is turned away here along with the case of no
    // output.
    if (!live || static_cast<CPreviewWnd*>(live) == this)
        return false;
    // The output's picture as its presenter composes it for the screen (video frame and
    // layers), scaled into the box: no screen is read back.
    const wxRect source = live->GetPictureRect();
    // An empty source would put a division by zero into the scale below, and an empty box has
    // nothing to paint.
    if (source.IsEmpty() || picture.IsEmpty())
        return false;
    // Layers are painted in list order, so the first lies lowest. The foreground goes in first,
    // but only if it is attached at present; the rest keep their own order.
    std::vector<CPictureLayer*> layers;
    CPictureLayer* foreground = &live->GetForegroundWindow();
    const auto& attached = live->GetLayers();
    // The foreground window lies under the output's other layers.
    if (std::find(attached.begin(), attached.end(), foreground) != attached.end())
        layers.push_back(foreground);
    for (CPictureLayer* layer : attached)
        if (layer != foreground)
            layers.push_back(layer);
    // Scaled here into a picture of the box's size: the window's surface lives in the X
    // server, and handing it the full-size picture for every box costs far more.
    if (!m_mirrorSurface || cairo_image_surface_get_width(m_mirrorSurface) != picture.width ||
        cairo_image_surface_get_height(m_mirrorSurface) != picture.height) {
        // The surface is kept between paints and remade only when the box's size changes, so a
        // steady stream of frames allocates nothing here.
        if (m_mirrorSurface)
            cairo_surface_destroy(m_mirrorSurface);
        m_mirrorSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    }
    cairo_t* scaled = cairo_create(m_mirrorSurface);
    // Cairo applies the later call to the coordinates first, so a point is moved by the source's
    // origin and then scaled. With a source at x = 100, 1920 wide, and a box 480 wide, output x =
    // 1060 becomes 960 and then 240.
    cairo_scale(scaled, double(picture.width) / source.width, double(picture.height) / source.height);
    cairo_translate(scaled, -source.x, -source.y);
    {
        // The lock covers only the reading of the output's picture surface. The copy into the
        // window below works on m_mirrorSurface and does not hold the output up.
        std::lock_guard guard(live->GetPictureLock());
        live->GetPresenter().Paint(scaled, live->GetPictureSurface(), live->m_backgroundVideoRunning != 0, source,
                                   source, layers);
    }
    cairo_destroy(scaled);
    cairo_surface_flush(m_mirrorSurface);
    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, m_mirrorSurface, picture.x, picture.y);
    // SOURCE replaces what is in the clipped area instead of blending with it, so nothing of the
    // earlier picture remains.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    // The box's own layers, such as the keyed message, go on after the mirror; painted earlier
    // they would be covered by it.
    PaintLayers(cr, GetLayers(), area);
    return true;
}

// ---------------------------------------------------------------- engine

CPreviewEngine::CPreviewEngine() = default;

// The engine leaves g_current and the list before its window goes, so calls made during the
// teardown cannot find it there. The overlay is detached once more at the end because DestroyChild
// returns early when there is no child.
CPreviewEngine::~CPreviewEngine()
{
    m_item.reset();
    m_source.reset();
    if (g_current == this)
        g_current = nullptr;
    std::erase(Engines(), this);
    DestroyChild();
    m_overlay.AttachTo(nullptr);
}

// Must come before CreateChild can do anything, since the child's parent is this viewer. Calling
// it again changes the viewer but does not list the engine twice.
void CPreviewEngine::AttachViewer(wxWindow* viewer)
{
    m_viewer = viewer;
    if (std::find(Engines().begin(), Engines().end(), this) == Engines().end())
        Engines().insert(Engines().begin(), this);
}

bool CPreviewEngine::IsDualProgram() const
{
    return m_source && m_source->IsDualPlay() && m_source->GetType() == ViewerSourceProgram &&
           m_source->GetDisplay() == ViewerDisplayMain;
}

// Both parts matter: g_current may be set while a real output screen is in use, and then no box
// stands in for it.
bool CPreviewEngine::IsStandInForOutput() const
{
    return g_current == this && NoOutputScreen();
}

bool CPreviewEngine::IsShowingProgram() const
{
    return IsVisibleWindow(m_child.get()) && IsDualProgram() && !IsStandInForOutput();
}

// The same as IsShowingProgram but without asking for dual play, so plain Program boxes are
// mirrored too.
bool CPreviewEngine::FollowsProgram() const
{
    return IsVisibleWindow(m_child.get()) && m_source && m_source->GetType() == ViewerSourceProgram &&
           m_source->GetDisplay() == ViewerDisplayMain && !IsStandInForOutput();
}

CPreviewWndWithDrop* CPreviewEngine::GetDropChild() const
{
    return dynamic_cast<CPreviewWndWithDrop*>(m_child.get());
}

CStageWnd* CPreviewEngine::GetStageChild() const
{
    return dynamic_cast<CStageWnd*>(m_child.get());
}

// Changes what the box shows. The first part deals with the old source's role, so it has to run
// before m_source is replaced: both state tests read it. After that the child, the activation and
// the hook follow in that order, since each relies on the one before.
void CPreviewEngine::SetSource(const CViewerSource* source)
{
    if (IsStandInForOutput()) {
        // The output leaves this box; another live-program box takes its place.
        if (PreviewEngineHooks().hideKeyedMessage)
            PreviewEngineHooks().hideKeyedMessage();
        // Null means release the output from whichever box holds it. g_current is then cleared
        // before the search, because PickSubstituteEngine fills it only when it is empty.
        ReleaseHostedOutput(nullptr);
        g_current = nullptr;
        if (NoOutputScreen() && PickSubstituteEngine(this, true) && PreviewEngineHooks().layOutOutputWindows)
            PreviewEngineHooks().layOutOutputWindows();
    } else if (IsShowingProgram()) {
        HideOverlay();
    }
    if (m_source && m_source->IsSameSource(source))
        return;
    // The engine keeps its own copy, so the caller's object need not outlive the call. Null leaves
    // the box without a source.
    m_source = source ? std::make_unique<CViewerSource>(*source) : nullptr;
    CreateChild();
    Activate();
    if (CPreviewWndWithDrop* preview = GetDropChild())
        preview->ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0);
    else if (CStageWnd* stage = GetStageChild())
        stage->Clear();
    if (m_source && PreviewEngineHooks().sourceChosen)
        PreviewEngineHooks().sourceChosen(*this);
}

// Finds the cue that the source calls for after a change and stores a clone of it in m_item, which
// is also the result. Without a source or change it returns null and leaves the earlier clone; a
// missing pane or cue clears it.
const CMainItem* CPreviewEngine::GetSourceItem(const CPreviewChange* change)
{
    if (!m_source || !change)
        return nullptr;
    const auto& paneItem = PreviewEngineHooks().paneItem;
    const CItem* item = nullptr;
    int page = 0;
    int panePage = -1;
    bool found = false;
    switch (m_source->GetType()) {
    // The pane lookup serves here only as a check that the pane exists. The item it returns is
    // then replaced by the one on the live output, or by null when nothing is live.
    case ViewerSourceProgram:
        // The live program, once the pane that reported is there.
        if (paneItem && paneItem(change->SourceId, false, item, panePage)) {
            found = true;
            CPreviewWnd* live = CPreviewWnd::GetLiveOutputWindow();
            item = live ? live->GetShownItem() : nullptr;
            if (auto* output = LiveOutput())
                page = std::max(0, output->GetCurrentPage());
        }
        break;
    case ViewerSourcePreview:
    case ViewerSourceNext:
        found = paneItem && paneItem(change->SourceId, m_source->GetType() == ViewerSourceNext, item, panePage);
        break;
    default: break;
    }
    if (!found || !item) {
        // A missing pane or item leaves the box empty.
        m_item.reset();
        return nullptr;
    }
    // A page row carries its page in its own Index, and the program's page was read from the
    // output above. For other cues the pane's page wins if it is 0 or more; the -1 it starts with
    // falls back to the cue's current page.
    if (item->GetCueType() != CueTypePageRow && m_source->GetType() != ViewerSourceProgram)
        if (const auto* main = dynamic_cast<const CMainItem*>(item))
            page = panePage >= 0 ? panePage : main->GetCurrentPage(false);
    return SetItemCopy(item, page);
}

// Replaces m_item with a clone, so the box does not depend on the life of the cue in the list. A
// null item keeps the present clone. The clone belongs to the engine, and the returned pointer is
// good until the next change of m_item.
const CMainItem* CPreviewEngine::SetItemCopy(const CItem* item, int page)
{
    if (!item)
        return m_item.get();
    m_item.reset();
    const int type = item->GetCueType();
    if (type == CueTypePageRow) {
        // A row is shown by cloning its parent cue and turning the clone to the row's page: the
        // row with Index 3 gives the whole cue at page 3. A row without a parent leaves the box
        // with no cue.
        const CMainItem* parent = item->Parent;
        if (!parent)
            return nullptr;
        page = item->Index;
        // A Next box lets a media cue choose the slide through FindShownSlide, starting from the
        // row's page, instead of taking that page as it stands.
        if (m_source && m_source->GetType() == ViewerSourceNext)
            if (const auto* media = dynamic_cast<const CMediaItem*>(parent))
                page = media->FindShownSlide(page, true);
        m_item = CloneItem(*parent);
        if (m_item)
            m_item->SetCurrentPage(page);
    } else if (type == CueTypeSection) {
        // A section is represented by a fresh, empty section item; nothing is copied from the
        // original.
        m_item = std::make_unique<CSectionItem>();
    } else if (const auto* main = dynamic_cast<const CMainItem*>(item)) {
        m_item = CloneItem(*main);
        if (m_item && item->HasSubItems())
            m_item->SetCurrentPage(page);
    }
    return m_item.get();
}

// Makes the child fit the source's display type. A child of the right kind is kept, so changing
// between two picture sources does not rebuild the window. With no source the box gets a picture
// preview.
void CPreviewEngine::CreateChild()
{
    if (!m_viewer)
        return;
    const int viewType = m_source ? m_source->GetDisplay() : ViewerDisplayMain;
    wxRect box;
    if (auto* viewer = dynamic_cast<CViewer*>(m_viewer))
        viewer->GetPictureRect(box);
    else
        box = wxRect(m_viewer->GetClientSize());
    if (viewType == ViewerDisplayMain) {
        if (GetStageChild())
            DestroyChild();
        if (!m_child) {
            auto* preview = new CPreviewWndWithDrop(this);
            // On failure the object is deleted and m_child stays null, so a later call can try
            // again. The overlay is attached only to a window that was really created.
            if (!preview->CreatePreviewWindow(box, m_viewer)) {
                delete preview;
                return;
            }
            m_child = preview;
            m_overlay.AttachTo(preview);
        }
    } else if (viewType == ViewerDisplayStage) {
        if (GetDropChild())
            DestroyChild();
        if (!m_child) {
            auto* stage = new CStageWnd();
            if (!stage->CreatePreviewWindow(box, m_viewer)) {
                delete stage;
                return;
            }
            m_child = stage;
        }
    }
}

// Clears m_child before anything else, so code called from here already sees an engine without a
// child. The output must be moved out before Destroy, because destroying a wxWidgets window
// destroys its children as well.
void CPreviewEngine::DestroyChild()
{
    wxWindow* child = m_child.get();
    m_child = nullptr;
    if (!child)
        return;
    m_overlay.AttachTo(nullptr);
    // The output never goes with a box.
    ReleaseHostedOutput(child);
    child->Destroy();
}

void CPreviewEngine::Activate()
{
    if (!IsDualProgram())
        return;
    CPreviewWndWithDrop* preview = GetDropChild();
    CPreviewWnd* live = CPreviewWnd::GetLiveOutputWindow();
    const auto& stageShows = PreviewEngineHooks().stageShowsItem;
    const bool stageShowsLive = live && live->GetShownItem() && stageShows && stageShows(live->GetShownItem());
    if (NoOutputScreen() && !g_current) {
        g_current = this;
        if (PreviewEngineHooks().layOutOutputWindows)
            PreviewEngineHooks().layOutOutputWindows();
    } else if (!NoOutputScreen() || g_current != this) {
        if (!g_current)
            g_current = this;
        if (stageShowsLive)
            GetScreenCopyThread().Enable();
        if (preview)
            preview->ShowLiveItem(true);
        if (auto* message = dynamic_cast<CMediaItem*>(g_keyedMessage.get()))
            ShowOverlayItem(message);
    }
    if (IsShowingProgram() && preview)
        preview->ShowLiveItem(true);
}

// Brings the message up in a picture box; a stage box has no overlay and ignores the call.
// Attaching again only when the host differs covers a child that was rebuilt, and Raise puts the
// message above the other layers.
void CPreviewEngine::ShowOverlayItem(CMediaItem* item)
{
    CPreviewWndWithDrop* preview = GetDropChild();
    if (!preview || !item)
        return;
    if (m_overlay.GetHost() != preview)
        m_overlay.AttachTo(preview);
    m_overlay.ShowMessage(*item, nullptr);
    m_overlay.Raise();
}

void CPreviewEngine::HideOverlay()
{
    m_overlay.ResetToKey();
}

void CPreviewEngine::ShowCopy(wxWindow* notify)
{
    if (CPreviewWndWithDrop* preview = GetDropChild()) {
        // A Preview box opens the selected video, sound or animation cue's medium,
        // paused on its start, so that the play box can play it there before it goes
        // live; other boxes and cues show the picture only.
        const auto* media = dynamic_cast<const CMediaItem*>(m_item.get());
        const int type = media ? media->GetCueType() : -1;
        const bool playable = m_source && m_source->GetType() == ViewerSourcePreview &&
                              m_source->GetDisplay() == ViewerDisplayMain &&
                              (type == CueTypeVideo || type == CueTypeSound || type == CueTypeAnimation);
        constexpr uint32_t kPlayMediaPaused = 0x1 | 0x2 | 0x800; // foreground, background, no error box
        constexpr uint32_t kOpenSoundtrack = 0x20;                // a sound cue's medium is its soundtrack
        // The flags come to 0x803 for a video or animation and 0x823 for a sound. Any other cue or
        // box gets 0, so no medium is opened.
        const uint32_t flags = !playable ? 0 : kPlayMediaPaused | (type == CueTypeSound ? kOpenSoundtrack : 0);
        preview->ShowItem(m_item.get(), notify, flags, 0, 0, -1, 0);
    } else if (CStageWnd* stage = GetStageChild()) {
        stage->ShowItem(m_item.get(), StageNextItem{}, 0);
    }
}

// Copies what the live output shows into a Program box. With nothing live the clone is dropped and
// the box is shown empty. The preview's present notify window is passed on, so showing the copy
// does not lose it.
void CPreviewEngine::ShowLiveItem()
{
    if (!m_child || !m_source || m_source->GetType() != ViewerSourceProgram)
        return;
    const CPreviewWnd* live = CPreviewWnd::GetLiveOutputWindow();
    const CMainItem* item = live ? live->GetShownItem() : nullptr;
    if (item) {
        const CMonitorWnd* output = LiveOutput();
        SetItemCopy(item, output ? std::max(0, output->GetCurrentPage()) : 0);
    } else {
        m_item.reset();
    }
    const CPreviewWndWithDrop* preview = GetDropChild();
    ShowCopy(preview ? preview->GetNotifyWindow() : nullptr);
}

// ---------------------------------------------------------------- process-wide

const std::vector<CPreviewEngine*>& GetPreviewEngines()
{
    return Engines();
}

CPreviewEngine* GetCurrentPreviewEngine()
{
    return g_current;
}

wxWindow* GetCurrentEngineChild()
{
    return g_current ? g_current->GetChild() : nullptr;
}

// Looks for a Program box with a picture child that could hold the output, and makes it current if
// no engine is. True means that a candidate exists, not that g_current changed; finding none
// clears g_current.
bool PickSubstituteEngine(CPreviewEngine* excluded, bool acceptHidden)
{
    CPreviewEngine* found = nullptr;
    for (CPreviewEngine* engine : Engines()) {
        if (engine == excluded)
            continue;
        const CViewerSource* source = engine->GetSource();
        if (!source || source->GetType() != ViewerSourceProgram || source->GetDisplay() != ViewerDisplayMain)
            continue;
        // With acceptHidden a picture child is enough, even on a page that is not showing;
        // otherwise the window must be visible on screen.
        if (acceptHidden ? engine->GetDropChild() != nullptr : IsVisibleWindow(engine->GetDropChild())) {
            found = engine;
            break;
        }
    }
    if (!found)
        g_current = nullptr;
    else if (!g_current)
        g_current = found;
    return found != nullptr;
}

// Called when a pane reports a change. Changes from unknown decks are dropped, and each engine's
// source decides by mask and deck whether it is concerned. The clone must be renewed before
// ShowCopy, which shows whatever m_item holds.
void RefreshPreviewEnginesForItem(const CPreviewChange& change)
{
    if (!GetViewerManager().HasDeck(change.SourceId))
        return;
    // A copy: showing an item may make or drop windows, never engines, but stay safe.
    const std::vector<CPreviewEngine*> engines = Engines();
    for (CPreviewEngine* engine : engines) {
        const CViewerSource* source = engine->GetSource();
        if (!engine->GetChild() || !source || !source->Matches(change.Mask, change.SourceId))
            continue;
        engine->GetSourceItem(&change);
        engine->ShowCopy(change.Owner);
    }
}

bool IsAnyEngineShowingProgram()
{
    return std::any_of(Engines().begin(), Engines().end(),
                       [](const CPreviewEngine* engine) { return engine->IsShowingProgram(); });
}

void ShowOverlayOnProgramEngines(CMediaItem* item)
{
    // The clone is kept so that a box activated later, in Activate, can show the message too, even
    // if the caller's item has gone by then.
    g_keyedMessage = item ? CloneItem(*item) : nullptr;
    for (CPreviewEngine* engine : Engines())
        if (engine->IsShowingProgram())
            engine->ShowOverlayItem(item);
}

void HideOverlayOnProgramEngines()
{
    g_keyedMessage.reset();
    for (CPreviewEngine* engine : Engines())
        if (engine->IsShowingProgram())
            engine->HideOverlay();
}

// Run when the output's picture has changed. It first collects the visible boxes, then marks each
// one for repainting and finally updates their top-level windows. The painting itself happens in
// PaintComposed, which needs the mirror switched on here.
void RedrawProgramEngines()
{
    std::vector<CPreviewWndWithDrop*> mirrors;
    // Every Program box mirrors the copy, with dual play or without: a box that showed
    // its own still of a video would stand still while the output plays on.
    for (CPreviewEngine* engine : Engines())
        if (engine->FollowsProgram())
            if (CPreviewWndWithDrop* preview = engine->GetDropChild())
                mirrors.push_back(preview);
    CMonitorWnd* live = LiveOutput();
    if (mirrors.empty() || !live)
        return;
    std::vector<wxWindow*> tops;
    for (CPreviewWndWithDrop* preview : mirrors) {
        // The boxes share the output's drawing lock. It is handed over each time, so a box made
        // since the last pass, or a new output window, is covered as well.
        preview->SetDrawingLock(live->GetDrawingLock());
        if (!preview->GetMirror())
            preview->SetMirror(true);
        preview->RefreshRect(preview->GetPictureRect(), false);
        if (wxWindow* top = wxGetTopLevelParent(preview); std::find(tops.begin(), tops.end(), top) == tops.end())
            tops.push_back(top);
    }
    // One drawing pass per top-level window paints all of its boxes.
    for (wxWindow* top : tops)
        top->Update();
}

void RefreshProgramEngines()
{
    // A copy: showing an item may make or drop windows, never engines, but stay safe.
    const std::vector<CPreviewEngine*> engines = Engines();
    for (CPreviewEngine* engine : engines)
        engine->ShowLiveItem();
}

void UpdatePreviewEngineLiveStates()
{
    for (CPreviewEngine* engine : Engines()) {
        const CViewerSource* source = engine->GetSource();
        if (!source || !source->IsDualPlay() || source->GetType() != ViewerSourceProgram ||
            source->GetDisplay() != ViewerDisplayMain)
            continue;
        if (CPreviewWndWithDrop* preview = engine->GetDropChild())
            preview->ShowLiveItem(false);
    }
}

// Takes the output window out of a box. It does nothing when the output has no parent or sits in
// its own frame. With a host given, the output is released only if its parent is that host or lies
// inside it, so closing one box leaves an output held by another alone.
void ReleaseHostedOutput(wxWindow* host)
{
    CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
    if (!output)
        return;
    wxWindow* parent = output->GetParent();
    if (!parent || parent == TheOutputWindows().GetOutputFrame())
        return;
    if (host && parent != host && !host->IsDescendant(parent))
        return;
    TheOutputWindows().ReleaseOutput();
}
