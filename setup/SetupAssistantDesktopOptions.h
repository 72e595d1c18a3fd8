// The "3. Desktop Options" features on the desktop's own settings: the screen saver,
// event sounds, display idle delay and sleep on AC power through GSettings keys, and the
// power plan through power-profiles-daemon. A key whose schema is not installed, or a
// missing service, makes its feature unavailable, so it is never offered.
#pragma once

#include "setup/SetupAssistantFeatures.h"

// One GSettings key the feature sets; available when its schema and key are installed.
class CDesktopSettingFeature : public CLauncherFeatureImpl {
public:
    CDesktopSettingFeature(const wxString& name, const wxString& description, const char* schema, const char* key);
    bool IsAvailable() const override;

protected:
    // Sets the key to a value in GVariant text form ("false", "uint32 0", "'nothing'").
    void SetKey(const char* valueText) const;

private:
    const char* m_schema;
    const char* m_key;
};

// The screen saver no longer starts when the desktop is idle.
class CDisableScreenSaver : public CDesktopSettingFeature {
public:
    CDisableScreenSaver();
    void Apply() override;
};

// No event sounds.
class CMuteSystemSounds : public CDesktopSettingFeature {
public:
    CMuteSystemSounds();
    void Apply() override;
};

// The display never blanks: the session's idle delay 0.
class CDisplayNeverTurnOff : public CDesktopSettingFeature {
public:
    CDisplayNeverTurnOff();
    void Apply() override;
};

// The computer never sleeps on AC power.
class CNeverSleep : public CDesktopSettingFeature {
public:
    CNeverSleep();
    void Apply() override;
};

// Spinning disks down is the system's own setting (it needs the administrator), so this
// feature is never available here.
class CHDDNeverTurnOff : public CLauncherFeatureImpl {
public:
    CHDDNeverTurnOff();
    bool IsAvailable() const override { return false; }
    void Apply() override {}
};

// The "performance" profile of power-profiles-daemon; runs before the other options.
class CPowerPlan : public CLauncherFeatureImpl {
public:
    CPowerPlan();
    bool IsAvailable() const override;
    int GetPriority() const override { return 2; }
    void Apply() override;
};

// The bus power-profiles-daemon is asked on: the system bus, or the session bus (tests).
enum class PowerProfilesBus { System, Session };
void SetPowerProfilesBus(PowerProfilesBus bus);
