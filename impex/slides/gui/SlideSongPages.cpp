/*
 * Runs the two wizard pages that turn converted slide text into a library song: the first collects
 * title, id, credits and groups, the second tags stanzas and sets the play order. Both work on the
 * one song owned by the shared import state, and the second page's tagger holds only a raw pointer
 * to it. "Next >" on the first page therefore creates or refills the song and, when it replaces
 * one, makes the second page start again. "Import" saves the song, and outside song mode also has
 * a lyric cue inserted. The saved record number kept by the wizard lets a repeated run overwrite
 * its own record instead of being refused as a duplicate.
 */
#include "impex/slides/gui/SlideImportWizard.h"

#include "impex/slides/gui/SlideImportParts.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/OtherListControls.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "library/SongGroups.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "dialogs/library/SongWizard.h"
#include "media/office/PowerPointCues.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/OfficeConverter.h"
#include "platform/Paths.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using namespace slideimport;

namespace {

// The manager makes its description box on its first size event and places it by a width
// it has not measured yet, which GTK refuses as negative: the width is measured first.
class CSongDataGridManager : public wxPropertyGridManager {
public:
    CSongDataGridManager(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
        : wxPropertyGridManager(parent, id, wxDefaultPosition, size, style)
    {
        // A handler bound at run time is called before the base class's own size handling, so the
        // controls are recreated with a real width by the time Skip() passes the event on.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            // m_width belongs to the base class. Once it holds the client width the test fails, so
            // later size events go straight through.
            if (m_width == kUnmeasured) {
                m_width = GetClientSize().x;
                RecreateControls();
            }
            event.Skip();
        });
    }

private:
    // Must equal the value the base class leaves in m_width before its first layout; with any
    // other value the measuring branch would not run.
    static constexpr int kUnmeasured = -12345;
};

} // namespace

// ---------------------------------------------------------------- Add Song Data

CSlideTextDialog::CSlideTextDialog(SlideImport* wizard, bool songGiven)
    : CSlideImportPage(wizard, IDD), m_wizard(wizard), m_songGiven(songGiven)
{
    // A given song supplies the starting fields. Without one, or when the state holds none, a
    // fresh lyric item is put in the state, so the page has a song to work on from the start.
    SlideImportState& state = TheSlideImportState();
    if (songGiven && state.CurrentSong) {
        CLyricItem& song = *state.CurrentSong;
        m_fields.Title = song.SongTitle;
        song.SetTitle(m_fields.CueName.empty() ? m_fields.Title : m_fields.CueName);
        // The unique id goes into the fields only; the song's own SongID is not touched here.
        m_fields.SongId = MakeUniqueSongID(song.SongID, true, false);
        m_fields.Author = song.Author;
        m_fields.Copyright = song.Copyright;
        m_fields.Ccli = song.CCLI;
    } else {
        state.CurrentSong.reset();
        // The factory returns the general item type. Ownership moves to the state only when the
        // cast succeeds: release() comes before reset() so that one owner is left. If the cast
        // fails, the item is destroyed with its unique_ptr and CurrentSong stays null, which later
        // code checks for.
        std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, true);
        if (auto* song = dynamic_cast<CLyricItem*>(made.get())) {
            made.release();
            state.CurrentSong.reset(song);
            song->CurrentPage = -1;
            song->SongID = MakeUniqueSongID("U-0001", true, false);
        }
    }

    const wxFont& font = wizard->GetTitleFont();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Caption(this, IDC_CAPTION, IDS_ADD_SONG_DATA, font), wxSizerFlags().Border());
    // The converted text beside the fields, as the other pages lay out their text: one
    // above the other, the grid had room for two of its eight rows.
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, Str(IDS_CONVERTED_TEXT)));
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 140)),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL);
    left->Add(m_text, wxSizerFlags(1).Expand());

    // The manager's description box shows the selected item's description.
    m_gridManager = new CSongDataGridManager(this, IDC_GRID, FromDIP(wxSize(300, 280)),
                                             wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION);
    m_gridManager->AddPage();
    m_gridManager->SelectPage(0);
    m_grid = m_gridManager->GetGrid();
    // Adds a heading and one property per item. It is a generic lambda so that both item tables
    // can be passed whatever their array types are.
    auto addCategory = [this](unsigned title, const auto& items) {
        m_grid->Append(new wxPropertyCategory(Str(title)));
        for (const GridItem& item : items) {
            const int field = item.field;
            // The callback captures the field number by value, because it runs long after this
            // loop has ended.
            auto* property =
                new CPasteStringProperty(Str(item.name), *FieldString(field), [this, field] { PasteSelection(field); });
            property->SetHelpString(Str(item.description));
            // The field number is stored in the pointer-sized client data. StoreGrid and
            // ShowFields read it back to find the matching string, so the order of the rows does
            // not matter to them.
            property->SetClientData(reinterpret_cast<void*>(intptr_t(field)));
            m_grid->Append(property);
        }
    };
    addCategory(60092, kBasicItems);
    addCategory(60093, kReferenceItems);
    m_grid->ExpandAll();
    auto* note = new wxStaticText(this, IDC_NOTE, Str(IDS_SONG_DATA_NOTE));
    wxFont noteFont(wxFontInfo().FaceName("Arial").Italic());
    noteFont.SetPixelSize(wxSize(0, FromDIP(16)));
    note->SetFont(noteFont);
    auto* groupsCaption = Caption(this, IDC_GROUPS_CAPTION, IDS_ASSIGN_GROUPS, font);
    m_groups = new wxCheckListBox(this, IDC_GROUPS, wxDefaultPosition, FromDIP(wxSize(200, 96)));
    auto* manager = new wxButton(this, IDC_GROUP_MANAGER, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    manager->SetToolTip(Str(IDS_MANAGE_GROUPS));
    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groupRow->Add(m_groups, wxSizerFlags(1).Expand());
    groupRow->Add(manager, wxSizerFlags().Border(wxLEFT, 4));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_gridManager, wxSizerFlags(1).Expand());
    right->Add(note, wxSizerFlags().Border(wxTOP, 4));
    right->Add(groupsCaption, wxSizerFlags().Border(wxTOP, 6));
    right->Add(groupRow, wxSizerFlags().Expand());
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, wxSizerFlags(1).Expand().Border());
    body->Add(right, wxSizerFlags(1).Expand().Border());
    top->Add(body, wxSizerFlags(1).Expand());
    wxButton* next = nullptr;
    // ButtonRow sets the next pointer, which is used below, and creates the buttons that
    // FindWindow looks up by id, so the row has to exist before the handlers are bound.
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, next, Str(IDS_NEXT)), wxSizerFlags().Expand().Border());
    SetSizer(top);

    m_grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { StoreGrid(); });
    manager->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CSongGroupManager dialog(this);
        dialog.DoModal();
        // The list is read again only if the group dialog reports a change; FillGroups then keeps
        // the ticks.
        if (dialog.m_groupsChanged)
            FillGroups();
    });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    FindWindow(IDC_BACK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NavigateBack(2); });
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_wizard->Finish(wxID_CANCEL); });
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowHelp(m_wizard->IsSlideMode() ? kHelpSlides : kHelpLyricImport);
    });
    // The list is filled for both cases. ClearFields resets the fields and also marks that no song
    // has been made yet, while a given song only has its fields shown.
    FillGroups();
    if (!songGiven)
        ClearFields();
    else
        ShowFields();
}

CSlideTextDialog::~CSlideTextDialog() = default;

void CSlideTextDialog::OnActivatePage()
{
    // The text is loaded on each activation, because going back and choosing other slides can
    // change it. ChangeValue sends no text event.
    m_text->ChangeValue(TheSlideImportState().LyricText);
    m_text->SetInsertionPoint(0);
}

// Maps a field number to its string in m_fields. An unknown number falls to Info, so the result is
// never null and callers dereference it without a check.
wxString* CSlideTextDialog::FieldString(int field)
{
    switch (field) {
    case kFieldTitle: return &m_fields.Title;
    case kFieldCueName: return &m_fields.CueName;
    case kFieldAuthor: return &m_fields.Author;
    case kFieldCopyright: return &m_fields.Copyright;
    case kFieldSongId: return &m_fields.SongId;
    case kFieldCcli: return &m_fields.Ccli;
    case kFieldPage: return &m_fields.Page;
    default: return &m_fields.Info;
    }
}

// Copies the whole grid into m_fields. Categories carry no field number; their empty client data
// would be read as field 0 and overwrite that field.
void CSlideTextDialog::StoreGrid()
{
    for (wxPropertyGridIterator it = m_grid->GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (property->IsCategory())
            continue;
        *FieldString(int(reinterpret_cast<intptr_t>(property->GetClientData()))) = property->GetValueAsString();
    }
}

// The reverse of StoreGrid: writes m_fields over every property, so a grid edit that was not
// stored first is lost.
void CSlideTextDialog::ShowFields()
{
    for (wxPropertyGridIterator it = m_grid->GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (!property->IsCategory())
            property->SetValue(*FieldString(int(reinterpret_cast<intptr_t>(property->GetClientData()))));
    }
    m_grid->Refresh();
}

void CSlideTextDialog::ClearFields()
{
    // Replaces all fields at once, then supplies a new unique id, since OnNext refuses an empty
    // one.
    m_fields = SongDataFields();
    m_fields.SongId = MakeUniqueSongID("U-0001", true, false);
    ShowFields();
    FillGroups();
    // The next "Next >" makes a new song.
    m_songMade = false;
}

void CSlideTextDialog::FillGroups()
{
    // Ticks are remembered by name, as row positions can shift when groups are added or removed.
    // With A and B ticked, renaming B to C in the manager leaves only A ticked.
    std::vector<wxString> checked;
    for (unsigned i = 0; i < m_groups->GetCount(); ++i)
        if (m_groups->IsChecked(i))
            checked.push_back(m_groups->GetString(i));
    m_groups->Clear();
    std::vector<SongGroupRow> rows;
    ReadSongGroups(rows);
    for (const SongGroupRow& row : rows) {
        // Append returns the row actually used, which is the one to tick.
        const int at = m_groups->Append(row.Name);
        if (std::find(checked.begin(), checked.end(), row.Name) != checked.end())
            m_groups->Check(unsigned(at));
    }
}

void CSlideTextDialog::PasteSelection(int field)
{
    // Text still being typed in a cell is not yet in the property. It is committed and stored
    // first, because ShowFields rewrites every cell from m_fields and would otherwise discard it.
    if (m_grid->IsEditorFocused())
        m_grid->CommitChangesFromEditor();
    StoreGrid();
    if (PasteIntoSongField(field, m_text->GetStringSelection(), *FieldString(field)))
        ShowFields();
}

// Checks the fields, brings the state's song up to date and moves on. A false result leaves the
// user on the page with the song unchanged.
bool CSlideTextDialog::OnNext()
{
    if (m_grid->IsEditorFocused())
        m_grid->CommitChangesFromEditor();
    StoreGrid();
    if (m_fields.Title.empty() || m_fields.SongId.empty()) {
        ShowMessageBoxId(IDS_TITLE_AND_ID, MB_OK);
        return false;
    }
    // A negative result means that no record has this title and id. A hit is accepted only if it
    // is the record this run saved itself: with saved record 7, finding 7 passes after "< Back",
    // while finding 9 stops here.
    const int record = FindSongRecordInLibrary(m_fields.Title, m_fields.SongId);
    if (record >= 0 && record != m_wizard->GetSavedSongRecord()) {
        ShowMessageBoxId(IDS_RECORD_EXISTS, MB_OK);
        return false;
    }
    // FillSong may replace the song object, so it has to run before the groups are set; otherwise
    // they would go to the song being thrown away.
    FillSong();
    std::vector<wxString> groups;
    for (unsigned i = 0; i < m_groups->GetCount(); ++i)
        if (m_groups->IsChecked(i))
            groups.push_back(m_groups->GetString(i));
    if (CLyricItem* song = TheSlideImportState().CurrentSong.get())
        SetSongGroups(*song, groups);
    Navigate(2);
    return true;
}

void CSlideTextDialog::FillSong()
{
    SlideImportState& state = TheSlideImportState();
    // The first "Next >" of a run makes the song; later ones (after "< Back") keep it with
    // its tags and play order and only fill its fields again, unless other slides gave
    // another text: then its stanzas would no longer be in the text.
    const bool textChanged = m_songMade && state.LyricText != m_songText;
    // A given song is kept even if the text differs. Without one, the song is made on the first
    // pass or after a text change. A missing song is always made anew, for instance after an
    // import that handed the cue over and emptied the state.
    if ((!m_songGiven && (!m_songMade || textChanged)) || !state.CurrentSong) {
        // Destroys the old song while the lyric page's tagger may still point to it. Nothing may
        // use the tagger until Restore below gives it the state's current song.
        state.CurrentSong.reset();
        std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, false);
        if (auto* song = dynamic_cast<CLyricItem*>(made.get())) {
            made.release();
            state.CurrentSong.reset(song);
            if (!state.LyricTemplateName.empty())
                ApplyTemplateByName(song, state.LyricTemplateName, true);
        }
        m_songMade = true;
        // Text and template name are remembered as they were used, so the next "Next >" can tell
        // which of them changed.
        m_songText = state.LyricText;
        m_songTemplate = state.LyricTemplateName;
        // "Add Lyrics" drops what it tagged in the replaced song and starts again from the
        // new text.
        if (SlideLyricDialog* lyric = m_wizard->GetLyricPage())
            lyric->Restore();
    } else if (m_songMade && state.LyricTemplateName != m_songTemplate) {
        // Another template picked after "< Back": the kept song takes it, tags and play order stay.
        ApplyTemplateByName(state.CurrentSong.get(), state.LyricTemplateName, true);
        m_songTemplate = state.LyricTemplateName;
    }
    // Runs for new and kept songs alike, after any template has been applied.
    if (state.CurrentSong)
        FillSongFields(*state.CurrentSong, m_fields);
}

// ---------------------------------------------------------------- Add Lyrics

SlideLyricDialog::SlideLyricDialog(SlideImport* wizard)
    : CSlideImportPage(wizard, IDD), m_wizard(wizard), m_tagger(TheSlideImportState().CurrentSong.get()),
      m_timer(this, 1)
{
    const wxFont& font = wizard->GetTitleFont();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Caption(this, IDC_CAPTION, IDS_ADD_LYRICS, font), wxSizerFlags().Border());
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 300)),
                            wxTE_MULTILINE | wxTE_NOHIDESEL);

    // The three id tables, m_numbers and m_spins share one index. It is also the argument of
    // TagStanza, where 0 to 3 serve directly as the stanza type and 4 is the "Other" row with its
    // own list of kinds.
    static const int buttonIds[5] = {IDC_VERSE, IDC_CHORUS, IDC_BRIDGE, IDC_ENDING, IDC_OTHER};
    static const int numberIds[5] = {IDC_VERSE_NUMBER, IDC_CHORUS_NUMBER, IDC_BRIDGE_NUMBER, IDC_ENDING_NUMBER,
                                     IDC_OTHER_NUMBER};
    static const int spinIds[5] = {1053, 1054, 1055, 2156, 2158};
    auto* tags = new wxFlexGridSizer(3, 4, 4);
    for (int i = 0; i < 5; ++i) {
        // Adding the index to IDS_VERSE requires the first four caption strings to have
        // consecutive ids in the same order as the tables.
        auto* button = new wxButton(this, buttonIds[i], i < 4 ? Str(IDS_VERSE + unsigned(i)) : Str(IDS_OTHER));
        m_numbers[size_t(i)] = new wxTextCtrl(this, numberIds[i], "1", wxDefaultPosition, FromDIP(wxSize(44, -1)));
        m_spins[size_t(i)] = new wxSpinButton(this, spinIds[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        // The same range, 1 to 255, is tested in the text handler below and in SetNumber; change
        // all three together.
        m_spins[size_t(i)]->SetRange(1, 255);
        m_spins[size_t(i)]->SetValue(1);
        auto* numberRow = new wxBoxSizer(wxHORIZONTAL);
        numberRow->Add(m_numbers[size_t(i)]);
        numberRow->Add(m_spins[size_t(i)]);
        tags->Add(button, wxSizerFlags().Expand());
        tags->Add(numberRow);
        if (i == 4) {
            m_otherKind = new wxChoice(this, IDC_OTHER_KIND);
            // The list position is later passed on as the kind, so the strings must stay in kind
            // order with consecutive ids.
            for (int k = 0; k < kOtherStanzaKinds; ++k)
                m_otherKind->Append(Str(IDS_FIRST_OTHER_KIND + unsigned(k)));
            m_otherKind->SetSelection(0);
            tags->Add(m_otherKind);
        } else {
            // Fills the third column; without it the next row's button would move up into this
            // row.
            tags->AddSpacer(0);
        }
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { TagStanza(i); });
        // ChangeValue raises no text event, so the arrows do not trigger the text handler in
        // return.
        m_spins[size_t(i)]->Bind(wxEVT_SPIN, [this, i](wxSpinEvent& event) {
            m_numbers[size_t(i)]->ChangeValue(wxString::Format("%d", event.GetPosition()));
        });
        // A typed number moves the arrows too, so the next click goes on from it.
        m_numbers[size_t(i)]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent& event) {
            // Typing 12 sets the arrows to 12, so the next click up gives 13. Typing 300 or
            // letters leaves them where they were.
            long typed = 0;
            if (m_numbers[size_t(i)]->GetValue().ToLong(&typed) && typed >= 1 && typed <= 255)
                m_spins[size_t(i)]->SetValue(int(typed));
            event.Skip();
        });
    }
    auto* restore = new wxButton(this, IDC_RESTORE, Str(IDS_RESTORE));
    auto* restoreRow = new wxBoxSizer(wxHORIZONTAL);
    restoreRow->Add(restore);
    restoreRow->Add(new wxStaticText(this, wxID_ANY, Str(IDS_RESTORE_NOTE)), wxSizerFlags().Center().Border(wxLEFT, 4));

    m_contents = new CContentListBox(this, IDC_CONTENTS, wxDefaultPosition, FromDIP(wxSize(140, 200)));
    m_tree = new CPlayOrderTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(180, 200)));
    m_tree->SetRemoveTarget(m_contents);
    m_add = new wxButton(this, IDC_ADD, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_remove = new wxButton(this, IDC_REMOVE, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_deleteAll = new wxButton(this, IDC_DELETE_ALL, "Del", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // The pictures stand for the signs; the tips keep their words.
    ShowButtonPicture(m_add, kPlayOrderAddPicture);
    ShowButtonPicture(m_remove, kPlayOrderRemovePicture);
    ShowButtonPicture(m_deleteAll, kPlayOrderClearPicture);
    m_add->SetToolTip(Str(IDS_ADD));
    m_remove->SetToolTip(Str(IDS_DELETE));
    m_deleteAll->SetToolTip(Str(IDS_DELETE_ALL));
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(m_add);
    middle->Add(m_remove, wxSizerFlags().Border(wxTOP, 4));
    middle->Add(m_deleteAll, wxSizerFlags().Border(wxTOP, 4));
    auto* order = new wxBoxSizer(wxHORIZONTAL);
    order->Add(m_contents, wxSizerFlags(1).Expand());
    order->Add(middle, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, 4));
    order->Add(m_tree, wxSizerFlags(1).Expand());

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(tags);
    right->Add(restoreRow, wxSizerFlags().Border(wxTOP, 4));
    right->Add(Caption(this, IDC_PLAY_ORDER_CAPTION, IDS_SET_PLAY_ORDER, font), wxSizerFlags().Border(wxTOP, 6));
    right->Add(order, wxSizerFlags(1).Expand());
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_text, wxSizerFlags(1).Expand().Border());
    body->Add(right, wxSizerFlags(1).Expand().Border());
    top->Add(body, wxSizerFlags(1).Expand());
    wxButton* import = nullptr;
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, import, Str(IDS_IMPORT)), wxSizerFlags().Expand().Border());
    SetSizer(top);

    m_otherKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectOtherKind(m_otherKind->GetSelection()); });
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Restore(); });
    m_contents->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_contentsSelection = m_contents->GetSelection(); });
    // The dropped row becomes the current selection first, because InsertIntoPlayOrder takes the
    // stanza from m_contentsSelection and not from an argument.
    Bind(EVT_CONTENT_DROPPED, [this](wxCommandEvent& event) {
        m_contentsSelection = event.GetInt();
        InsertIntoPlayOrder(m_tree->GetDropPosition());
    });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
    m_deleteAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteAll(); });
    import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); });
    FindWindow(IDC_BACK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NavigateBack(2); });
    // Tags are dropped and the timer is stopped before the wizard finishes, so no later tick
    // reaches UpdateButtons.
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Clear();
        m_timer.Stop();
        m_wizard->Finish(wxID_CANCEL);
    });
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowHelp(m_wizard->IsSlideMode() ? kHelpLyricsInSlides : kHelpLyricImport);
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateButtons(); });

    ResetTags();
    // Polls five times a second, so the buttons follow changes in the list and the tree that do
    // not come through this page's own handlers.
    m_timer.Start(200);
}

SlideLyricDialog::~SlideLyricDialog()
{
    m_timer.Stop();
}

void SlideLyricDialog::OnActivatePage()
{
    // Coming back from the song data keeps the tags and what is left of the text.
    if (m_tagger.Tags().empty()) {
        m_text->ChangeValue(TheSlideImportState().LyricText);
        m_text->SetInsertionPoint(0);
    }
}

void SlideLyricDialog::ResetTags()
{
    // The pointer is fetched again because FillSong may have put another song in the state since
    // the last call.
    m_tagger.SetSong(TheSlideImportState().CurrentSong.get());
    m_tagger.Reset();
    for (size_t i = 0; i < m_numbers.size(); ++i)
        SetNumber(i, 1);
    m_contents->Clear();
    m_contentsSelection = -1;
    m_tree->LoadItem(nullptr);
}

// Brings back the full converted text, including stanzas already taken out, and therefore has to
// drop the tags as well, or the same text could be tagged twice.
void SlideLyricDialog::Restore()
{
    m_text->ChangeValue(TheSlideImportState().LyricText);
    m_text->SetInsertionPoint(0);
    ResetTags();
}

void SlideLyricDialog::TagStanza(int button)
{
    // "Other" counts every press of its kind, an empty selection too.
    int type = button;
    if (button == 4) {
        // With nothing chosen GetSelection gives -1, which is treated as the first kind.
        const int kind = std::max(m_otherKind->GetSelection(), 0);
        type = OtherStanzaType(kind);
        m_tagger.NextOtherCounter(kind);
    }
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    const wxString text = m_text->GetRange(from, to);
    if (text.empty()) {
        ShowMessageBoxId(IDS_SELECT_TEXT, MB_OK);
        return;
    }
    // Anything that is not a whole number is passed on as 0, leaving the range check to the
    // tagger.
    long number = 0;
    if (!m_numbers[size_t(button)]->GetValue().ToLong(&number))
        number = 0;
    int next = 0;
    // A missing text or bad number returns at once, so the box keeps what was typed. The other two
    // results go on to SetNumber, so the box moves to the next number even when the stanza already
    // existed.
    switch (m_tagger.Tag(type, int(number), text, next)) {
    case TagResult::NoText: ShowMessageBoxId(IDS_SELECT_TEXT, MB_OK); return;
    case TagResult::BadNumber: ShowMessageBoxId(IDS_NUMBER_RANGE, MB_OK); return;
    case TagResult::Exists:
        ShowMessageBox(wxString::Format(Str(IDS_STANZA_EXISTS), m_tagger.ExistingName()), MB_ICONEXCLAMATION);
        break;
    case TagResult::Added:
        // Only a stanza that was added takes its text out of the converted text.
        m_text->Remove(from, to);
        RefillContents();
        break;
    }
    SetNumber(size_t(button), next);
}

// The box shows whatever number it is given, but the arrows follow only within their range: 256
// would appear in the box while the arrows keep their old value.
void SlideLyricDialog::SetNumber(size_t button, int number)
{
    m_numbers[button]->ChangeValue(wxString::Format("%d", number));
    if (number >= 1 && number <= 255)
        m_spins[button]->SetValue(number);
}

void SlideLyricDialog::SelectOtherKind(int index)
{
    if (index < 0)
        return;
    // Only reads the counter of this kind; it is TagStanza that advances it.
    SetNumber(4, m_tagger.OtherCounter(index));
}

// Rebuilds the list from the song's Content in its order. The row index is later handed to
// InsertStanzaIntoPlayOrder, so rows must not be sorted or filtered separately.
void SlideLyricDialog::RefillContents()
{
    CLyricItem* song = m_tagger.GetSong();
    std::vector<SlideReference> references;
    if (song)
        for (const CVerse10WithText& entry : song->Content)
            references.push_back({wxUniChar(entry.SlideType), entry.Number, entry.GetName(), entry.Text});
    // The result is a row to select. If it is out of range the first row is taken, and an empty
    // list has no selection.
    const int match = m_contents->FillEntries(references, nullptr, wxUniChar(SlideBlank), 0, false);
    if (match >= 0 && match < int(m_contents->GetCount()))
        m_contents->SetSelection(match);
    else if (m_contents->GetCount() > 0)
        m_contents->SetSelection(0);
    // SetSelection sends no list event, so the stored index has to be read back here; on an empty
    // list it becomes -1, which disables the add button.
    m_contentsSelection = m_contents->GetSelection();
}

// Called after the play order in the song was changed: the song is edited first and the tree is
// then loaded from it.
void SlideLyricDialog::Reload()
{
    if (CLyricItem* song = m_tagger.GetSong())
        m_tree->LoadItem(song);
    else
        m_tree->LoadItem(nullptr);
    UpdateButtons();
}

void SlideLyricDialog::InsertIntoPlayOrder(int position)
{
    CLyricItem* song = m_tagger.GetSong();
    if (!song || m_contentsSelection < 0)
        return;
    InsertStanzaIntoPlayOrder(*song, m_contentsSelection, position);
    Reload();
}

void SlideLyricDialog::AddSelected()
{
    if (m_contentsSelection < 0)
        return;
    InsertIntoPlayOrder(m_tree->GetSelectedPosition());
}

void SlideLyricDialog::RemoveSelected()
{
    CLyricItem* song = m_tagger.GetSong();
    if (!song)
        return;
    const int position = m_tree->GetSelectedPosition();
    // The tags are read again only if a stanza was really removed. With no tree row selected the
    // position is negative and the song stays as it is.
    if (position >= 0 && RemoveStanzaFromPlayOrder(*song, position))
        m_tagger.TakeTagsFromSong();
    Reload();
}

void SlideLyricDialog::DeleteAll()
{
    if (CLyricItem* song = m_tagger.GetSong()) {
        // Empties the play order but not Content, so the tagged stanzas stay in the list and can
        // be added again.
        song->Slides.RemoveAll();
        song->CurrentPage = 0;
    }
    Reload();
}

void SlideLyricDialog::UpdateButtons()
{
    m_add->Enable(m_contents->GetCount() > 0 && m_contentsSelection != -1);
    // Counts only direct children of the root. The remove button needs just a non-empty order, so
    // RemoveSelected itself checks for a selected row.
    const bool hasOrder = m_tree->GetChildrenCount(m_tree->GetRootItem(), false) > 0;
    m_remove->Enable(hasOrder);
    m_deleteAll->Enable(hasOrder);
}

// Unlike ResetTags, leaves the tagger's song pointer, the number boxes and the text alone.
void SlideLyricDialog::Clear()
{
    m_tagger.Reset();
    m_contents->Clear();
    m_contentsSelection = -1;
    m_tree->LoadItem(nullptr);
}

// Saves the song, then adds the cue unless in song mode. Each early return keeps the song and its
// play order, so the user can correct something and press the button again.
bool SlideLyricDialog::OnImport()
{
    SlideImportState& state = TheSlideImportState();
    CLyricItem* song = m_tagger.GetSong();
    if (!song || song->Slides.IsEmpty()) {
        ShowMessageBoxId(IDS_CREATE_PLAY_ORDER, MB_OK);
        return false;
    }
    wxBusyCursor wait;
    PrepareSongForLibrary(*song, state.CommonBackgroundPath);
    // A record an earlier Import of this run saved takes the title and id as they are now,
    // so the save goes over it instead of adding a second record.
    const int saved = m_wizard->GetSavedSongRecord();
    // If record 7 was saved and the title then changed, the lookup no longer gives 7, so record 7
    // is renamed first. With title and id unchanged the lookup gives 7 and this step is skipped.
    if (saved >= 0 && FindSongRecordInLibrary(song->SongTitle, song->SongID) != saved)
        UpdateSongTitleAndId(song->SongID, song->SongTitle, saved);
    if (!SaveSongToLibrary(*song, false)) {
        ShowMessageBox(Str(IDS_INVALID_SAVING_LYRIC), MB_OK);
        return false;
    }
    // Copies are needed because the song may be destroyed below, before the finders are told what
    // to show.
    const wxString title = song->SongTitle;
    const wxString songId = song->SongID;
    if (state.SongMode) {
        if (state.CheckedCount >= 1)
            state.ResultMessage = Str(IDS_DATA);
    } else {
        SlideConversionJob job;
        job.Kind = 2;
        if (!ConvertCues(kInsertGraphicCueCommand, job)) {
            // The record is saved but no script took the cue: the song and its play order
            // stay, so a later Import can add the cue.
            m_wizard->SetSavedSongRecord(FindSongRecordInLibrary(title, songId));
            if (GetSongDialogHooks().showSongInFinders)
                GetSongDialogHooks().showSongInFinders(title, songId);
            ShowMessageBoxId(IDS_CUES_NOT_ADDED, MB_ICONERROR);
            return false;
        }
        // The script has the song's lyric cue now.
        m_tagger.SetSong(nullptr);
        // The tagger gives up its pointer before this line destroys the song.
        state.CurrentSong.reset();
        if (state.CheckedCount >= 1)
            state.ResultMessage = Str(IDS_LYRIC_CUE) + ".";
    }
    // The run is complete, so the record is forgotten; a later song with the same title and id is
    // then treated as a duplicate.
    m_wizard->SetSavedSongRecord(-1);
    Navigate(2);
    // The hook is optional and is tested before each call.
    if (GetSongDialogHooks().showSongInFinders)
        GetSongDialogHooks().showSongInFinders(title, songId);
    // The song stays the state's (song mode) but its tags leave the page.
    m_tagger.SetSong(nullptr);
    // Comes after the tagger has let go of the song, so resetting the tags has no song to work on.
    Clear();
    return true;
}
