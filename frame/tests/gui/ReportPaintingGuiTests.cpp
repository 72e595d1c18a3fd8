// The script view's rows as they are painted at 96 DPI: the height of each kind of row,
// the face-coloured bands, the live and selected colours, the advance cell's text or
// picture; the clicks of the icon cells; the notes editor, which a click on the notes
// opens whatever the click-to-edit option says, and the rows, which do not scroll under
// an open editor.
#include "frame/tests/gui/ScriptViewFixture.h"

#include "frame/ReportColumns.h"
#include "frame/gui/PaintManager.h"
#include "frame/gui/ReportCells.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace {

using scriptviewtest::ScriptViewTest;

void SendCommand(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

struct ReportPaintingTest : ScriptViewTest {
    void SetUp() override
    {
        SetScreenDpiForScaling(96);
        ScriptViewTest::SetUp();
    }
    void TearDown() override
    {
        ScriptViewTest::TearDown();
        SetScreenDpiForScaling(0);
    }

    CMediaItem* Media(int type, int32_t uid)
    {
        auto cue = std::make_unique<CMediaItem>(type);
        cue->Slides.RemoveAll();
        cue->UniqueNumber = uid;
        cue->Title = wxString::Format("media %d", uid);
        CMediaItem* raw = cue.get();
        doc->Cues.Add(cue.release());
        doc->RenumberCues();
        return raw;
    }
    CLyricItem* Paged(int32_t uid, int pages)
    {
        CLyricItem* song = Lyric(uid);
        for (int i = 1; i < pages; ++i)
            song->Slides.Add(CVerse(i % 2 ? SlideChorus : SlideVerse));
        return song;
    }
    // The row painted alone into a picture of its own size.
    wxImage PaintRow(int rowIndex)
    {
        const int width = Report().GetBody()->GetClientSize().x;
        const int height = Report().GetRowHeight(rowIndex);
        wxBitmap bitmap(width, height, 24);
        {
            wxMemoryDC dc(bitmap);
            Report().PaintRow(dc, rowIndex, wxRect(0, 0, width, height));
        }
        return bitmap.ConvertToImage();
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    wxRect Column(int position) const
    {
        for (const auto& span : view->GetReportControl()->GetColumnSpans())
            if (span.position == position)
                return wxRect(span.left, 0, span.width, 1);
        return wxRect();
    }
    // A press and release at a point of the body.
    void ClickAt(const wxPoint& point)
    {
        for (wxEventType t : {wxEventType(wxEVT_LEFT_DOWN), wxEventType(wxEVT_LEFT_UP)}) {
            wxMouseEvent event(t);
            event.SetPosition(point);
            event.SetEventObject(Report().GetBody());
            Report().GetBody()->GetEventHandler()->ProcessEvent(event);
        }
    }
    int Base() { return Report().GetPaintManager().GetBaseRowHeight(); }
    wxWindow* WaitForEditor()
    {
        const wxLongLong until = wxGetLocalTimeMillis() + 1500;
        while (wxGetLocalTimeMillis() < until && !view->GetInPlaceEditor()) {
            wxMilliSleep(20);
            Settle();
        }
        return view->GetInPlaceEditor();
    }
};

TEST_F(ReportPaintingTest, RowHeightsPerKindInTheFullAndCompactView)
{
    CSectionItem* section = Section(1);
    Lyric(2, section);
    doc->Cues.Add(new CCommentItem);
    static_cast<CMainItem*>(doc->Cues[1])->UniqueNumber = 3;
    Media(CueTypeSound, 4);
    Media(CueTypeImage, 5);
    CLyricItem* song = Paged(6, 3);
    song->Expanded = 1;
    Rebuild();
    // section (collapsed), comment, sound, image, paged cue, its three pages
    ASSERT_EQ(Rows().GetRowCount(), 8);
    const int base = Base();
    ASSERT_GE(base, 22);
    const int head = std::max(base, 22);
    struct Case {
        const char* name;
        int row;
        int full;
        int compact;
    };
    const Case cases[] = {
        {"collapsed section", 0, head + 8, head + 8},
        {"comment", 1, base, base},
        {"sound cue", 2, std::max(base, 45), base},
        {"image cue: a 4:3 picture of the thumbnail column", 3, 90, base},
        {"expanded paged cue", 4, head, head},
        {"first page", 5, 90, base},
        {"last page with its band", 7, 98, base + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Report().GetRowHeight(c.row), c.full);
    }
    view->HideThumbnailColumn();
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Report().GetRowHeight(c.row), c.compact);
    }

    // An expanded section loses its band; its end row is the band alone.
    section->Expanded = 1;
    Rebuild();
    EXPECT_EQ(Report().GetRowHeight(0), head);
    EXPECT_EQ(Report().GetRowHeight(2), 8);
}

TEST_F(ReportPaintingTest, CollapsedSectionEndsInAnEightPixelFaceBand)
{
    CSectionItem* section = Section(1);
    Lyric(2, section);
    Rebuild();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    const int x = Column(ColumnNumber).GetRight() - 2;
    wxImage row = PaintRow(0);
    const int bottom = row.GetHeight() - 1;   // the grid line
    EXPECT_EQ(At(row, x, bottom), *wxBLACK);
    for (int y = bottom - 8; y < bottom; ++y)
        EXPECT_EQ(At(row, x, y), face) << "band line " << y;
    EXPECT_NE(At(row, x, bottom - 9), face);

    section->Expanded = 1;
    Rebuild();
    row = PaintRow(0);
    EXPECT_NE(At(row, x, row.GetHeight() - 3), face);
    const wxImage end = PaintRow(2);
    EXPECT_EQ(At(end, x, 2), face);
    EXPECT_EQ(At(end, Column(ColumnType).x + 3, 2), face);
}

TEST_F(ReportPaintingTest, LiveRowTakesTheFiredColourAndInverseColoursWhenSelected)
{
    CLyricItem* live = Lyric(1);
    Lyric(2);
    live->Live = 1;
    Rebuild();
    const wxPoint probe(Column(ColumnNumber).GetRight() - 2, 3);
    EXPECT_EQ(At(PaintRow(0), probe.x, probe.y), wxColour(224, 192, 64));
    EXPECT_EQ(At(PaintRow(1), probe.x, probe.y), *wxWHITE);

    Rows().SelectRow(0);
    Rows().SelectRow(1);
    // Selected and live: each of red, green and blue inverted.
    EXPECT_EQ(At(PaintRow(0), probe.x, probe.y), wxColour(31, 63, 191));
    EXPECT_EQ(At(PaintRow(1), probe.x, probe.y), *wxBLACK);
    // The icons sit on flat buttons of the face colour, live or not.
    const wxRect typeCell = Column(ColumnType);
    EXPECT_EQ(At(PaintRow(0), typeCell.GetRight() - 2, 2), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The name keeps its cue type's colour.
    const wxRect name = Column(ColumnName);
    const COLORREF type = live->GetTypeColor();
    EXPECT_EQ(At(PaintRow(0), name.GetRight() - 4, 4), wxColour(type & 0xFF, (type >> 8) & 0xFF, (type >> 16) & 0xFF));
}

// A name drawn on a row's first line keeps its lowest pixels (underscores, descenders)
// in the program's own script font: a name of underscores alone leaves its mark in the
// name cell, selected or not.
TEST_F(ReportPaintingTest, ANameOfUnderscoresShowsOnItsRow)
{
    CFrameHooks& hooks = GetFrameHooks();
    const std::function<CFrameOptions()> saved = hooks.options;
    hooks.options = [saved] {
        CFrameOptions options = saved ? saved() : CFrameOptions();
        options.ScriptFontPoints = 20;
        return options;
    };
    view->ApplyFont();
    auto* comment = new CCommentItem;
    comment->UniqueNumber = 1;
    comment->SetTitle("__________");
    doc->Cues.Add(comment);
    doc->RenumberCues();
    Rebuild();
    // A comment's name reaches left over the thumbnail and component columns.
    const int left = Column(ColumnType).GetRight() + 4;
    // The script's black text, smoothed at its edges, over the comment's orange.
    ASSERT_EQ(Report().GetPaintManager().GetTextColour(), *wxBLACK);
    const auto textPixels = [&] {
        const wxImage row = PaintRow(0);
        int count = 0;
        // Inside the name's coloured box: its frame and the grid line are left out.
        for (int y = 2; y < row.GetHeight() - 2; ++y)
            for (int x = left; x < left + 200; ++x)
                if (const wxColour c = At(row, x, y); c.Red() + c.Green() + c.Blue() < 200)
                    ++count;
        return count;
    };
    EXPECT_GT(textPixels(), 20);
    Rows().SelectRow(0);
    EXPECT_GT(textPixels(), 20) << "selected";
    hooks.options = saved;
    view->ApplyFont();
}

TEST_F(ReportPaintingTest, AdvanceCellShowsShortSecondsAsTextElseThePicture)
{
    CLyricItem* song = Lyric(1);
    song->Slides[0].Advance = 1;
    Rebuild();
    ASSERT_EQ(Rows().GetRowAt(0)->GetRecord()->GetRecordItem(RecordItemAdvance).Icon, IconTimedAdvance);
    const wxRect cell = Column(ColumnAdvance);
    const wxBitmap& icon = Report().GetIcons().Get(IconTimedAdvance);
    ASSERT_TRUE(icon.IsOk());
    wxImage picture = icon.ConvertToImage();
    if (!picture.HasAlpha())
        picture.InitAlpha();
    // How many opaque pixels of the picture are on screen where the cell draws it.
    const auto matching = [&](const wxImage& row) {
        int opaque = 0, same = 0;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                if (picture.GetAlpha(x, y) < 255)
                    continue;
                ++opaque;
                const wxColour c = At(row, cell.x + 3 + x, 3 + y);
                same += c == wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
            }
        return std::make_pair(opaque, same);
    };
    const auto darkPixels = [&](const wxImage& row) {
        int dark = 0;
        for (int y = 2; y < 20; ++y)
            for (int x = cell.x + 2; x < cell.GetRight() - 1; ++x)
                dark += At(row, x, y).GetLuminance() < 0.3;
        return dark;
    };
    struct Case {
        int ms;
        bool text;
    };
    for (const Case c : {Case{2500, true}, Case{15000, true}, Case{12500, false}}) {
        SCOPED_TRACE(c.ms);
        song->Slides[0].AdvanceTime = c.ms;
        const wxImage row = PaintRow(0);
        const auto [opaque, same] = matching(row);
        ASSERT_GT(opaque, 20);
        if (c.text) {
            EXPECT_LT(same, opaque / 2) << "the picture is not drawn";
            EXPECT_GT(darkPixels(row), 5) << "the seconds are drawn";
        } else {
            EXPECT_EQ(same, opaque);
        }
    }
    EXPECT_EQ(CRecordItemIcon::GetTipTextAt(*Rows().GetRowAt(0), ColumnAdvance, wxPoint(3, 3), true),
              "Timed advance: 12.5");
    // On a selected row the seconds stay readable on the button's face.
    song->Slides[0].AdvanceTime = 2500;
    Rows().SelectRow(0);
    EXPECT_GT(darkPixels(PaintRow(0)), 5);
}

TEST_F(ReportPaintingTest, IconCellClicksPlayAndOpenTheEditorOnTheirComponent)
{
    Media(CueTypeImage, 1);
    Rebuild();
    std::vector<int> components;
    view->Editing().Hooks().showCueEditor = [&components](CMainItem&, int, int component, int) {
        components.push_back(component);
        return true;
    };
    const wxRect row = Report().GetRowRect(0);
    const wxRect strip = Report().GetCellRect(0, ColumnComponents);
    // Full view: the squares go downwards, 22 pixels each.
    ClickAt(wxPoint(strip.x + 5, row.y + 2 * 22 + 5));
    ClickAt(wxPoint(strip.x + 5, row.y + 3 * 22 + 5));
    ClickAt(wxPoint(Column(ColumnType).x + 5, row.y + 5));
    ClickAt(wxPoint(Column(ColumnAdvance).x + 5, row.y + 5));
    EXPECT_EQ(components, (std::vector<int>{4, 5, 1, 0}));

    components.clear();
    options.EnableCueProperties = false;
    ClickAt(wxPoint(strip.x + 5, row.y + 5));
    doc->Locked = 1;
    ClickAt(wxPoint(Column(ColumnAdvance).x + 5, row.y + 5));
    EXPECT_TRUE(components.empty());
    doc->Locked = 0;

    // Without the cue editor the click says so.
    options.EnableCueProperties = true;
    view->Editing().Hooks().showCueEditor = nullptr;
    const bool wasTestMode = MessageBoxTestMode::IsEnabled();
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    ClickAt(wxPoint(Column(ColumnType).x + 5, row.y + 5));
    const std::vector<MessageBoxRequest> shown = MessageBoxTestMode::Shown();
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::Enable(wasTestMode);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The cue properties box is not available yet.");

    // The play button fires its row at once.
    host.fired.clear();
    ClickAt(wxPoint(Column(ColumnPlay).x + 5, row.y + 5));
    Settle();
    EXPECT_EQ(host.fired, std::vector<int32_t>{1});
    EXPECT_EQ(CRecordItemIcon::GetTipTextAt(*Rows().GetRowAt(0), ColumnComponents, wxPoint(3, 3 * 22 + 3), true),
              "Command\n(none)");
}

TEST_F(ReportPaintingTest, NotesZoneEditsWithoutClickToEditAndADoubleClickNever)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    options.EnableClickToEdit = false;
    const int notesY = Base() + 10;
    struct Case {
        const char* name;
        int below;
        bool doubleClick;
        bool opens;
    };
    const Case cases[] = {
        {"second click on the notes", notesY, false, true},
        {"second click on the name without the option", 4, false, false},
        {"double click on the notes", notesY, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->CancelInPlaceEdit();
        Rows().ClearSelection();
        Click(0, c.below);
        Settle();
        Click(0, c.below);
        if (c.doubleClick)
            Mouse(wxEVT_LEFT_DCLICK, 0, false, c.below);
        wxWindow* editor = WaitForEditor();
        EXPECT_EQ(editor != nullptr, c.opens);
        if (editor) {
            EXPECT_TRUE(editor->HasFlag(wxTE_MULTILINE)) << "the notes editor";
        }
    }
    // The notes go to the cue's page as one undo step.
    Rows().ClearSelection();
    Click(0, notesY);
    Settle();
    Click(0, notesY);
    auto* editor = dynamic_cast<wxTextCtrl*>(WaitForEditor());
    ASSERT_NE(editor, nullptr);
    editor->ChangeValue("Play softly");
    editor->MarkDirty();   // as typing does
    view->CommitInPlaceEdit();
    Settle();
    auto* cue = static_cast<CLyricItem*>(doc->Cues[0]);
    EXPECT_EQ(cue->Slides[0].Note, "Play softly");
    SendCommand(frame, 57643);
    EXPECT_NE(static_cast<CLyricItem*>(doc->Cues[0])->Slides[0].Note, "Play softly");
}

// A page whose note is one line of a megabyte, of one word or of many, is painted with
// as much of it as its rows hold: only what could be shown is measured (the whole line,
// measured again for every character it was cut by, held the window for minutes).
TEST_F(ReportPaintingTest, ANoteOfAMegabyteLineShowsItsFirstLines)
{
    wxString words;
    while (words.length() < 1048576)
        words += "abcdefg ";
    for (const wxString& note : {wxString(wxUniChar('x'), 1048576), words}) {
        SCOPED_TRACE(note.Left(10));
        doc->Cues.DeleteAll();
        CLyricItem* cue = Lyric(1);
        cue->Slides[0].NoteType = 2;
        cue->Slides[0].Note = note;
        Rebuild();
        const wxImage row = PaintRow(0);
        const int left = Column(ColumnType).GetRight() + 4;
        std::vector<int> inkedLines;
        for (int y = Base() + 2; y < row.GetHeight() - 2; ++y) {
            int ink = 0;
            for (int x = left; x < row.GetWidth(); ++x)
                if (const wxColour c = At(row, x, y); c.Red() + c.Green() + c.Blue() < 200)
                    ++ink;
            if (ink > 0)
                inkedLines.push_back(y);
        }
        EXPECT_GT(inkedLines.size(), 4u) << "the note's text is drawn";
    }
}

// The note's layout reads no more of the note than its lines hold: of a megabyte line only the
// first lines are laid out, each within the width, words whole where a blank allows; paragraphs
// take a line each, a run of blanks between lines is passed over however long it is.
TEST_F(ReportPaintingTest, NoteLayoutIsBoundedByItsLines)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(Report().GetPaintManager().GetTextFont());
    const int width = 300;
    wxString words;
    while (words.length() < 1048576)
        words += "abcdefg ";
    const struct {
        wxString note;
        int room;
        std::vector<wxString> lines;   // empty: checked by the bounds only
        bool more;
    } cases[] = {
        {wxString(wxUniChar('x'), 1048576), 3, {}, true},
        {words, 3, {}, true},
        {"ab\n\ncd\n\n", 5, {"ab", "", "cd"}, false},
        {"ab\ncd\nef", 2, {"ab", "cd"}, true},
        {"a" + wxString(' ', 100000) + "b", 3, {}, false},
        {"", 3, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.Left(12));
        const NoteLines laid = LayOutNoteLines(dc, c.note, width, c.room);
        EXPECT_EQ(laid.more, c.more);
        EXPECT_LE(laid.lines.size(), size_t(c.room));
        if (!c.lines.empty()) {
            EXPECT_EQ(laid.lines, c.lines);
        }
        size_t laidOut = 0;
        for (const wxString& line : laid.lines) {
            EXPECT_LE(dc.GetTextExtent(line.Strip(wxString::trailing)).x, width) << line.Left(20);
            laidOut += line.length();
            if (c.note == words && !line.empty()) {
                EXPECT_TRUE(line.EndsWith("abcdefg") || line.EndsWith(" ")) << line.Right(10);
            }
        }
        EXPECT_LE(laidOut, size_t(c.room) * (width + 1));
        if (c.note.StartsWith("a ")) {
            ASSERT_EQ(laid.lines.size(), 2u);
            EXPECT_EQ(laid.lines[1], "b");
        }
        if (c.note.length() >= 1048576) {
            EXPECT_EQ(laid.lines.size(), size_t(c.room));
        }
    }
}

TEST_F(ReportPaintingTest, ChorusPageNamesTakeTheHighlightColour)
{
    CLyricItem* song = Paged(1, 2);   // a verse, then a chorus
    song->Expanded = 1;
    song->Slides[0].Title = song->Slides[1].Title = "Amazing grace how sweet";
    song->Slides[0].TitleType = song->Slides[1].TitleType = 1;
    options.HighlightChorusNames = true;
    options.HighlightChorusNamesColor = 0x0000FF;   // red
    view->ApplyFont();
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 3);
    const wxRect name = Column(ColumnName);
    const auto redPixels = [&](int rowIndex) {
        const wxImage row = PaintRow(rowIndex);
        int red = 0;
        for (int y = 0; y < Base(); ++y)
            for (int x = name.x; x < name.GetRight(); ++x)
                red += At(row, x, y) == *wxRED;
        return red;
    };
    EXPECT_EQ(redPixels(1), 0) << "the verse";
    EXPECT_GT(redPixels(2), 10) << "the chorus";
    options.HighlightChorusNames = false;
    view->ApplyFont();
    EXPECT_EQ(redPixels(2), 0);
}

TEST_F(ReportPaintingTest, ScriptFontOfTheOptionsSetsTheRowHeightAndItsEffects)
{
    const int small = Report().GetPaintManager().GetBaseRowHeight();
    EXPECT_GE(small, 16 + 6);
    options.ScriptFontPoints = 28;
    options.ScriptFontBold = options.ScriptFontUnderline = options.ScriptFontStrikeout = true;
    view->ApplyFont();
    const wxFont& font = Report().GetPaintManager().GetTextFont();
    EXPECT_EQ(font.GetPointSize(), 28);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(font.GetUnderlined());
    EXPECT_TRUE(font.GetStrikethrough());
    EXPECT_GT(Report().GetPaintManager().GetBaseRowHeight(), small);
}

TEST_F(ReportPaintingTest, TipsFollowTheMouseAndTheExpanderSaysWhatComesNext)
{
    CLyricItem* song = Paged(1, 2);
    song->Expanded = 1;
    song->Slides[0].Advance = 1;
    song->Slides[0].AdvanceTime = 2500;
    Rebuild();
    const auto move = [&](int rowIndex, int position, const wxPoint& offset) {
        const wxRect cell = Report().GetCellRect(rowIndex, position);
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(cell.GetTopLeft() + offset);
        event.SetEventObject(Report().GetBody());
        Report().GetBody()->GetEventHandler()->ProcessEvent(event);
        return CReportTipWindow::GetText();
    };
    EXPECT_EQ(move(1, ColumnPlay, wxPoint(5, 5)), "Play");
    EXPECT_EQ(move(1, ColumnAdvance, wxPoint(5, 5)), "Timed advance: 2.5");
    EXPECT_EQ(move(0, ColumnExpander, wxPoint(5, 5)), "Collapse");
    EXPECT_EQ(move(1, ColumnNumber, wxPoint(5, 5)), "");

    // A click on the expander collapses the cue; the tip offers to expand it again.
    const wxRect expander = Report().GetCellRect(0, ColumnExpander);
    ClickAt(expander.GetTopLeft() + wxPoint(5, 5));
    Settle();
    EXPECT_EQ(Rows().GetRowCount(), 1);
    EXPECT_EQ(CReportTipWindow::GetText(), "Expand");
    CReportTipWindow::Hide();
}

TEST_F(ReportPaintingTest, RowsDoNotScrollUnderAnOpenEditor)
{
    for (int uid = 1; uid <= 40; ++uid)
        Lyric(uid);
    Rebuild();
    auto* body = dynamic_cast<wxVScrolledWindow*>(Report().GetBody());
    ASSERT_NE(body, nullptr);
    Rows().SelectRow(0);
    SendCommand(frame, 33339);
    Settle();
    ASSERT_NE(view->GetInPlaceEditor(), nullptr);
    const auto scroll = [&] {
        wxScrollWinEvent line(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
        line.SetEventObject(body);
        body->GetEventHandler()->ProcessEvent(line);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.SetEventObject(body);
        body->GetEventHandler()->ProcessEvent(wheel);
        Settle();
    };
    scroll();
    EXPECT_EQ(body->GetVisibleRowsBegin(), 0u);
    view->CancelInPlaceEdit();
    scroll();
    EXPECT_GT(body->GetVisibleRowsBegin(), 0u);
}

} // namespace
