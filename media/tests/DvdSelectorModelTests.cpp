// The DVD selector's logic against a fake preview control and fake drives: start and
// restore, the control's events, enabling by domain and prohibited operations, scanning,
// marks, drive changes, the "Menus" popup, texts, and the result it writes.
#include "media/DvdDrives.h"
#include "media/DvdLanguages.h"
#include "media/DvdSelectorModel.h"
#include "media/MediaData.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "testsupport/FakeDvdDrives.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Stands in for the preview control and writes each command to `calls` as text, in order, so that
// tests can compare whole sequences. Plain queries for state or counts are not logged. A refused
// command is logged before it fails, which lets a test see the attempt as well as the fallback
// after it.
class FakeControl : public IDvdPreviewControl {
public:
    std::vector<std::string> calls;
    long titles = 2, chapters = 3, state = 2;
    // The total time is packed like a time code, with the seconds in the third byte, so the title
    // lasts 6000 ms.
    uint32_t timecode = 0, totalTime = 6u << 16;
    // These are the streams that can really be chosen; the attributes may report more than that.
    std::set<uint32_t> workingSubpictures{0, 1}, workingAudio{0, 1};
    uint32_t subpicture = 0, audio = 0;
    DVD_TitleAttributes attributes;
    DVD_MenuAttributes menu;
    bool failAttributes = false, failPlayInTime = false, failPlayTitle = false, failRootMenu = false;
    wxString bookmarkFolder;
    int bookmarks = 0;

    void Log(const std::string& call) { calls.push_back(call); }
    // The whole text has to match, arguments included.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    void RenderDVD(const wxString& path) override { Log("RenderDVD " + path.utf8_string()); }
    void SetMute(bool mute) override { Log(mute ? "SetMute 1" : "SetMute 0"); }
    long GetTitlesCount() override { return titles; }
    long GetChaptersCount(long) override { return chapters; }
    uint32_t GetTimecode() override { return timecode; }
    long GetState() override { return state; }
    HRESULT PlayTitle(long t) override
    {
        Log("PlayTitle " + std::to_string(t));
        return failPlayTitle ? E_FAIL : S_OK;
    }
    HRESULT PlayChapterInTitle(long t, long c) override
    {
        Log("PlayChapterInTitle " + std::to_string(t) + " " + std::to_string(c));
        // Setting `chapters` lower is how a test makes the control refuse a chapter.
        return c <= chapters ? S_OK : E_FAIL;
    }
    wxString GetCurrentBookmark() override
    {
        // A new file each time, as the component makes them.
        const wxString path = bookmarkFolder + wxString::Format("/bmg%d", ++bookmarks);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Its two bytes appear as "0102" in the model's hex text.
        std::ofstream(path.utf8_string(), std::ios::binary) << "\x01\x02";
        Log("GetCurrentBookmark");
        return path;
    }
    void GoToBookmark(const wxString& path) override
    {
        // The bytes are copied during the call because the model removes its bookmark files, so a
        // test could not read them afterwards.
        std::ifstream in(path.utf8_string(), std::ios::binary);
        restoredBytes.assign(std::istreambuf_iterator<char>(in), {});
        Log("GoToBookmark");
    }
    uint32_t GetCurrentAudioStreamId() override { return audio; }
    HRESULT SelectAudioStream(uint32_t n) override
    {
        Log("SelectAudioStream " + std::to_string(n));
        // A refused stream leaves the current one as it was.
        if (!workingAudio.count(n))
            return E_INVALIDARG;
        audio = n;
        return S_OK;
    }
    HRESULT GetTotalTitleTime(uint32_t& packed) override
    {
        packed = totalTime;
        return S_OK;
    }
    HRESULT PlayInTime(uint32_t packed) override
    {
        // The packed time is logged in milliseconds, so expectations can be read directly: 1
        // minute 1 second appears as 61000.
        Log("PlayInTime " + std::to_string(DvdTimeCodeToMs(packed)));
        return failPlayInTime ? E_FAIL : S_OK;
    }
    void ShowMenu(uint32_t id) override
    {
        Log("ShowMenu " + std::to_string(id));
        // Only menu 3, the root menu, can be made to fail, and it does so by an exception where
        // other commands return a result code.
        if (id == 3 && failRootMenu)
            throw CDvdControlError(E_FAIL);
    }
    void ResumeMenu() override { Log("ResumeMenu"); }
    uint32_t GetStartChapterTime(uint32_t c) override
    {
        // Chapters count from 1 and start 2 s apart, at 0, 2000 and 4000 ms. Asking for the start
        // of a chapter after the last one throws.
        if (c < 1 || c > uint32_t(chapters))
            throw CDvdControlError(E_FAIL);
        return (c - 1) * 2000;
    }
    uint32_t GetCurrentSubpictureStreamId() override { return subpicture; }
    HRESULT SelectSubpictureStream(uint32_t n) override
    {
        // The cast makes the "no subtitles" value 0xFFFFFFFF appear as -1 in the log.
        Log("SelectSubpictureStream " + std::to_string(int32_t(n)));
        // Numbers from 32 up name no stream: they turn subtitles off and succeed, whatever the set
        // of working streams holds.
        if (n >= 32) {
            subpicture = 0xFFFFFFFF;
            return S_OK;
        }
        if (!workingSubpictures.count(n))
            return E_FAIL;
        subpicture = n;
        return S_OK;
    }
    void GetTitleAttributes(long, DVD_MenuAttributes& m, DVD_TitleAttributes& t) override
    {
        if (failAttributes)
            throw CDvdControlError(E_UNEXPECTED);
        m = menu;
        t = attributes;
    }
    void CloseDVDVolume() override { Log("CloseDVDVolume"); }
    std::string restoredBytes;

protected:
    void DoPlay() override { Log("Play"); }
    void DoPause(bool flag) override { Log(flag ? "Pause 1" : "Pause 0"); }
    HRESULT RewindForward(long s) override
    {
        Log("RewindForward " + std::to_string(s));
        return S_OK;
    }
    HRESULT RewindBackward(long s) override
    {
        Log("RewindBackward " + std::to_string(s));
        return S_OK;
    }
};

class FakeOwner : public IDvdSelectorOwner {
public:
    CMediaDataFG data;
    // Starts as true, so a test that finds it false knows the model has switched OK off.
    bool ok = true;
    std::vector<int> kinds;
    CMediaData* GetLayerMedia() override { return &data; }
    void EnableOk(bool enable) override { ok = enable; }
    void SwitchMediaKind(int id) override { kinds.push_back(id); }
};

class DvdSelector : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        // The record of boxes is reached through static calls and is not part of the fixture, so
        // it is emptied before each test.
        MessageBoxTestMode::Clear();
        control.bookmarkFolder = wxString::FromUTF8(testsupport::MakeTempDir("bm"));
        // Two English and Spanish sound streams and one English subtitle stream are the starting
        // point; tests change these attributes before they build a popup.
        control.attributes.ulNumberOfAudioStreams = 2;
        control.attributes.AudioAttributes[0].Language = 0x409;
        control.attributes.AudioAttributes[1].Language = 0x40A;
        control.attributes.ulNumberOfSubpictureStreams = 1;
        control.attributes.SubpictureAttributes[0].Type = DVD_SPType_Language;
        control.attributes.SubpictureAttributes[0].Language = 0x409;
        control.menu.fAudioPresent = control.menu.fSubpicPresent = 1;
    }
    // A selector started on drives, playing title `title` of a 6-second disc.
    void StartInTitle(long title = 1)
    {
        // The test must fill `drives` before this call, because the start looks for a disc to
        // open. The events then follow in the order domain, title, chapter: the title's marks and
        // lists have to be in place before the chapter is.
        model.OnInitDialog(true);
        long t = 0;
        int32_t ms = 0;
        model.DeferredStart(t, ms);
        model.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitle);
        model.OnDvdEvent(EC_DVD_TITLE_CHANGE, title);
        model.OnDvdEvent(EC_DVD_CHAPTER_START, 1);
    }
    std::vector<wxString> BoxTexts()
    {
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }

    // The model is given the owner and the control, so it is declared last: it is built after them
    // and destroyed before them.
    FakeDvdDrives drives;
    FakeControl control;
    FakeOwner owner;
    CDvdSelectorModel model{owner, &control};
};

TEST_F(DvdSelector, WithoutTheComponentItSaysSoAndKeepsOkDisabled)
{
    CDvdSelectorModel bare(owner, nullptr);
    bare.OnInitDialog(false);
    EXPECT_EQ(BoxTexts(), std::vector<wxString>{"ERROR:libdiscview.so absent or not registered."});
    EXPECT_FALSE(owner.ok);
    EXPECT_TRUE(bare.placeholderShown);
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    long t = 0;
    int32_t ms = 0;
    // A drive with a disc is present by now, so the refusal comes from the missing control and not
    // from an empty list.
    EXPECT_FALSE(bare.DeferredStart(t, ms));
    bare.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitle); // nothing to react with
    EXPECT_FALSE(bare.BuildMenusPopup().has_value());
}

TEST_F(DvdSelector, WithoutADiscItAsksForOne)
{
    model.OnInitDialog(true);
    long t = 0;
    int32_t ms = 0;
    EXPECT_FALSE(model.DeferredStart(t, ms));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Please insert a DVD disk into drive");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Insert disk");
    EXPECT_TRUE(control.calls.empty());
    // With no drive chosen, the name falls back to the general "DVD" path.
    EXPECT_EQ(model.GetSelectionName(), "DVD");
}

TEST_F(DvdSelector, TheStoredSourceChoosesTheDrive)
{
    drives.drives = {{"/dev/sr0", "OTHER"}, {"/dev/sr1", "MOVIE"}, {"/dev/sr2", "MOVIE"}};
    struct Case {
        wxString path;
        int sourceType;
        int drive;
        // Tells whether DeferredStart hands back a title and time for the caller to go to. For
        // "DVD" it does not, although the data holds title 2 and 1500 ms.
        bool stored;
    };
    const Case cases[] = {
        {"", kSourceNone, 0, false},                   // "(none)" opens the first drive
        {"DVD", kSourceDvd, 0, false},
        {"/dev/sr2/VIDEO_TS/MOVIE", kSourceDvd, 2, true}, // same drive and label
        {"/dev/sr5/VIDEO_TS/MOVIE", kSourceDvd, 1, true}, // the disc moved: first with the label
        {"E:\\VIDEO_TS\\MOVIE", kSourceDvd, 1, true},     // a Windows program's path
        {"/dev/sr0/VIDEO_TS/ABSENT", kSourceDvd, -1, false},
    };
    for (const Case& c : cases) {
        // Each case has its own owner, control and model, so no calls or selection carry over from
        // the case before.
        FakeOwner o;
        o.data.SourceType = c.sourceType;
        o.data.Path = c.path;
        o.data.DVDTitle = 2;
        o.data.PlayFrom = 1500;
        o.data.AudioStream = 1;
        o.data.Subtitles = -1;
        FakeControl ctl;
        CDvdSelectorModel m(o, &ctl);
        m.OnInitDialog(true);
        long title = 0;
        int32_t ms = 0;
        const bool post = m.DeferredStart(title, ms);
        EXPECT_EQ(m.selectedDrive, c.drive) << c.path;
        EXPECT_EQ(post, c.stored) << c.path;
        // With no matching disc the selection is -1 and the control is not called at all; another
        // disc is not opened in its place.
        if (c.drive >= 0)
            EXPECT_TRUE(ctl.Called("RenderDVD " + drives.drives[size_t(c.drive)].first.utf8_string())) << c.path;
        else
            EXPECT_TRUE(ctl.calls.empty()) << c.path;
        if (c.stored) {
            EXPECT_TRUE(ctl.Called("SelectAudioStream 1"));
            EXPECT_TRUE(ctl.Called("SelectSubpictureStream -1"));
            EXPECT_EQ(title, 2);
            EXPECT_EQ(ms, 1500);
        }
        EXPECT_EQ(m.driveCombo.size(), 3u);
        // The list shows all drives whether or not one was chosen, each as its label followed by
        // the device.
        EXPECT_EQ(m.driveCombo[1].text, "MOVIE (/dev/sr1)");
    }
}

// The stored title and time (message 1323): from first play, or where titles cannot be
// chosen, a menu first; the title only when another one plays; the cue's streams once in
// the title (the disc refuses them while it opens); paused at the stored second.
TEST_F(DvdSelector, GoingToTheStoredTitleAndTime)
{
    // The requested time is 61500 ms, but the packed time holds whole seconds here, so the control
    // is asked for 61000.
    const std::vector<std::string> tail{"SelectAudioStream 1", "SelectSubpictureStream -1", "PlayInTime 61000",
                                        "Pause 0"};
    struct Case {
        long domain;
        ULONG prohibited;
        bool rootFails;
        long current;
        std::vector<std::string> first;
    };
    // A root menu that fails is tried first and then replaced by menu 2, while a prohibited one is
    // not tried at all. When titles cannot be chosen but title 2 already plays, a menu is shown
    // and PlayTitle is left out.
    const Case cases[] = {
        {kDomainFirstPlay, 0, false, 0, {"ShowMenu 3", "PlayTitle 2"}},
        {kDomainFirstPlay, 0, true, 0, {"ShowMenu 3", "ShowMenu 2", "PlayTitle 2"}},
        {kDomainFirstPlay, UOP_FLAG_ShowMenu_Root, false, 0, {"ShowMenu 2", "PlayTitle 2"}},
        {kDomainTitle, UOP_FLAG_Play_Title, false, 2, {"ShowMenu 3"}},
        {kDomainTitle, 0, false, 2, {}},
        {kDomainTitle, 0, false, 1, {"PlayTitle 2"}},
    };
    owner.data.AudioStream = 1;
    owner.data.Subtitles = -1;
    for (const Case& c : cases) {
        FakeControl ctl;
        ctl.failRootMenu = c.rootFails;
        CDvdSelectorModel m(owner, &ctl);
        // The state is set directly instead of through events, so that the log holds nothing but
        // the calls of GoToTitleAndTime.
        m.domain = c.domain;
        m.prohibited = c.prohibited;
        m.title = c.current;
        m.GoToTitleAndTime(2, 61500);
        std::vector<std::string> expected = c.first;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(ctl.calls, expected) << c.domain << " " << c.prohibited << " " << c.current;
    }
}

TEST_F(DvdSelector, AnInBookmarkComesBackPausedWithTheAlternativeMethodOn)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    owner.data.SourceType = kSourceDvd;
    owner.data.Path = "/dev/sr0/VIDEO_TS/MOVIE";
    owner.data.InBookmark = "00ab10";
    model.OnInitDialog(true);
    long t = 0;
    int32_t ms = 0;
    // The bookmark already holds the place to return to, so the caller must not also go to a title
    // and time.
    EXPECT_FALSE(model.DeferredStart(t, ms)); // no go-to-time message
    // The hex text went through a temporary file on its way to the control; the leading zero byte
    // shows that it was not cut short as a C string.
    EXPECT_EQ(control.restoredBytes, std::string("\x00\xab\x10", 3));
    const auto go = std::find(control.calls.begin(), control.calls.end(), "GoToBookmark");
    ASSERT_NE(go, control.calls.end());
    EXPECT_EQ(*(go + 1), "Pause 0");
    EXPECT_TRUE(model.alternativeMethod);
    EXPECT_TRUE(model.alternativeChecked);
    // The marks were taken again at the restored place, as bookmarks.
    EXPECT_EQ(model.inBookmark, "0102");
    EXPECT_EQ(model.thumbBookmark, "0102");
    // Every bookmark file was read once and removed.
    EXPECT_TRUE(fs::is_empty(control.bookmarkFolder.utf8_string()));
}

TEST_F(DvdSelector, DomainsEnableTheControlsAndTheOpenDialogsOk)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    StartInTitle();
    struct Case {
        long domain;
        bool ok, menus, marks, transport, titles;
    };
    const Case cases[] = {
        {kDomainTitleSetMenu, false, true, false, false, true},
        {kDomainVideoManagerMenu, false, true, false, false, true},
        {kDomainTitle, true, true, true, true, true},
        {kDomainStop, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        model.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, c.domain);
        // OK is enabled in the title domain alone: a menu or a stopped disc gives no place that
        // could be stored. Marks and transport stay available when stopped, but not in menus.
        EXPECT_EQ(owner.ok, c.ok) << c.domain;
        EXPECT_EQ(model.enabled[IDC_DVD_MENUS], c.menus) << c.domain;
        EXPECT_EQ(model.enabled[IDC_DVD_SET_THUMB], c.marks) << c.domain;
        EXPECT_EQ(model.enabled[IDC_DVD_PLAY], c.transport) << c.domain;
        EXPECT_EQ(model.enabled[IDC_DVD_TITLES], c.titles) << c.domain;
        EXPECT_FALSE(model.placeholderShown);
    }
    // Prohibited operations: no time positioning, so no typed In and Thumb and the
    // alternative method forced on.
    model.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitle);
    // The event carries the full set of prohibited operations, not a change to it, so the 0 sent
    // below lifts them all.
    model.OnDvdEvent(EC_DVD_VALID_UOPS_CHANGE, LONG(UOP_FLAG_Play_Chapter_Or_AtTime));
    // This one flag covers both jumping to a time and choosing a chapter, so the typed marks, the
    // slider and the chapter buttons go off together.
    EXPECT_FALSE(model.enabled[IDC_DVD_IN]);
    EXPECT_FALSE(model.enabled[IDC_DVD_SLIDER]);
    EXPECT_TRUE(model.alternativeChecked);
    EXPECT_FALSE(model.enabled[IDC_DVD_NEXT_CHAPTER]);
    model.OnDvdEvent(EC_DVD_VALID_UOPS_CHANGE, 0);
    EXPECT_TRUE(model.enabled[IDC_DVD_IN]);
    EXPECT_TRUE(model.enabled[IDC_DVD_NEXT_CHAPTER]);
    EXPECT_FALSE(model.enabled[IDC_DVD_PREV_CHAPTER]); // on the first chapter
}

TEST_F(DvdSelector, TitleChangesRestoreTheStoredMarksOnceThenReset)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    owner.data.SourceType = kSourceDvd;
    owner.data.Path = "DVD";
    owner.data.DVDTitle = 2;
    owner.data.PlayFrom = 1000;
    owner.data.PlayTo = 3000;
    owner.data.PiconMark = 2000;
    model.OnInitDialog(true);
    long t = 0;
    int32_t ms = 0;
    model.DeferredStart(t, ms);
    model.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitle);
    model.OnDvdEvent(EC_DVD_TITLE_CHANGE, 1); // another title: still waiting
    // The stored marks belong to title 2. They stay pending while the disc passes through other
    // titles, for example on its way from first play.
    EXPECT_TRUE(model.restorePending);
    EXPECT_EQ(model.markIn, 1000);
    model.OnDvdEvent(EC_DVD_TITLE_CHANGE, 2);
    // The restore is used up here; without that, the next title change could not reset the marks.
    EXPECT_FALSE(model.restorePending);
    EXPECT_EQ(model.markIn, 1000);
    EXPECT_EQ(model.markOut, 3000);
    EXPECT_EQ(model.markThumb, 2000);
    EXPECT_EQ(model.titleLength, 6000u);
    model.OnDvdEvent(EC_DVD_TITLE_CHANGE, 1);
    EXPECT_EQ(model.markIn, 0);
    // The reset puts In at the start, Out at the title's length of 6000 ms and Thumb at one
    // second.
    EXPECT_EQ(model.markOut, 6000);
    EXPECT_EQ(model.markThumb, 1000);
    model.OnAlternativeMethod(true);
    model.OnDvdEvent(EC_DVD_TITLE_CHANGE, 2);
    // With the alternative method on, the reset puts Thumb at 0 instead of at one second.
    EXPECT_EQ(model.markThumb, 0);
    // Both lists follow the counts of the control, three chapters and two titles.
    EXPECT_EQ(model.chapterList.size(), 3u);
    EXPECT_EQ(model.titleList, (std::vector<wxString>{"Title 1", "Title 2"}));

    // A layer that held a file has no disc marks to bring back: the first title resets
    // them (the file's Out of 1 ms was kept as the DVD's end before).
    FakeOwner fileOwner;
    fileOwner.data.SourceType = kSourceFile;
    fileOwner.data.Path = "/videos/gone.mpg";
    fileOwner.data.PlayTo = 1;
    FakeControl ctl;
    CDvdSelectorModel fresh(fileOwner, &ctl);
    fresh.OnInitDialog(true);
    fresh.DeferredStart(t, ms);
    fresh.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitle);
    fresh.OnDvdEvent(EC_DVD_TITLE_CHANGE, 2);
    EXPECT_FALSE(fresh.restorePending);
    EXPECT_EQ(fresh.markOut, 6000);
    EXPECT_EQ(fresh.markThumb, 1000);
}

TEST_F(DvdSelector, ScanStepsAndTransport)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    StartInTitle();
    // Speeds move in steps of 2 from normal speed 1, so this asks for 3. Another step would give
    // 5, which is past the limit, and the button goes off.
    model.OnScan(+2);
    EXPECT_TRUE(control.Called("RewindForward 3"));
    EXPECT_FALSE(model.enabled[IDC_DVD_SCAN_FORWARD]);
    model.OnScan(+2); // beyond 3: nothing
    EXPECT_EQ(std::count(control.calls.begin(), control.calls.end(), "RewindForward 3"), 1);
    model.OnPlay();
    EXPECT_TRUE(model.enabled[IDC_DVD_SCAN_FORWARD]);
    // Play has put the speed back to 1, so the step leads to 1 - 2 = -1, which is sent as backward
    // at speed 1. That is the lower limit.
    model.OnScan(-2);
    EXPECT_TRUE(control.Called("RewindBackward 1"));
    EXPECT_FALSE(model.enabled[IDC_DVD_SCAN_BACK]);
    EXPECT_TRUE(control.IsScanningBackward());
    // Stop goes back to the start of the title and holds there; without a time
    // position, by playing the title again.
    control.calls.clear();
    model.OnStop();
    EXPECT_EQ(control.calls, (std::vector<std::string>{"PlayInTime 0", "Pause 1"}));
    control.failPlayInTime = true;
    control.calls.clear();
    model.OnStop();
    // The time jump is still tried first and shows in the log although it fails; only then is the
    // title played again.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"PlayInTime 0", "PlayTitle 1", "Pause 1"}));
    // A paused preview stays paused on another chapter; a refused one keeps the list.
    control.state = 1;
    control.calls.clear();
    // The list index counts from 0 and chapters from 1, so index 2 plays chapter 3.
    model.OnChapterListSelect(2);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"PlayChapterInTitle 1 3", "Pause 1"}));
    // With two chapters left, the fake refuses chapter 3. It sends no chapter event of its own, so
    // the model's current chapter is still 1, which is index 0.
    control.chapters = 2;
    model.OnChapterListSelect(2);
    EXPECT_EQ(model.chapterSelection, 0); // back on the current chapter
}

TEST_F(DvdSelector, MarksPositionsAndTheSlider)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    StartInTitle();
    control.timecode = MsToDvdTimeCode(4000);
    model.OnSetIn();
    EXPECT_EQ(model.markIn, 4000);
    // Without the alternative method a mark is a time only, and no bookmark is taken.
    EXPECT_TRUE(model.inBookmark.empty());
    control.timecode = MsToDvdTimeCode(2000);
    // Out at 2000 lies before In at 4000. The new mark wins and the old one gives way, so that In
    // stays below Out.
    model.OnSetOut(); // before In: In goes back to 0
    EXPECT_EQ(model.markIn, 0);
    EXPECT_EQ(model.markOut, 2000);
    struct Typed {
        int field;
        int32_t value;
        bool accepted;
        int32_t in, out, thumb;
    };
    // The rows build on each other, since each starts from the marks the one before left. A
    // refused value changes nothing, but one past the end of the title is accepted and cut to
    // 6000. Thumb starts at 1000 from the reset at the title change.
    const Typed typed[] = {
        {IDC_DVD_IN, 3000, false, 0, 2000, 1000},   // not below Out
        {IDC_DVD_IN, 500, true, 500, 2000, 1000},
        {IDC_DVD_OUT, 400, false, 500, 2000, 1000}, // not above In
        {IDC_DVD_OUT, 90000, true, 500, 6000, 1000}, // limited to the title
        {IDC_DVD_THUMB, 99999, true, 500, 6000, 6000},
    };
    for (const Typed& t : typed) {
        EXPECT_EQ(model.OnTypedMark(t.field, t.value), t.accepted) << t.field << " " << t.value;
        EXPECT_EQ(model.markIn, t.in);
        EXPECT_EQ(model.markOut, t.out);
        EXPECT_EQ(model.markThumb, t.thumb);
    }
    // Position display and slider: title range, then chapter range (chapter 2 of 2..4 s).
    model.ShowPosition(MsToDvdTimeCode(3000), true);
    EXPECT_EQ(model.positionText, "00:00:03");
    // The slider runs to 200: 3000 of 6000 ms is half, so 100.
    EXPECT_EQ(model.sliderPosition, 100);
    model.OnDvdEvent(EC_DVD_CHAPTER_START, 2);
    control.timecode = MsToDvdTimeCode(3000);
    model.OnRangeChange(1);
    // In the chapter range the same time is measured from the chapter's start: (3000 - 2000) of
    // 2000 ms is again half.
    EXPECT_EQ(model.sliderPosition, 100);
    control.calls.clear();
    model.OnSliderScroll(false, false, 50);
    // 50 of 200 is a quarter of the chapter, which gives 2500 ms; cut to whole seconds, 2000 is
    // sent.
    EXPECT_EQ(control.calls, std::vector<std::string>{"PlayInTime 2000"} ); // 2 s + 25% of 2 s, whole seconds
    model.OnSliderScroll(true, false, 10); // dragging: nothing goes to the control
    // While this is set the user holds the slider; the call count below shows that no jump is made
    // until the drag ends.
    EXPECT_TRUE(model.sliderTracking);
    EXPECT_EQ(control.calls.size(), 1u);
}

TEST_F(DvdSelector, DrivesComingAndGoing)
{
    struct Case {
        std::vector<wxString> before, after;
        int selected;
        bool arrival;
        int expected;
        // Tells whether the control was called at all. A selection that only moves to another
        // index must not reopen the disc and interrupt the preview.
        bool opened;
    };
    // The selection follows the device, not the index. In the last row /dev/sr2 moves from 1 to 2
    // because the new drive comes in at 0. In the third row the new drive comes in at the selected
    // index itself, so it is chosen and opened.
    const Case cases[] = {
        {{"/dev/sr0", "/dev/sr1"}, {"/dev/sr1"}, 1, false, 0, false},    // an earlier one left
        {{"/dev/sr0", "/dev/sr1"}, {"/dev/sr0"}, 1, false, -1, false},   // the selected one left
        {{"/dev/sr1"}, {"/dev/sr0", "/dev/sr1"}, 0, true, 0, true},      // the new one takes its place
        {{}, {"/dev/sr0"}, -1, true, 0, true},                            // nothing selected: take it
        {{"/dev/sr0"}, {"/dev/sr0", "/dev/sr1"}, -1, true, 1, true},
        {{"/dev/sr1", "/dev/sr2"}, {"/dev/sr0", "/dev/sr1", "/dev/sr2"}, 1, true, 2, false}, // one came before it
    };
    for (const Case& c : cases) {
        FakeControl ctl;
        CDvdSelectorModel m(owner, &ctl);
        drives.drives.clear();
        for (const wxString& d : c.before)
            drives.drives.push_back({d, "D"});
        std::vector<wxString> labels;
        // The model's lists are filled directly, without a start, so the control's log is empty
        // until the device change.
        FindDvdDrives(m.drives, labels);
        m.labels = labels;
        m.selectedDrive = c.selected;
        // The drives change before the model is told, since OnDeviceChange looks at the drives
        // itself and learns only whether something arrived or left.
        drives.drives.clear();
        for (const wxString& d : c.after)
            drives.drives.push_back({d, "D"});
        m.OnDeviceChange(c.arrival);
        EXPECT_EQ(m.selectedDrive, c.expected) << c.after.size() << " " << c.arrival;
        EXPECT_EQ(!ctl.calls.empty(), c.opened);
        EXPECT_EQ(m.driveCombo.size(), c.after.size());
    }

    // A browsed folder stays in the list, and stays chosen, while discs come and go.
    const std::string fixture = DVD_FIXTURE_DIR;
    ASSERT_EQ(std::system(("sh '" DVD_FIXTURE_SCRIPT "' '" + fixture + "'").c_str()), 0);
    const wxString folder = wxString::FromUTF8(fixture + "/VIDEO_TS");
    drives.drives = {{"/dev/sr1", "D"}};
    FakeControl ctl;
    CDvdSelectorModel m(owner, &ctl);
    m.OnInitDialog(true);
    long t = 0;
    int32_t ms = 0;
    m.DeferredStart(t, ms);
    m.OnBrowseFolder(folder);
    EXPECT_EQ(m.selectedDrive, 1);
    // Opening the folder has been logged; clearing it here lets the check below show that the
    // device change opens nothing.
    ctl.calls.clear();
    drives.drives = {{"/dev/sr0", "D"}, {"/dev/sr1", "D"}};
    m.OnDeviceChange(true);
    // Browsed folders stay behind the real drives, so an arriving drive moves the folder from
    // index 1 to 2.
    EXPECT_EQ(m.drives, (std::vector<wxString>{"/dev/sr0", "/dev/sr1", folder}));
    EXPECT_EQ(m.selectedDrive, 2);
    EXPECT_TRUE(ctl.calls.empty()) << "the folder's preview goes on";
    EXPECT_EQ(m.GetSelectionName(), folder);
    drives.drives.clear();
    m.OnDeviceChange(false);
    EXPECT_EQ(m.drives, std::vector<wxString>{folder});
    EXPECT_EQ(m.selectedDrive, 0);
    EXPECT_EQ(m.GetSelectionName(), folder);
    // Browsed again, it is listed again, after the first, and chosen there.
    m.OnBrowseFolder(folder + "/");
    // Folders are not compared with those already listed, so a second entry appears. The trailing
    // slash is dropped.
    EXPECT_EQ(m.drives, (std::vector<wxString>{folder, folder}));
    EXPECT_EQ(m.selectedDrive, 1);
}

TEST_F(DvdSelector, MenusPopupOffersTheStreamsThatWork)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    StartInTitle();
    // 32 reported subpicture streams, of which 0 and 1 can be chosen.
    control.attributes.ulNumberOfSubpictureStreams = 32;
    // All 32 entries describe a proper language stream, so the attributes alone cannot tell the
    // two working ones from the rest.
    for (auto& s : control.attributes.SubpictureAttributes) {
        s.Type = DVD_SPType_Language;
        s.Language = 0x409;
    }
    control.attributes.SubpictureAttributes[1].LanguageExtension = 2;
    control.attributes.AudioAttributes[0].LanguageExtension = 4;
    // A current stream other than 0 shows whether it is restored after the streams have been tried
    // out.
    control.subpicture = 1;
    // A stream is offered only if the control accepts it, so building the popup really selects
    // streams for a moment.
    const auto popup = model.BuildMenusPopup();
    ASSERT_TRUE(popup.has_value());
    ASSERT_GE(popup->size(), 2u);
    const DvdPopupItem& subtitles = (*popup)[0];
    EXPECT_EQ(subtitles.text, "Subtitles");
    ASSERT_EQ(subtitles.submenu.size(), 4u); // Enabled, separator, two streams
    EXPECT_EQ(subtitles.submenu[3].text, "English big captions");
    EXPECT_TRUE(subtitles.submenu[3].checked);
    EXPECT_EQ(control.subpicture, 1u) << "the probe puts the current stream back";
    const DvdPopupItem& audio = (*popup)[1];
    EXPECT_EQ(audio.text, "Audio");
    ASSERT_EQ(audio.submenu.size(), 2u);
    // The text is the language name followed by the extension's text, which brings its own leading
    // space.
    EXPECT_EQ(audio.submenu[0].text, "English director comments 2");
    EXPECT_EQ(audio.submenu[1].text, "Spanish");
    // One sound stream, or a forbidden audio menu: no "Audio" submenu.
    for (auto [streams, uops] : {std::pair<ULONG, ULONG>{1, 0}, {2, UOP_FLAG_ShowMenu_Audio}}) {
        control.attributes.ulNumberOfAudioStreams = streams;
        model.OnDvdEvent(EC_DVD_VALID_UOPS_CHANGE, LONG(uops));
        const auto again = model.BuildMenusPopup();
        ASSERT_TRUE(again.has_value());
        for (const DvdPopupItem& item : *again)
            EXPECT_NE(item.text, "Audio");
    }
    // Commands and their enabling.
    model.OnDvdEvent(EC_DVD_VALID_UOPS_CHANGE, LONG(UOP_FLAG_ShowMenu_Root));
    EXPECT_FALSE(model.IsMenuCommandEnabled(ID_DVD_MENU_ROOT));
    // Resume makes sense only from inside a menu, and the model is still in the title domain here.
    EXPECT_FALSE(model.IsMenuCommandEnabled(ID_DVD_MENU_RESUME)); // not in a menu
    model.OnDvdEvent(EC_DVD_DOMAIN_CHANGE, kDomainTitleSetMenu);
    EXPECT_TRUE(model.IsMenuCommandEnabled(ID_DVD_MENU_RESUME));
    control.calls.clear();
    // The preview is paused, which is why the root menu command is followed by Play in the
    // expected calls.
    control.state = 1;
    for (int id : {int(ID_DVD_MENU_ROOT), int(ID_DVD_MENU_SUBTITLES), int(ID_DVD_SUBTITLES_ENABLED), ID_DVD_AUDIO_FIRST + 1})
        model.OnMenuCommand(id);
    // The ban on the root menu from above still stands, yet the command reaches the control: the
    // check is left to IsMenuCommandEnabled. Subtitles were on with stream 1, so the "enabled"
    // command turns them off, logged as -1.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"ShowMenu 3", "Play", "ShowMenu 4", "SelectSubpictureStream -1",
                                                       "SelectAudioStream 1"}));
    // A control that cannot describe the title: no popup, no exception.
    control.failAttributes = true;
    // The fake throws from GetTitleAttributes, so the model has to catch the error and give back
    // an empty result.
    EXPECT_FALSE(model.BuildMenusPopup().has_value());
}

TEST(DvdTexts, LanguagesErrorsAndWarnings)
{
    struct Lang {
        uint32_t lcid;
        const char* name;
    };
    // The low ten bits of the identifier hold the primary language, so regional forms share a
    // name: 0x80A gives 0x00A, Spanish, and 0x461 gives 0x061, Nepali.
    for (const Lang& l : {Lang{0x409, "English"}, Lang{0x80A, "Spanish"}, Lang{23, "Unknown"}, Lang{0x461, "Nepali"},
                          Lang{0, "Neutral"}, Lang{0x3FF, "Unknown"}})
        EXPECT_EQ(GetDvdLanguageName(l.lcid), l.name) << l.lcid;
    EXPECT_EQ(GetDvdWarningText(9), "DVD Warning: An unknown warning (9) was received.");
    EXPECT_EQ(GetDvdWarningText(3), "DVD Warning: An illegal navigation command was encountered.");
    EXPECT_EQ(GetDvdErrorText(2), "Key exchange for DVD copy protection failed.\n\nCan't playback this DVD-Video disc.");
    EXPECT_EQ(GetDvdErrorText(3), "This DVD-Video disc is incorrectly authored for version 1.0 of the DVD-Video format.\n\nCan't playback this disc.");
    // An error code without a text of its own gets the text of code 1, whereas an unknown warning
    // names its number.
    EXPECT_EQ(GetDvdErrorText(99), GetDvdErrorText(1));
    EXPECT_EQ(GetDvdAudioExtensionText(3), " director comments 1");
    // Sound and subtitle streams number their extensions separately: 4 means director comments for
    // sound but has no text for subtitles.
    EXPECT_EQ(GetDvdSubpictureExtensionText(4), "");
}

TEST_F(DvdSelector, DvdErrorAndWarningEventsShowTheirTexts)
{
    drives.drives = {{"/dev/sr0", "MOVIE"}};
    StartInTitle();
    MessageBoxTestMode::Clear();
    model.OnDvdEvent(EC_DVD_ERROR, 2);
    model.OnDvdEvent(EC_DVD_WARNING, 9);
    model.OnDvdEvent(EC_DVD_DISC_EJECTED, 0); // no reaction
    // The whole list is compared, so a box for the ejected disc would make this fail too.
    EXPECT_EQ(BoxTexts(), (std::vector<wxString>{GetDvdErrorText(2), GetDvdWarningText(9)}));
}

TEST_F(DvdSelector, ApplySelectionWritesTheMediaData)
{
    drives.drives = {{"/dev/sr1", "MOVIE"}};
    StartInTitle(2);
    // The streams are read from the control when the selection is applied, so setting them on the
    // fake is enough.
    control.audio = 1;
    control.subpicture = 0xFFFFFFFF;
    // The marks are set after the start because a title change would reset them. The chapter event
    // below leaves them alone.
    model.markIn = 1000;
    model.markOut = 0;
    model.markThumb = 1500;
    model.inBookmark = "00ab";
    model.OnDvdEvent(EC_DVD_CHAPTER_START, 3);
    control.calls.clear();
    model.ApplySelection();
    const CMediaData& d = owner.data;
    EXPECT_EQ(d.AudioStream, 1);
    // The control's "no subtitles" value 0xFFFFFFFF is stored as -1.
    EXPECT_EQ(d.Subtitles, -1);
    EXPECT_EQ(d.InBookmark, "00ab");
    EXPECT_EQ(d.ThumbBookmark, "");
    EXPECT_EQ(d.Duration, 6000);
    EXPECT_EQ(d.PlayFrom, 1000);
    EXPECT_EQ(d.PlayTo, 6000); // Out 0 stores the title length
    EXPECT_EQ(d.PiconMark, 1500);
    EXPECT_EQ(d.DVDTitle, 2);
    EXPECT_EQ(d.DVDChapter, 3);
    // The volume is closed last, once everything the data needs has been read from the control.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"Pause 0", "CloseDVDVolume"}));
    EXPECT_EQ(model.GetSelectionName(), "/dev/sr1/VIDEO_TS/MOVIE");
}

TEST_F(DvdSelector, ABrowsedFolderIsListedByThePathLessEightCharactersAndOpened)
{
    const std::string fixture = DVD_FIXTURE_DIR;
    ASSERT_EQ(std::system(("sh '" DVD_FIXTURE_SCRIPT "' '" + fixture + "'").c_str()), 0);
    const std::string other = testsupport::MakeTempDir("notadisc");
    // Eight is the length of "VIDEO_TS", the part the model cuts off before it adds the same name
    // again.
    const auto less8 = [](const std::string& path) { return path.substr(0, path.size() - 8); };
    struct Case {
        std::string chosen;
        std::string holder; // the chosen path less its last eight characters
    };
    // Only a VIDEO_TS folder leaves the folder holding it; any other folder is cut the
    // same way, is listed all the same and fails to open.
    for (const Case& c : {Case{fixture + "/VIDEO_TS", fixture + "/"}, Case{fixture + "/VIDEO_TS/", fixture + "/"},
                          Case{fixture, less8(fixture)}, Case{other, less8(other)}}) {
        drives.drives = {{"/dev/sr0", "MOVIE"}};
        FakeControl ctl;
        CDvdSelectorModel m(owner, &ctl);
        m.OnInitDialog(true);
        long t = 0;
        int32_t ms = 0;
        m.DeferredStart(t, ms);
        // The start has already opened /dev/sr0; without this the log would hold more than the
        // folder's own call.
        ctl.calls.clear();
        m.OnBrowseFolder(wxString::FromUTF8(c.chosen));
        ASSERT_EQ(m.drives.size(), 2u) << c.chosen;
        EXPECT_EQ(m.labels.back(), "XXX");
        EXPECT_EQ(m.driveCombo.back().text, wxString::FromUTF8("XXX (" + c.holder + ")")) << c.chosen;
        EXPECT_EQ(m.selectedDrive, 1);
        // A trailing slash has to go before the cut: otherwise eight characters off
        // ".../VIDEO_TS/" would leave a stray "V". The temporary folder loses the end of its own
        // name and gets "VIDEO_TS" put there, so the path opened does not exist.
        EXPECT_EQ(ctl.calls, std::vector<std::string>{"RenderDVD " + c.holder + "VIDEO_TS"}) << c.chosen;
        EXPECT_EQ(m.GetSelectionName(), wxString::FromUTF8(c.holder + "VIDEO_TS"));
    }
    // The failure is the one the disc reports when it cannot be read.
    {
        FakeControl ctl;
        CDvdSelectorModel m(owner, &ctl);
        m.OnBrowseFolder(wxString::FromUTF8(other));
        MessageBoxTestMode::Clear();
        // The fake reports nothing by itself, so the test sends the error event that an unreadable
        // disc causes.
        m.OnDvdEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected);
        EXPECT_EQ(BoxTexts(), std::vector<wxString>{GetDvdErrorText(DVD_ERROR_Unexpected)});
    }

    // A cue made from a browsed folder reopens on that folder, also without any drive
    // (before, it asked for a disc and its source was lost on OK).
    drives.drives.clear();
    FakeOwner stored;
    stored.data.SourceType = kSourceDvd;
    stored.data.Path = wxString::FromUTF8(fixture + "/VIDEO_TS");
    stored.data.DVDTitle = 2;
    stored.data.PlayFrom = 1500;
    FakeControl ctl;
    CDvdSelectorModel m(stored, &ctl);
    m.OnInitDialog(true);
    MessageBoxTestMode::Clear();
    long title = 0;
    int32_t ms = 0;
    // True means the stored title and time are to be restored, as with a disc found in a drive.
    EXPECT_TRUE(m.DeferredStart(title, ms));
    EXPECT_TRUE(BoxTexts().empty());
    // With no drives, the stored folder is the only entry and therefore has index 0.
    EXPECT_EQ(m.selectedDrive, 0);
    // Reading the first element of an empty vector is undefined, so the test stops here if nothing
    // was called.
    ASSERT_FALSE(ctl.calls.empty());
    EXPECT_EQ(ctl.calls.front(), "RenderDVD " + fixture + "/VIDEO_TS");
    EXPECT_EQ(title, 2);
    EXPECT_EQ(ms, 1500);
    EXPECT_EQ(m.GetSelectionName(), stored.data.Path);
}

} // namespace
