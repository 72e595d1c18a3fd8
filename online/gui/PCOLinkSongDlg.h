// Link Song: a song of a Planning Center Online plan that the song library does not know,
// beside a song finder over the library. The operator links it to a library song (after
// correcting that song's stanzas, song data or play order), adds it to the library as a
// new song, or skips it. Also the Song Data and Play Order dialogs it opens.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <functional>
#include <memory>

class CLyricItem;
class CPageSongFinder;
class CSongWizardSetPlayOrder;
class wxButton;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

enum : int {
    IDD_PCO_LINK_SONG = 25813,
    IDD_PCO_SONG_DATA = 25816,
    IDD_PCO_PLAY_ORDER = 25818,
    IDC_PCO_TITLE = 1166,
    IDC_PCO_SONG_ID = 1214,
    IDC_PCO_LYRICS = 1165,
    IDC_PCO_FINDER_PLACE = 1848,
    IDC_PCO_LIBRARY_TITLE = 1014,
    IDC_PCO_LIBRARY_ID = 1215,
    IDC_PCO_STANZAS = 1900,
    IDC_PCO_STANZA_TEXT = 1284,
    IDC_PCO_LINK = 1174,
    IDC_PCO_ADD_NEW = 1175,
    IDC_PCO_SKIP = 2,
    IDC_PCO_SONG_DATA = 6,
    IDC_PCO_STANZA = 2018,
    IDC_PCO_PLAY_ORDER = 1102,
    IDR_PCO_STANZA_MENU = 31840,
    ID_PCO_STANZA_NEW = 33208,
    ID_PCO_STANZA_DUPLICATE = 33209,
    ID_PCO_STANZA_RENAME = 33326,
    ID_PCO_STANZA_DELETE = 33210,
    IDC_PCO_DATA_AUTHOR = 1541,
    IDC_PCO_DATA_COPYRIGHT = 1169,
    IDC_PCO_DATA_CCLI = 1542,
    IDC_PCO_DATA_SYMBOL = 2012,
};

// What the dialog asks of the rest of the program.
struct PCOLinkSongHooks {
    // "Add Song" over the text and the song: true when the song went into the library,
    // with its title and song id as saved.
    std::function<bool(wxWindow* parent, const wxString& text, std::unique_ptr<CLyricItem> song, wxString& title,
                       wxString& songId)>
        addAsNewSong;
};
PCOLinkSongHooks& GetPCOLinkSongHooks();

class CPCOLinkSongDlg : public CBaseDialog {
public:
    explicit CPCOLinkSongDlg(wxWindow* parent);
    ~CPCOLinkSongDlg() override;

    // The inputs are filled first; 1174 when a song was linked or added, 2 otherwise.
    int DoModal();
    // Fills the dialog from the inputs and searches the library for the song (once).
    void Initialise();

    void LoadSelectedSong();
    void ShowStanza();
    void OnStanzaMenu();
    void RunStanzaCommand(int command);
    void OnSongData();
    void OnPlayOrder();
    void OnLink();
    void OnAddAsNew();

    wxString title;
    wxString pcoSongId;
    wxString lyrics;
    wxString ccliNumber;
    wxString author;
    wxString copyright;
    int linkedRecord = -1;

    CPageSongFinder* GetFinder() const { return m_finder; }
    CLyricItem& GetSong() const { return *m_song; }
    wxListBox* GetStanzaList() const { return m_stanzaList; }
    wxTextCtrl* GetStanzaEditor() const { return m_stanzaEditor; }
    bool IsModified() const { return m_modified; }

private:
    void StorePendingEdit();
    void AskToSave();
    void SaveSong();
    void RefillStanzas(int select);
    void EnableSongButtons(bool enable);
    void EndWith(int code);

    bool m_initialised = false;
    CPageSongFinder* m_finder = nullptr;
    wxListBox* m_stanzaList = nullptr;
    bool m_modified = false;
    int m_shownStanza = -1;
    wxTextCtrl* m_stanzaEditor = nullptr;
    wxTextCtrl* m_lyricsView = nullptr;
    std::unique_ptr<CLyricItem> m_song;
    wxStaticText* m_pcoTitle = nullptr;
    wxStaticText* m_pcoId = nullptr;
    wxStaticText* m_libraryTitle = nullptr;
    wxStaticText* m_libraryId = nullptr;
};

// Song Data: author, copyright (with a button that types "©") and CCLI number.
class CPCOSongDataDialog : public CBaseDialog {
public:
    explicit CPCOSongDataDialog(wxWindow* parent);
    int DoModal();
    void InsertCopyrightSymbol();

    wxString m_author;
    wxString m_copyright;
    wxString m_ccli;

    wxTextCtrl* GetCopyrightField() const { return m_copyrightField; }

private:
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* m_authorField = nullptr;
    wxTextCtrl* m_copyrightField = nullptr;
    wxTextCtrl* m_ccliField = nullptr;
};

// Play Order: the song wizard's play-order page over a song whose play order exists.
class CSetPlayOrderPCODialog : public CBaseDialog {
public:
    CSetPlayOrderPCODialog(CLyricItem* song, wxWindow* parent);
    int DoModal() { return ShowModal(); }
    CSongWizardSetPlayOrder* GetPage() const { return m_page; }

private:
    CSongWizardSetPlayOrder* m_page = nullptr;
};
