// A recording firing host, fake output layers, a manual timer and a small script
// builder shared by the firing tests.
#pragma once

#include "firing/CueFireManager.h"
#include "firing/FiringHost.h"
#include "firing/TimeTriggerManager.h"
#include "model/CommentItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <string>
#include <thread>
#include <vector>

namespace firingtest {

// One entry per recorded call, so tests can check order as well as values. The defaults matter:
// StopAndClearOutput pushes an untouched record, which shows up as item -1, page -1, tick 0 and a
// thread id that belongs to no thread.
struct FireRecord {
    int32_t item = -1;
    int32_t page = -1;
    uint32_t flags = 0;
    int source = 0;
    int sourceId = 0;
    wxEvtHandler* window = nullptr;
    uint32_t tick = 0;
    std::thread::id thread;
};

// Each command is written as name:command/fade, so layers given the same vector leave one log that
// shows the order across layers. The log is borrowed and must outlive the layer; a null log only
// turns the writing off, while the playing state still changes.
class FakeLayer : public IOutputLayer {
    std::vector<std::string>* m_log;
    std::string m_name;

public:
    FakeLayer(std::vector<std::string>* log, std::string name, bool audioOnly, LayerSourceKey key = {})
        : m_log(log), m_name(std::move(name)), audioOnly(audioOnly), key(key)
    {
    }
    void Play(int fade) override { Log("play", fade); playing = true; }
    void Pause(int fade) override { Log("pause", fade); playing = false; }
    void Stop(int fade) override { Log("stop", fade); playing = false; }
    // The step is joined to the word, so step 3 with fade 500 on a layer named A logs
    // "A:volume3/500". The playing state is left as it was.
    void SetVolumeStep(int step, int fade) override { Log("volume" + std::to_string(step), fade); }
    bool IsPlaying() const override { return playing; }
    bool IsAudioOnly() const override { return audioOnly; }
    LayerSourceKey GetSourceKey() const override { return key; }
    int32_t GetPosition() const override { return position; }
    int32_t GetDuration() const override { return duration; }
    int32_t GetPlayCount() const override { return playCount; }

    bool audioOnly;
    LayerSourceKey key;
    bool playing = false;
    // Nothing advances these values while the layer plays; a test sets them by hand before the
    // code under test reads them.
    int32_t position = 0;
    int32_t duration = 0;
    int32_t playCount = 0;

private:
    void Log(const std::string& what, int fade)
    {
        if (m_log)
            m_log->push_back(m_name + ":" + what + "/" + std::to_string(fade));
    }
};

class RecordingHost : public IFiringHost {
public:
    // Refused calls count in attempts but leave no record, do not change shown and notify nobody,
    // so attempts can be larger than the number of fires.
    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int sourceId) override
    {
        attempts++;
        if (refuse)
            return false;
        FireRecord r;
        r.item = item ? item->GetUniqueNumber() : -1;
        // The page is read at the moment of the fire, so it shows whether the manager had set its
        // current page before calling the host. Without an item or a manager it is -1.
        r.page = item && manager ? manager->GetCurrentPage() : -1;
        r.flags = flags;
        r.source = source;
        r.sourceId = sourceId;
        r.window = window;
        r.tick = tick;
        r.thread = std::this_thread::get_id();
        (void)mode;
        // The record and shown are updated before the notification below, so code that reacts to
        // it already sees this fire as done.
        fires.push_back(r);
        shown = item;
        // A missing page goes out as 0 in the notification, while the stored record keeps -1.
        NotifyItemFired(sourceId, r.item, r.page < 0 ? 0 : r.page);
        return true;
    }
    // A clear goes into the same list as the fires, which keeps their relative order visible. It
    // therefore adds to the size of fires, but not to attempts.
    void StopAndClearOutput() override
    {
        clears++;
        fires.push_back(FireRecord{});
        shown = nullptr;
    }
    int GetPlaybackMode() const override { return mode; }
    int GetSlideShowEndOption() const override { return endOption; }
    CMainItem* GetOutputItem() override { return shown; }
    void KillOutputAdvanceTimer() override { timerKills++; }
    void HandAdvanceToOutputItem(int32_t type, int32_t time) override { handedAdvance.emplace_back(type, time); }
    std::vector<IOutputLayer*> GetNowPlaying() override { return nowPlaying; }
    // The call is noted even if the layer was not in the list. Only the pointer is dropped; the
    // layer object itself stays with its owner.
    void RemoveNowPlaying(IOutputLayer* layer) override
    {
        std::erase(nowPlaying, layer);
        removed.push_back(layer);
    }
    // Indexes 0 to 2 are valid; others give null, as does a slot the test has not filled.
    IOutputLayer* GetOutputLayer(int layer) override { return layer >= 0 && layer < 3 ? layers[layer] : nullptr; }
    // The match is on the item number alone, not the page, and the first match in list order wins
    // whatever fromEnd says. The flag is only stored, so a test can check which direction was
    // asked for.
    IOutputLayer* FindExtraLayer(int32_t item, bool fromEnd) override
    {
        lastExtraFromEnd = fromEnd;
        for (IOutputLayer* l : extra)
            if (l->GetSourceKey().Item == item)
                return l;
        return nullptr;
    }
    void UpdatePreviewEngineLiveStates() override { previewUpdates++; }
    void ShowOnStageDisplay(CMainItem* item, int sourceId) override { stage.emplace_back(item, sourceId); }
    uint32_t GetTickCount() override { return tick; }

    // The output reads the page to show from the fire manager's current page.
    CCueFireManager* manager = nullptr;
    std::vector<FireRecord> fires;
    int attempts = 0;
    int clears = 0;
    int mode = 0;
    int endOption = 1;
    bool refuse = false;
    CMainItem* shown = nullptr;
    int timerKills = 0;
    std::vector<std::pair<int32_t, int32_t>> handedAdvance;
    std::vector<IOutputLayer*> nowPlaying;
    std::vector<IOutputLayer*> removed;
    IOutputLayer* layers[3] = {nullptr, nullptr, nullptr};
    std::vector<IOutputLayer*> extra;
    bool lastExtraFromEnd = false;
    int previewUpdates = 0;
    std::vector<std::pair<CMainItem*, int>> stage;
    // Time stands still at 1000 until a test changes it, which makes recorded ticks exact.
    uint32_t tick = 1000;
};

// The callback given to Start is dropped, so no time passes by itself and tests look at interval
// and running instead. The counters live outside the timer, so they can still be read after it is
// destroyed.
class ManualTimer : public ITimeTriggerTimer {
public:
    // The starts counter is required, since Start increments it without a check; the destroyed
    // counter may be null.
    explicit ManualTimer(int* starts, int* destroyed = nullptr) : m_starts(starts), m_destroyed(destroyed) {}
    ~ManualTimer() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Starting a running timer counts again and replaces the interval.
    void Start(int ms, std::function<void()>) override
    {
        interval = ms;
        running = true;
        ++*m_starts;
    }
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }
    int interval = 0;
    bool running = false;

private:
    int* m_starts;
    int* m_destroyed;
};

// A script built cue by cue; unique numbers are given by the test.
class Script {
public:
    CMainScriptDoc doc;

    // The raw pointer is taken before release() empties the unique_ptr. Ownership goes to the
    // section or the script, so the returned pointer is only for access and must not be deleted by
    // the test.
    template <class T>
    T* Add(std::unique_ptr<T> item, CSectionItem* section = nullptr)
    {
        T* raw = item.get();
        if (section) {
            // The index is set before the insert, so the section already sees it when it takes the
            // child.
            raw->Index = 1000000;
            section->InsertChild(item.release());
        } else {
            doc.Cues.Add(item.release());
        }
        return raw;
    }
    CMediaItem* Image(int32_t uid, CSectionItem* section = nullptr)
    {
        auto item = std::make_unique<CMediaItem>(CueTypeImage);
        item->UniqueNumber = uid;
        item->CurrentPage = -1;
        item->SetTitle(wxString::Format("Image %d", uid));
        return Add(std::move(item), section);
    }
    CTextItem* Text(int32_t uid, int pages, bool leadingHidden = false, CSectionItem* section = nullptr)
    {
        auto item = std::make_unique<CTextItem>();
        item->UniqueNumber = uid;
        // Clearing first makes the slide count depend only on the arguments.
        item->Slides.RemoveAll();
        // The blank goes in at index 0 and comes on top of pages: three pages with a leading blank
        // give four slides, with the first text at index 1.
        if (leadingHidden) {
            CVerse blank(SlideBlank);
            blank.Sub = 1;
            item->Slides.Add(blank);
        }
        for (int i = 0; i < pages; ++i)
            item->Slides.Add(CVerse(SlideText));
        item->SetTitle(wxString::Format("Text %d", uid));
        return Add(std::move(item), section);
    }
    // The in and out values are stored as given, with no check against the number of slides, so a
    // test can also pass values outside the range.
    CPowerPointItem* Show(int32_t uid, int slides, int32_t in, int32_t out)
    {
        auto item = std::make_unique<CPowerPointItem>();
        item->UniqueNumber = uid;
        for (int i = 0; i < slides; ++i)
            item->Slides.Add(CVerse(SlideText));
        item->SlideIn = in;
        item->SlideOut = out;
        return Add(std::move(item));
    }
    CLoopItem* Loop(int32_t uid, int32_t go, int32_t goLast, int32_t playTimes, bool infinity)
    {
        auto item = std::make_unique<CLoopItem>(ControlScript);
        item->UniqueNumber = uid;
        item->Go = go;
        item->GoLast = goLast;
        item->PlayTimes = playTimes;
        item->Infinity = infinity ? 1 : 0;
        return Add(std::move(item));
    }
    CLoopItem* SoundControl(int32_t uid, int32_t action, LayerSourceKey key, int32_t advance)
    {
        auto item = std::make_unique<CLoopItem>(ControlSound);
        item->UniqueNumber = uid;
        item->Action = action;
        item->SoundReference.UniqueNumber = key.Item;
        item->SoundReference.Page = key.Page;
        item->Advance = advance;
        // The time is the same 7000 whatever advance is passed.
        item->AdvanceTime = 7000;
        return Add(std::move(item));
    }
    CCommentItem* Comment(int32_t uid, CSectionItem* section = nullptr)
    {
        auto item = std::make_unique<CCommentItem>();
        item->UniqueNumber = uid;
        return Add(std::move(item), section);
    }
    CSectionItem* Section(int32_t uid)
    {
        auto item = std::make_unique<CSectionItem>();
        item->UniqueNumber = uid;
        return Add(std::move(item));
    }
};

} // namespace firingtest
