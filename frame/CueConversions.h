// The conversions and exports of the selected cues without a window: cues made from a
// media cue's background or foreground (one undo step, the new cues in the old ones'
// places), the texts of text cues as one rich-text file with a page per slide, and the
// slides of cues as numbered picture files. The prompts, the passage dialog, the
// pictures and the messages come through hooks the window code installs.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CEditingCommands;
class CItem;
class CMainItem;
class CMainItemArray;
class CMediaItem;
class CReportViewCore;
class CTextControl;

// The menu commands, with what they make.
enum CueConversionCommand : int {
    kConvertBgToGraphic = 14497,    // cue type 2
    kConvertBgToAnimation = 40034,  // cue type 8
    kConvertBgToVideo = 39990,      // cue type 3
    kConvertFgToBibleBg = 40036,    // kind 1
    kConvertFgToTextBg = 40037,     // kind 0
    kExportTextToRtf = 40039,
    kExportCueToGraphic = 39991,
};
// The seven commands in menu order.
const std::vector<int>& GetCueConversionCommands();
// The cue type a BG command makes; -1 for other ids.
int CueTypeOfBackgroundCommand(int commandId);

// Whether the cue type the cue's background implies on the background layer is cueType;
// false for no cue or a cue without media.
bool HasBackgroundOfCueType(const CItem* cue, int cueType);
// True when some media cue of the array answers true.
bool HasBackgroundOfCueType(const CMainItemArray& cues, int cueType);
// A media cue of type 3, 2 or 8 (what the FG commands convert).
bool IsForegroundConvertible(const CItem* cue);

// What the conversions and exports ask of the windows and the application.
struct CueConversionHooks {
    // The passage dialog for a new Bible cue: the first cue of its result, null when
    // cancelled. Without it the Bible conversion leaves every cue as it is.
    std::function<std::unique_ptr<CMainItem>(const CMainItem& entry)> choosePassage;
    // The save prompts: the proposed path in, the chosen one out (and for texts the
    // format code); false when cancelled.
    std::function<bool(wxString& path, int& format)> promptSaveText;
    std::function<bool(wxString& path)> promptSaveImage;
    // "CurrentFolder" of the sections "Texts" and "Graphics".
    std::function<wxString()> textsFolder;
    std::function<wxString()> graphicsFolder;
    // A message for the user.
    std::function<void(const wxString& text)> showMessage;
    // Draws page `page` of the entry into a picture of the main output's size and writes
    // it to path; false when the file could not be written. `subItems`: the picture of a
    // page of a cue with pages.
    std::function<bool(CItem& entry, int page, bool subItems, const wxString& path)> savePicture;
    // The slide pictures of a show cue are made before its pages are drawn; null: not
    // available.
    std::function<void(CMediaItem& show)> grabPresentationSlides;
    // Status-bar progress (the handle of begin goes to step and end).
    std::function<int(int lower, int upper, const wxString& text)> beginProgress;
    std::function<void(int handle, int position)> stepProgress;
    std::function<void(int handle)> endProgress;
    // Whether the cue properties box is shown: these commands wait while it is.
    std::function<bool()> cueBoxShown;
};
CueConversionHooks& GetCueConversionHooks();

// Replaces in the array each media cue whose background implies cueType by a new cue
// made from that background (same unique number and section).
void ConvertBackgroundsToCues(CMainItemArray& cues, int cueType);
// Replaces in the array each media cue of type 3, 2 or 8 by a new Bible (kind 1) or text
// (kind 0) cue whose background is the old foreground.
void ConvertForegroundsToBackgrounds(CMainItemArray& cues, int kind);
// Puts the converted entries into the script in place of the cues at their flat
// positions (an entry still the script's own cue stays), deletes the old cues, selects
// the entries and rebuilds the rows.
void ReplaceCuesWithCopies(CEditingCommands& editing, CReportViewCore& core, CMainItemArray& cues);

// The commands on the selection, one undo step each.
void ChangeSelectedCueType(CEditingCommands& editing, CReportViewCore& core, int cueType);
void ApplyToSelectedCues(CEditingCommands& editing, CReportViewCore& core, int kind);

// Removes the text-field markers from RTF text, keeping the fields' text: the groups
// "{\*\txfieldstart...}" with their "{\*\txfieldend}", and the field groups of our own
// writer ("{\field{\*\fldinst ...}{\fldrslt text}}"). A start without its end loses only
// the start marker.
void StripTextFieldMarkers(wxString& rtf);

// The texts of the text cues of the array as one file, a page per slide; false when the
// prompt was cancelled or the file could not be written.
bool ExportCuesToRtf(const CMainItemArray& cues, CTextControl& control);
void ExportSelectedTextToRtf(CEditingCommands& editing, CReportViewCore& core, CTextControl& control);

// "%03d".
wxString FormatThreeDigits(int n);
// The picture file of a cue at flat position `index`: folder + "005_name.ext", or with
// a page number n > 0 "005_name_002.ext".
wxString PictureExportPath(const wxString& folder, int index, const wxString& name, int n, const wxString& ext);
// The chosen picture file's format: its lower-case extension when the toolkit writes it
// (jpg, jpeg, jpe, jif, png, bmp, tif, tiff), else "jpg" with the path given ".jpg".
wxString PictureExportExtension(wxString& chosenPath);
// The slides of the cues of the array as picture files; false when the prompt was
// cancelled, no entry could be drawn, or some picture could not be written (those are
// named in one message at the end).
bool ExportCuesToPictures(const CMainItemArray& cues);
