// The device watch over GStreamer's device monitor, with a device provider of the test's
// own in place of the system's: cameras and sound inputs that come and go are told with
// their kind and name; other devices are not.
#include "media/CaptureDeviceWatch.h"

#include "media/MediaEnvironment.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

GstDeviceProvider* g_provider = nullptr;

gboolean StartProvider(GstDeviceProvider* provider)
{
    g_provider = provider;
    return TRUE;
}

void StopProvider(GstDeviceProvider*)
{
    g_provider = nullptr;
}

GList* ProbeProvider(GstDeviceProvider*)
{
    return nullptr;
}

GType TestDeviceType()
{
    static const GType type = g_type_register_static_simple(GST_TYPE_DEVICE, "CantivoWatchTestDevice",
                                                            sizeof(GstDeviceClass), nullptr, sizeof(GstDevice),
                                                            nullptr, GTypeFlags(0));
    return type;
}

GType TestProviderType()
{
    static const GType type = g_type_register_static_simple(
        GST_TYPE_DEVICE_PROVIDER, "CantivoWatchTestProvider", sizeof(GstDeviceProviderClass),
        [](gpointer klass, gpointer) {
            auto* provider = GST_DEVICE_PROVIDER_CLASS(klass);
            provider->start = StartProvider;
            provider->stop = StopProvider;
            provider->probe = ProbeProvider;
            gst_device_provider_class_set_static_metadata(provider, "Test inputs", "Source/Audio/Video",
                                                          "Inputs the tests plug in", "Cantivo");
        },
        sizeof(GstDeviceProvider), nullptr, GTypeFlags(0));
    return type;
}

gboolean RegisterTestProvider(GstPlugin* plugin)
{
    return gst_device_provider_register(plugin, "cantivowatchtestprovider", GST_RANK_PRIMARY, TestProviderType());
}

GstDevice* MakeDevice(const char* name, const char* deviceClass, const char* caps)
{
    GstCaps* deviceCaps = gst_caps_from_string(caps);
    auto* device = static_cast<GstDevice*>(g_object_new(TestDeviceType(), "display-name", name, "device-class",
                                                        deviceClass, "caps", deviceCaps, nullptr));
    gst_caps_unref(deviceCaps);
    return device;
}

class CaptureDeviceWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(IsPlaybackEngineAvailable());
        ASSERT_TRUE(gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "cantivowatchtest",
                                               "Test inputs", RegisterTestProvider, "1.0", "LGPL", "cantivo",
                                               "cantivo", "http://127.0.0.1/"));
        // Only the test's provider answers: the machine's own inputs stay out of it.
        GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
        for (GList* item = factories; item; item = item->next) {
            auto* feature = GST_PLUGIN_FEATURE(item->data);
            if (std::string(gst_plugin_feature_get_name(feature)) != "cantivowatchtestprovider")
                gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
        }
        gst_plugin_feature_list_free(factories);
    }

    // Runs the main context until `count` notices came (or a few seconds went).
    void Wait(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (heard.size() < count && std::chrono::steady_clock::now() < until)
            g_main_context_iteration(nullptr, FALSE);
    }

    std::vector<std::string> heard;
};

TEST_F(CaptureDeviceWatchTest, InputsThatComeAndGoAreToldWithTheirKind)
{
    CCaptureDeviceWatch watch;
    ASSERT_TRUE(watch.Start([this](bool video, bool added, const wxString& name) {
        heard.push_back(std::string(video ? "video " : "sound ") + (added ? "+" : "-") + name.utf8_string());
    }));
    EXPECT_TRUE(watch.IsRunning());
    ASSERT_NE(g_provider, nullptr);

    // A sound input plugged in alone, a camera, and an output that is no input: the
    // output's notice would come first, so the camera's shows it never came.
    gst_device_provider_device_add(g_provider, MakeDevice("Desk Mic", "Audio/Source", "audio/x-raw"));
    Wait(1);
    EXPECT_EQ(heard, std::vector<std::string>{"sound +Desk Mic"});
    heard.clear();
    gst_device_provider_device_add(g_provider, MakeDevice("Speakers", "Audio/Sink", "audio/x-raw"));
    gst_device_provider_device_add(g_provider, MakeDevice("Hall Cam", "Video/Source", "video/x-raw"));
    Wait(1);
    EXPECT_EQ(heard, std::vector<std::string>{"video +Hall Cam"});

    // The sound input taken out alone.
    heard.clear();
    GList* devices = gst_device_provider_get_devices(g_provider);
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        if (std::string(name) == "Desk Mic")
            gst_device_provider_device_remove(g_provider, GST_DEVICE(item->data));
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    Wait(1);
    EXPECT_EQ(heard, std::vector<std::string>{"sound -Desk Mic"});

    watch.Stop();
    EXPECT_FALSE(watch.IsRunning());
}

} // namespace
