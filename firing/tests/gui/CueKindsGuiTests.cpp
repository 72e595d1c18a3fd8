// The cue type check list drawn on a real display (a disabled entry shows its grey
// icon and grey text, read by pixels) and the slide range page of a presentation cue
// (one slide, a Slide In past Slide Out, an emptied edit).
#include "firing/CueKinds.h"
#include "dialogs/firing/CuePropertiesPartPPT.h"
#include "dialogs/firing/CueTypeCheckListBox.h"
#include "model/MediaItem.h"
#include "model/CommentItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Works the event loop by hand, as no main loop runs during a test. It stays for the whole time
// asked and watches no condition, so whatever a caller waits for has to happen within that time.
void Pump(int milliseconds = 50)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        // The idle pass also deletes windows whose Destroy() only scheduled them. Without it a
        // frame destroyed in TearDown would live on into the next test.
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The list's own drawing of one entry into a bitmap.
class DrawnList : public CCueTypeCheckListBox {
public:
    using CCueTypeCheckListBox::CCueTypeCheckListBox;
    // Calls the control's own measuring and drawing handlers on a memory bitmap, so the pixels
    // don't depend on the window being shown or uncovered. The bitmap is as tall as the entry
    // measures itself.
    wxImage DrawEntry(int entry)
    {
        const wxSize size(320, OnMeasureItem(entry));
        wxBitmap bitmap(size);
        {
            // The inner block ends the DC's life before the bitmap is converted; a bitmap still
            // selected into a DC should not be read.
            wxMemoryDC dc(bitmap);
            // White has spread 0 and red 255, so untouched background falls into none of the three
            // counts.
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            OnDrawItem(dc, wxRect(size), entry);
        }
        return bitmap.ConvertToImage();
    }
};

struct Pixels {
    int coloured = 0;     // not grey
    int textGrey = 0;     // (128, 128, 128) give or take antialiasing
    int dark = 0;         // near black text
};

// Looks at columns x0 up to but not including x1 over the full height, with x1 cut to the image
// width.
Pixels Count(const wxImage& image, int x0, int x1)
{
    Pixels p;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = x0; x < std::min(x1, image.GetWidth()); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            const int spread = std::max({r, g, b}) - std::min({r, g, b});
            // The spread between the strongest and weakest channel tells colour from grey: (200,
            // 40, 40) has 160 and is coloured, (128, 128, 128) is textGrey, (30, 30, 30) is dark,
            // and (90, 90, 90) is left out. Smoothed edges of black text can land in textGrey, so
            // an enabled name is known by its dark pixels alone.
            if (spread > 20)
                ++p.coloured;
            else if (spread < 8 && r >= 118 && r <= 138)
                ++p.textGrey;
            else if (spread < 8 && r < 70)
                ++p.dark;
        }
    }
    return p;
}

class CueKindsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        // Clears what an earlier test left, so that Boxes() holds this test's messages only.
        MessageBoxTestMode::Clear();
        frame = new wxFrame(nullptr, wxID_ANY, "kinds", wxPoint(40, 40), wxSize(420, 320));
    }
    void TearDown() override
    {
        frame->Destroy();
        Pump(30);
        MessageBoxTestMode::Clear();
    }
    static std::vector<wxString> Boxes()
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }
    wxFrame* frame = nullptr;
};

TEST_F(CueKindsGui, EveryKindHasItsNameAndIcons)
{
    // The position is the kind number: "Lyric" is 0 and "PDF" is 17. A kCueKindCount below 18
    // would not compile, and a larger one would leave null names at the end.
    const char* names[kCueKindCount] = {"Lyric", "Bible", "Text", "Image", "Animation", "Video File",
                                        "Video DVD", "Video Feed", "Slideshow", "Web", "Sound", "Section",
                                        "Script control", "Sound control", "Comment", "Black", "White", "PDF"};
    for (int i = 0; i < kCueKindCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(GetCueKindName(i), names[i]);
        EXPECT_TRUE(GetCueKindIcon(i, false).IsOk());
        EXPECT_TRUE(GetCueKindIcon(i, true).IsOk());
    }
    // Numbers outside the table are answered, not refused: one past the end has an empty name, and
    // -1 gives an icon that is not Ok.
    EXPECT_EQ(GetCueKindName(kCueKindCount), "");
    EXPECT_FALSE(GetCueKindIcon(-1, false).IsOk());
}

TEST_F(CueKindsGui, DisabledEntriesDrawGreyIconsAndGreyText)
{
    auto* list = new DrawnList(frame);
    // Kinds go in by number, so entry n is kind n and the cases below can use one number for both.
    for (int kind = 0; kind < kCueKindCount; ++kind)
        list->AddKind(kind);
    frame->Show();
    Pump(80);
    // These columns must match where OnDrawItem puts the icon and the name. If the drawing moves,
    // the counts would read the wrong strip.
    const int iconLeft = 13 + 2 + CCueTypeCheckListBox::IconOffset();
    const int iconRight = iconLeft + 32;
    const int textLeft = 13 + 2 + CCueTypeCheckListBox::TextOffset();
    struct Case {
        int kind;
        bool greyPicture;   // a grey picture of its own when disabled
    };
    // Kinds marked true must lose all colour when disabled; the others keep their coloured icon,
    // and only their name turns grey.
    const Case cases[] = {{0, true}, {1, true}, {6, true}, {7, true}, {8, true}, {17, true},
                          {2, false}, {3, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(GetCueKindName(c.kind));
        list->EnableEntry(c.kind, true);
        const wxImage enabled = list->DrawEntry(c.kind);
        list->EnableEntry(c.kind, false);
        const wxImage disabled = list->DrawEntry(c.kind);
        EXPECT_GT(Count(enabled, iconLeft, iconRight).coloured, 40);
        if (c.greyPicture)
            EXPECT_EQ(Count(disabled, iconLeft, iconRight).coloured, 0);
        else
            EXPECT_GT(Count(disabled, iconLeft, iconRight).coloured, 40);
        // The name: dark when enabled, grey when disabled.
        EXPECT_GT(Count(enabled, textLeft, 320).dark, 5);
        EXPECT_EQ(Count(disabled, textLeft, 320).dark, 0);
        EXPECT_GT(Count(disabled, textLeft, 320).textGrey, 5);
    }
    // A disabled list draws every entry disabled.
    list->EnableEntry(0, true);
    // Entry 0 was enabled again just before, so its grey can only come from the list's own state.
    // It has to be a kind with a grey picture: kind 2 would stay coloured either way.
    list->Enable(false);
    EXPECT_EQ(Count(list->DrawEntry(0), iconLeft, iconRight).coloured, 0);
}

// The page is given the address of pointer, so pointer and item are fixture members: they outlive
// the page, which goes with the frame in TearDown.
class SlideRangePage : public CueKindsGui {
protected:
    // Pages and range are set before SetItem, which fills the edits and the spin limits from them.
    // The loop tops up whatever page count a new item has, and the check after it catches one that
    // starts with too many.
    void Open(int slides, int in, int out)
    {
        item = std::make_unique<CPDFItem>();
        while (item->GetPageCount() < slides)
            item->Slides.AppendBlankPage();
        ASSERT_EQ(item->GetPageCount(), slides);
        item->SlideIn = in;
        item->SlideOut = out;
        pointer = item.get();
        page = new CCuePropertiesPartPPT(frame);
        ASSERT_TRUE(page->SetItem(&pointer));
        page->Show();
        Pump(50);
    }
    // Calls the focus handler directly instead of moving the focus, so the check runs without
    // depending on the window system.
    void Leave(wxTextCtrl* edit, const wxString& text)
    {
        edit->SetValue(text);
        if (edit == page->GetSlideInEdit())
            page->OnSlideInKillFocus();
        else
            page->OnSlideOutKillFocus();
    }
    std::unique_ptr<CPDFItem> item;
    CMainItem* pointer = nullptr;
    CCuePropertiesPartPPT* page = nullptr;
};

TEST_F(SlideRangePage, OnlyPresentationsAreAccepted)
{
    CCommentItem comment;
    CMainItem* other = &comment;
    auto* lone = new CCuePropertiesPartPPT(frame);
    EXPECT_FALSE(lone->SetItem(&other));
    Open(4, 2, 3);
    EXPECT_EQ(page->GetSlideInEdit()->GetValue(), "2");
    EXPECT_EQ(page->GetSlideOutEdit()->GetValue(), "3");
    // Each limit comes from the other edit or the page count: with 2 to 3 of 4 slides, Slide In
    // may go up to 3 and Slide Out from 2 to 4.
    EXPECT_EQ(page->GetSlideInSpin()->GetMax(), 3);
    EXPECT_EQ(page->GetSlideOutSpin()->GetMin(), 2);
    EXPECT_EQ(page->GetSlideOutSpin()->GetMax(), 4);
    lone->Destroy();
}

TEST_F(SlideRangePage, OneSlideAcceptsOnlyOne)
{
    Open(1, 1, 1);
    struct Case {
        bool slideIn;
        const char* typed;
        int expectedIn, expectedOut;
        size_t messages;
    };
    // With one slide both edits allow just 1, so 2, 0 and -3 each bring one message and fall back
    // to 1. Every case ends at 1 and 1, which is where the next one starts.
    const Case cases[] = {
        {true, "1", 1, 1, 0},
        {true, "2", 1, 1, 1},
        {false, "2", 1, 1, 1},
        {false, "0", 1, 1, 1},
        {true, "-3", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.slideIn ? "in " : "out ") << c.typed);
        MessageBoxTestMode::Clear();
        Leave(c.slideIn ? page->GetSlideInEdit() : page->GetSlideOutEdit(), c.typed);
        EXPECT_EQ(item->SlideIn, c.expectedIn);
        EXPECT_EQ(item->SlideOut, c.expectedOut);
        EXPECT_EQ(page->GetSlideInEdit()->GetValue(), "1");
        EXPECT_EQ(page->GetSlideOutEdit()->GetValue(), "1");
        EXPECT_EQ(Boxes().size(), c.messages);
    }
}

TEST_F(SlideRangePage, SlideInPastSlideOutShowsTheRangeAndTakesSlideOut)
{
    Open(5, 1, 3);
    // Slide In may run from 1 to Slide Out, here 3, so 4 is refused with one message and becomes
    // 3.
    Leave(page->GetSlideInEdit(), "4");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Please enter an integer between 1 and 3.");
    EXPECT_EQ(item->SlideIn, 3);
    EXPECT_EQ(item->SlideOut, 3);
    EXPECT_EQ(page->GetSlideInEdit()->GetValue(), "3");
    EXPECT_EQ(page->GetLastEdit(), CCuePropertiesPartPPT::IDC_SLIDE_IN);

    // Slide Out below Slide In: checked first when it was left last, and takes Slide In.
    MessageBoxTestMode::Clear();
    // Goes on from the state above, with both ends at 3: the allowed range is now 3 to 5, and 2 is
    // put back to 3.
    Leave(page->GetSlideOutEdit(), "2");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Please enter an integer between 3 and 5.");
    EXPECT_EQ(item->SlideOut, 3);
}

TEST_F(SlideRangePage, AnEmptiedEditBecomesOneBeforeTheCheck)
{
    Open(5, 2, 4);
    int changes = 0;
    // The page's change event is a command event and travels up to its parent, so the frame can
    // count it.
    frame->Bind(EVT_CUE_PAGE_CHANGED, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetId(), 1426);
        ++changes;
    });
    frame->Show();
    Pump(50);
    // The 1 that replaces the empty text lies within 1 to 4, so it is stored without a message.
    Leave(page->GetSlideInEdit(), "");
    EXPECT_EQ(page->GetSlideInEdit()->GetValue(), "1");
    EXPECT_EQ(item->SlideIn, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_GT(changes, 0);

    // An emptied Slide Out is 1 too, which is below Slide In: it takes Slide In's value.
    Leave(page->GetSlideInEdit(), "3");
    MessageBoxTestMode::Clear();
    Leave(page->GetSlideOutEdit(), "");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(item->SlideOut, 3);
    EXPECT_EQ(page->GetSlideOutEdit()->GetValue(), "3");
}

} // namespace
