/*
 * Builds and drives small player panels, one per host window, and a pane that sets such a box
 * beside insert, edit and mode controls. A registry maps hosts to boxes and remembers the box
 * whose options were opened last, on which the free command functions act. SetMediaSource fills a
 * box's list with media slots or a CD player and wraps the selected one in a media object;
 * RefreshMedia, called by a timer among others, reads that object back into the controls. A
 * closing slot blanks its entry and has the box reset later. InitPlayBoxRegistry must run before a
 * box can be made.
 */
#include "frame/gui/PlayBox.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/CustomDrawSlider.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneBase.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/SelectEngine.h"
#include "frame/gui/TimeTriggerStatus.h"
#include "frame/ReportViewCore.h"
#include "model/Item.h"
#include "output/MotionManager.h"
#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/WidgetStyle.h"
#include "resources/pictures/BuiltInPictures.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {
// Texts of the box and its pane.
enum PlayBoxString : unsigned {
    kStrPlay = 41854,
    kStrPause = 64301,
    kStrOptions = 64302,
    kStrStop = 64303,
    kStrVolume = 64304,
    kStrVolumeSlider = 64305,
    kStrNormal = 64306,
    kStrRemoteControl = 64307,
    kStrManual = 64308,
    kStrAuto = 64309,
    kStrLoop = 64310,
    kStrShuffle = 64311,
    kStrPlaybackMode = 64312,
    kStrPreviousTrack = 64313,
    kStrNextTrack = 64314,
    kStrApplyFades = 64315,
    kStrInsert = 64316,
    kStrEdit = 64317,
    kStrTrack = 64318,
    kStrVideo = 64319,
    kStrControl = 64320,
};

// Keys under which RegisterPlayBoxMenus files the two menu builders; ShowMenu asks for them by the
// same numbers.
constexpr int kFadesMenu = 288;
constexpr int kInsertMenu = 31831;
constexpr int kEditCueCommand = 32792;
constexpr int kMaxTipChars = 80;
const wxColour kBoxBackground(80, 80, 80);
const wxColour kMagenta(255, 0, 255);

// State shared by the boxes. The mutex is recursive because deleting a box under the lock runs
// ~CPlayBox, which takes the lock again. That destructor also clears current when it points to the
// dying box.
struct Registry {
    std::recursive_mutex lock;
    std::map<const wxWindow*, CPlayBox*> boxes;
    bool ready = false;
    wxBitmap background;
    CPlayBox* current = nullptr;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The play box's own link to a slot: when the slot goes, the box is reset once the
// slot's destruction has finished.
class CPlayBoxSlotLink final : public CMediaLayerMotion {
public:
    CPlayBoxSlotLink(CPlayBox& box, CMotionManager* slot) : CMediaLayerMotion(slot), m_box(&box) {}
    void Close() override
    {
        // Read before the base class closes the link, so the entry to blank is still known
        // afterwards.
        const CMotionManager* slot = GetMotionManager();
        CMediaLayerMotion::Close();
        m_box->ForgetSlot(slot);
        // Reset destroys m_media, and this link is a member of that very object, so Reset cannot
        // run while this method is still on the stack. CallAfter has the event loop run it.
        m_box->CallAfter([box = m_box] { box->Reset(); });
    }

private:
    CPlayBox* m_box;
};

class CSlotMedia final : public CCustomMedia {
public:
    // Attached in the body because m_link is constructed after the base class. The destructor
    // detaches while m_link still exists, before the members go.
    CSlotMedia(CPlayBox& box, CMotionManager* slot) : m_link(box, slot) { Attach(&m_link); }
    ~CSlotMedia() override { Attach(nullptr); }

private:
    CPlayBoxSlotLink m_link;
};

std::vector<CMotionManager*> NowPlayingOfMainFrame()
{
    std::vector<CMotionManager*> slots;
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    wxComboBox* combo = frame ? frame->GetNowPlayingControl() : nullptr;
    // Without a selection the result is empty even if the combo has entries; with one, the whole
    // list is returned and not just the selected slot.
    if (!combo || !frame->GetNowPlayingSelection())
        return slots;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        slots.push_back(static_cast<CMotionManager*>(combo->GetClientData(i)));
    return slots;
}

bool LayerHoldsMedium(CMotionManager* layer)
{
    // An animation plays in a player window of its own.
    if (layer->m_playerWindow && layer->m_playerWindow->IsWindow())
        return true;
    // A layer that follows another is judged by the followed layer's handle, and there by the
    // video alone. A layer with no one to follow also counts when its source or its sound is
    // loaded.
    if (CMotionManager* followed = layer->m_pFollow) {
        CMediaHandle* handle = followed->GetHandle();
        return handle && handle->HasControl() && handle->IsVideoLoaded(1);
    }
    CMediaHandle* handle = layer->GetHandle();
    return handle && handle->HasControl() &&
           (handle->IsSourceLoaded(0) || handle->IsVideoLoaded(1) || handle->IsAudioLoaded());
}

// A medium of a Preview picture box that shows the script's selection, with the cue the
// box shows.
struct PreviewLayer {
    CMotionManager* layer;
    int32_t cue;
};

// The videos, sounds and animations of the Preview picture boxes that show the script's
// selected cue: the script's box plays them there before they go live.
std::vector<PreviewLayer> ScriptPreviewLayers()
{
    std::vector<PreviewLayer> layers;
    for (CPreviewEngine* engine : GetPreviewEngines()) {
        const CViewerSource* source = engine ? engine->GetSource() : nullptr;
        // Keeps preview sources on the main display whose deck is -1 or the script view's. An
        // engine without a source drops out here as well.
        if (!source || source->GetType() != ViewerSourcePreview || source->GetDisplay() != ViewerDisplayMain ||
            (source->GetDeckId() != -1 && source->GetDeckId() != kScriptViewSourceId))
            continue;
        auto* window = dynamic_cast<CPreviewWnd*>(engine->GetChild());
        if (!window || !window->IsShownOnScreen())
            continue;
        const CMainItem* shown = engine->GetItemCopy();
        // The foreground first: a video cue's medium plays in the background's control;
        // a sound cue's is the soundtrack.
        for (int index : {1, 0, 2}) {
            CMotionManager* layer = window->GetLayer(index);
            if (layer && LayerHoldsMedium(layer)) {
                // A preview without an item gets cue -1.
                layers.push_back({layer, shown ? shown->GetUniqueNumber() : -1});
                // One layer per preview window at most: the first in the order above that holds a
                // medium.
                break;
            }
        }
    }
    return layers;
}

wxString SlotTitle(const CMotionManager* slot)
{
    return slot ? GetFileNameFromPath(slot->m_mediaName) : wxString();
}

// The toolkit's combo keeps padding above and below its text that does not fit the
// box's bottom row: the row would cut the text's lowest pixels (underscores, descenders).
// The source combo of every play box lays its text in the row without that padding.
void FitSourceComboToRow(wxChoice* combo)
{
    StyleWidgetByName(combo, "cantivo-play-box-source",
                      "#cantivo-play-box-source button { min-height: 0; padding-top: 0; padding-bottom: 0; }");
}

// The button pictures, drawn at the given size: dark shapes on the light buttons, grey
// when idle.
wxBitmap DrawIcon(int icon, int size)
{
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
        // This inner scope ends the graphics context and the DC before the bitmap is returned,
        // because a bitmap still selected into a DC must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            // Source mode overwrites the pixels with alpha 0. In over mode a fully transparent
            // brush would leave them as they were.
            gc->SetCompositionMode(wxCOMPOSITION_SOURCE);
            gc->SetBrush(wxBrush(wxColour(0, 0, 0, 0)));
            gc->DrawRectangle(0, 0, size, size);
            gc->SetCompositionMode(wxCOMPOSITION_OVER);
            const bool idle = icon == CPlayBox::IconPlayIdle || icon == CPlayBox::IconStopIdle;
            const wxColour ink = idle ? wxColour(160, 160, 160) : wxColour(40, 40, 48);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(ink));
            // Shapes are given as fractions of the size: at 20 pixels the play triangle has its
            // corners at (6, 4), (16, 10) and (6, 16).
            const double s = size;
            if (icon == CPlayBox::IconPlay || icon == CPlayBox::IconPlayIdle) {
                wxGraphicsPath path = gc->CreatePath();
                path.MoveToPoint(s * 0.3, s * 0.2);
                path.AddLineToPoint(s * 0.8, s * 0.5);
                path.AddLineToPoint(s * 0.3, s * 0.8);
                path.CloseSubpath();
                gc->FillPath(path);
            } else if (icon == CPlayBox::IconPause) {
                gc->DrawRectangle(s * 0.28, s * 0.22, s * 0.16, s * 0.56);
                gc->DrawRectangle(s * 0.56, s * 0.22, s * 0.16, s * 0.56);
            } else if (icon == CPlayBox::IconOptions) {
                for (int i = 0; i < 3; ++i)
                    gc->DrawEllipse(s * (0.18 + 0.24 * i), s * 0.42, s * 0.16, s * 0.16);
            } else {
                // The remaining icons are the two stop icons, which share this square and differ
                // in ink.
                gc->DrawRectangle(s * 0.28, s * 0.28, s * 0.44, s * 0.44);
            }
        }
    }
    return bitmap;
}

// A picture that cannot be decoded gives an invalid bitmap; GetPlayBoxSize and DrawBackground both
// test for that.
wxBitmap LoadBackgroundPicture()
{
    const wxImage image = ImageFromPng(GetBuiltInPicturePng(688));
    if (!image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

wxMenu* BuildFadesMenu()
{
    auto* menu = new wxMenu;
    menu->AppendCheckItem(MapCommandId(kApplyFadesCommand), LoadResString(kStrApplyFades));
    return menu;
}

// Its commands must match PlayBoxInsertCommands, from which the pane binds its handlers: an id
// added here alone would find no handler in the pane. The sub-menus belong to the returned menu,
// which the caller owns.
wxMenu* BuildInsertMenu()
{
    auto* menu = new wxMenu;
    // The command id doubles as the string id of the item's text; the toolkit gets the mapped id.
    const auto add = [](wxMenu* m, int id) { m->Append(MapCommandId(id), LoadResString(static_cast<unsigned>(id))); };
    for (int id : {32773, 32775, 32772})
        add(menu, id);
    menu->AppendSeparator();
    for (int id : {32774, 32997})
        add(menu, id);
    auto* video = new wxMenu;
    for (int id : {32776, 33358, 33357})
        add(video, id);
    menu->AppendSubMenu(video, LoadResString(kStrVideo));
    for (int id : {33052, 33428, 40091})
        add(menu, id);
    menu->AppendSeparator();
    add(menu, 32820);
    menu->AppendSeparator();
    add(menu, 33055);
    auto* control = new wxMenu;
    for (int id : {32777, 33383})
        add(control, id);
    menu->AppendSubMenu(control, LoadResString(kStrControl));
    add(menu, 32778);
    return menu;
}

void RegisterPlayBoxMenus()
{
    RegisterPopupMenu(kFadesMenu, &BuildFadesMenu);
    RegisterPopupMenu(kInsertMenu, &BuildInsertMenu);
}

wxRect ToRect(const PlayBoxRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

std::unique_ptr<IMediaMotion> MakeSlotMedia(CPlayBox& box, CMotionManager* slot)
{
    return std::make_unique<CSlotMedia>(box, slot);
}
} // namespace

// Defaults exist for the list of playing slots and for making slot media. The other two hooks
// start empty, so a hook is tested before it is called.
PlayBoxHooks& GetPlayBoxHooks()
{
    static PlayBoxHooks hooks{&NowPlayingOfMainFrame, &MakeSlotMedia, {}, {}};
    return hooks;
}

// ---------------------------------------------------------------- registry

void InitPlayBoxRegistry()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.ready = true;
    // ExitPlayBoxRegistry keeps the picture, so a later start reuses it; a picture that failed to
    // load is tried again.
    if (!r.background.IsOk())
        r.background = LoadBackgroundPicture();
    RegisterPlayBoxMenus();
}

void ExitPlayBoxRegistry()
{
    DestroyAllPlayBoxes();
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // From here on GetOrCreatePlayBox answers null until the registry is initialised again.
    r.ready = false;
}

bool IsPlayBoxRegistryReady()
{
    return TheRegistry().ready;
}

// One box per host: a second call with the same host returns the box made first. A null host, or a
// registry that is not ready, gives null, which callers have to expect.
CPlayBox* GetOrCreatePlayBox(wxWindow* host)
{
    Registry& r = TheRegistry();
    if (!host || !r.ready)
        return nullptr;
    std::lock_guard guard(r.lock);
    if (const auto found = r.boxes.find(host); found != r.boxes.end())
        return found->second;
    // The host becomes the box's parent window, so the toolkit deletes the box with it unless
    // DestroyPlayBox has done so earlier.
    auto* box = new CPlayBox(host);
    box->Init();
    r.boxes[host] = box;
    return box;
}

CPlayBox* FindPlayBox(const wxWindow* host)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto found = r.boxes.find(host);
    return found == r.boxes.end() ? nullptr : found->second;
}

void DestroyPlayBox(wxWindow* host)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto found = r.boxes.find(host);
    if (found == r.boxes.end())
        return;
    CPlayBox* box = found->second;
    // Taken out of the map first; ~CPlayBox searches the map for itself and then finds nothing to
    // erase.
    r.boxes.erase(found);
    delete box;
}

void DestroyAllPlayBoxes()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    std::map<const wxWindow*, CPlayBox*> boxes;
    // The map is emptied before the deletes, because ~CPlayBox erases its own entry and would
    // invalidate the iterator of a loop over r.boxes.
    boxes.swap(r.boxes);
    for (auto& [host, box] : boxes)
        delete box;
}

void ResetIdlePlayBoxes()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (auto& [host, box] : r.boxes)
        if (!box->IsActive())
            box->Reset();
}

void RefreshAllPlayBoxes()
{
    // The pointers are copied under the lock and used after its release, so UpdateButtons calls
    // into the media without holding it.
    std::vector<CPlayBox*> boxes;
    {
        Registry& r = TheRegistry();
        std::lock_guard guard(r.lock);
        for (auto& [host, box] : r.boxes)
            boxes.push_back(box);
    }
    for (CPlayBox* box : boxes)
        box->UpdateButtons();
}

size_t GetPlayBoxCount()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.boxes.size();
}

// The background picture sets the size, scaled for the screen. Without a picture it is 288 by 72,
// scaled the same way.
wxSize GetPlayBoxSize()
{
    const wxBitmap& background = TheRegistry().background;
    if (background.IsOk())
        return {ScaleByDpi(background.GetWidth()), ScaleByDpi(background.GetHeight())};
    return {ScaleByDpi(288), ScaleByDpi(72)};
}

const wxBitmap& GetPlayBoxBackground()
{
    return TheRegistry().background;
}

CPlayBox* GetCurrentPlayBox()
{
    return TheRegistry().current;
}

void SetCurrentPlayBox(CPlayBox* box)
{
    TheRegistry().current = box;
}

// Acts on the box that OnOptions made current; when there is none the command does nothing.
void ToggleApplyFades()
{
    if (CPlayBox* box = GetCurrentPlayBox())
        box->SetApplyFades(!box->GetApplyFades());
}

bool IsApplyFadesEnabled()
{
    return GetCurrentPlayBox() != nullptr;
}

bool IsApplyFadesChecked()
{
    CPlayBox* box = GetCurrentPlayBox();
    return box && box->GetApplyFades();
}

void PlayBoxTrackCommand(int commandId)
{
    if (CPlayBox* box = GetCurrentPlayBox())
        box->OnTrackCommand(commandId);
}

// ---------------------------------------------------------------- play box

CPlayBox::CPlayBox(wxWindow* host)
    : wxWindow(host, 1, wxDefaultPosition, GetPlayBoxSize(), wxCLIP_CHILDREN | wxBORDER_NONE), m_host(host),
      m_timer(this, kPlayBoxTimer)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style, which also leaves clearing the
    // background to the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(kBoxBackground);
    SetForegroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CPlayBox::OnPaint, this);
    Bind(wxEVT_SIZE, &CPlayBox::OnSize, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); }, kPlayBoxTimer);
}

CPlayBox::~CPlayBox()
{
    // Nothing may reach this box again: not the registry, the options' current box, nor
    // the slot it shows (the medium's link clears the slot's back pointer).
    m_timer.Stop();
    m_media.reset();
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (r.current == this)
        r.current = nullptr;
    // A box deleted by its parent window still has its entry here. DestroyPlayBox and
    // DestroyAllPlayBoxes have removed it before the delete.
    for (auto it = r.boxes.begin(); it != r.boxes.end(); ++it)
        if (it->second == this) {
            r.boxes.erase(it);
            break;
        }
}

void CPlayBox::Init()
{
    if (m_initialised)
        return;
    CreateControls();
    // Set between the two steps on purpose: EnableControls and LayoutControls return early while
    // it is false, and both need the controls that CreateControls has just made.
    m_initialised = true;
    EnableControls(false);
    LayoutControls();
}

void CPlayBox::CreateControls()
{
    const PlayBoxMetrics m = ScalePlayBoxMetrics(&ScaleByDpi);
    m_options = new CPopupButton(this, MapCommandId(kPlayBoxOptions));
    m_options->SetBitmap(DrawIcon(IconOptions, m.buttonIcon));
    m_play = new wxBitmapButton(this, MapCommandId(kPlayBoxPlay), DrawIcon(IconPlay, m.playIcon));
    m_stop = new wxBitmapButton(this, MapCommandId(kPlayBoxStop), DrawIcon(IconStopAttached, m.buttonIcon));
    // The icons drawn above are recorded, because SetPlayIcon and SetStopIcon skip the redraw when
    // the number has not changed.
    m_playIcon = IconPlay;
    m_stopIcon = IconStopAttached;
    m_volume = new CCustomDrawSliderCtrl(this, MapCommandId(kPlayBoxVolume), CCustomDrawSliderCtrl::Orientation::Vertical);
    // The slider holds the negated level: level 0 is value 0 and level -10000 is value 10000.
    m_volume->SetRange(0, 10000);
    m_position = new CCustomDrawSliderCtrl(this, MapCommandId(kPlayBoxPosition),
                                           CCustomDrawSliderCtrl::Orientation::Horizontal);
    wxFont font(wxFontInfo(wxSize(0, m.labelHeight)).FaceName("Arial"));
    // Without auto-resize a new time text cannot change the size LayoutControls gave the label.
    m_elapsed = new wxStaticText(this, MapCommandId(kPlayBoxElapsed), wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_remaining = new wxStaticText(this, MapCommandId(kPlayBoxRemaining), wxString(), wxDefaultPosition,
                                   wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    for (wxStaticText* label : {m_elapsed, m_remaining}) {
        label->SetFont(font);
        label->SetForegroundColour(*wxWHITE);
        label->SetBackgroundColour(*wxBLACK);
    }
    m_source = new wxChoice(this, MapCommandId(kPlayBoxSource));
    m_source->SetFont(font);
    FitSourceComboToRow(m_source);

    m_options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptions(); });
    m_play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayPause(); });
    m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); });
    m_source->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSourceChanged(); });
    // Track events make the medium follow during the drag; the release event applies the final
    // value.
    for (const auto& type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE}) {
        m_position->Bind(type, [this](wxScrollEvent&) { OnPositionScroll(); });
        m_volume->Bind(type, [this](wxScrollEvent&) { OnVolumeScroll(); });
    }
}

void CPlayBox::LayoutControls()
{
    // A size event can come before Init has created the controls used below.
    if (!m_initialised)
        return;
    const wxSize size = GetClientSize();
    const PlayBoxLayout l = ComputePlayBoxLayout(0, 0, size.x, size.y, ScalePlayBoxMetrics(&ScaleByDpi));
    m_volume->SetSize(ToRect(l.volume));
    m_position->SetSize(ToRect(l.position));
    m_elapsed->SetSize(ToRect(l.elapsed));
    m_remaining->SetSize(ToRect(l.remaining));
    m_source->SetSize(ToRect(l.source));
    m_options->SetSize(ToRect(l.options));
    m_play->SetSize(ToRect(l.play));
    m_stop->SetSize(ToRect(l.stop));
}

void CPlayBox::OnSize(wxSizeEvent& event)
{
    LayoutControls();
    event.Skip();
}

void CPlayBox::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawBackground(dc);
}

void CPlayBox::DrawBackground(wxDC& dc) const
{
    dc.SetBackground(wxBrush(kBoxBackground));
    dc.Clear();
    const wxBitmap& background = GetPlayBoxBackground();
    if (!background.IsOk())
        return;
    wxImage image = background.ConvertToImage();
    const wxSize scaled = GetPlayBoxSize();
    // Nearest-neighbour scaling invents no new colours. A smoothing filter would blend magenta
    // into its neighbours, and those pixels would no longer match the mask colour set next.
    if (scaled != image.GetSize())
        image.Rescale(scaled.x, scaled.y, wxIMAGE_QUALITY_NEAREST);
    image.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    dc.DrawBitmap(wxBitmap(image), 0, 0, true);
}

// The list stores untyped pointers, so m_kind decides what they may be cast to. An entry blanked
// by ForgetSlot also gives null.
CMotionManager* CPlayBox::GetSelectedSlot() const
{
    if (m_kind != kSourceMediaSlots || !m_source)
        return nullptr;
    const int selection = m_source->GetSelection();
    return selection == wxNOT_FOUND ? nullptr : static_cast<CMotionManager*>(m_source->GetClientData(static_cast<unsigned>(selection)));
}

ICDTrackPlayer* CPlayBox::GetSelectedPlayer() const
{
    if (m_kind != kSourceAudioCD || !m_source)
        return nullptr;
    const int selection = m_source->GetSelection();
    return selection == wxNOT_FOUND ? nullptr : static_cast<ICDTrackPlayer*>(m_source->GetClientData(static_cast<unsigned>(selection)));
}

void CPlayBox::AttachSelectedSlot()
{
    // The old medium and its link go before the new ones are made, so the box is never tied to two
    // slots at once. With no slot selected m_media stays null.
    m_media.reset();
    if (CMotionManager* slot = GetSelectedSlot())
        if (GetPlayBoxHooks().makeMedia)
            m_media = GetPlayBoxHooks().makeMedia(*this, slot);
}

void CPlayBox::SetMediaSource(int owner, int kind, ICDTrackPlayer* player)
{
    // Set first, because the calls below depend on it: IsActive and GetSelectedSlot read m_kind to
    // tell a CD box from a slot box.
    m_kind = kind;
    m_owner = owner;
    m_timer.Stop();
    m_source->Clear();
    m_media.reset();
    m_player = nullptr;
    // With m_media gone this takes the disabling path, which blanks the times and shows the idle
    // icons.
    RefreshMedia();
    // Has to come before the list is filled: this box can count as idle itself, and Reset would
    // then clear the new entries.
    ResetIdlePlayBoxes();

    if (kind == kSourceMediaSlots) {
        const auto slots = GetPlayBoxHooks().nowPlaying ? GetPlayBoxHooks().nowPlaying() : std::vector<CMotionManager*>();
        for (CMotionManager* slot : slots) {
            if (!slot || !IsSlotListedFor(slot->m_deckId, owner))
                continue;
            const wxString title = SlotTitle(slot);
            // A slot without a media name gets no entry, so positions in the list need not match
            // positions in slots.
            if (!title.empty())
                m_source->Append(title, slot);
        }
        // Preview layers go behind the output's slots, so an output entry, where there is one, is
        // selected first below.
        if (owner == kOwnerScript)
            for (const PreviewLayer& preview : ScriptPreviewLayers()) {
                const wxString title = SlotTitle(preview.layer);
                if (!title.empty())
                    m_source->Append(title, preview.layer);
            }
        if (m_source->GetCount() > 0) {
            // SetSelection sends no choice event, so the slot has to be attached by hand.
            m_source->SetSelection(0);
            AttachSelectedSlot();
        }
    } else {
        m_player = player;
        if (player) {
            m_source->Append(wxString::Format(LoadResString(kStrTrack), player->GetCurrentTrack()), player);
            m_source->SetSelection(0);
        }
        m_media = std::make_unique<CAudioMedia>(player);
        m_media->GetPosition();
        m_media->GetDuration();
        m_media->GetStartPosition();
    }
    RefreshMedia();
    m_timer.Stop();
    // An attached medium starts the timer whether it plays or not; OnSourceChanged starts it for a
    // playing one only.
    if (m_media && m_media->IsAttached())
        m_timer.Start(kPlayBoxTimerMs);
}

void CPlayBox::SelectEntry(int index)
{
    // An index out of range or already selected is ignored, which also spares the current medium
    // being attached anew.
    if (index < 0 || index >= static_cast<int>(m_source->GetCount()) || index == m_source->GetSelection())
        return;
    m_source->SetSelection(index);
    OnSourceChanged();
}

void CPlayBox::OnSourceChanged()
{
    // A CD list holds at most the one player, so there is nothing to switch to.
    if (m_kind != kSourceMediaSlots)
        return;
    AttachSelectedSlot();
    if (!GetSelectedSlot())
        return;
    m_timer.Stop();
    if (m_media && m_media->IsPlaying())
        m_timer.Start(kPlayBoxTimerMs);
    RefreshMedia();
}

// m_kind and m_owner keep their values, so an emptied CD box still counts as active in IsActive.
void CPlayBox::Reset()
{
    m_timer.Stop();
    m_source->Clear();
    m_media.reset();
    RefreshMedia();
}

// The title stays in the list but its pointer becomes null, so GetSelectedSlot cannot return the
// closed slot before the deferred Reset has cleared the list.
void CPlayBox::ForgetSlot(const CMotionManager* slot)
{
    for (unsigned i = 0; i < m_source->GetCount(); ++i)
        if (m_kind == kSourceMediaSlots && m_source->GetClientData(i) == slot)
            m_source->SetClientData(i, nullptr);
}

// A CD box counts as active regardless of slots. A slot box is active while some playing slot
// belongs to its owner; the owner comes from the id of the parent pane, or is the script when the
// parent is no pane.
bool CPlayBox::IsActive() const
{
    if (m_kind == kSourceAudioCD)
        return true;
    const wxWindow* parent = GetParent();
    const int owner = dynamic_cast<const CPaneBase*>(parent) ? PlayBoxOwnerOfHostId(parent->GetId()) : kOwnerScript;
    const auto slots = GetPlayBoxHooks().nowPlaying ? GetPlayBoxHooks().nowPlaying() : std::vector<CMotionManager*>();
    return std::any_of(slots.begin(), slots.end(),
                       [owner](CMotionManager* slot) { return slot && NormalisedSlotOwner(slot->m_deckId) == owner; });
}

void CPlayBox::SetMasterAttenuation(int value)
{
    // An attenuation of 30 gives 70 percent. The level itself is kept and sent again through
    // SetLevel, so undoing the attenuation brings back the same volume.
    const int percent = 100 - value;
    if (percent == m_masterPercent)
        return;
    m_masterPercent = percent;
    SetLevel(m_level);
}

// The medium gets both the volume scaled by the master percentage and the plain level. The slider
// is not moved here; ShowLevel does that.
void CPlayBox::SetLevel(int level)
{
    m_level = level;
    if (m_media)
        m_media->SetVolume(ScaledVolumeLevel(level, m_masterPercent), level);
}

// Moves the slider and stores the level without touching the medium. The master percentage is
// returned for the caller's own scaling.
int CPlayBox::ShowLevel(int level)
{
    m_level = level;
    if (m_volume)
        m_volume->SetValue(-level);
    return m_masterPercent;
}

// Copies the medium's state into the controls, never the other way, so it can run on each tick and
// after each user action.
void CPlayBox::RefreshMedia()
{
    if (!m_initialised)
        return;
    // Without a medium the list is emptied as well and the timer stops, so an idle box costs no
    // further ticks.
    if (!m_media) {
        m_source->Clear();
        EnableControls(false);
        m_timer.Stop();
        UpdateTips();
        return;
    }
    EnableControls(true);
    // Follows the enabling because EnableControls(true) leaves the icons alone. It also switches
    // the controls off again when the medium is no longer attached.
    UpdateButtons();
    const bool embedded = m_media->HasVideoWindow();
    const int32_t start = m_media->GetStartPosition();
    const int32_t end = m_media->GetEndPosition();
    const int32_t position = m_media->GetPosition();
    m_position->SetRange(0, PositionSliderMaximum(start, end, embedded));
    // The slider counts from the start of the play range: start 2000 and position 5000 put it at
    // 3000.
    m_position->SetValue(position - start);
    const PlayBoxTimes times = FormatPlayBoxTimes(position, start, end, embedded);
    SetLabel(m_elapsed, times.elapsed);
    SetLabel(m_remaining, times.remaining);
    m_volume->Enable(!embedded);
    // Read back from the medium, so a volume changed elsewhere shows up at the next refresh.
    m_level = m_media->GetVolume();
    m_volume->SetValue(-m_level);
    if (m_kind == kSourceMediaSlots && GetSelectedSlot()) {
        CMediaHandle* handle = GetSelectedSlot()->GetHandle();
        // For a slot the options button needs a handle that has its control and loaded audio;
        // otherwise the button stays on.
        m_options->Enable(handle && handle->HasControl() && handle->IsAudioLoaded());
    } else {
        m_options->Enable(true);
    }
    UpdateTips();
}

void CPlayBox::SetLabel(wxStaticText* label, const wxString& text)
{
    // Runs on each timer tick, so an unchanged text is left alone to avoid repainting the label.
    if (label->GetLabel() != text)
        label->SetLabel(text);
}

void CPlayBox::SetPlayIcon(int icon)
{
    if (m_playIcon == icon)
        return;
    m_playIcon = icon;
    m_play->SetBitmap(DrawIcon(icon, ScalePlayBoxMetrics(&ScaleByDpi).playIcon));
}

void CPlayBox::SetStopIcon(int icon)
{
    if (m_stopIcon == icon)
        return;
    m_stopIcon = icon;
    m_stop->SetBitmap(DrawIcon(icon, ScalePlayBoxMetrics(&ScaleByDpi).buttonIcon));
}

// Sets the icons of an attached medium and disables the controls for a missing or detached one. It
// leaves times and sliders to RefreshMedia unless it disables.
void CPlayBox::UpdateButtons()
{
    if (!m_initialised)
        return;
    if (m_media && m_media->IsAttached()) {
        SetStopIcon(IconStopAttached);
        SetPlayIcon(m_media->IsPlaying() ? IconPause : IconPlay);
    } else {
        EnableControls(false);
    }
}

void CPlayBox::EnableControls(bool on)
{
    if (!m_initialised)
        return;
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_source, m_options, m_play, m_stop, m_position,
                                                             m_volume, m_elapsed, m_remaining})
        control->Enable(on);
    // Switching off also wipes what the last medium showed. Switching on restores none of it;
    // UpdateButtons and RefreshMedia do that.
    if (!on) {
        SetPlayIcon(IconPlayIdle);
        SetStopIcon(IconStopIdle);
        m_position->SetValue(0);
        SetLabel(m_elapsed, wxString());
        SetLabel(m_remaining, wxString());
    }
}

void CPlayBox::OnPlayPause()
{
    if (!m_media)
        return;
    if (!m_media->IsPlaying()) {
        m_timer.Stop();
        m_media->Play(GetFadeMs());
        m_timer.Start(kPlayBoxTimerMs);
        // Refreshed at once, so the icon and the times need not wait for the first tick.
        RefreshMedia();
    } else {
        // Nothing is refreshed here; the icon changes with the next tick or other refresh.
        m_media->Pause(GetFadeMs());
    }
}

void CPlayBox::OnStop()
{
    if (m_media)
        m_media->Stop(GetFadeMs());
}

// The caller owns the menu. The check mark is set by hand from this box's own fade setting.
wxMenu* CPlayBox::BuildTrackMenu()
{
    wxMenu* menu = BuildFadesMenu();
    menu->Check(MapCommandId(kApplyFadesCommand), m_fade);
    menu->Append(MapCommandId(kTrackSeparator1), wxString(), wxString(), wxITEM_SEPARATOR);
    menu->Append(MapCommandId(kPreviousTrackCommand), LoadResString(kStrPreviousTrack));
    menu->Append(MapCommandId(kNextTrackCommand), LoadResString(kStrNextTrack));
    menu->Append(MapCommandId(kTrackSeparator2), wxString(), wxString(), wxITEM_SEPARATOR);
    const int count = m_player ? m_player->GetTrackCount() : 0;
    // Track n has the command kTrackSeparator2 + n, so track 3 lies three above the separator.
    // Tracks whose id would pass kLastPlayBoxCommand get no item, and without a player the loop
    // adds none.
    for (int n = 1; n <= count && kTrackSeparator2 + n <= kLastPlayBoxCommand; ++n)
        menu->Append(MapCommandId(kTrackSeparator2 + n), wxString::Format(LoadResString(kStrTrack), n));
    return menu;
}

void CPlayBox::OnOptions()
{
    // Has to precede the menu, because the chosen command comes back through the functions that
    // act on the current box.
    SetCurrentPlayBox(this);
    if (m_kind == kSourceMediaSlots) {
        m_options->ShowMenu(kFadesMenu, nullptr);
        return;
    }
    // The CD's track menu goes up at the box's bottom-left corner; its commands come back
    // to this box through the application's routing, as "Apply Fades" does.
    std::unique_ptr<wxMenu> menu(BuildTrackMenu());
    const int chosen = GetPopupMenuSelectionFromUser(*menu, wxPoint(0, GetClientSize().y));
    // A dismissed menu gives a negative id, and nothing is sent.
    if (chosen > 0)
        SendCommandTo(nullptr, UnmapCommandId(chosen));
}

void CPlayBox::OnTrackCommand(int commandId)
{
    ICDTrackPlayer* player = GetSelectedPlayer();
    if (!player)
        return;
    const int track = TrackCommandTarget(commandId, player->GetCurrentTrack(), player->GetTrackCount());
    // Track 0 means there is nowhere to go; playback then continues undisturbed.
    if (track == 0)
        return;
    player->Stop(false);
    player->SeekToTrack(track);
    player->Play();
    // Rebuilds the list entry, whose text carries the track number, and restarts the timer for the
    // new medium object.
    SetMediaSource(0, kSourceAudioCD, player);
}

void CPlayBox::OnPositionScroll()
{
    const int p = m_position->GetValue();
    if (m_media) {
        // A playing CD is stopped for the seek and started again, with a fade time of 0 both
        // times. Other media, and a CD that is not playing, just seek.
        if (m_kind == kSourceAudioCD && m_media->IsPlaying()) {
            m_media->Stop(0);
            m_media->Seek(p);
            m_media->Play(0);
        } else {
            m_media->Seek(p);
        }
    }
    RefreshMedia();
}

void CPlayBox::OnVolumeScroll()
{
    // Turns the slider value back into a level: 2500 means level -2500.
    const int level = -m_volume->GetValue();
    if (m_media)
        m_media->SetVolume(ScaledVolumeLevel(level, m_masterPercent), level);
    UpdateTips();
}

void CPlayBox::OnTimerTick()
{
    RefreshMedia();
}

// A slot box names the media file without its path. A CD box names the current track, or track 1
// when no player is selected.
wxString CPlayBox::SourceTitle() const
{
    if (m_kind == kSourceMediaSlots)
        return SlotTitle(GetSelectedSlot());
    ICDTrackPlayer* player = GetSelectedPlayer();
    return wxString::Format(LoadResString(kStrTrack), player ? player->GetCurrentTrack() : 1);
}

wxString CPlayBox::GetTipText(int controlId) const
{
    // Without a slot there is nothing to describe, and UpdateTips takes the empty text as the sign
    // to remove the tip.
    if (m_kind == kSourceMediaSlots && !GetSelectedSlot())
        return wxString();
    wxString text;
    switch (controlId) {
    case kPlayBoxOptions: text = LoadResString(kStrOptions); break;
    case kPlayBoxPlay:
        // Names what a click would do, so a playing medium gives the pause text, followed by the
        // title.
        text = LoadResString(m_media && m_media->IsPlaying() ? kStrPause : kStrPlay) + " " + SourceTitle();
        break;
    case kPlayBoxStop: text = LoadResString(kStrStop) + " " + SourceTitle(); break;
    case kPlayBoxVolume:
        text = m_volume ? LoadResString(kStrVolume) + wxString::Format("%d%%", VolumeTipPercent(m_volume->GetValue()))
                        : LoadResString(kStrVolumeSlider);
        break;
    case kPlayBoxSource: text = m_source ? m_source->GetStringSelection() : wxString(); break;
    default: break;
    }
    // Media titles can be long; the finished text, title included, is cut to 80 characters.
    return text.Left(kMaxTipChars);
}

void CPlayBox::UpdateTips()
{
    const std::pair<wxWindow*, int> tips[] = {{m_options, kPlayBoxOptions}, {m_play, kPlayBoxPlay},
                                              {m_stop, kPlayBoxStop},       {m_volume, kPlayBoxVolume},
                                              {m_source, kPlayBoxSource}};
    for (const auto& [window, id] : tips) {
        const wxString text = GetTipText(id);
        // RefreshMedia calls this on each tick, so a tip is replaced only when its text differs.
        if (window->GetToolTipText() != text) {
            if (text.empty())
                window->UnsetToolTip();
            else
                window->SetToolTip(text);
        }
    }
}

// ---------------------------------------------------------------- host

CPlayBoxHost::~CPlayBoxHost()
{
    // Goes by the host and not by m_box, because the registry knows whether the box still exists;
    // for an unknown host the call does nothing.
    if (m_host)
        DestroyPlayBox(m_host);
}

void CPlayBoxHost::AttachPlayBox(wxWindow* host)
{
    m_host = host;
    // Stays null when the registry is not ready, which PositionPlayBox allows for.
    m_box = GetOrCreatePlayBox(host);
}

void CPlayBoxHost::PositionPlayBox(wxRect& rect, bool atTop)
{
    // The box may have been destroyed through the registry since it was attached, leaving m_box
    // dangling, so the registry is asked before the pointer is used.
    if (!m_box || !FindPlayBox(m_host))
        return;
    const wxSize size = GetPlayBoxSize();
    if (atTop) {
        m_box->SetSize(rect.x, rect.y, size.x, size.y);
    } else {
        // Puts the box at the bottom edge and takes its height from the caller's rectangle. With y
        // 0, height 300 and a box 72 high, the box starts at 228 and the rectangle keeps a height
        // of 228. At the top the rectangle is left unchanged.
        m_box->SetSize(rect.x, rect.GetBottom() + 1 - size.y, size.x, size.y);
        rect.height = std::max(0, rect.height - size.y);
    }
}

// ---------------------------------------------------------------- pane

const std::vector<int>& PlayBoxInsertCommands()
{
    // The insert menu's commands in menu order with the sub-menus flattened; 0 marks a separator.
    static const std::vector<int> commands{32773, 32775, 32772, 0,     32774, 32997, 32776, 33358, 33357, 33052,
                                           33428, 40091, 0,     32820, 0,     33055, 32777, 33383, 32778};
    return commands;
}

namespace {
struct ModeEntry {
    unsigned text;
    int mode;
};
// The place in the list is not the mode number: the second entry, for instance, is mode 5. Code
// therefore has to compare the stored mode and not the index.
constexpr ModeEntry kModes[] = {{kStrNormal, 0}, {kStrRemoteControl, 5}, {kStrManual, 1},
                                {kStrAuto, 2},   {kStrLoop, 3},          {kStrShuffle, 4}};
} // namespace

CPlayBoxPane::CPlayBoxPane(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    SetBackgroundColour(kBoxBackground);
    // Must be done before AttachPlayBox, which gets no box from a registry that is not ready. It
    // also registers the insert menu used below.
    if (!IsPlayBoxRegistryReady())
        InitPlayBoxRegistry();
    m_placeholder = new wxWindow(this, 1075, wxDefaultPosition, GetPlayBoxSize());
    m_placeholder->Hide();
    AttachPlayBox(this);

    m_insert = new CPopupButton(this, 2169, LoadResString(kStrInsert));
    m_edit = new wxButton(this, 2148, LoadResString(kStrEdit));
    m_mode = new wxChoice(this, 1116);
    // The mode travels in the client data as a number cast to a pointer; it points to nothing and
    // must not be dereferenced.
    for (const ModeEntry& entry : kModes)
        m_mode->Append(LoadResString(entry.text), reinterpret_cast<void*>(static_cast<intptr_t>(entry.mode)));
    // Without a hook the list starts at mode 0.
    const int current = GetPlayBoxHooks().playbackMode ? GetPlayBoxHooks().playbackMode() : 0;
    SelectSource(current);

    m_status = new CTBMStatusDlg;
    m_status->Create(this);
    m_status->SetId(1206);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_insert, 0, wxRIGHT, FromDIP(4));
    row->Add(m_edit, 0);
    buttons->Add(row, 0, wxBOTTOM, FromDIP(4));
    buttons->Add(m_mode, 0, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // An empty space as large as the box. The box is not in the sizer, so this keeps the other
    // controls clear of it.
    sizer->Add(GetPlayBoxSize().x, GetPlayBoxSize().y);
    sizer->Add(buttons, 0, wxALL, FromDIP(4));
    sizer->Add(m_status, 1, wxEXPAND);
    SetSizer(sizer);

    // The pane itself is the target, so the chosen command reaches the OnInsertCommand handlers
    // bound below and not the main window.
    m_insert->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_insert->ShowMenu(kInsertMenu, this); });
    m_edit->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
        if (CReportView* view = CReportView::GetScriptView())
            view->Editing().RunCommand(kEditCueCommand);
    });
    m_edit->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
        CReportView* view = CReportView::GetScriptView();
        // Without a script view, or when the view gives no answer for this command, the button is
        // disabled.
        event.Enable(view && view->Editing().IsCommandEnabled(kEditCueCommand).value_or(false));
    });
    m_mode->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChanged(); });
    m_mode->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) {
        // The list follows the application's mode, however it was changed (menu, bar).
        if (GetPlayBoxHooks().playbackMode)
            SelectSource(GetPlayBoxHooks().playbackMode());
        m_mode->SetToolTip(LoadResString(kStrPlaybackMode) + ": " + m_mode->GetStringSelection());
    });
    // The zeros stand for separators and get no handler.
    for (int command : PlayBoxInsertCommands())
        if (command) {
            Bind(wxEVT_MENU, &CPlayBoxPane::OnInsertCommand, this, MapCommandId(command));
            Bind(wxEVT_UPDATE_UI, &CPlayBoxPane::OnUpdateInsertCommand, this, MapCommandId(command));
        }
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(kBoxBackground));
        dc.Clear();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Layout();
        wxRect rect(wxPoint(0, 0), GetPlayBoxSize());
        // Layout does not move the box, so it is put back over the sizer's empty space by hand.
        PositionPlayBox(rect, true);
        event.Skip();
    });
    wxRect rect(wxPoint(0, 0), GetPlayBoxSize());
    PositionPlayBox(rect, true);
}

CPlayBoxPane::~CPlayBoxPane()
{
    // The box is a child of this window: it goes before the window's children do.
    if (m_host) {
        DestroyPlayBox(m_host);
        // Keeps ~CPlayBoxHost, which runs after this, from destroying the box a second time.
        m_host = nullptr;
    }
}

// Finds the entry by its stored mode; a mode that is not listed leaves the selection as it is.
// SetSelection sends no choice event, so following the application's mode does not call
// OnModeChanged.
void CPlayBoxPane::SelectSource(int mode)
{
    for (unsigned i = 0; i < m_mode->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_mode->GetClientData(i)) == mode) {
            if (m_mode->GetSelection() != static_cast<int>(i))
                m_mode->SetSelection(static_cast<int>(i));
            return;
        }
}

void CPlayBoxPane::OnModeChanged()
{
    const int selection = m_mode->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const int mode = static_cast<int>(reinterpret_cast<intptr_t>(m_mode->GetClientData(static_cast<unsigned>(selection))));
    // Without a hook to read the mode, -1 differs from the listed modes, so the choice is still
    // passed on.
    const int current = GetPlayBoxHooks().playbackMode ? GetPlayBoxHooks().playbackMode() : -1;
    if (mode != current && GetPlayBoxHooks().setPlaybackMode)
        GetPlayBoxHooks().setPlaybackMode(mode);
}

// The event carries the toolkit's id, which is mapped back before the script view runs the
// command. Without a script view the command does nothing.
void CPlayBoxPane::OnInsertCommand(wxCommandEvent& event)
{
    if (CReportView* view = CReportView::GetScriptView())
        view->Editing().RunCommand(UnmapCommandId(event.GetId()));
}

void CPlayBoxPane::OnUpdateInsertCommand(wxUpdateUIEvent& event)
{
    CReportView* view = CReportView::GetScriptView();
    event.Enable(view && view->Editing().IsCommandEnabled(UnmapCommandId(event.GetId())).value_or(false));
}

void RegisterPlayBoxPaneClass()
{
    // The pane id serves as both arguments, and the factory passes the id it is given on as the
    // window id.
    RegisterPaneClass(CPlayBoxPane::kPaneId, CPlayBoxPane::kPaneId,
                      [](wxWindow* parent, int paneId) -> wxWindow* { return new CPlayBoxPane(parent, paneId); });
}

namespace {
// What the script's box knows of each of its entries, for the selected cue.
std::vector<PlayBoxEntryFacts> ScriptBoxEntryFacts(const CPlayBox& box, int32_t selectedCue)
{
    const auto& nowPlayingOf = GetPlayBoxHooks().nowPlaying;
    const std::vector<CMotionManager*> nowPlaying = nowPlayingOf ? nowPlayingOf() : std::vector<CMotionManager*>();
    const std::vector<PreviewLayer> previews = ScriptPreviewLayers();
    std::vector<PlayBoxEntryFacts> facts;
    wxChoice* combo = box.GetSourceCombo();
    for (unsigned i = 0; i < combo->GetCount(); ++i) {
        auto* slot = static_cast<CMotionManager*>(combo->GetClientData(i));
        // One record per line of the list, so a record's index is also the combo's index. A line
        // whose slot was forgotten keeps the default values.
        PlayBoxEntryFacts entry;
        if (slot) {
            entry.mediaName = slot->m_mediaName;
            entry.onOutput = std::find(nowPlaying.begin(), nowPlaying.end(), slot) != nowPlaying.end();
            // The pointer alone is not enough: the preview that holds this layer must also show
            // the selected cue.
            entry.ofSelectedCue = std::any_of(previews.begin(), previews.end(), [&](const PreviewLayer& preview) {
                return preview.layer == slot && preview.cue == selectedCue;
            });
        }
        facts.push_back(entry);
    }
    return facts;
}
} // namespace

void UpdatePlayBoxVisibility(CMainItem* cue, PlayBoxPick pick)
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    auto* pane = frame ? dynamic_cast<CPlayBoxPane*>(frame->GetPane(CPlayBoxPane::kPaneId)) : nullptr;
    CPlayBox* box = pane ? pane->GetPlayBox() : nullptr;
    if (!box)
        return;
    const int type = cue ? cue->GetCueType() : -1;
    const bool show = type == 3 || type == 8 || type == 4;
    // Refills the list before the facts are gathered, as those are read from the box's combo. It
    // also selects entry 0.
    box->SetMediaSource(kOwnerScript, kSourceMediaSlots, nullptr);
    if (pick == PlayBoxPick::SelectedCue && cue) {
        const int entry = EntryForSelectedCue(ScriptBoxEntryFacts(*box, cue->GetUniqueNumber()));
        // Entry 0 is already selected by the refill, so only a later one needs switching to.
        if (entry > 0)
            box->SelectEntry(entry);
    }
    const unsigned count = box->GetSourceCombo()->GetCount();
    // Comes last because the refill has switched the controls by the medium alone. A cue of type
    // 3, 8 or 4 keeps them enabled even with an empty list; for other cues the list must have an
    // entry.
    box->EnableControls(show || count > 0);
}
