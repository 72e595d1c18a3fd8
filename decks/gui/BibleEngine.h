// The Bible engine: the part of a window through which the operator finds passages. A
// version combo box, a passage combo box with its history, the passage picker, and the
// excerpt list of a text search. Two hosts carry it: the Select Passage dialog and the
// quick Bible deck.
#pragma once

#include "decks/BiblePassage.h"
#include "decks/Container.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CBibleItem;
class CBibleVersionComboBox;
class CBiblePicker;
class CComboHistory;
class CComboItemsAdapter;
class CExcerptListCtrl;
class CTooltipComboBox;
class IProfileValues;
class wxListBox;
class wxStaticText;
class wxWindow;

// Mode word of the quick Bible deck's engine.
inline constexpr int kScriptelEngineMode = 5800;

// Control ids of the engine's controls.
enum : int {
    IDC_BIBLE_VERSION = 1017,
    IDC_PASSAGE_COMBO = 1657,
    IDC_GO = 1114,
    IDC_PASSAGE_MODE = 1651,
    IDC_SEARCH_MODE = 1650,
    IDC_STATUS = 1820,
    IDC_EXCERPTS = 1823,
};

class CBibleEngine {
public:
    explicit CBibleEngine(int modeWord);
    ~CBibleEngine();
    CBibleEngine(const CBibleEngine&) = delete;
    CBibleEngine& operator=(const CBibleEngine&) = delete;

    // Makes the controls as children of parent; the host places them.
    void CreateControls(wxWindow* parent, bool multipleHits, bool deckLook);
    // Binds the engine to its host: the working cue, the host told of loads and
    // completed passages, the selected list (may be null), the profile of the histories.
    void Init(CBibleItem* workingCue, wxWindow* host, bool multiSelection, wxListBox* selectedList,
              IProfileValues* profile);

    // Runs the passage combo box's text; false when nothing was loaded or found.
    bool RunQuery(bool fromList, bool add, bool versionChanged);
    // Parses into the working cue; text out (empty on failure).
    void ParsePassageText(wxString& text, bool fromList, bool& versionChanged);
    void SwitchToPassageMode();
    void SwitchToSearchMode();
    void OnVersionChanged();
    void OnPassageChosen();
    std::unique_ptr<CBibleItem> CreateItemFromExcerpt(const CExcerpt& excerpt) const;
    void EnableControls();

    bool IsPassageMode() const { return m_passageMode; }
    bool HasVersion() const;
    CBibleBookList& GetBookList() { return m_books; }
    CBibleItem* GetWorkingCue() const { return m_cue; }
    const wxString& GetSearchMessage() const { return m_searchMessage; }
    void ClearRecentPassages();

    // The selected list's cues, entry by entry.
    void AddSelected(const wxString& text, std::unique_ptr<CBibleItem> cue);
    void RemoveSelected(int index);
    void ClearSelected();
    CBibleItem* GetSelectedCue(int index) const;
    std::vector<std::unique_ptr<CBibleItem>> TakeSelected();

    // Told after a passage was loaded into the working cue (the deck shows its pages,
    // the dialog its preview).
    std::function<void()> onPassageLoaded;
    // Shows the "book not recognised" box; tests replace it.
    std::function<void(const wxString& text)> showError;

    CBibleVersionComboBox* versionCombo = nullptr;
    CTooltipComboBox* passageCombo = nullptr;
    CBiblePicker* picker = nullptr;
    CExcerptListCtrl* excerpts = nullptr;
    wxStaticText* status = nullptr;
    wxListBox* selectedList = nullptr;

private:
    void AttachHistory(bool passage);
    void LoadBooksOfCombo();

    int m_modeWord;
    bool m_passageMode = false;
    bool m_multiSelection = false;
    bool m_firstQuery = true;
    bool m_enteredPassageModeBefore = false;
    CBibleItem* m_cue = nullptr;
    wxWindow* m_host = nullptr;
    IProfileValues* m_profile = nullptr;
    CBibleBookList m_books;
    wxString m_searchMessage;
    std::unique_ptr<CComboItemsAdapter> m_comboItems;
    std::unique_ptr<CComboHistory> m_history;
    std::vector<std::unique_ptr<CBibleItem>> m_selectedCues;
    // Held while the engine lives: a warm-up asked for at a version's load runs only then.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The live engines.
CContainer<CBibleEngine*>& TheBibleEngines();
