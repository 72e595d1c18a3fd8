/*
 * Runs a folder browser pane and turns its selected file into a cue to fire. Populate is the one
 * way into a folder: it numbers the request, reads the rows and queues them to OnRowsRead, which
 * sorts them and passes them through the filter to the list and the grid. Selecting a file makes
 * the current cue, firing uses it and then prepares the next one, and each replaced cue stays
 * alive until the previews have been refreshed. Worker threads only read files and post results;
 * everything else runs on the user-interface thread. The application is reached through optional
 * callbacks, so each is tested before it is called.
 */
#include "decks/gui/FileDeck.h"
#include "decks/gui/FileDeckParts.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/gui/ContextMenuControls.h"
#include "controls/FileKinds.h"
#include "controls/gui/ModalQuestions.h"
#include "decks/gui/DeckToolBars.h"
#include "firing/FiringHost.h"
#include "media/MediaData.h"
#include "model/CueTemplates.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/datetime.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/tglbtn.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <glib.h>

#include <filesystem>
#include <thread>

namespace {

constexpr unsigned kFilesTitleId = 60157;
constexpr unsigned kAlreadyAddedId = 50173;
constexpr unsigned kPathMissingId = 799;
constexpr unsigned kAddFastId = 50171;
constexpr unsigned kRemoveFastId = 50172;

// Set by the pane's constructor and cleared by its destructor only while it still points at that
// pane. FireSelectedFile reads it to find the play box, so it can be null there.
CPaneBrowsel* g_pane = nullptr;

// The list's own commands 70104-70106 as menu items (the toolkit's ids stop below 32767).
constexpr int kMenuListCommands[3][2] = {{20104, ID_FILE_LIST_ADD_FAST},
                                         {20105, ID_FILE_LIST_IMPORT_SLIDES},
                                         {20106, ID_FILE_LIST_KEEP_FOLDER}};

// The toolkit's id of a command (a window or menu item); commands beyond its range get
// the list's menu ids, and windows without one any id.
int ToolkitId(int command)
{
    // The three list commands are looked up before the general mapping, because their own numbers
    // exceed what the toolkit accepts: 70104 goes out as 20104 and CommandOf turns it back.
    for (const auto& [item, listCommand] : kMenuListCommands)
        if (listCommand == command)
            return item;
    const int id = MapCommandId(command);
    // A command that still does not fit after mapping becomes wxID_ANY. Such an id cannot be
    // turned back into the command, so a window that relies on CommandOf needs a command that
    // fits.
    return id < 32767 ? id : wxID_ANY;
}

// The inverse of ToolkitId, used on the ids that buttons and menus report. The order of the tests
// matters: the list's three ids first, then the unshifted range from Cut to Open With, and the
// general mapping last.
int CommandOf(int toolkitId)
{
    for (const auto& [item, listCommand] : kMenuListCommands)
        if (item == toolkitId)
            return listCommand;
    // The selection's Copy, Cut, Move to Trash and Open With lie where the mapping puts
    // the shifted commands: their items carry them as they are.
    if (toolkitId >= ID_FILE_CUT && toolkitId <= ID_FILE_OPEN_WITH)
        return toolkitId;
    return UnmapCommandId(toolkitId);
}

// Both events carry in their int the generation of the listing they belong to. The rows event has
// a vector of FileRow as its payload; the thumbnail event has the file's path as its string and a
// wxImage as its payload.
wxDEFINE_EVENT(EVT_FOLDER_ROWS, wxThreadEvent);
wxDEFINE_EVENT(EVT_FILE_THUMBNAIL, wxThreadEvent);


// Null when no profile service is installed, so every caller tests the result before reading or
// writing settings.
IProfileValues* Profile()
{
    const FileDeckServices& services = GetFileDeckServices();
    return services.profile ? services.profile() : nullptr;
}

// The empty path is refused before the disk is asked. This is a plain function because its address
// is also handed to the fast-folder list and to the forward history as their folder test.
bool IsFolder(const wxString& path)
{
    return !path.empty() && wxFileName::DirExists(path);
}

int Ask(const wxString& text, unsigned type)
{
    const FileDeckServices& services = GetFileDeckServices();
    return services.ask ? services.ask(text, type) : ShowMessageBox(text, type);
}


// The freedesktop thumbnail of a file when it is fresh (its modification time matches),
// else a picture scaled here; an invalid image when the file is no picture.
wxImage ThumbnailOf(const wxString& path, int64_t modified)
{
    // The lookup depends on this URI being spelled exactly as the program that wrote the thumbnail
    // spelled it, since a single different byte gives another MD5 and so another file name.
    const wxString uri = wxFileName::FileNameToURL(wxFileName(path));
    const wxString cache = wxGetHomeDir() + "/.cache/thumbnails/normal/";
    // The cache names its files by the MD5 of the URI.
    const std::string bytes = uri.utf8_string();
    // GLib allocates the digest string; it is copied into a wxString and must then be released
    // with g_free, not delete.
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, bytes.c_str(), gssize(bytes.size()));
    const wxString digest = wxString::FromUTF8(md5);
    g_free(md5);
    wxImage image;
    const wxString cached = cache + digest + ".png";
    if (wxFileName::FileExists(cached) && image.LoadFile(cached, wxBITMAP_TYPE_PNG)) {
        // A cached picture that lacks this option, or whose time differs from the row's, is passed
        // over, and the file itself is loaded into the same image below.
        const wxString mtime = image.GetOption("Thumb::MTime");
        if (!mtime.empty() && mtime == wxString::Format("%lld", static_cast<long long>(modified)))
            return image;
    }
    if (!image.LoadFile(path))
        return wxImage();
    const double side = filedeck::kThumbSize;
    // The smaller ratio wins, so both sides fit and the proportions stay. A picture twice as wide
    // as the cell and just as high gets 0.5: it fills the width and takes half the height.
    const double scale = std::min(side / image.GetWidth(), side / image.GetHeight());
    // Pictures smaller than the cell are not enlarged. The lower bound of 1 keeps a very long,
    // thin picture from being rounded down to a side of zero pixels, which could not be scaled to.
    if (scale < 1.0)
        image.Rescale(std::max(1, int(image.GetWidth() * scale)), std::max(1, int(image.GetHeight() * scale)),
                      wxIMAGE_QUALITY_BILINEAR);
    return image;
}

// The picture fitted into a square thumbnail cell.
wxBitmap ThumbnailCell(const wxImage& image)
{
    // The cell is painted white first, so the margins around a picture that is not square are
    // white. Half the spare room goes on each side: a picture of full width and half the height
    // starts a quarter of the way down.
    wxImage cell(filedeck::kThumbSize, filedeck::kThumbSize);
    cell.SetRGB(wxRect(0, 0, filedeck::kThumbSize, filedeck::kThumbSize), 255, 255, 255);
    cell.Paste(image, (filedeck::kThumbSize - image.GetWidth()) / 2, (filedeck::kThumbSize - image.GetHeight()) / 2);
    return wxBitmap(cell);
}

// The clipboard's file list, the GNOME way: text/uri-list with the "copy" or "cut" marker.
class CGnomeFilesData : public wxCustomDataObject {
public:
    explicit CGnomeFilesData(const wxString& text) : wxCustomDataObject(wxDataFormat("x-special/gnome-copied-files"))
    {
        // The bytes are stored without a closing zero, so a reader has to take the length from
        // GetSize, as PasteFiles does.
        const std::string bytes = text.utf8_string();
        SetData(bytes.size(), bytes.data());
    }
};

// A worker's result reaches the deck on the user-interface thread, and only while the
// deck lives (the check runs there, so the deck cannot go between check and delivery).
void PostToDeck(const std::weak_ptr<bool>& alive, wxEvtHandler* deck, wxEvent* event)
{
    // Shared ownership lets the callback be copied and frees the event whether or not it is
    // delivered. The raw deck pointer is only followed after the alive test has passed.
    std::shared_ptr<wxEvent> owned(event);
    wxTheApp->CallAfter([alive, deck, owned] {
        if (!alive.expired())
            deck->ProcessEvent(*owned);
    });
}

} // namespace

FileDeckServices& GetFileDeckServices()
{
    // One instance for the whole program, made on first use. Its callbacks start empty, and
    // calling an empty std::function throws, which is why the code here tests each one first.
    static FileDeckServices services;
    return services;
}

// ---------------------------------------------------------------- deck

CFileDeck::CFileDeck(wxWindow* parent, int paneId)
    : wxPanel(parent, 231, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_paneId(paneId), m_blinkTimer(this, kFileBlinkTimerId), m_alive(std::make_shared<bool>(true))
{
    // The order of construction matters: BuildBars creates the sizer, the filter choice and the
    // advanced bar that the following lines and LoadState use, and the grid is given the list
    // whose rows it shows.
    BuildBars();
    m_list = new CFileListContrl(this, this);
    GetSizer()->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, 8));
    m_grid = new CFileGrid(this, m_list, this);
    GetSizer()->Add(m_grid, wxSizerFlags(1).Expand().Border(wxALL, 8));
    // The gallery stays hidden: its template list feeds the advanced bar's combo, and
    // "Set as Default Template" acts through it.
    m_gallery = new CChildTemplateDialog(this);
    m_gallery->SetId(IDC_FILE_TEMPLATE_GALLERY);
    m_gallery->Hide();
    // When the gallery reports a restored or applied template, the combo is filled again from it,
    // so the names on offer follow the gallery's list.
    Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& event) {
        if (event.GetInt() == kTemplateNotifyRestored || event.GetInt() == kTemplateNotifyApplied)
            m_advanced->FillTemplates(m_gallery);
    });

    Bind(EVT_FOLDER_ROWS, &CFileDeck::OnRowsRead, this);
    Bind(EVT_FILE_THUMBNAIL, &CFileDeck::OnThumbnail, this);
    // Each tick flips the phase and shows it on the Normal button. Only the mark changes, not the
    // output mode; StopPreviewTimer or EnterBgMode puts the marks back in step with the mode.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_blinkPhase = !m_blinkPhase;
        m_normalMarked = m_blinkPhase;
        MarkButtons();
    }, kFileBlinkTimerId);

    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        event.Skip();
        OnFileSelected(int(event.GetIndex()));
        // The selection mark moves after the selection.
        CallAfter([this] { EnableTemplateCombo(); });
    });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
        event.Skip();
        CallAfter([this] { EnableTemplateCombo(); });
    });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ActivateSelection(); });
    // The test for an empty selection is put off until the list has handled the click itself. Run
    // directly, it would still see the selection from before the click.
    m_list->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { OnListClick(); });
    });
    // Keys that OnListKey reports as handled are not skipped, so the list's own treatment of them,
    // such as moving with the arrows, does not take place.
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (!OnListKey(event.GetKeyCode(), event.ControlDown()))
            event.Skip();
    });
    BindListContextMenu(*m_list, [this](long hit, const wxPoint& screen) {
        // A click's row takes the selection, as a left click would give it.
        if (hit >= 0 && !m_list->IsSelected(hit))
            SelectRow(int(hit));
        ShowListMenu(int(hit), screen);
    });
    m_list->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { DragSelection(); });
    // The list is laid out again after a resize in all views but Details. The call is deferred so
    // that the list has taken its new size first.
    m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (m_view != FileViewDetails)
            CallAfter([this] { m_list->ApplyView(m_view); });
    });

    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(CommandOf(event.GetId())); }, ToolkitId(ID_FILE_FIRE));

    // Comes last because it already fills the list, the grid, the filter choice and the folder
    // combo, and marks the output buttons.
    LoadState();
    // The docking pane takes its title once it is docked.
    CallAfter([this] { OnFolderChanged(); });
}

// The state is saved while the folder, view and filter are still at hand. Results of workers that
// are still running are dropped in PostToDeck once m_alive has been destroyed along with the
// deck's other members.
CFileDeck::~CFileDeck()
{
    SaveState();
    *m_alive = false;
    m_blinkTimer.Stop();
    // The gallery borrows the current cue.
    m_gallery->SetItem(nullptr);
    // The previews let go of the deck's cues before they go.
    std::unique_ptr<CMainItem> current = std::move(m_current), next = std::move(m_next);
    // The two cues now belong to local variables, so the deck's own slots are already null while
    // the previews refresh, and the cues are destroyed only when this function ends.
    RefreshPreviews(2);
    RefreshPreviews(5);
}

void CFileDeck::BuildBars()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // "Source Bar": the fast-folder menu and the folder combo.
    auto* source = new wxBoxSizer(wxHORIZONTAL);
    auto* menuButton = new wxBitmapButton(this, ToolkitId(ID_FILE_MENU), wxArtProvider::GetBitmap(wxART_FOLDER, wxART_TOOLBAR));
    menuButton->SetToolTip(filedeck::Text(60033, "File menu"));
    menuButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowFastFolderMenu(); });
    m_shellCombo = new CFolderComboBox(this, ToolkitId(ID_FILE_SHELL_COMBO));
    // Populate refills this very combo through OnFolderChanged, so it is deferred until the
    // combo's event is over. The path is captured by value because the entries it came from are
    // replaced by then.
    m_shellCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const wxString chosen = m_shellCombo->GetChosenPath();
        if (!chosen.empty())
            CallAfter([this, chosen] { Populate(chosen, true); });
    });
    m_shellCombo->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        // A leading tilde stands for the home folder: "~/Music" becomes the home path followed by
        // "/Music". A path that is no folder only rings the bell, and the deck stays in the folder
        // it shows.
        wxString typed = m_shellCombo->GetValue();
        if (typed.StartsWith("~"))
            typed = wxGetHomeDir() + typed.Mid(1);
        if (!Populate(typed, true))
            wxBell();
    });
    source->Add(menuButton, wxSizerFlags().Center());
    source->Add(m_shellCombo, wxSizerFlags(1).Center().Border(wxLEFT, 2));
    sizer->Add(source, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));

    // "Folder Navigation Bar": Back, Forward, Up and the filter.
    auto* navigation = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, wxArtID> buttons[] = {
        {ID_FILE_BACK, wxART_GO_BACK}, {ID_FILE_FORWARD, wxART_GO_FORWARD}, {ID_FILE_UP, wxART_GO_UP}};
    const wxString tips[] = {filedeck::Text(41827, "Back"), filedeck::Text(41828, "Forward"),
                             filedeck::Text(66531, "Up")};
    for (size_t i = 0; i < 3; ++i) {
        auto* button = new wxBitmapButton(this, ToolkitId(buttons[i].first), wxArtProvider::GetBitmap(buttons[i].second, wxART_TOOLBAR));
        button->SetToolTip(tips[i]);
        // The three buttons share one handler. Each one's command is recovered from its window id,
        // and the enabling test below uses the same conversion, so the ids must survive the trip
        // through ToolkitId and CommandOf.
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { RunCommand(CommandOf(event.GetId())); });
        button->Bind(wxEVT_UPDATE_UI,
                     [this](wxUpdateUIEvent& event) { event.Enable(IsCommandEnabled(CommandOf(event.GetId()))); });
        navigation->Add(button, wxSizerFlags().Center());
    }
    navigation->AddSpacer(6);
    auto* label = new wxStaticText(this, wxID_ANY, filedeck::Text(66532, "Filter"));
    label->SetToolTip(filedeck::Text(66532, "Filter"));
    navigation->Add(label, wxSizerFlags().Center().Border(wxRIGHT, 4));
    m_filterCombo = new wxChoice(this, ToolkitId(ID_FILE_FILTER), wxDefaultPosition, wxSize(130, -1));
    // These fallback names stand in the order of the filter kinds: the position in the choice is
    // the kind that SetFilterKind receives and that is saved in the profile. A new kind needs its
    // name at the matching place.
    static const char* const kKindNames[kFileFilterKindCount] = {
        "All files", "All media", "All pictures", "Text docs", "Images", "Animations",
        "Videos", "Sounds", "Slideshows", "PDFs", "Scripts/Boxes"};
    for (int kind = 0; kind < kFileFilterKindCount; ++kind)
        m_filterCombo->Append(filedeck::Text(FileFilterNameId(kind), kKindNames[kind]));
    m_filterCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetFilterKind(m_filterCombo->GetSelection()); });
    navigation->Add(m_filterCombo, wxSizerFlags(1).Center());
    sizer->Add(navigation, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));

    // The advanced bar: Normal, BG, the template options button and the template combo.
    m_advanced = std::make_unique<CFileAdvancedToolBars>(this);
    // The service is looked up at each call rather than copied here, so a help callback installed
    // after the deck was built is still used.
    m_advanced->help = [](int context) {
        if (GetFileDeckServices().help)
            GetFileDeckServices().help(context);
    };
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { ReleasePreviewLink(); }, kAdvancedNormal);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { EnterBgMode(); }, kAdvancedBackground);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_bgEnabled); }, kAdvancedBackground);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { RunCommand(ID_FILE_TEMPLATE_OPTIONS); }, kAdvancedTemplateOptions);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanChooseTemplate()); },
         kAdvancedTemplateOptions);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanChooseTemplate()); },
         kAdvancedTemplateCombo);
    Bind(EVT_DECK_TEMPLATE_CHOSEN, [this](wxCommandEvent& event) { OnTemplateChosen(event.GetInt()); });
    // Nothing is selected yet. EnableTemplateCombo turns the combo on when a single row with a
    // media kind is selected.
    GetTemplateCombo()->Disable();
    sizer->Add(m_advanced->GetToolBar(), wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));
    SetSizer(sizer);
}

// Offers the selected rows as a list of files, folders included. The drag allows copying only, so
// a drop target is not offered a move of the files. An installed runDrag callback replaces the
// toolkit's drag altogether.
void CFileDeck::DragSelection()
{
    wxFileDataObject files;
    for (long row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row))
        if (const FileRow* file = m_list->RowAt(row))
            files.AddFile(file->path);
    if (files.GetFilenames().empty())
        return;
    if (GetFileDeckServices().runDrag) {
        GetFileDeckServices().runDrag(files);
        return;
    }
    wxDropSource source(files, m_list);
    RunDragLoop(source, wxDrag_CopyOnly);
}

void CFileDeck::ShowAdvancedToolBar(bool show)
{
    m_advanced->ShowToolBar(show);
}

bool CFileDeck::IsAdvancedToolBarShown() const
{
    return m_advanced->GetToolBar()->IsShown();
}

CTemplateComboBox* CFileDeck::GetTemplateCombo() const
{
    return m_advanced->GetTemplateCombo();
}

// Restores the deck from the profile, or from defaults when there is none: thumbnails, sorting by
// name, filter 1 and the home folder. The view, sort and filter must be set before Populate,
// because the rows it brings are sorted, filtered and shown by them.
void CFileDeck::LoadState()
{
    IProfileValues* profile = Profile();
    const FileDeckServices& services = GetFileDeckServices();
    if (profile)
        m_fast.Load(*profile, &IsFolder);
    m_fast.AddSpecialFolders(services.userDataFolder ? services.userDataFolder() : wxString(), &IsFolder);
    m_view = profile ? profile->GetProfileInt(kFileDeckSection, "ViewMode", FileViewThumbnails) : FileViewThumbnails;
    m_sort = profile ? profile->GetProfileInt(kFileDeckSection, "Arrange", FileSortName) : FileSortName;
    const wxString start = profile ? profile->GetProfileString(kFileDeckSection, "CurrentFolder") : wxString();
    m_filter = profile ? profile->GetProfileInt(kFileDeckSection, "Filter", 1) : 1;
    // A saved filter outside the known kinds falls back to 1; it serves as an index for the choice
    // and selects the file patterns.
    if (m_filter < 0 || m_filter >= kFileFilterKindCount)
        m_filter = 1;
    m_filterCombo->SetSelection(m_filter);
    m_list->ApplyView(m_view);
    ShowView();
    wxBusyCursor wait;
    // A saved folder that has since gone, such as one on a removed volume, is replaced by home, so
    // the deck starts in a folder that exists.
    Populate(IsFolder(start) ? start : wxGetHomeDir(), true);
    // The deck is not in background mode at this point, so this only copies the stored marks to
    // the Normal and BG buttons.
    ReleasePreviewLink();
}

void CFileDeck::SaveState()
{
    IProfileValues* profile = Profile();
    if (!profile)
        return;
    profile->WriteProfileInt(kFileDeckSection, "ViewMode", m_view);
    profile->WriteProfileInt(kFileDeckSection, "Arrange", m_sort);
    profile->WriteProfileString(kFileDeckSection, "FastFolder", m_fastText);
    profile->WriteProfileString(kFileDeckSection, "CurrentFolder", m_folder);
    profile->WriteProfileInt(kFileDeckSection, "Filter", m_filter);
    m_fast.Save(*profile);
}

// ---------------------------------------------------------------- folders

bool CFileDeck::Populate(const wxString& folder, bool record, bool wait)
{
    // The path is a copy on purpose: Refresh2 passes m_folder itself by reference, and m_folder is
    // assigned below. The root is kept as it stands rather than trimmed.
    const wxString path = folder == "/" ? folder : TrimFolderPath(folder);
    if (!IsFolder(path))
        return false;
    // Back, Forward and Refresh pass false here, so that walking the history or reading the same
    // folder again does not add entries to it.
    if (record)
        m_history.Push(path);
    m_folder = path;
    m_listing = true;
    // Every request gets a new number, and answers bearing an older one are dropped. If folder A
    // is asked for as 5 and folder B as 6 before A is read, A's rows arrive with 5 and are
    // ignored, however late they come.
    const unsigned generation = ++m_generation;
    // Waiting means that the folder is read on the calling thread. The rows still travel as a
    // queued event, so even then the list has not changed yet when Populate returns.
    if (wait) {
        auto* event = new wxThreadEvent(EVT_FOLDER_ROWS);
        event->SetPayload(ReadFolderRows(path));
        event->SetInt(int(generation));
        wxQueueEvent(this, event);
    } else {
        // The folder is read on a worker, which posts its rows back.
        std::weak_ptr<bool> alive = m_alive;
        wxEvtHandler* handler = this;
        // The worker is detached and may outlive the deck, so it captures copies of the path, the
        // generation and the alive mark, and hands the deck's address to PostToDeck without
        // following it.
        std::thread([alive, handler, path, generation] {
            std::vector<FileRow> rows = ReadFolderRows(path);
            auto* event = new wxThreadEvent(EVT_FOLDER_ROWS);
            event->SetPayload(std::move(rows));
            event->SetInt(int(generation));
            PostToDeck(alive, handler, event);
        }).detach();
    }
    // The title and the folder combo change at once, while the list keeps the former folder's rows
    // until OnRowsRead replaces them.
    OnFolderChanged();
    return true;
}

void CFileDeck::OnRowsRead(wxThreadEvent& event)
{
    if (unsigned(event.GetInt()) != m_generation)
        return;
    // The full set of rows is kept unfiltered, so that changing the filter or the sorting works
    // from memory without reading the folder again.
    m_allRows = event.GetPayload<std::vector<FileRow>>();
    SortFileRows(m_allRows, m_sort);
    ApplyRows();
    m_listing = false;
}

void CFileDeck::ApplyRows()
{
    // The media kinds were taken with each row; the filter keeps folders and matching files.
    m_list->SetRows(FilterFileRows(m_allRows, FileFilterPatterns(m_filter)));
    // The grid draws from the list's rows, so it must be told after SetRows and not before.
    m_grid->RowsChanged();
    if (m_view == FileViewThumbnails)
        StartThumbnails();
    EnableTemplateCombo();
}

// Starts one worker for the rows of media kind 4 that pass the filter. Paths and times are copied
// out first, because the list may replace its rows while the worker runs.
void CFileDeck::StartThumbnails()
{
    std::vector<std::pair<wxString, int64_t>> pictures;
    for (const FileRow& row : m_list->Rows())
        if (row.mediaKind == 4)
            pictures.emplace_back(row.path, row.modified);
    if (pictures.empty())
        return;
    std::weak_ptr<bool> alive = m_alive;
    wxEvtHandler* handler = this;
    const unsigned generation = m_generation;
    std::thread([alive, handler, pictures, generation] {
        // The alive test between pictures lets the worker stop early once the deck is gone. After
        // a mere change of folder it works on to the end, and OnThumbnail drops the results by
        // their generation.
        for (const auto& [path, modified] : pictures) {
            if (alive.expired())
                return;
            wxImage image = ThumbnailOf(path, modified);
            if (!image.IsOk())
                continue;
            auto* event = new wxThreadEvent(EVT_FILE_THUMBNAIL);
            event->SetString(path);
            event->SetInt(int(generation));
            event->SetPayload(image);
            PostToDeck(alive, handler, event);
        }
    }).detach();
}

void CFileDeck::OnThumbnail(wxThreadEvent& event)
{
    if (unsigned(event.GetInt()) != m_generation)
        return;
    // The thumbnail is assigned by path, not by row number, so sorting or filtering since the
    // worker started does not put it on the wrong row. The bitmap is made here because the
    // toolkit's bitmaps belong to the user-interface thread; the worker sends a wxImage.
    m_list->SetThumbnail(event.GetString(), ThumbnailCell(event.GetPayload<wxImage>()));
}

void CFileDeck::OnFolderChanged()
{
    FillShellCombo();
    // The current folder may be reached by any route, so its fast-folder text is looked up again
    // by path each time; it is empty for a folder not on the list.
    const int fast = m_fast.FindPath(m_folder);
    m_fastText = fast >= 0 ? m_fast.Get(fast).text : wxString();
    const FileDeckServices& services = GetFileDeckServices();
    if (services.setPaneTitle)
        services.setPaneTitle(m_paneId, GetTitle());
}

// The base title alone when the folder has no name, else for example "Files: Music".
wxString CFileDeck::GetTitle() const
{
    wxString title = filedeck::Text(kFilesTitleId, "Files");
    const wxString name = FolderNameOf(m_folder);
    if (!name.empty())
        title << ": " << name;
    return title;
}

void CFileDeck::FillShellCombo()
{
    // Home's own places, the user data folder and the mounted volumes join the tree of
    // the current folder.
    std::vector<wxString> places;
    for (const char* name : {"Desktop", "Documents", "Music", "Pictures", "Videos"}) {
        const wxString path = wxGetHomeDir() + "/" + wxString::FromUTF8(name);
        if (IsFolder(path))
            places.push_back(path);
    }
    // This can be the same folder as the "Documents" tried above, in which case it is handed on
    // twice.
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    if (IsFolder(documents))
        places.push_back(documents);
    const FileDeckServices& services = GetFileDeckServices();
    if (services.userDataFolder && IsFolder(services.userDataFolder()))
        places.push_back(services.userDataFolder());
    const wxString user = wxGetUserId();
    for (const wxString& mounts : {wxString("/media/") + user, wxString("/run/media/") + user, wxString("/mnt")}) {
        // With the error code, a mount root that does not exist gives an empty loop instead of an
        // exception. Only the direct subfolders of the three roots count as volumes.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(mounts.utf8_string(), error))
            if (entry.is_directory(error))
                places.push_back(wxString::FromUTF8(entry.path().string()));
    }
    m_shellCombo->SetEntries(BuildFolderComboEntries(m_folder, wxGetHomeDir(), places), m_folder);
}

void CFileDeck::GoBack()
{
    m_fastText.clear();
    const wxString folder = m_history.Back();
    if (!folder.empty())
        Populate(folder, false);
}

void CFileDeck::GoForward()
{
    m_fastText.clear();
    const wxString folder = m_history.Forward(&IsFolder);
    if (!folder.empty())
        Populate(folder, false);
}

void CFileDeck::GoUp()
{
    wxBusyCursor wait;
    // At the top of the tree the parent is empty and nothing happens. IsCommandEnabled uses the
    // same test to grey the Up button.
    const wxString parent = ParentFolderOf(m_folder);
    if (!parent.empty())
        Populate(parent, true);
}

void CFileDeck::AddFastFolder()
{
    // A folder set aside by the row menu takes precedence over the folder shown. It serves one
    // call only: Keep Folder on "Clips" makes the next Add store "Clips", and the one after that
    // stores the current folder again.
    wxString path = m_pendingFolder.empty() ? m_folder : m_pendingFolder;
    m_pendingFolder.clear();
    if (path.empty())
        return;
    switch (m_fast.Add(path)) {
    case CFastFolderList::AddResult::AlreadyThere:
        Ask(filedeck::Text(kAlreadyAddedId, "This Folder is already added"), MB_OK | MB_ICONINFORMATION);
        return;
    case CFastFolderList::AddResult::Empty:
        return;
    case CFastFolderList::AddResult::Added:
        break;
    }
    if (IProfileValues* profile = Profile())
        m_fast.Save(*profile);
}

void CFileDeck::RemoveFastFolder()
{
    // The entry is found by the folder's name, not by its path. The menu enables Remove with the
    // same FolderNameOf text, so the two have to change together.
    m_fast.RemoveByText(FolderNameOf(m_folder));
    m_fastText.clear();
    if (IProfileValues* profile = Profile())
        m_fast.Save(*profile);
}

void CFileDeck::GoToFastFolder(int index)
{
    if (index < 0 || index >= m_fast.GetCount())
        return;
    const wxString path = m_fast.Get(index).path;
    if (IsFolder(path)) {
        Populate(path, true);
        return;
    }
    // Only an OK to the question removes the entry, and the shortened list is saved at once.
    // Either way the deck stays in its folder, so the fast-folder text is worked out again for
    // that one.
    if (Ask(filedeck::Text(kPathMissingId, "The specified path does not exist\nDo you want to remove this folder?"),
            MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        m_fast.RemoveAt(index);
        if (IProfileValues* profile = Profile())
            m_fast.Save(*profile);
    }
    const int current = m_fast.FindPath(m_folder);
    m_fastText = current >= 0 ? m_fast.Get(current).text : wxString();
}

void CFileDeck::ShowFastFolderMenu()
{
    // The list is read afresh without the folder test, unlike in LoadState. Whether an entry still
    // exists is settled when it is chosen, in GoToFastFolder.
    if (IProfileValues* profile = Profile())
        m_fast.Load(*profile, nullptr);
    wxMenu menu;
    menu.Append(1, filedeck::Text(kAddFastId, "Add to FastFolders"));
    menu.Append(2, filedeck::Text(kRemoveFastId, "Remove from FastFolders"));
    menu.Enable(2, m_fast.FindText(FolderNameOf(m_folder)) >= 0);
    if (m_fast.GetCount() > 0) {
        menu.AppendSeparator();
        for (int i = 0; i < m_fast.GetCount(); ++i) {
            // Ids 1 and 2 are the fixed items and the folders count from 4, so the third folder,
            // index 2, has id 6 and is found again as 6 - 4. A dismissed menu returns wxID_NONE,
            // which matches none of the branches below.
            menu.Append(4 + i, m_fast.Get(i).text);
            menu.SetHelpString(4 + i, m_fast.Get(i).path);
        }
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    if (chosen == 1)
        AddFastFolder();
    else if (chosen == 2)
        RemoveFastFolder();
    else if (chosen >= 4)
        GoToFastFolder(chosen - 4);
}

void CFileDeck::OnNewFolder()
{
    // The callback tests for files as well as folders, so the new name does not collide with
    // either. The listing is read again even after a failure.
    const wxString path = NextNewFolderPath(m_folder, [](const wxString& p) { return wxFileName::Exists(p); });
    if (!wxFileName::Mkdir(path, wxS_DIR_DEFAULT))
        Ask(wxString::Format(filedeck::Text(66536, "The folder %s could not be made."), path), MB_OK | MB_ICONERROR);
    Refresh2();
}

void CFileDeck::SetFilterKind(int kind)
{
    if (kind < 0 || kind >= kFileFilterKindCount)
        return;
    m_filter = kind;
    // Calls can also come from elsewhere than the choice, so the control is brought into step when
    // it shows another kind.
    if (m_filterCombo->GetSelection() != kind)
        m_filterCombo->SetSelection(kind);
    ApplyRows();
}

void CFileDeck::SetViewMode(int view)
{
    m_view = view;
    m_list->ApplyView(view);
    ShowView();
    // Rows that arrived under another view had no thumbnails asked for, because ApplyRows starts
    // the worker in this view only. They are asked for here.
    if (view == FileViewThumbnails)
        StartThumbnails();
}

void CFileDeck::ShowView()
{
    // Details is the list itself; the other views show its rows as the grid.
    const bool details = m_view == FileViewDetails;
    // Noted before either window is hidden, since hiding the focused one loses the focus. It is
    // then given to whichever of the two is now shown, so the keyboard keeps working across a
    // change of view.
    const bool hadFocus = m_list->HasFocus() || m_grid->HasFocus();
    m_grid->SetView(m_view);
    GetSizer()->Show(m_list, details);
    GetSizer()->Show(m_grid, !details);
    Layout();
    m_grid->RowsChanged();
    if (hadFocus)
        (details ? static_cast<wxWindow*>(m_list) : m_grid)->SetFocus();
}

void CFileDeck::SetSortType(int sort)
{
    m_sort = sort;
    SortFileRows(m_allRows, m_sort);
    ApplyRows();
}

void CFileDeck::Refresh2()
{
    Populate(m_folder, false);
}

// ---------------------------------------------------------------- files

int CFileDeck::FindRow(const wxString& name) const
{
    const std::vector<FileRow>& rows = m_list->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
            return int(i);
    return -1;
}

// Leaves exactly this row selected and focused; a negative row only clears the selection. The
// focus must move as well, because CanChooseTemplate judges the focused row. Selecting also raises
// the list's event, which leads to OnFileSelected.
void CFileDeck::SelectRow(int row)
{
    for (long selected = m_list->GetFirstSelected(); selected >= 0; selected = m_list->GetNextSelected(selected))
        m_list->Select(selected, false);
    if (row >= 0) {
        m_list->Select(row, true);
        m_list->Focus(row);
    }
}

wxString CFileDeck::SelectedPath() const
{
    // With nothing selected the row is -1, so this relies on RowAt answering null for it; the
    // result is then an empty path.
    const FileRow* row = m_list->RowAt(m_list->GetFirstSelected());
    return row ? row->path : wxString();
}

void CFileDeck::RefreshPreviews(int kind)
{
    const FileDeckServices& services = GetFileDeckServices();
    if (services.refreshPreviews)
        services.refreshPreviews(kind, m_paneId, GetParent());
}

// The slot is either m_current or m_next. The old cue is held in a local until the previews have
// been refreshed, so they can let go of it while it still exists; destroying it earlier would
// leave them with a dangling pointer.
void CFileDeck::ReplaceItem(std::unique_ptr<CMainItem>& slot, std::unique_ptr<CMainItem> item, int kind)
{
    std::unique_ptr<CMainItem> old = std::move(slot);
    slot = std::move(item);
    // The gallery lets go of the old cue before it goes; RefreshTemplates attaches the new.
    if (&slot == &m_current && m_gallery && m_gallery->GetItem() == old.get())
        m_gallery->SetItem(nullptr);
    RefreshPreviews(kind);
}

// The operator's last choice for this cue type wins over the template named in the cue itself. If
// one was chosen for an image, the next image selected gets it too, while a video keeps its own
// until one is chosen for that type.
void CFileDeck::ApplyTemplateFor(CMainItem* item)
{
    if (!item)
        return;
    const int type = item->GetCueType();
    const wxString name = type >= 0 && type < int(m_templateNames.size()) && !m_templateNames[size_t(type)].empty()
                              ? m_templateNames[size_t(type)]
                              : item->Template;
    ApplyTemplateByName(item, name, true);
}

void CFileDeck::RefreshTemplates()
{
    // The gallery only borrows the cue, so it has to be pointed at the new one after each
    // replacement, before the combo is filled from it.
    m_gallery->SetItem(m_current.get());
    m_advanced->FillTemplates(m_gallery);
}

void CFileDeck::OnTemplatesRefreshed(CChildTemplateDialog*)
{
    RefreshTemplates();
}

void CFileDeck::OnFileSelected(int row)
{
    if (row < 0)
        return;
    const FileRow* file = m_list->RowAt(row);
    if (!file || file->folder)
        return;
    const wxString path = file->path;
    auto* media = dynamic_cast<CMediaItem*>(m_current.get());
    // Selecting the file that the current cue already shows keeps that cue instead of building a
    // new one; only its template is applied again.
    if (!(media && media->Foreground.SourceType == kSourceFile && media->Foreground.Path.IsSameAs(path, false))) {
        const wxString target = IsShortcutPath(path) ? ResolveShortcut(path) : path;
        // A shortcut that leads nowhere empties the slot, so the former file's cue cannot be fired
        // under the new selection.
        ReplaceItem(m_current, target.empty() ? nullptr : CreateMediaItemForFile(target), 2);
    }
    if (m_current)
        ApplyTemplateFor(m_current.get());
    // Without a cue no other type's templates stay on offer.
    RefreshTemplates();
    // ReplaceItem refreshed the previews before the template was applied, so they are refreshed
    // once more to show the cue as it now looks.
    if (m_current)
        RefreshPreviews(2);
}

// Needs exactly one selected row, and that row must have a media kind, so folders and files of no
// known kind are turned away. The row examined is the focused one, which SelectRow keeps equal to
// the selected one.
bool CFileDeck::CanChooseTemplate() const
{
    if (m_list->GetSelectedItemCount() != 1)
        return false;
    const FileRow* row = m_list->RowAt(m_list->GetFocusedItem());
    return row && row->mediaKind != 0;
}

void CFileDeck::EnableTemplateCombo()
{
    GetTemplateCombo()->Enable(CanChooseTemplate());
}

void CFileDeck::OnTemplateChosen(int index)
{
    if (!m_current || index < 0)
        return;
    const int type = m_current->GetCueType();
    // The name is stored first because ApplyTemplateFor reads it back from this table. A type
    // outside the table is not remembered, and the cue then keeps the template it names itself.
    if (type >= 0 && type < int(m_templateNames.size()))
        m_templateNames[size_t(type)] = m_advanced->GetTemplateName(index);
    ApplyTemplateFor(m_current.get());
    RefreshTemplates();
    RefreshPreviews(2);
}

void CFileDeck::OnListClick()
{
    // A click on empty space leaves no selection, and then the current cue goes too. Clicks that
    // leave something selected change nothing here.
    if (m_list->GetSelectedItemCount() == 0 && m_current) {
        ReplaceItem(m_current, nullptr, 2);
        GetTemplateCombo()->SetCurSelQuiet(wxNOT_FOUND);
    }
}

void CFileDeck::ActivateSelection()
{
    wxBusyCursor wait;
    const FileRow* row = m_list->RowAt(m_list->GetFirstSelected());
    if (!row)
        return;
    wxString path = row->path;
    const bool folder = row->folder;
    // Shortcuts are resolved before the folder test, because their target decides what happens: a
    // folder is entered, a script opened, and another file goes on to be fired. A shortcut without
    // a target does nothing.
    if (IsShortcutPath(path)) {
        const wxString target = ResolveShortcut(path);
        if (target.empty())
            return;
        if (wxFileName::DirExists(target)) {
            Populate(target, true);
            return;
        }
        path = target;
    } else if (folder) {
        Populate(path, true);
        return;
    }
    if (IsScriptFile(path)) {
        const FileDeckServices& services = GetFileDeckServices();
        if (services.openScript)
            services.openScript(path);
        return;
    }
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ID_FILE_FIRE));
}

void CFileDeck::FireSelectedFile()
{
    wxBusyCursor wait;
    const FileDeckServices& services = GetFileDeckServices();
    const wxString path = SelectedPath();
    if (path.empty())
        return;
    // Usually the selection has already made the cue. One is built here only when the slot is
    // empty, and an unresolved shortcut is then tried under its own path.
    if (!m_current) {
        wxString target = IsShortcutPath(path) ? ResolveShortcut(path) : path;
        if (target.empty())
            target = path;
        ReplaceItem(m_current, CreateMediaItemForFile(target), 2);
    }
    if (m_current && m_current->CanFire()) {
        ApplyTemplateFor(m_current.get());
        if (m_bgMode) {
            const int type = m_current->GetCueType();
            // In background mode only images, videos and animations are shown. Any other type is
            // neither sent to the background nor fired in the normal way, and the next cue stays
            // as it was.
            if (type == CueTypeImage || type == CueTypeVideo || type == CueTypeAnimation) {
                if (services.showBackground)
                    services.showBackground(m_current.get());
                PrepareNextItem();
            }
            return;
        }
        if (services.fire)
            services.fire(m_current.get(), this);
        else
            GetFiringHost().FireItem(m_current.get(), 0, GetEventHandler(), 0, 0, kFileDeckOwner);
        // Prepared after the fire, so that the next preview follows the file just sent out.
        PrepareNextItem();
    }
    if (services.pointPlayBox && g_pane && g_pane->GetPlayBox())
        services.pointPlayBox(g_pane->GetPlayBox());
}

// Looks below the first selected row for the nearest file that yields a cue, passing over folders
// and files without one. With row 3 selected, a folder in row 4 and a picture in row 5, row 5 is
// prepared. With no selection or nothing further down, the slot is emptied.
void CFileDeck::PrepareNextItem()
{
    std::unique_ptr<CMainItem> next;
    const long first = m_list->GetFirstSelected();
    if (first >= 0)
        for (long row = first + 1; row < m_list->GetItemCount() && !next; ++row)
            if (const FileRow* file = m_list->RowAt(row); file && !file->folder)
                next = CreateMediaItemForFile(file->path);
    ReplaceItem(m_next, std::move(next), 5);
}

// True means the key is used up and the list must not see it. Left and Right walk the folder
// history here rather than scroll or move the selection.
bool CFileDeck::OnListKey(int key, bool ctrl)
{
    if (key == WXK_LEFT) {
        GoBack();
        return true;
    }
    if (key == WXK_RIGHT) {
        GoForward();
        return true;
    }
    if (ctrl && (key == 'C' || key == 'c')) {
        CopyOrCut(false);
        return true;
    }
    if (ctrl && (key == 'X' || key == 'x')) {
        CopyOrCut(true);
        return true;
    }
    if (ctrl && (key == 'V' || key == 'v')) {
        PasteFiles();
        return true;
    }
    // A letter on its own does nothing: the list must not jump to a row by its name.
    return !ctrl && ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'));
}

void CFileDeck::CopyOrCut(bool cut)
{
    // The same files are collected in two forms. The text has the verb on its first line and one
    // URL on each line after it, so two files give three lines. The plain file list cannot tell a
    // cut from a copy.
    wxString gnome = cut ? "cut" : "copy";
    auto* files = new wxFileDataObject;
    for (long row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row))
        if (const FileRow* file = m_list->RowAt(row)) {
            files->AddFile(file->path);
            gnome << "\n" << wxFileName::FileNameToURL(wxFileName(file->path));
        }
    if (files->GetFilenames().empty()) {
        // Nothing has taken ownership of the object yet at this point, so it is deleted by hand.
        delete files;
        return;
    }
    wxClipboardLocker locker;
    if (!locker)
        return;
    auto* both = new wxDataObjectComposite;
    // The composite owns both parts from here on, and the clipboard takes the composite. The file
    // list is marked as the preferred format.
    both->Add(files, true);
    both->Add(new CGnomeFilesData(gnome));
    // The offer is noted only after the clipboard accepted it, so that the cached state that
    // enables Paste does not announce files that were never offered.
    if (wxTheClipboard->SetData(both))
        NoteOwnClipboardOffer(*both);
}

void CFileDeck::PasteFiles()
{
    std::vector<wxString> paths;
    bool cut = false;
    {
        // The inner block releases the clipboard before any file is touched, since copying can
        // take long and other programs would be kept from the clipboard meanwhile.
        wxClipboardLocker locker;
        if (!locker)
            return;
        const wxDataFormat gnomeFormat("x-special/gnome-copied-files");
        if (wxTheClipboard->IsSupported(gnomeFormat)) {
            wxCustomDataObject gnome(gnomeFormat);
            if (wxTheClipboard->GetData(gnome)) {
                const wxString text = wxString::FromUTF8(static_cast<const char*>(gnome.GetData()), gnome.GetSize());
                wxArrayString lines = wxSplit(text, '\n');
                // Only a first line reading "cut" asks for a move; any other verb is treated as a
                // copy.
                cut = !lines.empty() && lines[0].Trim() == "cut";
                for (size_t i = 1; i < lines.size(); ++i)
                    if (!lines[i].Trim().empty())
                        paths.push_back(wxFileName::URLToFileName(lines[i]).GetFullPath());
            }
        }
        // The plain file list is the fallback when the marked form gave no paths. It carries no
        // verb, so it is pasted as a copy.
        if (paths.empty() && wxTheClipboard->IsSupported(wxDF_FILENAME)) {
            wxFileDataObject files;
            if (wxTheClipboard->GetData(files))
                for (const wxString& file : files.GetFilenames())
                    paths.push_back(file);
        }
    }
    // Paste never overwrites: a name taken gets a number, as New Folder does.
    for (const wxString& source : paths) {
        wxFileName name(source);
        const wxString folder = m_folder.EndsWith("/") ? m_folder : m_folder + "/";
        wxString target = folder + name.GetFullName();
        // The number goes before the extension: with "a.txt" taken the next tries are "a(1).txt"
        // and "a(2).txt". A name without an extension just gets the number at its end.
        for (int n = 1; wxFileName::Exists(target); ++n)
            target = folder + name.GetName() + wxString::Format("(%d)", n) +
                     (name.HasExt() ? "." + name.GetExt() : wxString());
        std::error_code error;
        // A rename cannot cross file systems. When it fails, the error sends the entry on to the
        // recursive copy below, which sets the error anew with its own outcome.
        if (cut)
            std::filesystem::rename(source.utf8_string(), target.utf8_string(), error);
        if (!cut || error)
            std::filesystem::copy(source.utf8_string(), target.utf8_string(),
                                  std::filesystem::copy_options::recursive, error);
        // Reached with the source still present only when the move was done by copying. The source
        // is deleted only if the copy reported no error and the target exists, so a failed copy
        // leaves the original in place.
        if (cut && !error && wxFileName::Exists(source) && wxFileName::Exists(target))
            std::filesystem::remove_all(source.utf8_string(), error);
    }
    Refresh2();
}

void CFileDeck::ShowListMenu(int row, const wxPoint& point)
{
    wxMenu menu;
    const FileRow* file = m_list->RowAt(row);
    // A row was hit and something is selected: the menu then acts on the selection. Otherwise the
    // menu is about the folder as a whole, with its views, sorting and Paste.
    const bool rowMenu = file && m_list->GetSelectedItemCount() > 0;
    if (rowMenu) {
        // The menu of the selection.
        if (!file->folder)
            menu.Append(ToolkitId(ID_FILE_OPEN_WITH), filedeck::Text(66537, "Open With..."));
        menu.Append(ToolkitId(ID_FILE_COPY), filedeck::Text(64103, "Copy"));
        menu.Append(ToolkitId(ID_FILE_CUT), filedeck::Text(60191, "Cut"));
        menu.Append(ToolkitId(ID_FILE_TRASH), filedeck::Text(66538, "Move to Trash"));
        menu.AppendSeparator();
        if (file->folder) {
            menu.Append(ToolkitId(ID_FILE_LIST_ADD_FAST), filedeck::Text(kAddFastId, "Add to FastFolders"));
            menu.Append(ToolkitId(ID_FILE_LIST_KEEP_FOLDER), filedeck::Text(66539, "Keep Folder"));
        } else if (file->mediaKind == 64) {
            menu.Append(ToolkitId(ID_FILE_LIST_IMPORT_SLIDES), filedeck::Text(66540, "Import Slides..."));
        }
        menu.Append(ToolkitId(ID_FILE_PROPERTIES), filedeck::Text(66541, "Properties"));
        menu.Enable(ToolkitId(ID_FILE_PROPERTIES), IsCommandEnabled(ID_FILE_PROPERTIES));
    } else {
        auto* view = new wxMenu;
        view->AppendCheckItem(ToolkitId(ID_FILE_VIEW_THUMBNAILS), filedeck::Text(64700, "Thumbnails"));
        view->AppendCheckItem(ToolkitId(ID_FILE_VIEW_ICONS), filedeck::Text(64701, "Icons"));
        view->AppendCheckItem(ToolkitId(ID_FILE_VIEW_LIST), filedeck::Text(64702, "List"));
        view->AppendCheckItem(ToolkitId(ID_FILE_VIEW_DETAILS), filedeck::Text(25795, "Details"));
        auto* arrange = new wxMenu;
        arrange->AppendCheckItem(ToolkitId(ID_FILE_SORT_NAME), filedeck::Text(64705, "Name"));
        arrange->AppendCheckItem(ToolkitId(ID_FILE_SORT_SIZE), filedeck::Text(139, "Size"));
        arrange->AppendCheckItem(ToolkitId(ID_FILE_SORT_TYPE), filedeck::Text(140, "Type"));
        arrange->AppendCheckItem(ToolkitId(ID_FILE_SORT_MODIFIED), filedeck::Text(141, "Modified"));
        // The main menu takes ownership of both submenus, which therefore must not be deleted
        // here; the pointers stay valid for the check marks set below.
        menu.AppendSubMenu(view, filedeck::Text(66542, "View"));
        menu.AppendSubMenu(arrange, filedeck::Text(64703, "Arrange By"));
        menu.Append(ToolkitId(ID_FILE_REFRESH), filedeck::Text(63332, "Refresh"));
        menu.Append(ToolkitId(ID_FILE_PASTE), filedeck::Text(66543, "Paste"));
        menu.Append(ToolkitId(ID_FILE_NEW_FOLDER), filedeck::Text(66544, "New Folder"));
        menu.Append(ToolkitId(ID_FILE_PROPERTIES), filedeck::Text(66541, "Properties"));
        for (wxMenu* sub : {view, arrange})
            for (wxMenuItem* item : sub->GetMenuItems())
                item->Check(IsCommandChecked(CommandOf(item->GetId())));
        menu.Enable(ToolkitId(ID_FILE_PASTE), IsCommandEnabled(ID_FILE_PASTE));
        menu.Enable(ToolkitId(ID_FILE_PROPERTIES), IsCommandEnabled(ID_FILE_PROPERTIES));
    }
    const FileDeckServices& services = GetFileDeckServices();
    // The test callback gets the finished menu and answers with a toolkit id, just as the real
    // popup does, so both results go through CommandOf.
    const int picked = services.pickFromMenu ? services.pickFromMenu(menu)
                                             : GetPopupMenuSelectionFromUser(menu, ScreenToClient(point));
    if (picked != wxID_NONE) {
        const int chosen = CommandOf(picked);
        // Handled here and not in RunCommand, which has no case for it, because it needs the row's
        // path and the point of the click.
        if (chosen == ID_FILE_OPEN_WITH) {
            if (services.openWith && file)
                services.openWith(file->path, ScreenToClient(point), this);
            return;
        }
        // The row's menu shows the row's properties; the folder's menu those of the folder.
        if (chosen == ID_FILE_PROPERTIES && file && rowMenu) {
            if (services.showProperties)
                services.showProperties(file->path);
            return;
        }
        // Everything else goes through the same dispatcher as the buttons, so a command behaves
        // alike from either place.
        RunCommand(chosen);
    }
}

// The common entry for buttons and menus; an unknown command is ignored. It does not consult
// IsCommandEnabled, so a case that needs a condition tests it itself, as the template options do.
void CFileDeck::RunCommand(int command)
{
    const FileDeckServices& services = GetFileDeckServices();
    switch (command) {
    case ID_FILE_NORMAL: ReleasePreviewLink(); break;
    case ID_FILE_BG: EnterBgMode(); break;
    case ID_FILE_FIRE: FireSelectedFile(); break;
    case ID_FILE_BACK: GoBack(); break;
    case ID_FILE_FORWARD: GoForward(); break;
    case ID_FILE_UP: GoUp(); break;
    case ID_FILE_ADD_FAST: AddFastFolder(); break;
    case ID_FILE_REMOVE_FAST: RemoveFastFolder(); break;
    case ID_FILE_VIEW_THUMBNAILS: SetViewMode(FileViewThumbnails); break;
    case ID_FILE_VIEW_ICONS: SetViewMode(FileViewIcons); break;
    case ID_FILE_VIEW_LIST: SetViewMode(FileViewList); break;
    case ID_FILE_VIEW_DETAILS: SetViewMode(FileViewDetails); break;
    case ID_FILE_SORT_NAME: SetSortType(FileSortName); break;
    case ID_FILE_SORT_SIZE: SetSortType(FileSortSize); break;
    case ID_FILE_SORT_TYPE: SetSortType(FileSortType); break;
    case ID_FILE_SORT_MODIFIED: SetSortType(FileSortModified); break;
    case ID_FILE_REFRESH: Refresh2(); break;
    case ID_FILE_PASTE: PasteFiles(); break;
    case ID_FILE_NEW_FOLDER: OnNewFolder(); break;
    case ID_FILE_PROPERTIES:
        if (services.showProperties)
            services.showProperties(m_folder);
        break;
    case ID_FILE_COPY: CopyOrCut(false); break;
    case ID_FILE_CUT: CopyOrCut(true); break;
    case ID_FILE_TRASH:
        // The rows stay in the list while the files are moved, which keeps the walk over the
        // selection valid. The listing is read again only after the last one.
        for (long row = m_list->GetFirstSelected(); row >= 0; row = m_list->GetNextSelected(row))
            if (const FileRow* file = m_list->RowAt(row); file && services.moveToTrash)
                services.moveToTrash(file->path);
        Refresh2();
        break;
    case ID_FILE_LIST_ADD_FAST:
        // The selected folder is passed to AddFastFolder through m_pendingFolder, which that call
        // clears again.
        m_pendingFolder = SelectedPath();
        AddFastFolder();
        break;
    case ID_FILE_LIST_IMPORT_SLIDES:
        if (services.importSlides && !SelectedPath().empty())
            services.importSlides(SelectedPath());
        break;
    // Only sets the path aside; the fast-folder list changes when Add is chosen next.
    case ID_FILE_LIST_KEEP_FOLDER: m_pendingFolder = SelectedPath(); break;
    case ID_FILE_TEMPLATE_OPTIONS:
        if (CanChooseTemplate())
            m_advanced->ShowTemplateMenu(wxGetMousePosition());
        break;
    default: break;
    }
}

// Called repeatedly by the toolkit's update events, so the tests must stay cheap. Commands without
// a case are enabled.
bool CFileDeck::IsCommandEnabled(int command) const
{
    switch (command) {
    case ID_FILE_BG: return m_bgEnabled;
    case ID_FILE_BACK: return m_history.CanBack();
    case ID_FILE_FORWARD: return m_history.CanForward();
    case ID_FILE_UP: return !ParentFolderOf(m_folder).empty();
    case ID_FILE_REMOVE_FAST: return m_fast.FindText(FolderNameOf(m_folder)) >= 0;
    case ID_FILE_PASTE: {
        // From the cache: an enabling check must not wait on the window system.
        const ClipboardOffer& offer = CachedClipboardOffer();
        return offer.files || offer.copiedFiles;
    }
    case ID_FILE_PROPERTIES: {
        const FileDeckServices& services = GetFileDeckServices();
        // Without the callback the properties commands are greyed.
        return services.canShowProperties && services.canShowProperties();
    }
    case ID_FILE_TEMPLATE_OPTIONS:
    case ID_FILE_TEMPLATE_COMBO: return CanChooseTemplate();
    default: return true;
    }
}

bool CFileDeck::IsCommandChecked(int command) const
{
    switch (command) {
    case ID_FILE_VIEW_THUMBNAILS: return m_view == FileViewThumbnails;
    // Small icons have no menu item of their own, so that view is shown as Icons.
    case ID_FILE_VIEW_ICONS: return m_view == FileViewIcons || m_view == FileViewSmallIcons;
    case ID_FILE_VIEW_LIST: return m_view == FileViewList;
    case ID_FILE_VIEW_DETAILS: return m_view == FileViewDetails;
    case ID_FILE_SORT_NAME: return m_sort == FileSortName;
    case ID_FILE_SORT_SIZE: return m_sort == FileSortSize;
    case ID_FILE_SORT_TYPE: return m_sort == FileSortType;
    case ID_FILE_SORT_MODIFIED: return m_sort == FileSortModified;
    default: return false;
    }
}

// ---------------------------------------------------------------- output mode

void CFileDeck::MarkButtons()
{
    // A toggle button flips itself when clicked. Writing both marks back makes the buttons show
    // the deck's state instead of the click.
    m_advanced->GetNormalButton()->SetValue(m_normalMarked);
    m_advanced->GetBackgroundButton()->SetValue(m_bgMarked);
}

void CFileDeck::EnterBgMode()
{
    m_bgMode = true;
    // Entering background mode ends a blink left over from the last release, or the timer would go
    // on changing the Normal button's mark.
    if (m_blinking) {
        m_blinking = false;
        m_blinkPhase = false;
        m_blinkTimer.Stop();
    }
    m_bgMarked = true;
    m_normalMarked = false;
    MarkButtons();
}

void CFileDeck::ReleasePreviewLink()
{
    // Already normal: pressing Normal again has popped its button out, so the marks are simply
    // written back.
    if (!m_bgMode) {
        MarkButtons();
        return;
    }
    const FileDeckServices& services = GetFileDeckServices();
    if (services.releaseBackground && services.releaseBackground()) {
        // The output still showed this deck's background: Normal blinks until the next fire.
        m_blinking = true;
        m_blinkTimer.Start(kFileBlinkPeriodMs);
        // The mode is normal from now on, though BG stays marked while Normal blinks.
        // StopPreviewTimer later settles the marks from this flag.
        m_bgMode = false;
        return;
    }
    m_bgMode = false;
    m_normalMarked = true;
    m_bgMarked = false;
    MarkButtons();
}

void CFileDeck::StopPreviewTimer()
{
    // Without a blink the marks are left alone, so the call is harmless at any time.
    if (!m_blinking)
        return;
    m_blinking = false;
    m_blinkPhase = false;
    m_blinkTimer.Stop();
    // The marks are derived from the mode and not from the phase the blink stopped in, so exactly
    // one of the two buttons ends up marked.
    m_normalMarked = !m_bgMode;
    m_bgMarked = m_bgMode;
    MarkButtons();
}

void CFileDeck::SetPreviewLink(bool enable)
{
    // The BG button's update handler reads this flag, so the button greys or wakes without a call
    // here. Withdrawing the link also leaves background mode, and later fires go out in the normal
    // way.
    m_bgEnabled = enable;
    if (!enable)
        m_bgMode = false;
}

// ---------------------------------------------------------------- pane

CPaneBrowsel::CPaneBrowsel(wxWindow* parent, int paneId)
    : wxPanel(parent, paneId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN), m_paneId(paneId)
{
    // Registered before the children are built, because the deck's constructor already fills
    // itself and calls the services, which may ask for the current pane.
    g_pane = this;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const FileDeckServices& services = GetFileDeckServices();
    // The play box is optional and sits above the deck. When it is missing, m_playBox stays unset
    // and FireSelectedFile has nothing to point.
    if (services.makePlayBox)
        m_playBox = services.makePlayBox(this);
    if (m_playBox)
        sizer->Add(m_playBox, wxSizerFlags().Expand());
    m_deck = new CFileDeck(this, paneId);
    sizer->Add(m_deck, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    BindPaneDeckMenu(this, [this](const wxPoint& screen) { ShowDeckMenu(screen); });
}

void CPaneBrowsel::ShowDeckMenu(const wxPoint& screen)
{
    // The shared deck menu knows nothing of this pane; the target gives it the pane's id and the
    // actions it may call. The help and close callbacks are copied as they are at this moment,
    // empty ones included.
    DeckMenuTarget target;
    target.paneId = m_paneId;
    target.showAdvancedToolBar = [this](bool show) { m_deck->ShowAdvancedToolBar(show); };
    target.help = GetFileDeckServices().help;
    target.closePane = GetFileDeckServices().closePane;
    ::ShowDeckMenu(this, kFileDeckMenu, m_menu, screen, target);
}

CPaneBrowsel::~CPaneBrowsel()
{
    // A newer pane may have registered itself in the meantime, and that registration must survive
    // the end of this one.
    if (g_pane == this)
        g_pane = nullptr;
}

CPaneBrowsel* CPaneBrowsel::Current()
{
    return g_pane;
}
