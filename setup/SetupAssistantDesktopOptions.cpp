/*
 * Turns desktop options into writes to GSettings keys or to the power-profiles-daemon service on
 * D-Bus. Each GSettings feature hands its schema and key to the base class, whose availability
 * test and write both go through the same lookup, and its Apply only supplies the value as text.
 * The power plan goes through a proxy made afresh for each call, which is null when the service
 * has no owner on the chosen bus.
 */
#include "setup/SetupAssistantDesktopOptions.h"

#include "base/GlobalHelpers.h"

#include <gio/gio.h>

#include <atomic>

namespace {

// Read each time a proxy is made, so a change takes effect with the next query or write; atomic
// because features are applied on a worker thread.
std::atomic<PowerProfilesBus> g_powerBus{PowerProfilesBus::System};

constexpr const char* kPowerService = "net.hadess.PowerProfiles";
constexpr const char* kPowerPath = "/net/hadess/PowerProfiles";

// Drops its one reference at the end of the scope, early returns included; null is allowed. It
// must not be copied, since both copies would release the same reference. Schemas and GVariants
// are not GObjects and are released by hand.
template <class T>
struct GObjectHolder {
    T* object = nullptr;
    ~GObjectHolder()
    {
        if (object)
            g_object_unref(object);
    }
};

// The installed schema holding the key, or null (the caller unrefs it).
GSettingsSchema* LookupKey(const char* schemaId, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    // TRUE searches the parent sources too, so a schema installed in any of the system's data
    // folders is found.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    // GLib treats a request for an unknown schema or key as a programming error and aborts, so
    // both are tested before any settings object is made.
    if (schema && !g_settings_schema_has_key(schema, key)) {
        g_settings_schema_unref(schema);
        return nullptr;
    }
    return schema;
}

// A proxy can be created for a name that nobody owns, so success alone does not show that the
// service is there; the owner test does. The service name serves as the interface name too. The
// caller owns the proxy returned.
GDBusProxy* PowerProfilesProxy()
{
    GError* error = nullptr;
    const GBusType bus = g_powerBus.load() == PowerProfilesBus::Session ? G_BUS_TYPE_SESSION : G_BUS_TYPE_SYSTEM;
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_sync(bus, G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS, nullptr,
                                                      kPowerService, kPowerPath, kPowerService, nullptr, &error);
    if (error)
        g_error_free(error);
    if (proxy && !g_dbus_proxy_get_name_owner(proxy)) {
        g_object_unref(proxy);
        return nullptr;
    }
    return proxy;
}

} // namespace

CDesktopSettingFeature::CDesktopSettingFeature(const wxString& name, const wxString& description, const char* schema,
                                               const char* key)
    : CLauncherFeatureImpl(name, description), m_schema(schema), m_key(key)
{
}

bool CDesktopSettingFeature::IsAvailable() const
{
    GSettingsSchema* schema = LookupKey(m_schema, m_key);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

// The text is parsed against the type the schema declares, so "0" becomes an unsigned number for a
// key of that type without a "uint32" prefix. Text that does not fit the type gives null, and
// nothing is written.
void CDesktopSettingFeature::SetKey(const char* valueText) const
{
    GSettingsSchema* schema = LookupKey(m_schema, m_key);
    if (!schema)
        return;
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, m_key);
    GVariant* value =
        g_variant_parse(g_settings_schema_key_get_value_type(key), valueText, nullptr, nullptr, nullptr);
    g_settings_schema_key_unref(key);
    if (value) {
        GObjectHolder<GSettings> settings{g_settings_new_full(schema, nullptr, nullptr)};
        g_settings_set_value(settings.object, m_key, value);   // takes the floating value
        // Writes are queued, so this waits until they have reached the settings store.
        g_settings_sync();
    }
    g_settings_schema_unref(schema);
}

CDisableScreenSaver::CDisableScreenSaver()
    : CDesktopSettingFeature(LoadResString(60142), LoadResString(60143), "org.gnome.desktop.screensaver",
                             "idle-activation-enabled")
{
}
void CDisableScreenSaver::Apply() { SetKey("false"); }

CMuteSystemSounds::CMuteSystemSounds()
    : CDesktopSettingFeature(LoadResString(60144), LoadResString(60145), "org.gnome.desktop.sound", "event-sounds")
{
}
void CMuteSystemSounds::Apply() { SetKey("false"); }

CDisplayNeverTurnOff::CDisplayNeverTurnOff()
    : CDesktopSettingFeature(LoadResString(60148), LoadResString(60149), "org.gnome.desktop.session", "idle-delay")
{
}
void CDisplayNeverTurnOff::Apply() { SetKey("0"); }

CNeverSleep::CNeverSleep()
    : CDesktopSettingFeature(LoadResString(60152), LoadResString(60153), "org.gnome.settings-daemon.plugins.power",
                             "sleep-inactive-ac-type")
{
}
// The inner quotes make this a GVariant string; the bare word is the GVariant keyword for an empty
// optional value and would not parse for a string key.
void CNeverSleep::Apply() { SetKey("'nothing'"); }

CHDDNeverTurnOff::CHDDNeverTurnOff() : CLauncherFeatureImpl(LoadResString(60150), LoadResString(60151)) {}

CPowerPlan::CPowerPlan() : CLauncherFeatureImpl(LoadResString(60146), LoadResString(60147)) {}

bool CPowerPlan::IsAvailable() const
{
    GObjectHolder<GDBusProxy> proxy{PowerProfilesProxy()};
    if (!proxy.object)
        return false;
    // The property is an array of dictionaries, one per profile, which the proxy loaded when it
    // was made. If the "Profile" entries are "power-saver" and "balanced" only, the answer is
    // false.
    GVariant* profiles = g_dbus_proxy_get_cached_property(proxy.object, "Profiles");
    if (!profiles)
        return false;
    bool performance = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, profiles);
    while (GVariant* entry = g_variant_iter_next_value(&iter)) {
        const char* name = nullptr;
        // "&s" borrows the string from the entry, so it must be compared before the entry is
        // released.
        if (g_variant_lookup(entry, "Profile", "&s", &name) && name && g_strcmp0(name, "performance") == 0)
            performance = true;
        // Each step of the iterator hands over a reference, so a break added above this line would
        // leak the entry.
        g_variant_unref(entry);
    }
    g_variant_unref(profiles);
    return performance;
}

void CPowerPlan::Apply()
{
    GObjectHolder<GDBusProxy> proxy{PowerProfilesProxy()};
    if (!proxy.object)
        return;
    GError* error = nullptr;
    // The proxy serves only to prove the service is there and to lend its connection; the write is
    // a standard Properties.Set with interface, property name and boxed value. It blocks for up to
    // the default timeout (-1), and an error is dropped, so the run goes on.
    GVariant* result = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(proxy.object), kPowerService, kPowerPath, "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", kPowerService, "ActiveProfile", g_variant_new_string("performance")), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (result)
        g_variant_unref(result);
    if (error)
        g_error_free(error);
}

void SetPowerProfilesBus(PowerProfilesBus bus) { g_powerBus.store(bus); }
