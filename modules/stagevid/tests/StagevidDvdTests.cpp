// DVD sources over a VIDEO_TS folder that ffmpeg and dvdauthor make when the tests start.
#include "modules/stagevid/DibImage.h"
#include "modules/stagevid/dvdreader/DvdBookmark.h"
#include "modules/stagevid/dvdreader/DvdReader.h"
#include "modules/stagevid/DvdSubgraph.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/VideoMixer.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using stagevidtest::RunProgram;

// An 8-second PAL title with a test picture and a tone.
bool MakeDvdFolder(const std::string& folder)
{
    const std::string mpg = folder + "/title.mpg";
    // Any tool that fails ends the work with false, which SetUpTestSuite turns into a failure of
    // the suite.
    if (!RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f",
                     "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "8", "-target", "pal-dvd", mpg}))
        return false;
    // Set before dvdauthor starts, because the child processes inherit it.
    setenv("VIDEO_FORMAT", "PAL", 1);
    // The first run adds the title to the disc, and the second, with -T, writes the disc's table
    // of contents. A reader needs that table to find the title.
    if (!RunProgram({"sh", "-c", "dvdauthor -o '" + folder + "/disc' -t '" + mpg + "' >/dev/null 2>&1"}) ||
        !RunProgram({"sh", "-c", "dvdauthor -o '" + folder + "/disc' -T >/dev/null 2>&1"}))
        return false;
    // The same title with a white subpicture (stream 0) over 260,400 to 460,460 for 7 s.
    if (!RunProgram({"gst-launch-1.0", "-q", "videotestsrc", "pattern=white", "num-buffers=1", "!",
                     "video/x-raw,width=200,height=60,format=RGB", "!", "pngenc", "!", "filesink",
                     "location=" + folder + "/sub.png"}))
        return false;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // XML before spumux reads it.
    std::ofstream(folder + "/sub.xml") << "<subpictures><stream><spu start=\"00:00:00.00\" end=\"00:00:07.00\" image=\""
                                       << folder << "/sub.png\" xoffset=\"260\" yoffset=\"400\" force=\"yes\"/>"
                                       << "</stream></subpictures>";
    // The steps are chained with &&, so the disc is authored only when the subpicture was
    // multiplexed, and the shell's exit status covers the whole chain.
    return RunProgram({"sh", "-c", "spumux -s 0 '" + folder + "/sub.xml' < '" + mpg + "' > '" + folder +
                                       "/sub.mpg' 2>/dev/null && dvdauthor -o '" + folder + "/subdisc' -t '" + folder +
                                       "/sub.mpg' >/dev/null 2>&1 && dvdauthor -o '" + folder +
                                       "/subdisc' -T >/dev/null 2>&1"});
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes above 0x7F from becoming negative indexes: 0xD0 gives digits
    // 13 and 0, so "d0".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string FromHex(const std::string& text)
{
    std::string out;
    // Takes two digits at a time, so "d0cf" gives two bytes; a single digit left over at the end
    // is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Drives a session directly, without the control, over discs that are made once for the suite
// because encoding and authoring are slow.
class StagevidDvd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        s_folder = testsupport::MakeTempDir("dvd");
        ASSERT_TRUE(MakeDvdFolder(s_folder)) << "ffmpeg and dvdauthor make the test disc";
        s_disc = wxString::FromUTF8(s_folder + "/disc/VIDEO_TS");
        s_subDisc = wxString::FromUTF8(s_folder + "/subdisc/VIDEO_TS");
    }
    void SetUp() override
    {
        // Set again before each test, because some tests switch it to 1 and the environment
        // outlasts them.
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        ASSERT_EQ(m_session.Initialize(nullptr, 0), S_OK);
    }
    CDvdSubgraph* Open(const wxString& path)
    {
        DWORD id = 0;
        if (FAILED(m_session.AddSource(path, &id)))
            return nullptr;
        // The cast gives null for a source that is not a DVD, so the callers' null check covers
        // that as well as a failed load.
        return dynamic_cast<CDvdSubgraph*>(m_session.Find(id));
    }
    // The title time of the source in whole seconds.
    static int64_t Seconds(CDvdSubgraph* dvd)
    {
        int64_t current = -1;
        dvd->GetPositions(&current, nullptr);
        // Positions count in 100 ns units, 10,000,000 to the second. The division cuts off, so 4.9
        // s reads as 4, which the tests' tolerance of one second allows for.
        return current / 10000000;
    }

    static inline std::string s_folder;
    static inline wxString s_disc;
    static inline wxString s_subDisc;
    // Declared before the session, which is built with its address and must be gone before it.
    CHeadlessRenderTarget m_target{720, 576};
    CMultigraphSession m_session{&m_target};
};

TEST(DvdTimecode, SecondsBecomeHoursMinutesSeconds)
{
    // The hour sits in the lowest byte, then minutes, then seconds. 3725 s is 1 h 2 min 5 s,
    // packed as 0x050201. Fractions are dropped, not rounded: 59.999 s stays 59.
    EXPECT_EQ(MakeDvdTimecode(int64_t(3725000) * 10000), 1u | 2u << 8 | 5u << 16);
    EXPECT_EQ(MakeDvdTimecode(int64_t(59999) * 10000), 59u << 16);
    EXPECT_EQ(MakeDvdTimecode(int64_t(60000) * 10000), 1u << 8);
    EXPECT_EQ(MakeDvdTimecode(0), 0u);
    // A path below a device node is cut back to the device, while a VIDEO_TS folder elsewhere is
    // kept whole.
    EXPECT_EQ(ResolveDvdSource("/dev/sr1/VIDEO_TS/MOVIE"), "/dev/sr1");
    EXPECT_EQ(ResolveDvdSource("/media/x/VIDEO_TS"), "/media/x/VIDEO_TS");
    EXPECT_TRUE(DvdDecodersPresent(DvdDecoderNeeds()));
    // The inner lists are alternatives and the outer list is a set of needs. Here one of two
    // alternatives exists, which is enough; in the next line the second need has none that exists.
    EXPECT_TRUE(DvdDecodersPresent({{"no-such-decoder", "mpegpsdemux"}}));
    EXPECT_FALSE(DvdDecodersPresent({{"mpegpsdemux"}, {"no-such-decoder"}}));
}

TEST_F(StagevidDvd, ReaderAloneMovesThroughATitleAndKeepsItsPlace)
{
    CDvdReader reader;
    // This folder only contains the disc folders and is no disc itself. The calls after it show
    // that a reader without a disc answers false.
    EXPECT_FALSE(reader.Open(wxString::FromUTF8(s_folder)));
    EXPECT_FALSE(reader.PlayTitle(1));
    std::vector<uint8_t> data;
    EXPECT_FALSE(reader.ReadBlocks(data, 2048));
    CDvdPosition position;
    EXPECT_FALSE(reader.GetPosition(position));

    ASSERT_TRUE(reader.Open(s_disc));
    ASSERT_TRUE(reader.PlayTitle(1));
    // The reader counts on the 90 kHz clock of MPEG, so 8 s is 720,000 ticks.
    EXPECT_NEAR(double(reader.TitleLength()) / 90000, 8.0, 0.5);
    EXPECT_FALSE(reader.SeekToSecond(8)); // past the title's end
    ASSERT_TRUE(reader.SeekToSecond(5));
    // Asks for 16 sectors of 2048 bytes. The reader may return fewer, but whole sectors, as the
    // next two checks require.
    ASSERT_TRUE(reader.ReadBlocks(data, 16 * 2048));
    EXPECT_LE(data.size(), size_t(16 * 2048));
    EXPECT_EQ(data.size() % 2048, 0u);
    ASSERT_TRUE(reader.GetPosition(position));
    EXPECT_EQ(position.title, 1u);
    EXPECT_NEAR(position.timeMs, 5000, 1000);

    // The third value is the time in milliseconds; 3000 should come back as about 270,000 ticks.
    ASSERT_TRUE(reader.Restore({1, 1, 3000, 1}));
    // The navigator learns its time from the first block it reads at the new place.
    ASSERT_TRUE(reader.ReadBlocks(data, 2048));
    EXPECT_NEAR(double(reader.CurrentTime()) / 90000, 3.0, 1.0);
    // Read to the end: the reads stop, and stay stopped until the reader is moved again.
    int reads = 0;
    // The count is a stop for the loop, should the reader never report the end.
    while (reader.ReadBlocks(data, 64 * 2048) && reads < 100000)
        ++reads;
    EXPECT_LT(reads, 100000);
    EXPECT_FALSE(reader.ReadBlocks(data, 2048));
    // Starting the title again is what lets reads succeed after the end was reached.
    ASSERT_TRUE(reader.PlayTitle(1));
    EXPECT_TRUE(reader.ReadBlocks(data, 2048));
    reader.Close();
    EXPECT_EQ(reader.TitleLength(), 0);
    EXPECT_EQ(reader.CurrentTime(), 0);
}

TEST_F(StagevidDvd, FolderTitlePlaysToItsEnd)
{
    CDvdSubgraph* dvd = Open(s_disc);
    ASSERT_NE(dvd, nullptr);
    EXPECT_TRUE(dvd->IsDVD());
    // Eight seconds in 100 ns units, the same unit the positions use.
    EXPECT_EQ(dvd->GetDuration(), int64_t(8) * 10000000);
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    ASSERT_EQ(dvd->Run(), S_OK);
    EXPECT_TRUE(stagevidtest::WaitForEnd(dvd->Pipeline(), 30s));
    // A looping cue plays the title again once it has ended.
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    ASSERT_EQ(dvd->Run(), S_OK);
    EXPECT_TRUE(stagevidtest::WaitForEnd(dvd->Pipeline(), 30s));
}

TEST_F(StagevidDvd, NoDiscNoFolderAndLowerCaseDvdFail)
{
    DWORD id = 0;
    EXPECT_EQ(m_session.AddSource("dvd", &id), E_FAIL);
    EXPECT_EQ(m_session.AddSource(wxString::FromUTF8(testsupport::MakeTempDir("empty") + "/VIDEO_TS"), &id), E_FAIL);
    // With a drive present the outcome would depend on the disc in it, so this is checked just on
    // machines without one.
    if (FindFirstDvdDrive().empty()) {
        EXPECT_EQ(m_session.AddSource("DVD", &id), E_FAIL);
    }
}

TEST_F(StagevidDvd, StreamChoicesFollowTheNavigatorRules)
{
    CDvdSubgraph* dvd = Open(s_disc);
    ASSERT_NE(dvd, nullptr);
    // A DVD title has at most 8 audio and 32 subpicture streams. Audio 9 is out of range and reads
    // back as 15, and subpicture 40 turns subpictures off.
    ASSERT_EQ(dvd->PlayDVDTitle(1, 9, 40), S_OK);
    EXPECT_EQ(dvd->SelectedAudioStream(), 15);
    EXPECT_FALSE(dvd->SubpicturesOn());
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, 3), S_OK);
    EXPECT_EQ(dvd->SelectedAudioStream(), 0);
    EXPECT_TRUE(dvd->SubpicturesOn());
    // The choice is kept although this disc was made without subpictures; a number in range is not
    // checked against the disc.
    EXPECT_EQ(dvd->SelectedSubpictureStream(), 3);
    EXPECT_TRUE(dvd->HasAudio());
    EXPECT_EQ(dvd->PlayDVDTitle(7, 0, 0), E_FAIL); // no such title
}

TEST_F(StagevidDvd, SeeksByTimeCodeAndRefusesTimesPastTheTitle)
{
    CDvdSubgraph* dvd = Open(s_disc);
    ASSERT_NE(dvd, nullptr);
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    // 3725 s lies far beyond the 8 s title. The time code is recorded although the seek fails, so
    // the next line can still check it.
    EXPECT_EQ(dvd->Seek(int64_t(3725000) * 10000), E_FAIL);
    EXPECT_EQ(dvd->LastSeekTimecode(), 1u | 2u << 8 | 5u << 16);
    ASSERT_EQ(dvd->Seek(int64_t(5000) * 10000), S_OK);
    EXPECT_NEAR(double(Seconds(dvd)), 5.0, 1.0);
}

TEST_F(StagevidDvd, BookmarkRestoresThePositionAlsoThroughItsHexText)
{
    CDvdSubgraph* dvd = Open(s_disc);
    ASSERT_NE(dvd, nullptr);
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    ASSERT_EQ(dvd->Seek(int64_t(5000) * 10000), S_OK);
    CDvdBookmarkState state;
    ASSERT_TRUE(dvd->SaveState(state));
    EXPECT_EQ(state.title, 1u);
    EXPECT_NEAR(double(state.timeMs), 5000.0, 1000.0);
    wxString file;
    ASSERT_EQ(CreateDvdBookmarkTempFile(state, file), S_OK);

    // Going back to the start first makes sure that the 5 s seen afterwards come from the bookmark
    // and not from the earlier seek.
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK); // back to the start
    EXPECT_LE(Seconds(dvd), 1);
    ASSERT_TRUE(dvd->LoadDVDBookmark(file));
    EXPECT_NEAR(double(Seconds(dvd)), 5.0, 1.0);

    // The main program keeps the file as hexadecimal text and writes it back.
    std::ifstream in(std::string(file.utf8_str()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string again = s_folder + "/CVOagain";
    // As a temporary, the stream is closed when the statement ends, so the copy is complete on
    // disk before it is loaded.
    std::ofstream(again, std::ios::binary) << FromHex(ToHex(bytes));
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    ASSERT_TRUE(dvd->LoadDVDBookmark(wxString::FromUTF8(again)));
    EXPECT_NEAR(double(Seconds(dvd)), 5.0, 1.0);
    wxRemoveFile(file);

    // A bookmark of another disc is refused.
    state.discId[0] ^= 1;
    ASSERT_EQ(WriteDvdBookmarkFile(wxString::FromUTF8(again), state), S_OK);
    EXPECT_FALSE(dvd->LoadDVDBookmark(wxString::FromUTF8(again)));
}

TEST_F(StagevidDvd, ImageAtAnEarlyPositionIsTakenWithoutSeeking)
{
    CDvdSubgraph* dvd = Open(s_disc);
    ASSERT_NE(dvd, nullptr);
    ASSERT_EQ(dvd->PlayDVDTitle(1, 0, -1), S_OK);
    // Real-time playing is switched on before Run, so the title moves on at normal speed and
    // reaches 1500 ms by itself.
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    ASSERT_EQ(dvd->Run(), S_OK);
    BYTE* image = nullptr;
    ASSERT_TRUE(dvd->GetImageAt(1500, &image));
    CVideoFrame frame;
    const uint32_t size = uint32_t(image[2]) | uint32_t(image[3]) << 8 | uint32_t(image[4]) << 16;
    ASSERT_TRUE(DecodeDib(image, size, frame));
    CoTaskMemFree(image);
    // 720 x 576 stored pixels shown at the disc's display aspect in square pixels.
    EXPECT_EQ(frame.height, 576);
    // 576 lines at 4:3 make 768 square pixels across, and at 16:9 they make 1024.
    EXPECT_TRUE(frame.width == 768 || frame.width == 1024) << frame.width;
    // The session is new for this test, so a time code still at 0 means that no seek was made.
    EXPECT_EQ(dvd->LastSeekTimecode(), 0u);
}

// The picture 2 s into title 1 with the subpicture choice, as a frame.
std::shared_ptr<CVideoFrame> GrabWithSubpicture(CDvdSubgraph* dvd, LONG subpicture)
{
    // A null frame stands for a failure at any step; the caller checks both of its grabs together.
    if (FAILED(dvd->PlayDVDTitle(1, 0, subpicture)) || FAILED(dvd->Run()))
        return nullptr;
    BYTE* image = nullptr;
    if (!dvd->GetImageAt(1500, &image))
        return nullptr;
    auto frame = std::make_shared<CVideoFrame>();
    const uint32_t size = uint32_t(image[2]) | uint32_t(image[3]) << 8 | uint32_t(image[4]) << 16;
    const bool ok = DecodeDib(image, size, *frame);
    CoTaskMemFree(image);
    return ok ? frame : nullptr;
}

TEST_F(StagevidDvd, ChosenSubpictureIsDrawnOverThePicture)
{
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    CDvdSubgraph* dvd = Open(s_subDisc);
    ASSERT_NE(dvd, nullptr);
    // 40 is outside the stream range and leaves subpictures off, while 0 picks the one stream on
    // this disc. The two grabs differ in that choice alone.
    auto off = GrabWithSubpicture(dvd, 40);
    auto on = GrabWithSubpicture(dvd, 0);
    ASSERT_TRUE(off && on);
    ASSERT_EQ(on->width, off->width);
    // The middle of the subpicture (360,430 of 720 x 576) at the picture's width.
    const int x = 360 * on->width / 720, y = 430 * on->height / 576;
    const uint8_t* a = off->Row(y) + size_t(x) * 4;
    const uint8_t* b = on->Row(y) + size_t(x) * 4;
    // Compares the three colour bytes and leaves out the fourth byte of the pixel.
    EXPECT_NE(std::vector<uint8_t>(a, a + 3), std::vector<uint8_t>(b, b + 3));
    // White, in the disc's own palette.
    EXPECT_GE(std::min({b[0], b[1], b[2]}), 230);
    // Outside it both pictures agree.
    const uint8_t* c = off->Row(100) + size_t(100) * 4;
    const uint8_t* d = on->Row(100) + size_t(100) * 4;
    EXPECT_EQ(std::vector<uint8_t>(c, c + 3), std::vector<uint8_t>(d, d + 3));
}

// The end of the title reaches a sink through the control, as the media handle sees it.
class EndSink final : public _ICVOVideoplaybackControlEvents {
public:
    // Answers for the two interfaces it has and counts a reference for the caller; for others the
    // pointer is cleared, as COM requires.
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == DIID__ICVOVideoplaybackControlEvents) {
            *ppv = static_cast<_ICVOVideoplaybackControlEvents*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    // Counts down without deleting, because the sink lives on the test's stack. The test must
    // therefore unadvise it before it goes out of scope.
    ULONG Release() override { return m_refs.Decrement(); }
    HRESULT OnStart(BSTR) override { return S_OK; }
    HRESULT OnStop(BSTR) override { return S_OK; }
    HRESULT OnPause(BSTR) override { return S_OK; }
    HRESULT OnEndOfClip(VARIANT_BOOL, LONG, LONG nFG) override
    {
        // Where the clip stands when its end is told (a sink may call back in).
        LONG position = -1;
        // Asked before the lock is taken, so the sink does not hold its own lock while it is
        // inside the control.
        if (ICVOVideoplaybackControl* c = control.load())
            c->GetPosition(nFG, &position);
        std::lock_guard lock(m_lock);
        // Slot and position are added under one lock, so the same index in both lists belongs to
        // the same event.
        m_ends.push_back(nFG);
        m_positions.push_back(position);
        return S_OK;
    }
    std::vector<LONG> Ends()
    {
        // Returns a copy made under the lock, since the test polls while events may still arrive.
        std::lock_guard lock(m_lock);
        return m_ends;
    }
    std::vector<LONG> Positions()
    {
        std::lock_guard lock(m_lock);
        return m_positions;
    }
    // Null until the play span part of the test; the position is then recorded as -1. It is atomic
    // because the test sets it while a handler may be reading it.
    std::atomic<ICVOVideoplaybackControl*> control{nullptr};
    HRESULT OnError(LONG) override { return S_OK; }
    HRESULT OnNextClip(BSTR) override { return S_OK; }
    HRESULT OnCyclePlay(BSTR) override { return S_OK; }
private:
    ComRefCount m_refs;
    std::mutex m_lock;
    std::vector<LONG> m_ends;
    std::vector<LONG> m_positions;
};

TEST_F(StagevidDvd, ControlPlaysATitleAndReportsItsEnd)
{
    const std::string registry = testsupport::MakeTempDir("dvdreg") + "/registry.ini";
    // The registry path must be in place before the module registers itself, because the creation
    // by ProgID further down looks the class up there.
    setenv("CANTIVO_COM_REGISTRY", registry.c_str(), 1);
    void* module = dlopen(stagevidtest::kStagevidModule.c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
    ASSERT_TRUE(reg && reg() == S_OK);
    ComPtr<ICVOVideoplaybackControl> control;
    ASSERT_EQ(CreateInstanceByProgID(kStagevidProgId, control), S_OK);
    EndSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(ComAdvise(control.Get(), DIID__ICVOVideoplaybackControlEvents, &sink, &cookie), S_OK);
    ASSERT_EQ(control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ComPtr<ICVODvdNavigator> navigator;
    // The navigator is a second interface of the same control, so a source loaded through one is
    // played through the other.
    ASSERT_EQ(control.As(navigator), S_OK);
    EXPECT_EQ(navigator->PlayTitle(0, 1, 0, -1), E_FAIL); // nothing loaded
    ComBSTR media(s_disc);
    ASSERT_EQ(control->PreLoadSource(0, media.Get()), S_OK);
    ASSERT_EQ(navigator->PlayTitle(0, 1, 0, -1), S_OK);
    LONG length = 0;
    EXPECT_EQ(control->GetClipLength(0, &length), S_OK);
    EXPECT_EQ(length, 8000);
    ComBSTR missing(wxString::FromUTF8(s_folder + "/no-such-bookmark"));
    EXPECT_EQ(navigator->GoToBookmark(0, missing.Get()), E_FAIL);
    ASSERT_EQ(control->Play(0, 0), S_OK);
    // Polls with a limit of 30 s, so an end that is not reported fails the next check instead of
    // hanging the test.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (sink.Ends().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    // The braces make a list with the single element 0: exactly one end, for slot 0.
    EXPECT_EQ(sink.Ends(), std::vector<LONG>{0});
    // With a play span the clip ends where the span finishes, well before the title's end
    // (played in real time, so the position told is the span's).
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    // Set before the clip is loaded and played, so the handler can ask for the position at the end
    // of the span.
    sink.control = control.Get();
    ASSERT_EQ(control->PreLoadSource(0, media.Get()), S_OK);
    ASSERT_EQ(navigator->PlayTitle(0, 1, 0, -1), S_OK);
    ASSERT_EQ(control->SetPlaySpan(0, 0, 3000), S_OK);
    ASSERT_EQ(control->Play(0, 0), S_OK);
    const auto spanUntil = std::chrono::steady_clock::now() + 30s;
    // The sink keeps the end from the first part, so the new one is the second entry, index 1.
    while (sink.Ends().size() < 2 && std::chrono::steady_clock::now() < spanUntil)
        std::this_thread::sleep_for(10ms);
    // Cleared before the checks, so an event arriving later does not call into the control.
    sink.control = nullptr;
    ASSERT_EQ(sink.Ends().size(), 2u);
    // The span ends at 3000 ms. The upper limit of 6000 leaves room for delay but stays below the
    // title's 8000, so playing on to the end would fail.
    EXPECT_GE(sink.Positions()[1], 3000);
    EXPECT_LT(sink.Positions()[1], 6000);
    // Ends the connection while both the control and the sink still exist; the sink is on the
    // stack and would otherwise be called after its end.
    ComUnadvise(control.Get(), DIID__ICVOVideoplaybackControlEvents, cookie);
    control->RemoveRenderWindow(&m_target);
}

} // namespace
