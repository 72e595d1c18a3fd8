/*
 * Shows the cue under edit in a panel, with text or picture tools above the picture and a row of
 * page and transport controls below it. SetRecord hands the context's copy to the player and the
 * text tools; ShowRecord then picks the mode and layer for the box's current page and refreshes
 * controls and times. The picture bar and the page buttons change that same copy, and the box
 * learns of it through NotifyBox. While media plays, a timer keeps the slider and time fields up
 * to date. Create has to come first, as it makes the controls the other methods use.
 */
#include "cueeditor/box/gui/PropertiesPreview.h"

#include "base/GlobalHelpers.h"
#include "controls/ControlRules.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/TimeCtrl.h"
#include "cueeditor/bars/gui/PaneTextTools.h"
#include "cueeditor/bars/gui/TextOperationDialog.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/gui/CueEditorPreview.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "frame/gui/SelectEngine.h"
#include "firing/SelectEngineRules.h"
#include "model/StageTextData.h"
#include "model/TextItem.h"
#include "output/MotionManager.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"
#include "dialogs/output/PictureToolbarCPB.h"
#include "output/gui/PreviewEditWnd.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/slider.h>
#include <wx/utils.h>

namespace {

constexpr unsigned kCannotOpenAddress = 798;
constexpr unsigned kPreviewLabel = 1119;

// Before and after a page change, a title taken from the text.
constexpr unsigned kBeforePageChange = 32;
constexpr unsigned kAfterPageChange = 34817;
constexpr unsigned kCaptionChanged = 64;
// In hexadecimal this is 0x801, the bits the object bars send when pages changed. kAfterPageChange
// is 0x8801, the same bits plus 0x8000, and kCaptionChanged is 0x40, the bit that turns 0x801 into
// 0x841.
constexpr unsigned kPictureChanged = 2049;

// The pictures of the page's toggles: the foreground, background and speaker pictures,
// crossed out for the hidden or muted state; the transport and page arrows are the
// select engine's.
wxBitmap DrawPreviewIcon(int icon, int size)
{
    if (icon >= 665 && icon <= 671)
        return DrawTransportIcon(icon, size);
    // A bitmap with alpha, cleared with a transparent brush, lets the button's own face show
    // around the drawing.
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
        // The inner block ends the device context before the bitmap is returned, since a bitmap
        // should not be used elsewhere while it is selected into one.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        const wxColour ink(40, 40, 40);
        // At size 16 these are 4, 12 and 8, so the foreground's line of text starts at (4, 7) and
        // is 8 wide and 2 high.
        const int m = size / 4, e = size - m, c = size / 2;
        dc.SetPen(wxPen(ink, 1));
        dc.SetBrush(wxBrush(ink));
        switch (icon) {
        case 652: case 959:   // foreground: a line of text in a frame
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(1, 2, size - 2, size - 4);
            dc.SetBrush(wxBrush(ink));
            dc.DrawRectangle(m, c - 1, e - m, 2);
            break;
        case 654: case 960:   // background: a filled frame
            dc.SetBrush(wxBrush(wxColour(90, 120, 170)));
            dc.DrawRectangle(1, 2, size - 2, size - 4);
            break;
        // Both mute states, 672 and 673, come here. At size 16 the outline runs (3, 6), (7, 6),
        // (11, 3), (11, 13), (7, 10), (3, 10).
        default: {            // speaker
            wxPoint p[6] = {wxPoint(m - 1, c - 2), wxPoint(c - 1, c - 2), wxPoint(e - 1, m - 1),
                            wxPoint(e - 1, e + 1), wxPoint(c - 1, c + 2), wxPoint(m - 1, c + 2)};
            dc.DrawPolygon(6, p);
        }
        }
        // Drawn last so that the stroke lies over the picture; at size 16 it is 2 pixels wide.
        if (icon == 959 || icon == 960 || icon == 673) {
            dc.SetPen(wxPen(wxColour(200, 0, 0), std::max(1, size / 8)));
            dc.DrawLine(1, 1, size - 1, size - 1);
        }
    }
    return bitmap;
}

void SetPreviewIcon(CIconButton* button, int icon)
{
    if (!button)
        return;
    const int size = ScaleByDpi(16);
    button->SetIcon(DrawPreviewIcon(icon, size), wxSize(size, size));
}

struct ButtonSpec {
    int id;
    int icon;
    unsigned tip;
    unsigned type;
};

// The buttons are created in this order, which also sets their keyboard order, while their places
// on screen come from kBottomRow. The toggles start with the pictures of the shown and audible
// states, and UpdateToggleIcons corrects them.
const ButtonSpec kIconButtons[] = {
    {kPreviewFirstPage, 665, 41844, BUTTON_TYPE_PUSH},     {kPreviewPreviousPage, 668, 41845, BUTTON_TYPE_PUSH},
    {kPreviewNextPage, 667, 41846, BUTTON_TYPE_PUSH},      {kPreviewLastPage, 666, 41847, BUTTON_TYPE_PUSH},
    {kPreviewPlay, 669, 41879, BUTTON_TYPE_PUSH},          {kPreviewPause, 670, 41881, BUTTON_TYPE_PUSH},
    {kPreviewStop, 671, 41880, BUTTON_TYPE_PUSH},          {kPreviewForegroundToggle, 652, 41905, BUTTON_TYPE_CHECKBOX},
    {kPreviewBackgroundToggle, 654, 41907, BUTTON_TYPE_CHECKBOX}, {kPreviewMute, 672, 41857, BUTTON_TYPE_CHECKBOX},
};

// The fourteen controls of the bottom row, left to right.
const int kBottomRow[] = {
    kPreviewFirstPage, kPreviewPreviousPage, kPreviewNextPage, kPreviewLastPage, kPreviewPlay, kPreviewPause,
    kPreviewStop, kPreviewSlider, kPreviewElapsed, kPreviewRemaining, kPreviewForegroundToggle,
    kPreviewBackgroundToggle, kPreviewMute, kPreviewWebButton,
};

// The bottom row is as tall as its tallest control (the desktop's slider is taller than
// the buttons).
int BottomRowHeight(wxWindow* preview)
{
    // Hidden controls count as well, so the row keeps its height, and the picture its room, when a
    // change of cue hides the slider or the time fields.
    int row = ScaleByDpi(26);
    for (int id : kBottomRow)
        if (wxWindow* control = preview->FindWindow(id))
            row = std::max(row, control->GetSize().y);
    return row;
}

// Null stands both for no cue and for a cue that is not a media item, so callers need a single
// test.
CMediaItem* MediaOf(CMainItem* cue)
{
    return cue && cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
}

} // namespace

PropertiesPreviewHooks& GetPropertiesPreviewHooks()
{
    // Made on the first call and shared from then on; the reference lets a caller set the browser
    // that OpenWebAddress reads.
    static PropertiesPreviewHooks hooks;
    return hooks;
}

CPropertiesPreview::CPropertiesPreview() = default;

CPropertiesPreview::~CPropertiesPreview()
{
    // The bar, a child window, goes after the subject it observes.
    if (m_pictureBar)
        m_pictureBar->SetSubject(nullptr);
    m_pictureSubject.Detach(&m_pictureLink);
    m_timer.Stop();
    // The tools were built on the player's text preview, so they go before the player does.
    m_textTools.reset();
    m_player.reset();
}

bool CPropertiesPreview::Create(wxWindow* box, const wxRect& rect)
{
    if (!wxPanel::Create(box, wxID_ANY, rect.GetPosition(), rect.IsEmpty() ? wxSize(ScaleByDpi(336), ScaleByDpi(450))
                                                                            : rect.GetSize()))
        return false;
    BuildControls();
    // This first layout runs without a player, so that the placeholder has its place and size when
    // the player is made from its id.
    LayOut(GetClientSize());
    m_player = std::make_unique<CCueEditorPreview>(kPreviewPlaceholder, this);
    // Switch B stands for the foreground and switch A for the background, here as in SetToggle and
    // OnButton.
    m_foreground->SetCheck(m_player->GetSwitchB() ? 1 : 0);
    m_background->SetCheck(m_player->GetSwitchA() ? 1 : 0);
    UpdateToggleIcons();
    // The palette and the operation bar format and command the text typed in place.
    m_textTools = std::make_unique<CPaneTextTools>(this, m_player->GetTextPreview(), &m_toolsItem);
    if (CTextOperationDialog* bar = m_textTools->OperationBar())
        m_player->AttachEditWindow(bar);
    m_timer.SetOwner(this, kPreviewTimerId);
    // The picture tool bar takes the palette's row: the two never show together.
    m_pictureBar = new CPictureToolbarCPB(this, [](CItem* item, int pageKind, std::vector<wxString>& entries,
                                                   int& selection) {
        // PictureSettings and OnPictureChanged ask for the same list with the same last argument,
        // so an index chosen in the bar means the same entry there.
        const ChoiceList list = PlacementList(dynamic_cast<CMainItem*>(item), pageKind, true);
        for (const ChoiceEntry& entry : list.entries)
            entries.push_back(entry.text);
        selection = list.current;
    });
    m_pictureBar->InitForm();
    // The subject carries settings both ways: UpdatePictureBar sends the cue's values to the bar,
    // and the operator's choices come back through m_pictureLink to OnPictureChanged.
    m_pictureBar->SetSubject(&m_pictureSubject);
    m_pictureSubject.Attach(&m_pictureLink);
    m_pictureBar->Move(FindWindow(kPreviewPaletteFrame)->GetPosition());
    // Stays hidden until UpdatePictureBar finds a picture medium on the current page.
    m_pictureBar->Hide();
    m_laidOut = true;

    Bind(wxEVT_BUTTON, &CPropertiesPreview::OnButton, this);
    Bind(wxEVT_UPDATE_UI, &CPropertiesPreview::OnUpdateUI, this);
    Bind(wxEVT_SLIDER, &CPropertiesPreview::OnSlider, this);
    Bind(wxEVT_TIMER, &CPropertiesPreview::OnTimer, this, kPreviewTimerId);
    Bind(wxEVT_SIZE, &CPropertiesPreview::OnSize, this);
    Bind(EVT_SELECT_PREVIOUS_PAGE, [this](wxCommandEvent&) { OnPageButton(kPreviewPreviousPage); });
    Bind(EVT_SELECT_NEXT_PAGE, [this](wxCommandEvent&) { OnPageButton(kPreviewNextPage); });
    // The edit windows' page notifications go on to the box unchanged.
    Bind(EVT_PREVIEW_ITEM_CHANGED, [this](CPreviewNotifyEvent& event) {
        NotifyBox(static_cast<unsigned>(event.GetWParam()));
    });
    Bind(EVT_PREVIEW_REFRESH, [this](CPreviewNotifyEvent&) {
        if (m_player)
            m_player->Show();
    });
    Bind(EVT_EDIT_WINDOW_MESSAGE, [this](CPreviewNotifyEvent& event) {
        // A press on the preview without a tracker goes on to the box.
        if (event.GetId() == kMsgPreviewClicked && GetParent()) {
            CPreviewNotifyEvent copy(event);
            GetParent()->GetEventHandler()->ProcessEvent(copy);
        } else {
            event.Skip();
        }
    });
    return true;
}

void CPropertiesPreview::BuildControls()
{
    // This window is never shown: it marks the rectangle that LayOut gives to the player's
    // windows.
    m_placeholder = new wxWindow(this, kPreviewPlaceholder, wxPoint(0, 0), wxSize(ScaleByDpi(320), ScaleByDpi(240)));
    m_placeholder->Hide();
    new wxWindow(this, kPreviewPaletteFrame, wxPoint(0, 0), wxSize(ScaleByDpi(300), ScaleByDpi(26)));
    new wxWindow(this, kPreviewOperationFrame, wxPoint(0, 0), wxSize(ScaleByDpi(300), ScaleByDpi(26)));
    FindWindow(kPreviewPaletteFrame)->Hide();
    FindWindow(kPreviewOperationFrame)->Hide();
    const wxSize iconSize(ScaleByDpi(24), ScaleByDpi(24));
    for (const ButtonSpec& spec : kIconButtons) {
        auto* button = new CIconButton(this, spec.id, wxString(), spec.type, wxDefaultPosition, iconSize);
        button->SetThemed(true);
        button->SetCenterContent(true);
        SetPreviewIcon(button, spec.icon);
        button->SetToolTip(LoadResString(spec.tip));
        if (spec.id == kPreviewForegroundToggle)
            m_foreground = button;
        else if (spec.id == kPreviewBackgroundToggle)
            m_background = button;
        else if (spec.id == kPreviewMute)
            m_mute = button;
    }
    // The range of 0 to 1 is a stand-by until UpdatePosition sets the medium's own marks.
    m_slider = new wxSlider(this, kPreviewSlider, 0, 0, 1, wxDefaultPosition, wxSize(ScaleByDpi(80), -1));
    m_slider->SetToolTip(LoadResString(168));
    m_elapsed = new CTimeCtrl(this, kPreviewElapsed, wxDefaultPosition, wxSize(ScaleByDpi(64), iconSize.y));
    m_elapsed->SetToolTip(LoadResString(41876));
    m_remaining = new CTimeCtrl(this, kPreviewRemaining, wxDefaultPosition, wxSize(ScaleByDpi(64), iconSize.y));
    m_remaining->SetToolTip(LoadResString(41877));
    FitTimeFields();
    m_web = new wxButton(this, kPreviewWebButton, LoadResString(kPreviewLabel), wxDefaultPosition,
                         wxSize(-1, iconSize.y));
    m_web->Hide();
    // Its command goes up to the box, which also enables it.
    m_style = new wxButton(this, kPreviewTextStyle, LoadResString(kPreviewTextStyle), wxDefaultPosition,
                           wxDefaultSize, wxBU_EXACTFIT);
    m_style->Hide();
}

void CPropertiesPreview::LayOut(const wxSize& size)
{
    const int gap = ScaleByDpi(2);
    const int row = ScaleByDpi(26);
    // The rows of the bars over the preview are as tall as the desktop draws the bars.
    int paletteRow = row, operationRow = row;
    // These bars exist only after Create has made them, hence the tests: the first layout uses the
    // plain row height.
    if (m_textTools && m_textTools->Palette())
        paletteRow = std::max(paletteRow, m_textTools->Palette()->GetBestSize().y);
    if (m_pictureBar)
        paletteRow = std::max(paletteRow, m_pictureBar->GetSize().y);
    if (m_textTools && m_textTools->OperationBar())
        operationRow = std::max(operationRow, m_textTools->OperationBar()->NaturalSize().y + gap);
    int y = 0;
    if (wxWindow* palette = FindWindow(kPreviewPaletteFrame)) {
        palette->SetSize(0, y, size.x, paletteRow);
        y += paletteRow + gap;
    }
    if (wxWindow* bar = FindWindow(kPreviewOperationFrame)) {
        // "Style..." closes the operation bar's row on the right.
        const int styleWidth = m_style ? m_style->GetBestSize().x : 0;
        // With a panel 336 wide, a button 60 wide and a gap of 2, the bar gets 274 and the button
        // starts at 276. The lower limit of 1 keeps the width positive in a very narrow panel.
        bar->SetSize(0, y, std::max(size.x - styleWidth - gap, 1), operationRow);
        if (m_style)
            m_style->SetSize(size.x - styleWidth, y, styleWidth, std::min(operationRow, m_style->GetBestSize().y));
        y += operationRow + gap;
    }
    const int bottom = size.y - BottomRowHeight(this) - gap;
    // The preview keeps the output's shape within the room left.
    int width = size.x;
    int height = width * 3 / 4;
    // Width decides first, and height takes over when there is too little room. A panel 600 wide
    // would want a height of 450; with 300 left the picture becomes 400 by 300 and starts at x
    // 100.
    if (height > bottom - y) {
        height = std::max(bottom - y, 1);
        width = height * 4 / 3;
    }
    m_placeholder->SetSize((size.x - width) / 2, y, width, height);
    if (m_player) {
        // Both windows are sized, not just the visible one, so that a change between text and
        // stage mode needs no new layout.
        for (int mode : {PreviewModeText, PreviewModeStage})
            if (wxWindow* window = m_player->Switcher().GetWindowForMode(mode))
                window->SetSize(m_placeholder->GetRect());
    }
    PlaceBottomRow(size.x, size.y);
    // The text tools follow the frames placed above, so they are laid out after them.
    if (m_textTools)
        m_textTools->Layout();
    if (m_pictureBar)
        m_pictureBar->Move(FindWindow(kPreviewPaletteFrame)->GetPosition());
}

// The second argument is the panel's height, and the row stands on that edge. UpdateControls calls
// this after showing or hiding controls, because hidden ones take no room in the row.
void CPropertiesPreview::PlaceBottomRow(int width, int bottom)
{
    // The row keeps its spacing and is centred in the width.
    const int gap = ScaleByDpi(2);
    int total = 0;
    std::vector<wxWindow*> shown;
    for (int id : kBottomRow)
        if (wxWindow* control = FindWindow(id); control && control->IsShown()) {
            shown.push_back(control);
            total += control->GetSize().x + gap;
        }
    // The total counts a gap after the last control too, which is taken off again here. Three
    // controls of 24 with gaps of 2 make 78, so in a width of 336 the row starts at 130 and leaves
    // 130 on the right.
    int x = std::max((width - total + gap) / 2, 0);
    const int row = BottomRowHeight(this);
    const int y = bottom - row;
    for (wxWindow* control : shown) {
        control->Move(x, y + (row - control->GetSize().y) / 2);
        x += control->GetSize().x + gap;
    }
}

void CPropertiesPreview::FitTimeFields()
{
    // The fields hold a whole time as the desktop's font draws it (measured again once
    // shown: the desktop's style reaches the edit only then).
    for (CTimeCtrl* field : {m_elapsed, m_remaining}) {
        wxTextCtrl* edit = field->GetEdit();
        // The edit's width within the field: before the field was first laid out it is
        // the edit's own best width, which would pass for a fit.
        field->Layout();
        const int height = field->GetSize().y;
        const int needed = edit->GetSizeFromTextSize(edit->GetTextExtent(edit->GetValue()).x).x;
        if (edit->GetSize().x >= needed)
            continue;
        // The field grows by just what the edit lacks: a field of 64 whose edit has 40 but needs
        // 58 becomes 82. Fields with enough room are skipped above, so this never makes one
        // narrower.
        field->SetSize(wxSize(field->GetSize().x + needed - edit->GetSize().x, height));
        field->Layout();
    }
}

int CPropertiesPreview::NaturalWidth() const
{
    const int gap = ScaleByDpi(2);
    int row = 0;
    // Hidden controls are included, so the width suits cues with and without transport controls;
    // the web button is left out.
    for (int id : kBottomRow)
        if (wxWindow* control = FindWindow(id); control && id != kPreviewWebButton)
            row += control->GetSize().x + gap;
    int width = row;
    if (m_pictureBar)
        width = std::max(width, m_pictureBar->GetBestSize().x);
    if (m_textTools && m_textTools->OperationBar())
        width = std::max(width, m_textTools->OperationBar()->NaturalSize().x +
                                    (m_style ? m_style->GetBestSize().x + gap : 0));
    return width;
}

void CPropertiesPreview::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Size events that arrive before Create has made the bars are passed over.
    if (m_laidOut)
        LayOut(GetClientSize());
}

void CPropertiesPreview::NotifyBox(unsigned flags)
{
    if (GetParent())
        SendCuePageNotify(GetParent(), flags);
}

// ---------------------------------------------------------------- record

void CPropertiesPreview::SetRecord(CueEditContext* record)
{
    // The timer stops before the cue changes, so no tick reports times for a playback that has
    // ended with the old cue.
    m_timer.Stop();
    // The context is borrowed: it has to stay alive until another record, or null, takes its
    // place. Null leaves the player and the tools without a cue.
    m_record = record;
    CMainItem* cue = record ? record->copy : nullptr;
    if (m_player)
        m_player->SetItem(cue, false);
    // The text tools were given the address of this pointer, so it has to hold the new cue before
    // SetItem is called on them.
    m_toolsItem = cue;
    if (m_textTools)
        m_textTools->SetItem(cue);
}

int CPropertiesPreview::LayerOfPage() const
{
    // Without a record the switch gets -1 and ends in the default, as do pages that have no layer
    // of their own.
    switch (m_record ? m_record->page : -1) {
    case PageBackground: return kLayerBackground;
    case PageForeground: return kLayerForeground;
    case PageSoundtrack: return kLayerSoundtrack;
    default: return -1;
    }
}

void CPropertiesPreview::ShowRecord()
{
    if (!m_player)
        return;
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    // The box may have put another copy into the same context, in which case the player and the
    // tools are loaded again.
    if (m_player->GetItem() != cue)
        SetRecord(m_record);
    const int page = m_record ? m_record->page : PageCue;
    m_player->SelectMode(page == PageStage ? PreviewModeStage : PreviewModeText);
    if (m_textTools)
        m_player->ConnectTextPalette(m_textTools->Palette());
    const bool usable = cue && IsPreviewPageUsable(*cue, page);
    m_player->EnableTextEditing(page == PageForeground && usable);
    // Layer 0 means that nothing can be played or taken as a thumbnail: TakeThumbnailFrame and the
    // update of the Play button both test for it.
    int layer = 0;
    if (usable) {
        switch (page) {
        case PageForeground: layer = 2; break;
        case PageBackground: layer = 1; break;
        case PageSoundtrack: layer = 3; break;
        default: break;
        }
    }
    m_player->SetLayer(layer, false);
    m_player->Show();
    // Focus comes after Show, when the text window for this page is in place.
    if (page == PageForeground && usable)
        m_player->FocusTextEditor();
    UpdateControls();
    UpdatePosition();
}

void CPropertiesPreview::UpdateControls()
{
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    CMediaItem* media = MediaOf(cue);
    const int page = m_record ? m_record->page : PageCue;
    const int layer = LayerOfPage();
    CMediaData* medium = nullptr;
    if (media) {
        // The background medium is looked up just for a cue with data; without it the medium stays
        // null and the transport controls are hidden.
        if (layer == kLayerBackground && cue->HasCueData())
            medium = &GetCurrentBGMediaData(*media);
        else if (layer == kLayerForeground)
            medium = &media->Foreground;
        else if (layer == kLayerSoundtrack)
            medium = &media->GetCurrentSoundtrackData();
    }
    const int type = cue ? cue->GetCueType() : -1;
    const bool playable = m_player && cue && medium && LayerPlaysOverTime(*medium, type, layer);
    for (int id : {kPreviewPlay, kPreviewPause, kPreviewStop, kPreviewMute, kPreviewSlider, kPreviewElapsed,
                   kPreviewRemaining})
        if (wxWindow* control = FindWindow(id))
            control->Show(playable);
    // A capture source plays live, so it has no Pause; this has to follow the loop that has just
    // shown the button.
    if (playable && medium->SourceType == kSourceCapture)
        FindWindow(kPreviewPause)->Hide();
    if (playable) {
        // Animations count in the fields' TIMECTRL_COUNT style and other media in times. The flag
        // is also cleared, because the same fields serve one cue after another.
        const bool flash = medium->GetCueTypeForLayer(type, layer) == CueTypeAnimation;
        for (CTimeCtrl* field : {m_elapsed, m_remaining})
            field->SetTimeStyle(flash ? field->GetTimeStyle() | TIMECTRL_COUNT : field->GetTimeStyle() & ~TIMECTRL_COUNT);
        FitTimeFields();
    }
    // A presentation has page buttons on each page of the box but the Cue page; a text cue, unless
    // it is a key cue, has them on the Cue page too.
    const bool pages = cue && ((page != PageCue && cue->IsPresentation()) || (cue->IsTextItem() && type != CueTypeKey));
    for (int id : {kPreviewFirstPage, kPreviewPreviousPage, kPreviewNextPage, kPreviewLastPage})
        FindWindow(id)->Show(pages);
    m_web->Show(type == CueTypeWeb && page == PageForeground && m_record && !m_record->multiple);
    const bool toggles = m_player && media && type != CueTypeSound && type != CueTypeKey;
    m_foreground->Show(toggles);
    m_background->Show(toggles);

    // The text tools where the page edits text.
    bool textTools = media && page == PageForeground && cue->IsTextItem() && type != CueTypeKey &&
                     !(type == CueTypeText && media->Foreground.SourceType != kSourceEmbeddedText);
    // On the Stage page the palette appears without the operation bar, and it is greyed unless the
    // stage data's Body is 1. On the Foreground page a text cue whose text is not embedded gets
    // neither.
    bool paletteOnly = false, paletteEnabled = textTools;
    if (!textTools && media && page == PageStage) {
        paletteOnly = true;
        paletteEnabled = media->StageData.Body == 1;
    }
    if (m_textTools) {
        if (CTextPaletteDialog* palette = m_textTools->Palette()) {
            palette->Show(textTools || paletteOnly);
            palette->Enable(paletteEnabled);
        }
        if (CTextOperationDialog* bar = m_textTools->OperationBar())
            bar->Show(textTools);
    }
    if (m_style)
        m_style->Show(textTools);
    UpdatePictureBar();
    // Comes last, since the places depend on which controls are now shown.
    PlaceBottomRow(GetClientSize().x, GetClientSize().y);
}

// ---------------------------------------------------------------- picture tool bar

CMediaData* CPropertiesPreview::GetPictureMedium(bool* enabled) const
{
    // There are three outcomes: null means no picture bar, a medium with enabled false means a
    // greyed bar, and a medium with enabled true a working one.
    if (enabled)
        *enabled = false;
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    CMediaItem* media = MediaOf(cue);
    const int page = m_record ? m_record->page : PageCue;
    if (!media)
        return nullptr;
    const int type = cue->GetCueType();
    const bool pictureCue = type == CueTypeImage || type == CueTypeVideo || type == CueTypeAnimation ||
                            type == CueTypeWeb;
    // The Background page qualifies for any media cue, the Foreground page just for image, video,
    // animation and web cues.
    if (!(page == PageForeground && pictureCue) && page != PageBackground)
        return nullptr;
    const auto pictureSource = [](int32_t source) {
        return source == kSourceFile || source == kSourceDvd || source == kSourceCapture || source == kSourceObsolete ||
               source == kSourceBookBack;
    };
    // The page's own medium; one that shows no picture of its own gives way to the cue's.
    CMediaData* medium =
        page == PageBackground ? &media->GetCurrentBackgroundData() : static_cast<CMediaData*>(&media->Foreground);
    if (!pictureSource(medium->SourceType) && type != CueTypeKey && page == PageBackground)
        medium = &media->Background;
    // Judged on the medium finally chosen, so a page without a picture still gets a working bar
    // when the cue's own background has one.
    if (enabled)
        *enabled = pictureSource(medium->SourceType) || type == CueTypeKey;
    return medium;
}

CPictureToolbarState CPropertiesPreview::PictureSettings() const
{
    CPictureToolbarState state;
    state.RotationEnabled = false;
    const CMediaData* medium = GetPictureMedium();
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    if (!medium || !cue)
        return state;
    const int page = m_record->page == PageBackground ? PageKindBackground : PageKindForeground;
    const ChoiceList list = PlacementList(cue, page, true);
    state.PictureFormatIndex = list.current;
    // The list's current index can be negative when no entry matches, and the text then stays
    // empty.
    if (list.current >= 0)
        state.PictureFormatText = list.entries[static_cast<size_t>(list.current)].text;
    state.RotateAngle = medium->RotateAngle;
    const int layer = page == PageKindBackground ? kLayerBackground : kLayerForeground;
    const int layerType = medium->GetCueTypeForLayer(cue->GetCueType(), layer);
    // Rotation is offered for still kinds of picture only, and while the bar itself is enabled.
    state.RotationEnabled = layerType != CueTypeVideo && layerType != CueTypeAnimation && m_pictureBar &&
                            m_pictureBar->IsEnabled();
    return state;
}

void CPropertiesPreview::UpdatePictureBar()
{
    if (!m_pictureBar)
        return;
    bool enabled = false;
    CMediaData* medium = GetPictureMedium(&enabled);
    m_pictureBar->Show(medium != nullptr);
    // The guard is up while settings are being sent or stored, and a call in that time changes
    // nothing but the bar's visibility.
    if (!medium || m_pictureGuard)
        return;
    // Enabled before PictureSettings is called, because that reads the bar's state to decide on
    // rotation.
    m_pictureBar->Enable(enabled);
    m_pictureBar->SetItem(m_record->copy, m_record->page == PageBackground);
    // Notify also reaches this page's own link on the same subject. Without the guard
    // OnPictureChanged would take the values just sent for a choice by the operator.
    m_pictureGuard = true;
    const CPictureToolbarState state = PictureSettings();
    m_pictureSubject.Notify(&state, m_record->copy);
    m_pictureGuard = false;
}

void CPropertiesPreview::CPictureLink::Update(const CPictureToolbarState* hint, CItem*)
{
    // A notice without settings carries nothing to store and is ignored.
    if (hint)
        m_page.OnPictureChanged(*hint);
}

void CPropertiesPreview::OnPictureChanged(const CPictureToolbarState& state)
{
    bool enabled = false;
    CMediaData* medium = GetPictureMedium(&enabled);
    if (m_pictureGuard || !medium || !enabled)
        return;
    m_pictureGuard = true;
    CMainItem* cue = m_record->copy;
    const int page = m_record->page == PageBackground ? PageKindBackground : PageKindForeground;
    const ChoiceList list = PlacementList(cue, page, true);
    bool changed = false;
    // An index outside the list, such as -1 for no choice, leaves the placement alone while the
    // angle is still compared below.
    if (state.PictureFormatIndex >= 0 && state.PictureFormatIndex < static_cast<int>(list.entries.size())) {
        const int32_t placement = list.entries[static_cast<size_t>(state.PictureFormatIndex)].value;
        // Values are written where they differ, so a notice that repeats the current index and
        // angle leaves the cue untouched and the box undisturbed.
        if (state.PictureFormatIndex != list.current) {
            medium->LayoutType2 = placement;
            changed = true;
        }
    }
    if (state.RotateAngle != medium->RotateAngle) {
        medium->RotateAngle = state.RotateAngle;
        changed = true;
    }
    // Lowered before the box is told, so that a refresh started by the box can update the picture
    // bar again.
    m_pictureGuard = false;
    if (changed)
        NotifyBox(kPictureChanged);
}

// ---------------------------------------------------------------- pages

void CPropertiesPreview::GoToPage(int page)
{
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    if (!cue || page < 0)
        return;
    // Sent while CurrentPage still holds the old page, so the box can finish with that page first.
    NotifyBox(kBeforePageChange);
    wxBusyCursor wait;
    if (m_player)
        m_player->SetWindowValue(true);
    // A page past the end leaves the current one as it is, yet the second notice still goes out.
    if (page < cue->GetPageCount())
        cue->CurrentPage = page;
    UpdateControls();
    NotifyBox(kAfterPageChange);
}

void CPropertiesPreview::OnPageButton(int id)
{
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    // The previous and next page events bound in Create do not come from a button that could be
    // greyed, so the limit is tested here as well.
    if (!cue || !IsPageButtonEnabled(id))
        return;
    PreviewPageButton button = PreviewPageButton::Next;
    switch (id) {
    case kPreviewFirstPage: button = PreviewPageButton::First; break;
    case kPreviewPreviousPage: button = PreviewPageButton::Previous; break;
    case kPreviewLastPage: button = PreviewPageButton::Last; break;
    default: break;
    }
    GoToPage(PreviewPageTarget(*cue, button));
}

bool CPropertiesPreview::IsPageButtonEnabled(int id) const
{
    CMainItem* cue = m_record ? m_record->copy : nullptr;
    if (!cue)
        return false;
    switch (id) {
    case kPreviewFirstPage: return PreviewPageButtonEnabled(*cue, PreviewPageButton::First);
    case kPreviewPreviousPage: return PreviewPageButtonEnabled(*cue, PreviewPageButton::Previous);
    case kPreviewNextPage: return PreviewPageButtonEnabled(*cue, PreviewPageButton::Next);
    case kPreviewLastPage: return PreviewPageButtonEnabled(*cue, PreviewPageButton::Last);
    default: return false;
    }
}

// ---------------------------------------------------------------- operations for the box

void CPropertiesPreview::SetToggle(bool value, bool foreground)
{
    CIconButton* toggle = foreground ? m_foreground : m_background;
    if (toggle)
        toggle->SetCheck(value ? 1 : 0);
    // The button and its picture are set even while there is no player to pass the value to.
    UpdateToggleIcons();
    if (!m_player)
        return;
    if (foreground)
        m_player->SetSwitchB(value, true);
    else
        m_player->SetSwitchA(value, true);
}

long CPropertiesPreview::GetCurrentPosition()
{
    return m_player ? m_player->GetMediaPosition() : 0;
}

void CPropertiesPreview::StopMedia(bool value)
{
    if (m_player)
        m_player->SetWindowValue(value);
    m_timer.Stop();
}

void CPropertiesPreview::StoreEditedText()
{
    if (m_player)
        m_player->StoreEditedText();
}

bool CPropertiesPreview::RouteCommand(int id)
{
    return m_player && m_player->RouteCommand(id);
}

bool CPropertiesPreview::TakeThumbnailFrame(int& value)
{
    if (!m_player || !m_player->GetLayer())
        return false;
    // The value is written on success alone; after false the caller still has its old one.
    value = static_cast<int>(m_player->GetMediaPosition());
    return true;
}

void CPropertiesPreview::UpdateToggleIcons()
{
    // Foreground and background take their state from the button's check, mute from m_muted, which
    // OnButton flips.
    const bool fg = m_foreground && m_foreground->GetCheck() != 0;
    const bool bg = m_background && m_background->GetCheck() != 0;
    SetPreviewIcon(m_foreground, fg ? 652 : 959);
    SetPreviewIcon(m_background, bg ? 654 : 960);
    SetPreviewIcon(m_mute, m_muted ? 673 : 672);
    if (m_foreground)
        m_foreground->SetToolTip(LoadResString(fg ? 41905 : 41904));
    if (m_background)
        m_background->SetToolTip(LoadResString(bg ? 41907 : 41906));
}

// ---------------------------------------------------------------- transport

void CPropertiesPreview::UpdatePosition()
{
    if (!m_player)
        return;
    const CueEditorMediaTimes times = m_player->GetMediaTimes();
    // The timer ends itself this way when the player has no valid times any more.
    if (!times.valid)
        m_timer.Stop();
    m_slider->Enable(times.valid);
    if (times.valid) {
        // The upper end is kept at least 1 above the lower, so marks of 500 and 500 give a range
        // of 500 to 501. The range is set before the value, which the slider would otherwise limit
        // to the old range.
        m_slider->SetRange(times.startMark, std::max(times.startMark + 1, times.endMark));
        m_slider->SetValue(times.position);
    }
    m_elapsed->SetValue(times.elapsed);
    m_remaining->SetValue(times.remaining);
    m_elapsed->Enable(times.valid);
    m_remaining->Enable(times.valid);
}

void CPropertiesPreview::OnTimer(wxTimerEvent&)
{
    UpdatePosition();
}

void CPropertiesPreview::OnSlider(wxCommandEvent& event)
{
    // Slider events from child windows bubble up to this panel too and are passed on.
    if (event.GetId() != kPreviewSlider || !m_player) {
        event.Skip();
        return;
    }
    m_player->Seek(m_slider->GetValue());
}

void CPropertiesPreview::OnButton(wxCommandEvent& event)
{
    const bool multiple = m_record && m_record->multiple;
    switch (event.GetId()) {
    case kPreviewFirstPage: case kPreviewPreviousPage: case kPreviewNextPage: case kPreviewLastPage:
        OnPageButton(event.GetId());
        break;
    case kPreviewPlay:
        if (m_player) {
            m_timer.Start(kPreviewTimerMs);
            // The mute state is handed over before playing starts, so a muted preview does not
            // begin with sound.
            m_player->Mute(m_muted);
            m_player->Play();
        }
        break;
    case kPreviewPause:
        if (m_player)
            m_player->Pause();
        break;
    case kPreviewStop:
        if (m_player)
            m_player->Stop();
        m_timer.Stop();
        // The timer no longer ticks, so this call brings the slider and the times to the stopped
        // state.
        UpdatePosition();
        break;
    case kPreviewMute:
        // The flag belongs to the panel and not to the cue: SetRecord leaves it, and the next Play
        // applies it again.
        m_muted = !m_muted;
        UpdateToggleIcons();
        if (m_player)
            m_player->Mute(m_muted);
        break;
    case kPreviewForegroundToggle:
    case kPreviewBackgroundToggle:
        // With several cues under edit the toggles do nothing.
        if (!multiple && m_player) {
            const bool foreground = event.GetId() == kPreviewForegroundToggle;
            CIconButton* toggle = foreground ? m_foreground : m_background;
            toggle->SetCheck(toggle->GetCheck() ? 0 : 1);
            UpdateToggleIcons();
            if (foreground)
                m_player->SetSwitchB(toggle->GetCheck() != 0, false);
            else
                m_player->SetSwitchA(toggle->GetCheck() != 0, false);
            // Text typed in place goes into the copy before the preview is drawn again from it.
            m_player->StoreEditedText();
            m_player->Show();
        }
        break;
    case kPreviewWebButton: OpenWebAddress(); break;
    case kMsgTitleLineAdded:
        // The first line of a new text cue's text became two: the cue takes its title.
        if (m_player && m_player->TakeTitleFromText())
            NotifyBox(kCaptionChanged);
        if (m_player)
            m_player->FocusTextEditor();
        break;
    default: event.Skip(); break;
    }
}

void CPropertiesPreview::OnUpdateUI(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case kPreviewFirstPage: case kPreviewPreviousPage: case kPreviewNextPage: case kPreviewLastPage:
        event.Enable(IsPageButtonEnabled(event.GetId()));
        break;
    case kPreviewPlay: event.Enable(m_player && m_player->GetLayer() && m_player->IsFinished()); break;
    case kPreviewPause: event.Enable(m_player && m_player->IsPlaying()); break;
    case kPreviewStop: event.Enable(m_player && m_player->IsPlayingMedia()); break;
    case kPreviewSlider: case kPreviewElapsed: case kPreviewRemaining: case kPreviewMute:
    case kPreviewForegroundToggle: case kPreviewBackgroundToggle: case kPreviewWebButton:
        // Ending without Skip keeps these update events in the panel, whereas the default passes
        // on others, such as that of the style button, which the box enables.
        break;
    default: event.Skip(); break;
    }
}

// ---------------------------------------------------------------- web cues

void CPropertiesPreview::OpenWebAddress()
{
    CMediaItem* media = MediaOf(m_record ? m_record->copy : nullptr);
    if (!media || (m_record && m_record->multiple))
        return;
    const wxString address = media->Foreground.Path;
    if (address.empty())
        return;
    // The address goes to the browser as one argument, never through a command line.
    bool opened = false;
    // An address that fails this test starts nothing and ends in the same message as a browser
    // that did not start.
    if (IsBrowsableAddress(address)) {
        const wxString browser = GetPropertiesPreviewHooks().browser;
        // Both buffers are named so that they live until wxExecute returns, because argv merely
        // points into them.
        const wxCharBuffer program = browser.utf8_str();
        const wxCharBuffer argument = address.utf8_str();
        const char* argv[] = {program.data(), argument.data(), nullptr};
        // An asynchronous start returns the process id, and 0 when the program could not be
        // started.
        opened = wxExecute(argv, wxEXEC_ASYNC) > 0;
    }
    if (!opened) {
        wxString text = LoadResString(kCannotOpenAddress);
        // The address is put in by plain replacement, so percent signs within it are not read as
        // format codes.
        text.Replace("%s", address);
        ShowWindowMessageBox(this, text, wxString(), MB_OK | MB_ICONERROR);
    }
}
