// The set-up assistant's features: the small jobs the wizard offers ("Disable Screen
// Saver", "Templates", ...), the registry of them by page title, the progress object
// shared by the progress dialog and the worker, and the worker's run.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// A cancel signal: once raised it stays raised. Raised by the user-interface thread,
// tested by the worker.
class CCancelSignal {
public:
    void Raise() { m_raised.store(true); }
    bool IsRaised() const { return m_raised.load(); }

private:
    std::atomic<bool> m_raised{false};
};

class ILauncherFeature {
public:
    virtual ~ILauncherFeature() = default;
    virtual wxString GetName() const = 0;
    virtual wxString GetDescription() const = 0;
    // Whether the feature can be offered on this machine.
    virtual bool IsAvailable() const = 0;
    // Selected and available.
    virtual bool IsSelected() const = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    // Carries the feature out (on the worker thread); a std::exception is shown by the run.
    virtual void Apply() = 0;
    // Raises the feature's cancel signal.
    virtual void Cancel() = 0;
    // Order among the features of one page title: higher runs first.
    virtual int GetPriority() const = 0;
};

class CLauncherFeatureImpl : public ILauncherFeature {
public:
    CLauncherFeatureImpl(const wxString& name, const wxString& description)
        : m_name(name), m_description(description) {}
    wxString GetName() const override { return m_name; }
    wxString GetDescription() const override { return m_description; }
    bool IsAvailable() const override { return true; }
    bool IsSelected() const override { return m_selected && IsAvailable(); }
    void Select() override { m_selected = true; }
    void Deselect() override { m_selected = false; }
    void Cancel() override { m_cancel.Raise(); }
    int GetPriority() const override { return 1; }

protected:
    const CCancelSignal& CancelSignal() const { return m_cancel; }

private:
    CCancelSignal m_cancel;
    bool m_selected = false;
    wxString m_name;
    wxString m_description;
};

// The page titles the features register under; numbered, so key order is page order.
wxString UpdatingPageTitle();         // "1. Updating"
wxString DisplaySettingsPageTitle();  // "2. Display Settings"
wxString WindowsOptionsPageTitle();   // "3. Desktop Options"

// Page title -> features in the order they were added; keys compare by plain
// code-unit order. The holder owns the features.
using FeatureRegistry = std::map<wxString, std::vector<std::unique_ptr<ILauncherFeature>>>;

void AddFeature(FeatureRegistry& registry, const wxString& title, std::unique_ptr<ILauncherFeature> feature);
// The title's features by priority, highest first; equal priorities keep their order.
void SortByPriority(std::vector<std::unique_ptr<ILauncherFeature>>& features);
int CountSelectedFeatures(const FeatureRegistry& registry);

// Where the progress object reports to: the progress dialog. Called on the worker
// thread; the dialog posts the report on to its own thread.
class IFeatureProgressSink {
public:
    virtual ~IFeatureProgressSink() = default;
    virtual void SetTotal(int total) = 0;
    // index: 0 for the first feature reported; the name is the sink's own copy.
    virtual void FeatureStarted(int index, const wxString& name) = 0;
};

// The progress object, owned by the progress dialog and the worker together. Its fields
// are shared by the two threads and kept under one lock.
class CFeatureProgress {
public:
    explicit CFeatureProgress(IFeatureProgressSink* sink) : m_sink(sink) {}

    void SetTotal(int total);
    // False when the dialog is gone or the run was cancelled.
    bool IsRunning() const;
    // The feature becomes the current one; the dialog is told of it.
    void Report(ILauncherFeature* feature);
    // Waits for the dialog's window.
    void WaitReady();

    // The dialog's side.
    void SetReady();
    // Raises the run's cancel signal and the current feature's.
    void Cancel();
    // The dialog is gone: nothing is reported to it any more.
    void DetachSink();
    // The worker's end: no feature is current any more (the features are about to go).
    void ClearCurrent();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_readyChanged;
    IFeatureProgressSink* m_sink;
    CCancelSignal m_cancel;
    bool m_ready = false;
    ILauncherFeature* m_current = nullptr;
    int m_index = 0;
};

// Shows the text of an exception that left a feature; the run then goes on.
using FeatureErrorBox = std::function<void(const wxString& text)>;
// The box of the set-up assistant: the text, caption "Setup Assistant", OK only.
void ShowFeatureErrorBox(const wxString& text);

// Applies one feature when it is selected; true when the title's list should stop
// (the run no longer runs).
bool ApplyOneFeature(ILauncherFeature& feature, CFeatureProgress& progress, const FeatureErrorBox& errorBox);

// The worker's run over the registry it took over: counts the selected features, waits
// for the dialog, applies each title's features by priority, and stops when the run is
// cancelled. The features are destroyed with the registry.
void ApplyFeatures(FeatureRegistry registry, const std::shared_ptr<CFeatureProgress>& progress,
                   const FeatureErrorBox& errorBox = ShowFeatureErrorBox);

// Raised by the settings features after they wrote the settings file; cleared at the
// start of every run. Read by the menu command after a finished run.
bool GetSetupAssistantImportedSettings();
void SetSetupAssistantImportedSettings(bool imported);
