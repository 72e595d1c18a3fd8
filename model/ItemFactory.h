// Making cue items: by cue type, from a binary record, and deep copies.
#pragma once

#include "model/Item.h"

#include <functional>
#include <memory>
#include <vector>

// Makes the item of one cue type. Classes built outside the factory's own table join
// here; SetItemCreator returns the creator it replaces (empty when none), and an empty
// creator removes the entry, so the built-in class (if any) serves again.
using ItemCreatorFn = std::function<std::unique_ptr<CMainItem>()>;
ItemCreatorFn SetItemCreator(int cueType, ItemCreatorFn creator);

// The item for a cue type; types that no class serves yet give null. With
// applyDefaults the item starts before its first page and takes the default template
// of its cue type (when the template table has one).
std::unique_ptr<CMainItem> CreateItemByCueType(int cueType, bool applyDefaults);
// A new picture cue whose background is a plain colour; 33315 makes it "Black" and
// black, 33316 "White" and white.
std::unique_ptr<CMainItem> CreateColourCue(int commandId);

// Reads the cue type and the item's record. A type without a class raises the archive
// exception; an exception inside Load destroys the new item and travels on.
std::unique_ptr<CMainItem> ReadItem(CArchive& ar, int version);

// Reads one cue element of a script document ("CueType" first; 12 means 14 below 40).
std::unique_ptr<CMainItem> ReadItemXml(const std::string& name, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx);

// A copy by the item's class: every field of the class, Parent null; null when the
// class brings no copy of its own.
std::unique_ptr<CMainItem> CopyItemByClass(const CMainItem& item);
// A deep copy: by class, and through the binary record at version 40 for sections
// (which bring their children along) and classes without a copy of their own.
std::unique_ptr<CMainItem> CloneItem(const CMainItem& item);
// Copies the content of `source` into the existing item `dest` through the record.
void CloneByArchive(const CMainItem& source, CMainItem& dest);

// The three layer masks of a template item (0 for items without media layers).
void GetTemplateLayerMasks(const CMainItem& templ, uint32_t& foreground, uint32_t& background,
                           uint32_t& soundtrack);

// Looks up the default template of a cue type; the template table installs it.
using DefaultTemplateLookupFn = const CMainItem* (*)(int cueType);
void SetDefaultTemplateLookup(DefaultTemplateLookupFn fn);

// For cue types 0, 2, 3, 4, 8, 9, 13 and 17 only (null for the others): the item with
// its default template and the unique number; a non-empty source becomes its content.
std::unique_ptr<CMainItem> CreateEmptyItemOfType(int cueType, const wxString& source, int32_t uniqueNumber);

// What the insert commands need of the window side: the chooser that turns a template
// cue into the chosen cues (files, passages, songs, a web address) and the first
// capture device of the options that is present.
struct InsertCommandServices {
    std::function<void(CMainItem& templ, CMainItemArray& list, int command, bool allowMany)> itemsFromDialog;
    std::function<wxString()> firstCaptureDevice;
};
void SetInsertCommandServices(InsertCommandServices services);
const InsertCommandServices& GetInsertCommandServices();

// The cue type of an insert command (or a cue type 0..17 given directly); unknown
// commands and the types 11, 12, 16 give a comment. sourceKind: -1, or the source kind
// that the command sets on a media cue (2 capture, 3 DVD, 4 web address).
int CueTypeForCommand(int command, int* sourceKind = nullptr);
// Makes the cue of an insert command and appends it to the list; media cues go through
// the chooser when one is installed (without one the made cue itself is appended).
// Returns the number of cues appended.
int CreateItemForCommand(int command, CMainItemArray& list, bool allowMany = true);
// One cue of several files chosen at once for an insert command: a copy of the command's
// template cue taking the file (its kind from the file: a picture, a video or an
// animation changes the cue's type); the template's In, Out and Thumb marks stay unless
// the file brought marks of its own (a video or sound of known length).
std::unique_ptr<CMainItem> CreateItemForChosenFile(const CMainItem& templ, const wxString& path);
// The cues of several files chosen at once, appended to the list in the order chosen; the
// status progress moves one step per file. A PowerPoint or PDF file gives its cue the
// file's slide count (at least one). Returns the number of cues appended.
int CreateItemsForChosenFiles(const CMainItem& templ, const std::vector<wxString>& paths, CMainItemArray& list);
// The address a new web cue starts with.
extern const char* const kDefaultWebAddress;
