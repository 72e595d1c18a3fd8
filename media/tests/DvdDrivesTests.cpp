/*
 * Exercises the functions that find video DVDs in drives, build and split DVD source paths,
 * convert packed time codes and turn bookmark files into hex text and back. The fixture's tests
 * install an in-memory drive system for the length of one test, so questions about devices, discs,
 * labels and mount points are answered from a vector the test fills. The time code, bookmark and
 * disc tests install no fake. They work on plain numbers, on files in temporary folders and on a
 * disc folder made by a script.
 */
#include "media/DvdDrives.h"

#include "testsupport/TestEnvironment.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// The tests fill this by position, as in {true, false, "", "/media/other"}, so the order of the
// fields is part of its use.
struct FakeDrive {
    bool videoDvd = false;
    bool labelReadable = true;
    wxString label;
    wxString mount;
};

class FakeDrives final : public IDvdDriveSystem {
public:
    std::vector<std::pair<wxString, FakeDrive>> drives;
    // Devices come out in the order of the vector, which is what "first drive" means in the
    // expectations below.
    std::vector<wxString> ListOpticalDrives() override
    {
        std::vector<wxString> list;
        for (auto& [device, drive] : drives)
            list.push_back(device);
        return list;
    }
    bool HasVideoDvd(const wxString& device) override { return Find(device).videoDvd; }
    // On a failed read the caller's label is left untouched, so any text shown for such a disc
    // comes from the code under test.
    bool ReadLabel(const wxString& device, wxString& label) override
    {
        const FakeDrive& d = Find(device);
        if (!d.labelReadable)
            return false;
        label = d.label;
        return true;
    }
    wxString MountPoint(const wxString& device) override { return Find(device).mount; }

private:
    // The reference points into the vector, or to the static default for an unknown device. That
    // default holds no video DVD, but its label reads successfully as empty text.
    const FakeDrive& Find(const wxString& device)
    {
        static const FakeDrive none;
        for (auto& [name, drive] : drives)
            if (name == device)
                return drive;
        return none;
    }
};

class DvdDrivesTest : public ::testing::Test {
protected:
    // The code under test keeps a plain pointer to the member, so TearDown takes it back before
    // the fixture and its drives are destroyed.
    void SetUp() override { SetDvdDriveSystem(&m_drives); }
    void TearDown() override { SetDvdDriveSystem(nullptr); }
    FakeDrives m_drives;
};

TEST_F(DvdDrivesTest, NoOpticalDriveGivesNoDrives)
{
    // Both lists start with an entry to show that they are emptied even when no drive is found,
    // not just appended to.
    std::vector<wxString> drives{"stale"}, labels{"stale"};
    EXPECT_EQ(FindDvdDrives(drives, labels), 0);
    EXPECT_TRUE(drives.empty());
    EXPECT_TRUE(labels.empty());
    EXPECT_FALSE(IsDvdPresent("DVD"));
    EXPECT_EQ(FindDriveForDvdPath("DVD"), "");
}

TEST_F(DvdDrivesTest, VideoDiscsAreListedWithTheirLabels)
{
    m_drives.drives = {
        {"/dev/sr0", {true, true, "MOVIE", ""}},
        {"/dev/sr1", {false, true, "AUDIO_CD", ""}}, // no VIDEO_TS: skipped
        {"/dev/sr2", {true, false, "", ""}},
    };
    std::vector<wxString> drives, labels;
    ASSERT_EQ(FindDvdDrives(drives, labels), 2);
    EXPECT_EQ(drives, (std::vector<wxString>{"/dev/sr0", "/dev/sr2"}));
    // The lists run in parallel: the skipped drive leaves no gap, and a disc with an unreadable
    // label is still listed, under a substitute text.
    EXPECT_EQ(labels, (std::vector<wxString>{"MOVIE", "Unknown disk"}));
}

TEST_F(DvdDrivesTest, PresenceFollowsTheDriveAndTheLabel)
{
    m_drives.drives = {
        {"/dev/sr0", {true, true, "OTHER", ""}},
        {"/dev/sr1", {true, true, "MOVIE", ""}},
        {"/dev/sr2", {true, false, "", ""}},
    };
    // A path with a device must match both drive and label, while a Windows path is searched for
    // by label alone. "DVD" takes the first video disc, and only in this exact spelling: "dvd"
    // finds nothing.
    struct Case {
        const char* path;
        const char* drive;
    } cases[] = {
        {"/dev/sr1/VIDEO_TS/MOVIE", "/dev/sr1"},
        {"/dev/sr1/VIDEO_TS/movie", "/dev/sr1"},  // labels compare without case
        {"/dev/sr0/VIDEO_TS/MOVIE", ""},          // the same disc in another drive
        {"/dev/sr2/VIDEO_TS/Unknown disk", ""},   // an unreadable label matches nothing
        {"/dev/sr9/VIDEO_TS/MOVIE", ""},
        {"E:\\VIDEO_TS\\MOVIE", "/dev/sr1"},       // a Windows path finds its label in any drive
        {"d:\\video_ts\\other", "/dev/sr0"},
        {"E:\\VIDEO_TS\\NOPE", ""},
        {"DVD", "/dev/sr0"},
        {"dvd", ""},
        {"/media/clip.webm", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindDriveForDvdPath(c.path), c.drive) << c.path;
        // An empty string's first character is zero, so this demands that the two functions agree
        // on every path.
        EXPECT_EQ(IsDvdPresent(c.path), *c.drive != 0) << c.path;
    }
    // Only a Windows path whose label is found gets rewritten, with the device that holds the
    // disc. Everything else comes back unchanged, including a label found nowhere.
    EXPECT_EQ(ToLocalDvdSourcePath("E:\\VIDEO_TS\\MOVIE"), "/dev/sr1/VIDEO_TS/MOVIE");
    EXPECT_EQ(ToLocalDvdSourcePath("E:\\VIDEO_TS\\NOPE"), "E:\\VIDEO_TS\\NOPE");
    EXPECT_EQ(ToLocalDvdSourcePath("/dev/sr0/VIDEO_TS/OTHER"), "/dev/sr0/VIDEO_TS/OTHER");
    EXPECT_EQ(ToLocalDvdSourcePath("DVD"), "DVD");
    // Another disc in the drive: the path's disc is gone.
    m_drives.drives[1].second.label = "SERMON";
    EXPECT_FALSE(IsDvdPresent("/dev/sr1/VIDEO_TS/MOVIE"));
}

TEST_F(DvdDrivesTest, ADiscGoneFromItsDriveIsFoundInAnotherByItsLabel)
{
    // Two drives hold MOVIE, so the expected paths also show that the search stops at the first
    // one in list order.
    m_drives.drives = {
        {"/dev/sr0", {true, true, "OTHER", ""}},
        {"/dev/sr1", {true, true, "MOVIE", ""}},
        {"/dev/sr2", {true, true, "MOVIE", ""}},
    };
    struct Case {
        const char* path;
        const char* moved;
    } cases[] = {
        {"/dev/sr0/VIDEO_TS/MOVIE", "/dev/sr1/VIDEO_TS/MOVIE"},  // the first drive holding it
        {"/dev/sr9/VIDEO_TS/movie", "/dev/sr1/VIDEO_TS/movie"},  // a drive that is gone
        {"/dev/sr2/VIDEO_TS/MOVIE", ""},                         // in its own drive
        {"/dev/sr0/VIDEO_TS/ABSENT", ""},
        {"E:\\VIDEO_TS\\MOVIE", ""},                             // names no drive: found anywhere
        {"DVD", ""},
        {"/home/me/Easter/VIDEO_TS", ""},
    };
    // Only the device part is exchanged. The label keeps the spelling of the path, so "movie"
    // stays in lower case although the disc says MOVIE.
    for (const Case& c : cases)
        EXPECT_EQ(FindDvdInOtherDrive(c.path), c.moved) << c.path;
}

TEST_F(DvdDrivesTest, PathFormsAndFilesOfAMountedDisc)
{
    EXPECT_EQ(MakeDvdSourcePath("/dev/sr0", "MOVIE"), "/dev/sr0/VIDEO_TS/MOVIE");
    struct Form {
        const char* path;
        bool dvd;
    } forms[] = {
        {"DVD", true},  {"/dev/sr0/VIDEO_TS/MOVIE", true}, {"E:\\VIDEO_TS\\MOVIE", true},
        {"E:\\VIDEO_TS\\", false}, {"VIDEO_TS/MOVIE", false}, {"/media/a.vob", false}, {"", false},
        {"/home/me/Easter/VIDEO_TS", true}, {"/home/me/Easter/video_ts/", true}, {"/home/me/Easter", false},
    };
    // A drive form needs something before VIDEO_TS and a label after it; a folder form ends in
    // VIDEO_TS, in either case, with or without a slash.
    for (const Form& f : forms)
        EXPECT_EQ(IsDvdSourcePathForm(f.path), f.dvd) << f.path;

    // A copied disc's folder against a drive's path: the label follows the last VIDEO_TS.
    struct Split {
        const char* path;
        bool folder;
        // An empty device is not the same as nullptr: a Windows path does split, but gives no
        // device that can be used here.
        const char* device;  // nullptr: no drive form
        const char* label;
        const char* name;
    } splits[] = {
        {"/home/me/Easter/VIDEO_TS", true, nullptr, "", "Easter"},
        {"/home/me/Easter/VIDEO_TS/", true, nullptr, "", "Easter"},
        {"/dev/sr0/VIDEO_TS/MOVIE", false, "/dev/sr0", "MOVIE", "MOVIE"},
        {"/discs/VIDEO_TS/VIDEO_TS/MOVIE", false, "/discs/VIDEO_TS", "MOVIE", "MOVIE"},
        {"/dev/sr0/VIDEO_TS/VIDEO_TS", false, "/dev/sr0", "VIDEO_TS", "VIDEO_TS"},  // a disc labelled so
        {"E:\\VIDEO_TS\\MOVIE", false, "", "MOVIE", "MOVIE"},
        {"", false, nullptr, "", "DVD"},
    };
    for (const Split& c : splits) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsDvdFolderPath(c.path), c.folder);
        wxString device, label;
        EXPECT_EQ(SplitDvdSourcePath(c.path, device, label), c.device != nullptr);
        if (c.device) {
            EXPECT_EQ(device, c.device);
            EXPECT_EQ(label, c.label);
        }
        EXPECT_EQ(DvdSourceName(c.path), c.name);
    }

    // The mount point ties a file to its drive: a file below /media/cdrom/VIDEO_TS becomes the
    // device plus the disc's label.
    m_drives.drives = {
        {"/dev/sr0", {true, true, "MOVIE", "/media/cdrom"}},
        {"/dev/sr1", {true, false, "", "/media/other"}},
    };
    EXPECT_EQ(DvdSourcePathForFile("/media/cdrom/VIDEO_TS/VTS_01_1.VOB"), "/dev/sr0/VIDEO_TS/MOVIE");
    EXPECT_EQ(DvdSourcePathForFile("/media/cdrom/video_ts/VTS_01_1.VOB"), "/dev/sr0/VIDEO_TS/MOVIE");
    EXPECT_EQ(DvdSourcePathForFile("/media/cdrom/README.TXT"), "");
    // The mount point must match whole path parts; a bare prefix comparison would take
    // /media/cdromx for /media/cdrom.
    EXPECT_EQ(DvdSourcePathForFile("/media/cdromx/VIDEO_TS/VTS_01_1.VOB"), "");
    EXPECT_EQ(DvdSourcePathForFile("/media/other/VIDEO_TS/VTS_01_1.VOB"), ""); // no label to name it by
}

TEST(DvdTimeCodes, PackAndUnpackAsTheNavigatorDoes)
{
    // The bytes from the lowest up are hours, minutes, seconds and frames of 40 ms: 3600000 +
    // 120000 + 3000 + 10 * 40 = 3723400.
    EXPECT_EQ(DvdTimeCodeToMs(1u | 2u << 8 | 3u << 16 | 10u << 24), 3723400u);
    EXPECT_EQ(DvdTimeCodeToMs(0), 0u);
    EXPECT_EQ(DvdTimeCodeToMs(0u | 0u << 8 | 0u << 16 | 24u << 24), 960u);
    struct Case {
        uint32_t ms;
        uint32_t h, m, s;
    } cases[] = {
        {3723999, 1, 2, 3}, {3725000, 1, 2, 5}, {59999, 0, 0, 59}, {60000, 0, 1, 0}, {3599999, 0, 59, 59},
        {3600000, 1, 0, 0}, {999, 0, 0, 0},      {90061000, 25, 1, 1},
    };
    // The way back drops the part below a second and leaves the frame byte zero, so 3723999 gives
    // 1:02:03. Hours do not wrap at 24: 90061000 gives 25:01:01.
    for (const Case& c : cases)
        EXPECT_EQ(MsToDvdTimeCode(c.ms), c.h | c.m << 8 | c.s << 16) << c.ms;
}

TEST(DvdBookmarkText, FileBytesBecomeLowerCaseHexAndBack)
{
    const std::string folder = testsupport::MakeTempDir("hex");
    const wxString path = wxString::FromUTF8(folder + "/mark.bin");
    {
        std::ofstream out(folder + "/mark.bin", std::ios::binary);
        // The length is passed explicitly because the first byte is zero and would end a C string.
        out.write("\x00\xAB\x10", 3);
    }
    EXPECT_EQ(FileToHexString(path), "00ab10");
    EXPECT_EQ(FileToHexString(wxString::FromUTF8(folder + "/absent.bin")), "");

    const wxString back = wxString::FromUTF8(folder + "/back.bin");
    ASSERT_TRUE(HexStringToFile("00ab10", back));
    std::ifstream in(folder + "/back.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\x00\xab\x10", 3));
    struct stat st{};
    ASSERT_EQ(::stat(back.utf8_str(), &st), 0);
    // The mask covers the permission bits of group and others, all of which must be clear.
    EXPECT_EQ(st.st_mode & 0077, 0u); // owner only
    EXPECT_TRUE(HexStringToFile("00AB10", back));
    EXPECT_EQ(FileToHexString(back), "00ab10");

    // Bad text writes nothing and leaves an existing file alone.
    for (const char* bad : {"0", "00a", "zz", "0g", "0x10", " 1", "-1"}) {
        const wxString fresh = wxString::FromUTF8(folder + "/bad.bin");
        // Each text is tried on a new path and on an existing file. "00a" starts with a valid
        // byte, so the whole text has to be checked before the output is opened.
        EXPECT_FALSE(HexStringToFile(bad, fresh)) << bad;
        EXPECT_FALSE(wxFileName::FileExists(fresh)) << bad;
        EXPECT_FALSE(HexStringToFile(bad, back)) << bad;
        EXPECT_EQ(FileToHexString(back), "00ab10") << bad;
    }
    EXPECT_FALSE(HexStringToFile("00", wxString::FromUTF8(folder + "/no/such/folder/x.bin")));
}

TEST(DvdDisc, FoldersAndFilesThatAreNoVideoDvdDoNotOpen)
{
    const std::string folder = testsupport::MakeTempDir("notdvd");
    EXPECT_FALSE(OpenVideoDvdInformation(wxString::FromUTF8(folder)));
    {
        std::ofstream out(folder + "/file.iso", std::ios::binary);
        out << "not a disc image";
    }
    EXPECT_FALSE(OpenVideoDvdInformation(wxString::FromUTF8(folder + "/file.iso")));
    wxFileName::Mkdir(wxString::FromUTF8(folder + "/VIDEO_TS"));
    {
        std::ofstream out(folder + "/VIDEO_TS/VIDEO_TS.IFO", std::ios::binary);
        // The text begins with the identifier of a real VIDEO_TS.IFO, so recognising the first
        // bytes is not enough to accept the folder.
        out << "DVDVIDEO-VMG but far too short";
    }
    EXPECT_FALSE(OpenVideoDvdInformation(wxString::FromUTF8(folder)));
    EXPECT_FALSE(OpenVideoDvdInformation(""));
    EXPECT_FALSE(IsDvdPresent(wxString::FromUTF8(folder + "/VIDEO_TS")));
}

TEST(DvdDisc, ACopiedDiscsFolderIsPresentWhereverItLies)
{
    // The script builds the disc folder that the checks below need, so a non-zero exit ends the
    // test here.
    ASSERT_EQ(std::system("sh '" DVD_FIXTURE_SCRIPT "' '" DVD_FIXTURE_DIR "'"), 0);
    EXPECT_TRUE(IsDvdPresent(DVD_FIXTURE_DIR "/VIDEO_TS"));
    EXPECT_TRUE(IsDvdPresent(DVD_FIXTURE_DIR "/VIDEO_TS/"));
    EXPECT_FALSE(IsDvdPresent(DVD_FIXTURE_DIR "/gone/VIDEO_TS"));
}

} // namespace
