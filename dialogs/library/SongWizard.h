// The New Song Wizard: a wizard-mode sheet whose pages fill one new lyric cue (template,
// title, author and groups, stanzas, play order) and save it to the song library on
// Finish, then offer to start over; and the lyric-cue template chooser that stands in
// for it when the wizard is switched off.
#pragma once

#include "base/HelpTopics.h"
#include "controls/MRUList.h"
#include "controls/gui/BaseDialog.h"
#include "controls/gui/PropertySheet.h"
#include "model/Verse.h"

#include <functional>
#include <memory>

class CChildTemplateDialog;
class CContentListBox;
class CLyricItem;
class CMainItem;
class CPlayOrderTreeCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxListCtrl;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;

// What the wizard asks of the rest of the program; each may be empty.
struct SongWizardHooks {
    // The options UseWizardForNewSongs and ShowSongWizardIntroduction.
    std::function<bool()> useWizardForNewSongs;
    std::function<bool()> showIntroduction;
    std::function<void(bool on)> setShowIntroduction;
    // Sets the help context the Help command opens; returns the one before.
    std::function<int(int context)> setHelpContext;
    // The Help command, over the context set above; empty without a help book (the
    // sheet's Help button is then disabled).
    std::function<void()> showHelp;
    // The cue properties box takes a new lyric cue (its new-song flag set); false when
    // there is none to take it.
    std::function<bool(std::unique_ptr<CLyricItem>& cue)> editNewSongCue;
    // A song with a sync-service GUID was saved: the quick lyrics deck hears of it (1538).
    std::function<void(const wxString& guid)> tellQuickLyricsDeck;
    // The Close of the confirmation: the opener's song finder shows the new record (1425).
    std::function<void(wxWindow* opener, int record, const wxString& title, const wxString& songId)> notifyOpener;
};
SongWizardHooks& GetSongWizardHooks();

constexpr int kSongWizardHelpContext = helptopic::kSongWizard;

// The page or dialog that embeds a lyric-cue template gallery over its placeholder 1738
// and keeps the item the chosen template is applied to.
template <class Base>
class SelectLyricCueTemplateDialogT : public Base {
public:
    enum { IDC_TEMPLATE_PLACEHOLDER = 1738 };
    template <class... Args>
    explicit SelectLyricCueTemplateDialogT(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    void SetTemplateItem(CMainItem* item) { m_templateItem = item; }
    CMainItem* GetTemplateItem() const { return m_templateItem; }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }

protected:
    // Builds the placeholder and the gallery over it; the gallery's notices reattach the item.
    void BuildGallery(wxSizer* sizer);
    CMainItem* m_templateItem = nullptr;
    CChildTemplateDialog* m_gallery = nullptr;
};

class CWizardSheet : public CSPPropertySheet {
public:
    CWizardSheet(wxWindow* parent, const wxString& caption);
};

class CSongWizardIntroduction : public CBasePage, public IWizardPage {
public:
    enum { IDD = 530, IDC_DONT_SHOW = 1995 };
    explicit CSongWizardIntroduction(wxWindow* parent);
    bool OnSetActive() override;
    bool DontShowAgain() const;
    wxCheckBox* GetDontShowBox() const { return m_dontShow; }

private:
    wxCheckBox* m_dontShow = nullptr;
};

class CSongWizardTemplate : public SelectLyricCueTemplateDialogT<CBasePage>, public IWizardPage {
public:
    enum { IDD = 22993 };
    CSongWizardTemplate(CLyricItem* song, wxWindow* parent);
    ~CSongWizardTemplate() override;
    bool OnSetActive() override;
};

class CSongWizardTitleTheSong : public CBasePage, public IWizardPage {
public:
    enum { IDD = 22994, IDC_CUE_NAME = 1720, IDC_SONG_ID = 1814, IDC_TITLE = 1813 };
    CSongWizardTitleTheSong(CLyricItem* song, wxWindow* parent, bool useSongData = false);
    ~CSongWizardTitleTheSong() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    void OnTitleLeft();
    void OnCueNameLeft();

    wxComboBox* GetCueNameCombo() const { return m_cueNameCombo; }
    wxTextCtrl* GetTitleField() const { return m_titleField; }
    wxTextCtrl* GetSongIdField() const { return m_songIdField; }

private:
    CLyricItem* m_song;
    bool m_useSongData;
    std::unique_ptr<IComboItems> m_historyItems;
    CComboHistory m_history;
    wxComboBox* m_cueNameCombo = nullptr;
    wxTextCtrl* m_songIdField = nullptr;
    wxTextCtrl* m_titleField = nullptr;
};

class CSongWizardAddAuthor : public CBasePage, public IWizardPage {
public:
    enum { IDD = 22995, IDC_AUTHOR = 1541, IDC_COPYRIGHT = 1169, IDC_COPYRIGHT_SYMBOL = 2012, IDC_GROUPS = 1815,
           IDC_MANAGE = 1890, IDC_DELETE_GROUP = 1891 };
    CSongWizardAddAuthor(CLyricItem* song, wxWindow* parent);
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    void InsertCopyrightSymbol();
    void ManageGroups();
    void DeleteSelectedGroup();

    wxListCtrl* GetGroupList() const { return m_groups; }
    wxTextCtrl* GetAuthorField() const { return m_author; }
    wxTextCtrl* GetCopyrightField() const { return m_copyright; }

private:
    void RefillGroups();
    void StoreFields();

    CLyricItem* m_song;
    bool m_handleChanges = false;
    wxTextCtrl* m_author = nullptr;
    wxTextCtrl* m_copyright = nullptr;
    wxListCtrl* m_groups = nullptr;
};

class CSongWizardAddLyric : public CBasePage, public IWizardPage {
public:
    enum { IDD = 22996, IDC_STANZA_LIST = 1900, IDC_TYPE = 1901, IDC_NUMBER = 1902, IDC_TEXT = 1903,
           IDC_ADD_STANZA = 2018 };
    CSongWizardAddLyric(CVerseArray10WithText& content, wxWindow* parent);
    bool OnSetActive() override;
    int OnWizardNext() override;
    // Add Stanza; false when the fields were refused.
    bool AddStanza();

    wxChoice* GetTypeCombo() const { return m_type; }
    wxSpinCtrl* GetNumberSpin() const { return m_number; }
    wxTextCtrl* GetTextField() const { return m_text; }
    wxListBox* GetStanzaList() const { return m_list; }

private:
    void FillList(int selectIndex);
    void OnTypeChosen();
    void OnStanzaChosen();
    // Text typed into the field since it was last filled goes into its stanza, as Add
    // Stanza would put it: choosing another stanza must not throw an edit away.
    void KeepTypedText();

    CVerseArray10WithText& m_content;
    // The field's text as the page last filled it.
    wxString m_filledText;
    wxChoice* m_type = nullptr;
    wxSpinCtrl* m_number = nullptr;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_text = nullptr;
};

class CSongWizardSetPlayOrder : public CBasePage, public IWizardPage {
public:
    enum { IDD = 22997, IDC_ADD = 1279, IDC_REMOVE = 1281, IDC_CLEAR = 1874, IDC_CONTENTS = 1041, IDC_TREE = 1082 };
    CSongWizardSetPlayOrder(CLyricItem* song, unsigned templateId, wxWindow* parent);
    bool OnSetActive() override;
    bool OnWizardFinish() override;
    int OnWizardNext() override;

    void AddChosenEntry();
    void InsertEntryAt(int contentsIndex, int position);
    void RemoveSelected();
    void ClearAll();
    void MoveSlides(int from, int to, bool copy);
    void UpdateButtons();
    // Shows a song whose play order exists already: no play order is made afresh.
    void ShowExistingPlayOrder();

    CContentListBox* GetContentsList() const { return m_contents; }
    CPlayOrderTreeCtrl* GetTree() const { return m_tree; }
    // The same as the toolkit's controls.
    wxListBox* GetContentsListBox() const;
    wxTreeCtrl* GetTreeCtrl() const;
    wxButton* GetAddButton() const { return m_add; }
    wxButton* GetRemoveButton() const { return m_remove; }
    wxButton* GetClearButton() const { return m_clear; }

private:
    void Reload();
    bool SaveSong();

    CLyricItem* m_song;
    bool m_prepared = false;
    int m_chosenContents = -1;
    int m_chosenPosition = -1;
    wxButton* m_add = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_clear = nullptr;
    CContentListBox* m_contents = nullptr;
    CPlayOrderTreeCtrl* m_tree = nullptr;
};

// The play order's picture buttons (add 60085, remove 60089, clear 993): the button shows
// the picture alone, and its sign becomes its tip. Without the picture the sign stays.
enum : int { kPlayOrderAddPicture = 60085, kPlayOrderRemovePicture = 60089, kPlayOrderClearPicture = 993 };
void ShowButtonPicture(wxButton* button, int picture);

class CSongWizardConfirmation : public CBaseDialog {
public:
    enum { IDD = 22998, IDC_MESSAGE = 2032 };
    CSongWizardConfirmation(CLyricItem* song, wxWindow* parent);
    wxStaticText* GetMessageText() const { return m_message; }

private:
    CLyricItem* m_song;
    wxStaticText* m_message = nullptr;
};

// The sheet of one pass, built with its pages (for the wizard and for tests).
struct SongWizardPass {
    std::unique_ptr<CLyricItem> song;
    CWizardSheet* sheet = nullptr;
    CSongWizardIntroduction* introduction = nullptr;
    CSongWizardTemplate* templatePage = nullptr;
    CSongWizardTitleTheSong* titlePage = nullptr;
    CSongWizardAddAuthor* authorPage = nullptr;
    CSongWizardAddLyric* lyricPage = nullptr;
    CSongWizardSetPlayOrder* playOrderPage = nullptr;
};
void BuildSongWizardPass(SongWizardPass& pass, wxWindow* parent, bool withIntroduction);

// "New Song": the wizard, or the template chooser when the wizard is switched off.
void RunNewSongWizard(wxWindow* parent);
// How each pass's sheet and the confirmation run (tests drive them); the defaults run
// them modally.
struct SongWizardRunners {
    std::function<int(CWizardSheet& sheet, SongWizardPass& pass)> runSheet;
    std::function<int(CSongWizardConfirmation& confirmation)> runConfirmation;
    std::function<int(wxDialog& chooser)> runTemplateChooser;
};
SongWizardRunners& GetSongWizardRunners();
