// Check Media Files reaches the script view from the main window's menu: a script whose
// media are all present says so and opens no notice.
#include "ScriptViewFixture.h"

#include "base/GlobalHelpers.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ScriptChecksView.h"
#include "platform/MessageBox.h"

namespace scriptviewtest {
namespace {

TEST_F(ScriptViewTest, CheckMediaFilesOnAScriptWithAllMediaSaysTheyAreValid)
{
    Lyric(1);
    Rebuild();
    ASSERT_NE(GetScriptChecks(), nullptr);
    bool noticeShown = false;
    GetScriptChecks()->Hooks().askSearch = [&](int, const wxString&, bool&, bool&) { return noticeShown = true; };
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    wxCommandEvent event(wxEVT_MENU, MapCommandId(32982));
    frame->GetEventHandler()->ProcessEvent(event);
    Settle();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(32962));
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & 0xF0, static_cast<unsigned>(MB_ICONINFORMATION));
    EXPECT_FALSE(noticeShown);
    MessageBoxTestMode::Clear();
}

} // namespace
} // namespace scriptviewtest
