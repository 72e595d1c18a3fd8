// DVD bookmark files (compound files the DVD preview writes and the video control reads):
// any bytes are read or refused without a crash or undefined behaviour, and a position
// that reads, or one made of the input's bytes, is written and reads back the same.
#include "fuzz/FuzzTarget.h"
#include "modules/stagevid/dvdreader/DvdBookmark.h"

#include <wx/init.h>

#include <algorithm>
#include <cstring>

namespace {

void WriteAndReadBack(const CDvdBookmarkState& state)
{
    const wxString saved = wxString::FromUTF8((fuzztarget::ScratchFolder() / "saved.bmk").string());
    if (FAILED(WriteDvdBookmarkFile(saved, state)))
        fuzztarget::Finding("a bookmark cannot be written");
    CDvdBookmarkState back;
    if (FAILED(ReadDvdBookmarkFile(saved, back)) || !(back == state))
        fuzztarget::Finding("a written bookmark reads back with another position");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    const auto path = WriteInput("bookmark.bmk", data, size);
    CDvdBookmarkState state;
    if (SUCCEEDED(ReadDvdBookmarkFile(wxString::FromUTF8(path.string()), state)))
        WriteAndReadBack(state);
    // The fields taken from the input's bytes.
    CDvdBookmarkState made;
    uint8_t fields[16 + 4 * 6] = {};
    std::memcpy(fields, data, std::min(size, sizeof fields));
    std::memcpy(made.discId.data(), fields, 16);
    std::memcpy(&made.title, fields + 16, 4);
    std::memcpy(&made.chapter, fields + 20, 4);
    std::memcpy(&made.timeMs, fields + 24, 4);
    std::memcpy(&made.audioStream, fields + 28, 4);
    std::memcpy(&made.subpictureStream, fields + 32, 4);
    std::memcpy(&made.angle, fields + 36, 4);
    WriteAndReadBack(made);
    return 0;
}
