// Seams of the script view that start-up's wiring fills, tried through that wiring with
// the real cue properties box: Clone of a picture cue follows the picture editor option,
// the box follows a cue the script's checks paginate again, takes the new content of a
// lyric cue the library changed, and the missing-media search's lyric re-link and the
// old-script flag reach the program; the template galleries reach the quick decks.
#include "app/AppOptions.h"
#include "app/Services.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringScriptChecks.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "frame/EditingCommands.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ScriptChecksView.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "model/MediaItem.h"
#include "model/MissingMedia.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Clone (the script view's command id).
constexpr int kCloneCommand = 32771;

struct SeamsTest : scriptviewtest::ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        InstallCuePropertiesConnections();
        ASSERT_EQ(CallService(GetAppServices().CreateCuePropertiesBox, static_cast<wxWindow*>(frame)),
                  ServiceStatus::Done);
        box = TheCuePropertiesBox();
        ASSERT_NE(box, nullptr);
        // As when start-up made the view: the box's connections, then the checks with
        // the program's configuration.
        ASSERT_TRUE(GetFrameHooks().scriptViewCreated);
        GetFrameHooks().scriptViewCreated(*view);
        InstallScriptChecksConnections();
        InstallScriptChecks(*view);
        checks = GetScriptChecks();
        ASSERT_NE(checks, nullptr);
    }
    void TearDown() override
    {
        GetAppOptions().GraphicsEditor = keptEditor;
        MessageBoxTestMode::Clear();
        ScriptViewTest::TearDown();
    }
    template <class Cue> Cue* Add(int32_t uid, const wxString& title, std::unique_ptr<Cue> cue)
    {
        cue->UniqueNumber = uid;
        cue->Title = title;
        Cue* raw = cue.get();
        doc->Cues.Add(cue.release());
        doc->RenumberCues();
        return raw;
    }
    bool OpenInBox(CMainItem& cue)
    {
        const EditingHooks& editing = view->Editing().Hooks();
        return editing.showCueEditor && editing.showCueEditor(cue, PageCue, 0, 0) && box->IsOpen();
    }

    CCuePropertiesDialog2* box = nullptr;
    CScriptChecks* checks = nullptr;
    const wxString keptEditor = GetAppOptions().GraphicsEditor;
};

} // namespace

// Clone makes the picture editor's copy of a picture cue: offered only with one set.
TEST_F(SeamsTest, CloneOfAPictureCueFollowsThePictureEditorOption)
{
    CMediaItem* picture = Add(3, "Sunrise", std::make_unique<CMediaItem>(CueTypeImage));
    Rebuild();
    view->Core().SelectCueRow(picture, 0, true);
    Settle();
    ASSERT_EQ(view->Core().GetFocusedCue(), picture);
    for (const char* editor : {"", "/usr/bin/picture-editor", ""}) {
        SCOPED_TRACE(editor);
        GetAppOptions().GraphicsEditor = editor;
        EXPECT_EQ(view->Editing().IsCommandEnabled(kCloneCommand).value_or(false), *editor != '\0');
    }
}

// A text cue paginated again by the script's checks: the box showing it follows it.
TEST_F(SeamsTest, TheBoxFollowsAScriptCuePaginatedAgain)
{
    CTextItem* words = Add(4, "Welcome", std::make_unique<CTextItem>());
    Rebuild();
    ASSERT_TRUE(OpenInBox(*words));
    EXPECT_EQ(box->GetCopy()->Title, "Welcome");
    // Changed behind the box's back; the pagination's follow makes the box show it.
    words->Title = "Welcome all";
    checks->RepaginateTextCues();
    Settle();
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), words);
    EXPECT_EQ(box->GetCopy()->Title, "Welcome all");
}

// A lyric cue the library changed: the box showing it takes its new content.
TEST_F(SeamsTest, TheBoxTakesTheNewContentOfALyricCueTheLibraryChanged)
{
    CLyricItem* song = Lyric(5);
    song->SongTitle = "Amazing Grace";
    song->Copyright = "old words";
    Rebuild();
    ASSERT_TRUE(OpenInBox(*song));
    song->Copyright = "new words";
    ASSERT_TRUE(checks->Hooks().lyricCueChanged);
    checks->Hooks().lyricCueChanged(*song);
    Settle();
    auto* copy = dynamic_cast<CLyricItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Copyright, "new words");
}

// The missing-media search tells the program of a lyric cue it re-linked, and the
// script's old-script search is told to the program; the quick decks hear of saved
// templates. Each is the program's own, not a test's.
TEST_F(SeamsTest, TheSearchesAndTheTemplateGalleriesReachTheProgram)
{
    EXPECT_TRUE(GetMissingMediaHooks().lyricMediaRelinked);
    EXPECT_TRUE(checks->Hooks().oldScriptFlag);
    EXPECT_TRUE(checks->Hooks().followCurrentCue);
    ModelDialogHooks& templates = GetModelDialogHooks();
    templates.refreshQuickLyrics = nullptr;
    templates.refreshQuickBible = nullptr;
    InstallDeckConnections();
    ASSERT_TRUE(templates.refreshQuickLyrics);
    ASSERT_TRUE(templates.refreshQuickBible);
    // Without the panes and the deck they find nothing to refresh.
    templates.refreshQuickLyrics();
    templates.refreshQuickBible();
    // A lyric cue not in a library that is not open: nothing is saved, nothing asked.
    CLyricItem* song = Lyric(6);
    checks->Hooks().oldScriptFlag(true);
    GetMissingMediaHooks().lyricMediaRelinked(*song);
    checks->Hooks().oldScriptFlag(false);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}
