// What arrives while a modal question waits runs after the last question closed, in the
// order it came; with no question open it runs at once.
#include "controls/gui/ModalQuestions.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>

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

} // namespace
