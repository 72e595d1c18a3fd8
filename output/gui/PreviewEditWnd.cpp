/*
 * Lets the user edit a cue inside its preview picture, either by typing into a text control laid
 * over one text region or by dragging a frame round a picture layer. EditItem hands the cue to
 * SetupEditing, which settles on text editing, background tracking, foreground tracking or
 * nothing, and then has the base window show it. Typing comes back as notices to OnTextNotice,
 * which saves and repaginates when slides must change; drags run from the mouse handlers through
 * ApplyTrackerMove into the margins or picture layout. The cue, region, saved selection and
 * modified flag are shared, so text must be committed before region or cue changes.
 */
#include "output/gui/PreviewEditWnd.h"

#include "editor/TextControl.h"
#include "editor/gui/TextControlWindow.h"
#include "model/DBItem.h"
#include "model/Item.h"
#include "model/TextItem.h"
#include "output/RectTracker.h"
#include "output/gui/EditWindowEvents.h"
#include "output/gui/RectTrackerWnd.h"

#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <cairo.h>

#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr int kEditorId = 1333;
constexpr unsigned kOutsideStyle = CRectTracker::hatchedBorder | CRectTracker::resizeOutside;

MonitorRect ToMonitor(const wxRect& r)
{
    // The right and bottom edges lie one past the last pixel: a wxRect at 10, 20 of size 30 by 40
    // becomes 10, 20, 40, 60. ToWx takes the differences and gets the same size back.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

wxRect ToWx(const MonitorRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

bool IsSpecial(const CVerse& slide)
{
    return slide.IsTitleOrBlank();
}

// An ordinary slide whose Sub is 0 or 1, or a title or blank slide whose Sub is 1 or more.
bool StartsStanzaForSplit(const CVerse& slide)
{
    return IsSpecial(slide) ? slide.Sub >= 1 : slide.Sub <= 1;
}

} // namespace

// The tracker as a picture layer of the preview: drawn over the composed picture where
// the tracker lies, clear elsewhere.
class CTrackerLayer : public CPictureLayer {
public:
    void Update(const CRectTracker* tracker, bool visible)
    {
        if (!tracker || !visible) {
            ShowLayer(false);
            return;
        }
        const MonitorRect r = tracker->GetTrueRect();
        // One pixel is added round the tracker's true rectangle, and mask, picture and layer place
        // are all sized from this box, so the three must change together.
        const MonitorRect box = InflateRect(r, 1);
        // The picture starts with zero alpha, so the mask built below is nonzero just where the
        // tracker has drawn.
        CRgbaPicture picture(box.Width(), box.Height(), 0, 0, 0, 0);
        tracker->Draw(picture, box.left, box.top);
        std::vector<uint8_t> mask(size_t(box.Width()) * size_t(box.Height()));
        // Pixels are four bytes with alpha last, so the mask value of pixel 2 is byte 2 * 4 + 3 =
        // 11.
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = picture.Pixels()[i * 4 + 3];
        SetLayerPlace(ToWx(box));
        SetLayerMask(std::move(mask));
        SetLayerPicture(picture);
        ShowLayer(true);
    }
};

CPreviewEditHooks& PreviewEditHooks()
{
    // Built on the first call; later calls return the same object, so a hook set through the
    // reference holds for the whole program.
    static CPreviewEditHooks hooks;
    return hooks;
}

CPreviewEditWnd::CPreviewEditWnd() : m_trackerLayer(std::make_unique<CTrackerLayer>()) {}

CPreviewEditWnd::~CPreviewEditWnd()
{
    // The editor's handlers reach this window: it goes while this window is whole, not
    // with the children its base window destroys.
    DestroyEditor();
    // Members are destroyed before the base window, so the layer is detached while both still
    // exist.
    m_trackerLayer->AttachTo(nullptr);
}

bool CPreviewEditWnd::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    // On failure nothing has been attached or bound yet, so the caller can drop the window as it
    // is.
    if (!CVideoPreviewWnd::CreatePreviewWindow(rect, parent))
        return false;
    m_trackerLayer->AttachTo(this);
    Bind(wxEVT_LEFT_DOWN, &CPreviewEditWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CPreviewEditWnd::OnLeftUp, this);
    Bind(wxEVT_CHAR_HOOK, &CPreviewEditWnd::OnCharHook, this);
    Bind(wxEVT_MOTION, &CPreviewEditWnd::OnMotion, this);
    Bind(wxEVT_CONTEXT_MENU, &CPreviewEditWnd::OnContextMenu, this);
    // wxWidgets expects a window that captures the mouse to handle the loss of that capture. The
    // drag counts as cancelled: the tracker returns to where it started, and a hit of -1 marks
    // that no drag is running.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (m_drag.hit >= 0 && m_tracker)
            m_tracker->m_rect = m_dragRect;
        m_drag.hit = -1;
        UpdateTrackerLayer();
    });
    Bind(EVT_EDIT_WINDOW_MESSAGE, &CPreviewEditWnd::OnMessage, this);
    // The in-place control's notices (1525), as it posts them.
    Bind(EVT_TEXTCTRL_NOTIFY, [this](CTextControlNotifyEvent& event) {
        // Notices are posted, so one may arrive after its control was destroyed or replaced;
        // comparing the sender with the present editor window drops it.
        if (!m_editorWnd || event.GetEventObject() != m_editorWnd)
            return;
        // The address of this local travels through the integer argument. That works because
        // OnTextNotice reads the point before it returns; it must not be kept or posted on.
        const wxPoint point = event.GetPoint();
        OnTextNotice(event.GetCode(), reinterpret_cast<intptr_t>(&point));
    });
    BindCommands();
    SetAcceleratorTable(GetAcceleratorTable());
    return true;
}

// ---------------------------------------------------------------- messages

void CPreviewEditWnd::SendToParent(int message, intptr_t wParam, intptr_t lParam)
{
    SendEditMessage(GetParent(), message, wParam, lParam);
}

void CPreviewEditWnd::PostToParent(int message, intptr_t wParam, intptr_t lParam)
{
    PostEditMessage(GetParent(), message, wParam, lParam);
}

void CPreviewEditWnd::NotifyWindow(bool post)
{
    if (!m_notifyWindow)
        return;
    if (post)
        PostEditMessage(m_notifyWindow, kMsgTextNotice, 0, 0);
    else
        SendEditMessage(m_notifyWindow, kMsgTextNotice, 0, 0);
}

void CPreviewEditWnd::OnMessage(CPreviewNotifyEvent& event)
{
    switch (event.GetId()) {
    case kMsgCommitEdit: CommitEdit(); break;
    case kMsgTextNotice: OnTextNotice(int(event.GetWParam()), event.GetLParam()); break;
    case kMsgInsertDataTag: InsertDataTag(int(event.GetWParam())); break;
    // Other ids are passed on to the next handler rather than swallowed.
    default: event.Skip(); break;
    }
}

// ---------------------------------------------------------------- geometry

CTextItem* CPreviewEditWnd::TextCue() const
{
    // m_textCue is set for media cues of every kind, so the type test is what makes the cast
    // valid. Callers get null for a cue without text and must check for it.
    return m_textCue && m_textCue->IsTextItem() ? static_cast<CTextItem*>(m_textCue) : nullptr;
}

bool CPreviewEditWnd::IsTitleSlide() const
{
    const CTextItem* cue = TextCue();
    return cue && cue->IsDBItem() && static_cast<const CDBItem*>(cue)->IsCurrentPageTitle();
}

EditScale CPreviewEditWnd::Scale() const
{
    return ControlDisplayScale(ToMonitor(GetPictureRect()));
}

int CPreviewEditWnd::LayoutHeight() const
{
    return GetOutputPageHeight();
}

MonitorRect CPreviewEditWnd::RegionRect(int region) const
{
    const CTextItem* cue = TextCue();
    return cue ? GetRegionWindowRect(*cue, region, LayoutHeight(), Scale()) : MonitorRect{};
}

CMediaData* CPreviewEditWnd::TrackedData()
{
    // Returns the cue's live data, not a copy, so changes made through the pointer change the cue.
    // The background is chosen while it is tracked; otherwise it is the foreground of the current
    // page, even when nothing is tracked.
    auto* media = dynamic_cast<CMediaItem*>(m_cue);
    if (!media)
        return nullptr;
    return m_bgTracking ? &media->GetCurrentBackgroundData() : &media->GetVerseForeground(media->CurrentPage);
}

void CPreviewEditWnd::GetMediaSize(int& width, int& height)
{
    // Both sizes are zeroed first, so a caller gets 0 by 0 when the cue is not a media cue.
    width = height = 0;
    if (const CMediaData* data = TrackedData()) {
        width = data->sizeX;
        height = data->sizeY;
    }
}

MonitorRect CPreviewEditWnd::PictureRect() const
{
    // The cast is there because TrackedData and GetMediaSize are not const; this method only reads
    // through them.
    auto* self = const_cast<CPreviewEditWnd*>(this);
    const CMediaData* data = self->TrackedData();
    auto* media = dynamic_cast<CMediaItem*>(m_cue);
    if (!data || !media)
        return ToMonitor(GetPictureRect());
    int w = 0, h = 0;
    self->GetMediaSize(w, h);
    const int cueType = m_bgTracking ? data->GetBackgroundCueType() : media->GetCueType();
    const MonitorRect layout = GetPictureLayoutRect(data->Layout, CMediaItem::ItemFitsPreviewKind(*media, m_bgTracking),
                                                    data->LayoutType2, cueType, LayoutHeight(), w, h);
    // GetPictureLayoutRect answers in layout units, and the tracker lives in window pixels. The
    // inset below comes after the conversion, so it is 3 pixels on each side at any preview size:
    // 200 by 100 shrinks to 194 by 94.
    MonitorRect r = Scale().ToWindow(layout);
    if (!m_fgTracking && !m_bgTracking)
        r = InflateRect(r, -3);
    return r;
}

// ---------------------------------------------------------------- tracker

void CPreviewEditWnd::MakeTracker(const MonitorRect& rect, unsigned style)
{
    m_tracker = std::make_unique<CRectTrackerEx>(rect, style);
    m_tracker->m_nHandleSize = 7;
}

void CPreviewEditWnd::UpdateTrackerLayer()
{
    // DrawEditOverlay tests the same condition. Change both together, or the frame in the window
    // and the one drawn into a picture will disagree.
    const bool visible = m_bgTracking || m_fgTracking || (m_textEditing && m_editable);
    m_trackerLayer->Update(m_tracker.get(), visible);
}

int CPreviewEditWnd::DrawEditOverlay(CRgbaPicture& picture)
{
    if (!picture.IsOk() || !m_tracker || !(m_bgTracking || m_fgTracking || (m_textEditing && m_editable)))
        return 0;
    // The tracker is kept in window coordinates and the picture begins at its own corner. With the
    // picture at x 20, a tracker edge at x 50 is drawn in column 30.
    const wxRect origin = GetPictureRect();
    m_tracker->Draw(picture, origin.x, origin.y);
    return 1;
}

// ---------------------------------------------------------------- editing

void CPreviewEditWnd::EditItem(const CItem* item, wxWindow* notify, uint32_t flags)
{
    wxWindowUpdateLocker hold(this);
    // A null item ends the edit without saving and then carries on: SetupEditing returns early for
    // it, and the base window is still asked to show it.
    if (!item)
        EndEdit(false);
    m_lastFlags = flags;
    m_source = notify;
    // Must run before ShowItem, because it decides m_textEditing and m_region, which tell the base
    // window the region being edited.
    SetupEditing(item, flags);
    CVideoPreviewWnd::ShowItem(item, notify, flags, 0, 0, m_textEditing ? m_region : EditRegionNone, 0);
    // The flag is set when SetupEditing made a new picture tracker. Its rectangle was worked out
    // before the cue was shown, so it is taken again now.
    if (m_trackerNeedsUpdate && m_tracker) {
        if (m_fgTracking || m_bgTracking)
            m_tracker->m_rect = PictureRect();
        if (m_tracker->m_nStyle == CRectTracker::dottedLine)
            m_tracker->m_nStyle = kOutsideStyle;
        m_trackerNeedsUpdate = false;
    }
    UpdateTrackerLayer();
}

void CPreviewEditWnd::Clear()
{
    // The edit ends without saving, so text typed since the last commit is dropped. Call
    // CommitEdit first where it must be kept.
    EndEdit(false);
    CVideoPreviewWnd::Clear();
}

// Chooses the editing mode from the cue and the flag bits. Bit 1 is needed for text editing and
// for foreground tracking, and bit 8 rules out both; bit 2 allows background tracking unless bit 4
// is set. Text is tried first, then background, then foreground: flags of 3 give text editing if
// the page allows it, and otherwise background tracking if the background fits.
void CPreviewEditWnd::SetupEditing(const CItem* item, uint32_t flags)
{
    // Clip-siblings has no GTK counterpart; the children are never painted over anyway.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxCLIP_CHILDREN);
    auto* cue = const_cast<CMainItem*>(dynamic_cast<const CMainItem*>(item));
    if (!cue)
        return;
    m_cue = cue;
    m_bgTracking = m_fgTracking = false;
    auto* media = dynamic_cast<CMediaItem*>(cue);
    m_textCue = media;
    const bool canText = !(flags & 8) && (flags & 1) && CanEditCurrentPageInPlace(cue);
    if (canText) {
        // Text editing is already on, so the region in use is reloaded and the user is not sent
        // back to the body. The early return stands before SetBusy and SetRedraw, which keeps each
        // of those calls paired with its undoing below.
        if (m_textEditing) {
            if (m_region == EditRegionNone || !m_editor)
                return;
            m_editor->SetBusy(true);
            m_editorWnd->SetRedraw(false);
            LoadRegion(m_region);
            PositionEditor(m_region);
            if (m_region == EditRegionBody) {
                m_lineCount = m_editor->GetLineCount();
                m_textHeight = m_editor->GetTextHeight();
            }
            // A negative start means there is no selection to restore.
            if (m_savedStart >= 0)
                SetEditorSel(m_savedStart, m_savedEnd);
            m_editorWnd->SetRedraw(true);
            m_editor->SetBusy(false);
            return;
        }
        if (!m_editor) {
            CreateEditor();
        } else if (flags & 4) {
            // The colour holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red
            // 0, green 128, blue 255.
            const uint32_t colour = uint32_t(media->GetCurrentBackgroundData().BackgroundColor);
            m_editorWnd->SetBackgroundFill(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        } else {
            m_editorWnd->SetBackgroundFill(std::nullopt);
        }
        if (!m_editor)
            return;
        // Set before SelectRegion, whose Recompose passes the region on and whose tracker layer
        // shows just while this flag is true. If the editor could not be created, the return above
        // leaves it false.
        m_textEditing = true;
        // A library cue whose slide shows the header has its header tags in the shared
        // control, with the texts the cue gives them.
        if (auto* db = dynamic_cast<CDBItem*>(media); db && db->IsPartShownOnPage(std::max(db->CurrentPage, 0), TextPartHeader))
            if (const CTextTagArray* header = db->GetPart(TextPartHeader))
                header->InsertIntoTextControl(GetSharedTextControl(), *db, TextPartHeader);
        // No commit is wanted here, since the control does not yet hold text of this cue.
        SelectRegion(EditRegionBody, false);
        if (m_savedStart >= 0)
            SetEditorSel(m_savedStart, m_savedEnd);
        Refresh(false);
        if (m_editable)
            FocusEditor();
        return;
    }
    // Reached when the page's text can't be edited in place. Background is tested before
    // foreground, so at most one of the two flags gets set.
    if (media && (flags & 2) && !(flags & 4) && CMediaItem::ItemFitsPreviewKind(*media, true)) {
        m_bgTracking = true;
    } else if (media && (flags & 1) && !(flags & 8)) {
        const int type = media->GetCueType();
        if ((type == CueTypeVideo || type == CueTypeImage || type == CueTypeAnimation || media->IsPresentation()) &&
            CMediaItem::ItemFitsPreviewKind(*media, false) && type != CueTypeKey)
            m_fgTracking = true;
    }
    // The tracked layer must be a source of its own.
    auto ownSource = [](const CMediaData& data) { return data.SourceType >= kSourceFile && data.SourceType <= kSourceObsolete; };
    if (m_fgTracking && !ownSource(media->GetVerseForeground(media->CurrentPage)))
        m_fgTracking = false;
    if (m_bgTracking && !ownSource(media->GetCurrentBackgroundData()))
        m_bgTracking = false;
    if (!m_fgTracking && !m_bgTracking)
        m_tracker.reset();
    if (m_editor) {
        DestroyEditor();
        // SelectRegion returns at once when asked for the region it already has. Without this
        // reset, the next text edit would find the body selected and leave its new control empty.
        m_region = EditRegionNone;
        SetWindowStyleFlag(GetWindowStyleFlag() | wxCLIP_CHILDREN);
    }
    if (m_fgTracking || m_bgTracking) {
        CMediaData* data = TrackedData();
        m_trackedLayout = data ? &data->Layout : nullptr;
        const MonitorRect rect = PictureRect();
        if (!m_tracker) {
            MakeTracker(rect, kOutsideStyle);
            m_trackerNeedsUpdate = true;
        } else {
            m_tracker->m_rect = rect;
            if (m_tracker->m_nStyle & CRectTracker::dottedLine)
                m_tracker->m_nStyle = kOutsideStyle;
        }
        RefreshRect(ToWx(m_tracker->GetTrueRect()), true);
    }
    m_textEditing = false;
}

void CPreviewEditWnd::CreateEditor()
{
    // The rich-text control itself lies over the region: it lays the text out and breaks
    // it exactly as the output does. Its keys and menus are this window's (accelerator
    // table 514 and the command table), so it is not made interactive.
    auto* control = new CTextControl;
    // Until its window exists the control belongs to this function, which deletes it on failure.
    // Once created, the window owns the control and m_editor is a borrowed pointer.
    if (!control->Create(this, GetPictureRect(), false, m_editable, kEditorId)) {
        delete control;
        return;
    }
    control->SetEditMode(m_editable ? TextEditModeEditable : TextEditModeReadOnly);
    m_editor = control;
    m_editorWnd = static_cast<CTextControlWindow*>(control->GetWindow());
    // Paints the composed picture behind the text so that the control looks transparent. With the
    // picture at x 100 and the editor at x 130 the source is placed at -30, which brings picture
    // column 30 to the editor's left edge. The lock is held until cairo has finished reading the
    // surface.
    m_editorWnd->SetBackgroundPainter([this](cairo_t* cr, const wxRect& at) {
        std::lock_guard guard(GetPictureLock());
        if (cairo_surface_t* surface = GetPictureSurface().GetCairoSurface()) {
            const wxRect picture = GetPictureRect();
            cairo_set_source_surface(cr, surface, picture.x - at.x, picture.y - at.y);
            cairo_paint(cr);
        }
    });
    // Page Up and Down, and the arrows past the first or last line, step the cue's slides:
    // queued to this window, whose host reloads the preview (and the editor with it).
    control->SetPageRequestSink([this](bool next) {
        // wxQueueEvent takes ownership of the event, so it must come from new. The handler runs
        // after the control's own key handling has returned, which matters because changing slides
        // may reload or destroy the editor.
        auto* event = new wxCommandEvent(next ? EVT_SELECT_NEXT_PAGE : EVT_SELECT_PREVIOUS_PAGE, GetId());
        event->SetEventObject(this);
        wxQueueEvent(GetEventHandler(), event);
    });
    // The accelerators and commands of the control go to this window's command table.
    control->SetCommandSink([this](int command) {
        auto* event = new wxCommandEvent(wxEVT_MENU, command);
        event->SetEventObject(this);
        wxQueueEvent(GetEventHandler(), event);
    });
    // Destroy events also climb up from child windows, hence the check of the sender. The second
    // test keeps an old window's late event from clearing the pointers of a newer editor;
    // DestroyEditor has already cleared them for the windows it removes.
    m_editorWnd->Bind(wxEVT_DESTROY, [this, window = m_editorWnd](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window && m_editorWnd == window) {
            m_editorWnd = nullptr;
            m_editor = nullptr;
        }
        event.Skip();
    });
}

void CPreviewEditWnd::DestroyEditor()
{
    if (!m_editor)
        return;
    m_editor->SetBusy(true);
    CTextControlWindow* window = m_editorWnd;
    // Both pointers are cleared before the window is destroyed, so a handler that runs meanwhile
    // finds no editor instead of a dying one.
    m_editor = nullptr;
    m_editorWnd = nullptr;
    // The window deletes the control.
    window->Destroy();
}

CharRange CPreviewEditWnd::EditorSel() const
{
    CharRange range;
    if (m_editor)
        m_editor->GetSel(range);
    return range;
}

void CPreviewEditWnd::SetEditorSel(long start, long end)
{
    if (!m_editor)
        return;
    m_editor->SetSel(start, end);
    m_editorWnd->UpdateView();
}

void CPreviewEditWnd::InsertEditorText(const wxString& text)
{
    if (!m_editor || !m_editor->IsEditable())
        return;
    std::u32string typed;
    for (wxUniChar c : text)
        typed.push_back(char32_t(c.GetValue()));
    m_editor->TypeText(typed);
    m_editorWnd->UpdateView();
}

// Puts a region's text into the editor and records the vertical offset that loading it reports.
// The region number doubles as the part number. Each load wipes the previous text, so the wanted
// region must be loaded last.
void CPreviewEditWnd::LoadRegion(int region)
{
    CTextItem* cue = TextCue();
    if (!cue || !m_editor)
        return;
    CTextControl& control = *m_editor;
    auto load = [&](int part) {
        control.SetPageToScreenAspect(PageMargins{});
        control.DeleteText(0, -1);
        return cue->LoadPageIntoControl(control, part, false, 0);
    };
    // A database cue measures the parts above the edited one first.
    if (cue->IsDBItem() && region == EditRegionBody) {
        load(TextPartHeader);
        load(TextPartFooter);
    } else if (cue->IsDBItem() && region == EditRegionFooter) {
        load(TextPartHeader);
    }
    m_verticalOffset = load(region);
}

// Lays the control, its zoom and the tracker over a region. With an editor present there must also
// be a text cue. It reads m_verticalOffset, so LoadRegion or OnBodyChanged has to set that first.
void CPreviewEditWnd::PositionEditor(int region)
{
    if (!m_editor)
        return;
    const EditScale scale = Scale();
    MonitorRect r = RegionRect(region);
    const int zoom = GetEditorZoom(*TextCue(), r.Width(), scale.dpiX);
    MonitorRect editorRect = r;
    // The offset pushes just the top edge down, and never past the bottom. For a region from 100
    // to 400, an offset of 50 pixels gives an editor from 150 to 400, and one of 350 gives an
    // editor of no height. The tracker still frames the whole region.
    if (region == EditRegionBody && m_verticalOffset > 0)
        editorRect.top = std::min(editorRect.bottom, editorRect.top + scale.ToPixelsY(m_verticalOffset));
    const wxRect place = ToWx(editorRect);
    m_editorWnd->SetSize(place);
    m_editorWnd->SetZoom(zoom);
    const wxRect picture = GetPictureRect();
    // The second argument is where the picture lies as seen from the editor, so it is normally
    // negative: picture at x 20 and editor at x 60 give -40.
    m_editorWnd->SetPageView(picture.width, wxPoint(picture.x - place.x, picture.y - place.y), false);
    if (!m_tracker) {
        MakeTracker(r, kOutsideStyle);
    } else {
        m_tracker->m_rect = r;
        m_tracker->m_nStyle = region == EditRegionBody ? kOutsideStyle : unsigned(CRectTracker::solidLine);
    }
    m_trackingEnabled = true;
    // Holds the full region, not the shortened editor. OnLeftDown uses it to tell a click on the
    // text from a grab of the frame, and ApplyTrackerMove to notice that nothing moved.
    m_editorRect = ToWx(r);
    UpdateTrackerLayer();
    RefreshRect(m_editorRect, true);
    m_editorWnd->Refresh(false);
}

void CPreviewEditWnd::Recompose()
{
    if (!m_cue)
        return;
    // Calls the base method directly; going through EditItem would run SetupEditing and reload the
    // editor in the middle of an edit.
    CVideoPreviewWnd::ShowItem(m_cue, m_source, m_lastFlags, 0, 0, m_textEditing ? m_region : EditRegionNone, 0);
    UpdateTrackerLayer();
    if (m_editorWnd)
        m_editorWnd->Refresh(false);
}

void CPreviewEditWnd::ReloadEditor(long caret)
{
    if (m_editor && m_region != EditRegionNone) {
        LoadRegion(m_region);
        PositionEditor(m_region);
        SetEditorSel(caret, caret);
        // These two values are what OnBodyChanged compares the next change with, so they must be
        // read again whenever the text has been reloaded.
        m_lineCount = m_editor->GetLineCount();
        m_textHeight = m_editor->GetTextHeight();
    }
    Recompose();
}

void CPreviewEditWnd::SelectRegion(int region, bool commit)
{
    if (region == m_region || !m_editor)
        return;
    // CommitEdit stores the text under m_region, so it has to run before the region changes;
    // afterwards the old text would be saved as the new region's.
    if (m_region != EditRegionNone && commit)
        CommitEdit();
    Freeze();
    m_region = region;
    m_editor->SetBusy(true);
    LoadRegion(region);
    PositionEditor(region);
    if (region == EditRegionBody) {
        m_lineCount = m_editor->GetLineCount();
        m_textHeight = m_editor->GetTextHeight();
    }
    m_editor->SetBusy(false);
    Thaw();
    // A negative page number is treated as the first slide elsewhere too; here it is made so in
    // the cue itself.
    if (m_cue && m_cue->CurrentPage < 0)
        m_cue->CurrentPage = 0;
    Recompose();
    Refresh(false);
    NotifyWindow(false);
}

void CPreviewEditWnd::CommitEdit()
{
    // Does nothing unless text was changed, so callers may commit freely. A caller that needs a
    // save without typing has to set m_modified first, as the delete at the end of a slide does.
    if (!m_textEditing || !m_modified || !m_editor || !CanEditCurrentPageInPlace(m_cue))
        return;
    CTextItem* cue = TextCue();
    const CharRange sel = EditorSel();
    // kPageSplitMark in m_savedStart is a pending request to split the slide, not a position.
    // Overwriting it with the selection would lose the request before OnBodyChanged reads it.
    if (m_savedStart != kPageSplitMark) {
        m_savedStart = sel.cpMin;
        m_savedEnd = sel.cpMax;
    }
    cue->SavePageFromControl(*m_editor, m_region);
    if (m_region == EditRegionBody && !IsTitleSlide()) {
        cue->FreeThumbnails();
        cue->SetCurrentPage(std::max(cue->CurrentPage, 0));
        cue->RefreshPages();
    }
    m_modified = false;
}

void CPreviewEditWnd::EndEdit(bool save)
{
    CVideoPreviewWnd::EndEdit(save);
    m_bgTracking = false;
    m_trackingEnabled = false;
    // The commit needs the cue, the region and the editor, so all of them are cleared after it.
    // The saved selection goes to 0 and not to a negative value, so the next text edit begins with
    // the caret at the start.
    if (m_textEditing) {
        if (save)
            CommitEdit();
        m_savedStart = m_savedEnd = 0;
        m_region = EditRegionNone;
        DestroyEditor();
        m_textEditing = false;
    }
    m_fgTracking = false;
    m_tracker.reset();
    UpdateTrackerLayer();
    m_cue = nullptr;
    m_textCue = nullptr;
    m_modified = false;
}

void CPreviewEditWnd::Repaint()
{
    const bool wasEditing = m_textEditing;
    // EndEdit clears m_cue, so the pointer is kept here for setting the edit up again. The text is
    // saved, but a text edit resumes in the body with the caret at the start, since region and
    // selection were reset.
    CMainItem* cue = m_cue;
    if (wasEditing && cue)
        EndEdit(true);
    CVideoPreviewWnd::Repaint();
    if (wasEditing && cue)
        SetupEditing(cue, m_lastFlags);
    UpdateTrackerLayer();
}

void CPreviewEditWnd::EnableTracker(bool enable)
{
    m_trackingEnabled = enable;
}

void CPreviewEditWnd::FocusEditor()
{
    if (m_editorWnd && m_editable)
        m_editorWnd->SetFocus();
}

CTextControl* CPreviewEditWnd::GetEditControl()
{
    return m_editor;
}

bool CPreviewEditWnd::IsFontSizeAllowed(int points)
{
    return PreviewFontSizeAllowed(points, m_tracker != nullptr, m_tracker ? m_tracker->m_rect.Height() : 0);
}

// ---------------------------------------------------------------- tracker moves

void CPreviewEditWnd::ApplyTrackerMove(const MonitorRect& before, const MonitorRect& after)
{
    if (!m_tracker)
        return;
    const MonitorRect picture = ToMonitor(GetPictureRect());
    MonitorRect r = after;
    if (m_trackingEnabled && !m_fgTracking && !m_bgTracking)
        r = KeepInsidePicture(r, picture, kRegionTrackerInset);
    m_tracker->m_rect = r;
    UpdateTrackerLayer();
    // The frame ended where it already was, so there is nothing to lay out again and the parent is
    // not told.
    if (r == ToMonitor(m_editorRect))
        return;
    const bool outside = IsOutsidePicture(r, picture);
    bool backgroundOnly = false;
    if (m_textCue && (!m_fgTracking || m_cue->IsTextItem()) && outside) {
        // A rectangle outside the picture is accepted for a background while m_trackingEnabled is
        // off. The other cases that get here are refused: the tracker returns to its old place and
        // the cue stays untouched.
        if (m_bgTracking && !m_trackingEnabled) {
            backgroundOnly = true;
        } else {
            m_tracker->m_rect = before;
            UpdateTrackerLayer();
            return;
        }
    }
    if (m_trackingEnabled && !backgroundOnly) {
        if (m_fgTracking)
            ApplyPictureRect(r);
        // Without an editor this returns at once, so while a foreground picture is tracked just
        // the picture layout changes.
        ApplyRegionRect(m_region, r);
        FocusEditor();
    } else if (m_bgTracking) {
        ApplyPictureRect(r);
    }
    SendToParent(kMsgTrackerMoved, 0, 0);
}

// Turns the dragged body frame into text margins, breaks the text into slides again and returns to
// the slide the user was on.
void CPreviewEditWnd::ApplyRegionRect(int /*region*/, const MonitorRect& rect)
{
    CTextItem* cue = TextCue();
    if (!m_editor || !cue)
        return;
    const int H = LayoutHeight();
    const TextMargins m = MarginsFromBodyRect(*cue, rect, H, Scale());
    CMediaItem::SetTextFormatMargins(cue->TextData, m.left, m.top, m.right, m.bottom);
    PositionEditor(EditRegionBody);
    // Commits before repagination, so that text still only in the control is cut with the rest.
    CommitEdit();
    cue->Foreground.LayoutType2 = 3;
    const int count = cue->GetPageCount();
    const int current = std::max(cue->CurrentPage, 0);
    // Slide indexes shift when the text is cut again, so the current slide is remembered by type,
    // number and place within its run. With slides numbered 1, 1, 2, 2, 2 of one type and index 4
    // current, the position is 2.
    uint8_t type = 0;
    int32_t number = 0;
    int position = 0;
    if (current < cue->Slides.GetSize()) {
        type = cue->Slides[current].SlideType;
        number = cue->Slides[current].Number;
        for (int i = current - 1; i >= 0 && cue->Slides[i].SlideType == type && cue->Slides[i].Number == number; --i)
            ++position;
    }
    if (m_region == EditRegionBody)
        cue->Repaginate(0, cue->IsDBItem() ? static_cast<CDBItem*>(cue)->SplitMode : SplitAllow);
    if (cue->GetPageCount() != count) {
        for (int i = 0; i < cue->Slides.GetSize(); ++i) {
            if (cue->Slides[i].SlideType != type || cue->Slides[i].Number != number)
                continue;
            // Index i is the first slide of the remembered verse. If the slides are now numbered
            // 1, 2, 2 and the position was 2, i is 1 and 1 + 2 = 3 lies past the end, so the first
            // slide of the verse is shown instead.
            const int at = i + position;
            const bool inside = at < cue->Slides.GetSize() && cue->Slides[at].SlideType == type &&
                                cue->Slides[at].Number == number;
            cue->SetCurrentPage(inside ? at : i);
            break;
        }
        SendToParent(kMsgItemChanged, kChangedPages);
    } else {
        SendToParent(kMsgItemChanged, kChangedLayout);
    }
    // The editor shows the slide as the new margins cut it.
    if (m_editor) {
        LoadRegion(m_region);
        PositionEditor(m_region);
        m_lineCount = m_editor->GetLineCount();
        m_textHeight = m_editor->GetTextHeight();
    }
    Recompose();
}

void CPreviewEditWnd::ApplyPictureRect(const MonitorRect& rect)
{
    auto* media = dynamic_cast<CMediaItem*>(m_cue);
    CMediaData* data = TrackedData();
    if (!media || !data)
        return;
    media->SetDefaultLayoutType(m_bgTracking);
    int w = 0, h = 0;
    GetMediaSize(w, h);
    // The rectangle goes from window pixels back to layout units before it is stored, the reverse
    // of PictureRect.
    PictureLayoutFromRect(data->Layout, Scale().ToLayout(rect), LayoutHeight(), w, h);
    // Remembered so that a later drag ending on this same rectangle is ignored by
    // ApplyTrackerMove.
    m_editorRect = ToWx(rect);
    RefreshRect(m_editorRect, true);
    PostToParent(kMsgItemChanged, kChangedLayout);
}

// ---------------------------------------------------------------- mouse

void CPreviewEditWnd::OnLeftDown(wxMouseEvent& event)
{
    if (!TrackingActive()) {
        SendToParent(kMsgPreviewClicked, 0, 0);
        event.Skip();
        return;
    }
    const wxPoint p = event.GetPosition();
    const int hit = m_tracker ? m_tracker->HitTest(p.x, p.y) : CRectTracker::hitNothing;
    // Only the border and handles move a text region; inside, the click goes to the text.
    if (hit == CRectTracker::hitNothing || (hit == CRectTracker::hitMiddle && m_textEditing &&
                                            m_editorRect.Contains(p))) {
        event.Skip();
        return;
    }
    // A hit of 0 or more marks a running drag for OnMotion, OnLeftUp and the capture handler.
    m_drag.hit = hit;
    m_dragStart = p;
    m_drag.cancelled = false;
    // Escape during the drag must reach this window.
    if (wxWindow* focus = FindFocus(); !focus || (focus != this && !IsDescendant(focus)))
        SetFocus();
    m_dragRect = m_tracker->m_rect;
    // With the mouse captured, the moves and the release reach this window even when the pointer
    // has left it.
    if (!HasCapture())
        CaptureMouse();
}

void CPreviewEditWnd::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint p = event.GetPosition();
    if (m_drag.hit >= 0 && m_tracker) {
        // The offset is always taken from the rectangle at the start of the drag, not from the
        // last step, so rounding or limits can't add up. From a start at 100, 80 a pointer at 110,
        // 75 gives an offset of 10, -5.
        m_tracker->m_rect = CRectTracker::MoveHandle(m_dragRect, m_drag.hit, p.x - m_dragStart.x, p.y - m_dragStart.y);
        UpdateTrackerLayer();
        return;
    }
    if (TrackingActive() && m_tracker)
        SetCursor(TrackerCursor(m_tracker->HitTest(p.x, p.y)));
}

void CPreviewEditWnd::OnCharHook(wxKeyEvent& event)
{
    if (m_drag.CancelOnEscape(event, this, m_tracker.get(), m_dragRect))
        UpdateTrackerLayer();
}

void CPreviewEditWnd::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // This release ends a drag that Escape has already cancelled. Returning here keeps it from
    // being taken for a click that changes the region.
    if (m_drag.cancelled) {
        m_drag.cancelled = false;
        return;
    }
    if (m_drag.hit >= 0) {
        if (HasCapture())
            ReleaseMouse();
        m_drag.hit = -1;
        // Escape held at the release cancels the move.
        if (wxGetKeyState(WXK_ESCAPE)) {
            m_tracker->m_rect = m_dragRect;
            UpdateTrackerLayer();
            return;
        }
        // The new rectangle is set aside and the tracker put back, so ApplyTrackerMove starts from
        // the old state. A press and release without movement changes nothing and does not count
        // as a click on a region either.
        const MonitorRect after = m_tracker ? m_tracker->m_rect : MonitorRect{};
        if (m_tracker)
            m_tracker->m_rect = m_dragRect;
        if (after != m_dragRect)
            ApplyTrackerMove(m_dragRect, after);
        return;
    }
    ClickAt(event.GetPosition());
}

void CPreviewEditWnd::ClickAt(const wxPoint& point)
{
    if (!m_textEditing)
        return;
    m_savedStart = m_savedEnd = 0;
    const CTextItem* cue = TextCue();
    // Other cues and title slides stay with the region they have. For the rest, just the height of
    // the click decides between the regions.
    if (!cue || !cue->IsDBItem() || IsTitleSlide())
        return;
    SelectRegion(RegionAtPoint(*cue, point.y, LayoutHeight(), Scale()), true);
}

// ---------------------------------------------------------------- text notices

void CPreviewEditWnd::OnTextNotice(int code, intptr_t lParam)
{
    CTextItem* cue = TextCue();
    switch (code) {
    case kNoticeFocus: case kNoticeSelection: case kNoticeTyping:
        NotifyWindow(true);
        return;
    case kNoticeClick:
        if (cue && cue->IsDBItem() && !IsTitleSlide() && m_editor && lParam) {
            // The point is relative to the editor, so the editor's position is added. With the
            // editor at y 100, a click at 250 is 350 in this window, and if the body ends at 340
            // the footer is selected.
            const wxPoint point = *reinterpret_cast<const wxPoint*>(lParam) + m_editorWnd->GetPosition();
            if (point.y >= RegionRect(EditRegionBody).bottom && cue->IsPartShownOnPage(std::max(cue->CurrentPage, 0), 1))
                SelectRegion(EditRegionFooter, true);
        }
        NotifyWindow(true);
        return;
    default: break;
    }
    if (!cue || !m_editor)
        return;
    if (code == kNoticeTextChanged) {
        // The parent hears of the first change after a commit; further typing is silent until
        // m_modified is cleared again.
        if (!m_modified) {
            m_modified = true;
            SendToParent(kMsgItemChanged, kChangedText);
        }
        if (m_region == EditRegionHeader || m_region == EditRegionFooter) {
            CTextControl& control = *m_editor;
            const CTextTagArray* part = static_cast<CDBItem*>(cue)->GetPart(m_region);
            // The header and footer take their height from the body's room. While the height stays
            // the same no slide can break differently, so the text waits for a later commit.
            // Emptied text goes on to the repagination below.
            if (control.GetTextLength() > 0 && part && control.GetTextHeight() == part->Height)
                return;
            const CharRange sel = EditorSel();
            m_savedStart = sel.cpMin;
            m_savedEnd = sel.cpMax;
            CommitEdit();
            cue->Repaginate(0, cue->IsDBItem() ? static_cast<CDBItem*>(cue)->SplitMode : SplitAllow);
            PostToParent(kMsgItemChanged, kChangedRepaginatedTyping);
            Recompose();
            return;
        }
        if (m_region == EditRegionBody)
            OnBodyChanged();
        return;
    }
    if (m_region != EditRegionBody)
        return;
    if (code == kNoticeBackspaceAtStart) {
        const int c = cue->CurrentPage;
        // The first slide has nothing before it to join, and in a database cue a slide that starts
        // a stanza is not merged with the one before.
        if (c <= 0 || c >= cue->Slides.GetSize() || (cue->IsDBItem() && cue->Slides[c].StartsStanza()))
            return;
        // The join works on the cue's stored slides, so the control's text must be saved into them
        // first.
        CommitEdit();
        const SlideChange change = JoinWithPreviousSlide(*cue);
        if (!change.done)
            return;
        m_modified = false;
        PostToParent(kMsgItemChanged, kChangedRepaginatedTyping);
        m_savedStart = m_savedEnd = change.caret;
    } else if (code == kNoticeDeleteAtEnd) {
        const int c = std::max(cue->CurrentPage, 0);
        // With no break symbol after this slide there is nothing to lower.
        if (c >= cue->Slides.GetSize() || cue->Slides[c].NextSymbol == 0)
            return;
        // The length is read before the slides change: it is the point where the following text
        // will join, and the caret is put back there.
        const long end = m_editor->GetTextLength();
        // Forces the commit even when nothing was typed, since CommitEdit skips unmodified text.
        m_modified = true;
        CommitEdit();
        LowerSlideBreak(*cue);
        m_modified = false;
        PostToParent(kMsgItemChanged, kChangedRepaginatedTyping);
        m_savedStart = m_savedEnd = end;
    } else {
        return;
    }
    ReloadEditor(m_savedStart);
}

// Called after each change in the body text. A title slide that overflows is cut to its first
// page, text that still fits just moves the editor, and the rest is paginated again with the caret
// following its text. Needs an editor and a text cue.
void CPreviewEditWnd::OnBodyChanged()
{
    CTextItem* cue = TextCue();
    CTextControl& control = *m_editor;
    const int pages = control.GetPageCount();
    if (IsTitleSlide() && pages >= 2) {
        // Only the first page of a title slide's text is kept: it is the cue's title text.
        m_editorWnd->SetRedraw(false);
        const CharRange saved = EditorSel();
        CharRange range;
        std::pair<long, long> frameEnd{0, 0};
        // Selecting by page is done in page view, so the mode is switched and put back. The
        // selection is replaced on the way, which is why it is saved above and restored below.
        control.SetViewMode(ViewModePage);
        control.SelectPage(range, frameEnd, 1);
        static_cast<CDBItem*>(cue)->TitleScreen.RTFText = control.GetText(FileTypeRtf, true);
        control.SetViewMode(ViewModeEdit);
        control.SetSel(saved.cpMin, saved.cpMax);
        m_editorWnd->SetRedraw(true);
        m_modified = false;
        PostToParent(kMsgItemChanged, kChangedLayout);
        return;
    }
    const int lines = control.GetLineCount();
    const int height = control.GetTextHeight();
    const int current = std::max(cue->CurrentPage, 0);
    if (current >= cue->Slides.GetSize())
        return;
    const CVerse& slide = cue->Slides[current];
    // True when the text runs on into the next slide without a forced page break. In a database
    // cue the next slide must also continue the stanza: a Sub of 2 does, while a Sub of 1 begins a
    // new one.
    bool flowsOn = current < cue->Slides.GetSize() - 1 && slide.NextSymbol != kPageBreakChar;
    if (flowsOn && cue->IsDBItem()) {
        const CVerse& next = cue->Slides[current + 1];
        flowsOn = !next.IsTitleOrBlank() && next.Sub > 1;
    }
    const bool unchanged = lines == m_lineCount && height == m_textHeight;
    // A slide that flows on is paginated again even if it still fits on one page, because a change
    // in its lines or height can move text to or from the next slide.
    if (pages <= 1 && (!flowsOn || unchanged)) {
        if (unchanged)
            return;
        if (m_lineCount == 1 && lines == 2)
            SendToParent(kMsgTitleLineAdded, 0, 0);
        if (cue->TextData.AlignmentVert == 1 || cue->TextData.AlignmentVert == 2) {
            // Works out the room left over by the text. With a layout height of 1080, indents of
            // 50 and 50, a header of 100, a footer of 80 and text of 400, 400 are free: alignment
            // 2 puts 200 above the text, alignment 1 all 400.
            int free = LayoutHeight() - cue->TextData.TopIndent - cue->TextData.BottomIndent;
            if (cue->IsDBItem()) {
                const auto* db = static_cast<const CDBItem*>(cue);
                if (cue->IsPartShownOnPage(current, TextPartHeader))
                    free -= db->Header.Height;
                if (cue->IsPartShownOnPage(current, TextPartFooter))
                    free -= db->Footer.Height;
            }
            free -= height;
            m_verticalOffset = cue->TextData.AlignmentVert == 2 ? free / 2 : free;
            // The editor's page keeps the text where the output puts it.
            PageMargins margins = control.GetPageMargins();
            const int top = GetRegionLayoutRect(*cue, EditRegionBody, LayoutHeight()).top + std::max(0, m_verticalOffset);
            // The bottom margin gives up what the top gains, so their sum stays the same. If the
            // top goes from 100 to 160, a bottom of 200 becomes 140. The old top must be read
            // before it is overwritten.
            margins.bottom -= top - margins.top;
            margins.top = top;
            control.SetPageMargins(margins);
        }
        PositionEditor(EditRegionBody);
        Refresh(true);
        m_lineCount = lines;
        m_textHeight = height;
        return;
    }
    // The text flows onto further slides.
    wxBusyCursor wait;
    m_editorWnd->SetRedraw(false);
    // Read now, because CommitEdit is not used on this path and m_savedStart is overwritten with
    // the caret at the end.
    const bool split = m_savedStart == kPageSplitMark;
    long caret = EditorSel().cpMax;
    if (pages == 2 && m_lineCount == 1 && lines == 2)
        SendToParent(kMsgTitleLineAdded, 0, 0);
    if (cue->IsDBItem()) {
        // The split mode is passed to PaginateStanza below, so it has to be relaxed before that
        // call for a verse to spread over more than one page.
        auto* db = static_cast<CDBItem*>(cue);
        if (db->SplitMode == SplitOneVersePerPage && (pages >= 2 || split))
            db->SplitMode = SplitAllow;
    }
    // Taken before the text is saved and cut, since slide refers to an entry of the list that
    // pagination may rewrite.
    const bool wasStanzaStart = StartsStanzaForSplit(slide);
    cue->SavePageFromControl(control, EditRegionBody);
    int index = current;
    cue->PaginateStanza(index, 0, cue->IsDBItem() ? static_cast<CDBItem*>(cue)->SplitMode : SplitAllow);
    cue->FreeThumbnails();
    // The new cut may leave fewer slides than before, so the index is limited to the last one.
    cue->SetCurrentPage(std::min(current, cue->Slides.GetSize() - 1));
    cue->RefreshPages();
    if (split) {
        caret = 0;
        if (cue->GetPageCount() > 0) {
            cue->NextPage();
            // A slide that began a stanza in a database cue is left by two steps instead of one.
            if (wasStanzaStart && cue->IsDBItem())
                cue->NextPage();
        }
    } else if (pages >= 2 && current + 1 < cue->Slides.GetSize()) {
        // The shared control loads what stayed on the current slide to measure its length. A caret
        // beyond that length belongs to text that has moved to the next slide.
        CTextControl& hidden = GetSharedTextControl();
        hidden.LoadText(cue->Slides[current].Text, FileTypeRtf, false);
        long first = hidden.GetTextLength();
        if (cue->Slides[current].LastBreak == 0 && hidden.GetText(FileTypeWideText, false).EndsWith("\n"))
            --first;
        if (caret > first) {
            // The moved text begins after the break the cut left between the slides.
            const long begins = first + (cue->Slides[current].NextSymbol != 0 ? 1 : 0) +
                                (cue->Slides[current + 1].FirstBlank ? 1 : 0);
            cue->NextPage();
            caret = std::max(0L, caret - begins);
        }
    }
    m_modified = false;
    // Kept in the fields as well, so that a later SetupEditing for this cue puts the caret back in
    // the same place.
    m_savedStart = m_savedEnd = caret;
    PostToParent(kMsgItemChanged, kChangedRepaginatedTyping);
    m_editorWnd->SetRedraw(true);
    ReloadEditor(caret);
}
