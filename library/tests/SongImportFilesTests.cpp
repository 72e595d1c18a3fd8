// Song files before the import reads them: the wait for a file still being written and
// the text encodings of ".txt" files.
#include "library/SongImportFiles.h"
#include "library/tests/LibraryTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

template <size_t N>
std::string Raw(const char (&bytes)[N])
{
    return std::string(bytes, N - 1);
}

TEST(SongText, EncodingByMarkThenUtf8ThenWindows1252)
{
    struct Case {
        std::string bytes;
        wxString text;
    } cases[] = {
        {Raw("\xFF\xFE" "C\0a\0n\0t\0o\0 \0\xE9\0"), wxString::FromUTF8("Canto é")},
        {Raw("\xFE\xFF\0S\0\xED"), wxString::FromUTF8("Sí")},
        {"\xEF\xBB\xBFSe\xC3\xB1or", wxString::FromUTF8("Señor")},
        {"Coraz\xC3\xB3n", wxString::FromUTF8("Corazón")},
        {"Coraz\xF3n \x93Gloria\x94", wxString::FromUTF8("Corazón “Gloria”")},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeSongText(c.bytes), c.text) << c.bytes;
    // Only the first 10,000 bytes count, also when the cut splits a character.
    std::string longText(9999, 'a');
    longText += "\xC3\xA9" + std::string(10000, 'b');
    EXPECT_EQ(DecodeSongText(longText), wxString(9999, 'a'));
}

TEST_F(LibraryTest, SongTextFilesOfTwentyThousandBytesReadTheirFirstTenThousand)
{
    WriteTestFile(dir + "/song.txt", std::string(20000, 'x'));
    wxString text;
    ASSERT_TRUE(ReadSongTextFile(dir + "/song.txt", text));
    EXPECT_EQ(text.length(), 10000u);
    WriteTestFile(dir + "/empty.txt", "");
    EXPECT_FALSE(ReadSongTextFile(dir + "/empty.txt", text));
    EXPECT_FALSE(ReadSongTextFile(dir + "/missing.txt", text));
}

TEST_F(LibraryTest, DroppedFileIsWaitedForUntilItsWriterIsDone)
{
    // A file that never appears: 100 more looks, then nothing.
    int looks = 0;
    EXPECT_FALSE(WaitForSongFile(dir + "/never.usr", [&](int) { ++looks; }));
    EXPECT_EQ(looks, 100);

    // A second process creates the file late and writes it in pieces, one piece during
    // each step of the wait (told through a pipe, so the test does not hang on timing).
    const wxString file = dir + "/song.usr";
    int orders[2], done[2];
    ASSERT_EQ(pipe(orders), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(orders[1]);
        close(done[0]);
        FILE* f = nullptr;
        char order = 0;
        while (read(orders[0], &order, 1) == 1) {
            if (order == 'c') f = std::fopen(file.utf8_str(), "wb");
            if (order == 'w') std::fputs("[S A]\nTitle=Growing\n", f);
            if (order == 'e') std::fputs("END\n", f);
            std::fflush(f);
            if (write(done[1], &order, 1) != 1) _exit(1);
        }
        _exit(0);
    }
    close(orders[0]);
    close(done[1]);
    const std::string script = "...cwwwwwwe";
    size_t step = 0;
    const bool found = WaitForSongFile(file, [&](int) {
        char order = step < script.size() ? script[step] : '.';
        ++step;
        if (order == '.') return;
        ASSERT_EQ(write(orders[1], &order, 1), 1);
        ASSERT_EQ(read(done[0], &order, 1), 1);
    });
    close(orders[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(done[0]);
    EXPECT_TRUE(found);
    EXPECT_GT(step, script.size()) << "the wait went on while the file grew";
    const std::string bytes = ReadTestFile(file);
    EXPECT_TRUE(bytes.size() >= 4 && bytes.substr(bytes.size() - 4) == "END\n");
}

// The steps of the wait, counted through its sleep: the file appears after some looks and
// grows during some steps; a file still growing at the 40th step is taken as it is.
TEST_F(LibraryTest, WaitForSongFileStopsWhenTheFileStandsStillOrAfterFortySteps)
{
    struct Case {
        const char* what;
        int appearsAtPause; // 0: there before the wait
        int growsForPauses;
        int pauses;
    } cases[] = {
        {"still from the start", 0, 0, 1},
        {"growing for five steps", 0, 5, 6},
        {"growing until the 39th step", 0, 39, 40},
        {"growing at the 40th step", 0, 40, 40},
        {"never done", 0, 1000, 40},
        {"appearing at the 100th look", 100, 0, 101},
        {"appearing at the 100th look, then never done", 100, 1000, 140},
    };
    int index = 0;
    for (const Case& c : cases) {
        const wxString file = dir + wxString::Format("/song%d.usr", index++);
        if (c.appearsAtPause == 0) WriteTestFile(file, "[S A1]\n");
        int pauses = 0;
        const bool found = WaitForSongFile(file, [&](int ms) {
            EXPECT_EQ(ms, 50);
            ++pauses;
            if (pauses == c.appearsAtPause) {
                WriteTestFile(file, "[S A1]\n");
            } else if (pauses > c.appearsAtPause && pauses - c.appearsAtPause <= c.growsForPauses) {
                FILE* f = std::fopen(file.utf8_str(), "ab");
                ASSERT_NE(f, nullptr);
                std::fputs("Words=more\n", f);
                std::fclose(f);
            }
        });
        EXPECT_TRUE(found) << c.what;
        EXPECT_EQ(pauses, c.pauses) << c.what;
    }
}
