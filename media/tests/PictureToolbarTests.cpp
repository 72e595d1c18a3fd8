// The picture tool bar's behaviour: what it tells the observed media data and how it
// follows changes made elsewhere.
#include "media/MediaData.h"
#include "media/Observer.h"

#include <gtest/gtest.h>

namespace {

// Items are opaque to the tool bar; the hooks below tell their cue types.
struct FakeItem {
    int cueType;
};
// The result is only a handle: no real CItem stands behind it, so it must never be dereferenced as
// one. The cue type hook casts it back to FakeItem.
CItem* AsItem(FakeItem& item)
{
    return reinterpret_cast<CItem*>(&item);
}

// Keeps a copy of each record it is sent, in order, so a test can check both the number of
// notifications and their contents. A null hint is not recorded.
struct Recorder : CObserver {
    std::vector<CPictureToolbarState> states;
    void Update(const CPictureToolbarState* hint, CItem*) override
    {
        if (hint)
            states.push_back(*hint);
    }
    CPictureToolbarState GetState() override { return {}; }
};

// Holds the logic under test together with what its hooks report. The hooks capture this, so a
// Toolbar must stay where it was built; a copy's hooks would still write to the first one.
struct Toolbar {
    int beeps = 0;
    std::vector<int> filledKinds;
    CPictureToolbarLogic logic{
        [](const CItem* item) { return reinterpret_cast<const FakeItem*>(item)->cueType; },
        [this](CItem*, int pageKind, std::vector<wxString>& entries, int& selection) {
            filledKinds.push_back(pageKind);
            // The list is the same for both kinds of page, but the selection differs: kind 3
            // starts on "Fit", others on "Stretch". That lets a test see from the selection which
            // kind was asked for.
            entries = {"Stretch", "Fit", "Center"};
            selection = pageKind == 3 ? 1 : 0;
        },
        [this] { ++beeps; }};
};

} // namespace

TEST(PictureToolbar, OpensWithBackgroundFormatsAndFourAngles)
{
    Toolbar bar;
    bar.logic.InitDialog();
    // Before any item is set the bar asks for kind 3. Below, SetItem with false asks for kind 1
    // and with true for kind 3 again, even though the item is the same.
    EXPECT_EQ(bar.filledKinds, std::vector<int>{3});
    EXPECT_EQ(bar.logic.RotationEntries, (std::vector<wxString>{"0", "90", "180", "270"}));
    EXPECT_EQ(bar.logic.FormatSelection, 1);
    FakeItem image{2};
    bar.logic.SetItem(AsItem(image), false);
    bar.logic.SetItem(AsItem(image), true);
    EXPECT_EQ(bar.filledKinds, (std::vector<int>{3, 1, 3}));
}

TEST(PictureToolbar, TellsTheSubjectOfEachChangeButNotItself)
{
    Toolbar bar;
    bar.logic.InitDialog();
    CMediaDataBG data;
    Recorder other;
    data.Attach(&other);
    bar.logic.SetSubject(&data);
    // The recorder and the tool bar itself, which SetSubject attached.
    ASSERT_EQ(data.GetObservers().size(), 2u);

    bar.logic.OnFormatSelChange(2);
    bar.logic.OnRotationSelChange(1);
    // 45 is not among the four listed angles, so it can only arrive as typed text.
    bar.logic.OnRotationEditChange("45");
    ASSERT_EQ(other.states.size(), 3u);
    EXPECT_EQ(other.states[0].PictureFormatText, "Center");
    EXPECT_EQ(other.states[0].PictureFormatIndex, 2);
    EXPECT_EQ(other.states[1].RotateAngle, 90);
    EXPECT_EQ(other.states[2].RotateAngle, 45);
    // Its own notification did not come back into it.
    EXPECT_EQ(bar.logic.RotationText, "45");
}

TEST(PictureToolbar, TakesTheRecordOfOthers)
{
    Toolbar bar;
    bar.logic.InitDialog();
    FakeItem image{2}, key{15};

    CPictureToolbarState state;
    state.PictureFormatText = "Fit";
    state.PictureFormatIndex = 2;
    state.RotateAngle = 180;
    bar.logic.Update(&state, AsItem(image));   // no subject yet: ignored
    EXPECT_EQ(bar.logic.Item, nullptr);

    CMediaDataFG data;
    bar.logic.SetSubject(&data);
    struct Case {
        const char* text;
        int index, angle;
        bool rotation;
        FakeItem* item;
        int formatSelection, rotationSelection;
        const char* rotationText;
        bool enabled;
    };
    const Case cases[] = {
        {"Fit", 2, 180, true, &image, 1, 2, "180", true},        // the text wins over the index
        {"Unknown", 2, 45, true, nullptr, 2, -1, "45", true},    // the index; the angle as edit text
        {"Unknown", 7, 0, true, nullptr, -1, 0, "0", true},      // outside the list: none
        {"Fit", 0, 90, false, nullptr, 1, 1, "90", false},       // rotation switched off
        {"Fit", 0, 90, true, &key, 1, 1, "90", false},           // keyed-message cues never rotate
    };
    // One bar takes all the records in turn, so the order of the rows matters to the checks after
    // the loop: they see what the last row left behind.
    for (const Case& c : cases) {
        state = {c.text, c.index, c.angle, c.rotation};
        bar.logic.Update(&state, c.item ? AsItem(*c.item) : nullptr);
        EXPECT_EQ(bar.logic.FormatSelection, c.formatSelection) << c.text << c.index;
        EXPECT_EQ(bar.logic.RotationSelection, c.rotationSelection) << c.angle;
        EXPECT_EQ(bar.logic.RotationText, c.rotationText);
        EXPECT_EQ(bar.logic.RotationEnabled, c.enabled) << c.angle;
    }
    EXPECT_EQ(bar.logic.Item, AsItem(key));

    // The bar reports what it settled on, not the record it received: index 0 came in, but "Fit"
    // was found at 1, and rotation was allowed by the record but refused for the cue type.
    const CPictureToolbarState back = bar.logic.GetState();
    EXPECT_EQ(back.PictureFormatText, "Fit");
    EXPECT_EQ(back.PictureFormatIndex, 1);
    EXPECT_EQ(back.RotateAngle, 90);
    EXPECT_FALSE(back.RotationEnabled);
}

// Two rules apply, one or the other. Text with anything but digits keeps just its digits, or
// becomes "0" if none are left. Text of digits alone loses its last digit until it is at most 360,
// as in 9999, 999, 99. The result says whether the text was changed.
TEST(PictureToolbar, AngleTextRule)
{
    struct Case {
        const char* typed;
        const char* kept;
        bool changed;
    };
    const Case cases[] = {
        {"90", "90", false},       {"360", "360", false},   {"361", "36", true},
        {"9999", "99", true},      {"3600", "360", true},   {"", "0", true},
        {"abc", "0", true},        {"4a5", "45", true},     {"-90", "90", true},
        {"a999", "999", true},     // digits kept from a mixed text are not shortened
        {"123456789012345678901234", "123", true},
    };
    for (const Case& c : cases) {
        // A copy, since the check rewrites the text in place.
        wxString text = c.typed;
        EXPECT_EQ(ValidatePictureAngle(text), c.changed) << c.typed;
        EXPECT_EQ(text, c.kept) << c.typed;
    }

    Toolbar bar;
    // Correcting the text beeps once; the second call passes text that needs no correction, so the
    // count stays at 1.
    bar.logic.OnRotationEditUpdate("12x");
    EXPECT_EQ(bar.logic.RotationText, "12");
    EXPECT_EQ(bar.beeps, 1);
    bar.logic.OnRotationEditUpdate("12");
    EXPECT_EQ(bar.beeps, 1);
}
