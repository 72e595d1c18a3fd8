#include "library/SongSearch.h"

namespace {

struct FieldColumn {
    unsigned bit;
    const char* column;
};
// In the order the song lists join them.
const FieldColumn kFields[] = {
    {SONG_SEARCH_TITLE, "Title"},         {SONG_SEARCH_LYRICS, nullptr}, {SONG_SEARCH_AUTHOR, "Author"},
    {SONG_SEARCH_COPYRIGHT, "Copyright"}, {SONG_SEARCH_SONGID, "SongID"}, {SONG_SEARCH_CCLI, "CCLI"},
    {SONG_SEARCH_HYMNAL, "Hymnal"},       {SONG_SEARCH_NOTES, "Notes"},
};

} // namespace

CSongSearchQuery BuildSongSearchQuery(const wxString& text, unsigned fields, int groupId, bool onlyWithStanzas,
                                      bool useSearchIndex)
{
    CSongSearchQuery q;
    q.sql = "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs";
    q.sql += onlyWithStanzas ? " WHERE EXISTS (SELECT 1 FROM Verses WHERE Verses.Record=Songs.Record)" : " WHERE TRUE";
    if (!text.empty() && (fields & (SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR |
                                     SONG_SEARCH_COPYRIGHT | SONG_SEARCH_SONGID | SONG_SEARCH_CCLI |
                                     SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES))) {
        q.params.push_back("%" + text + "%");
        std::string parts;
        const char* joiner = useSearchIndex ? " UNION " : " OR ";
        for (const FieldColumn& f : kFields) {
            if (!(fields & f.bit)) continue;
            if (!parts.empty()) parts += joiner;
            if (useSearchIndex) {
                // The trigram index narrows the rows; LIKE on the stanza rows decides, so a
                // match never spans two stanzas.
                if (f.column)
                    parts += std::string("SELECT rowid FROM SongFieldSearch WHERE ") + f.column + " LIKE ?1";
                else
                    parts += "SELECT rowid FROM SongLyricSearch WHERE Lyrics LIKE ?1 AND EXISTS "
                             "(SELECT 1 FROM Verses WHERE Verses.Record=SongLyricSearch.rowid AND Text LIKE ?1)";
            } else {
                if (f.column)
                    parts += std::string("(") + f.column + " LIKE ?1)";
                else
                    parts += "(Record IN (SELECT DISTINCT Record FROM Verses WHERE Text LIKE ?1))";
            }
        }
        q.sql += useSearchIndex ? " AND Record IN (" + parts + ")" : " AND (" + parts + ")";
    }
    if (groupId >= 0) {
        q.sql += " AND Record IN (SELECT Record FROM SongGroups WHERE GroupID=?" + std::to_string(q.params.size() + 1) + ")";
        q.params.push_back(groupId);
    }
    return q;
}

std::vector<CSongSearchRow> SearchSongLibrary(CDbSession& session, const wxString& text, unsigned fields,
                                              int groupId, bool onlyWithStanzas)
{
    std::vector<CSongSearchRow> rows;
    try {
        const CSongSearchQuery q = BuildSongSearchQuery(text, fields, groupId, onlyWithStanzas);
        CSongTitleQuery query;
        query.Open(session, q.sql, q.params);
        while (query.MoveNext()) rows.push_back({query.Title, query.Record, query.SongID, query.ModificationTime});
    } catch (const COLEDBException&) {
    }
    return rows;
}
