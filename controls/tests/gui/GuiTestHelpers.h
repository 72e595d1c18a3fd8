// Small helpers of the window tests: letting the event loop run, and a main window that
// counts the commands posted to it.
#pragma once

#include "base/CommandIds.h"

#include "testsupport/EventPump.h"

#include <wx/frame.h>

#include <map>

class CountingFrame : public wxFrame {
public:
    CountingFrame() : wxFrame(nullptr, wxID_ANY, "main")
    {
        // Counted by the program's command ids, whatever id the toolkit carried.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ++commands[UnmapCommandId(e.GetId())]; });
    }
    std::map<int, int> commands;
};
