/*
 * Runs the selected set-up features on a worker while a dialog shows progress and may cancel.
 * ApplyFeatures owns the registry for the run and walks it by title, then by priority.
 * CFeatureProgress links the two threads: the worker waits until the dialog is ready or detached,
 * then reports through it, and the dialog cancels through it. The current feature must be cleared
 * before the registry is destroyed, as the dialog's side may still call it.
 */
#include "setup/SetupAssistantFeatures.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <exception>

wxString UpdatingPageTitle() { return LoadResString(60245); }
wxString DisplaySettingsPageTitle() { return LoadResString(60247); }
wxString WindowsOptionsPageTitle() { return LoadResString(60246); }

void AddFeature(FeatureRegistry& registry, const wxString& title, std::unique_ptr<ILauncherFeature> feature)
{
    // The test comes before the lookup, so a null feature does not create an empty title.
    if (feature)
        registry[title].push_back(std::move(feature));
}

void SortByPriority(std::vector<std::unique_ptr<ILauncherFeature>>& features)
{
    // Priorities 1, 2, 1 give the 2 first, then the two 1s in the order they were added.
    std::stable_sort(features.begin(), features.end(),
                     [](const auto& a, const auto& b) { return a->GetPriority() > b->GetPriority(); });
}

int CountSelectedFeatures(const FeatureRegistry& registry)
{
    int count = 0;
    for (const auto& [title, features] : registry)
        for (const auto& feature : features)
            if (feature->IsSelected())
                ++count;
    return count;
}

void CFeatureProgress::SetTotal(int total)
{
    // The sink is called under the lock, so DetachSink cannot return while a call into it is
    // running. The sink must not call back into this object, or it would deadlock.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_sink)
        m_sink->SetTotal(total);
}

bool CFeatureProgress::IsRunning() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sink && !m_cancel.IsRaised();
}

void CFeatureProgress::Report(ILauncherFeature* feature)
{
    // The name is read on the worker, which owns the feature; the sink keeps its own copy.
    const wxString name = feature ? feature->GetName() : wxString();
    std::lock_guard<std::mutex> hold(m_lock);
    m_current = feature;
    // Only reported features use up an index: of three with the second unselected, the others get
    // 0 and 1.
    if (m_sink)
        m_sink->FeatureStarted(m_index++, name);
}

void CFeatureProgress::WaitReady()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The flag is tested before sleeping, so a SetReady that came earlier is not missed.
    m_readyChanged.wait(hold, [this] { return m_ready; });
}

void CFeatureProgress::SetReady()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ready = true;
    }
    m_readyChanged.notify_all();
}

void CFeatureProgress::Cancel()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancel.Raise();
    // Holding the lock keeps the feature alive here, because the worker needs it in ClearCurrent
    // before it destroys the features.
    if (m_current)
        m_current->Cancel();
}

void CFeatureProgress::DetachSink()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_sink = nullptr;
        // A worker still waiting for the window must not wait for ever.
        m_ready = true;
    }
    m_readyChanged.notify_all();
}

void CFeatureProgress::ClearCurrent()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_current = nullptr;
}

void ShowFeatureErrorBox(const wxString& text)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = LoadResString(63760);
    request.type = MB_OK;
    PlatformMessageBox(request);
}

bool ApplyOneFeature(ILauncherFeature& feature, CFeatureProgress& progress, const FeatureErrorBox& errorBox)
{
    if (feature.IsSelected()) {
        progress.Report(&feature);
        try {
            feature.Apply();
        } catch (const std::exception& e) {
            // A failing feature does not end the run; the return value depends only on the
            // progress object.
            if (errorBox)
                errorBox(wxString::FromUTF8(e.what()));
        }
    }
    return !progress.IsRunning();
}

void ApplyFeatures(FeatureRegistry registry, const std::shared_ptr<CFeatureProgress>& progress,
                   const FeatureErrorBox& errorBox)
{
    const int count = CountSelectedFeatures(registry);
    progress->WaitReady();
    progress->SetTotal(count);
    if (count > 0) {
        for (auto& [title, features] : registry) {
            SortByPriority(features);
            // The break leaves only this title's list; the test after it ends the walk over
            // titles.
            for (const auto& feature : features)
                if (ApplyOneFeature(*feature, *progress, errorBox))
                    break;
            if (!progress->IsRunning())
                break;
        }
    }
    progress->ClearCurrent();
}

namespace {
std::atomic<bool> g_importedSettings{false};
}

bool GetSetupAssistantImportedSettings() { return g_importedSettings.load(); }
void SetSetupAssistantImportedSettings(bool imported) { g_importedSettings.store(imported); }
