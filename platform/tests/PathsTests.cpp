#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

TEST(Paths, SplitsPosixAndWindowsForms)
{
    const SplitCase cases[] = {
        {"/home/op/Media/song.mp3", "/home/op/Media/", "song.mp3", ".mp3"},
        {"C:\\Media\\Pictures\\sunrise.JPG", "C:\\Media\\Pictures\\", "sunrise.JPG", ".JPG"},
        {"\\\\server\\share\\clip.avi", "\\\\server\\share\\", "clip.avi", ".avi"},
        {"C:name.txt", "C:", "name.txt", ".txt"},
        {"relative/dir.v2/readme", "relative/dir.v2/", "readme", ""},
        {"C:\\a.b\\noext", "C:\\a.b\\", "noext", ""},
        {"/home/op/.profile", "/home/op/", ".profile", ".profile"},
        {"mixed/folder\\file.tar.gz", "mixed/folder\\", "file.tar.gz", ".gz"},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::FolderOf(c.path), c.folder);
        EXPECT_EQ(Paths::FileNameOf(c.path), c.name);
        EXPECT_EQ(Paths::ExtensionOf(c.path), c.extension);
        EXPECT_EQ(Paths::FolderOf(c.path) + Paths::FileNameOf(c.path), c.path);
    }
    EXPECT_EQ(Paths::StripExtension("C:\\a.b\\song.cvk"), "C:\\a.b\\song");
    EXPECT_EQ(Paths::StripExtension("/x.y/noext"), "/x.y/noext");
}

TEST(Paths, TellsLocalPathsFromWebAddresses)
{
    struct Case {
        const char* path;
        bool absolute, local, web;
    };
    const Case cases[] = {
        {"/usr/share/cantivo/a.png", true, true, false},
        {"C:\\Media\\a.png", true, true, false},
        {"C:/Media/a.png", true, true, false},
        {"C:a.png", false, true, false},
        {"\\\\server\\share\\a.png", true, true, false},
        {"//server/share/a.png", true, true, false},
        {"http://example.org/a.png", false, false, true},
        {"https://example.org/", false, false, true},
        {"rtsp://camera/stream", false, false, true},
        {"media/a.png", false, false, false},
        {"a://b", true, true, false}, // one letter is a drive, not a scheme
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::IsAbsolute(c.path), c.absolute);
        EXPECT_EQ(Paths::IsLocalPath(c.path), c.local);
        EXPECT_EQ(Paths::IsWebAddress(c.path), c.web);
    }
}

TEST(Paths, SeparatorsAndJoining)
{
    EXPECT_EQ(Paths::ToForwardSlashes("C:\\Media\\a b\\c.png"), "C:/Media/a b/c.png");
    EXPECT_EQ(Paths::WithTrailingSeparator(""), "");
    EXPECT_EQ(Paths::WithTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(Paths::WithTrailingSeparator("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(Paths::WithoutTrailingSeparator("/a/b//"), "/a/b");
    EXPECT_EQ(Paths::WithoutTrailingSeparator("/"), "/");
    EXPECT_EQ(Paths::WithoutTrailingSeparator("C:\\"), "C:\\");
    EXPECT_EQ(Paths::WithoutTrailingSeparator("C:\\a\\"), "C:\\a");
    EXPECT_EQ(Paths::Join("/a", "b.txt"), "/a/b.txt");
    EXPECT_EQ(Paths::Join("/a/", "/b.txt"), "/a/b.txt");
    EXPECT_EQ(Paths::Join("C:\\a\\", "b.txt"), "C:\\a\\b.txt");
    EXPECT_EQ(Paths::Join("", "b.txt"), "b.txt");
    EXPECT_TRUE(Paths::HasDriveLetter("z:"));
    EXPECT_FALSE(Paths::HasDriveLetter("1:"));
    EXPECT_FALSE(Paths::IsUncPath("\\\\\\x"));
}

} // namespace
