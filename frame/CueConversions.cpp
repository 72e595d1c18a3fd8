/*
 * Turns selected cues into cues of another kind, and writes selected cues out as rich text or as
 * numbered pictures. A conversion has three parts: clones of the selection go into an undo
 * command, the working array gets new cues in place of those that qualify, and
 * ReplaceCuesWithCopies swaps the result into the script by Index. The exports walk an array of
 * cues and prompt once, at the first cue that qualifies; the answer holds for the rest of the run.
 * Prompts, drawing and messages go through one shared set of hooks, and each hook is tested before
 * it is called.
 */
#include "frame/CueConversions.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "model/UndoManager.h"
#include "platform/AtomicFile.h"

#include <wx/filename.h>

#include <algorithm>

namespace {

constexpr wxChar kPageSeparator = 0x0C;

CMainScriptDoc* DocOf(CReportViewCore& core)
{
    return core.GetDocument();
}

// The cues of the selection and an undo step holding copies of them.
std::unique_ptr<CCueCommand> CopiesOf(const CMainItemArray& cues)
{
    // The clones must be taken before the array is converted: afterwards it holds the new cues,
    // and the old ones are deleted in ReplaceCuesWithCopies, so undo would have nothing to bring
    // back.
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    for (CItem* cue : cues)
        command->AddClone(cue, true);
    return command;
}

wxString FolderWithSeparator(const wxString& folder)
{
    // An empty folder stays empty, which leaves a plain relative file name; a separator alone
    // would point to the root.
    if (folder.empty() || folder.EndsWith("/") || folder.EndsWith("\\"))
        return folder;
    return folder + wxFILE_SEP_PATH;
}

} // namespace

const std::vector<int>& GetCueConversionCommands()
{
    static const std::vector<int> ids{kConvertBgToGraphic, kConvertBgToAnimation, kConvertBgToVideo,
                                      kConvertFgToBibleBg, kConvertFgToTextBg,    kExportTextToRtf,
                                      kExportCueToGraphic};
    return ids;
}

int CueTypeOfBackgroundCommand(int commandId)
{
    switch (commandId) {
    case kConvertBgToGraphic: return CueTypeImage;
    case kConvertBgToVideo: return CueTypeVideo;
    case kConvertBgToAnimation: return CueTypeAnimation;
    default: return -1;
    }
}

CueConversionHooks& GetCueConversionHooks()
{
    // One instance serves the whole process. A hook that was not installed is an empty
    // std::function, and calling one throws, so callers test it first.
    static CueConversionHooks hooks;
    return hooks;
}

bool HasBackgroundOfCueType(const CItem* cue, int cueType)
{
    // The cast gives null for a null cue as well as for a cue without media, so one test covers
    // both.
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    return media && media->Background.GetBackgroundCueType() == cueType;
}

bool HasBackgroundOfCueType(const CMainItemArray& cues, int cueType)
{
    return std::any_of(cues.begin(), cues.end(),
                       [cueType](const CItem* cue) { return cue->IsMediaItem() && HasBackgroundOfCueType(cue, cueType); });
}

bool IsForegroundConvertible(const CItem* cue)
{
    if (!cue || !cue->IsMediaItem())
        return false;
    const int type = cue->GetCueType();
    return type == CueTypeVideo || type == CueTypeImage || type == CueTypeAnimation;
}

// ---------------------------------------------------------------- conversions

namespace {
// Puts the new cue in the old one's place. ReplaceCuesWithCopies depends on two of these values:
// it looks up the cue to replace by Index and selects the result by UniqueNumber.
void TakeIdentity(CMainItem& made, const CMainItem& entry)
{
    made.UniqueNumber = entry.UniqueNumber;
    made.Parent = entry.Parent;
    made.ParentUniqueNumber = entry.ParentUniqueNumber;
    made.Index = entry.Index;
}
} // namespace

// Entries that do not qualify, or give no new cue, stay in the array as the script's own pointers;
// ReplaceCuesWithCopies recognises them by that.
void ConvertBackgroundsToCues(CMainItemArray& cues, int cueType)
{
    for (int i = 0; i < cues.GetSize(); ++i) {
        auto* entry = dynamic_cast<CMediaItem*>(cues[i]);
        if (!entry || !HasBackgroundOfCueType(entry, cueType))
            continue;
        std::unique_ptr<CMainItem> made = entry->CreateItemFromBackground(cueType);
        if (!made)
            continue;
        TakeIdentity(*made, *entry);
        // The array lets go of the old cue without deleting it, because the script still holds it
        // until the swap. The new cue goes in at the same i, so the loop neither skips an entry
        // nor meets one twice.
        cues.RemoveAt(i);
        cues.InsertAt(i, made.release());
    }
}

void ConvertForegroundsToBackgrounds(CMainItemArray& cues, int kind)
{
    const CueConversionHooks& hooks = GetCueConversionHooks();
    for (int i = 0; i < cues.GetSize(); ++i) {
        auto* entry = dynamic_cast<CMediaItem*>(cues[i]);
        if (!entry || !IsForegroundConvertible(entry))
            continue;
        std::unique_ptr<CMainItem> made;
        if (kind == 1) {
            if (!hooks.choosePassage)
                continue;
            made = hooks.choosePassage(*entry);
            // Null after a cancel, or a result that is not a media cue and so has no Background to
            // fill, leaves this entry as it was. The loop then goes on, so a cancel covers one cue
            // and not the whole selection.
            auto* bible = dynamic_cast<CMediaItem*>(made.get());
            if (!bible)
                continue;
            bible->Background.CopyFrom(entry->Foreground);
        } else {
            // Each kind other than 1 ends here. The helper already sets the background from the
            // foreground, so no CopyFrom follows.
            made = CreateCueWithBackgroundFrom(*entry, CueTypeText);
            if (!made)
                continue;
        }
        TakeIdentity(*made, *entry);
        cues.RemoveAt(i);
        cues.InsertAt(i, made.release());
    }
}

void ReplaceCuesWithCopies(CEditingCommands& editing, CReportViewCore& core, CMainItemArray& cues)
{
    CMainScriptDoc* doc = DocOf(core);
    if (!doc)
        return;
    core.SelectAfter().clear();
    for (CItem* item : cues) {
        auto* entry = static_cast<CMainItem*>(item);
        // There are three outcomes. Another cue at this position is swapped out and deleted, the
        // same pointer is a cue that was not converted and is only selected again, and no cue at
        // all means the entry has nowhere to go.
        CMainItem* current = doc->FindItem(entry->Index, false);
        if (current && current != entry) {
            // The properties box is closed while its cue still exists; the delete below would
            // otherwise leave it showing a cue that is gone.
            editing.CloseCuePropertiesFor(*current);
            doc->ReplaceItem(current, entry);
            delete current;
        } else if (!current) {
            // The script changed under the conversion: the new cue has no place.
            delete entry;
            continue;
        }
        core.SelectAfter().push_back(entry->UniqueNumber);
    }
    // The script owns the entries now, so the array is only emptied. The rows are rebuilt last,
    // when both the script and the SelectAfter list are complete.
    cues.RemoveAll();
    doc->SetModifiedFlag(true);
    editing.RefreshRows();
}

void ChangeSelectedCueType(CEditingCommands& editing, CReportViewCore& core, int cueType)
{
    CMainItemArray cues;
    editing.GetSelectedCues(cues);
    if (cues.IsEmpty())
        return;
    editing.GetCommandManager().AddCommand(CopiesOf(cues));
    ConvertBackgroundsToCues(cues, cueType);
    ReplaceCuesWithCopies(editing, core, cues);
}

void ApplyToSelectedCues(CEditingCommands& editing, CReportViewCore& core, int kind)
{
    CMainItemArray cues;
    editing.GetSelectedCues(cues);
    if (cues.IsEmpty())
        return;
    // The command is built from the old cues but handed over only after the swap, while
    // ChangeSelectedCueType hands it over first. What matters in both is that the clones are older
    // than the conversion.
    std::unique_ptr<CCueCommand> command = CopiesOf(cues);
    ConvertForegroundsToBackgrounds(cues, kind);
    ReplaceCuesWithCopies(editing, core, cues);
    editing.GetCommandManager().AddCommand(std::move(command));
}

// ---------------------------------------------------------------- rich text

namespace {
// Removes the group that opens at `open` up to its matching brace; the text inside the
// last nested group "{\fldrslt ...}" is kept. Returns false when the group is not closed.
bool UnwrapFieldGroup(wxString& rtf, size_t open)
{
    // This can find the result of a later field when the group at open has none. The scan then
    // closes the group before it gets there, resultEnd stays unset, and the text is left
    // unchanged.
    const size_t result = rtf.find("{\\fldrslt", open);
    if (result == wxString::npos)
        return false;
    int depth = 0;
    size_t resultEnd = wxString::npos;
    size_t groupEnd = wxString::npos;
    for (size_t i = open; i < rtf.length(); ++i) {
        const wxUniChar c = rtf[i];
        // A backslash is passed over together with the character after it, so an escaped brace in
        // the text does not count as the start or end of a group.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            // In {\field{\*\fldinst X}{\fldrslt abc}} the brace after X also brings depth from 2
            // to 1, but it lies before result. The brace after abc is the first one behind it and
            // ends the text; the last brace brings depth to 0, and abc replaces the whole group.
            if (i > result && depth == 1 && resultEnd == wxString::npos)
                resultEnd = i;
            if (depth == 0) {
                groupEnd = i;
                break;
            }
        }
    }
    if (groupEnd == wxString::npos || resultEnd == wxString::npos)
        return false;
    size_t textStart = result + wxStrlen("{\\fldrslt");
    // One space after a control word is its delimiter in RTF and not part of the text.
    if (textStart < rtf.length() && rtf[textStart] == ' ')
        ++textStart;
    const wxString text = rtf.substr(textStart, resultEnd - textStart);
    rtf.replace(open, groupEnd - open + 1, text);
    return true;
}
} // namespace

void StripTextFieldMarkers(wxString& rtf)
{
    static const wxString start = "{\\*\\txfieldstart";
    static const wxString end = "{\\*\\txfieldend}";
    size_t p = rtf.find(start);
    while (p != wxString::npos) {
        const size_t close = rtf.find('}', p);
        if (close == wxString::npos)
            break;
        rtf.erase(p, close - p + 1);
        // The space keeps a control word in front of the marker from running into the text behind
        // it: \b0 followed by 5 would otherwise read as \b05.
        rtf.insert(p, " ");
        size_t from = p + 1;
        const size_t e = rtf.find(end, from);
        if (e != wxString::npos) {
            rtf.erase(e, end.length());
            from = e;
        }
        p = rtf.find(start, from);
    }
    size_t f = rtf.find("{\\field");
    while (f != wxString::npos) {
        // After a success f stays where it is, because the kept text now stands there and may
        // itself begin with a field. After a failure it must move on, or the same group would be
        // found again without end.
        if (!UnwrapFieldGroup(rtf, f))
            f += 1;
        f = rtf.find("{\\field", f);
    }
}

namespace {

PageMargins MarginsOf(const CTextItem& cue)
{
    const TextRect r = cue.GetTextMargins();
    return PageMargins{r.left, r.top, r.right, r.bottom};
}

wxString PartAsRtf(CTextItem& cue, CTextControl& control, int part, bool strip)
{
    control.SetSel(0, -1);
    cue.LoadPageIntoControl(control, part, false, 0);
    wxString rtf = control.GetText(FileTypeRtf, false);
    if (strip)
        StripTextFieldMarkers(rtf);
    return rtf;
}

// The page colour as a background shape, which word processors read as the page colour.
wxString PageColourGroup(uint32_t colour)
{
    // The top byte is dropped and the rest is written as a decimal number: 0xFF0000FF becomes 255.
    const unsigned bgr = colour & 0xFFFFFF;
    return wxString::Format("{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv %u}}}}}\\viewbksp1", bgr);
}

bool SaveExport(CTextControl& control, const wxString& path, int format, uint32_t colour)
{
    if (format != FileTypeRtf)
        return control.SaveFile(path, format) != 0;
    wxString rtf = control.GetText(FileTypeRtf, false);
    const wxString page = wxString::Format("\\paperw%d\\paperh%d\\margl%d\\margt%d\\margr%d\\margb%d",
                                           control.GetPageWidth(), control.GetPageHeight(),
                                           control.GetPageMargins().left, control.GetPageMargins().top,
                                           control.GetPageMargins().right, control.GetPageMargins().bottom);
    // The page size, margins and colour apply to the whole document and have to stand in the RTF
    // header, so they go in just before \viewkind4. Without that mark nothing is written and the
    // export fails.
    const size_t view = rtf.find("\\viewkind4");
    // A colour of 0 stands for no page colour and adds no group.
    const wxString settings = page + (colour ? PageColourGroup(colour) : wxString());
    if (view == wxString::npos)
        return false;
    rtf.insert(view, settings);
    return WriteFileAtomically(path, std::string(rtf.ToAscii()));
}

} // namespace

bool ExportCuesToRtf(const CMainItemArray& cues, CTextControl& control)
{
    const CueConversionHooks& hooks = GetCueConversionHooks();
    std::vector<wxString> pieces;
    const wxString separator(kPageSeparator);
    int format = 1;
    wxString path;
    uint32_t colour = 0;
    const CTextItem* last = nullptr;
    for (CItem* item : cues) {
        auto* cue = dynamic_cast<CTextItem*>(item);
        if (!cue || !cue->IsTextItem())
            continue;
        // The first text cue supplies the proposed file name, the page colour and the first page
        // setup; last doubles as the sign that the prompt has been shown. The margins that are
        // saved come from the last text cue.
        if (!last) {
            path = FolderWithSeparator(hooks.textsFolder ? hooks.textsFolder() : wxString()) +
                   MakeSafeFileName(cue->GetName());
            if (!hooks.promptSaveText || !hooks.promptSaveText(path, format))
                return false;
            control.SetPageToScreenAspect(MarginsOf(*cue));
            colour = cue->Background.SourceType == kSourceColor ? static_cast<uint32_t>(cue->Background.BackgroundColor)
                                                                 : 0;
        }
        last = cue;
        const int type = cue->GetCueType();
        if (cue->Foreground.SourceType == kSourceEmbeddedText || type == CueTypeBible || type == CueTypeLyric) {
            // The loop moves the cue through its pages, so its current page is kept and put back
            // afterwards; a negative one comes back as 0.
            const int32_t remembered = std::max<int32_t>(cue->CurrentPage, 0);
            for (int j = 0; j < cue->GetPageCount(); ++j) {
                if (j > 0)
                    pieces.push_back(separator);
                if (cue->IsDBItem() && cue->Slides[j].SlideType == SlideBlank)
                    continue;
                cue->SetCurrentPage(j);
                if (cue->IsPartShownOnPage(j, TextPartHeader))
                    pieces.push_back(PartAsRtf(*cue, control, TextPartHeader, true));
                pieces.push_back(PartAsRtf(*cue, control, TextPartPage, false));
                if (cue->IsPartShownOnPage(j, TextPartFooter))
                    pieces.push_back(PartAsRtf(*cue, control, TextPartFooter, true));
            }
            cue->SetCurrentPage(remembered);
        } else {
            // Other text cues give a single piece, without header or footer.
            pieces.push_back(PartAsRtf(*cue, control, TextPartPage, false));
        }
        pieces.push_back(separator);
    }
    if (!last)
        return false;
    control.SetPageToScreenAspect(MarginsOf(*last));
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The length is asked for again on each round, because the piece before has changed it.
        const long length = control.GetTextLength();
        if (pieces[i] == separator) {
            // Each cue ends with a separator, so the last piece is one too. It is dropped, as it
            // would add an empty page at the end.
            if (i + 1 == pieces.size())
                break;
            // The separator takes the place of the last character; in an empty control the range
            // is 0 to 0 and it is simply inserted.
            control.SetSel(std::max(0L, length - 1), length);
            control.ReplaceSel(separator);
        } else {
            control.SetSel(length, length);
            control.LoadText(pieces[i], FileTypeRtf, true);
        }
    }
    const PageMargins margins = MarginsOf(*last);
    control.SetSaveSetting(0, control.GetPageWidth());
    control.SetSaveSetting(1, control.GetPageHeight());
    control.SetSaveSetting(2, margins.left);
    control.SetSaveSetting(3, margins.top);
    control.SetSaveSetting(4, margins.right);
    control.SetSaveSetting(5, margins.bottom);
    control.SetSaveSetting(7, static_cast<int32_t>(colour));
    if (!SaveExport(control, path, format, colour)) {
        if (hooks.showMessage)
            hooks.showMessage(wxString::Format(LoadResString(51753), path));
        return false;
    }
    return true;
}

void ExportSelectedTextToRtf(CEditingCommands& editing, CReportViewCore& core, CTextControl& control)
{
    CMainItemArray cues;
    if (core.HasMultipleSelection()) {
        editing.GetSelectedCues(cues);
    } else {
        CItem* entry = core.GetFocusedCue();
        if (!entry || !entry->IsTextItem())
            return;
        cues.Add(entry);
    }
    ExportCuesToRtf(cues, control);
    // The array only borrowed the cues, which stay in the script.
    cues.RemoveAll();
}

// ---------------------------------------------------------------- pictures

wxString FormatThreeDigits(int n)
{
    return wxString::Format("%03d", n);
}

wxString PictureExportPath(const wxString& folder, int index, const wxString& name, int n, const wxString& ext)
{
    // Flat positions count from 0 and file names from 1: index 11 with n 3 gives 012_name_003, and
    // n 0 leaves the page part out. From 1000 on the number takes four digits.
    wxString path = folder + FormatThreeDigits(index + 1) + "_" + name;
    if (n > 0)
        path += "_" + FormatThreeDigits(n);
    return path + "." + ext;
}

wxString PictureExportExtension(wxString& chosenPath)
{
    static const wxString written[] = {"jpg", "jpeg", "jpe", "jif", "png", "bmp", "tif", "tiff"};
    const wxString ext = wxFileName(chosenPath).GetExt().Lower();
    if (std::find(std::begin(written), std::end(written), ext) != std::end(written))
        return ext;
    // The old extension stays as part of the name: shot.gif becomes shot.gif.jpg. A name such as
    // shot.PNG is left alone and only png is returned.
    chosenPath += ".jpg";
    return "jpg";
}

bool ExportCuesToPictures(const CMainItemArray& cues)
{
    const CueConversionHooks& hooks = GetCueConversionHooks();
    bool prompted = false;
    bool drawn = false;
    wxString folder, ext, firstName;
    std::vector<wxString> failed;
    // A missing hook counts as a failed picture. Failures are collected rather than ending the
    // run, so one bad file does not stop the others.
    const auto save = [&](CItem& entry, int page, bool subItems, const wxString& path) {
        drawn = true;
        if (!hooks.savePicture || !hooks.savePicture(entry, page, subItems, path))
            failed.push_back(path);
    };
    for (CItem* item : cues) {
        if (!HasPictureContent(item))
            continue;
        wxString name = MakeSafeFileName(item->GetName());
        if (!prompted) {
            wxString path = FolderWithSeparator(hooks.graphicsFolder ? hooks.graphicsFolder() : wxString()) + name;
            if (!hooks.promptSaveImage || !hooks.promptSaveImage(path))
                return false;
            prompted = true;
            ext = PictureExportExtension(path);
            // Only this first cue takes the name typed in the prompt; the cues after it use their
            // own names with the same folder and extension.
            const wxFileName chosen(path);
            folder = FolderWithSeparator(chosen.GetPath());
            name = chosen.GetName();
        }
        auto* cue = dynamic_cast<CMainItem*>(item);
        const int index = cue ? cue->Index : 0;
        if (cue && item->HasSubItems() && cue->GetPageCount() > 1) {
            auto* media = dynamic_cast<CMediaItem*>(cue);
            if (media && media->GetCueType() == CueTypePowerPoint && hooks.grabPresentationSlides)
                hooks.grabPresentationSlides(*media);
            const int handle =
                hooks.beginProgress ? hooks.beginProgress(0, cue->GetPageCount(), "Save thumbnails") : 0;
            int n = 1;
            for (int j = 0; j < cue->GetPageCount(); ++j) {
                // A blank slide is skipped and uses up no number: with the second of three pages
                // blank, the files end in _001 and _002. The progress still steps for it.
                if (!(media && media->Slides[j].IsBlankSub1())) {
                    save(*item, j, true, PictureExportPath(folder, index, name, n, ext));
                    ++n;
                }
                if (hooks.stepProgress)
                    hooks.stepProgress(handle, j + 1);
            }
            if (hooks.endProgress)
                hooks.endProgress(handle);
        } else {
            // A cue with a single page also comes here, and its file gets no page number.
            save(*item, 0, false, PictureExportPath(folder, index, name, 0, ext));
        }
    }
    if (!failed.empty() && hooks.showMessage) {
        wxString list;
        for (const wxString& path : failed)
            list << "\n" << path;
        hooks.showMessage(wxString::Format(LoadResString(63345), list));
    }
    return prompted && drawn && failed.empty();
}
