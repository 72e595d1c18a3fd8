// Viewer records: the layout of a viewer pane's picture boxes and the four sources its
// buttons choose between, kept per workspace in the registry profile; and the viewer
// manager, which holds the names of the layouts and of the decks a source can follow.
//
// The records only hold data. The application installs where they are stored, the
// workspace name, the check for open deck panes and the properties dialog into the
// manager at start-up; until then records neither load nor save, and only the
// presentation is offered as a deck.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class IProfileValues;
class wxWindow;
class CViewerProperties;

// What a source shows.
enum ViewerSourceType : int32_t {
    ViewerSourceProgram = 1,   // the live output
    ViewerSourcePreview = 2,   // the selected cue
    ViewerSourceNext = 4,      // the cue that would be fired next
};

// Which picture of a cue a source shows; also bits of a change notice's display mask.
enum ViewerDisplay : int32_t {
    ViewerDisplayMain = 2,
    ViewerDisplayStage = 4,
};

// How a viewer pane divides into picture boxes.
enum ViewerLayout : int32_t {
    ViewerLayoutSolo = 0,    // one box with sources 1 to 4
    ViewerLayoutDeuce = 1,   // two boxes: sources 1 and 2, sources 3 and 4
    ViewerLayoutQuad = 2,    // four boxes with one source each
};

constexpr int32_t kViewerAnyDeck = -1;              // a source that follows every deck
constexpr int32_t kViewerPresentationDeck = 62000;  // the script stands in the deck list
constexpr int kViewerSourceCount = 4;

// One source of a picture box; copied by value.
class CViewerSource {
public:
    // The id given, program of the main display, any deck, an empty label, all flags off.
    explicit CViewerSource(int32_t id);
    // Dual play off; the label is the default one of the type, deck and display.
    CViewerSource(int32_t id, int32_t type, int32_t deckId, int32_t display, bool active, bool enabled);

    int32_t GetId() const { return m_id; }
    int32_t GetType() const { return m_type; }
    int32_t GetDeckId() const { return m_deckId; }
    int32_t GetDisplay() const { return m_display; }
    const wxString& GetLabel() const { return m_label; }
    bool IsActive() const { return m_active; }
    bool IsEnabled() const { return m_enabled; }
    bool IsDualPlay() const { return m_dualPlay; }

    // These store the value as given; the label is not recomputed.
    void SetType(int32_t type) { m_type = type; }
    void SetDeckId(int32_t deckId) { m_deckId = deckId; }
    void SetDisplay(int32_t display) { m_display = display; }
    void SetActive(bool active) { m_active = active; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetDualPlay(bool dualPlay) { m_dualPlay = dualPlay; }
    // Trimmed of blanks; an empty label becomes the default one.
    void SetLabel(const wxString& label);

    // The caption a source of this kind gets when it has none of its own: the deck's
    // name (" N" after it for a next source), else "Preview", "Next", "Stage Pre" or
    // "Stage Next"; a program source is "Program" or "Stage" whatever its deck.
    static wxString DefaultLabel(int32_t type, int32_t deckId, int32_t display);

    // Same type, deck, display and dual play (id, label and flags do not count); false
    // without another source. An engine skips reloading a source that is the same.
    bool IsSameSource(const CViewerSource* other) const;

    // Whether a change of an item shown on the displays of displayMask by the deck
    // deckId concerns this source: a source tied to a deck only hears that deck.
    bool Matches(int32_t displayMask, int32_t deckId) const;
    // The same for a preview source key (anything with Mask and SourceId, such as
    // CPreviewSourceKey); false without a key.
    template <class Key>
    bool Matches(const Key* key) const
    {
        return key != nullptr && Matches(static_cast<int32_t>(key->Mask), static_cast<int32_t>(key->SourceId));
    }

    friend bool operator==(const CViewerSource&, const CViewerSource&) = default;

private:
    int32_t m_id;
    int32_t m_type = ViewerSourceProgram;
    int32_t m_deckId = kViewerAnyDeck;
    int32_t m_display = ViewerDisplayMain;
    wxString m_label;
    bool m_active = false;
    bool m_enabled = false;
    bool m_dualPlay = false;
};

// The profile that keeps viewer records: the registry profile of the application.
class IViewerSettingsStore {
public:
    virtual ~IViewerSettingsStore() = default;
    // Runs work with that profile active for its whole length.
    virtual void Access(const std::function<void(IProfileValues& profile)>& work) = 0;
    // Removes a section with everything in it from where the profile keeps it.
    virtual void DeleteSection(const wxString& section) = 0;
};

// One per program (GetViewerManager).
class CViewerManager {
public:
    using DeckOpenCheck = std::function<bool(int32_t deckId)>;
    using WorkspaceNameSource = std::function<wxString()>;
    using PropertiesDialog = std::function<bool(wxWindow* parent, CViewerProperties& record)>;

    CViewerManager();
    virtual ~CViewerManager();
    CViewerManager(const CViewerManager&) = delete;
    CViewerManager& operator=(const CViewerManager&) = delete;

    // Fills the layout and deck names from the string tables of the current language.
    void LoadNames();

    // Empty when there is no such layout or deck.
    wxString GetLayoutName(int32_t layout) const;
    wxString GetDeckName(int32_t deckId) const;
    bool HasDeck(int32_t deckId) const;
    // Ascending by number and deck id; -1 is "Choose deck...".
    const std::map<int32_t, wxString>& GetLayoutNames() const { return m_layoutNames; }
    const std::map<int32_t, wxString>& GetDeckNames() const { return m_deckNames; }

    // The preset a viewer pane being made starts from; -1 when none.
    int GetPendingViewerType() const { return m_pendingPreset; }
    void SetPendingViewerType(int preset) { m_pendingPreset = preset; }

    // Where records are stored; without a store they neither load nor save.
    void SetSettingsStore(std::shared_ptr<IViewerSettingsStore> store) { m_store = std::move(store); }
    IViewerSettingsStore* GetSettingsStore() const { return m_store.get(); }

    // The main window's current workspace ("Simple", "Standard" or the user's); the first
    // part of every record's section. Empty until installed.
    void SetWorkspaceNameSource(WorkspaceNameSource source) { m_workspaceName = std::move(source); }
    wxString GetWorkspaceName() const;

    // Whether the pane of a deck is open in the main window; the properties dialog lists
    // open decks only. False until installed.
    void SetDeckOpenCheck(DeckOpenCheck check) { m_deckOpen = std::move(check); }
    bool IsDeckOpen(int32_t deckId) const;

    // Opens the "Viewer Properties" dialog on a record; true after OK. Windows below
    // the dialogs call this; false (and nothing shown) until installed.
    void SetPropertiesDialog(PropertiesDialog dialog) { m_propertiesDialog = std::move(dialog); }
    bool ShowPropertiesDialog(wxWindow* parent, CViewerProperties& record) const;

private:
    std::map<int32_t, wxString> m_layoutNames;
    std::map<int32_t, wxString> m_deckNames;
    int m_pendingPreset = -1;
    std::shared_ptr<IViewerSettingsStore> m_store;
    WorkspaceNameSource m_workspaceName;
    DeckOpenCheck m_deckOpen;
    PropertiesDialog m_propertiesDialog;
};

// The program's viewer manager; lives as long as the program.
CViewerManager& GetViewerManager();

// A viewer pane's record: its id ("Viewer%d"), name, layout and four sources.
class CViewerProperties {
public:
    using SourceMap = std::map<int32_t, std::unique_ptr<CViewerSource>>;

    // Solo, four new sources 1 to 4, then the preset.
    CViewerProperties(int preset, const wxString& id, const wxString& name);
    // Saves unless the stored settings were deleted.
    virtual ~CViewerProperties();
    CViewerProperties(const CViewerProperties&) = delete;
    CViewerProperties& operator=(const CViewerProperties&) = delete;

    // Null when there is no source with that id.
    CViewerSource* GetSource(int32_t id);
    const CViewerSource* GetSource(int32_t id) const;
    // Copies every field into the source with the same id.
    void SetSource(const CViewerSource& source);
    const SourceMap& GetSources() const { return m_sources; }

    // Presets: -1 and 2 Solo preview and next; 1 Solo with program first; 3 Solo with
    // all four buttons; 4 Deuce; 5 Quad; 0 and any other value change nothing.
    void ApplyPreset(int preset);
    // Only enabled sources are active: one per box in Solo and Deuce, all in Quad.
    void NormalizeActive();

    // "<workspace>~<id>" in the registry profile.
    wxString GetSection() const;
    // Nothing without an id.
    void Save();
    // False, leaving the record as it is, when the section holds no name. Missing or
    // unreadable values take their defaults.
    bool Load();
    // Removes the stored settings; the record no longer saves itself when destroyed.
    void DeleteSettings();
    // Saves now, in place of when destroyed: for a record destroyed after what names its
    // section (the main window's workspace) has gone.
    void SaveInsteadOfOnDestroy();

    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    const wxString& GetId() const { return m_id; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    bool SavesOnDestroy() const { return m_saveOnDestroy; }

private:
    SourceMap m_sources;
    int32_t m_type = ViewerLayoutSolo;
    wxString m_id;
    wxString m_name;
    bool m_saveOnDestroy = true;
};
