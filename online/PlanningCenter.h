// What the song list makes of Planning Center Online's replies (the organisation's
// folders, service types and plans as source lines, a plan's items as rows, chord charts
// as lyrics) and the links of library songs to Planning Center songs.
#pragma once

#include "online/SongList.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDbSession;

// One line of the finder's source list; kind 5, id the plan id for plans.
struct PlanningCenterSourceLine {
    wxString text;
    wxString id;
};

// True when the excluded list ("12;1201;") holds the id as a whole entry.
bool IsServiceTypeExcluded(const wxString& excluded, const wxString& id);

// Asks the service for a path and gives the reply text (empty on failure).
using PlanningCenterFetch = std::function<wxString(const std::string& path)>;
// False while the finder no longer shows Planning Center Online: the loops stop.
using StillShowing = std::function<bool()>;

// The lines of an organisation reply: every folder with its contents first, then the
// service types outside folders, each followed by its plans (one request each). False
// when the reply does not parse.
bool ReadOrganizationLines(const wxString& reply, const wxString& excluded, const PlanningCenterFetch& fetch,
                           const StillShowing& showing, std::vector<PlanningCenterSourceLine>& lines);

// What a plan row needs of a linked library song.
struct LinkedSongData {
    bool loaded = false;
    int64_t modificationTime = 0;
    wxString author;
};
struct PlanningCenterLibrary {
    std::function<int(const wxString& pcoSongId)> findRecord;
    std::function<LinkedSongData(int record)> songData;
};

// The rows of a plan reply in the plan's order; songs take one request each. False when
// the reply does not parse.
bool ReadPlanRows(const wxString& reply, const PlanningCenterFetch& fetch, const StillShowing& showing,
                  const PlanningCenterLibrary& library, std::vector<std::unique_ptr<CSongListEntry>>& rows);
// The row of one plan song from its reply; null when the reply does not parse.
std::unique_ptr<CSongListEntry> ReadPlanSong(const wxString& reply, const wxString& songId,
                                             const wxString& arrangementId, const PlanningCenterLibrary& library);

// The text of "arrangement/chord-chart" as UTF-8; empty for a reply that does not parse.
std::string ReadChordChart(const wxString& reply);
// Plain lyrics of a chord chart: chord lines dropped, part labels bared.
std::string ChordChartToLyrics(const std::string& chart);

// The links of library songs to Planning Center songs (Songs.PCOSongID, the bare id).
// A failed write or read shows the database error box; a failed write gives false.
bool SetSongPCOSongId(int record, const wxString& pcoSongId, CDbSession* session = nullptr);
wxString GetSongPCOSongId(int record, CDbSession* session = nullptr);
// The first linked record, -1 when none (failures silently).
int FindSongRecordByPCOSongId(const wxString& pcoSongId, CDbSession* session = nullptr);
