// The windows of start-up under the virtual display: the start page driven through its
// controls, the user data folder dialog and the splash.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/Splash.h"
#include "app/gui/SplashPictures.h"
#include "app/gui/StartPage.h"
#include "app/gui/UserDataFolderDlg.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/TooltipControls.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WindowTexts.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Drives the start-up windows with synthetic events and checks their results, their texts and, for
// the splash, its pixels. A modal dialog blocks its caller, so the steps that operate it are
// posted with CallAfter beforehand and run inside the modal loop; a step that leaves the dialog
// open would hang the test. Folders and scripts are made on disk for each test, and message boxes
// are answered from a queue. The options, the settings file, the message box mode and the flag
// that closes start-up dialogs outlive a single test, so the tests set what they depend on.
wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Creates the missing parent folders first, so a test can name a deep path at once. The stream is
// a temporary and closes the file at the end of its statement.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Gives each start page test a fresh settings file, a small tutorials folder and a recent list.
// What the page would play or open is collected in played and opened instead of being started, and
// both grow over all the pages one test runs.
class StartPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        // The old settings file goes before a new one is prepared, so nothing stored by an earlier
        // test is read back.
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        GetAppOptions().ShowStartPage = 1;
        // With the first run over, no intro is played unless a test sets this to 1 itself.
        GetAppOptions().FirstRun = 0;
        folder = fs::path(testsupport::MakeTempDir("startpage")) / "My Canta";
        Touch(folder / "V4/Tutorials/Getting Started.cvk");
        Touch(folder / "V4/Tutorials/Songs.cvk");
        // The two text files lie beside the scripts and videos to prove that the samples tree
        // leaves them out.
        Touch(folder / "V4/Tutorials/readme.txt");
        Touch(folder / "V4/Tutorials/Videos/Firing cues.mp4");
        Touch(folder / "V4/Tutorials/Videos/notes.txt");
        inputs.userDataFolder = W(folder) + "/";
        // The blank entry in the middle checks that the list skips it and that rows still lead to
        // the right script.
        inputs.recentFiles = {"/scripts/Sunday.cvk", "", "/scripts/Easter.cvk", "/scripts/Youth night.cvk"};
    }

    // Runs the page; the step drives it once it is modal (the step must end it).
    int Run(CStartPageDlg& page, const std::function<void()>& step)
    {
        page.playVideo = [this](const wxString& path) { played.push_back(path); };
        page.openUrl = [this](const wxString& url) { opened.push_back(url); };
        // Posted before ShowModal() blocks; the modal loop then runs it, so the step finds the
        // page already modal.
        page.CallAfter(step);
        return page.ShowModal();
    }

    // The handler has finished when this returns, because the event is processed directly and not
    // queued. The button is dereferenced unchecked, so a lookup by id must have found it.
    static void Click(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    static void PressKey(wxWindow* window, int key)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(down);
    }

    // Searches depth first for an exact label and returns an invalid item when there is none,
    // which callers test with IsOk(). A default-made item as parent stands for the root of the
    // tree.
    static wxDataViewItem FindSample(wxDataViewTreeCtrl* tree, const wxDataViewItem& parent, const wxString& text)
    {
        for (int i = 0; i < tree->GetChildCount(parent); ++i) {
            const wxDataViewItem child = tree->GetNthChild(parent, static_cast<unsigned>(i));
            if (tree->GetItemText(child) == text)
                return child;
            if (tree->IsContainer(child))
                if (wxDataViewItem found = FindSample(tree, child, text); found.IsOk())
                    return found;
        }
        return wxDataViewItem();
    }

    fs::path folder;
    StartPageInputs inputs;
    std::vector<wxString> played;
    std::vector<wxString> opened;
};
} // namespace

TEST_F(StartPageTest, EachButtonEndsWithItsResult)
{
    struct Case {
        int control;       // a button id, or 0 for the close box, -1 for Escape
        int result;
    };
    const Case cases[] = {
        {CStartPageDlg::IDC_NEW, START_PAGE_NEW},
        {CStartPageDlg::IDC_OPEN, START_PAGE_OPEN},
        {wxID_CANCEL, START_PAGE_RESULT_CLOSE},
        {0, START_PAGE_RESULT_CLOSE},
        {-1, START_PAGE_RESULT_CLOSE},
    };
    for (const Case& c : cases) {
        // A page is used up by ending, so each case builds its own.
        CStartPageDlg page(nullptr, inputs);
        // The OK button exists in the dialog but must be neither visible nor enabled.
        wxWindow* ok = page.FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->IsShown());
        EXPECT_FALSE(ok->IsEnabled());
        const int result = Run(page, [&] {
            if (c.control > 0) {
                Click(page.FindWindow(c.control));
            } else if (c.control == 0) {
                // Close() sends the same close event as the title bar's box.
                page.Close();
            } else {
                // wxWidgets dialogs take Escape from the char hook event, so a plain key-down
                // would not test this path.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(&page);
                page.GetEventHandler()->ProcessEvent(escape);
            }
        });
        EXPECT_EQ(result, c.result) << c.control;
        // Only a recent script or a sample names a file; these endings must leave it empty.
        EXPECT_EQ(page.GetChosenFile(), "");
    }
}

TEST_F(StartPageTest, RecentListNumbersTheShownScriptsWithoutGaps)
{
    CStartPageDlg page(nullptr, inputs);
    wxListCtrl* list = page.GetRecentList();
    // Four entries went in and one is blank, so three rows remain, numbered by row: Easter is
    // third in the input but shown as 2.
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "1. Sunday.cvk");
    EXPECT_EQ(list->GetItemText(1), "2. Easter.cvk");
    EXPECT_EQ(list->GetItemText(2), "3. Youth night.cvk");
    EXPECT_EQ(list->GetItemTextColour(1), wxColour(0, 0, 255));
    EXPECT_TRUE(list->GetItemFont(1).GetUnderlined());
    EXPECT_TRUE(list->IsShown());
    // The button toggles: the first click hides the list and the second brings it back.
    Click(page.FindWindow(CStartPageDlg::IDC_RECENT_BUTTON));
    EXPECT_FALSE(list->IsShown());
    Click(page.FindWindow(CStartPageDlg::IDC_RECENT_BUTTON));
    EXPECT_TRUE(list->IsShown());
}

TEST_F(StartPageTest, SpaceAndEnterOpenTheFocusedRecentScript)
{
    struct Case {
        int key;
        long focused;
        const char* chosen;
    };
    // Row 1 must give Easter, which sits at index 2 of the input, so the row cannot be used
    // directly as an input index.
    const Case cases[] = {{WXK_SPACE, 1, "/scripts/Easter.cvk"}, {WXK_RETURN, 2, "/scripts/Youth night.cvk"}};
    for (const Case& c : cases) {
        CStartPageDlg page(nullptr, inputs);
        wxListCtrl* list = page.GetRecentList();
        const int result = Run(page, [&] {
            list->SetFocus();
            // The state and the mask name the same two bits, so both are switched on whatever they
            // were before.
            list->SetItemState(c.focused, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                               wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
            PressKey(ListRowsWindow(list), 'A');   // other keys do nothing
            EXPECT_TRUE(page.IsModal());
            PressKey(ListRowsWindow(list), c.key);
            // If the key did not end the page, this does so with a value that is none of the
            // expected results: the test then fails instead of hanging.
            if (page.IsModal())
                page.EndWith(-5);
        });
        EXPECT_EQ(result, START_PAGE_RECENT) << c.key;
        EXPECT_EQ(page.GetChosenFile(), c.chosen);
    }
}

TEST_F(StartPageTest, AClickOutsideTheItemsDoesNothing)
{
    CStartPageDlg page(nullptr, inputs);
    const int result = Run(page, [&] {
        wxWindow* rows = ListRowsWindow(page.GetRecentList());
        wxMouseEvent up(wxEVT_LEFT_UP);
        // Three pixels above the bottom edge of the rows area, below the three short rows.
        up.SetPosition(wxPoint(5, rows->GetClientSize().y - 3));
        up.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(up);
        // A click lands after the events already queued.
        page.CallAfter([&] {
            EXPECT_TRUE(page.IsModal());
            page.EndWith(START_PAGE_RESULT_CLOSE);
        });
    });
    EXPECT_EQ(result, START_PAGE_RESULT_CLOSE);
}

TEST_F(StartPageTest, SamplesOpenLikeRecentScriptsAndPlayTheirVideos)
{
    CStartPageDlg page(nullptr, inputs);
    wxDataViewTreeCtrl* tree = page.GetSamples();
    const wxDataViewItem videos = FindSample(tree, wxDataViewItem(), "Video tutorials");
    const wxDataViewItem scripts = FindSample(tree, wxDataViewItem(), "Hands-on tutorials");
    ASSERT_TRUE(videos.IsOk());
    ASSERT_TRUE(scripts.IsOk());
    EXPECT_EQ(tree->GetChildCount(videos), 2);    // the video, then the online link
    EXPECT_EQ(tree->GetChildCount(scripts), 2);   // the two scripts, no text file
    const wxDataViewItem video = FindSample(tree, videos, "Firing cues");
    const wxDataViewItem link = FindSample(tree, videos, "Online Videos");
    const wxDataViewItem script = FindSample(tree, scripts, "Songs");
    ASSERT_TRUE(video.IsOk() && link.IsOk() && script.IsOk());
    // The online link must come last, after the video found on disk.
    EXPECT_EQ(tree->GetNthChild(videos, 1), link);
    EXPECT_EQ(page.GetSampleKind(link), SAMPLE_LINK);

    const auto activate = [&](const wxDataViewItem& item) {
        // The activation event is handed to the tree directly, as a double click or Enter on the
        // item would cause it.
        wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, tree, item);
        tree->GetEventHandler()->ProcessEvent(event);
    };
    const int result = Run(page, [&] {
        activate(video);
        EXPECT_TRUE(page.IsModal());
        activate(link);
        // Activating a group folds or unfolds it: closed after the first time, open again after
        // the second, and the page stays modal.
        activate(videos);
        EXPECT_FALSE(tree->IsExpanded(videos));
        activate(videos);
        EXPECT_TRUE(tree->IsExpanded(videos));
        activate(script);
        if (page.IsModal())
            page.EndWith(-5);
    });
    // A sample script ends the page with the same result as a recent one, so the caller needs only
    // the chosen file.
    EXPECT_EQ(result, START_PAGE_RECENT);
    EXPECT_EQ(page.GetChosenFile(), W(folder / "V4/Tutorials/Songs.cvk"));
    // One entry shows that only the video reached the player; the link went to openUrl, and the
    // groups and the script to neither.
    EXPECT_EQ(played, (std::vector<wxString>{W(folder / "V4/Tutorials/Videos/Firing cues.mp4")}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].StartsWith("http"));
}

TEST_F(StartPageTest, ShowAtStartupIsStoredOnEveryEnding)
{
    for (int control : {int(wxID_CANCEL), int(CStartPageDlg::IDC_NEW)}) {
        // The round before stored 0, so without this reset the box would start unticked in the
        // second round.
        GetAppOptions().ShowStartPage = 1;
        CStartPageDlg page(nullptr, inputs);
        EXPECT_TRUE(page.GetShowAtStartup()->GetValue());
        Run(page, [&] {
            // SetValue() sends no event, so the page has to read the box when it ends rather than
            // rely on a click having been noticed.
            page.GetShowAtStartup()->SetValue(false);
            Click(page.FindWindow(control));
        });
        EXPECT_EQ(GetAppOptions().ShowStartPage, 0) << control;
    }
}

// The windows of the first start, the start page and the folder dialog, speak the
// program's language: built in English and in Spanish, no label stays the same.
TEST_F(StartPageTest, TheFirstStartWindowsSpeakTheProgramsLanguage)
{
    // The windows are built inside the function because labels take their language when they are
    // made; it has to build them anew for each language.
    const testsupport::LabelsInBothLanguages labels = testsupport::CompareLanguages([this] {
        CStartPageDlg page(nullptr, inputs);
        CChangeMyCantaDialog folders(nullptr, inputs.userDataFolder, inputs.userDataFolder, {});
        return testsupport::ShownLabels({&page, &folders});
    });
    ASSERT_TRUE(labels.spanishLoaded);
    // A lower bound on the labels found, as an empty comparison would otherwise pass the next
    // check too.
    EXPECT_GE(labels.english.size(), 11u);
    EXPECT_TRUE(labels.unchanged.empty()) << "still English: " << labels.Unchanged();
}

TEST_F(StartPageTest, FirstRunPlaysTheIntroOnce)
{
    Touch(folder / "V4/intro.wmv");
    GetAppOptions().FirstRun = 1;
    // The second round starts with the FirstRun value the first one left, so a single played entry
    // proves that the page cleared it.
    for (int run = 0; run < 2; ++run) {
        CStartPageDlg page(nullptr, inputs);
        // The button stays usable on both runs; only the automatic start happens once.
        EXPECT_TRUE(page.GetIntroButton()->IsEnabled());
        // The posted intro comes before this step.
        Run(page, [&] { page.CallAfter([&] { Click(page.FindWindow(wxID_CANCEL)); }); });
    }
    EXPECT_EQ(played, (std::vector<wxString>{W(folder / "V4/intro.wmv")}));
    EXPECT_EQ(GetAppOptions().FirstRun, 0);
    CProfileFile ini(GetSettingsIniPath());
    // The default is 1, so a missing entry would fail here: the 0 must really have been written to
    // the file.
    EXPECT_EQ(ini.GetInt("Scripts", "FirstRun", 1), 0);

    // Without the video the first run starts no player (which would only fail).
    fs::remove(folder / "V4/intro.wmv");
    GetAppOptions().FirstRun = 1;
    CStartPageDlg without(nullptr, inputs);
    EXPECT_FALSE(without.GetIntroButton()->IsEnabled());
    Run(without, [&] { without.CallAfter([&] { Click(without.FindWindow(wxID_CANCEL)); }); });
    // Still the one entry from the rounds above, so nothing was added.
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(GetAppOptions().FirstRun, 0);
}

// ---------------------------------------------------------------- user data folder

namespace {
// Builds a My Canta folder below the given parent. Even with complete set it holds a song library,
// a cue template and a dictionary pair but no Bible, so the dialog still lists it as incomplete.
fs::path MakeFolder(const fs::path& parent, bool complete)
{
    const fs::path root = parent / "My Canta";
    fs::create_directories(root / "V4");
    if (complete) {
        Touch(root / "V4/Song Library/Songs4.db");
        Touch(root / "V4/Plugins/Cue Templates/Default.cvt");
        Touch(root / "V4/Plugins/Dictionaries/en_US.dic");
        Touch(root / "V4/Plugins/Dictionaries/en_US.aff");
    }
    return root;
}

// Returns the cells in column order, so a whole row can be compared at once.
std::vector<wxString> RowTexts(wxListCtrl* list, long row)
{
    std::vector<wxString> texts;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        texts.push_back(list->GetItemText(row, column));
    return texts;
}
} // namespace

TEST(UserDataFolderDlg, RowsNamesSortingBrowseAndSelect)
{
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    const fs::path base = testsupport::MakeTempDir("udf");
    const fs::path current = MakeFolder(base / "current", true);
    const fs::path defaultFolder = MakeFolder(base / "default", false);
    const fs::path other = MakeFolder(base / "volume", false);
    // No folder is made for the second volume and no row may come from it: current, default and
    // the first volume give the three rows.
    const std::vector<MountedVolume> volumes = {{W(base / "volume"), false, false}, {W(base / "usb"), true, false}};

    // One path has a trailing slash and the other has none. The rows show both without it, while
    // the Path of a row ends with one.
    CChangeMyCantaDialog dialog(nullptr, W(current) + "/", W(defaultFolder), volumes);
    wxListCtrl* list = dialog.GetFolderList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetColumnCount(), 9);
    const std::vector<wxString> first = RowTexts(list, 0);
    EXPECT_EQ(first[0], W(current));
    EXPECT_EQ(first[1], "Yes");
    EXPECT_EQ(first[5], "Yes (1)");
    EXPECT_EQ(first[3], "No");                // no Bible: not complete
    EXPECT_EQ(first[8], "Unusable");
    const std::vector<wxString> second = RowTexts(list, 1);
    EXPECT_EQ(second, (std::vector<wxString>{W(defaultFolder), "No", "No", "No", "No", "No", "No", "No", "Unusable"}));
    EXPECT_EQ(RowTexts(list, 2)[0], W(other));
    // The folder in use is selected from the start, so the Select button is enabled.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_TRUE(dialog.GetSelectButton()->IsEnabled());

    // Sorting by location, then the other way round.
    dialog.SortByColumn(0);
    // The locations already stand in ascending order, current, default, volume, so the first sort
    // keeps them and the second reverses them.
    EXPECT_EQ(dialog.GetRow(0).Path, W(current) + "/");
    EXPECT_EQ(dialog.GetRow(2).Path, W(other) + "/");
    dialog.SortByColumn(0);
    EXPECT_EQ(dialog.GetRow(0).Path, W(other) + "/");

    // Browsing: another name is refused; the same folder is selected, not added; the
    // name in lower case is accepted.
    const fs::path lower = base / "lower" / "my canta";
    fs::create_directories(lower);
    // One answer is used up by each OnBrowse() call; a fourth call would read past the end.
    std::vector<wxString> answers = {W(base / "lower"), W(current), W(lower)};
    size_t next = 0;
    dialog.browseFolder = [&] { return answers[next++]; };
    dialog.OnBrowse();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "It is impossible to use a folder with a different name as My Canta.");
    EXPECT_EQ(list->GetItemCount(), 3);
    dialog.OnBrowse();
    EXPECT_EQ(list->GetItemCount(), 3);
    // The row is found by its selection because the reversed sort has moved the current folder
    // away from row 0.
    EXPECT_EQ(dialog.GetRow(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)).Path, W(current) + "/");
    dialog.OnBrowse();
    ASSERT_EQ(list->GetItemCount(), 4);
    // The new folder goes to the end, row 3, and is selected there even though the list was sorted
    // before.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);

    // An incomplete folder is taken only when the user says Yes.
    MessageBoxTestMode::Clear();
    // The answers are taken in the order queued: No for the first OnSelect(), Yes for the second.
    MessageBoxTestMode::QueueAnswer(IDNO);
    MessageBoxTestMode::QueueAnswer(IDYES);
    // Stays -1 if the posted step never runs, which tells that apart from a dialog that closed too
    // early.
    int stayed = -1;
    dialog.CallAfter([&] {
        dialog.OnSelect();
        // Noted inside the step, since the dialog is no longer modal once ShowModal() has
        // returned.
        stayed = dialog.IsModal() ? 1 : 0;
        dialog.OnSelect();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(stayed, 1);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(dialog.GetChosen().Path, W(lower) + "/");
}

// ---------------------------------------------------------------- splash

TEST(Splash, VersionUserTextAndWindowKind)
{
    // The blank before the 0 is dropped and the last part is padded to three digits, so 7 becomes
    // 007 while 12 stays as it is.
    const wxString parts[4] = {"4", " 0", "12", "7"};
    auto* splash = new CSplashDlg(parts, "Grace Church", "Worship team");
    EXPECT_EQ(splash->GetVersionText(), "4.0.12.007");
    EXPECT_EQ(splash->GetUserText(), "Grace Church\nWorship team\n");
    EXPECT_TRUE(splash->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_TRUE(splash->HasFlag(wxBORDER_NONE));
    EXPECT_FALSE(splash->HasFlag(wxCAPTION));
    EXPECT_FALSE(splash->HasFlag(wxSTAY_ON_TOP));
    splash->Destroy();
    // An empty or non-numeric part counts as 0, and 123 already has its three digits.
    const wxString empty[4] = {"", "x", "1", "123"};
    EXPECT_EQ(FormatSplashVersion(empty), "0.0.1.123");
    // Each of the two texts is followed by its own line break, even when it is empty.
    EXPECT_EQ(FormatSplashUserText("", ""), "\n\n");
}

// The picture is drawn apart from the window; on screen it must be the one of the
// window's own size, to the pixel, left of the texts.
TEST(Splash, ShowsThePictureOfItsSize)
{
    const wxString parts[4] = {"4", "0", "1", "2"};
    auto* splash = new CSplashDlg(parts, "Grace Church", "Worship team");
    splash->Show();
    splash->Update();
    // Showing a window is finished by the display later, so events are handled until it is on
    // screen, for at most 500 turns.
    for (int i = 0; i < 500 && !splash->IsShownOnScreen(); ++i)
        wxEventLoopBase::GetActive() ? wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL) : wxYield();
    wxYield();
    const wxSize client = splash->GetClientSize();
    // The size constants are in device-independent pixels and must be scaled before they are
    // compared with the client size.
    ASSERT_EQ(client, splash->FromDIP(wxSize(CSplashDlg::kWidth, CSplashDlg::kHeight)));
    // Drawn at the real client size, so the comparison also holds on a scaled display.
    const wxImage expected = DrawSplashPicture(client);
    // The texts begin at 217/353 of the width.
    const int textsLeft = client.x * 217 / 353;
    // Counts the pixels that differ in at least one colour channel; 0 means that the picture
    // matches exactly.
    const auto differing = [&](const wxImage& shown) {
        int count = 0;
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < textsLeft; ++x)
                count += shown.GetRed(x, y) != expected.GetRed(x, y) || shown.GetGreen(x, y) != expected.GetGreen(x, y)
                      || shown.GetBlue(x, y) != expected.GetBlue(x, y);
        return count;
    };
    // Window tests running beside this one share the display and may cover the splash
    // for a moment: it is raised and looked at again.
    int count = differing(testsupport::GrabWindow(splash));
    for (int attempt = 0; attempt < 10 && count != 0; ++attempt) {
        splash->Raise();
        splash->Update();
        wxMilliSleep(20);
        wxYield();
        count = differing(testsupport::GrabWindow(splash));
    }
    splash->Destroy();
    wxYield();
    EXPECT_EQ(count, 0);
}

// The title's size is fitted with few fonts loaded; it must be the size the toolkit's
// own search finds: the largest whole size whose height fits.
TEST(Splash, FitsTheLargestWholePointSizeThatIsShortEnough)
{
    struct Case {
        const char* what;
        int start;
        int pixelHeight;
        std::function<int(int)> heightAt;
    };
    // Makes a height function that grows evenly with the point size. With 1.55 and 1, 26 points
    // give 40 + 1 = 41 and 27 points give 42 + 1 = 43, so 26 is the answer for a target of 41.
    const auto scaled = [](double perPoint, int extra) {
        return [=](int points) { return static_cast<int>(std::lround(points * perPoint)) + extra; };
    };
    // Besides even growth these cover awkward heights. In steps, 20 to 23 points all measure 40,
    // and the answer must be 23, the last of them. Two cases give a misleading height at the start
    // size, 3 or 0, from which no usable estimate follows. Where even 1 point measures 6 against a
    // target of 4, the result is 0.
    const Case cases[] = {
        {"title of the splash", 10, 41, scaled(1.55, 1)},
        {"below the start size", 24, 13, scaled(1.34, 2)},
        {"exactly the start's height", 10, 16, scaled(1.5, 1)},
        {"start far from the answer", 1, 300, scaled(1.2, 0)},
        {"heights in steps", 9, 40, [](int points) { return (points / 4) * 6 + 10; }},
        {"guess from a wrong start", 10, 30, [](int points) { return points == 10 ? 3 : points * 2; }},
        {"nothing short enough", 10, 4, scaled(1.3, 5)},
        {"start height of zero", 10, 20, [](int points) { return points == 10 ? 0 : points; }},
    };
    for (const Case& c : cases) {
        // The reference answer comes from trying every size up to 1000: the last one that fits
        // wins, and 0 remains if none does.
        int expected = 0;
        for (int points = 1; points <= 1000; ++points)
            if (c.heightAt(points) <= c.pixelHeight)
                expected = points;
        int asked = 0;
        const int fitted = FitWholePointSize(c.start, c.pixelHeight, [&](int points) {
            ++asked;
            return c.heightAt(points);
        });
        EXPECT_EQ(fitted, expected) << c.what;
        // Measuring a real size means loading a font, so the number of questions is limited as
        // well as the answer checked.
        EXPECT_LE(asked, 12) << c.what;
    }
    // The splash's own case asks four heights where the toolkit's halving asks seven.
    int asked = 0;
    // The comma operator counts the call before the height is returned.
    FitWholePointSize(10, 41, [&](int points) { return ++asked, static_cast<int>(std::lround(points * 1.55)) + 1; });
    EXPECT_LE(asked, 4);
    // Heights that never outgrow the target stop at a bound instead of running on.
    EXPECT_GT(FitWholePointSize(10, 50, [](int) { return 12; }), 1000);
}

// On the display the fitted font is the one wxFont::SetPixelSize makes.
TEST(Splash, FittedTitleFontIsTheToolkitsPixelSizeFont)
{
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (int pixelHeight : {9, 14, 20, 27, 33, 41, 52, 66, 83, 110}) {
        // SetPixelSize() changes the font it is called on, so it works on a copy and base stays as
        // the common starting point.
        wxFont expected = base;
        expected.SetPixelSize(wxSize(0, pixelHeight));
        const wxFont fitted = FitFontToPixelHeight(base, pixelHeight);
        // The native descriptions are compared, which covers the face and weight as well as the
        // size.
        EXPECT_EQ(fitted.GetNativeFontInfoDesc(), expected.GetNativeFontInfoDesc()) << pixelHeight;
        // Asked again, the kept size answers.
        EXPECT_EQ(FitFontToPixelHeight(base, pixelHeight).GetNativeFontInfoDesc(), expected.GetNativeFontInfoDesc());
    }
    // The regular font was already fitted to 41 in the loop above, so a size kept for it must not
    // be handed to the bold one.
    wxFont bold = base.Bold();
    bold.SetPixelSize(wxSize(0, 41));
    EXPECT_EQ(FitFontToPixelHeight(base.Bold(), 41).GetNativeFontInfoDesc(), bold.GetNativeFontInfoDesc());
}

// ---------------------------------------------------------------- start-up services

namespace {
// Finds the folder dialog that the service opened itself, for which the test holds no pointer.
// Only a modal one counts; otherwise the result is null and the posted step does nothing.
CChangeMyCantaDialog* OpenFolderDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CChangeMyCantaDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}
} // namespace

TEST(StartupServices, FolderCheckAsksOnlyForAnIncompleteFolder)
{
    GetAppProfile().UseIniProfile();
    MessageBoxTestMode::Enable(true);
    // Must come before the CallService() calls below, which expect the services to be in place.
    InstallStartupWindowParts();
    const fs::path base = testsupport::MakeTempDir("check");
    const fs::path incomplete = MakeFolder(base / "incomplete", false);
    const fs::path other = MakeFolder(base / "other", false);
    CAppOptions& options = GetAppOptions();
    options.MyCantaFolder = W(incomplete) + "/";

    // The dialog comes; Cancel keeps the folder.
    bool shown = false;
    // Posted first, because the service does not return until its dialog has been closed.
    wxTheApp->CallAfter([&] {
        if (CChangeMyCantaDialog* dialog = OpenFolderDialog()) {
            shown = true;
            dialog->EndModal(wxID_CANCEL);
        }
    });
    EXPECT_EQ(CallService(GetAppServices().CheckUserDataFolder), ServiceStatus::Done);
    // Needed beside the next check: the folder would also be unchanged if no dialog had appeared
    // at all.
    EXPECT_TRUE(shown);
    EXPECT_EQ(options.MyCantaFolder, W(incomplete) + "/");

    // Another folder taken in the dialog becomes the options' folder.
    MessageBoxTestMode::QueueAnswer(IDYES);   // it is incomplete too
    wxTheApp->CallAfter([&] {
        if (CChangeMyCantaDialog* dialog = OpenFolderDialog()) {
            dialog->browseFolder = [&] { return W(other); };
            // Browsing adds the folder and selects its row, which is the one OnSelect() then
            // takes.
            dialog->OnBrowse();
            dialog->OnSelect();
        }
    });
    EXPECT_EQ(CallService(GetAppServices().CheckUserDataFolder), ServiceStatus::Done);
    // The option ends with a slash although the browse answer had none.
    EXPECT_EQ(options.MyCantaFolder, W(other) + "/");

    // Once the program is asked to end, neither start-up dialog waits for anybody.
    CloseStartupDialogs();
    // The folder now set is incomplete too and would normally bring up the dialog. No step is
    // posted to close it, so the call must return by itself.
    EXPECT_EQ(CallService(GetAppServices().CheckUserDataFolder), ServiceStatus::Done);
    int result = 0;
    wxString chosen;
    EXPECT_EQ(CallService(GetAppServices().RunStartPage, static_cast<wxWindow*>(nullptr), result, chosen),
              ServiceStatus::Done);
    EXPECT_EQ(result, START_PAGE_RESULT_CLOSE);
    // The flag holds for the whole process; left set, it would keep the start-up dialogs from
    // opening in later tests.
    SetStartupDialogsClosed(false);
}
