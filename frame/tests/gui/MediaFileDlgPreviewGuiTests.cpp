// The media open dialog's preview over the real video module: a clip chosen in the file
// list becomes the medium of the cue's layer the preview shows.
#include "frame/gui/MediaFileDlg.h"

#include "controls/FileKinds.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filectrl.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

const std::string kModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

TEST(MediaFileDlgPreview, AChosenClipBecomesThePreviewsMedium)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "0", 1);
    const std::string folder = testsupport::MakeTempDir("mediadlgclip");
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    ASSERT_TRUE(stagevidtest::MakeClip(clip, "ball", 50, 320, 240));
    void* module = dlopen(kModule.c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(), S_OK);
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    BuildFileFilters();

    CMediaItem cue(CueTypeVideo);
    const wxString known[3];
    CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
    dialog.CallAfter([&] {
        dialog.GetFileCtrl()->SetPath(wxString::FromUTF8(clip));
        PumpUntil([&] { return dialog.GetFileCtrl()->GetPath() == wxString::FromUTF8(clip); },
                  std::chrono::seconds(2));
        dialog.OnFileNameChange();
        EXPECT_EQ(cue.Foreground.Path, wxString::FromUTF8(clip));
        EXPECT_EQ(cue.Foreground.SourceType, kSourceFile);
        EXPECT_EQ(cue.GetCueType(), CueTypeVideo);
        EXPECT_EQ(dialog.GetPreviewFile(), wxString::FromUTF8(clip));
        // The preview window has no video drawing yet (no render target), so the frame
        // itself is not checked here.
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.DoModal();
}
