// Real pointer drags between the song finder and a second program, driven through the X
// server from a thread of the test: a song file dragged in from another program lands in
// the library and the list shows it; songs dragged out arrive there as cues and as song
// text files with the bytes a receiver copies. They own the display's pointer, so they
// run one at a time.
#include "controls/gui/ControlHooks.h"
#include "controls/tests/gui/PointerScript.h"
#include "firing/FiringHost.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/SongDragData.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace {

// What the second run of this program takes: "cues:<folder>" or "files:<folder>"; it
// writes what arrived into the folder and ends.
const char* const kPeerVariable = "CANTIVO_FINDER_DROP_PEER";

bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Copies what the page shows into atomics the pointer script may read.
struct Watch : wxTimer {
    explicit Watch(std::function<void()> copy) : m_copy(std::move(copy)) { Start(15); }
    void Notify() override { m_copy(); }
    std::function<void()> m_copy;
};

// The receiving side of the second program: the cues' titles, one a line, into
// "cues.txt"; or each dropped file copied into the folder, as receivers copy after the
// drop, and their names into "files.txt".
class PeerTarget : public wxDropTarget {
public:
    PeerTarget(bool cues, const wxString& folder) : m_cues(cues), m_folder(folder)
    {
        if (cues)
            SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat()));
        else
            SetDataObject(new wxFileDataObject);
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override
    {
        if (!GetData())
            return wxDragNone;
        std::string out;
        if (m_cues) {
            auto* data = static_cast<wxCustomDataObject*>(GetDataObject());
            const auto* bytes = static_cast<const uint8_t*>(data->GetData());
            CMainItemArray cues;
            ReadFromSharedMemory(std::vector<uint8_t>(bytes, bytes + data->GetSize()), cues);
            for (int i = 0; i < cues.GetSize(); ++i) {
                const auto* cue = static_cast<const CMainItem*>(cues[i]);
                out += cue->GetName().utf8_string() + "|" + std::to_string(cue->GetCueType()) + "\n";
            }
            cues.DeleteAll();
        } else {
            for (const wxString& file : static_cast<wxFileDataObject*>(GetDataObject())->GetFilenames()) {
                const wxString name = wxFileName(file).GetFullName();
                wxCopyFile(file, m_folder + "/" + name);
                out += name.utf8_string() + "\n";
            }
        }
        // Written whole under another name first: the test reads it once it is there.
        const wxString list = m_folder + (m_cues ? "/cues.txt" : "/files.txt");
        std::ofstream(list.utf8_string() + ".part", std::ios::binary) << out;
        wxRenameFile(list + ".part", list);
        m_done = true;
        return result;
    }
    bool Done() const { return m_done; }

private:
    bool m_cues;
    wxString m_folder;
    bool m_done = false;
};

class FinderDragGui : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        AddSong("1", "Amazing Grace", {"Amazing grace how sweet", "Twas grace that taught"});
        AddSong("2", "Holy Holy Holy", {"Lord God almighty"});
        AddSong("4", "Ἅγιος 聖哉", {"Ἅγιος ὁ Θεός 聖哉聖哉"});
    }
    void TearDown() override
    {
        if (pid > 0)
            wxKill(pid, wxSIGKILL);
        if (frame)
            frame->Destroy();
        PumpUntil([] { return false; }, 50);
        GetVerselPaneHooks() = VerselPaneHooks{};
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        CleanSongDragFolders(true);
        LibraryTest::TearDown();
    }
    int AddSong(const char* id, const char* title, const std::vector<const char*>& stanzas)
    {
        const int record =
            InsertSongRecord(wxString::FromUTF8(id), wxString::FromUTF8(title), "", "", "", "", "", 0, 0, 0, "");
        EXPECT_GT(record, 0);
        int number = 1;
        for (const char* text : stanzas) {
            EXPECT_TRUE(InsertVerseRow(nullptr, record, 0, number, wxString::FromUTF8(text), false));
            InsertPlayOrderRow(record, 0, number, number - 1);
            ++number;
        }
        return record;
    }
    void OpenPane()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxPoint(360, 40), wxSize(520, 600));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        frame->Raise();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 3 && frame->IsShownOnScreen(); }));
        PumpUntil([] { return false; }, 300);
    }
    // A point of a row on the screen.
    wxPoint RowPoint(int row) const
    {
        wxRect rect;
        finder->GetList()->GetItemRect(row, rect);
        return finder->GetList()->ClientToScreen(wxPoint(rect.x + 60, rect.y + rect.height / 2));
    }
    // Runs this program again as the receiver of a drop; its window is green at (0, 0).
    void StartPeer(const wxString& what)
    {
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env[kPeerVariable] = what;
        const std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_string();
        const char* argv[] = {self.c_str(), "--gtest_filter=FinderDropPeer.*", nullptr};
        pid = wxExecute(argv, wxEXEC_ASYNC, nullptr, &env);
        ASSERT_GT(pid, 0);
        // A second program takes a while to start on a busy machine (or a checked build).
        ASSERT_TRUE(PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }, 15000));
    }
    // Drags the selected rows from the first of them onto the second program's window.
    bool DragRowsToPeer(int fromRow)
    {
        std::atomic<bool> dragging{false};
        std::atomic<bool> ended{false};
        bool seen = false;
        Watch watch([&] {
            seen = seen || finder->IsDragActive();
            dragging = finder->IsDragActive();
            ended = seen && !finder->IsDragActive();
        });
        PointerScript script;
        script.Jump(RowPoint(fromRow))
            .Press()
            .MoveTo(RowPoint(fromRow) + wxPoint(30, 0), 6)
            .MoveTo(wxPoint(100, 100), 12)
            .NudgeUntil([&] { return dragging.load(); })
            .MoveTo(wxPoint(110, 110), 4)
            .Release()
            .WaitFor([&] { return ended.load(); });
        script.Start();
        return PumpUntil([&] { return script.Finished(); }, 30000) && script.Succeeded();
    }

    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
    long pid = 0;
};

} // namespace

// Runs only as the second program: a green window that takes one drop, then closes.
TEST(FinderDropPeer, TakesOneDrop)
{
    wxString what;
    if (!wxGetEnv(kPeerVariable, &what))
        GTEST_SKIP() << "runs as the drop receiver only";
    const bool cues = what.StartsWith("cues:");
    auto* window = new wxFrame(nullptr, wxID_ANY, "receiver", wxPoint(0, 0), wxSize(200, 200),
                               wxBORDER_NONE | wxSTAY_ON_TOP);
    window->SetBackgroundColour(*wxGREEN);
    auto* target = new PeerTarget(cues, what.AfterFirst(':'));
    window->SetDropTarget(target);
    window->Show();
    PumpUntil([&] { return target->Done(); }, 60000);
    window->Destroy();
}

TEST_F(FinderDragGui, ASongFileDraggedInFromAnotherProgramLandsInTheLibraryAndIsListed)
{
    const wxString file = dir + "/Shine.txt";
    std::ofstream(file.utf8_string(), std::ios::binary) << "Title: Shine Jesus Shine\r\n\r\nVerse 1:\r\nLord the light\r\n";
    std::vector<wxString> imported;
    GetVerselPaneHooks().importSongTextFile = [&](const wxString& path, int, bool) {
        imported.push_back(path);
        wxTextFile text(path);
        if (!text.Open() || !text.GetFirstLine().StartsWith("Title: "))
            return false;
        // The finder lists songs with stanzas only.
        const int record = InsertSongRecord("77", text.GetFirstLine().Mid(7), "", "", "", "", "", 0, 0, 0, "");
        return record > 0 && InsertVerseRow(nullptr, record, 0, 1, "Lord the light", false);
    };
    OpenPane();
    pid = wxExecute(wxString::Format("\"%s\" \"%s\"", CONTROLS_DRAG_SOURCE, file), wxEXEC_ASYNC);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }));

    std::atomic<int> rows{3};
    Watch watch([&] { rows = finder->GetList()->GetRowCount(); });
    PointerScript script;
    script.Jump(wxPoint(100, 100))
        .Press()
        .MoveTo(RowPoint(1), 12)
        .MoveTo(RowPoint(1) + wxPoint(8, 0), 4)
        .Release()
        .WaitFor([&] { return rows.load() == 4; });
    script.Start();
    ASSERT_TRUE(PumpUntil([&] { return script.Finished(); }, 30000) && script.Succeeded());
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0], file);
    EXPECT_GE(finder->GetList()->FindRow("Shine Jesus Shine", "77"), 0);
}

TEST_F(FinderDragGui, SongsDraggedToAnotherProgramArriveAsCuesAndAsSongTextFiles)
{
    OpenPane();
    CListSong* list = finder->GetList();
    for (int row = 0; row < 3; ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const wxString received = wxString::FromUTF8(testsupport::MakeTempDir("received"));

    StartPeer("cues:" + received);
    ASSERT_TRUE(DragRowsToPeer(0));
    ASSERT_TRUE(PumpUntil([&] { return wxFileExists(received + "/cues.txt"); }));
    std::vector<std::string> cues;
    std::istringstream cueLines(ReadBytes(received + "/cues.txt"));
    for (std::string line; std::getline(cueLines, line);)
        cues.push_back(line);
    std::sort(cues.begin(), cues.end());
    const std::string lyric = "|" + std::to_string(CueTypeLyric);
    EXPECT_EQ(cues, (std::vector<std::string>{"Amazing Grace" + lyric, "Holy Holy Holy" + lyric, "Ἅγιος 聖哉" + lyric}));
    PumpUntil([&] { return !wxProcess::Exists(static_cast<int>(pid)); }, 5000);

    // A receiver that takes files copies the song text files after the drop.
    for (int row = 0; row < 3; ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    StartPeer("files:" + received);
    ASSERT_TRUE(DragRowsToPeer(1));
    ASSERT_TRUE(PumpUntil([&] { return wxFileExists(received + "/files.txt"); }));
    struct Expected {
        const char* name;
        const char* bytes;
    };
    const Expected expected[] = {
        {"Amazing Grace (1).txt",
         "Title: Amazing Grace\r\nAuthor: \r\nCopyright: \r\nCCLI: \r\nSong ID: 1\r\nHymnal: \r\nNotes: \r\n"
         "PlayOrder: Verse1, Verse2\r\n\r\nVerse 1:\r\nAmazing grace how sweet\r\n\r\n\r\nVerse 2:\r\n"
         "Twas grace that taught\r\n\r\n\r\n"},
        {"Holy Holy Holy (2).txt",
         "Title: Holy Holy Holy\r\nAuthor: \r\nCopyright: \r\nCCLI: \r\nSong ID: 2\r\nHymnal: \r\nNotes: \r\n"
         "PlayOrder: Verse1\r\n\r\nVerse 1:\r\nLord God almighty\r\n\r\n\r\n"},
        {"Ἅγιος 聖哉 (4).txt",
         "Title: \xe1\xbc\x8d\xce\xb3\xce\xb9\xce\xbf\xcf\x82 \xe8\x81\x96\xe5\x93\x89\r\nAuthor: \r\nCopyright: \r\n"
         "CCLI: \r\nSong ID: 4\r\nHymnal: \r\nNotes: \r\nPlayOrder: Verse1\r\n\r\nVerse 1:\r\n"
         "\xe1\xbc\x8d\xce\xb3\xce\xb9\xce\xbf\xcf\x82 \xe1\xbd\x81 \xce\x98\xce\xb5\xcf\x8c\xcf\x82 "
         "\xe8\x81\x96\xe5\x93\x89\xe8\x81\x96\xe5\x93\x89\r\n\r\n\r\n"},
    };
    std::istringstream fileLines(ReadBytes(received + "/files.txt"));
    std::vector<std::string> names;
    for (std::string line; std::getline(fileLines, line);)
        names.push_back(line);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(std::find(names.begin(), names.end(), e.name), names.end());
        EXPECT_EQ(ReadBytes(received + "/" + wxString::FromUTF8(e.name)), e.bytes);
    }
}
