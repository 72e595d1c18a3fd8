#include "decks/DeckManager.h"

#include "model/MediaItem.h"
#include "platform/StringTable.h"

#include <algorithm>

namespace {
constexpr unsigned kAudioName = 6588;
constexpr unsigned kNewDeckName = 50212;
constexpr int kDeckPaneOptions = 18;
constexpr int kDeckMinTrack = 110;
} // namespace

bool IsAudioDeckPaneId(int id)
{
    return id >= kAudioDeckKind * 100 && id <= kAudioDeckKind * 100 + 9;
}

bool IsAudioDeckId(int id)
{
    return id >= kAudioDeckKind * 100 && id <= kAudioDeckKind * 100 + 99;
}

CAudioDeckProperty::CAudioDeckProperty()
{
    m_name = StringTable::Load(kAudioName);
}

CClonableDeck::~CClonableDeck() = default;

wxString CClonableDeck::GetCaption() const
{
    if (!m_paneKey)
        return wxString();
    const wxString name = m_property ? m_property->GetName() : StringTable::Load(kNewDeckName);
    return wxString::Format(wxT("%s %d"), name, m_paneKey->nNumber);
}

void CClonableDeck::SetPaneKey(CPaneKey* key, IDeckPane* pane)
{
    m_paneKey.reset(key);
    if (pane)
        pane->SetOptions(kDeckPaneOptions, kDeckMinTrack, kDeckMinTrack);
}

// ---------------------------------------------------------------- manager

CDeckManager& TheDeckManager()
{
    static CDeckManager manager;
    return manager;
}

void CDeckManager::RegisterDeckKinds()
{
    RegisterKind(kAudioDeckKind, kAudioDeckCount);
}

int CDeckManager::GetDeckCount(int kind) const
{
    const auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? 0 : it->second;
}

int CDeckManager::FindLastDeckPane(int kind) const
{
    if (!m_host)
        return 0;
    for (int n = GetDeckCount(kind); n >= 1; --n)
        if (m_host->PaneExists(kind * 100 + n - 1))
            return kind * 100 + n - 1;
    return 0;
}

std::unique_ptr<CPaneKey> CDeckManager::NextFreePaneKey(int kind) const
{
    if (!m_host)
        return nullptr;
    const int count = GetDeckCount(kind);
    for (int n = 1; n <= count; ++n)
        if (!m_host->PaneExists(kind * 100 + n - 1))
            return std::make_unique<CPaneKey>(CPaneKey{kind, n});
    return nullptr;
}

std::vector<unsigned> CDeckManager::ListDeckPaneIds(int kind) const
{
    std::vector<unsigned> ids;
    if (!m_host)
        return ids;
    const int count = GetDeckCount(kind);
    for (int n = 1; n <= count; ++n)
        if (m_host->PaneExists(kind * 100 + n - 1))
            ids.push_back(static_cast<unsigned>(kind * 100 + n - 1));
    return ids;
}

int CDeckManager::FindDeckPane(const CClonableDeck* deck) const
{
    if (!m_host || !deck || !deck->GetPaneKey())
        return 0;
    const int id = deck->GetPaneKey()->GetPaneId();
    return m_host->PaneExists(id) ? id : 0;
}

CClonableDeck* CDeckManager::ShowDeck(int kind)
{
    if (GetDeckCount(kind) < 1 || !m_host)
        return nullptr;
    const int anchor = FindLastDeckPane(kind);
    const std::unique_ptr<CPaneKey> key = NextFreePaneKey(kind);
    if (!key)
        return nullptr;
    int width = 0, height = 0;
    m_host->GetDeckTemplateSize(width, height);
    m_creatingPaneId = key->GetPaneId();
    if (!m_host->CreateDockingPane(m_creatingPaneId, width + 30, height + 70))
        return nullptr;
    if (m_host->GetDeck(m_creatingPaneId))
        return nullptr;
    CClonableDeck* deck = CreateDeckWindow(m_creatingPaneId, anchor, true);
    m_creatingPaneId = 0;
    return deck;
}

CClonableDeck* CDeckManager::CreateDeckWindow(int paneId, int anchorId, bool tab)
{
    if (!m_host)
        return nullptr;
    const int kind = IsAudioDeckPaneId(paneId) ? kAudioDeckKind : paneId;
    auto key = std::make_unique<CPaneKey>(CPaneKey{kind, paneId - kind * 100 + 1});
    if (kind != kAudioDeckKind)
        return nullptr;
    CClonableDeck* deck = m_host->CreateDeckWindow(paneId);
    if (!deck)
        return nullptr;
    deck->SetDeckPane(key.release(), m_host->GetPane(paneId));
    m_host->RegisterDeck(deck);
    if (tab) {
        if (anchorId > 0 && m_host->PaneExists(anchorId))
            m_host->TabWith(paneId, anchorId);
        else if (m_host->PaneExists(kElementDeckPaneId))
            m_host->TabWith(paneId, kElementDeckPaneId);
    }
    return deck;
}

bool CDeckManager::AttachRestoredPane(int paneId)
{
    if (!m_host || !(paneId == kAudioDeckKind || IsAudioDeckPaneId(paneId)))
        return false;
    if (m_host->GetDeck(paneId) || paneId == m_creatingPaneId)
        return false;
    return CreateDeckWindow(paneId, 0, false) != nullptr;
}

void CDeckManager::ClosePane(int paneId)
{
    if (!m_host)
        return;
    m_host->ForgetCrossfadePane(paneId);
    m_host->DestroyPane(paneId);
}

void CDeckManager::DestroyDeckWindow(int paneId)
{
    if (m_host && m_host->PaneExists(paneId))
        m_host->DestroyPane(paneId);
}

void CDeckManager::CloseDecksOfKind(int kind)
{
    for (unsigned id : ListDeckPaneIds(kind))
        ClosePane(static_cast<int>(id));
}

void CDeckManager::BroadcastToDecks(int kind, CDeckCommand* command)
{
    if (!m_host || !command)
        return;
    const int count = GetDeckCount(kind);
    for (int n = 1; n <= count && !command->handled; ++n)
        if (CClonableDeck* deck = m_host->PaneExists(kind * 100 + n - 1) ? m_host->GetDeck(kind * 100 + n - 1) : nullptr)
            deck->HandleDeckCommand(command);
}

// ---------------------------------------------------------------- active deck

void CActiveDeckHolder::RegisterDeck(Window window)
{
    int source = 0;
    if (window && m_services.previewSource && m_services.previewSource(window, source))
        m_registered.insert(window);
}

void CActiveDeckHolder::UnregisterDeck(Window window)
{
    m_registered.erase(window);
    m_recency.remove(window);
    if (m_lastFocus == window)
        m_lastFocus = nullptr;
}

void CActiveDeckHolder::UpdateActiveDeck(Window focus)
{
    if (!focus || focus == m_lastFocus)
        return;
    m_lastFocus = focus;
    for (Window deck : m_registered) {
        if (deck == focus || (m_services.contains && m_services.contains(deck, focus))) {
            SetActiveDeck(deck);
            return;
        }
    }
}

void CActiveDeckHolder::SetActiveDeck(Window window)
{
    if (!m_recency.empty() && m_recency.front() == window)
        return;
    int source = 0;
    if (!window || !m_services.previewSource || !m_services.previewSource(window, source))
        return;
    m_recency.remove(window);
    m_recency.push_front(window);
    if (m_services.refreshPreviews)
        m_services.refreshPreviews(source);
}
