// Planning Center Online's replies as the song finder reads them: an input of several
// parts (fuzz/FuzzTarget.h), the first the reply read first (an organisation, a plan, a
// plan song or a chord chart), the others the replies of the further requests it makes,
// in turn. No crash, undefined behaviour or endless requests.
#include "fuzz/FuzzTarget.h"
#include "online/PlanningCenter.h"
#include "online/SongList.h"

#include <wx/init.h>

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    fuzztarget::ScratchFolder();
    std::vector<fuzztarget::Part> parts = fuzztarget::SplitParts(data, size);
    if (parts.empty())
        parts.push_back({"reply", std::string(reinterpret_cast<const char*>(data), size)});
    auto text = [](const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); };
    const wxString first = text(parts[0].bytes);
    size_t next = 1;
    int requests = 0;
    const PlanningCenterFetch fetch = [&](const std::string&) {
        ++requests;
        if (parts.size() < 2)
            return wxString();
        const wxString reply = text(parts[next].bytes);
        next = next + 1 < parts.size() ? next + 1 : 1;
        return reply;
    };
    // The finder stops asking once a user leaves it; here after many requests.
    const StillShowing showing = [&] { return requests < 200; };
    const PlanningCenterLibrary library{[](const wxString& id) { return id.length() % 2 ? 5 : -1; },
                                        [](int) { return LinkedSongData{true, 1700000000, "Author"}; }};
    std::vector<PlanningCenterSourceLine> lines;
    ReadOrganizationLines(first, "12;", fetch, showing, lines);
    requests = 0;
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    ReadPlanRows(first, fetch, showing, library, rows);
    ReadPlanSong(first, "1", "2", library);
    ChordChartToLyrics(ReadChordChart(first));
    ChordChartToLyrics(parts[0].bytes);
    if (requests > 1000)
        fuzztarget::Finding("the plan went on asking after the finder closed");
    return 0;
}
