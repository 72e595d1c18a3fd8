// What arrives while a modal question waits runs after the last question closed, in the
// order it came; with no question open it runs at once. At the session's end the
// questions inside one another end from the innermost out.
#include "controls/gui/ModalQuestions.h"

#include "platform/SessionEnd.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>
#include <vector>

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

TEST(ModalQuestions, WhatArrivesDuringAQuestionWaitsForTheLastToClose)
{
    WatchModalQuestions();
    std::vector<std::string> order;
    RunAfterModalQuestions([&] { order.push_back("at once"); });
    EXPECT_EQ(order, std::vector<std::string>{"at once"});
    order.clear();

    wxDialog outer(nullptr, wxID_ANY, "outer");
    wxDialog inner(&outer, wxID_ANY, "inner");
    // A hand-over comes in while the outer question waits, another while a second
    // question stands on it; both run after the outer one closed.
    wxTheApp->CallAfter([&] {
        EXPECT_TRUE(ModalQuestionShowing());
        RunAfterModalQuestions([&] { order.push_back("first"); });
        wxTheApp->CallAfter([&] {
            RunAfterModalQuestions([&] { order.push_back("second"); });
            inner.EndModal(wxID_CANCEL);
        });
        inner.ShowModal();
        order.push_back("inner closed");
        outer.EndModal(wxID_CANCEL);
    });
    outer.ShowModal();
    order.push_back("outer closed");
    EXPECT_FALSE(ModalQuestionShowing());
    Settle();
    EXPECT_EQ(order, (std::vector<std::string>{"inner closed", "outer closed", "first", "second"}));
}

TEST(ModalQuestions, AMenuLoopCountsAsAQuestionAndClosesWhenTheProgramEnds)
{
    WatchModalQuestions();
    std::vector<std::string> order;
    int closed = 0;
    {
        const CWaitingQuestion menu([&] { ++closed; });
        EXPECT_TRUE(ModalQuestionShowing());
        RunAfterModalQuestions([&] { order.push_back("hand-over"); });
        Settle();
        EXPECT_TRUE(order.empty());
        CloseWaitingQuestions();
        EXPECT_EQ(closed, 1);
        order.push_back("menu closed");
    }
    EXPECT_FALSE(ModalQuestionShowing());
    Settle();
    EXPECT_EQ(order, (std::vector<std::string>{"menu closed", "hand-over"}));
    CloseWaitingQuestions();
    EXPECT_EQ(closed, 1);
}

// Three dialogs inside one another, as the import's steps stand, with a menu loop in the
// innermost: each look of the session's end (the program looks every 200 ms) ends the
// innermost loop that still runs, so every loop ends and each dialog returns Cancel. A
// dialog ended under another would only hide and leave its loop running for good.
TEST(ModalQuestions, AtTheSessionsEndLoopsEndFromTheInnermostOut)
{
    WatchModalQuestions();
    wxDialog outer(nullptr, wxID_ANY, "outer"), middle(&outer, wxID_ANY, "middle"), inner(&middle, wxID_ANY, "inner");
    std::vector<std::string> order;
    int menus = 0;
    wxTimer looks;
    looks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { EndQuestionsForSessionEnd(); });
    outer.CallAfter([&] {
        middle.CallAfter([&] {
            inner.CallAfter([&] {
                EXPECT_EQ(InnermostModalDialog(), &inner);
                looks.Start(20);
                // A loop of its own (a popup menu, a drag) in the innermost dialog.
                const CWaitingQuestion menu([&] { ++menus; });
                while (menus == 0)
                    wxTheApp->Yield(true);
                order.push_back("menu");
            });
            order.push_back(inner.ShowModal() == wxID_CANCEL ? "inner" : "inner?");
        });
        order.push_back(middle.ShowModal() == wxID_CANCEL ? "middle" : "middle?");
    });
    order.push_back(outer.ShowModal() == wxID_CANCEL ? "outer" : "outer?");
    looks.Stop();
    EXPECT_TRUE(IsSessionEnding());
    SetSessionEnding(false);
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "inner", "middle", "outer"}));
    EXPECT_EQ(InnermostModalDialog(), nullptr);
    EXPECT_FALSE(ModalQuestionShowing());
}

} // namespace
