// The cue properties box joins the program: made at start-up as a service, reached from
// the script view's Edit Cue, its new cues and clicks, the main window's closing and the
// commands it disables while open.
#pragma once

class CCuePropertiesDialog2;

void InstallCuePropertiesConnections();
// The application's one box; null before start-up made it and after it went.
CCuePropertiesDialog2* TheCuePropertiesBox();

class CMainItem;
class wxWindow;

// A built-in item (Logo, Black, Bars, the keyed items) opened in the box by its edit
// command, with the main window as the window that takes the edited copy back.
void OpenBuiltInItemInCueBox(int command, int index);
// A panic button's new cue opens as its edit command does, unless it cannot be fired
// and the box is not open already.
void OpenNewPanicCueInCueBox(int slot);
// A deck's file closes: the box drops a cue of that deck without applying.
void CloseCueBoxForDeck(wxWindow* deck);
// A cue changed from outside the box (the song library updated it): the box showing it
// takes its new content.
void ShowChangedCueInBox(CMainItem* cue);
// The box showing a cue of the source window follows that cue (paginated again).
void FollowCueInBox(wxWindow* source, CMainItem& cue);
