// The planning service's data without the network: a cache of 50 sets of 20 downloaded
// songs saved and loaded, and a listing reply of 200 sets parsed. Beside the clock time
// each step's processor time is shown: on a shared machine it tells the program's own
// work apart from the waits for other programs (a save also waits for the disk).
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "model/LyricItem.h"
#include "online/OnlineRetrieveProc.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "platform/Allocator.h"

#include <pugixml.hpp>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

double ProcessorMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The clock time as benchtiming::Measure takes it, and the median processor time.
benchtiming::Timing Measure(int runs, const std::function<void()>& step, double& processorMedian,
                            const std::function<void()>& after = {})
{
    std::vector<double> processor;
    const benchtiming::Timing timing = benchtiming::Measure(
        runs,
        [&] {
            const double start = ProcessorMs();
            step();
            processor.push_back(ProcessorMs() - start);
        },
        after);
    std::sort(processor.begin(), processor.end());
    processorMedian = processor[processor.size() / 2];
    return timing;
}

void Report(const char* what, const benchtiming::Timing& timing, double processor, double limit)
{
    std::printf("%-40s median %8.2f ms  worst %8.2f ms  processor %8.2f ms  (limit %.0f ms) %s\n", what,
                timing.median, timing.worst, processor, limit, benchverdict::AtMost(timing.median, limit));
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
    // The heap as the program sets it up.
    KeepPictureBlocksInHeap();
    wxInitializer init;
    const wxString folder = wxFileName::CreateTempFileName("tlbench");
    wxRemoveFile(folder);
    wxMkdir(folder, 0700);
    const wxString path = folder + "/V4/Teamlyre/Teamlyre.xml";

    CTeamlyreData data = MakeData();
    CTeamlyreDataManager saver;
    saver.AttachData(&data);
    double processor = 0;
    const benchtiming::Timing saved = Measure(5, [&] { saver.SaveCache(path); }, processor);
    Report("cache of 50 sets of 20 songs saved", saved, processor, 100);
    // The sets read stay while the planning service's window is open; they are let go
    // outside the clock, as the program lets them go at another moment.
    CTeamlyreData read;
    const benchtiming::Timing loaded = Measure(
        5,
        [&] {
            CTeamlyreDataManager loader;
            loader.AttachData(&read);
            loader.LoadCache(path);
        },
        processor, [&] { read.ClearSets(); });
    Report("cache of 50 sets of 20 songs loaded", loaded, processor, 100);

    std::string xml = "<Response><Status><code>1</code><found>200</found></Status>";
    for (int s = 0; s < 200; ++s)
        xml += "<Set id=\"" + std::to_string(s + 1) + "\"><name>Set " + std::to_string(s) +
               "</name><groupId>4</groupId><teamId>8</teamId><author>Leader</author><createDate>2026-12-01"
               "</createDate><modifiedDate>2026-12-02</modifiedDate></Set>";
    xml += "</Response>";
    CListingParser parser;
    const benchtiming::Timing parsed = Measure(
        10,
        [&] {
            pugi::xml_document document;
            LoadXmlText(wxString::FromUTF8(xml), document);
            std::vector<CTeamlyreSet> sets;
            parser.Parse(document, sets);
        },
        processor);
    Report("listing of 200 sets parsed", parsed, processor, 20);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
