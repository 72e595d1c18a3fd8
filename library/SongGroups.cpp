#include "library/SongGroups.h"

#include "base/GlobalHelpers.h"
#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"

#include <wx/datetime.h>

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <wctype.h>
#include <memory>

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

bool ReadGroupRows(const std::string& sql, const CDbParams& params, std::vector<SongGroupRow>& rows)
{
    if (!Library().IsOpen())
        return true;
    try {
        CGroupsQuery q;
        q.Open(Library(), sql, params);
        for (bool row = q.MoveFirst(); row; row = q.MoveNext())
            rows.push_back({q.GroupID, q.Name});
        return true;
    } catch (const COLEDBException&) {
        return false;
    }
}

} // namespace

bool ReadSongGroups(std::vector<SongGroupRow>& rows)
{
    return ReadGroupRows("SELECT GroupID,Name FROM Groups ORDER BY Name", {}, rows);
}

bool ReadGroupsOfSongs(const std::vector<int>& records, std::vector<SongGroupRow>& rows)
{
    if (records.empty())
        return true;
    // One bound parameter per record; the records never become SQL text.
    std::string sql = "SELECT GroupID,Name FROM Groups WHERE GroupID IN (SELECT DISTINCT GroupID FROM SongGroups "
                      "WHERE Record IN(";
    CDbParams params;
    for (size_t i = 0; i < records.size(); ++i) {
        sql += i ? ",?" : "?";
        params.push_back(records[i]);
    }
    sql += ")) ORDER BY Name ASC";
    return ReadGroupRows(sql, params, rows);
}

int SortedInsertIndex(const std::vector<wxString>& items, const wxString& text)
{
    int index = 0;
    for (const wxString& item : items) {
        if (text.CmpNoCase(item) < 0)
            break;
        ++index;
    }
    return index;
}

namespace {

// A Unicode letter or digit whatever the user's locale: under "C" the library's own
// classification knows only ASCII.
bool IsLetterOrDigit(wint_t c)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return unicode ? iswalnum_l(c, unicode) != 0 : std::iswalnum(c) != 0;
}

} // namespace

unsigned CheckNewGroupName(wxString& name, const std::function<bool(const wxString&)>& exists)
{
    if (name.empty() || !IsLetterOrDigit(wint_t(name[0].GetValue())))
        return IDS_GROUP_NAME_START;
    name.Trim(true);
    if (exists && exists(name))
        return IDS_SONG_GROUP_EXISTS;
    return 0;
}

bool RemoveGroupFromSongs(int groupId)
{
    CDbSession& session = Library();
    std::vector<int> records;
    wxString groupName;
    try {
        CSingleIntCommand songs;
        songs.Open(session, "SELECT Record FROM SongGroups WHERE GroupID=?", {groupId});
        for (bool row = songs.MoveFirst(); row; row = songs.MoveNext())
            records.push_back(songs.Value);
        CGroupsQuery group;
        group.Open(session, "SELECT GroupID, Name FROM Groups WHERE GroupID=?", {groupId});
        if (group.MoveFirst())
            groupName = group.Name;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    if (!records.empty()) {
        wxString prompt = LoadResString(IDS_GROUP_REFERS_TO_SONGS);
        prompt.Replace("%1", groupName);
        if (ShowMessageBox(prompt, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
    }
    // Every song is rewritten inside one transaction with the deletion of the group's
    // rows, so a failure half way leaves no song changed. The songs are saved as one
    // batch, which rebuilds their search rows once.
    std::vector<int> changed;
    try {
        CLocalTransaction transaction(session);
        std::vector<std::unique_ptr<CLyricItem>> songs;
        std::vector<CLyricItem*> batch;
        const int64_t now = int64_t(wxDateTime::Now().GetTicks());
        for (int record : records) {
            auto song = std::make_unique<CLyricItem>();
            if (!LoadFromCueRecord(*song, record))
                continue;
            wxString name = groupName;
            const int at = song->FindGroupName(name);
            if (at < 0)
                continue;
            song->Groups.erase(song->Groups.begin() + at);
            song->ModificationTime = now;
            batch.push_back(song.get());
            songs.push_back(std::move(song));
            changed.push_back(record);
        }
        const std::vector<bool> saved = SaveSongsToLibrary(batch, false);
        if (std::find(saved.begin(), saved.end(), false) != saved.end())
            return false;
        ExecuteSql(session, "DELETE FROM SongGroups WHERE GroupID=?", {groupId});
        transaction.Commit();
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    for (int record : changed)
        NotifySongRecordChanged(record);
    return true;
}

int RemoveGroupsFromSongs(const std::vector<int>& records, const std::vector<wxString>& groupNames)
{
    int rewritten = 0;
    for (int record : records) {
        CLyricItem song;
        try {
            if (!LoadFromSongLibrary(song, Library(), record, true, false))
                continue;
        } catch (const COLEDBException&) {
            continue;
        }
        bool removed = false;
        for (wxString name : groupNames) {
            const int at = song.FindGroupName(name);
            if (at >= 0) {
                song.Groups.erase(song.Groups.begin() + at);
                removed = true;
            }
        }
        if (removed) {
            UpdateSongLibraryRecord(song);
            ++rewritten;
        }
    }
    return rewritten;
}
