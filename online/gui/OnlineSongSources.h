// The song list's SongSelect and Planning Center Online sources: searching, result pages,
// previews, adding a song, the organisation's plans and a plan's rows, through the two
// OAuth clients of the program.
#pragma once

#include <wx/string.h>

#include <string>

class CListSong;
class CSongListEntry;

// Installs the fills of source kinds 3, 4 and 5 and the authorisation window.
void InstallOnlineSongSources();

// The list's commands of the services.
void SearchSongSelect(CListSong& list, const wxString& text);
void ContinueSongSelectSearch(CListSong& list);
void ImportSelectedSongSelectSong(CListSong& list);
void OnServiceAuthorised(CListSong& list, int serviceIndex);
void FillFromPlan(CListSong& list, const wxString& planId);
// Whether using the service (0 SongSelect, 1 Planning Center Online) starts with the user
// signing in: it is set up on this computer and holds no access token.
bool ServiceNeedsSignIn(int serviceIndex);
// The chord chart of an arrangement as UTF-8 (empty when it cannot be read).
std::string GetPlanningCenterChordChart(const wxString& arrangementId);
