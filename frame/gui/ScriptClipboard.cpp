#include "frame/gui/ScriptClipboard.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "frame/ScriptClipboard.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ScriptDragDrop.h"
#include "model/ItemClipboard.h"
#include "model/TextItem.h"
#include "model/UndoManager.h"
#include "model/Verse.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Archive.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCopyId = 57634;
constexpr int kCutId = 57635;
constexpr int kPasteId = 57637;
constexpr unsigned kClipboardUnreadableId = 63250;

} // namespace

wxTextCtrl* GetOpenInPlaceEditor(CReportView& view)
{
    CReportControl* report = view.GetReportControl();
    if (!report)
        return nullptr;
    for (wxWindow* child : report->GetBody()->GetChildren())
        // Not wxDynamicCast: its compile-time check casts every child to a text control.
        if (auto* editor = dynamic_cast<wxTextCtrl*>(child); editor && editor->IsShown())
            return editor;
    return nullptr;
}

void ScriptViewCopy(CReportView& view)
{
    if (wxTextCtrl* editor = GetOpenInPlaceEditor(view)) {
        editor->Copy();
        return;
    }
    CMainItemArray cues;   // the script's own cues, not owned here
    view.Editing().GetSelectedCues(cues);
    if (!cues.IsEmpty())
        CopyItemsToClipboard(cues);
    cues.RemoveAll();
    RefreshClipboardOffer();
}

void ScriptViewCut(CReportView& view)
{
    if (wxTextCtrl* editor = GetOpenInPlaceEditor(view)) {
        editor->Cut();
        return;
    }
    ScriptViewCopy(view);
    view.Editing().DeleteSelectedCues();
}

void ScriptViewPaste(CReportView& view)
{
    if (wxTextCtrl* editor = GetOpenInPlaceEditor(view)) {
        editor->Paste();
        return;
    }
    wxBusyCursor wait;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    bool tookCues = false;
    try {
        tookCues = PasteItemsFromClipboard(*command);
    } catch (const std::exception& error) {
        // A damaged block inserts nothing.
        wxLogDebug("Clipboard cues not read: %s", error.what());
        ShowMessageBoxId(kClipboardUnreadableId, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!tookCues) {
        const wxString scriptPath = ItemsFromDroppedFiles(ClipboardFiles(), *command);
        // A script file among the files: it is opened, or its cues are pasted in place of
        // the cues of the files before it.
        if (!scriptPath.empty()) {
            CMainItemArray scriptCues;
            const int answer = AskOpenOrCopyScript(view, scriptPath, scriptCues);
            if (answer != CYesNoCancelDialog::Copy) {
                scriptCues.DeleteAll();
                return;
            }
            command->DeleteAll();
            for (CItem* cue : scriptCues)
                command->Add(cue);
            scriptCues.RemoveAll();
        }
    }
    PasteCues(view.Core(), view.Editing(), std::move(command));
}

bool CanScriptViewCopy(CReportView& view)
{
    return CanCopySelectedCues(view.Core());
}

bool CanScriptViewPaste(CReportView& view)
{
    const ClipboardOffer& offer = CachedClipboardOffer();
    return CanPaste(view.Core(), offer.cues || offer.files, GetOpenInPlaceEditor(view) != nullptr, offer.text);
}

void InstallScriptClipboard(CReportView& view)
{
    CReportView* target = &view;
    view.Bind(wxEVT_MENU, [target](wxCommandEvent&) { ScriptViewCopy(*target); }, MapCommandId(kCopyId));
    view.Bind(wxEVT_MENU, [target](wxCommandEvent&) { ScriptViewCut(*target); }, MapCommandId(kCutId));
    view.Bind(wxEVT_MENU, [target](wxCommandEvent&) { ScriptViewPaste(*target); }, MapCommandId(kPasteId));
    for (int id : {kCopyId, kCutId})
        view.Bind(wxEVT_UPDATE_UI, [target](wxUpdateUIEvent& event) { event.Enable(CanScriptViewCopy(*target)); },
                  MapCommandId(id));
    view.Bind(wxEVT_UPDATE_UI, [target](wxUpdateUIEvent& event) { event.Enable(CanScriptViewPaste(*target)); },
              MapCommandId(kPasteId));
}

void InstallSlideClipboard()
{
    CTextItem::SetPageClipboard(
        [](const std::vector<uint8_t>& block) {
            CVerseArray slides;
            int32_t sourceType = -1;
            try {
                ReadSlidesFromGlobal(block, slides, sourceType);
            } catch (const std::exception& error) {
                wxLogDebug("Pages not copied: %s", error.what());
                return false;
            }
            return CopySlidesToClipboard(slides, sourceType);
        },
        [] {
            CVerseArray slides;
            int32_t sourceType = -1;
            try {
                if (!PasteSlidesFromClipboard(slides, sourceType))
                    return std::vector<uint8_t>();
            } catch (const std::exception& error) {
                wxLogDebug("Clipboard pages not read: %s", error.what());
                return std::vector<uint8_t>();
            }
            return CopySlidesToGlobal(slides, sourceType);
        });
}
