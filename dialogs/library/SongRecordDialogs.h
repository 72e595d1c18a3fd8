// The song record and stanza dialogs: "Add New Song Record?" for a lyric cue whose song
// is not in the library, "Save Song", "New Stanza" and "Duplicate Stanza" / "Rename
// Stanza"; the stanza type combo and the group check list that the song dialogs share.
#pragma once

#include "library/gui/SongGroupsList.h"
#include "model/Verse.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

class CDbSession;
class CLyricItem;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// The twelve stanza type names, index = stanza type.
void FillStanzaTypeCombo(wxChoice* combo);
// Ticks the rows whose group the song has.
void CheckGroupsInList(const CLyricItem& song, wxListCtrl* list);
// The song's group list becomes the ticked rows' names.
void SetGroupsFromCheckList(CLyricItem& song, wxListCtrl* list);

// Whether the title and song id are free, else 51731 was shown.
bool CheckSongRecordIsNew(const wxString& title, const wxString& songId);

class CCreateNewSongDialog : public COwnerPlaced<wxDialog> {
public:
    enum {
        IDD = 412, IDC_TITLE = 1000, IDC_SONG_ID = 1001, IDC_CUE_NAME = 1002, IDC_CREATED = 1889,
        IDC_MODIFIED = 1240, IDC_NOTE = 1909, IDC_WHAT_ADD_DOES = 1917, IDC_ALL_SIMILAR = 1916,
        IDC_DELETE = 1918,
    };
    enum PresetAnswer { PresetNone = 0, PresetAdd = 1, PresetIgnore = 2 };
    // withDelete: the backup-file variant, which offers "Delete".
    explicit CCreateNewSongDialog(wxWindow* parent, bool withDelete = false);
    int DoModal();

    wxString m_cueName, m_songId, m_title;
    int64_t m_created = 0, m_modified = 0;
    wxString m_chosenTitle, m_chosenSongId;
    int m_presetAnswer = PresetNone;

    wxButton* GetAddButton() const { return m_add; }
    wxStaticText* GetWhatAddDoes() const { return m_whatAddDoes; }
    wxStaticText* GetNote() const { return m_note; }

private:
    void ReadFields();
    void UpdateAdd();
    void OnAdd();
    void OnIgnore();

    bool m_withDelete;
    wxTextCtrl* m_cueNameField = nullptr;
    wxTextCtrl* m_songIdField = nullptr;
    wxTextCtrl* m_titleField = nullptr;
    wxStaticText* m_createdText = nullptr;
    wxStaticText* m_modifiedText = nullptr;
    wxStaticText* m_whatAddDoes = nullptr;
    wxStaticText* m_note = nullptr;
    wxCheckBox* m_allSimilar = nullptr;
    wxButton* m_add = nullptr;
};

// Asks what to do with a lyric cue whose song is not in the library (the dialog's preset
// answer first) and does it; true when the cue's name, title or song id changed.
// backupSession: the backup records file standing in for the library, or null.
bool PromptSaveToSongLibrary(CLyricItem& song, CCreateNewSongDialog& dialog, bool makeUniqueId,
                             CDbSession* backupSession);

class CSaveSongDialog : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 413, IDC_CUE_NAME = 1720, IDC_TITLE = 1813, IDC_SONG_ID = 1814 };
    explicit CSaveSongDialog(wxWindow* parent);
    // Fills the controls from the song; call before DoModal.
    int DoModal();

    wxString m_cueName, m_songId, m_title;
    wxString m_caption;
    CLyricItem* m_song = nullptr;

    wxComboBox* GetCueNameCombo() const { return m_cueNameCombo; }

private:
    void OnSave();

    wxComboBox* m_cueNameCombo = nullptr;
    wxTextCtrl* m_songIdField = nullptr;
    wxTextCtrl* m_titleField = nullptr;
};

// What the two stanza dialogs share: type combo, number, stanza list.
class CStanzaDialogBase : public COwnerPlaced<wxDialog> {
public:
    enum { IDC_STANZA_LIST = 1900, IDC_TYPE = 1901, IDC_NUMBER = 1902, IDC_TEXT = 1903 };

    wxChoice* GetTypeCombo() const { return m_type; }
    wxSpinCtrl* GetNumberSpin() const { return m_number; }
    wxListBox* GetStanzaList() const { return m_list; }

protected:
    CStanzaDialogBase(wxWindow* parent, const wxString& caption, CVerseArray10WithText& content, bool withText);
    void FillFields(int type);
    void OnTypeChosen();
    // The type and number as entered; false (message shown) when the number is out of range
    // or the stanza exists.
    bool ReadTypeAndNumber(int& type, int& number);

    CVerseArray10WithText& m_content;
    wxChoice* m_type = nullptr;
    wxSpinCtrl* m_number = nullptr;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxButton* m_ok = nullptr;
};

class CNewStanzaDialog : public CStanzaDialogBase {
public:
    enum { IDD = 502 };
    CNewStanzaDialog(CVerseArray10WithText& content, wxWindow* parent);
    int DoModal() { return ShowModal(); }

    wxTextCtrl* GetTextField() const { return m_text; }
    CVerse10WithText m_stanza{0, SlideBlank};
    int m_position = -1;

private:
    void OnOK();
};

class CStanzaDuplicateDialog : public CStanzaDialogBase {
public:
    enum { IDD = 22981 };
    CStanzaDuplicateDialog(CVerseArray10WithText& content, int index, bool rename, wxWindow* parent);
    int DoModal() { return ShowModal(); }

    CVerse10WithText m_stanza;
    int m_chosen = 0;
    int m_position = -1;

private:
    void OnOK();
};
