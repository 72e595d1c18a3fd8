/*
 * Turns the text of one combo box into either a loaded Bible passage or a list of search hits.
 * CreateControls must run before Init, because Init fills the controls and then enters passage
 * mode. RunQuery is the centre: m_passageMode decides whether the text goes to ParsePassageText,
 * which writes the passage into the host's working cue, or to the search of the excerpt list. A
 * loaded passage can also be copied into the selected list, whose rows match m_selectedCues by
 * index. The host learns of a load through onPassageLoaded.
 */
#include "decks/gui/BibleEngine.h"

#include "controls/MRUList.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/MRUComboBox.h"
#include "decks/BibleCue.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {
constexpr unsigned kBookNotRecognised = 51823;
constexpr unsigned kSelectPassagePrompt = 60236;
constexpr unsigned kPassageTip = 42783;
constexpr unsigned kSearchTip = 42784;

struct HistoryPlace {
    const char* section;
    const char* prefix;
    int entries;
};

// Each combination of host and mode has its own profile section, so the histories do not mix. The
// deck's engine in passage mode, for example, gets "Recent SCRIPTEL Passage List" with prefix
// "File" and 20 entries, and in search mode a list of 10.
HistoryPlace HistoryOf(int modeWord, bool passage)
{
    const bool deck = modeWord == kScriptelEngineMode;
    if (passage)
        return {deck ? "Recent SCRIPTEL Passage List" : "Recent Passage List", "File", 20};
    return {deck ? "Scriptel Passage Search" : "Select Passage Search", "Pattern", 10};
}
} // namespace

// Holds plain pointers and owns nothing: Init adds an engine and the destructor takes it out.
CContainer<CBibleEngine*>& TheBibleEngines()
{
    static CContainer<CBibleEngine*> engines;
    return engines;
}

CBibleEngine::CBibleEngine(int modeWord) : m_modeWord(modeWord), m_history(std::make_unique<CComboHistory>())
{
    showError = [](const wxString& text) {
        MessageBoxRequest box;
        box.text = text;
        box.type = MB_OK | MB_ICONHAND;
        PlatformMessageBox(box);
    };
}

CBibleEngine::~CBibleEngine()
{
    TheBibleEngines().Remove(this);
}

void CBibleEngine::CreateControls(wxWindow* parent, bool multipleHits, bool deckLook)
{
    versionCombo = new CBibleVersionComboBox(parent, IDC_BIBLE_VERSION);
    passageCombo = new CTooltipComboBox(parent, IDC_PASSAGE_COMBO, TOOLTIPCOMBO_AUTOCOMPLETE, -1, true);
    status = new wxStaticText(parent, IDC_STATUS, wxString());
    excerpts = new CExcerptListCtrl(parent, IDC_EXCERPTS, multipleHits, deckLook);
    picker = new CBiblePicker(parent, m_books, passageCombo, parent);
}

// The cue and profile are stored before SwitchToPassageMode, which attaches the history and runs a
// first query with them. The version combo box is filled before the books load, since its value
// names the version to load.
void CBibleEngine::Init(CBibleItem* workingCue, wxWindow* host, bool multiSelection, wxListBox* list,
                        IProfileValues* profile)
{
    TheBibleEngines().Add(this);
    m_cue = workingCue;
    m_host = host;
    m_multiSelection = multiSelection;
    selectedList = list;
    m_profile = profile;
    m_books.Clear();
    versionCombo->FillComboBox();
    LoadBooksOfCombo();
    picker->ResetToBooks();
    SwitchToPassageMode();
    m_searchMessage = excerpts->Refill();
    EnableControls();
}

bool CBibleEngine::HasVersion() const
{
    return GetBibleVersions()->HasAvailable();
}

void CBibleEngine::LoadBooksOfCombo()
{
    if (!HasVersion())
        return;
    wxString version = versionCombo->GetValue();
    const wxString combo = version;
    const bool opened = m_books.LoadBooks(version, &combo);
    // Search mode gets an empty list, so that search words are not completed to book names.
    passageCombo->SetCompletionBookNames(m_passageMode ? m_books.GetNames() : wxArrayString());
    // The version's first search should not wait for its statements and file pages:
    // they are readied when the window is next idle, long before a word is typed.
    if (opened)
        passageCombo->CallAfter([this, alive = std::weak_ptr<int>(m_alive)] {
            // The pending call belongs to the combo box, a child of the host's window that can
            // outlive the engine. The check has to come before m_books is touched through the
            // captured pointer.
            if (!alive.expired())
                m_books.WarmForSearches();
        });
}

void CBibleEngine::EnableControls()
{
    const bool on = HasVersion();
    passageCombo->Enable(on);
    // The buttons belong to the host and are looked up by id; one the host does not have is
    // skipped.
    for (int id : {IDC_GO, IDC_PASSAGE_MODE, IDC_SEARCH_MODE})
        if (wxWindow* button = passageCombo->GetParent()->FindWindow(id))
            button->Enable(on);
}

void CBibleEngine::AttachHistory(bool passage)
{
    if (!m_profile)
        return;
    const HistoryPlace place = HistoryOf(m_modeWord, passage);
    // The history is handed only a raw pointer, so the engine keeps the adapter. In the class
    // m_comboItems stands before m_history, which makes the history go first at destruction.
    m_comboItems = std::make_unique<CComboItemsAdapter>(passageCombo);
    m_history->Attach(m_comboItems.get(), m_profile, place.section, place.prefix, wxString(), place.entries);
}

void CBibleEngine::SwitchToPassageMode()
{
    if (m_passageMode)
        return;
    wxBusyCursor wait;
    m_passageMode = true;
    passageCombo->SetCompletionBookNames(m_books.GetNames());
    passageCombo->SetToolTip(StringTable::Load(kPassageTip));
    AttachHistory(true);
    // Needs m_passageMode already set, since RunQuery branches on it, and the passage history
    // already attached to the combo box it reads. An empty text loads nothing.
    RunQuery(true, false, m_enteredPassageModeBefore);
    m_enteredPassageModeBefore = true;
    m_firstQuery = false;
    status->SetLabel(StringTable::Load(kSelectPassagePrompt));
    status->Hide();
    excerpts->Hide();
    picker->Show();
    picker->ResetToBooks();
    if (passageCombo->GetParent())
        passageCombo->GetParent()->Layout();
}

// Runs no search: the excerpt list and m_searchMessage reappear as the last search left them.
void CBibleEngine::SwitchToSearchMode()
{
    if (!m_passageMode)
        return;
    wxBusyCursor wait;
    m_passageMode = false;
    passageCombo->SetCompletionBookNames(wxArrayString());
    passageCombo->SetToolTip(StringTable::Load(kSearchTip));
    AttachHistory(false);
    status->Show();
    excerpts->Show();
    picker->Hide();
    status->SetLabel(m_searchMessage);
    if (passageCombo->GetParent())
        passageCombo->GetParent()->Layout();
}

void CBibleEngine::ParsePassageText(wxString& text, bool fromList, bool& versionChanged)
{
    if (fromList && passageCombo->GetSelection() != wxNOT_FOUND)
        text = passageCombo->GetString(static_cast<unsigned>(passageCombo->GetSelection()));
    else
        text = passageCombo->GetValue();
    text.Trim().Trim(false);
    if (text.empty() || !m_cue)
        return;
    CBiblePassage passage = PassageOfCue(*m_cue);
    // Emptied so that a version found after parsing was put there by the parse; the cue's old
    // version would otherwise pass the check below.
    passage.Version.clear();
    // A book the version does not have is refused, not guessed.
    CReferenceBook taken;
    if (!m_books.ParseReference(passage, text, versionCombo->GetValue(), versionChanged, &taken) ||
        passage.Version.empty() || taken.guessed) {
        passageCombo->SetFocus();
        if (showError)
            showError(StringTable::Load(kBookNotRecognised));
        text.clear();
        return;
    }
    // Until here only the local copy was changed, so a refused text leaves the working cue as it
    // was and does not enter the history.
    TakeLoadedPassage(passage, *m_cue, true);
    m_history->AddEntry(text);
    passageCombo->SetValue(text);
    // The parse may have moved the book list to another version, and the version combo box follows
    // it.
    const int version = versionCombo->FindString(m_books.GetVersionName(), true);
    if (version != wxNOT_FOUND)
        versionCombo->SetSelection(version);
}

// In search mode the result tells whether there are hits, and add and versionChanged have no
// effect. In passage mode it tells whether a text came back from the parse.
bool CBibleEngine::RunQuery(bool fromList, bool add, bool versionChanged)
{
    if (!HasVersion())
        return false;
    if (!m_passageMode) {
        if (fromList && passageCombo->GetSelection() != wxNOT_FOUND)
            passageCombo->SetValue(passageCombo->GetString(static_cast<unsigned>(passageCombo->GetSelection())));
        const wxString text = passageCombo->GetValue();
        if (text.empty())
            return false;
        m_history->AddEntry(text);
        passageCombo->SetValue(text);
        excerpts->Search(m_books, text, m_searchMessage);
        status->SetLabel(m_searchMessage);
        return !excerpts->GetHits().empty();
    }
    wxString text;
    // Starts with the caller's flag and may be changed by the parse, so a version change from
    // either side reaches the picker.
    bool changed = versionChanged;
    ParsePassageText(text, fromList, changed);
    if (text.empty())
        return false;
    if (add && selectedList) {
        // With multiple selection the earlier rows stay and are only deselected; otherwise the new
        // row replaces them, cues included.
        if (m_multiSelection)
            selectedList->SetSelection(wxNOT_FOUND);
        else
            ClearSelected();
        // The entry needs its own cue, as the next load overwrites the working cue. The default
        // template is applied to the copy alone.
        auto copy = std::make_unique<CBibleItem>(*m_cue);
        ApplyDefaultTemplate(copy.get());
        AddSelected(text, std::move(copy));
        selectedList->SetSelection(static_cast<int>(selectedList->GetCount()) - 1);
    }
    if (!changed) {
        if (onPassageLoaded)
            onPassageLoaded();
        return true;
    }
    // The version changed: the picker lists the new version's books.
    picker->ResetToBooks();
    if (onPassageLoaded)
        onPassageLoaded();
    return true;
}

void CBibleEngine::OnVersionChanged()
{
    if (versionCombo->GetSelection() == wxNOT_FOUND)
        return;
    LoadBooksOfCombo();
    picker->ResetToBooks();
    // Takes the text in the edit field, not the list selection, and runs it against the new books;
    // in search mode this repeats the search.
    RunQuery(false, false, true);
}

void CBibleEngine::OnPassageChosen()
{
    RunQuery(true, false, false);
}

std::unique_ptr<CBibleItem> CBibleEngine::CreateItemFromExcerpt(const CExcerpt& excerpt) const
{
    // The leading :: selects the free function; without it the member's name would hide it.
    return ::CreateItemFromExcerpt(excerpt, m_books.GetVersionName(), m_cue ? m_cue->Template : wxString());
}

void CBibleEngine::ClearRecentPassages()
{
    // Keeps the first entry and deletes from the end: with four entries, indexes 3, 2 and 1 go.
    while (passageCombo->GetCount() > 1)
        passageCombo->Delete(passageCombo->GetCount() - 1);
}

// Row and cue are appended together so that one index serves both. A sorting list box would break
// this. Without a list the cue is destroyed on return.
void CBibleEngine::AddSelected(const wxString& text, std::unique_ptr<CBibleItem> cue)
{
    if (!selectedList)
        return;
    selectedList->Append(text);
    m_selectedCues.push_back(std::move(cue));
}

void CBibleEngine::RemoveSelected(int index)
{
    if (!selectedList || index < 0 || index >= static_cast<int>(m_selectedCues.size()))
        return;
    selectedList->Delete(static_cast<unsigned>(index));
    m_selectedCues.erase(m_selectedCues.begin() + index);
}

void CBibleEngine::ClearSelected()
{
    if (selectedList)
        selectedList->Clear();
    m_selectedCues.clear();
}

// The engine keeps ownership; the pointer holds until that entry is removed, cleared or taken.
CBibleItem* CBibleEngine::GetSelectedCue(int index) const
{
    return index >= 0 && index < static_cast<int>(m_selectedCues.size()) ? m_selectedCues[static_cast<size_t>(index)].get()
                                                                          : nullptr;
}

std::vector<std::unique_ptr<CBibleItem>> CBibleEngine::TakeSelected()
{
    if (selectedList)
        selectedList->Clear();
    // The caller becomes the owner, and the move leaves the vector empty, matching the cleared
    // list.
    return std::move(m_selectedCues);
}
