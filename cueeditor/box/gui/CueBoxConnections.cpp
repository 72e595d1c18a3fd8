/*
 * Connects a script view's editing hooks to the cue properties box. Each hook asks for the box at
 * the moment it is called, and without a box it does nothing or gives a negative or empty answer.
 */
#include "cueeditor/box/gui/CueBoxConnections.h"

#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "frame/gui/ReportView.h"

void ConnectScriptViewToCueBox(CReportView& view, std::function<CCuePropertiesDialog2*()> box,
                               std::function<bool()> autoOpen)
{
    EditingHooks& hooks = view.Editing().Hooks();
    // The hooks keep a plain pointer to the view, so they must not be called after the view is
    // gone.
    CReportView* source = &view;
    hooks.showCueEditor = [source, box](CMainItem& cue, int page, int component, int) {
        CCuePropertiesDialog2* dialog = box();
        // Component 0 passes -1 in place of the page; any other component passes the page the
        // caller gave.
        return dialog && dialog->ShowCue(source->GetViewWindow(), &cue, component == 0 ? -1 : page, component,
                                         false, -1, -1, false, false);
    };
    hooks.showCueEditorMany = [source, box](CMainItemArray& cues) {
        if (CCuePropertiesDialog2* dialog = box())
            dialog->PrepareMultipleSelection(source->GetViewWindow(), cues);
    };
    hooks.closeCueEditorFor = [source, box](const CMainItem& cue) {
        if (CCuePropertiesDialog2* dialog = box())
            dialog->CloseForDocument(source->GetViewWindow(), &cue);
    };
    hooks.promptApplyIfOpen = [box](const CMainItem& cue) -> std::optional<bool> {
        CCuePropertiesDialog2* dialog = box();
        // No value means that no question was put, because the box is closed or shows another cue;
        // otherwise the value is the result of the prompt.
        if (!dialog || !dialog->IsOpen() || dialog->GetOpenedCue() != &cue)
            return std::nullopt;
        return dialog->PromptApplyChanges();
    };
    hooks.autoOpenCueProperties = std::move(autoOpen);
}

bool ShowPaneCueInBox(CCuePropertiesDialog2* box, wxWindow* pane, CMainItem& cue)
{
    return box && box->ShowCue(pane, &cue, -1, PageForeground, false, -1, -1, false, false);
}
