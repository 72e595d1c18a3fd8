/*
 * Turns a typed, picked or searched Bible passage into one cue, shows its pages as a strip and
 * fires them to the output. The deck keeps a single passage object all its life and overwrites its
 * contents, so the gallery and the previews can go on pointing to it. A loaded passage passes
 * through AfterPassageLoaded, which rebuilds the strip and tells the previews; a page is then
 * shown or fired by its place in the strip, translated to a slide. m_searchMode (1 reference, 2
 * text) and m_columnMode (3 one column, 4 two) decide what is in sight. An empty Title stands for
 * no passage.
 */
#include "decks/gui/PaneScriptel.h"

#include "base/CommandIds.h"
#include "controls/gui/ModalQuestions.h"
#include "decks/BibleCue.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "decks/gui/BiblePages.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/DeckToolBars.h"
#include "controls/gui/SmallControls.h"
#include "controls/gui/CommandBarControls.h"
#include "firing/FiringHost.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "output/MotionManager.h"
#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/StringTable.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <ctime>

namespace {
constexpr uint32_t kFireNewCue = 0x4000;
// The two reaches are distances from the deck's left edge, before DPI scaling: a click on a bar
// button opens its menu only left of them.
constexpr int kSearchMenuReach = 60;
constexpr int kSourceMenuReach = 36;
constexpr unsigned kTitleText = 60237;
constexpr unsigned kSelectPassage = 60236;
constexpr int kPreviewKindPage = 5;
constexpr int kPreviewKindFirst = 2;
constexpr unsigned kAssignQuestion = 41799;
constexpr unsigned kBackgroundWord = 41764;
constexpr unsigned kSoundtrackWord = 41765;
constexpr unsigned kListLabel = 66611;
constexpr unsigned kPagesLabel = 66612;
constexpr unsigned kFireLabel = 66613;
constexpr unsigned kEditCueLabel = 66614;
constexpr unsigned kExtendNextLabel = 66605;
constexpr unsigned kAddVersionLabel = 66603;
constexpr unsigned kBibleSettingsLabel = 66604;
// Both times are in milliseconds: the fade used while the Fade button is down, and the step of one
// rewind or fast forward.
constexpr int kFadeMs = 3000;
constexpr int kSeekStepMs = 10000;
} // namespace

// Takes the script's cue format only: a picture, video, animation or sound cue dropped
// on the deck gives the passage its background or soundtrack.
class CScriptelDropTarget : public wxDropTarget {
public:
    explicit CScriptelDropTarget(CPaneScriptel* deck) : m_deck(deck)
    {
        // The drop target takes ownership of this data object, and its format alone decides which
        // drags are accepted.
        SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat()));
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override
    {
        // GetData copies the dropped data into the data object, so it has to succeed before the
        // cues can be read from it.
        if (!GetData())
            return wxDragNone;
        DroppedCues dropped;
        ReadDroppedCues(GetDataObject(), dropped.cues);
        // A refusal, be it the wrong kind of cue or a Cancel in the question, is reported to the
        // drag source as no drop.
        return m_deck->OnDropMedia(dropped.cues) ? result : wxDragNone;
    }

private:
    CPaneScriptel* m_deck;
};

// One set of services shared by all callers, made on first use. Its functions may be unset, so the
// deck tests each one before calling it.
BibleDeckServices& GetBibleDeckServices()
{
    static BibleDeckServices services;
    return services;
}

// Builds the deck in a fixed order: the passage, the play box, the engine's controls, the bars
// that take some of those controls in, the layout, the handlers, and last the engine's Init and
// the hidden gallery. The bars and sizers use controls by pointer, so moving a step up would use
// them before they exist.
CPaneScriptel::CPaneScriptel(wxWindow* parent, int paneId)
    : wxPanel(parent, paneId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      CBibleEngine(kScriptelEngineMode), m_paneId(paneId), m_passage(std::make_unique<CBibleItem>())
{
    const BibleDeckServices& services = GetBibleDeckServices();
    // The deck works on its own copy of the stored cue; the destructor copies it back. A stored
    // cue without a template gets the default one before the copy, so both have it.
    if (CBibleItem* stored = services.storedBibleCue ? services.storedBibleCue() : nullptr) {
        if (stored->Template.empty())
            ApplyDefaultTemplate(stored);
        CloneByArchive(*stored, *m_passage);
    } else {
        ApplyDefaultTemplate(m_passage.get());
    }
    // The registry has to be ready before this deck attaches its play box to it.
    if (!IsPlayBoxRegistryReady())
        InitPlayBoxRegistry();
    AttachPlayBox(this);
    CreateControls(this, false, true);
    BuildBars();

    m_listButton = new wxButton(this, ID_LIST_VIEW, StringTable::Load(kListLabel), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    m_pagesButton = new wxButton(this, ID_PAGES_VIEW, StringTable::Load(kPagesLabel), wxDefaultPosition,
                                 wxDefaultSize, wxBU_EXACTFIT);
    // The title bar: the hint, the edit-cue button, the drag button and the fire-first
    // button, shown while a passage is.
    TitleBarIds ids;
    ids.hint = 1029;
    ids.first = ID_EDIT_CUE;
    ids.drag = ID_DRAG_TITLE;
    ids.second = ID_FIRE_FIRST;
    CreateTitleBar(this, ids, StringTable::Load(kTitleText));
    InitTitleBar();
    m_second->Enable();
    GetFirstButton()->SetToolTip(StringTable::Load(kEditCueLabel));
    m_second->SetToolTip(StringTable::Load(kFireLabel));
    status->SetForegroundColour(*wxBLUE);
    status->SetLabel(StringTable::Load(kSelectPassage));
    excerpts->Hide();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_listButton, wxSizerFlags().Border(wxRIGHT, FromDIP(2)));
    buttons->Add(m_pagesButton, wxSizerFlags().Border(wxRIGHT, FromDIP(4)));
    buttons->Add(m_drag, wxSizerFlags(1).Expand().Border(wxRIGHT, FromDIP(4)));
    buttons->Add(GetFirstButton(), wxSizerFlags().Border(wxRIGHT, FromDIP(2)));
    buttons->Add(m_second);
    m_listArea = new wxBoxSizer(wxVERTICAL);
    m_listArea->Add(picker, wxSizerFlags(1).Expand());
    m_listArea->Add(excerpts, wxSizerFlags(1).Expand());
    m_content = new wxBoxSizer(wxHORIZONTAL);
    m_content->Add(m_listArea, wxSizerFlags(1).Expand());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The play box sits at the top, above the bars.
    sizer->AddSpacer(GetPlayBoxSize().y);
    sizer->Add(m_searchBar, wxSizerFlags().Expand());
    sizer->Add(m_sourceBar, wxSizerFlags().Expand());
    sizer->Add(m_advanced->GetToolBar(), wxSizerFlags().Expand());
    sizer->Add(m_mediaBar, wxSizerFlags().Expand());
    sizer->Add(m_sliderBar, wxSizerFlags().Expand());
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    sizer->Add(m_content, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, FromDIP(4)));
    sizer->Add(status, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(4)));
    sizer->Add(m_hint, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    SetSizer(sizer);

    // The play box is not in the sizer: the spacer at the top only reserves its height, and this
    // handler moves the box into that space whenever the deck changes size. Skipping the event
    // lets the normal layout run too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        wxRect rect(wxPoint(0, 0), wxSize(GetClientSize().x, GetPlayBoxSize().y));
        PositionPlayBox(rect, true);
    });
    Bind(EVT_BIBLE_RUN_QUERY, [this](wxCommandEvent&) { RunTypedQuery(); });
    Bind(EVT_BIBLE_PICKER_STEP, [this](wxCommandEvent& e) {
        if (e.GetExtraLong() != 0)
            ShowPagesView();
    });
    Bind(EVT_PREVIEW_PAGE, [this](wxCommandEvent& e) { PreviewPage(e.GetInt()); });
    // A page fired from the strip belongs to the cue already running, whereas the title bar's fire
    // button below sends page 0 as a new cue.
    Bind(EVT_FIRE_PAGE, [this](wxCommandEvent& e) { FirePage(e.GetInt(), false); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowListView(); }, ID_LIST_VIEW);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPagesView(); }, ID_PAGES_VIEW);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FirePage(0, true); }, ID_FIRE_FIRST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditCue(); }, ID_EDIT_CUE);
    // Editing needs both a passage and a main window that has installed its hook; EditCue tests
    // the same two again.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(!m_passage->Title.empty() && static_cast<bool>(GetFrameHooks().editPaneCue));
    }, ID_EDIT_CUE);
    // The editor works on a copy of the cue and sends it back in this event.
    Bind(EVT_UPDATE_CUE_FROM_COPY, [this](wxThreadEvent& e) {
        if (const CMainItem* copy = GetUpdatedCopy(e))
            TakeEditedCopy(*copy);
    });
    Bind(EVT_DECK_TEMPLATE_CHOSEN, [this](wxCommandEvent& e) { OnTemplateChosen(e.GetInt()); });
    Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& e) {
        if (e.GetInt() == kTemplateNotifyRestored || e.GetInt() == kTemplateNotifyApplied)
            m_advanced->FillTemplates(m_gallery);
    });
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { m_advanced->ShowTemplateMenu(wxGetMousePosition()); },
         kAdvancedTemplateOptions);
    for (int id : {ID_MEDIABAR_PLAY, ID_MEDIABAR_PAUSE, ID_MEDIABAR_STOP, ID_MEDIABAR_FADE, ID_MEDIABAR_REWIND, ID_MEDIABAR_FAST_FORWARD})
        Bind(wxEVT_TOOL, [this](wxCommandEvent& e) { ExecuteMediaCommand(e.GetId()); }, id);
    for (wxAuiToolBar* bar : GetBars())
        bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this](wxAuiToolBarEvent&) { ShowBarListMenu(this, GetBars()); });
    // Disarmed first, so the title is ready for another press whatever follows. Without a passage
    // there is nothing to drag.
    Bind(EVT_DRAGTITLE_BEGIN, [this](wxCommandEvent&) {
        m_drag->Disarm();
        if (m_passage->Title.empty())
            return;
        // Started inside the pointer's own event: the toolkit begins a drag only there.
        CMainItemArray cues;
        cues.Add(m_passage.get());
        DragCues(cues);
        // The array only borrows the passage, which the deck goes on owning, so it is emptied
        // before it goes out of scope.
        cues.RemoveAll();
    });
    // In text search a choice from the combo leaves the list view in place, as the pages view
    // belongs to reference search here.
    passageCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        OnPassageChosen();
        if (m_searchMode == 1)
            ShowPagesView();
    });
    versionCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSourceVersionChosen(); });
    excerpts->Bind(wxEVT_LEFT_DOWN, &CPaneScriptel::OnExcerptMouse, this);
    excerpts->Bind(wxEVT_MOTION, &CPaneScriptel::OnExcerptMouse, this);
    excerpts->Bind(wxEVT_LEFT_UP, &CPaneScriptel::OnExcerptMouse, this);
    BindPaneDeckMenu(this, [this](const wxPoint& screen) { ShowDeckMenu(screen); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_pagesShown); }, ID_LIST_VIEW);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_pagesShown); }, ID_PAGES_VIEW);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanExtend(false)); }, MapCommandId(ID_EXTEND_PREVIOUS));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanExtend(true)); }, MapCommandId(ID_EXTEND_NEXT));

    // The window takes ownership of its drop target and deletes it.
    SetDropTarget(new CScriptelDropTarget(this));
    onPassageLoaded = [this] { AfterPassageLoaded(); };
    CBibleEngine::Init(m_passage.get(), this, false, nullptr, GetBibleDeckServices().profile ? GetBibleDeckServices().profile() : nullptr);
    m_searchMode = 1;
    // The gallery stays hidden: its template list feeds the advanced bar.
    m_gallery = new CChildTemplateDialog(this);
    m_gallery->SetId(ID_TEMPLATE_HOLDER);
    m_gallery->Hide();
    // The gallery holds a plain pointer to the passage, which the destructor has to take back.
    m_gallery->SetItem(m_passage.get());
    m_advanced->FillTemplates(m_gallery);
    ShowListView();
}

// Takes the deck apart while its members still exist. Child windows are destroyed later, by the
// base class, when m_passage is already gone.
CPaneScriptel::~CPaneScriptel()
{
    // The pointer is cleared along with the window, so later steps of the destruction do not find
    // a destroyed play box.
    if (CPlayBoxHost::m_host) {
        DestroyPlayBox(CPlayBoxHost::m_host);
        CPlayBoxHost::m_host = nullptr;
    }
    // The gallery outlives m_passage by a moment, being a child window, and must not point to it
    // then.
    if (m_gallery)
        m_gallery->SetItem(nullptr);
    // The deck's cue outlives its window: template and settings stay for the next one.
    if (CBibleItem* stored = GetBibleDeckServices().storedBibleCue ? GetBibleDeckServices().storedBibleCue() : nullptr)
        CloneByArchive(*m_passage, *stored);
}

// Makes the search, source, advanced and media bars and binds their commands. The engine's two
// combos already exist and are only moved into the bars, so CreateControls has to come before
// this.
void CPaneScriptel::BuildBars()
{
    const wxSize icon = FromDIP(wxSize(16, 16));
    m_searchBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    m_searchBar->SetName(StringTable::Load(60205));
    // Controls on a tool bar are the bar's children; the bar hands their words on.
    passageCombo->Reparent(m_searchBar);
    passageCombo->SetMinSize(FromDIP(wxSize(150, -1)));
    m_searchBar->Bind(EVT_ENTER_COMBO, [this](wxCommandEvent&) { RunTypedQuery(); });
    FillSearchBar();

    m_sourceBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    m_sourceBar->SetName(StringTable::Load(60206));
    m_sourceBar->AddTool(MapCommandId(ID_SOURCE_MENU), StringTable::Load(60033),
                         wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_TOOLBAR, icon), StringTable::Load(60033));
    versionCombo->Reparent(m_sourceBar);
    versionCombo->SetMinSize(FromDIP(wxSize(180, -1)));
    m_sourceBar->Bind(EVT_BIBLE_RUN_QUERY, [this](wxCommandEvent&) { OnSourceVersionChosen(); });
    m_sourceBar->AddControl(versionCombo);
    m_sourceBar->Realize();

    m_advanced = std::make_unique<CBibleAdvancedToolBars>(this);
    m_advanced->help = [](int context) {
        if (GetBibleDeckServices().help)
            GetBibleDeckServices().help(context);
    };
    BuildMediaBars();

    // Measures the pointer against the deck's left edge when the command arrives, which is how one
    // button can serve as both a button and a menu opener.
    const auto pointInReach = [this](int reach) {
        return ScreenToClient(wxGetMousePosition()).x < FromDIP(reach);
    };
    // Offers the two search modes with the present one checked. A click beyond the reach merely
    // moves the focus to the list button.
    const auto searchClick = [this, pointInReach](int id) {
        if (!pointInReach(kSearchMenuReach)) {
            m_listButton->SetFocus();
            return;
        }
        // The two commands lie beyond what a menu item can carry: the items take ids of
        // this menu's own.
        enum : int { ReferenceItem = 1, TextItem };
        wxMenu menu;
        menu.AppendCheckItem(ReferenceItem, StringTable::Load(49913));
        menu.AppendCheckItem(TextItem, StringTable::Load(49914));
        menu.Check(m_searchMode == 1 ? ReferenceItem : TextItem, true);
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        // A dismissed menu gives neither item and changes nothing. The last argument is true for
        // the reference button, so choosing a mode there runs the switch even when that mode is
        // already on.
        if (chosen == ReferenceItem || chosen == TextItem)
            ChooseSearchMode(chosen == ReferenceItem ? ID_MENU_REFERENCE_SEARCH : ID_MENU_TEXT_SEARCH,
                             id == ID_REFERENCE_SEARCH);
    };
    Bind(wxEVT_TOOL, [searchClick](wxCommandEvent&) { searchClick(ID_TEXT_SEARCH); }, MapCommandId(ID_TEXT_SEARCH));
    Bind(wxEVT_TOOL, [searchClick](wxCommandEvent&) { searchClick(ID_REFERENCE_SEARCH); }, MapCommandId(ID_REFERENCE_SEARCH));
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ExtendPassage(false); }, MapCommandId(ID_EXTEND_PREVIOUS));
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ExtendPassage(true); }, MapCommandId(ID_EXTEND_NEXT));
    Bind(wxEVT_TOOL, [this, pointInReach](wxCommandEvent&) {
        if (!pointInReach(kSourceMenuReach))
            return;
        const BibleDeckServices& services = GetBibleDeckServices();
        wxMenu menu;
        menu.Append(MapCommandId(ID_ADD_VERSION), StringTable::Load(kAddVersionLabel));
        menu.Append(MapCommandId(ID_BIBLE_SETTINGS), StringTable::Load(kBibleSettingsLabel));
        // Add Version needs all three: the question whether it is allowed, a yes to it, and the
        // command itself.
        menu.Enable(MapCommandId(ID_ADD_VERSION),
                    services.canAddVersion && services.canAddVersion() && services.addVersion);
        menu.Enable(MapCommandId(ID_BIBLE_SETTINGS), static_cast<bool>(services.showBibleSettings));
        // The menu carries mapped ids, so the choice is mapped back before it is compared with the
        // deck's commands.
        const int chosen = UnmapCommandId(GetPopupMenuSelectionFromUser(menu));
        if (chosen == ID_ADD_VERSION)
            AddVersion();
        else if (chosen == ID_BIBLE_SETTINGS && services.showBibleSettings)
            services.showBibleSettings();
    }, MapCommandId(ID_SOURCE_MENU));
    // "Add Version..." sent from elsewhere does what the menu item does.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AddVersion(); }, MapCommandId(ID_ADD_VERSION));
}

// Reached from the menu and from a command sent by others, so it tests again. Here a missing
// canAddVersion counts as a yes, while the menu item above stays disabled without it.
void CPaneScriptel::AddVersion()
{
    const BibleDeckServices& services = GetBibleDeckServices();
    if (services.addVersion && (!services.canAddVersion || services.canAddVersion()))
        services.addVersion();
}

void CPaneScriptel::OnSourceVersionChosen()
{
    // The passage is loaded again in the chosen version, which brings up its strip.
    OnVersionChanged();
    // The focus leaves the version combo, so later keys do not change the version by accident.
    m_listButton->SetFocus();
    if (!m_passage->Title.empty())
        RebuildPages();
}

// Choosing the present mode again does nothing, unless switchAlways asks for the switch to run
// anyway, which sets up the bar and the list view afresh.
void CPaneScriptel::ChooseSearchMode(int chosen, bool switchAlways)
{
    const int mode = chosen == ID_MENU_TEXT_SEARCH ? 2 : 1;
    if (!switchAlways && mode == m_searchMode)
        return;
    if (mode == 2)
        SetTextSearchMode();
    else
        SetReferenceMode();
}

// Fills the bar anew for the present m_searchMode, so the mode has to be set before the call. The
// same passageCombo window goes back in each time.
void CPaneScriptel::FillSearchBar()
{
    // Reference search shows 40109 and the extend buttons; text search only 40108.
    const wxSize icon = FromDIP(wxSize(16, 16));
    m_searchBar->ClearTools();
    if (m_searchMode == 1)
        m_searchBar->AddTool(MapCommandId(ID_REFERENCE_SEARCH), StringTable::Load(40109),
                             wxArtProvider::GetBitmapBundle(wxART_FIND, wxART_TOOLBAR, icon), StringTable::Load(40109));
    else
        m_searchBar->AddTool(MapCommandId(ID_TEXT_SEARCH), StringTable::Load(40108),
                             wxArtProvider::GetBitmapBundle(wxART_FIND_AND_REPLACE, wxART_TOOLBAR, icon),
                             StringTable::Load(40108));
    m_searchBar->AddControl(passageCombo);
    if (m_searchMode == 1) {
        m_searchBar->AddTool(MapCommandId(ID_EXTEND_PREVIOUS), StringTable::Load(40110),
                             wxArtProvider::GetBitmapBundle(wxART_GO_UP, wxART_TOOLBAR, icon), StringTable::Load(40110));
        m_searchBar->AddTool(MapCommandId(ID_EXTEND_NEXT), StringTable::Load(kExtendNextLabel),
                             wxArtProvider::GetBitmapBundle(wxART_GO_DOWN, wxART_TOOLBAR, icon),
                             StringTable::Load(kExtendNextLabel));
    }
    // Realize works out the bar's layout; tools added after the last call to it would not be laid
    // out.
    m_searchBar->Realize();
}

// The engine switches first, because ShowListView asks it through IsPassageMode whether to show
// the picker or the excerpts.
void CPaneScriptel::SetReferenceMode()
{
    SwitchToPassageMode();
    m_searchMode = 1;
    FillSearchBar();
    ShowListView();
    status->Show();
    Layout();
}

// The counterpart of SetReferenceMode, in the same order: engine, mode, bar, view. The status line
// is hidden here, as it belongs to the passage picker.
void CPaneScriptel::SetTextSearchMode()
{
    SwitchToSearchMode();
    m_searchMode = 2;
    FillSearchBar();
    ShowListView();
    status->Hide();
    Layout();
}

// Runs what stands in the passage combo. A reference that loads opens its pages, and one that
// fails leaves the view as it is. A text search shows the list view with its excerpts whatever the
// result.
void CPaneScriptel::RunTypedQuery()
{
    if (m_searchMode == 1) {
        if (RunQuery(false, false, false))
            ShowPagesView();
        return;
    }
    RunQuery(false, false, false);
    ShowListView();
    m_listButton->SetFocus();
}

// Runs when the engine has loaded a passage. The template comes first, then the return to the
// first page and the new strip, then the view and the previews, so that the previews see the
// finished cue.
void CPaneScriptel::AfterPassageLoaded()
{
    ApplyTemplateByName(m_passage.get(), m_passage->Template, true);
    m_passage->CurrentPage = 0;
    RebuildPages();
    m_pagesShown = true;
    m_drag->SetLabel(m_passage->Title);
    ShowStrip();
    RefreshAfterChange();
}

// The common last step after a change to the passage: gallery, followers of the cue, then
// previews. Without a passage it does nothing. The gallery is given the cue only when it holds
// another one.
void CPaneScriptel::RefreshAfterChange()
{
    const BibleDeckServices& services = GetBibleDeckServices();
    if (m_passage->Title.empty())
        return;
    if (m_gallery && m_gallery->GetItem() != m_passage.get())
        m_gallery->SetItem(m_passage.get());
    if (services.followCue)
        services.followCue(this, m_passage.get());
    if (services.refreshPreviews)
        services.refreshPreviews(kPreviewKindPage, m_paneId, this);
}

// Replaces the whole strip with a new one, so its preview and live marks start afresh and pointers
// to the old strip must not be kept over this call. The old strip leaves the sizer before it is
// destroyed.
void CPaneScriptel::RebuildPages()
{
    if (m_pages) {
        m_content->Detach(m_pages);
        m_pages->Destroy();
        m_pages = nullptr;
    }
    // The strip's page numbers count shown slides only. If slides 0, 2 and 3 are shown, page 1 is
    // slide 2; PreviewPage, FirePage and GetItemSlide use the same list to translate.
    const std::vector<int> shown = ShownPageSlides(*m_passage);
    m_pages = new CBiblePages(this, this, static_cast<int>(shown.size()));
    for (int slide : shown)
        m_pages->AddPage(m_passage->GetPageLabel(slide, true), m_passage->Slides[slide].GetPageText(), slide);
    m_content->Add(m_pages, wxSizerFlags(1).Expand());
    // With two columns the strip stays in sight beside the list; with one it shows only while the
    // pages view is on.
    m_pages->Show(m_pagesShown || m_columnMode == 4);
    Layout();
}

// The button of the view that is on is disabled, so the two work as a switch.
void CPaneScriptel::UpdateViewButtons()
{
    m_listButton->Enable(m_pagesShown);
    m_pagesButton->Enable(!m_pagesShown);
}

// Brings back the picker, or the excerpts during a text search. With one column the strip and the
// title bar give up their place first; with two they stay.
void CPaneScriptel::ShowListView()
{
    if (m_columnMode == 3) {
        if (m_pages)
            m_pages->Hide();
        ShowDragTitle(false, 0);
        m_pagesShown = false;
    }
    const bool passage = IsPassageMode();
    picker->Show(passage);
    status->Show(passage);
    excerpts->Show(!passage);
    UpdateViewButtons();
    Layout();
}

// Does nothing with two columns, where the pages are in sight anyway. An empty strip is filled
// first, if a Bible version is there to load from.
void CPaneScriptel::ShowPagesView()
{
    if (m_columnMode != 3)
        return;
    if ((!m_pages || m_pages->GetAdded() == 0) && HasVersion()) {
        // A reference typed without Enter is loaded first; else the deck's own passage.
        if (!IsPassageMode() || !RunQuery(false, false, false)) {
            if (!m_passage->Title.empty())
                RebuildPages();
        }
    }
    ShowStrip();
}

// Shows the title bar and the strip. With one column the list side has to go first, as both share
// the same space. The strip takes the focus only when it has pages.
void CPaneScriptel::ShowStrip()
{
    if (m_columnMode == 3) {
        status->Hide();
        picker->Hide();
        excerpts->Hide();
    }
    ShowDragTitle(true, 0);
    if (m_pages && m_pages->GetAdded() > 0) {
        m_pagesShown = true;
        m_pages->Show();
        m_pages->SetFocus();
    }
    UpdateViewButtons();
    Layout();
}

// Goes to one column, where list and pages take turns behind the two view buttons. m_columnMode is
// set first because ShowListView hides the strip only in mode 3.
void CPaneScriptel::ShowSingleColumn()
{
    m_columnMode = 3;
    m_listButton->Show();
    m_pagesButton->Show();
    if (!m_passage->Title.empty()) {
        if (m_pages)
            m_pages->Hide();
        m_pagesShown = false;
        ShowDragTitle(false, 0);
    } else {
        picker->Hide();
    }
    ShowListView();
}

// Goes to two columns, list and strip side by side, so the two view buttons have no use and are
// hidden. A passage already loaded shows its strip at once.
void CPaneScriptel::ShowDualColumn()
{
    m_columnMode = 4;
    m_listButton->Hide();
    m_pagesButton->Hide();
    const bool passage = IsPassageMode();
    picker->Show(passage);
    excerpts->Show(!passage);
    if (m_pages && !m_passage->Title.empty()) {
        m_pagesShown = true;
        m_pages->Show();
        ShowDragTitle(true, 0);
        m_pages->SetFocus();
    }
    Layout();
}

// Makes a page the cue's current one for the previews without sending it to the output. A number
// the strip does not know is ignored.
void CPaneScriptel::PreviewPage(int page)
{
    if (!m_pages || !m_pages->IsPageValid(page))
        return;
    const std::vector<int> shown = ShownPageSlides(*m_passage);
    // CurrentPage counts slides, while `page` counts the strip, so the number is translated and
    // not copied.
    m_passage->CurrentPage = shown[static_cast<size_t>(page)];
    m_pages->SetPreviewPage(page);
    RefreshAfterChange();
}

// Sends a page to the output. CurrentPage has to be set before FireItem, because the cue itself is
// handed over and carries the page with it.
void CPaneScriptel::FirePage(int page, bool newCue)
{
    const std::vector<int> shown = ShownPageSlides(*m_passage);
    if (page < 0 || page >= static_cast<int>(shown.size()))
        return;
    m_passage->CurrentPage = shown[static_cast<size_t>(page)];
    if (m_pages)
        m_pages->SetLivePage(page, !newCue);
    // The flag tells the firing host to treat this as a new cue; 0 stands for another page of the
    // same one.
    GetFiringHost().FireItem(m_passage.get(), kFireSourceSelect, GetEventHandler(), newCue ? kFireNewCue : 0, 0, 0);
    m_listButton->SetFocus();
    RefreshAfterChange();
    // After firing, the play box is pointed at this deck's media.
    if (CPlayBox* box = GetPlayBox())
        box->SetMediaSource(kScriptelMediaSource, kSourceMediaSlots, nullptr);
}

// Extending backwards is decided from the range alone. Forwards, the book's last chapter and the
// last verse of the passage's last chapter are needed, so without an open database the answer is
// no.
bool CPaneScriptel::CanExtend(bool next)
{
    if (m_passage->Title.empty() || !HasVersion())
        return false;
    const CPassageRange range{m_passage->FirstChapter, m_passage->LastChapter, m_passage->FirstVerse,
                              m_passage->LastVerse};
    if (!next)
        return CanExtendPrevious(range);
    CBibleBookList& books = GetBookList();
    if (!books.GetDatabase())
        return false;
    return CanExtendNext(range, books.GetLastChapter(m_passage->BookNumber),
                         books.GetLastVerse(m_passage->BookNumber, m_passage->LastChapter));
}

// Lengthens the passage at its start or end and loads it again as one cue. The new range is worked
// out on a copy, so when nothing is left to add, the passage stays as it was.
void CPaneScriptel::ExtendPassage(bool next)
{
    if (!m_pages || m_pages->GetAdded() == 0 || !HasVersion())
        return;
    wxBusyCursor wait;
    CBibleBookList& books = GetBookList();
    const int book = m_passage->BookNumber;
    CPassageRange range{m_passage->FirstChapter, m_passage->LastChapter, m_passage->FirstVerse, m_passage->LastVerse};
    if (!ExtendPassageRange(range, next, [&] { return books.GetLastChapter(book); },
                            [&](int chapter) { return books.GetLastVerse(book, chapter); }))
        return;
    // The passage's own version is preferred to the list's, so an extension does not change the
    // translation in the middle of a passage.
    const wxString version = m_passage->Version.empty() ? books.GetVersionName() : m_passage->Version;
    if (!LoadBibleCuePassageByNumber(*m_passage, version, book, range.firstChapter, range.lastChapter, range.firstVerse,
                                     range.lastVerse, true))
        return;
    // The added part is what the operator wants to see: the last slide after an extension
    // forwards, the first one after an extension backwards.
    m_passage->CurrentPage = next ? m_passage->Slides.GetSize() - 1 : 0;
    passageCombo->SetValue(m_passage->FormatReference(RefBook | RefChapter | RefVerse, false));
    RebuildPages();
    m_drag->SetLabel(m_passage->Title);
    ShowPagesView();
    if (next) {
        // Pages are counted from 0, so a strip of 5 pages previews page 4 and then scrolls to its
        // end.
        PreviewPage(m_pages->GetAdded() - 1);
        m_pages->ScrollToEnd();
    } else {
        PreviewPage(0);
        const BibleDeckServices& services = GetBibleDeckServices();
        if (services.refreshPreviews)
            services.refreshPreviews(kPreviewKindFirst, m_paneId, this);
        m_pages->NudgeScroll();
    }
}

// Makes a new cue from a search hit and gives it the deck's present template, by name. The caller
// owns it; a row outside the hits gives null.
std::unique_ptr<CBibleItem> CPaneScriptel::CueForExcerpt(int row) const
{
    const auto& hits = excerpts->GetHits();
    if (row < 0 || row >= static_cast<int>(hits.size()))
        return nullptr;
    std::unique_ptr<CBibleItem> cue = CreateItemFromExcerpt(hits[static_cast<size_t>(row)].hit);
    ApplyTemplateByName(cue.get(), m_passage->Template, true);
    return cue;
}

// Turns a search hit into the deck's passage. The hit is copied into the existing object, because
// the gallery and the previews point to that one; the temporary cue then goes away.
void CPaneScriptel::TakeExcerpt(int row)
{
    std::unique_ptr<CBibleItem> cue = CueForExcerpt(row);
    if (!cue)
        return;
    CloneByArchive(*cue, *m_passage);
    RebuildPages();
    m_drag->SetLabel(m_passage->Title);
    ShowPagesView();
    RefreshAfterChange();
    PreviewPage(0);
}

// Tells a click on a hit from a drag of it. The press stores the place and the row, and movement
// or release decides. The event is skipped first, so the list still does its own handling.
void CPaneScriptel::OnExcerptMouse(wxMouseEvent& event)
{
    event.Skip();
    const int row = excerpts->VirtualHitTest(event.GetPosition().y);
    if (event.LeftDown()) {
        m_dragFrom = event.GetPosition();
        m_dragRow = row;
        return;
    }
    if (event.Dragging() && m_dragRow >= 0) {
        const wxPoint moved = event.GetPosition() - m_dragFrom;
        // The drag starts when the movement across and down adds up to more than 6 units: 4 and 3
        // are enough, 3 and 3 are not.
        if (std::abs(moved.x) + std::abs(moved.y) > FromDIP(6)) {
            const int dragged = m_dragRow;
            // Forgotten before the drag runs, so the same press cannot start a second drag or
            // count as a click afterwards.
            m_dragRow = -1;
            // Started inside the pointer's own event: the toolkit begins a drag only there.
            if (std::unique_ptr<CBibleItem> cue = CueForExcerpt(dragged)) {
                CMainItemArray cues;
                cues.Add(cue.get());
                DragCues(cues);
                cues.RemoveAll();
            }
        }
        return;
    }
    // A click needs press and release on the same row and a release at least 20 units from the
    // left edge. Taking the hit hides this list in the one-column view, so it is put off until the
    // mouse event is over.
    if (event.LeftUp() && m_dragRow >= 0 && row == m_dragRow && event.GetPosition().x >= FromDIP(20)) {
        m_dragRow = -1;
        CallAfter([this, row] { TakeExcerpt(row); });
    }
}

void CPaneScriptel::DragCues(const CMainItemArray& cues)
{
    // The drag source only refers to the data; it is ours to free when the drag ends.
    std::unique_ptr<wxCustomDataObject> data(CreateScriptDataObject(cues));
    wxDropSource source(*data, this);
    // The loop returns when the drag has ended, so the source and the data on the stack outlast
    // it. Copying is the only effect offered: the cue stays in the deck.
    RunDragLoop(source, wxDrag_CopyOnly);
    m_listButton->SetFocus();
}

// Collects what the shared menu code may call on this deck. The functions hold a pointer to the
// deck, so a target must not outlive it; help and closePane may be empty.
DeckMenuTarget CPaneScriptel::MenuTarget()
{
    DeckMenuTarget target;
    target.paneId = m_paneId;
    target.showAdvancedToolBar = [this](bool show) { ShowAdvancedToolBar(show); };
    target.showSingleColumn = [this] { ShowSingleColumn(); };
    target.showDualColumn = [this] { ShowDualColumn(); };
    target.help = GetBibleDeckServices().help;
    target.closePane = GetBibleDeckServices().closePane;
    return target;
}

void CPaneScriptel::ShowDeckMenu(const wxPoint& screen)
{
    ::ShowDeckMenu(this, kBibleDeckMenu, m_menu, screen, MenuTarget());
}

// Runs a menu command without showing the menu, with the same state and target as ShowDeckMenu, so
// both ways have the same effect.
void CPaneScriptel::ExecuteMenuCommand(int command)
{
    ExecuteDeckMenuCommand(command, m_menu, MenuTarget());
}

// Called when versions or templates have changed elsewhere. The version list is filled first, so
// OnVersionChanged works with the new entries.
void CPaneScriptel::RefreshVersionAndTemplateLists()
{
    versionCombo->FillComboBox();
    OnVersionChanged();
    EnableControls();
    if (m_gallery)
        OnTemplatesRefreshed(m_gallery);
}

// New text settings can divide the passage into other pages. If the cue reports no need for it,
// nothing is touched; otherwise the strip is rebuilt after the new division, since its pages point
// to slides by number.
void CPaneScriptel::RefreshAfterTextSettings()
{
    if (!m_passage->NeedsRepagination())
        return;
    m_passage->Repaginate(0, 1);
    if (m_passage->Title.empty())
        return;
    RebuildPages();
    RefreshAfterChange();
}

void CPaneScriptel::OnTemplatesRefreshed(CChildTemplateDialog* gallery)
{
    m_advanced->FillTemplates(gallery);
}

// The layout has to run again because the bar has its own place in the sizer, which it gives up or
// takes back.
void CPaneScriptel::ShowAdvancedToolBar(bool show)
{
    m_advanced->ShowToolBar(show);
    Layout();
}

// Applies the chosen template, then rebuilds the strip from the passage's slides before the
// previews are told. The focus leaves the combo for the list button.
void CPaneScriptel::OnTemplateChosen(int index)
{
    m_advanced->SelectTemplate(index, false);
    m_listButton->SetFocus();
    if (!m_passage->Title.empty())
        RebuildPages();
    RefreshAfterChange();
}

void CPaneScriptel::EditCue()
{
    if (m_passage->Title.empty() || !GetFrameHooks().editPaneCue)
        return;
    GetFrameHooks().editPaneCue(this, *m_passage);
}

// Takes over the result of the editor. A cue of another type is ignored, and so is a copy that
// arrives when the deck has no passage. The contents are copied into m_passage, so pointers to it
// stay valid.
void CPaneScriptel::TakeEditedCopy(const CMainItem& copy)
{
    const auto* bible = dynamic_cast<const CBibleItem*>(&copy);
    if (!bible || m_passage->Title.empty())
        return;
    CloneByArchive(*bible, *m_passage);
    RebuildPages();
    m_drag->SetLabel(m_passage->Title);
    RefreshAfterChange();
}

// The bars in the order they stand from top to bottom; the list opened by a right click is made
// from this.
std::vector<wxAuiToolBar*> CPaneScriptel::GetBars() const
{
    return {m_searchBar, m_sourceBar, m_advanced->GetToolBar(), m_mediaBar, m_sliderBar};
}

void CPaneScriptel::BuildMediaBars()
{
    // Both bars start hidden; a right click on any bar of the deck lists them.
    m_mediaBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    m_mediaBar->SetName(StringTable::Load(895));
    FillMediaBar();
    m_mediaBar->Hide();

    m_sliderBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    m_sliderBar->SetName(StringTable::Load(897));
    m_sliderBar->AddControl(new wxStaticText(m_sliderBar, wxID_ANY, wxT("00:00:00")));
    // The slider runs from 0 to 1000000, and the seek commands read their starting point from its
    // position.
    m_playbackSlider = new wxSlider(m_sliderBar, ID_PLAYBACK_SLIDER, 0, 0, 1000000, wxDefaultPosition,
                                    FromDIP(wxSize(120, -1)));
    m_sliderBar->AddControl(m_playbackSlider);
    m_sliderBar->AddControl(new wxStaticText(m_sliderBar, wxID_ANY, wxT("00:00:00")));
    m_sliderBar->Realize();
    m_sliderBar->Hide();
}

void CPaneScriptel::FillMediaBar()
{
    // The track and seek buttons stay hidden; Play and Pause take turns in one place.
    const wxSize icon = FromDIP(wxSize(16, 16));
    m_mediaCombo = std::make_unique<CMediaComboBox>(ID_MEDIABAR_COMBO);
    m_mediaCombo->SetWidth(FromDIP(120));
    m_mediaCombo->AddToBar(m_mediaBar);
    m_mediaBar->AddTool(ID_MEDIABAR_PLAY, StringTable::Load(41837),
                        wxArtProvider::GetBitmapBundle(wxART_GO_FORWARD, wxART_TOOLBAR, icon), StringTable::Load(41837));
    m_mediaBar->AddTool(ID_MEDIABAR_STOP, StringTable::Load(66615),
                        wxArtProvider::GetBitmapBundle(wxART_CROSS_MARK, wxART_TOOLBAR, icon), StringTable::Load(66615));
    m_mediaBar->AddTool(ID_MEDIABAR_FADE, StringTable::Load(66616),
                        wxArtProvider::GetBitmapBundle(wxART_TIP, wxART_TOOLBAR, icon), StringTable::Load(66616),
                        wxITEM_CHECK);
    // The button starts in step with m_fadeTime; afterwards the Fade command sets m_fadeTime from
    // the button.
    m_mediaBar->ToggleTool(ID_MEDIABAR_FADE, m_fadeTime != 0);
    m_mediaBar->Realize();
}

// Turns the one button into Play (true) or Pause (false) by changing the id, words and picture of
// the existing item. It looks for the opposite id, so if the button already shows the wanted side,
// nothing is found and it stays as it is.
void CPaneScriptel::ShowPlayButton(bool play)
{
    m_mediaPlaying = !play;
    wxAuiToolBarItem* item = m_mediaBar->FindTool(play ? ID_MEDIABAR_PAUSE : ID_MEDIABAR_PLAY);
    if (!item)
        return;
    const unsigned text = play ? 41837 : 41855;
    item->SetId(play ? ID_MEDIABAR_PLAY : ID_MEDIABAR_PAUSE);
    item->SetLabel(StringTable::Load(text));
    item->SetShortHelp(StringTable::Load(text));
    item->SetBitmap(wxArtProvider::GetBitmapBundle(play ? wxART_GO_FORWARD : wxART_MINUS, wxART_TOOLBAR,
                                                   FromDIP(wxSize(16, 16))));
    m_mediaBar->Realize();
    m_mediaBar->Refresh();
}

// Carries out a command of the media bar on the layer now playing. There may be no such layer, or
// its output may be inactive, and the commands test for what they need.
void CPaneScriptel::ExecuteMediaCommand(int command)
{
    const BibleDeckServices& services = GetBibleDeckServices();
    CMotionManager* layer = services.nowPlayingLayer ? services.nowPlayingLayer() : nullptr;
    const bool active = layer && services.isOutputActive && services.isOutputActive(layer);
    switch (command) {
    case ID_MEDIABAR_PLAY:
        ShowPlayButton(false);
        if (active)
            layer->Play(m_fadeTime);
        break;
    case ID_MEDIABAR_STOP:
        if (!active)
            break;
        // Stopping uses the fade time too: 3000 milliseconds with the Fade button down, otherwise
        // 0. The button then offers Play again.
        layer->Stop(m_fadeTime);
        ShowPlayButton(true);
        break;
    case ID_MEDIABAR_REWIND:
    case ID_MEDIABAR_FAST_FORWARD: {
        if (!layer)
            break;
        const int step = command == ID_MEDIABAR_REWIND ? -kSeekStepMs : kSeekStepMs;
        // Playback is paused for the jump and resumed after it, both without a fade. The new
        // position does not fall below 0: a rewind at 4000 gives 4000 - 10000 and so 0.
        layer->Pause(0);
        layer->Seek(std::max(0, m_playbackSlider->GetValue() + step));
        layer->Play(0);
        break;
    }
    case ID_MEDIABAR_FADE:
        m_fadeTime = m_mediaBar->GetToolToggled(ID_MEDIABAR_FADE) ? kFadeMs : 0;
        break;
    default: break;
    }
}

// The passage object exists even when empty, so an empty Title is turned into null here, and the
// previews do not show a blank cue.
CMainItem* CPaneScriptel::GetCurrentItem()
{
    return m_passage->Title.empty() ? nullptr : m_passage.get();
}

CMainItem* CPaneScriptel::GetNextItem()
{
    const int page = m_passage->CurrentPage;
    if (m_passage->Title.empty() || page < 1 || page >= m_passage->GetPageCount() - 1)
        return nullptr;
    return m_passage.get();
}

// The slide the previews should draw: the page after the live one for `next`, otherwise the
// previewed page, translated through the shown slides. Past the last page, or without a strip, the
// answer is -1.
int CPaneScriptel::GetItemSlide(bool next)
{
    if (!m_pages)
        return -1;
    const int page = next ? m_pages->Marks().GetLivePage() + 1 : m_pages->Marks().GetPreviewPage();
    const std::vector<int> shown = ShownPageSlides(*m_passage);
    if (page < 0 || page >= static_cast<int>(shown.size()))
        return -1;
    return shown[static_cast<size_t>(page)];
}

// Gives the passage a background or a soundtrack from a dropped cue, after asking. Only the first
// cue of the drop is looked at, and false means that nothing was changed.
bool CPaneScriptel::OnDropMedia(const CMainItemArray& cues)
{
    if (cues.IsEmpty())
        return false;
    auto* dropped = dynamic_cast<CMediaItem*>(cues.GetAt(0));
    // A cue that is not a media item gets the type -1, which matches none of the accepted types
    // and is refused below.
    const int type = dropped ? dropped->GetCueType() : -1;
    if (type != CueTypeImage && type != CueTypeVideo && type != CueTypeAnimation && type != CueTypeSound)
        return false;
    const bool sound = type == CueTypeSound;
    // A sound cue carries its file in the soundtrack, while pictures, videos and animations carry
    // theirs in the foreground; this is also the part copied further down.
    const CMediaData& media = sound ? static_cast<const CMediaData&>(dropped->Soundtrack)
                                    : static_cast<const CMediaData&>(dropped->Foreground);
    wxString question = StringTable::Load(kAssignQuestion);
    // With false, Replace fills just the first %s still left, so the three calls put in the file
    // name, the word for its new role and the type of the passage's cue, in that order.
    question.Replace(wxT("%s"), wxFileName(media.Path).GetFullName(), false);
    question.Replace(wxT("%s"), StringTable::Load(sound ? kSoundtrackWord : kBackgroundWord), false);
    question.Replace(wxT("%s"), GetCueTypeName(m_passage->GetCueType()), false);
    MessageBoxRequest box;
    box.owner = this;
    box.text = question;
    box.type = MB_OKCANCEL | MB_ICONQUESTION;
    if (PlatformMessageBox(box) != IDOK)
        return false;
    if (sound)
        m_passage->Soundtrack.CopyFrom(dropped->Soundtrack);
    else
        m_passage->Background.CopyFrom(dropped->Foreground);
    // The change is stamped with the present time in seconds before the previews are told.
    m_passage->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    RefreshAfterChange();
    return true;
}
