/*
 * Reads Planning Center replies into source lines, song rows and lyrics, and keeps the link
 * between library songs and their PCO ids in the Songs table. ReadOrganizationLines walks folders
 * and service types and fetches the plans of each type it does not exclude; ReadPlanRows goes
 * through one plan's items and fetches each song. Network and library access come in as callbacks
 * that may be empty, and the showing callback stops the loops early while keeping what was already
 * added.
 */
#include "online/PlanningCenter.h"

#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "online/OnlineRetrieveProc.h"

#include <pugixml.hpp>
#include <wx/tokenzr.h>

#include <cctype>

namespace {

// A missing element gives an empty string, because pugixml's null nodes can be read without a
// check.
wxString Text(const pugi::xml_node& node, const char* path)
{
    return wxString::FromUTF8(node.first_element_by_path(path).text().get());
}

// Level 1 gives no spaces, level 2 five and level 3 ten. The level must be at least 1, as a
// negative count would turn into a huge size; the callers add 1 to a start of 0.
wxString Padding(int level)
{
    return wxString(' ', static_cast<size_t>(5 * level - 5));
}

// Holds references to the arguments of ReadOrganizationLines, so it must not outlive that call.
struct OrganizationReader {
    const wxString& excluded;
    const PlanningCenterFetch& fetch;
    const StillShowing& showing;
    std::vector<PlanningCenterSourceLine>& lines;

    // An empty callback means that nobody can cancel, so reading goes on.
    bool Showing() const { return !showing || showing(); }

    void AddFolders(const pugi::xml_node& element, int level)
    {
        const int l = level + 1;
        for (pugi::xml_node folder : element.child("service-type-folders").children("service-type-folder")) {
            // Checked again for each entry: once it turns false, each level of the recursion
            // returns at its next check.
            if (!Showing())
                return;
            // The empty id marks a heading; only plan lines carry an id.
            lines.push_back({Padding(l) + " " + Text(folder, "name"), wxString()});
            AddFolders(folder, l);
            AddServiceTypes(folder, l);
        }
    }

    void AddServiceTypes(const pugi::xml_node& element, int level)
    {
        const int l = level + 1;
        for (pugi::xml_node type : element.child("service-types").children("service-type")) {
            if (!Showing())
                return;
            const wxString id = Text(type, "id");
            if (IsServiceTypeExcluded(excluded, id))
                continue;
            lines.push_back({Padding(l) + Text(type, "name"), wxString()});
            AddPlans(id, l);
        }
    }

    // Without a usable reply the service type's line stays, just with no plans below it. Plans
    // have the same indent as their type and are set apart by the asterisk.
    void AddPlans(const wxString& id, int level)
    {
        const wxString reply = fetch ? fetch(("/service_types/" + id + "/plans.xml").utf8_string()) : wxString();
        pugi::xml_document document;
        if (reply.empty() || !LoadXmlText(reply, document))
            return;
        for (pugi::xml_node plan : document.child("plans").children("plan")) {
            if (!Showing())
                return;
            lines.push_back({Padding(level) + "*" + Text(plan, "plan-title") + " " + Text(plan, "dates"),
                             CSongSourceEntry(SourcePlanningCenterPlan, Text(plan, "id")).Id});
        }
    }
};

} // namespace

bool IsServiceTypeExcluded(const wxString& excluded, const wxString& id)
{
    if (id.empty())
        return false;
    // Whole entries are compared, so "12;34;" excludes 12 but not 1. The STRTOK mode skips empty
    // entries, such as those from doubled semicolons.
    wxStringTokenizer entries(excluded, ";", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens())
        if (entries.GetNextToken() == id)
            return true;
    return false;
}

bool ReadOrganizationLines(const wxString& reply, const wxString& excluded, const PlanningCenterFetch& fetch,
                           const StillShowing& showing, std::vector<PlanningCenterSourceLine>& lines)
{
    pugi::xml_document document;
    if (!LoadXmlText(reply, document))
        return false;
    // A reply that parses but has no organization still counts as read; it simply adds no lines.
    if (pugi::xml_node organization = document.child("organization")) {
        OrganizationReader reader{excluded, fetch, showing, lines};
        reader.AddFolders(organization, 0);
        reader.AddServiceTypes(organization, 0);
    }
    return true;
}

std::unique_ptr<CSongListEntry> ReadPlanSong(const wxString& reply, const wxString& songId,
                                             const wxString& arrangementId, const PlanningCenterLibrary& library)
{
    pugi::xml_document document;
    if (!LoadXmlText(reply, document))
        return nullptr;
    const pugi::xml_node song = document.child("song");
    // Without a lookup callback the song counts as not in the library. Only a record above 0 is a
    // library song, both in the branch below and for the image.
    const int record = library.findRecord ? library.findRecord(songId) : -1;
    auto entry = std::make_unique<CSongListEntry>(Text(song, "title"), "PCO-" + songId, record, 0);
    if (record > 0) {
        if (library.songData) {
            const LinkedSongData data = library.songData(record);
            // If the library data did not load, the row still appears with its title and record
            // but without author and modification time.
            if (data.loaded) {
                entry->ModificationTime = data.modificationTime;
                entry->Online().Authors = data.author;
            }
        }
    } else {
        entry->Online().Authors = Text(song, "author");
        entry->Online().CCLINumber = Text(song, "ccli-id");
        entry->Online().Copyright = Text(song, "copyright");
        entry->Online().ArrangementID = arrangementId;
    }
    entry->Image = record < 1 ? ImageOnlineNew : ImageInLibrary;
    return entry;
}

bool ReadPlanRows(const wxString& reply, const PlanningCenterFetch& fetch, const StillShowing& showing,
                  const PlanningCenterLibrary& library, std::vector<std::unique_ptr<CSongListEntry>>& rows)
{
    pugi::xml_document document;
    if (!LoadXmlText(reply, document))
        return false;
    for (pugi::xml_node item : document.first_element_by_path("plan/items").children("item")) {
        if (showing && !showing())
            break;
        const wxString songId = Text(item, "song-id");
        if (!songId.empty()) {
            const wxString songReply = fetch ? fetch(("/songs/" + songId + ".xml").utf8_string()) : wxString();
            // Asked a second time because the state can change during the fetch; the song just
            // fetched is then dropped.
            if (showing && !showing())
                break;
            // A song whose reply does not parse gives no row, and the loop goes on with the next
            // item.
            if (auto entry = ReadPlanSong(songReply, songId, Text(item, "arrangement-id"), library))
                rows.push_back(std::move(entry));
        } else {
            // Items without a song id still get a row with their title, so the list keeps the
            // order of the plan.
            auto entry = std::make_unique<CSongListEntry>(Text(item, "title"), wxString(), -1, 0);
            entry->Image = ImagePlanItem;
            rows.push_back(std::move(entry));
        }
    }
    return true;
}

std::string ReadChordChart(const wxString& reply)
{
    pugi::xml_document document;
    if (!LoadXmlText(reply, document))
        return std::string();
    return document.first_element_by_path("arrangement/chord-chart").text().get();
}

// Decides line by line: characters that occur in chords are taken out, and a line with nothing
// left is a chord line and is dropped. "Gsus4 D/F#" shrinks to "sus" and then to nothing, while
// "Amazing grace" leaves "azinggrace" and is kept whole.
std::string ChordChartToLyrics(const std::string& chart)
{
    static const std::string chordCharacters = " ABCDEFG/-+#mb\n\r\f\t()245789x:]";
    std::string out;
    size_t begin = 0;
    while (begin < chart.size()) {
        size_t end = chart.find('\n', begin);
        // The last line counts also without its line feed.
        if (end == std::string::npos)
            end = chart.size();
        std::string line = chart.substr(begin, end - begin);
        begin = end + 1;
        const size_t first = line.find_first_not_of(" \t\r\f\v");
        const size_t last = line.find_last_not_of(" \t\r\f\v");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        // Blank lines stay so that stanzas remain separated; a dropped chord line leaves no gap.
        if (line.empty()) {
            out += "\n";
            continue;
        }
        std::string rest;
        for (char c : line)
            if (chordCharacters.find(c) == std::string::npos)
                rest += c;
        for (const char* word : {"sus", "add", "maj", "min"})
            for (size_t at; (at = rest.find(word)) != std::string::npos;)
                rest.erase(at, 3);
        if (rest.empty())
            continue;
        std::string lower = rest;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A heading is written in its reduced form, without number or colon: "Verse 2:" becomes
        // "Verse". Other lines are written as they were after trimming.
        out += (lower == "verse" || lower == "chorus" || lower == "bridge" ? rest : line) + "\n";
    }
    return out;
}

namespace {

class CPcoSongIdQuery : public CDbQuery {
public:
    wxString Value;

protected:
    void ClearRecord() override { Value.clear(); }
    void ReadRecord(const CDbStatement& row) override { Value = row.ColumnText(0, 50); }
};

} // namespace

bool SetSongPCOSongId(int record, const wxString& pcoSongId, CDbSession* session)
{
    try {
        ExecuteSql(SessionOrLibrary(session), "UPDATE Songs SET PCOSongID=? WHERE Record=?", {pcoSongId, record});
        // True means that the statement ran without an exception, not that a song with this record
        // exists.
        return true;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
}

wxString GetSongPCOSongId(int record, CDbSession* session)
{
    try {
        CPcoSongIdQuery query;
        query.Open(SessionOrLibrary(session), "SELECT PCOSongID FROM Songs WHERE Record=?", {record});
        // An empty result stands for a missing row, an empty id or a database error; only the
        // error shows a box.
        return query.MoveFirst() ? query.Value : wxString();
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return wxString();
    }
}

// Unlike the two functions above it shows no box: a closed session, no match and a database error
// all give -1, which ReadPlanSong treats as a song not in the library.
int FindSongRecordByPCOSongId(const wxString& pcoSongId, CDbSession* session)
{
    CDbSession& s = SessionOrLibrary(session);
    if (!s.IsOpen())
        return -1;
    try {
        CSingleIntCommand query;
        query.Open(s, "SELECT [Record] FROM Songs WHERE PCOSongID=?", {pcoSongId});
        return query.MoveFirst() ? query.Value : -1;
    } catch (const COLEDBException&) {
        return -1;
    }
}
