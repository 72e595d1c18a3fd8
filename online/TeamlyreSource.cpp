/*
 * Turns the downloaded planning data into what the song finder and the script show: source
 * entries, tooltips, list rows and cues. CTeamlyreSetsView gives the list a copy of the sets whose
 * rows point back at the live items; the list changes song states in that copy, and
 * WriteBackStates carries them to the data. State 1, a song linked with the library, decides
 * whether a set's song becomes a real cue or just a comment. The two flags are shared by the whole
 * process and handed out by reference so that a CFlagScope can set and clear them.
 */
#include "online/TeamlyreSource.h"

#include "base/GlobalHelpers.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"

bool& SongSourceBusyFlag()
{
    static bool busy = false;
    return busy;
}

bool& TeamlyreSetRetrievalFlag()
{
    static bool retrieving = false;
    return retrieving;
}

wxString FormatTeamlyreSetTip(const CTeamlyreData& data, int setId)
{
    const CTeamlyreSet* set = data.m_sets.FindById(setId);
    if (!set)
        return wxString();
    const CTeamlyreGroup* group = data.m_groups.FindById(set->m_groupId);
    // Teams are looked up inside the set's group, so a set whose group is unknown shows no team
    // either; a team id of 0 or less means none.
    const CTeamlyreTeam* team = group && set->m_teamId > 0 ? group->m_teams.FindById(set->m_teamId) : nullptr;
    wxString tip;
    if (!set->m_modifiedDate.empty())
        tip << LoadResString(39983) << ' ' << set->m_modifiedDate;
    if (group && !group->m_name.empty())
        tip << '\n' << LoadResString(39984) << ' ' << group->m_name;
    if (team && !team->m_name.empty())
        tip << '\n' << LoadResString(39985) << ' ' << team->m_name;
    return tip;
}

std::vector<TeamlyreSourceEntry> TeamlyreSourceEntries(const CTeamlyreData& data)
{
    std::vector<TeamlyreSourceEntry> entries;
    entries.reserve(data.m_sets.size());
    for (const CTeamlyreSet& set : data.m_sets)
        entries.push_back({set.m_name, set.m_setId});
    return entries;
}

int AppendTeamlyreSetCues(const CTeamlyreSet& set, const CTeamlyreSettings& settings, CMainItemArray& cues)
{
    CSectionItem* section = nullptr;
    if (settings.m_insertAsSection) {
        std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeSection, true);
        std::unique_ptr<CSectionItem> madeSection;
        // Ownership moves only once the cast has succeeded. If the factory gives nothing or
        // another kind of item, made still owns it and a plain section takes its place.
        if (auto* asSection = dynamic_cast<CSectionItem*>(made.get())) {
            made.release();
            madeSection.reset(asSection);
        } else {
            madeSection = std::make_unique<CSectionItem>();
        }
        // The localized "use set name" text serves as a marker. The settings use the same string
        // as their default, so an untouched setting titles the section with the set's name.
        madeSection->SetTitle(settings.m_sectionName == LoadResString(IDS_TL_USE_SET_NAME) ? set.m_name
                                                                                            : settings.m_sectionName);
        // The section goes in first, whether or not the set gives cues.
        section = madeSection.get();
        cues.Add(madeSection.release());
    }
    int count = 0;
    // Position counts every item, count only those that gave a cue. If the second of three items
    // gives none, the children get Index 1 and 3 and the result is 2.
    int position = 0;
    for (const auto& item : set.m_items) {
        ++position;
        std::unique_ptr<CMainItem> cue;
        // A song in state 2 is downloaded but not linked, so it too becomes a comment.
        if (item->IsSong() && item->GetSongState() != 1) {
            auto comment = std::make_unique<CCommentItem>();
            comment->SetTitle(item->m_name);
            cue = std::move(comment);
        } else {
            cue = item->CreateCue();
        }
        if (!cue)
            continue;
        ++count;
        if (section) {
            cue->Index = position;
            section->InsertChild(cue.release());
        } else {
            cues.Add(cue.release());
        }
    }
    return count;
}

CTeamlyreItem* FindLiveTeamlyreItem(const CTeamlyreData& data, const CTeamlyreItem* item)
{
    if (!item)
        return nullptr;
    // The pointer is only compared and not followed, so it may refer to an item that is already
    // gone.
    for (const CTeamlyreSet& set : data.m_sets)
        for (const auto& candidate : set.m_items)
            if (candidate.get() == item)
                return candidate.get();
    return nullptr;
}

const std::vector<CTeamlyreListSet>& CTeamlyreSetsView::GetSets() const
{
    // Rebuilding destroys the earlier rows, so no pointer or reference into them may be kept
    // across this call.
    m_sets.clear();
    m_sets.reserve(m_data.m_sets.size());
    for (const CTeamlyreSet& set : m_data.m_sets) {
        CTeamlyreListSet listed;
        listed.SetId = set.m_setId;
        listed.Name = set.m_name;
        listed.Items.reserve(set.m_items.GetSize());
        for (const auto& item : set.m_items) {
            CTeamlyreListItem row;
            row.Name = item->m_name;
            row.IsSong = item->IsSong();
            row.SongState = item->GetSongState();
            // The downloaded title and id stay empty for items that are not songs and for songs
            // without a cue.
            if (auto* song = dynamic_cast<const CTeamlyreItemSong*>(item.get()); song && song->m_lyric) {
                row.DownloadedTitle = song->m_lyric->SongTitle;
                row.DownloadedSongID = song->m_lyric->SongID;
            }
            row.Item = item.get();
            listed.Items.push_back(std::move(row));
        }
        m_sets.push_back(std::move(listed));
    }
    return m_sets;
}

void CTeamlyreSetsView::WriteBackStates() const
{
    // Only rows whose item still sits at its place in the same set are written back.
    for (const CTeamlyreListSet& listed : m_sets) {
        const CTeamlyreSet* set = m_data.m_sets.FindById(listed.SetId);
        if (!set)
            continue;
        for (size_t index = 0; index < listed.Items.size() && index < set->m_items.GetSize(); ++index) {
            const CTeamlyreListItem& row = listed.Items[index];
            // The comparison has to come before the cast below: it shows that the row's pointer
            // still names a live item.
            if (row.Item != set->m_items[index] || row.SongState != 2)
                continue;
            // States are only lowered from 1 to 2 here; a song in another state keeps it.
            if (auto* song = dynamic_cast<CTeamlyreItemSong*>(row.Item); song && song->m_songState == 1)
                song->m_songState = 2;
        }
    }
}

CTeamlyreSetsView& TheTeamlyreSetsView()
{
    static CTeamlyreSetsView view(TheTeamlyreData());
    return view;
}
