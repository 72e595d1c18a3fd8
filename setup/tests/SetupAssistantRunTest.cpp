/*
 * Checks how ApplyFeatures runs a set of ticked features: order, progress reports, errors,
 * cancelling and a dialog that goes away. Fake features write their names to a shared log when
 * applied and may call a hook that throws, cancels or detaches the sink in the middle of the run.
 * The run tests fill the registry through Add(), call Run() once and compare the log, the sink's
 * reports and the collected error texts. Two further tests look at the feature base class and the
 * error box on their own.
 */
#include "setup/SetupAssistantFeatures.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct RunLog {
    std::vector<std::string> applied;
};

// Keeps a reference to the log, so the log must outlive the registry that owns the feature.
class FakeFeature : public CLauncherFeatureImpl {
public:
    FakeFeature(RunLog& log, const std::string& name, int priority = 1, bool selected = true)
        : CLauncherFeatureImpl(wxString::FromUTF8(name), "d"), m_log(log), m_name(name), m_priority(priority)
    {
        if (selected)
            Select();
    }
    int GetPriority() const override { return m_priority; }
    // The name is logged before the hook runs, so a feature whose hook throws or cancels still
    // shows up as applied.
    void Apply() override
    {
        m_log.applied.push_back(m_name);
        if (onApply)
            onApply(*this);
    }
    bool Cancelled() const { return CancelSignal().IsRaised(); }
    std::function<void(FakeFeature&)> onApply;

private:
    RunLog& m_log;
    std::string m_name;
    int m_priority;
};

class RecordingSink : public IFeatureProgressSink {
public:
    void SetTotal(int value) override { total = value; }
    void FeatureStarted(int index, const wxString& name) override { started.emplace_back(index, name); }
    // The start value -1 tells a total that was never reported from a reported 0.
    int total = -1;
    std::vector<std::pair<int, wxString>> started;
};

struct RunFixture : ::testing::Test {
    RunLog log;
    RecordingSink sink;
    // Holds the address of sink, which is therefore declared before it and destroyed after it.
    std::shared_ptr<CFeatureProgress> progress = std::make_shared<CFeatureProgress>(&sink);
    FeatureRegistry registry;
    std::vector<wxString> boxes;

    // The registry takes ownership. The returned pointer serves to set onApply before Run() moves
    // the registry away.
    FakeFeature* Add(const wxString& title, const std::string& name, int priority = 1, bool selected = true)
    {
        auto feature = std::make_unique<FakeFeature>(log, name, priority, selected);
        FakeFeature* raw = feature.get();
        AddFeature(registry, title, std::move(feature));
        return raw;
    }
    // Gives the registry away, so a test calls this once, after its last Add().
    void Run()
    {
        progress->SetReady();
        ApplyFeatures(std::move(registry), progress, [this](const wxString& text) { boxes.push_back(text); });
    }
};

TEST_F(RunFixture, NothingTickedAppliesNothingAndReportsNoFeature)
{
    Add("1. Updating", "a", 1, false);
    Add("3. Desktop Options", "b", 2, false);
    Run();
    EXPECT_EQ(sink.total, 0);
    EXPECT_TRUE(sink.started.empty());
    EXPECT_TRUE(log.applied.empty());
}

TEST_F(RunFixture, AFeatureThatThrowsGivesOneBoxThenTheNextFeatureRuns)
{
    Add("1. Updating", "a")->onApply = [](FakeFeature&) { throw std::runtime_error("Unable to create song library."); };
    Add("1. Updating", "b");
    Run();
    EXPECT_EQ(log.applied, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable to create song library.");
}

// Title 3 is added first yet runs last. Within it, power plan with priority 2 overtakes the two
// features of priority 1, which keep the order they were added in. The unticked feature would
// otherwise have been the very first to run.
TEST_F(RunFixture, HigherPriorityRunsFirstEqualPrioritiesKeepTheirOrderTitlesInKeyOrder)
{
    Add("3. Desktop Options", "screen saver", 1);
    Add("3. Desktop Options", "power plan", 2);
    Add("3. Desktop Options", "never sleep", 1);
    Add("1. Updating", "user settings", 1);
    Add("1. Updating", "not ticked", 2, false);
    Add("1. Updating", "dictionary", 2);
    Add("2. Display Settings", "extended desktop", 1);
    Run();
    EXPECT_EQ(log.applied, (std::vector<std::string>{"dictionary", "user settings", "extended desktop", "power plan",
                                                     "screen saver", "never sleep"}));
}

// The unticked feature is neither counted nor given an index: b is added third but reported with
// index 1.
TEST_F(RunFixture, ThreeSelectedFeaturesReportIndexesZeroToTwoOfATotalOfThree)
{
    Add("1. Updating", "a");
    Add("1. Updating", "skipped", 1, false);
    Add("2. Display Settings", "b");
    Add("3. Desktop Options", "c");
    Run();
    EXPECT_EQ(sink.total, 3);
    ASSERT_EQ(sink.started.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sink.started[size_t(i)].first, i);
    EXPECT_EQ(sink.started[1].second, "b");
}

TEST_F(RunFixture, CancelReachesTheRunningFeatureAndNoLaterFeatureStarts)
{
    bool sawOwnCancel = false;
    Add("1. Updating", "copying")->onApply = [&](FakeFeature& self) {
        // Called from inside Apply(), so the signal must already be raised when Cancel() returns
        // for the next line to see it.
        progress->Cancel();   // the progress dialog's Cancel while the copy runs
        sawOwnCancel = self.Cancelled();
    };
    Add("1. Updating", "later");
    Add("3. Desktop Options", "other page");
    Run();
    EXPECT_TRUE(sawOwnCancel);
    EXPECT_EQ(log.applied, (std::vector<std::string>{"copying"}));
}

// The first feature has been reported by the time its hook detaches the sink, hence one report and
// not none.
TEST_F(RunFixture, ADialogThatIsGoneStopsTheRunAndTakesNoReports)
{
    Add("1. Updating", "first")->onApply = [&](FakeFeature&) { progress->DetachSink(); };
    Add("1. Updating", "second");
    Run();
    EXPECT_EQ(log.applied, (std::vector<std::string>{"first"}));
    EXPECT_EQ(sink.started.size(), 1u);
    EXPECT_FALSE(progress->IsRunning());
}

TEST(FeatureImpl, SelectedOnlyWhileAvailableAndCancelStaysRaised)
{
    struct Unavailable : CLauncherFeatureImpl {
        Unavailable() : CLauncherFeatureImpl("n", "d") {}
        bool IsAvailable() const override { return false; }
        void Apply() override {}
        bool Cancelled() const { return CancelSignal().IsRaised(); }
    } feature;
    EXPECT_EQ(feature.GetPriority(), 1);
    feature.Select();
    EXPECT_FALSE(feature.IsSelected());
    feature.Cancel();
    // Asked twice on purpose: reading the signal must not reset it.
    EXPECT_TRUE(feature.Cancelled());
    EXPECT_TRUE(feature.Cancelled());
}

TEST(FeatureErrorBox, ShowsTheTextWithTheAssistantsCaptionAndOkOnly)
{
    MessageBoxTestMode::Enable(true);
    // Empties the record first, so that the count of one below covers this test's box alone.
    MessageBoxTestMode::Clear();
    ShowFeatureErrorBox("Wrong Device name");
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Wrong Device name");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Setup Assistant");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK));
    MessageBoxTestMode::Clear();
}

} // namespace
