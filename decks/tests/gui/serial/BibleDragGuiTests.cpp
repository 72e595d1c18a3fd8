// A real pointer drag of a search hit from the quick Bible deck to a second program,
// driven through the X server from a thread of the test. It owns the display's pointer,
// so it runs alone.
#include "controls/tests/gui/PointerScript.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/PaneScriptel.h"
#include "firing/FiringHost.h"
#include "model/BibleItem.h"
#include "model/ItemClipboard.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// What the second run of this program takes: the folder it reports into.
const char* const kPeerVariable = "CANTIVO_BIBLE_DROP_PEER";

std::string ReadText(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The receiving side: "entered" once a drag comes over it, then each dropped cue as
// "name|type|book|first chapter:verse-last chapter:verse|pages", one a line, in "cues.txt".
class PeerTarget : public wxDropTarget {
public:
    explicit PeerTarget(const wxString& folder) : m_folder(folder)
    {
        SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat()));
    }
    wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult result) override
    {
        std::ofstream((m_folder + "/entered").utf8_string());
        return result;
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override
    {
        if (!GetData())
            return wxDragNone;
        auto* data = static_cast<wxCustomDataObject*>(GetDataObject());
        const auto* bytes = static_cast<const uint8_t*>(data->GetData());
        CMainItemArray cues;
        ReadFromSharedMemory(std::vector<uint8_t>(bytes, bytes + data->GetSize()), cues);
        std::ostringstream out;
        for (int i = 0; i < cues.GetSize(); ++i) {
            const auto* cue = static_cast<const CMainItem*>(cues[i]);
            out << cue->GetName().utf8_string() << "|" << cue->GetCueType();
            if (const auto* bible = dynamic_cast<const CBibleItem*>(cue))
                out << "|" << bible->BookNumber << "|" << bible->FirstChapter << ":" << bible->FirstVerse << "-"
                    << bible->LastChapter << ":" << bible->LastVerse << "|" << bible->Slides.GetSize();
            out << "\n";
        }
        cues.DeleteAll();
        // Written whole under another name first: the test reads it once it is there.
        const wxString list = m_folder + "/cues.txt";
        std::ofstream(list.utf8_string() + ".part", std::ios::binary) << out.str();
        wxRenameFile(list + ".part", list);
        m_done = true;
        return result;
    }
    bool Done() const { return m_done; }

private:
    wxString m_folder;
    bool m_done = false;
};

class BibleDragGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        const wxString library = wxString::FromUTF8(testsupport::MakeTempDir("bibles"));
        SetBibleLibraryFolder(library);
        {
            CBibleDatabaseWriter w(Paths::Join(library, wxT("drag.msb")), wxT("Drag Bible"), wxT("DB"));
            ASSERT_TRUE(w.IsOk()) << w.GetError();
            w.AddBook(303, wxT("John"), 1);
            for (int v = 1; v <= 20; ++v)
                w.AddVerse(303, 3, v, wxString::Format(v == 16 || v == 17 ? wxT("God so loved 3:%d") : wxT("Nicodemus 3:%d"), v));
            ASSERT_TRUE(w.Commit()) << w.GetError();
        }
        profile = std::make_unique<CProfileFile>(
            Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("profile")), wxT("settings.ini")));
        LoadBibleVersions(library, *profile, wxT("Bibles"));
        ASSERT_TRUE(GetBibleVersions()->HasAvailable());
        GetBibleDeckServices().profile = [this]() -> IProfileValues* { return profile.get(); };
        GetBibleDeckServices().storedBibleCue = [this] { return &stored; };
        SetFiringHost(&host);
    }
    void TearDown() override
    {
        if (pid > 0 && wxProcess::Exists(static_cast<int>(pid)))
            wxKill(pid, wxSIGKILL);
        SetFiringHost(nullptr);
        if (frame)
            frame->Destroy();
        PumpEvents(50);
        GetBibleDeckServices() = BibleDeckServices();
        PublishBibleVersions({});
    }

    // Runs this program again as the receiver, drags from the point onto it and gives
    // what it received.
    std::string DragToPeer(const wxPoint& from)
    {
        const wxString received = wxString::FromUTF8(testsupport::MakeTempDir("received"));
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env[kPeerVariable] = received;
        const std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_string();
        const char* argv[] = {self.c_str(), "--gtest_filter=BibleDropPeer.*", nullptr};
        pid = wxExecute(argv, wxEXEC_ASYNC, nullptr, &env);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }, 15000));

        const std::string entered = (received + "/entered").utf8_string();
        const std::string list = (received + "/cues.txt").utf8_string();
        PointerScript script;
        script.Jump(from)
            .Press()
            .MoveTo(from + wxPoint(-12, 0), 6)
            .MoveTo(wxPoint(100, 100), 12)
            .NudgeUntil([&] { return std::filesystem::exists(entered); })
            .MoveTo(wxPoint(110, 110), 4)
            .Release()
            .WaitFor([&] { return std::filesystem::exists(list); });
        script.Start();
        EXPECT_TRUE(PumpUntil([&] { return script.Finished(); }, 30000));
        EXPECT_TRUE(script.Succeeded());
        PumpUntil([&] { return !wxProcess::Exists(static_cast<int>(pid)); }, 5000);
        return ReadText(received + "/cues.txt");
    }

    std::unique_ptr<CProfileFile> profile;
    CBibleItem stored;
    CQuietFiringHost host;
    wxFrame* frame = nullptr;
    long pid = 0;
};

} // namespace

// Runs only as the second program: a green window at (0, 0) that takes one drop, then closes.
TEST(BibleDropPeer, TakesOneDrop)
{
    wxString folder;
    if (!wxGetEnv(kPeerVariable, &folder))
        GTEST_SKIP() << "runs as the drop receiver only";
    auto* window = new wxFrame(nullptr, wxID_ANY, "receiver", wxPoint(0, 0), wxSize(200, 200),
                               wxBORDER_NONE | wxSTAY_ON_TOP);
    window->SetBackgroundColour(*wxGREEN);
    auto* target = new PeerTarget(folder);
    window->SetDropTarget(target);
    window->Show();
    PumpUntil([&] { return target->Done(); }, 60000);
    window->Destroy();
}

TEST_F(BibleDragGui, AHitOrThePassageDraggedToAnotherProgramArrivesAsOneBibleCue)
{
    frame = new wxFrame(nullptr, wxID_ANY, "decks", wxPoint(360, 40), wxSize(520, 700));
    auto* deck = new CPaneScriptel(frame, kScriptelPaneId);
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    frame->SendSizeEvent();
    PumpEvents(100);

    // The cue the second program took, as "name|type|book|range|pages".
    const auto describe = [](const CBibleItem& cue, const char* range) {
        std::ostringstream text;
        text << cue.GetName().utf8_string() << "|" << CueTypeBible << "|303|" << range << "|" << cue.Slides.GetSize()
             << "\n";
        return text.str();
    };

    // Pressed on the second hit (John 3:17), dragged over the receiver and let go there.
    deck->ChooseSearchMode(ID_MENU_TEXT_SEARCH, false);
    deck->passageCombo->SetValue(wxT("loved"));
    deck->RunTypedQuery();
    ASSERT_EQ(deck->excerpts->GetHits().size(), 2u);
    PumpEvents(200);
    const wxRect row = deck->excerpts->GetItemRect(1);
    const std::string fromHit = DragToPeer(deck->excerpts->ClientToScreen(wxPoint(row.x + 60, row.y + row.height / 2)));
    // Exactly one cue, the Bible cue of that verse, as a click on the hit makes it.
    deck->TakeExcerpt(1);
    EXPECT_EQ(fromHit, describe(deck->GetPassageCue(), "3:17-3:17"));

    // The passage from the deck's drag title.
    deck->ChooseSearchMode(ID_MENU_REFERENCE_SEARCH, false);
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPassageCue().LastVerse == 18; }));
    PumpEvents(200);
    wxWindow* title = deck->GetDragButton();
    const std::string fromTitle = DragToPeer(title->ClientToScreen(wxPoint(20, title->GetSize().y / 2)));
    EXPECT_EQ(fromTitle, describe(deck->GetPassageCue(), "3:16-3:18"));
}
