// The real cue properties box over the script view of the window tests: made over the
// main window and connected to the script view as the application connects them, with
// the item-deletion hook, the box's hooks and the message-box test mode set for the test
// and every hook the box's tests set given back after it.
#pragma once

#include "frame/tests/gui/ScriptViewFixture.h"

#include "decks/BibleVersions.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CueComponents.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "firing/SelectEngineRules.h"
#include "platform/MessageBox.h"

#include <wx/weakref.h>

#include <memory>

namespace cueboxtest {

constexpr int kEditCue = 32792;

struct CueBoxHostTest : scriptviewtest::ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        SetItemDeletingHook([this](const CItem* item) {
            SeeItemDeleting(item);
            ItemDeleting(item);
        });
        box = new CCuePropertiesDialog2(frame);
        ConnectScriptViewToCueBox(*view, [this] { return box.get(); }, [] { return false; });
        // Songs are not synchronised with a library unless a test asks.
        GetCueBoxHooks().synchronizeOption = [this] { return synchronize; };
        wasTestMode = MessageBoxTestMode::IsEnabled();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }

    void TearDown() override
    {
        MessageBoxTestMode::Clear();
        MessageBoxTestMode::Enable(wasTestMode);
        if (box)
            box->Destroy();
        Settle();
        SetItemDeletingHook(nullptr);
        GetCueBoxHooks() = CueBoxHooks{};
        GetPropertiesPreviewHooks() = PropertiesPreviewHooks{};
        GetContentBarHooks() = ContentBarHooks{};
        PublishBibleVersions({});
        ScriptViewTest::TearDown();
    }

    // Each item freed during the test, before the box hears of it.
    virtual void SeeItemDeleting(const CItem*) {}

    // Edit Cue on one row, as the main window's command runs it.
    void EditRow(int row)
    {
        Rows().ClearSelection();
        Rows().SelectRow(row);
        wxCommandEvent event(wxEVT_MENU, MapCommandId(kEditCue));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }

    // The box's component of that kind, if the opened cue has one.
    CBaseComponent* Component(ComponentKind kind)
    {
        for (const auto& component : box->GetComponents())
            if (component->Kind() == kind)
                return component.get();
        return nullptr;
    }

    template <class Cue>
    Cue* Add(std::unique_ptr<Cue> cue, int32_t uid)
    {
        cue->UniqueNumber = uid;
        Cue* raw = cue.get();
        doc->Cues.Add(cue.release());
        doc->RenumberCues();
        return raw;
    }

    wxWeakRef<CCuePropertiesDialog2> box;
    int synchronize = 2;
    bool wasTestMode = false;
};

} // namespace cueboxtest
