#include "decks/Crossfade.h"

#include <algorithm>

bool CCrossfadePairs::IsCrossfadePaired(int deckId) const
{
    return std::any_of(m_pairs.begin(), m_pairs.end(),
                       [deckId](const CCrossFadePair& pair) { return pair.first == deckId || pair.second == deckId; });
}

int CCrossfadePairs::GetCrossfadePartner(int deckId) const
{
    for (const CCrossFadePair& pair : m_pairs) {
        if (pair.first == deckId)
            return pair.second;
        if (pair.second == deckId)
            return pair.first;
    }
    return 0;
}

void CCrossfadePairs::AddCrossfadePair(int a, int b)
{
    if (a == b || IsCrossfadePaired(a) || IsCrossfadePaired(b))
        return;
    m_pairs.push_back({a, b});
    UpdateAllCrossfadeBars();
}

void CCrossfadePairs::RemoveCrossfadePair(int deckId)
{
    const auto found = std::find_if(m_pairs.begin(), m_pairs.end(), [deckId](const CCrossFadePair& pair) {
        return pair.first == deckId || pair.second == deckId;
    });
    if (found == m_pairs.end())
        return;
    const CCrossFadePair pair = *found;
    m_pairs.erase(found);
    if (m_calls.reset) {
        m_calls.reset(pair.first);
        m_calls.reset(pair.second);
    }
    UpdateAllCrossfadeBars();
}

void CCrossfadePairs::SetCrossfadeLevel(int deckId, int level)
{
    if (!m_calls.applyLevel)
        return;
    for (const CCrossFadePair& pair : m_pairs) {
        if (pair.first != deckId && pair.second != deckId)
            continue;
        const int partner = pair.first == deckId ? pair.second : pair.first;
        m_calls.applyLevel(deckId, level);
        m_calls.applyLevel(partner, 100 - level);
    }
}

bool CCrossfadePairs::ChoosePartner(int deckId, int chosen, int level)
{
    if (chosen == 0) {
        RemoveCrossfadePair(deckId);
        return false;
    }
    if (IsCrossfadePaired(chosen))
        return false;
    AddCrossfadePair(deckId, chosen);
    SetCrossfadeLevel(deckId, level);
    return true;
}

void CCrossfadePairs::UpdateAllCrossfadeBars() const
{
    if (m_calls.updateAllBars)
        m_calls.updateAllBars();
}

CCrossfadePairs& CrossfadePairs()
{
    static CCrossfadePairs pairs;
    return pairs;
}

std::vector<int> CrossfadeComboDecks(const CCrossfadePairs& pairs, int deckId, const std::vector<int>& openDecks,
                                     int& selected)
{
    std::vector<int> decks{0};
    selected = 0;
    const int partner = pairs.GetCrossfadePartner(deckId);
    for (int id : openDecks) {
        if (id == deckId)
            continue;
        if (id == partner || !pairs.IsCrossfadePaired(id)) {
            if (id == partner)
                selected = static_cast<int>(decks.size());
            decks.push_back(id);
        }
    }
    return decks;
}
