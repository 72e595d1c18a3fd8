// The library's answers: media files, capture devices and the elements that take video.
#include "modules/clipscan/MediaTypes.h"
#include "modules/clipscan/tests/ClipscanTestMedia.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <dlfcn.h>

namespace {

const std::string kModule = CANTIVO_BINARY_DIR "/bin/libclipscan.so";

// The exports as callers declare them (C++ linkage).
using IsVideoTypeFn = bool (*)(const wchar_t*, bool*);
using RefreshFn = void (*)(wxArrayString&);

class Clipscan : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the handle and the function pointers are
    // static and shared by its tests.
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves the undefined functions while loading, so a library with an unmet
        // dependency fails here with a dlerror text, not in the middle of a later test.
        s_module = dlopen(kModule.c_str(), RTLD_NOW);
        ASSERT_NE(s_module, nullptr) << dlerror();
        // With C++ linkage the symbol carries its parameter types: PKw is const wchar_t* and Pb is
        // bool*. Changing the signature of an export changes its name, and dlsym then returns
        // null.
        s_isVideoType = reinterpret_cast<IsVideoTypeFn>(dlsym(s_module, "_Z11IsVideoTypePKwPb"));
        s_refresh = reinterpret_cast<RefreshFn>(dlsym(s_module, "_Z21RefreshCapDevicesListR13wxArrayString"));
        ASSERT_TRUE(s_isVideoType && s_refresh);
        ASSERT_TRUE(dlsym(s_module, "_Z19DoVideoFilterDialogv"));
    }
    // A name without an entry gives an empty string instead of an exception, so a test can report
    // which file could not be made.
    static std::string Media(const std::string& name)
    {
        auto it = ClipscanTestMedia().find(name);
        return it == ClipscanTestMedia().end() ? std::string() : it->second;
    }

    static inline void* s_module = nullptr;
    static inline IsVideoTypeFn s_isVideoType = nullptr;
    static inline RefreshFn s_refresh = nullptr;
};

bool HasId(const std::vector<FilterRow>& rows, const std::string& id)
{
    return std::any_of(rows.begin(), rows.end(), [&](const FilterRow& r) { return r.id == id; });
}

} // namespace

TEST_F(Clipscan, IsVideoTypeOfEachKindOfFile)
{
    struct Case {
        const char* file;
        bool result;
        bool audio; // the flag afterwards (it starts as the opposite)
    } cases[] = {
        {"clip.mpg", true, false},  {"tone.wav", true, true},   {"tone.mp3", true, true},
        {"tune.mid", true, true},   {"clip.avi", true, false},  {"clip.webm", true, false},
        {"notes.txt", false, false}, {"still.jpg", false, false}, {"tag.ape", false, false},
    };
    // The flag is checked for refused files too: notes.txt opens, gives false, and must still have
    // the flag written.
    for (const Case& c : cases) {
        const std::string path = Media(c.file);
        ASSERT_FALSE(path.empty()) << c.file << " could not be made";
        // Starting from the opposite value proves that the call wrote the flag. For clip.mpg it
        // starts true and must end false; an untouched flag would fail.
        bool audio = !c.audio;
        // The temporary wxString lives until the end of the full expression, so the wide pointer
        // stays valid during the call.
        EXPECT_EQ(s_isVideoType(wxString::FromUTF8(path).wc_str(), &audio), c.result) << c.file;
        EXPECT_EQ(audio, c.audio) << c.file;
    }
    // A file that cannot be opened, or a folder: false, the flag as it was.
    for (const char* name : {"missing", "folder"})
        for (bool before : {true, false}) {
            // Both starting values are tried because a call that wrote a constant would pass with
            // one of them by chance.
            bool audio = before;
            EXPECT_FALSE(s_isVideoType(wxString::FromUTF8(Media(name)).wc_str(), &audio)) << name;
            EXPECT_EQ(audio, before) << name;
        }
    EXPECT_FALSE(s_isVideoType(nullptr, nullptr));
    EXPECT_FALSE(s_isVideoType(L"", nullptr));
    // The flag pointer is optional, also for a file that is recognised.
    EXPECT_TRUE(s_isVideoType(wxString::FromUTF8(Media("clip.avi")).wc_str(), nullptr));
}

// Calls FindFileMediaType directly, not through the loaded library. Having names and being media
// are separate answers: clip.webm is Unknown here, yet IsVideoType returns true for it.
TEST_F(Clipscan, CheckMediaTypeNamesOfEachFile)
{
    struct Case {
        const char* file;
        const char* major;
        const char* minor;
    } cases[] = {
        {"clip.mpg", "Byte stream (no time stamps)", "MPEG1 System"},
        {"tone.wav", "Byte stream (no time stamps)", "Wave"},
        {"tone.mp3", "Byte stream (no time stamps)", "MPEG1 Audio"},
        {"tune.mid", "Byte stream (no time stamps)", "MIDI"},
        {"clip.avi", "Byte stream (no time stamps)", "AVI"},
        {"clip.webm", "Unknown", "Unknown"},
        {"notes.txt", "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        const FileMediaType type = FindFileMediaType(Media(c.file));
        // An unrecognised file still counts as opened, so the names alone can't tell notes.txt
        // from a path that failed to open.
        EXPECT_TRUE(type.opened) << c.file;
        EXPECT_EQ(type.majorName, c.major) << c.file << " " << type.caps;
        EXPECT_EQ(type.minorName, c.minor) << c.file << " " << type.caps;
    }
    EXPECT_FALSE(FindFileMediaType(Media("missing")).opened);
}

TEST_F(Clipscan, CaptureDevicesThroughTheFakeDeviceSeam)
{
    // Three devices are offered and two are video. The audio one must be dropped and the other two
    // must keep their order.
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Studio Cam:red;audio:Desk Mic:sine;video:Deck Cam:blue", 1);
    wxArrayString names;
    // An entry left from before shows that the list is replaced: if names were appended, the size
    // would be 3, not 2.
    names.push_back("stale");
    s_refresh(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Studio Cam");
    EXPECT_EQ(names[1], "Deck Cam");
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "", 1);
    s_refresh(names);
    EXPECT_TRUE(names.empty());
    // The variable belongs to the whole process, so it is removed to keep the fake devices out of
    // later tests.
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST(ClipscanFilters, ElementsTakingAFormat)
{
    ASSERT_EQ(VideoSubtypeNames().size(), 37u);
    const std::vector<FilterRow> yuy2 = FindVideoFilters(SubtypeCaps("YUY2"));
    EXPECT_TRUE(HasId(yuy2, "videoconvert"));
    EXPECT_FALSE(HasId(yuy2, "avdec_h264")); // takes H.264, not raw video
    const auto convert = std::find_if(yuy2.begin(), yuy2.end(), [](const FilterRow& r) { return r.id == "videoconvert"; });
    // A fatal check, because the lines after it dereference the iterator.
    ASSERT_NE(convert, yuy2.end());
    EXPECT_EQ(convert->name, "Video colorspace converter");
    EXPECT_EQ(convert->merit, "GST_RANK_MARGINAL");
    // Only part of the path is compared, since the plugin folder differs between systems.
    EXPECT_NE(convert->file.find("libgstvideoconvertscale"), std::string::npos) << convert->file;

    const std::vector<FilterRow> any = FindVideoFilters(SubtypeCaps("<Don't care>"));
    for (const char* decoder : {"avdec_h264", "avdec_mpeg2video", "vp8dec", "videoconvert"})
        EXPECT_TRUE(HasId(any, decoder)) << decoder;
    // Sinks have no source pad; unranked elements are left out.
    EXPECT_FALSE(HasId(any, "ximagesink"));
    EXPECT_FALSE(HasId(any, "identity"));

    EXPECT_TRUE(HasId(FindVideoFilters(SubtypeCaps("Motion JPEG")), "jpegdec"));
    // No match must give no rows. An empty caps string behaves the same way, unlike "<Don't
    // care>", which matches many elements.
    EXPECT_TRUE(FindVideoFilters(SubtypeCaps("Video port VBI")).empty());
    EXPECT_TRUE(FindVideoFilters("").empty());
}

TEST(ClipscanFilters, MeritNames)
{
    // Only an exact rank has a name. 257 is one above primary and is not rounded down to it; it
    // comes out as eight hex digits, 0x00000101.
    const std::pair<unsigned, const char*> cases[] = {{256, "GST_RANK_PRIMARY"},
                                                      {128, "GST_RANK_SECONDARY"},
                                                      {64, "GST_RANK_MARGINAL"},
                                                      {257, "0x00000101"},
                                                      {0x800000, "0x00800000"}};
    for (const auto& [rank, name] : cases)
        EXPECT_EQ(GetMeritName(rank), name) << rank;
}
