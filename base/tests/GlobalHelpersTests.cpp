/*
 * Checks the shared helpers for formatting, paths, dates, command lines, processes, XML and
 * resource strings, mostly by running tables of inputs against literal results. Tests that need
 * real files work in folders from MakeTempDir and fill them with Touch. The expected texts are
 * English unless a test switches the language. The language and the flash grab settings source are
 * shared by the whole process, so a test that changes one puts it back at its end; otherwise later
 * tests would see the wrong state.
 */
#include "base/GlobalHelpers.h"

#include "platform/StringTable.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/datetime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates the file, or empties an existing one, and writes the content. The stream is a temporary,
// so the file is flushed and closed when the statement ends and can be examined at once. The
// folder must exist already.
void Touch(const fs::path& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}

TEST(FormatHelpers, FileSizes)
{
    // Kilobytes are rounded to the nearest with a floor of 1: 1535 / 1024 is just under 1.5 and
    // gives 1, 1536 gives 2. Up to 1000 * 1024 = 1024000 bytes the unit stays KB; one byte more is
    // 1024001 / 1048576 = 0.98 MB. There is no larger unit, so 3 * 2^40 bytes show as 3145728 MB.
    const std::pair<long long, const char*> fileSizes[] = {
        {-5, "1 KB"}, {0, "1 KB"}, {1024, "1 KB"}, {1025, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"},
        {1024000, "1000 KB"}, {1024001, "0.98 MB"}, {5LL * 1048576, "5.00 MB"}, {3LL << 40, "3145728.00 MB"},
    };
    for (const auto& [size, text] : fileSizes)
        EXPECT_EQ(FormatFileSize(size), text) << size;

    // Unlike above, the results here fit a whole division plus one: 1023 / 1024 + 1 = 1, 1024 /
    // 1024 + 1 = 2, 2048 / 1024 + 1 = 3. Zero and negative sizes read as a file that is not there.
    const std::pair<long long, const char*> kbSizes[] = {
        {-1, "Not found"}, {0, "Not found"}, {1, "1 KB"}, {1023, "1 KB"}, {1024, "2 KB"}, {2048, "3 KB"},
    };
    for (const auto& [size, text] : kbSizes)
        EXPECT_EQ(FormatSizeKB(size), text) << size;
}

// 3723000 ms are 3723 s, that is 1 h, 2 min and 3 s. With the third argument set the hours are
// dropped, not carried into the minutes, so 25 hours come out as "00:00". Fractions of a second
// are cut off: 999 ms is still zero. The second argument asks for the plain number and wins over
// the third.
TEST(FormatHelpers, Durations)
{
    EXPECT_EQ(FormatDurationMs(3723000), "01:02:03");
    EXPECT_EQ(FormatDurationMs(3723000, false, true), "02:03");
    EXPECT_EQ(FormatDurationMs(90000000), "25:00:00");
    EXPECT_EQ(FormatDurationMs(90000000, false, true), "00:00");
    EXPECT_EQ(FormatDurationMs(999), "00:00:00");
    EXPECT_EQ(FormatDurationMs(3723000, true, true), "3723000");
}

TEST(FormatHelpers, CountsNumbersAndComparisons)
{
    // 137 "Filename" and 141 "Modified" stand in for a noun pair.
    EXPECT_EQ(FormatCountWithNoun(0, 137, 141), "0 Filename");
    EXPECT_EQ(FormatCountWithNoun(1, 137, 141), "1 Filename");
    EXPECT_EQ(FormatCountWithNoun(2, 137, 141), "2 Modified");
    // A negative count takes the first noun, so the second one depends on the count being above
    // one, not on its differing from one.
    EXPECT_EQ(FormatCountWithNoun(-3, 137, 141), "-3 Filename");
    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_TRUE(EqualsNoCaseA("Song.MP3", "song.mp3"));
    EXPECT_FALSE(EqualsNoCaseA("song", "songs"));
    // The result is reduced to a sign: the codes differ by 97 - 66 = 31, yet 1 is expected.
    EXPECT_EQ(CompareStringsOrdinal("a", "B"), 1); // case-sensitive: 'B' sorts first
    EXPECT_EQ(CompareStringsOrdinal("abc", "abd"), -1);
    EXPECT_EQ(CompareStringsOrdinal("x", "x"), 0);
}

TEST(FormatHelpers, StringArguments)
{
    // Arguments are picked by number, not by position. A placeholder without an argument and a
    // lone percent sign stay as they are.
    EXPECT_EQ(FormatStringArgs("%2 before %1, %3 stays, 100%", {"one", "two"}), "two before one, %3 stays, 100%");
    EXPECT_EQ(FormatStringArgs("%1", {"%2"}), "%2");
    EXPECT_EQ(FormatResString(61697, {"/tmp/a.cvk"}), "Failed to open document: /tmp/a.cvk");
}

TEST(UrlParams, FindsValues)
{
    EXPECT_EQ(GetUrlParamW("cmd=fire&cue=12&x=", "cue"), "12");
    // An empty value and a missing name give the same result, so a caller cannot tell them apart.
    EXPECT_EQ(GetUrlParamW("cmd=fire&cue=12&x=", "x"), "");
    EXPECT_EQ(GetUrlParamW("cmd=fire", "cue"), "");
    // A plain substring search: "id" is found inside "songid".
    EXPECT_EQ(GetUrlParamW("songid=7&id=3", "id"), "7");
    EXPECT_EQ(GetUrlParamA("a=1&b=two", "b"), "two");
    EXPECT_EQ(GetUrlParamA("a=1", ""), "");
}

TEST(PathHelpers, FileNamesAndExtensions)
{
    EXPECT_EQ(GetFileNameFromPath("C:\\Media\\Song.One.mp3"), "Song.One.mp3");
    EXPECT_EQ(GetFileNameFromPath("C:\\Media\\Song.One.mp3", true), "Song.One");
    // A leading dot starts the name and not an extension, so nothing is cut off here.
    EXPECT_EQ(GetFileNameFromPath("/home/op/.hidden", true), ".hidden");
    EXPECT_EQ(GetFileNameFromPath("/home/op/noext", true), "noext");
    EXPECT_EQ(GetFileNameFromPath("C:file.txt"), "file.txt");
    // A colon inside a POSIX file name is part of the name.
    EXPECT_EQ(GetFileNameFromPath("/home/op/Song: Verse.jpg"), "Song: Verse.jpg");
    EXPECT_EQ(GetFileExtension("/pics/Holiday.JPG"), "jpg");
    EXPECT_EQ(GetFileExtension("C:\\pics\\noext"), "");
    // The dot belongs to the folder; the search for an extension must not reach past the last
    // separator.
    EXPECT_EQ(GetFileExtension("/folder.d/noext"), "");
}

TEST(PathHelpers, DriveRootsAndTrailingSeparators)
{
    for (const char* root : {"C:", "c:\\", "D:/", "/"})
        EXPECT_TRUE(IsDriveRootPath(root)) << root;
    for (const char* other : {"C", "C:\\a", "", "//", "CD:"})
        EXPECT_FALSE(IsDriveRootPath(other)) << other;

    wxString path;
    // An empty path stays empty: a separator added to it would make it the root folder.
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "");
    path = "/home/op";
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "/home/op/");
    // The second call changes nothing, so callers need not check for a separator first.
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "/home/op/");
    path = "C:\\Media\\";
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "C:\\Media\\");
}

TEST(PathHelpers, SafeFileNames)
{
    // Characters are replaced one for one, so the length stays the same: the colon becomes #, the
    // question mark $, and each asterisk a hyphen.
    EXPECT_EQ(MakeSafeFileName("Psalm 23: The Lord? *Shepherd*"), "Psalm 23# The Lord$ -Shepherd-");
    EXPECT_EQ(MakeSafeFileName("a\\b/c>d<e'f\"g`h|i"), "a-b-c-d-e-f-g-h-i");
    EXPECT_EQ(MakeSafeFileName(wxString::FromUTF8("Canción ñ.txt")), wxString::FromUTF8("Canción ñ.txt"));
}

TEST(PathHelpers, FileAndFolderTests)
{
    const fs::path dir = testsupport::MakeTempDir("files");
    const wxString folder = wxString::FromUTF8(dir.string());
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(FolderExists(folder + "/"));
    EXPECT_TRUE(FolderExists("/"));
    EXPECT_FALSE(FolderExists(""));
    // A Windows drive root passes IsDriveRootPath, but it is no existing folder here.
    EXPECT_FALSE(FolderExists("C:\\"));
    EXPECT_TRUE(IsFolderMissingOrEmpty(folder + "/"));
    EXPECT_TRUE(IsFolderMissingOrEmpty(folder + "/missing/"));

    // The emptiness checks above need the folder untouched, so the first file is made only now.
    Touch(dir / "one.txt");
    EXPECT_FALSE(IsFolderMissingOrEmpty(folder + "/"));
    EXPECT_TRUE(FileExists(folder + "/one.txt"));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FolderExists(folder + "/one.txt"));

    // Two different failure values: 0 for a path that does not exist, -1 for a folder.
    EXPECT_EQ(GetFileModifiedTime64(folder + "/missing"), 0);
    EXPECT_EQ(GetFileModifiedTime64(folder), -1);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // A minute of tolerance absorbs a slow run and coarse file times.
    EXPECT_NEAR(static_cast<double>(GetFileModifiedTime64(folder + "/one.txt")), static_cast<double>(now), 60.0);
}

// The digits at the end of the name, before the extension, are counted up. Leading zeros stay in
// front of the new number without keeping the width: 007 becomes 00 and 8, but 009 becomes 00 and
// 10, that is 0010. A name without a number gets 1, and a single 0 becomes 1.
TEST(PathHelpers, NumberedFileNames)
{
    const fs::path dir = testsupport::MakeTempDir("numbered");
    const wxString folder = wxString::FromUTF8(dir.string()) + "/";
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Service007.cvk"), folder + "Service008.cvk");
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Service009.cvk"), folder + "Service0010.cvk");
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Service.cvk"), folder + "Service1.cvk");
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Service0.cvk"), folder + "Service1.cvk");
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Take 19"), folder + "Take 20");
    EXPECT_EQ(MakeNextNumberedFileName(folder + "v1.2.cvk"), folder + "v1.3.cvk");
    // Numbers in use are skipped.
    Touch(dir / "Song2.txt");
    Touch(dir / "Song3.txt");
    // Counting starts at 2; files 2 and 3 exist, so 4 is the first free number.
    EXPECT_EQ(MakeNextNumberedFileName(folder + "Song1.txt"), folder + "Song4.txt");
    // Windows forms keep their folder.
    EXPECT_EQ(MakeNextNumberedFileName("C:\\Scripts\\Sunday1.cvk"), "C:\\Scripts\\Sunday2.cvk");
}

TEST(PathHelpers, TempFilesAndFilters)
{
    const wxString temp = MakeTempFileName();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(FileExists(temp));
    EXPECT_TRUE(GetFileNameFromPath(temp).StartsWith("cv"));
    // MakeTempFileName has created the file as well as named it, so the test removes it.
    wxRemoveFile(temp);

    // The visible label repeats the patterns as they were passed, while the part after the bar is
    // joined by semicolons without spaces, the form wxWidgets file dialogs expect.
    EXPECT_EQ(MakeFileFilterEntry(140, "*.jpg, *.png,*.gif"), "Type (*.jpg, *.png,*.gif)|*.jpg;*.png;*.gif");
}

TEST(PathHelpers, FlashGrabFiles)
{
    const fs::path dir = testsupport::MakeTempDir("flash");
    // The sizes lie on either side of the 2048 byte limit used below: 3000 bytes and a single
    // byte.
    Touch(dir / "big.swf", std::string(3000, 'x'));
    Touch(dir / "Broken.SWF", "x");
    const wxString big = wxString::FromUTF8((dir / "big.swf").string());
    const wxString broken = wxString::FromUTF8((dir / "Broken.SWF").string());

    // Static, so the captureless lambda can name it. The source returns the current contents on
    // each call, so the assignments below take effect without setting the source again.
    static FlashGrabSettings settings;
    SetFlashGrabSettingsSource([] { return settings; });
    settings.BrokenSWF.Add("broken.swf");

    settings.FlashGrabMode = -1;
    // The file does not exist; in this mode the name alone is enough.
    EXPECT_TRUE(IsFlashGrabFile("/nowhere/any.swf"));
    settings.FlashGrabMode = 2; // larger than 2048 bytes
    EXPECT_TRUE(IsFlashGrabFile(big));
    EXPECT_TRUE(IsFlashGrabFile(broken)); // small, but listed (case ignored)
    settings.FlashGrabMode = 3;
    EXPECT_FALSE(IsFlashGrabFile(big));
    settings.FlashGrabMode = 0;
    EXPECT_FALSE(IsFlashGrabFile(big));
    EXPECT_TRUE(IsFlashGrabFile(broken));
    SetFlashGrabSettingsSource(nullptr);
    // The file is still on the list, but without a source the list cannot be reached, so the
    // answer turns to false.
    EXPECT_FALSE(IsFlashGrabFile(broken));
}

TEST(Dates, ParsesGermanAndUsForms)
{
    // Builds the expected value through local time, so the test holds in any time zone. wxDateTime
    // counts months from 0, hence mo - 1.
    auto local = [](int y, int mo, int d, int h, int mi, int s) {
        return static_cast<int64_t>(
            wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(mo - 1), y,
                       static_cast<wxDateTime::wxDateTime_t>(h), static_cast<wxDateTime::wxDateTime_t>(mi),
                       static_cast<wxDateTime::wxDateTime_t>(s))
                .GetTicks());
    };
    EXPECT_EQ(ParseDateToTime64("31.12.2008 22:15:30"), local(2008, 12, 31, 22, 15, 30));
    EXPECT_EQ(ParseDateToTime64("1.2.2010"), local(2010, 2, 1, 0, 0, 0));
    EXPECT_EQ(ParseDateToTime64("12/31/2008 10:15:30 PM"), local(2008, 12, 31, 22, 15, 30));
    EXPECT_EQ(ParseDateToTime64("2/1/2010 12:05 AM"), local(2010, 2, 1, 0, 5, 0));
    EXPECT_EQ(ParseDateToTime64("3/4/99"), local(1999, 3, 4, 0, 0, 0));
    EXPECT_EQ(ParseDateToTime64("2012-06-30 08:00:00"), local(2012, 6, 30, 8, 0, 0));
    // The separator decides the order: dots put the day first, slashes the month. Both
    // "31/12/2008" and "12.31.2008" therefore name a month 31 and fail. February 30 is refused and
    // not rolled over into March, and an hour needs its minutes. Each of these gives 0.
    for (const char* bad : {"", "yesterday", "31/12/2008", "2/30/2010", "12.31.2008", "1/2", "1/2/2010 25:00",
                            "1/2/2010 10", "1/2/2010 13:00 PM", ".1.2.2010"})
        EXPECT_EQ(ParseDateToTime64(bad), 0) << bad;
    // A well-formed date this early throws instead of giving 0, so a caller has to be ready for
    // both.
    EXPECT_THROW(ParseDateToTime64("1.1.1850"), COleException);
}

TEST(AutoCompletion, SelectsTheAddedPart)
{
    AutoCompletion result;
    // The selection runs from the typed length, 3, to the full length, 7, so the next key typed
    // replaces the added "esis".
    ASSERT_TRUE(ComputeAutoCompletion("gen", "Genesis", result));
    EXPECT_EQ(result.text, "Genesis");
    EXPECT_EQ(result.selectFrom, 3);
    EXPECT_EQ(result.selectTo, 7);
    // Equal text leaves nothing to add, and below a text that is not a beginning of the candidate
    // is refused.
    EXPECT_FALSE(ComputeAutoCompletion("Genesis", "Genesis", result));
    EXPECT_FALSE(ComputeAutoCompletion("ex", "Genesis", result));
}

TEST(CommandLines, SplitsWindowsAndLinuxForms)
{
    const fs::path dir = testsupport::MakeTempDir("my apps");
    const fs::path tool = dir / "media tool";
    // Really created, so that an unquoted path with a space in its file name can be told from a
    // program followed by arguments.
    Touch(tool);
    const wxString toolPath = wxString::FromUTF8(tool.string());

    struct Case {
        wxString line, program, arguments;
    };
    // After a quoted program the blank before the arguments is dropped; after an unquoted one it
    // stays at their front, as in " /p %1". Blanks before the program are skipped.
    const Case cases[] = {
        {"\"C:\\Program Files\\Player\\play.exe\" \"%1\"", "C:\\Program Files\\Player\\play.exe", "\"%1\""},
        {"  C:\\Tools\\EDIT.EXE /p %1", "C:\\Tools\\EDIT.EXE", " /p %1"},
        {"C:\\Tools\\Edit.exe", "C:\\Tools\\Edit.exe", ""},
        {"/usr/bin/vlc --started-from-file %U", "/usr/bin/vlc", " --started-from-file %U"},
        {"\"/opt/My Player/player\" %f", "/opt/My Player/player", "%f"},
        {toolPath + " --open x", toolPath, " --open x"},
        {"gimp", "gimp", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.utf8_string());
        // Filled beforehand to show that both outputs are overwritten, even for an empty line.
        wxString program = "stale", arguments = "stale";
        SplitCommandLine(c.line, program, arguments);
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(arguments, c.arguments);
    }
    // Quotes group text without ending a word, so d"e f" becomes the single argument de f. Blanks
    // at the end add no empty argument.
    EXPECT_EQ(SplitArguments("a \"b c\" d\"e f\"  "), (std::vector<wxString>{"a", "b c", "de f"}));
}

TEST(CommandLines, FriendlyNamesFromDesktopEntries)
{
    // XDG_DATA_HOME must be set before this test runs, as a path cannot be built from a null
    // pointer.
    const fs::path apps = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(apps);
    Touch(apps / "cantivo-test-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Picture Viewer\nName[es]=Visor de imágenes\n"
          "Exec=/opt/viewer/cantivo-test-viewer %f\n[Desktop Action New]\nName=Other\n");
    // The entry is found by the program's file name: its Exec line names another folder than this
    // command. The Name in the later action group must not replace the one in the main group.
    EXPECT_EQ(GetRegisteredAppFriendlyName("/usr/local/bin/cantivo-test-viewer %f"), "Picture Viewer");
    // Without a matching entry the program's file name serves as the friendly name, with folder
    // and arguments removed.
    EXPECT_EQ(GetRegisteredAppFriendlyName("cantivo-test-unknown --x"), "cantivo-test-unknown");
    EXPECT_EQ(GetRegisteredAppFriendlyName("\"C:\\Program Files\\Paint\\mspaint.exe\" \"%1\""), "mspaint.exe");
    SetProgramLanguage(LANGUAGE_SPANISH);
    EXPECT_EQ(GetRegisteredAppFriendlyName("cantivo-test-viewer"), wxString::FromUTF8("Visor de imágenes"));
    SetProgramLanguage(LANGUAGE_ENGLISH);
}

TEST(Processes, StartsWithoutAShell)
{
    const fs::path dir = testsupport::MakeTempDir("proc");
    const fs::path marker = dir / "made by touch; rm -rf nothing";
    // The program is given without a folder, so it has to be found on the search path. The quotes
    // must be gone when the argument arrives, or they would be part of the file's name.
    auto process = LaunchHiddenProcess("touch", "\"" + wxString::FromUTF8(marker.string()) + "\"");
    ASSERT_TRUE(process);
    // Starts at a value other than success, so the 0 checked below must have been written by Wait.
    int code = -1;
    ASSERT_TRUE(process->Wait(5000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(marker)); // the whole quoted text was one argument

    // A program that cannot be started gives null at once, not a process that ends with an error
    // code.
    EXPECT_FALSE(LaunchHiddenProcess("/nonexistent/program", ""));
    EXPECT_FALSE(LaunchHiddenProcess("", "x"));

    auto sleeper = LaunchHiddenProcess("/bin/sleep", "5");
    ASSERT_TRUE(sleeper);
    EXPECT_TRUE(sleeper->IsRunning());
    // A wait that runs out returns false and leaves the process running, which is why it can still
    // be signalled below.
    EXPECT_FALSE(sleeper->Wait(20));
    ::kill(sleeper->Pid(), SIGTERM);
    EXPECT_TRUE(sleeper->Wait(5000));
    EXPECT_FALSE(sleeper->IsRunning());
}

TEST(Xml, LoadsAndQueries)
{
    auto doc = LoadXmlFromString(wxString::FromUTF8("<r><song id=\"7\"><title>Santo <b>Dios</b></title></song></r>"));
    ASSERT_TRUE(doc);
    // The text of nested elements is joined in document order: "Santo " and "Dios".
    EXPECT_EQ(GetXmlNodeText(*doc, "/r/song/title"), "Santo Dios");
    EXPECT_EQ(GetXmlNodeText(*doc, "//song/@id"), "7");
    EXPECT_EQ(GetXmlNodeText(*doc, "//missing"), "");
    // pugixml throws on a malformed query by default; the helper has to turn that into an empty
    // text.
    EXPECT_EQ(GetXmlNodeText(*doc, "!!bad xpath"), "");
    EXPECT_FALSE(LoadXmlFromString("<r><unclosed></r>"));
    EXPECT_FALSE(LoadXmlFromString(""));
}

TEST(VersionInfo, NoFileCarriesAVersionResource)
{
    // One object serves all the paths, so each failed load must also leave the queries empty.
    CFileVersionInfo info;
    // ELF programs, the program itself included, have no version resource.
    for (const std::string& path : {fs::read_symlink("/proc/self/exe").string(), std::string("/bin/sh"),
                                    std::string("/nonexistent"), std::string()}) {
        EXPECT_FALSE(info.Load(wxString::FromUTF8(path))) << path;
        EXPECT_EQ(info.GetTranslation(), 0u);
        EXPECT_EQ(info.GetFileDescription(), "");
        EXPECT_EQ(info.QueryValue("FileVersion"), "");
    }
    // The program's version is available although its own file was refused above.
    EXPECT_EQ(GetProgramFileVersion(), "4, 0, 0, 0");
}

TEST(ResourceStrings, ArrayLoadsOnFirstUseAndChecksIndex)
{
    static const unsigned ids[] = {137, 138, 424242};
    CResourceStringArray array(ids);
    // Constructing the array loads nothing; the first GetAt below fills all three entries. The
    // last id has no string and yields an empty text, yet still counts.
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetAt(1), "Folder");
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array[2], "");
    EXPECT_THROW(array.GetAt(3), std::out_of_range);
    EXPECT_EQ(array.GetCount(), 3u); // filled once
    EXPECT_EQ(LoadResString(999999), "");
}

TEST(ResourceStrings, LanguageSelectionFallsBackToEnglish)
{
    // When the language library cannot be loaded, the return value is the language really in
    // force, not the one asked for.
    EXPECT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH, "/nonexistent/libloquela.so"), LANGUAGE_ENGLISH);
    EXPECT_EQ(GetProgramLanguage(), LANGUAGE_ENGLISH);
    EXPECT_EQ(LoadResString(42765), "Cancel");

    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    EXPECT_EQ(LoadResString(42765), "Cancelar");
    EXPECT_EQ(FormatImageLoadError("/p/a.png", IMAGE_ERROR_NOT_FOUND),
              "El archivo /p/a.png no se puede cargar.\r\nArchivo no encontrado.");
    // An id only the English table has keeps its English text.
    StringTable::SetCurrentModule(ResourceModule::FromEntries({{42765, "Cancelar"}}, "partial"));
    EXPECT_EQ(LoadResString(42764), "Ok");

    // Selecting English also replaces the partial table set above, so later tests find the full
    // texts again.
    EXPECT_EQ(SelectProgramLanguage(LANGUAGE_ENGLISH), LANGUAGE_ENGLISH);
    EXPECT_EQ(LoadResString(42765), "Cancel");
}

TEST(ImageErrors, ReasonsAndShortForm)
{
    // A code with a known reason adds a second line after a carriage return and line feed, and a
    // full stop closes it.
    const std::pair<int, const char*> reasons[] = {
        {-14, "Not able to open file"}, {-12, "Image format recognized, but sub-type not supported"},
        {-10, "File not found"},        {-9, "Invalid file format"},
        {-8, "Invalid filename specified"}, {-7, "Error reading file"},
    };
    for (const auto& [code, reason] : reasons)
        EXPECT_EQ(FormatImageLoadError("C:\\a.png", code), wxString("File C:\\a.png cannot be loaded.\r\n") + reason + ".")
            << code;
    // Other codes, even -11 and -13 between the known ones, leave the first sentence alone,
    // without a line break at its end.
    for (int code : {0, -1, -11, -13, 5})
        EXPECT_EQ(FormatImageLoadError("/a.png", code), "File /a.png cannot be loaded.") << code;
}

} // namespace
