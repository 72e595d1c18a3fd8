// The script view's ways into the cue properties box: Edit Cue and its clicks, a
// selection of several cues, new cues opened for editing, cues deleted or replaced, and
// the question before a clone of the open cue.
#pragma once

#include <functional>

class CCuePropertiesDialog2;
class CMainItem;
class CReportView;
class wxWindow;

// The box is asked for at each use (it may not exist yet, or be gone).
void ConnectScriptViewToCueBox(CReportView& view, std::function<CCuePropertiesDialog2*()> box,
                               std::function<bool()> autoOpen);

// Edit Cue of the cue panes: the pane's cue on the Foreground page, the pane as source.
bool ShowPaneCueInBox(CCuePropertiesDialog2* box, wxWindow* pane, CMainItem& cue);
