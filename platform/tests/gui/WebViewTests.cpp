/*
 * Drives CWebView, CWebSnapshot and CWebLoadProgress through real windows and a pumped event loop,
 * first with a module path that leads nowhere, then with the browser engine. The tests give a view
 * something to do, then pump events until a handler has recorded the result in a local variable,
 * because pages, scripts and pictures answer later through the loop. Two fixtures choose the
 * setting: one swaps the module path, which is shared by the whole process, and the other builds a
 * view in a frame or skips the test. Whether the engine is mapped is sampled during static
 * initialisation, so later checks can tell linking from loading on demand.
 */
#include "platform/gui/WebLoadProgress.h"
#include "platform/gui/WebSnapshot.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether the process has the browser engine's library mapped.
bool EngineLoaded()
{
    // The kernel lists mapped files here by path, so a library opened at run time shows up as well
    // as a linked one. If the file cannot be read, the text stays empty and the answer is false.
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), {});
    return text.find("libwebkit2gtk") != std::string::npos || text.find("libjavascriptcoregtk") != std::string::npos;
}

// Taken before any test runs: the libraries the test program was linked with are mapped.
const bool g_engineAtStart = EngineLoaded();

// A shown top-level frame for one scope. Destroy() on a frame only queues the deletion, so its
// children live on until events are next pumped; a test that needs them gone must pump after the
// scope ends.
struct Window {
    Window()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "web", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    ~Window() { frame->Destroy(); }
    wxFrame* frame;
};

class WebViewMissing : public ::testing::Test {
protected:
    // The path is static state of CWebView, so TearDown has to replace it, or the engine tests in
    // the same process would look for this nonexistent file.
    void SetUp() override { CWebView::SetModulePath(wxS("/nonexistent/libcantivo_webview.so")); }
    void TearDown() override { CWebView::SetModulePath(wxString()); }
};

TEST_F(WebViewMissing, AViewSaysSoInPlaceOfThePageAndEveryCallIsHarmless)
{
    EXPECT_FALSE(CWebView::IsBackendAvailable());
    Window w;
    CWebView* view = CWebView::New(w.frame, wxID_ANY, wxS("http://127.0.0.1:9/"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasEngine());
    wxString shown;
    // The notice is found by its type among the view's direct children. With no static text, shown
    // stays empty and the comparison below fails.
    for (wxWindow* child : view->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            shown = text->GetLabel();
    EXPECT_EQ(shown, wxS("Web pages cannot be shown: the web view module is missing."));
    EXPECT_EQ(shown, CWebView::MissingText());

    view->LoadURL(wxS("about:blank"));
    view->SetPage(wxS("<p>x</p>"), wxString());
    view->Reload();
    view->Stop();
    view->GoBack();
    view->SetZoomFactor(2.0f);
    EXPECT_TRUE(view->GetCurrentURL().empty());
    EXPECT_FALSE(view->IsBusy());
    EXPECT_FALSE(view->RunScript(wxS("1")));
    EXPECT_FALSE(view->UseLayoutZoom());
    CWebSnapshot snapshot;
    // FAIL() leaves only the lambda, but it still marks the test failed if the callback ever runs.
    EXPECT_FALSE(snapshot.Take(view, [](const wxImage&) { FAIL() << "no engine, no picture"; }));
    EXPECT_FALSE(snapshot.IsPending());
    CWebLoadProgress progress;
    EXPECT_FALSE(progress.Watch(view, [](int, int) {}));
    EXPECT_FALSE(g_engineAtStart);
}

// The view is a child of the frame and dies with it; the fixture never deletes it, so a test may
// destroy it itself. A skip in SetUp keeps the test body from running, so no body sees the null
// view.
class WebViewEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CWebView::IsBackendAvailable())
            GTEST_SKIP() << "no browser engine";
        view = CWebView::New(w.frame, wxID_ANY, wxS("about:blank"), wxDefaultPosition, wxSize(320, 200),
                             wxS("WEB"));
        // The frame was shown before it had a child; laying it out now lets its only child fill
        // the client area.
        w.frame->Layout();
    }

    Window w;
    CWebView* view = nullptr;
};

TEST_F(WebViewEngine, TheEngineLoadsOnFirstUseAndReportsToTheParent)
{
    // Nothing of the engine was there before the first view was asked for.
    EXPECT_FALSE(g_engineAtStart);
    EXPECT_TRUE(EngineLoaded());
    ASSERT_TRUE(view->HasEngine());
    EXPECT_EQ(view->GetName(), wxS("WEB"));
    std::vector<wxString> loaded;
    wxString title;
    // The events go up to the view's parent, coming from the view.
    w.frame->Bind(EVT_WEB_LOADED, [&](CWebViewEvent& event) {
        EXPECT_EQ(event.GetEventObject(), view);
        loaded.push_back(event.GetURL());
    });
    w.frame->Bind(EVT_WEB_TITLE_CHANGED, [&](CWebViewEvent& event) { title = event.GetString(); });
    view->SetPage(wxS("<html><head><title>first</title></head><body>x</body></html>"), wxS("about:blank"));
    // Load and title are separate notices with no fixed order, so both are awaited.
    EXPECT_TRUE(PumpUntil([&] { return !loaded.empty() && title == wxS("first"); }, 10000));
    EXPECT_EQ(view->GetCurrentTitle(), wxS("first"));
    wxString result;
    EXPECT_TRUE(view->RunScript(wxS("6 * 7"), &result));
    EXPECT_EQ(result, wxS("42"));
}

TEST_F(WebViewEngine, AVetoedNavigationDoesNotHappen)
{
    std::vector<wxString> asked;
    int navigated = 0;
    view->Bind(EVT_WEB_NAVIGATING, [&](CWebViewEvent& event) {
        asked.push_back(event.GetURL());
        if (event.GetURL().Contains("stopped"))
            event.Veto();
    });
    bool pageShown = false;
    view->Bind(EVT_WEB_NAVIGATED, [&](CWebViewEvent& event) {
        ++navigated;
        // Stays true once the page has been seen, so a blank page reported before or after it does
        // no harm.
        pageShown = pageShown || event.GetURL().Contains("page.html");
    });
    // Both pages exist: only the veto keeps the second from showing.
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("webveto"));
    // The handlers match on the whole address, so the folder's name must not contain "stopped" or
    // "page.html".
    const wxString page = dir + "/page.html";
    const wxString stopped = dir + "/stopped.html";
    for (const auto& [path, body] : {std::pair{page, wxS("<a id='a' href='file://") + stopped + wxS("'>go</a>")},
                                     std::pair{stopped, wxString(wxS("stopped"))}}) {
        // The file is closed at the end of each pass, so both pages are completely written before
        // the view loads one.
        wxFFile file(path, "w");
        ASSERT_TRUE(file.IsOpened());
        file.Write(wxS("<html><body>") + body + wxS("</body></html>"));
    }
    view->LoadURL(wxS("file://") + page);
    // The page's own navigation (a view started ahead reports its blank page first), and
    // its link in the document, before the click.
    ASSERT_TRUE(PumpUntil([&] { return pageShown && !view->IsBusy(); }, 10000));
    wxString linkThere;
    ASSERT_TRUE(PumpUntil(
        [&] { return view->RunScript(wxS("document.getElementById('a') !== null"), &linkThere) && linkThere == "true"; },
        10000));
    // Counted once the first page has settled, so any later increase comes from the click.
    const int before = navigated;
    view->RunScript(wxS("document.getElementById('a').click();"));
    EXPECT_TRUE(PumpUntil([&] { return !asked.empty() && asked.back().Contains("stopped"); }, 10000));
    // Proving that nothing happens uses up the whole wait, hence the shorter limit.
    EXPECT_FALSE(PumpUntil([&] { return navigated > before; }, 2000));
    EXPECT_FALSE(view->GetCurrentURL().Contains("stopped"));
}

TEST_F(WebViewEngine, PagesPostMessagesAndTheEnginePaintsAPicture)
{
    // Must come before SetPage: the page posts while it is being parsed, and the probe object
    // exists in it only once registered.
    ASSERT_TRUE(view->AddScriptMessageHandler(wxS("probe")));
    wxString message;
    view->Bind(EVT_WEB_SCRIPT_MESSAGE, [&](CWebViewEvent& event) { message = event.GetString(); });
    int percent = -1;
    CWebLoadProgress progress;
    EXPECT_TRUE(progress.Watch(view, [&](int value, int maximum) {
        EXPECT_EQ(maximum, 100);
        percent = value;
    }));
    view->SetPage(wxS("<html><body style='margin:0;background:#2040c0'>"
                      "<script>window.webkit.messageHandlers.probe.postMessage('hello');</script></body></html>"),
                  wxS("about:blank"));
    EXPECT_TRUE(PumpUntil([&] { return message == wxS("hello"); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return percent == 100; }, 10000));

    wxImage picture;
    bool done = false;
    CWebSnapshot snapshot;
    ASSERT_TRUE(snapshot.Take(view, [&](const wxImage& image) {
        picture = image;
        done = true;
    }));
    // The picture is delivered from the event loop, which has not run since Take, so the request
    // must still be open here.
    EXPECT_TRUE(snapshot.IsPending());
    ASSERT_TRUE(PumpUntil([&] { return done; }, 10000));
    EXPECT_FALSE(snapshot.IsPending());
    ASSERT_TRUE(picture.IsOk());
    // The centre pixel, at three bytes a pixel in rows from the top: for 320 by 200 this is 3 *
    // (320 * 100 + 160) = 96480.
    const unsigned char* rgb =
        picture.GetData() + 3 * (picture.GetWidth() * (picture.GetHeight() / 2) + picture.GetWidth() / 2);
    // The three channels differ widely (32, 64, 192), so swapped red and blue would fail despite
    // the tolerance of 8.
    EXPECT_NEAR(rgb[0], 0x20, 8);
    EXPECT_NEAR(rgb[1], 0x40, 8);
    EXPECT_NEAR(rgb[2], 0xc0, 8);
}

// Two pages of a fresh folder, the first linking to the second.
std::pair<wxString, wxString> TwoPages(const char* folder)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir(folder));
    const wxString first = dir + "/first.html", second = dir + "/second.html";
    for (const auto& [path, title] : {std::pair{first, "first"}, std::pair{second, "second"}}) {
        wxFFile file(path, "w");
        file.Write(wxString::Format("<html><head><title>%s</title></head><body>x</body></html>", title));
    }
    return {wxS("file://") + first, wxS("file://") + second};
}

TEST_F(WebViewEngine, AViewStartedAheadIsTakenByTheNextViewWithoutItsBlankPage)
{
    const std::pair<wxString, wxString> pages = TwoPages("webahead");
    const wxString first = pages.first, second = pages.second;
    Window keeper;
    // Counts are compared with this baseline, so children the frame has of its own do not matter.
    const size_t keeperChildren = keeper.frame->GetChildren().size();
    CWebView::PrepareView(keeper.frame);
    CWebView::PrepareView(keeper.frame);
    ASSERT_EQ(keeper.frame->GetChildren().size(), keeperChildren + 1) << "one view at a time";
    // A new child is appended last, so this is the engine's window, kept to recognise it after it
    // moves.
    wxWindow* started = keeper.frame->GetChildren().back();
    EXPECT_FALSE(started->IsShown());
    PumpEvents(200);

    // The panel is made before it hears anything: every notice comes from the new page.
    auto* panel = new wxPanel(w.frame);
    std::vector<wxString> navigating, loaded;
    panel->Bind(EVT_WEB_NAVIGATING, [&](CWebViewEvent& event) { navigating.push_back(event.GetURL()); });
    panel->Bind(EVT_WEB_LOADED, [&](CWebViewEvent& event) { loaded.push_back(event.GetURL()); });
    CWebView* taken = CWebView::New(panel, wxID_ANY, first, wxDefaultPosition, wxSize(320, 200));
    ASSERT_TRUE(taken->HasEngine());
    EXPECT_EQ(keeper.frame->GetChildren().size(), keeperChildren);
    ASSERT_EQ(taken->GetChildren().size(), 1u);
    ASSERT_EQ(taken->GetChildren().front(), started);
    EXPECT_TRUE(started->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return !loaded.empty() && !taken->IsBusy(); }, 10000));
    // Comparing whole lists also rules out a notice for about:blank.
    EXPECT_EQ(navigating, std::vector<wxString>{first});
    EXPECT_EQ(loaded, std::vector<wxString>{first});
    // The engine may tell the title a moment after the load's end on a busy machine.
    EXPECT_TRUE(PumpUntil([&] { return taken->GetCurrentTitle() == wxS("first"); }, 5000))
        << taken->GetCurrentTitle();
    EXPECT_FALSE(taken->CanGoBack()) << "the blank page it started on is no page of its own";
    // GoBack asks CanGoBack first, so this does nothing; the pumping gives a wrong navigation time
    // to show itself.
    taken->GoBack();
    PumpEvents(300);
    EXPECT_EQ(taken->GetCurrentURL(), first);

    taken->LoadURL(second);
    ASSERT_TRUE(PumpUntil([&] { return loaded.size() == 2 && !taken->IsBusy(); }, 10000));
    // Two entries now lie behind, the blank page and the first one, so going back is allowed.
    // Afterwards only the blank page is left and it is refused again.
    EXPECT_TRUE(taken->CanGoBack());
    taken->GoBack();
    ASSERT_TRUE(PumpUntil([&] { return loaded.size() == 3 && !taken->IsBusy(); }, 10000));
    EXPECT_EQ(taken->GetCurrentURL(), first);
    EXPECT_TRUE(PumpUntil([&] { return !taken->CanGoBack(); }, 5000));

    // A view not taken is closed on request, or goes with its keeper; later views are new.
    CWebView::PrepareView(keeper.frame);
    EXPECT_EQ(keeper.frame->GetChildren().size(), keeperChildren + 1);
    CWebView::DropPreparedView();
    PumpEvents(50);
    EXPECT_EQ(keeper.frame->GetChildren().size(), keeperChildren);
    {
        Window shortLived;
        // The frame's deletion takes the prepared view along, and the factory's weak reference
        // turns null, so the next New builds its own.
        CWebView::PrepareView(shortLived.frame);
    }
    PumpEvents(100);
    CWebView* fresh = CWebView::New(w.frame, wxID_ANY, second);
    ASSERT_TRUE(fresh->HasEngine());
    EXPECT_TRUE(PumpUntil([&] { return fresh->GetCurrentTitle() == wxS("second"); }, 10000));
}

TEST_F(WebViewEngine, AScriptRunWhileAnotherWaitsGetsItsOwnAnswerAndTheViewMayGoAtOnce)
{
    bool loaded = false;
    w.frame->Bind(EVT_WEB_LOADED, [&](CWebViewEvent&) { loaded = true; });
    view->SetPage(wxS("<html><body>x</body></html>"), wxS("about:blank"));
    ASSERT_TRUE(PumpUntil([&] { return loaded; }, 10000));
    // A handler (as a page notice's) runs its own script while the first one waits.
    wxString outer, inner;
    bool innerRan = false, innerOk = false;
    // Queued, not run: it starts when the outer RunScript yields while waiting. Each call has its
    // own record, passed along with its script, so the inner answer cannot end the outer wait.
    view->CallAfter([&] {
        innerOk = view->RunScript(wxS("'inner'"), &inner);
        innerRan = true;
    });
    const bool outerOk = view->RunScript(wxS("'outer'"), &outer);
    EXPECT_TRUE(innerRan) << "the second script ran inside the first one's wait";
    EXPECT_TRUE(outerOk);
    EXPECT_EQ(outer, wxS("outer"));
    EXPECT_TRUE(innerOk);
    EXPECT_EQ(inner, wxS("inner"));
    // No answer is left to arrive at a view that is gone.
    view->Destroy();
    PumpEvents(500);
}

TEST_F(WebViewEngine, AViewGoesWithItsWindowAndForgottenPicturesNeverArrive)
{
    // Declared outside the snapshot's scope, so a late callback would still write to a live
    // variable and be noticed.
    bool called = false;
    {
        CWebSnapshot snapshot;
        ASSERT_TRUE(snapshot.Take(view, [&](const wxImage&) { called = true; }));
    }
    view->Destroy();
    PumpEvents(500);
    EXPECT_FALSE(called);
}

} // namespace
