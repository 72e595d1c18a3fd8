// Counts the popup menus that open and answers each with keys sent from outside the
// program (xdotool), after a short wait for the menu to take the keyboard: a menu opened
// from a queued call would never see a key queued to the program while it is up.
#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/menu.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

class CPopupMenuWatch : public wxEventFilter {
public:
    // keys(n) names the keys for the n-th menu (from 1), as xdotool's key command takes them.
    explicit CPopupMenuWatch(std::function<std::string(int n)> keys) : m_keys(std::move(keys))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~CPopupMenuWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU_OPEN && static_cast<wxMenuEvent&>(event).IsPopup()) {
            const std::string command = "(sleep 0.3; xdotool key " + m_keys(++opened) + ") &";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        return Event_Skip;
    }
    int opened = 0;

private:
    std::function<std::string(int)> m_keys;
};
