// The storing combo's path history in a profile file.
#include "controls/PathHistory.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/ffile.h>

namespace {

// Writes small profile texts to temporary files, opens them through CProfileFile and checks what
// the history functions read from them and leave in them. The file is opened in binary mode, so
// the line ends reach the disk as written, and it is closed when TempProfile returns, before a
// profile opens it. The caller removes the file.
wxString TempProfile(const char* content)
{
    const wxString path = wxFileName::CreateTempFileName("history");
    wxFFile file(path, "wb");
    file.Write(wxString(content));
    return path;
}

} // namespace

TEST(PathHistory, ReadsAHandMadeSectionUpToTheFirstGap)
{
    const wxString path = TempProfile("[Folder]\r\n"
                                      "FastFolder List0=Songs\t/home/u/Songs\r\n"
                                      "FastFolder List1=/srv/media\r\n"
                                      "FastFolder List2=\r\n"
                                      "FastFolder List3=Old\t/old\r\n");
    CProfileFile profile(path);
    // The empty List2 value ends the reading just as a missing one would, so List3 is never
    // returned.
    const std::vector<HistoryEntry> entries =
        LoadHistoryEntries(profile, FastFolderHistorySection, FastFolderHistoryPrefix);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (HistoryEntry{"Songs", "/home/u/Songs"}));
    EXPECT_EQ(entries[1], (HistoryEntry{"/srv/media", "/srv/media"}));   // no TAB: both the same
    wxRemoveFile(path);
}

TEST(PathHistory, SavingWritesConsecutiveEntriesAndAnEndMark)
{
    const wxString path = TempProfile("[Folder]\nF0=a\t/a\nF1=b\t/b\nF2=c\t/c\nF3=d\t/d\nF4=e\t/e\n");
    CProfileFile profile(path);
    // The second item has no path: it is skipped and leaves no old entry behind.
    SaveHistoryEntries(profile, "Folder", "F", {{"x", "/x"}, {"y", ""}, {"z", "/z"}});
    // Entries are numbered as they are written and not by their place in the input, so z takes F1
    // and the empty F2 becomes the end mark.
    EXPECT_EQ(profile.GetString("Folder", "F0"), "x\t/x");
    EXPECT_EQ(profile.GetString("Folder", "F1"), "z\t/z");
    EXPECT_EQ(profile.GetString("Folder", "F2"), "");
    EXPECT_EQ(profile.GetString("Folder", "F4"), "e\t/e");   // older values past the end mark stay
    const std::vector<HistoryEntry> loaded = LoadHistoryEntries(profile, "Folder", "F");
    EXPECT_EQ(loaded, (std::vector<HistoryEntry>{{"x", "/x"}, {"z", "/z"}}));

    // Three entries move the end mark to F3. Without it the old F3 and F4 would be read as entries
    // 4 and 5.
    SaveHistoryEntries(profile, "Folder", "F", {{"1", "/1"}, {"2", "/2"}, {"3", "/3"}});
    EXPECT_EQ(profile.GetString("Folder", "F3"), "");
    EXPECT_EQ(LoadHistoryEntries(profile, "Folder", "F").size(), 3u);
    wxRemoveFile(path);
}

TEST(PathHistory, EntryNamesUseTheIndexWithoutLeadingZeros)
{
    EXPECT_EQ(HistoryEntryName("FastFolder List", 0), "FastFolder List0");
    EXPECT_EQ(HistoryEntryName("File", 12), "File12");
    // Only the first TAB separates name and path; later ones belong to the path.
    EXPECT_EQ(SplitHistoryValue("a\tb\tc"), (HistoryEntry{"a", "b\tc"}));
}
