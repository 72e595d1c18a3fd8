/*
 * Shows a Synchora song beside a song picked from the library, and lets the user link the two,
 * make a new library song through a wizard, skip, ignore or cancel. The button's id is the modal
 * result, and GetItem gives the song the dialog ended with. The select engine previews m_item
 * without owning it, so it is detached with SetItem(nullptr) before that song is replaced or
 * rewritten and attached again afterwards. Whether m_textView exists is the state that decides
 * between the stanza text and the slide preview, and it is kept in the profile between runs.
 */
#include "online/gui/UnlinkedSynchoraSongDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/PropertySheet.h"
#include "firing/SelectEngineRules.h"
#include "library/SongLoadSave.h"
#include "dialogs/library/SongWizard.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "online/Synchora.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SynchoraAddLyric.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

enum : unsigned {
    // "The Synchora song has been added to the\nCantivo song library, and is now linked to it."
    IDS_SYNCHORA_SONG_ADDED = 201,
    // "New Song from Synchora"
    IDS_NEW_SONG_FROM_SYNCHORA = 202,
    // "Unlinked Synchora Song: %s (%s)"
    IDS_UNLINKED_CAPTION = 34917,
};

namespace {

constexpr const char* kProfileSection = "Synchora";
constexpr const char* kContentStateKey = "ContentState";
constexpr unsigned kPlayOrderTemplate = 22997;

// The Synchora lyrics page as a page of the wizard: it takes its text when first shown
// and lets the wizard go on only with a stanza.
class CSynchoraAddLyricWizardPage : public CSynchoraAddLyric, public IWizardPage {
public:
    using CSynchoraAddLyric::CSynchoraAddLyric;
    bool OnSetActive() override
    {
        // The page is filled once only: going back and forward in the wizard would otherwise start
        // it afresh over what the user has done. The lyrics text must therefore be set before the
        // sheet runs.
        if (!m_started) {
            m_started = true;
            InitPage();
        }
        return true;
    }
    // Turns the page's yes or no into the sheet's codes: 0 goes on to the next page, -1 stays on
    // this one.
    int OnWizardNext() override { return CSynchoraAddLyric::OnWizardNext() ? 0 : -1; }

private:
    bool m_started = false;
};

// Gives a lyric song in every case, made as the item factory makes it where possible. If the
// factory returns nothing or another type, a plain CLyricItem takes its place and the factory's
// item is freed. The factory's pointer is released only after the cast succeeded, so the song has
// one owner at the end.
std::unique_ptr<CLyricItem> EmptyLyricSong()
{
    std::unique_ptr<CMainItem> item = CreateItemByCueType(CueTypeLyric, true);
    std::unique_ptr<CLyricItem> song(dynamic_cast<CLyricItem*>(item.get()));
    if (song)
        item.release();
    else
        song = std::make_unique<CLyricItem>();
    return song;
}

wxTextCtrl* ReadOnlyField(wxWindow* parent, int id, const wxSize& size, long style = 0)
{
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, size, style | wxTE_READONLY);
}

} // namespace

// The offered song must not be null, since it is copied at once. The record may be null, and the
// service fields then stay blank. Both are kept as plain pointers and read again when the wizard
// starts, so they must outlive the dialog.
CUnlinkedSynchoraSongDlg::CUnlinkedSynchoraSongDlg(const CSynchoraSong* record, CLyricItem* offered,
                                                   wxWindow* parent)
    : CBaseDialog(IDD, parent, "Unlinked Synchora Song"), CSelectEngine(false, false, nullptr), m_record(record),
      m_offered(offered), m_item(std::make_unique<CLyricItem>(*offered))
{
    // The template goes to the caller's own song as well as to the copy, because the wizard later
    // clones the offered song and not m_item.
    ApplyDefaultTemplate(m_offered);
    ApplyDefaultTemplate(m_item.get());
    SetItem(m_item.get());

    const int gap = FromDIP(6);
    const wxSize field = FromDIP(wxSize(220, -1));
    const long multiLine = wxTE_MULTILINE | wxTE_RICH2 | wxVSCROLL;

    // The service's song.
    auto* service = new wxStaticBoxSizer(wxVERTICAL, this, "Synchora Song");
    wxWindow* serviceBox = service->GetStaticBox();
    service->Add(ReadOnlyField(serviceBox, IDC_SERVICE_TITLE, field), wxSizerFlags().Expand().Border(wxALL, 2));
    service->Add(ReadOnlyField(serviceBox, IDC_SERVICE_ID, field), wxSizerFlags().Expand().Border(wxALL, 2));
    service->Add(ReadOnlyField(serviceBox, IDC_SERVICE_LYRICS, FromDIP(wxSize(220, 220)), multiLine),
                 wxSizerFlags(1).Expand().Border(wxALL, 2));
    service->Add(ReadOnlyField(serviceBox, IDC_SERVICE_DETAILS, FromDIP(wxSize(220, 80)), multiLine),
                 wxSizerFlags().Expand().Border(wxALL, 2));

    // The picked library song with the preview of its slides or stanzas.
    auto* library = new wxStaticBoxSizer(wxVERTICAL, this, "Link to Cantvo Song");
    wxWindow* libraryBox = library->GetStaticBox();
    library->Add(ReadOnlyField(libraryBox, IDC_LIBRARY_TITLE, field), wxSizerFlags().Expand().Border(wxALL, 2));
    library->Add(ReadOnlyField(libraryBox, IDC_LIBRARY_ID, field), wxSizerFlags().Expand().Border(wxALL, 2));
    // The engine places its preview window over this frame; the text view takes its place.
    m_previewFrame = new wxStaticText(this, kSelPreviewFrame, wxString(), wxDefaultPosition, FromDIP(wxSize(256, 144)));
    library->Add(m_previewFrame, wxSizerFlags().Border(wxALL, 2));
    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> pageButtons[] = {
        {kSelFirstPage, "|<"}, {kSelPreviousPage, "<"}, {kSelNextPage, ">"}, {kSelLastPage, ">|"}};
    for (const auto& [id, label] : pageButtons)
        pages->Add(new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    pages->Add(new wxChoice(this, kSelPageList, wxDefaultPosition, FromDIP(wxSize(90, -1))),
               wxSizerFlags(1).Border(wxLEFT, 2));
    m_textViewButton = new wxToggleButton(this, IDC_TEXT_VIEW_BUTTON, "C", wxDefaultPosition, wxDefaultSize,
                                          wxBU_EXACTFIT);
    m_previewButton = new wxToggleButton(this, IDC_PREVIEW_BUTTON, "P", wxDefaultPosition, wxDefaultSize,
                                         wxBU_EXACTFIT);
    pages->Add(m_textViewButton, wxSizerFlags().Border(wxLEFT, 2));
    pages->Add(m_previewButton);
    library->Add(pages, wxSizerFlags().Expand().Border(wxALL, 2));
    library->Add(ReadOnlyField(libraryBox, IDC_LIBRARY_DETAILS, FromDIP(wxSize(220, 60)), multiLine),
                 wxSizerFlags().Expand().Border(wxALL, 2));
    m_stanzaList = new wxListBox(this, IDC_STANZAS, wxDefaultPosition, FromDIP(wxSize(220, 80)));
    library->Add(m_stanzaList, wxSizerFlags(1).Expand().Border(wxALL, 2));

    // The library's songs.
    auto* songs = new wxStaticBoxSizer(wxVERTICAL, this, "Song Library");
    // The finder reports its selection through EVT_FINDER_NOTIFY, which is bound below.
    m_finder = new CPageSongFinder(-1, FinderCompact, this, IDC_FINDER_PLACE);
    m_finder->SetMinSize(FromDIP(wxSize(320, 380)));
    songs->Add(m_finder, wxSizerFlags(1).Expand().Border(wxALL, 2));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(service, wxSizerFlags().Expand());
    top->Add(library, wxSizerFlags().Expand().Border(wxLEFT, gap));
    top->Add(songs, wxSizerFlags(1).Expand().Border(wxLEFT, gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_link = new wxButton(this, IDC_LINK, "Link");
    buttons->Add(m_link);
    const std::pair<int, const char*> closing[] = {
        {IDC_NEW, "New..."}, {IDC_SKIP, "Skip"}, {IDC_IGNORE, "Ignore"}, {IDC_CANCEL, "Cancel"}};
    for (const auto& [id, label] : closing)
        buttons->Add(new wxButton(this, id, label), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    // The layout has to be settled here: the text view made further down copies the preview
    // frame's position and size when it is created.
    SetSizerAndFit(sizer);
    Layout();
    // There is nothing to link until a library song is picked. The two view buttons also wait for
    // a pick, and for one that has stanzas.
    m_link->Disable();
    m_textViewButton->Disable();
    m_previewButton->Disable();
    // The Cancel button has an id of its own, so Escape must be pointed at it.
    SetEscapeId(IDC_CANCEL);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDC_LINK); }, IDC_LINK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewSong(); }, IDC_NEW);
    // Skip and Ignore share one handler body. The id is captured by value, because the loop
    // variable is gone when the button is pressed.
    for (const int id : {IDC_SKIP, IDC_IGNORE})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
            TransferDataFromWindow();
            EndModal(id);
        }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDC_CANCEL); }, IDC_CANCEL);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { ShowTextView(); }, IDC_TEXT_VIEW_BUTTON);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { ShowSlidePreview(); }, IDC_PREVIEW_BUTTON);
    m_stanzaList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnStanzaClicked(); });
    // Other finder notifications are ignored here; only a changed focus can mean another song.
    Bind(EVT_FINDER_NOTIFY, [this](wxCommandEvent& e) {
        if (e.GetInt() == FinderFocusChanged)
            OnLibrarySongPicked();
    });
    // A page picked in the engine's list or by its buttons brings the slide preview back.
    Bind(EVT_SELECT_PAGE_ROW, [this](wxCommandEvent& e) {
        e.Skip();
        if (m_textView)
            ShowSlidePreview();
    });

    // The caption names the service's song.
    SetTitle(wxString::Format(LoadResString(IDS_UNLINKED_CAPTION), m_offered->SynchoraSongTitle,
                              m_offered->SynchoraSongGUID));
    // The engine is attached after the page buttons, the page list and the preview frame exist,
    // and before the preview window is hidden or shown below.
    AttachToDialog(this);
    IProfileValues* profile = GetControlsProfile();
    // The text view is the default: it is chosen without a profile, when no state was saved (the
    // fallback is 1), and for any saved value but 0. Only a stored 0 starts with the slides.
    if (!profile || profile->GetProfileInt(kProfileSection, kContentStateKey, 1) != 0) {
        m_textViewButton->SetValue(true);
        HidePreview();
        ShowTextView();
    } else {
        m_previewButton->SetValue(true);
        if (wxWindow* preview = GetPreviewWnd())
            preview->Show();
    }

    if (m_record) {
        const wxString title = m_record->GetValueAt(CSynchoraSong::SongTitle);
        if (!title.empty())
            Field(IDC_SERVICE_TITLE)->ChangeValue(title);
        long id = 0;
        // ToLong can store a partly read number and still fail, as with "12a", which leaves 12.
        // The reset makes such an id show as 0.
        if (!m_record->GetValueAt(CSynchoraSong::SongID).ToLong(&id))
            id = 0;
        Field(IDC_SERVICE_ID)->ChangeValue(wxString::Format("%ld", id));
        const wxString lyrics = m_record->GetValueAt(CSynchoraSong::Lyrics);
        if (!lyrics.empty())
            Field(IDC_SERVICE_LYRICS)->ChangeValue(lyrics);
        // The four values keep their order and separators even when some are empty, so a missing
        // author still leaves its own line.
        Field(IDC_SERVICE_DETAILS)
            ->ChangeValue(m_record->GetValueAt(CSynchoraSong::Author) + "; \n" +
                          m_record->GetValueAt(CSynchoraSong::Copyright) + "; \n" +
                          m_record->GetValueAt(CSynchoraSong::CCLINumber) + "; \n" +
                          m_record->GetValueAt(CSynchoraSong::Notes));
    }
}

CUnlinkedSynchoraSongDlg::~CUnlinkedSynchoraSongDlg()
{
    // The state is taken from the view that is open at the end, however the dialog was closed: 1
    // for the stanza text, 0 for the slides.
    if (IProfileValues* profile = GetControlsProfile())
        profile->WriteProfileInt(kProfileSection, kContentStateKey, m_textView ? 1 : 0);
    // The preview lets go of the song before the song goes.
    ForgetHeldItem();
    ReleasePreview();
}

// The dialog keeps ownership. The pointer is good until another library song is picked or the
// dialog is destroyed. Before the first pick it is the copy of the offered song.
CMainItem* CUnlinkedSynchoraSongDlg::GetItem()
{
    return m_item.get();
}

wxTextCtrl* CUnlinkedSynchoraSongDlg::Field(int id) const
{
    // The search goes down through nested windows, so it also finds the fields whose parent is a
    // group box. An unknown id gives null, and the callers use the result unchecked.
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

// Loads the song selected in the finder, makes it the previewed song and refreshes everything that
// describes it. With no entry selected, the earlier song and its fields stay as they are.
void CUnlinkedSynchoraSongDlg::OnLibrarySongPicked()
{
    CSongListEntry* entry = m_finder->GetList()->GetFirstSelectedEntry();
    if (!entry)
        return;
    // The engine must let go first, because the assignment to m_item below deletes the song it
    // holds.
    SetItem(nullptr);
    auto song = std::make_unique<CLyricItem>();
    if (!LoadFinderSong(*song, entry->Record)) {
        ReportUnexpectedFormat(*song);
        // An empty song replaces the one that could not be loaded, so m_item is never null for the
        // code that follows.
        song = EmptyLyricSong();
    }
    m_item = std::move(song);
    m_chosenRecord = entry->Record;
    SetItem(m_item.get());
    if (m_textView)
        HidePreview();
    Reload();

    Field(IDC_LIBRARY_TITLE)->ChangeValue(m_item->SongTitle);
    Field(IDC_LIBRARY_ID)->ChangeValue(m_item->SongID);
    m_stanzaList->Clear();
    // The rows follow the order of Content, so a row number is also the stanza's index.
    // ShowSelectedStanza relies on this.
    for (const CVerse10WithText& stanza : m_item->Content)
        m_stanzaList->Append(stanza.GetName());
    // Selecting a row in code sends no list event, so the view is refreshed explicitly at the end
    // of this method.
    if (!m_stanzaList->IsEmpty())
        m_stanzaList->SetSelection(0);
    m_textViewButton->Enable(!m_stanzaList->IsEmpty());
    m_previewButton->Enable(!m_stanzaList->IsEmpty());
    Field(IDC_LIBRARY_DETAILS)
        ->ChangeValue(m_item->Title + "; \n" + m_item->Author + "; \n" + m_item->Copyright);
    m_link->Enable();

    if (m_textView) {
        ShowSelectedStanza();
    } else if (wxWindow* preview = GetPreviewWnd()) {
        // Without the text view, the slides of the new song start again at page 0.
        preview->Show();
        RefreshPreview(0);
    }
}

void CUnlinkedSynchoraSongDlg::ShowSelectedStanza()
{
    if (!m_textView)
        return;
    // Row 1 shows Content[1], for example; an empty list gives wxNOT_FOUND and clears the view.
    const int row = m_stanzaList->GetSelection();
    // A song without stanzas leaves nothing of an earlier song in the view.
    if (row == wxNOT_FOUND || size_t(row) >= m_item->Content.size())
        m_textView->ChangeValue(wxString());
    else
        m_textView->ChangeValue(m_item->Content[size_t(row)].Text);
}

// Puts the stanza text where the slide preview was. The view is created on demand and filled from
// the selected stanza, and its existence tells the other methods which mode is on.
void CUnlinkedSynchoraSongDlg::ShowTextView()
{
    // The two toggles work as a pair. Clicking the pressed one releases it, so both states are set
    // again on every call.
    m_textViewButton->SetValue(true);
    m_previewButton->SetValue(false);
    // A view that is already open is kept; going on would put a second control on top of it and
    // lose track of the first.
    if (m_textView) {
        m_textView->Refresh();
        return;
    }
    m_textView = new wxTextCtrl(this, IDC_TEXT_VIEW, wxString(), m_previewFrame->GetPosition(),
                                m_previewFrame->GetSize(),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_NOHIDESEL | wxVSCROLL);
    m_textView->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The preview window lies over the same frame, so it has to give way to the text.
    HidePreview();
    ShowSelectedStanza();
}

void CUnlinkedSynchoraSongDlg::OnStanzaClicked()
{
    if (m_textView)
        ShowSelectedStanza();
    else
        ShowTextView();
}

void CUnlinkedSynchoraSongDlg::ShowSlidePreview()
{
    m_textViewButton->SetValue(false);
    m_previewButton->SetValue(true);
    if (m_textView) {
        // The pointer is cleared along with the window, since a null m_textView is what marks the
        // slide mode for the stanza clicks, the next pick and the saved state.
        m_textView->Destroy();
        m_textView = nullptr;
    }
    if (wxWindow* preview = GetPreviewWnd())
        preview->Show();
    // The engine's preview check with no check box marks the preview on; the program's
    // shared preview setting stays as it was.
    const bool programPreview = GetProgramPreviewSetting();
    OnPreviewCheck();
    SetProgramPreviewSetting(programPreview);
}

// Runs the new song wizard on a clone of the offered song. Until the user finishes, neither the
// offered song nor the previewed one is touched, so leaving the wizard returns to the dialog as it
// was.
void CUnlinkedSynchoraSongDlg::OnNewSong()
{
    SongWizardPass pass;
    std::unique_ptr<CMainItem> clone = CloneItem(*m_offered);
    // If the clone is not a lyric song, the cast gives null and the first pointer still frees it.
    pass.song.reset(dynamic_cast<CLyricItem*>(clone.get()));
    if (!pass.song)
        return;
    // For a moment two owners hold the same song. This release must come before any other way out
    // of the method, or the song would be deleted twice.
    clone.release();
    CLyricItem* song = pass.song.get();
    pass.sheet = new CWizardSheet(this, LoadResString(IDS_NEW_SONG_FROM_SYNCHORA));
    wxBookCtrlBase* book = pass.sheet->GetBookCtrl();
    // The pages work directly on this one song, each on its own part, so it has to stay alive
    // while the sheet runs.
    pass.templatePage = new CSongWizardTemplate(song, book);
    book->AddPage(pass.templatePage, "Choose a Template");
    pass.titlePage = new CSongWizardTitleTheSong(song, book, true);
    book->AddPage(pass.titlePage, "Title the Song");
    pass.authorPage = new CSongWizardAddAuthor(song, book);
    book->AddPage(pass.authorPage, "Add Author and Copyright");
    auto* lyrics = new CSynchoraAddLyricWizardPage(book, &song->Content);
    // Without a record the page starts with an empty text.
    lyrics->SetLyricsText(m_record ? m_record->GetValueAt(CSynchoraSong::Lyrics) : wxString());
    book->AddPage(lyrics, "Add Lyrics");
    pass.playOrderPage = new CSongWizardSetPlayOrder(song, kPlayOrderTemplate, book);
    book->AddPage(pass.playOrderPage, "Set the Play Order");

    // The song wizard's confirmation, which offers to start another song, does not follow
    // this sheet: the message below says the song was added, and the dialog closes.
    SongWizardRunners& runners = GetSongWizardRunners();
    // A registered runner takes the place of the modal loop. Its result is read the same way, so
    // it must return ID_WIZFINISH for a finished song.
    const int result = runners.runSheet ? runners.runSheet(*pass.sheet, pass) : pass.sheet->DoModal();
    pass.sheet->Destroy();
    pass.sheet = nullptr;
    // Any other result drops the clone and leaves the dialog open for another choice.
    if (result != ID_WIZFINISH)
        return;
    // The preview's song becomes the new library song.
    SetItem(nullptr);
    // The new song is copied into the existing m_item object, so pointers from GetItem stay valid
    // here. The engine is detached during the copy and then given the changed song anew.
    CloneByArchive(*song, *m_item);
    SetItem(m_item.get());
    pass.song.reset();
    ShowWindowMessageBox(this, LoadResString(IDS_SYNCHORA_SONG_ADDED), LoadResString(IDS_NEW_SONG_FROM_SYNCHORA),
                         MB_OK | MB_ICONINFORMATION);
    // The caller receives the same result as from the Skip button, so the code alone does not tell
    // the two apart. IDC_LINK is kept for linking to a picked library song.
    EndModal(IDC_SKIP);
}
