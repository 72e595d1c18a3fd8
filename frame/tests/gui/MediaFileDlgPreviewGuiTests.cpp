// Clip previews over the real video module: a clip chosen in the media open dialog
// shows its first frame, and a cue pane plays and stops a clip.
#include "frame/gui/MediaFileDlg.h"

#include "controls/FileKinds.h"
#include "controls/gui/TimeCtrl.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/SelectEngine.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filectrl.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

// The module is opened by this path at run time, so the library has to be built under
// CANTIVO_BINARY_DIR before these tests run.
const std::string kModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";

// Keeps the GUI alive on the calling thread while waiting. The condition is tested after each
// round of events and once more when the time is up, so even a zero limit tests it once. The limit
// is checked between rounds, so a slow event handler can stretch the wait beyond it.
template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        // The argument true makes a nested Yield return quietly instead of asserting. That matters
        // because the first test pumps from inside a handler of a modal dialog.
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A 2-second clip of the pattern in a fresh folder, with the real video module
// registered in that folder's registry file. Empty when either fails.
std::string ClipWithVideoModule(const char* name, const char* pattern)
{
    // The environment is set before the module is loaded and registered, so both steps run with
    // it. The last argument 1 overwrites values left by the previous test; with 0, the second test
    // would keep the first one's registry path.
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "0", 1);
    const std::string folder = testsupport::MakeTempDir(name);
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    // RTLD_NOW resolves the module's symbols here, so an unresolved one gives a null handle
    // instead of failing later during playback. The handle stays open, which keeps the registered
    // code mapped after this function returns.
    void* module = dlopen(kModule.c_str(), RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    // The order of the tests matters: reg is checked for null before it is called, and nothing is
    // registered when the clip could not be made.
    if (!stagevidtest::MakeClip(clip, pattern, 50, 320, 240) || !reg || reg() != S_OK)
        return std::string();
    // Message boxes are recorded from here on and older records dropped, so the empty Shown() at
    // the end of a test speaks for that test alone.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    return clip;
}

} // namespace

TEST(MediaFileDlgPreview, AChosenClipBecomesThePreviewsMedium)
{
    const std::string clip = ClipWithVideoModule("mediadlgclip", "ball");
    ASSERT_FALSE(clip.empty());
    BuildFileFilters();

    CMediaItem cue(CueTypeVideo);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    // The lambda is queued now and runs once DoModal has started its event loop. It captures by
    // reference, which holds because dialog, cue and clip live until DoModal returns.
    dialog.CallAfter([&] {
        dialog.GetFileCtrl()->SetPath(wxString::FromUTF8(clip));
        // The file control may take the path over only after some events have run. The result of
        // the wait is not checked here; a path that never arrives shows up in the expectations on
        // the cue below.
        PumpUntil([&] { return dialog.GetFileCtrl()->GetPath() == wxString::FromUTF8(clip); },
                  std::chrono::seconds(2));
        dialog.OnFileNameChange();
        EXPECT_EQ(cue.Foreground.Path, wxString::FromUTF8(clip));
        EXPECT_EQ(cue.Foreground.SourceType, kSourceFile);
        EXPECT_EQ(cue.GetCueType(), CueTypeVideo);
        EXPECT_EQ(dialog.GetPreviewFile(), wxString::FromUTF8(clip));
        // The Out field shows the clip's length, so accepting the dialog, which reads the
        // marks back from the fields, keeps it.
        const int32_t length = cue.Foreground.PlayTo;
        // A 2-second clip should give about 2000, so 1500 leaves room for a slightly short
        // measured length yet still fails for an unset mark.
        EXPECT_GT(length, 1500);
        dialog.DataExchange(true);
        // With a length of 2000, for example, values from 1950 to 2050 pass.
        EXPECT_NEAR(cue.Foreground.PlayTo, length, 50) << "the field shows whole frames";
        EXPECT_EQ(cue.Foreground.PiconMark, 1000);
        // The marks' labels came back with their fields, each beside its own.
        for (const auto& [label, field] : {std::pair{kSelInLabel, kSelInPoint}, std::pair{kSelOutLabel, kSelOutPoint},
                                           std::pair{kSelThumbLabel, kSelThumbPoint}}) {
            wxWindow* text = dialog.FindWindow(label);
            wxWindow* time = dialog.FindWindow(field);
            ASSERT_TRUE(text && time);
            EXPECT_TRUE(text->IsShown() && time->IsShown());
            // Comparing the label's middle allows for label and field of different heights. A
            // label with top 100 and height 20 has its middle at 110, which lies inside a field
            // spanning 96 to 119. Both rectangles are relative to the parent window, so the two
            // controls must share one.
            const int middle = text->GetRect().GetTop() + text->GetRect().GetHeight() / 2;
            EXPECT_TRUE(middle >= time->GetRect().GetTop() && middle <= time->GetRect().GetBottom())
                << label << ": label at " << middle << ", field " << time->GetRect().GetTop() << ".."
                << time->GetRect().GetBottom();
        }
        // The clip's first frame reaches the preview: a videotestsrc ball is white on
        // black, so some pixel of the shown picture is bright.
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(dialog.GetPreviewWnd());
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return preview->HasVideoFrame(); }));
        // Refresh marks the window for repainting and Update paints it at once, without waiting
        // for the next paint event.
        preview->Refresh();
        preview->Update();
        bool bright = false;
        EXPECT_TRUE(PumpUntil([&] {
            // The picture is fetched anew on each round. An empty one has no rows to scan and
            // counts as not bright, so the pump goes on waiting; the scan ends at the first pixel
            // whose first two channels both exceed 200.
            const CRgbaPicture shown = preview->GetShownFrame();
            for (int y = 0; y < shown.GetHeight() && !bright; ++y)
                for (int x = 0; x < shown.GetWidth() && !bright; ++x)
                    bright = shown.Pixel(x, y)[0] > 200 && shown.Pixel(x, y)[1] > 200;
            return bright;
        }));
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        // Ends the modal loop, which lets DoModal below return.
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.DoModal();
}

TEST(MediaFileDlgPreview, ACuePanePlaysAndStopsAClipWithTheElapsedFieldMoving)
{
    const std::string clip = ClipWithVideoModule("paneclip", "smpte");
    ASSERT_FALSE(clip.empty());

    CMediaItem cue(CueTypeVideo);
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.Path = wxString::FromUTF8(clip);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(640, 480));
    auto* panel = new wxPanel(frame, wxID_ANY);
    // The engine is handed only the panel, so it has to reach this frame and the elapsed field
    // through it. Both therefore exist before AttachToDialog.
    new wxStaticText(panel, kSelPreviewFrame, "", wxPoint(10, 10), wxSize(320, 180));
    auto* elapsed = new CTimeCtrl(panel, kSelElapsed);
    elapsed->SetPosition(wxPoint(10, 200));
    frame->Show();
    {
        // The inner scope destroys the engine before the frame, so it never outlives the windows
        // it is attached to.
        CSelectEngine engine(false, false, &cue);
        engine.AttachToDialog(panel);
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(engine.GetPreviewWnd());
        ASSERT_NE(preview, nullptr);
        // The clip waits on its first frame until Play.
        EXPECT_TRUE(PumpUntil([&] { return preview->HasVideoFrame(); }));
        EXPECT_EQ(engine.GetElapsed(), 0);
        engine.Play();
        // Both parts are needed: the first shows that the clip advances, the second that the
        // position reaches the field on the panel.
        EXPECT_TRUE(PumpUntil([&] { return engine.GetElapsed() >= 300 && elapsed->GetValue() > 0; }))
            << engine.GetElapsed() << " " << elapsed->GetValue();
        engine.Stop();
        EXPECT_FALSE(engine.IsPositionTimerRunning());
        const int stoppedAt = engine.GetElapsed();
        // The condition is never true, so this simply runs events for 400 ms, time in which a clip
        // still playing would move on.
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        // The position timer is off by now, so the position is brought up to date by hand before
        // it is compared. The comparison accepts a clip that stays where it stopped as well as one
        // set back to the start.
        engine.UpdatePosition();
        EXPECT_LE(engine.GetElapsed(), stoppedAt) << "the clip went on after Stop";
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    }
    frame->Destroy();
    wxTheApp->Yield(true);
}
