// The program's clipboard formats on the window system's clipboard and in drag and
// drop: "Cantivo Script" (an item list) and "Cantivo Subitem Format" (slides).
#pragma once

#include "model/Item.h"

#include <wx/dataobj.h>

#include <cstdint>
#include <vector>

class CVerseArray;

// The two formats, registered with the window system on first use.
const wxDataFormat& GetScriptClipboardFormat();
const wxDataFormat& GetSubitemClipboardFormat();

// A data object carrying an item list block.
wxCustomDataObject* CreateScriptDataObject(const CMainItemArray& items);

// Puts the items (a copy of their records) on the clipboard; false when the clipboard
// cannot be opened.
bool CopyItemsToClipboard(const CMainItemArray& items);
// Reads the "Cantivo Script" block of the clipboard into the list; false when the
// clipboard holds none. A damaged block raises the archive exception.
bool PasteItemsFromClipboard(CMainItemArray& list);
bool ClipboardHasItems();

// What the clipboard offers, kept from the window system's notices of each change. The
// enabling checks run many times a second and never ask the window system themselves:
// the toolkit waits for such an answer in a loop of its own, inside which anything can
// run, the end of the program included.
struct ClipboardOffer {
    bool cues = false;          // a "Cantivo Script" block
    bool files = false;         // a file list
    bool copiedFiles = false;   // a file manager's copied or cut files
    bool text = false;
};
const ClipboardOffer& CachedClipboardOffer();
// After the program's own copy: the notice of the change follows.
void RefreshClipboardOffer();
// What the program itself just put on the clipboard, known before the notice comes.
void NoteOwnClipboardOffer(const wxDataObject& object);
// The block of one format on the clipboard, read or put; false when the clipboard cannot
// be opened or holds no such block.
bool ReadClipboardBlock(const wxDataFormat& format, std::vector<uint8_t>& block);
bool PutClipboardBlock(const wxDataFormat& format, const std::vector<uint8_t>& block);
// The file list of the clipboard; empty when it holds none.
std::vector<wxString> ClipboardFiles();

// Slides copied from a cue, with the cue type they came from.
bool CopySlidesToClipboard(CVerseArray& slides, int32_t sourceCueType);
bool PasteSlidesFromClipboard(CVerseArray& slides, int32_t& sourceCueType);

// A drop: the items of a "Cantivo Script" block (the result is then empty), or from
// dropped files the cues of media files and the path of the first script file.
wxString GetDroppedItems(const wxDataObjectComposite& data, CMainItemArray& list);

// The dropped cues of a drop target's data object; a damaged block counts as no cue.
void ReadDroppedCues(wxDataObject* data, CMainItemArray& cues);

// The cues a drag's data carries, as ReadDroppedCues reads them, read once for as long as
// the data stays the same: a drag-over asks many times a second, and a file may take a
// while to read (the pages of a document). Valid until the next call.
const CMainItemArray& DraggedCuesOf(wxDataObject* data);

// Dropped cues owned for the length of a drop handler.
struct DroppedCues {
    CMainItemArray cues;
    DroppedCues() = default;
    DroppedCues(const DroppedCues&) = delete;
    DroppedCues& operator=(const DroppedCues&) = delete;
    ~DroppedCues() { cues.DeleteAll(); }
};
