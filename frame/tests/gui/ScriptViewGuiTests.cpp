// The script view in the main window under X: keys, clicks and the live row as the
// screen shows them. A recording firing host stands in for the live output.
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "firing/ScriptFireManager.h"
#include "frame/ReportRows.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "model/gui/QuilletDoc.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/uiaction.h>

namespace {

class RecordingHost : public IFiringHost {
public:
    bool FireItem(CMainItem* item, int, wxEvtHandler*, uint32_t, int, int) override
    {
        fired.push_back(item ? item->UniqueNumber : -1);
        return item != nullptr;
    }
    void StopAndClearOutput() override {}
    int GetPlaybackMode() const override { return 0; }
    int GetSlideShowEndOption() const override { return 0; }
    CMainItem* GetOutputItem() override { return nullptr; }
    void KillOutputAdvanceTimer() override {}
    void HandAdvanceToOutputItem(int32_t, int32_t) override {}
    std::vector<IOutputLayer*> GetNowPlaying() override { return {}; }
    void RemoveNowPlaying(IOutputLayer*) override {}
    IOutputLayer* GetOutputLayer(int) override { return nullptr; }
    IOutputLayer* FindExtraLayer(int32_t, bool) override { return nullptr; }
    void UpdatePreviewEngineLiveStates() override {}
    void ShowOnStageDisplay(CMainItem*, int) override {}
    uint32_t GetTickCount() override { return 0; }

    std::vector<int32_t> fired;
};

constexpr COLORREF kFiredColour = 0x0040C0E0;   // RGB(224, 192, 64)

struct ScriptViewTest : ::testing::Test {
    void SetUp() override
    {
        static const bool installed = (InstallScriptFireManagers(), true);
        (void)installed;
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        GetFrameHooks().options = [this] { return options; };
        GetCueListColors().FiredCueColor = kFiredColour;
        SetFiringHost(&host);

        manager = new CMyDocManager;
        new wxDocTemplate(manager, "Cantivo Script", "*.cvk", "", "cvk", "CQuilletDoc", "CReportView",
                          wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
        frame = new CMainFrame(manager, "script view");
        frame->SetSize(0, 0, 1024, 700);
        SetMainFrameWindow(frame);
        // The application turns F10 into Play Next for the main window; the view fires it.
        SetFunctionKeyTranslator([this](const wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_F10)
                return false;
            wxQueueEvent(frame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, MapCommandId(32782)));
            return true;
        });
        frame->Bind(wxEVT_MENU, [](wxCommandEvent&) { CReportView::GetScriptView()->FireNextCue(); },
                    MapCommandId(32782));
        frame->Show();
        doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
        ASSERT_NE(doc, nullptr);
        view = CReportView::GetScriptView();
        ASSERT_NE(view, nullptr);
        Settle();
    }

    void TearDown() override
    {
        SetFunctionKeyTranslator(nullptr);
        if (!closed) {
            if (doc)
                doc->Modify(false);
            manager->CloseDocuments(true);
            frame->Destroy();
        }
        SetMainFrameWindow(nullptr);
        wxTheApp->Yield(true);
        delete manager;
        SetFiringHost(nullptr);
        GetFrameHooks() = CFrameHooks{};
        GetCueListColors().FiredCueColor = 0x00FFFF;
    }

    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield(true);
            frame->Update();
        }
    }

    CLyricItem* Lyric(int32_t uid, CSectionItem* section = nullptr)
    {
        auto cue = std::make_unique<CLyricItem>();
        cue->Slides.RemoveAll();
        cue->Slides.Add(CVerse(SlideVerse));
        cue->UniqueNumber = uid;
        cue->CueNameType = 1;
        cue->Title = wxString::Format("cue %d", uid);
        CLyricItem* raw = cue.get();
        if (section) {
            raw->Index = section->Index + 1 + section->Children.GetSize();
            section->InsertChild(cue.release());
        } else {
            doc->Cues.Add(cue.release());
        }
        doc->RenumberCues();
        return raw;
    }
    CSectionItem* Section(int32_t uid)
    {
        auto section = std::make_unique<CSectionItem>();
        section->UniqueNumber = uid;
        section->Title = wxString::Format("section %d", uid);
        CSectionItem* raw = section.get();
        doc->Cues.Add(section.release());
        doc->RenumberCues();
        return raw;
    }
    void Rebuild()
    {
        view->RebuildRows();
        Settle();
    }
    CReportControl& Report() { return *view->GetReportControl(); }
    CReportRows& Rows() { return view->Core().Rows(); }

    // A mouse event on the body at a row, in the name column.
    void Mouse(wxEventType type, int rowIndex, bool ctrl = false)
    {
        const wxRect row = Report().GetRowRect(rowIndex);
        ASSERT_FALSE(row.IsEmpty()) << "row " << rowIndex << " not in sight";
        const auto& spans = Report().GetColumnSpans();
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(spans.back().left + 20, row.y + row.height / 2));
        event.SetControlDown(ctrl);
        event.SetEventObject(Report().GetBody());
        Report().GetBody()->GetEventHandler()->ProcessEvent(event);
    }

    // The screen's colour at a point of the body, read from the X server.
    wxColour ScreenColour(const wxPoint& bodyPoint)
    {
        const wxPoint p = Report().GetBody()->ClientToScreen(bodyPoint);
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), p.x, p.y, 1, 1);
        if (!pixbuf)
            return wxColour();
        const guchar* px = gdk_pixbuf_get_pixels(pixbuf);
        wxColour colour(px[0], px[1], px[2]);
        g_object_unref(pixbuf);
        return colour;
    }

    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    CFrameOptions options;
    RecordingHost host;
    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    CQuilletDoc* doc = nullptr;
    CReportView* view = nullptr;
    bool closed = false;
};

TEST_F(ScriptViewTest, F10FiresTheNextCueAndTheScreenShowsTheLiveRow)
{
    for (int uid : {11, 12, 13})
        Lyric(uid);
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 3);

    // A real key press through the X server: GTK must not open the menu bar on it.
    wxUIActionSimulator keys;
    keys.MouseMove(Report().GetBody()->GetScreenRect().GetPosition() + wxPoint(50, 50));
    Report().GetBody()->SetFocus();
    Settle();
    keys.Char(WXK_F10);
    for (int i = 0; i < 200 && host.fired.empty(); ++i)
        wxTheApp->Yield(true);
    ASSERT_EQ(host.fired, std::vector<int32_t>{11});
    Settle();
    wxTheApp->Yield(true);

    const auto& spans = Report().GetColumnSpans();
    const wxRect live = Report().GetRowRect(0);
    const wxRect next = Report().GetRowRect(1);
    const int x = spans.back().left + spans.back().width - 10;   // clear of any text
    EXPECT_EQ(ScreenColour(wxPoint(x, live.y + live.height / 2)), wxColour(224, 192, 64));
    EXPECT_NE(ScreenColour(wxPoint(x, next.y + next.height / 2)), wxColour(224, 192, 64));
}

TEST_F(ScriptViewTest, DoubleClickFiresExceptInMouseRemoteMode)
{
    for (int uid : {21, 22, 23})
        Lyric(uid);
    Rebuild();
    Mouse(wxEVT_LEFT_DCLICK, 1);
    EXPECT_EQ(host.fired, std::vector<int32_t>{22});

    options.UseMouseAsRemote = true;
    options.PlayBackMode = 5;
    Mouse(wxEVT_LEFT_DCLICK, 0);
    EXPECT_EQ(host.fired, std::vector<int32_t>{22});
    // In that mode a left press plays the next cue instead of selecting a row.
    Mouse(wxEVT_LEFT_DOWN, 0);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{22, 23}));
    EXPECT_EQ(Rows().GetSelectedCount(), 0);
}

TEST_F(ScriptViewTest, PlaySelectedNeedsOneFireableRow)
{
    CSectionItem* section = Section(30);
    Lyric(31, section);
    section->Expanded = 1;
    auto comment = std::make_unique<CCommentItem>();
    comment->UniqueNumber = 32;
    doc->Cues.Add(comment.release());
    Lyric(33);
    doc->RenumberCues();
    Rebuild();
    // Rows: section, its cue, its end row, the comment, the cue.
    ASSERT_EQ(Rows().GetRowCount(), 5);
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool enabled;
    };
    const Case cases[] = {
        {"comment", {3}, false},
        {"end row", {2}, false},
        {"two cues", {1, 4}, false},
        {"one cue", {4}, true},
        {"cue in a section", {1}, true},
    };
    for (const Case& c : cases) {
        Mouse(wxEVT_LEFT_DOWN, c.rows[0]);
        for (size_t i = 1; i < c.rows.size(); ++i)
            Mouse(wxEVT_LEFT_DOWN, c.rows[i], true);
        EXPECT_EQ(Rows().GetSelectedCount(), static_cast<int>(c.rows.size())) << c.name;
        EXPECT_EQ(view->CanPlaySelected(), c.enabled) << c.name;
    }
}

TEST_F(ScriptViewTest, ScrollFiredTwoPutsTheLiveRowAThirdDown)
{
    for (int uid = 100; uid < 160; ++uid)
        Lyric(uid);
    Rebuild();
    options.EnableAutoScroll = true;
    options.ScrollFired = 2;
    view->Core().FireItem(view->Core().GetCueAt(140, true), true);
    Settle();
    ASSERT_EQ(host.fired, std::vector<int32_t>{140});
    const int height = Report().GetBodyClientHeight();
    const int rowHeight = Report().GetRowHeight(40);
    EXPECT_EQ(Rows().GetTopRowIndex(), 40 - (height / rowHeight) / 3);
    const wxRect live = Report().GetRowRect(40);
    ASSERT_FALSE(live.IsEmpty());
    EXPECT_NEAR(live.y, height / 3, rowHeight);
}

TEST_F(ScriptViewTest, FiringIntoASectionExpandsItAndCollapsesThePrevious)
{
    CSectionItem* first = Section(200);
    CLyricItem* a = Lyric(201, first);
    Lyric(202, first);
    CSectionItem* second = Section(210);
    CLyricItem* b = Lyric(211, second);
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 2);   // both sections collapsed

    view->Core().FireItem(a, true);
    Settle();
    EXPECT_EQ(first->Expanded, 1);
    EXPECT_EQ(Rows().GetRowCount(), 2 + 3);   // two cues and the end row shown

    view->Core().FireItem(b, true);
    Settle();
    EXPECT_EQ(first->Expanded, 0);
    EXPECT_EQ(second->Expanded, 1);
    EXPECT_EQ(Rows().GetRowCount(), 2 + 2);
    EXPECT_EQ(host.fired, (std::vector<int32_t>{201, 211}));
}

TEST_F(ScriptViewTest, TheLayoutSavedAtCloseKeepsTheScriptView)
{
    frame->RestoreLayout();
    doc->Modify(false);
    frame->Close(true);   // closing the script takes the view out of the window
    wxTheApp->Yield(true);
    closed = true;
    doc = nullptr;
    EXPECT_TRUE(registry.GetString("Standard", "Layout", "").Contains("name=ScriptView;"));
}

} // namespace
