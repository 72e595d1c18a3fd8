/*
 * Checks features that change desktop and power settings by running them against GSettings and
 * D-Bus set up privately for the test. For the settings, the tests compare a text dump of the keys
 * before and after Apply(). For the power plan, a thread serves a small D-Bus object on a bus of
 * its own, and the test reads back the profile that the feature wrote. The environment variables
 * must be set before GSettings is first used, since GLib keeps the default schema source and
 * backend it finds then.
 */
#include "setup/SetupAssistantDesktopOptions.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The desktop's schemas as far as the features use them, and one more key beside each,
// compiled into a private schema folder; the settings go to a key file of the test's own.
constexpr const char* kSchemas = R"(<schemalist>
  <schema id="org.gnome.desktop.screensaver" path="/org/gnome/desktop/screensaver/">
    <key name="idle-activation-enabled" type="b"><default>true</default></key>
    <key name="lock-enabled" type="b"><default>true</default></key>
  </schema>
  <schema id="org.gnome.desktop.sound" path="/org/gnome/desktop/sound/">
    <key name="event-sounds" type="b"><default>true</default></key>
    <key name="theme-name" type="s"><default>'freedesktop'</default></key>
  </schema>
  <schema id="org.gnome.desktop.session" path="/org/gnome/desktop/session/">
    <key name="idle-delay" type="u"><default>300</default></key>
    <key name="session-name" type="s"><default>''</default></key>
  </schema>
  <enum id="test.sleep-type">
    <value nick="blank" value="4"/><value nick="suspend" value="1"/><value nick="shutdown" value="2"/>
    <value nick="hibernate" value="3"/><value nick="interactive" value="5"/><value nick="nothing" value="6"/>
    <value nick="logout" value="7"/>
  </enum>
  <schema id="org.gnome.settings-daemon.plugins.power" path="/org/gnome/settings-daemon/plugins/power/">
    <key name="sleep-inactive-ac-type" enum="test.sleep-type"><default>'suspend'</default></key>
    <key name="sleep-inactive-ac-timeout" type="i"><default>1200</default></key>
  </schema>
</schemalist>
)";

// The folder is static because the environment set for the suite points to it for longer than one
// test object lives.
struct DesktopFixture : ::testing::Test {
    static inline fs::path schemas;
    static void SetUpTestSuite()
    {
        schemas = testsupport::MakeTempDir("schemas");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the schema compiler reads it.
        std::ofstream(schemas / "test.gschema.xml") << kSchemas;
        // The quotes keep a path with spaces in one argument. The compiled file lands in the same
        // folder, where GSETTINGS_SCHEMA_DIR makes GLib look.
        const std::string command = "glib-compile-schemas '" + schemas.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        setenv("GSETTINGS_SCHEMA_DIR", schemas.c_str(), 1);
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
    }
    // Every key of the four schemas with its value now, in one text.
    static std::string AllKeys()
    {
        std::string text;
        for (const char* id : {"org.gnome.desktop.screensaver", "org.gnome.desktop.sound", "org.gnome.desktop.session",
                               "org.gnome.settings-daemon.plugins.power"}) {
            // g_settings_new aborts the process on an unknown schema id, so an id in this list
            // must also be in kSchemas.
            GSettings* settings = g_settings_new(id);
            GSettingsSchema* schema = nullptr;
            // The property hands out a reference of its own, which is released below.
            g_object_get(settings, "settings-schema", &schema, nullptr);
            gchar** keys = g_settings_schema_list_keys(schema);
            for (gchar** key = keys; *key; ++key) {
                GVariant* value = g_settings_get_value(settings, *key);
                // FALSE leaves out type annotations, so idle-delay prints as 300 and not as uint32
                // 300, while strings keep their quotes. The expected texts in the tests rely on
                // both.
                gchar* printed = g_variant_print(value, FALSE);
                text += std::string(id) + "/" + *key + "=" + printed + "\n";
                g_free(printed);
                g_variant_unref(value);
            }
            g_strfreev(keys);
            g_settings_schema_unref(schema);
            g_object_unref(settings);
        }
        return text;
    }
    // Pairs the two dumps line by line and returns the new text of the lines that differ, so both
    // must list the same keys in the same order. If idle-delay goes from 300 to 0, the result is
    // the one line org.gnome.desktop.session/idle-delay=0.
    static std::string Changed(const std::string& before, const std::string& after)
    {
        std::string changed;
        std::istringstream a(before), b(after);
        for (std::string x, y; std::getline(a, x) && std::getline(b, y);)
            if (x != y)
                changed += y + "\n";
        return changed;
    }
};

// The default of each key differs from the value its feature writes, such as 300 against 0, so a
// feature that did nothing would give an empty difference and fail.
TEST_F(DesktopFixture, EachFeatureChangesOnlyItsKey)
{
    CDisableScreenSaver screenSaver;
    CMuteSystemSounds sounds;
    CDisplayNeverTurnOff display;
    CNeverSleep sleep;
    const struct {
        ILauncherFeature* feature;
        const char* changed;
    } cases[] = {
        {&screenSaver, "org.gnome.desktop.screensaver/idle-activation-enabled=false\n"},
        {&sounds, "org.gnome.desktop.sound/event-sounds=false\n"},
        {&display, "org.gnome.desktop.session/idle-delay=0\n"},
        {&sleep, "org.gnome.settings-daemon.plugins.power/sleep-inactive-ac-type='nothing'\n"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.feature->IsAvailable()) << c.changed;
        // Taken anew for each feature, because the changes of the earlier ones stay in place and
        // an older dump would report them too.
        const std::string before = AllKeys();
        c.feature->Apply();
        EXPECT_EQ(Changed(before, AllKeys()), c.changed);
    }
}

TEST_F(DesktopFixture, DiskSpinDownIsNeverOfferedAndAMissingKeyMakesAFeatureUnavailable)
{
    CHDDNeverTurnOff disk;
    EXPECT_FALSE(disk.IsAvailable());
    // Here the schema exists and only the key is absent; NoSchema below has neither.
    struct Missing : CDesktopSettingFeature {
        Missing() : CDesktopSettingFeature("n", "d", "org.gnome.desktop.session", "no-such-key") {}
        void Apply() override { SetKey("0"); }
    } missingKey;
    EXPECT_FALSE(missingKey.IsAvailable());
    struct NoSchema : CDesktopSettingFeature {
        NoSchema() : CDesktopSettingFeature("n", "d", "org.example.none", "key") {}
        void Apply() override { SetKey("0"); }
    } missingSchema;
    EXPECT_FALSE(missingSchema.IsAvailable());
    const std::string before = AllKeys();
    missingSchema.Apply();   // does nothing, and does not abort the program
    EXPECT_EQ(AllKeys(), before);
}

// A power-profiles-daemon of the test's own on a private session bus.
class FakePowerProfiles {
public:
    // The thread starts in the body, when the lock, condition and flag declared after m_thread
    // have been constructed. The bus must be up first, because Serve() connects to the session
    // address it sets. The wait ends once the name is granted, so a feature created afterwards
    // finds the service.
    FakePowerProfiles()
    {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        m_thread = std::thread([this] { Serve(); });
        std::unique_lock<std::mutex> hold(m_lock);
        m_ready.wait(hold, [this] { return m_owned; });
    }
    // The thread is joined before the bus goes down, because Serve() still has to give up the name
    // and its reference to the shared session connection, which g_test_dbus_down waits for. m_loop
    // is set before m_owned, so it is valid once the constructor has returned.
    ~FakePowerProfiles()
    {
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    // Called from the test thread and from GetProperty() in the service thread, hence the lock.
    std::string Active()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_active;
    }

private:
    void Serve()
    {
        GMainContext* context = g_main_context_new();
        // GLib delivers the name and property callbacks to the context that is the thread's
        // default at registration. Pushed any later, the callbacks would go to the global context,
        // which m_loop doesn't run.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(R"(<node><interface name="net.hadess.PowerProfiles">
            <property name="ActiveProfile" type="s" access="readwrite"/>
            <property name="Profiles" type="aa{sv}" access="read"/></interface></node>)",
                                                           nullptr);
        static const GDBusInterfaceVTable table = {nullptr, &GetProperty, &SetProperty, {}};
        // Registered before the name is requested, so that a client that sees the name also finds
        // the object.
        const guint object = g_dbus_connection_register_object(connection, "/net/hadess/PowerProfiles",
                                                               node->interfaces[0], &table, this, nullptr, nullptr);
        const guint owner = g_bus_own_name_on_connection(connection, "net.hadess.PowerProfiles",
                                                         G_BUS_NAME_OWNER_FLAGS_NONE, &NameAcquired, nullptr, this,
                                                         nullptr);
        g_main_loop_run(m_loop);
        g_bus_unown_name(owner);
        g_dbus_connection_unregister_object(connection, object);
        // Let the name's release reach the bus, so the connection can go.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_dbus_node_info_unref(node);
        g_object_unref(connection);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    // Runs in the service thread. The flag keeps a grant that arrives before the constructor
    // starts to wait from being lost.
    static void NameAcquired(GDBusConnection*, const gchar*, gpointer self)
    {
        auto* fake = static_cast<FakePowerProfiles*>(self);
        std::lock_guard<std::mutex> hold(fake->m_lock);
        fake->m_owned = true;
        fake->m_ready.notify_all();
    }
    static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError**, gpointer self)
    {
        auto* fake = static_cast<FakePowerProfiles*>(self);
        if (g_strcmp0(name, "ActiveProfile") == 0)
            return g_variant_new_string(fake->Active().c_str());
        // Reached for Profiles, the only other property the interface declares. The answer is an
        // array of three dictionaries, each with the single entry Profile.
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("aa{sv}"));
        for (const char* profile : {"power-saver", "balanced", "performance"}) {
            g_variant_builder_open(&builder, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&builder, "{sv}", "Profile", g_variant_new_string(profile));
            g_variant_builder_close(&builder);
        }
        return g_variant_builder_end(&builder);
    }
    static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                GVariant* value, GError**, gpointer self)
    {
        auto* fake = static_cast<FakePowerProfiles*>(self);
        if (g_strcmp0(name, "ActiveProfile") != 0)
            return FALSE;
        std::lock_guard<std::mutex> hold(fake->m_lock);
        fake->m_active = g_variant_get_string(value, nullptr);
        return TRUE;
    }

    GTestDBus* m_bus = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_ready;
    bool m_owned = false;
    // Starts on a profile other than performance, so the test can tell that Apply() wrote one.
    std::string m_active = "balanced";
};

TEST(PowerPlan, ThePerformanceProfileIsActivatedAndWithoutTheServiceNotOffered)
{
    // g_test_dbus_up replaces the session bus address, not the system one, so the feature has to
    // look there.
    SetPowerProfilesBus(PowerProfilesBus::Session);
    {
        // The inner block takes this service and its bus down before the second bus is started, as
        // both use the same session address variable.
        FakePowerProfiles service;
        CPowerPlan plan;
        EXPECT_EQ(plan.GetPriority(), 2);
        ASSERT_TRUE(plan.IsAvailable());
        plan.Apply();
        EXPECT_EQ(service.Active(), "performance");
    }
    // A bus without the service: connecting works, but nobody owns the name.
    GTestDBus* empty = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(empty);
    EXPECT_FALSE(CPowerPlan().IsAvailable());
    g_test_dbus_down(empty);
    g_object_unref(empty);
    SetPowerProfilesBus(PowerProfilesBus::System);
}

} // namespace
