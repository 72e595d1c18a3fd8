/*
 * Asks for the data under which a song or a stanza is stored. The record dialogs build their
 * controls anew in each DoModal and copy the fields back to members, so one object can serve
 * several songs; PromptSaveToSongLibrary uses this to carry an answer from call to call. A new
 * record's title and Song ID together must not be in the library yet. The stanza dialogs share a
 * base that proposes and checks type and number; one adds the new stanza to m_content, the other
 * just hands back its result.
 */
#include "dialogs/library/SongRecordDialogs.h"

#include "base/GlobalHelpers.h"
#include "controls/DataExchange.h"
#include "library/SongDialogRules.h"
#include "library/SongGroups.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kStanzaTypeCount = 12;

// A required text field that is empty: 32963 and the focus on the field.
bool RequireText(wxTextEntry* entry, wxWindow* field)
{
    // Entry and field are the same control: wxTextEntry gives the text but is no window, so the
    // focus needs the second pointer. A value of spaces passes.
    if (!entry->GetValue().empty())
        return true;
    ShowMessageBoxId(IDS_FIELD_NOT_EMPTY, MB_OK | MB_ICONEXCLAMATION);
    field->SetFocus();
    return false;
}

wxSizer* LabelledRow(wxWindow* parent, const wxString& label, wxWindow* field)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(parent, wxID_ANY, label);
    text->SetMinSize(wxSize(parent->FromDIP(90), -1));
    row->Add(text, wxSizerFlags().CenterVertical());
    row->Add(field, wxSizerFlags(1).Expand());
    return row;
}

// Hands out the OK button for the caller to bind; Cancel needs no handler, as wxWidgets ends a
// dialog on wxID_CANCEL by itself. Realize has to follow both AddButton calls, since it arranges
// the buttons in the platform's order.
wxStdDialogButtonSizer* OkCancel(wxWindow* parent, const wxString& ok, const wxString& cancel, wxButton** okButton)
{
    auto* buttons = new wxStdDialogButtonSizer();
    *okButton = new wxButton(parent, wxID_OK, ok);
    (*okButton)->SetDefault();
    buttons->AddButton(*okButton);
    buttons->AddButton(new wxButton(parent, wxID_CANCEL, cancel));
    buttons->Realize();
    return buttons;
}

} // namespace

// ---------------------------------------------------------------- shared lists

void FillStanzaTypeCombo(wxChoice* combo)
{
    combo->Clear();
    // Appended in type order without gaps, so the index in the choice is the stanza type; the
    // stanza dialogs use one for the other.
    for (int type = 0; type < kStanzaTypeCount; ++type)
        combo->Append(GetStanzaTypeName(type));
}

// Matches rows to the song's groups by name and sets each row on or off, so marks from an earlier
// song do not stay. The list needs its check boxes enabled.
void CheckGroupsInList(const CLyricItem& song, wxListCtrl* list)
{
    for (long row = 0; row < list->GetItemCount(); ++row) {
        wxString name = list->GetItemText(row);
        list->CheckItem(row, song.FindGroupName(name) >= 0);
    }
}

// The checked rows replace the song's groups, so a group of the song that has no row in the list
// is lost.
void SetGroupsFromCheckList(CLyricItem& song, wxListCtrl* list)
{
    song.Groups.clear();
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->IsItemChecked(row))
            song.Groups.push_back(list->GetItemText(row));
}

// True when no record has this title and Song ID together. Otherwise the user has already been
// told, so callers just return and leave their dialog open.
bool CheckSongRecordIsNew(const wxString& title, const wxString& songId)
{
    if (FindSongRecordInLibrary(title, songId) < 0)
        return true;
    ShowMessageBoxId(IDS_RECORD_EXISTS, MB_OK);
    return false;
}

// ---------------------------------------------------------------- Add New Song Record?

CCreateNewSongDialog::CCreateNewSongDialog(wxWindow* parent, bool withDelete)
    : COwnerPlaced(parent, wxID_ANY, "Add New Song Record?"), m_withDelete(withDelete)
{
}

// The controls of an earlier run are destroyed first, so the same dialog can be shown again. The
// constructor makes no controls, so the field pointers are of use only from here on. The result is
// wxID_OK, wxID_CANCEL or IDC_DELETE.
int CCreateNewSongDialog::DoModal()
{
    DestroyChildren();
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_note = new wxStaticText(this, IDC_NOTE,
                              "The song library is inaccessible at this time, so the backup records file is being "
                              "used instead.");
    m_cueNameField = new wxTextCtrl(this, IDC_CUE_NAME, m_cueName, wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_titleField = new wxTextCtrl(this, IDC_TITLE, m_title);
    m_songIdField = new wxTextCtrl(this, IDC_SONG_ID, m_songId);
    m_cueNameField->SetMaxLength(255);
    m_titleField->SetMaxLength(255);
    m_songIdField->SetMaxLength(50);
    m_createdText = new wxStaticText(this, IDC_CREATED, FormatFileTimeText(FileTimeFromUnixSeconds(m_created)));
    m_modifiedText = new wxStaticText(this, IDC_MODIFIED, FormatFileTimeText(FileTimeFromUnixSeconds(m_modified)));
    // 50244 while the library proper is open, else 50245 and the note.
    const bool library = IsSongLibraryAvailable(SONGLIB_READY);
    m_whatAddDoes = new wxStaticText(this, IDC_WHAT_ADD_DOES,
                                     LoadResString(library ? IDS_ADD_RECORD_TO_LIBRARY : IDS_ADD_RECORD_TO_BACKUP));
    m_note->Show(!library);
    m_allSimilar = new wxCheckBox(this, IDC_ALL_SIMILAR, "Process all similar differences in this file this way");
    sizer->Add(m_note, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Cue name:", m_cueNameField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Title:", m_titleField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Song ID:", m_songIdField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Created:", m_createdText), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Modified:", m_modifiedText), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_whatAddDoes, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(m_allSimilar, wxSizerFlags().Border(wxALL, gap));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_add = new wxButton(this, wxID_OK, "Add");
    m_add->SetDefault();
    buttons->Add(m_add, wxSizerFlags().Border(wxRIGHT, gap));
    if (m_withDelete) {
        auto* remove = new wxButton(this, IDC_DELETE, "Delete");
        buttons->Add(remove, wxSizerFlags().Border(wxRIGHT, gap));
        // Delete goes without the check for an existing record and does not read the all-similar
        // box, so it answers for this song alone.
        remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            ReadFields();
            EndModal(IDC_DELETE);
        });
    }
    buttons->Add(new wxButton(this, wxID_CANCEL, "Ignore"));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    for (wxTextCtrl* field : {m_cueNameField, m_titleField, m_songIdField})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateAdd(); });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    // Bound on the dialog by ID, so Escape, which wxWidgets turns into a click on the wxID_CANCEL
    // button, goes through OnIgnore too.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnIgnore(); }, wxID_CANCEL);
    UpdateAdd();
    return ShowModal();
}

void CCreateNewSongDialog::ReadFields()
{
    m_cueName = m_cueNameField->GetValue();
    m_title = m_titleField->GetValue();
    m_songId = m_songIdField->GetValue();
}

void CCreateNewSongDialog::UpdateAdd()
{
    m_add->Enable(!m_cueNameField->IsEmpty() && !m_titleField->IsEmpty() && !m_songIdField->IsEmpty());
}

// The chosen pair is noted before the check, so it holds the last pair tried even when the record
// exists and the dialog stays open. The preset answer is set after the check, so a refused Add
// does not decide for later songs.
void CCreateNewSongDialog::OnAdd()
{
    ReadFields();
    m_chosenTitle = m_title;
    m_chosenSongId = m_songId;
    if (!CheckSongRecordIsNew(m_title, m_songId))
        return;
    if (m_allSimilar->GetValue())
        m_presetAnswer = PresetAdd;
    EndModal(wxID_OK);
}

void CCreateNewSongDialog::OnIgnore()
{
    ReadFields();
    if (m_allSimilar->GetValue())
        m_presetAnswer = PresetIgnore;
    EndModal(wxID_CANCEL);
}

// Returns whether the name, title or Song ID was changed on the way, not whether the song was
// saved. PresetIgnore returns at once, PresetAdd saves without showing the dialog, and PresetNone
// asks. The preset lives in the dialog, so a run of songs must share one object. backupSession may
// be null; then no backup record is deleted.
bool PromptSaveToSongLibrary(CLyricItem& song, CCreateNewSongDialog& dialog, bool makeUniqueId,
                             CDbSession* backupSession)
{
    if (dialog.m_presetAnswer == CCreateNewSongDialog::PresetIgnore)
        return false;
    bool changed = false;
    int answer = CCreateNewSongDialog::PresetAdd;
    if (dialog.m_presetAnswer == CCreateNewSongDialog::PresetNone) {
        dialog.m_cueName = song.GetName();
        dialog.m_title = song.SongTitle;
        dialog.m_songId = makeUniqueId ? MakeUniqueSongID(song.SongID, true, false) : song.SongID;
        dialog.m_created = song.CreateTime;
        dialog.m_modified = song.ModificationTime;
        const int result = dialog.DoModal();
        if (result == wxID_CANCEL)
            return false;
        answer = result == wxID_OK ? int(CCreateNewSongDialog::PresetAdd) : result;
        if (dialog.m_cueName != song.GetName()) {
            song.SetTitle(dialog.m_cueName);
            changed = true;
        }
        if (dialog.m_title != song.SongTitle) {
            song.SongTitle = dialog.m_title;
            changed = true;
        }
        if (dialog.m_songId != song.SongID) {
            song.SongID = dialog.m_songId;
            changed = true;
        }
    }
    if (answer == CCreateNewSongDialog::PresetAdd) {
        // The ID before it is made unique. The backup record is deleted under it, and after a
        // successful save with a backup session the song gets it back; without a session the song
        // keeps the unique ID.
        const wxString keptId = song.SongID;
        if (makeUniqueId) {
            // Made again although the dialog offered a unique ID: the user may have edited it, and
            // with PresetAdd no dialog was shown.
            const wxString unique = MakeUniqueSongID(song.SongID, true, false);
            changed = changed || unique != song.SongID;
            song.SongID = unique;
        }
        // The backup record goes only once the library has taken the song, so a failed save leaves
        // it in place.
        if (SaveSongToLibrary(song, true) && backupSession) {
            song.SongID = keptId;
            DeleteFromSongLibrary(*backupSession, song.SongTitle, keptId);
        }
    } else if (answer == CCreateNewSongDialog::IDC_DELETE && backupSession) {
        DeleteFromSongLibrary(*backupSession, song.SongTitle, song.SongID);
    }
    return changed;
}

// ---------------------------------------------------------------- Save Song

CSaveSongDialog::CSaveSongDialog(wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(IDS_SAVE_SONG)), m_caption(LoadResString(IDS_SAVE_SONG))
{
}

int CSaveSongDialog::DoModal()
{
    DestroyChildren();
    SetTitle(m_caption);
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_cueNameCombo = new wxComboBox(this, IDC_CUE_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_titleField = new wxTextCtrl(this, IDC_TITLE, m_title);
    m_songIdField = new wxTextCtrl(this, IDC_SONG_ID, m_songId);
    m_titleField->SetMaxLength(255);
    m_songIdField->SetMaxLength(50);
    if (m_song) {
        m_cueNameCombo->Append(m_song->GetDefaultName());
        if (m_song->Title != m_song->GetDefaultName() && !m_song->Title.empty())
            m_cueNameCombo->Append(m_song->Title);
        m_cueNameCombo->SetValue(m_song->GetName());
        // Entry 0 is the default name and entry 1 the title, which is left out when empty or equal
        // to the default. A CueNameType of 2 gives entry 1; with a single entry 1 < 1 fails, so
        // nothing is selected and the text from GetName stays.
        const int kind = m_song->CueNameType == 0 ? 0 : 1;
        if (kind < int(m_cueNameCombo->GetCount()))
            m_cueNameCombo->SetSelection(kind);
        // The song's own title and Song ID fill just what the caller left empty.
        if (m_title.empty())
            m_titleField->ChangeValue(m_song->SongTitle);
        if (m_songId.empty())
            m_songIdField->ChangeValue(m_song->SongID);
    } else {
        m_cueNameCombo->SetValue(m_cueName);
    }
    sizer->Add(LabelledRow(this, "Cue name:", m_cueNameCombo), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Title:", m_titleField), wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(LabelledRow(this, "Song ID:", m_songIdField), wxSizerFlags().Expand().Border(wxALL, gap));
    wxButton* save = nullptr;
    sizer->Add(OkCancel(this, "Save", "Cancel", &save), wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
    return ShowModal();
}

// The tests stop at the first empty field, so the user gets one message and the focus lands there.
// The members already hold the new values when the record check refuses.
void CSaveSongDialog::OnSave()
{
    if (!RequireText(m_cueNameCombo, m_cueNameCombo) || !RequireText(m_titleField, m_titleField) ||
        !RequireText(m_songIdField, m_songIdField))
        return;
    m_cueName = m_cueNameCombo->GetValue();
    m_title = m_titleField->GetValue();
    m_songId = m_songIdField->GetValue();
    if (!CheckSongRecordIsNew(m_title, m_songId))
        return;
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- stanza dialogs

CStanzaDialogBase::CStanzaDialogBase(wxWindow* parent, const wxString& caption, CVerseArray10WithText& content,
                                     bool withText)
    : COwnerPlaced(parent, wxID_ANY, caption), m_content(content)
{
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_type = new wxChoice(this, IDC_TYPE);
    FillStanzaTypeCombo(m_type);
    // Seven characters may be typed; the range is checked on OK.
    m_number = new wxSpinCtrl(this, IDC_NUMBER, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                              9999999, 1);
    row->Add(m_type, wxSizerFlags(1).Border(wxRIGHT, gap));
    row->Add(m_number);
    m_list = new wxListBox(this, IDC_STANZA_LIST, wxDefaultPosition, FromDIP(wxSize(240, 140)));
    // Each row carries the stanza's index in the content as client data, since the row number need
    // not be that index. It is a number in a pointer's place and must not be dereferenced.
    for (const StanzaListEntry& entry : StanzaListEntries(m_content))
        m_list->Append(entry.Label, reinterpret_cast<void*>(static_cast<intptr_t>(entry.Index)));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    if (withText) {
        m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(240, 100)),
                                wxTE_MULTILINE);
        sizer->Add(m_text, wxSizerFlags(1).Expand().Border(wxALL, gap));
    }
    sizer->Add(OkCancel(this, "OK", "Cancel", &m_ok), wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    m_type->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChosen(); });
}

// Setting the selection from code sends no wxEVT_CHOICE, so the number is proposed here as well as
// in OnTypeChosen.
void CStanzaDialogBase::FillFields(int type)
{
    m_type->SetSelection(type);
    m_number->SetValue(NextStanzaNumber(m_content, type));
    m_type->SetFocus();
}

void CStanzaDialogBase::OnTypeChosen()
{
    const int type = m_type->GetSelection();
    if (type >= 0)
        m_number->SetValue(NextStanzaNumber(m_content, type));
}

// The check both OK handlers share. On false the message has been shown and the number has the
// focus, so the caller just returns; the content is not changed either way. No selection counts as
// type 0. The range is tested first, so 300 is refused before the search for an equal stanza.
bool CStanzaDialogBase::ReadTypeAndNumber(int& type, int& number)
{
    type = std::max(0, m_type->GetSelection());
    number = m_number->GetValue();
    if (!IsValidStanzaNumber(number)) {
        ShowMessageBox("Please enter an integer between 1 and 255.", MB_OK | MB_ICONEXCLAMATION);
        m_number->SetFocus();
        return false;
    }
    const CVerse10 probe(number, uint8_t(type));
    int position = 0;
    // Found means that type and number are taken. A rename to the stanza's present type and number
    // is refused too, as the stanza meets itself in the content.
    if (FindVerse10Position(m_content, probe, position)) {
        ShowMessageBox(wxString::Format(LoadResString(IDS_STANZA_EXISTS), probe.GetName()), MB_OK | MB_ICONEXCLAMATION);
        m_number->SetFocus();
        return false;
    }
    return true;
}

CNewStanzaDialog::CNewStanzaDialog(CVerseArray10WithText& content, wxWindow* parent)
    : CStanzaDialogBase(parent, "New Stanza", content, true)
{
    FillFields(SlideVerse);
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

void CNewStanzaDialog::OnOK()
{
    int type = 0, number = 0;
    if (!ReadTypeAndNumber(type, number))
        return;
    m_stanza = CVerse10WithText(number, uint8_t(type));
    m_stanza.Text = m_text->GetValue();
    // ReadTypeAndNumber has refused a type and number already present, so there is no stanza for
    // this call to replace.
    m_position = AddOrReplaceStanza(m_content, type, number, m_stanza.Text);
    EndModal(wxID_OK);
}

// The index must lie within the content, as at() throws std::out_of_range otherwise. The rename
// flag changes just the caption; in both uses OK gives the copy in m_stanza its new type and
// number.
CStanzaDuplicateDialog::CStanzaDuplicateDialog(CVerseArray10WithText& content, int index, bool rename,
                                               wxWindow* parent)
    : CStanzaDialogBase(parent, rename ? LoadResString(IDS_RENAME_STANZA) : wxString("Duplicate Stanza"), content,
                        false),
      m_stanza(content.at(size_t(index))), m_chosen(index)
{
    FillFields(m_stanza.SlideType <= SlideInterlude ? m_stanza.SlideType : 0);
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        if (int(reinterpret_cast<intptr_t>(m_list->GetClientData(i))) == index)
            m_list->SetSelection(int(i));
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_ok->Enable(); });
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

void CStanzaDuplicateDialog::OnOK()
{
    const int selection = m_list->GetSelection();
    // m_chosen is an index into the content, not a row number. Without a selected row the index
    // from the constructor stays.
    if (selection != wxNOT_FOUND)
        m_chosen = int(reinterpret_cast<intptr_t>(m_list->GetClientData(unsigned(selection))));
    int type = 0, number = 0;
    if (!ReadTypeAndNumber(type, number))
        return;
    m_stanza.SlideType = uint8_t(type);
    m_stanza.Number = number;
    const CVerse10 probe(number, uint8_t(type));
    // The check above has found no such stanza, so this call serves for m_position alone. The
    // content stays as it is; putting the stanza in is left to the caller.
    FindVerse10Position(m_content, probe, m_position);
    EndModal(wxID_OK);
}
