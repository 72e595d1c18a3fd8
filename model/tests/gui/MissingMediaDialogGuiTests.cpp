// The missing-media dialogs: the notice's buttons and options, and every button of the
// file question with its result and what it leaves on the cue and the search.
#include "media/MediaData.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "dialogs/model/MissingMediaDialogs.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates a one-byte file together with any folders missing on the way to it.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Builds an image cue whose foreground points to the path, whether or not a file exists there. The
// factory returns a more general pointer, so ownership is released and taken up again under the
// media type.
std::unique_ptr<CMediaItem> PictureCue(const wxString& path)
{
    auto* media = static_cast<CMediaItem*>(CreateItemByCueType(CueTypeImage, false).release());
    media->Foreground.ApplySource(media, path, kSourceFile, kLayerForeground);
    return std::unique_ptr<CMediaItem>(media);
}

// Sends the click straight to the button's handler, so its effect is complete when the call
// returns. A missing button fails the test but ends only this helper.
void Click(wxWindow* dialog, int id)
{
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Runs `answer` on the dialog once it is modal.
void WhenModal(CMissingMediaFileDialog& dialog, std::function<void()> answer)
{
    // The call is queued and runs in the event loop that ShowModal starts, so this has to come
    // before ShowModal. The answer is copied, but the dialog and whatever the answer refers to
    // must outlive the modal loop.
    wxTheApp->CallAfter([&dialog, answer] {
        if (dialog.IsModal())
            answer();
    });
}

// Gives each test a folder in which the candidate file exists and the missing one was never
// created.
class MissingMediaDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::MakeTempDir("missing");
        Touch(root / "new/a.jpg");
        missing = PathText(root / "old/a.jpg");
        candidate = PathText(root / "new/a.jpg");
    }
    void TearDown() override
    {
        // Hooks and template environment are global and may refer to locals of the finished test,
        // so both are put back to empty.
        GetMissingMediaHooks() = MissingMediaHooks{};
        TheCueTemplates().SetEnvironment({});
    }
    fs::path root;
    wxString missing, candidate;
};

} // namespace

TEST_F(MissingMediaDialogs, NoticeButtonsPromptAndOptions)
{
    const struct {
        int templ;
        const char* cancel;
        int drives, prompt;
    } cases[] = {{IDD_MISSING_MEDIA, "&Disable Affected Cues", 1, 0}, {IDD_MISSING_MEDIA_SONGS, "&Cancel", 0, 1}};
    for (const auto& c : cases) {
        // The dialog writes into these variables, so each case works on its own copies.
        int drives = c.drives, prompt = c.prompt;
        CMissingMediaDialog dialog(c.templ, nullptr, drives, prompt);
        EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), c.cancel);
        EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "&Find Missing Files");
        auto* otherDrives = wxDynamicCast(dialog.FindWindow(1180), wxCheckBox);
        auto* promptBox = wxDynamicCast(dialog.FindWindow(1181), wxCheckBox);
        EXPECT_EQ(otherDrives->GetValue(), c.drives != 0);
        EXPECT_EQ(promptBox->GetValue(), c.prompt != 0);
        dialog.FormatPrompt(3, 51776, 51937, "/s/Sunday.cvk");
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(1179), wxStaticText)->GetLabel().StartsWith("There are 3 cues in"));
        otherDrives->SetValue(!otherDrives->GetValue());
        promptBox->SetValue(!promptBox->GetValue());
        // The flipped boxes reach the two variables through this transfer, which returns false if
        // it fails.
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_EQ(drives, c.drives ? 0 : 1);
        EXPECT_EQ(prompt, c.prompt ? 0 : 1);
    }
}

TEST_F(MissingMediaDialogs, FileDialogShowsTemplateButtonOnlyForTemplates)
{
    const struct {
        int kind;
        const char* cancel;
        bool deleteShown;
    } cases[] = {{kMissingPlaceTemplates, "Sk&ip", true}, {kMissingPlaceScript, "&Disable Cue", false},
                 {kMissingPlaceSongLibrary, "&Disable Cue", false}};
    for (const auto& c : cases) {
        // Each place of search is tried with and without a candidate. The place decides the cancel
        // label and the delete button, while the candidate decides the title, the preview and
        // whether "&Replace" can be pressed.
        for (const bool withCandidate : {true, false}) {
            auto cue = PictureCue(missing);
            MissingMediaState state;
            state.SearchKinds = c.kind;
            CMissingMediaFileDialog dialog(withCandidate ? IDD_REPLACE_MEDIA_FILE : IDD_MISSING_MEDIA_FILE, *cue,
                                           kLayerForeground, state, nullptr);
            // The candidate is set before the dialog is initialised, since the title and the
            // enabled button checked below depend on it.
            dialog.SetCandidate(withCandidate ? candidate : wxString());
            dialog.InitializeDialog();
            EXPECT_EQ(dialog.GetTitle(), withCandidate ? "Replace Media File?" : "Missing Media File");
            EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), c.cancel);
            // Button 3 deletes the cue's template, which makes sense only when the search goes
            // through templates.
            EXPECT_EQ(dialog.FindWindow(3)->IsShown(), c.deleteShown);
            EXPECT_EQ(dialog.FindWindow(wxID_OK)->IsEnabled(), withCandidate);
            // "&Replace" is the default button either way (Enter never browses).
            EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
            // The preview and the select engine's controls come with a candidate only.
            for (int id : {1011, 1364, 1365, 1367, 1368, 1858, 1859, 1868, 1076, 1054, 1063, 1269, 1272, 1653})
                EXPECT_EQ(dialog.FindWindow(id) != nullptr, withCandidate) << id;
            // The missing path has to be remembered by the dialog, because the cue itself may
            // already show the candidate.
            EXPECT_EQ(dialog.GetMissingPath(), missing);
            // The candidate is tried on the cue while the dialog is open.
            EXPECT_EQ(cue->Foreground.Path, withCandidate ? candidate : missing);
        }
    }
}

TEST_F(MissingMediaDialogs, EveryButtonEndsWithItsResult)
{
    const struct {
        const char* name;
        int button;
        bool noPrompt;
        int result;
        bool replaced, cancelled;
    } cases[] = {
        {"replace", wxID_OK, false, 1, true, false},
        {"replace and stop prompting", wxID_OK, true, 1, true, false},
        {"disable", wxID_CANCEL, false, 2, false, false},
        {"cancel search", 1188, false, 1188, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cue = PictureCue(missing);
        MissingMediaState state;
        // Asking is on at the start, so the ticked box is what turns it off for the rest of the
        // search.
        state.ask = true;
        CMissingMediaFileDialog dialog(IDD_REPLACE_MEDIA_FILE, *cue, kLayerForeground, state, nullptr);
        dialog.SetCandidate(candidate);
        WhenModal(dialog, [&] {
            // The box is set before the click because the click ends the dialog.
            wxDynamicCast(dialog.FindWindow(1625), wxCheckBox)->SetValue(c.noPrompt);
            Click(&dialog, c.button);
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        // The dialog tries the candidate on the cue while it is open, so every ending other than
        // replace must put the missing path back.
        EXPECT_EQ(cue->Foreground.Path, c.replaced ? candidate : missing);
        EXPECT_EQ(state.changed, c.replaced);
        // A replacement is noted under its old path, which lets a later cue with the same missing
        // file find the answer.
        EXPECT_EQ(state.replacements.count(missing), c.replaced ? 1u : 0u);
        EXPECT_EQ(state.ask, !c.noPrompt);
        EXPECT_EQ(state.cancelled, c.cancelled);
    }
}

TEST_F(MissingMediaDialogs, DeleteTemplateRefusesEscapingNamesAndStaysOpen)
{
    // The file name is the type name, " - " and the template name with its extension, so the cue's
    // template "Plain" leads to this file.
    Touch(root / "T" / (GetTemplateTypeName(CueTypeImage) + " - Plain.cvt").utf8_string());
    CueTemplateEnvironment env;
    env.templatesFolder = [this] { return PathText(root / "T"); };
    TheCueTemplates().SetEnvironment(env);

    auto cue = PictureCue(missing);
    // Joined to the templates folder, this name would lead two levels up and out of it.
    cue->Template = "../../x";
    MissingMediaState state;
    state.SearchKinds = kMissingPlaceTemplates;
    CMissingMediaFileDialog dialog(IDD_MISSING_MEDIA_FILE, *cue, kLayerForeground, state, nullptr);
    std::vector<wxString> errors;
    // Collects the messages, so the test can check them without a message box waiting for a user.
    dialog.ShowError = [&](const wxString& reason) { errors.push_back(reason); };
    // Both clicks happen in one modal session. The first is refused and leaves the dialog open;
    // the second has a valid name, deletes the file and ends the dialog with 3.
    WhenModal(dialog, [&] {
        Click(&dialog, 3);
        EXPECT_TRUE(dialog.IsModal());   // refused: the user decides again
        cue->Template = "Plain";
        Click(&dialog, 3);
    });
    EXPECT_EQ(dialog.ShowModal(), 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].Contains("../../x"));
    EXPECT_TRUE(state.templateDeleted);
    // The folder itself must remain, as the check would throw if it were gone.
    EXPECT_TRUE(fs::is_empty(root / "T"));
}

// "Browse for File": the foreground through the cue's media chooser, the background and
// soundtrack through the media dialog over a copy of the cue; a pick acts as "&Replace",
// no pick leaves the dialog open.
TEST_F(MissingMediaDialogs, BrowseForFileReplacesTheLayer)
{
    Touch(root / "picked/b.jpg");
    const wxString picked = PathText(root / "picked/b.jpg");
    MediaItemServices services = GetMediaItemServices();
    // The fixture doesn't restore these services, so the test keeps a copy and sets it back at its
    // end.
    MediaItemServices saved = services;
    services.chooseMedia = [&](int page, CMainItemArray& chosen) {
        EXPECT_EQ(page, 2);   // the pictures page for a picture cue
        // The chooser hands over a whole cue, and the dialog takes the path from it.
        chosen.Add(PictureCue(picked).release());
    };
    SetMediaItemServices(services);
    int layerAsked = -1;
    GetMissingMediaHooks().chooseLayerMedia = [&](CMediaItem&, int layer, wxString& path) {
        layerAsked = layer;
        path = picked;
        return true;
    };
    for (const int layer : {kLayerForeground, kLayerBackground, kLayerSoundtrack}) {
        SCOPED_TRACE(layer);
        // For the other two layers the foreground gets the existing file and the missing path goes
        // on the layer under test, so just one layer lacks its file.
        auto cue = PictureCue(layer == kLayerForeground ? missing : candidate);
        if (layer != kLayerForeground)
            MissingMediaLayerData(*cue, layer).ApplySource(cue.get(), missing, kSourceFile, layer);
        MissingMediaState state;
        CMissingMediaFileDialog dialog(IDD_MISSING_MEDIA_FILE, *cue, layer, state, nullptr);
        // Reset for each layer, so -1 afterwards proves that the foreground never went through the
        // layer hook.
        layerAsked = -1;
        WhenModal(dialog, [&] { Click(&dialog, 1002); });
        EXPECT_EQ(dialog.ShowModal(), 1);
        EXPECT_EQ(MissingMediaLayerData(*cue, layer).Path, picked);
        // Browsing records the replacement just as "&Replace" does, under the missing path.
        EXPECT_EQ(state.replacements[missing], picked);
        EXPECT_EQ(state.soundtrackChanged, layer == kLayerSoundtrack);
        EXPECT_EQ(layerAsked, layer == kLayerForeground ? -1 : layer);
    }

    // From here on the layer dialog behaves as if the user had closed it without a pick.
    GetMissingMediaHooks().chooseLayerMedia = [](CMediaItem&, int, wxString&) { return false; };
    auto cue = PictureCue(candidate);
    cue->Background.ApplySource(cue.get(), missing, kSourceFile, kLayerBackground);
    MissingMediaState state;
    CMissingMediaFileDialog dialog(IDD_MISSING_MEDIA_FILE, *cue, kLayerBackground, state, nullptr);
    WhenModal(dialog, [&] {
        Click(&dialog, 1002);
        // No pick must leave the dialog waiting, so a second button is needed to end it, and the
        // background keeps its missing path.
        EXPECT_TRUE(dialog.IsModal());
        Click(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), 2);
    EXPECT_EQ(cue->Background.Path, missing);
    SetMediaItemServices(saved);
}
