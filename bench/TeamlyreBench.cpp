// The planning service's data without the network: a cache of 50 sets of 20 downloaded
// songs saved and loaded, and a listing reply of 200 sets parsed.
#include "bench/BenchTiming.h"
#include "model/LyricItem.h"
#include "online/OnlineRetrieveProc.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"

#include <pugixml.hpp>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Report(const char* what, const benchtiming::Timing& timing, double limit)
{
    std::printf("%-58s median %8.2f ms  worst %8.2f ms  (limit %.0f ms) %s\n", what, timing.median, timing.worst, limit,
                timing.median <= limit ? "ok" : "OVER");
}

CTeamlyreData MakeData()
{
    CTeamlyreData data;
    for (int s = 0; s < 50; ++s) {
        CTeamlyreSet set;
        set.m_setId = s + 1;
        set.m_name = wxString::Format("Sunday service %d", s);
        set.m_author = "Worship leader";
        for (int i = 0; i < 20; ++i) {
            auto item = std::make_unique<CTeamlyreItemSong>();
            item->m_name = wxString::Format("Song %d", i);
            item->m_songId = 1000 + i;
            item->m_viewId = 1;
            item->m_songState = 2;
            item->m_lyric = std::make_unique<CLyricItem>();
            item->m_lyric->SongTitle = item->m_name;
            for (int v = 0; v < 4; ++v) {
                CVerse slide(v == 1 ? SlideChorus : SlideVerse);
                slide.Number = v + 1;
                slide.Text = "Line one of the stanza\r\nLine two of the stanza\r\nLine three";
                item->m_lyric->Slides.Add(slide);
                CVerse10WithText entry(v + 1, slide.SlideType);
                entry.Text = slide.Text;
                item->m_lyric->Content.push_back(entry);
            }
            set.m_items.Add(std::move(item));
        }
        data.m_sets.push_back(std::move(set));
    }
    return data;
}

// Reaches the listing parser.
class CListingParser : public CTeamlyreDataManager {
public:
    int Parse(const pugi::xml_document& document, std::vector<CTeamlyreSet>& sets)
    {
        m_setLimit = 200;
        return ParseSetList(document, sets);
    }
};

} // namespace

int main()
{
    wxInitializer init;
    const wxString folder = wxFileName::CreateTempFileName("tlbench");
    wxRemoveFile(folder);
    wxMkdir(folder, 0700);
    const wxString path = folder + "/V4/Teamlyre/Teamlyre.xml";

    CTeamlyreData data = MakeData();
    CTeamlyreDataManager saver;
    saver.AttachData(&data);
    Report("cache of 50 sets of 20 songs saved", benchtiming::Measure(5, [&] { saver.SaveCache(path); }), 100);
    Report("cache of 50 sets of 20 songs loaded", benchtiming::Measure(5, [&] {
               CTeamlyreData loaded;
               CTeamlyreDataManager loader;
               loader.AttachData(&loaded);
               loader.LoadCache(path);
           }),
           100);

    std::string xml = "<Response><Status><code>1</code><found>200</found></Status>";
    for (int s = 0; s < 200; ++s)
        xml += "<Set id=\"" + std::to_string(s + 1) + "\"><name>Set " + std::to_string(s) +
               "</name><groupId>4</groupId><teamId>8</teamId><author>Leader</author><createDate>2026-12-01"
               "</createDate><modifiedDate>2026-12-02</modifiedDate></Set>";
    xml += "</Response>";
    CListingParser parser;
    Report("listing of 200 sets parsed", benchtiming::Measure(10, [&] {
               pugi::xml_document document;
               LoadXmlText(wxString::FromUTF8(xml), document);
               std::vector<CTeamlyreSet> sets;
               parser.Parse(document, sets);
           }),
           20);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
