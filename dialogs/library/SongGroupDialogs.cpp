/*
 * Implements the dialogs that manage song groups, add songs to groups, remove songs from them and
 * ask for a new group's name. The group lists carry each group's id in the client data of its row,
 * so a row can be turned back into a database record. Changes go to the database first and to the
 * list afterwards, and the rest of the program hears of them through the optional callbacks of
 * GetSongDialogHooks. CNewSongGroup only checks and returns a name; the dialog that opened it
 * creates the group in its own AddGroup.
 */
#include "dialogs/library/SongGroupDialogs.h"

#include "base/GlobalHelpers.h"
#include "library/LibraryMessages.h"
#include "library/SongDialogRules.h"
#include "library/SongGroups.h"
#include "library/SongLibrary.h"
#include "library/SongTable.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

// One shared instance, created at the first call. The callbacks may be unset, so they are tested
// before each call here.
SongDialogHooks& GetSongDialogHooks()
{
    static SongDialogHooks hooks;
    return hooks;
}

// Shared by reference: whoever sets it changes how the next CNewSongGroup::OnOK looks for the
// list, and OnOK clears it again.
bool& NewSongGroupFlag()
{
    static bool flag = false;
    return flag;
}

// The dialogs here pass reason 0 after adding a group and 1 after deleting one. The index is the
// group's row in the list of the sending dialog, not its database id.
void PostSongLibraryChanged(int reason, int index)
{
    if (GetSongDialogHooks().postLibraryChanged)
        GetSongDialogHooks().postLibraryChanged(reason, index);
}

// The list box does not sort itself, so the place is worked out from a copy of its texts. The new
// row has no client data yet; the caller must attach the group id at the returned index.
int InsertStringSorted(wxListBox* list, const wxString& text)
{
    std::vector<wxString> items;
    items.reserve(list->GetCount());
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    const int index = SortedInsertIndex(items, text);
    list->Insert(text, unsigned(index));
    return index;
}

namespace {

// Several groups can be selected at once, so selections are read with GetSelections.
// CNewSongGroup::OnOK finds this list by its window id.
wxListBox* MakeGroupList(wxWindow* parent)
{
    return new wxListBox(parent, IDC_SONG_GROUP_LIST, wxDefaultPosition, parent->FromDIP(wxSize(240, 220)), 0,
                         nullptr, wxLB_EXTENDED | wxLB_NEEDED_SB);
}

// Fills a group list from rows; "Database error." when reading them failed (the rows
// read so far stay).
void FillGroupList(wxListBox* list, const std::vector<SongGroupRow>& rows, bool ok)
{
    for (const SongGroupRow& row : rows) {
        const int at = list->Append(row.Name);
        // The id itself is stored in the pointer value, so id 7 becomes the pointer 7. Nothing is
        // allocated, and the pointer must not be followed or freed.
        list->SetClientData(unsigned(at), reinterpret_cast<void*>(static_cast<intptr_t>(row.GroupID)));
    }
    if (!ok)
        ShowMessageBoxId(IDS_DATABASE_ERROR, MB_OK | MB_ICONERROR);
}

// Reverses the cast of FillGroupList. The row must have had its id attached.
int GroupIdAt(wxListBox* list, int index)
{
    return int(reinterpret_cast<intptr_t>(list->GetClientData(unsigned(index))));
}

// Returns a sorted copy, so callers work from top to bottom and are not affected when the
// selection changes later.
std::vector<int> SelectedIndexes(wxListBox* list)
{
    wxArrayInt selections;
    list->GetSelections(selections);
    std::vector<int> indexes(selections.begin(), selections.end());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Changing groups needs the writable flag too; listing them needs only LibraryOpen, so a read-only
// library can still be browsed.
bool LibraryWritable() { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE); }
bool LibraryOpen() { return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN); }

// The list takes the extra space when the dialog grows; the button column keeps its width.
void LayOutGroupDialog(wxDialog* dialog, wxListBox* list, std::initializer_list<wxWindow*> buttons)
{
    const int gap = dialog->FromDIP(6);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(list, wxSizerFlags(1).Expand().Border(wxALL, gap));
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* button : buttons)
        column->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    sizer->Add(column, wxSizerFlags().Border(wxTOP | wxRIGHT | wxBOTTOM, gap));
    dialog->SetSizerAndFit(sizer);
}

} // namespace

// ---------------------------------------------------------------- Song Group Manager

CSongGroupManager::CSongGroupManager(wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Song Group Manager", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_list = MakeGroupList(this);
    m_new = new wxButton(this, IDC_NEW, "&New");
    m_delete = new wxButton(this, IDC_DELETE, "&Delete");
    auto* close = new wxButton(this, wxID_CANCEL, "Close");
    // The picker variant's "Select" is never offered here.
    auto* select = new wxButton(this, wxID_OK, "Select");
    select->Hide();
    select->Disable();
    LayOutGroupDialog(this, m_list, {m_new, m_delete, close});
    SetEscapeId(wxID_CANCEL);

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateDelete(); });
    m_new->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); });
    m_delete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });

    FillList();
    // Nothing is selected after filling, so Delete waits for UpdateDelete.
    m_delete->Disable();
    m_new->Enable(LibraryWritable());
}

// Only appends, so the list must be empty beforehand. With no open session it stays empty and no
// message appears.
void CSongGroupManager::FillList()
{
    if (!TheSongLibrary().SongLibrarySession.IsOpen())
        return;
    std::vector<SongGroupRow> rows;
    const bool ok = ReadSongGroups(rows);
    FillGroupList(m_list, rows, ok);
}

void CSongGroupManager::UpdateDelete()
{
    wxArrayInt selections;
    m_delete->Enable(m_list->GetSelections(selections) > 0 && LibraryWritable());
}

void CSongGroupManager::OnNew()
{
    // With true, OnOK checks the name against this dialog's own list.
    CNewSongGroup dialog(true, this);
    if (dialog.DoModal() == wxID_OK && !dialog.m_name.empty())
        AddGroup(dialog.m_name);
}

void CSongGroupManager::AddGroup(const wxString& name)
{
    // The search ignores case, so "Choir" counts as existing when "choir" is listed.
    if (m_list->FindString(name, false) != wxNOT_FOUND) {
        ShowMessageBoxId(IDS_SONG_GROUP_EXISTS, MB_OK | MB_ICONWARNING);
        return;
    }
    // A group the database did not take is not listed (AddSongGroup said why).
    const int groupId = AddSongGroup(name);
    if (groupId < 0)
        return;
    const int index = InsertStringSorted(m_list, name);
    // In a list with multiple selection, selecting a row keeps the others. Clearing first leaves
    // just the new group selected.
    m_list->SetSelection(wxNOT_FOUND);
    m_list->SetSelection(index);
    m_list->SetClientData(unsigned(index), reinterpret_cast<void*>(static_cast<intptr_t>(groupId)));
    m_groupsChanged = true;
    PostSongLibraryChanged(0, index);
    // Selecting from code sends no wxEVT_LISTBOX, so UpdateDelete does not run and the button is
    // enabled by hand.
    m_delete->Enable();
}

void CSongGroupManager::DeleteSelected()
{
    if (SelectedIndexes(m_list).empty())
        return;
    if (ShowMessageBoxId(IDS_DELETE_SONG_GROUPS, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Rows stay in the list during the loop, so the indexes remain right: with rows 1 and 3
    // selected, deleting the first group does not move the second.
    for (int index : SelectedIndexes(m_list)) {
        const int groupId = GroupIdAt(m_list, index);
        // The group is taken out of its songs before its own record goes. If that fails, the
        // record is kept and the loop moves on to the next group.
        if (!RemoveGroupFromSongs(groupId))
            continue;
        DeleteGroupRow(groupId);
        m_groupsChanged = true;
        PostSongLibraryChanged(1, index);
    }
    // Rereading the database shows what is really left, including groups that were skipped above.
    m_list->Clear();
    FillList();
    UpdateDelete();
}

// ---------------------------------------------------------------- Add to Song Group

CAddSongGroupDlg::CAddSongGroupDlg(wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Add to Song Group", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_list = MakeGroupList(this);
    m_add = new wxButton(this, wxID_OK, "&Add");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    m_newButton = new wxButton(this, IDC_NEW, "&New...");
    LayOutGroupDialog(this, m_list, {m_add, cancel, m_newButton});
    m_add->SetDefault();
    m_add->Disable();

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateAdd(); });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_newButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); });

    if (LibraryOpen()) {
        std::vector<SongGroupRow> rows;
        const bool ok = ReadSongGroups(rows);
        FillGroupList(m_list, rows, ok);
        // The first group is preselected so that Add works at once.
        if (m_list->GetCount() > 0)
            m_list->SetSelection(0);
        // Rows read before a database error still count, so they can be chosen.
        m_add->Enable(!rows.empty());
    }
    m_newButton->Enable(LibraryWritable());
}

void CAddSongGroupDlg::UpdateAdd()
{
    wxArrayInt selections;
    m_add->Enable(m_list->GetSelections(selections) > 0);
}

void CAddSongGroupDlg::OnNew()
{
    // With false, a name already listed is let through, and AddGroup below selects that group.
    CNewSongGroup dialog(false, this);
    if (dialog.DoModal() == wxID_OK && !dialog.m_name.empty())
        AddGroup(dialog.m_name);
}

void CAddSongGroupDlg::AddGroup(const wxString& name)
{
    // An existing name, in whatever case, creates nothing: its row becomes the only selection.
    const int existing = m_list->FindString(name, false);
    if (existing != wxNOT_FOUND) {
        m_list->SetSelection(wxNOT_FOUND);
        m_list->SetSelection(existing);
        return;
    }
    const int groupId = AddSongGroup(name);
    if (groupId < 0)
        return;
    const int index = InsertStringSorted(m_list, name);
    m_list->SetClientData(unsigned(index), reinterpret_cast<void*>(static_cast<intptr_t>(groupId)));
    // The earlier selection is kept here. If "Easter" was selected and "Choir" is added, Add
    // returns both.
    m_list->SetSelection(index);
    m_add->Enable();
    PostSongLibraryChanged(0, index);
}

void CAddSongGroupDlg::OnAdd()
{
    // The names are copied out before the dialog ends, so the caller can read them without
    // touching the list.
    m_chosenNames.clear();
    for (int index : SelectedIndexes(m_list))
        m_chosenNames.push_back(m_list->GetString(unsigned(index)));
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- Remove from Song Group

CRemoveFromSongGroupDlg::CRemoveFromSongGroupDlg(wxWindow* parent, std::vector<int> records)
    : COwnerPlaced(parent, wxID_ANY, "Remove from Song Group", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_records(std::move(records))
{
    m_list = MakeGroupList(this);
    m_remove = new wxButton(this, IDC_REMOVE, "&Remove");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    LayOutGroupDialog(this, m_list, {m_remove, cancel});
    m_remove->SetDefault();
    m_remove->Disable();

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelection(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); });

    m_selectedSongs = int(m_records.size());
    // Without records there is nothing to look up: the list stays empty and Remove stays disabled.
    if (!m_records.empty()) {
        // The wait cursor lasts until the end of this block, which covers the database query.
        wxBusyCursor wait;
        std::vector<SongGroupRow> rows;
        const bool ok = ReadGroupsOfSongs(m_records, rows);
        FillGroupList(m_list, rows, ok);
        if (m_list->GetCount() > 0)
            m_list->SetSelection(0);
        // The selection made above sends no event, so the count and the button are brought up to
        // date here.
        OnSelection();
    }
}

void CRemoveFromSongGroupDlg::OnSelection()
{
    wxArrayInt selections;
    m_selectedGroups = m_list->GetSelections(selections);
    m_remove->Enable(m_selectedGroups > 0);
}

void CRemoveFromSongGroupDlg::OnRemove()
{
    if (m_selectedGroups <= 0 || m_selectedSongs <= 0)
        return;
    std::vector<wxString> names;
    for (int index : SelectedIndexes(m_list))
        names.push_back(m_list->GetString(unsigned(index)));
    // EndModal only tells the modal loop to stop. This handler still runs to its end, so the
    // groups are removed before the caller gets the result.
    EndModal(wxID_OK);
    RemoveGroupsFromSongs(m_records, names);
    if (GetSongDialogHooks().requeryAllFinders)
        GetSongDialogHooks().requeryAllFinders();
}

// ---------------------------------------------------------------- New Song Group

CNewSongGroup::CNewSongGroup(bool fromManager, wxWindow* opener)
    : COwnerPlaced(opener, wxID_ANY, "New Song Group"), m_fromManager(fromManager), m_opener(opener)
{
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Song Group Name:"), wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    m_nameField = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(260, -1)));
    // Limits typing to 50 characters.
    m_nameField->SetMaxLength(50);
    sizer->Add(m_nameField, wxSizerFlags().Expand().Border(wxALL, gap));
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    // The handler takes the place of the standard OK handling, so a refused name keeps the dialog
    // open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    m_nameField->SetFocus();
}

void CNewSongGroup::OnOK()
{
    wxString name = m_nameField->GetValue();
    // Only a completely empty field is refused here; further checks are left to CheckNewGroupName.
    if (name.empty()) {
        ShowMessageBoxId(IDS_FIELD_NOT_EMPTY, MB_OK | MB_ICONEXCLAMATION);
        m_nameField->SetFocus();
        return;
    }
    // The manager's list when the manager opened the dialog, else Add to Song Group's;
    // while a pack's songs import the opener's list even when the parent is another window.
    // Opened from Add to Song Group, a name already listed is taken: that dialog selects
    // the existing group instead of refusing it.
    const bool fromAddDialog = !m_fromManager && !NewSongGroupFlag();
    wxWindow* owner = NewSongGroupFlag() ? m_opener : GetParent();
    NewSongGroupFlag() = false;
    // The list is null when it is not wanted, not found or not a list box. The check below then
    // treats every name as not listed.
    auto* list = owner && !fromAddDialog ? dynamic_cast<wxListBox*>(owner->FindWindow(IDC_SONG_GROUP_LIST)) : nullptr;
    const unsigned message = CheckNewGroupName(
        name, [list](const wxString& text) { return list && list->FindString(text, false) != wxNOT_FOUND; });
    // Zero means the name is accepted; any other value is the id of the message to show.
    if (message) {
        ShowMessageBoxId(message, MB_OK | MB_ICONEXCLAMATION);
        m_nameField->SetFocus();
        return;
    }
    // Set only for an accepted name, before the dialog ends, because the openers read it right
    // after DoModal.
    m_name = name;
    EndModal(wxID_OK);
}
