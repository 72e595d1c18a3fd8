// The DVD preview component as its host sees it: loaded by ProgID, calls before a disc
// is open, the generated test disc (first play into a root menu with two buttons, two
// titles, three chapters, two sound streams, one subtitle), events in order, bookmarks,
// failures and release.
#include "modules/discview/DiscviewHelper.h"
#include "modules/discview/Player.h"
#include "modules/discview/tests/DiscviewTestSupport.h"
#include "modules/stagevid/dvdreader/DvdBookmark.h"
#include "testsupport/TestEnvironment.h"

#include <gst/gst.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using discviewtest::RecordingHost;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kModule = CANTIVO_BINARY_DIR "/bin/libdiscview.so";

std::vector<std::string> g_boxes;
std::mutex g_boxLock;
int RecordBox(const char16_t* text, const char16_t*, unsigned)
{
    std::lock_guard lock(g_boxLock);
    g_boxes.push_back(std::string(StringFromBstr(text).utf8_str()));
    return 1;
}

void* Module()
{
    static void* handle = [] {
        void* h = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h) {
            auto reg = reinterpret_cast<DiscviewRegisterServerFn>(dlsym(h, kDiscviewRegisterName));
            auto presenter = reinterpret_cast<DiscviewSetMessagePresenterFn>(dlsym(h, kDiscviewSetPresenterName));
            if (reg)
                reg();
            if (presenter)
                presenter(&RecordBox);
        }
        return h;
    }();
    return handle;
}

class Discview : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        ASSERT_NE(Module(), nullptr) << dlerror();
        disc = discviewtest::DiscFolder();
        ASSERT_FALSE(disc.empty()) << "ffmpeg, spumux and dvdauthor make the test disc";
        ASSERT_EQ(CreateInstanceByProgID(kDiscviewProgId, dv), S_OK);
        ASSERT_EQ(dv->Init(&host, &host), S_OK);
    }
    void TearDown() override { dv.Reset(); }

    void Open(const std::string& folder)
    {
        ComBSTR path(wxString::FromUTF8(folder));
        ASSERT_EQ(dv->RenderDVD(path.Get()), S_OK);
    }
    // Opens the test disc and waits for its root menu.
    void OpenAtMenu()
    {
        Open(disc);
        ASSERT_TRUE(host.WaitForNotice(EC_DVD_DOMAIN_CHANGE, kDomainTitleSetMenu));
        ASSERT_TRUE(host.WaitForColour('g'));
    }
    LONG State()
    {
        LONG state = -1;
        dv->get_curr_state(&state);
        return state;
    }

    std::string disc;
    RecordingHost host;
    ComPtr<IDiscviewHelper> dv;
};

TEST_F(Discview, RegistrationAndModule)
{
    for (const char* progId : {kDiscviewProgId, kDiscviewVersionIndependentProgId}) {
        ComServerRegistration server;
        ASSERT_EQ(LookupServer(progId, server), S_OK) << progId;
        EXPECT_TRUE(server.clsid == CLSID_DiscviewHelper);
        EXPECT_EQ(server.progId, kDiscviewProgId);
    }
    auto canUnload = reinterpret_cast<DiscviewCanUnloadNowFn>(dlsym(Module(), kDiscviewCanUnloadName));
    ASSERT_NE(canUnload, nullptr);
    dv.Reset(); // no object alive
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(CreateInstanceByProgID(kDiscviewVersionIndependentProgId, dv), S_OK);
    // The events' connection point is offered; error information only for the interface.
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(dv.As(container), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IDiscviewHelperEvents, point.Put()), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(IID_IUnknown, point.Put()), CONNECT_E_NOCONNECTION);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(dv.As(errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDiscviewHelper), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IConnectionPoint), S_FALSE);
}

TEST_F(Discview, CallsBeforeADiscIsOpenAreHarmless)
{
    ULONG u = 7;
    LONG l = 7;
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"Play", [&] { return dv->Play(); }, S_OK},
        {"Pause", [&] { return dv->Pause(1); }, S_OK},
        {"SetMute", [&] { return dv->SetMute(1); }, S_OK},
        {"PlayTitle", [&] { return dv->PlayTitle(1); }, E_FAIL},
        {"PlayChapterInTitle", [&] { return dv->PlayChapterInTitle(1, 2); }, E_FAIL},
        {"PlayInTime", [&] { return dv->PlayInTime(0); }, E_FAIL},
        {"SelectAudioStream", [&] { return dv->SelectAudioStream(1); }, E_FAIL},
        {"SelectSubpictureStream", [&] { return dv->SelectSubpictureStream(0); }, E_FAIL},
        {"RewindForward", [&] { return dv->RewindForward(3); }, E_FAIL},
        {"RewindBackward", [&] { return dv->RewindBackward(1); }, E_FAIL},
        {"ShowMenu 3", [&] { return dv->ShowMenu(3); }, E_FAIL},
        {"ShowMenu 4", [&] { return dv->ShowMenu(4); }, E_FAIL},
        {"ShowMenu 6", [&] { return dv->ShowMenu(6); }, E_FAIL},
        {"ResumeMenu", [&] { return dv->ResumeMenu(); }, E_FAIL},
        {"DVDSelectAtPosition", [&] { return dv->DVDSelectAtPosition(10, 10); }, E_FAIL},
        {"DVDActivateAtPosition", [&] { return dv->DVDActivateAtPosition(10, 10); }, E_FAIL},
        {"GetAudioStreamLCID", [&] { return dv->GetAudioStreamLCID(0, &u); }, E_FAIL},
        {"GetCurrentUOPS", [&] { return dv->GetCurrentUOPS(&u); }, E_FAIL},
        {"GetTotalTitleTime", [&] { return dv->GetTotalTitleTime(&u); }, E_FAIL},
        {"GetTitlesCount", [&] { return dv->GetTitlesCount(&l); }, S_OK},
        {"CloseDVDVolume", [&] { return dv->CloseDVDVolume(); }, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(l, 0);
    DVD_MenuAttributes menu;
    DVD_TitleAttributes title;
    EXPECT_EQ(dv->GetTitleAttributes(1, &menu, &title), E_UNEXPECTED);
    EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(1, &u), E_FAIL);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(dv->GetCurrentSubpictureStreamId(&u), S_OK);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    BSTR bookmark = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(dv->GetCurrentBookmark(&bookmark), S_OK);
    EXPECT_EQ(bookmark, nullptr);
    EXPECT_EQ(dv->GoToBookmark(nullptr), E_FAIL);
    EXPECT_EQ(State(), 3); // closed
}

TEST_F(Discview, OpensAtTheRootMenuAndReportsTheDisc)
{
    const auto start = Clock::now();
    OpenAtMenu();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(State(), 2);
    // First play hands over to the title set's root menu: the first event is that domain.
    ASSERT_GT(host.Count(), 0u);
    EXPECT_EQ(host.notices[0].code, EC_DVD_DOMAIN_CHANGE);
    EXPECT_EQ(host.notices[0].param, kDomainTitleSetMenu);
    ULONG domain = 0;
    EXPECT_EQ(dv->get_curr_domain(&domain), S_OK);
    EXPECT_EQ(domain, ULONG(kDomainTitleSetMenu));
    LONG titles = 0, chapters1 = 0, chapters2 = 0;
    dv->GetTitlesCount(&titles);
    dv->GetChaptersCount(1, &chapters1);
    dv->GetChaptersCount(2, &chapters2);
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(chapters1, 3);
    EXPECT_EQ(chapters2, 1);
    // The menu is a still with buttons: still on, no stream choice is changed by it.
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_STILL_ON));
    // Streams are a title's: choosing one in the menu is refused, and the menu stays
    // (starting it again there ended its still and the disc with it).
    EXPECT_EQ(dv->SelectAudioStream(0), VFW_E_WRONG_STATE);
    EXPECT_EQ(dv->SelectSubpictureStream(0xFFFFFFFF), VFW_E_WRONG_STATE);
    EXPECT_EQ(dv->get_curr_domain(&domain), S_OK);
    EXPECT_EQ(domain, ULONG(kDomainTitleSetMenu));
    EXPECT_EQ(State(), 2);
    ComBSTR file;
    ASSERT_EQ(dv->GetCurrentBookmark(file.Put()), S_OK);
    EXPECT_NE(file.Get(), nullptr);
    wxRemoveFile(file.ToString());
}

TEST_F(Discview, MenuButtonsAreFoundAndActivatedByPicturePosition)
{
    OpenAtMenu();
    struct Case {
        LONG x, y;
        HRESULT hr;
    };
    // Button 1 spans 40..152 x 100..180, button 2 200..312 of the disc's 352 columns;
    // the host gives positions in the picture it was handed (square pixels).
    const int width = host.FrameWidth();
    ASSERT_GT(width, 0);
    const auto x = [&](LONG discX) { return LONG(discX * width / 352); };
    const Case cases[] = {{96, 140, S_OK}, {250, 140, S_OK}, {10, 10, E_FAIL}, {176, 140, E_FAIL}, {96, 200, E_FAIL}};
    for (const Case& c : cases)
        EXPECT_EQ(dv->DVDSelectAtPosition(x(c.x), c.y), c.hr) << c.x << "," << c.y;
    const size_t before = host.Count();
    EXPECT_EQ(dv->DVDActivateAtPosition(x(250), 140), S_OK);
    ASSERT_TRUE(host.WaitForColour('b')) << "the second button plays the blue title";
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 2, before));
    // Events in order: into the title domain, then the title, then its first chapter.
    const int domain = host.Find(EC_DVD_DOMAIN_CHANGE, kDomainTitle, before);
    const int title = host.Find(EC_DVD_TITLE_CHANGE, 2, before);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 1, before));
    const int chapter = host.Find(EC_DVD_CHAPTER_START, 1, before);
    EXPECT_GE(domain, 0);
    EXPECT_LT(domain, title);
    EXPECT_LT(title, chapter);
    LONG current = 0;
    dv->get_curr_title(&current);
    EXPECT_EQ(current, 2);
    // Back to the menu; the first button plays the red title. No button in a title.
    EXPECT_EQ(dv->DVDSelectAtPosition(x(96), 140), E_FAIL);
    EXPECT_EQ(dv->ShowMenu(3), S_OK);
    ASSERT_TRUE(host.WaitForColour('g'));
    EXPECT_EQ(dv->DVDActivateAtPosition(x(96), 140), S_OK);
    EXPECT_TRUE(host.WaitForColour('r'));
}

// Chapter lengths as lsdvd reads them from the disc's tables, in milliseconds.
std::vector<uint32_t> LsdvdChapterLengths(const std::string& folder, int title)
{
    const std::string out = testsupport::MakeTempDir("lsdvd") + "/out.txt";
    if (!discviewtest::RunProgram({"sh", "-c", "lsdvd -c -t " + std::to_string(title) + " '" + folder + "' > '" + out + "' 2>/dev/null"}))
        return {};
    std::ifstream in(out);
    std::vector<uint32_t> lengths;
    const std::regex chapter(R"(Chapter: \d+, Length: (\d+):(\d+):(\d+)\.(\d+))");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, chapter))
            lengths.push_back(uint32_t(((std::stoi(m[1]) * 60 + std::stoi(m[2])) * 60 + std::stoi(m[3])) * 1000 + std::stoi(m[4])));
    }
    return lengths;
}

TEST_F(Discview, ChapterStartsComeFromTheTitleTablesAsLsdvdReadsThem)
{
    const std::vector<uint32_t> lengths = LsdvdChapterLengths(disc, 1);
    ASSERT_EQ(lengths.size(), 3u) << "lsdvd lists the three chapters of title 1";
    OpenAtMenu();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1));
    ULONG start = 0, expected = 0;
    for (ULONG chapter = 1; chapter <= 3; ++chapter) {
        EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(chapter, &start), S_OK);
        EXPECT_EQ(start, expected) << "chapter " << chapter;
        expected += lengths[chapter - 1];
    }
    for (ULONG beyond : {0u, 4u, 0xFFFFFFFFu}) {
        EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(beyond, &start), E_FAIL);
        EXPECT_EQ(start, 0xFFFFFFFFu);
    }
    ULONG total = 0;
    EXPECT_EQ(dv->GetTotalTitleTime(&total), S_OK);
    EXPECT_EQ((total >> 16 & 0xFF), 6u); // 6 seconds
    // A chapter plays from its start; its number is reported.
    const size_t before = host.Count();
    ASSERT_EQ(dv->PlayChapterInTitle(1, 3), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 3, before));
    LONG chapter = 0;
    dv->get_curr_chapter(&chapter);
    EXPECT_EQ(chapter, 3);
    EXPECT_EQ(dv->PlayChapterInTitle(1, 9), E_FAIL);
    EXPECT_EQ(dv->PlayTitle(3), E_FAIL);
    // Each title answers from its own table, also when played again.
    ASSERT_EQ(dv->PlayTitle(2), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 2, before));
    EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(1, &start), S_OK);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(2, &start), E_FAIL);
    const size_t second = host.Count();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1, second));
    EXPECT_EQ(dv->GetStartChapterTimeInCurrentTitle(3, &start), S_OK);
    EXPECT_EQ(start, lengths[0] + lengths[1]);
}

TEST_F(Discview, StreamsAreChosenAtTheDemuxerAndReported)
{
    OpenAtMenu();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1));
    ULONG streams = 0, current = 9, lcid = 0;
    EXPECT_EQ(dv->GetAudioStreamsNumber(&streams), S_OK);
    EXPECT_EQ(streams, 2u);
    struct Lang {
        ULONG stream;
        ULONG lcid;
    };
    for (const Lang& l : {Lang{0, 0x409}, Lang{1, 0x40A}}) {
        EXPECT_EQ(dv->GetAudioStreamLCID(l.stream, &lcid), S_OK);
        EXPECT_EQ(lcid, l.lcid);
    }
    EXPECT_EQ(dv->GetAudioStreamLCID(0, nullptr), E_INVALIDARG);
    // Stream 9 is asked for as 15, which the disc does not have: nothing changes.
    EXPECT_TRUE(FAILED(dv->SelectAudioStream(9)));
    dv->GetCurrentAudioStreamId(&current);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(dv->SelectAudioStream(1), S_OK);
    dv->GetCurrentAudioStreamId(&current);
    EXPECT_EQ(current, 1u);
    // Subpictures: stream 0 on; 32 and -1 switch them off.
    EXPECT_EQ(dv->SelectSubpictureStream(0), S_OK);
    dv->GetCurrentSubpictureStreamId(&current);
    EXPECT_EQ(current, 0u);
    for (ULONG off : {32u, 0xFFFFFFFFu}) {
        EXPECT_EQ(dv->SelectSubpictureStream(0), S_OK);
        EXPECT_EQ(dv->SelectSubpictureStream(off), S_OK);
        dv->GetCurrentSubpictureStreamId(&current);
        EXPECT_EQ(current, 0xFFFFFFFFu) << off;
    }
    DVD_MenuAttributes menu;
    DVD_TitleAttributes title;
    EXPECT_EQ(dv->GetTitleAttributes(1, nullptr, &title), E_POINTER);
    ASSERT_EQ(dv->GetTitleAttributes(1, &menu, &title), S_OK);
    EXPECT_EQ(title.ulNumberOfAudioStreams, 2u);
    EXPECT_EQ(title.AudioAttributes[1].Language, 0x40Au);
    EXPECT_EQ(title.ulNumberOfSubpictureStreams, 1u);
    EXPECT_EQ(title.SubpictureAttributes[0].Language, 0x409u);
    // The picture keeps playing after the stream changes.
    EXPECT_TRUE(host.WaitForColour('r'));
}

TEST_F(Discview, EveryBookmarkIsANewOwnerOnlyFileThatRestoresItsPlace)
{
    OpenAtMenu();
    // In the menu a file is made too, naming no place: a host writes a stored bookmark
    // into it to go there (the disc opens in its menu, so a restore starts there).
    ComBSTR inMenu;
    ASSERT_EQ(dv->GetCurrentBookmark(inMenu.Put()), S_OK);
    ASSERT_NE(inMenu.Get(), nullptr);
    EXPECT_EQ(dv->GoToBookmark(inMenu.Get()), E_FAIL);
    ASSERT_EQ(dv->PlayChapterInTitle(1, 2), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 2));
    ComBSTR first, second;
    ASSERT_EQ(dv->GetCurrentBookmark(first.Put()), S_OK);
    ASSERT_EQ(dv->GetCurrentBookmark(second.Put()), S_OK);
    const std::string a = std::string(first.ToString().utf8_str()), b = std::string(second.ToString().utf8_str());
    EXPECT_NE(a, b);
    for (const std::string& path : {a, b}) {
        EXPECT_EQ(fs::path(path).filename().string().rfind("bmg", 0), 0u) << path;
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << "the engine leaves its bookmark files to the caller";
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    CDvdBookmarkState state;
    ASSERT_EQ(ReadDvdBookmarkFile(first.ToString(), state), S_OK);
    EXPECT_EQ(state.title, 1u);
    EXPECT_EQ(state.chapter, 2u);
    // Elsewhere, then back to the bookmark.
    const size_t before = host.Count();
    ASSERT_EQ(dv->PlayTitle(2), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 2, before));
    const size_t back = host.Count();
    EXPECT_EQ(dv->GoToBookmark(first.Get()), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1, back));
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 2, back));
    // The menu's file with the bookmark written into it.
    const std::string menuPath = std::string(inMenu.ToString().utf8_str());
    fs::copy_file(a, menuPath, fs::copy_options::overwrite_existing);
    ASSERT_EQ(dv->PlayTitle(2), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 2, back));
    const size_t again = host.Count();
    EXPECT_EQ(dv->GoToBookmark(inMenu.Get()), S_OK);
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1, again));
    fs::remove(menuPath);
    // A file that is no bookmark.
    ComBSTR junk(wxString::FromUTF8(disc + "/VIDEO_TS.IFO"));
    EXPECT_EQ(dv->GoToBookmark(junk.Get()), E_FAIL);
    fs::remove(a);
    fs::remove(b);
}

// Several moves in a row, as a host makes them to reach a stored place: the host hears
// the new title once (a repeat made a host take the title as changed again).
TEST_F(Discview, MovesInARowReportTheTitleOnce)
{
    OpenAtMenu();
    const size_t before = host.Count();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    EXPECT_EQ(dv->SelectAudioStream(1), S_OK);
    EXPECT_EQ(dv->SelectSubpictureStream(0xFFFFFFFF), S_OK);
    ASSERT_EQ(dv->PlayInTime(MsToHmsf(2000)), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 2, before));
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, -1, size_t(host.Find(EC_DVD_CHAPTER_START, 2, before))));
    int titles = 0, domains = 0;
    for (int at = before; (at = host.Find(EC_DVD_TITLE_CHANGE, -1, size_t(at))) >= 0; ++at)
        ++titles;
    for (int at = before; (at = host.Find(EC_DVD_DOMAIN_CHANGE, -1, size_t(at))) >= 0; ++at)
        ++domains;
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(domains, 1);
}

TEST_F(Discview, TimeEventsEverySecondAndTransport)
{
    OpenAtMenu();
    const size_t before = host.Count();
    const auto start = Clock::now();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 1 << 16, before, 5s)) << "second 1";
    // Reported as it is shown, not as it is read (the whole title reads in no time).
    EXPECT_GT(Clock::now() - start, 200ms);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 2 << 16, before, 5s)) << "second 2";
    EXPECT_LT(host.Find(EC_DVD_CURRENT_HMSF_TIME, 1 << 16, before), host.Find(EC_DVD_CURRENT_HMSF_TIME, 2 << 16, before));
    EXPECT_EQ(dv->Pause(0), S_OK);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(dv->Play(), S_OK);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(dv->PlayInTime(4 << 16), S_OK); // 4 s: the third chapter
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 3, before));
    EXPECT_EQ(dv->RewindForward(3), S_OK);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(dv->SetMute(1), S_OK);
    EXPECT_EQ(dv->CloseDVDVolume(), S_OK);
    EXPECT_EQ(State(), 3);
    LONG title = -1;
    dv->get_curr_title(&title);
    EXPECT_EQ(title, 0);
}

// Scanning forwards plays every picture of the title faster: each second of it is shown
// and reported in turn, at three times the speed, without sound; where the title ends
// the disc goes on to its menu at normal speed.
TEST_F(Discview, ScanningForwardsShowsEveryPartOfTheTitleFaster)
{
    OpenAtMenu();
    const size_t before = host.Count();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 1 << 16, before, 5s));
    ASSERT_EQ(dv->RewindForward(3), S_OK);
    const size_t scanFrom = host.Count();
    const auto start = Clock::now();
    uint64_t framesBefore = 0;
    host.WaitFor([&] {
        framesBefore = host.frames;
        return true;
    });
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 5 << 16, scanFrom, 5s));
    const auto took = Clock::now() - start;
    uint64_t framesShown = 0;
    host.WaitFor([&] {
        framesShown = host.frames - framesBefore;
        return true;
    });
    // From second 1 at most four seconds of the title: under 1.4 s at three times the
    // speed, at least 3 s at normal speed.
    EXPECT_LT(took, 2500ms);
    int last = -1;
    for (LONG second = 2; second <= 5; ++second) {
        const int at = host.Find(EC_DVD_CURRENT_HMSF_TIME, second << 16, scanFrom);
        EXPECT_GT(at, last) << "second " << second;
        last = at;
    }
    // Every picture is shown (25 a second of the title: more than three seconds of it by
    // second 5), not one in three.
    EXPECT_GE(framesShown, 60u);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_DOMAIN_CHANGE, kDomainTitleSetMenu, scanFrom));
    EXPECT_TRUE(host.WaitForColour('g')) << "the menu after the title";
    ULONG domain = 0;
    EXPECT_EQ(dv->get_curr_domain(&domain), S_OK);
    EXPECT_EQ(domain, ULONG(kDomainTitleSetMenu));
}

// Scanning backwards shows the title's key frames in reverse: from second 4 the seconds
// come back in turn, a whole picture for every key frame on the way (not every picture),
// and at the title's start the disc plays on forwards at normal speed.
TEST_F(Discview, ScanningBackwardsShowsTheKeyFramesInReverse)
{
    OpenAtMenu();
    const size_t before = host.Count();
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_EQ(dv->PlayInTime(4 << 16), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 4 << 16, before, 5s));
    uint64_t framesBefore = 0;
    host.WaitFor([&] {
        framesBefore = host.frames;
        return true;
    });
    const size_t scanFrom = host.Count();
    ASSERT_EQ(dv->RewindBackward(2), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 2 << 16, scanFrom, 8s));
    EXPECT_EQ(host.CentreColour(), 'r') << "a whole picture of the title";
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 0, scanFrom, 8s));
    uint64_t framesShown = 0;
    host.WaitFor([&] {
        framesShown = host.frames - framesBefore;
        return true;
    });
    int last = -1;
    for (LONG second = 3; second >= 0; --second) {
        const int at = host.Find(EC_DVD_CURRENT_HMSF_TIME, second << 16, scanFrom);
        EXPECT_GT(at, last) << "second " << second;
        last = at;
    }
    // A key frame every fifth of a second of the title, each shown in turn: not every
    // picture of the four seconds (a hundred).
    EXPECT_GE(framesShown, 6u);
    EXPECT_LE(framesShown, 40u);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CURRENT_HMSF_TIME, 1 << 16, size_t(last) + 1, 5s)) << "forwards again";
    EXPECT_TRUE(host.WaitForColour('r'));
}

TEST_F(Discview, AVanishingDiscClosesAndIsReported)
{
    const std::string copy = testsupport::MakeTempDir("disc") + "/VIDEO_TS";
    fs::copy(disc, copy);
    Open(copy);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_DOMAIN_CHANGE, kDomainTitleSetMenu));
    ASSERT_EQ(dv->PlayTitle(1), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 1));
    fs::rename(copy, copy + "-gone");
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_DISC_EJECTED));
    EXPECT_EQ(State(), 3);
    LONG titles = 9;
    dv->GetTitlesCount(&titles);
    EXPECT_EQ(titles, 0);
}

TEST_F(Discview, UnreadableAndEncryptedDiscsGiveTheirErrors)
{
    Open(testsupport::MakeTempDir("empty"));
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_ERROR, DVD_ERROR_Unexpected));
    EXPECT_EQ(State(), 3);
    // A copy whose sound and picture packets are marked scrambled.
    const std::string copy = testsupport::MakeTempDir("scrambled") + "/VIDEO_TS";
    fs::copy(disc, copy);
    for (const char* vob : {"/VTS_01_0.VOB", "/VTS_01_1.VOB"}) {
        std::fstream f(copy + vob, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        for (size_t pack = 0; pack + 2048 <= bytes.size(); pack += 2048) {
            const size_t at = pack + 14 + (bytes[pack + 13] & 7);
            const auto id = uint8_t(bytes[at + 3]);
            if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && (id == 0xE0 || id == 0xBD))
                bytes[at + 6] = char(bytes[at + 6] | 0x10);
        }
        f.seekp(0);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const size_t before = host.Count();
    Open(copy);
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_ERROR, DVD_ERROR_CopyProtectFail, before));
    EXPECT_EQ(State(), 3);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(host.Find(EC_DVD_ERROR, DVD_ERROR_Unexpected, before), -1) << "one message for one failure";
}

TEST_F(Discview, AMissingDecoderIsNamedToTheUser)
{
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* spu = gst_registry_lookup_feature(registry, "dvdspu");
    ASSERT_NE(spu, nullptr);
    gst_registry_remove_feature(registry, spu);
    gst_object_unref(spu);
    {
        std::lock_guard lock(g_boxLock);
        g_boxes.clear();
    }
    Open(disc);
    EXPECT_EQ(State(), 3);
    std::lock_guard lock(g_boxLock);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "DVD decoder is not installed: dvdspu");
}

TEST_F(Discview, ReleaseWaitsAtMostTenSecondsForABusyListener)
{
    std::atomic<bool> busy{false};
    host.onNotify = [&](LONG) {
        if (!busy.exchange(true))
            std::this_thread::sleep_for(14s);
    };
    Open(disc);
    const auto waitStart = Clock::now();
    while (!busy && Clock::now() - waitStart < 10s)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(busy);
    const auto start = Clock::now();
    dv.Reset();
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 9s);
    EXPECT_LT(took, 12s);
    std::this_thread::sleep_for(5s); // the listener finishes on its own
}

// The engine's scan speed bounds, which the interface does not reach.
TEST(DiscviewEngine, ScanSpeedIsBoundedBySixteen)
{
    const std::string disc = discviewtest::DiscFolder();
    ASSERT_FALSE(disc.empty());
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    CPlayer player;
    EXPECT_EQ(player.SetRate(2.0), E_FAIL); // no disc
    player.RenderDvd(wxString::FromUTF8(disc));
    ASSERT_EQ(player.State(), 2);
    struct Case {
        double rate;
        HRESULT hr;
        double after;
    };
    const Case cases[] = {{16.0, S_OK, 16.0}, {16.5, E_UNEXPECTED, 16.0}, {-17.0, E_UNEXPECTED, 16.0},
                          {-16.0, S_OK, -16.0}, {1.0, S_OK, 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(player.SetRate(c.rate), c.hr) << c.rate;
        EXPECT_EQ(player.Rate(), c.after) << c.rate;
    }
    EXPECT_EQ(player.PlayBackwards(1), S_OK);
    EXPECT_EQ(player.Rate(), -1.0);
    player.ResetRate();
    EXPECT_EQ(player.Rate(), 1.0);
}

TEST(DiscviewEngine, TimeCodesAndLanguages)
{
    EXPECT_EQ(MsToHmsf(3723400), 1u | 2u << 8 | 3u << 16 | 10u << 24);
    EXPECT_EQ(HmsfToMs(1u | 2u << 8 | 3u << 16 | 10u << 24), 3723400u);
    struct Case {
        const char* code;
        LCID lcid;
    };
    for (const Case& c : {Case{"en", 0x409}, Case{"es", 0x40A}, Case{"de", 0x407}, Case{"ne", 0x461}, Case{"xx", 0}})
        EXPECT_EQ(DvdLanguageCodeToLcid(uint16_t(c.code[0] << 8 | c.code[1])), c.lcid) << c.code;
}

} // namespace
