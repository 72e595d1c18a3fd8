// The live-input selector in a window: its lists as the devices give them, a choice in
// either list written into the layer at once, and a camera or sound input notice that
// fills the lists again while it is open.
#include "media/DeviceNotice.h"
#include "media/MediaData.h"
#include "dialogs/media/ExternalSelector.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

void Choose(wxChoice* list, int index)
{
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
}

std::vector<wxString> Items(wxChoice* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

struct ExternalSelectorWindow : ::testing::Test {
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "host"); }
    // Gone at once: a selector left for the idle time would still hear the next test's
    // notices, with this test's devices gone.
    void TearDown() override { delete frame; }
    CExternalSelector* Make(int mode = CExternalSelectorModel::kModeLiveInput)
    {
        auto* selector = new CExternalSelector(
            frame, mode, owner, [this] { return devices; }, [this] { return sounds; });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, wxSizerFlags(1).Expand());
        frame->SetSizerAndFit(sizer);
        frame->Show();
        return selector;
    }

    wxFrame* frame = nullptr;
    CMediaDataFG layer;
    CMediaDataSelectorOwner owner{layer};
    std::vector<CaptureDeviceEntry> devices;
    std::vector<wxString> sounds;
};

} // namespace

TEST_F(ExternalSelectorWindow, ListsThePresentDevicesAndWritesEachChoiceIntoTheLayer)
{
    devices = {{"Hall Cam", false}, {"Stage Cam", true}, {"Desk Cam", true}};
    sounds = {"USB Mic"};
    layer.SetSourceType(kSourceCapture);
    layer.Path = "Desk Cam";
    CExternalSelector* selector = Make();
    EXPECT_EQ(Items(selector->VideoList()), (std::vector<wxString>{"Stage Cam", "Desk Cam"}));
    EXPECT_EQ(Items(selector->AudioList()), (std::vector<wxString>{"(none)", "USB Mic"}));
    EXPECT_TRUE(selector->VideoList()->IsEnabled());
    EXPECT_TRUE(selector->AudioList()->IsEnabled());
    // The layer's device is shown; it keeps no sound input.
    EXPECT_EQ(selector->VideoList()->GetSelection(), 1);
    EXPECT_EQ(selector->AudioList()->GetSelection(), 0);

    Choose(selector->AudioList(), 1);
    EXPECT_EQ(layer.SourceType, kSourceCapture);
    EXPECT_EQ(layer.Path, "Desk Cam");
    EXPECT_EQ(layer.AudioInputDevice, "USB Mic");
    EXPECT_EQ(layer.GetSourceDescription(), "Capture://Desk Cam\nUSB Mic");
    Choose(selector->VideoList(), 0);
    EXPECT_EQ(layer.Path, "Stage Cam");
    EXPECT_EQ(selector->GetSelectionName(), "Stage Cam");
    EXPECT_EQ(selector->GetAudioDeviceName(), "USB Mic");
    Choose(selector->AudioList(), 0);
    EXPECT_EQ(layer.AudioInputDevice, "");
}

TEST_F(ExternalSelectorWindow, WithoutDevicesTheListsAreOffAndANoticeFillsThemAgain)
{
    CExternalSelector* selector = Make();
    EXPECT_EQ(selector->VideoList()->GetCount(), 0u);
    EXPECT_FALSE(selector->VideoList()->IsEnabled());
    EXPECT_EQ(Items(selector->AudioList()), (std::vector<wxString>{"(none)"}));
    EXPECT_FALSE(selector->AudioList()->IsEnabled());

    // A camera plugged in while the selector is open.
    devices = {{"Hall Cam", true}};
    AnnounceDeviceNotice(kDeviceNoticeDisc, true);
    EXPECT_EQ(selector->VideoList()->GetCount(), 0u);
    AnnounceDeviceNotice(kDeviceNoticeCapture, true);
    EXPECT_EQ(Items(selector->VideoList()), (std::vector<wxString>{"Hall Cam"}));
    EXPECT_TRUE(selector->VideoList()->IsEnabled());
    // A layer without a device shows the first camera, which confirming writes.
    EXPECT_EQ(selector->VideoList()->GetSelection(), 0);
    EXPECT_EQ(layer.SourceType, CMediaDataFG().SourceType);
    selector->ApplySelection();
    EXPECT_EQ(layer.SourceType, kSourceCapture);
    EXPECT_EQ(layer.Path, "Hall Cam");

    // A sound input plugged in alone, and taken out again: listed afresh each time, the
    // layer's choice kept.
    sounds = {"USB Mic"};
    AnnounceDeviceNotice(kDeviceNoticeSoundInput, true);
    EXPECT_EQ(Items(selector->AudioList()), (std::vector<wxString>{"(none)", "USB Mic"}));
    EXPECT_TRUE(selector->AudioList()->IsEnabled());
    EXPECT_EQ(selector->VideoList()->GetSelection(), 0);
    EXPECT_EQ(selector->AudioList()->GetSelection(), 0);
    sounds.clear();
    AnnounceDeviceNotice(kDeviceNoticeSoundInput, false);
    EXPECT_EQ(Items(selector->AudioList()), (std::vector<wxString>{"(none)"}));
    EXPECT_FALSE(selector->AudioList()->IsEnabled());

    // A device that left the program's list after the lists were filled.
    devices.clear();
    Choose(selector->VideoList(), 0);
    EXPECT_EQ(selector->VideoList()->GetCount(), 0u);
}

TEST_F(ExternalSelectorWindow, OtherModesLeaveTheListsEmpty)
{
    devices = {{"Hall Cam", true}};
    sounds = {"USB Mic"};
    CExternalSelector* selector = Make(0);
    EXPECT_EQ(selector->VideoList()->GetCount(), 0u);
    EXPECT_EQ(selector->AudioList()->GetCount(), 0u);
}
