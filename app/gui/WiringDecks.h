// The decks in the program: the quick Bible deck's pane class, the Select Passage dialog
// behind the Bible insert commands and the FG to Bible conversion, the deck kinds.
#pragma once

#include <memory>

class CAppServices;
class CCueCommand;
class CLyricItem;
class IUpdateLyricDialog;
class wxWindow;

void InstallDeckConnections();
// A deck pane joins the main window's active decks (the previews follow the one in focus).
void RegisterDeckPaneWindow(wxWindow* deck);
// The start-up service that registers the clonable deck kinds (called before the panes).
void InstallDeckKindsService(CAppServices& services);
// After the Songs page applied: the quick Bible deck reads its versions again and the
// audio decks hear deck command 2.
void RefreshDecksAfterTextSettings();
// The main output changed its shape: the quick Bible deck lays its passage out again, the
// cue deck asks whether to lay out its text cues again (not in overlay mode) and draws
// again its thumbnails drawn from text.
void DecksOutputShapeChanged(bool aspectChanged, int displayMode);
// The song synchroniser's reconcile data and dialog, the cue deck's lyric cues, the
// panic items (app/gui/WiringReconcile.cpp).
void InstallReconcileConnections();
// One lyric cue against its song's library record under the update dialog of a pass
// (made by the song synchroniser's makeUpdateDialog): copy is the record's copy a caller
// walking several cues of one song hands in, or null; version the holding script's form.
// True when the cue itself changed.
bool UpdateLyricCueWithDialog(CLyricItem& cue, IUpdateLyricDialog& dialog, const wxString& location,
                              const CLyricItem* copy, int version, bool cueLocked);
// The script's lyric cue takes over the source's content as one undoable edit.
void RefreshScriptLyricCue(const CLyricItem& cue, const CLyricItem& source);
// A cue of a holder (the reconcile's codes: script, cue deck, Songs pane, panic items)
// takes over the source's content in place; a holder that is not there takes nothing.
void RefreshReconciledCue(int holder, CLyricItem* cue, const CLyricItem& source);
// Cues copied or moved from a deck go into the script as one edit; false without a script view.
bool RunScriptInsertFromDeck(std::unique_ptr<CCueCommand> command);
