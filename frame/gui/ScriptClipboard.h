// Cut, Copy and Paste of the script view on the system clipboard: whole cues under the
// program's script format, files as a file list (media files become cues). While a
// title is edited in place, the three commands act on the editor's text instead.
#pragma once

class CReportView;
class wxTextCtrl;

// Binds the three commands and their enabling to the view.
void InstallScriptClipboard(CReportView& view);

void ScriptViewCopy(CReportView& view);
void ScriptViewCut(CReportView& view);
void ScriptViewPaste(CReportView& view);
bool CanScriptViewCopy(CReportView& view);
bool CanScriptViewPaste(CReportView& view);
// The view's in-place editor when it is open and shown; null otherwise.
wxTextCtrl* GetOpenInPlaceEditor(CReportView& view);

// Gives the cues' page copy and paste the system clipboard under the slide format.
void InstallSlideClipboard();
