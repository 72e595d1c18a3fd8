// Play boxes in a real window: one box per host, the slots a box lists, fades switched
// off acting at once, the CD track limits, the volume tip, an embedded player's raw
// counts, the mends (a destroyed box leaves no current box and no slot pointing at it),
// the painted background and slider thumb, the pane's modes and Insert menu, and the
// play bar's reset and refresh timer.
#include "frame/gui/PlayBox.h"

#include "controls/gui/CustomDrawSlider.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PlayBar.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "controls/gui/ControlHooks.h"
#include "media/MediaHandle.h"
#include "model/ItemFactory.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/MotionManager.h"
#include "testsupport/TestEnvironment.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

void Pump(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// A medium that records what the box asks of it.
struct FakeMedia final : IMediaMotion {
    std::vector<std::string>* log;
    bool playing = false;
    bool embedded = false;
    int32_t position = 0, start = 0, end = 60000;
    int volume = 0;
    explicit FakeMedia(std::vector<std::string>* l) : log(l) {}
    bool IsAttached() const override { return true; }
    bool IsPlaying() override { return playing; }
    void Play(int fade) override { log->push_back("play " + std::to_string(fade)); playing = true; }
    void Pause(int fade) override { log->push_back("pause " + std::to_string(fade)); playing = false; }
    void Stop(int fade) override { log->push_back("stop " + std::to_string(fade)); playing = false; }
    void Seek(int32_t offset) override { log->push_back("seek " + std::to_string(offset)); }
    int32_t GetPosition() override { return position; }
    int32_t GetDuration() override { return end - start; }
    bool HasVideoWindow() override { return embedded; }
    int32_t GetStartPosition() override { return start; }
    int32_t GetEndPosition() override { return end; }
    void SetVolume(int level, int slider) override { log->push_back("volume " + std::to_string(level) + " " + std::to_string(slider)); volume = slider; }
    int GetVolume() override { return volume; }
};

struct FakeCD final : ICDTrackPlayer {
    int track = 1, count = 5;
    std::vector<std::string> calls;
    bool IsPlaying() override { return false; }
    void Play() override { calls.push_back("play"); }
    void Pause() override {}
    void Stop(bool rewind) override { calls.push_back(rewind ? "stop rewind" : "stop"); }
    void SeekTo(int32_t) override {}
    int GetCurrentTrack() override { return track; }
    int32_t GetTrackStartSeconds(int) override { return 0; }
    int32_t GetTrackLengthSeconds(int) override { return 180; }
    int32_t GetPositionSeconds() override { return 0; }
    void SetPlaybackVolume(double) override {}
    double GetPlaybackVolume() override { return 1; }
    int GetTrackCount() override { return count; }
    void SeekToTrack(int n) override { calls.push_back("track " + std::to_string(n)); track = n; }
};

class PlayBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitPlayBoxRegistry();
        saved = GetPlayBoxHooks();
        GetPlayBoxHooks().nowPlaying = [this] { return nowPlaying; };
        frame = new wxFrame(nullptr, wxID_ANY, "play box", wxPoint(20, 20), wxSize(640, 360));
        host = new wxPanel(frame);
        frame->Show();
        Pump();
    }
    void TearDown() override
    {
        DestroyAllPlayBoxes();
        frame->Destroy();
        Pump();
        GetPlayBoxHooks() = saved;
    }
    CMotionManager& AddSlot(int owner, const wxString& name)
    {
        slots.push_back(std::make_unique<CMotionManager>());
        slots.back()->m_deckId = owner;
        slots.back()->m_mediaName = name;
        nowPlaying.push_back(slots.back().get());
        return *slots.back();
    }
    // A box whose slots are driven by recording media.
    CPlayBox* BoxWithFakeMedia()
    {
        GetPlayBoxHooks().makeMedia = [this](CPlayBox&, CMotionManager*) -> std::unique_ptr<IMediaMotion> {
            auto media = std::make_unique<FakeMedia>(&log);
            fake = media.get();
            return media;
        };
        AddSlot(2000, "/media/clips/anthem.mp4");
        CPlayBox* box = GetOrCreatePlayBox(host);
        box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
        return box;
    }

    PlayBoxHooks saved;
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    std::vector<std::unique_ptr<CMotionManager>> slots;
    std::vector<CMotionManager*> nowPlaying;
    std::vector<std::string> log;
    FakeMedia* fake = nullptr;
};

TEST_F(PlayBoxTest, OneBoxPerHostAndTheMends)
{
    EXPECT_EQ(GetOrCreatePlayBox(nullptr), nullptr);
    CPlayBox* box = GetOrCreatePlayBox(host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetOrCreatePlayBox(host), box);
    EXPECT_EQ(GetPlayBoxCount(), 1u);
    EXPECT_EQ(box->GetSize(), GetPlayBoxSize());

    // The box shows a real slot through its link; the slot points back at the box.
    CMotionManager& slot = AddSlot(0, "/media/hymn.mp3");
    box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
    ASSERT_NE(box->GetMedia(), nullptr);
    EXPECT_NE(slot.m_pPlayBox, nullptr);
    SetCurrentPlayBox(box);
    EXPECT_TRUE(IsApplyFadesEnabled());

    DestroyPlayBox(host);
    EXPECT_EQ(GetPlayBoxCount(), 0u);
    EXPECT_EQ(GetCurrentPlayBox(), nullptr);
    EXPECT_FALSE(IsApplyFadesEnabled());
    EXPECT_EQ(slot.m_pPlayBox, nullptr);
    // Without a current box the commands do nothing.
    ToggleApplyFades();
    PlayBoxTrackCommand(kNextTrackCommand);
}

TEST_F(PlayBoxTest, SlotGoingResetsTheBox)
{
    CMotionManager& slot = AddSlot(2000, "/media/hymn.mp3");
    CPlayBox* box = GetOrCreatePlayBox(host);
    box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
    ASSERT_NE(box->GetMedia(), nullptr);
    nowPlaying.clear();
    slots.clear(); // the slot is destroyed while the box shows it
    (void)slot;
    // A tick before the reset no longer reaches the slot.
    EXPECT_EQ(box->GetSelectedSlot(), nullptr);
    box->OnTimerTick();
    EXPECT_EQ(box->GetTipText(kPlayBoxPlay), "");
    Pump();
    EXPECT_EQ(box->GetMedia(), nullptr);
    EXPECT_EQ(box->GetSourceCombo()->GetCount(), 0u);
}

TEST_F(PlayBoxTest, OwnerZeroSlotsAreListedForEveryHost)
{
    GetPlayBoxHooks().makeMedia = [this](CPlayBox&, CMotionManager*) -> std::unique_ptr<IMediaMotion> {
        return std::make_unique<FakeMedia>(&log);
    };
    AddSlot(0, "/media/everyone.mp3");
    AddSlot(2000, "/media/script.mp4");
    AddSlot(2001, "/media/lyrics.mp3");
    AddSlot(2000, "/media/folder/"); // no file-name part: not listed
    auto* other = new wxPanel(frame);
    struct Case {
        wxWindow* host;
        int owner;
        std::vector<wxString> titles;
    };
    const Case cases[] = {{host, 2000, {"everyone.mp3", "script.mp4"}}, {other, 2001, {"everyone.mp3", "lyrics.mp3"}}};
    for (const Case& c : cases) {
        CPlayBox* box = GetOrCreatePlayBox(c.host);
        box->SetMediaSource(c.owner, kSourceMediaSlots, nullptr);
        std::vector<wxString> titles;
        for (unsigned i = 0; i < box->GetSourceCombo()->GetCount(); ++i)
            titles.push_back(box->GetSourceCombo()->GetString(i));
        EXPECT_EQ(titles, c.titles) << c.owner;
        EXPECT_EQ(box->GetSourceCombo()->GetSelection(), 0);
        EXPECT_TRUE(box->GetPlayButton()->IsEnabled());
    }
}

TEST_F(PlayBoxTest, FadesOffActAtOnce)
{
    CPlayBox* box = BoxWithFakeMedia();
    ASSERT_NE(fake, nullptr);
    box->OnPlayPause();
    EXPECT_TRUE(box->IsTimerRunning());
    box->OnPlayPause();
    box->OnStop();
    EXPECT_EQ(log, (std::vector<std::string>{"play 3000", "pause 3000", "stop 3000"}));

    SetCurrentPlayBox(box);
    EXPECT_TRUE(IsApplyFadesChecked());
    ToggleApplyFades();
    EXPECT_FALSE(IsApplyFadesChecked());
    log.clear();
    box->OnPlayPause();
    box->OnPlayPause();
    box->OnStop();
    EXPECT_EQ(log, (std::vector<std::string>{"play 0", "pause 0", "stop 0"}));
}

TEST_F(PlayBoxTest, ButtonsTipsAndVolume)
{
    CPlayBox* box = BoxWithFakeMedia();
    EXPECT_EQ(box->GetPlayIcon(), CPlayBox::IconPlay);
    EXPECT_EQ(box->GetTipText(kPlayBoxPlay), LoadResString(41854) + " anthem.mp4");
    fake->playing = true;
    box->UpdateButtons();
    EXPECT_EQ(box->GetPlayIcon(), CPlayBox::IconPause);
    EXPECT_EQ(box->GetTipText(kPlayBoxPlay), "Pause anthem.mp4");
    EXPECT_EQ(box->GetTipText(kPlayBoxStop), "Stop anthem.mp4");
    EXPECT_EQ(box->GetTipText(kPlayBoxSource), "anthem.mp4");

    struct Case {
        int slider;
        const char* tip;
    };
    for (const Case& c : {Case{0, "Volume: 100%"}, Case{10000, "Volume: 0%"}, Case{5000, "Volume: 50%"}}) {
        box->GetVolumeSlider()->SetValue(c.slider);
        EXPECT_EQ(box->GetTipText(kPlayBoxVolume), c.tip);
    }
    // The slider's level goes out under the master percent.
    box->SetMasterAttenuation(50);
    log.clear();
    box->GetVolumeSlider()->SetValue(2000);
    box->OnVolumeScroll();
    EXPECT_EQ(log, (std::vector<std::string>{"volume -6000 -2000"}));

    // Idle again: idle icons, empty labels, no tips.
    box->Reset();
    EXPECT_EQ(box->GetPlayIcon(), CPlayBox::IconPlayIdle);
    EXPECT_EQ(box->GetStopIcon(), CPlayBox::IconStopIdle);
    EXPECT_FALSE(box->GetPlayButton()->IsEnabled());
    EXPECT_EQ(box->GetTipText(kPlayBoxPlay), "");
}

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A two-second tone made at test time, played at its real pace by the real media
// module, in a slot as the output opens a soundtrack.
TEST_F(PlayBoxTest, AGeneratedToneInASlotPlaysStopsAndFades)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    const std::string folder = testsupport::MakeTempDir("playboxtone");
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string tone = folder + "/tone.ogg";
    ASSERT_TRUE(stagevidtest::RunProgram({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=94", "!",
                                          "audio/x-raw,rate=48000", "!", "audioconvert", "!", "vorbisenc", "!",
                                          "oggmux", "!", "filesink", "location=" + tone}));
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    ASSERT_TRUE(reg && reg() == S_OK);

    CMotionManager& slot = AddSlot(0, wxString::FromUTF8(tone));
    CMediaHandle& handle = *slot.GetHandle();
    handle.AddRenderWindow(nullptr, nullptr, 0);
    ASSERT_TRUE(handle.LoadAudioSource(slot.m_mediaName, nullptr));
    slot.m_clipLength = handle.GetClipLength(0);
    slot.m_playTo = slot.m_clipLength;
    ASSERT_GT(slot.m_clipLength, 1500);

    CPlayBox* box = GetOrCreatePlayBox(host);
    box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
    ASSERT_EQ(box->GetSourceCombo()->GetStringSelection(), "tone.ogg");
    ASSERT_NE(box->GetMedia(), nullptr);
    EXPECT_TRUE(box->GetOptionsButton()->IsEnabled()) << "a sound offers the fades";
    EXPECT_EQ(box->GetPositionSlider()->GetMax(), slot.m_clipLength);
    SetCurrentPlayBox(box);

    // Each press as the user makes it, with "Apply Fades" on or off; a fade of three
    // seconds leaves the sound running when the press returns, none stops it at once.
    struct Press {
        bool fades;
        void (CPlayBox::*button)();
        bool playingAfter;
    };
    const Press presses[] = {
        {true, &CPlayBox::OnPlayPause, true},  {true, &CPlayBox::OnPlayPause, true}, // pause fading out
        {false, &CPlayBox::OnStop, false},     {false, &CPlayBox::OnPlayPause, true},
        {false, &CPlayBox::OnPlayPause, false}, {false, &CPlayBox::OnStop, false},
    };
    int step = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(step++);
        if (box->GetApplyFades() != p.fades)
            ToggleApplyFades();
        const bool wasPlaying = box->GetMedia()->IsPlaying();
        (box->*p.button)();
        EXPECT_EQ(box->GetMedia()->IsPlaying(), p.playingAfter);
        if (!wasPlaying && p.playingAfter) {
            // The timer moves the slider and the elapsed time while it plays.
            EXPECT_TRUE(box->IsTimerRunning());
            EXPECT_TRUE(PumpUntil([&] { return box->GetElapsedLabel()->GetLabel() == "00:00:01"; }));
            EXPECT_GE(box->GetPositionSlider()->GetValue(), 1000);
            EXPECT_EQ(box->GetPlayIcon(), CPlayBox::IconPause);
        }
        if (p.button == &CPlayBox::OnStop) {
            // Stopped goes back to the start.
            EXPECT_TRUE(PumpUntil([&] { return box->GetPositionSlider()->GetValue() == 0; }));
            EXPECT_EQ(box->GetElapsedLabel()->GetLabel(), "00:00:00");
            EXPECT_EQ(box->GetPlayIcon(), CPlayBox::IconPlay);
        }
    }
    DestroyPlayBox(host);
    handle.Close(0);
}

TEST_F(PlayBoxTest, EmbeddedPlayerShowsRawCounts)
{
    CPlayBox* box = BoxWithFakeMedia();
    fake->embedded = true;
    fake->start = 0;
    fake->end = 40;
    fake->position = 10;
    box->RefreshMedia();
    EXPECT_EQ(box->GetElapsedLabel()->GetLabel(), "11");
    EXPECT_EQ(box->GetRemainingLabel()->GetLabel(), "29");
    EXPECT_EQ(box->GetPositionSlider()->GetMax(), 39);
    EXPECT_FALSE(box->GetVolumeSlider()->IsEnabled());
    fake->embedded = false;
    fake->end = 125000;
    fake->position = 65000;
    box->RefreshMedia();
    EXPECT_EQ(box->GetElapsedLabel()->GetLabel(), "00:01:05");
    EXPECT_EQ(box->GetRemainingLabel()->GetLabel(), "00:01:00");
    EXPECT_TRUE(box->GetVolumeSlider()->IsEnabled());
}

TEST_F(PlayBoxTest, TrackCommandsStopAtTheEndsOfTheDisc)
{
    FakeCD cd;
    CPlayBox* box = GetOrCreatePlayBox(host);
    box->SetMediaSource(2005, kSourceAudioCD, &cd);
    EXPECT_EQ(box->GetSourceCombo()->GetString(0), "Track 1");
    EXPECT_TRUE(box->IsActive());
    SetCurrentPlayBox(box);
    struct Case {
        int current, command;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, kPreviousTrackCommand, {}},
        {5, kNextTrackCommand, {}},
        {2, kNextTrackCommand, {"stop", "track 3", "play"}},
        {4, kTrackSeparator2 + 2, {"stop", "track 2", "play"}},
        {4, kTrackSeparator2 + 9, {}},
    };
    for (const Case& c : cases) {
        cd.track = c.current;
        cd.calls.clear();
        PlayBoxTrackCommand(c.command);
        EXPECT_EQ(cd.calls, c.calls) << c.command << " on track " << c.current;
    }
    // The menu lists the disc's tracks after the fixed entries.
    std::unique_ptr<wxMenu> menu(box->BuildTrackMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), 5u + 5u);
}

// A window's drawing into a picture of its size (the shared test display may have other
// windows over it, so the screen itself is not read).
template <class W> wxImage Drawn(const W& window, void (W::*draw)(wxDC&) const)
{
    wxBitmap bitmap(window.GetClientSize(), 24);
    {
        wxMemoryDC dc(bitmap);
        (window.*draw)(dc);
    }
    return bitmap.ConvertToImage();
}

// As text, so a failure shows the colours.
wxString At(const wxImage& image, const wxPoint& p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)).GetAsString(wxC2S_HTML_SYNTAX);
}

wxString Html(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX);
}

TEST_F(PlayBoxTest, PaintedBackgroundAndThumb)
{
    CPlayBox* box = BoxWithFakeMedia();
    const wxImage shot = Drawn(*box, &CPlayBox::DrawBackground);
    ASSERT_TRUE(GetPlayBoxBackground().IsOk());
    const wxImage picture = GetPlayBoxBackground().ConvertToImage();
    // The picture's magenta corner shows the box's grey; its panel shows the picture.
    EXPECT_EQ(At(picture, {0, 0}), Html(wxColour(255, 0, 255)));
    EXPECT_EQ(At(shot, {0, 0}), Html(wxColour(80, 80, 80)));
    EXPECT_EQ(At(shot, {40, 20}), At(picture, {40, 20}));

    CCustomDrawSliderCtrl* slider = box->GetPositionSlider();
    fake->position = 30000;
    box->RefreshMedia();
    EXPECT_EQ(box->GetElapsedLabel()->GetLabel(), "00:00:30");
    EXPECT_EQ(slider->GetValue(), 30000);
    const wxImage thumbShot = Drawn(*slider, &CCustomDrawSliderCtrl::Draw);
    const wxRect thumb = slider->GetThumbRect();
    const wxPoint centre(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
    EXPECT_EQ(At(thumbShot, centre), Html(wxColour(87, 122, 239)));
    EXPECT_EQ(Html(slider->GetBaseColour()), Html(wxColour(87, 122, 239)));
    EXPECT_GT(thumb.x, slider->GetClientSize().x / 3);
    // The channel's start is not the thumb any more.
    EXPECT_NE(At(thumbShot, {2, centre.y}), Html(wxColour(87, 122, 239)));
}

// The source combo's whole line fits the box's bottom row: a cut row loses the
// underscores of a file name ("mpg_file" read as "mpg file").
TEST_F(PlayBoxTest, TheSourceComboFitsItsRow)
{
    AddSlot(2000, "/media/clips/mpg_file.mpg");
    CPlayBox* box = GetOrCreatePlayBox(host);
    box->SetMediaSource(2000, kSourceMediaSlots, nullptr);
    Pump();
    wxChoice* combo = box->GetSourceCombo();
    ASSERT_EQ(combo->GetStringSelection(), "mpg_file.mpg");
    EXPECT_GT(combo->GetSize().y, 0);
    EXPECT_LE(combo->GetBestSize().y, combo->GetSize().y);
}

TEST_F(PlayBoxTest, PaneModesInsertMenuAndBox)
{
    int mode = 3;
    std::vector<int> changes;
    GetPlayBoxHooks().playbackMode = [&] { return mode; };
    GetPlayBoxHooks().setPlaybackMode = [&](int m) { changes.push_back(m); };
    auto* pane = new CPlayBoxPane(frame, CPlayBoxPane::kPaneId);
    frame->SendSizeEvent();
    Pump();
    ASSERT_NE(pane->GetPlayBox(), nullptr);
    EXPECT_EQ(FindPlayBox(pane), pane->GetPlayBox());
    EXPECT_EQ(pane->GetPlayBox()->GetPosition(), wxPoint(0, 0));
    std::vector<intptr_t> modes;
    for (unsigned i = 0; i < pane->GetModeCombo()->GetCount(); ++i)
        modes.push_back(reinterpret_cast<intptr_t>(pane->GetModeCombo()->GetClientData(i)));
    EXPECT_EQ(modes, (std::vector<intptr_t>{0, 5, 1, 2, 3, 4}));
    EXPECT_EQ(pane->GetModeCombo()->GetStringSelection(), "Loop");
    pane->SelectSource(5);
    EXPECT_EQ(pane->GetModeCombo()->GetStringSelection(), "Remote Control");
    wxCommandEvent choose(wxEVT_CHOICE, pane->GetModeCombo()->GetId());
    choose.SetEventObject(pane->GetModeCombo());
    pane->GetModeCombo()->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(changes, (std::vector<int>{5}));
    // A mode changed elsewhere (the menu, the bar) shows in the list at the next update.
    mode = 2;
    pane->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(pane->GetModeCombo()->GetStringSelection(), "Auto");
    EXPECT_EQ(pane->GetModeCombo()->GetToolTipText(), "Playback mode: Auto");
    EXPECT_NE(pane->GetStatusDialog(), nullptr);

    // The Insert menu in its order; without a script view every entry is disabled.
    std::unique_ptr<wxMenu> menu(LoadPopupMenu(31831));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 16u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), MapCommandId(32773));
    wxUpdateUIEvent update(MapCommandId(32773));
    update.Enable(true);
    pane->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(update.GetEnabled());

    // The box goes with its pane.
    pane->Destroy();
    Pump();
    EXPECT_EQ(GetPlayBoxCount(), 0u);
}

// The pane's Insert menu and Edit button act through the script view and follow its
// enabling: a locked script takes no new cues.
using PlayBoxPaneWithScript = scriptviewtest::ScriptViewTest;
TEST_F(PlayBoxPaneWithScript, InsertAndEditFollowTheScriptView)
{
    InitPlayBoxRegistry();
    auto* pane = new CPlayBoxPane(frame, CPlayBoxPane::kPaneId);
    Settle();
    for (int locked : {0, 1}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        doc->Locked = locked;
        for (int command : PlayBoxInsertCommands()) {
            if (!command)
                continue;
            wxUpdateUIEvent update(MapCommandId(command));
            update.SetEventObject(pane);
            pane->ProcessWindowEvent(update);
            EXPECT_EQ(update.GetEnabled(), view->Editing().IsCommandEnabled(command).value_or(false)) << command;
            // A comment is taken by any open script, never by a locked one.
            if (locked || command == 32778) {
                EXPECT_EQ(update.GetEnabled(), !locked) << command;
            }
        }
    }
    // "&Comment" from the Insert menu lands in the script.
    doc->Locked = 0;
    const int before = doc->Cues.GetSize();
    SendCommandTo(pane, 32778);
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), before + 1);
    wxUpdateUIEvent edit(pane->GetEditButton()->GetId());
    edit.SetEventObject(pane->GetEditButton());
    pane->GetEditButton()->ProcessWindowEvent(edit);
    EXPECT_EQ(edit.GetEnabled(), view->Editing().IsCommandEnabled(32792).value_or(false));
    pane->Destroy();
    Settle();
}

// In the main window: pane 289 is the play box pane, the script's box lists what "Now
// Playing" holds, the bar's timer starts with the first medium, and the live cue's
// visibility rule shows the controls for a video cue.
TEST(PlayBoxInMainWindow, PaneBoxNowPlayingAndVisibility)
{
    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    GetFrameHooks() = CFrameHooks{};
    GetFrameHooks().registry = &registry;
    GetFrameHooks().settings = &settings;
    InitPlayBoxRegistry();
    RegisterPlayBoxPaneClass();
    CMyDocManager manager;
    auto* frame = new CMainFrame(&manager, "main");
    SetMainFrameWindow(frame);
    frame->RestoreLayout();
    Pump();
    auto* pane = dynamic_cast<CPlayBoxPane*>(frame->GetPane(289));
    ASSERT_NE(pane, nullptr);
    CPlayBox* box = pane->GetPlayBox();
    ASSERT_NE(box, nullptr);
    auto* bar = dynamic_cast<CPlayBar*>(frame->GetPlayBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsRefreshTimerRunning());

    CMotionManager slot;
    slot.m_deckId = 0;
    slot.m_mediaName = "/media/clips/anthem.mp4";
    frame->UpdateNowPlaying(true, &slot, slot.m_mediaName);
    EXPECT_TRUE(bar->IsRefreshTimerRunning());
    UpdatePlayBoxVisibility(nullptr);
    ASSERT_EQ(box->GetSourceCombo()->GetCount(), 1u);
    EXPECT_EQ(box->GetSourceCombo()->GetString(0), "anthem.mp4");
    EXPECT_TRUE(box->GetPlayButton()->IsEnabled());
    EXPECT_NE(slot.m_pPlayBox, nullptr);

    // Nothing playing: a video cue shows the controls, a text cue does not.
    frame->UpdateNowPlaying(false, &slot, wxString());
    struct Case {
        int cueType;
        bool shown;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}, Case{4, true}, Case{8, true}}) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(c.cueType, false);
        ASSERT_NE(cue, nullptr) << c.cueType;
        UpdatePlayBoxVisibility(cue.get());
        EXPECT_EQ(box->GetSourceCombo()->IsEnabled(), c.shown) << c.cueType;
    }
    frame->Close(true);
    Pump();
    SetMainFrameWindow(nullptr);
    EXPECT_EQ(slot.m_pPlayBox, nullptr);
    EXPECT_EQ(GetPlayBoxCount(), 0u);
    GetFrameHooks() = CFrameHooks{};
}

TEST(PlayBar, ResetLeavesThePanicButtons)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CPlayBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    wxBitmap bitmap(16, 16);
    bar->AddTool(MapCommandId(32782), "Next", bitmap);
    for (int command : CPlayBar::kPanicCommands)
        bar->AddTool(MapCommandId(command), "panic", bitmap);
    bar->AddSeparator();
    auto* combo = new wxComboBox(bar, MapCommandId(33163), "");
    bar->AddControl(combo);
    bar->AddTool(MapCommandId(32815), "Play Media", bitmap);
    bar->Realize();
    frame->Show();
    Pump();

    bar->Reset();
    std::vector<int> left;
    for (size_t i = 0; i < bar->GetToolCount(); ++i)
        left.push_back(UnmapCommandId(bar->FindToolByIndex(static_cast<int>(i))->GetId()));
    EXPECT_EQ(left, (std::vector<int>{8976, 8977, 8978, 8979}));
    EXPECT_FALSE(combo->IsShown());
    frame->Destroy();
    Pump();
}

TEST(PlayBar, RefreshTimerStartsOnceAndRunsUnderAModalDialog)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CPlayBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    auto* slider = new wxSlider(bar, MapCommandId(168), 40, 0, 100);
    bar->AddControl(slider);
    bar->Realize();
    bar->SetPositionSlider(slider);
    frame->Show();
    Pump();

    bar->StartRefreshTimer(500);
    EXPECT_TRUE(bar->IsRefreshTimerRunning());
    EXPECT_EQ(slider->GetValue(), 0);
    slider->SetValue(30);
    bar->StartRefreshTimer(500);
    EXPECT_EQ(slider->GetValue(), 30); // the second start leaves the display alone

    int updates = 0;
    slider->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent&) { ++updates; });
    bar->OnRefreshTick();
    const int whileEnabled = updates;
    frame->Disable(); // as while a modal dialog runs
    bar->OnRefreshTick();
    EXPECT_GT(updates, whileEnabled);
    frame->Enable();
    bar->StopRefreshTimer();
    EXPECT_FALSE(bar->IsRefreshTimerRunning());
    frame->Destroy();
    Pump();
}

} // namespace
