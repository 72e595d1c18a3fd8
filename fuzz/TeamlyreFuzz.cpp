// The Teamlyre planning service as the program reads it: a reply to each of its calls
// (groups, sets, a set's items, a song), and the cache of sets kept in the user data
// folder. No crash or undefined behaviour; a cache that loads is saved and loads again
// with the same sets (the same bytes when saved once more).
#include "fuzz/FuzzTarget.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "model/LyricItem.h"
#include "platform/Archive.h"

#include <wx/init.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The manager's reply parsers, as its calls run them on a parsed reply.
class Manager : public CTeamlyreDataManager {
public:
    static void ParseReply(const pugi::xml_document& document)
    {
        try {
            GetReplyStatus(document);
            std::vector<CTeamlyreGroup> groups;
            ParseGroupList(document, groups);
        } catch (const CArchiveException&) {
        }
        try {
            Manager manager;
            std::vector<CTeamlyreSet> sets;
            manager.ParseSetList(document, sets);
            for (CTeamlyreSet& set : sets)
                ParseSetItems(document, set);
        } catch (const CArchiveException&) {
        }
        try {
            CTeamlyreSet set;
            ParseSetItems(document, set);
        } catch (const CArchiveException&) {
        }
        try {
            CTeamlyreItemSong item;
            int result = 0;
            BuildSongCue(document, item, result);
        } catch (const CArchiveException&) {
        }
    }
};

std::string Format(CTeamlyreData& data)
{
    try {
        return CTeamlyreDataManager::FormatCache(data);
    } catch (const CArchiveException&) {
        return "<not formatted>";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    pugi::xml_document document;
    if (document.load_buffer(data, size))
        Manager::ParseReply(document);

    const auto folder = FreshFolder("teamlyre");
    const auto cache = WriteFile(folder / "Teamlyre.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    CTeamlyreData loaded;
    {
        CTeamlyreDataManager manager;
        manager.AttachData(&loaded);
        if (manager.LoadCache(wxString::FromUTF8(cache.string())) != 1)
            return 0;
        const wxString saved = wxString::FromUTF8((folder / "saved.xml").string());
        if (manager.SaveCache(saved) != 1)
            return 0;
        CTeamlyreData again;
        CTeamlyreDataManager reader;
        reader.AttachData(&again);
        if (reader.LoadCache(saved) != 1)
            Finding("a saved cache does not load again");
        if (again.m_sets.size() != loaded.m_sets.size())
            Finding("a saved cache loads with another number of sets");
        if (Format(again) != Format(loaded))
            Finding("a saved cache loads with other sets");
    }
    return 0;
}
