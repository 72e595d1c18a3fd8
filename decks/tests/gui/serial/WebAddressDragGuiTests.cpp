// A real pointer drag of the web deck's address onto the script view, driven through the
// X server from a thread of the test: pressed on the globe at the start of the address
// box and let go below the script's only cue, it becomes a web cue of that address. It
// owns the display's pointer, so it runs alone.
#include "frame/tests/gui/ScriptViewFixture.h"

#include "controls/MRUList.h"
#include "controls/tests/gui/PointerScript.h"
#include "decks/gui/WebDeck.h"
#include "frame/gui/ScriptDragDrop.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <atomic>
#include <memory>

namespace {

// Copies what the drop target shows into an atomic the pointer script may read.
struct Watch : wxTimer {
    explicit Watch(std::function<void()> copy) : m_copy(std::move(copy)) { Start(15); }
    void Notify() override { m_copy(); }
    std::function<void()> m_copy;
};

struct WebAddressDrag : scriptviewtest::ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        folder = wxString::FromUTF8(testsupport::MakeTempDir("webaddressdrag"));
        profile = std::make_unique<CProfileFile>(Paths::Join(folder, wxT("settings.ini")));
        history.Kind = MRU_BROWSERHISTORY;
        WebDeckServices& services = GetWebDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        services.history = [this] { return &history; };
        deckFrame = new wxFrame(nullptr, wxID_ANY, wxT("web"), wxPoint(1100, 40), wxSize(420, 400));
        pane = new CPaneWebDeck(deckFrame, kWebDeckPaneId);
        deckFrame->Show();
        ASSERT_TRUE(PumpUntil([&] { return deckFrame->IsShownOnScreen(); }));
        PumpEvents(50);
    }
    void TearDown() override
    {
        deckFrame->Destroy();
        PumpEvents(20);
        GetWebDeckServices() = WebDeckServices();
        ScriptViewTest::TearDown();
    }
    // The middle of the globe at the start of the address box, on the screen.
    wxPoint GlobeOnScreen()
    {
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(pane->GetDeck()->GetUrlCombo()->GetHandle()));
        GdkRectangle icon{};
        gtk_entry_get_icon_area(GTK_ENTRY(entry), GTK_ENTRY_ICON_PRIMARY, &icon);
        GtkWidget* top = gtk_widget_get_toplevel(entry);
        int x = 0, y = 0, originX = 0, originY = 0;
        gtk_widget_translate_coordinates(entry, top, icon.x + icon.width / 2, icon.y + icon.height / 2, &x, &y);
        gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
        return wxPoint(originX + x, originY + y);
    }

    wxString folder;
    std::unique_ptr<CProfileFile> profile;
    CMRUArray history;
    wxFrame* deckFrame = nullptr;
    CPaneWebDeck* pane = nullptr;
};

} // namespace

TEST_F(WebAddressDrag, TheAddressDraggedFromItsGlobeOntoTheScriptBecomesAWebCue)
{
    Lyric(1);
    Rebuild();
    const wxString address = "http://127.0.0.1:9/news";
    pane->GetDeck()->GetUrlCombo()->ChangeValue(address);
    PumpEvents(20);

    CScriptDragDrop& target = *GetScriptDragDrop(*view);
    std::atomic<bool> over{false};
    Watch watch([&] { over = target.GetDropPosition() != DropNowhere; });
    const wxPoint globe = GlobeOnScreen();
    const wxRect row = Report().GetRowRect(0);
    const wxPoint below =
        Report().GetBody()->ClientToScreen(wxPoint(Report().GetColumnSpans().back().left + 20, row.GetBottom() - 1));
    PointerScript script;
    script.Jump(globe)
        .Press()
        .MoveTo(globe + wxPoint(-14, 10), 6)
        .MoveTo(below, 16)
        .NudgeUntil([&] { return over.load(); })
        .MoveTo(below + wxPoint(4, 0), 3)
        .Release();
    script.Start();
    const bool ran = PumpUntil([&] { return script.Finished(); }, 30000) && script.Succeeded();
    PumpUntil([&] { return doc->Cues.GetSize() > 1; }, 5000);
    ASSERT_TRUE(ran);

    ASSERT_EQ(doc->Cues.GetSize(), 2);
    auto* cue = dynamic_cast<CMediaItem*>(doc->Cues[1]);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetCueType(), CueTypeWeb);
    EXPECT_EQ(cue->Foreground.SourceType, kSourceWeb);
    EXPECT_EQ(cue->Foreground.Path, address);
}
