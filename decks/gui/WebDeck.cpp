/*
 * Runs a web deck: addresses typed, picked from history or bookmarks, or dropped become web cues
 * that are previewed or sent to the output. The deck keeps one cue each for live, current and
 * next, and reaches the rest of the program through the callbacks in GetWebDeckServices, which are
 * tested before use. Most ways of playing an address put it in the address box and then call
 * GoToUrl, which reads it from there. The output's browser reports back through queued messages,
 * and a finished page is added to the history unless the user is stepping through it. A thin pane
 * window hosts the deck and its menu.
 */
#include "decks/gui/WebDeck.h"

#include "base/CommandIds.h"
#include "base/gui/ContextMenuControls.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/MRUList.h"
#include "controls/gui/ModalQuestions.h"
#include "decks/gui/DeckToolBars.h"
#include "firing/CueEngine.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "media/MediaData.h"
#include "model/CueTemplates.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

// The deck posts these two messages to itself, so a popup question or a history update runs after
// the browser's own event handler has returned.
wxDEFINE_EVENT(EVT_WEB_POPUP_REQUEST, wxCommandEvent);
wxDEFINE_EVENT(EVT_WEB_DOCUMENT_COMPLETE, wxCommandEvent);

namespace {

constexpr unsigned kHistoryHeadingId = 910;
constexpr unsigned kBookmarksHeadingId = 909;
constexpr unsigned kClearQuestionId = 59521;
constexpr unsigned kPopupQuestionId = 803;
constexpr unsigned kNoneId = 41802;
// Equals the offset of the globe in RowIcon's live picture, so in live mode a click with x from 0
// to 17 counts as the play triangle.
constexpr int kPlayButtonWidth = 18;
constexpr int kWebHelpContext = helptopic::kWebDeck;
constexpr int kTemplateHelpContext = helptopic::kTemplates;

// The pane created last, not owned. Its destructor clears it.
CPaneWebDeck* g_pane = nullptr;

// The English text is used when the string table gives an empty string for the id.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

// Null when no profile service is set, so callers test the result and then skip loading or saving.
IProfileValues* Profile()
{
    const WebDeckServices& services = GetWebDeckServices();
    return services.profile ? services.profile() : nullptr;
}

// An installed ask service takes the place of the message box; both answer with a message box code
// such as IDYES.
int Ask(const wxString& text, unsigned type)
{
    const WebDeckServices& services = GetWebDeckServices();
    return services.ask ? services.ask(text, type) : ShowMessageBox(text, type);
}

// The rows' icons: a globe; in live mode a play triangle before it.
wxBitmap RowIcon(bool live)
{
    // The live picture is 18 pixels for the triangle plus 16 for the globe, 34 in all. The image
    // lists made in the constructor have the same sizes.
    const int width = live ? 34 : 16;
    wxBitmap bitmap(width, 16, 24);
    wxMemoryDC dc(bitmap);
    // This magenta is the mask colour: what stays unpainted becomes transparent at SetMask below,
    // so no part of the drawing may use it.
    dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
    dc.Clear();
    const int left = live ? 18 : 0;
    if (live) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 128, 0)));
        const wxPoint triangle[3] = {{4, 3}, {13, 8}, {4, 13}};
        dc.DrawPolygon(3, triangle);
    }
    dc.SetPen(wxPen(wxColour(0, 70, 160)));
    dc.SetBrush(wxBrush(wxColour(120, 180, 240)));
    dc.DrawCircle(left + 8, 8, 7);
    dc.DrawLine(left + 1, 8, left + 15, 8);
    dc.DrawLine(left + 8, 1, left + 8, 15);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipse(left + 4, 1, 8, 14);
    // The bitmap must be released from the drawing context before a mask is made from it.
    dc.SelectObject(wxNullBitmap);
    bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
    return bitmap;
}

// The address box's edit field takes every press on it for itself, so the box drags its
// address out from the globe at the field's start, where the toolkit begins the drag.
GtkEntry* AddressEntry(wxComboBox* combo)
{
    // Null when there is no combo or its child is not a text entry; both callers test for that.
    GtkWidget* child = combo ? gtk_bin_get_child(GTK_BIN(combo->GetHandle())) : nullptr;
    return child && GTK_IS_ENTRY(child) ? GTK_ENTRY(child) : nullptr;
}

// The caller receives a reference to the pixbuf and must release it.
GdkPixbuf* PixbufOf(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    // Turns the bitmap's mask into an alpha channel, which GetAlpha below needs.
    image.InitAlpha();
    const int width = image.GetWidth(), height = image.GetHeight();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows can be padded, so the offset uses the stride and not the width times 4. With a
            // stride of 64, pixel x = 3, y = 2 starts at byte 2 * 64 + 3 * 4 = 140.
            guchar* p = pixels + y * stride + x * 4;
            p[0] = image.GetRed(x, y);
            p[1] = image.GetGreen(x, y);
            p[2] = image.GetBlue(x, y);
            p[3] = image.GetAlpha(x, y);
        }
    return pixbuf;
}

// A press on the globe: the drag that may follow carries our cue format, or nothing is
// dragged while the box is empty.
void OnAddressIconPress(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent*, gpointer deck)
{
    if (position != GTK_ENTRY_ICON_PRIMARY)
        return;
    GtkTargetList* targets = nullptr;
    // The cue made here is only a test for a non-empty box and is dropped at once;
    // OnAddressDragData makes the one that is delivered.
    if (static_cast<const CPartWebDeck*>(deck)->GetDragItem()) {
        GtkTargetEntry target = {const_cast<gchar*>(kScriptClipboardFormat), 0, 0};
        targets = gtk_target_list_new(&target, 1);
    }
    // A null target list turns dragging off for the icon. Otherwise the entry takes a reference of
    // its own, so ours is released below.
    gtk_entry_set_icon_drag_source(entry, GTK_ENTRY_ICON_PRIMARY, targets, GDK_ACTION_COPY);
    if (targets)
        gtk_target_list_unref(targets);
}

// The drop target asks for the data: the cue of the address shown at that moment.
void OnAddressDragData(GtkWidget* widget, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer deck)
{
    // The entry sends the same signal when its selected text is dragged; that case is left to the
    // toolkit.
    if (gtk_entry_get_current_icon_drag_source(GTK_ENTRY(widget)) != GTK_ENTRY_ICON_PRIMARY)
        return;
    std::unique_ptr<CMainItem> cue = static_cast<const CPartWebDeck*>(deck)->GetDragItem();
    if (!cue)
        return;
    CMainItemArray one;
    // The array merely borrows the cue, which the unique pointer owns, so it is emptied again once
    // the block has been written.
    one.Add(cue.get());
    const std::vector<uint8_t> block = CopyToSharedMemory(one);
    one.RemoveAll();
    // The toolkit copies the bytes, so the local block may go afterwards. The 8 is the number of
    // bits per unit.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, block.data(),
                           static_cast<gint>(block.size()));
}

// Drops on the deck: one web cue, or one file that makes a web cue.
class CWebDeckDropTarget : public wxDropTarget {
public:
    // The cue format is marked as preferred over files. SetDataObject takes ownership of the
    // composite, and m_data is kept just to reach it in OnData.
    explicit CWebDeckDropTarget(CPartWebDeck* deck) : m_deck(deck)
    {
        m_data = new wxDataObjectComposite;
        m_data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
        m_data->Add(new wxFileDataObject);
        SetDataObject(m_data);
    }
    wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult) override { return m_deck->DragEffect(); }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override { return m_deck->DragEffect(); }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override
    {
        // The data object is filled by GetData, so DropData can be called only after it succeeds.
        if (!GetData())
            return wxDragNone;
        return m_deck->DropData(*m_data, wxPoint(x, y));
    }

private:
    CPartWebDeck* m_deck;
    wxDataObjectComposite* m_data;
};

} // namespace

// One shared, changeable set of callbacks: the program fills it in through the reference. A
// callback may be left unset.
WebDeckServices& GetWebDeckServices()
{
    static WebDeckServices services;
    return services;
}

CPartWebDeck::CPartWebDeck(wxWindow* parent, int paneId)
    : wxPanel(parent, 6035, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN), m_paneId(paneId),
      m_live(std::make_unique<CMediaItem>(CueTypeWeb)), m_currentCue(std::make_unique<CMediaItem>(CueTypeWeb)),
      m_nextCue(std::make_unique<CMediaItem>(CueTypeWeb))
{
    // SetImageList does not take ownership, so the deck keeps both lists and can swap them when
    // the mode changes.
    m_previewImages = std::make_unique<wxImageList>(16, 16, true, 1);
    m_previewImages->Add(RowIcon(false));
    m_liveImages = std::make_unique<wxImageList>(34, 16, true, 1);
    m_liveImages->Add(RowIcon(true));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // BuildBars adds the bars to the panel's sizer, so the sizer is set before it and the heading
    // and lists follow below the bars.
    BuildBars();
    m_heading = new wxStaticText(this, IDC_WEB_HEADING, wxString());
    // 18 pixels high (not points), as the heading is laid out for.
    wxFont bold(wxFontInfo(FromDIP(wxSize(0, 18))).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
    m_heading->SetFont(bold);
    sizer->Add(m_heading, wxSizerFlags().Border(wxLEFT | wxTOP, 5));
    // The loop runs over the addresses of the two member pointers, and the resize handler keeps
    // that address, which stays valid as long as the deck.
    for (wxListView** list : {&m_history, &m_bookmarks}) {
        *list = new wxListView(this, list == &m_history ? IDC_WEB_HISTORY : IDC_WEB_BOOKMARKS, wxDefaultPosition,
                               wxDefaultSize, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME);
        (*list)->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 200);
        (*list)->SetImageList(m_previewImages.get(), wxIMAGE_LIST_SMALL);
        sizer->Add(*list, wxSizerFlags(1).Expand().Border(wxALL, 5));
        (*list)->Bind(wxEVT_SIZE, [list](wxSizeEvent& event) {
            // The one column without a header follows the list's width: 300 pixels give a column
            // of 298, and a list of 15 gets the minimum of 20.
            event.Skip();
            (*list)->SetColumnWidth(0, std::max(20, (*list)->GetClientSize().GetWidth() - 2));
        });
    }
    // The press is handled here because the x position decides between playing and selecting. The
    // work is deferred until the list has dealt with the press, with row and x copied since the
    // event is gone by then. A press beside the rows gives row -1, which is ignored.
    m_history->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        const long row = m_history->HitTest(event.GetPosition(), flags);
        const int x = event.GetX();
        CallAfter([this, row, x] { OnHistoryClick(int(row), x); });
    });
    m_bookmarks->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        const long row = m_bookmarks->HitTest(event.GetPosition(), flags);
        const int x = event.GetX();
        CallAfter([this, row, x] { OnBookmarkClick(int(row), x); });
    });
    // Activating a row, by double click or Enter, goes through GoToUrl and so fires the address,
    // whatever the mode.
    m_history->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { ActivateHistoryRow(int(event.GetIndex())); });
    m_bookmarks->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { ActivateBookmark(int(event.GetIndex())); });
    BindListContextMenu(*m_bookmarks, [this](long, const wxPoint&) {
        wxMenu menu;
        menu.Append(ID_WEB_REMOVE_BOOKMARK, Text(66560, "Remove from Bookmark"));
        menu.Enable(ID_WEB_REMOVE_BOOKMARK, IsCommandEnabled(ID_WEB_REMOVE_BOOKMARK));
        if (GetPopupMenuSelectionFromUser(menu) == ID_WEB_REMOVE_BOOKMARK)
            RemoveBookmark();
    });
    m_bookmarks->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_DELETE && m_bookmarks->IsShown())
            RemoveBookmark();
        event.Skip();
    });
    // The drag takes the row's text as its address. Both mouse buttons start one, and a
    // right-button drag dropped on a deck ends with the drop menu in DropData.
    for (wxListView* list : {m_history, m_bookmarks}) {
        auto drag = [this, list](wxListEvent& event) { StartListDrag(list->GetItemText(event.GetIndex())); };
        list->Bind(wxEVT_LIST_BEGIN_DRAG, drag);
        list->Bind(wxEVT_LIST_BEGIN_RDRAG, drag);
    }

    // The output's browser reports to the window that fired the cue: its new-window and
    // loaded events become the deck's two messages.
    Bind(EVT_WEB_NEWWINDOW, [this](CWebViewEvent& event) {
        // wxQueueEvent takes ownership of the message, so it has to be allocated with new. The 1
        // set here is what the receiving handler checks for.
        auto* message = new wxCommandEvent(EVT_WEB_POPUP_REQUEST, ID_WEB_POPUP_MESSAGE);
        message->SetString(event.GetURL());
        message->SetInt(1);
        wxQueueEvent(this, message);
    });
    Bind(EVT_WEB_LOADED, [this](CWebViewEvent& event) {
        auto* message = new wxCommandEvent(EVT_WEB_DOCUMENT_COMPLETE, ID_WEB_DOCUMENT_MESSAGE);
        // The browser travels as the event object, so that the later handler can ask it for its
        // address and make a thumbnail.
        message->SetEventObject(event.GetEventObject());
        message->SetString(event.GetURL());
        wxQueueEvent(this, message);
    });
    Bind(EVT_WEB_POPUP_REQUEST, [this](wxCommandEvent& event) {
        if (event.GetInt() == 1)
            OnPopupRequest(event.GetString());
    });
    Bind(EVT_WEB_DOCUMENT_COMPLETE, [this](wxCommandEvent& event) {
        auto* browser = dynamic_cast<CWebView*>(event.GetEventObject());
        // The browser's own address at this moment is preferred; the one sent with the event
        // serves when the sender is not a CWebView.
        OnDocumentComplete(browser ? browser->GetCurrentURL() : event.GetString(), browser);
    });

    // The order matters: bookmarks are loaded before their list is filled, and the history list is
    // filled before FillUrlComboFromHistory, which reads its rows. Both lists start visible, so
    // the toggle hides one and sets the heading.
    if (IProfileValues* profile = Profile())
        m_bookmarkItems.Load(*profile);
    FillBookmarksList();
    FillHistoryList();
    ToggleHistoryBookmarks();
    UpdateWebBar();
    FillUrlComboFromHistory();
    SetDropTarget(new CWebDeckDropTarget(this));
}

CPartWebDeck::~CPartWebDeck()
{
    // Bookmark changes are kept in memory while the deck runs and are written here or in
    // ReloadBookmarks.
    SaveBookmarks();
    // The edit field outlives the deck for a moment while the windows go.
    if (GtkEntry* entry = AddressEntry(m_urlCombo))
        g_signal_handlers_disconnect_by_data(entry, this);
}

// Adds three bars from top to bottom: address, browsing buttons and templates. Their button
// presses climb to the deck, where one handler at the end passes the id to RunMenuCommand.
void CPartWebDeck::BuildBars()
{
    // "Web: Source": the File menu, the address combo and Play.
    auto* source = new wxPanel(this, 6025);
    auto* sourceSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* menuButton = new wxBitmapButton(source, ID_WEB_FILE_MENU, wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_TOOLBAR));
    menuButton->SetToolTip(Text(60033, "File menu"));
    m_urlCombo = new wxComboBox(source, ID_WEB_URL, wxString(), wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                                wxTE_PROCESS_ENTER);
    auto* go = new wxBitmapButton(source, ID_WEB_GO, wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_TOOLBAR));
    go->SetToolTip(Text(41854, "Play"));
    sourceSizer->Add(menuButton, wxSizerFlags().Center());
    sourceSizer->Add(m_urlCombo, wxSizerFlags(1).Center().Border(wxLEFT | wxRIGHT, 2));
    sourceSizer->Add(go, wxSizerFlags().Center());
    source->SetSizer(sourceSizer);
    m_sourceBar = source;
    GetSizer()->Add(source, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));

    MakeAddressDragSource();
    m_urlCombo->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnUrlCommand(); });
    m_urlCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { OnUrlChosen(event.GetSelection()); });

    // "Web: Web".
    auto* web = new wxPanel(this, 6030);
    auto* webSizer = new wxBoxSizer(wxHORIZONTAL);
    struct Button {
        int id;
        wxArtID art;
        unsigned tip;
        const char* english;
    };
    // An entry with id 0 is a gap. Back, Refresh and Forward each have a live counterpart with the
    // same picture, and UpdateWebBar shows one of each pair.
    const Button buttons[] = {
        {ID_WEB_BACK, wxART_GO_BACK, 41827, "Back"},
        {ID_WEB_PREV_PAGE, wxART_GO_BACK, 60061, "Play previous page"},
        {ID_WEB_REFRESH, wxART_REDO, 41835, "Refresh"},
        {ID_WEB_PLAY, wxART_REDO, 41854, "Play"},
        {ID_WEB_FORWARD, wxART_GO_FORWARD, 41828, "Forward"},
        {ID_WEB_NEXT_PAGE, wxART_GO_FORWARD, 60062, "Play next page"},
        {0, wxArtID(), 0, nullptr},
        {ID_WEB_HOME, wxART_GO_HOME, 60065, "Home page"},
        {ID_WEB_STOP, wxART_CROSS_MARK, 60063, "Stop loading page"},
        {ID_WEB_PAUSE, wxART_CROSS_MARK, 41855, "Pause"},
        {0, wxArtID(), 0, nullptr},
        {ID_WEB_TOGGLE_LISTS, wxART_REPORT_VIEW, 60068, "Show bookmarks"},
        {ID_WEB_CLEAR_HISTORY, wxART_DELETE, 60064, "Clear history"},
    };
    for (const Button& button : buttons) {
        if (button.id == 0) {
            webSizer->AddSpacer(6);
            continue;
        }
        auto* control = new wxBitmapButton(web, button.id, wxArtProvider::GetBitmap(button.art, wxART_TOOLBAR));
        control->SetToolTip(Text(button.tip, button.english));
        // The toolkit polls these handlers, so a change of position, bookmarks or address shows up
        // in the buttons without an explicit update.
        control->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(IsCommandEnabled(event.GetId())); });
        webSizer->Add(control, wxSizerFlags().Center());
    }
    web->SetSizer(webSizer);
    m_webBar = web;
    GetSizer()->Add(web, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));

    // "Advanced Tools Bar": template options and the template combo.
    auto* advanced = new wxBoxSizer(wxHORIZONTAL);
    auto* options = new wxBitmapButton(this, MapCommandId(ID_WEB_TEMPLATE_OPTIONS), wxArtProvider::GetBitmap(wxART_HELP_SETTINGS, wxART_TOOLBAR));
    options->SetToolTip(Text(42766, "Template options"));
    options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxMenu menu;
        menu.Append(MapCommandId(33160), Text(66561, "Set as Default Template"));
        menu.Append(MapCommandId(33162), Text(66562, "Help with Templates"));
        // The ids in the menu were passed through MapCommandId, so the choice must be mapped back
        // before it is compared.
        const int chosen = UnmapCommandId(GetPopupMenuSelectionFromUser(menu));
        if (chosen == 33160 && m_templateCombo->GetSelection() >= 0)
            TheCueTemplates().DefaultTemplateNames()[CueTypeWeb] = m_templateCombo->GetStringSelection();
        else if (chosen == 33162 && GetWebDeckServices().help)
            GetWebDeckServices().help(kTemplateHelpContext);
    });
    m_templateCombo = new wxChoice(this, MapCommandId(ID_WEB_TEMPLATES), wxDefaultPosition, wxSize(230, -1));
    const CMainItemArray& templates = TheCueTemplates().GetTemplates(CueTypeWeb);
    // Entries that are not CMainItem objects are left out of the choice.
    for (CItem* item : templates)
        if (const auto* templ = dynamic_cast<const CMainItem*>(item))
            m_templateCombo->Append(templ->Template);
    m_templateCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        const wxString name = m_templateCombo->GetStringSelection();
        // The three cues share one template, so that an address moving from next or current to
        // live keeps its look.
        for (CMediaItem* cue : {m_live.get(), m_currentCue.get(), m_nextCue.get()})
            ApplyTemplateByName(cue, name, true);
        RefreshPreviews(2);
    });
    advanced->Add(options, wxSizerFlags().Center());
    advanced->Add(m_templateCombo, wxSizerFlags(1).Center().Border(wxLEFT, 2));
    GetSizer()->Add(advanced, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2));

    // The template options button handles its own press without skipping it, so it does not arrive
    // here.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { RunMenuCommand(event.GetId()); });
}

// Puts the globe at the start of the address field and connects the two drag signals. The deck is
// passed as their data, which is also the key by which the destructor disconnects them.
void CPartWebDeck::MakeAddressDragSource()
{
    GtkEntry* entry = AddressEntry(m_urlCombo);
    if (!entry)
        return;
    GdkPixbuf* globe = PixbufOf(RowIcon(false));
    gtk_entry_set_icon_from_pixbuf(entry, GTK_ENTRY_ICON_PRIMARY, globe);
    // The entry keeps its own reference to the picture, so this one is given back.
    g_object_unref(globe);
    g_signal_connect(entry, "icon-press", G_CALLBACK(OnAddressIconPress), this);
    g_signal_connect(entry, "drag-data-get", G_CALLBACK(OnAddressDragData), this);
}

wxWindow* CPartWebDeck::FindBarButton(int id) const
{
    return FindWindow(id);
}

// Call this after m_liveMode changes. It swaps the button pairs, and the closing Layout closes the
// gaps left by hidden buttons.
void CPartWebDeck::UpdateWebBar()
{
    const std::pair<int, int> twins[] = {{ID_WEB_BACK, ID_WEB_PREV_PAGE}, {ID_WEB_REFRESH, ID_WEB_PLAY},
                                         {ID_WEB_FORWARD, ID_WEB_NEXT_PAGE}};
    for (const auto& [preview, live] : twins) {
        if (wxWindow* button = FindWindow(preview))
            button->Show(!m_liveMode);
        if (wxWindow* button = FindWindow(live))
            button->Show(m_liveMode);
    }
    if (wxWindow* stop = FindWindow(ID_WEB_STOP))
        stop->Show();
    if (wxWindow* pause = FindWindow(ID_WEB_PAUSE))
        pause->Hide();
    if (wxWindow* home = FindWindow(ID_WEB_HOME))
        home->SetToolTip(m_liveMode ? Text(60066, "Play home page") : Text(60065, "Home page"));
    Layout();
}

// ---------------------------------------------------------------- lists

int CPartWebDeck::HistoryCount() const
{
    return m_history->GetItemCount();
}

wxString CPartWebDeck::HistoryEntry(int index) const
{
    // An index out of range yields an empty string. HistoryBack and HistoryForward rely on this at
    // the ends of the list, and the click handlers do for row -1.
    return index >= 0 && index < HistoryCount() ? m_history->GetItemText(index) : wxString();
}

wxImageList* CPartWebDeck::ModeImages() const
{
    return m_liveMode ? m_liveImages.get() : m_previewImages.get();
}

void CPartWebDeck::FillHistoryList()
{
    m_history->DeleteAllItems();
    m_history->SetImageList(ModeImages(), wxIMAGE_LIST_SMALL);
    const WebDeckServices& services = GetWebDeckServices();
    CMRUArray* history = services.history ? services.history() : nullptr;
    if (!history)
        return;
    long row = 0;
    // Entries below FixedCount are left out: with 5 entries and a count of 2, rows 0 to 2 show
    // entries 2 to 4. A negative count is raised to 0 before the conversion to an unsigned type,
    // where it would become huge.
    for (size_t i = size_t(std::max(0, history->FixedCount)); i < history->size(); ++i)
        m_history->InsertItem(row++, (*history)[i], 0);
}

void CPartWebDeck::FillBookmarksList()
{
    m_bookmarks->DeleteAllItems();
    m_bookmarks->SetImageList(ModeImages(), wxIMAGE_LIST_SMALL);
    long row = 0;
    // Rows follow the order of the stored items, which lets RemoveBookmark use one index for both.
    for (const wxString& item : m_bookmarkItems.Items())
        m_bookmarks->InsertItem(row++, item, 0);
}

// The entries are copied out, AddUrlToList decides where the address goes, and the box is filled
// anew. ChangeValue then shows the address without sending a text event.
void CPartWebDeck::AddUrlToCombo(const wxString& address)
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < m_urlCombo->GetCount(); ++i)
        entries.push_back(m_urlCombo->GetString(i));
    AddUrlToList(entries, address);
    wxArrayString items;
    for (const wxString& entry : entries)
        items.Add(entry);
    m_urlCombo->Set(items);
    m_urlCombo->ChangeValue(address);
    m_urlCombo->SetToolTip(address);
}

void CPartWebDeck::FillUrlComboFromHistory()
{
    // Going from the bottom row up makes row 0 the last one added, so m_address and the visible
    // text end up as the top history entry.
    for (int row = HistoryCount() - 1; row >= 0; --row) {
        m_address = m_history->GetItemText(row);
        AddUrlToCombo(m_address);
    }
    if (HistoryCount() == 0) {
        // No visited address yet: the blank page.
        m_address = kBlankAddress;
        AddUrlToCombo(m_address);
    }
}

// ---------------------------------------------------------------- cues

void CPartWebDeck::SetCueAddress(CMediaItem& cue, const wxString& address)
{
    if (address.empty())
        cue.Foreground.SetSourceType(kSourceNone);
    else if (address.StartsWith("/"))
        // A local file's path is shown as it is; the browser loads it by its file address.
        cue.Foreground.SetSource(wxFileName::FileNameToURL(wxFileName(address)), kSourceWeb, &cue, kLayerForeground);
    else
        cue.Foreground.SetSource(address, kSourceWeb, &cue, kLayerForeground);
}

// Null when the current cue has no source to show, which includes the "(none)" display name. The
// deck keeps ownership of the cue it returns.
CMainItem* CPartWebDeck::GetCurrentItem()
{
    const wxString name = m_currentCue->Foreground.GetSourceDisplayName();
    return name.empty() || name == Text(kNoneId, "(none)") ? nullptr : m_currentCue.get();
}

CMainItem* CPartWebDeck::GetNextItem()
{
    const wxString name = m_nextCue->Foreground.GetSourceDisplayName();
    return name.empty() || name == Text(kNoneId, "(none)") ? nullptr : m_nextCue.get();
}

// The kind goes to the service unchanged. Callers here pass 2 after changing the current cue or
// the template, and 5 after changing the next cue.
void CPartWebDeck::RefreshPreviews(int kind)
{
    const WebDeckServices& services = GetWebDeckServices();
    if (services.refreshPreviews)
        services.refreshPreviews(kind, m_paneId, GetParent());
}

// The deck passes itself along as the firing window, which is how the browser's events find their
// way back to it.
void CPartWebDeck::Fire()
{
    const WebDeckServices& services = GetWebDeckServices();
    if (services.fire)
        services.fire(m_live.get(), this);
}

// Plays what the address box holds, not m_address, so callers must put their address in the box
// first. Blanks around the text are stripped, and an empty box plays the blank page.
void CPartWebDeck::GoToUrl()
{
    m_address = AddressOrBlank(m_urlCombo->GetValue().Strip(wxString::both));
    // Position 0 means a fresh address, not a step through the history, so OnDocumentComplete will
    // record it.
    m_position = 0;
    SetCueAddress(*m_live, m_address);
    Fire();
    ShowUrlItem(false);
    SetCueAddress(*m_nextCue, wxString());
    RefreshPreviews(5);
}

// With previewOnly the live cue goes to the preview. Without it the cue is fired, but just in live
// mode or when the preview stands in for the output; otherwise this call shows nothing.
void CPartWebDeck::ShowUrlItem(bool previewOnly)
{
    const WebDeckServices& services = GetWebDeckServices();
    if (services.hasPreviewEngine && !services.hasPreviewEngine())
        return;
    // A page still loading in the output is stopped before the new address is shown.
    if (CWebView* browser = services.outputBrowser ? services.outputBrowser() : nullptr)
        if (browser->IsBusy())
            browser->Stop();
    if (previewOnly) {
        if (services.showInPreview)
            services.showInPreview(m_live.get(), this);
        return;
    }
    if (m_liveMode || (services.previewStandsInForOutput && services.previewStandsInForOutput()))
        Fire();
}

void CPartWebDeck::OnUrlCommand()
{
    GoToUrl();
}

void CPartWebDeck::OnUrlChosen(int index)
{
    // The index comes from the event and is checked before the text is read, as AddUrlToCombo
    // below rebuilds the entries.
    if (index < 0 || index >= int(m_urlCombo->GetCount()))
        return;
    m_address = AddressOrBlank(m_urlCombo->GetString(unsigned(index)));
    AddUrlToCombo(m_address);
    SetCueAddress(*m_live, m_address);
    SetCueAddress(*m_currentCue, m_address);
    RefreshPreviews(2);
    // A choice from the list sends no command of its own here, so nothing follows it to
    // swallow: the next Enter fires the chosen address.
    ShowUrlItem(!m_liveMode);
}

// A higher position lies further down the history list. With 3 rows and position 0, row 0 becomes
// the next address, the position becomes 1 and row 1 goes live; at position 2 there is no further
// row and nothing happens.
void CPartWebDeck::HistoryBack()
{
    if (!(m_position >= -1 && m_position <= HistoryCount() - 2))
        return;
    m_nextAddress = HistoryEntry(m_position);
    ++m_position;
    SetCueAddress(*m_live, HistoryEntry(m_position));
    ShowUrlItem(false);
    PrepareNextItem(true);
}

// Steps the other way. From position 2, row 0 becomes the next address and row 1 goes live. From
// position 1, the next address would be row -1, so it is empty, and row 0 goes live.
void CPartWebDeck::HistoryForward()
{
    if (m_position <= 0)
        return;
    m_nextAddress = HistoryEntry(m_position - 2);
    --m_position;
    SetCueAddress(*m_live, HistoryEntry(m_position));
    ShowUrlItem(false);
    SetCueAddress(*m_nextCue, m_nextAddress);
    RefreshPreviews(5);
}

void CPartWebDeck::PrepareNextItem(bool useNext)
{
    SetCueAddress(*m_nextCue, useNext ? m_nextAddress : wxString());
    RefreshPreviews(5);
}

// The home address is put in the box first because GoToUrl reads it there. With no profile or no
// stored address the blank page is played.
void CPartWebDeck::GoHome()
{
    IProfileValues* profile = Profile();
    m_address = profile ? profile->GetProfileString(kWebHomeSection, "URL") : wxString();
    AddUrlToCombo(AddressOrBlank(m_address));
    GoToUrl();
}

void CPartWebDeck::OnDocumentComplete(const wxString& address, CWebView* browser)
{
    if (address.empty() || address == kBlankAddress)
        return;
    m_address = address;
    // Only a page loaded at position 0 enters the history. Pages reached with Back or Forward
    // leave the list alone, since m_position is an index into it.
    if (m_position == 0) {
        const WebDeckServices& services = GetWebDeckServices();
        if (CMRUArray* history = services.history ? services.history() : nullptr)
            history->AddItem(address, kSourceWeb, false);
        FillHistoryList();
    }
    AddUrlToCombo(address);
    const WebDeckServices& services = GetWebDeckServices();
    if (browser && services.saveThumbnail)
        services.saveThumbnail(address, browser);
}

void CPartWebDeck::OnPopupRequest(const wxString& address)
{
    // Any answer but Yes leaves the deck unchanged. A popup that is accepted counts as a fresh
    // address, so the position returns to 0.
    if (Ask(wxString::Format(Text(kPopupQuestionId, "Load PopUp from %s ?"), address), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    m_address = address;
    AddUrlToCombo(address);
    m_position = 0;
    SetCueAddress(*m_live, address);
    ShowUrlItem(false);
}

// 10 asks for the bars' state, read from the windows as they are now, and 11 restores it from
// lParam and answers 1. Other values of wParam answer 0. m_thirdFlag is just carried through.
int CPartWebDeck::OnBarState(int wParam, int lParam)
{
    if (wParam == 10) {
        m_sourceBarShown = m_sourceBar->IsShown();
        m_webBarShown = m_webBar->IsShown();
        return EncodeWebBarState(m_webBarShown, m_sourceBarShown, m_thirdFlag);
    }
    if (wParam == 11) {
        DecodeWebBarState(lParam, m_webBarShown, m_sourceBarShown, m_thirdFlag);
        m_sourceBar->Show(m_sourceBarShown);
        m_webBar->Show(m_webBarShown);
        Layout();
        return 1;
    }
    return 0;
}

// In live mode a press on the triangle plays the row. A press anywhere on a row with text also
// makes it the current cue, but on its own does not touch the live cue.
void CPartWebDeck::OnHistoryClick(int row, int x)
{
    const wxString text = HistoryEntry(row);
    if (m_liveMode && x < kPlayButtonWidth && !text.empty()) {
        m_address = text;
        AddUrlToCombo(text);
        GoToUrl();
    }
    if (!text.empty()) {
        SetCueAddress(*m_currentCue, text);
        RefreshPreviews(2);
    }
}

void CPartWebDeck::OnBookmarkClick(int row, int x)
{
    const wxString text = row >= 0 && row < m_bookmarks->GetItemCount() ? m_bookmarks->GetItemText(row) : wxString();
    if (m_liveMode && x < kPlayButtonWidth && !text.empty()) {
        m_address = text;
        AddUrlToCombo(text);
        GoToUrl();
    }
    // Unlike a history click, a click on a bookmark loads the live cue too: it goes to the preview
    // in preview mode and is fired in live mode, even away from the triangle.
    if (!text.empty()) {
        SetCueAddress(*m_live, text);
        ShowUrlItem(!m_liveMode);
        SetCueAddress(*m_currentCue, text);
        RefreshPreviews(2);
    }
}

void CPartWebDeck::ActivateHistoryRow(int row)
{
    const wxString text = HistoryEntry(row);
    if (text.empty())
        return;
    m_address = text;
    AddUrlToCombo(text);
    GoToUrl();
}

void CPartWebDeck::ActivateBookmark(int row)
{
    if (row < 0 || row >= m_bookmarks->GetItemCount())
        return;
    m_address = m_bookmarks->GetItemText(row);
    AddUrlToCombo(m_address);
    GoToUrl();
}

// Stores the deck's present address, and the list is then rebuilt from the stored items, so it
// shows whatever Add made of them.
void CPartWebDeck::AddBookmark()
{
    m_bookmarkItems.Add(m_address);
    FillBookmarksList();
}

void CPartWebDeck::RemoveBookmark()
{
    const long selected = m_bookmarks->GetFirstSelected();
    if (selected < 0)
        return;
    // The stored items and the list rows share their numbering, so both must lose the same index
    // together.
    m_bookmarkItems.RemoveAt(int(selected));
    m_bookmarks->DeleteItem(selected);
}

void CPartWebDeck::SaveBookmarks()
{
    if (IProfileValues* profile = Profile())
        m_bookmarkItems.Save(*profile);
}

// Saves first, because loading replaces the items in memory and would otherwise drop changes not
// yet written.
void CPartWebDeck::ReloadBookmarks()
{
    SaveBookmarks();
    if (IProfileValues* profile = Profile())
        m_bookmarkItems.Load(*profile);
    FillBookmarksList();
}

void CPartWebDeck::ToggleLiveMode()
{
    // The flag has to flip before the refills: both lists pick their icons by it, and UpdateWebBar
    // picks the buttons.
    m_liveMode = !m_liveMode;
    ReloadBookmarks();
    FillHistoryList();
    UpdateWebBar();
}

void CPartWebDeck::ToggleHistoryBookmarks()
{
    wxWindow* toggle = FindWindow(ID_WEB_TOGGLE_LISTS);
    // The flag still holds the old state here and is flipped at the end. The tooltip names the
    // list that the next press will bring up.
    if (m_bookmarksShown) {
        m_history->Show();
        m_bookmarks->Hide();
        if (toggle)
            toggle->SetToolTip(Text(60068, "Show bookmarks"));
        m_heading->SetLabel(Text(kHistoryHeadingId, "History"));
    } else {
        m_history->Hide();
        m_bookmarks->Show();
        if (toggle)
            toggle->SetToolTip(Text(60067, "Show history"));
        m_heading->SetLabel(Text(kBookmarksHeadingId, "Bookmarks"));
    }
    m_bookmarksShown = !m_bookmarksShown;
    Layout();
}

void CPartWebDeck::ClearRecentUrls(bool confirm)
{
    if (confirm && Ask(Text(kClearQuestionId, "Are you sure you want to clear history?"), MB_YESNO | MB_ICONQUESTION) !=
                       IDYES)
        return;
    // Deleting entry 1 repeatedly keeps entry 0: with 4 entries, three deletions leave the first.
    while (m_urlCombo->GetCount() > 1)
        m_urlCombo->Delete(1);
    m_history->DeleteAllItems();
    const WebDeckServices& services = GetWebDeckServices();
    if (CMRUArray* history = services.history ? services.history() : nullptr)
        history->ClearRecent();
}

// Writes the same key that GoHome reads. An empty address is stored as the blank page.
void CPartWebDeck::SaveHomePage()
{
    if (IProfileValues* profile = Profile())
        profile->WriteProfileString(kWebHomeSection, "URL", AddressOrBlank(m_address));
}

void CPartWebDeck::OpenHtmlFile()
{
    const WebDeckServices& services = GetWebDeckServices();
    wxString path;
    if (services.chooseHtmlFile) {
        path = services.chooseHtmlFile(this);
    } else {
        // The upper-case patterns let names such as PAGE.HTML through where the file filter tells
        // cases apart.
        const wxString filter = Text(51930, "HTML Documents") + " (*.html;*.htm;*.mht)|*.html;*.htm;*.mht;*.HTML;*.HTM";
        wxFileDialog dialog(this, wxString(), wxString(), wxString(), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            path = dialog.GetPath();
    }
    // A cancelled dialog leaves the path empty and the deck as it was. A chosen path stays
    // readable in the address box, and SetCueAddress turns it into a file address.
    if (path.empty())
        return;
    m_address = path;
    AddUrlToCombo(m_address);
    GoToUrl();
}

// The two mode entries act as a pair, with the present mode ticked. Some ids pass through
// MapCommandId, so the choice is mapped back before RunMenuCommand sees it.
void CPartWebDeck::ShowWebMenu()
{
    wxMenu menu;
    menu.AppendCheckItem(ID_WEB_PREVIEW_MODE, Text(66563, "Preview Mode"));
    menu.AppendCheckItem(ID_WEB_LIVE_MODE, Text(66564, "Live Mode"));
    menu.Check(m_liveMode ? ID_WEB_LIVE_MODE : ID_WEB_PREVIEW_MODE, true);
    menu.AppendSeparator();
    menu.Append(MapCommandId(ID_WEB_BOOKMARK_PAGE), Text(66565, "Bookmark Page"));
    menu.Enable(MapCommandId(ID_WEB_BOOKMARK_PAGE), IsCommandEnabled(ID_WEB_BOOKMARK_PAGE));
    menu.Append(ID_WEB_SET_HOME, Text(66566, "Set as Home Page"));
    menu.Append(ID_WEB_MENU_CLEAR, Text(66567, "Clear History"));
    menu.AppendSeparator();
    menu.Append(ID_WEB_OPEN_FILE, Text(66568, "Open File..."));
    menu.AppendSeparator();
    menu.Append(MapCommandId(ID_WEB_HELP), Text(42735, "Help"));
    menu.AppendSeparator();
    menu.Append(MapCommandId(ID_WEB_CLOSE), Text(63653, "Close"));
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    if (chosen != wxID_NONE)
        RunMenuCommand(UnmapCommandId(chosen));
}

// The common dispatcher for bar buttons and the File menu. The preview and live forms of a button
// share a case, and an unknown command does nothing.
void CPartWebDeck::RunMenuCommand(int command)
{
    const WebDeckServices& services = GetWebDeckServices();
    switch (command) {
    case ID_WEB_URL: OnUrlCommand(); break;
    case ID_WEB_GO: GoToUrl(); break;
    case ID_WEB_FILE_MENU: ShowWebMenu(); break;
    case ID_WEB_BACK: case ID_WEB_PREV_PAGE: HistoryBack(); break;
    case ID_WEB_FORWARD: case ID_WEB_NEXT_PAGE: HistoryForward(); break;
    case ID_WEB_REFRESH: case ID_WEB_PLAY:
        if (CWebView* browser = services.outputBrowser ? services.outputBrowser() : nullptr)
            browser->Reload();
        break;
    case ID_WEB_STOP: case ID_WEB_PAUSE:
        if (CWebView* browser = services.outputBrowser ? services.outputBrowser() : nullptr)
            browser->Stop();
        break;
    case ID_WEB_HOME: GoHome(); break;
    case ID_WEB_TOGGLE_LISTS: ToggleHistoryBookmarks(); break;
    case ID_WEB_CLEAR_HISTORY: case ID_WEB_MENU_CLEAR: ClearRecentUrls(true); break;
    case ID_WEB_REMOVE_BOOKMARK: RemoveBookmark(); break;
    // ToggleLiveMode flips the mode, so choosing the mode already in use must not reach it.
    case ID_WEB_PREVIEW_MODE: if (m_liveMode) ToggleLiveMode(); break;
    case ID_WEB_LIVE_MODE: if (!m_liveMode) ToggleLiveMode(); break;
    case ID_WEB_SET_HOME: SaveHomePage(); break;
    case ID_WEB_OPEN_FILE: OpenHtmlFile(); break;
    case ID_WEB_BOOKMARK_PAGE: AddBookmark(); break;
    case ID_WEB_HELP: if (services.help) services.help(kWebHelpContext); break;
    case ID_WEB_CLOSE: if (services.closePane) services.closePane(m_paneId); break;
    default: break;
    }
}

// Answers for the buttons and menu entries alike. Commands without a rule here are enabled, so a
// new command that depends on state needs its own case.
bool CPartWebDeck::IsCommandEnabled(int command) const
{
    switch (command) {
    case ID_WEB_BACK: case ID_WEB_PREV_PAGE: return CanHistoryBack(m_position, HistoryCount());
    case ID_WEB_FORWARD: case ID_WEB_NEXT_PAGE: return CanHistoryForward(m_position);
    case ID_WEB_REMOVE_BOOKMARK: return m_bookmarks->GetFirstSelected() >= 0;
    case ID_WEB_BOOKMARK_PAGE: return IsBookmarkPageEnabled(m_bookmarkItems, m_address);
    default: return true;
    }
}

// ---------------------------------------------------------------- drag and drop

std::unique_ptr<CMainItem> CPartWebDeck::MakeDragCue(const wxString& address) const
{
    // Builds the cue for a dragged list row, where WebDragContentFor picks content and source kind
    // from the address. An empty address gives no cue and hence no drag.
    if (address.empty())
        return nullptr;
    auto cue = std::make_unique<CMediaItem>(CueTypeWeb);
    const WebDragContent content = WebDragContentFor(address);
    cue->SetContent(content.content, content.kind);
    return cue;
}

// Uses the text in the box at this moment, which may be typed but not yet played. The caller owns
// the cue; null means the box is empty.
std::unique_ptr<CMainItem> CPartWebDeck::GetDragItem() const
{
    const wxString address = m_urlCombo->GetValue();
    if (address.empty())
        return nullptr;
    auto cue = std::make_unique<CMediaItem>(CueTypeWeb);
    cue->SetContent(address, kSourceWeb);
    return cue;
}

void CPartWebDeck::StartListDrag(const wxString& address)
{
    std::unique_ptr<CMainItem> cue = MakeDragCue(address);
    if (!cue)
        return;
    CMainItemArray one;
    one.Add(cue.get());
    std::unique_ptr<wxDataObject> data(CreateScriptDataObject(one));
    // The array lets go of the cue and the cue is deleted before the drag starts, so the data
    // object has to carry its contents by itself.
    one.RemoveAll();
    cue.reset();
    const WebDeckServices& services = GetWebDeckServices();
    // An installed runDrag service takes the place of the toolkit's drag loop.
    if (services.runDrag) {
        services.runDrag(*data);
        return;
    }
    wxDropSource source(*data, this);
    RunDragLoop(source, wxDrag_CopyOnly);
}

wxDragResult CPartWebDeck::DragEffect() const
{
    // The program's own drags name their cues while they run: anything but one web cue is
    // refused here. Another program's data arrives only with the drop, so its drag is
    // answered copy and a drop that holds no web cue is refused then.
    const CueListDropServices& drop = CueDropServices();
    const CMainItemArray* own = drop.ownDragCues ? drop.ownDragCues() : nullptr;
    if (!own)
        return wxDragCopy;
    // One web cue gives copy; two web cues, or one cue of another type, give none.
    const auto* cue = own->GetSize() == 1 ? dynamic_cast<const CMainItem*>(own->GetAt(0)) : nullptr;
    return cue && cue->GetCueType() == CueTypeWeb ? wxDragCopy : wxDragNone;
}

wxDragResult CPartWebDeck::DropData(wxDataObjectComposite& data, const wxPoint& point)
{
    // A right-button drag of ours ends with the drop menu; the deck takes copies only, so
    // Move is never offered.
    const CueListDropServices& drop = CueDropServices();
    // The menu appears for our own right-button drags when both services are set. Choosing
    // anything but the copy entry, or dismissing it, ends the drop with no change.
    if (drop.isOwnRightButtonDrag && drop.isOwnRightButtonDrag() && drop.trackDropMenu &&
        drop.trackDropMenu(this, CueDropCopy, CueDropCopy, point.x, point.y) != ID_DECK_DROP_COPY_HERE)
        return wxDragNone;
    if (data.GetReceivedFormat() == GetScriptClipboardFormat()) {
        // The dropped cues stay in this object while the vector below borrows them, so it must
        // live until DropCues returns. An item that is no CMainItem becomes null in the vector,
        // which DropCues refuses.
        DroppedCues dropped;
        ReadDroppedCues(&data, dropped.cues);
        std::vector<CMainItem*> cues;
        for (CItem* item : dropped.cues)
            cues.push_back(dynamic_cast<CMainItem*>(item));
        return DropCues(cues) ? wxDragCopy : wxDragNone;
    }
    // What did not arrive as a cue must have arrived as file names; other formats are refused.
    auto* files = dynamic_cast<wxFileDataObject*>(data.GetObject(wxDF_FILENAME));
    if (data.GetReceivedFormat().GetType() != wxDF_FILENAME || !files)
        return wxDragNone;
    const std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
    return DropFiles(paths) ? wxDragCopy : wxDragNone;
}

// Takes exactly one web cue with a non-empty foreground path and plays that path as an address.
// The cue is read and not kept, so the caller still owns it. False means that nothing changed.
bool CPartWebDeck::DropCues(const std::vector<CMainItem*>& cues)
{
    if (cues.size() != 1 || !cues.front() || cues.front()->GetCueType() != CueTypeWeb)
        return false;
    auto* media = dynamic_cast<CMediaItem*>(cues.front());
    if (!media || media->Foreground.Path.empty())
        return false;
    m_address = media->Foreground.Path;
    AddUrlToCombo(m_address);
    GoToUrl();
    return true;
}

bool CPartWebDeck::DropFiles(const std::vector<wxString>& paths)
{
    if (paths.size() != 1 || !CanAcceptDroppedFiles(paths, 4))
        return false;
    CMainItemArray cues;
    ItemsFromDroppedFiles(paths, cues);
    auto* first = cues.IsEmpty() ? nullptr : dynamic_cast<CMainItem*>(cues.GetAt(0));
    // The result is worked out before DeleteAll, because DropCues reads the cue that DeleteAll
    // frees.
    const bool taken = first && first->GetCueType() == CueTypeWeb && DropCues({first});
    cues.DeleteAll();
    return taken;
}

// ---------------------------------------------------------------- pane

CPaneWebDeck::CPaneWebDeck(wxWindow* parent, int paneId)
    : wxPanel(parent, paneId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN), m_paneId(paneId)
{
    // A newer pane takes over as the current one, even while an older pane still exists.
    g_pane = this;
    m_deck = new CPartWebDeck(this, paneId);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_deck, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    BindPaneDeckMenu(this, [this](const wxPoint& screen) { ShowDeckMenu(screen); });
}

// Passes on the help and close services as they are set at this moment. The member hides the free
// function of the same name, so the call needs the leading colons.
void CPaneWebDeck::ShowDeckMenu(const wxPoint& screen)
{
    // The deck has no advanced bar to show from here.
    DeckMenuTarget target;
    target.paneId = m_paneId;
    target.help = GetWebDeckServices().help;
    target.closePane = GetWebDeckServices().closePane;
    ::ShowDeckMenu(this, kWebDeckMenu, m_menu, screen, target);
}

CPaneWebDeck::~CPaneWebDeck()
{
    // Clears the pointer only if it still names this pane: when pane B was made before pane A is
    // destroyed, B remains the current one.
    if (g_pane == this)
        g_pane = nullptr;
}

// Null before the first pane is made and after the current one is destroyed, so callers must test
// it.
CPaneWebDeck* CPaneWebDeck::Current()
{
    return g_pane;
}
