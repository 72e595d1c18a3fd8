// The live-input selector's lists, selections and what it hands to the layer.
#include "media/ExternalSelector.h"
#include "media/MediaData.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

// Plays the layer's part. A test sets name and audio as the current source, and applied records
// each hand-over in order, so no call at all can be told apart from a call with an empty sound
// input.
struct FakeOwner : IExternalSelectorOwner {
    wxString name, audio;
    std::vector<std::pair<wxString, wxString>> applied;
    wxString GetLayerMediaName(wxString& audioDevice) override
    {
        audioDevice = audio;
        return name;
    }
    void SetLayerMediaFile(const wxString& device, const wxString& audioDevice) override
    {
        applied.emplace_back(device, audioDevice);
    }
};

// The device callback reads this list each time it is called, so a test can change the devices
// after the selector is built. The value outlives a test, so a test that uses the selector assigns
// it first.
std::vector<CaptureDeviceEntry> g_devices;

// The selector gets the owner's address, so the owner must be declared before it and outlive it.
// The sound list names "USB Mic" twice on purpose, to show what happens with equal names.
CExternalSelectorModel MakeSelector(FakeOwner& owner, int mode = CExternalSelectorModel::kModeLiveInput)
{
    return CExternalSelectorModel(
        mode, &owner, [] { return g_devices; },
        [] { return std::vector<wxString>{"USB Mic", "Line In", "USB Mic"}; });
}

} // namespace

TEST(CapturePath, BuildsAndSplits)
{
    struct Case {
        const char* video;
        const char* audio;
        const char* path;
    };
    // The sound input follows the device after a newline, and the newline is left out when there
    // is no sound input. Even two empty names give a path that splits again.
    const Case cases[] = {
        {"Cam", "", "Capture://Cam"},
        {"Cam (2)", "USB Mic", "Capture://Cam (2)\nUSB Mic"},
        {"", "", "Capture://"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeCapturePath(c.video, c.audio), c.path);
        wxString video, audio;
        ASSERT_TRUE(SplitCapturePath(c.path, video, audio)) << c.path;
        EXPECT_EQ(video, c.video);
        EXPECT_EQ(audio, c.audio);
    }
    wxString video, audio;
    // The prefix matches in any case, and only the first newline separates, so later ones stay
    // part of the sound input.
    EXPECT_TRUE(SplitCapturePath("CAPTURE://Cam\nMic\nmore", video, audio));
    EXPECT_EQ(video, "Cam");
    EXPECT_EQ(audio, "Mic\nmore");
    EXPECT_FALSE(SplitCapturePath("/videos/clip.mp4", video, audio));
    EXPECT_FALSE(SplitCapturePath("Capture:/Cam", video, audio));
}

TEST(ExternalSelector, ListsOnlyPresentDevicesAndNoneFirst)
{
    g_devices = {{"Old Cam", false}, {"Front Cam", true}, {"Back Cam", true}};
    FakeOwner owner;
    CExternalSelectorModel selector = MakeSelector(owner);
    selector.FillLists();
    ASSERT_EQ(selector.GetVideoItems().size(), 2u);
    EXPECT_EQ(selector.GetVideoItems()[0].Text, "Front Cam");
    // DeviceIndex points into the full device list, not the shown rows: "Old Cam" is absent and
    // skipped, so row 0 carries index 1.
    EXPECT_EQ(selector.GetVideoItems()[0].DeviceIndex, 1u);
    EXPECT_EQ(selector.GetVideoItems()[1].DeviceIndex, 2u);
    // Row 0 is "(none)", so sound device n sits at row n + 1. Equal names are kept as separate
    // rows.
    EXPECT_EQ(selector.GetAudioItems(), (std::vector<wxString>{"(none)", "USB Mic", "Line In", "USB Mic"}));
    EXPECT_TRUE(selector.IsVideoEnabled());
    EXPECT_TRUE(selector.IsAudioEnabled());

    g_devices = {{"Old Cam", false}};
    CExternalSelectorModel empty(CExternalSelectorModel::kModeLiveInput, &owner, [] { return g_devices; },
                                 [] { return std::vector<wxString>(); });
    empty.FillLists();
    EXPECT_FALSE(empty.IsVideoEnabled());
    // The "(none)" row alone does not count as a choice, so the sound list stays disabled.
    EXPECT_FALSE(empty.IsAudioEnabled());
    EXPECT_EQ(empty.GetAudioItems(), std::vector<wxString>{"(none)"});

    // Outside live-input mode FillLists leaves both lists empty, even with devices on offer.
    CExternalSelectorModel otherMode = MakeSelector(owner, 0);
    otherMode.FillLists();
    EXPECT_TRUE(otherMode.GetVideoItems().empty());
    EXPECT_TRUE(otherMode.GetAudioItems().empty());
}

TEST(ExternalSelector, SelectsTheCurrentDevices)
{
    g_devices = {{"Front Cam", true}, {"Back Cam", true}};
    struct Case {
        const char* name;
        const char* audio;
        int video, sound;
    };
    // An unmatched camera leaves no selection (-1), while an unmatched or empty sound input falls
    // back to row 0, "(none)". For example "line" finds "Line In" at row 2, after "(none)" and the
    // first "USB Mic".
    const Case cases[] = {
        {"back cam", "line", 1, 2},      // beginning of the text, any case
        {"Front Cam", "", 0, 0},
        {"Missing Cam", "Missing Mic", -1, 0},
        {"Front", "usb mic", 0, 1},      // the first of two equal names
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        owner.name = c.name;
        owner.audio = c.audio;
        CExternalSelectorModel selector = MakeSelector(owner);
        selector.FillLists();
        selector.ShowCurrentSource();
        EXPECT_EQ(selector.GetVideoSelection(), c.video) << c.name;
        EXPECT_EQ(selector.GetAudioSelection(), c.sound) << c.audio;
        // The owner's own texts are kept as given, even where they matched only the beginning of a
        // row or nothing.
        EXPECT_EQ(selector.GetSelectionName(), c.name);
        EXPECT_EQ(selector.GetAudioDeviceName(), c.audio);
    }
}

TEST(ExternalSelector, ApplyingHandsTheDeviceAndSoundInputToTheLayer)
{
    g_devices = {{"Gone Cam", false}, {"Front Cam", true}};
    FakeOwner owner;
    CExternalSelectorModel selector = MakeSelector(owner);
    selector.FillLists();
    selector.ApplySelection();   // nothing selected yet
    EXPECT_TRUE(owner.applied.empty());

    // Video row 0 is "Front Cam" at device index 1, and sound row 2 is "Line In".
    selector.SetVideoSelection(0);
    selector.SetAudioSelection(2);
    selector.ApplySelection();
    selector.SetAudioSelection(0);   // "(none)"
    selector.ApplySelection();
    ASSERT_EQ(owner.applied.size(), 2u);
    EXPECT_EQ(owner.applied[0], std::make_pair(wxString("Front Cam"), wxString("Line In")));
    EXPECT_EQ(owner.applied[1], std::make_pair(wxString("Front Cam"), wxString()));

    g_devices = {{"Gone Cam", false}};   // the program's list shrank meanwhile
    // The selected row still holds device index 1, but the list now has one entry. The index is
    // checked against the current list when applying, so this throws.
    EXPECT_THROW(selector.ApplySelection(), CInvalidArgException);
}

TEST(ExternalSelector, DeviceChangeRefillsAndReselects)
{
    g_devices = {{"Front Cam", true}};
    FakeOwner owner;
    owner.name = "Back Cam";
    CExternalSelectorModel selector = MakeSelector(owner);
    selector.FillLists();
    selector.ShowCurrentSource();
    EXPECT_EQ(selector.GetVideoSelection(), -1);
    g_devices = {{"Front Cam", true}, {"Back Cam", true}};
    // The refill also repeats the search for the owner's "Back Cam", which is now at row 1,
    // without another call to ShowCurrentSource.
    selector.OnDeviceChange();
    EXPECT_EQ(selector.GetVideoItems().size(), 2u);
    EXPECT_EQ(selector.GetAudioItems().size(), 4u);
    EXPECT_EQ(selector.GetVideoSelection(), 1);
}

TEST(ExternalSelector, MediaDataOwnerBecomesACaptureSource)
{
    CMediaDataBG layer;
    layer.SourceType = kSourceFile;
    layer.Path = "/pictures/sky.png";
    layer.AudioInputDevice = "Old Mic";
    CMediaDataSelectorOwner owner(layer);
    wxString audio;
    EXPECT_EQ(owner.GetLayerMediaName(audio), "/pictures/sky.png");
    EXPECT_EQ(audio, "Old Mic");

    owner.SetLayerMediaFile("Front Cam", "USB Mic");
    EXPECT_EQ(layer.SourceType, kSourceCapture);
    // Path takes the bare device name. The prefix and the sound input are joined on only in
    // GetSourceDescription.
    EXPECT_EQ(layer.Path, "Front Cam");
    EXPECT_EQ(layer.AudioInputDevice, "USB Mic");
    EXPECT_EQ(layer.GetSourceDescription(), "Capture://Front Cam\nUSB Mic");
    EXPECT_EQ(owner.GetLayerMediaName(audio), "Front Cam");

    layer.SetSourceType(kSourceColor);
    EXPECT_EQ(owner.GetLayerMediaName(audio), "");
}
