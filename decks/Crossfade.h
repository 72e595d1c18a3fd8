// Crossfade pairs of audio decks: one slider fades between two decks. The list of pairs is
// process-wide; the decks' parts are reached through the installed callbacks, so the rules
// run without a window.
#pragma once

#include <functional>
#include <vector>

struct CCrossFadePair {
    int first = 0;
    int second = 0;
};

// What the pair list does to the decks' parts; a part that is not open is skipped.
struct CrossfadeDeckCalls {
    // The deck's slider takes the level and is enabled; its play box takes the level.
    std::function<void(int deckId, int level)> applyLevel;
    // Slider 0 and disabled, full volume, bar refilled.
    std::function<void(int deckId)> reset;
    // Every open audio deck refills its bar.
    std::function<void()> updateAllBars;
};

class CCrossfadePairs {
public:
    CrossfadeDeckCalls& Calls() { return m_calls; }
    bool IsCrossfadePaired(int deckId) const;
    // 0 when the deck has no partner.
    int GetCrossfadePartner(int deckId) const;
    // Nothing when either deck is paired already (or both are one deck).
    void AddCrossfadePair(int a, int b);
    void RemoveCrossfadePair(int deckId);
    void SetCrossfadeLevel(int deckId, int level);
    // A deck's combo choice: "None" (0) dissolves the deck's pair; a deck not yet paired
    // pairs with this one and the level (the slider's) is applied, except that a deck
    // paired already keeps its pair. True when the deck's slider is to be enabled.
    bool ChoosePartner(int deckId, int chosen, int level);
    void UpdateAllCrossfadeBars() const;
    const std::vector<CCrossFadePair>& Pairs() const { return m_pairs; }
    void Clear() { m_pairs.clear(); }

private:
    std::vector<CCrossFadePair> m_pairs;
    CrossfadeDeckCalls m_calls;
};

CCrossfadePairs& CrossfadePairs();

// The partner combo of a deck: "None" first, then every other existing audio deck that is
// this deck's partner or unpaired, in the given order; `selected` is the partner's row
// (0 without partner).
std::vector<int> CrossfadeComboDecks(const CCrossfadePairs& pairs, int deckId, const std::vector<int>& openDecks,
                                     int& selected);
