// The DVD selector in a window, hosted by a test dialog that plays the media open
// dialog's part (its layer's media data, its OK button, the media-kind switch), once with
// the real DVD preview component on the generated test disc and once without it.
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "dialogs/media/DVDSelector.h"
#include "platform/MessageBox.h"
#include "testsupport/FakeDvdDrives.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

namespace {

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        if (done())
            return true;
        wxMilliSleep(10);
    }
    return done();
}

// Stands in for the media open dialog.
class OpenDialog : public wxDialog, public IDvdSelectorOwner {
public:
    OpenDialog() : wxDialog(nullptr, wxID_ANY, "Open media")
    {
        ok = new wxButton(this, wxID_OK, "OK");
    }
    CMediaData* GetLayerMedia() override { return &data; }
    void EnableOk(bool enable) override { ok->Enable(enable); }
    void SwitchMediaKind(int typeButtonId) override { kinds.push_back(typeButtonId); }
    void Host(CDVDSelector* selector)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, wxSizerFlags(1).Expand());
        sizer->Add(ok);
        SetSizerAndFit(sizer);
        Show();
    }

    CMediaDataFG data;
    wxButton* ok;
    std::vector<int> kinds;
};

// The generated disc stands in a drive of its own.
const wxString kDisc = DVD_FIXTURE_DIR "/VIDEO_TS";

class DvdSelectorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        MessageBoxTestMode::Clear();
        ASSERT_EQ(std::system("sh '" DVD_FIXTURE_SCRIPT "' '" DVD_FIXTURE_DIR "'"), 0);
        drive.drives = {{kDisc, "CANTIVO"}};
        dialog = new OpenDialog;
    }
    void TearDown() override
    {
        dialog->Destroy();
        PumpUntil([] { return false; }, 100);
    }
    // A place of the disc's 352 x 288 picture in the window (the picture fills it).
    wxPoint ToWindow(CCVOSimpleDiscview* view, int x, int y)
    {
        const wxSize size = view->GetClientSize();
        return wxPoint(x * size.x / 352 + 1, y * size.y / 288 + 1);
    }

    FakeDvdDrives drive;
    OpenDialog* dialog = nullptr;
};

TEST_F(DvdSelectorWindow, PlaysTheDiscsMenuAndWritesTheChosenTitle)
{
    // A cue of title 2 whose marks were never set: Out 0 means the whole title.
    dialog->data.DVDTitle = 2;
    dialog->data.PlayFrom = 0;
    dialog->data.PlayTo = 0;
    ComPtr<IDiscviewHelper> helper = CreateDiscviewComponent(CANTIVO_BINARY_DIR "/bin");
    ASSERT_TRUE(helper) << "libdiscview.so is built beside the tests";
    auto* selector = new CDVDSelector(dialog, *dialog, helper);
    dialog->Host(selector);
    CDvdSelectorModel& model = selector->Model();
    // The disc opens in its root menu: OK stays disabled, the marks too.
    ASSERT_TRUE(PumpUntil([&] { return model.domain == kDomainTitleSetMenu; }))
        << "opened " << model.openedSource << ", drives " << model.drives.size() << ", domain " << model.domain
        << ", boxes " << MessageBoxTestMode::Shown().size();
    EXPECT_FALSE(dialog->ok->IsEnabled());
    EXPECT_FALSE(selector->FindWindow(IDC_DVD_SET_IN)->IsEnabled());
    EXPECT_EQ(model.driveCombo.size(), 1u);
    EXPECT_EQ(model.GetSelectionName(), DVD_FIXTURE_DIR "/VIDEO_TS/VIDEO_TS/CANTIVO");
    CCVOSimpleDiscview* preview = selector->Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->IsShown());
    wxPoint picture;
    ASSERT_TRUE(PumpUntil([&] { return preview->ToPicture(wxPoint(1, 1), picture); })) << "a picture is shown";
    // The hand over a button, the arrow elsewhere; a click plays the button's title.
    preview->MouseMoveTo(ToWindow(preview, 250, 140));
    EXPECT_TRUE(preview->IsHovering()) << "window " << preview->GetClientSize().x << "x" << preview->GetClientSize().y
                                       << " picture " << (preview->ToPicture(ToWindow(preview, 250, 140), picture), picture.x)
                                       << "," << picture.y;
    preview->MouseMoveTo(ToWindow(preview, 176, 20));
    EXPECT_FALSE(preview->IsHovering());
    preview->ClickAt(ToWindow(preview, 250, 140));
    ASSERT_TRUE(PumpUntil([&] { return model.domain == kDomainTitle && model.title == 2; }));
    // Held at the title's start, the title cannot end into the menu by itself: the Menus
    // popup's Root Menu (its command arrives under the toolkit's id) goes back there, and
    // the button plays the title again.
    model.OnStop();
    wxCommandEvent root(wxEVT_MENU, ID_DVD_MENU_ROOT);
    root.SetEventObject(selector);
    selector->GetEventHandler()->ProcessEvent(root);
    ASSERT_TRUE(PumpUntil([&] { return model.domain == kDomainTitleSetMenu; }));
    preview->ClickAt(ToWindow(preview, 250, 140));
    ASSERT_TRUE(PumpUntil([&] { return model.domain == kDomainTitle && model.title == 2; }));
    EXPECT_TRUE(dialog->ok->IsEnabled());
    EXPECT_EQ(model.titleList.size(), 2u);
    EXPECT_EQ(model.titleLength, 3000u);
    EXPECT_FALSE(model.restorePending);
    // The popup describes the title; the type buttons switch the open dialog's kind.
    EXPECT_TRUE(model.BuildMenusPopup().has_value());
    wxCommandEvent video(wxEVT_RADIOBUTTON, IDC_TYPE_VIDEO);
    selector->GetEventHandler()->ProcessEvent(video);
    EXPECT_EQ(dialog->kinds, std::vector<int>{IDC_TYPE_VIDEO});
    selector->ApplySelection();
    EXPECT_EQ(dialog->data.DVDTitle, 2);
    EXPECT_EQ(dialog->data.Duration, 3000);
    EXPECT_EQ(dialog->data.PlayTo, 3000);
    EXPECT_EQ(dialog->data.Subtitles, -1); // title 2 has no subtitles
}

// A cue with an In bookmark comes back at the bookmarked place, paused, with the
// alternative method on. The disc opens in its menu, where the selector asks for the
// file it writes the bookmark into (the component refused one there before).
TEST_F(DvdSelectorWindow, AnInBookmarkBringsTheCueBackPausedWithTheAlternativeMethod)
{
    wxString text;
    {
        // The bookmark: title 2 of the disc, made by a component of its own.
        ComPtr<IDiscviewHelper> maker = CreateDiscviewComponent(CANTIVO_BINARY_DIR "/bin");
        ASSERT_TRUE(maker);
        maker->Init(nullptr, nullptr);
        ComBSTR disc(kDisc);
        maker->RenderDVD(disc.Get());
        ASSERT_EQ(maker->PlayTitle(2), S_OK);
        LONG shown = 0;
        ASSERT_TRUE(PumpUntil([&] { return SUCCEEDED(maker->get_curr_title(&shown)) && shown == 2; }));
        ComBSTR file;
        ASSERT_EQ(maker->GetCurrentBookmark(file.Put()), S_OK);
        text = FileToHexString(file.ToString());
        wxRemoveFile(file.ToString());
        maker->CloseDVDVolume();
    }
    ASSERT_FALSE(text.empty());
    dialog->data.SourceType = kSourceDvd;
    dialog->data.Path = MakeDvdSourcePath(kDisc, "CANTIVO");
    dialog->data.DVDTitle = 2;
    dialog->data.PlayTo = 3000;
    dialog->data.InBookmark = text;
    ComPtr<IDiscviewHelper> helper = CreateDiscviewComponent(CANTIVO_BINARY_DIR "/bin");
    ASSERT_TRUE(helper);
    auto* selector = new CDVDSelector(dialog, *dialog, helper);
    dialog->Host(selector);
    CDvdSelectorModel& model = selector->Model();
    ASSERT_TRUE(PumpUntil([&] { return model.title == 2 && model.domain == kDomainTitle; }))
        << "title " << model.title << ", domain " << model.domain;
    EXPECT_TRUE(model.alternativeMethod);
    EXPECT_TRUE(static_cast<wxCheckBox*>(selector->FindWindow(IDC_DVD_ALTERNATIVE))->GetValue());
    EXPECT_EQ(selector->Preview()->GetState(), 1) << "paused";
    EXPECT_FALSE(model.inBookmark.empty()); // taken again at the restored place
}

// A cue without a bookmark reopens at its title and second, paused, with its sound
// stream (the disc opens in its menu, where streams cannot be chosen yet).
TEST_F(DvdSelectorWindow, ACueReopensAtItsTitleTimeAndStream)
{
    dialog->data.SourceType = kSourceDvd;
    dialog->data.Path = MakeDvdSourcePath(kDisc, "CANTIVO");
    dialog->data.DVDTitle = 1;
    dialog->data.PlayFrom = 2500;
    dialog->data.PlayTo = 5000;
    dialog->data.AudioStream = 1;
    dialog->data.Subtitles = -1;
    ComPtr<IDiscviewHelper> helper = CreateDiscviewComponent(CANTIVO_BINARY_DIR "/bin");
    ASSERT_TRUE(helper);
    auto* selector = new CDVDSelector(dialog, *dialog, helper);
    dialog->Host(selector);
    CDvdSelectorModel& model = selector->Model();
    CCVOSimpleDiscview* preview = selector->Preview();
    ASSERT_TRUE(PumpUntil([&] {
        return model.title == 1 && model.domain == kDomainTitle && preview->GetState() == 1 &&
               DvdTimeCodeToMs(preview->GetTimecode()) >= 1500; // the disc's seek points lie half a second apart
    })) << "title " << model.title << ", domain " << model.domain << ", state " << preview->GetState() << ", at " << DvdTimeCodeToMs(preview->GetTimecode()) << ", audio " << preview->GetCurrentAudioStreamId();
    EXPECT_EQ(preview->GetCurrentAudioStreamId(), 1u);
    EXPECT_EQ(preview->GetCurrentSubpictureStreamId(), 0xFFFFFFFFu);
    EXPECT_LT(DvdTimeCodeToMs(preview->GetTimecode()), 3000u);
    // The stored marks came back with the title.
    EXPECT_EQ(model.markIn, 2500);
    EXPECT_EQ(model.markOut, 5000);
}

// Marks typed into the fields count when complete (Enter, the focus leaving); one the
// selector refuses is shown as it was. The time events of every second leave what is
// being typed alone.
TEST_F(DvdSelectorWindow, TypedMarksAreCheckedWhenCompleteAndNotOverwrittenMeanwhile)
{
    auto* selector = new CDVDSelector(dialog, *dialog, nullptr);
    dialog->Host(selector);
    PumpUntil([] { return false; }, 100);
    CDvdSelectorModel& model = selector->Model();
    auto edit = [&](int id) { return dynamic_cast<wxTextCtrl*>(selector->FindWindow(id)->GetChildren().front()); };
    // The fields' own text of a time, as the selector shows it.
    auto textOf = [&](int ms) {
        model.markThumb = ms;
        selector->ShowState();
        return edit(IDC_DVD_THUMB)->GetValue();
    };
    const wxString t1000 = textOf(1000), t2000 = textOf(2000), t5000 = textOf(5000), t6000 = textOf(6000),
                   t9000 = textOf(9000);
    model.titleLength = 6000;
    model.markIn = 1000;
    model.markOut = 4000;
    model.markThumb = 0;
    selector->ShowState();
    auto type = [&](int id, const wxString& text) {
        wxTextCtrl* field = edit(id);
        field->ChangeValue(text);
        return field;
    };
    auto enter = [&](wxTextCtrl* field) {
        wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    };

    wxTextCtrl* in = type(IDC_DVD_IN, t5000); // beyond Out
    selector->ShowState();                   // a time event meanwhile
    EXPECT_EQ(in->GetValue(), t5000);
    enter(in);
    EXPECT_EQ(model.markIn, 1000);
    EXPECT_EQ(in->GetValue(), t1000);
    enter(type(IDC_DVD_IN, t2000));
    EXPECT_EQ(model.markIn, 2000);
    wxTextCtrl* out = type(IDC_DVD_OUT, t9000); // limited to the title
    enter(out);
    EXPECT_EQ(model.markOut, 6000);
    EXPECT_EQ(out->GetValue(), t6000);
}

TEST_F(DvdSelectorWindow, WithoutTheComponentTheSelectorHasNoPreview)
{
    auto* selector = new CDVDSelector(dialog, *dialog, nullptr);
    dialog->Host(selector);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(selector->Preview(), nullptr);
    EXPECT_FALSE(dialog->ok->IsEnabled());
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "ERROR:libdiscview.so absent or not registered.");
    EXPECT_FALSE(selector->ShowMenusPopup());
}

} // namespace
