// Work done a step an idle turn: every step runs once, one a turn, none after the last; a
// step waits for input a bounded number of turns; the runner lets go of the application
// when done or when it goes, even from inside its own step.
#include "base/IdleStepRunner.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <memory>

namespace {

class IdleStepRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wxTheApp, nullptr); }
    void TearDown() override { SetIdleInputWaits(nullptr); }

    // One idle turn of the application; true when a handler asked for another.
    static bool IdleTurn() { return wxTheApp->ProcessIdle(); }
};

TEST_F(IdleStepRunnerTest, StepsRunOneAnIdleTurnUntilTheLastThenTheRunnerLetsGo)
{
    int runs = 0;
    CIdleStepRunner runner([&runs] { return ++runs < 3 ? IdleStep::More : IdleStep::Done; });
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 0);

    runner.Start();
    // Started again while running: still one step a turn.
    runner.Start();
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_TRUE(IdleTurn());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(IdleTurn());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 3);

    // Started over after the last step, and stopped between steps.
    runs = 0;
    runner.Start();
    EXPECT_TRUE(IdleTurn());
    runner.Stop();
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 1);
}

TEST_F(IdleStepRunnerTest, AStepWaitsWhileInputWaitsAtMostTheBoundThenRuns)
{
    struct Case {
        const char* name;
        int waitingTurns; // turns on which input waits, from the first
        int stepTurn;     // the turn (from 1) on which the step runs
    } cases[] = {
        {"nothing waits", 0, 1},
        {"input waits a few turns", 3, 4},
        {"input waits as long as the bound", CIdleStepRunner::kMostDeferred, CIdleStepRunner::kMostDeferred + 1},
        {"input always waits", 1000000, CIdleStepRunner::kMostDeferred + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int turn = 0;
        SetIdleInputWaits([&turn, &c] { return turn <= c.waitingTurns; });
        int ranOn = 0;
        CIdleStepRunner runner([&] {
            if (ranOn == 0)
                ranOn = turn;
            return IdleStep::More;
        });
        runner.Start();
        while (ranOn == 0 && turn < 2 * CIdleStepRunner::kMostDeferred) {
            ++turn;
            // More turns are asked for while the step waits.
            ASSERT_TRUE(IdleTurn()) << turn;
        }
        EXPECT_EQ(ranOn, c.stepTurn);
    }
    // With the question taken away nothing waits.
    SetIdleInputWaits(nullptr);
    EXPECT_FALSE(IdleInputWaits());
}

TEST_F(IdleStepRunnerTest, ARunnerGoneBeforeItsWorkIsDoneRunsNoMoreSteps)
{
    // Its owner went between two idle turns.
    int runs = 0;
    auto runner = std::make_unique<CIdleStepRunner>([&runs] {
        ++runs;
        return IdleStep::More;
    });
    runner->Start();
    EXPECT_TRUE(IdleTurn());
    runner.reset();
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 1);

    // Its owner ended the work, and the runner with it, inside a step.
    runs = 0;
    std::unique_ptr<CIdleStepRunner> ending;
    ending = std::make_unique<CIdleStepRunner>([&] {
        ++runs;
        ending.reset();
        return IdleStep::More;
    });
    ending->Start();
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(ending, nullptr);
    EXPECT_FALSE(IdleTurn());
    EXPECT_EQ(runs, 1);
}

} // namespace
