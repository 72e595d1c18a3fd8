// The media open dialog: its state files byte for byte (read rules, written only when
// present, laid out empty), the state a file restores, the source buttons over a faked
// drive list and capture devices (and a disc put in while it is open), the DVD and
// live-input selectors it hosts, the soundtrack's CD source, several files chosen at
// once, shortcuts left out of the preview, and the cue's media chooser (Cancel keeps the
// cue, OK replaces its medium).
#include "frame/gui/MediaFileDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/FileKinds.h"
#include "media/DeviceNotice.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filectrl.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the comparison exact, so a code page 1252 byte such as FA comes back as one
// char. A file that can't be opened gives an empty string, the same as an empty file, so tests
// that care whether a file exists ask fs::exists as well.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are written before a dialog made on the next line can read them. The
// folder must exist already, because a failed open isn't reported.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs pending events and sleeps 5 ms per round, so the default of 20 rounds gives the chooser and
// deferred calls at least 100 ms. Yield(true) returns quietly if a yield is already running, which
// matters because this is called from inside event handlers.
void Pump(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// Selects every file of the chooser's folder, as a user does, once the chooser has listed
// `count` of them.
bool SelectAllFiles(wxFileCtrl* chooser, size_t count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        // GTK fills the list asynchronously, so selecting all too early takes only the rows
        // present. The selection is therefore repeated each round until exactly `count` paths come
        // back. A folder with more entries than `count` never matches and runs into the 15 second
        // limit.
        gtk_file_chooser_select_all(GTK_FILE_CHOOSER(chooser->GetHandle()));
        Pump();
        wxArrayString paths;
        chooser->GetPaths(paths);
        if (paths.size() == count)
            return true;
    }
    return false;
}

// An optical drive system without hardware. Each query returns the current `drives`, so a test can
// put a disc in by changing the vector while a dialog is open. Any drive named there counts as
// holding a video DVD.
class FakeDrives final : public IDvdDriveSystem {
public:
    std::vector<wxString> drives;
    std::vector<wxString> ListOpticalDrives() override { return drives; }
    bool HasVideoDvd(const wxString&) override { return true; }
    bool ReadLabel(const wxString&, wxString& label) override
    {
        label = "DISC";
        return true;
    }
    wxString MountPoint(const wxString&) override { return wxString(); }
};

// The hooks set in SetUp capture `this` and read these fields when called, so a test can change
// dvdPlaying or capturePresent at any time, even with a dialog open. Each test gets its own
// fixture object, so the counters start from zero.
struct MediaFileDlgTest : ::testing::Test {
    fs::path root;
    fs::path settings;
    FakeDrives drives;
    bool dvdPlaying = false;
    // Borrowed from the dialog that asked for a selector: null until one is made, and not to be
    // used once that dialog is gone. Through it a test speaks to the dialog as the selector would.
    // liveOwner follows the same rule.
    IDvdSelectorOwner* selectorOwner = nullptr;
    int selectorsMade = 0;
    bool capturePresent = false;
    IExternalSelectorOwner* liveOwner = nullptr;
    std::vector<bool> liveSelectors;   // the audio flag of each live-input selector made

    void SetUp() override
    {
        // Test mode makes the requested boxes readable through Shown(). The list is shared by the
        // whole process, so it is cleared to keep an earlier test's boxes out of this one.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        BuildFileFilters();
        // Image handlers are global to the process, so the PNG one is added just once however many
        // tests run. Without it the tests couldn't save their pictures.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        root = testsupport::MakeTempDir("mediadlg");
        // The dialog looks for its state files in this folder below the user data folder that the
        // hook returns, so a file written here before a dialog is made sets that dialog's opening
        // state.
        settings = root / "V4" / "User Settings";
        fs::create_directories(settings);
        fs::create_directories(root / "Cantable Library" / "Velmora" / "Videos");
        fs::create_directories(root / "Cantable Library" / "Velmora" / "Graphics");
        // Registers a pointer to a fixture member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        SetDvdDriveSystem(&drives);
        MediaFileDlgServices services;
        services.userDataFolder = [this] { return wxString::FromUTF8(root.string() + "/"); };
        services.isDvdPlayingOnOutput = [this] { return dvdPlaying; };
        services.createDvdSelector = [this](wxWindow* parent, IDvdSelectorOwner& owner) {
            selectorOwner = &owner;
            ++selectorsMade;
            MediaSelectorWindow window;
            // The panel is a child of the window the dialog supplies, so wxWidgets destroys it
            // along with that parent at the latest.
            window.window = new wxPanel(parent);
            window.selectionName = [] { return wxString("/dev/sr0/VIDEO_TS/DISC"); };
            // The choice goes straight into the medium of the layer being edited. `owner` is held
            // by reference, so this may run only while the dialog lives, and a layer without a
            // medium is left alone.
            window.apply = [&owner] {
                if (CMediaData* media = owner.GetLayerMedia()) {
                    media->SourceType = kSourceDvd;
                    media->Path = "/dev/sr0/VIDEO_TS/DISC";
                }
            };
            return window;
        };
        services.isCaptureDevicePresent = [this] { return capturePresent; };
        services.createExternalSelector = [this](wxWindow* parent, IExternalSelectorOwner& owner, bool audio) {
            liveOwner = &owner;
            liveSelectors.push_back(audio);
            MediaSelectorWindow window;
            window.window = new wxPanel(parent);
            window.apply = [&owner] { owner.SetLayerMediaFile("Hall Cam", "USB Mic"); };
            // The name is read back from the layer instead of being fixed here, so it follows what
            // apply has written. The sound device's name is dropped.
            window.selectionName = [&owner] {
                wxString audio;
                return owner.GetLayerMediaName(audio);
            };
            return window;
        };
        SetMediaFileDlgServices(std::move(services));
        SetPresentCaptureDevices({"Hall Cam"});
    }
    void TearDown() override
    {
        // Undoes the process-wide settings. The service hooks capture this fixture, and the media
        // item hooks of one test capture its locals, so leaving them installed would let a later
        // test call into destroyed objects.
        SetPresentCaptureDevices({});
        SetMediaFileDlgServices({});
        SetDvdDriveSystem(nullptr);
        SetMediaItemServices({});
    }

    // Runs the dialog; `check` sees it shown and ends it.
    template <class Check> int Run(CSelectFileDlg& dialog, Check check)
    {
        // DoModal blocks, so the check is queued first and runs from the dialog's own event loop.
        // The check must end the dialog on its way out, or DoModal doesn't return. Capturing by
        // reference works because this function stays on the stack until then.
        dialog.CallAfter([&] {
            Pump();
            check();
        });
        return dialog.DoModal();
    }
};

// Gives null when the panel has no such id or the window isn't a toggle button. Callers use the
// result unchecked, so ask only for buttons that the current layout has.
wxToggleButton* Button(CSelectFileDlg& dialog, int id)
{
    return dynamic_cast<wxToggleButton*>(dialog.GetTemplatePanel()->FindWindow(id));
}

} // namespace

// The line is source, preview, filter and folder, split at the first three bars: "0|1|4|/a|b"
// keeps "/a|b" as its folder. Each field is judged by itself, so in "x|?|zz|/kept" the three bad
// fields fall back to 0, true and 2 while the folder is still taken. Fields missing at the end
// keep their defaults too, as "2|1" shows.
TEST(MediaDialogState, ReadsTheLineFieldByField)
{
    struct Case {
        std::string line;
        int source;
        bool preview;
        int filter;
        const char* folder;
    } cases[] = {
        {"2|1|3|/clips", 2, true, 3, "/clips"},
        {"0|0|28|", 0, false, 28, ""},
        {"1|1|29|/a", 1, true, 2, "/a"},      // above 28
        {"1|1|007|/a", 1, true, 2, "/a"},     // three digits
        {"x|?|zz|/kept", 0, true, 2, "/kept"},   // damaged fields keep the defaults
        {"2|1", 2, true, 2, ""},
        {"0|1|4|/a|b", 0, true, 4, "/a|b"},
        {"0|1|2|/m\xe9s", 0, true, 2, "/m\u00e9s"},   // code page 1252
    };
    for (const Case& c : cases) {
        MediaDialogState state;
        ASSERT_TRUE(ParseMediaDialogState(c.line, state)) << c.line;
        EXPECT_EQ(state.source, c.source) << c.line;
        EXPECT_EQ(state.preview, c.preview) << c.line;
        EXPECT_EQ(state.filterIndex, c.filter) << c.line;
        // The expected folder is UTF-8 while the line is code page 1252, so the single byte E9 in
        // the line has to come out as U+00E9.
        EXPECT_EQ(state.folder, wxString::FromUTF8(c.folder)) << c.line;
    }
    MediaDialogState state;
    // 5 differs from the default of 2, so the check below would notice if a refused line reset the
    // state instead of leaving it untouched.
    state.filterIndex = 5;
    EXPECT_FALSE(ParseMediaDialogState("", state));
    EXPECT_EQ(state.filterIndex, 5);
}

TEST_F(MediaFileDlgTest, StateFilesAreWrittenOnlyWhenPresentAndLaidOutEmpty)
{
    const wxString folder = wxString::FromUTF8(settings.string() + "/");
    const fs::path video = settings / "Video_Dlg.dat";
    // A missing file stays missing.
    EXPECT_FALSE(WriteMediaDialogStateFile(wxString::FromUTF8(video.string()), "2", true, 3, wxString()));
    EXPECT_FALSE(fs::exists(video));

    ASSERT_TRUE(CreateMediaDialogStateFiles(folder));
    // The files start at zero bytes. ParseMediaDialogState refuses an empty line, so a freshly
    // laid out file carries no settings.
    for (const char* name : {"Graphic_Dlg.dat", "Animation_Dlg.dat", "Video_Dlg.dat", "Slideshow_Dlg.dat", "Sound_Dlg.dat"}) {
        ASSERT_TRUE(fs::exists(settings / name)) << name;
        EXPECT_EQ(fs::file_size(settings / name), 0u) << name;
    }
    // Present now: one line, code page 1252, no line end; a filter over 28 is written as 2;
    // a folder that is gone is written empty.
    const fs::path accent = root / "M\u00fasica";
    // The folder has to exist, since the writer replaces a missing one with an empty field.
    fs::create_directories(accent);
    ASSERT_TRUE(WriteMediaDialogStateFile(wxString::FromUTF8(video.string()), "2", true, 31,
                                          wxString::FromUTF8(accent.string())));
    // Filter 31 is above 28 and becomes 2, and U+00FA becomes the one byte FA. The hex escape ends
    // at the "s", which is no hex digit. The root is compared byte for byte, which works as long
    // as it is plain ASCII.
    EXPECT_EQ(ReadBytes(video), "2|1|2|" + root.string() + "/M\xfasica");
    ASSERT_TRUE(WriteMediaDialogStateFile(wxString::FromUTF8(video.string()), "0", false, 7, "/no/such/folder"));
    // 7 is within range and stays, preview off is written as 0, and the missing folder leaves
    // nothing after the third bar.
    EXPECT_EQ(ReadBytes(video), "0|0|7|");
    // Laying out again keeps what the files hold.
    ASSERT_TRUE(CreateMediaDialogStateFiles(folder));
    EXPECT_EQ(ReadBytes(video), "0|0|7|");
}

TEST(MediaDialogState, KindsAndLayoutsFollowTheCue)
{
    // In these cases the background and soundtrack layers decide the kind whatever the cue's type
    // is. On the foreground the cue type decides, and for a video cue the source type too, which
    // separates a DVD from a live feed.
    EXPECT_EQ(GetDialogKindForCue(CueTypeText, 0, kLayerBackground), unsigned(FILE_KIND_BACKGROUND));
    EXPECT_EQ(GetDialogKindForCue(CueTypeImage, 0, kLayerSoundtrack), unsigned(FILE_KIND_SOUND));
    EXPECT_EQ(GetDialogKindForCue(CueTypeVideo, kSourceDvd, kLayerForeground), unsigned(FILE_KIND_DVD));
    EXPECT_EQ(GetDialogKindForCue(CueTypeVideo, kSourceCapture, kLayerForeground), unsigned(FILE_KIND_VIDEO_FEED));
    EXPECT_EQ(GetDialogKindForCue(CueTypeKey, 0, kLayerForeground), unsigned(FILE_KIND_TEXT));
    // Zero means that no file kind belongs to a lyric cue.
    EXPECT_EQ(GetDialogKindForCue(CueTypeLyric, 0, kLayerForeground), 0u);
    int source = 0, templ = 0;
    ChooseMediaDialogLayout(kLayerForeground, CueTypeVideo, kSourceCapture, true, source, templ);
    EXPECT_EQ(source, kMediaSourceFeed);
    EXPECT_EQ(templ, kMediaTemplateVisual);
    // Source and template are chosen separately: a PDF cue shares the animation source but gets
    // the document template, while the captured video above gets the visual one.
    ChooseMediaDialogLayout(kLayerForeground, CueTypePDF, kSourceFile, true, source, templ);
    EXPECT_EQ(source, kMediaSourceAnimation);
    EXPECT_EQ(templ, kMediaTemplateDocument);
    wxString file, code;
    // Both calls pass a video cue first, so it is the second type that changes the answer. The
    // file name and source code are joined to check both at once: "Graphic_Dlg.dat" with "0", then
    // "Video_Dlg.dat" with "2". That code is the first field of the line kept in the file.
    GetMediaDialogStateTarget(CueTypeVideo, CueTypeDvdIcon, file, code);
    EXPECT_EQ(file + code, "Graphic_Dlg.dat0");
    GetMediaDialogStateTarget(CueTypeVideo, CueTypeVideo, file, code);
    EXPECT_EQ(file + code, "Video_Dlg.dat2");
}

TEST_F(MediaFileDlgTest, AStateFileRestoresSourcePreviewFilterAndFolder)
{
    const fs::path clips = root / "Clips";
    fs::create_directories(clips);
    WriteBytes(settings / "Video_Dlg.dat", "2|1|3|" + clips.string());
    // The preview setting is shared by the program, not held per dialog. It is turned off here so
    // that finding it on later proves that the "1" in the file was applied.
    CSelectEngine::SetProgramPreviewSetting(false);
    CMediaItem cue(CueTypeVideo);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.GetSource(), kMediaSourceVideo);
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_VIDEO)->GetValue());
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog.GetTemplatePanel()->FindWindow(kSelPreviewCheck))->GetValue());
        EXPECT_TRUE(CSelectEngine::GetProgramPreviewSetting());
        // wxFileCtrl counts filters from 0, while the state file and GetFilterIndexChosen count
        // from 1, so the stored 3 is index 2 in the control.
        EXPECT_EQ(dialog.GetFileCtrl()->GetFilterIndex(), 2);
        EXPECT_EQ(dialog.GetFilterIndexChosen(), 3);
        EXPECT_EQ(dialog.GetFileCtrl()->GetDirectory(), wxString::FromUTF8(clips.string()));
        dialog.EndModal(wxID_CANCEL);
    });
    // After OK the file takes the dialog's state; a deleted file is not made again.
    dialog.SaveViewState();
    // The dialog was cancelled, so the save is called by hand. Nothing was changed, so the line
    // must come back exactly as it was read, with control index 2 turned into 3 again.
    EXPECT_EQ(ReadBytes(settings / "Video_Dlg.dat"), "2|1|3|" + clips.string());
    fs::remove(settings / "Video_Dlg.dat");
    dialog.SaveViewState();
    EXPECT_FALSE(fs::exists(settings / "Video_Dlg.dat"));
}

TEST_F(MediaFileDlgTest, SourceButtonsFollowTheDrivesAndTheOutput)
{
    // The DVD button needs a disc and an output that isn't already playing a DVD: with a disc it
    // is enabled when `playing` is false and disabled when it is true. The capture flag varies
    // separately and affects only the feed button.
    struct Case {
        bool disc;
        bool playing;
        bool capture;
        bool dvdEnabled;
    } cases[] = {{false, false, false, false}, {true, false, true, true}, {true, true, false, false}};
    for (const Case& c : cases) {
        drives.drives = c.disc ? std::vector<wxString>{"/dev/sr0"} : std::vector<wxString>{};
        dvdPlaying = c.playing;
        capturePresent = c.capture;
        // Both layers obey the same DVD and feed rules, though their layouts differ: the
        // foreground opens with the picture source pressed, and the soundtrack has a CD button
        // that stays enabled even when no drive is listed.
        for (int layer : {kLayerForeground, kLayerSoundtrack}) {
            CMediaItem cue(CueTypeImage);
            const wxString known[3];
            CSelectFileDlg dialog(&cue, layer, known, 0, nullptr);
            Run(dialog, [&] {
                EXPECT_EQ(Button(dialog, IDC_MFD_SRC_DVD)->IsEnabled(), c.dvdEnabled) << c.disc << c.playing;
                // "Video Feed", and the soundtrack's "External", need a capture device.
                EXPECT_EQ(Button(dialog, IDC_MFD_SRC_FEED)->IsEnabled(), c.capture) << layer;
                if (layer == kLayerForeground) {
                    EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_GRAPHIC)->GetValue());
                } else {
                    EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_CD)->IsEnabled());
                }
                dialog.EndModal(wxID_CANCEL);
            });
        }
    }
    // A disc put in, a camera plugged in, while the dialog is open.
    drives.drives.clear();
    capturePresent = false;
    dvdPlaying = false;
    CMediaItem cue(CueTypeImage);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        EXPECT_FALSE(Button(dialog, IDC_MFD_SRC_DVD)->IsEnabled());
        drives.drives = {"/dev/sr0"};
        // The dialog asks for the drives again when the notice arrives. No events are pumped
        // before the next check, so the button has to be updated within this call.
        AnnounceDeviceNotice(kDeviceNoticeDisc, true);
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_DVD)->IsEnabled());
        capturePresent = true;
        AnnounceDeviceNotice(kDeviceNoticeCapture, true);
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_FEED)->IsEnabled());
        // Enabling other sources must not move the user off the source already chosen.
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_GRAPHIC)->GetValue());
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(MediaFileDlgTest, TheDvdSelectorTakesTheListsPlaceAndAnswersThroughTheDialog)
{
    drives.drives = {"/dev/sr0"};
    CMediaItem cue(CueTypeVideo);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        dialog.ApplySourceButton(IDC_MFD_SRC_DVD);
        // Exactly one selector exists after the switch, so opening the dialog on a video cue made
        // none of its own.
        ASSERT_EQ(selectorsMade, 1);
        ASSERT_NE(dialog.GetSelectorWindow(), nullptr);
        EXPECT_FALSE(dialog.GetFileCtrl()->IsShown());
        // The selector is given the cue's own foreground medium and not a copy, which is why its
        // apply step changes the cue directly.
        EXPECT_EQ(selectorOwner->GetLayerMedia(), &cue.Foreground);
        selectorOwner->EnableOk(false);
        EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
        selectorOwner->EnableOk(true);
        wxString path;
        // With a selector in place, the path comes from its selectionName hook and not from the
        // hidden file list.
        EXPECT_TRUE(dialog.GetSelectedPathName(path));
        EXPECT_EQ(path, "/dev/sr0/VIDEO_TS/DISC");
        // The selector's switch back to pictures comes after it returns.
        selectorOwner->SwitchMediaKind(IDC_MFD_SRC_GRAPHIC);
        EXPECT_NE(dialog.GetSelectorWindow(), nullptr);
        // The switch was only queued, so the selector survived its own call. Pumping lets the
        // queued step remove it and show the list again. Doing that inside the call would destroy
        // a window whose code may still be running.
        Pump();
        EXPECT_EQ(dialog.GetSource(), kMediaSourcePicture);
        EXPECT_EQ(dialog.GetSelectorWindow(), nullptr);
        EXPECT_TRUE(dialog.GetFileCtrl()->IsShown());
        // Back on the DVD: OK applies the selector's choice to the cue.
        dialog.ApplySourceButton(IDC_MFD_SRC_DVD);
        // A click sent through the button takes the dialog's own OK path, where the selector's
        // choice is applied. Calling EndModal(wxID_OK) would skip that and leave the cue
        // unchanged.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dialog.GetOkButton());
        dialog.GetOkButton()->ProcessWindowEvent(click);
    });
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(cue.Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(dialog.GetPathName(), "/dev/sr0/VIDEO_TS/DISC");
}

TEST_F(MediaFileDlgTest, ShortcutsAndDesktopEntriesLeaveThePreviewAlone)
{
    const fs::path pictures = root / "Pictures";
    fs::create_directories(pictures);
    wxImage image(64, 48);
    image.SetRGB(wxRect(0, 0, 64, 48), 200, 30, 30);
    const wxString picture = wxString::FromUTF8((pictures / "red.png").string());
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));
    // This entry shares its base name with the picture, so a test on the name alone can't tell
    // them apart; the extension has to.
    WriteBytes(pictures / "red.lnk", "L\0\0\0");
    WriteBytes(pictures / "app.desktop", "[Desktop Entry]\n");
    CMediaItem cue(CueTypeImage);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        dialog.NavigateToFolder(wxString::FromUTF8(pictures.string()));
        Pump();
        EXPECT_EQ(dialog.GetFileCtrl()->GetDirectory(), wxString::FromUTF8(pictures.string()));
        dialog.GetFileCtrl()->SetPath(picture);
        Pump();
        // The change handler is called directly, so the checks don't depend on the chooser having
        // reported the new selection by itself.
        dialog.OnFileNameChange();
        EXPECT_EQ(dialog.GetPreviewFile(), picture);
        // Selecting a file writes its path to the cue while the dialog is still open, before any
        // OK.
        EXPECT_EQ(cue.Foreground.Path, picture);
        for (const char* name : {"red.lnk", "app.desktop"}) {
            dialog.GetFileCtrl()->SetPath(wxString::FromUTF8((pictures / name).string()));
            Pump();
            dialog.OnFileNameChange();
            // Neither entry may replace or clear the earlier choice: both the preview and the
            // cue's path stay on red.png.
            EXPECT_EQ(dialog.GetPreviewFile(), picture) << name;
            EXPECT_EQ(cue.Foreground.Path, picture) << name;
        }
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(MediaFileDlgTest, CreateStartsTheKindsEditorOrANewPresentation)
{
    // Create is enabled if an editor is configured, or if the cue is a PowerPoint one and the
    // slide-show program is installed. When both hold, as in {"shows", true}, a new presentation
    // is opened and the editor isn't started. For an image cue the installed slide-show program
    // makes no difference.
    struct Case {
        int cueType;
        const char* program;     // the configured editor of the dialog's source
        bool presentationApp;    // the slide-show program is installed
        bool enabled;
        const char* started;     // the program started by a press ("" none)
        bool newPresentation;
    } cases[] = {
        {CueTypeImage, "paint", false, true, "paint", false},
        {CueTypeImage, "", true, false, "", false},
        {CueTypePowerPoint, "", true, true, "", true},
        {CueTypePowerPoint, "shows", true, true, "", true},
        {CueTypePowerPoint, "shows", false, true, "shows", false},
        {CueTypePowerPoint, "", false, false, "", false},
    };
    for (const Case& c : cases) {
        wxString started;
        bool opened = false;
        // Starts from the fixture's services so that its folder and device hooks stay in force,
        // then replaces the four that this test watches. They capture locals of the round, the
        // next round replaces them, and TearDown drops the last set.
        MediaFileDlgServices services = GetMediaFileDlgServices();
        services.editorProgram = [&c](int, int) { return wxString(c.program); };
        services.startProgram = [&started](const wxString& program) { started = program; };
        services.isPowerPointInstalled = [&c] { return c.presentationApp; };
        services.openNewPresentation = [&opened] { opened = true; };
        SetMediaFileDlgServices(services);
        MessageBoxTestMode::Clear();
        CMediaItem cue(c.cueType);
        const wxString known[3];
        CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
        Run(dialog, [&] {
            wxWindow* create = dialog.GetTemplatePanel()->FindWindow(IDC_MFD_CREATE);
            ASSERT_NE(create, nullptr);
            EXPECT_EQ(create->IsEnabled(), c.enabled) << c.cueType << c.program << c.presentationApp;
            // Called directly because a disabled button can't be pressed. The handler itself has
            // to cope with having nothing to start, by asking the user to define an editor.
            dialog.OnCreateMedia();
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(started, c.started) << c.cueType << c.program << c.presentationApp;
        EXPECT_EQ(opened, c.newPresentation) << c.cueType << c.program << c.presentationApp;
        // Nothing to start: the user is asked to define an editor.
        const bool asked = !MessageBoxTestMode::Shown().empty() &&
                           MessageBoxTestMode::Shown().back().text == LoadResString(63200);
        // Asked exactly when Create is disabled. The list of boxes is cleared at the start of each
        // round, so an earlier round's question can't count here.
        EXPECT_EQ(asked, !c.enabled);
    }
}

TEST_F(MediaFileDlgTest, CancelKeepsTheCueAndOkReplacesItsMedium)
{
    const fs::path pictures = root / "Pictures";
    fs::create_directories(pictures);
    wxImage image(32, 32);
    const wxString picture = wxString::FromUTF8((pictures / "new.png").string());
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));

    // The hook reads this by reference when the dialog runs, so one hook serves both the cancelled
    // and the accepted pass.
    bool accept = false;
    MediaItemServices hooks;
    // Stands in for the program's media chooser. The steps are queued on the application because
    // the dialog doesn't exist yet: ChooseMediaForPage creates it and then blocks until the queued
    // steps end it.
    hooks.chooseMedia = [&](int page, CMainItemArray& chosen) {
        // Drive the dialog once it runs.
        wxTheApp->CallAfter([&] {
            Pump();
            // The dialog is local to ChooseMediaForPage, so it is found among the open top-level
            // windows.
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<CSelectFileDlg*>(window);
                if (!dialog)
                    continue;
                if (!accept) {
                    dialog->EndModal(wxID_CANCEL);
                    return;
                }
                dialog->GetFileCtrl()->SetPath(picture);
                Pump();
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(dialog->GetOkButton());
                dialog->GetOkButton()->ProcessWindowEvent(click);
                return;
            }
        });
        // Cancel gives null and leaves `chosen` empty, which SelectReplacementMedia reports as
        // false. After OK, release() hands the new cue over, so the unique pointer no longer
        // deletes it.
        if (auto cue = ChooseMediaForPage(page, nullptr))
            chosen.Add(cue.release());
    };
    SetMediaItemServices(hooks);

    CMediaItem cue(CueTypeImage);
    cue.Title = "Kept";
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.Path = "/pictures/old.jpg";
    // A cancelled choice must leave the title and the old path as they were, not just return
    // false.
    EXPECT_FALSE(cue.SelectReplacementMedia(false, false, false, false, true, false));
    EXPECT_EQ(cue.Title, "Kept");
    EXPECT_EQ(cue.Foreground.Path, "/pictures/old.jpg");

    accept = true;
    EXPECT_TRUE(cue.SelectReplacementMedia(false, false, false, false, true, false));
    EXPECT_EQ(cue.Foreground.Path, picture);
}

TEST_F(MediaFileDlgTest, SwitchingTheSourceClearsThePreviewOfTheOtherKind)
{
    const fs::path pictures = root / "Pictures";
    fs::create_directories(pictures);
    wxImage image(32, 24);
    const wxString picture = wxString::FromUTF8((pictures / "blue.png").string());
    ASSERT_TRUE(image.SaveFile(picture, wxBITMAP_TYPE_PNG));
    CMediaItem cue(CueTypeImage);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        dialog.NavigateToFolder(wxString::FromUTF8(pictures.string()));
        dialog.GetFileCtrl()->SetPath(picture);
        Pump();
        dialog.OnFileNameChange();
        ASSERT_EQ(cue.Foreground.Path, picture);
        // The picture is no video: the video source starts with an empty preview.
        dialog.ApplySourceButton(IDC_MFD_SRC_VIDEO);
        EXPECT_EQ(dialog.GetSource(), kMediaSourceVideo);
        // The path in the cue has to go along with the preview, because selecting the picture had
        // already written it there.
        EXPECT_EQ(dialog.GetPreviewFile(), "");
        EXPECT_EQ(cue.Foreground.Path, "");
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(MediaFileDlgTest, SoundtrackDvdSourceClearsTheFileAndAudioFileBringsThePreviewCheckBack)
{
    drives.drives = {"/dev/sr0"};
    const fs::path sounds = root / "Sounds";
    fs::create_directories(sounds);
    WriteBytes(sounds / "hymn.wav", "RIFF");
    CMediaItem cue(CueTypeImage);
    cue.Soundtrack.SourceType = kSourceFile;
    // The soundtrack begins with a file so that the switch to DVD has something to clear.
    cue.Soundtrack.Path = wxString::FromUTF8((sounds / "hymn.wav").string());
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerSoundtrack, known, 0, nullptr);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.GetTemplateId(), kMediaTemplateSound);
        EXPECT_EQ(dialog.GetSource(), kMediaSourceSound);
        wxWindow* previewCheck = dialog.GetTemplatePanel()->FindWindow(kSelPreviewCheck);
        ASSERT_TRUE(Button(dialog, IDC_MFD_SRC_DVD)->IsEnabled());
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_CD)->IsEnabled());

        // SetValue changes the button without sending an event, so the toggle event is built by
        // hand. The order matches a real press, where the button already has its new value when
        // the handler runs.
        Button(dialog, IDC_MFD_SRC_DVD)->SetValue(true);
        wxCommandEvent dvd(wxEVT_TOGGLEBUTTON, IDC_MFD_SRC_DVD);
        Button(dialog, IDC_MFD_SRC_DVD)->ProcessWindowEvent(dvd);
        EXPECT_EQ(dialog.GetSource(), kMediaSourceDvd);
        EXPECT_NE(dialog.GetSelectorWindow(), nullptr);
        EXPECT_FALSE(dialog.GetFileCtrl()->IsShown());
        EXPECT_FALSE(previewCheck->IsShown());
        EXPECT_EQ(dialog.GetFileCtrl()->GetFilename(), "");
        // The old file leaves the cue at the moment of the switch, and the source type changes
        // with it. Neither waits for OK or for the selector's apply step.
        EXPECT_EQ(cue.Soundtrack.Path, "");
        EXPECT_EQ(cue.Soundtrack.SourceType, kSourceDvd);

        Button(dialog, IDC_MFD_SRC_AUDIO)->SetValue(true);
        wxCommandEvent audio(wxEVT_TOGGLEBUTTON, IDC_MFD_SRC_AUDIO);
        Button(dialog, IDC_MFD_SRC_AUDIO)->ProcessWindowEvent(audio);
        EXPECT_EQ(dialog.GetSource(), kMediaSourceSound);
        // Going back to audio files removes the selector and brings back both the list and the
        // preview check that the DVD source had hidden.
        EXPECT_EQ(dialog.GetSelectorWindow(), nullptr);
        EXPECT_TRUE(dialog.GetFileCtrl()->IsShown());
        EXPECT_TRUE(previewCheck->IsShown());
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(MediaFileDlgTest, TheVideoFeedHostsTheLiveInputSelectorWhoseChoiceOkWrites)
{
    capturePresent = true;
    CMediaItem cue(CueTypeVideo);
    // The cue already holds a capture source, so the dialog opens on the feed without a button
    // being pressed.
    cue.SetContent("Hall Cam", kSourceCapture);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.GetSource(), kMediaSourceFeed);
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_FEED)->GetValue());
        // One selector was made, with the audio flag off because this is the foreground. The
        // soundtrack's External source asks for the same selector with the flag on.
        EXPECT_EQ(liveSelectors, std::vector<bool>{false});
        EXPECT_NE(dialog.GetSelectorWindow(), nullptr);
        EXPECT_FALSE(dialog.GetFileCtrl()->IsShown());
        // The selector sees the engine's layer.
        wxString audio;
        if (liveOwner) {
            EXPECT_EQ(liveOwner->GetLayerMediaName(audio), "Hall Cam");
        }
        // Pictures: the selector goes, the list comes back; the feed brings it again.
        dialog.ApplySourceButton(IDC_MFD_SRC_GRAPHIC);
        EXPECT_EQ(dialog.GetSelectorWindow(), nullptr);
        EXPECT_TRUE(dialog.GetFileCtrl()->IsShown());
        dialog.ApplySourceButton(IDC_MFD_SRC_FEED);
        EXPECT_NE(dialog.GetSelectorWindow(), nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dialog.GetOkButton());
        dialog.GetOkButton()->ProcessWindowEvent(click);
        // If OK was refused the dialog is still running, and it has to be ended here or DoModal
        // wouldn't return and the test would hang.
        if (dialog.IsModal()) {
            ADD_FAILURE() << "OK was refused";
            dialog.EndModal(wxID_CANCEL);
        }
    });
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(cue.GetCueType(), CueTypeVideo);
    EXPECT_EQ(cue.Foreground.SourceType, kSourceCapture);
    EXPECT_EQ(cue.Foreground.GetSourceDescription(), "Capture://Hall Cam\nUSB Mic");
    wxString path;
    int position = 0;
    // For a live input the path is the picture device alone, without the sound device. Position -1
    // says that nothing follows.
    dialog.GetNextSelectedPath(path, position);
    EXPECT_EQ(path, "Hall Cam");
    EXPECT_EQ(position, -1);
}

TEST_F(MediaFileDlgTest, SoundtrackExternalHostsTheSelectorAndCdHasNothingToChoose)
{
    capturePresent = true;
    CMediaItem cue(CueTypeImage);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerSoundtrack, known, 0, nullptr);
    Run(dialog, [&] {
        // Sets the value first and then sends the event, as a user's press does, since SetValue
        // sends none itself.
        auto press = [&](int id) {
            Button(dialog, id)->SetValue(true);
            wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
            Button(dialog, id)->ProcessWindowEvent(event);
        };
        press(IDC_MFD_SRC_FEED);
        EXPECT_EQ(liveSelectors, std::vector<bool>{true});
        EXPECT_NE(dialog.GetSelectorWindow(), nullptr);
        EXPECT_FALSE(dialog.GetFileCtrl()->IsShown());
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_FEED)->GetValue());
        // The source buttons exclude each other: pressing one must release the one pressed before.
        EXPECT_FALSE(Button(dialog, IDC_MFD_SRC_AUDIO)->GetValue());

        press(IDC_MFD_SRC_CD);
        // The CD source has neither a selector nor a file list, so there is no choice that OK
        // could accept.
        EXPECT_EQ(dialog.GetSelectorWindow(), nullptr);
        EXPECT_FALSE(dialog.GetFileCtrl()->IsShown());
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_CD)->GetValue());
        EXPECT_FALSE(Button(dialog, IDC_MFD_SRC_FEED)->GetValue());
        // OK is refused: the dialog stays.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dialog.GetOkButton());
        dialog.GetOkButton()->ProcessWindowEvent(click);
        EXPECT_TRUE(dialog.IsModal());

        press(IDC_MFD_SRC_AUDIO);
        EXPECT_TRUE(dialog.GetFileCtrl()->IsShown());
        EXPECT_TRUE(Button(dialog, IDC_MFD_SRC_AUDIO)->GetValue());
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(MediaFileDlgTest, SeveralFilesChosenAtOnceComeOneAfterTheOther)
{
    const fs::path pictures = root / "Several";
    fs::create_directories(pictures);
    // Filled in ascending order, so it can be compared with the sorted result without being sorted
    // itself.
    std::vector<wxString> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        wxImage image(16, 16);
        files.push_back(wxString::FromUTF8((pictures / name).string()));
        ASSERT_TRUE(image.SaveFile(files.back(), wxBITMAP_TYPE_PNG));
    }
    CMediaItem cue(CueTypeImage);
    const wxString known[3];
    // The multiple-selection flag is what lets the chooser hold all three files at once.
    CSelectFileDlg dialog(&cue, kLayerForeground, known, OFN_ALLOWMULTISELECT, nullptr);
    Run(dialog, [&] {
        dialog.NavigateToFolder(wxString::FromUTF8(pictures.string()));
        Pump();
        if (!SelectAllFiles(dialog.GetFileCtrl(), files.size())) {
            ADD_FAILURE() << "the chooser did not select the files";
            dialog.EndModal(wxID_CANCEL);
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dialog.GetOkButton());
        dialog.GetOkButton()->ProcessWindowEvent(click);
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    ASSERT_EQ(dialog.GetReturnCode(), wxID_OK);
    std::vector<wxString> chosen;
    int position = 0;
    // The last path arrives in the same call that turns `position` negative, so each path is
    // stored before the loop tests again. Three files take three calls.
    while (position >= 0) {
        wxString path;
        dialog.GetNextSelectedPath(path, position);
        chosen.push_back(path);
    }
    // The order in which the chooser returns its selection isn't what this test is about, so it is
    // sorted away.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, files);
}
