#include "app/gui/WiringPanes.h"

#include "app/AppOptions.h"
#include "app/WebAddresses.h"
#include "app/gui/QuilletApp.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/PaneBase.h"
#include "frame/gui/PaneHolder.h"
#include "frame/gui/SelectEngine.h"
#include "dialogs/model/TemplateDialogs.h"

#include <wx/weakref.h>

namespace {

// The template gallery of a cue pane: placed over the pane's frame 1738, it shows the
// templates of the pane's cue and hands its notices to the pane's engine.
class CPaneTemplateChild final : public CSelectEngineTemplateChild {
public:
    CPaneTemplateChild(wxWindow* host, CMainItem* item, std::function<void(uint32_t)> notice)
        : m_gallery(CChildTemplateDialog::ShowForItem(kSelTemplateFrame, host, item)), m_host(host),
          m_notice(std::move(notice))
    {
        m_host->Bind(EVT_TEMPLATE_GALLERY_NOTIFY, &CPaneTemplateChild::OnNotice, this);
    }
    ~CPaneTemplateChild() override
    {
        if (!m_gallery)
            return;
        // The engine goes before the pane: the gallery lets go of the cue and goes too.
        m_host->Unbind(EVT_TEMPLATE_GALLERY_NOTIFY, &CPaneTemplateChild::OnNotice, this);
        m_gallery->SetItem(nullptr);
        m_gallery->Destroy();
    }
    void SetItem(CMainItem* item) override
    {
        if (m_gallery)
            m_gallery->SetItem(item);
    }
    wxWindow* GetWindow() const override { return m_gallery.get(); }
    void ApplyRow(int row) override
    {
        if (!m_gallery || row >= static_cast<int>(m_gallery->GetRows().size()))
            return;
        m_gallery->SetSelection(row);
        m_gallery->ApplySelectedTemplate(true);
    }

private:
    void OnNotice(wxCommandEvent& event)
    {
        if (!m_gallery || event.GetEventObject() != m_gallery.get()) {
            event.Skip();
            return;
        }
        m_notice(static_cast<uint32_t>(event.GetInt()));
    }

    wxWeakRef<CChildTemplateDialog> m_gallery;
    wxWindow* m_host;
    std::function<void(uint32_t)> m_notice;
};

} // namespace

void InstallPaneConnections()
{
    RegisterPaneHolderClass();
    // Presets 0-2 are the pairs of "SettingsSound" fade times, in tenths of a second.
    SetFadePresetSource([](int preset) {
        const auto& times = GetAppOptions().FadeTimes;
        return CFadePreset{times[static_cast<size_t>(preset * 2)], times[static_cast<size_t>(preset * 2 + 1)]};
    });
    InstallPaneTemplateGallery();
    // F1 and the Help of a pane's menu open the pane's topic of the help book.
    CPaneBase::SetHelpHandler([](int context) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->WinHelp(static_cast<uint32_t>(context), kHelpContextCommand);
    });
}

void InstallPaneTemplateGallery()
{
    SelectEngineHooks().createTemplateChild = [](wxWindow* host, CMainItem* item,
                                                 std::function<void(uint32_t)> notice) {
        return std::unique_ptr<CSelectEngineTemplateChild>(new CPaneTemplateChild(host, item, std::move(notice)));
    };
}
