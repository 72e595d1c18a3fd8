// Start-up rules without a display: application settings and their edge cases, the song
// library path, the first script, the command line, the components, the language, the
// hand-over channel and the thumbnail clean-up.
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "app/ProfileAccess.h"
#include "app/Startup.h"
#include "app/StartupInstance.h"
#include "media/TransitionTable.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {
namespace fs = std::filesystem;

// Creates missing parent folders first, because opening a stream does not. The temporary stream
// closes at the end of the statement, so the whole text is on disk when the function returns, and
// binary mode keeps the bytes as given.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fresh settings file with the given text, and the profile pointing at it.
class AppSettingsTest : public ::testing::Test {
protected:
    // The profile has to be switched to the settings file for each test, since an exit save in an
    // earlier one leaves the registry active. Writing the small file then replaces whatever that
    // test stored.
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        Write("[Options]\nLanguage=9\n");
        settings = CAppSettings();
    }
    void Write(const std::string& text) { WriteFile(GetSettingsIniPath().utf8_string(), text); }
    // Reads the file anew on each call, so a check sees what was really saved and not a value held
    // in memory.
    CProfileFile Ini() const { return CProfileFile(GetSettingsIniPath()); }

    CAppSettings settings;
};

// Only 1 to 3 are kept. The neighbours 0 and 4 and a negative number all fall back to 1 and are
// not moved to the nearest end, as 4 shows.
TEST_F(AppSettingsTest, PrintTypeOutsideOneToThreeReadsAsOne)
{
    const std::pair<int, int> cases[] = {{0, 1}, {4, 1}, {-1, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& [stored, expected] : cases) {
        Write("[Options]\nPrintType=" + std::to_string(stored) + "\n");
        LoadAppSettings(settings);
        EXPECT_EQ(settings.PrintType, expected) << stored;
    }
}

TEST_F(AppSettingsTest, RectanglesNeedExactlySixteenBytes)
{
    // Two letters a byte, low nibble first: 1, 2, 3, 4 as 32-bit values.
    Write("[Options]\nFrameRect=BAAAAAAACAAAAAAADAAAAAAAEAAAAAAA\nPrintPageMargins=BAAAAAAACAAAAAAADAAAAAAA\n");
    // The letters A to P stand for 0 to 15, so "BA" is the byte 1 and "BAAAAAAA" the number 1.
    // FrameRect has 32 letters, which is 16 bytes; the margins have 24, which is 12, and so get
    // their default of 1000 on each side.
    LoadAppSettings(settings);
    EXPECT_EQ(settings.FrameRect, (AppRect{1, 2, 3, 4}));
    EXPECT_EQ(settings.PrintPageMargins, (AppRect{1000, 1000, 1000, 1000}));   // 12 bytes

    Write("[Options]\nFrameRect=BAAAAAAACAAAAAAADAAAAAAA\n");
    // A filled rectangle is put in first to show that a value of the wrong length empties it, and
    // does not leave the earlier one standing.
    settings.FrameRect = {5, 5, 50, 50};
    LoadAppSettings(settings);
    EXPECT_TRUE(settings.FrameRect.IsEmpty());
    EXPECT_EQ(settings.FrameRect, AppRect{});
}

TEST_F(AppSettingsTest, AbsentKeysGiveTheirDefaults)
{
    LoadAppSettings(settings);
    EXPECT_EQ(settings.TextFilterOnVideo, 2);
    EXPECT_EQ(settings.TextFilterOnImage, 2);
    EXPECT_EQ(settings.PrintType, 1);
    EXPECT_EQ(settings.Maximized, 1);
    EXPECT_EQ(settings.IgnoreSynchoraSongIDs, ",");
    EXPECT_EQ(settings.EnableAutoScroll, 1);
    EXPECT_EQ(settings.FullViewMode, 1);
    // Both folders fall back to the user's main folder, which is itself set by the load. The load
    // also leaves the thumbnail folder in place on disk, as the last check shows.
    EXPECT_EQ(settings.CurrentScriptFolder, GetAppOptions().MyCantaFolder);
    EXPECT_EQ(settings.PackerMediaFolder, GetAppOptions().MyCantaFolder);
    EXPECT_EQ(settings.PackerCopyMedia, 1);
    EXPECT_TRUE(GetAppOptions().MyCantaFolder.EndsWith("/"));
    EXPECT_TRUE(FolderExists(GetAppOptions().MyCantaFolder + "V4/Thumbnails"));
}

TEST_F(AppSettingsTest, ExitSaveRoundTripsAndKeepsReadOnlyValues)
{
    // The three values here are read by the load but not changed by the test: the save must leave
    // them in the file as they were written.
    Write("[Options]\nLanguage=10\n[User Info]\nName=Ana\n[Packer]\nCantaMediaFolder=/media/x\n");
    LoadAppSettings(settings);
    settings.PrintType = 3;
    settings.Maximized = 0;
    // The negative left edge checks that the sign survives the letter encoding.
    settings.FrameRect = {-10, 20, 800, 620};
    settings.PrintPageMargins = {500, 600, 700, 800};
    settings.DefaultTemplateNames[1] = "Psalms";
    settings.DefaultTemplateNames[17] = "Pdf look";
    settings.CurrentScriptFolder = "/scripts/";
    settings.PackerExistingFolder = 1;
    SaveAppSettingsOnExit(settings);
    EXPECT_TRUE(GetAppProfile().IsRegistryActive());   // the options save leaves the registry active
    // Points the profile back at the settings file for the second load.
    GetAppProfile().UseIniProfile();

    const CProfileFile ini = Ini();
    EXPECT_EQ(ini.GetString("Options", "Language"), "10");
    EXPECT_EQ(ini.GetString("Options", "BibleTemplateName"), "Psalms");
    EXPECT_EQ(ini.GetString("Options", "TemplateName"), "Pdf look");   // type 17 has no name
    // The file keeps the folder without a closing slash, as it was written, while the load adds
    // one in memory; the last check of this test expects "/media/x/".
    EXPECT_EQ(ini.GetString("Packer", "CantaMediaFolder"), "/media/x");
    // A value that was absent before must stay absent: the save does not create an empty key for
    // it.
    EXPECT_FALSE(ini.Find("User Info", "Company").has_value());

    CAppSettings back;
    LoadAppSettings(back);
    EXPECT_EQ(back.PrintType, 3);
    EXPECT_EQ(back.Maximized, 0);
    EXPECT_EQ(back.FrameRect, settings.FrameRect);
    EXPECT_EQ(back.PrintPageMargins, settings.PrintPageMargins);
    // Types 16 and 17 share the bare key, so the later one is what both read back.
    settings.DefaultTemplateNames[16] = settings.DefaultTemplateNames[17];
    EXPECT_EQ(back.DefaultTemplateNames, settings.DefaultTemplateNames);
    EXPECT_EQ(back.CurrentScriptFolder, "/scripts/");
    EXPECT_EQ(back.PackerExistingFolder, 1);
    EXPECT_EQ(back.UserName, "Ana");
    EXPECT_EQ(back.PackerMediaFolder, "/media/x/");
}

TEST_F(AppSettingsTest, TransitionValuesAdjustTheirGroups)
{
    // "grain,delay"; a lone number or a leading comma gives grain -1, which keeps the
    // grains; a delay of -1 keeps the delays.
    const struct {
        const char* value;
        int grain, delay;
    } cases[] = {{"7,30", 7, 30}, {"30", 1, 30}, {",30", 1, 30}, {"", 1, 2}, {"0,30", 1, 30}, {"7,-1", 7, 2}};
    // Grain 1 and delay 2 are the starting values, so wherever a row expects them, that half was
    // kept. "7,30" replaces both, "30" and ",30" the delay alone, and "7,-1" the grain alone. A
    // grain of 0 keeps the old one as well.
    for (const auto& c : cases) {
        // The load changes the table in place, so each row needs a new one. The two variants show
        // that one value reaches the whole group.
        CEffectArray table;
        table.emplace_back(wxString("Wipe"), false);
        table.back().AddVariant(100000, "left", 1, 2);
        table.back().AddVariant(100001, "right", 1, 2);
        Write(std::string("[Transition]\nWipe=") + c.value + "\n");
        LoadSettingsSteps steps;
        // The steps hold only a pointer, so the table must live until the load returns.
        steps.transitions = &table;
        LoadAppSettings(settings, steps);
        for (const CLTrans2Gr& variant : table[0].Variants) {
            EXPECT_EQ(variant.Grain, c.grain) << c.value;
            EXPECT_EQ(variant.StepDelay, c.delay) << c.value;
        }
    }
}

TEST(SongLibraryPath, MissingFilesFallBackOnlyOnPresentVolumes)
{
    const std::string root = testsupport::MakeTempDir("songs");
    const wxString defaultFile = wxString::FromUTF8(root) + "/default/Songs4.db";
    WriteFile(defaultFile.utf8_string(), "db");
    WriteFile(root + "/mine/Songs.db", "db");
    fs::create_directories(root + "/media");
    fs::create_directories(root + "/empty");
    // Folders below this one count as separate volumes. "USBSTICK" does not exist there, so it is
    // taken as not plugged in and the stored path is kept for when it returns. "/gone/deeper" is
    // missing too but lies outside the mount folder, so its volume is present and the default file
    // is used.
    const std::vector<wxString> mounts{wxString::FromUTF8(root) + "/media"};
    const wxString r = wxString::FromUTF8(root);

    const struct {
        wxString stored;
        wxString expected;
    } cases[] = {
        {r + "/mine/Songs.db", r + "/mine/Songs.db"},               // present
        {r + "/empty/Songs.db", defaultFile},                       // folder there, file gone
        {r + "/gone/deeper/Songs.db", defaultFile},                 // on a present volume
        {"", defaultFile},
        {r + "/media/USBSTICK/Songs.db", r + "/media/USBSTICK/Songs.db"},   // volume not mounted
        {"E:\\Lyrics\\Songs.db", "E:\\Lyrics\\Songs.db"},           // a drive letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSongLibraryPath(c.stored, defaultFile, mounts), c.expected) << c.stored;
    // Without a default file the stored path always stays.
    EXPECT_EQ(ResolveSongLibraryPath(r + "/empty/Songs.db", r + "/none.db", mounts), r + "/empty/Songs.db");
}

// ---------------------------------------------------------------- first script

TEST(FirstScript, RulesInOrder)
{
    const auto run = [](FirstScriptInputs in) { return ChooseFirstScript(in); };
    FirstScriptInputs base;
    base.openType = 1;
    base.firstRecentFile = "/s/recent.cvk";
    base.defaultPath = "/s/default.cvk";

    // A file on the command line comes before all other rules, so neither the recent file nor a
    // held Ctrl key changes the choice. The blank in the name has to arrive unchanged.
    FirstScriptInputs cmd = base;
    cmd.commandLineFile = "/s/a b.cvk";
    cmd.ctrlDown = true;
    auto c = run(cmd);
    EXPECT_EQ(c.action, FirstScriptChoice::OpenFile);
    EXPECT_EQ(c.path, "/s/a b.cvk");
    EXPECT_EQ(c.openFlags, OPEN_NEW_ON_FAILURE);

    // Only a file taken from the recent list carries the flag that drops it from that list on
    // failure. The command line file and the default file are opened with the new-script flag
    // alone.
    c = run(base);
    EXPECT_EQ(c.action, FirstScriptChoice::OpenFile);
    EXPECT_EQ(c.path, "/s/recent.cvk");
    EXPECT_EQ(c.openFlags, OPEN_NEW_ON_FAILURE | OPEN_DROP_RECENT_ON_FAILURE);

    FirstScriptInputs noRecent = base;
    noRecent.firstRecentFile.clear();
    EXPECT_EQ(run(noRecent).action, FirstScriptChoice::NewScript);

    FirstScriptInputs two = base;
    two.openType = 2;
    c = run(two);
    EXPECT_EQ(c.path, "/s/default.cvk");
    EXPECT_EQ(c.openFlags, OPEN_NEW_ON_FAILURE);

    // Ctrl skips both automatic openings, the recent file of type 1 and the default file of type
    // 2.
    for (int type : {1, 2}) {
        FirstScriptInputs ctrl = base;
        ctrl.openType = type;
        ctrl.ctrlDown = true;
        EXPECT_EQ(run(ctrl).action, FirstScriptChoice::NewScript) << type;
    }
    FirstScriptInputs zero = base;
    zero.openType = 0;
    EXPECT_EQ(run(zero).action, FirstScriptChoice::NewScript);
}

TEST(FirstScript, StartPageResults)
{
    // Runs the choice with a start page that reports the given status, result and path. The inner
    // function copies these values and passes the last two back through its reference parameters.
    // Open type 2 with a default path is set each time, so a result of "/s/default.cvk" means that
    // the page decided nothing.
    const auto withPage = [](ServiceStatus status, int result, const wxString& path) {
        FirstScriptInputs in;
        in.showStartPage = true;
        in.openType = 2;
        in.defaultPath = "/s/default.cvk";
        in.runStartPage = [=](int& r, wxString& p) {
            r = result;
            p = path;
            return status;
        };
        return ChooseFirstScript(in);
    };
    // OK means there is nothing left to open. Cancelling or closing the page falls back to the
    // open type.
    EXPECT_EQ(withPage(ServiceStatus::Done, START_PAGE_OK, "").action, FirstScriptChoice::Nothing);
    for (int closed : {START_PAGE_CANCEL, START_PAGE_CLOSED})
        EXPECT_EQ(withPage(ServiceStatus::Done, closed, "").path, "/s/default.cvk") << closed;
    // A recent-file command is turned into a direct opening of the path that the page returned.
    // Another command, such as the one for a new script, is posted for the main window to carry
    // out.
    auto c = withPage(ServiceStatus::Done, ID_FILE_MRU_FILE1, "/s/sample.cvk");
    EXPECT_EQ(c.action, FirstScriptChoice::OpenFile);
    EXPECT_EQ(c.path, "/s/sample.cvk");
    c = withPage(ServiceStatus::Done, ID_FILE_NEW, "");
    EXPECT_EQ(c.action, FirstScriptChoice::PostCommand);
    EXPECT_EQ(c.command, ID_FILE_NEW);
    // A start page that is not there yet: the open option decides.
    EXPECT_EQ(withPage(ServiceStatus::NotAvailable, START_PAGE_OK, "").path, "/s/default.cvk");
}

TEST(CommandLine, ArgumentsJoinWithOneBlank)
{
    EXPECT_EQ(JoinCommandLine({}), "");
    // An unquoted path with a blank reaches the program as two arguments, and joining them gives
    // the path back.
    EXPECT_EQ(JoinCommandLine({"/home/ana/My", "Script.cvk"}), "/home/ana/My Script.cvk");
    EXPECT_EQ(JoinCommandLine({"-x", "/a.cvk"}), "-x /a.cvk");
    // A relative name is completed with the folder of the start that sends it, because the
    // receiving program may run in another one. An empty name stays empty and does not turn into
    // the folder.
    EXPECT_EQ(MakeHandoverPath("a b.cvk", "/work/dir"), "/work/dir/a b.cvk");
    EXPECT_EQ(MakeHandoverPath("/abs/a.cvk", "/work/dir"), "/abs/a.cvk");
    EXPECT_EQ(MakeHandoverPath("", "/work/dir"), "");
}

// ---------------------------------------------------------------- components and language

TEST(Components, MissingLibrariesAreNamedWithTheFolder)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("prog")) + "/";
    // An empty file is enough to count as present, so the search looks only for the file and does
    // not load it. The other library is left out and must be the single name returned.
    WriteFile((folder + "libstagevid.so").utf8_string(), "");
    EXPECT_EQ(FindMissingComponents(folder), std::vector<wxString>{"libdiscview.so"});
    EXPECT_EQ(MissingComponentMessage(folder, "libdiscview.so"),
              "A necessary component is missing:\n" + folder + "libdiscview.so");
}

// The folder is empty, so the Spanish library cannot be found. The fallback has to show in the
// returned value, in the program language and in the string table alike, or the texts would mix
// two languages.
TEST(Language, SpanishWithoutItsLibraryRunsInEnglish)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("prog")) + "/";
    EXPECT_EQ(SelectStartupLanguage(LANGUAGE_SPANISH, folder), LANGUAGE_ENGLISH);
    EXPECT_EQ(GetProgramLanguage(), LANGUAGE_ENGLISH);
    EXPECT_FALSE(StringTable::IsLibraryCurrent());
    // The help path follows from the language alone. Neither file exists in this folder, and both
    // names are still returned.
    EXPECT_EQ(GetHelpFilePath(folder, LANGUAGE_ENGLISH), folder + "Cantivo 4.chm");
    EXPECT_EQ(GetHelpFilePath(folder, LANGUAGE_SPANISH), folder + "Cantivo 4 - Spanish.chm");
}

TEST(VideoControl, ProbeReportsAnUnregisteredModuleOnce)
{
    // Points the module lookup at a registry file in a new, empty folder, so the video module
    // cannot be found there. The variable applies to the whole process and is therefore removed at
    // the end.
    setenv("CANTIVO_COM_REGISTRY", (testsupport::MakeTempDir("com") + "/registry.ini").c_str(), 1);
    MessageBoxTestMode::Clear();
    EXPECT_TRUE(FAILED(ProbeVideoControl()));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "ERROR: The video library is not working properly. It is either missing, or it is not registered.");
    // The mask leaves only the icon bits, so the check does not depend on which buttons the box
    // has.
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_FALSE(VideoProbeInstance());
    unsetenv("CANTIVO_COM_REGISTRY");
}

// ---------------------------------------------------------------- profile objects

class CTestPoint : public CObject {
    DECLARE_SERIAL(CTestPoint)
public:
    int32_t x = 0, y = 0;
    // Both branches must handle x before y, because the archive holds bare values without names.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << x << y;
        else
            ar >> x >> y;
    }
};
IMPLEMENT_SERIAL(CTestPoint, CObject, 1)

TEST_F(AppSettingsTest, ProfileObjectsRoundTripAndBadValuesChangeNothing)
{
    CTestPoint point;
    point.x = 7;
    point.y = -2;
    // The first argument chooses the direction, true for saving. In the stored text 7 is the byte
    // 07, written low nibble first as "HA", and -2 is FE FF FF FF, written as "OPPPPPPP".
    ASSERT_TRUE(ExchangeProfileObject(true, "Test", "Point", point));
    // The archive bytes: two little-endian 32-bit values.
    EXPECT_EQ(Ini().GetString("Test", "Point"), "HAAAAAAAOPPPPPPP");

    CTestPoint back;
    EXPECT_TRUE(ExchangeProfileObject(false, "Test", "Point", back));
    EXPECT_EQ(back.x, 7);
    EXPECT_EQ(back.y, -2);

    // Six bytes: the first value would read, the second not; the object stays as it was.
    Write("[Test]\nPoint=JAAAAAAAAAAA\n");
    // The letter J is 9, so an x of 9 here would mean that the object was half loaded. A failed
    // load must leave both fields at 7 and -2, and an absent key fails in the same way.
    EXPECT_FALSE(ExchangeProfileObject(false, "Test", "Point", back));
    EXPECT_EQ(back.x, 7);
    EXPECT_EQ(back.y, -2);
    EXPECT_FALSE(ExchangeProfileObject(false, "Test", "Absent", back));

    int value = 0;
    // The rewritten file has no Count key, so the load takes the default of 12. When saving, the
    // default plays no part and 40 is written.
    ExchangeProfileInt(false, "Test", "Count", value, 12);
    EXPECT_EQ(value, 12);
    value = 40;
    ExchangeProfileInt(true, "Test", "Count", value, 12);
    EXPECT_EQ(Ini().GetString("Test", "Count"), "40");
}

TEST(RecentFiles, IndexZeroIsTheMostRecentAndGapsEndTheSave)
{
    WriteRecentFileEntries({"/a.cvk", "/b.cvk", "/c.cvk"});
    EXPECT_EQ(ReadRecentFileEntries(10), (std::vector<wxString>{"/a.cvk", "/b.cvk", "/c.cvk"}));
    // A shorter list removes the higher keys of the earlier one, so files taken off the
    // list do not come back at the next start.
    WriteRecentFileEntries({"/d.cvk", "", "/e.cvk"});
    // The empty second entry ends the list, so "/e.cvk" is not stored although it follows.
    EXPECT_EQ(ReadRecentFileEntries(10), (std::vector<wxString>{"/d.cvk"}));
    WriteRecentFileEntries({});
    // Saving an empty list also clears the stored entries for the tests after this one.
    EXPECT_TRUE(ReadRecentFileEntries(10).empty());
}

// ---------------------------------------------------------------- hand-over channel

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The socket gets a new folder for each test, which is then closed to other users by its
        // mode.
        folder = wxString::FromUTF8(testsupport::MakeTempDir("run"));
        ::chmod(folder.utf8_str(), 0700);
        socket = GetInstanceSocketPath(folder);
        // The handler runs on the server's thread while the test waits on its own, so the list is
        // changed only under the lock, and the waiting test is woken after each name.
        ASSERT_TRUE(server.Start(socket, [this](const wxString& name) {
            std::lock_guard lock(mutex);
            received.push_back(name);
            arrived.notify_all();
        }));
    }
    // The server's thread calls the handler until it stops: stop it before the
    // members the handler uses go.
    void TearDown() override { server.Stop(); }
    // Sends the bytes as a raw client; true when the server answered.
    bool RawSend(const std::string& bytes)
    {
        // Talks to the socket directly, so that a test can send bytes which SendToRunningInstance
        // would refuse before sending.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address field has a fixed size, so the folder of the test must be short enough for
        // the path and its closing zero to fit.
        std::strcpy(address.sun_path, socket.utf8_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        size_t sent = 0;
        // One send may take only part of the bytes, so the loop goes on from where it stopped. The
        // server may close the connection during a long message, and without MSG_NOSIGNAL that
        // would end the test process with SIGPIPE. A failed send just leaves the loop.
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        // Closing the sending side above marks the end of the message. The read then blocks until
        // the server answers or closes; zero bytes or an error count as a refusal.
        char reply[4];
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        ::close(fd);
        return n > 0;
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before the first wait, so names that arrived earlier are not
        // missed, and waking up without a new name does no harm. After three seconds the result is
        // false and the test fails instead of hanging.
        return arrived.wait_for(lock, std::chrono::seconds(3), [&] { return received.size() >= count; });
    }

    wxString folder, socket;
    CInstanceServer server;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<wxString> received;
};

TEST_F(InstanceChannelTest, NamesArriveWholeAndTheSocketIsPrivate)
{
    struct stat info {};
    ASSERT_EQ(::stat(socket.utf8_str(), &info), 0);
    // Only the owner may read and write the socket, so other users cannot send file names to the
    // program.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(SendToRunningInstance(socket, "/home/ana/Música/My Script.cvk"));
    // An empty name is a valid message and must be delivered as an entry of its own.
    EXPECT_TRUE(SendToRunningInstance(socket, ""));
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(received[0], "/home/ana/Música/My Script.cvk");
    EXPECT_EQ(received[1], "");

    // Stopping removes the socket file as well, so a later start finds nobody to send to and gets
    // false.
    server.Stop();
    EXPECT_FALSE(fs::exists(socket.utf8_string()));
    EXPECT_FALSE(SendToRunningInstance(socket, "/a.cvk", 500));
}

TEST_F(InstanceChannelTest, OversizedOrBinaryMessagesAreDropped)
{
    // The limit itself is allowed and one byte more is not. The sender refuses this one, while the
    // raw message below tests the same limit on the server's side.
    EXPECT_FALSE(SendToRunningInstance(socket, wxString('a', kMaxHandoverBytes + 1)));

    // A raw client that sends more than the limit gets no answer, and nothing opens.
    EXPECT_FALSE(RawSend(std::string(kMaxHandoverBytes + 10, 'x')));
    // The length is given because the text holds a zero byte, where a plain literal would end:
    // "/a", the zero and "b.cvk" make 8 bytes.
    EXPECT_FALSE(RawSend(std::string("/a\0b.cvk", 8)));
    EXPECT_FALSE(RawSend("\xff\xfe bad"));
    EXPECT_TRUE(SendToRunningInstance(socket, wxString('a', kMaxHandoverBytes)));
    // The valid name is sent last, so a single entry in the list shows that none of the refused
    // messages was delivered before it.
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].length(), kMaxHandoverBytes);
}

// Only strictly well-formed UTF-8 names a file: overlong forms (an encoded NUL among
// them), surrogates and code points past U+10FFFF are refused, not decoded loosely.
TEST_F(InstanceChannelTest, MalformedUtf8IsRefused)
{
    // The rows sit at the edges of the rules: C0 80 would decode to zero, ED A0 80 and ED BF BF
    // are the first and last surrogates, D800 and DFFF, and F4 90 80 80 is 110000 hex, the first
    // value past the end. The overlong slash row splits its literal because the letter b would
    // otherwise be read as part of the hex escape before it.
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"two-byte NUL", "/a\xC0\x80.cvk"},
        {"three-byte NUL", "/a\xE0\x80\x80.cvk"},
        {"four-byte NUL", "/a\xF0\x80\x80\x80.cvk"},
        {"overlong slash", "/a\xC0\xAF..\xC0\xAF" "b.cvk"},
        {"high surrogate", "/a\xED\xA0\x80.cvk"},
        {"low surrogate", "/a\xED\xBF\xBF.cvk"},
        {"above U+10FFFF", "/a\xF4\x90\x80\x80.cvk"},
        {"five-byte form", "/a\xF8\x88\x80\x80\x80.cvk"},
        {"cut off", "/a.cvk\xE2\x82"},
        {"stray continuation", "/a\x80" ".cvk"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(RawSend(c.bytes)) << c.what;
    // The accepted counterpart holds the highest code point, U+10FFFF, and the replacement
    // character U+FFFD. The latter is valid when really sent, so it must not be mistaken for a
    // sign of a decoding error.
    EXPECT_TRUE(RawSend("/a\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xF0\x9F\x8E\xB5" ".cvk"));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], wxString::FromUTF8("/a\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xF0\x9F\x8E\xB5" ".cvk"));
}

// Clients that connect and never send do not hold up a real hand-over: it arrives
// within the time a second start waits.
TEST_F(InstanceChannelTest, SilentClientsDoNotDelayAHandOver)
{
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        // The sockets do not block, so connecting cannot stall the test itself if the server's
        // queue is full. For the same reason the result of the connect is not checked.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.utf8_str());
        [[maybe_unused]] const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        silent.push_back(fd);
    }
    EXPECT_TRUE(SendToRunningInstance(socket, "/home/ana/real.cvk", 5000));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(received[0], "/home/ana/real.cvk");
    // The silent clients stay connected until the hand-over has arrived; closed any earlier, they
    // would no longer hold up anything.
    for (int fd : silent)
        ::close(fd);
}

// A hand-over already sent when a flood of silent connections arrives is read before
// any of them takes its place.
TEST_F(InstanceChannelTest, AFloodOfSilentClientsNeverPushesOutASentHandOver)
{
    auto connectTo = [this] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.utf8_str());
        [[maybe_unused]] const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    };
    // The real client connects, sends its name and closes its sending side before the first silent
    // one appears, so the complete message is already waiting in the socket.
    const int real = connectTo();
    const std::string name = "/home/ana/first.cvk";
    ASSERT_EQ(::send(real, name.data(), name.size(), MSG_NOSIGNAL), ssize_t(name.size()));
    ::shutdown(real, SHUT_WR);
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(connectTo());
    ASSERT_TRUE(WaitFor(1));
    // The first name received must be the real one, whatever the server does with the 40
    // connections that came after it.
    EXPECT_EQ(received[0], name);
    for (int fd : silent)
        ::close(fd);
    ::close(real);
}

TEST(InstanceFolder, OnlyPrivateFoldersAreUsed)
{
    const std::string folder = testsupport::MakeTempDir("shared");
    ::chmod(folder.c_str(), 0777);
    // A folder open to everyone is refused and the same folder with mode 0700 is accepted, so the
    // mode alone makes the difference. A missing folder counts as not private.
    EXPECT_FALSE(IsPrivateFolder(wxString::FromUTF8(folder)));
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(IsPrivateFolder(wxString::FromUTF8(folder)));
    EXPECT_FALSE(IsPrivateFolder(wxString::FromUTF8(folder) + "/missing"));
}

// ---------------------------------------------------------------- files handed over

TEST(InsertFile, DroppedPictureWithoutScriptOpensOneAndReachesTheInsertService)
{
    std::vector<std::string> log;
    // Shared by two of the steps: hasScript reads it and openNewScript sets it, so the second
    // insertion finds the script that the first one opened.
    bool script = false;
    InsertFileSteps steps;
    steps.makesCue = [](const wxString& path) { return path.EndsWith(".png"); };
    steps.hasScript = [&] { return script; };
    steps.openNewScript = [&] {
        log.push_back("new script");
        script = true;
        return true;
    };
    steps.insertMediaFile = [&](const wxString& path) {
        log.push_back("insert " + path.ToStdString());
        return ServiceStatus::Done;
    };
    // The script must be opened before the insertion, since the cue needs a script to go into. The
    // log pins that order.
    EXPECT_TRUE(InsertFileAsCue("/p/dove.png", steps));
    EXPECT_EQ(log, (std::vector<std::string>{"new script", "insert /p/dove.png"}));
    // With a script open the cue goes straight in.
    log.clear();
    EXPECT_TRUE(InsertFileAsCue("/p/lamb.png", steps));
    EXPECT_EQ(log, (std::vector<std::string>{"insert /p/lamb.png"}));
    // A file that makes no cue is left to the document opening.
    log.clear();
    EXPECT_FALSE(InsertFileAsCue("/p/notes.cvk", steps));
    EXPECT_TRUE(log.empty());
    // The result depends on the insert service and not on the file type alone: when the service is
    // not available, a picture is reported as not inserted too.
    steps.insertMediaFile = [](const wxString&) { return ServiceStatus::NotAvailable; };
    EXPECT_FALSE(InsertFileAsCue("/p/lamb.png", steps));
}

} // namespace
