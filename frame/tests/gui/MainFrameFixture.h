// A main window made as the program makes it at start, over profiles held in memory; for
// the window tests of the frame and of the application.
#pragma once

#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <vector>

struct MainFrameFixture : ::testing::Test {
    void SetUp() override
    {
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
    }
    void TearDown() override
    {
        GetFrameHooks() = CFrameHooks{};
        wxTheApp->Yield(true);
    }

    // Created, then its layout restored (the saved bars and panes read back).
    CMainFrame* Start()
    {
        managers.push_back(std::make_unique<CMyDocManager>());
        auto* frame = new CMainFrame(managers.back().get(), "main");
        frame->RestoreLayout();
        return frame;
    }
    void Close(CMainFrame* frame)
    {
        frame->Close(true);
        wxTheApp->Yield(true);
    }

    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    std::vector<std::unique_ptr<CMyDocManager>> managers;
};
