// The cue drop tool bar: which buttons are slots, which drags a slot takes, and a drop
// (cues or one picture file) replacing the slot's cue, judged again when the data arrives;
// the drop menu of a right-button drag, and an element of the Elements deck made anew.
#include "frame/gui/CueDropToolBar.h"

#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PanicButtonPane.h"
#include "frame/gui/PlayBar.h"
#include "media/MediaData.h"
#include "model/gui/ItemClipboardGui.h"

#include "model/CommentItem.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "frame/gui/PaneCue.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <map>

namespace {

// A small picture file in the temp folder.
wxString MakePicture()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString base = wxFileName::CreateTempFileName("cuebar");
    wxRemoveFile(base);
    const wxString path = base + ".png";
    wxImage(4, 4).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

// A drag's data holding cues of this program, as it is once the data arrived.
std::unique_ptr<wxDataObjectComposite> CueDrop(std::vector<CItem*> items)
{
    CMainItemArray list;
    for (CItem* item : items)
        list.Add(item);
    const std::vector<uint8_t> block = CopyToSharedMemory(list);
    list.RemoveAll();
    auto data = std::make_unique<wxDataObjectComposite>();
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->SetData(GetScriptClipboardFormat(), block.size(), block.data());
    return data;
}

// A bar with three play buttons, then Logo, Black and Bars, keeping what is dropped.
struct CueDropToolBarTest : ::testing::Test {
    wxFrame* frame = nullptr;
    CCVBar* bar = nullptr;
    std::map<int, std::unique_ptr<CMainItem>> slots;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bar");
        bar = new CCVBar(frame, wxID_ANY, kCueBarPanicButtons);
        for (int i = 0; i < 6; ++i)
            bar->AddTool(100 + i, wxString::Format("b%d", i), wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR));
        bar->Realize();
        frame->Show();
        bar->replaceSlotCue = [this](int slot, std::unique_ptr<CMainItem> cue) { slots[slot] = std::move(cue); };
    }
    void TearDown() override { frame->Destroy(); }
    wxPoint On(int tool) { return bar->FindTool(tool)->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2); }
};

TEST(CueDropToolBar, SlotsOfThePanicButtonBar)
{
    struct Case { int kind, index, slot; };
    const Case cases[] = {
        { kCueBarPanicButtons, 0, -1 }, { kCueBarPanicButtons, 2, -1 }, { kCueBarPanicButtons, 3, 0 },
        { kCueBarPanicButtons, 5, 2 }, { kCueBarPanicButtons, 6, -1 }, { 0, 3, -1 }, { kCueBarPanicButtons, -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CueBarSlot(c.kind, c.index), c.slot) << c.kind << "/" << c.index;
}

TEST(CueDropToolBar, WhatASlotTakes)
{
    auto list = [](std::vector<CItem*> items) {
        auto cues = std::make_unique<CMainItemArray>();
        for (CItem* item : items)
            cues->Add(item);
        return cues;
    };
    const wxString picture = MakePicture();
    struct Case {
        const char* name;
        std::unique_ptr<CMainItemArray> cues;
        std::vector<wxString> files;
        int slot, source;
        wxDragResult effect;
    };
    Case cases[] = {
        { "picture cue", list({ new CMediaItem(CueTypeImage) }), {}, 0, -1, wxDragCopy },
        { "video cue", list({ new CMediaItem(CueTypeVideo) }), {}, 2, -1, wxDragCopy },
        { "lyric cue", list({ new CLyricItem }), {}, 1, -1, wxDragCopy },
        { "two cues", list({ new CMediaItem(CueTypeImage), new CMediaItem(CueTypeImage) }), {}, 0, -1, wxDragNone },
        { "comment", list({ new CCommentItem }), {}, 0, -1, wxDragNone },
        { "section", list({ new CSectionItem }), {}, 0, -1, wxDragNone },
        { "back on its own slot", list({ new CMediaItem(CueTypeImage) }), {}, 1, 1, wxDragNone },
        { "onto another slot", list({ new CMediaItem(CueTypeImage) }), {}, 2, 1, wxDragCopy },
        { "no slot", list({ new CMediaItem(CueTypeImage) }), {}, -1, -1, wxDragNone },
        { "one picture file", nullptr, { picture }, 2, -1, wxDragCopy },
        { "two picture files", nullptr, { picture, picture }, 2, -1, wxDragNone },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CueBarDropEffect(c.slot, c.source, c.cues.get(), c.cues ? nullptr : &c.files), c.effect);
        if (c.cues)
            c.cues->DeleteAll();
    }
    wxRemoveFile(picture);
}

TEST_F(CueDropToolBarTest, DropReplacesTheSlotsCue)
{
    EXPECT_EQ(bar->SlotAt(On(105)), 2);
    EXPECT_EQ(bar->SlotAt(On(101)), -1);
    // The gap between Black and Bars belongs to Bars.
    const wxRect black = bar->FindTool(104)->GetSizerItem()->GetRect();
    const wxRect bars = bar->FindTool(105)->GetSizerItem()->GetRect();
    ASSERT_GT(bars.GetLeft(), black.GetRight() + 1);
    EXPECT_EQ(bar->SlotAt(wxPoint(black.GetRight() + 1, bars.y + 2)), 2);
    EXPECT_EQ(bar->SlotAt(wxPoint(bars.GetRight() + 20, bars.y + 2)), -1);

    // Files of another program arrive only with the drop: one picture file on Bars becomes
    // Bars' cue; two files, or a cue that is no media cue, change nothing.
    const wxString picture = MakePicture();
    auto fileDrop = [](const std::vector<wxString>& paths) {
        auto data = std::make_unique<wxDataObjectComposite>();
        data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
        auto* files = new wxFileDataObject;
        for (const wxString& path : paths)
            files->AddFile(path);
        data->Add(files);
        return data;
    };
    EXPECT_FALSE(bar->OnDrop(fileDrop({ picture, picture }).get(), wxDragCopy, On(105)));
    EXPECT_FALSE(slots[2]);
    CCommentItem comment;
    EXPECT_FALSE(bar->OnDrop(CueDrop({ &comment }).get(), wxDragCopy, On(105)));
    EXPECT_FALSE(slots[2]);

    EXPECT_TRUE(bar->OnDrop(fileDrop({ picture }).get(), wxDragCopy, On(105)));
    ASSERT_TRUE(slots[2]);
    EXPECT_EQ(slots[2]->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*slots[2]).Foreground.Path, picture);
    CMainItemArray dropped;
    ItemsFromDroppedFiles({ picture }, dropped);
    EXPECT_FALSE(bar->DropOnSlot(-1, dropped));
    dropped.DeleteAll();
    wxRemoveFile(picture);
}

TEST_F(CueDropToolBarTest, RightButtonDropAsksCopyOrCancel)
{
    CMediaItem picture(CueTypeImage);
    picture.Title = "Sunrise";
    CMainItemArray dragged;
    dragged.Add(&picture);
    auto data = CueDrop({ &picture });
    CPaneCue::BeginOwnDrag(&dragged, true);
    struct Case { int answer; wxDragResult result; bool replaced; };
    for (const Case& c : { Case{ kDropMenuCancel, wxDragNone, false }, Case{ kDropMenuCopy, wxDragCopy, true } }) {
        SCOPED_TRACE(c.answer);
        CPaneCue::SetDropMenuAnswer([&c] { return c.answer; });
        EXPECT_EQ(bar->OnDragEnter(data.get(), 0, On(103)), wxDragCopy);
        EXPECT_EQ(bar->OnDropEx(data.get(), wxDragCopy, wxDragCopy, On(103)), c.result);
        EXPECT_EQ(static_cast<bool>(slots[0]), c.replaced);
    }
    EXPECT_EQ(slots[0]->Title, "Sunrise");
    CPaneCue::SetDropMenuAnswer(nullptr);
    CPaneCue::EndOwnDrag();
    dragged.RemoveAll();
    // A left-button drag drops at once.
    EXPECT_EQ(bar->OnDropEx(data.get(), wxDragCopy, wxDragCopy, On(103)), DROPEX_USE_DROP);
}

TEST_F(CueDropToolBarTest, AnElementDropMakesAFreshCueOfItsKind)
{
    CPanicPaneHooks& hooks = GetPanicPaneHooks();
    const CPanicPaneHooks saved = hooks;
    std::vector<int> asked;
    hooks.elementDragPending = [] { return true; };
    hooks.newCueForCommand = [&](int command) -> std::unique_ptr<CMainItem> {
        asked.push_back(command);
        if (command == 33357)
            return nullptr;   // the factory makes none: the drop fails
        if (command == CueTypeText)
            return std::make_unique<CTextItem>();
        return std::make_unique<CMediaItem>(CueTypeVideo);
    };
    std::vector<int> edited;
    GetFrameHooks().editBuiltInCue = [&edited](int command, int) { edited.push_back(command); };
    // Only a new text cue opens in the cue editor, for the button it now sits on.
    struct Case { int type, source; int command; bool dropped; int slot; int edit; };
    const Case cases[] = {
        { CueTypeVideo, kSourceDvd, 33358, true, 0, 0 },
        { CueTypeVideo, kSourceFile, CueTypeVideo, true, 1, 0 },
        { CueTypeText, kSourceNone, CueTypeText, true, 0, 33236 },
        { CueTypeText, kSourceNone, CueTypeText, true, 2, 32819 },
        { CueTypeVideo, kSourceCapture, 33357, false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        slots.clear();
        edited.clear();
        CMainItemArray cues;
        auto* element = c.type == CueTypeText ? new CTextItem : new CMediaItem(c.type);
        element->Foreground.SourceType = c.source;
        element->Title = "from the deck";
        cues.Add(element);
        EXPECT_EQ(bar->DropOnSlot(c.slot, cues), c.dropped);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.command);
        EXPECT_EQ(static_cast<bool>(slots[c.slot]), c.dropped);
        if (slots[c.slot]) {
            EXPECT_NE(slots[c.slot]->Title, "from the deck");   // a new cue, not the dragged one
        }
        EXPECT_EQ(edited, c.edit ? std::vector<int>{c.edit} : std::vector<int>{});
        cues.DeleteAll();
    }
    // A text cue dragged from a script or deck is the cue the user wanted: nothing opens.
    hooks.elementDragPending = [] { return false; };
    edited.clear();
    CMainItemArray text;
    text.Add(new CTextItem);
    EXPECT_TRUE(bar->DropOnSlot(1, text));
    EXPECT_TRUE(edited.empty());
    text.DeleteAll();
    GetFrameHooks().editBuiltInCue = nullptr;
    hooks = saved;
}

// Separators are no controls: the slots follow the three play buttons however the bar is
// divided.
TEST(CueDropToolBar, SeparatorsDoNotCountAsButtons)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CCVBar(frame, wxID_ANY, kCueBarPanicButtons);
    const wxBitmap bitmap = wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR);
    for (int i = 0; i < 3; ++i)
        bar->AddTool(100 + i, "play", bitmap);
    bar->AddSeparator();
    for (int i = 3; i < 7; ++i)
        bar->AddTool(100 + i, "panic", bitmap);
    bar->Realize();
    frame->Show();
    const int slots[] = { -1, -1, -1, 0, 1, 2, -1 };
    for (int i = 0; i < 7; ++i) {
        const wxPoint on = bar->FindTool(100 + i)->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2);
        EXPECT_EQ(bar->SlotAt(on), slots[i]) << i;
    }
    frame->Destroy();
}

// The play bar: a cue dropped on Logo, Black or Bars goes to the panic button pane's hook
// for that slot and is then the cue dragged off the button; Stop All and the play buttons
// take nothing, also after a reset. Run on a bar laid out with the play buttons and
// separators first, and on the main window's own bar.
void CheckPlayBarSlots(CPlayBar* bar)
{
    std::map<int, std::unique_ptr<CMainItem>> panic;
    GetPanicPaneHooks().replaceSlotCue = [&](int slot, std::unique_ptr<CMainItem> cue) { panic[slot] = std::move(cue); };
    SetPanicSlotCueSource([&](int slot) { return panic.count(slot) ? panic[slot].get() : nullptr; });
    auto on = [&](int command) {
        return bar->FindTool(MapCommandId(command))->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2);
    };

    struct Case { int command, slot; };
    const Case cases[] = { { 8977, 1 }, { 8976, 0 }, { 8978, 2 }, { 8979, -1 }, { 32782, -1 } };
    for (bool reset : { false, true }) {
        if (reset) {
            bar->Reset();
            std::vector<int> left;
            for (size_t i = 0; i < bar->GetToolCount(); ++i)
                left.push_back(UnmapCommandId(bar->FindToolByIndex(static_cast<int>(i))->GetId()));
            EXPECT_EQ(left, (std::vector<int>{ 8976, 8977, 8978, 8979 }));
        }
        for (const Case& c : cases) {
            if (!bar->FindTool(MapCommandId(c.command)))   // the main window has no play buttons on it
                continue;
            SCOPED_TRACE(testing::Message() << c.command << (reset ? " after reset" : ""));
            panic.clear();
            CMediaItem picture(CueTypeImage);
            picture.Title = "Sunrise";
            auto data = CueDrop({ &picture });
            EXPECT_EQ(bar->SlotAt(on(c.command)), c.slot);
            EXPECT_EQ(bar->OnDragEnter(data.get(), 0, on(c.command)), c.slot < 0 ? wxDragNone : wxDragCopy);
            EXPECT_EQ(bar->OnDrop(data.get(), wxDragCopy, on(c.command)), c.slot >= 0);
            EXPECT_EQ(panic.size(), c.slot < 0 ? 0u : 1u);
            if (c.slot >= 0 && panic[c.slot]) {
                EXPECT_EQ(panic[c.slot]->Title, "Sunrise");
                EXPECT_EQ(bar->slotCue(c.slot), panic[c.slot].get());
            }
        }
    }
    SetPanicSlotCueSource(nullptr);
    GetPanicPaneHooks().replaceSlotCue = nullptr;
}

// A Ctrl+left drag off Black: once the drag is over, Black is neither pressed nor lit,
// and the press fires no command.
TEST(PlayBarCueDrop, DragOffLeavesNoButtonPressed)
{
    CMediaItem black(CueTypeImage);
    SetPanicSlotCueSource([&](int slot) { return slot == 1 ? &black : nullptr; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(0, 0), wxSize(400, 100));
    auto* bar = new CPlayBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    for (int command : CPlayBar::kPanicCommands)
        bar->AddTool(MapCommandId(command), "panic", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR));
    bar->Realize();
    frame->Show();
    int commands = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++commands; });
    wxAuiToolBarItem* tool = bar->FindTool(MapCommandId(8977));
    const wxPoint on = tool->GetSizerItem()->GetRect().GetPosition() + wxPoint(4, 4);
    auto mouse = [&](wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetControlDown(true);
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, on);
    EXPECT_TRUE(tool->GetState() & wxAUI_BUTTON_STATE_PRESSED);
    mouse(wxEVT_MOTION, on + wxPoint(0, 40));
    EXPECT_FALSE(tool->GetState() & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER));
    mouse(wxEVT_LEFT_UP, on);
    EXPECT_EQ(commands, 0);
    if (bar->HasCapture())
        bar->ReleaseMouse();
    frame->Destroy();
    SetPanicSlotCueSource(nullptr);
}

TEST(PlayBarCueDrop, PanicButtonsTakeCues)
{
    const CPanicPaneHooks saved = GetPanicPaneHooks();
    {
        SCOPED_TRACE("play buttons first");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
        auto* bar = new CPlayBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
        const wxBitmap bitmap = wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR);
        for (int command : { 32783, 32791, 32782 })
            bar->AddTool(MapCommandId(command), "play", bitmap);
        bar->AddSeparator();
        for (int command : CPlayBar::kPanicCommands)
            bar->AddTool(MapCommandId(command), "panic", bitmap);
        bar->AddSeparator();
        bar->AddTool(MapCommandId(32815), "Play Media", bitmap);
        bar->Realize();
        frame->Show();
        CheckPlayBarSlots(bar);
        frame->Destroy();
    }
    {
        SCOPED_TRACE("main window");
        CMemoryFrameProfile registry;
        CMemoryFrameProfile settings;
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        CMyDocManager manager;
        auto* frame = new CMainFrame(&manager, "main");
        frame->Show();
        auto* bar = dynamic_cast<CPlayBar*>(frame->GetPlayBar());
        EXPECT_NE(bar, nullptr);
        if (bar)
            CheckPlayBarSlots(bar);
        frame->Close(true);
        while (wxTopLevelWindows.Find(frame))   // gone before its settings are
            wxTheApp->Yield(true);
        GetFrameHooks() = CFrameHooks{};
    }
    GetPanicPaneHooks() = saved;
}

} // namespace
