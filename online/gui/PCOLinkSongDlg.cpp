/*
 * Lets the user tie a Planning Center Online song to a library record, by linking the song
 * selected in the embedded finder, adding a new one, or skipping. The caller sets the public song
 * fields before DoModal and afterwards reads the return code and linkedRecord. The selected song
 * is edited in m_song, a copy in memory, and m_modified tells whether it differs from the library.
 * Text typed in the stanza editor reaches m_song only through StorePendingEdit, so handlers call
 * that before they switch, change or save the song. Two smaller dialogs edit the song data and the
 * play order.
 */
#include "online/gui/PCOLinkSongDlg.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/DialogHelpers.h"
#include "controls/gui/IconButton.h"
#include "library/LyricArchive.h"
#include "library/LyricStanzaEditing.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "dialogs/library/SongWizard.h"
#include "controls/gui/CommandPictures.h"
#include "library/SongDialogRules.h"
#include "model/LyricItem.h"
#include "online/PCOLinkSong.h"
#include "online/PlanningCenter.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

enum : unsigned { IDS_DELETE_STANZA = 51829 };

namespace {

// The picture of the song data's copyright button (the play order's buttons carry their
// own).
enum : int { kCopyrightIcon = 995 };

// The icon of a picture button (drawn at 32 pixels, shown at the buttons' icon size).
wxBitmap ButtonIcon(int icon)
{
    const wxBitmapBundle picture = GetCommandPicture(icon, 32);
    return picture.IsOk() ? picture.GetBitmap(wxSize(32, 32)) : wxBitmap();
}

} // namespace

namespace {

// The button ids double as the dialog's results, so DoModal's caller can tell a link from a skip.
constexpr int kLinked = IDC_PCO_LINK;
constexpr int kSkipped = IDC_PCO_SKIP;

// Title and blank slides are treated as pages without editable text: ShowStanza puts their name in
// the editor and locks it.
bool IsPageStanza(const CVerse10WithText& stanza)
{
    return stanza.SlideType == SlideTitle || stanza.SlideType == SlideBlank;
}

} // namespace

// One hooks object for the whole program, created on first use. OnAddAsNew reads it at each click,
// so a hook may be set after a dialog was made.
PCOLinkSongHooks& GetPCOLinkSongHooks()
{
    static PCOLinkSongHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- Link Song

CPCOLinkSongDlg::CPCOLinkSongDlg(wxWindow* parent)
    : CBaseDialog(IDD_PCO_LINK_SONG, parent, "Link Song"), m_song(std::make_unique<CLyricItem>())
{
    const int gap = FromDIP(6);

    auto* pcoBox = new wxStaticBoxSizer(wxVERTICAL, this, "Planning Center Online Song");
    m_pcoTitle = new wxStaticText(this, IDC_PCO_TITLE, wxString());
    m_pcoId = new wxStaticText(this, IDC_PCO_SONG_ID, wxString());
    m_lyricsView = new wxTextCtrl(this, IDC_PCO_LYRICS, wxString(), wxDefaultPosition, FromDIP(wxSize(260, 150)),
                                  wxTE_MULTILINE | wxTE_RICH2 | wxTE_READONLY);
    pcoBox->Add(m_pcoTitle, wxSizerFlags().Border(wxALL, 2));
    pcoBox->Add(m_pcoId, wxSizerFlags().Border(wxALL, 2));
    pcoBox->Add(m_lyricsView, wxSizerFlags(1).Expand().Border(wxALL, 2));

    auto* songBox = new wxStaticBoxSizer(wxVERTICAL, this, "Cantivo Song");
    m_libraryTitle = new wxStaticText(this, IDC_PCO_LIBRARY_TITLE, wxString());
    m_libraryId = new wxStaticText(this, IDC_PCO_LIBRARY_ID, wxString());
    m_stanzaList = new wxListBox(this, IDC_PCO_STANZAS, wxDefaultPosition, FromDIP(wxSize(100, 150)));
    m_stanzaEditor = new wxTextCtrl(this, IDC_PCO_STANZA_TEXT, wxString(), wxDefaultPosition,
                                    FromDIP(wxSize(160, 150)), wxTE_MULTILINE | wxTE_RICH2);
    auto* stanzaRow = new wxBoxSizer(wxHORIZONTAL);
    stanzaRow->Add(m_stanzaList, wxSizerFlags().Expand());
    stanzaRow->Add(m_stanzaEditor, wxSizerFlags(1).Expand().Border(wxLEFT, gap));
    auto* songButtons = new wxBoxSizer(wxHORIZONTAL);
    songButtons->Add(new wxButton(this, IDC_PCO_SONG_DATA, "Song Data"));
    songButtons->Add(new wxButton(this, IDC_PCO_STANZA, "Stanza"), wxSizerFlags().Border(wxLEFT, gap));
    songButtons->Add(new wxButton(this, IDC_PCO_PLAY_ORDER, "Play Order"), wxSizerFlags().Border(wxLEFT, gap));
    songBox->Add(m_libraryTitle, wxSizerFlags().Border(wxALL, 2));
    songBox->Add(m_libraryId, wxSizerFlags().Border(wxALL, 2));
    songBox->Add(stanzaRow, wxSizerFlags(1).Expand().Border(wxALL, 2));
    songBox->Add(songButtons, wxSizerFlags().Border(wxALL, 2));

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(pcoBox, wxSizerFlags(1).Expand());
    left->Add(songBox, wxSizerFlags(1).Expand().Border(wxTOP, gap));

    // The finder in its compact form fills the library box (the design's placeholder).
    auto* libraryBox = new wxStaticBoxSizer(wxVERTICAL, this, "Song Library");
    m_finder = new CPageSongFinder(-1, FinderCompact, this, IDC_PCO_FINDER_PLACE);
    m_finder->SetMinSize(FromDIP(wxSize(340, 360)));
    m_finder->LinkSearch = 1;
    libraryBox->Add(m_finder, wxSizerFlags(1).Expand().Border(wxALL, 2));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, wxSizerFlags().Expand());
    top->Add(libraryBox, wxSizerFlags(1).Expand().Border(wxLEFT, gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_PCO_LINK, "Link"));
    buttons->Add(new wxButton(this, IDC_PCO_ADD_NEW, "Add as New Song"), wxSizerFlags().Border(wxLEFT, gap));
    buttons->Add(new wxButton(this, IDC_PCO_SKIP, "Skip"), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    SetSizerAndFit(sizer);
    // Escape acts like the Skip button, so leaving by keyboard also reports a skip.
    SetEscapeId(IDC_PCO_SKIP);
    // Nothing is loaded yet. Adding as new and skipping stay available, as neither needs a library
    // song.
    EnableSongButtons(false);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLink(); }, IDC_PCO_LINK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddAsNew(); }, IDC_PCO_ADD_NEW);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(kSkipped); }, IDC_PCO_SKIP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSongData(); }, IDC_PCO_SONG_DATA);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStanzaMenu(); }, IDC_PCO_STANZA);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayOrder(); }, IDC_PCO_PLAY_ORDER);
    // Closing the window by its frame counts as a skip too; the event is not passed on, so EndWith
    // alone decides the result.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(kSkipped); });
    m_stanzaList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowStanza(); });
    // The finder reports searches and focus moves through this event, and both can change the
    // selected row, so the song is loaded again each time.
    Bind(EVT_FINDER_NOTIFY, [this](wxCommandEvent& event) {
        if (event.GetInt() == FinderSearched || event.GetInt() == FinderFocusChanged)
            LoadSelectedSong();
    });
}

// Defined here, where CLyricItem is a complete type, which the unique_ptr needs in order to delete
// the song.
CPCOLinkSongDlg::~CPCOLinkSongDlg() = default;

// The fields set by the caller are copied to the controls here and not in the constructor, which
// runs before they have values.
int CPCOLinkSongDlg::DoModal()
{
    Initialise();
    return ShowModal();
}

void CPCOLinkSongDlg::Initialise()
{
    // The setup runs once per dialog, so later changes to the public fields do not reach the
    // controls.
    if (m_initialised)
        return;
    m_initialised = true;
    m_pcoTitle->SetLabel(title);
    m_pcoId->SetLabel(pcoSongId);
    m_lyricsView->ChangeValue(lyrics);
    const wxString trimmed = wxString(title).Trim(true).Trim(false);
    m_finder->GetSearchBox()->SetValue(trimmed);
    // Searches by the trimmed title together with a song id built from the CCLI number: 12345
    // becomes "SS-12345".
    m_finder->Search(trimmed, "SS-" + ccliNumber, false);
    // Loads the row the search selected. If there is none, the song buttons stay disabled.
    LoadSelectedSong();
}

void CPCOLinkSongDlg::EndWith(int code)
{
    // EndModal is valid only while the modal loop runs; otherwise just the return code is
    // recorded.
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// Switches the buttons that need a loaded song. Link is one of them, so OnLink cannot be reached
// by its button after a failed load.
void CPCOLinkSongDlg::EnableSongButtons(bool enable)
{
    for (int id : {IDC_PCO_STANZA, IDC_PCO_SONG_DATA, IDC_PCO_PLAY_ORDER, IDC_PCO_LINK})
        if (wxWindow* button = FindWindow(id))
            button->Enable(enable);
}

void CPCOLinkSongDlg::LoadSelectedSong()
{
    // Both steps must come before the song is replaced: the typed text belongs to the old song,
    // and the question names it from labels that change further down.
    StorePendingEdit();
    AskToSave();
    CSongListEntry* entry = m_finder->GetList()->GetFirstSelectedEntry();
    // With no row selected the previous song stays loaded and its buttons keep their state.
    if (!entry)
        return;
    auto song = std::make_unique<CLyricItem>();
    const bool loaded = LoadFinderSong(*song, entry->Record);
    // A failed load may leave the item partly filled, so after the report a fresh empty song takes
    // its place and the buttons are disabled at the end.
    if (!loaded) {
        ReportUnexpectedFormat(*song);
        song = std::make_unique<CLyricItem>();
    }
    m_song = std::move(song);
    m_modified = false;
    m_libraryTitle->SetLabel(m_song->SongTitle);
    m_libraryId->SetLabel(m_song->SongID);
    // The editor still holds the old song's text. With no stanza marked as shown, the store step
    // inside ShowStanza cannot write it into the new song.
    m_shownStanza = -1;
    RefillStanzas(0);
    ShowStanza();
    EnableSongButtons(loaded);
}

// Rebuilds the list from the song and limits the selection to it: with 3 stanzas, 5 becomes 2, and
// with none it becomes -1 and nothing is selected. SetSelection sends no event, so callers follow
// up with ShowStanza.
void CPCOLinkSongDlg::RefillStanzas(int select)
{
    m_stanzaList->Clear();
    for (const CVerse10WithText& stanza : m_song->Content)
        m_stanzaList->Append(stanza.GetName());
    const int count = static_cast<int>(m_stanzaList->GetCount());
    if (select >= count)
        select = count - 1;
    if (select >= 0)
        m_stanzaList->SetSelection(select);
}

void CPCOLinkSongDlg::StorePendingEdit()
{
    // The text goes to m_shownStanza, not to the list's selection, which may already have moved
    // on. Only text the user really typed is stored, and the song counts as modified only if
    // StoreStanzaText returns true.
    if (!m_song->Content.empty() && m_stanzaEditor->IsModified() && m_shownStanza >= 0 &&
        StoreStanzaText(*m_song, m_shownStanza, m_stanzaEditor->GetValue()))
        m_modified = true;
    // Clears the editor's modified mark, so a second call does not store the same text again.
    m_stanzaEditor->DiscardEdits();
}

void CPCOLinkSongDlg::ShowStanza()
{
    // By the time the list reports a new selection, the editor still shows the previous stanza, so
    // its text is saved under the old index before that index changes.
    StorePendingEdit();
    m_shownStanza = m_stanzaList->GetSelection();
    if (m_shownStanza >= 0 && m_shownStanza < static_cast<int>(m_song->Content.size())) {
        const CVerse10WithText& stanza = m_song->Content[static_cast<size_t>(m_shownStanza)];
        const bool page = IsPageStanza(stanza);
        m_stanzaEditor->ChangeValue(page ? stanza.GetName() : stanza.Text);
        m_stanzaEditor->SetEditable(!page);
    } else {
        // Without a valid selection the editor is emptied and locked, so nothing can be typed that
        // belongs to no stanza.
        m_shownStanza = -1;
        m_stanzaEditor->ChangeValue(wxString());
        m_stanzaEditor->SetEditable(false);
    }
    m_stanzaEditor->DiscardEdits();
}

void CPCOLinkSongDlg::AskToSave()
{
    if (!m_modified)
        return;
    // Cleared before the question, so a No is not asked about again and a nested call while the
    // box is open finds nothing to ask.
    m_modified = false;
    const wxString question = LinkSongSavePrompt(m_libraryTitle->GetLabel(), m_libraryId->GetLabel());
    if (ShowWindowMessageBox(this, question, wxString(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveSong();
}

void CPCOLinkSongDlg::SaveSong()
{
    // Library errors are shown to the user here and do not travel on into the event handlers that
    // call this.
    try {
        UpdateSongLibraryRecord(*m_song);
    } catch (const COLEDBException& error) {
        ReportLibraryErrors(error);
    }
}

void CPCOLinkSongDlg::OnStanzaMenu()
{
    wxMenu menu;
    // Menu items carry mapped ids, so the choice has to be mapped back before RunStanzaCommand can
    // compare it with the command constants.
    menu.Append(MapCommandId(ID_PCO_STANZA_NEW), "New...");
    menu.Append(MapCommandId(ID_PCO_STANZA_DUPLICATE), "Duplicate...");
    menu.Append(MapCommandId(ID_PCO_STANZA_RENAME), "&Rename...");
    menu.Append(MapCommandId(ID_PCO_STANZA_DELETE), "Delete");
    wxWindow* button = FindWindow(IDC_PCO_STANZA);
    // The button is a direct child of the dialog, so its position is already in the coordinates
    // the menu needs; the menu opens at its lower left corner.
    const wxPoint corner = button->GetPosition() + wxPoint(0, button->GetSize().y);
    const int chosen = GetPopupMenuSelectionFromUser(menu, corner);
    if (chosen != wxID_NONE)
        RunStanzaCommand(UnmapCommandId(chosen));
}

// Each case changes the song's stanzas and sets the row to select next. Cancelled or impossible
// commands return early, which leaves the list as it was and the song not marked as modified by
// the command.
void CPCOLinkSongDlg::RunStanzaCommand(int command)
{
    // The editor's text belongs to the stanza shown before the list changes.
    StorePendingEdit();
    CLyricItem& song = *m_song;
    const int selected = m_stanzaList->GetSelection();
    int select = -1;
    switch (command) {
    case ID_PCO_STANZA_NEW: {
        CNewStanzaDialog dialog(song.Content, this);
        if (dialog.DoModal() != wxID_OK || dialog.m_position < 0)
            return;
        InsertStanza(song, dialog.m_position, dialog.m_position, true, false);
        select = dialog.m_position;
        break;
    }
    case ID_PCO_STANZA_DUPLICATE:
    case ID_PCO_STANZA_RENAME: {
        if (selected < 0 || selected >= static_cast<int>(song.Content.size()))
            return;
        const bool rename = command == ID_PCO_STANZA_RENAME;
        CStanzaDuplicateDialog dialog(song.Content, selected, rename, this);
        if (dialog.DoModal() != wxID_OK)
            return;
        if (rename)
            RenameStanza(song, selected, dialog.m_stanza, dialog.m_position);
        else
            DuplicateStanza(song, dialog.m_stanza, dialog.m_chosen, dialog.m_position);
        // A rename or duplicate can put the stanza at another index, so it is found again by type
        // and number. If several match, the last one wins; if none does, select stays -1 and the
        // editor ends up empty.
        for (size_t i = 0; i < song.Content.size(); ++i)
            if (song.Content[i].SlideType == dialog.m_stanza.SlideType &&
                song.Content[i].Number == dialog.m_stanza.Number)
                select = static_cast<int>(i);
        break;
    }
    case ID_PCO_STANZA_DELETE:
        // The selection is tested first, so the question does not appear when there is nothing to
        // delete.
        if (selected < 0 ||
            ShowWindowMessageBox(this, LoadResString(IDS_DELETE_STANZA), wxString(), MB_OKCANCEL | MB_ICONQUESTION) !=
                IDOK)
            return;
        select = DeleteStanzaWithSlides(song, selected);
        break;
    default: return;
    }
    // The old index may now mean another stanza or none, so it is dropped before the list is
    // rebuilt and ShowStanza runs.
    m_shownStanza = -1;
    RefillStanzas(select);
    ShowStanza();
    m_modified = true;
}

void CPCOLinkSongDlg::OnSongData()
{
    StorePendingEdit();
    CPCOSongDataDialog dialog(this);
    dialog.m_author = m_song->Author;
    dialog.m_copyright = m_song->Copyright;
    dialog.m_ccli = m_song->CCLI;
    if (dialog.DoModal() != wxID_OK)
        return;
    m_song->Author = dialog.m_author;
    m_song->Copyright = dialog.m_copyright;
    m_song->CCLI = dialog.m_ccli;
    // OK marks the song as modified even if no field was changed; Cancel returns above and leaves
    // it alone.
    m_modified = true;
}

void CPCOLinkSongDlg::OnPlayOrder()
{
    StorePendingEdit();
    // The dialog edits a copy, so Cancel needs no undoing. On OK the copy becomes the song and the
    // old one is freed.
    auto copy = std::make_unique<CLyricItem>(*m_song);
    CSetPlayOrderPCODialog dialog(copy.get(), this);
    if (dialog.DoModal() != wxID_OK)
        return;
    m_song = std::move(copy);
    m_shownStanza = -1;
    // The selection is read before RefillStanzas clears the list, so the same row is chosen again
    // if it still exists.
    RefillStanzas(m_stanzaList->GetSelection());
    ShowStanza();
    m_modified = true;
}

void CPCOLinkSongDlg::OnLink()
{
    StorePendingEdit();
    // Pending changes are saved without asking, because the link is meant for the song as it is
    // shown.
    if (m_modified) {
        m_modified = false;
        SaveSong();
    }
    linkedRecord = FindSongRecordInLibrary(m_song->SongTitle, m_song->SongID);
    // Nothing is linked to a song the library does not hold.
    if (linkedRecord < 0)
        return;
    // A record that already has a Planning Center id is relinked only after a Yes; any other
    // answer leaves the old id and the dialog in place.
    if (!GetSongPCOSongId(linkedRecord).empty() &&
        ShowWindowMessageBox(this, LinkSongAlreadyLinkedText(), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A link that could not be written leaves the dialog open (the error box was shown).
    if (!SetSongPCOSongId(linkedRecord, pcoSongId.Mid(4)))
        return;
    EndWith(kLinked);
}

void CPCOLinkSongDlg::OnAddAsNew()
{
    // Edits to the selected library song are settled first, since a successful add closes the
    // dialog and they would be lost.
    StorePendingEdit();
    AskToSave();
    const auto& add = GetPCOLinkSongHooks().addAsNewSong;
    if (!add) {
        ShowNotAvailableYet("Adding a Planning Center Online song to the song library");
        return;
    }
    // The new song starts from the Planning Center values and keeps the full pcoSongId as its song
    // id. Ownership passes to the hook with the move below, so the pointer must not be used
    // afterwards.
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = title;
    song->SetTitle(title);
    song->SongID = pcoSongId;
    song->Author = author;
    song->Copyright = copyright;
    song->CCLI = ccliNumber;
    // The wizard runs in place of this dialog; hiding a modal dialog of the toolkit would
    // end it, so the window alone is hidden.
    wxTopLevelWindow::Show(false);
    wxString addedTitle, addedId;
    // The wizard gets this dialog's parent as its own, because this window is hidden while it
    // runs.
    const bool added = add(GetParent(), ToImportLineEnds(lyrics), std::move(song), addedTitle, addedId);
    if (added) {
        // The hook reports success through the title and id it hands back, and these find the new
        // record. The link drops the first four characters of pcoSongId: "ABCD77" would be stored
        // as "77".
        linkedRecord = FindSongRecordInLibrary(addedTitle, addedId);
        if (linkedRecord >= 0 && SetSongPCOSongId(linkedRecord, pcoSongId.Mid(4))) {
            EndWith(kLinked);
            return;
        }
    }
    // Reached when the wizard was cancelled, the record was not found or the link was not written;
    // the user can then choose again.
    wxTopLevelWindow::Show(true);
}

// ---------------------------------------------------------------- Song Data

CPCOSongDataDialog::CPCOSongDataDialog(wxWindow* parent) : CBaseDialog(IDD_PCO_SONG_DATA, parent, "Song Data")
{
    const int gap = FromDIP(6);
    m_authorField = new wxTextCtrl(this, IDC_PCO_DATA_AUTHOR, wxString(), wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_copyrightField = new wxTextCtrl(this, IDC_PCO_DATA_COPYRIGHT);
    m_ccliField = new wxTextCtrl(this, IDC_PCO_DATA_CCLI);
    auto* symbol = new CIconButton(this, IDC_PCO_DATA_SYMBOL, "C");
    symbol->SetThemed(true);
    symbol->SetIcon(ButtonIcon(kCopyrightIcon));
    symbol->SetToolTip(LoadResString(IDS_INSERT_COPYRIGHT));
    auto* grid = new wxFlexGridSizer(3, gap, gap);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Author:"), wxSizerFlags().CenterVertical());
    grid->Add(m_authorField, wxSizerFlags().Expand());
    // The grid has three columns, and a row without a button needs this filler so that the next
    // label starts a new row.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Copyright:"), wxSizerFlags().CenterVertical());
    grid->Add(m_copyrightField, wxSizerFlags().Expand());
    grid->Add(symbol);
    grid->Add(new wxStaticText(this, wxID_ANY, "CCLI:"), wxSizerFlags().CenterVertical());
    grid->Add(m_ccliField, wxSizerFlags().Expand());
    grid->AddSpacer(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    symbol->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertCopyrightSymbol(); });
}

int CPCOSongDataDialog::DoModal()
{
    return ShowModal();
}

void CPCOSongDataDialog::InsertCopyrightSymbol()
{
    // Goes in at the field's selection, so the symbol lands where the user was typing.
    WriteAtFieldSelection(m_copyrightField, wxString::FromUTF8("\xC2\xA9"));
}

// The toolkit calls this as the dialog opens, so callers have to set the three members before
// DoModal.
bool CPCOSongDataDialog::TransferDataToWindow()
{
    m_authorField->ChangeValue(m_author);
    m_copyrightField->ChangeValue(m_copyright);
    m_ccliField->ChangeValue(m_ccli);
    return true;
}

// Called when the dialog is accepted; after Cancel the members keep the values the caller gave
// them.
bool CPCOSongDataDialog::TransferDataFromWindow()
{
    m_author = m_authorField->GetValue();
    m_copyright = m_copyrightField->GetValue();
    m_ccli = m_ccliField->GetValue();
    return true;
}

// ---------------------------------------------------------------- Play Order

CSetPlayOrderPCODialog::CSetPlayOrderPCODialog(CLyricItem* song, wxWindow* parent)
    : CBaseDialog(IDD_PCO_PLAY_ORDER, parent, "Play Order")
{
    // The wizard's play order page is reused as a child and receives the song pointer itself. The
    // dialog does not own the song, so the caller has to keep it alive as long as the dialog.
    m_page = new CSongWizardSetPlayOrder(song, CSongWizardSetPlayOrder::IDD, this);
    auto* hint = new wxStaticText(this, wxID_ANY,
                                  "Drag an item to Play Order to add it; drag within the list to move it; drag it to "
                                  "Contents list to remove it. Click OK when you're done.");
    hint->Wrap(FromDIP(420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_page, wxSizerFlags(1).Expand());
    sizer->Add(hint, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    SetSizerAndFit(sizer);
    // Shows the order the song already has, so the user changes that order rather than starting
    // from an empty one.
    m_page->ShowExistingPlayOrder();
}
