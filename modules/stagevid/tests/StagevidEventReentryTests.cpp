// A sink that calls back into the control from inside an event: closing the clip,
// loading another, removing the render window or letting the last reference go. The
// listener must carry on safely, in mixer mode and in single-graph mode.
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/VideoMixer.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/TestEnvironment.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kFailingSink[] = "stagevidfailingsink";

// ---- An audio sink that fails while playing -----------------------------------------------
// Each sink made while failures are handed out fails as soon as it renders a buffer,
// so the pipeline reports an error while the clip runs; the others swallow the sound.

std::atomic<int> g_failuresLeft{0};

struct FailingSink {
    GstBaseSink parent;
    gboolean fail;
};
struct FailingSinkClass {
    GstBaseSinkClass parent;
};

GstFlowReturn FailingSinkRender(GstBaseSink* sink, GstBuffer*)
{
    if (!reinterpret_cast<FailingSink*>(sink)->fail)
        return GST_FLOW_OK;
    GST_ELEMENT_ERROR(sink, RESOURCE, WRITE, ("the test sink fails"), ("on purpose"));
    return GST_FLOW_ERROR;
}

void FailingSinkInit(GTypeInstance* instance, gpointer)
{
    int left = g_failuresLeft.load();
    while (left > 0 && !g_failuresLeft.compare_exchange_weak(left, left - 1)) {
    }
    reinterpret_cast<FailingSink*>(instance)->fail = left > 0;
}

void FailingSinkClassInit(gpointer klass, gpointer)
{
    static GstStaticPadTemplate pad = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &pad);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Failing sink", "Sink/Audio",
                                          "Fails once it plays", "stagevid tests");
    GST_BASE_SINK_CLASS(klass)->render = FailingSinkRender;
}

bool RegisterFailingSink()
{
    // Once per process: a type name is registered only once (tests may be repeated).
    static const bool registered = [] {
        gst_init(nullptr, nullptr);
        const GType type = g_type_register_static_simple(GST_TYPE_BASE_SINK, "StagevidFailingSink",
                                                         sizeof(FailingSinkClass), FailingSinkClassInit,
                                                         sizeof(FailingSink), FailingSinkInit, GTypeFlags(0));
        return gst_element_register(nullptr, kFailingSink, GST_RANK_NONE, type) != FALSE;
    }();
    return registered;
}

// ---- The cases ----------------------------------------------------------------------------

enum class Trigger { EndOfClip, Error };
enum class Reaction { Close, CloseBoth, Reload, RemoveWindow, Release, None };

struct Case {
    const char* name;
    bool singleGraph;
    Trigger trigger;
    Reaction reaction;
    // What the sink receives in all, as (event, slot): 'E' end of clip, 'X' error.
    std::vector<std::pair<char, LONG>> events;
};

const Case kCases[] = {
    {"MixerEndClose", false, Trigger::EndOfClip, Reaction::Close, {{'E', 1}}},
    // The reloaded clip plays to its own end.
    {"MixerEndReload", false, Trigger::EndOfClip, Reaction::Reload, {{'E', 1}, {'E', 1}}},
    {"MixerEndRemoveWindow", false, Trigger::EndOfClip, Reaction::RemoveWindow, {{'E', 1}}},
    {"MixerEndRelease", false, Trigger::EndOfClip, Reaction::Release, {{'E', 1}}},
    // Later events of the failed source go with it: one error only.
    {"MixerErrorClose", false, Trigger::Error, Reaction::Close, {{'X', -1}}},
    {"MixerErrorReload", false, Trigger::Error, Reaction::Reload, {{'X', -1}, {'E', 1}}},
    {"MixerErrorRemoveWindow", false, Trigger::Error, Reaction::RemoveWindow, {{'X', -1}}},
    {"MixerErrorRelease", false, Trigger::Error, Reaction::Release, {{'X', -1}}},
    // The end of the one graph is told for slot 1, then slot 0, even when the first
    // handler closed it; a released object tells nothing more.
    {"SingleEndClose", true, Trigger::EndOfClip, Reaction::Close, {{'E', 1}, {'E', 0}}},
    {"SingleEndReload", true, Trigger::EndOfClip, Reaction::Reload, {{'E', 1}, {'E', 0}, {'E', 1}, {'E', 0}}},
    {"SingleEndRemoveWindow", true, Trigger::EndOfClip, Reaction::RemoveWindow, {{'E', 1}, {'E', 0}}},
    {"SingleEndRelease", true, Trigger::EndOfClip, Reaction::Release, {{'E', 1}}},
    {"SingleErrorClose", true, Trigger::Error, Reaction::Close, {{'X', -1}}},
    {"SingleErrorReload", true, Trigger::Error, Reaction::Reload, {{'X', -1}, {'E', 1}, {'E', 0}}},
    {"SingleErrorRemoveWindow", true, Trigger::Error, Reaction::RemoveWindow, {{'X', -1}}},
    {"SingleErrorRelease", true, Trigger::Error, Reaction::Release, {{'X', -1}}},
};

// Test names show the case by its name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Reacts once, on the first event of its trigger, from inside the handler.
class ReactingSink final : public _ICVOVideoplaybackControlEvents {
public:
    ReactingSink(const Case& c, IRenderTarget* window, const std::string& nextClip)
        : m_case(c), m_window(window), m_nextClip(nextClip)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == DIID__ICVOVideoplaybackControlEvents) {
            *ppv = static_cast<_ICVOVideoplaybackControlEvents*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    // Lives on the test's stack; the test waits for the object to let go of it.
    ULONG Release() override
    {
        std::lock_guard lock(m_lock);
        const ULONG count = m_refs.Decrement();
        m_changed.notify_all();
        return count;
    }
    HRESULT OnStart(BSTR) override { return S_OK; }
    HRESULT OnStop(BSTR) override { return S_OK; }
    HRESULT OnPause(BSTR) override { return S_OK; }
    HRESULT OnEndOfClip(VARIANT_BOOL, LONG, LONG nFG) override
    {
        Record('E', nFG, Trigger::EndOfClip);
        return S_OK;
    }
    HRESULT OnError(LONG code) override
    {
        Record('X', code, Trigger::Error);
        return S_OK;
    }
    HRESULT OnNextClip(BSTR) override { return S_OK; }
    HRESULT OnCyclePlay(BSTR) override { return S_OK; }

    // The control the sink calls; with owned, the sink holds the test's reference.
    void Attach(ICVOVideoplaybackControl* control, bool owned)
    {
        m_control = control;
        m_owned = owned;
    }
    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return pred(*this); });
    }
    ULONG References() const { return m_refs.Value(); }
    std::vector<std::pair<char, LONG>> Events()
    {
        std::lock_guard lock(m_lock);
        return events;
    }
    std::vector<HRESULT> Results()
    {
        std::lock_guard lock(m_lock);
        return results;
    }

    // Read under the sink's lock (WaitFor's predicate has it).
    std::vector<std::pair<char, LONG>> events;
    std::vector<HRESULT> results; // of the calls made from the handler
    bool reacted = false;

private:
    void Record(char kind, LONG value, Trigger trigger)
    {
        bool react = false;
        {
            std::lock_guard lock(m_lock);
            events.emplace_back(kind, value);
            react = !reacted && trigger == m_case.trigger;
            reacted = reacted || react;
        }
        std::vector<HRESULT> done;
        if (react)
            done = React(kind == 'E' ? value : (m_case.singleGraph ? 0 : 1));
        std::lock_guard lock(m_lock);
        results.insert(results.end(), done.begin(), done.end());
        m_changed.notify_all();
    }

    std::vector<HRESULT> React(LONG nFG)
    {
        switch (m_case.reaction) {
        case Reaction::Close:
            return {m_control->Close(nFG)};
        case Reaction::CloseBoth:
            return {m_control->Close(1), m_control->Close(0)};
        case Reaction::Reload: {
            const LONG slot = m_case.singleGraph ? 0 : 1;
            ComBSTR media(wxString::FromUTF8(m_nextClip));
            const HRESULT loaded = m_control->PreLoadSource(slot, media.Get());
            const HRESULT started = m_case.singleGraph ? m_control->Run(0, nullptr, 0) : m_control->Play(slot, 0);
            return {loaded, started};
        }
        case Reaction::RemoveWindow:
            return {m_control->RemoveRenderWindow(m_window)};
        case Reaction::Release:
            EXPECT_TRUE(m_owned);
            return {HRESULT(m_control->Release())};
        case Reaction::None:
            break;
        }
        return {};
    }

    const Case& m_case;
    IRenderTarget* m_window;
    std::string m_nextClip;
    ICVOVideoplaybackControl* m_control = nullptr;
    bool m_owned = false;
    ComRefCount m_refs;
    std::mutex m_lock;
    std::condition_variable m_changed;
};

class StagevidEventReentry : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = testsupport::MakeTempDir("stagevid-reentry");
        s_first = s_folder + "/first.webm";
        s_second = s_folder + "/second.webm";
        // Short clips: 0.4 s each.
        ASSERT_TRUE(stagevidtest::MakeClip(s_first, "ball", 10, 160, 120));
        ASSERT_TRUE(stagevidtest::MakeClip(s_second, "smpte", 10, 160, 120));
        ASSERT_TRUE(RegisterFailingSink());
        void* module = dlopen(stagevidtest::kStagevidModule.c_str(), RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        s_create = reinterpret_cast<StagevidCreateInstanceFn>(dlsym(module, kStagevidFactoryName));
        ASSERT_NE(s_create, nullptr);
    }

    void SetUp() override
    {
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        setenv("CANTIVO_AUDIO_SINK", kFailingSink, 1);
        g_failuresLeft = 0;
    }
    void TearDown() override
    {
        g_failuresLeft = 0;
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    }

    ComPtr<ICVOVideoplaybackControl> Create()
    {
        ComPtr<ICVOVideoplaybackControl> control;
        EXPECT_EQ(s_create(&IID_ICVOVideoplaybackControl, control.PutVoid()), S_OK);
        return control;
    }
    // Binds the window, loads the clip into the mode's slot and starts it.
    static void Start(ICVOVideoplaybackControl* control, IRenderTarget* window, bool singleGraph,
                      const std::string& clip)
    {
        const LONG slot = singleGraph ? 0 : 1;
        ASSERT_EQ(control->AddRenderWindow(window, nullptr, 0, singleGraph ? 1 : 0), S_OK);
        ComBSTR media(wxString::FromUTF8(clip));
        ASSERT_EQ(control->PreLoadSource(slot, media.Get()), S_OK);
        if (singleGraph)
            ASSERT_EQ(control->Run(0, nullptr, 0), S_OK);
        else
            ASSERT_EQ(control->Play(slot, 0), S_OK);
    }

    static inline std::string s_folder, s_first, s_second;
    static inline StagevidCreateInstanceFn s_create = nullptr;
    CHeadlessRenderTarget m_target{160, 120};
};

TEST_P(StagevidEventReentry, HandlerCallsBackAndTheListenerCarriesOn)
{
    const Case& c = GetParam();
    ReactingSink sink(c, &m_target, s_second);
    ComPtr<ICVOVideoplaybackControl> control = Create();
    ASSERT_TRUE(control);
    ICVOVideoplaybackControl* raw = control.Get();
    DWORD cookie = 0;
    ASSERT_EQ(ComAdvise(raw, DIID__ICVOVideoplaybackControlEvents, &sink, &cookie), S_OK);
    if (c.trigger == Trigger::Error)
        g_failuresLeft = 1;

    if (c.reaction == Reaction::Release) {
        // The sink holds the only reference and lets it go from the handler; the object
        // then ends on the listener thread and lets go of the sink.
        sink.Attach(control.Detach(), true);
        Start(raw, &m_target, c.singleGraph, s_first);
        ASSERT_TRUE(sink.WaitFor([](ReactingSink& s) { return s.reacted && s.References() == 0; }, 10s));
        EXPECT_EQ(sink.Events(), c.events);
        EXPECT_EQ(sink.Results(), std::vector<HRESULT>{0});
        return;
    }

    sink.Attach(raw, false);
    Start(raw, &m_target, c.singleGraph, s_first);
    ASSERT_FALSE(HasFatalFailure());
    const size_t expected = c.events.size();
    ASSERT_TRUE(sink.WaitFor([&](ReactingSink& s) { return s.events.size() >= expected; }, 10s))
        << "events so far: " << sink.Events().size();
    std::this_thread::sleep_for(200ms); // no stale event of the replaced clip follows
    EXPECT_EQ(sink.Events(), c.events);
    for (HRESULT hr : sink.Results())
        EXPECT_EQ(hr, S_OK);

    // The control is whole: closed or unbound, it binds and plays to the end again.
    if (c.reaction != Reaction::Reload) {
        LONG kind = -1;
        EXPECT_EQ(control->GetMediaType(c.singleGraph ? 0 : 1, &kind), S_OK);
        EXPECT_EQ(kind, 0);
        Start(raw, &m_target, c.singleGraph, s_second);
        ASSERT_TRUE(sink.WaitFor([&](ReactingSink& s) { return s.events.size() > expected; }, 10s));
        EXPECT_EQ(sink.Events()[expected], (std::pair<char, LONG>('E', 1)));
    }
    ComUnadvise(raw, DIID__ICVOVideoplaybackControlEvents, cookie);
    control.Reset();
    EXPECT_EQ(sink.References(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StagevidEventReentry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Both slots run together, so their ends wait side by side for the listener: a handler
// that closes both slots, or lets the object go, on the first end hears no second one.
TEST_F(StagevidEventReentry, BothSlotsEndTogetherAndTheFirstHandlerEndsEverything)
{
    for (const Reaction reaction : {Reaction::CloseBoth, Reaction::Release}) {
        SCOPED_TRACE(reaction == Reaction::Release ? "release" : "close both");
        const Case c{"", false, Trigger::EndOfClip, reaction, {}};
        ReactingSink sink(c, &m_target, s_second);
        ComPtr<ICVOVideoplaybackControl> control = Create();
        ASSERT_TRUE(control);
        ICVOVideoplaybackControl* raw = control.Get();
        DWORD cookie = 0;
        ASSERT_EQ(ComAdvise(raw, DIID__ICVOVideoplaybackControlEvents, &sink, &cookie), S_OK);
        ASSERT_EQ(raw->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
        for (LONG slot : {0, 1}) {
            ComBSTR media(wxString::FromUTF8(s_first));
            ASSERT_EQ(raw->PreLoadSource(slot, media.Get()), S_OK);
        }
        const bool release = reaction == Reaction::Release;
        sink.Attach(release ? control.Detach() : raw, release);
        // Starts both sources under the object's lock; the listener waits for it.
        ASSERT_EQ(raw->Run(0, nullptr, 0), S_OK);
        if (release) {
            ASSERT_TRUE(sink.WaitFor([](ReactingSink& s) { return s.reacted && s.References() == 0; }, 10s));
            EXPECT_EQ(sink.Results(), std::vector<HRESULT>{0});
        } else {
            ASSERT_TRUE(sink.WaitFor([](ReactingSink& s) { return s.reacted; }, 10s));
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(sink.Results(), (std::vector<HRESULT>{S_OK, S_OK}));
            LONG kind = -1;
            EXPECT_EQ(raw->GetMediaType(0, &kind), S_OK);
            EXPECT_EQ(kind, 0);
        }
        const auto events = sink.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, 'E');
        if (!release) {
            ComUnadvise(raw, DIID__ICVOVideoplaybackControlEvents, cookie);
            control.Reset();
            EXPECT_EQ(sink.References(), 0u);
        }
    }
}

TEST_F(StagevidEventReentry, AfterTheLastReleaseNoFurtherSinkHearsTheEvent)
{
    const Case releasing{"", false, Trigger::EndOfClip, Reaction::Release, {}};
    const Case listening{"", false, Trigger::EndOfClip, Reaction::None, {}};
    ReactingSink first(releasing, &m_target, s_second), second(listening, &m_target, s_second);
    ComPtr<ICVOVideoplaybackControl> control = Create();
    ASSERT_TRUE(control);
    ICVOVideoplaybackControl* raw = control.Get();
    DWORD cookie = 0;
    ASSERT_EQ(ComAdvise(raw, DIID__ICVOVideoplaybackControlEvents, &first, &cookie), S_OK);
    ASSERT_EQ(ComAdvise(raw, DIID__ICVOVideoplaybackControlEvents, &second, &cookie), S_OK);
    first.Attach(control.Detach(), true);
    Start(raw, &m_target, false, s_first);
    ASSERT_TRUE(first.WaitFor([](ReactingSink& s) { return s.reacted && s.References() == 0; }, 10s));
    ASSERT_TRUE(second.WaitFor([](ReactingSink& s) { return s.References() == 0; }, 10s));
    EXPECT_EQ(first.Events().size(), 1u);
    EXPECT_TRUE(second.Events().empty());
}

} // namespace
