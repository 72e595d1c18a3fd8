/*
 * Runs the wizard that adds new songs to the song library, and builds its sheet, its pages and the
 * closing confirmation. One CLyricItem is made for each pass, and the pages edit that same object
 * through pointers or references: template, title and ids, author and groups, stanzas, then play
 * order. Each page checks and stores its own fields when the user moves on, and the play order
 * page writes the song to the library at the end. Optional callbacks in the hooks and runners link
 * the wizard to the rest of the program or stand in for the modal calls. If the user turns the
 * wizard off, a template chooser followed by a cue editor callback takes its place.
 */
#include "dialogs/library/SongWizard.h"

#include "base/GlobalHelpers.h"
#include "controls/ContentList.h"
#include "controls/gui/CommandPictures.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DialogHelpers.h"
#include "controls/gui/MRUComboBox.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "library/LyricStanzaEditing.h"
#include "library/SongDialogRules.h"
#include "library/SongGroups.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "dialogs/model/TemplateDialogs.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// One shared set of callbacks, made on the first call and handed out by reference, so an
// assignment through it is seen by later callers. A callback may be empty, so test it before
// calling; calling an empty one would throw.
SongWizardHooks& GetSongWizardHooks()
{
    static SongWizardHooks hooks;
    return hooks;
}

// Works like the hooks, but these callbacks replace the modal runs: RunNewSongWizard uses a runner
// when it is set and otherwise shows the real dialog.
SongWizardRunners& GetSongWizardRunners()
{
    static SongWizardRunners runners;
    return runners;
}

namespace {

// The big title of a page.
wxStaticText* AddPageTitle(wxWindow* page, wxSizer* sizer, int id, const wxString& text)
{
    auto* title = new wxStaticText(page, id, text);
    // The font is a changed copy, so it has to be set back on the control. The size is relative to
    // the page's own font: 9 points become 13.
    wxFont font = title->GetFont();
    font.SetPointSize(font.GetPointSize() + 4);
    font.MakeBold();
    title->SetFont(font);
    sizer->Add(title, wxSizerFlags().Border(wxALL, page->FromDIP(8)));
    return title;
}

wxSizer* Row(wxWindow* page, const wxString& label, wxWindow* field)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(page, wxID_ANY, label);
    // The common minimum width makes the fields of successive rows start at the same place; a
    // label that needs more room still gets it.
    text->SetMinSize(wxSize(page->FromDIP(90), -1));
    row->Add(text, wxSizerFlags().CenterVertical());
    row->Add(field, wxSizerFlags(1).Expand());
    return row;
}

// A page is a child of the sheet's book control and not of the sheet itself, so the search climbs
// through the parents until the cast succeeds. It returns null for a page that is used outside a
// sheet.
CSPPropertySheet* SheetOf(wxWindow* page)
{
    for (wxWindow* w = page ? page->GetParent() : nullptr; w; w = w->GetParent())
        if (auto* sheet = dynamic_cast<CSPPropertySheet*>(w))
            return sheet;
    return nullptr;
}

// Outside a sheet this does nothing, so a page's OnSetActive can also be called where there are no
// wizard buttons.
void SetButtons(wxWindow* page, unsigned flags)
{
    if (CSPPropertySheet* sheet = SheetOf(page))
        sheet->SetWizardButtons(flags);
}

// Compares with page 0 of the book, because which page comes first depends on whether the
// introduction was added.
bool IsFirstPage(wxWindow* page)
{
    CSPPropertySheet* sheet = SheetOf(page);
    return sheet && sheet->GetBookCtrl() && sheet->GetBookCtrl()->GetPageCount() > 0 &&
           sheet->GetBookCtrl()->GetPage(0) == page;
}

} // namespace

// ---------------------------------------------------------------- template chooser

template <class Base>
void SelectLyricCueTemplateDialogT<Base>::BuildGallery(wxSizer* sizer)
{
    // The placeholder must have its id and its place in the sizer before the gallery is made:
    // ShowForItem is given that id, and Replace puts the gallery in the same slot. If no gallery
    // comes back, the placeholder stays.
    auto* placeholder = new wxStaticText(this, IDC_TEMPLATE_PLACEHOLDER, "Template !!!", wxDefaultPosition,
                                         this->FromDIP(wxSize(420, 260)));
    sizer->Add(placeholder, wxSizerFlags(1).Expand().Border(wxALL, this->FromDIP(6)));
    m_gallery = CChildTemplateDialog::ShowForItem(IDC_TEMPLATE_PLACEHOLDER, this, m_templateItem);
    if (m_gallery)
        sizer->Replace(placeholder, m_gallery);
    // A template was chosen (applied): attach the item again, which refreshes the gallery.
    this->Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& event) {
        // Skip lets other handlers see the event too. The notice sent before a change is passed
        // over, since attaching the item at that point would only show the old state.
        event.Skip();
        if (event.GetInt() != kTemplateNotifyBeforeChange && m_gallery)
            m_gallery->SetItem(m_templateItem);
    });
}

// BuildGallery is defined in this source file, so both base classes in use are instantiated here;
// another base needs its own line or its callers will not link.
template class SelectLyricCueTemplateDialogT<CBasePage>;
template class SelectLyricCueTemplateDialogT<wxDialog>;

namespace {

// Dialog 517 "Select Lyric Cue Template".
class CSelectLyricCueTemplateDialog : public SelectLyricCueTemplateDialogT<wxDialog> {
public:
    CSelectLyricCueTemplateDialog(wxWindow* parent, CMainItem* item)
        : SelectLyricCueTemplateDialogT<wxDialog>(parent, wxID_ANY, "Select Lyric Cue Template", wxDefaultPosition,
                                                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    {
        // The item is set before BuildGallery, which passes m_templateItem to the new gallery.
        SetTemplateItem(item);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        BuildGallery(sizer);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
        SetSizerAndFit(sizer);
    }
    // Detaches the item while the gallery still exists: child windows are destroyed later, in the
    // base class destructor.
    ~CSelectLyricCueTemplateDialog() override
    {
        if (m_gallery)
            m_gallery->SetItem(nullptr);
    }
};

} // namespace

// ---------------------------------------------------------------- sheet and pages

CWizardSheet::CWizardSheet(wxWindow* parent, const wxString& caption)
{
    // The buttons are children of the sheet, so they are made after Create, and the Help button
    // can be looked up only after that. Its enabled state is decided once, here; the click handler
    // tests the callback again because it may have been cleared since.
    SetWizardMode(true);
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateWizardButtons(true);
    if (wxWindow* help = FindWindow(wxID_HELP)) {
        help->Enable(bool(GetSongWizardHooks().showHelp));
        help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
            if (GetSongWizardHooks().showHelp)
                GetSongWizardHooks().showHelp();
        });
    }
}

CSongWizardIntroduction::CSongWizardIntroduction(wxWindow* parent) : CBasePage(IDD, parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2020, "Introduction");
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                "This wizard helps you add a new song to the song library: choose its look, give it "
                                "a title, an author and groups, type its stanzas and set the order they are sung in."),
               wxSizerFlags(1).Expand().Border(wxALL, FromDIP(8)));
    m_dontShow = new wxCheckBox(this, IDC_DONT_SHOW, "Don't show this introduction again");
    sizer->Add(m_dontShow, wxSizerFlags().Border(wxALL, FromDIP(8)));
    SetSizer(sizer);
}

// Offers no Back, because this page goes in first whenever it is shown.
bool CSongWizardIntroduction::OnSetActive()
{
    SetButtons(this, PSWIZB_NEXT);
    return true;
}

bool CSongWizardIntroduction::DontShowAgain() const
{
    return m_dontShow->GetValue();
}

CSongWizardTemplate::CSongWizardTemplate(CLyricItem* song, wxWindow* parent)
    : SelectLyricCueTemplateDialogT<CBasePage>(IDD, parent)
{
    // The item has to be known before BuildGallery runs, or the gallery would be made without the
    // song.
    SetTemplateItem(song);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2024, "Choose a Template");
    SetSizer(sizer);
    BuildGallery(sizer);
}

CSongWizardTemplate::~CSongWizardTemplate()
{
    if (m_gallery)
        m_gallery->SetItem(nullptr);
}

// Back is offered only when the introduction stands before this page; without it this page has
// index 0 and there is nowhere to go back to.
bool CSongWizardTemplate::OnSetActive()
{
    SetButtons(this, IsFirstPage(this) ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

// Title the Song

CSongWizardTitleTheSong::CSongWizardTitleTheSong(CLyricItem* song, wxWindow* parent, bool useSongData)
    : CBasePage(IDD, parent), m_song(song), m_useSongData(useSongData)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2026, "Title the Song");
    m_titleField = new wxTextCtrl(this, IDC_TITLE, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_songIdField = new wxTextCtrl(this, IDC_SONG_ID);
    m_cueNameCombo = new wxComboBox(this, IDC_CUE_NAME);
    m_titleField->SetMaxLength(255);
    m_songIdField->SetMaxLength(50);
    const int gap = FromDIP(6);
    sizer->Add(Row(this, "Title:", m_titleField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(Row(this, "Song ID:", m_songIdField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(Row(this, "Cue name:", m_cueNameCombo), wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizer(sizer);

    // The history reaches the combo box through this adapter and keeps a plain pointer to it, so
    // the page holds the adapter as a member rather than as a local.
    m_historyItems = std::make_unique<CComboItemsAdapter>(static_cast<wxItemContainer*>(m_cueNameCombo));
    m_history.Attach(m_historyItems.get(), GetControlsProfile(), "SongWizard", "szSongWizardCueNameMRU", wxString(),
                     10);
    // A new song must start with a blank cue name, because OnTitleLeft proposes one only while the
    // field is empty.
    m_cueNameCombo->SetValue(wxString());
    if (m_useSongData) {
        // ChangeValue sets a text field without sending a text event, unlike SetValue.
        m_songIdField->ChangeValue(song->SongID);
        m_titleField->ChangeValue(song->SongTitle);
        m_cueNameCombo->SetValue(song->GetName());
    } else {
        // The new id is stored in the song at once and not just shown, so the song has an id even
        // before the page is left.
        song->SongID = MakeUniqueSongID(DefaultSongID, true, false);
        m_songIdField->ChangeValue(song->SongID);
    }
    // Focus events must be skipped, or the native control does not finish its own focus handling.
    m_titleField->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        OnTitleLeft();
    });
    m_cueNameCombo->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        OnCueNameLeft();
    });
}

CSongWizardTitleTheSong::~CSongWizardTitleTheSong()
{
    m_history.Save();
}

bool CSongWizardTitleTheSong::OnSetActive()
{
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

// Stores the title first, so that GetDefaultName is asked of a song that already has it. The
// resulting name goes into the history, and an empty cue name field then takes the first entry of
// the list. A blank title changes nothing.
void CSongWizardTitleTheSong::OnTitleLeft()
{
    const wxString title = m_titleField->GetValue();
    if (title.empty())
        return;
    m_song->SongTitle = title;
    // The cue name follows the title until the user types one of their own.
    m_history.AddEntry(m_song->GetDefaultName());
    if (m_cueNameCombo->GetValue().empty() && m_cueNameCombo->GetCount() > 0)
        m_cueNameCombo->SetSelection(0);
}

void CSongWizardTitleTheSong::OnCueNameLeft()
{
    const wxString name = m_cueNameCombo->GetValue();
    if (name.empty())
        return;
    m_song->SetTitle(name);
    m_history.AddEntry(name);
    // Set again after AddEntry, so the field shows the typed name whatever the update did to the
    // list under it.
    m_cueNameCombo->SetValue(name);
}

// Returns -1 to stay on the page and 0 to go on. The fields are checked in the order title, cue
// name, song id, and the first blank one gets the message and the focus. The song is filled before
// the library check, so it holds the typed values even when that check refuses them.
int CSongWizardTitleTheSong::OnWizardNext()
{
    const wxString title = m_titleField->GetValue();
    const wxString songId = m_songIdField->GetValue();
    wxString cueName = m_cueNameCombo->GetValue();
    if (title.empty()) {
        ShowMessageBoxId(IDS_SONG_TITLE_BLANK, MB_OK | MB_ICONEXCLAMATION);
        m_titleField->SetFocus();
        return -1;
    }
    // A title that differs from the stored one means OnTitleLeft has not yet run for it. If the
    // titles are equal, the user emptied the cue name on purpose, so it is not proposed again and
    // the blank field is reported below.
    if (cueName.empty() && title != m_song->SongTitle) {
        // The title was typed without leaving its field: the cue name follows it now.
        OnTitleLeft();
        cueName = m_cueNameCombo->GetValue();
    }
    for (auto [value, field] : {std::pair<wxString, wxWindow*>{cueName, m_cueNameCombo}, {songId, m_songIdField}})
        if (value.empty()) {
            ShowMessageBoxId(IDS_FIELD_NOT_EMPTY, MB_OK | MB_ICONEXCLAMATION);
            field->SetFocus();
            return -1;
        }
    m_song->SongTitle = title;
    m_song->SongID = songId;
    m_song->SetTitle(cueName);
    // The check shows its own message when the title or id is taken, so none is added here. The
    // name enters the history only after it passes.
    if (!CheckSongRecordIsNew(title, songId))
        return -1;
    m_history.AddEntry(cueName);
    return 0;
}

// Add Author and Copyright

CSongWizardAddAuthor::CSongWizardAddAuthor(CLyricItem* song, wxWindow* parent) : CBasePage(IDD, parent), m_song(song)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2008, "Add Author and Copyright");
    const int gap = FromDIP(6);
    m_author = new wxTextCtrl(this, IDC_AUTHOR, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_copyright = new wxTextCtrl(this, IDC_COPYRIGHT);
    // The button shows the sign it inserts.
    auto* symbol = new wxButton(this, IDC_COPYRIGHT_SYMBOL, wxString::FromUTF8("\xC2\xA9"), wxDefaultPosition,
                                wxDefaultSize, wxBU_EXACTFIT);
    symbol->SetToolTip(LoadResString(IDS_INSERT_COPYRIGHT));
    auto* copyrightRow = new wxBoxSizer(wxHORIZONTAL);
    copyrightRow->Add(m_copyright, wxSizerFlags(1).Expand());
    copyrightRow->Add(symbol, wxSizerFlags().Border(wxLEFT, gap));
    sizer->Add(Row(this, "Author:", m_author), wxSizerFlags().Expand().Border(wxALL, gap));
    // This line is put together by hand because Row takes a single window as its field, and here
    // the field is a sizer with the text box and the button. The label width repeats the one in
    // Row to keep the columns aligned.
    auto* copyrightLine = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, "Copyright:");
    label->SetMinSize(wxSize(FromDIP(90), -1));
    copyrightLine->Add(label, wxSizerFlags().CenterVertical());
    copyrightLine->Add(copyrightRow, wxSizerFlags(1).Expand());
    sizer->Add(copyrightLine, wxSizerFlags().Expand().Border(wxALL, gap));

    m_groups = new wxListCtrl(this, IDC_GROUPS, wxDefaultPosition, FromDIP(wxSize(300, 150)),
                              wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_groups->EnableCheckBoxes(true);
    // The column leaves room for a vertical scroll bar, so a long group list does not also get a
    // horizontal one.
    m_groups->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT,
                           m_groups->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    auto* manage = new wxButton(this, IDC_MANAGE, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* remove = new wxButton(this, IDC_DELETE_GROUP, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    manage->SetToolTip(LoadResString(IDS_MANAGE_SONG_GROUPS));
    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groupRow->Add(m_groups, wxSizerFlags(1).Expand());
    auto* groupButtons = new wxBoxSizer(wxVERTICAL);
    groupButtons->Add(manage);
    groupButtons->Add(remove, wxSizerFlags().Border(wxTOP, gap));
    groupRow->Add(groupButtons, wxSizerFlags().Border(wxLEFT, gap));
    sizer->Add(new wxStaticText(this, wxID_ANY, "Song groups:"), wxSizerFlags().Border(wxLEFT | wxTOP, gap));
    sizer->Add(groupRow, wxSizerFlags(1).Expand().Border(wxALL, gap));
    SetSizer(sizer);

    RefillGroups();
    // The song's groups follow each tick at once, so the page has nothing to store for them when
    // it is left. m_handleChanges keeps ticks made by the code from being taken for the user's.
    auto follow = [this](wxListEvent& e) {
        e.Skip();
        if (m_handleChanges)
            SetGroupsFromCheckList(*m_song, m_groups);
    };
    m_groups->Bind(wxEVT_LIST_ITEM_CHECKED, follow);
    m_groups->Bind(wxEVT_LIST_ITEM_UNCHECKED, follow);
    symbol->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertCopyrightSymbol(); });
    manage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ManageGroups(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelectedGroup(); });
    m_copyright->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        m_copyright->SetToolTip(wxString::Format(LoadResString(IDS_COPYRIGHT_TIP), m_copyright->GetValue()));
    });
}

// Ticking rows from code sends the same events as a click. With the flag left on, a song in groups
// A and C would be cut down to A alone when the first row is ticked, and C would be lost before
// its row is reached.
void CSongWizardAddAuthor::RefillGroups()
{
    m_handleChanges = false;
    FillSongGroupsList(m_groups);
    CheckGroupsInList(*m_song, m_groups);
    m_handleChanges = true;
}

void CSongWizardAddAuthor::StoreFields()
{
    m_song->Author = m_author->GetValue();
    m_song->Copyright = m_copyright->GetValue();
}

// Reads the fields from the song on every visit, which is why both OnWizardNext and OnWizardBack
// store them first.
bool CSongWizardAddAuthor::OnSetActive()
{
    m_author->ChangeValue(m_song->Author);
    m_copyright->ChangeValue(m_song->Copyright);
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

int CSongWizardAddAuthor::OnWizardNext()
{
    StoreFields();
    return 0;
}

int CSongWizardAddAuthor::OnWizardBack()
{
    // Going back keeps what was typed for when the page comes again.
    StoreFields();
    return 0;
}

void CSongWizardAddAuthor::InsertCopyrightSymbol()
{
    WriteAtFieldSelection(m_copyright, wxString::FromUTF8("\xC2\xA9"));
}

// When groups changed, the list is filled anew and the song's groups are then rebuilt from the
// ticked rows, so a group that is no longer listed also leaves the song. Without a change the song
// is not touched.
void CSongWizardAddAuthor::ManageGroups()
{
    m_handleChanges = false;
    CSongGroupManager manager(this);
    manager.DoModal();
    if (manager.m_groupsChanged) {
        RefillGroups();
        SetGroupsFromCheckList(*m_song, m_groups);
    }
    m_handleChanges = true;
}

// The name and id are read while the row still exists. The group is taken from the songs first,
// since that step can refuse; only then do the row and the group's own record go and the change
// get announced. No selection, or an answer other than Yes, ends it without any change.
void CSongWizardAddAuthor::DeleteSelectedGroup()
{
    const long row = m_groups->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    const wxString name = m_groups->GetItemText(row);
    if (ShowMessageBox(wxString::Format(LoadResString(IDS_DELETE_SONG_GROUP_NAMED), name),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int groupId = int(m_groups->GetItemData(row));
    // A group the songs keep (its question cancelled, or a database error) stays listed.
    if (!RemoveGroupFromSongs(groupId))
        return;
    m_groups->DeleteItem(row);
    DeleteGroupRow(groupId);
    PostSongLibraryChanged(1, int(row));
    wxString own = name;
    // The song in the wizard has its own list of group names, so the deleted name is removed there
    // as well. A negative index means the song did not have the group.
    const int at = m_song->FindGroupName(own);
    if (at >= 0)
        m_song->Groups.erase(m_song->Groups.begin() + at);
}

// Add Lyrics

CSongWizardAddLyric::CSongWizardAddLyric(CVerseArray10WithText& content, wxWindow* parent)
    : CBasePage(IDD, parent), m_content(content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2013, "Add Lyrics");
    const int gap = FromDIP(6);
    m_type = new wxChoice(this, IDC_TYPE);
    FillStanzaTypeCombo(m_type);
    m_number = new wxSpinCtrl(this, IDC_NUMBER, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                              9999999, 1);
    auto* addStanza = new wxButton(this, IDC_ADD_STANZA, "Add Stanza");
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(m_type, wxSizerFlags().Border(wxRIGHT, gap));
    fields->Add(m_number, wxSizerFlags().Border(wxRIGHT, gap));
    fields->Add(addStanza);
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 140)), wxTE_MULTILINE);
    m_list = new wxListBox(this, IDC_STANZA_LIST, wxDefaultPosition, FromDIP(wxSize(140, 140)));
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(fields, wxSizerFlags().Border(wxBOTTOM, gap));
    left->Add(m_text, wxSizerFlags(1).Expand());
    body->Add(left, wxSizerFlags(1).Expand().Border(wxRIGHT, gap));
    body->Add(m_list, wxSizerFlags().Expand());
    sizer->Add(body, wxSizerFlags(1).Expand().Border(wxALL, gap));
    SetSizer(sizer);

    m_type->SetSelection(SlideVerse);
    // Proposes the next number for the type selected above, so the two must stay in step;
    // OnTypeChosen does the same when the user picks another type.
    m_number->SetValue(NextStanzaNumber(m_content, SlideVerse));
    FillList(-1);
    m_type->SetFocus();
    m_type->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChosen(); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnStanzaChosen(); });
    addStanza->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddStanza(); });
}

// Each row carries its index in m_content as client data, and OnStanzaChosen reads it back, so
// rows need not match content positions. The stored indexes go stale when a stanza is inserted,
// and the list must then be filled again. Passing -1 selects no row.
void CSongWizardAddLyric::FillList(int selectIndex)
{
    m_list->Clear();
    for (const StanzaListEntry& entry : StanzaListEntries(m_content)) {
        const int row = m_list->Append(entry.Label, reinterpret_cast<void*>(static_cast<intptr_t>(entry.Index)));
        if (entry.Index == selectIndex)
            m_list->SetSelection(row);
    }
}

void CSongWizardAddLyric::OnTypeChosen()
{
    const int type = m_type->GetSelection();
    if (type >= 0)
        m_number->SetValue(NextStanzaNumber(m_content, type));
}

// Saves an edit when the user moves to another stanza without pressing the button. Text equal to
// m_filledText was not edited and is left alone; empty text or an invalid number is passed over
// without a message. Updating m_filledText afterwards keeps the same text from being stored twice.
void CSongWizardAddLyric::KeepTypedText()
{
    const wxString text = m_text->GetValue();
    const int number = m_number->GetValue();
    if (text.empty() || text == m_filledText || !IsValidStanzaNumber(number))
        return;
    AddOrReplaceStanza(m_content, std::max(0, m_type->GetSelection()), number, text);
    m_filledText = text;
}

void CSongWizardAddLyric::OnStanzaChosen()
{
    const int row = m_list->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    // A copy and not a reference, because KeepTypedText may insert into m_content. If the chosen
    // stanza was at index 2 and the kept one goes in before it, it is now at 3, so it is looked up
    // again below.
    const CVerse10WithText chosen = m_content[size_t(reinterpret_cast<intptr_t>(m_list->GetClientData(unsigned(row))))];
    const size_t before = m_content.size();
    KeepTypedText();
    int position = 0;
    FindVerse10Position(m_content, chosen, position);
    // A stanza the kept text added takes a row of its own: the rows are made again.
    if (m_content.size() != before)
        FillList(position);
    // Read from m_content and not from the copy: the kept text may have replaced the text of this
    // very stanza.
    const auto& stanza = m_content[size_t(position)];
    // Types beyond SlideInterlude have no row in the type list, so the first row is selected for
    // them.
    m_type->SetSelection(stanza.SlideType <= SlideInterlude ? stanza.SlideType : 0);
    m_number->SetValue(stanza.Number);
    m_text->ChangeValue(stanza.Text);
    m_filledText = stanza.Text;
}

bool CSongWizardAddLyric::AddStanza()
{
    const int type = std::max(0, m_type->GetSelection());
    const int number = m_number->GetValue();
    // The spin control lets through 0 to 9999999, so the stanza range has to be tested here.
    if (!IsValidStanzaNumber(number)) {
        ShowMessageBox("Please enter an integer between 1 and 255.", MB_OK | MB_ICONEXCLAMATION);
        m_number->SetFocus();
        return false;
    }
    bool replaced = false;
    const int index = AddOrReplaceStanza(m_content, type, number, m_text->GetValue(), &replaced);
    FillList(index);
    // Ready for the next stanza of the same type: after verse 1 the fields show verse 2 with empty
    // text. Clearing m_filledText makes whatever is typed next count as new.
    m_number->SetValue(number + 1);
    m_text->ChangeValue(wxString());
    m_filledText.clear();
    m_text->SetFocus();
    return true;
}

bool CSongWizardAddLyric::OnSetActive()
{
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

int CSongWizardAddLyric::OnWizardNext()
{
    // Text still in the field is added as if the button had been pressed; if its number is
    // refused, the page stays. This comes before the empty check, so a single stanza typed without
    // pressing the button is enough.
    if (!m_text->GetValue().empty() && !AddStanza())
        return -1;
    if (m_content.empty()) {
        ShowMessageBoxId(IDS_SONG_NEEDS_STANZA, MB_OK);
        return -1;
    }
    return 0;
}

// Without a button or a picture the text sign stays, so the button is never left blank.
void ShowButtonPicture(wxButton* button, int picture)
{
    const wxBitmapBundle drawn = GetCommandPicture(picture, 16);
    if (!button || !drawn.IsOk())
        return;
    // The tooltip takes the label now, before the label is cleared below.
    button->SetToolTip(button->GetLabel());
    // The picture goes on while the button still has its sign: the toolkit makes the
    // button's image only for a button with a label.
    button->SetBitmap(drawn.GetBitmap(button->FromDIP(wxSize(16, 16))));
    button->SetLabel(wxString());
}

// Set the Play Order

CSongWizardSetPlayOrder::CSongWizardSetPlayOrder(CLyricItem* song, unsigned templateId, wxWindow* parent)
    : CBasePage(templateId, parent), m_song(song)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2021, "Set the Play Order");
    const int gap = FromDIP(6);
    m_contents = new CContentListBox(this, IDC_CONTENTS, wxDefaultPosition, FromDIP(wxSize(160, 200)));
    m_tree = new CPlayOrderTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(200, 200)));
    m_add = new wxButton(this, IDC_ADD, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_remove = new wxButton(this, IDC_REMOVE, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_clear = new wxButton(this, IDC_CLEAR, "x", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    ShowButtonPicture(m_add, kPlayOrderAddPicture);
    ShowButtonPicture(m_remove, kPlayOrderRemovePicture);
    ShowButtonPicture(m_clear, kPlayOrderClearPicture);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_add);
    buttons->Add(m_remove, wxSizerFlags().Border(wxTOP, gap));
    buttons->Add(m_clear, wxSizerFlags().Border(wxTOP, gap));
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_contents, wxSizerFlags(1).Expand());
    body->Add(buttons, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, gap));
    body->Add(m_tree, wxSizerFlags(1).Expand());
    sizer->Add(body, wxSizerFlags(1).Expand().Border(wxALL, gap));
    SetSizer(sizer);
    m_tree->SetRemoveTarget(m_contents);

    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddChosenEntry(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
    m_clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearAll(); });
    m_contents->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        m_chosenContents = m_contents->GetSelection();
        UpdateButtons();
    });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateButtons(); });
    // The event brings only the index of the dropped entry; the place comes from the tree, which
    // remembers where the drop happened.
    Bind(EVT_CONTENT_DROPPED, [this](wxCommandEvent& e) { InsertEntryAt(e.GetInt(), m_tree->GetDropPosition()); });
    // The event packs the move as source position in the int, target position in the extra long,
    // and the string "copy" when the slides are to be duplicated.
    Bind(EVT_PLAYORDER_MOVE, [this](wxCommandEvent& e) {
        MoveSlides(e.GetInt(), int(e.GetExtraLong()), e.GetString() == "copy");
    });
}

// Only the first visit builds the play order; later visits keep the user's order and just refresh
// the contents list, the tree and the buttons.
bool CSongWizardSetPlayOrder::OnSetActive()
{
    if (!m_prepared) {
        // The play order starts with every stanza once, in Content order; a blank page
        // and a title page are offered after the stanzas.
        m_prepared = true;
        m_song->Slides.RemoveAll();
        // Counted before the two extra entries are appended, so the loop leaves them out. With
        // three stanzas, Content grows to five entries, the blank one at index 3 and the title at
        // 4, but only 0 to 2 are put in the play order.
        const int stanzas = int(m_song->Content.size());
        m_song->Content.emplace_back(0, SlideBlank);
        m_song->Content.emplace_back(0, SlideTitle);
        for (int i = 0; i < stanzas; ++i)
            InsertStanza(*m_song, i, i, false, false);
        ApplyTemplateByName(m_song, m_song->Template, true);
    }
    std::vector<SlideReference> references;
    for (const CVerse10WithText& entry : m_song->Content)
        references.push_back({wxUniChar(entry.SlideType), entry.Number, entry.GetName(), entry.Text});
    // A negative match selects the first row, if there is one; a match within the list selects its
    // own row.
    const int match = m_contents->FillEntries(references, nullptr, wxUniChar(SlideBlank), 0, true);
    if (match < 0 && m_contents->GetCount() > 0)
        m_contents->SetSelection(0);
    else if (match >= 0 && match < int(m_contents->GetCount()))
        m_contents->SetSelection(match);
    // Selecting a row from code sends no list box event, so the remembered row is read here by
    // hand; UpdateButtons, called from Reload, depends on it.
    m_chosenContents = m_contents->GetSelection();
    Reload();
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    return true;
}

// Marking the page as prepared before activating it skips the first-visit setup, which would clear
// the song's slides and append the blank and title entries.
void CSongWizardSetPlayOrder::ShowExistingPlayOrder()
{
    m_prepared = true;
    OnSetActive();
}

wxListBox* CSongWizardSetPlayOrder::GetContentsListBox() const
{
    return m_contents;
}

wxTreeCtrl* CSongWizardSetPlayOrder::GetTreeCtrl() const
{
    return m_tree;
}

void CSongWizardSetPlayOrder::Reload()
{
    m_tree->LoadItem(m_song);
    UpdateButtons();
}

// Remove needs a selected tree position and a current page whose slide starts a stanza; on a
// stanza's later slides it stays disabled. The index is checked against the slide count before it
// is used, since the current page can lie outside the list.
void CSongWizardSetPlayOrder::UpdateButtons()
{
    m_add->Enable(m_chosenContents >= 0);
    const int selected = m_tree->GetSelectedPosition();
    bool canRemove = false;
    if (selected >= 0 && !m_song->Slides.IsEmpty()) {
        const int current = m_song->GetCurrentPage(false);
        if (current >= 0 && current < m_song->Slides.GetSize())
            canRemove = m_song->Slides[current].StartsStanza();
    }
    m_remove->Enable(canRemove);
    m_clear->Enable(!m_song->Slides.IsEmpty());
}

void CSongWizardSetPlayOrder::InsertEntryAt(int contentsIndex, int position)
{
    if (contentsIndex < 0)
        return;
    // The entry goes after the slide at position (at the top for none), at the end when
    // the position is the slide count.
    const int count = m_song->Slides.GetSize();
    // InsertStanza takes its place from the song's current page, so that is set first. The count
    // was taken before the insertion: with 5 slides, position 5 means the end.
    m_song->CurrentPage = position;
    InsertStanza(*m_song, contentsIndex, contentsIndex, position == count, false);
    Reload();
}

// With nothing selected in the tree the position is negative, and the entry goes to the top.
void CSongWizardSetPlayOrder::AddChosenEntry()
{
    m_chosenPosition = m_tree->GetSelectedPosition();
    InsertEntryAt(m_chosenContents, m_chosenPosition);
}

void CSongWizardSetPlayOrder::RemoveSelected()
{
    const int selected = m_tree->GetSelectedPosition();
    if (selected < 0)
        return;
    // DeleteCurrentStanza works on the current page, so the selection is made current first.
    // UpdateButtons allows this only where a stanza starts.
    m_song->CurrentPage = selected;
    DeleteCurrentStanza(*m_song);
    Reload();
}

void CSongWizardSetPlayOrder::ClearAll()
{
    m_song->Slides.RemoveAll();
    // The old page number would point past the end of the emptied list.
    m_song->CurrentPage = 0;
    Reload();
}

void CSongWizardSetPlayOrder::MoveSlides(int from, int to, bool copy)
{
    m_song->MovePages(from, to, copy);
    Reload();
}

// Saves the song and returns false, which keeps the wizard open, when the play order is empty or
// the library save fails. The callbacks run only after a successful save, so nobody is told about
// a song that was not stored.
bool CSongWizardSetPlayOrder::SaveSong()
{
    if (m_song->Slides.IsEmpty()) {
        ShowMessageBoxId(IDS_SONG_NEEDS_STANZA, MB_OK);
        return false;
    }
    // The offered blank and title entries are no stanzas of the song.
    CLyricItem& song = *m_song;
    // Set before saving, so the stored record carries this time, in seconds since 1970.
    song.ModificationTime = int64_t(wxDateTime::Now().GetTicks());
    if (!SaveSongToLibrary(song, false))
        return false;
    if (!song.SynchoraSongGUID.empty() && GetSongWizardHooks().tellQuickLyricsDeck)
        GetSongWizardHooks().tellQuickLyricsDeck(song.SynchoraSongGUID);
    if (GetSongDialogHooks().showSongInFinders)
        GetSongDialogHooks().showSongInFinders(song.SongTitle, song.SongID);
    return true;
}

bool CSongWizardSetPlayOrder::OnWizardFinish()
{
    return SaveSong();
}

// When the page is left by Next instead of Finish, the same save decides whether the wizard may go
// on.
int CSongWizardSetPlayOrder::OnWizardNext()
{
    return SaveSong() ? 0 : -1;
}

// ---------------------------------------------------------------- confirmation

CSongWizardConfirmation::CSongWizardConfirmation(CLyricItem* song, wxWindow* parent)
    : CBaseDialog(IDD, parent, "New Song Wizard"), m_song(song)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddPageTitle(this, sizer, 2019, "New Song Added");
    m_message = new wxStaticText(this, IDC_MESSAGE,
                                 wxString::Format(LoadResString(IDS_SONG_ADDED_TO_LIBRARY), song->SongTitle));
    sizer->Add(m_message, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(8)));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* again = new wxButton(this, wxID_OK, "New Song");
    auto* close = new wxButton(this, wxID_CANCEL, "Close");
    buttons->Add(again, wxSizerFlags().Border(wxRIGHT, FromDIP(6)));
    buttons->Add(close);
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, FromDIP(8)));
    SetSizerAndFit(sizer);
    // wxID_OK makes RunNewSongWizard start another pass. Only Close tells the opener about the
    // song, so after several songs in a row it hears of the last one.
    again->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (GetSongWizardHooks().notifyOpener)
            GetSongWizardHooks().notifyOpener(GetParent(),
                                              FindSongRecordInLibrary(m_song->SongTitle, m_song->SongID),
                                              m_song->SongTitle, m_song->SongID);
        EndModal(wxID_CANCEL);
    });
}

// ---------------------------------------------------------------- running the wizard

void BuildSongWizardPass(SongWizardPass& pass, wxWindow* parent, bool withIntroduction)
{
    auto cue = CreateItemByCueType(CueTypeLyric, true);
    // The cast gives null if the made cue is not a lyric item; a plain CLyricItem then takes its
    // place, so the pages can count on having a song.
    pass.song.reset(dynamic_cast<CLyricItem*>(cue.release()));
    if (!pass.song)
        pass.song = std::make_unique<CLyricItem>();
    pass.sheet = new CWizardSheet(parent, "New Song Wizard");
    wxBookCtrlBase* book = pass.sheet->GetBookCtrl();
    // The pass keeps ownership and the pages hold only this pointer, so pass.song must not be
    // replaced while the sheet is in use.
    CLyricItem* song = pass.song.get();
    if (withIntroduction) {
        pass.introduction = new CSongWizardIntroduction(book);
        book->AddPage(pass.introduction, "Introduction");
    }
    // The order of the AddPage calls is the order of the steps. Without the introduction this page
    // gets index 0, which is what hides its Back button.
    pass.templatePage = new CSongWizardTemplate(song, book);
    book->AddPage(pass.templatePage, "Choose a Template");
    pass.titlePage = new CSongWizardTitleTheSong(song, book);
    book->AddPage(pass.titlePage, "Title the Song");
    pass.authorPage = new CSongWizardAddAuthor(song, book);
    book->AddPage(pass.authorPage, "Add Author and Copyright");
    // This page gets a reference to the song's Content itself, so its stanzas are in the song as
    // soon as they are added.
    pass.lyricPage = new CSongWizardAddLyric(song->Content, book);
    book->AddPage(pass.lyricPage, "Add Lyrics");
    pass.playOrderPage = new CSongWizardSetPlayOrder(song, CSongWizardSetPlayOrder::IDD, book);
    book->AddPage(pass.playOrderPage, "Set the Play Order");
}

// Runs passes until the user cancels the sheet or closes the confirmation. Each missing callback
// has a default: the wizard is used, the introduction is shown, and the dialogs run modally.
void RunNewSongWizard(wxWindow* parent)
{
    SongWizardHooks& hooks = GetSongWizardHooks();
    SongWizardRunners& runners = GetSongWizardRunners();
    const bool useWizard = hooks.useWizardForNewSongs ? hooks.useWizardForNewSongs() : true;
    if (!useWizard) {
        auto cue = CreateItemByCueType(CueTypeLyric, true);
        std::unique_ptr<CLyricItem> song(dynamic_cast<CLyricItem*>(cue.release()));
        if (!song)
            return;
        // The inner block destroys the chooser, which detaches its gallery from the song, before
        // the song is passed to the cue editor.
        int result = wxID_CANCEL;
        {
            CSelectLyricCueTemplateDialog chooser(parent, song.get());
            result = runners.runTemplateChooser ? runners.runTemplateChooser(chooser) : chooser.ShowModal();
        }
        if (result != wxID_OK)
            return;
        // The id is made only after the template is accepted, so a cancelled chooser does not ask
        // for one.
        song->SongID = MakeUniqueSongID(DefaultSongID, true, false);
        if (!hooks.editNewSongCue || !hooks.editNewSongCue(song))
            ShowMessageBox("The cue properties box is not available yet.", MB_OK | MB_ICONINFORMATION);
        return;
    }

    // The Help command opens the wizard's page while it runs.
    const int previousHelp = hooks.setHelpContext ? hooks.setHelpContext(kSongWizardHelpContext) : 0;
    bool firstPass = true;
    for (;;) {
        const bool withIntroduction = firstPass && (hooks.showIntroduction ? hooks.showIntroduction() : true);
        // Declared inside the loop, so every pass starts with a new song and new pages.
        SongWizardPass pass;
        BuildSongWizardPass(pass, parent, withIntroduction);
        const int result = runners.runSheet ? runners.runSheet(*pass.sheet, pass) : pass.sheet->DoModal();
        const bool finished = result == ID_WIZFINISH;
        // The introduction setting is reconsidered after the first pass only, since later passes
        // never show that page. The check box is read before the sheet is destroyed, and the
        // pointer is tested because the page may not have been made. The setting is written only
        // when it changes.
        if (firstPass && hooks.setShowIntroduction && hooks.showIntroduction) {
            const bool option = hooks.showIntroduction();
            const bool next = IntroductionOptionAfterPass(option, withIntroduction, finished,
                                                          pass.introduction && pass.introduction->DontShowAgain());
            if (next != option)
                hooks.setShowIntroduction(next);
        }
        pass.sheet->Destroy();
        if (!finished)
            break;
        firstPass = false;
        // The song belongs to the pass and not to the sheet, so the confirmation can still use it
        // after the sheet's Destroy.
        CSongWizardConfirmation confirmation(pass.song.get(), parent);
        const int again =
            runners.runConfirmation ? runners.runConfirmation(confirmation) : confirmation.ShowModal();
        if (again != wxID_OK)
            break;
    }
    if (hooks.setHelpContext)
        hooks.setHelpContext(previousHelp);
}
