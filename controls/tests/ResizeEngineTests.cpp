// The anchor layout: growth arithmetic per anchor, even sizes, the creation size as the
// minimum, and the entries' registration rules.
#include "controls/ResizeEngine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A form whose children are plain rectangles.
class FakeForm : public IResizeHost {
public:
    std::map<unsigned, ResizeRect> byId;
    std::map<void*, ResizeRect> byWindow;
    int moves = 0;

    bool FindChild(const CResizeInfo& entry, ResizeRect& windowRect, ResizeRect& clientRect) override
    {
        ResizeRect* rect = Lookup(entry);
        if (!rect)
            return false;
        windowRect = *rect;
        clientRect = {0, 0, rect->Width(), rect->Height()};
        return true;
    }
    void MoveChild(const CResizeInfo& entry, const ResizeRect& newRect, const ResizeRect&) override
    {
        *Lookup(entry) = newRect;
        ++moves;
    }

private:
    ResizeRect* Lookup(const CResizeInfo& entry)
    {
        if (entry.nID == 0) {
            auto found = byWindow.find(entry.pWnd);
            return found == byWindow.end() ? nullptr : &found->second;
        }
        auto found = byId.find(entry.nID);
        return found == byId.end() ? nullptr : &found->second;
    }
};

} // namespace

TEST(ResizeAnchor, MovesAndStretchesByTheAnchorBits)
{
    const ResizeRect start{10, 20, 50, 40};
    struct Case {
        unsigned anchor;
        int dx, dy;
        ResizeRect expected;
    } cases[] = {
        {0x00, 10, 10, {10, 20, 50, 40}},
        {0x01, 10, 0, {20, 20, 60, 40}},
        {0x02, 0, 10, {10, 30, 50, 50}},
        {0x03, 10, 6, {20, 26, 60, 46}},
        {0x04, 10, 10, {10, 20, 60, 40}},
        {0x06, 10, 10, {10, 30, 60, 50}},   // bottom, stretched in width
        {0x08, 10, 10, {10, 20, 50, 50}},
        {0x0C, 10, 10, {10, 20, 60, 50}},
        {0x05, 10, 0, {10, 20, 60, 40}},    // stretch without halving: no move
        {0x0A, 0, 10, {10, 20, 50, 50}},    // stretches in height and does not move
        {0x85, 10, 0, {15, 20, 60, 40}},    // stretches by half and moves by half
        {0x10, 10, 0, {15, 20, 55, 40}},    // half of the growth
        {0x10, 1, 0, {10, 20, 50, 40}},     // half of 1 is 0
        {0x20, 0, 11, {10, 25, 50, 45}},
        {0x11, 10, 0, {20, 20, 60, 40}},    // 0x10 only counts without 0x01
        {0x90, 10, 0, {12, 20, 52, 40}},    // halved, then half of that
        {0x84, 10, 0, {10, 20, 55, 40}},
        {0x48, 0, 10, {10, 20, 50, 45}},
        {0x42, 0, -10, {10, 15, 50, 35}},   // shrinking halves toward zero
        {0x10, -3, 0, {9, 20, 49, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyResizeAnchor(start, c.anchor, c.dx, c.dy), c.expected) << "anchor " << c.anchor;
}

TEST(ResizeEngine, LaysOutFromTheCreationSizeAndNeverBelowIt)
{
    FakeForm form;
    form.byId[1001] = {10, 10, 50, 30};
    CResizeEngine engine(300, &form);
    engine.InitOriginalSize(200, 100);
    engine.AddControl(1001, ANCHOR_MOVE_RIGHT);

    engine.OnSize(RESIZE_RESTORED, 200, 100);
    EXPECT_EQ(form.byId[1001].left, 10);
    EXPECT_TRUE(engine.IsInitialized());

    // Smaller than the creation size: nothing moves.
    engine.OnSize(RESIZE_RESTORED, 150, 80);
    EXPECT_EQ(form.byId[1001].left, 10);
    // Growing by 10 beyond the creation size moves by 10, not by the 60 from the small size.
    engine.OnSize(RESIZE_RESTORED, 210, 100);
    EXPECT_EQ(form.byId[1001].left, 20);
}

TEST(ResizeEngine, MinimizedChangesNothingAndRestoreContinuesFromTheLastLayout)
{
    FakeForm form;
    form.byId[7] = {0, 0, 10, 10};
    CResizeEngine engine(1, &form);
    engine.InitOriginalSize(100, 100);
    engine.AddControl(7, ANCHOR_MOVE_RIGHT | ANCHOR_MOVE_DOWN);
    engine.OnSize(RESIZE_RESTORED, 120, 100);
    EXPECT_EQ(form.byId[7].left, 20);
    const int moves = form.moves;
    engine.OnSize(RESIZE_MINIMIZED, 0, 0);
    engine.OnSize(RESIZE_MAXHIDE, 500, 500);
    EXPECT_EQ(form.moves, moves);
    EXPECT_EQ(engine.GetLastWidth(), 120);
    engine.OnSize(RESIZE_MAXIMIZED, 130, 110);
    EXPECT_EQ(form.byId[7].left, 30);
    EXPECT_EQ(form.byId[7].top, 10);
}

TEST(ResizeEngine, OddSizesLayOutAsTheEvenSizeBelow)
{
    FakeForm form;
    form.byId[5] = {0, 0, 10, 10};
    CResizeEngine engine(1, &form);
    engine.InitOriginalSize(200, 200);
    engine.AddControl(5, ANCHOR_MOVE_RIGHT);
    engine.OnSize(RESIZE_RESTORED, 301, 201);
    EXPECT_EQ(engine.GetLastWidth(), 300);
    EXPECT_EQ(engine.GetLastHeight(), 200);
    EXPECT_EQ(form.byId[5].left, 100);
}

TEST(ResizeEngine, RegistrationRules)
{
    FakeForm form;
    int a = 0, b = 0;
    form.byWindow[&a] = {0, 0, 10, 10};
    CResizeEngine engine(0x17C, &form);
    engine.AddControl(10, 0);                       // anchor 0: nothing
    engine.AddControl(11, ANCHOR_MOVE_RIGHT);
    engine.AddControl(11, ANCHOR_MOVE_DOWN);        // ids are not merged
    engine.AddWindow(&a, ANCHOR_MOVE_RIGHT);
    engine.AddWindow(&b, ANCHOR_MOVE_DOWN);
    engine.AddWindow(&a, ANCHOR_HALF_MOVE_RIGHT);   // a window registered again keeps one entry
    ASSERT_EQ(engine.GetEntries().size(), 4u);
    EXPECT_EQ(engine.GetEntries()[2].wAnchor, ANCHOR_HALF_MOVE_RIGHT);

    wxString key;
    engine.GetKeyName(key);
    EXPECT_EQ(key, "17c");

    // Missing children are skipped; an empty stored rectangle takes the client rectangle.
    engine.InitOriginalSize(100, 100);
    engine.OnSize(RESIZE_RESTORED, 110, 100);
    EXPECT_EQ(form.byWindow[&a].left, 5);
    EXPECT_EQ(engine.GetEntries()[2].rc, (ResizeRect{0, 0, 10, 10}));
    EXPECT_EQ(form.moves, 1);
}

TEST(ResizeEngine, ResetKeepsTheAnchorsAndTakesTheNextCreationSize)
{
    FakeForm form;
    form.byId[3] = {0, 0, 10, 10};
    CResizeEngine engine(0x1234, &form);
    RegisterDialogTemplateSize(0x1234, 120, 80);
    engine.InitOriginalSize();
    EXPECT_EQ(engine.GetOriginalWidth(), 120);
    engine.AddControl(3, ANCHOR_STRETCH_WIDTH);
    engine.OnSize(RESIZE_RESTORED, 140, 80);
    EXPECT_EQ(form.byId[3].right, 30);
    engine.Reset();
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(engine.GetLastWidth(), 0);
    EXPECT_EQ(engine.GetEntries().size(), 1u);
    engine.InitOriginalSize(140, 80);
    engine.OnSize(RESIZE_RESTORED, 150, 80);
    EXPECT_EQ(form.byId[3].right, 40);
}

TEST(DialogTemplateSize, UnregisteredIsZero)
{
    EXPECT_EQ(GetDialogTemplateSize(0xFFFF0), (DialogTemplateSize{0, 0}));
    RegisterDialogTemplateSize(0xFFFF1, 300, 200);
    EXPECT_EQ(GetDialogTemplateSize(0xFFFF1), (DialogTemplateSize{300, 200}));
}
