// Whole-script passes over hand-built scripts: the media check and its search (a closed
// section opens while its cues are searched), the pagination check of version 3 and 4
// scripts, the common text page size, the refresh of media pictures, and the lyric
// passes against a fake of the song library's operations (same title and song id only,
// a stop of the update dialog ends the pass, sections and the top level). A pass whose
// box or dialog outlives its script, or returns while the program ends, stops there.
#include "frame/ScriptChecks.h"

#include "base/GlobalHelpers.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The song library's side, recorded: which cues each operation saw.
class FakeLyricOps : public ILyricReconcileOps {
public:
    bool IsLyricCueOutOfDate(const CLyricItem& cue) override
    {
        const auto record = recordTimes.find(cue.UniqueNumber);
        if (record != recordTimes.end())
            return record->second != cue.ModificationTime;
        return cue.Info == "old";
    }
    bool UpdateLyricCueAgainstLibrary(CLyricItem& cue, const CLyricItem*, int version, int, bool) override
    {
        updated.push_back(cue.UniqueNumber);
        agesCompared.push_back(cue.ModificationTime);
        versions.push_back(version);
        if (stopAfter > 0 && static_cast<int>(updated.size()) >= stopAfter)
            result = kUpdateDialogStopped;
        if (ignore)
            return false;
        cue.Info = "updated";
        // Last: what runs while the dialog shows may delete the script and this cue with it.
        if (whileDialogShows)
            whileDialogShows();
        return true;
    }
    void CompareLyricWithLibrary(CLyricItem& cue, const CLyricItem*, int, bool) override
    {
        compared.push_back(cue.UniqueNumber);
    }
    void AddCueToReconcile(CLyricItem& cue, bool) override { added.push_back(cue.UniqueNumber); }
    int DialogResult() const override { return result; }
    bool CollectedText() const override { return false; }

    std::vector<int32_t> updated, compared, added;
    std::vector<int> versions;
    // Modification times of library records by cue: a cue is out of date when its own differs.
    std::map<int32_t, int64_t> recordTimes;
    // The cue's modification time each update compared with its record.
    std::vector<int64_t> agesCompared;
    int stopAfter = 0;
    int result = 0;
    // The user's Ignore: the cue and its record stay as they are.
    bool ignore = false;
    // Runs while the update dialog would be on screen.
    std::function<void()> whileDialogShows;
};

class ChecksTest : public ::testing::Test {
protected:
    ChecksTest() : editing(core), checks(core, editing, &lyrics)
    {
        core.SetDocument(&doc);
        checks.Hooks().messageBox = [this](const wxString& text, unsigned) {
            messages.push_back(text);
            return answer;
        };
        checks.Hooks().canUpdateSongCues = [] { return true; };
    }
    ~ChecksTest() override { doc.DeleteContents(); }

    template <class T>
    T* Add(T* cue, int32_t uid, CSectionItem* into = nullptr)
    {
        cue->UniqueNumber = uid;
        if (into) {
            cue->Index = into->Index + 1 + into->Children.GetSize();
            into->InsertChild(cue, into->Children.GetSize());
        } else {
            doc.Cues.Add(cue);
        }
        doc.RenumberCues();
        return cue;
    }
    CLyricItem* Song(int32_t uid, const char* title, const char* id, const char* info = "",
                     CSectionItem* into = nullptr)
    {
        auto* song = Add(new CLyricItem, uid, into);
        song->SongTitle = title;
        song->SongID = id;
        song->Info = info;
        return song;
    }
    CMediaItem* Picture(int32_t uid, const wxString& path, CSectionItem* into = nullptr)
    {
        auto* cue = Add(new CMediaItem(CueTypeImage), uid, into);
        cue->Foreground.SourceType = kSourceFile;
        cue->Foreground.Path = path;
        return cue;
    }

    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    FakeLyricOps lyrics;
    CScriptChecks checks;
    std::vector<wxString> messages;
    int answer = IDOK;
};

TEST_F(ChecksTest, CheckMediaFilesSaysAllIsValidOrSearchesWithTheNoticesChoices)
{
    Add(new CCommentItem, 1);
    core.RebuildRows();
    bool asked = false;
    checks.Hooks().askSearch = [&](int, const wxString&, bool&, bool&) { return asked = true; };
    checks.CheckMissingMedia();
    EXPECT_EQ(messages, std::vector<wxString>{LoadResString(32962)});
    EXPECT_FALSE(asked);

    // Two pictures in a closed section and one at the top level are missing.
    auto* section = Add(new CSectionItem, 2);
    Picture(3, "/nowhere/a.png", section);
    Picture(4, "/nowhere/b.png", section);
    Picture(5, "/nowhere/c.png");
    section->Expanded = 0;
    core.RebuildRows();
    EXPECT_EQ(checks.CountCuesWithMissingMedia(), 3);
    int askedCount = 0;
    wxString askedName;
    checks.Hooks().askSearch = [&](int count, const wxString& name, bool& otherDrives, bool&) {
        askedCount = count;
        askedName = name;
        otherDrives = true;
        return true;
    };
    std::vector<std::pair<wxString, bool>> searched;   // missing file, its section open then
    bool otherDrivesGiven = false;
    checks.Hooks().makeSearchState = [&](const wxString&, bool otherDrives, bool) {
        otherDrivesGiven = otherDrives;
        auto state = std::make_unique<MissingMediaState>();
        state->silent = true;
        state->callback = [&](const wxString& missing, wxString&) {
            const CReportRow* row = core.GetRowAt(core.GetRowIndexOfItem(section));
            searched.emplace_back(missing, row && row->IsExpanded());
            return false;
        };
        return state;
    };
    doc.SetTitle("Sunday");
    checks.CheckMissingMedia();
    EXPECT_EQ(askedCount, 3);
    EXPECT_EQ(askedName, "Sunday");
    EXPECT_TRUE(otherDrivesGiven);
    ASSERT_EQ(searched.size(), 3u);
    EXPECT_TRUE(searched[0].second) << "the closed section opens while its cues are searched";
    EXPECT_EQ(searched[2].first, "/nowhere/c.png");
    EXPECT_EQ(section->Expanded, 0) << "and closes again";
}

TEST_F(ChecksTest, PaginationVersion3RepaginatesUnaskedVersion4AsksAndCancelKeepsThePages)
{
    struct Case {
        bool fromVersion3;
        int answer;
        size_t questions;
        bool repaginated;
    };
    const Case cases[] = {{true, IDOK, 0, true}, {false, IDCANCEL, 1, false}, {false, IDOK, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromVersion3);
        doc.DeleteContents();
        messages.clear();
        auto* text = Add(new CTextItem, 1);
        text->Foreground.SourceType = kSourceEmbeddedText;
        text->TextData.SizeScreenX = 0;   // never laid out: needs a pagination
        text->ModificationTime = 0;
        ASSERT_TRUE(text->NeedsRepagination());
        answer = c.answer;
        checks.CheckPagination(c.fromVersion3);
        EXPECT_EQ(messages.size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(messages[0].StartsWith("Some text-based cues in "));
        }
        EXPECT_EQ(text->ModificationTime != 0, c.repaginated);
    }
}

TEST_F(ChecksTest, CommonTextPageSize)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        PageSize expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {{4000, 3000}}, {4000, 3000}},
        {"two alike", {{4000, 3000}, {4000, 3000}}, {4000, 3000}},
        {"two differ", {{4000, 3000}, {4000, 2250}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DeleteContents();
        Add(new CCommentItem, 50);
        int32_t uid = 1;
        for (const auto& [x, y] : c.sizes) {
            auto* text = Add(new CTextItem, uid++);
            text->Foreground.SourceType = kSourceEmbeddedText;
            text->TextData.SizeScreenX = x;
            text->TextData.SizeScreenY = y;
        }
        EXPECT_EQ(checks.GetCommonTextPageSize(), c.expected);
    }
}

TEST_F(ChecksTest, OpenedScriptGivesTheOverlayTheShapeOfItsTextPages)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        int screenMode;
        int version;
        int expectedHeight;   // 0: the overlay is left alone
    };
    const Case cases[] = {
        {"wide pages", {{1600, 900}, {1600, 900}}, 1, 40, 563},
        {"pages of two shapes", {{1600, 900}, {1600, 1200}}, 1, 40, 0},
        {"the overlay's own shape", {{1024, 768}}, 1, 40, 0},
        {"dual screen", {{1600, 900}}, 2, 40, 0},
        {"old script", {{1600, 900}}, 1, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DeleteContents();
        int32_t uid = 1;
        for (const auto& [x, y] : c.sizes) {
            auto* text = Add(new CTextItem, uid++);
            text->Foreground.SourceType = kSourceEmbeddedText;
            text->Slides.Add(CVerse(SlideText));
            text->TextData.SizeScreenX = x;
            text->TextData.SizeScreenY = y;
        }
        int height = 0;
        int layouts = 0;
        ScriptCheckHooks& hooks = checks.Hooks();
        hooks.adjustOverlayMatchScript = [] { return true; };
        hooks.screenMode = [&c] { return c.screenMode; };
        hooks.overlayLayoutSize = [] { return PageSize{1024, 768}; };
        hooks.overlaySize = [] { return PageSize{1000, 750}; };
        hooks.setOverlayHeight = [&height](int h) { height = h; };
        hooks.createOutputWindows = [&layouts] { ++layouts; };
        answer = IDCANCEL;   // no repagination
        checks.ReconcileSongs(c.version, false);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_EQ(layouts, c.expectedHeight ? 1 : 0);
    }
}

TEST_F(ChecksTest, SongPassesTouchOnlyLyricCuesOfTheSameTitleAndSongIdAndStopWhenAsked)
{
    auto* section = Add(new CSectionItem, 10);
    Song(1, "Amazing Grace", "22025");
    Song(2, "Amazing Grace", "99");
    Song(3, "How Great", "22025");
    Song(4, "Amazing Grace", "22025", "", section);
    Song(5, "Amazing Grace", "22025");
    core.RebuildRows();
    CLyricItem changed;
    changed.SongTitle = "Amazing Grace";
    changed.SongID = "22025";

    checks.UpdateSongCues(&changed, 0);
    EXPECT_EQ(lyrics.updated, (std::vector<int32_t>{4, 1, 5}));
    EXPECT_EQ(static_cast<CLyricItem*>(doc.FindItem(1, true))->Info, "updated");
    EXPECT_EQ(static_cast<CLyricItem*>(doc.FindItem(2, true))->Info, "");

    lyrics.updated.clear();
    lyrics.stopAfter = 1;
    checks.UpdateSongCues(&changed, 0);
    EXPECT_EQ(lyrics.updated.size(), 1u) << "the update dialog's stop ends the pass";

    checks.CompareLyricCuesWithLibrary(&changed);
    EXPECT_EQ(lyrics.compared, (std::vector<int32_t>{4, 1, 5})) << "sections are counted";
    checks.AddLyricCuesToReconcile();
    EXPECT_EQ(lyrics.added, (std::vector<int32_t>{1, 2, 3, 5})) << "the top level only";
}

TEST_F(ChecksTest, ReconcileOnOpenUpdatesByVersion)
{
    struct Case {
        int version;
        std::vector<int32_t> updated;
        bool oldMessage;
    };
    // Version 3 leaves its lyric cues to the repagination, which updates the one that is
    // out of date.
    const Case cases[] = {{20, {1, 2}, true}, {30, {2}, false}, {40, {2}, false}};
    // Each pass over the lyric cues runs under an update dialog of its own, closed
    // before the next one opens.
    int open = 0;
    std::vector<wxString> dialogTitles;
    checks.Hooks().beginLyricPass = [&](const wxString& title, bool) {
        EXPECT_EQ(open, 0);
        ++open;
        dialogTitles.push_back(title);
    };
    checks.Hooks().endLyricPass = [&] { --open; };
    doc.SetTitle("Sunday");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        doc.DeleteContents();
        messages.clear();
        lyrics.updated.clear();
        dialogTitles.clear();
        Song(1, "One", "1", "");
        Song(2, "Two", "2", "old");
        checks.ReconcileSongs(c.version, false);
        EXPECT_EQ(lyrics.updated, c.updated);
        EXPECT_EQ(!messages.empty() && messages.back() == LoadResString(51750), c.oldMessage);
        EXPECT_EQ(open, 0);
        ASSERT_FALSE(dialogTitles.empty());
        EXPECT_EQ(dialogTitles.back(), "Sunday");
    }
}

TEST_F(ChecksTest, RepaginationBringsOldLyricCuesUpToDate)
{
    Song(1, "One", "1", "old");
    Song(2, "Two", "2", "");
    auto* section = Add(new CSectionItem, 10);
    Song(3, "Three", "3", "old", section);
    core.RebuildRows();
    doc.SetModifiedFlag(false);
    // Every text cue is paginated again, sections walked too; the out-of-date lyric cues
    // are brought up to date as an old script's.
    EXPECT_TRUE(checks.RepaginateCues(true));
    EXPECT_EQ(lyrics.updated, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(lyrics.versions, (std::vector<int>{30, 30}));
    EXPECT_TRUE(doc.IsModified());
}

// A new pagination is no new version of a song: a cue in step with its record keeps its
// age and leaves the record as it is (a record stamped now would pass for the more
// recent copy against every script holding the song), and one older than its record is
// compared by its own age, so the record's newer words are not overwritten.
TEST_F(ChecksTest, RepaginatedLyricCuesAreComparedWithTheLibraryByTheirOwnAge)
{
    CLyricItem* inStep = Song(1, "One", "1");
    CLyricItem* older = Song(2, "Two", "2");
    for (CLyricItem* song : {inStep, older}) {
        song->Slides.Add(CVerse(SlideVerse));
        song->TextData.SizeScreenX = 0;
        song->ModificationTime = 1000;
        ASSERT_TRUE(song->NeedsRepagination());
    }
    lyrics.recordTimes = {{1, 1000}, {2, 2000}};
    checks.RepaginateCues(false);
    EXPECT_FALSE(inStep->NeedsRepagination());
    EXPECT_EQ(inStep->ModificationTime, 1000) << "new pages, same words, same age";
    EXPECT_EQ(lyrics.updated, (std::vector<int32_t>{2}));
    EXPECT_EQ(lyrics.agesCompared, (std::vector<int64_t>{1000})) << "compared by its age, not the pagination's";
}

// Opening a script whose lyric cue needs new pages and differs from its record: the
// repagination puts the difference to the user, and the open's own comparison does not
// ask again, so an Ignore holds for the open.
TEST_F(ChecksTest, AnOpenAsksOnceForALyricCueTheRepaginationComparedAlready)
{
    CLyricItem* song = Song(1, "One", "1", "old");
    song->Slides.Add(CVerse(SlideVerse));
    song->TextData.SizeScreenX = 0;
    Song(2, "Two", "2", "old");
    core.RebuildRows();
    lyrics.ignore = true;
    answer = IDOK;
    checks.ReconcileSongs(kScriptVersion4, false);
    EXPECT_EQ(lyrics.updated, (std::vector<int32_t>{1, 2})) << "each cue once; the second is laid out already";
}

// The output changes shape while the library update of an opened script waits: the
// pagination check that follows runs under the update's dialog and leaves it open.
TEST_F(ChecksTest, APaginationCheckWhileALyricPassWaitsLeavesThatPassesDialogOpen)
{
    Song(1, "One", "1", "old");
    auto* text = Add(new CTextItem, 2);
    text->Foreground.SourceType = kSourceEmbeddedText;
    text->TextData.SizeScreenX = 0;
    core.RebuildRows();
    std::vector<std::string> events;
    checks.Hooks().beginLyricPass = [&events](const wxString&, bool) { events.push_back("open"); };
    checks.Hooks().endLyricPass = [&events] { events.push_back("close"); };
    bool shapeChanged = false;
    lyrics.whileDialogShows = [&] {
        if (shapeChanged)
            return;
        shapeChanged = true;
        events.push_back("update dialog");
        text->TextData.SizeScreenX = 0;   // laid out for the old shape
        text->ModificationTime = 0;
        checks.CheckPagination(false);
        events.push_back("check done");
    };
    checks.ReconcileSongs(kScriptVersion4, false);
    ASSERT_TRUE(shapeChanged);
    EXPECT_NE(text->ModificationTime, 0) << "the check inside the pass paginated the cue";
    // The pass inside the update opens no dialog and closes none; each dialog opened is
    // closed once.
    const auto waiting = std::find(events.begin(), events.end(), "update dialog");
    const auto done = std::find(events.begin(), events.end(), "check done");
    EXPECT_EQ(std::vector<std::string>(waiting + 1, done), std::vector<std::string>{});
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), std::count(events.begin(), events.end(), "close"));
    EXPECT_EQ(events.back(), "close");
}

TEST_F(ChecksTest, RefreshMediaCuesFreesPicturesOfMediaCues)
{
    auto* picture = Picture(1, "/nowhere/a.png");
    auto* text = Add(new CTextItem, 2);
    auto* sound = Add(new CMediaItem(CueTypeSound), 3);
    core.RebuildRows();
    for (CMediaItem* cue : {static_cast<CMediaItem*>(picture), static_cast<CMediaItem*>(text), sound})
        cue->Thumbnails.SetAt(0, CDibPicture());
    // Restricted to cues that use a media file: a missing file uses none.
    EXPECT_FALSE(checks.RefreshMediaCues(true));
    EXPECT_FALSE(picture->Thumbnails.IsEmpty());
    EXPECT_TRUE(checks.RefreshMediaCues(false));
    EXPECT_TRUE(picture->Thumbnails.IsEmpty());
    EXPECT_TRUE(text->Thumbnails.IsEmpty());
    EXPECT_FALSE(sound->Thumbnails.IsEmpty()) << "sound cues have no pictures to refresh";
}

// How a pass's box or dialog can return to a pass that must not go on.
enum class Cut { ProgramEnding, ScriptReplaced, ViewGone, StopAsked };

// One script under its checks, cut while a box or dialog of a pass waits. The cut
// script's cues are deleted (the view's going deletes them): a pass that went on over them
// reads freed memory, which the sanitizer builds report.
struct CutRig {
    CutRig() : editing(core), checks(core, editing, &lyrics)
    {
        core.SetDocument(&doc);
        ScriptCheckHooks& hooks = checks.Hooks();
        hooks.canUpdateSongCues = [] { return true; };
        hooks.programEnding = [this] { return ending; };
        hooks.rowsRebuilt = [this] { Seen("rows rebuilt"); };
        hooks.followCurrentCue = [this](CMainItem&) { Seen("cue followed"); };
        hooks.lyricCueChanged = [this](CMainItem&) { Seen("lyric changed"); };
        hooks.searchOptions = [](bool& manual, bool&, bool&) { manual = true; };
        hooks.messageBox = [this](const wxString&, unsigned) {
            Wait("box");
            return IDOK;
        };
        hooks.askSearch = [this](int, const wxString&, bool&, bool&) {
            Wait("notice");
            return true;
        };
        hooks.makeSearchState = [this](const wxString&, bool, bool) {
            Seen("search");
            auto state = std::make_unique<MissingMediaState>();
            state->silent = true;
            state->callback = [this](const wxString&, wxString&) {
                Wait("file dialog");
                return false;
            };
            return state;
        };
        lyrics.whileDialogShows = [this] { Wait("update dialog"); };
    }
    ~CutRig() { doc.DeleteContents(); }

    // A box or dialog of the pass shows: the cut comes while it does (the first time the
    // named one shows).
    void Wait(const std::string& what)
    {
        Seen(what);
        if (cut || what != cutAt)
            return;
        cut = true;
        switch (how) {
        case Cut::ProgramEnding:
            ending = true;
            break;
        case Cut::ScriptReplaced:
            core.SetDocument(&other);
            if (cuesGo)
                doc.DeleteContents();
            break;
        case Cut::ViewGone:
            checks.Abandon();
            if (cuesGo)
                doc.DeleteContents();
            break;
        case Cut::StopAsked:
            checks.RequestStop();
            break;
        }
    }
    void Seen(const std::string& what)
    {
        (cut ? after : before).push_back(what);
    }

    void Text(int32_t uid)
    {
        auto* text = new CTextItem;
        text->UniqueNumber = uid;
        text->Foreground.SourceType = kSourceEmbeddedText;
        text->TextData.SizeScreenX = 0;   // never laid out: needs a pagination
        doc.Cues.Add(text);
    }
    void Lyric(int32_t uid, const char* info)
    {
        auto* song = new CLyricItem;
        song->UniqueNumber = uid;
        song->SongTitle = "Song";
        song->SongID = "1";
        song->Info = info;
        doc.Cues.Add(song);
    }
    void Picture(int32_t uid)
    {
        auto* cue = new CMediaItem(CueTypeImage);
        cue->UniqueNumber = uid;
        cue->Foreground.SourceType = kSourceFile;
        cue->Foreground.Path = wxString::Format("/nowhere/%d.png", uid);
        doc.Cues.Add(cue);
    }

    CMainScriptDoc doc, other;
    CReportViewCore core;
    CEditingCommands editing;
    FakeLyricOps lyrics;
    CScriptChecks checks;
    Cut how = Cut::ProgramEnding;
    std::string cutAt;
    // The cue searched for its media still works on itself when the file dialog returns:
    // the program holds a New or Open back until the pass has ended, so there the cues
    // stay.
    bool cuesGo = true;
    bool cut = false;
    bool ending = false;
    std::vector<std::string> before, after;
};

TEST(ScriptChecksCut, APassWhoseBoxReturnsToAGoneScriptOrAnEndingProgramStopsThere)
{
    struct Pass {
        const char* name;
        const char* cutAt;
        std::function<void(CutRig&)> build;
        std::function<void(CScriptChecks&)> run;
    };
    const Pass passes[] = {
        {"pagination question", "box", [](CutRig& r) { r.Text(1); r.Text(2); },
         [](CScriptChecks& c) { c.CheckPagination(false); }},
        {"missing-media notice on open", "notice",
         [](CutRig& r) { r.Picture(1); r.Text(2); r.Lyric(3, "old"); },
         [](CScriptChecks& c) { c.ReconcileSongs(kScriptVersion4, false); }},
        {"missing file during the search", "file dialog", [](CutRig& r) { r.Picture(1); r.Picture(2); },
         [](CScriptChecks& c) { c.CheckMissingMedia(); }},
        {"pagination question on open", "box", [](CutRig& r) { r.Text(1); r.Lyric(2, "old"); },
         [](CScriptChecks& c) { c.ReconcileSongs(kScriptVersion4, false); }},
        {"library update on open", "update dialog", [](CutRig& r) { r.Lyric(1, "old"); r.Lyric(2, "old"); },
         [](CScriptChecks& c) { c.ReconcileSongs(kScriptVersion4, false); }},
        {"library update of a repagination", "update dialog",
         [](CutRig& r) { r.Lyric(1, "old"); r.Lyric(2, "old"); }, [](CScriptChecks& c) { c.RepaginateCues(true); }},
        {"library update of a changed song", "update dialog",
         [](CutRig& r) { r.Lyric(1, "old"); r.Lyric(2, "old"); },
         [](CScriptChecks& c) { c.UpdateSongCues(nullptr, 0); }},
    };
    int rebuiltAfterCut = 0;
    const std::pair<Cut, const char*> cuts[] = {{Cut::ProgramEnding, "program ending"},
                                                 {Cut::ScriptReplaced, "script replaced"},
                                                 {Cut::ViewGone, "view gone"},
                                                 {Cut::StopAsked, "stop asked"}};
    for (const Pass& pass : passes) {
        for (const auto& [how, cutName] : cuts) {
            SCOPED_TRACE(std::string(pass.name) + ", " + cutName);
            CutRig rig;
            pass.build(rig);
            rig.doc.RenumberCues();
            rig.core.RebuildRows();
            rig.doc.SetModifiedFlag(false);
            rig.how = how;
            rig.cutAt = pass.cutAt;
            rig.cuesGo = rig.cutAt != "file dialog";
            bool ended = false;
            rig.checks.Hooks().passesEnded = [&ended] { ended = true; };
            pass.run(rig.checks);
            ASSERT_TRUE(rig.cut) << "the pass never waited there";
            // Nothing happened after the cut, so nothing of it can be saved; only a script
            // that outlives the cut has its rows rebuilt when cues were paginated again.
            const bool survives = how == Cut::ProgramEnding || how == Cut::StopAsked;
            const bool paginated =
                std::find(rig.before.begin(), rig.before.end(), "cue followed") != rig.before.end();
            const std::vector<std::string> expected =
                survives && paginated ? std::vector<std::string>{"rows rebuilt"} : std::vector<std::string>{};
            EXPECT_EQ(rig.after, expected);
            rebuiltAfterCut += expected.empty() ? 0 : 1;
            EXPECT_FALSE(rig.doc.IsModified());
            EXPECT_EQ(rig.lyrics.updated.size(), pass.cutAt == std::string("update dialog") ? 1u : 0u);
            EXPECT_TRUE(ended);
            EXPECT_FALSE(rig.checks.Busy());
        }
    }
    EXPECT_GT(rebuiltAfterCut, 0) << "no pass was cut after a new pagination";
}

// A stop holds for the running pass only; the next pass runs as usual.
TEST(ScriptChecksCut, AStopEndsTheRunningPassOnly)
{
    CutRig rig;
    rig.Text(1);
    rig.doc.RenumberCues();
    rig.how = Cut::StopAsked;
    rig.cutAt = "box";
    EXPECT_FALSE(rig.checks.Busy());
    rig.checks.Hooks().messageBox = [&rig](const wxString&, unsigned) {
        EXPECT_TRUE(rig.checks.Busy());
        rig.Wait("box");
        return IDOK;
    };
    rig.checks.CheckPagination(false);
    EXPECT_FALSE(rig.doc.IsModified());
    rig.checks.CheckPagination(false);
    EXPECT_TRUE(rig.doc.IsModified()) << "the second check repaginates";
}

} // namespace
