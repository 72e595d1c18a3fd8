/*
 * Runs the song search page, a panel with a source choice, a search text and a list of found
 * songs. FillSourceList puts one record behind each source entry, picks an entry and calls Search,
 * which has the list refill itself from that source and the text in m_searchBox, then updates the
 * status line and notifies the parent. In deck mode a single selected row goes on through a
 * deferred call to ShowSections, which loads the song into m_previewSong for the section preview,
 * the title button and the template state. Controls must exist before InitPage runs, and
 * m_sourceKind steers what most handlers show or permit. A registry of living pages at the end
 * lets library changes rerun searches.
 */
#include "online/gui/PageSongFinder.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/MRUComboBox.h"
#include "controls/gui/SmallControls.h"
#include "firing/FiringHost.h"
#include "controls/gui/CommandPictures.h"
#include "frame/gui/SongViews.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"
#include "online/gui/Chapters.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/SourceComboBox.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <optional>

namespace {

// Set at the end of a page's registration and cleared only by that same page's destructor. It
// doesn't fall back to an older page, so it can be null while other pages live.
CPageSongFinder* g_lastCreated = nullptr;
// Plain pointers without ownership: a page enters in InitPage and leaves in its destructor.
std::vector<CPageSongFinder*> g_pages;
constexpr unsigned kTemplateHelp = helptopic::kTemplates;
// This number and the next serve twice, as menu command ids and as the string resource ids of the
// menu texts, so changing one changes the text that OnTemplateMenu loads.
constexpr int kSetDefaultTemplate = 33160;
constexpr int kTemplateHelpCommand = 33162;
// The split button's picture of each source kind (Standard, SongSelect, Teamlyre,
// Synchora, Planning Center Online), and the song groups button's.
constexpr int kSourceKindIcons[] = {725, 724, 726, 728, 16334};
constexpr int kSongGroupsIcon = 952;

wxBitmapBundle ToolPicture(const wxArtID& art, wxWindow* window)
{
    return wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR, window->FromDIP(wxSize(16, 16)));
}

} // namespace

// One set of hooks shared by all pages, made on the first call. A hook may be empty, so the code
// here tests each one before calling it.
SongFinderHooks& GetSongFinderHooks()
{
    static SongFinderHooks hooks;
    return hooks;
}

CPageSongFinder* CPageSongFinder::GetLastCreated()
{
    return g_lastCreated;
}

// Gives a reference, so a caller can read the flag and also reset it. FindNow sets it to 1 when
// LinkSearch is set.
int& CPageSongFinder::FinderSearchFlag()
{
    static int flag = 0;
    return flag;
}

// A negative fieldMask stands for the lowest seven bits, 127; any other value is taken as given.
// The searchFieldMask hook, when present, replaces this mask at each search.
CPageSongFinder::CPageSongFinder(int fieldMask, int mode, wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_mode(mode),
      m_fieldMask(fieldMask < 0 ? 127u : static_cast<unsigned>(fieldMask))
{
    // The items carry mapped ids, so a choice has to go through UnmapCommandId before it is
    // compared with the kFinderSource constants. The check marks and enabled states are set afresh
    // by PrepareSourceMenu before each popup.
    m_sourceMenu = std::make_unique<wxMenu>();
    m_sourceMenu->AppendCheckItem(MapCommandId(kFinderSourceStandard), LoadResString(76021));
    m_sourceMenu->AppendCheckItem(MapCommandId(kFinderSourceSongSelect), "SongSelect");
    m_sourceMenu->AppendCheckItem(MapCommandId(kFinderSourceTeamlyre), "Teamlyre");
    m_sourceMenu->AppendCheckItem(MapCommandId(kFinderSourceSynchora), "Synchora");
    m_sourceMenu->AppendCheckItem(MapCommandId(kFinderSourcePlanningCenter), "Planning Center Online");
    m_sourceMenu->Check(MapCommandId(kFinderSourceStandard), true);
    // InitPage fills the list, the search box and the labels made here, so the two calls can't
    // change places.
    BuildControls();
    InitPage();
}

CPageSongFinder::~CPageSongFinder()
{
    // The list sends selection notices while its base window takes its rows down, after
    // this page is gone: its handlers here stop now.
    if (m_list)
        m_list->SetEvtHandlerEnabled(false);
    // The state is read from the tool bar's search box and the source combo, which are child
    // windows and still exist at this point; the base window destroys them later.
    SaveDeckState();
    // The gallery holds a plain pointer to m_previewSong or m_galleryItem. Both items go with the
    // page's members, before the base window destroys the gallery, so the pointer is taken back
    // first.
    if (m_gallery)
        m_gallery->SetItem(nullptr);
    // The search target is shared between pages. Another deck page may have claimed it since, and
    // its claim must stand.
    if (CSearchComboBox::GetSearchTarget() == this)
        CSearchComboBox::SetSearchTarget(nullptr);
    // The page leaves the registry before the test below, so that the last page finds it empty and
    // releases the edit item.
    CPageSongFinderContainer::Remove(this);
    if (CPageSongFinderContainer::Pages().empty())
        ReleaseEditItem();
    if (g_lastCreated == this)
        g_lastCreated = nullptr;
    DeleteSourceRecords();
}

// Makes the controls of either layout and binds their events. In deck mode the three tool bars,
// and with them m_source, come later from BuildToolBars; otherwise m_source is ready when this
// returns.
void CPageSongFinder::BuildControls()
{
    m_list = new CListSong(this, kFinderList, wxDefaultPosition, FromDIP(wxSize(300, 200)));
    m_list->SetHost(this);
    m_searchBox = new wxComboBox(this, kFinderSearchBox, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_searchBox->SetToolTip(LoadResString(76004));
    // The deck hides this box but keeps using it: it holds the history and the text that Search
    // reads, and the tool bar's box is only a copy filled by CopyHistoryToToolBar.
    if (m_mode == FinderDeck) {
        m_searchBox->Hide();
        CreateTitleBar(this);
        m_deckStatus = new CColorStatic(this, kFinderDeckStatus, wxString());
        m_titleStatic = new wxStaticText(this, wxID_ANY, wxString());
        m_titleStatic->Hide();
        m_listButton = new wxButton(this, kFinderListButton, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT | wxBORDER_NONE);
        m_listButton->SetBitmap(ToolPicture(wxART_GO_BACK, this));
        m_listButton->SetToolTip(LoadResString(41827));
        m_sectionsButton = new wxButton(this, kFinderSectionsButton, wxString(), wxDefaultPosition, wxDefaultSize,
                                        wxBU_EXACTFIT | wxBORDER_NONE);
        m_sectionsButton->SetBitmap(ToolPicture(wxART_GO_FORWARD, this));
        m_sectionsButton->SetToolTip(LoadResString(76006));
        m_moreButton = new wxButton(this, kFinderMoreButton, LoadResString(76007), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        m_moreButton->Hide();
        m_sections = new CChapters(this);
        m_sections->Hide();
        m_listButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowListView(); });
        m_sectionsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowSectionsView(); });
        m_moreButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoreSongSelect(); });
        // Going back to the list makes sense only while the list is hidden, which happens in
        // single-column style with the sections in front.
        m_listButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            e.Enable(m_sourceKind != FinderTeamlyre && m_sourceKind != FinderSynchora && !m_list->IsShown());
        });
        m_sectionsButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
            bool enable = m_list->IsShown() && m_list->GetSelectedRowCount() == 1 && entry;
            // A Standard row needs no further test. An online row must have a Record above 0,
            // meaning the library has the song: a SongSelect row with Record 0 leaves the button
            // off, one with Record 12 turns it on. Teamlyre and Synchora rows keep it off.
            if (enable && m_sourceKind != FinderStandard)
                enable = (m_sourceKind == FinderSongSelect || m_sourceKind == FinderPlanningCenter) && entry->Record > 0;
            e.Enable(enable);
        });
        // The play button plays the whole song in the deck; the edit button comes with
        // the song dialogs.
        GetSecondButton()->SetToolTip(LoadResString(76008));
        GetSecondButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PostFinderNotify(DeckPane(), FinderFirePage, -1); });
        // m_previewSong is null until ShowSections has loaded a song, so there is nothing to play
        // before that.
        GetSecondButton()->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_previewSong != nullptr); });
        GetFirstButton()->SetToolTip(LoadResString(76009));
        GetFirstButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(kFinderCmdEditSong); });
        GetFirstButton()->Bind(wxEVT_UPDATE_UI,
                               [this](wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(kFinderCmdEditSong)); });
        GetDragButton()->SetToolTip(LoadResString(76010));
        Bind(EVT_DRAGTITLE_BEGIN, [this](wxCommandEvent&) { OnDragTitle(); });
    } else {
        // This layout has no tool bar around the combo, hence the null second argument.
        m_source = CDeckOrDialogCombo(new wxComboBox(this, kFinderSourceCombo, wxString(), wxDefaultPosition,
                                                     wxDefaultSize, 0, nullptr, wxCB_READONLY),
                                      nullptr);
        m_groupButton = new wxButton(this, kFinderGroupButton, "G", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        m_groupButton->SetToolTip(LoadResString(76011));
        m_groupsButton = new wxButton(this, kFinderGroupsButton, "...", wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT);
        m_groupsButton->SetToolTip(LoadResString(76012));
        m_compactStatus = new CColorStatic(this, kFinderCompactStatus, wxString());
        m_groupButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FindNow(); });
        m_groupsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSourceTool(); });
        GetSourceCombo()->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { FindNow(); });
        // The closed combo can cut off a long name, so its tooltip follows the chosen entry. The
        // event is skipped on so that other update handlers still see it.
        GetSourceCombo()->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            const int selection = GetSourceCombo()->GetSelection();
            GetSourceCombo()->SetToolTip(selection >= 0 ? GetSourceCombo()->GetString(static_cast<unsigned>(selection))
                                                        : wxString());
            e.Skip();
        });
    }

    m_searchBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FindNow(); });
    // Picking an old search goes straight to Search and not through FindNow. It adds no history
    // entry, and a Synchora playlist isn't read, since m_synchoraFind stays false.
    m_searchBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        m_history.SelectEntry(m_searchBox->GetSelection());
        Search(wxString(), wxString(), false);
    });
    Bind(EVT_SONGFINDER_SEARCH, [this](wxCommandEvent& e) { OnToolBarSearch(e.GetInt()); });
    Bind(EVT_SONGLIST_ENTER, [this](wxCommandEvent&) { OnListActivated(); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        e.Skip();
        OnListItemChanged();
    });
    m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& e) {
        e.Skip();
        OnListItemChanged();
    });
    // Double-clicking a Teamlyre row does nothing here, while the list's own enter event above
    // activates a row in every source kind.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        if (m_sourceKind != FinderTeamlyre)
            OnListActivated();
    });
    ListRowsWindow(m_list)->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        // In single-column style a click past the picture column opens the song's sections.
        if (m_mode != FinderDeck || m_columnStyle != 1 || e.GetX() < m_list->GetColumnWidth(0))
            return;
        // Deferred until the click has been dealt with, so that the count tested is the selection
        // the click leaves behind. A click that extends the selection to two rows opens nothing.
        CallAfter([this] {
            if (m_list->GetSelectedRowCount() == 1)
                ShowSectionsView();
        });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayOut();
    });
    Bind(wxEVT_CHAR_HOOK, &CPageSongFinder::OnCharHook, this);
    BindCommands();
}

// Makes the deck's search, source and template bars and the hidden gallery. It must run before the
// first FillSourceList, because m_source gets its combo here.
void CPageSongFinder::BuildToolBars()
{
    const long style = wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_GRIPPER | wxAUI_TB_PLAIN_BACKGROUND;
    m_searchBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    m_searchBar->SetName("Search Bar");
    m_searchBar->AddTool(kFinderFind, LoadResString(76013), ToolPicture(wxART_FIND, this), LoadResString(76013));
    m_barSearch = new CSearchComboBox(m_searchBar, wxID_ANY, FromDIP(180));
    UsePlaceholderHint(m_barSearch, LoadResString(kFinderSearchHereText));
    m_searchBar->AddControl(m_barSearch);
    // A songbook with the drop-down arrow of a menu: where new songs are made (Add Songs).
    wxBitmapBundle toolsPicture = GetCommandPicture(kFinderLibraryTools, 16);
    // Without a picture for the command, a stock list picture keeps the button visible.
    if (!toolsPicture.IsOk())
        toolsPicture = ToolPicture(wxART_LIST_VIEW, this);
    m_searchBar->AddTool(MapCommandId(kFinderLibraryTools), LoadResString(76014), toolsPicture,
                         LoadResString(76014));
    m_searchBar->SetToolDropDown(MapCommandId(kFinderLibraryTools), true);
    m_searchBar->Realize();

    m_sourceBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    m_sourceBar->SetName("Source Bar");
    m_sourceBar->AddTool(kFinderSourceSplit, LoadResString(76015),
                         GetCommandPicture(kSourceKindIcons[FinderStandard], 32), LoadResString(76015));
    m_sourceBar->SetToolDropDown(kFinderSourceSplit, true);
    m_sourceControl = std::make_unique<CSourceComboBox>(this, kFinderSourceCombo);
    m_sourceControl->SetWidth(FromDIP(158));
    m_sourceControl->AddToBar(m_sourceBar);
    wxComboBox* sourceCombo = m_sourceControl->GetComboBox();
    // From here on the source entries are reached through m_source, which in the deck wraps both
    // the combo and the bar that holds it.
    m_source = CDeckOrDialogCombo(sourceCombo, m_sourceBar);
    m_sourceBar->AddTool(kFinderSourceTool, LoadResString(76016), GetCommandPicture(kSongGroupsIcon, 16),
                         LoadResString(76016));
    m_sourceBar->Realize();
    // The page starts in the Standard kind: its icon and "Manage song groups" on the button.
    ShowSourceKindLooks(m_sourceKind);

    m_advancedBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    m_advancedBar->SetName("Advanced Tools Bar");
    m_templateCombo = new wxComboBox(m_advancedBar, MapCommandId(kFinderTemplateCombo), wxString(), wxDefaultPosition,
                                     wxSize(FromDIP(180), -1), 0, nullptr, wxCB_READONLY);
    m_advancedBar->AddControl(m_templateCombo);
    m_templateState = new wxStaticBitmap(m_advancedBar, wxID_ANY, wxBitmapBundle(), wxDefaultPosition,
                                         FromDIP(wxSize(20, 18)));
    m_advancedBar->AddControl(m_templateState);
    m_templateState->Hide();
    m_advancedBar->AddTool(MapCommandId(kFinderTemplateOptions), LoadResString(76017), ToolPicture(wxART_EXECUTABLE_FILE, this),
                           LoadResString(76017));
    m_advancedBar->Realize();

    // One handler serves all three bars. Some tools were added with mapped ids and some with their
    // plain ids, so the switch relies on UnmapCommandId handing plain ids back unchanged.
    const auto onTool = [this](wxCommandEvent& e) {
        switch (UnmapCommandId(e.GetId())) {
        case kFinderFind: FindNow(); break;
        case kFinderLibraryTools: OnLibraryToolsMenu(); break;
        case kFinderSourceSplit: OnSourceMenu(); break;
        case kFinderSourceTool: OnSourceTool(); break;
        case kFinderTemplateOptions: OnTemplateMenu(); break;
        default: e.Skip(); break;
        }
    };
    for (wxAuiToolBar* bar : {m_searchBar, m_sourceBar, m_advancedBar})
        bar->Bind(wxEVT_TOOL, onTool);
    // The arrow and the button itself lead to the same menu, here and for the library tools below.
    m_sourceBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent&) { OnSourceMenu(); }, kFinderSourceSplit);
    m_searchBar->Bind(
        wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent&) { OnLibraryToolsMenu(); },
        MapCommandId(kFinderLibraryTools));
    sourceCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { FindNow(); });
    m_templateCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTemplateChosen(); });

    // The gallery is kept hidden: it gives the template list and the default template.
    m_galleryItem = std::make_unique<CLyricItem>();
    // m_galleryItem is an empty song that stands in whenever no real one is previewed.
    // ShowSections puts it back before it drops a song, so the gallery isn't left pointing at a
    // deleted item.
    m_gallery = new CChildTemplateDialog(this);
    m_gallery->Hide();
    m_gallery->SetItem(m_galleryItem.get());
    OnTemplatesRefreshed(m_gallery);
}

// Brings the page to life in a fixed order: history, saved state, list, registry, deck bars,
// layout, and last the source list, whose fill runs the first search. Moving the fill forward
// would search with controls that aren't ready.
void CPageSongFinder::InitPage()
{
    IProfileValues* profile = GetControlsProfile();
    m_historyItems = std::make_unique<CComboItemsAdapter>(static_cast<wxItemContainer*>(m_searchBox));
    const wxString searchHere = LoadResString(kFinderSearchHereText);
    m_history.Attach(m_historyItems.get(), profile, kFinderHistorySection, kFinderHistoryPrefix, searchHere,
                     FinderHistorySize(m_mode));
    FinderSavedState state;
    // Only a deck page has a saved state. Other pages, and a deck without a profile, go on with
    // the defaults of FinderSavedState.
    if (m_mode == FinderDeck && profile)
        state = ReadFinderState(*profile);
    // The saved entry is checked against the number of entries now in the box, so the history has
    // to be attached first.
    m_lookFor = m_mode == FinderDeck ? ClampLookFor(state.lookFor, static_cast<int>(m_searchBox->GetCount())) : 0;
    m_searchBox->SetSelection(m_lookFor);
    UsePlaceholderHint(m_searchBox, searchHere);

    m_list->Init(1, true, m_mode);
    CPageSongFinderContainer::Add(this);
    g_lastCreated = this;

    if (m_mode == FinderDeck) {
        ReadPrintSettings();
        wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
        // Only the height is given, 16 pixels scaled to the screen's density; a width of 0 leaves
        // the width to the font.
        font.SetPixelSize(wxSize(0, FromDIP(16)));
        m_deckStatus->SetTextColor(wxColour(0, 0, 255));
        m_deckStatus->SetFont(font);
        m_titleStatic->SetFont(font);
        InitTitleBar();
        // The second argument is the title mode: 2 for a plan's title, 1 for a song's. LayOut
        // reads it back through GetTitleMode to place the title button.
        ShowDragTitle(true, m_sourceKind == FinderPlanningCenter ? 2 : 1);
        GetDragButton()->SetLabel(wxString());
        // The newest deck page takes over the shared search target from whichever page had it.
        CSearchComboBox::SetSearchTarget(this);
        BuildToolBars();
    }
    // LayOut returns at once until this is set. Calls that came earlier, such as those from size
    // events, would have met missing bars.
    m_layoutReady = true;
    LayOut();
    if (m_mode == FinderDeck) {
        CopyHistoryToToolBar();
        // Only a saved 2 is acted on; any other value leaves the column style the page began with.
        if (state.columnStyle == 2)
            SetColumnStyle(2);
        m_group = state.group;
    } else {
        LayOutCompact();
    }
    // FillSourceList takes a negative index as "nothing selected", so a saved -1 is raised to 0 to
    // open on the first source. With two columns the first row is selected too, which gives the
    // preview something to show.
    FillSourceList(m_sourceKind, m_mode == FinderDeck ? std::max(m_group, 0) : 0, m_columnStyle == 2);
}

// Writes the deck's chosen search entry, source and column style to the profile, at most once per
// page. The mark is set before the profile is fetched, so a missing profile isn't tried again.
void CPageSongFinder::SaveDeckState()
{
    if (m_saved || m_mode != FinderDeck)
        return;
    m_saved = true;
    IProfileValues* profile = GetControlsProfile();
    if (!profile)
        return;
    FinderSavedState state;
    // With no entry chosen the index is negative and is stored as 0, the fixed first entry.
    state.lookFor = m_barSearch ? std::max(0, m_barSearch->ChosenEntry()) : 0;
    state.group = m_source.GetCurSel();
    state.columnStyle = m_columnStyle;
    WriteFinderState(*profile, state);
}

// Can be null while the controls are still being made, so callers test the result.
CColorStatic* CPageSongFinder::GetStatusLabel() const
{
    return m_mode == FinderDeck ? m_deckStatus : m_compactStatus;
}

void CPageSongFinder::PostToHost(int code, long value, void* entry)
{
    PostFinderNotify(GetParent(), code, value, entry);
}

wxWindow* CPageSongFinder::DeckPane() const
{
    return GetParent();
}

// ---------------------------------------------------------------- sources

void CPageSongFinder::DeleteSourceRecords()
{
    // The combo entries hold plain pointers to the records. They are cleared before the records
    // are freed, so that no entry points at a deleted one.
    for (int i = 0; i < m_source.GetCount(); ++i)
        m_source.SetItemData(i, nullptr);
    m_sourceRecords.clear();
}

// The entry text goes to the combo and the record to m_sourceRecords, which owns it. Each record
// is allocated on its own, so its address stays the same when the vector grows.
void CPageSongFinder::AddSource(const wxString& text, int kind, const wxString& id)
{
    const int index = m_source.AddString(text);
    m_sourceRecords.push_back(std::make_unique<CSongSourceEntry>(kind, id));
    m_source.SetItemData(index, m_sourceRecords.back().get());
}

// The record belongs to m_sourceRecords and is gone after the next DeleteSourceRecords, so don't
// keep the pointer across a refill. A null result means there is no source to search.
const CSongSourceEntry* CPageSongFinder::GetSelectedSource() const
{
    return static_cast<const CSongSourceEntry*>(m_source.GetItemData(m_source.GetCurSel()));
}

// Replaces all sources by those of the given kind, selects one and always ends in a Search, so
// callers don't need to search again just to fill the list.
void CPageSongFinder::FillSourceList(int kind, int selection, bool selectFirstRow)
{
    DeleteSourceRecords();
    if (wxComboBox* combo = GetSourceCombo()) {
        combo->Clear();
        // An earlier SongSelect fill may have disabled the combo; each fill starts with it usable.
        combo->Enable();
    }
    if (kind == FinderStandard) {
        std::vector<FinderSourceItem> items;
        // The error is kept rather than reported in the handler, so that the entries read so far
        // are added before any message comes up.
        std::optional<COLEDBException> failure;
        try {
            // The session is null unless the library is ready and open; the reader is called
            // either way.
            ReadStandardSources(IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN)
                                    ? &TheSongLibrary().SongLibrarySession
                                    : nullptr,
                                items);
        } catch (const COLEDBException& error) {
            // The groups read before the failure stay listed.
            failure = error;
        }
        for (const FinderSourceItem& item : items)
            AddSource(item.text, item.kind, item.id);
        if (failure)
            ReportLibraryErrors(*failure);
    } else if (kind == FinderSongSelect) {
        // SongSelect has just one source, without a name. The entry is still needed because Search
        // stops when no source record is selected, and the combo is disabled as there is nothing
        // to choose.
        AddSource(wxString(), SourceSongSelect, wxString());
        if (wxComboBox* combo = GetSourceCombo())
            combo->Disable();
    } else if (kind == FinderTeamlyre) {
        // The set's number is stored as text, and Search reads it back through IdValue for the
        // tooltip and the notice to the parent.
        for (const TeamlyreSourceEntry& set : TeamlyreSourceEntries(TheTeamlyreData()))
            AddSource(set.name, SourceTeamlyreSet, wxString::Format("%d", set.setId));
    } else if (kind == FinderPlanningCenter) {
        // The list puts the organisation's plans in place of this line.
        AddSource(wxString(), SourcePlanningCenterRoot, wxString());
    }
    if (kind == FinderSynchora)
        FillSynchoraSourceList();
    const int count = m_source.GetCount();
    // A given index below the count stays (-1: nothing selected); a larger one falls back
    // to the first entry.
    m_source.SetCurSel(count == 0 ? -1 : selection < 0 ? -1 : selection < count ? selection : 0);
    // A lone line break as title is a marker for "select the first row", as
    // SelectAfterTeamlyreFill shows. An empty title asks for no particular row.
    Search(selectFirstRow ? wxString("\n") : wxString(), wxString(), false);
}

// Has the hook add further SongSelect results to the list. NextPageStart above 0 tells that more
// can be fetched, so the button goes once it drops to 0. The page is laid out again only when the
// button's visibility changes.
void CPageSongFinder::OnMoreSongSelect()
{
    wxBusyCursor wait;
    if (const auto& more = GetListSongSourceFills().moreSongSelect)
        more(*m_list);
    SetStatusText(m_list->GetRowCount(), SourceSongSelect);
    if (m_moreButton && m_moreButton->IsShown() != (m_list->NextPageStart > 0)) {
        m_moreButton->Show(m_list->NextPageStart > 0);
        LayOut();
    }
}

void CPageSongFinder::ShowPlanningCenterLines(const std::vector<PlanningCenterSourceLine>& lines)
{
    // The search that read the organisation still holds the placeholder's entry: the
    // lines replace it once that search has returned.
    CallAfter([this, lines] {
        // The user may have switched to another source kind before this deferred call runs, and
        // the plan lines must not land in that kind's list.
        if (m_sourceKind != FinderPlanningCenter)
            return;
        DeleteSourceRecords();
        if (wxComboBox* combo = GetSourceCombo())
            combo->Clear();
        int first = -1;
        // Lines without an id are listed but can't be the starting choice. With ids "", "", "41",
        // "42" the third line, index 2, is selected; if no line has an id, nothing is selected and
        // no search follows.
        for (const PlanningCenterSourceLine& line : lines) {
            AddSource(line.text, SourcePlanningCenterPlan, line.id);
            if (first < 0 && !line.id.empty())
                first = m_source.GetCount() - 1;
        }
        m_source.SetCurSel(first);
        if (first < 0)
            return;
        if (m_titleStatic)
            m_titleStatic->SetLabel(m_source.GetText().Trim(false));
        Search(wxString(), wxString(), false);
    });
}

void CPageSongFinder::OnSourceListChanged(int reason, int index)
{
    // Worked out before the refill, because the refill replaces the entries and with them the
    // current selection that the calculation needs.
    const auto [selection, again] = SourceSelectionAfterChange(reason, index, m_source.GetCurSel());
    FillSourceList(m_sourceKind, selection, false);
    if (again)
        Search(wxString(), wxString(), false);
}

// Without a language hook the text is made for language 0. The deck label sizes itself to its text
// since LayOut only sets its position; the other layout's label gets its width from the sizer.
void CPageSongFinder::SetStatusText(int count, int entryKind)
{
    const auto& language = GetSongFinderHooks().interfaceLanguage;
    const wxString text = FinderStatusText(count, entryKind, language ? language() : 0);
    if (CColorStatic* label = GetStatusLabel()) {
        label->SetLabel(text);
        if (m_mode == FinderDeck)
            label->SizeToText();
    }
}

// Moves the page to another source kind: bars, list columns, icon and, with refill, the sources
// and a first search. FindNow passes refill as false to keep the playlist the user has just
// chosen. Everything above the assignment of m_sourceKind still sees the old kind, and some steps
// depend on that.
void CPageSongFinder::SetSourceKind(int kind, bool refill)
{
    if (kind == m_sourceKind)
        return;
    wxBusyCursor wait;
    const bool deck = m_mode == FinderDeck;
    // Text typed for an online search is dropped when the page returns to the library, and the
    // tool bar goes back to its fixed first entry.
    if (kind == FinderStandard && (m_sourceKind == FinderSongSelect || m_sourceKind == FinderPlanningCenter)) {
        CSearchComboBox::SharedSearchText().clear();
        if (m_barSearch && m_barSearch->GetCount() > 0)
            m_barSearch->SetSelection(0);
        ShowPlaceholderAsHint(m_barSearch);
    }
    if (m_sourceKind == FinderPlanningCenter && deck) {
        m_titleStatic->Hide();
        GetDragButton()->Hide();
    }
    if (deck) {
        // The template bar goes with library songs only. The search bar stays for the kinds that
        // ShowListView handles, though for Planning Center its text box and library tools are
        // disabled.
        m_advancedBar->Show(kind == FinderStandard);
        m_searchBar->Show(kind == FinderStandard || kind == FinderSongSelect || kind == FinderPlanningCenter);
        m_searchBar->EnableTool(MapCommandId(kFinderLibraryTools), kind != FinderPlanningCenter);
        m_barSearch->Enable(kind != FinderPlanningCenter);
        m_sourceBar->EnableTool(kFinderSourceTool, kind != FinderPlanningCenter);
        m_sourceBar->Refresh();
    }
    // These kinds have no two-column style. The change is made while m_sourceKind is still the old
    // kind, because ShowListView, which SetColumnStyle calls, does nothing once the kind is
    // Teamlyre or Synchora.
    if ((kind == FinderTeamlyre || kind == FinderSynchora || kind == FinderPlanningCenter) && m_columnStyle != 1)
        SetColumnStyle(1);
    if (kind == FinderPlanningCenter && deck) {
        m_deckStatus->SetLabel(wxString());
        m_deckStatus->Update();
    }
    if (kind == FinderStandard)
        m_list->SearchText.clear();
    // Leaving Synchora saves its playlists now, before the kind changes and the list is emptied.
    if (m_sourceKind == FinderSynchora)
        SaveSynchoraPlaylists();
    m_sourceKind = kind;
    // Returns without effect for Teamlyre and Synchora, which is why the deck block below shows
    // the list itself.
    ShowListView();
    if (deck && (kind == FinderTeamlyre || kind == FinderSynchora)) {
        // These kinds have no section preview: the list always shows.
        m_sections->Hide();
        m_list->Show();
        m_deckStatus->Show();
    }
    // ShowListView may have shown the button from the previous results. It stays hidden until a
    // search finds that more songs can be fetched.
    if (m_moreButton)
        m_moreButton->Hide();
    // The list gets its columns and style before FillSourceList searches, since setting it up
    // afterwards would delete the new rows.
    PrepareListForKind(kind);
    if (kind == FinderSynchora && deck)
        RaiseSelectedPlaylist();
    ShowSourceKindLooks(kind);
    LayOut();
    if (refill) {
        FillSourceList(kind, 0, false);
        if (kind == FinderSongSelect && m_list->GetRowCount() == 0 && m_deckStatus)
            m_deckStatus->SetLabel(wxString());
    }
}

// SongSelect and Planning Center keep the present list and gain an author column. Standard,
// Teamlyre and Synchora get a list set up from scratch, with first argument 1 for Standard and 2
// for the other two.
void CPageSongFinder::PrepareListForKind(int kind)
{
    switch (kind) {
    case FinderSongSelect:
    case FinderPlanningCenter:
        m_list->SetAuthorColumn(true);
        if (kind == FinderSongSelect)
            m_list->SortByColumn(0);
        break;
    default:
        // The list is made again: its rows, columns and sort go.
        m_list->DeleteAllRows();
        m_list->SetAuthorColumn(false);
        // The style that stops sorting by a click on the header is switched on for Synchora alone
        // and off again for the others.
        m_list->SetSingleStyle(wxLC_NO_SORT_HEADER, kind == FinderSynchora);
        m_list->Init(kind == FinderStandard ? 1 : 2, true, m_mode);
        break;
    }
}

// SongSelect and Planning Center have no tip, and OnSourceTool does nothing for them either.
wxString CPageSongFinder::GetSourceToolTip() const
{
    switch (m_sourceKind) {
    case FinderStandard: return LoadResString(51741);
    case FinderTeamlyre: return LoadResString(452);
    case FinderSynchora: return LoadResString(453);
    default: return wxString();
    }
}

// The icon follows the argument but the tip follows m_sourceKind, so callers set m_sourceKind
// first. A kind outside the table falls back to the Standard picture.
void CPageSongFinder::ShowSourceKindLooks(int kind)
{
    m_sourceKindIcon = kind >= 0 && kind <= FinderPlanningCenter ? kSourceKindIcons[kind] : kSourceKindIcons[0];
    if (!m_sourceBar)
        return;
    m_sourceBar->SetToolBitmap(kFinderSourceSplit, GetCommandPicture(m_sourceKindIcon, 32));
    const wxString tip = GetSourceToolTip();
    m_sourceBar->SetToolShortHelp(kFinderSourceTool, tip);
    m_sourceBar->Realize();
}

// Sets check marks and enabled states for the present moment. Every kind needs the library ready
// and open and no source change under way; Teamlyre must also be enabled in its settings, and
// Synchora needs a hook that permits connecting, so a missing hook greys it out. The loop relies
// on the five commands having consecutive ids.
wxMenu& CPageSongFinder::PrepareSourceMenu()
{
    const SongFinderHooks& hooks = GetSongFinderHooks();
    for (int command = kFinderSourceStandard; command <= kFinderSourceSynchora; ++command) {
        const int kind = command == kFinderSourceStandard      ? FinderStandard
                         : command == kFinderSourceSongSelect  ? FinderSongSelect
                         : command == kFinderSourceTeamlyre    ? FinderTeamlyre
                         : command == kFinderSourceSynchora    ? FinderSynchora
                                                               : FinderPlanningCenter;
        bool enable = !SongSourceBusyFlag() && IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN);
        if (kind == FinderTeamlyre)
            enable = enable && TheTeamlyreSettings().m_enabled != 0;
        else if (kind == FinderSynchora)
            enable = enable && hooks.synchoraAllowConnect && hooks.synchoraAllowConnect();
        m_sourceMenu->Check(MapCommandId(command), kind == m_sourceKind);
        m_sourceMenu->Enable(MapCommandId(command), enable);
    }
    return *m_sourceMenu;
}

namespace {

// Returns -1 for a command outside the range. The table follows the order of the command ids,
// where Planning Center comes before Synchora, unlike the order of the menu items.
int SourceKindOfCommand(int command)
{
    static const int kinds[] = {FinderStandard, FinderSongSelect, FinderTeamlyre, FinderPlanningCenter,
                                FinderSynchora};
    if (command < kFinderSourceStandard || command > kFinderSourceSynchora)
        return -1;
    return kinds[command - kFinderSourceStandard];
}

} // namespace

void CPageSongFinder::OnSourceMenu()
{
    wxMenu& menu = PrepareSourceMenu();
    // This hook is told three things: -1 before the menu opens, then the newly chosen kind, or
    // Standard when the menu was dismissed or the current kind was picked again. The second call
    // comes before the page switches.
    const std::function<void(int)>& ahead = GetSongFinderHooks().sourceMenuAhead;
    if (ahead)
        ahead(-1);
    // Blocks until the user picks an item or dismisses the menu, which gives wxID_NONE. That value
    // is kept away from UnmapCommandId.
    const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxGetMousePosition()));
    const int kind = chosen == wxID_NONE ? -1 : SourceKindOfCommand(UnmapCommandId(chosen));
    if (ahead)
        ahead(kind < 0 || kind == m_sourceKind ? int(FinderStandard) : kind);
    if (chosen != wxID_NONE)
        OnSourceKindCommand(UnmapCommandId(chosen));
}

void CPageSongFinder::OnSourceKindCommand(int command)
{
    const int kind = SourceKindOfCommand(command);
    if (kind < 0)
        return;
    // While this scope lasts the busy flag greys out every item PrepareSourceMenu offers, so a
    // second change can't be started from the menu during the first.
    CFlagScope busy(SongSourceBusyFlag());
    if (kind != m_sourceKind)
        SetSourceKind(kind, true);
}

// The same button has a different job in each source kind: the playlist menu for Synchora, the set
// menu for Teamlyre, the group manager for Standard, and nothing for the rest.
void CPageSongFinder::OnSourceTool()
{
    if (m_sourceKind == FinderSynchora)
        return ShowSynchoraMenu();
    if (m_sourceKind == FinderTeamlyre) {
        OnTeamlyreMenu();
        return;
    }
    if (m_sourceKind != FinderStandard)
        return;
    if (const auto& manager = GetSongFinderHooks().songGroupManager)
        manager(this);
    else
        ShowNotAvailableYet("The Song Group Manager");
}

void CPageSongFinder::ShowPlanTitle()
{
    if (m_mode != FinderDeck)
        return;
    // A source without an id, such as the placeholder shown before the plans arrive, has no title,
    // so the title parts are hidden for it.
    const CSongSourceEntry* source = GetSelectedSource();
    if (source && !source->Id.empty()) {
        wxString name = m_source.GetText();
        // Blanks are trimmed first so that the marker can be found at the start: "   * Sunday "
        // becomes "* Sunday" and then "Sunday".
        name.Trim(true).Trim(false);
        if (name.StartsWith("* "))
            name = name.Mid(2);
        GetDragButton()->SetLabel(name);
        m_titleStatic->Show();
        GetDragButton()->Show();
    } else {
        m_titleStatic->Hide();
        GetDragButton()->Hide();
    }
    LayOut();
}

// ---------------------------------------------------------------- searching

void CPageSongFinder::Search(const wxString& title, const wxString& songId, bool groupsOnly)
{
    // Title and songId name the row to select afterwards, and groupsOnly limits the call to song
    // groups. The text comes from m_searchBox in both layouts, so anything typed elsewhere must be
    // copied there first.
    wxBusyCursor wait;
    const CSongSourceEntry* source = GetSelectedSource();
    // With no source the count is cleared, but the list keeps its rows and the parent gets no
    // notice.
    if (!source) {
        SetStatusText(0, -1);
        return;
    }
    if (wxComboBox* combo = GetSourceCombo(); combo && m_mode == FinderDeck)
        m_source.SetTooltip(m_sourceKind == FinderTeamlyre ? FormatTeamlyreSetTip(TheTeamlyreData(), source->IdValue())
                                                          : wxString());
    // A Synchora playlist is read only when FindNow asks for it or a certain song is looked for.
    // Refills and requeries without a song id leave the list as it is.
    if (songId.empty() && !m_synchoraFind &&
        (source->Kind == SourceSynchoraPlaylist || source->Kind == SourceSynchoraCurrent))
        return;
    if (groupsOnly && source->Kind != SourceSongGroup)
        return;
    if (m_mode == FinderCompact)
        SetStatusText(0, -1);
    wxString text = m_searchBox->GetValue();
    // The fixed first entry of the history stands for no search text.
    if (text == LoadResString(kFinderSearchHereText))
        text.clear();
    // The hook's answer replaces the stored mask for this search and stays in m_fieldMask
    // afterwards.
    if (const auto& mask = GetSongFinderHooks().searchFieldMask)
        m_fieldMask = mask();
    wxString selectTitle = title;
    wxString selectId = songId;
    // A plain requery in the deck's library keeps the user's row. Its title and id are copied as
    // strings before Refresh, because the entry they come from may not outlive the refill.
    if (m_mode == FinderDeck && m_sourceKind == FinderStandard && title.empty() && songId.empty()) {
        if (const CSongListEntry* selected = m_list->GetFirstSelectedEntry()) {
            selectTitle = selected->Title;
            selectId = selected->SongID;
        }
    }
    m_list->Refresh(text, SearchFieldsFromMask(m_fieldMask), source, selectTitle, selectId);
    if (source->Kind == SourceTeamlyreSet)
        SelectAfterTeamlyreFill(title, songId);
    SetStatusText(m_list->GetRowCount(), source->Kind);
    // The condition holds only when the button's state differs from the wanted one, so flipping it
    // is enough. Example: 0 for NextPageStart with the button shown gives true against false, and
    // the button is hidden.
    if (m_moreButton && m_moreButton->IsShown() != (m_sourceKind == FinderSongSelect && m_list->NextPageStart > 0)) {
        m_moreButton->Show(!m_moreButton->IsShown());
        LayOut();
    }
    PostToHost(FinderSearched, source->IdValue());
    // If the search left no row selected, the preview would still show a song from the old
    // results, so it is cleared.
    if (m_mode == FinderDeck && m_list->GetSelectedRowCount() == 0)
        ShowSections(nullptr, -1);
    if (m_sourceKind == FinderPlanningCenter)
        ShowPlanTitle();
}

void CPageSongFinder::SelectAfterTeamlyreFill(const wxString& title, const wxString& songId)
{
    // Songs found gone from the library are no longer linked in the planning data.
    if (GetTeamlyreSets() == &TheTeamlyreSetsView())
        TheTeamlyreSetsView().WriteBackStates();
    // The line-break marker picks row 0, or none when the list is empty; no title and no id picks
    // none; anything else is looked up and may come back negative when the song isn't there.
    const int row = title == "\n" ? (m_list->GetRowCount() > 0 ? 0 : -1)
                    : title.empty() && songId.empty() ? -1
                                                      : m_list->FindRow(title, songId);
    if (row >= 0)
        m_list->SelectRow(row);
}

// The search the user asks for, by Enter, the Find tool or a new source. Unlike a bare Search it
// records the text in the history and lets a Synchora playlist be read. In the deck it does
// nothing for SongSelect.
void CPageSongFinder::FindNow()
{
    wxBusyCursor wait;
    if (m_mode == FinderDeck && m_sourceKind == FinderSongSelect)
        return;
    // A Synchora playlist chosen while the library is shown brings the Synchora look and menus.
    if (const CSongSourceEntry* source = GetSelectedSource();
        source && m_mode == FinderDeck && m_sourceKind == FinderStandard &&
        (source->Kind == SourceSynchoraPlaylist || source->Kind == SourceSynchoraCurrent))
        SetSourceKind(FinderSynchora, false);
    m_history.AddEntry(m_searchBox->GetValue());
    // The source can't be changed while the search runs; the combo is enabled again right after.
    if (wxComboBox* combo = GetSourceCombo())
        combo->Disable();
    // Raised for this one call only, so later automatic searches don't read a playlist again.
    m_synchoraFind = true;
    Search(wxString(), wxString(), false);
    m_synchoraFind = false;
    if (wxComboBox* combo = GetSourceCombo())
        combo->Enable();
    if (LinkSearch)
        FinderSearchFlag() = 1;
}

void CPageSongFinder::OnToolBarSearch(int how)
{
    // A value of 2 clears the preview before the search starts. The other values leave it to the
    // search itself.
    if (how == 2)
        ShowSections(nullptr, -1);
    const wxString text = CSearchComboBox::SharedSearchText();
    m_history.AddEntry(text);
    // The tool bar's text is put into the hidden box because Search reads it from there.
    // Afterwards the history goes back to the tool bar, which thereby gets the entry just added.
    m_searchBox->SetValue(text);
    ShowPlaceholderAsHint(m_searchBox);
    Search(wxString(), wxString(), false);
    CopyHistoryToToolBar();
    ShowListView();
}

void CPageSongFinder::CopyHistoryToToolBar()
{
    if (!m_barSearch)
        return;
    // Clearing the box also drops its text, so the text is set again below. ChangeValue does that
    // without sending a text event, which a handler could take for typing.
    m_barSearch->Clear();
    for (unsigned i = 0; i < m_searchBox->GetCount(); ++i)
        m_barSearch->Append(m_searchBox->GetString(i));
    const wxString text = m_searchBox->GetValue();
    if (!text.empty()) {
        m_barSearch->ChangeValue(text);
        m_barSearch->ShowTextAsTooltip();
    }
    ShowPlaceholderAsHint(m_barSearch);
}

void CPageSongFinder::ClearSearchHistory()
{
    // Deletes from the end so that no index shifts, and stops at one entry: the fixed first one,
    // which stands for no search text.
    if (m_barSearch && m_barSearch->GetCount() > 1)
        while (m_barSearch->GetCount() > 1)
            m_barSearch->Delete(m_barSearch->GetCount() - 1);
    m_history.ClearHistory();
}

// ---------------------------------------------------------------- the list

void CPageSongFinder::OnListItemChanged()
{
    // Selecting and focusing a row arrive as two notices; the page answers once.
    if (m_changePending)
        return;
    m_changePending = true;
    // The selection is read when this runs, not when the notice came. The flag is lowered first,
    // so a change made from within the handler gets its own answer.
    CallAfter([this] {
        m_changePending = false;
        const int selected = m_list->GetSelectedRowCount();
        if (selected == 0)
            return;
        // Sent for a selection of any size. The preview and the chosen-row notice below are for a
        // single row in the deck.
        PostToHost(FinderFocusChanged, 0);
        if (m_mode != FinderDeck || selected != 1)
            return;
        const int row = m_list->GetFirstSelected();
        CSongListEntry* entry = m_list->GetEntry(row);
        if (!entry || entry->Song || (m_sourceKind != FinderStandard && m_sourceKind != FinderSongSelect &&
                                      m_sourceKind != FinderPlanningCenter))
            return;
        // Beside an online result the preview stands only for songs of the library.
        if (m_sections && m_columnStyle == 2 &&
            (m_sourceKind == FinderSongSelect || m_sourceKind == FinderPlanningCenter) &&
            m_sections->IsShown() != (entry->Record > 0)) {
            m_sections->Show(entry->Record > 0);
            LayOut();
        }
        // An online row without a library record passes null, which empties the preview but still
        // remembers the row.
        ShowSections(entry->Record > 0 ? entry : nullptr, row);
        m_sectionsRow = row;
        PostToHost(FinderRowChosen, m_list->GetRowsVersion(), entry);
    });
}

void CPageSongFinder::OnListActivated()
{
    ActivateSelectedRow();
}

// Rebuilds the preview for one row; a null entry just empties it. The old song is let go, the new
// one loaded, and its sections become pages. Afterwards m_previewSong is null unless loading
// succeeded, and the play button and drag title go by that.
void CPageSongFinder::ShowSections(CSongListEntry* entry, int row)
{
    if (!m_sections)
        return;
    wxBusyCursor wait;
    m_sectionsRow = row;
    // Remembered once, so that Freeze and Thaw stay paired even if the visibility changes in
    // between.
    const bool visible = m_sections->IsShown();
    if (visible)
        m_sections->Freeze();
    m_sections->RemoveAllPages();
    m_sections->ResetScroll();
    ShowDragTitle(entry && visible, m_sourceKind == FinderPlanningCenter ? 2 : 1);
    // The gallery lets go of the old song before it goes.
    if (m_gallery)
        m_gallery->SetItem(m_galleryItem.get());
    m_previewSong.reset();
    if (entry && entry->Record >= 0) {
        // Loaded into a local item first, so that a failed load leaves m_previewSong null rather
        // than half filled.
        auto song = std::make_unique<CLyricItem>();
        if (LoadFinderSong(*song, entry->Record)) {
            // For Planning Center the button carries the plan's name, which a song's title must
            // not replace.
            if (m_sourceKind != FinderPlanningCenter)
                GetDragButton()->SetLabel(song->SongTitle);
            if (m_gallery) {
                m_gallery->SetItem(song.get());
                OnTemplatesRefreshed(m_gallery);
            }
            // Only the ownership moves; the song stays at the same address, so the pointer given
            // to the gallery above remains good.
            m_previewSong = std::move(song);
            UpdateTemplateState();
            for (const FinderSection& section : SongSections(*m_previewSong))
                m_sections->AddPage(section.caption, section.text);
        }
    }
    // Covers an emptied preview and a failed load; a loaded song has already updated the state
    // above.
    if (!m_previewSong)
        UpdateTemplateState();
    m_sections->ResetScroll();
    if (visible) {
        m_sections->Thaw();
        m_sections->Refresh();
    }
}

// ---------------------------------------------------------------- views and layout

void CPageSongFinder::SetColumnStyle(int style)
{
    // 1 is a single column where list and sections take turns, 2 shows both side by side. Any
    // other value, or the present one, changes nothing.
    if (style == m_columnStyle || (style != 1 && style != 2))
        return;
    m_columnStyle = style;
    // Outside the deck the style is only remembered, as the controls used below exist in the deck
    // alone.
    if (m_mode != FinderDeck)
        return;
    if (style == 1) {
        m_sectionsButton->Show();
        m_listButton->Show();
        ShowListView();
    } else {
        // With both columns in view there is nothing to switch between, so the two buttons go.
        m_sectionsButton->Hide();
        m_listButton->Hide();
        m_list->Show();
        m_deckStatus->Show();
        ShowSectionsView();
    }
    LayOut();
}

void CPageSongFinder::ShowListView()
{
    // For Teamlyre and Synchora nothing happens, so a caller that needs the list shown in those
    // kinds must show it itself.
    if (m_sourceKind != FinderStandard && m_sourceKind != FinderSongSelect && m_sourceKind != FinderPlanningCenter)
        return;
    if (m_moreButton && m_sourceKind == FinderSongSelect)
        m_moreButton->Show(m_list->NextPageStart > 0);
    if (m_mode == FinderCompact && m_compactStatus)
        m_compactStatus->Show();
    if (m_deckStatus)
        m_deckStatus->Show();
    m_list->Show();
    m_list->SetFocus();
    // Hidden before the title is worked out below, so that in single-column style the title sees
    // the sections as gone.
    if (m_columnStyle == 1 && m_sections)
        m_sections->Hide();
    if (m_sourceKind == FinderPlanningCenter)
        ShowPlanTitle();
    if (m_mode == FinderDeck)
        ShowDragTitle(m_sections && m_sections->IsShown() && m_previewSong,
                      m_sourceKind == FinderPlanningCenter ? 2 : 1);
    LayOut();
}

void CPageSongFinder::ShowSectionsView()
{
    if (!m_sections ||
        (m_sourceKind != FinderStandard && m_sourceKind != FinderSongSelect && m_sourceKind != FinderPlanningCenter))
        return;
    // An online row shows sections only when the library has the song.
    const bool online = m_sourceKind == FinderSongSelect || m_sourceKind == FinderPlanningCenter;
    const CSongListEntry* entry = m_list->GetFirstSelectedEntry();
    if (online && (!entry || entry->Record <= 0))
        return;
    if (m_sourceKind == FinderPlanningCenter)
        m_titleStatic->SetLabel(LoadResString(76001));
    if (m_sourceKind == FinderSongSelect && m_moreButton)
        m_moreButton->Hide();
    // Sizes the sections while they are still hidden, so they appear in place. The second call
    // below comes after the title bar has been set.
    LayOut();
    m_list->Show(m_columnStyle == 2);
    m_deckStatus->Show(m_columnStyle == 2);
    m_sections->Show();
    if (online)
        GetDragButton()->SetLabel(entry->Title);
    ShowDragTitle(m_previewSong != nullptr, 1);
    LayOut();
    m_sections->SetFocus();
}

void CPageSongFinder::ShowAdvancedToolBar(bool show)
{
    if (m_advancedBar) {
        m_advancedBar->Show(show);
        LayOut();
    }
}

// Places every deck control by hand: bars, the two columns, the button row, then the status line.
// Other layouts use the sizer from LayOutCompact. Any change in what is visible should be followed
// by a call, since hidden bars give up their space.
void CPageSongFinder::LayOut()
{
    if (!m_layoutReady || m_layoutBusy || m_mode != FinderDeck)
        return;
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // Resizing a child can lead back into this function; the flag makes such an inner call return
    // at once.
    m_layoutBusy = true;
    // The bars sit at the top, one under the other.
    int top = 0;
    // Each visible bar takes the full width and its best height. Heights of 30, 32 and 28 give
    // tops of 0, 30 and 62, and the columns then begin below 90.
    for (wxAuiToolBar* bar : {m_searchBar, m_sourceBar, m_advancedBar}) {
        if (!bar || !bar->IsShown())
            continue;
        const int height = bar->GetBestSize().y;
        bar->SetSize(0, top, client.x, height);
        top += height;
    }
    m_insets = wxRect(0, top, 0, 0);

    FinderLayoutInput in;
    in.client = wxRect(wxPoint(0, 0), client);
    in.insets = m_insets;
    in.dualColumn = m_columnStyle == 2;
    const FinderColumns columns = ComputeFinderColumns(in);
    // A very small window can yield negative sizes, which are raised to 0.
    const auto fit = [](wxRect rect) {
        rect.width = std::max(0, rect.width);
        rect.height = std::max(0, rect.height);
        return rect;
    };
    m_list->SetSize(fit(columns.list));
    m_sections->SetSize(fit(columns.content));

    // The row of buttons and the title line above the columns.
    const int rowTop = top + FromDIP(4);
    const int rowHeight = FromDIP(26);
    int x = columns.list.x;
    // With the list at 0 and a row height of 26, the back button covers 0 to 25 and the forward
    // button 28 to 53. GetRight is the last pixel inside, so 1 is added to get 54, and the play
    // button starts at 58.
    if (m_columnStyle == 1) {
        m_listButton->SetSize(x, rowTop, rowHeight, rowHeight);
        m_sectionsButton->SetSize(x + rowHeight + 2, rowTop, rowHeight, rowHeight);
        x = m_sectionsButton->GetRect().GetRight() + 1;
        m_moreButton->SetPosition(wxPoint(x + 2, rowTop));
        x += 4;
    } else {
        x = columns.content.x;
    }
    wxButton* edit = GetFirstButton();
    wxButton* play = GetSecondButton();
    const int editWidth = rowHeight;
    // Flush with the right edge of the contents: a last pixel of 399 puts the button at 374 to
    // 399.
    edit->SetSize(columns.content.GetRight() + 1 - editWidth, rowTop, editWidth, rowHeight);
    play->SetSize(x, rowTop, rowHeight, rowHeight);
    // A plan's title spans both small buttons; a song's lies between them.
    const bool plan = GetTitleMode() == 2;
    // Carrying on with play at 58 to 83 and edit from 374, a song's title runs from 88 to 370, 282
    // wide, with a gap of 4 on each side. A plan's title runs from 58 to 400.
    const int dragLeft = plan ? play->GetRect().GetLeft() : play->GetRect().GetRight() + 1 + 4;
    const int dragRight = plan ? edit->GetRect().GetRight() + 1 : edit->GetRect().GetLeft() - 4;
    GetDragButton()->SetSize(dragLeft, rowTop, std::max(0, dragRight - dragLeft), rowHeight);
    const int statusTop = rowTop + rowHeight + 2;
    m_deckStatus->SetPosition(wxPoint(columns.list.x, statusTop));
    GetHint()->SetPosition(wxPoint(columns.content.x, statusTop));
    m_titleStatic->SetPosition(wxPoint(columns.content.x, statusTop));
    m_layoutBusy = false;
}

// Arranges the non-deck layout with sizers, once. The list takes the spare height. Later size
// changes reach the panel's own layout because the size handler skips its event.
void CPageSongFinder::LayOutCompact()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(GetSourceCombo(), 1, wxRIGHT, FromDIP(4));
    row->Add(m_groupButton, 0, wxRIGHT, FromDIP(2));
    row->Add(m_groupsButton, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, FromDIP(4));
    column->Add(m_searchBox, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(4));
    column->Add(m_list, 1, wxEXPAND | wxALL, FromDIP(4));
    column->Add(m_compactStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(4));
    SetSizer(column);
    Layout();
}

// ---------------------------------------------------------------- templates

void CPageSongFinder::OnTemplatesRefreshed(CChildTemplateDialog* gallery)
{
    if (!m_templateCombo || !gallery)
        return;
    // The names keep the order of the gallery's rows, so an index in the combo is also an index in
    // the gallery; OnTemplateMenu depends on that. Without a selection in the gallery the first
    // name is shown.
    m_templateCombo->SetSelection(wxNOT_FOUND);
    m_templateCombo->Clear();
    for (const TemplateGalleryRow& row : gallery->GetRows())
        m_templateCombo->Append(row.name);
    const int selection = gallery->GetSelection();
    if (m_templateCombo->GetCount() > 0)
        m_templateCombo->SetSelection(selection >= 0 ? selection : 0);
}

// Picks the small picture beside the template list that tells how the previewed song stands to its
// template. Icon 0 means no picture. Does nothing until BuildToolBars has made the control.
void CPageSongFinder::UpdateTemplateState()
{
    if (!m_templateState)
        return;
    m_templateStateIcon = 0;
    // A song without a template has no state to show.
    if (m_previewSong && !m_previewSong->Template.empty()) {
        const TemplateGalleryRows rows = BuildTemplateGalleryRows(m_previewSong.get(), TheCueTemplates());
        const wxString& defaultName = TheCueTemplates().DefaultTemplateNames()[static_cast<size_t>(m_previewSong->GetCueType())];
        // Template names are compared without regard to case, against the default name for the
        // song's cue type.
        const bool isDefault = m_previewSong->Template.IsSameAs(defaultName, false);
        const TemplateGalleryRow* row =
            rows.selection >= 0 ? &rows.rows[static_cast<size_t>(rows.selection)] : nullptr;
        // Needs a selected row with a template behind it whose two images are equal; with no
        // selected row the answer is false.
        const bool matches = row && row->templ && row->selectedImage == row->image;
        m_templateStateIcon = TemplateStateIcon(isDefault, matches);
    }
    if (m_templateStateIcon == 0) {
        m_templateState->Hide();
        return;
    }
    const wxArtID art = m_templateStateIcon == 706 ? wxART_TICK_MARK : m_templateStateIcon == 708 ? wxART_ERROR
                                                                                                 : wxART_WARNING;
    m_templateState->SetBitmap(wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR, FromDIP(wxSize(16, 16))));
    m_templateState->SetToolTip(m_templateStateIcon == 706 ? LoadResString(76018)
                                : m_templateStateIcon == 708 ? LoadResString(76019)
                                                             : LoadResString(76020));
    m_templateState->Show();
    // The bar is laid out again to make room for a picture that may have been hidden.
    m_advancedBar->Realize();
}

// Has the gallery read its templates again and then copies the names to the combo, in that order,
// so both lists keep the same indexes.
void CPageSongFinder::ReloadTemplateList()
{
    if (!m_gallery)
        return;
    m_gallery->RefillTemplates();
    OnTemplatesRefreshed(m_gallery);
}

// Passes -1 when no template is chosen.
void CPageSongFinder::OnTemplateChosen()
{
    ApplyTemplateToSelected(m_templateCombo ? m_templateCombo->GetSelection() : -1);
}

void CPageSongFinder::OnTemplateMenu()
{
    // The commands lie above the toolkit's range of menu ids (a menu item with such an id
    // fails the toolkit's check): the menu carries mapped ids.
    wxMenu menu;
    menu.Append(MapCommandId(kSetDefaultTemplate), LoadResString(kSetDefaultTemplate));
    menu.Append(MapCommandId(kTemplateHelpCommand), LoadResString(kTemplateHelpCommand));
    menu.Enable(MapCommandId(kTemplateHelpCommand), static_cast<bool>(GetSongFinderHooks().showHelp));
    // When this hook is set it answers in place of the popup, and must return a mapped id just as
    // the popup would.
    const auto& answer = GetSongFinderHooks().templateMenuAnswer;
    const int picked = answer ? answer(menu) : GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxGetMousePosition()));
    const int chosen = picked == wxID_NONE ? wxID_NONE : UnmapCommandId(picked);
    if (chosen == kSetDefaultTemplate && m_gallery) {
        const int index = m_templateCombo ? m_templateCombo->GetSelection() : -1;
        // The gallery's command takes no argument and works on the gallery's own selection, so the
        // template chosen in the combo is selected there first.
        if (index >= 0)
            m_gallery->SetSelection(index);
        m_gallery->OnSetAsDefaultTemplate();
        // The list and the state picture both depend on the default template, so both are brought
        // up to date.
        OnTemplatesRefreshed(m_gallery);
        UpdateTemplateState();
    } else if (chosen == kTemplateHelpCommand) {
        if (const auto& help = GetSongFinderHooks().showHelp)
            help(static_cast<int>(kTemplateHelp));
    }
}

// ---------------------------------------------------------------- keys and drags

void CPageSongFinder::OnCharHook(wxKeyEvent& event)
{
    // This event arrives before the focused control gets the key. Enter starts a search from most
    // controls, but the list and the tool bar's search box, or a child inside that box, keep it
    // for themselves. Returning without Skip uses the key up.
    const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
    if (enter && FindFocus() != m_list && FindFocus() != m_barSearch &&
        !(m_barSearch && FindFocus() && FindFocus()->GetParent() == m_barSearch)) {
        FindNow();
        return;
    }
    event.Skip();
}

void CPageSongFinder::OnDragTitle()
{
    // With a Planning Center list in view the title stands for the plan, and the drag carries the
    // plan rather than rows.
    if (m_sourceKind == FinderPlanningCenter && m_sections && !m_sections->IsShown()) {
        BeginDrag(true);
    } else {
        // The title stands for the previewed song, so the selection is first reduced to that row.
        // Each pass looks for the next selected row after the last one found and ends when
        // GetNextItem gives -1.
        for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            m_list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        // The remembered row may be -1 or lie beyond the end of a list that has since become
        // shorter. In either case all rows are selected and dragged.
        if (m_sectionsRow >= 0 && m_sectionsRow < m_list->GetRowCount()) {
            m_list->SelectRow(m_sectionsRow, true);
        } else {
            for (int row = 0; row < m_list->GetRowCount(); ++row)
                m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
        BeginDrag(false);
    }
    GetDragButton()->Disarm();
}

// ---------------------------------------------------------------- the registry

void CPageSongFinderContainer::Add(CPageSongFinder* page)
{
    // A page added twice is listed once, so RequeryAll doesn't search it twice.
    if (std::find(g_pages.begin(), g_pages.end(), page) == g_pages.end())
        g_pages.push_back(page);
    // The page hears of library changes (0x593) through the main window.
    RegisterSongView(page, [page](int reason, int index) { page->OnSourceListChanged(reason, index); });
}

// Undoes both halves of Add. It has to run before the page is gone, since the registered callback
// holds a plain pointer to it.
void CPageSongFinderContainer::Remove(CPageSongFinder* page)
{
    g_pages.erase(std::remove(g_pages.begin(), g_pages.end(), page), g_pages.end());
    UnregisterSongView(page);
}

// A reference to the live list, not a copy: it changes as pages come and go.
const std::vector<CPageSongFinder*>& CPageSongFinderContainer::Pages()
{
    return g_pages;
}

// Runs the same search on each registered page. With groupsOnly, a page whose chosen source isn't
// a song group returns from Search before its list is touched.
void CPageSongFinderContainer::RequeryAll(const wxString& title, const wxString& songId, bool groupsOnly)
{
    // A page destroyed during the walk has left the registry.
    for (size_t i = 0; i < g_pages.size(); ++i)
        g_pages[i]->Search(title, songId, groupsOnly);
}

// Changes the time shown in matching rows without a new search, so rows and selections aren't
// rebuilt for it.
void CPageSongFinderContainer::UpdateSongTime(const wxString& title, const wxString& songId, int64_t time)
{
    for (CPageSongFinder* page : g_pages)
        page->GetList()->UpdateRowTime(title, songId, time);
}
