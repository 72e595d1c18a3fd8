// The song-search service's replies as the song list reads them: a results page (rows
// matched against the library), a lyrics preview, a song details page made into a song
// text, and the text a user copies from a song page. No crash or undefined behaviour;
// the next page's start only moves on.
#include "fuzz/FuzzTarget.h"
#include "online/HTMLSongDownload.h"
#include "online/SongList.h"
#include "online/SongSelect.h"

#include <wx/init.h>

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    fuzztarget::ScratchFolder();
    const wxString reply = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    const SongLibraryLookup library{[](const wxString& title, const wxString&) { return title.length() % 3 == 0 ? 7 : 0; },
                                    [](int) { return int64_t(1700000000); }};
    int nextPageStart = 0;
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    ParseSongSelectResults(reply, nextPageStart, library, rows);
    if (nextPageStart < 0)
        fuzztarget::Finding("the next page of results starts before the first");
    SongSelectPreviewText(reply);
    BuildSongTextFromDetails(reply);
    IsCopiedSongText(reply);
    CheckSongPagePost(reply);
    return 0;
}
