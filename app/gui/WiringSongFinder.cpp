#include "app/gui/WiringSongFinder.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/BuiltInItems.h"
#include "app/SongSync.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "model/LyricItem.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"

#include <wx/app.h>
#include <wx/combobox.h>

namespace {

CPaneVersel* SongsPane()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs)) : nullptr;
}

// The quick song deck as the application's quick-lyrics panes see it.
class CVerselPaneLink : public IQuickLyricsPane {
public:
    void RefreshSongList() override
    {
        if (CPaneVersel* pane = SongsPane())
            pane->ReloadTemplateList();
    }
    void SelectEntry(const wxString& entry) override
    {
        CPaneVersel* pane = SongsPane();
        wxComboBox* combo = pane && pane->GetFinder() ? pane->GetFinder()->GetTemplateCombo() : nullptr;
        const int index = combo ? combo->FindString(entry) : wxNOT_FOUND;
        if (index != wxNOT_FOUND)
            pane->SelectTemplate(index);
    }
};

} // namespace

void SongFinderSongTimeChanged(const wxString& title, const wxString& songId, const wxString& time)
{
    int64_t value = 0;
    try {
        value = time.empty() ? 0 : ParseDateToTime64(time);
    } catch (const COleException&) {
        value = 0;
    }
    CPageSongFinderContainer::UpdateSongTime(title, songId, value);
}

void InstallSongFinderConnections()
{
    GetVerselPaneHooks().deckItem = []() -> CLyricItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->QuickLyricItem() : nullptr;
    };
    GetSongFinderHooks().searchFieldMask = [] {
        unsigned mask = 0;
        const auto& fields = GetAppOptions().SearchFields;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i])
                mask |= 1u << i;
        return mask;
    };
    RegisterVerselPaneClass();

    // Clear History empties the finder's search history as well.
    SettingsHooks& settings = GetSettingsHooks();
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        if (CPaneVersel* pane = SongsPane())
            pane->RefreshSongFinder();
    };
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp)) {
        static CVerselPaneLink link;
        app->SetQuickLyricsPaneSource([] { return std::vector<IQuickLyricsPane*>{&link}; });
        CSongSyncParts& sync = app->SongSync().Parts();
        sync.addQuickLyricsCues = [](IReconcileData& data) {
            if (CPaneVersel* pane = SongsPane())
                pane->AddItemToReconcile([&data](CMainItem* cue, int owner) { data.AddCue(cue, owner); });
        };
        sync.requeryAllSongFinders = [] { CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false); };
    }
    // A changed library (0x593) reaches the finder pages through the main window, where
    // each page registered as a song view.
}
