// The stored cue of a library song (the Songs table's Cue value: a cue document as text,
// packed, or any bytes): read as the song list and the import read it, without a crash
// or undefined behaviour; a cue that reads is written back and reads again with the same
// title and slides.
#include "fuzz/FuzzLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <string>

namespace {

int MakeSong()
{
    CLyricItem song;
    song.SongTitle = "Fuzzed";
    song.SetTitle("Fuzzed");
    song.SongID = "U-Fuzzed";
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Words";
    song.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = stanza.Text;
    song.Slides.Add(slide);
    if (!SaveSongToLibrary(song, true))
        fuzztarget::Finding("no song could be saved in the empty library");
    return FindSongRecord("Fuzzed", "U-Fuzzed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzztarget;
    OpenFreshLibrary();
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    const int record = MakeSong();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CDbValue values[] = {CDbValue(wxString::FromUTF8(bytes.data(), bytes.size())), CDbValue(CDbBlob{bytes}),
                               CDbValue(CDbBlob{CompressCueDocumentUtf8(bytes)})};
    for (const CDbValue& value : values) {
        ExecuteSql(session, "UPDATE Songs SET Cue=? WHERE Record=?", {value, record});
        try {
            for (int version : {30, 40}) {
                CLyricItem song;
                if (!ReadCueFromSongRecord(song, session, record, version) || version != 40)
                    continue;
                if (!WriteCueToSongRecord(song, session, record, version))
                    Finding("a cue that was read cannot be written back");
                CLyricItem again;
                if (!ReadCueFromSongRecord(again, session, record, version))
                    Finding("a cue written back does not read again");
                if (again.Title != song.Title || again.Slides.GetSize() != song.Slides.GetSize())
                    Finding("a cue written back reads with another title or other slides");
            }
            CLyricItem song;
            LoadFromSongLibrary(song, session, record, true, false, nullptr);
        } catch (const COLEDBException&) {
            // A damaged cue is reported by the program's callers.
        }
        MessageBoxTestMode::Clear();
    }
    return 0;
}
