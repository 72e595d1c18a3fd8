/*
 * Runs the Cue Properties box: it edits a private copy of a cue and sends the result to the window
 * that opened it. ShowCue passes through TakeCue, which clones the cue, then makes the pages,
 * fills them and shows the box; Apply sends the copy back by the cue's unique number, and
 * ReleaseCue takes everything down in an order that leaves no page pointing at a freed copy. The
 * pages, bars and views share m_context, whose pointers lead into m_copy. m_building marks changes
 * made by the box itself, so that they do not count as edits. The box is hidden rather than
 * destroyed between cues, and its windows can be prepared in idle steps before the first open.
 */
#include "cueeditor/box/gui/CuePropertiesDialog.h"

#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "base/IdleStepRunner.h"
#include "controls/MRUList.h"
#include "controls/gui/BusyCursor.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/RealizeWindow.h"
#include "controls/gui/ThemeAttributes.h"
#include "cueeditor/bars/gui/EffectsDialog.h"
#include "cueeditor/bars/gui/TextFormatDlg.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/SongSave.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueBoxBars.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/grid/CueNameHooks.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "cueeditor/grid/gui/GridBuilder.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "cueeditor/box/gui/TimeTriggerGrid.h"
#include "firing/TimeTriggerRecorder.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"
#include "model/DBItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/LyricItem.h"
#include "model/MultiSelection.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/propgrid/propgrid.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <ctime>

namespace {
// The command of the text tools' Format > Style... (the box's text style control).
constexpr int kTextStyleCommand = 1414;

constexpr unsigned kBoxTemplate = 25802;
constexpr unsigned kAskApply = 51757;       // "Properties have been modified ..."
constexpr unsigned kAskApplyCaption = 51758;
constexpr unsigned kModifiedOutside = 51826;
constexpr unsigned kAddStanza = 797;
constexpr unsigned kRepaginated = 51827;      // "The cue is paginated on another screen aspect ratio. ..."
constexpr unsigned kStopRecording = 50250;    // "Time trigger recording will be stoped. ..."
constexpr unsigned kDvdPlaying = 71300;       // "Cue Properties can't be loaded while the DVD is playing."
constexpr unsigned kViewNames[3] = {60165, 60166, 60167};
constexpr int kHelpTopic = helptopic::kCueProperties;
constexpr int kHelpTopicF1 = helptopic::kCuePropertiesKey;
constexpr unsigned kPlayCueLabel = 66100;    // "Play Cue"
constexpr unsigned kMultipleTitle = 51958;   // "Multiple"
constexpr unsigned kNoSyncLabel = 66107;     // "No sync"
constexpr unsigned kLockedLabel = 66108;     // "Locked"
const wxString kProductKey = "Software\\Velmora\\Cantivo 4";
const wxString kViewModeValue = "Cue View Mode";

// Falls back to the simple view when the key or the value is missing and when a stored number is
// out of range. The value may be a number or text; the box itself writes text.
int ReadStoredViewMode()
{
    HKEY key = nullptr;
    if (RegistryOpenKey(HKEY_CURRENT_USER, kProductKey, KEY_READ, &key) != RegStatus::Ok)
        return ViewSimple;
    RegistryValue value;
    int mode = ViewSimple;
    if (RegistryQueryValue(key, kViewModeValue, &value) == RegStatus::Ok) {
        if (value.type == REG_DWORD)
            mode = value.number <= ViewAdvanced ? static_cast<int>(value.number) : ViewSimple;
        else
            mode = ParseStoredViewMode(value.text);
    }
    RegistryCloseKey(key);
    return mode;
}

// Stores the mode as decimal text, which ReadStoredViewMode hands to ParseStoredViewMode. If the
// key cannot be made, the mode is just not remembered.
void WriteStoredViewMode(int mode)
{
    HKEY key = nullptr;
    if (RegistryCreateKey(HKEY_CURRENT_USER, kProductKey, KEY_WRITE, &key) != RegStatus::Ok)
        return;
    RegistrySetValue(key, kViewModeValue, RegistryValue::String(wxString::Format("%d", mode)));
    RegistryCloseKey(key);
}

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Null when no script view is open, so a comparison with it must also rule out a null source.
wxWindow* ScriptViewWindow()
{
    CReportView* view = CReportView::GetScriptView();
    return view ? view->GetViewWindow() : nullptr;
}

} // namespace

// The first open's work is done on a song of one stanza, all but showing the box: its
// components, pages, bars and preview made and filled in the states a song puts them in
// (the preview's picture drawn in the song's letters), the toolkit windows of every
// control and a display surface of the box's size made, the busy cursor made. Then the
// song is let go; nothing tells the program of an open.
struct CCuePropertiesDialog2::Preparation {
    // The song belongs to the preparation; the box works on a clone of it as with any cue. It must
    // live until ReleaseCue has dropped m_opened, which points at it meanwhile.
    CLyricItem song;
    // What the box held before the preparation. TakeCue overwrites these and the source state, and
    // EndPreparation puts them back.
    wxString songTitle, songId;
    int sourceState = -1;
    CueLoad load;
    // The number of the next step; PrepareNextStep turns it into a piece of work.
    size_t step = 0;
    // Runs the steps when the preparation is done while the program is idle.
    std::unique_ptr<CIdleStepRunner> idle;
};

// One set of hooks for the whole program. Each hook may be empty, so it is tested before it is
// called.
CueBoxHooks& GetCueBoxHooks()
{
    static CueBoxHooks hooks;
    return hooks;
}

// Shared by the whole program and starting at -1. TakeCue sets it from the source window, and the
// components get its address when their pages are made.
int& CCuePropertiesDialog2::GetContentSourceState()
{
    static int state = -1;
    return state;
}

const CItem* CCuePropertiesDialog2::COpenedCueWatch::GetHeldItem() const
{
    return m_box.m_opened;
}

void CCuePropertiesDialog2::COpenedCueWatch::ForgetHeldItem()
{
    // The cue is being deleted: forget it now, close when the deleting code has finished.
    m_box.m_opened = nullptr;
    m_box.CloseLater();
}

// The order is needed: the view mode is read before BuildWindow selects it in the combo, the views
// and bars are made over windows that BuildWindow created, and FitPreviewColumn measures both. The
// watch for deleted cues is registered last and removed in the destructor.
CCuePropertiesDialog2::CCuePropertiesDialog2(wxWindow* parent)
    : CBaseDialog(kBoxTemplate, parent, LoadResString(kBoxTemplate), wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CSelectEngineEx(false, nullptr)
{
    ThemeAttributesOf<CCuePropertiesDialog2>().Watch(this);
    m_context.viewMode = ReadStoredViewMode();
    BuildWindow();
    AttachToDialog(this);
    m_views = std::make_unique<CCueBoxViews>(*this, m_context, FindWindow(kBoxPreviewArea)->GetRect(), m_leftColumn,
                                             m_playButton, m_gridPlaceholder);
    m_bars = std::make_unique<CCueBoxBars>(*this, m_context, m_placeholder1074, m_leftColumn);
    FitPreviewColumn();
    RegisterItemHolder(&m_openedWatch);
}

wxVisualAttributes CCuePropertiesDialog2::GetDefaultAttributes() const
{
    return ThemeAttributesOf<CCuePropertiesDialog2>().Get([this] { return CBaseDialog::GetDefaultAttributes(); });
}

CCuePropertiesDialog2::~CCuePropertiesDialog2()
{
    *m_alive = false;
    // The runner's steps call into this box, so it is stopped before anything is taken apart.
    if (m_preparation)
        m_preparation->idle.reset();
    UnregisterItemHolder(&m_openedWatch);
    WatchSource(nullptr);
    // The components, bars and views were given m_context, whose pointers lead into the copy, so
    // they go before the copy does.
    m_components.clear();
    SetItem(nullptr);
    m_bars.reset();
    m_views.reset();
    m_copy.reset();
    WriteStoredViewMode(m_context.viewMode);
}

// Creates every control at a fixed place, scaled to the screen's DPI. Several hidden windows serve
// as places only: pages, bars and views are laid over their rectangles. The constructor then
// corrects the widths through FitPreviewColumn.
void CCuePropertiesDialog2::BuildWindow()
{
    const auto s = [](int n) { return ScaleByDpi(n); };
    // The left column holds the Cue page's layer bars: a caption, a path combo of 150
    // pixels and a button, as wide as the desktop draws them (its combos' arrows are
    // wider than the design's), so it and everything right of it are that much wider.
    const int wider = s(110) + PathComboExtraWidth(this);
    // The full width has room for the grids at the right, the narrow width ends after the preview.
    // ApplyViewMode switches between the two.
    m_fullWidth = s(880) + wider;
    m_narrowWidth = s(580) + wider;
    // The cue-type icon and the title combo head the box; the rest lies below them.
    const int top = s(34);
    const int height = s(560) + top;
    SetClientSize(m_fullWidth, height);

    m_typeIcon = new wxStaticBitmap(this, kBoxTypeIcon, wxBitmapBundle(), wxPoint(s(8), s(8)), wxSize(s(24), s(24)));
    m_titleCombo = new wxBitmapComboBox(this, kBoxTitleCombo, wxString(), wxPoint(s(40), s(6)), wxSize(s(324), -1), 0,
                                        nullptr, wxTE_PROCESS_ENTER);

    m_tabRow = new wxWindow(this, kBoxTabRow, wxPoint(s(8), s(8) + top), wxSize(s(20), s(28)));
    m_tabRow->Hide();
    // The row's first size is kept, because each placing of the tab buttons starts again from it.
    m_tabRowRect = m_tabRow->GetRect();
    m_leftColumn = new wxPanel(this, kBoxLeftColumn, wxPoint(s(8), s(44) + top), wxSize(s(220) + wider, s(450)), wxBORDER_THEME);
    m_navPlaceholder = new wxWindow(this, kBoxNavigation, wxPoint(s(584) + wider, s(44) + top), wxSize(s(288), s(30)));
    m_navPlaceholder->Hide();
    m_gridPlaceholder = new wxWindow(this, kBoxGrid, wxPoint(s(584) + wider, s(76) + top), wxSize(s(288), s(418)));
    m_gridPlaceholder->Hide();
    m_placeholder1073 = new wxWindow(this, kBoxPlaceholder1073, wxPoint(s(236) + wider, s(44) + top), wxSize(s(336), s(1)));
    m_placeholder1073->Hide();
    // The page's content tool bar lies over this place, above the preview.
    m_placeholder1074 = new wxWindow(this, kBoxPlaceholder1074, wxPoint(s(236) + wider, s(44) + top), wxSize(s(336), s(30)));
    m_placeholder1074->Hide();
    // The preview page beside the tree; the grids in the part only the Advanced view shows.
    auto* previewArea = new wxWindow(this, kBoxPreviewArea, wxPoint(s(236) + wider, s(76) + top), wxSize(s(336), s(418)));
    previewArea->Hide();

    // The song library's state of a lyric cue, under the left column.
    // Both may show: the second starts after the first, however long the language makes it.
    auto* noSync = new wxStaticText(this, kBoxNoSync, LoadResString(kNoSyncLabel), wxPoint(s(8), s(500) + top));
    noSync->Hide();
    // The second label starts at 80 or 8 pixels past the first, whichever is further right. At
    // normal scale a first label ending at pixel 100 puts the second at 109.
    const int lockedX = std::max(s(80), noSync->GetRect().GetRight() + 1 + s(8));
    (new wxStaticText(this, kBoxLocked, LoadResString(kLockedLabel), wxPoint(lockedX, s(500) + top)))->Hide();

    const int buttonsY = height - s(40);
    m_viewCombo = new wxChoice(this, kBoxViewCombo, wxPoint(s(8), buttonsY), wxSize(s(120), -1));
    for (unsigned id : kViewNames)
        m_viewCombo->Append(LoadResString(id));
    m_playButton = new wxButton(this, kBoxPlayCue, LoadResString(kPlayCueLabel), wxPoint(s(136), buttonsY),
                                wxSize(s(84), -1));
    BindHelpButton(new wxButton(this, kBoxHelp, LoadResString(42735), wxPoint(s(224), buttonsY), wxSize(s(64), -1)));
    new wxButton(this, kBoxOk, LoadResString(42764), wxPoint(s(332) + wider, buttonsY), wxSize(s(76), -1));
    new wxButton(this, kBoxCancel, LoadResString(42765), wxPoint(s(412) + wider, buttonsY), wxSize(s(76), -1));
    m_applyButton = new wxButton(this, kBoxApply, LoadResString(42763), wxPoint(s(492) + wider, buttonsY),
                                 wxSize(s(76), -1));
    m_applyButton->Disable();
    // Keeps the toolkit from turning the Escape key into a click on a cancel button.
    SetEscapeId(wxID_NONE);
    // The buttons' tips.
    for (const auto& [id, tip] : {std::pair{kBoxPlayCue, 41837u}, std::pair{kBoxOk, 42764u}, std::pair{kBoxCancel, 42765u},
                                  std::pair{kBoxApply, 42763u}, std::pair{kBoxHelp, 42735u}})
        if (wxWindow* button = FindWindow(id))
            button->SetToolTip(LoadResString(tip).Left(80));

    // The components find their places by these indexes, so the order is a contract with them. The
    // left column is entered twice because the page windows of the Cue and Data components both
    // lie over it and take it from 5 and 6.
    m_pageControls.windows[0] = m_tabRow;
    m_pageControls.windows[1] = m_gridPlaceholder;
    m_pageControls.windows[2] = m_placeholder1073;
    m_pageControls.windows[3] = m_placeholder1074;
    m_pageControls.windows[4] = m_navPlaceholder;
    m_pageControls.windows[5] = m_leftColumn;
    m_pageControls.windows[6] = m_leftColumn;

    // The ids are page numbers plus 8000; OnTabButton takes the 8000 off again.
    Bind(wxEVT_BUTTON, &CCuePropertiesDialog2::OnTabButton, this, 7999, 8006);
    Bind(wxEVT_BUTTON, &CCuePropertiesDialog2::OnOk, this, kBoxOk);
    Bind(wxEVT_BUTTON, &CCuePropertiesDialog2::OnCancel, this, kBoxCancel);
    Bind(wxEVT_BUTTON, &CCuePropertiesDialog2::OnApply, this, kBoxApply);
    Bind(wxEVT_BUTTON, &CCuePropertiesDialog2::OnHelp, this, kBoxHelp);
    Bind(wxEVT_CHOICE, &CCuePropertiesDialog2::OnViewCombo, this, kBoxViewCombo);
    Bind(wxEVT_CLOSE_WINDOW, &CCuePropertiesDialog2::OnClose, this);
    // The title combo: a typed name is taken when the combo loses the focus or on Enter;
    // choosing an entry takes it at once.
    // The combo loses the focus also while the dialog's base window takes it down, after
    // this dialog is gone.
    m_titleCombo->Bind(wxEVT_SET_FOCUS, [this, alive = m_alive](wxFocusEvent& event) {
        event.Skip();
        if (*alive && m_copy)
            m_rememberedTitle = m_copy->GetName();
    });
    m_titleCombo->Bind(wxEVT_KILL_FOCUS, [this, alive = m_alive](wxFocusEvent& event) {
        event.Skip();
        if (*alive)
            CommitTitle();
    });
    m_titleCombo->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitTitle(); });
    // Typing marks the box modified at once, though the name is taken only later by CommitTitle.
    // Text the box puts in itself is kept out by m_building, and text equal to the remembered name
    // is no change.
    m_titleCombo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_building && m_copy && !m_context.multiple && m_titleCombo->GetValue() != m_rememberedTitle)
            SetModified(true);
    });
    m_titleCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        if (m_building || !m_copy || m_context.multiple)
            return;
        // The remembered title is renewed along with the copy, so the text now in the combo is not
        // taken for a typed change.
        m_copy->SetTitle(m_titleCombo->GetStringSelection());
        m_rememberedTitle = m_copy->GetName();
        PostCuePageNotify(GetEventHandler(), 0);
        UpdateCaption();
    });
    Bind(EVT_CUE_PAGE_NOTIFY, &CCuePropertiesDialog2::OnNotifyEvent, this);
    // Format > Style... of the text tools: the text style dialog over the whole cue, whose
    // pages are then laid out again; only while no page of the cue is chosen.
    // The box's own "Style..." beside the text tools does the same.
    const auto restylable = [this] { return m_copy && m_copy->IsTextItem() && m_copy->CurrentPage < 0; };
    const auto restyle = [this, restylable](wxCommandEvent&) {
        if (restylable())
            OnPageNotify(NotifyTextStyle, nullptr);
    };
    Bind(wxEVT_MENU, restyle, kTextStyleCommand);
    Bind(wxEVT_BUTTON, restyle, kTextStyleCommand);
    Bind(wxEVT_UPDATE_UI, [restylable](wxUpdateUIEvent& event) { event.Enable(restylable()); }, kTextStyleCommand);
    Bind(EVT_CUE_TEXT_PAGE_MOVED, &CCuePropertiesDialog2::OnTextPageMoved, this);
    Bind(EVT_CUE_OBJECT_BAR_CHANGE, &CCuePropertiesDialog2::OnObjectBarChange, this);
    Bind(wxEVT_PG_SELECTED, &CCuePropertiesDialog2::OnGridEvent, this);
    Bind(wxEVT_PG_CHANGED, &CCuePropertiesDialog2::OnGridEvent, this);
    Bind(wxEVT_PG_CHANGING, &CCuePropertiesDialog2::OnGridEvent, this);
    // F1 goes to the help hook if there is one. Every other key is skipped, or no control in the
    // box would receive it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_F1 && GetCueBoxHooks().winHelp)
            GetCueBoxHooks().winHelp(kHelpTopicF1);
        else
            event.Skip();
    });
    // The box starts narrow although its children were placed for the full width; the load of a
    // cue sets the width its view needs.
    SetClientSize(m_narrowWidth, height);
    m_viewCombo->SetSelection(m_context.viewMode);
}

// Widens the preview column to what the bar and the preview really need and moves everything right
// of it by the same amount. It runs once, from the constructor, after views and bars exist; it
// returns without effect if either is missing.
void CCuePropertiesDialog2::FitPreviewColumn()
{
    wxWindow* area = FindWindow(kBoxPreviewArea);
    CPropertiesPreview* preview = m_views ? m_views->GetPreviewPage() : nullptr;
    if (!area || !preview || !m_bars)
        return;
    const wxSize bars = m_bars->NaturalSize();
    const wxRect column = area->GetRect();
    // Takes the larger lack of the two and never shrinks the column. With a column of 336, a bar
    // of 360 and a preview of 350, the column grows by 24.
    const int wider = std::max({0, bars.x - column.width, preview->NaturalWidth() - column.width});
    // The bar's place keeps the 2 pixels the bar leaves free below it.
    const int taller = std::max(0, bars.y + ScaleByDpi(2) - m_placeholder1074->GetSize().y);
    // Only children that start at or beyond the column's right edge move. This must happen before
    // the column itself is widened, since the test uses its old edge.
    if (wider > 0)
        for (wxWindow* child : GetChildren())
            if (!child->IsTopLevel() && child->GetPosition().x >= column.GetRight())
                child->Move(child->GetPosition() + wxPoint(wider, 0));
    for (wxWindow* place : {m_placeholder1073, m_placeholder1074})
        place->SetSize(place->GetSize() + wxSize(wider, place == m_placeholder1074 ? taller : 0));
    // What the bar gains in height the preview loses at its top, so the lower edge stays where it
    // was.
    const wxRect fitted(column.x, column.y + taller, column.width + wider, column.height - taller);
    area->SetSize(fitted);
    preview->SetSize(fitted);
    // Both stored widths grow too, or the next change of view would set the box back to its old
    // size.
    m_fullWidth += wider;
    m_narrowWidth += wider;
    SetClientSize(GetClientSize() + wxSize(wider, 0));
    PlaceBottomButtons();
}

// Sets the buttons in two groups: the view combo, Play and Help run from the left, while OK,
// Cancel and Apply end at the preview's right edge. Each control is widened to fit its text but
// never narrowed.
void CCuePropertiesDialog2::PlaceBottomButtons()
{
    const auto widen = [](wxWindow* control) {
        if (control)
            control->SetSize(std::max(control->GetSize().x, control->GetBestSize().x), control->GetSize().y);
    };
    const int gap = ScaleByDpi(4);
    int x = m_viewCombo->GetPosition().x;
    for (wxWindow* control : {static_cast<wxWindow*>(m_viewCombo), FindWindow(kBoxPlayCue), FindWindow(kBoxHelp)}) {
        widen(control);
        control->Move(x, control->GetPosition().y);
        x = control->GetRect().GetRight() + 1 + gap;
    }
    // OK, Cancel and Apply end where the preview column ends, never over the left ones.
    const wxRect column = FindWindow(kBoxPreviewArea)->GetRect();
    int right = column.GetRight() + 1 - ScaleByDpi(4);
    int needed = 0;
    for (int id : {kBoxOk, kBoxCancel, kBoxApply}) {
        widen(FindWindow(id));
        needed += FindWindow(id)->GetSize().x + gap;
    }
    // If the left group comes too close, the right group moves further right instead of covering
    // it. With the left group ending so that x is 330, a gap of 4 and three buttons of 76, the
    // right edge is at least 330 + 240 - 4 = 566.
    right = std::max(right, x + needed - gap);
    // Placed from right to left, so Apply comes first here and OK ends up leftmost.
    for (int id : {kBoxApply, kBoxCancel, kBoxOk}) {
        wxWindow* button = FindWindow(id);
        right -= button->GetSize().x;
        button->Move(right, button->GetPosition().y);
        right -= gap;
    }
}

// ---------------------------------------------------------------- lifetime watches

void CCuePropertiesDialog2::WatchSource(wxWindow* source)
{
    // Opening another cue from the same window must not bind a second handler to it.
    if (m_source == source)
        return;
    m_source = source;
    if (!source)
        return;
    auto alive = m_alive;
    // The destroy event also comes up from child windows, so its object is compared with the
    // source. The handler is never unbound; it does nothing once the box is gone, which the shared
    // flag tells, or once another source is watched.
    source->Bind(wxEVT_DESTROY, [this, alive, source](wxWindowDestroyEvent& event) {
        event.Skip();
        if (!*alive || event.GetEventObject() != source || m_source != source)
            return;
        // The window that opened the cue is going: nothing is sent to it any more.
        m_source = nullptr;
        m_opened = nullptr;
        CloseLater();
    });
}

// Keeps the cue's number beside its pointer. The number still finds the cue after its document has
// replaced the object, and -1 stands for no single cue.
void CCuePropertiesDialog2::WatchOpenedCue(CMainItem* cue)
{
    m_opened = cue;
    m_openedUnique = cue ? cue->UniqueNumber : -1;
}

// Puts the closing off until the current event is finished, because the caller may be in the
// middle of deleting the cue or the source window. Unsaved edits are dropped without a question,
// as there is nothing left to apply them to. A box closed in the meantime is left alone.
void CCuePropertiesDialog2::CloseLater()
{
    auto alive = m_alive;
    CallAfter([this, alive] {
        if (!*alive || !m_open)
            return;
        m_modified = false;
        if (m_applyButton)
            m_applyButton->Disable();
        ReleaseCue(true);
        Hide();
    });
}

// ---------------------------------------------------------------- entry points

namespace {
// The sources of the opened cue go to the top of their recent lists: the foreground of
// a cue kind that keeps a file list, and the current background.
void RememberSources(CMainItem& copy)
{
    // Cues that are not media items have no sources to remember.
    auto* media = dynamic_cast<CMediaItem*>(&copy);
    if (!media)
        return;
    const ContentBarHooks& bars = GetContentBarHooks();
    // For these kinds only the foreground is left out of the recent lists; their background is
    // still added below.
    static constexpr int kNoForegroundList[] = {CueTypeBible, CueTypeLyric, CueTypeSound, CueTypeScriptControl,
                                                CueTypeSoundControl};
    const int type = copy.GetCueType();
    if (bars.recentListForItem && std::find(std::begin(kNoForegroundList), std::end(kNoForegroundList), type) ==
                                      std::end(kNoForegroundList))
        if (CMRUArray* list = bars.recentListForItem(&copy))
            list->AddItem(media->Foreground.GetSourceDisplayName(), media->Foreground.SourceType, false);
    if (media->HasCueData() && bars.recentList)
        if (CMRUArray* list = bars.recentList(MRU_BACKGROUND)) {
            const CMediaData& background = media->GetCurrentBackgroundData();
            list->AddItem(background.GetSourceDisplayName(), background.SourceType, true);
        }
}

// 0 the script view, 1 the cue deck (or a window inside it), -1 anything else.
int ContentSourceOf(wxWindow* source)
{
    // The script view must be the source itself, while for the deck any window inside it counts,
    // so the loop climbs through the parents. A null source gives -1.
    if (source && source == ScriptViewWindow())
        return 0;
    for (wxWindow* window = source; window; window = window->GetParent())
        if (window->GetId() == PaneCues)
            return 1;
    return -1;
}
} // namespace

// Asks everything that may stop a cue from opening before the box changes anything. A DVD cue is
// refused while a DVD is playing on the output. A running time trigger recording is stopped if the
// user agrees, otherwise the box stays as it is.
bool CCuePropertiesDialog2::MayOpenCue(CMainItem& cue)
{
    const CueBoxHooks& hooks = GetCueBoxHooks();
    if (IsDvdCue(cue) && hooks.dvdPlayingOnOutput && hooks.dvdPlayingOnOutput()) {
        ShowWindowMessageBox(this, LoadResString(kDvdPlaying), wxString(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CTimeTriggerRecorder* recorder = GetScriptTimeTriggerRecorder();
    if (recorder && recorder->IsRecording()) {
        if (ShowWindowMessageBox(this, LoadResString(kStopRecording), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        recorder->StopRecording();
    }
    return true;
}

// Returns false when the opening is refused, when the user cancels the question about unsaved
// changes or when the cue cannot be cloned. The box counts as open, and the hook is told so, only
// after the cue is completely loaded.
bool CCuePropertiesDialog2::ShowCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple, int,
                                    int viewMode, bool flagA, bool flagB)
{
    // A cue opened while the box prepares itself finds it as an unprepared box.
    EndPreparation();
    if (!cue || !MayOpenCue(*cue))
        return false;
    const CBusyCursor wait;
    if (!LoadCue(source, cue, slide, page, multiple, viewMode, flagA, flagB))
        return false;
    // The preview the load asked for comes with the box, not a turn after it: the box's
    // first paint shows it, and the preview's and gallery's controls show their states for
    // the cue when the box shows, not those of no cue first.
    if (m_previewQueued && m_views) {
        // Cleared before the refresh, so the queued refresh finds nothing left to do.
        m_previewQueued = false;
        m_views->Refresh();
    }
    m_open = true;
    if (GetCueBoxHooks().openChanged)
        GetCueBoxHooks().openChanged(true);
    Show();
    Raise();
    return true;
}

// Runs in one go the same parts that PrepareNextStep spreads over several steps. A change of the
// order here belongs there too. m_building, set by TakeCue, is cleared after the pages are made
// and before they are shown.
bool CCuePropertiesDialog2::LoadCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple,
                                    int viewMode, bool flagA, bool flagB)
{
    CueLoad load;
    if (!TakeCue(source, cue, slide, page, multiple, viewMode, flagA, flagB, load))
        return false;
    CreateComponents();
    m_building = false;
    ShowLoadedCue(load);
    RefreshAll(true);
    FinishLoadedCue(load);
    return true;
}

// Makes the box's copy and fills m_context, but creates no page. On success it leaves m_building
// set, and the caller must clear it. A cue that is already open keeps its copy with all its edits;
// only its page and view are chosen again.
bool CCuePropertiesDialog2::TakeCue(wxWindow* source, CMainItem* cue, int slide, int page, bool multiple,
                                    int viewMode, bool flagA, bool flagB, CueLoad& load)
{
    m_keepSelection = multiple;
    if (!multiple)
        m_selection.clear();
    m_closing = false;
    GetContentSourceState() = ContentSourceOf(source);
    const int cueType = cue->GetCueType();
    page = ChoosePageForCue(cueType, page);

    // The cue may also be the box's own copy, as PrepareMultipleSelection passes it. Then there is
    // nothing to clone, and releasing the copy would delete the cue being opened.
    const bool isNew = cue != m_opened && cue != m_copy.get();
    if (isNew) {
        // Asked before anything is let go of, so after Cancel the box still shows the old cue with
        // its edits.
        if (!PromptApplyChanges())
            return false;
        if (m_views)
            m_views->GetTimeGrid()->CloseWindow(false);
        m_newSong = false;
        WatchSource(source);
        WatchOpenedCue(cue);
        // A cue the box owns is deleted once another is opened, but not when it is itself the one
        // being opened.
        if (m_ownedCue.get() != cue)
            m_ownedCue.reset();
        // While the box is hidden, the page windows may stay as they show, and the next cue
        // changes only what differs. In a visible box they are hidden.
        m_releaseKeepsWindows = !IsShown();
        ReleasePreview();
        SetItem(nullptr);
        ReleaseComponents(m_releaseKeepsWindows);
        m_releaseKeepsWindows = false;
        // Assigning the new copy deletes the old one, so the preview, the engine and the
        // components have let go of it just above.
        m_copy = CloneItem(*cue);
        if (!m_copy)
            return false;
        if (auto* text = dynamic_cast<CTextItem*>(m_copy.get()); text && cueType != CueTypeKey)
            text->ClearSpecialPageNoteTypes();
    }
    CMainItem* copy = m_copy.get();
    if (cueType == CueTypeKey && copy->IsMediaItem()) {
        CMediaData& background = static_cast<CMediaItem*>(copy)->GetCurrentBackgroundData();
        if (background.SourceType != 7)
            background.SourceType = 7;
    }
    // A negative slide leaves the copy on the page it was cloned with. A text cue without pages is
    // always set to -1.
    if (slide >= 0)
        copy->CurrentPage = slide;
    if (copy->IsTextItem() && copy->GetPageCount() == 0)
        copy->CurrentPage = -1;
    // Kept because SetModified stamps the copy with the current time. If loading causes that,
    // FinishLoadedCue puts the old time back.
    m_templateModified = copy->TemplateModified;
    // Pages laid out for another screen shape are laid out again, and the box holds an
    // edit from the start. A cue never laid out (a new one) is left as it is.
    bool repaginated = false;
    auto* text = dynamic_cast<CTextItem*>(copy);
    if (text && text->TextData.SizeScreenX != 0 && text->NeedsRepagination()) {
        ShowWindowMessageBox(this, LoadResString(kRepaginated), wxString(), MB_OK | MB_ICONINFORMATION);
        text->Repaginate(0, 1);
        repaginated = true;
    }

    // Set from here until the pages are made, so that filling controls is not taken for the user's
    // editing.
    m_building = true;
    m_context.page = page;
    // The Cue page edits the cue as a whole, so no single page is chosen there.
    if (page == PageCue)
        copy->CurrentPage = -1;
    // The title and id the song had when it was opened. SaveEditedSong gets them beside the edited
    // song.
    if (auto* lyric = dynamic_cast<CLyricItem*>(copy)) {
        m_songTitle = lyric->SongTitle;
        m_songId = lyric->SongID;
    }
    // A plain pointer into m_copy. ReleaseCue clears it before the copy is deleted.
    m_context.copy = copy;
    m_context.multiple = multiple;
    m_context.textSelection = flagA;
    m_context.passThrough = flagB;
    load = CueLoad{cueType, viewMode, isNew, repaginated};
    return true;
}

// Brings the box around the pages up to date: labels, recent lists, page numbers, caption and
// view. The view is applied by force, since the width and the tab buttons must fit the new cue
// even when the mode is the same.
void CCuePropertiesDialog2::ShowLoadedCue(const CueLoad& load)
{
    CMainItem* copy = m_copy.get();
    ShowSongLibraryState();
    RememberSources(*copy);
    if (copy->GetCueType() == CueTypeBible || copy->GetCueType() == CueTypeLyric)
        static_cast<CMediaItem*>(copy)->Slides.NumberTitleAndBlankPages();
    if (auto* lyric = dynamic_cast<CLyricItem*>(copy))
        ListUnlistedTitleAndBlankPages(*lyric);
    UpdateCaption();
    ChooseMediaForPage();
    ApplyViewMode(ChooseViewMode(load.cueType, m_context.viewMode, load.viewMode, m_context.page), true);
}

// Sets the modified state last, after all filling. A repaginated cue starts as modified, a newly
// opened one starts unmodified with its old time stamp, and a cue that was already open keeps the
// state it had.
void CCuePropertiesDialog2::FinishLoadedCue(const CueLoad& load)
{
    CMainItem* copy = m_copy.get();
    SetItemAndReload(copy);
    if (load.repaginated) {
        SetModified(true);
    } else if (load.isNew) {
        m_modified = false;
        m_applyButton->Disable();
        copy->TemplateModified = m_templateModified;
    }
}

// For a cue that is in no document yet. The box takes it over only after it has been shown,
// because m_opened goes on pointing at it; if the opening fails, the cue is deleted with the
// parameter.
bool CCuePropertiesDialog2::ShowNewCue(wxWindow* source, std::unique_ptr<CMainItem> cue, int slide, int page,
                                       int viewMode)
{
    if (!cue || !ShowCue(source, cue.get(), slide, page, false, -1, viewMode, false, false))
        return false;
    m_ownedCue = std::move(cue);
    return true;
}

// Shows the cue anew when its source has changed it. Changes that come from the box's own Apply
// are ignored through m_applying, or each Apply would load the cue again.
void CCuePropertiesDialog2::FollowCurrentCue(wxWindow* source, CMainItem* cue)
{
    if (!IsShown() || !cue || source != m_source || !m_opened || m_applying)
        return;
    // The source may have put a new object in place of the old one, so an equal unique number is
    // enough.
    if (cue != m_opened && cue->UniqueNumber != m_openedUnique)
        return;
    if (m_modified) {
        ShowWindowMessageBox(this, LoadResString(kModifiedOutside), wxString(), MB_OK | MB_ICONSTOP);
        m_modified = false;
        m_applyButton->Disable();
    }
    // With m_opened cleared, TakeCue sees a new cue and clones it again, even if the object is the
    // same one. Otherwise the box would keep its outdated copy.
    m_opened = nullptr;
    ShowCue(source, cue, -1, -1, false, -1, -1, false, false);
}

// Closes the box without a question when its source or cue goes away. A null source or a null cue
// matches whatever the box shows.
void CCuePropertiesDialog2::CloseForDocument(wxWindow* source, const CMainItem* cue)
{
    if (source && source != m_source)
        return;
    if (cue && cue != m_opened && cue->UniqueNumber != m_openedUnique)
        return;
    if (!IsShown() && !m_open)
        return;
    m_modified = false;
    m_applyButton->Disable();
    m_fromLibrary = false;
    ReleaseCue(true);
    Hide();
}

// True means that the caller may go on. Yes applies and returns whether that worked, No only
// clears the modified state and leaves the edits in the copy for the caller to drop, and Cancel
// returns false.
bool CCuePropertiesDialog2::PromptApplyChanges()
{
    if (!m_modified)
        return true;
    if (!m_copy) {
        m_modified = false;
        return true;
    }
    const int answer = ShowWindowMessageBox(this, LoadResString(kAskApply), LoadResString(kAskApplyCaption),
                                            MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return Apply(true);
    if (answer == IDNO) {
        m_modified = false;
        m_applyButton->Disable();
        return true;
    }
    return false;
}

// With force the question is still asked, so the user can save, but the box closes whatever the
// answer is.
bool CCuePropertiesDialog2::CloseBox(bool force)
{
    if (!m_open)
        return true;
    if (m_modified && !PromptApplyChanges() && !force)
        return false;
    m_fromLibrary = false;
    ReleaseCue(true);
    Hide();
    return true;
}

// Keeps the flag and the Apply button in step. The copy's time stamp changes only when an edit is
// marked with stamp set; clearing the flag does not bring the old time back.
void CCuePropertiesDialog2::SetModified(bool modified, bool stamp)
{
    m_modified = modified;
    m_applyButton->Enable(modified);
    if (modified && m_copy && stamp)
        m_copy->TemplateModified = Now();
}

void CCuePropertiesDialog2::PrepareMultipleSelection(wxWindow* source, CMainItemArray& cues)
{
    EndPreparation();
    // Goes backwards so that removing an entry does not shift those still to be checked. The
    // caller's own array is shortened by this.
    for (int i = cues.GetSize() - 1; i >= 0; --i)
        if (!cues[i]->IsMediaItem())
            cues.RemoveAt(i);
    if (cues.GetSize() < 2)
        return;
    std::unique_ptr<CMainItem> working = CreateMultiSelectionItem(cues);
    if (!working)
        return;
    if (!PromptApplyChanges())
        return;
    // Numbers are kept instead of pointers, because the cues may be replaced or deleted while the
    // box is open. ApplyMultiple looks them up again.
    std::vector<int32_t> numbers;
    for (CItem* cue : cues)
        numbers.push_back(static_cast<CMainItem*>(cue)->UniqueNumber);
    // The working cue becomes the box's copy; it stands for no single opened cue.
    m_modified = false;
    // Must come before the new copy and the selection are stored, since ReleaseCue clears both.
    ReleaseCue();
    const bool textSelection = working->IsTextItem();
    m_copy = std::move(working);
    WatchSource(source);
    m_opened = nullptr;
    m_openedUnique = -1;
    m_selection = numbers;
    // Passes the box's own copy as the cue, so TakeCue does not clone it, and passes multiple as
    // true, so the selection just stored is kept.
    ShowCue(source, m_copy.get(), 0, PageCue, true, -1, -1, textSelection, false);
}

// ---------------------------------------------------------------- apply

bool CCuePropertiesDialog2::Apply(bool askSongSave)
{
    wxBusyCursor wait;
    if (m_views)
        m_views->GetTimeGrid()->CloseWindow(true);
    // With several cues there is no single opened cue to send to, so the merge takes its own path.
    if (m_keepSelection && !m_selection.empty())
        return ApplyMultiple();
    Stop();
    CMainItem* copy = m_copy.get();
    if (m_modified && m_opened && copy) {
        // A time trigger without any trigger is sent as no control at all. The copy itself gets
        // its old control type back on every way out where it still exists, so the page goes on
        // showing the user's choice.
        const int32_t controlType = copy->LoopCommand.ControlType;
        if (copy->IsMediaItem() && controlType == ControlTimeTrigger && copy->LoopCommand.TBMTrigger.IsEmpty())
            copy->LoopCommand.ControlType = ControlNone;
        if (auto* lyric = dynamic_cast<CLyricItem*>(copy)) {
            // Without the hook the option counts as 1. For the option 2 the song is neither
            // checked nor saved here, unless m_fromLibrary is set.
            const int sync = GetCueBoxHooks().synchronizeOption ? GetCueBoxHooks().synchronizeOption() : 1;
            if (sync != 2 || m_fromLibrary) {
                // A song without a page is refused with a message. Returning false keeps the box
                // open and modified, so the user can add a stanza.
                if (lyric->GetPageCount() == 0) {
                    copy->LoopCommand.ControlType = controlType;
                    ShowWindowMessageBox(this, LoadResString(kAddStanza), wxString(), MB_OK | MB_ICONWARNING);
                    return false;
                }
                // If the song is not saved, nothing is sent to the source either, so the script
                // and the song library do not drift apart.
                if (askSongSave && !SaveEditedSong(*lyric, m_songTitle, m_songId)) {
                    copy->LoopCommand.ControlType = controlType;
                    return false;
                }
                m_songTitle = lyric->SongTitle;
                m_songId = lyric->SongID;
            }
        }
        UpdateCaption();
        // The source may report the changed cue back during this call; FollowCurrentCue must not
        // take that for an outside change.
        m_applying = true;
        if (m_source)
            SendUpdateCueFromCopy(m_source->GetEventHandler(), m_openedUnique, *copy);
        m_applying = false;
        // A source that replaced the cue by another kind closed the box and freed the copy.
        if (m_copy.get() != copy)
            return true;
        copy->LoopCommand.ControlType = controlType;
        if (auto* lyric = dynamic_cast<CLyricItem*>(copy); lyric && GetCueBoxHooks().lyricApplied)
            GetCueBoxHooks().lyricApplied(*lyric);
        // The hook may have released the copy as well, so the pointer is compared once more before
        // the flags are touched.
        if (m_copy.get() != copy)
            return true;
    }
    m_fromLibrary = false;
    m_modified = false;
    m_applyButton->Disable();
    return true;
}

// Merges the working cue into a clone of each selected cue and sends the clones. The cues in the
// document stay untouched until their owner takes the clones. Without changes or without an open
// script it only clears the modified state.
bool CCuePropertiesDialog2::ApplyMultiple()
{
    CReportView* view = CReportView::GetScriptView();
    CMainScriptDoc* doc = view ? view->Core().GetDocument() : nullptr;
    if (!m_modified || !m_copy || !doc) {
        m_modified = false;
        m_applyButton->Disable();
        return true;
    }
    auto* working = dynamic_cast<CMediaItem*>(m_copy.get());
    CMainItemArray clones;
    std::vector<int32_t> numbers;
    // A cue deleted since the box was opened is no longer found and is passed over.
    for (int32_t number : m_selection) {
        CMainItem* opened = doc->FindItem(number, true);
        if (!opened || !working)
            continue;
        const CMediaData& fg = working->Foreground;
        // The foreground counts as changed only if the working cue has a real one, that is, its
        // type is not -2 and its name is not a single space, and if that name differs from the
        // selected cue's.
        const bool fgChanged = fg.SourceType != -2 && fg.GetSourceDisplayName() != " " && opened->IsMediaItem() &&
                               fg.GetSourceDisplayName() !=
                                   static_cast<CMediaItem*>(opened)->Foreground.GetSourceDisplayName();
        std::unique_ptr<CMainItem> clone = CloneItem(*opened);
        working->MergeSettings(*clone, false, 1);
        clone->ModificationTime = Now();
        if (auto* media = dynamic_cast<CMediaItem*>(clone.get())) {
            for (int i = 0; i < media->Slides.GetSize(); ++i) {
                CVerse& page = media->Slides[i];
                if (page.IsBlankSub1())
                    continue;
                // The values 2, 0x7FFFFFFF and -1 in the working cue mean that the pages keep what
                // they have. A working advance of -1, for example, leaves a manual and a timed
                // page as they are.
                if (working->FGTransition != 2)
                    page.FGTransition = working->FGTransition;
                if (working->FGTransitionSpeed != 0x7FFFFFFF)
                    page.FGTransitionSpeed = working->FGTransitionSpeed;
                if (working->Advance != -1) {
                    page.Advance = working->Advance;
                    page.AdvanceTime = working->AdvanceTime;
                }
                if (fgChanged)
                    page.Foreground.SourceType = 8;
            }
        }
        // The two lists grow together, so the clone at an index belongs to the number at the same
        // index. A skipped cue is in neither.
        numbers.push_back(number);
        clones.Add(clone.release());
    }
    m_applying = true;
    // The script view takes every copy as one replacement: one undo step.
    if (m_source == ScriptViewWindow())
        view->Editing().ApplyEditedCopies(numbers, clones);
    else if (m_source)
        for (int i = 0; i < clones.GetSize(); ++i)
            SendUpdateCueFromCopy(m_source->GetEventHandler(), numbers[static_cast<size_t>(i)],
                                  *static_cast<CMainItem*>(clones[i]));
    m_applying = false;
    // The array holds plain pointers released from their owners above, so the clones must be
    // deleted by hand once the source has been served.
    clones.DeleteAll();
    m_modified = false;
    m_applyButton->Disable();
    return true;
}

// ---------------------------------------------------------------- pages

void CCuePropertiesDialog2::TakeScriptCues()
{
    // Points at the cue list of the script open now, or at nothing. The script can close while the
    // box stays open, so this is read again before pages or notices use it.
    CReportView* view = CReportView::GetScriptView();
    CMainScriptDoc* doc = view ? view->Core().GetDocument() : nullptr;
    m_context.scriptCues = doc ? &doc->Cues : nullptr;
}

// Makes and fills the pages again for the same copy, for example after its content was replaced.
// The old value of m_building is put back instead of false, because this may run inside a load.
void CCuePropertiesDialog2::ReloadPages()
{
    ChooseMediaForPage();
    const bool building = m_building;
    m_building = true;
    CreateComponents();
    PlaceTabButtons();
    m_building = building;
    UpdateCaption();
    RefreshAll(true);
}

void CCuePropertiesDialog2::CreateComponents()
{
    BeginComponents();
    for (auto& component : m_components)
        CreateComponentPage(*component);
}

// The component objects are made for the first cue and kept. Only their pages are made and
// released from cue to cue.
void CCuePropertiesDialog2::BeginComponents()
{
    m_tabRow->SetSize(m_tabRowRect);
    TakeScriptCues();
    // Made once: each cue's pages are made over the windows the last cue's left.
    if (m_components.empty())
        m_components = MakeCueComponents();
}

void CCuePropertiesDialog2::CreateComponentPage(CBaseComponent& component)
{
    component.CreatePage(&m_context, m_pageControls, &GetContentSourceState());
}

// ---------------------------------------------------------------- the preparation after start

void CCuePropertiesDialog2::PrepareFirstOpen()
{
    // Also finishes a preparation that was begun in idle time. It returns if none can be started.
    if (!IsPreparing() && !BeginPreparation())
        return;
    while (PrepareNextStep()) {
    }
}

bool CCuePropertiesDialog2::BeginPreparation()
{
    // Only a box that has never shown or loaded anything can be prepared. Existing components mean
    // that the work has been done already.
    if (m_preparation || m_open || m_copy || IsShown() || !m_components.empty())
        return false;
    m_preparation = std::make_unique<Preparation>();
    CVerse stanza(SlideVerse);
    stanza.Number = 1;
    // Four lines of a stanza's length, every letter and digit among them.
    stanza.Text = "Come, sing a song of joy and praise\nThe quick brown fox jumps over\n"
                  "The lazy dog 0123456789, yes!\nWhy vex? Jolly kings quiz them.";
    m_preparation->song.Slides.Add(stanza);
    // Saved before the first step, because TakeCue replaces all three.
    m_preparation->songTitle = m_songTitle;
    m_preparation->songId = m_songId;
    m_preparation->sourceState = GetContentSourceState();
    return true;
}

void CCuePropertiesDialog2::PrepareFirstOpenWhenIdle()
{
    // Needs the application object, and leaves the box alone when a preparation cannot begin.
    if (!wxTheApp || !BeginPreparation())
        return;
    // The last step ends the preparation, and the runner with it.
    m_preparation->idle =
        std::make_unique<CIdleStepRunner>([this] { return PrepareNextStep() ? IdleStep::More : IdleStep::Done; });
    m_preparation->idle->Start();
}

// Does one piece of the preparation and returns whether more is left. With three components, step
// 0 takes the song, step 1 makes the Cue page's window, steps 2 to 4 make one page each, steps 5
// to 9 are the cases 0 to 4 below, and from step 10 the toolkit windows follow.
bool CCuePropertiesDialog2::PrepareNextStep()
{
    if (!m_preparation)
        return false;
    Preparation& prepared = *m_preparation;
    const size_t step = prepared.step++;
    // The song's copy, then one component's page a step.
    if (step == 0) {
        if (!TakeCue(nullptr, &prepared.song, -1, PageCue, false, -1, false, false, prepared.load)) {
            EndPreparation();
            return false;
        }
        BeginComponents();
        return true;
    }
    // The copy is gone if something released the cue between two steps. There is nothing left to
    // prepare then.
    if (!m_copy) {
        EndPreparation();
        return false;
    }
    // The Cue page's window, the largest part of its page, in a step of its own.
    if (step == 1) {
        for (auto& component : m_components)
            if (auto* cue = dynamic_cast<CCueComponent*>(component.get()))
                cue->MakePageWindow(m_leftColumn);
        return true;
    }
    const size_t components = m_components.size();
    if (step - 1 <= components) {
        // The script open now, read again at each step: one may have closed meanwhile.
        TakeScriptCues();
        CreateComponentPage(*m_components[step - 2]);
        return true;
    }
    // Counts the steps after the last component's page from 0. The cases do what LoadCue does
    // after making the pages, in the same order.
    const size_t later = step - components - 2;
    switch (later) {
    case 0:
        m_building = false;
        ShowLoadedCue(prepared.load);
        return true;
    case 1:
        ShowPages();
        return true;
    case 2:
        RefreshBars(true);
        return true;
    case 3:
        FinishLoadedCue(prepared.load);
        return true;
    case 4:
        // The preview drawn now, unless the refresh the load queued has drawn it.
        if (m_previewQueued && m_views)
            m_views->Refresh();
        m_previewQueued = false;
        return true;
    default: break;
    }
    // The toolkit windows, a part a step; then the song goes.
    if (RealizeHiddenWindowPart(this, later - 5))
        return true;
    (void)wxHOURGLASS_CURSOR;
    // Reached when no window part is left. It releases the song and puts the box's earlier state
    // back.
    EndPreparation();
    return false;
}

// Called before a real cue is opened, and does nothing when no preparation is running. The
// preparation is first moved into a local, so a nested call returns at once and OnPageNotify works
// again. The local also keeps the song alive until ReleaseCue has let go of it.
void CCuePropertiesDialog2::EndPreparation()
{
    if (!m_preparation)
        return;
    const std::unique_ptr<Preparation> prepared = std::move(m_preparation);
    m_building = false;
    ReleaseCue();
    m_songTitle = prepared->songTitle;
    m_songId = prepared->songId;
    GetContentSourceState() = prepared->sourceState;
}

void CCuePropertiesDialog2::ReleaseComponents(bool keepShown)
{
    for (auto& component : m_components)
        component->ReleasePage(keepShown);
}

// The row goes back to its first size, and then the components place their buttons in it one after
// another.
void CCuePropertiesDialog2::PlaceTabButtons()
{
    m_tabRow->SetSize(m_tabRowRect);
    for (auto& component : m_components)
        component->PlaceTabButton(m_tabRow);
}

// Changes the view and the box's width. A mode out of range becomes the simple one. Without force
// an unchanged mode does nothing; a load uses force because the cue has changed even if the mode
// has not.
void CCuePropertiesDialog2::ApplyViewMode(int mode, bool force)
{
    if (mode < ViewSimple || mode > ViewAdvanced)
        mode = ViewSimple;
    const bool changed = mode != m_context.viewMode;
    if (!changed && !force)
        return;
    const int oldMode = m_context.viewMode;
    m_context.viewMode = mode;
    PlaceTabButtons();
    bool current = false;
    for (auto& component : m_components)
        current = current || component->IsCurrent();
    // The page chosen before may not exist in the new view. The box then goes back to the Cue
    // page, with no single page of the cue chosen.
    if (!current && m_copy && m_context.page != PageCue) {
        m_context.page = PageCue;
        m_copy->CurrentPage = -1;
        if (changed)
            RefreshAll(true);
    }
    const wxSize client = GetClientSize();
    if (mode == ViewAdvanced && (oldMode != ViewAdvanced || force))
        SetClientSize(m_fullWidth, client.y);
    else if (mode != ViewAdvanced && (oldMode == ViewAdvanced || force))
        SetClientSize(m_narrowWidth, client.y);
    m_viewCombo->SetSelection(mode);
}

// The user's choice passes through ChooseViewMode, which may settle on another mode for this kind
// of cue. The refresh afterwards also sets the combo back to the mode really used.
void CCuePropertiesDialog2::SetViewMode(int mode)
{
    ApplyViewMode(ChooseViewMode(m_copy ? m_copy->GetCueType() : 0, m_context.viewMode, mode, PageCue), false);
    RefreshAll(true);
}

void CCuePropertiesDialog2::SelectPage(int page)
{
    // Done before the test for an unchanged page, so choosing the Cue page again still stops the
    // media and drops the chosen page.
    if (page == PageCue) {
        Stop();
        if (m_copy)
            m_copy->CurrentPage = -1;
    }
    if (page == m_context.page)
        return;
    m_context.page = page;
    ChooseMediaForPage();
    // Changing the page is no edit, so the notice asks for a refresh without marking the box
    // modified.
    PostCuePageNotify(GetEventHandler(), NotifyRefresh | NotifyNotModified);
}

// Both labels belong to lyric cues only. ReleaseCue calls this after the copy is gone, which hides
// them.
void CCuePropertiesDialog2::ShowSongLibraryState()
{
    const bool lyric = m_copy && m_copy->GetCueType() == CueTypeLyric;
    const CueBoxHooks& hooks = GetCueBoxHooks();
    if (wxWindow* noSync = FindWindow(kBoxNoSync))
        noSync->Show(lyric && hooks.synchronizeOption && hooks.synchronizeOption() == 2);
    if (wxWindow* locked = FindWindow(kBoxLocked))
        locked->Show(lyric && hooks.songLibraryLocked && hooks.songLibraryLocked());
}

// Points m_context.media at the layer the current page edits, or at nothing for the other pages.
// The pointer leads into the copy, so it must be chosen again whenever the page or the copy's
// content changes.
void CCuePropertiesDialog2::ChooseMediaForPage()
{
    m_context.media = nullptr;
    auto* media = m_copy && m_copy->IsMediaItem() ? static_cast<CMediaItem*>(m_copy.get()) : nullptr;
    if (!media)
        return;
    switch (m_context.page) {
    case PageForeground: m_context.media = &media->Foreground; break;
    case PageBackground: m_context.media = &GetCurrentBGMediaData(*media); break;
    case PageSoundtrack: m_context.media = &media->GetCurrentSoundtrackData(); break;
    default: break;
    }
}

// The pages come first and the bars after them. With full set the bars are built anew, otherwise
// only refilled.
void CCuePropertiesDialog2::RefreshAll(bool full)
{
    ShowPages();
    RefreshBars(full);
}

// m_building is set while the pages fill their controls and then put back to what it was, because
// this also runs during a load.
void CCuePropertiesDialog2::ShowPages()
{
    TakeScriptCues();
    const bool building = m_building;
    m_building = true;
    for (auto& component : m_components)
        component->ShowPage();
    m_building = building;
}

void CCuePropertiesDialog2::RefreshBars(bool full)
{
    const bool building = m_building;
    m_building = true;
    if (m_bars)
        full ? m_bars->Rebuild() : m_bars->Refill();
    m_building = building;
    m_viewCombo->SetSelection(m_context.viewMode);
    RefreshPreview(0);
}

// Refreshes the content in place, without showing the pages anew. The window with the focus is
// noted first and gets it back at the end, so the user can go on typing.
void CCuePropertiesDialog2::ContentRefresh()
{
    wxWindow* focus = FindFocus();
    TakeScriptCues();
    if (m_bars)
        m_bars->Refill();
    const bool building = m_building;
    m_building = true;
    for (auto& component : m_components)
        component->Refresh();
    m_building = building;
    RefreshPreview(0);
    if (focus && focus->IsShown())
        focus->SetFocus();
}

void CCuePropertiesDialog2::UpdateCaption()
{
    // Which window the box follows names the second part of the caption.
    // The script view names none: "Cues" is the cue deck's label.
    CueBoxSource source = CueBoxSource::Other;
    // Climbs from the source to its parents and stops at the first pane it knows.
    for (wxWindow* window = m_source; window && source == CueBoxSource::Other; window = window->GetParent()) {
        if (window->GetId() == PaneCues)
            source = CueBoxSource::Cues;
        else if (window->GetId() == PaneSongs)
            source = CueBoxSource::QuickSongs;
        else if (window->GetId() == PaneBibles)
            source = CueBoxSource::QuickBibles;
        else if (window->GetId() == PaneText)
            source = CueBoxSource::QuickText;
    }
    SetTitle(CueBoxCaption(m_copy.get(), m_context.multiple, source, GetFrameHooks().productTitle));
    // The icon follows the opened cue where there is one. The copy's own icon serves when several
    // cues are edited.
    const int openedIcon = m_opened ? m_opened->GetIconType() : (m_copy ? m_copy->GetIconType() : -1);
    m_typeIcon->SetBitmap(LoadEditorIcon(CueTypeIconId(m_copy.get(), openedIcon, m_context.multiple)));
    FillTitleCombo();
}

// Entry 0 is the name the cue has by default, entry 1 its own title, if it has one that differs.
// With several cues there is a single fixed entry. m_building keeps the text handler from marking
// the box modified.
void CCuePropertiesDialog2::FillTitleCombo()
{
    const bool building = m_building;
    m_building = true;
    m_titleCombo->Clear();
    if (m_context.multiple) {
        m_titleCombo->Append(LoadResString(kMultipleTitle));
        m_titleCombo->SetSelection(0);
    } else if (m_copy) {
        const wxString defaultName = m_copy->GetDefaultName();
        m_titleCombo->Append(defaultName, LoadEditorIcon(CueTypeIconId(m_copy.get(), m_copy->GetIconType(), false)));
        if (!m_copy->Title.empty() && m_copy->Title != defaultName)
            m_titleCombo->Append(m_copy->Title);
        m_rememberedTitle = m_copy->GetName();
        // A cue with its own name needs entry 1. If the title equals the default name that entry
        // does not exist, and the name is shown as text instead.
        const int entry = m_copy->CueNameType == 0 ? 0 : 1;
        if (entry < static_cast<int>(m_titleCombo->GetCount()))
            m_titleCombo->SetSelection(entry);
        else
            m_titleCombo->SetValue(m_rememberedTitle);
    }
    m_building = building;
}

// Takes a typed name when the combo loses the focus or Enter is pressed. Text equal to the current
// name changes nothing, so the second of these two events has no effect. With several cues no name
// is taken.
void CCuePropertiesDialog2::CommitTitle()
{
    if (m_building || !m_copy)
        return;
    const wxString text = m_titleCombo->GetValue();
    if ((m_context.multiple && text == LoadResString(kMultipleTitle)) || text == m_copy->GetName())
        return;
    if (m_context.multiple)
        return;
    m_copy->SetTitle(text);
    m_rememberedTitle = m_copy->GetName();
    if (GetCueNameHooks().rememberCueName)
        GetCueNameHooks().rememberCueName(text);
    // The box is marked here directly, so the notice that follows asks only for the new caption.
    SetModified(true);
    PostCuePageNotify(GetEventHandler(), NotifyCaption | NotifyNotModified);
}

bool CCuePropertiesDialog2::SaveSongData()
{
    auto* lyric = dynamic_cast<CLyricItem*>(m_copy.get());
    if (!lyric || !SaveEditedSong(*lyric, m_songTitle, m_songId))
        return false;
    // The saved title and id become the ones the next save compares with or starts from.
    RememberSong(lyric->SongTitle, lyric->SongID);
    return true;
}

void CCuePropertiesDialog2::RememberSong(const wxString& title, const wxString& songId)
{
    m_songTitle = title;
    m_songId = songId;
}

// Lays out the copy's pages again and refreshes the box if that succeeded. The cast is valid only
// for a media item, which the caller in OnPageNotify has tested. Plain text files do not stop the
// preview first.
void CCuePropertiesDialog2::RepaginateCopy(int paginateFlags)
{
    auto& cue = static_cast<CMediaItem&>(*m_copy);
    if (!cue.IsTextItem())
        return;
    const bool textFile = IsPlainTextFileCue(cue);
    // The preview stops playing before the pages it shows change.
    if (!textFile)
        OnPageNotify(NotifyStopMedia, nullptr);
    bool done = false;
    auto* bible = cue.GetCueType() == CueTypeBible ? static_cast<CDBItem*>(&cue) : nullptr;
    if (!textFile && bible && (paginateFlags & 2) && bible->SplitMode == 3) {
        // One verse a paragraph: the passage is laid out again from the Bible.
        EnsureMinimumTextArea(cue, cue.TextData.cf.yHeight / 20);
        const int page = cue.CurrentPage;
        done = bible->ReloadPassage();
        // The new layout may have fewer pages: page 7 of a passage that now has five becomes page
        // 4, the last one. With no pages left it becomes -1.
        cue.CurrentPage = std::min(page, cue.GetPageCount() - 1);
    } else {
        done = RepaginateTextCue(cue, paginateFlags);
    }
    if (!done)
        return;
    OnPageNotify(NotifyReloadContent, nullptr);
    RefreshAll(true);
}

// Handles the notices of pages and bars in two forms. With a cue, the opened cue has changed
// outside the box and its content replaces the copy's. Without one, PlanPageNotification turns the
// flags into steps, which run in the order it gives.
void CCuePropertiesDialog2::OnPageNotify(unsigned flags, CMainItem* cue)
{
    // The song the box prepares itself on is no cue: its pages' notices go unheard.
    if (!m_copy || m_preparation)
        return;
    TakeScriptCues();
    if (cue) {
        if (cue != m_opened)
            return;
        const bool key = cue->GetCueType() == CueTypeKey;
        // The preview lets go before its content is overwritten. A key cue keeps it and is only
        // refreshed, after which nothing more is to be done.
        if (!key)
            ReleasePreview();
        CloneByArchive(*cue, *m_copy);
        ReloadPages();
        if (key) {
            RefreshPreview(0);
            return;
        }
        // The given flags are replaced: a reloaded cue needs its content shown again, whatever was
        // asked for.
        flags = NotifyReloadContent | NotifyNoPreview;
    }
    for (NotifyStep step : PlanPageNotification(flags)) {
        switch (step) {
        case NotifyStep::StopMedia: Stop(); break;
        case NotifyStep::Repaginate:
            if ((flags & (NotifyRepaginate | NotifyRepaginateAlways)) && m_copy->IsMediaItem())
                RepaginateCopy(RepaginateFlagsForNotify(flags));
            break;
        case NotifyStep::RefreshPreview: RefreshPreview(0); break;
        case NotifyStep::RefreshAll: RefreshAll(true); break;
        case NotifyStep::RefreshLight: RefreshAll(false); break;
        case NotifyStep::ReloadSlides:
            if (m_copy->IsMediaItem())
                ReloadSlideShowFile(static_cast<CMediaItem&>(*m_copy));
            break;
        case NotifyStep::ContentRefresh: ContentRefresh(); break;
        case NotifyStep::Caption: UpdateCaption(); break;
        case NotifyStep::MarkIn:
            // The mark is set at the position where the layer plays now. Pages without a media
            // layer have no place to store it.
            if (m_context.media)
                m_context.media->PlayFrom = static_cast<int32_t>(GetMediaPosition(m_layer));
            break;
        case NotifyStep::MarkOut:
            if (m_context.media)
                m_context.media->PlayTo = static_cast<int32_t>(GetMediaPosition(m_layer));
            break;
        case NotifyStep::CheckInOut:
            if (m_context.media)
                CheckInOutFrames(*m_context.media, (flags & NotifyMarkIn) != 0);
            break;
        case NotifyStep::RefreshComponents:
            for (auto& component : m_components)
                component->Refresh();
            break;
        case NotifyStep::EnablePlay:
            if (m_playButton)
                m_playButton->Enable(m_copy->CanFire());
            break;
        // A copy that was just replaced by the opened cue equals it, so a notice with a cue clears
        // the modified state, and one without a cue sets it.
        case NotifyStep::MarkModified: SetModified(cue == nullptr, (flags & NotifyNoStamp) == 0); break;
        case NotifyStep::TextStyle:
            if (auto* text = dynamic_cast<CTextItem*>(m_copy.get())) {
                CTextFormatDlg style(*text, false, this);
                if (style.ShowModal() == wxID_OK) {
                    // Only a confirmed dialog lays the pages out again. A cue from a database
                    // keeps its own way of splitting, others use 1.
                    text->Repaginate(PaginateFormatAll, text->IsDBItem() ? static_cast<CDBItem*>(text)->SplitMode : 1);
                    RefreshPreview(0);
                }
            }
            break;
        case NotifyStep::PageFormat:
            // The stage texts take the new format; the box shows the cue again.
            if (auto* media = dynamic_cast<CMediaItem*>(m_copy.get())) {
                Stop();
                CTextFormatDlg style(*media, false, this);
                style.SetPageFormatMode(true);
                if (style.ShowModal() == wxID_OK) {
                    media->ReformatPagesWithTextControl();
                    RefreshPreview(0);
                    RefreshAll(true);
                }
            }
            break;
        case NotifyStep::Effects: {
            auto* media = dynamic_cast<CMediaItem*>(m_copy.get());
            if (!media)
                break;
            // A cancelled dialog changed nothing: the box is not marked modified.
            if (!RunEffectsDialog(*media, true, m_context.multiple, this))
                return;
            RefreshPreview(0);
            RefreshAll(true);
            break;
        }
        // The tree and the slide pictures come with the box's views.
        default: break;
        }
    }
}

// ---------------------------------------------------------------- release

void CCuePropertiesDialog2::ReleaseCue(bool closing)
{
    // Lets go of the cue and brings the box back to its empty state; hiding the window is left to
    // the caller. The page windows are kept as they show when the box is closing or already
    // hidden.
    m_releaseKeepsWindows = closing || !IsShown();
    const bool wasOpen = m_open;
    // Cleared first, so a CloseLater still waiting finds the box closed and does nothing. wasOpen
    // makes sure that the hook hears only of a box that was really open.
    m_open = false;
    m_closing = true;
    if (m_views)
        m_views->GetTimeGrid()->CloseWindow(false);
    if (m_bars)
        m_bars->Release();
    ReleasePreview();
    SetItem(nullptr);
    ReleaseComponents(m_releaseKeepsWindows);
    m_releaseKeepsWindows = false;
    // The context's pointers lead into the copy and the script, so they are cleared before the
    // copy is deleted, after the pages and the preview have let go.
    m_context.copy = nullptr;
    m_context.media = nullptr;
    m_context.scriptCues = nullptr;
    m_copy.reset();
    ShowSongLibraryState();
    m_opened = nullptr;
    m_openedUnique = -1;
    // Deleted only now that m_opened no longer points at it.
    m_ownedCue.reset();
    m_newSong = false;
    m_selection.clear();
    m_keepSelection = false;
    m_modified = false;
    if (m_applyButton)
        m_applyButton->Disable();
    // Until here OnGridEvent ignored the grids, whose windows may still send events while they are
    // taken down.
    m_closing = false;
    WatchSource(nullptr);
    if (wasOpen && GetCueBoxHooks().openChanged)
        GetCueBoxHooks().openChanged(false);
}

// ---------------------------------------------------------------- events

void CCuePropertiesDialog2::OnTabButton(wxCommandEvent& event)
{
    // Id 8000 is page 0, 8003 is page 3 and 7999 is page -1.
    SelectPage(event.GetId() - 8000);
}

void CCuePropertiesDialog2::OnGridEvent(wxPropertyGridEvent& event)
{
    if (m_closing)
        return;
    TakeScriptCues();
    int code = 0;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_PG_SELECTED)
        code = GridSelected;
    else if (type == wxEVT_PG_CHANGED)
        code = GridValueChanged;
    else if (type == wxEVT_PG_CHANGING)
        code = GridEditEnding;
    // The components are asked in turn until one takes the event. A changed value marks the box
    // modified whether or not one did, except while the box fills its own grids.
    for (auto& component : m_components)
        if (component->HandleGridNotify(code, event.GetProperty()))
            break;
    if (code == GridValueChanged && !m_building)
        SetModified(true, true);
}

void CCuePropertiesDialog2::OnNotifyEvent(wxCommandEvent& event)
{
    // The notice carries its flags in the event's integer and, if the cue changed outside, that
    // cue in its client data.
    OnPageNotify(static_cast<unsigned>(event.GetInt()), static_cast<CMainItem*>(event.GetClientData()));
}

void CCuePropertiesDialog2::OnTextPageMoved(wxCommandEvent&)
{
    auto* media = m_copy && m_copy->IsTextItem() ? static_cast<CMediaItem*>(m_copy.get()) : nullptr;
    // Following the text to another page makes sense only where a single cue's pages are shown, on
    // the foreground and stage pages. The copy then takes the displayed page, and a light refresh
    // is enough.
    if (!media || m_context.multiple || (m_context.page != PageForeground && m_context.page != PageStage))
        return;
    const int32_t display = media->GetDisplayPage();
    if (media->CurrentPage != display) {
        media->CurrentPage = display;
        RefreshAll(false);
    }
}

void CCuePropertiesDialog2::OnObjectBarChange(wxCommandEvent& event)
{
    // The text typed in place goes into the copy before a bar changes its pages.
    if (m_views)
        m_views->StopMedia();
    // Passed on, so that the handlers which make the change still get it.
    event.Skip();
}

void CCuePropertiesDialog2::OnOk(wxCommandEvent&)
{
    wxBusyCursor wait;
    // If applying fails, for example because a song was not saved, the box stays open with its
    // edits.
    if (!Apply(true))
        return;
    ReleaseCue(true);
    Hide();
}

void CCuePropertiesDialog2::OnCancel(wxCommandEvent&)
{
    if (!m_open)
        return;
    // Cancel in the question returns here too and leaves the box open. Yes has applied the changes
    // by now, and No has dropped them.
    if (m_modified && !PromptApplyChanges())
        return;
    m_fromLibrary = false;
    ReleaseCue(true);
    Hide();
}

void CCuePropertiesDialog2::OnApply(wxCommandEvent&)
{
    Apply(true);
}

void CCuePropertiesDialog2::OnHelp(wxCommandEvent&)
{
    if (GetCueBoxHooks().winHelp)
        GetCueBoxHooks().winHelp(kHelpTopic);
}

void CCuePropertiesDialog2::OnViewCombo(wxCommandEvent& event)
{
    // The entries of the combo stand in the order of the view modes, so the index is the mode.
    SetViewMode(event.GetSelection());
}

void CCuePropertiesDialog2::OnClose(wxCloseEvent& event)
{
    // A close that cannot be refused, as when the program ends, is passed on so that the window is
    // really destroyed. Otherwise the event is not skipped and the window only hides.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // The window's close box is Cancel; the box stays for the next cue.
    wxCommandEvent cancel(wxEVT_BUTTON, kBoxCancel);
    OnCancel(cancel);
}
