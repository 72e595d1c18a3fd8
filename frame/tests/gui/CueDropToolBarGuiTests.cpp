// The cue drop tool bar: which buttons are slots, which drags a slot takes, and a drop
// (cues or one picture file) replacing the slot's cue.
#include "frame/gui/CueDropToolBar.h"

#include "model/CommentItem.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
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

TEST(CueDropToolBar, DropReplacesTheSlotsCue)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CCVBar(frame, wxID_ANY, kCueBarPanicButtons);
    for (int i = 0; i < 6; ++i)
        bar->AddTool(100 + i, wxString::Format("b%d", i), wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR));
    bar->Realize();
    frame->Show();
    std::map<int, std::unique_ptr<CMainItem>> slots;
    bar->replaceSlotCue = [&](int slot, std::unique_ptr<CMainItem> cue) { slots[slot] = std::move(cue); };

    wxAuiToolBarItem* bars = bar->FindTool(105);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bar->SlotAt(bars->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2)), 2);
    wxAuiToolBarItem* play = bar->FindTool(101);
    EXPECT_EQ(bar->SlotAt(play->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2)), -1);

    const wxString picture = MakePicture();
    CMainItemArray dropped;
    ItemsFromDroppedFiles({ picture }, dropped);
    ASSERT_EQ(dropped.GetSize(), 1);
    EXPECT_TRUE(bar->DropOnSlot(2, dropped));
    ASSERT_TRUE(slots[2]);
    EXPECT_EQ(slots[2]->GetCueType(), CueTypeImage);
    EXPECT_FALSE(bar->DropOnSlot(-1, dropped));
    dropped.DeleteAll();
    wxRemoveFile(picture);
    frame->Destroy();
}

} // namespace
