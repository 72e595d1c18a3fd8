/*
 * Pins down the picture transition table and its older numberings, the loading of video transition
 * plug-ins, and the notification of observers by a subject. The table tests compare fixed
 * positions, so adding or moving a group breaks them on purpose-built numbers. The plug-in tests
 * fill a temporary folder with prebuilt libraries before the loader scans it, then look at the
 * sorted result. In the observer test two recorders share one log, which shows who was told and in
 * what order.
 */
#include "media/Observer.h"
#include "media/TransitionTable.h"
#include "platform/Archive.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(TransitionTable, GroupsAndVariantsInStoredOrder)
{
    CEffectArray table;
    BuildTransitionTable(table);
    ASSERT_EQ(table.size(), 46u);
    size_t variants = 0;
    for (const CLTrans2& group : table)
        variants += group.Variants.size();
    EXPECT_EQ(variants, 156u);
    EXPECT_EQ(table[0].Name, wxS("cut"));
    EXPECT_EQ(table[0].Variants[0].Code, 1000);
    EXPECT_EQ(table[1].Variants[0].Grain, 33);
    EXPECT_EQ(table[18].Name, wxS("laser"));
    EXPECT_EQ(table[18].NoLegacyNumber, 1);
    EXPECT_EQ(table[35].Variants[1].Grain, 17);   // wipe: per-variant defaults
    EXPECT_EQ(table[35].Variants[2].Grain, 81);
    EXPECT_EQ(table[43].Variants[2].Name, wxS("BL & TR to center\t"));
    EXPECT_EQ(table[45].Variants[1].Code, 9000);

    // The loader gives the names of the user-interface language under the same ids.
    CEffectArray spanish;
    // The callback gets an id and the English name; returning the latter keeps it, so the first
    // group is renamed through its id alone.
    BuildTransitionTable(spanish, [](int id, const wxString& english) {
        return id == 51734 ? wxString(wxS("Cortar")) : english;
    });
    EXPECT_EQ(spanish[0].Name, wxS("Cortar"));
}

TEST(TransitionTable, LegacyGroupNumbers)
{
    // Groups without a legacy number, such as 18 and 25, report 1 and are left out of the count,
    // so later groups move down: 19 gives 18 after one such group, 26 gives 24 after two.
    const CEffectArray& table = GetPictureTransitionTable();
    struct Case { int position, legacy; };
    for (const Case& c : {Case{0, 0}, Case{17, 17}, Case{18, 1}, Case{19, 18}, Case{25, 1}, Case{26, 24},
                          Case{33, 29}, Case{35, 30}, Case{45, 40}})
        EXPECT_EQ(table.GetLegacyIndex(c.position), c.legacy) << c.position;
    for (const Case& c : {Case{19, 18}, Case{45, 40}, Case{5, 5}, Case{0, 0}, Case{-1, -1}, Case{24, 23},
                          Case{33, 29}})
        EXPECT_EQ(table.GetIndexFromLegacy(c.legacy), c.position) << c.legacy;
    // The highest legacy number is 40 and the last position 45. In this direction -1 passes
    // through as -1, but as a position it is refused below.
    EXPECT_THROW(table.GetIndexFromLegacy(41), CInvalidArgException);
    EXPECT_THROW(table.GetLegacyIndex(46), CInvalidArgException);
    EXPECT_THROW(table.GetLegacyIndex(-1), CInvalidArgException);
    // Every legacy number maps back to a group with that number.
    for (int n = 0; n <= 40; ++n)
        EXPECT_EQ(table.GetLegacyIndex(table.GetIndexFromLegacy(n)), n) << n;
}

TEST(TransitionTable, OldestTransitionNumbers)
{
    const CEffectArray& table = GetPictureTransitionTable();
    struct Case { int number, group, variant; };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 23, 0}, Case{10, 20, 2}, Case{17, 21, 1}, Case{30, 35, 2},
                          Case{35, 36, 4}, Case{37, 45, 1}, Case{38, 0, -1}, Case{-1, 0, -1}}) {
        // 99 is no expected result, so an output left unwritten would show up. Unknown numbers
        // such as 38 give group 0 with variant -1, which tells them apart from number 0 with
        // variant 0.
        int group = 99, variant = 99;
        MapLegacyTransitionNumber(c.number, table, group, variant);
        EXPECT_EQ(group, c.group) << c.number;
        EXPECT_EQ(variant, c.variant) << c.number;
    }
}

TEST(TransitionTable, ProfileOverrideOfDefaults)
{
    CEffectArray table;
    BuildTransitionTable(table);
    // A copy, so that the table keeps the defaults for comparison. A single number sets the step
    // delay of all variants and leaves their grain alone.
    CLTrans2 wipe = table[35];
    ApplyTransitionProfileValue(wipe, wxS("12"));
    for (size_t i = 0; i < wipe.Variants.size(); ++i) {
        EXPECT_EQ(wipe.Variants[i].StepDelay, 12);
        EXPECT_EQ(wipe.Variants[i].Grain, table[35].Variants[i].Grain);
    }
    CLTrans2 box = table[2];
    // Two numbers mean grain and step delay. The calls build on each other: "9,-5" sets the grain
    // to 9 but keeps the delay of 7, and ",3" then changes just the delay.
    ApplyTransitionProfileValue(box, wxS("0,7"));
    EXPECT_EQ(box.Variants[0].Grain, 5);
    EXPECT_EQ(box.Variants[0].StepDelay, 7);
    ApplyTransitionProfileValue(box, wxS("9,-5"));
    EXPECT_EQ(box.Variants[1].Grain, 9);
    EXPECT_EQ(box.Variants[1].StepDelay, 7);
    ApplyTransitionProfileValue(box, wxS(",3"));
    EXPECT_EQ(box.Variants[1].Grain, 9);
    EXPECT_EQ(box.Variants[1].StepDelay, 3);
    ApplyTransitionProfileValue(box, wxString());
    EXPECT_EQ(box.Variants[1].StepDelay, 3);
}

TEST(VideoTransitions, MissingFolderGivesCutAndDissolve)
{
    CVideoEffectArray table;
    LoadTransitionPlugins(table, wxString::FromUTF8(testsupport::MakeTempDir("noplugins") + "/VideoTransitions"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Name, wxS("cut"));
    EXPECT_EQ(table[1].Name, wxS("dissolve"));
    ASSERT_EQ(table[0].SubTransitions.size(), 1u);
    EXPECT_EQ(table[0].SubTransitions[0].Name, wxS("cut"));
    // Starts at a wrong value to show that the lookup resets it. The path is empty because no
    // plug-in file stands behind the built-in dissolve.
    int index = 5;
    EXPECT_TRUE(table.FindEffect(wxS("dissolve"), wxS("dissolve"), index).empty());
    EXPECT_EQ(index, 0);
}

TEST(VideoTransitions, PluginsAreLoadedAndSorted)
{
    const fs::path folder = fs::path(testsupport::MakeTempDir("plugins")) / "VideoTransitions";
    fs::create_directories(folder / "subfolder");
    const fs::path built(TEST_PLUGIN_DIR);
    fs::copy_file(built / "libtest_ZigzagTransition.so", folder / "zigzag.so");
    // The same library under two names gives two records, as duplicates are not merged. The
    // subfolder, the text file and the library that is no transition add none.
    fs::copy_file(built / "libtest_ZigzagTransition.so", folder / "zigzag-copy.dll");
    fs::copy_file(built / "libtest_AlphaTransition.so", folder / "alpha.so");
    fs::copy_file(built / "libtest_NotATransition.so", folder / "other.so");
    std::ofstream(folder / "readme.txt") << "not a library";

    CVideoEffectArray table;
    LoadTransitionPlugins(table, wxString::FromUTF8(folder.string()), [](int id, const wxString& english) {
        return id == 51735 ? wxString(wxS("disolver")) : english;
    });
    // "cut" stays first although "alpha" sorts before it. "Zigzag" comes after "disolver" although
    // a capital Z has the lower character code, so the order ignores case.
    std::vector<wxString> names;
    for (const CLTransVideo& record : table)
        names.push_back(record.Name);
    // "disolver" is no longer pinned to the top: it sorts among the plug-ins.
    EXPECT_EQ(names, (std::vector<wxString>{"cut", "alpha", "disolver", "Zigzag", "Zigzag"}));

    const CLTransVideo& alpha = table[1];
    EXPECT_TRUE(alpha.SubTransitions.empty());
    EXPECT_FALSE(alpha.Path.empty());
    EXPECT_TRUE(alpha.Module);

    int index = -1;
    // With two records of this name the path is that of the first, table[3]. An unknown variant
    // falls back to index 0, while the effect name must match in case.
    const wxString path = table.FindEffect(wxS("Zigzag"), wxS("Diagonal \u00e9"), index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(path, table[3].Path);
    table.FindEffect(wxS("Zigzag"), wxS("unknown"), index);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(table.FindEffect(wxS("zigzag"), wxS("Wide"), index).empty());
}

// --- Observer pair ------------------------------------------------------------------

namespace {

class RecordingObserver : public CObserver {
public:
    RecordingObserver(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    void Update(const CPictureToolbarState* hint, CItem*) override
    {
        m_log.push_back(m_id);
        if (hint)
            lastAngle = hint->RotateAngle;
        // Detaching here changes the subject's list while Notify is still going through it.
        if (detachFrom)
            detachFrom->Detach(this);
    }
    CPictureToolbarState GetState() override { return {}; }
    CSubject* detachFrom = nullptr;
    int lastAngle = -1;

private:
    std::vector<int>& m_log;
    int m_id;
};

} // namespace

TEST(Observer, AttachDetachAndNotifyInOrder)
{
    std::vector<int> log;
    RecordingObserver a(log, 1), b(log, 2);
    CSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    // The repeated call neither adds a second entry nor moves the first: the log reads 1, 2.
    subject.Attach(&a);   // already attached
    CPictureToolbarState state;
    state.RotateAngle = 90;
    subject.Notify(&state, nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.lastAngle, 90);

    // An observer may detach itself while being told; the others still hear.
    a.detachFrom = &subject;
    log.clear();
    subject.Notify(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    log.clear();
    subject.Notify(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<int>{2}));

    // A copy of a subject starts without observers.
    CSubject copy(subject);
    // The original still has b attached here, so the empty list shows that observers are not
    // copied.
    EXPECT_TRUE(copy.GetObservers().empty());
    subject.Detach(&b);
    EXPECT_TRUE(subject.GetObservers().empty());
}
