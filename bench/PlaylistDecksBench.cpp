// The playlist decks on a real display (run under xvfb-run): a sound cue double-clicked
// in an audio deck until the media module plays its first buffer, a track of a disc image
// double-clicked until the CD layer plays its first frames, a text cue fired from
// the cue deck to its composed frame on the output, a crossfade step moving
// two audio decks' play boxes, 1,000 deck list rows laid out and drawn on 600-dpi pages, and
// the reconcile of a 2,000-cue script's 500 lyric cues of 250 songs with the Reconcile
// dialog filled.
#include "WindowBenchMain.h"

#include "BenchTiming.h"
#include "OutputBenchSetup.h"
#include "firing/FiringHost.h"
#include "output/gui/MonitorWnd.h"
#include "decks/CDAudio.h"
#include "decks/CDDevice.h"
#include "decks/gui/DeckListPrinter.h"
#include "decks/gui/PlaylistDecks.h"
#include "firing/CueEngine.h"
#include "frame/gui/SelectEngine.h"
#include "model/ItemFactory.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"
#include "testsupport/TestEnvironment.h"
#include "dialogs/library/ReconcileDialog.h"
#include "model/LyricItem.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <map>

namespace {

bool Report(const char* name, const benchtiming::Timing& timing, double limit)
{
    const bool ok = timing.median <= limit;
    std::printf("%-44s median %8.3f ms  worst %8.3f ms  (limit %.1f ms) %s\n", name, timing.median, timing.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

// The media module plays into a discarding sink at its real pace; a generated tone.
bool PrepareMediaModule(std::string& tone)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    const std::string dir = testsupport::MakeTempDir("deckbenchtone");
    setenv("CANTIVO_COM_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    tone = dir + "/tone.ogg";
    if (!stagevidtest::RunProgram({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=94", "!",
                                   "audio/x-raw,rate=48000", "!", "audioconvert", "!", "vorbisenc", "!", "oggmux", "!",
                                   "filesink", "location=" + tone}))
        return false;
    void* module = dlopen(CANTIVO_STAGEVID_MODULE, RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    return reg && reg() == S_OK;
}

bool BenchSoundCueToFirstBuffer()
{
    std::string tone;
    if (!PrepareMediaModule(tone)) {
        std::printf("sound cue to its first buffer: the media module or the tone is missing  MISSED\n");
        return false;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "decks", wxDefaultPosition, wxSize(900, 700));
    auto* deck = new CPaneAudioDeck(frame, 501700);
    frame->Show();
    wxTheApp->Yield(true);
    std::vector<std::unique_ptr<CMainItem>> items;
    items.push_back(CreateEmptyItemOfType(CueTypeSound, wxString::FromUTF8(tone), 1));
    deck->Engine().InsertItems(std::move(items), 0, 0);
    bool played = true;
    const auto timing = benchtiming::Measure(5, [&] {
        deck->Engine().Rows().ClearSelection();
        deck->Engine().Rows().Select(0, true);
        deck->PlaySelectedCue();
        // The layer's position leaves 0 once the sink has taken the first buffer.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            CMotionManager* layer = deck->Player().PlayingLayer(deck->GetPlayerLayer());
            if (layer && layer->IsPlaying() && GetMotionPosition(*layer) > 0)
                break;
            if (std::chrono::steady_clock::now() > until) {
                played = false;
                break;
            }
            wxTheApp->Yield(true);
        }
    });
    deck->Stop();
    frame->Destroy();
    wxTheApp->Yield(true);
    return played && Report("double-clicked sound cue to its first buffer", timing, 100.0);
}

// A disc image of three tracks (3, 4 and 2 s of raw CD samples and a CUE sheet) that the
// CD layer opens as the drive "BenchDisc".
bool MakeDiscImage()
{
    const std::string dir = testsupport::MakeTempDir("deckbenchdisc");
    if (!stagevidtest::RunProgram({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=9",
                                   "samplesperbuffer=44100", "!", "audio/x-raw,format=S16LE,rate=44100,channels=2",
                                   "!", "filesink", "location=" + dir + "/BenchDisc.bin"}))
        return false;
    const std::string cue = dir + "/BenchDisc.cue";
    std::ofstream sheet(cue);
    sheet << "FILE \"BenchDisc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
             "  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n";
    sheet.close();
    setenv("CANTIVO_CD_IMAGES", cue.c_str(), 1);
    return sheet.good();
}

bool BenchImageTrackToFirstBuffer()
{
    std::string tone;
    if (!PrepareMediaModule(tone) || !MakeDiscImage()) {
        std::printf("image track to its first buffer: the disc image could not be made  MISSED\n");
        return false;
    }
    PlaylistDeckServices& services = GetPlaylistDeckServices();
    services.listCDDrives = [] { return ListCDDrives(); };
    services.makeCDDevice = [] { return MakeSystemCDDevice(); };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "decks", wxDefaultPosition, wxSize(900, 700));
    auto* deck = new CPaneAudioDeck(frame, 501700);
    frame->Show();
    wxTheApp->Yield(true);
    bool played = deck->OpenDrive("BenchDisc") && deck->GetCD();
    const auto timing = benchtiming::Measure(5, [&] {
        if (!played)
            return;
        deck->PlayTrack(1);
        // The position answer leaves the track's start once the sink has taken samples.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        CCDAudio& cd = *deck->GetCD();
        for (;;) {
            wxString answer;
            cd.Device().SendCommand(cd.BuildCommand("status %s position"), answer);
            if (answer != "00:03:00" && !answer.empty())
                break;
            if (std::chrono::steady_clock::now() > until) {
                played = false;
                break;
            }
            wxTheApp->Yield(true);
        }
        cd.Stop(true);
    });
    frame->Destroy();
    wxTheApp->Yield(true);
    unsetenv("CANTIVO_CD_IMAGES");
    GetPlaylistDeckServices() = PlaylistDeckServices();
    return played && Report("double-clicked image track to its first buffer", timing, 150.0);
}

// The deck's fire reaches the output as the application's firing does, without the rest
// of the program around it.
class OutputFiringHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem* item, int source, wxEvtHandler* notify, uint32_t flags, int playMode, int sourceId) override
    {
        CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
        return monitor && monitor->ShowItem(item, source, notify, flags, playMode, sourceId);
    }
};

// The output's transition of the cue fired last runs on its own thread; the toolkit's loop
// turns until it ended and its last frame was painted, as the operator's double-click
// reaches the deck only through that loop.
void AwaitOutputTransition(CMonitorWnd& monitor)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (monitor.GetTransition().IsRunning() && std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    outputbench::Settle();
}

bool BenchCueDeckTextCueToComposedFrame()
{
    using namespace outputbench;
    if (!SetUpOutput({Display(0, 0, 1920, 1080, true)}, 0, 1)) {
        std::printf("cue deck text cue to its composed frame: no output window  MISSED\n");
        return false;
    }
    OutputFiringHost host;
    SetFiringHost(&host);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "decks", wxDefaultPosition, wxSize(900, 700));
    auto* deck = new CPaneCueDeck(frame, CPaneCueDeck::kPaneId);
    frame->Show();
    Settle();
    std::vector<std::unique_ptr<CMainItem>> items;
    for (int i = 0; i < 2; ++i)
        items.push_back(VerseCue(100 + i, 1));
    deck->Engine().InsertItems(std::move(items), 0, 0);
    CMonitorWnd& monitor = *TheOutputWindows().GetMonitorWindow();
    int row = 0;
    // Each fire plays the other cue, so the output composes a new frame and dissolves to it.
    const auto fire = [&] {
        row = 1 - row;
        deck->Engine().Rows().ClearSelection();
        deck->Engine().Rows().Select(row, true);
        deck->PlaySelectedCue();
    };
    // Timed from a settled output, as the live output's own fire figure is: fired back to
    // back without the loop turning, each fire painted first the frame the last one's
    // dissolve had asked for (half of its time) and shared the processor with that dissolve.
    std::vector<double> settled, duringDissolve;
    for (int i = 0; i < 10; ++i) {
        AwaitOutputTransition(monitor);
        settled.push_back(benchtiming::Measure(1, fire).median);
    }
    // The other cue fired while the dissolve to the last one still runs: the fire stops it.
    for (int i = 0; i < 10; ++i) {
        AwaitOutputTransition(monitor);
        fire();
        Settle();
        duringDissolve.push_back(benchtiming::Measure(1, fire).median);
    }
    AwaitOutputTransition(monitor);
    const bool shown = monitor.GetPicture().GetWidth() > 0;
    SetFiringHost(nullptr);
    frame->Destroy();
    TheOutputWindows().DestroyWindows();
    Settle();
    const auto summary = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return benchtiming::Timing{times[times.size() / 2], times.back()};
    };
    const bool ok = shown && Report("cue deck text cue to its composed frame", summary(settled), 16.7);
    const benchtiming::Timing during = summary(duringDissolve);
    std::printf("  fired while the last cue's dissolve runs: median %.3f ms  worst %.3f ms\n", during.median,
                during.worst);
    return ok;
}

bool BenchCrossfadeStep()
{
    InstallCrossfadeCalls();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "decks", wxDefaultPosition, wxSize(900, 700));
    auto* first = new CPaneAudioDeck(frame, 501700);
    new CPaneAudioDeck(frame, 501701);
    CrossfadePairs().AddCrossfadePair(501700, 501701);
    int level = 0;
    const auto timing = benchtiming::Measure(200, [&] {
        level = (level + 7) % 101;
        CrossfadePairs().SetCrossfadeLevel(501700, level);
    });
    const bool ok = first->GetPlayBox() && Report("crossfade step on both decks", timing, 1.0);
    CrossfadePairs().RemoveCrossfadePair(501700);
    frame->Destroy();
    wxTheApp->Yield(true);
    return ok;
}

bool BenchListPrinting()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "print");
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->InsertColumn(0, "Name");
    list->InsertColumn(1, "Type");
    for (int row = 0; row < 1000; ++row) {
        list->InsertItem(row, wxString::Format("Cue number %d of the deck", row + 1));
        list->SetItem(row, 1, "Sound");
    }
    // A letter page at 600 dpi.
    wxBitmap page(5100, 6600, 24);
    wxMemoryDC dc(page);
    const auto timing = benchtiming::Measure(5, [&] {
        CDeckListPrinter printer(*list, "Sunday Morning");
        printer.Layout(dc, 6600, 600);
        for (int p = 1; p <= printer.GetPageCount(); ++p)
            printer.DrawPage(dc, p);
    });
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    return Report("1,000 rows on 600-dpi pages", timing, 500.0);
}

class BenchLibrary : public IReconcileLibrary {
public:
    bool IsWritable() const override { return true; }
    SongLoad LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy, bool) override
    {
        const auto found = songs.find(title + "|" + songId);
        if (found == songs.end())
            return SongLoad::NoRecord;
        copy.SongTitle = title;
        copy.SongID = songId;
        copy.ModificationTime = found->second;
        return SongLoad::Loaded;
    }
    bool SaveSong(CLyricItem& song) override
    {
        songs[song.SongTitle + "|" + song.SongID] = song.ModificationTime;
        return true;
    }
    std::map<wxString, int64_t> songs;
};

bool BenchReconcile()
{
    BenchLibrary library;
    std::vector<std::unique_ptr<CLyricItem>> cues;
    for (int i = 0; i < 500; ++i) {
        auto cue = std::make_unique<CLyricItem>();
        cue->SongTitle = wxString::Format("Song %d", i % 250);
        cue->SongID = wxString::Format("U-%04d", i % 250);
        cue->ModificationTime = 1000 + i;
        library.songs[cue->SongTitle + "|" + cue->SongID] = 1200;
        cues.push_back(std::move(cue));
    }
    const auto timing = benchtiming::Measure(5, [&] {
        CReconcileDataNew data(library, [](int, CLyricItem*, const CLyricItem&) {});
        for (auto& cue : cues)
            data.AddLyricItem(cue.get(), kHolderScript, false);
        CReconcileDialog dialog(data, nullptr, CReconcileDialog::ShowAllProblems);
    });
    return Report("reconcile of 500 lyric cues, dialog filled", timing, 300.0);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchSoundCueToFirstBuffer, &BenchImageTrackToFirstBuffer, &BenchCueDeckTextCueToComposedFrame, &BenchCrossfadeStep, &BenchListPrinting, &BenchReconcile});
}
