#include "app/gui/WiringTextControl.h"

#include "app/Services.h"
#include "editor/TextControl.h"
#include "model/TextItem.h"

void InstallTextControlConnections()
{
    // The shared hidden converter lays out and draws without a window of its own (Pango
    // and Cairo images), so readying it is all its window service does; the visible
    // editing controls make their windows where their hosts embed them.
    GetAppServices().CreateTextControlWindow = [](wxWindow*) {
        CTextControl& shared = GetSharedTextControl();
        return shared.IsHidden() ? ServiceStatus::Done : ServiceStatus::Failed;
    };
}
