/*
 * Fills and edits the transition and advance controls shown in the box's left column, writing each
 * change straight into the cue copy that the context points to. SetContext runs the fill methods
 * in a fixed order: effects, then the subtypes and speed that depend on the chosen effect, then
 * the advance, then visibility, then the bars. While they run, m_filling is set, and the handlers
 * and Notify return at once, so showing a cue never counts as editing it. A user's change takes
 * the other way: a handler writes the copy, refills what depends on it and calls Notify, which
 * tells the top-level window. The page outlives its cues, so bars and the slide range part are
 * kept and reused where they still fit.
 */
#include "cueeditor/box/gui/CuePageWnd.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DialogHelpers.h"
#include "controls/gui/DropButtonCombo.h"
#include "controls/gui/OtherListControls.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueComponents.h"
#include "cueeditor/grid/CommandRules.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "dialogs/firing/CuePropertiesPartPPT.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/richtooltip.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr unsigned kCutText = 51734;
constexpr unsigned kMultipleText = 50170;
constexpr unsigned kSpeedTip = 41886;
constexpr unsigned kAdvanceTip = 41921;
constexpr unsigned kDurationTip = 41885;
constexpr int32_t kMediaVideoFlag = 8;
// Both times are milliseconds, as wxRichToolTip::SetTimeout takes them: the tip waits half a
// second and then stays for five.
constexpr int kTipDelay = 500;
constexpr int kTipTimeout = 5000;

// True only when the video flag stands together with at least one other flag. Flags 8 and 1 are
// each unmixed, 9 (8 and 1 together) is mixed, and 0 is unmixed.
bool IsMixed(int32_t flags)
{
    return (flags & kMediaVideoFlag) && (flags & ~kMediaVideoFlag);
}

// Gives an empty string when nothing is selected, because asking the list for entry -1 is not
// valid.
wxString SelectedText(const wxOwnerDrawnComboBox* combo)
{
    const int at = combo->GetSelection();
    return at >= 0 ? combo->GetString(static_cast<unsigned>(at)) : wxString();
}

int32_t ComboData(const wxItemContainer* combo)
{
    return ComboGetSelectedData(combo);
}

} // namespace

CPropertiesCue::CPropertiesCue(wxWindow* parent, const wxRect& rect)
    : wxPanel(parent, IDD, rect.GetPosition(), rect.GetSize())
{
    // Each control at least as large as the desktop draws it: the page's design in dialog
    // units gave the desktop's combos, spin button and labels less than they need.
    const int gap = ScaleByDpi(4);
    // Its id 39973 lies past the toolkit's window ids: the group goes without one.
    m_transitionGroup = new wxStaticBox(this, wxID_ANY, LoadResString(39973));
    // The order of m_icons is relied on elsewhere: the iconIds table below pairs the same indexes
    // with their ids, and UpdateControls hides 0 to 2 with the transition and 3 to 4 with the
    // advance.
    m_icons[0] = MakeIcon(this, IDC_ICON_EFFECT, 660);
    m_icons[1] = MakeIcon(this, IDC_ICON_SUBTYPE, 661);
    m_icons[2] = MakeIcon(this, IDC_ICON_SPEED, 662);
    m_effect = new CSeparatorComboBox(this, IDC_EFFECT);
    m_subtype = new CDropButtonComboBox(this, IDC_SUBTYPE, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                        wxCB_READONLY);
    // The range 0 to 1 only holds until a cue arrives; FillSubtypesAndSpeed sets the real one from
    // the chosen effect.
    m_speed = new wxSlider(this, IDC_SPEED, 0, 0, 1, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    m_faster = new wxStaticText(this, IDC_FASTER, LoadResString(66000));
    m_advanceGroup = new wxStaticBox(this, IDC_ADVANCE_GROUP, LoadResString(1946));
    m_icons[3] = MakeIcon(this, IDC_ICON_ADVANCE, 663);
    m_icons[4] = MakeIcon(this, IDC_ICON_DURATION, 664);
    m_advance = new wxChoice(this, IDC_ADVANCE);
    m_duration = new wxTextCtrl(this, IDC_DURATION, wxString());
    m_spin = new CFloatSpinButtonCtrl(this, IDC_DURATION_SPIN, 0.1, 0.1);
    // Room for the longest duration, 9999.9 seconds, as high as its spin button (the
    // desktop's least height of an edit, which is a spin button's too).
    m_duration->SetInitialSize(wxSize(m_duration->GetSizeFromTextSize(m_duration->GetTextExtent("9999.9").x).x,
                                      std::max(m_duration->GetBestSize().y, m_spin->GetBestSize().y)));
    m_spin->SetBuddy(m_duration);
    // With steps of 0.1 second, 1 stands for 0.1 and 99999 for 9999.9, the longest duration the
    // edit was sized for.
    m_spin->SetRange(1, 99999);
    m_sec = new wxStaticText(this, wxID_ANY, LoadResString(63524));

    // Two columns of which only the second grows, so the icons keep their width and the controls
    // take whatever is left.
    const auto rows = [gap] {
        auto* grid = new wxFlexGridSizer(2, gap, 2 * gap);
        grid->AddGrowableCol(1);
        return grid;
    };
    const auto icon = wxSizerFlags().CenterVertical();
    const auto control = wxSizerFlags().Expand().CenterVertical();
    auto* transition = rows();
    transition->Add(m_icons[0], icon);
    transition->Add(m_effect, control);
    transition->Add(m_icons[1], icon);
    transition->Add(m_subtype, control);
    transition->Add(m_icons[2], icon);
    transition->Add(m_speed, control);
    // An empty cell under the icons; without it the label would land in the icon column.
    transition->AddSpacer(0);
    transition->Add(m_faster, wxSizerFlags().Right());
    // The controls are children of the page and not of the static box, so hiding the box does not
    // hide them. UpdateControls therefore names every one of them.
    auto* transitionBox = new wxStaticBoxSizer(m_transitionGroup, wxVERTICAL);
    transitionBox->Add(transition, wxSizerFlags().Expand().Border(wxALL, gap));
    auto* duration = new wxBoxSizer(wxHORIZONTAL);
    duration->Add(m_duration, wxSizerFlags().CenterVertical());
    duration->Add(m_spin, wxSizerFlags().CenterVertical().Border(wxLEFT, gap / 2));
    duration->Add(m_sec, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    auto* advance = rows();
    advance->Add(m_icons[3], icon);
    advance->Add(m_advance, control);
    advance->Add(m_icons[4], icon);
    advance->Add(duration, wxSizerFlags().CenterVertical());
    auto* advanceBox = new wxStaticBoxSizer(m_advanceGroup, wxVERTICAL);
    advanceBox->Add(advance, wxSizerFlags().Expand().Border(wxALL, gap));
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(transitionBox, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, gap / 2));
    page->Add(advanceBox, wxSizerFlags().Expand().Border(wxALL, gap / 2));
    // Placed once, as the design places them: hidden groups keep their places (the slide
    // show's part takes the transition group's), and the bars go under the advance group.
    SetSizer(page);
    Layout();
    // SetSizer switched automatic layout on; switching it off keeps a later change of size from
    // moving the controls again.
    SetAutoLayout(false);
    // The duration text of an untouched page. SetContext puts it back when another cue comes.
    m_madeDuration = m_duration->GetValue();

    // The handlers are bound after the controls are set up, so nothing done to the controls above
    // can reach them. Each one still tests m_filling and the cue, since the page also exists
    // without a cue.
    m_effect->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnEffectChosen(); });
    m_subtype->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSubtypeChosen(); });
    m_speed->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSpeedScrolled(); });
    m_advance->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnAdvanceChosen(); });
    m_duration->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnDurationTyped(); });
    const int iconIds[5] = {IDC_ICON_EFFECT, IDC_ICON_SUBTYPE, IDC_ICON_SPEED, IDC_ICON_ADVANCE, IDC_ICON_DURATION};
    for (int i = 0; i < 5; ++i) {
        const unsigned tip = BalloonTipId(iconIds[i]);
        // An icon whose tip id is 0 gets no handler; here that is the advance icon.
        if (tip)
            m_icons[i]->Bind(wxEVT_ENTER_WINDOW, [this, i, tip](wxMouseEvent& event) {
                event.Skip();
                ShowBalloon(m_icons[i], tip);
            });
    }
    // The slide range page reports its changes to its top-level window: the box hears
    // them as the other controls' changes.
    m_top = wxGetTopLevelParent(parent);
    // The handler sits on a window that this page does not own and that can outlive it, so m_top
    // is remembered and the destructor unbinds it.
    if (m_top)
        m_top->Bind(EVT_CUE_PAGE_CHANGED, &CPropertiesCue::OnPartChanged, this);
}

CPropertiesCue::~CPropertiesCue()
{
    if (m_top)
        m_top->Unbind(EVT_CUE_PAGE_CHANGED, &CPropertiesCue::OnPartChanged, this);
}

// The event is skipped so that other handlers on the top-level window hear it as well. Notify then
// drops it if the page is just being filled.
void CPropertiesCue::OnPartChanged(wxCommandEvent& event)
{
    event.Skip();
    Notify();
}

// Returns a new control that belongs to its parent, as child windows do, so nobody deletes it by
// hand. The picture is 16 by 16 pixels before scaling to the screen's DPI.
wxStaticBitmap* CPropertiesCue::MakeIcon(wxWindow* parent, int windowId, int iconId)
{
    const wxBitmapBundle icon = LoadEditorIcon(iconId);
    const wxSize size(ScaleByDpi(16), ScaleByDpi(16));
    if (icon.IsOk())
        return new wxStaticBitmap(parent, windowId, icon.GetBitmap(size));
    // A missing picture leaves its place empty rather than black.
    wxImage blank(size);
    // A new wxImage has no alpha channel and black pixels. Adding the channel and setting every
    // value to 0 makes the whole picture transparent.
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), size.x * size.y, static_cast<unsigned char>(0));
    return new wxStaticBitmap(parent, windowId, wxBitmap(blank));
}

// The constructor asks this once for each icon. An id without a tip, such as the advance icon's,
// falls through to 0.
unsigned CPropertiesCue::BalloonTipId(int iconId)
{
    switch (iconId) {
    case IDC_ICON_EFFECT: return 709;
    case IDC_ICON_SUBTYPE: return 710;
    case IDC_ICON_SPEED: return 711;
    case IDC_ICON_DURATION: return 712;
    default: return 0;
    }
}

// Does nothing for an icon that is not visible, which can have no place for a balloon. The local
// wxRichToolTip may go at the end: ShowFor makes a popup window that lives on by itself.
void CPropertiesCue::ShowBalloon(wxWindow* icon, unsigned textId)
{
    if (!icon || !icon->IsShownOnScreen())
        return;
    wxRichToolTip tip(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), LoadResString(textId));
    tip.SetIcon(wxICON_NONE);
    tip.SetTimeout(kTipTimeout, kTipDelay);
    tip.ShowFor(icon);
}

// Reads the copy through the context each time. m_cue is a remembered pointer to the same copy,
// kept so that SetContext can tell whether the cue has changed.
CMainItem* CPropertiesCue::Cue() const
{
    return m_context ? m_context->copy : nullptr;
}

// Null for no cue and for a cue that is not a media item, so callers test the result before they
// touch slides or media records.
CMediaItem* CPropertiesCue::MediaCue() const
{
    CMainItem* cue = Cue();
    return cue && cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
}

// True for a text or image cue whose background is a video. In that case the transition belongs to
// the background, see TransitionRecord.
bool CPropertiesCue::OverVideoBackground() const
{
    CMediaItem* cue = MediaCue();
    return cue && (cue->IsTextItem() || cue->GetCueType() == CueTypeImage) && cue->IsBackgroundVideo();
}

// Picks the background record for a text or image cue over a video and the foreground record for
// every other media cue. The pointer leads into the copy, so it is good only as long as the copy
// is, and it is null without a media cue.
CMediaData* CPropertiesCue::TransitionRecord() const
{
    CMediaItem* cue = MediaCue();
    if (!cue)
        return nullptr;
    return OverVideoBackground() ? &cue->GetCurrentBackgroundData() : &cue->Foreground;
}

// The order of the fills matters. FillSubtypesAndSpeed reads the selection that FillEffects made,
// UpdateControls may replace the effect list of an animation, and RebuildBars places the bars
// below the advance group. m_filling stays set through the fills so that none of them writes back
// into the cue.
void CPropertiesCue::SetContext(CueEditContext* context)
{
    CMainItem* cue = context ? context->copy : nullptr;
    if (cue != m_cue) {
        // Another cue: what the last one left in the controls goes.
        m_filling = true;
        // A cue that is neither a media item nor a sound control never gets a duration from
        // FillAdvance, so it would otherwise show the last cue's time.
        m_duration->ChangeValue(m_madeDuration);
        m_filling = false;
    }
    m_context = context;
    m_cue = Cue();
    m_filling = true;
    FillEffects();
    FillSubtypesAndSpeed();
    FillAdvance();
    UpdateControls();
    m_filling = false;
    m_partItem = m_cue;
    // Serves a part kept from an earlier cue. One that UpdateControls has just made already has
    // its item.
    if (m_partPPT && m_cue && m_cue->IsPresentation())
        m_partPPT->SetItem(&m_partItem);
    RebuildBars();
}

// With the pointers cleared, a handler that still runs finds no cue and returns. Because m_cue is
// null too, the next SetContext with a cue sees a change and resets the duration first.
void CPropertiesCue::LetGoOfCue()
{
    m_context = nullptr;
    m_cue = nullptr;
    m_partItem = nullptr;
}

// Works out which bars the cue needs and stacks them. m_layerBars and m_controlBar name the bars
// in use now, while the kept arrays name those ever made. A script control cue, or no cue, has no
// bars; another cue that is not a media item has only the control bar; a sound cue has no
// foreground or background bar.
void CPropertiesCue::RebuildBars()
{
    for (CContentToolBar*& bar : m_layerBars)
        bar = nullptr;
    m_controlBar = nullptr;
    CMainItem* cue = Cue();
    const bool barred = cue && !cue->IsScriptControl();
    const bool sound = barred && cue->GetCueType() == CueTypeSound;
    const bool media = barred && cue->IsMediaItem();
    // Under the advance group, one bar a row: foreground, background, soundtrack, command.
    // The bars are made once and kept: a cue without a layer hides its bar.
    const bool wanted[3] = {media && !sound, media && !sound, media};
    for (int slot = 0; slot < 3; ++slot) {
        CContentToolBar*& kept = m_keptLayerBars[slot];
        if (!wanted[slot]) {
            if (kept)
                kept->Hide();
            continue;
        }
        if (kept) {
            kept->Renew();
        } else if (slot == 0) {
            kept = new CContentToolBarFG(this, m_context, 2);
        } else if (slot == 1) {
            kept = new CContentToolBarBG(this, m_context, 2);
        } else {
            kept = new CContentToolBarST(this, m_context, 2);
        }
        m_layerBars[slot] = kept;
    }
    if (!barred) {
        if (m_keptControlBar)
            m_keptControlBar->Hide();
        return;
    }
    const int x = ScaleByDpi(2);
    // The stack begins a little below the advance group, and each placed bar pushes y down by its
    // own height and a small gap. Bars that are not wanted leave no hole.
    int y = m_advanceGroup->GetRect().GetBottom() + ScaleByDpi(8);
    const int width = GetClientSize().x - 2 * x;
    const auto place = [&](CBaseBar* bar) {
        bar->SetSize(x, y, width, bar->GetBestSize().y);
        bar->Show();
        y += bar->GetSize().y + ScaleByDpi(2);
    };
    for (CContentToolBar* bar : m_layerBars)
        if (bar) {
            place(bar);
            bar->FillPathList();
        }
    // With several cues selected, the foreground bar is shown but cannot be used.
    if (m_layerBars[0] && m_context && m_context->multiple)
        m_layerBars[0]->Disable();
    if (m_keptControlBar)
        m_keptControlBar->Renew();
    else
        m_keptControlBar = new CContentToolBarControl(this, m_context, 2);
    m_controlBar = m_keptControlBar;
    place(m_controlBar);
}

void CPropertiesCue::FillEffects()
{
    // The lists are filled over what they hold: a list of the same entries only changes
    // its selection (FillComboChoices).
    m_effect->ClearSeparators();
    CMediaItem* cue = MediaCue();
    if (!cue) {
        m_effect->Clear();
        return;
    }
    // The list is asked for with no page chosen (-1), and the cue's page is put back straight
    // afterwards. The other fill methods do the same, so filling never moves the cue to another
    // page.
    const int32_t page = cue->CurrentPage;
    cue->SetCurrentPage(-1);
    const ChoiceList list = TransitionList(*cue, PageKindBackground);
    cue->SetCurrentPage(page);
    FillComboChoices(m_effect, list);
    const int count = static_cast<int>(m_effect->GetCount());
    // With a single entry there is nothing to choose. A separator is added only from three entries
    // on.
    m_effect->Enable(count > 1);
    if (count > 2)
        m_effect->AddSeparator(0);
}

// Asks for the subtypes of the effect now selected in the effect list, so that list must be filled
// first. OnEffectChosen calls it again, because a new effect brings other subtypes and another
// speed range.
void CPropertiesCue::FillSubtypesAndSpeed()
{
    CMediaItem* cue = MediaCue();
    if (!cue) {
        m_subtype->Clear();
        return;
    }
    m_subtype->Freeze();
    const int32_t page = cue->CurrentPage;
    cue->SetCurrentPage(-1);
    int maximum = 0;
    const int32_t shown = ComboData(m_effect);
    int32_t effect = shown;
    const ChoiceList list = SubTransitionList(*cue, effect, PageKindBackground, maximum);
    // SubTransitionList may come back with another effect than the one shown; the effect list then
    // follows it. A negative effect is left alone.
    if (effect != shown && effect >= 0)
        ComboSelectByData(m_effect, effect);
    FillComboChoices(m_subtype, list);
    cue->SetCurrentPage(page);
    m_subtype->Thaw();
    m_subtype->Enable(m_subtype->GetCount() > 1);
    // The slider needs a range wider than nothing, so a maximum of 0 becomes 0 to 1 and the slider
    // is disabled below.
    m_speed->SetRange(0, std::max(maximum, 1));
    m_speed->SetValue(GetInTransitionRecord(*cue));
    // The toolkit makes every tick mark anew: the marks are set only when the range changed.
    const int marked = std::max(maximum, 0);
    if (maximum < 1) {
        if (m_tickMaximum != marked)
            m_speed->ClearTicks();
        m_speed->Disable();
    } else {
        m_speed->Enable();
        // About four marks over the range and never a step of 0: a maximum of 10 gives a mark
        // every 2, a maximum of 3 one at every step.
        if (m_tickMaximum != marked)
            m_speed->SetTickFreq(std::max(maximum / 4, 1));
    }
    m_tickMaximum = marked;
}

void CPropertiesCue::FillAdvance()
{
    CMainItem* item = Cue();
    if (!item) {
        m_advance->Clear();
        return;
    }
    // A sound control cue keeps its advance in CLoopItem and not in a media item, so it gets its
    // own list of three entries and leaves before the media path.
    if (item->GetCueType() == CueTypeSoundControl) {
        auto* cue = static_cast<CLoopItem*>(item);
        ChoiceList list;
        list.entries = {{LoadResString(782), AdvanceManual}, {LoadResString(783), AdvanceTimed},
                        {LoadResString(788), AdvanceImmediate}};
        list.current = cue->Advance == AdvanceImmediate ? 2 : list.IndexOfData(cue->Advance);
        FillComboChoices(m_advance, list);
        // The cue stores milliseconds and the page shows seconds: 2500 is shown as 2.5.
        m_spin->SetPos(cue->AdvanceTime / 1000.0);
        return;
    }
    CMediaItem* cue = MediaCue();
    if (!cue) {
        m_advance->Clear();
        return;
    }
    const int32_t page = cue->CurrentPage;
    cue->SetCurrentPage(-1);
    ChoiceList list = AdvanceTypeList(cue);
    // A text cue can hold a different advance on each slide. The search stops at the first slide
    // that differs from the cue, and slides for which IsBlankSub1 holds do not count.
    bool differ = false;
    if (cue->IsTextItem())
        for (int i = 0; i < cue->Slides.GetSize() && !differ; ++i)
            if (!(cue->Slides[i].IsBlankSub1()))
                differ = cue->Slides[i].Advance != cue->Advance;
    list.current = list.IndexOfData(cue->Advance);
    // When the slides disagree, or the cue's advance is not in the list, an extra first entry with
    // data -1 is shown as selected. OnAdvanceChosen knows this entry by its -1 and changes nothing
    // for it.
    if (differ || list.current < 0) {
        list.entries.insert(list.entries.begin(), {LoadResString(kMultipleText), -1});
        list.current = 0;
    }
    FillComboChoices(m_advance, list);
    cue->SetCurrentPage(page);
    // A stored time under 0.1 second is shown as 0.1. The cue keeps its own value, since m_filling
    // holds back the handler.
    m_spin->SetPos(std::max(0.1, cue->AdvanceTime / 1000.0));
}

// Decides which groups show and which controls can be used. The transition group and the slide
// range part share one place and never show together. It runs after the lists are filled and again
// whenever the advance changes.
void CPropertiesCue::UpdateControls()
{
    CMainItem* item = Cue();
    CMediaItem* cue = MediaCue();
    const int type = item ? item->GetCueType() : -1;
    bool transitions = false;
    // Animations count with the moving media: they show the transition, fixed to "cut".
    if (cue && (type == CueTypeImage || cue->IsTextItem() || cue->IsVideo() || type == CueTypeAnimation)) {
        const int32_t fg = cue->Foreground.MediaTypeFlags;
        const int32_t bg = cue->GetCurrentBackgroundData().MediaTypeFlags;
        // The transition shows when neither layer mixes video with something else, or when a mixed
        // foreground lies over a plain video. Foreground 1 over background 8 shows it, 9 over 8
        // shows it, 9 over 1 hides it, and 8 over 9 hides it. With several cues selected it shows
        // in any case.
        transitions = (!IsMixed(fg) && !IsMixed(bg)) || (IsMixed(fg) && bg == kMediaVideoFlag) ||
                      (m_context && m_context->multiple);
    }
    // Replaces whatever FillEffects put in the list with one fixed entry, which is why this must
    // come after it.
    if (transitions && type == CueTypeAnimation) {
        m_effect->Clear();
        m_effect->ClearSeparators();
        ComboAddStringData(m_effect, LoadResString(kCutText), 0);
        m_effect->SetSelection(0);
        m_effect->Disable();
    }
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_transitionGroup, m_icons[0], m_icons[1], m_icons[2],
                                                             m_effect, m_subtype, m_speed, m_faster})
        window->Show(transitions);
    const bool presentation = !transitions && item && item->IsPresentation();
    // The page is kept from cue to cue: a slide show's part does not serve a PDF document.
    if (presentation && m_partPPT && m_partPdf != (type == CueTypePDF)) {
        m_partPPT->Destroy();
        m_partPPT = nullptr;
    }
    if (presentation && !m_partPPT) {
        // PDF documents and slide shows use different dialog templates, so the kind the part was
        // made for is remembered and a part of the other kind is destroyed above.
        m_partPdf = type == CueTypePDF;
        m_partPPT = new CCuePropertiesPartPPT(this, type == CueTypePDF ? 25810 : CCuePropertiesPartPPT::IDD);
        m_partPPT->SetSize(m_transitionGroup->GetRect());
        // The part gets the address of a member, because the local pointer would be gone when this
        // method returns.
        m_partItem = item;
        m_partPPT->SetItem(&m_partItem);
    }
    if (m_partPPT)
        m_partPPT->Show(presentation);
    const bool advance = item && type != CueTypeComment && type != CueTypeSection;
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_advanceGroup, m_icons[3], m_icons[4], m_advance,
                                                             m_duration, m_spin, m_sec})
        window->Show(advance);

    if (type == CueTypeSoundControl) {
        const bool timed = static_cast<CLoopItem*>(item)->Advance == AdvanceTimed;
        m_advance->Enable(true);
        m_duration->Enable(timed);
        m_spin->Enable(timed);
    } else {
        // For a cue that is not a media item the advance list may be visible but stays disabled.
        // The duration can be edited only when the advance is timed.
        m_advance->Enable(cue != nullptr);
        const bool timed = cue && cue->Advance == AdvanceTimed;
        m_duration->Enable(timed);
        m_spin->Enable(timed);
    }
    UpdateTips();
}

void CPropertiesCue::UpdateTips()
{
    m_effect->SetToolTip(SelectedText(m_effect));
    m_subtype->SetToolTip(SelectedText(m_subtype));
    // The tip gives the speed on a scale of 10, whatever the range: 3 of 4 reads as 7, because the
    // division drops the rest. A maximum of 0 is taken as 1 to avoid dividing by zero.
    const int maximum = m_speed->GetMax() > 0 ? m_speed->GetMax() : 1;
    m_speed->SetToolTip(wxString::Format("%s: %d", LoadResString(kSpeedTip), m_speed->GetValue() * 10 / maximum));
    m_advance->SetToolTip(LoadResString(kAdvanceTip));
    m_duration->SetToolTip(LoadResString(kDurationTip));
}

// Tells the box that the copy has changed. Flags of 0 ask for nothing special, and a change made
// while filling is not reported.
void CPropertiesCue::Notify()
{
    if (m_filling)
        return;
    if (wxWindow* box = wxGetTopLevelParent(this))
        PostCuePageNotify(box->GetEventHandler(), 0);
}

// Writes the effect's number and name first and refills the subtypes and the speed range
// afterwards, with m_filling set so that the refill is not taken for further choices.
void CPropertiesCue::OnEffectChosen()
{
    CMediaData* record = TransitionRecord();
    if (m_filling || !record)
        return;
    record->TransNumber1 = ComboData(m_effect);
    record->TransitionName = SelectedText(m_effect);
    m_filling = true;
    FillSubtypesAndSpeed();
    m_filling = false;
    UpdateTips();
    Notify();
}

void CPropertiesCue::OnSubtypeChosen()
{
    CMediaItem* cue = MediaCue();
    if (m_filling || !cue)
        return;
    const int32_t data = ComboData(m_subtype);
    const wxString text = SelectedText(m_subtype);
    // Here the name and the number go to different records, so both are compared and the box is
    // told only when one of them really changed. Choosing the same entry again does not mark it
    // modified.
    if (cue->IsVideo() || OverVideoBackground()) {
        CMediaData* record = TransitionRecord();
        // The subtype number lives with the foreground (see the In category of the grids).
        CMediaData& fg = GetCurrentFGMediaData(*cue);
        if (record->SubTransitionName != text || fg.SubTrans != data) {
            record->SubTransitionName = text;
            fg.SubTrans = data;
            Notify();
        }
    } else if (cue->Foreground.SubTrans != data) {
        cue->Foreground.SubTrans = data;
        Notify();
    }
    UpdateTips();
}

void CPropertiesCue::OnSpeedScrolled()
{
    CMediaItem* cue = MediaCue();
    if (m_filling || !cue)
        return;
    // GetInTransitionRecord returns a reference into the cue, so this assignment changes the copy
    // itself; FillSubtypesAndSpeed reads the same place.
    GetInTransitionRecord(*cue) = m_speed->GetValue();
    UpdateTips();
    Notify();
}

void CPropertiesCue::OnAdvanceChosen()
{
    CMainItem* item = Cue();
    if (m_filling || !item)
        return;
    const int32_t data = ComboData(m_advance);
    if (item->GetCueType() == CueTypeSoundControl) {
        static_cast<CLoopItem*>(item)->Advance = data;
        Notify();
        UpdateControls();
        return;
    }
    CMediaItem* cue = MediaCue();
    if (!cue)
        return;
    // Choosing a real type sets it on the cue and on all its slides, which ends any difference
    // between them. For the timed type each slide also takes the cue's duration. Data of -1 leaves
    // everything as it was.
    if (data >= 0) {
        cue->Advance = data;
        for (int i = 0; i < cue->Slides.GetSize(); ++i) {
            cue->Slides[i].Advance = data;
            if (data == AdvanceTimed)
                cue->Slides[i].AdvanceTime = cue->AdvanceTime;
        }
    }
    // If the extra entry for differing slides still heads the list, the list is filled again, and
    // the entry goes once the slides agree. A first entry whose data is 0 has a null pointer and
    // is passed over.
    if (ComboGetCount(m_advance) > 0 && m_advance->GetClientData(0) &&
        static_cast<int32_t>(reinterpret_cast<intptr_t>(m_advance->GetClientData(0))) == -1) {
        m_filling = true;
        FillAdvance();
        m_filling = false;
    }
    Notify();
    UpdateControls();
}

// Runs on each keystroke: it corrects the text if needed, then stores the time in milliseconds on
// the cue and all its slides.
void CPropertiesCue::OnDurationTyped()
{
    CMainItem* item = Cue();
    if (m_filling || !item)
        return;
    const DurationCheck check = CheckDurationText(m_duration->GetValue());
    if (check.beep)
        CueEditorBeep();
    if (check.rewrite) {
        // ChangeValue sends no text event, so the correction does not call this handler again. It
        // also moves the insertion point, which must go back to the end for typing to go on.
        m_duration->ChangeValue(check.text);
        m_duration->SetInsertionPointEnd();
    }
    // Text that is no number stays 0 on screen; the cue keeps its duration.
    double typed = 0;
    // A beginning such as "0" or "0." on the way to "0.5" is below the least duration and is not
    // stored yet.
    if (!ParseDecimalNumber(m_duration->GetValue(), typed) || typed < 0.1)
        return;
    bool rewrite = false;
    const int32_t ms = DurationTextToMs(m_duration->GetValue(), rewrite);
    if (item->GetCueType() == CueTypeSoundControl) {
        static_cast<CLoopItem*>(item)->AdvanceTime = ms;
    } else if (CMediaItem* cue = MediaCue()) {
        cue->AdvanceTime = ms;
        for (int i = 0; i < cue->Slides.GetSize(); ++i)
            cue->Slides[i].AdvanceTime = ms;
    } else {
        return;
    }
    Notify();
}
