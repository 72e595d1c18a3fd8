/*
 * Holds the settings of a viewer: a layout and a fixed set of numbered sources, filled from a
 * preset table or from the settings store. A new record creates its sources first and then applies
 * a preset, and Load may overwrite the result with stored values, which are range-checked and then
 * brought into line with the layout. The records share one manager, which supplies the deck names,
 * the workspace name and the store. LoadNames has to run before deck names can appear in labels.
 * Unless saving was switched off, a record writes itself back when it is destroyed.
 */
#include "output/ViewerProperties.h"

#include "base/GlobalHelpers.h"
#include "platform/Profile.h"

#include <array>

namespace {

// Texts of the string tables.
enum : unsigned {
    IDS_LAYOUT_SOLO = 41786,
    IDS_LAYOUT_DEUCE = 41787,
    IDS_LAYOUT_QUAD = 41788,
    IDS_CHOOSE_DECK = 41780,
    IDS_DECK_TEXT = 41797,
    IDS_DECK_SONGS = 41793,
    IDS_DECK_BIBLES = 41790,
    IDS_DECK_FILES = 41795,
    IDS_DECK_CUES = 6960,
    IDS_DECK_WEB = 5995,
    IDS_DECK_PRESENTATION = 41781,
    IDS_NEXT_SUFFIX = 59508,
    IDS_PREVIEW = 967,
    IDS_NEXT = 920,
    IDS_STAGE_PREVIEW = 968,
    IDS_STAGE_NEXT = 969,
    IDS_PROGRAM = 970,
    IDS_STAGE = 60123,
};

// Pane ids of the decks a source can follow.
enum : int32_t {
    kDeckText = 5005,
    kDeckSongs = 5013,
    kDeckBibles = 5014,
    kDeckFiles = 5015,
    kDeckCues = 5016,
    kDeckWeb = 5018,
};

bool IsSourceType(int value)
{
    return value == ViewerSourceProgram || value == ViewerSourcePreview || value == ViewerSourceNext;
}

bool IsDisplay(int value)
{
    return value == ViewerDisplayMain || value == ViewerDisplayStage;
}

// A range test, unlike the two checks above: any value between Solo and Quad passes, so a layout
// added between them is accepted from stored settings without a change here.
bool IsLayout(int value)
{
    return value >= ViewerLayoutSolo && value <= ViewerLayoutQuad;
}

// Source 3 with "Label" gives "ViewMode03.Label". Save and Load both build their keys here, so
// another format would leave values stored earlier unread.
wxString SourceKey(int32_t id, const char* value)
{
    return wxString::Format("ViewMode%02d.%s", static_cast<int>(id), value);
}

// One row of the preset table: type, display, active, enabled.
struct PresetSource {
    int32_t type;
    int32_t display;
    bool active;
    bool enabled;
};

// The position in sources decides the source id: entry 0 becomes source 1. The order matters for
// Deuce, where NormalizeActive treats sources 1 and 2 as one pair and 3 and 4 as the other.
struct Preset {
    int number;
    int32_t layout;
    std::array<PresetSource, kViewerSourceCount> sources;
};

// The four base rows are inactive and disabled; With switches them on for each preset, so a bare
// name in the table means a source that is off.
constexpr PresetSource kPreviewMain{ViewerSourcePreview, ViewerDisplayMain, false, false};
constexpr PresetSource kNextMain{ViewerSourceNext, ViewerDisplayMain, false, false};
constexpr PresetSource kPreviewStage{ViewerSourcePreview, ViewerDisplayStage, false, false};
constexpr PresetSource kNextStage{ViewerSourceNext, ViewerDisplayStage, false, false};

// Works on its own copy of the row, so the shared constants keep their flags.
constexpr PresetSource With(PresetSource s, bool active, bool enabled)
{
    s.active = active;
    s.enabled = enabled;
    return s;
}

// Preset -1 (no pending preset) is the same as preset 2.
const std::array<Preset, 6> kPresets{{
    {-1, ViewerLayoutSolo, {With(kPreviewMain, true, true), With(kNextMain, false, true), kPreviewStage, kNextStage}},
    {1, ViewerLayoutSolo,
     {PresetSource{ViewerSourceProgram, ViewerDisplayMain, true, true}, kPreviewMain, kNextMain, kPreviewStage}},
    {2, ViewerLayoutSolo, {With(kPreviewMain, true, true), With(kNextMain, false, true), kPreviewStage, kNextStage}},
    {3, ViewerLayoutSolo,
     {With(kPreviewMain, true, true), With(kNextMain, false, true), With(kPreviewStage, false, true),
      With(kNextStage, false, true)}},
    {4, ViewerLayoutDeuce,
     {With(kPreviewMain, true, true), With(kPreviewStage, false, true), With(kNextMain, true, true),
      With(kNextStage, false, true)}},
    {5, ViewerLayoutQuad,
     {With(kPreviewMain, true, true), With(kPreviewStage, true, true), With(kNextMain, true, true),
      With(kNextStage, true, true)}},
}};

} // namespace

// ---------------------------------------------------------------- source

CViewerSource::CViewerSource(int32_t id) : m_id(id) {}

CViewerSource::CViewerSource(int32_t id, int32_t type, int32_t deckId, int32_t display, bool active, bool enabled)
    : m_id(id), m_type(type), m_deckId(deckId), m_display(display), m_active(active), m_enabled(enabled)
{
    // An empty label makes SetLabel build the default one, which reads type, deck and display; the
    // initializer list has set them by now.
    SetLabel(wxString());
}

// A label of blanks only counts as empty and gets the default text. That text is stored, not
// worked out on each read, so names loaded later do not change it.
void CViewerSource::SetLabel(const wxString& label)
{
    m_label = label;
    m_label.Trim(true).Trim(false);
    if (m_label.empty())
        m_label = DefaultLabel(m_type, m_deckId, m_display);
}

wxString CViewerSource::DefaultLabel(int32_t type, int32_t deckId, int32_t display)
{
    wxString label;
    if (deckId != kViewerAnyDeck) {
        // A deck the manager does not know has no name; a next source still says " N".
        label = GetViewerManager().GetDeckName(deckId);
        if (type == ViewerSourceNext)
            label += LoadResString(IDS_NEXT_SUFFIX);
    } else if (display == ViewerDisplayMain) {
        if (type == ViewerSourcePreview)
            label = LoadResString(IDS_PREVIEW);
        else if (type == ViewerSourceNext)
            label = LoadResString(IDS_NEXT);
    } else if (display == ViewerDisplayStage) {
        if (type == ViewerSourcePreview)
            label = LoadResString(IDS_STAGE_PREVIEW);
        else if (type == ViewerSourceNext)
            label = LoadResString(IDS_STAGE_NEXT);
    }
    // Comes last because it overrides the deck name: a program source on the main or stage display
    // is labelled by its display even when it follows a deck.
    if (type == ViewerSourceProgram) {
        if (display == ViewerDisplayMain)
            label = LoadResString(IDS_PROGRAM);
        else if (display == ViewerDisplayStage)
            label = LoadResString(IDS_STAGE);
    }
    return label;
}

// Compares what is shown, not the slot: id, label and the active and enabled flags may differ. A
// null pointer equals no source.
bool CViewerSource::IsSameSource(const CViewerSource* other) const
{
    return other != nullptr && m_type == other->m_type && m_deckId == other->m_deckId &&
           m_display == other->m_display && m_dualPlay == other->m_dualPlay;
}

bool CViewerSource::Matches(int32_t displayMask, int32_t deckId) const
{
    // A source without a deck of its own accepts every deck; one bound to a deck accepts only that
    // one.
    if (m_deckId != kViewerAnyDeck && m_deckId != deckId)
        return false;
    // Display values are tested as bits, so a mask can ask for several displays at once and one
    // shared bit is enough.
    return (m_display & displayMask) != 0;
}

// ---------------------------------------------------------------- manager

CViewerManager::CViewerManager() = default;
CViewerManager::~CViewerManager() = default;

// Replaces both maps as a whole, so it can run again to refresh the texts. Before the first call
// every name is empty and HasDeck finds nothing.
void CViewerManager::LoadNames()
{
    m_layoutNames = {
        {ViewerLayoutSolo, LoadResString(IDS_LAYOUT_SOLO)},
        {ViewerLayoutDeuce, LoadResString(IDS_LAYOUT_DEUCE)},
        {ViewerLayoutQuad, LoadResString(IDS_LAYOUT_QUAD)},
    };
    m_deckNames = {
        {kViewerAnyDeck, LoadResString(IDS_CHOOSE_DECK)},
        {kDeckText, LoadResString(IDS_DECK_TEXT)},
        {kDeckSongs, LoadResString(IDS_DECK_SONGS)},
        {kDeckBibles, LoadResString(IDS_DECK_BIBLES)},
        {kDeckFiles, LoadResString(IDS_DECK_FILES)},
        {kDeckCues, LoadResString(IDS_DECK_CUES)},
        {kDeckWeb, LoadResString(IDS_DECK_WEB)},
        {kViewerPresentationDeck, LoadResString(IDS_DECK_PRESENTATION)},
    };
}

wxString CViewerManager::GetLayoutName(int32_t layout) const
{
    const auto it = m_layoutNames.find(layout);
    return it == m_layoutNames.end() ? wxString() : it->second;
}

wxString CViewerManager::GetDeckName(int32_t deckId) const
{
    const auto it = m_deckNames.find(deckId);
    return it == m_deckNames.end() ? wxString() : it->second;
}

// The entry for "any deck" is in the same map, so its id counts as known too.
bool CViewerManager::HasDeck(int32_t deckId) const
{
    return m_deckNames.count(deckId) != 0;
}

// The callbacks of the manager are optional: without one, the name is empty, a deck counts as
// closed and the dialog reports false.
wxString CViewerManager::GetWorkspaceName() const
{
    return m_workspaceName ? m_workspaceName() : wxString();
}

bool CViewerManager::IsDeckOpen(int32_t deckId) const
{
    return m_deckOpen && m_deckOpen(deckId);
}

bool CViewerManager::ShowPropertiesDialog(wxWindow* parent, CViewerProperties& record) const
{
    return m_propertiesDialog && m_propertiesDialog(parent, record);
}

// Built on the first call, and the same object serves every later one.
CViewerManager& GetViewerManager()
{
    static CViewerManager manager;
    return manager;
}

// ---------------------------------------------------------------- record

CViewerProperties::CViewerProperties(int preset, const wxString& id, const wxString& name)
    : m_id(id), m_name(name)
{
    // The sources must exist before the preset is applied, because SetSource overwrites existing
    // ones and never adds any.
    for (int32_t source = 1; source <= kViewerSourceCount; ++source)
        m_sources.emplace(source, std::make_unique<CViewerSource>(source));
    ApplyPreset(preset);
}

CViewerProperties::~CViewerProperties()
{
    if (m_saveOnDestroy)
        Save();
}

// The record keeps ownership. SetSource assigns into the existing object, so a pointer obtained
// here stays valid across a preset change or a load.
CViewerSource* CViewerProperties::GetSource(int32_t id)
{
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : it->second.get();
}

const CViewerSource* CViewerProperties::GetSource(int32_t id) const
{
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : it->second.get();
}

void CViewerProperties::SetSource(const CViewerSource& source)
{
    if (CViewerSource* own = GetSource(source.GetId()))
        *own = source;
}

// An unknown number leaves the record as it is. The table rows already satisfy the rules of
// NormalizeActive, so it is not called here.
void CViewerProperties::ApplyPreset(int preset)
{
    for (const Preset& row : kPresets) {
        if (row.number != preset)
            continue;
        m_type = row.layout;
        for (int32_t id = 1; id <= kViewerSourceCount; ++id) {
            const PresetSource& s = row.sources[static_cast<size_t>(id - 1)];
            // Replaces the whole source, so a chosen deck, a custom label and the dual play
            // setting are lost as well.
            SetSource(CViewerSource(id, s.type, kViewerAnyDeck, s.display, s.active, s.enabled));
        }
        return;
    }
}

void CViewerProperties::NormalizeActive()
{
    // Done before the choice below, so that a disabled source cannot win as the first active one.
    for (auto& [id, source] : m_sources) {
        if (!source->IsEnabled())
            source->SetActive(false);
    }
    // One active source among first..last: the first active one stays, else the first
    // enabled one becomes active.
    const auto keepOne = [this](int32_t first, int32_t last) {
        // With 2 and 3 active among 1 to 4, 2 stays and 3 is cleared. With none active and 1
        // disabled, the second loop picks 2 if it is enabled. If none is enabled, none becomes
        // active.
        bool found = false;
        for (int32_t id = first; id <= last; ++id) {
            CViewerSource* source = GetSource(id);
            if (!source || !source->IsActive())
                continue;
            if (found)
                source->SetActive(false);
            found = true;
        }
        for (int32_t id = first; id <= last && !found; ++id) {
            CViewerSource* source = GetSource(id);
            if (source && source->IsEnabled()) {
                source->SetActive(true);
                found = true;
            }
        }
    };
    switch (m_type) {
    case ViewerLayoutSolo:
        keepOne(1, kViewerSourceCount);
        break;
    case ViewerLayoutDeuce:
        keepOne(1, 2);
        keepOne(3, 4);
        break;
    case ViewerLayoutQuad:
        // Quad needs no choice: all sources become active, including those cleared above for being
        // disabled.
        for (auto& [id, source] : m_sources)
            source->SetActive(true);
        break;
    default:
        break;
    }
}

// Workspace "Hall" and id "7" give "Hall~7". The workspace name is asked for on each call, so a
// record saved after it changed goes to another section.
wxString CViewerProperties::GetSection() const
{
    return GetViewerManager().GetWorkspaceName() + "~" + m_id;
}

void CViewerProperties::Save()
{
    IViewerSettingsStore* store = GetViewerManager().GetSettingsStore();
    // A record without an id has no section of its own and is never written.
    if (m_id.empty() || !store)
        return;
    const wxString section = GetSection();
    store->Access([&](IProfileValues& profile) {
        // The name also marks the section as present: Load and DeleteSettings treat an empty one
        // as nothing stored.
        profile.WriteProfileString(section, "Name", m_name);
        profile.WriteProfileInt(section, "Type", m_type);
        for (int32_t id = 1; id <= kViewerSourceCount; ++id) {
            const CViewerSource* source = GetSource(id);
            if (!source)
                continue;
            profile.WriteProfileInt(section, SourceKey(id, "Enabled"), source->IsEnabled() ? 1 : 0);
            profile.WriteProfileInt(section, SourceKey(id, "Active"), source->IsActive() ? 1 : 0);
            profile.WriteProfileInt(section, SourceKey(id, "Type"), source->GetType());
            profile.WriteProfileInt(section, SourceKey(id, "DeckId"), source->GetDeckId());
            profile.WriteProfileInt(section, SourceKey(id, "Display"), source->GetDisplay());
            profile.WriteProfileString(section, SourceKey(id, "Label"), source->GetLabel());
            profile.WriteProfileInt(section, SourceKey(id, "DualPlay"), source->IsDualPlay() ? 1 : 0);
        }
    });
}

bool CViewerProperties::Load()
{
    IViewerSettingsStore* store = GetViewerManager().GetSettingsStore();
    if (!store)
        return false;
    const wxString section = GetSection();
    bool loaded = false;
    // The callback fills local variables by reference and loaded is read right after, so Access
    // has to run it before returning.
    store->Access([&](IProfileValues& profile) {
        const wxString name = profile.GetProfileString(section, "Name");
        // Leaves only the callback; the record keeps its values and Load returns false.
        if (name.empty())
            return;
        loaded = true;
        m_name = name;
        // Values edited by hand outside their range read as missing ones.
        const int type = profile.GetProfileInt(section, "Type", ViewerLayoutSolo);
        m_type = IsLayout(type) ? type : ViewerLayoutSolo;
        for (int32_t id = 1; id <= kViewerSourceCount; ++id) {
            CViewerSource* source = GetSource(id);
            if (!source)
                continue;
            source->SetEnabled(profile.GetProfileInt(section, SourceKey(id, "Enabled"), 0) != 0);
            source->SetActive(profile.GetProfileInt(section, SourceKey(id, "Active"), 0) != 0);
            const int sourceType = profile.GetProfileInt(section, SourceKey(id, "Type"), ViewerSourcePreview);
            source->SetType(IsSourceType(sourceType) ? sourceType : ViewerSourcePreview);
            const int deckId = profile.GetProfileInt(section, SourceKey(id, "DeckId"), kViewerAnyDeck);
            // Any negative id becomes "any deck". Other ids are kept even if the manager has no
            // name for them.
            source->SetDeckId(deckId < 0 ? kViewerAnyDeck : deckId);
            const int display = profile.GetProfileInt(section, SourceKey(id, "Display"), ViewerDisplayMain);
            source->SetDisplay(IsDisplay(display) ? display : ViewerDisplayMain);
            // Must follow type, deck and display, since a missing label is replaced by a default
            // built from them.
            source->SetLabel(profile.GetProfileString(section, SourceKey(id, "Label")));
            source->SetDualPlay(profile.GetProfileInt(section, SourceKey(id, "DualPlay"), 0) != 0);
        }
    });
    // Stored flags can contradict the layout, for example two active sources under a type that was
    // out of range and became Solo.
    if (loaded)
        NormalizeActive();
    return loaded;
}

// Saves at a moment the caller chooses. Later changes are not written by the destructor, and a
// second call does nothing.
void CViewerProperties::SaveInsteadOfOnDestroy()
{
    if (!m_saveOnDestroy)
        return;
    Save();
    m_saveOnDestroy = false;
}

void CViewerProperties::DeleteSettings()
{
    // Cleared first, even when there is no store, or the destructor would write the deleted
    // section back.
    m_saveOnDestroy = false;
    IViewerSettingsStore* store = GetViewerManager().GetSettingsStore();
    if (!store)
        return;
    const wxString section = GetSection();
    bool stored = false;
    // Only looks for the section; the deletion waits until Access has returned.
    store->Access([&](IProfileValues& profile) { stored = !profile.GetProfileString(section, "Name").empty(); });
    if (stored)
        store->DeleteSection(section);
}
