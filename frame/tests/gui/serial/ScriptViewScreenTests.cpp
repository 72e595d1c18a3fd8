// The script view under X with the real keyboard and screen: an F10 key press through
// the X server fires the next cue, and the screen shows the live row in its colour.
// These tests own the display's keyboard and pixels, so they run one at a time.
#include "frame/tests/gui/ScriptViewFixture.h"

#include <wx/uiaction.h>

namespace {

using scriptviewtest::ScriptViewTest;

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
    // The number cell, clear of its text; the name cell keeps its cue type's colour.
    int x = 0;
    for (const auto& span : spans)
        if (span.position == ColumnNumber)
            x = span.left + span.width - 3;
    EXPECT_EQ(ScreenColour(wxPoint(x, live.y + live.height / 2)), wxColour(224, 192, 64));
    EXPECT_NE(ScreenColour(wxPoint(x, next.y + next.height / 2)), wxColour(224, 192, 64));
}

} // namespace
