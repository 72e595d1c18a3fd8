// The planning service's sets as a source of the song finder: the list's view of the
// application's planning data, the tooltip of a set, the cues a set gives the script,
// and the process-wide flags of the finder's source commands.
#pragma once

#include "online/SongList.h"

#include <wx/string.h>

#include <vector>

class CMainItemArray;
class CTeamlyreData;
class CTeamlyreItem;
class CTeamlyreSet;
class CTeamlyreSettings;

// Set while a source-kind command (or the reload of a plan) runs: the source-kind menu
// is disabled meanwhile.
bool& SongSourceBusyFlag();
// Set while sets are being retrieved from the planning service: the main window does
// not close meanwhile.
bool& TeamlyreSetRetrievalFlag();

// Sets a flag for its lifetime; the flag is cleared on every way out, exceptions included.
class CFlagScope {
public:
    explicit CFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
};

// The tooltip of a set: "Modified: <date>", a line "Group: <name>" and a line
// "Team: <name>", each only when known; empty when the data has no such set.
wxString FormatTeamlyreSetTip(const CTeamlyreData& data, int setId);

// The source list's entries of the sets, in data order: the set name and its id.
struct TeamlyreSourceEntry {
    wxString name;
    int setId = 0;
};
std::vector<TeamlyreSourceEntry> TeamlyreSourceEntries(const CTeamlyreData& data);

// The cues of a set for the script, appended to cues: with the settings' insert as
// section one section (titled with the set's name for "(Use set name)", else with the
// section name) holding the set's cues numbered from 1; without it the cues themselves.
// A song item not linked gives a comment cue titled with the item's name; an item without
// cue gives nothing. Returns the number of cues made for the items; the section is
// appended even when the set gives none.
int AppendTeamlyreSetCues(const CTeamlyreSet& set, const CTeamlyreSettings& settings, CMainItemArray& cues);

// The item when it is still one of the data's set items, else null (a row may outlive
// the item it showed).
CTeamlyreItem* FindLiveTeamlyreItem(const CTeamlyreData& data, const CTeamlyreItem* item);

// The song list's view of the planning data. The rows point into the copy that the last
// GetSets made, which lives until the next one (the list empties its rows before it
// asks again).
class CTeamlyreSetsView : public ITeamlyreSets {
public:
    explicit CTeamlyreSetsView(CTeamlyreData& data) : m_data(data) {}
    const std::vector<CTeamlyreListSet>& GetSets() const override;
    // The items whose downloaded song the list found gone from the library are no
    // longer linked (state 2) in the data either.
    void WriteBackStates() const;

private:
    CTeamlyreData& m_data;
    mutable std::vector<CTeamlyreListSet> m_sets;
};
// The view over the application's planning data.
CTeamlyreSetsView& TheTeamlyreSetsView();
