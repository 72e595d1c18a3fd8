/*
 * Turns the selected cues of the report view into other kinds of cue, or exports them as text or
 * pictures. InstallCueConversions fills the shared hooks and ties each command to two functions:
 * IsEnabled, which looks at the selection, and Run, which asks IsEnabled again and then calls the
 * conversion or export. The exports reach dialogs, folders and the picture writer through the
 * hooks, so these must be installed before a command runs. BuildConvertMenu makes the menu with
 * the same mapped ids.
 */
#include "frame/gui/CueConversions.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/FileDialogs.h"
#include "frame/CueConversions.h"
#include "frame/ReportViewCore.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr unsigned kSaveTextTitle = 32953;
constexpr unsigned kSaveGraphicTitle = 32964;
constexpr unsigned kConvertMenuTitle = 63346;
constexpr int kJpegQuality = 95;

// The file's extension alone decides the format, without regard to case; an unknown or missing one
// means JPEG.
wxBitmapType PictureTypeOf(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext == "png")
        return wxBITMAP_TYPE_PNG;
    if (ext == "bmp")
        return wxBITMAP_TYPE_BMP;
    if (ext == "tif" || ext == "tiff")
        return wxBITMAP_TYPE_TIFF;
    return wxBITMAP_TYPE_JPEG;
}

// Adds a handler only where none is registered, since SaveFile fails without one. wxImage owns the
// handlers it is given.
void EnsureHandler(wxBitmapType type)
{
    if (wxImage::FindHandler(type))
        return;
    switch (type) {
    case wxBITMAP_TYPE_PNG: wxImage::AddHandler(new wxPNGHandler); break;
    case wxBITMAP_TYPE_TIFF: wxImage::AddHandler(new wxTIFFHandler); break;
    case wxBITMAP_TYPE_JPEG: wxImage::AddHandler(new wxJPEGHandler); break;
    default: break;   // BMP is always there
    }
}

// What the application installed at start-up stays; the rest comes from here.
void InstallHooks(CReportView& view)
{
    CueConversionHooks& hooks = GetCueConversionHooks();
    wxWindow* parent = view.GetFrame();
    // The two save prompts are replaced at each call, because they hold the frame of this view as
    // their parent; the hooks below are set only while empty.
    hooks.promptSaveText = [parent](wxString& path, int& format) {
        return PromptForSaveTextFile(path, kSaveTextTitle, 0, &format, parent);
    };
    hooks.promptSaveImage = [parent](wxString& path) {
        // The format chosen in the dialog is not passed on: SaveEntryPicture goes by the extension
        // of the path.
        int format = 0;
        return PromptForSaveImageFile(path, kSaveGraphicTitle, 0, &format, parent);
    };
    if (!hooks.textsFolder)
        hooks.textsFolder = [] { return FrameSettings().GetString("Texts", "CurrentFolder", wxString()); };
    if (!hooks.graphicsFolder)
        hooks.graphicsFolder = [] { return FrameSettings().GetString("Graphics", "CurrentFolder", wxString()); };
    if (!hooks.showMessage)
        hooks.showMessage = [](const wxString& text) { ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION); };
    if (!hooks.savePicture)
        hooks.savePicture = &SaveEntryPicture;
    if (!hooks.grabPresentationSlides)
        hooks.grabPresentationSlides = [](CMediaItem& show) {
            CSlideRecordArray slides;
            RenderSlideImages(show.Foreground.Path, slides, true, 920, 690);
        };
}

// The cue of a row (a page row's cue).
CItem* CueOfEntry(CItem* entry)
{
    // A page row stands for the cue it belongs to; any other entry, null included, comes back
    // unchanged.
    return entry && entry->GetCueType() == CueTypePageRow ? entry->Parent : entry;
}

bool AnySelected(CReportView& view, const std::function<bool(const CItem*)>& test)
{
    CMainItemArray cues;
    view.Editing().GetSelectedCues(cues);
    const bool any = std::any_of(cues.begin(), cues.end(), test);
    cues.RemoveAll();
    return any;
}

// Runs at each update of the command's state as well as before the command itself, so it must stay
// quick and change nothing.
bool IsEnabled(CReportView& view, int id)
{
    CReportViewCore& core = view.Core();
    const CMainScriptDoc* doc = core.GetDocument();
    if (!doc || core.Rows().GetSelectedCount() == 0)
        return false;
    // The box may hold edits of the very cues these commands replace or export.
    if (GetCueConversionHooks().cueBoxShown && GetCueConversionHooks().cueBoxShown())
        return false;
    const bool several = core.HasMultipleSelection();
    switch (id) {
    case kConvertBgToGraphic:
    case kConvertBgToAnimation:
    case kConvertBgToVideo: {
        if (doc->Locked)
            return false;
        CMainItemArray cues;
        view.Editing().GetSelectedCues(cues);
        const bool enabled = HasBackgroundOfCueType(cues, CueTypeOfBackgroundCommand(id));
        cues.RemoveAll();
        return enabled;
    }
    case kConvertFgToBibleBg:
        // The passage dialog chooses the Bible text; without it there is nothing to make.
        return GetCueConversionHooks().choosePassage && AnySelected(view, &IsForegroundConvertible);
    case kConvertFgToTextBg: return AnySelected(view, &IsForegroundConvertible);
    case kExportTextToRtf:
        // Among several selected cues one text cue is enough. With a single selection the focused
        // row decides, and a page row counts as its cue.
        if (several)
            return AnySelected(view, [](const CItem* cue) { return cue->IsTextItem(); });
        return CueOfEntry(core.GetFocusedCue()) && CueOfEntry(core.GetFocusedCue())->IsTextItem();
    case kExportCueToGraphic:
        if (several)
            return AnySelected(view, [](const CItem* cue) { return HasPictureContent(cue); });
        return HasPictureContent(core.GetFocusedCue());
    default: return false;
    }
}

void Run(CReportView& view, int id)
{
    // Tested again here, as the selection or the cue box may have changed since the menu was last
    // updated.
    if (!IsEnabled(view, id))
        return;
    wxBusyCursor wait;
    CEditingCommands& editing = view.Editing();
    CReportViewCore& core = view.Core();
    switch (id) {
    case kConvertBgToGraphic:
    case kConvertBgToAnimation:
    case kConvertBgToVideo: ChangeSelectedCueType(editing, core, CueTypeOfBackgroundCommand(id)); break;
    // The last argument picks the kind of background: 1 for a Bible passage, 0 for text.
    case kConvertFgToBibleBg: ApplyToSelectedCues(editing, core, 1); break;
    case kConvertFgToTextBg: ApplyToSelectedCues(editing, core, 0); break;
    case kExportTextToRtf: ExportSelectedTextToRtf(editing, core, GetSharedTextControl()); break;
    case kExportCueToGraphic: {
        CMainItemArray cues;
        editing.GetSelectedCues(cues);
        ExportCuesToPictures(cues);
        cues.RemoveAll();
        break;
    }
    default: break;
    }
}

} // namespace

// Draws the entry at the size of the monitor with role 2, or 1024 by 768 when that has no usable
// size. The pixels are then copied row by row as three bytes each, the layout wxImage keeps, and
// any transparency is dropped. Returns false when the file could not be written.
bool SaveEntryPicture(CItem& entry, int page, bool subItems, const wxString& path)
{
    MonitorSize size = TheMonitorConfig().GetMonitorSizeByRole(2);
    if (size.cx <= 0 || size.cy <= 0)
        size = MonitorSize{1024, 768};
    CRgbaPicture picture(size.cx, size.cy);
    RenderItemPicture(&entry, picture, page, true, true, -1, false, 0, subItems ? 1 : 0);
    wxImage image(picture.GetWidth(), picture.GetHeight());
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint8_t* p = picture.Pixel(x, y);
            *rgb++ = p[0];
            *rgb++ = p[1];
            *rgb++ = p[2];
        }
    const wxBitmapType type = PictureTypeOf(path);
    EnsureHandler(type);
    image.SetOption(wxIMAGE_OPTION_QUALITY, kJpegQuality);
    wxLogNull quiet;   // a refused file is reported once, at the end of the export
    return image.SaveFile(path, type);
}

wxString GetConvertMenuTitle()
{
    return LoadResString(kConvertMenuTitle);
}

wxMenu* BuildConvertMenu()
{
    auto* menu = new wxMenu;
    const std::vector<int>& ids = GetCueConversionCommands();
    for (size_t i = 0; i < ids.size(); ++i) {
        // The separators go by position, after the third and the fifth command, so a change to the
        // order of GetCueConversionCommands has to be matched here.
        if (i == 3 || i == 5)
            menu->AppendSeparator();
        menu->Append(MapCommandId(ids[i]), LoadResString(static_cast<unsigned>(ids[i])), LoadResString(
            ids[i] == kExportTextToRtf ? 63347u : ids[i] == kExportCueToGraphic ? 63348u : 0u));
    }
    return menu;
}

void InstallCueConversions(CReportView& view)
{
    InstallHooks(view);
    CReportView* v = &view;
    for (int id : GetCueConversionCommands()) {
        // The handlers are bound to the view they point to and go with it. The id must be mapped
        // as in BuildConvertMenu, or the menu's events would not arrive here.
        view.Bind(wxEVT_MENU, [v, id](wxCommandEvent&) { Run(*v, id); }, MapCommandId(id));
        view.Bind(wxEVT_UPDATE_UI, [v, id](wxUpdateUIEvent& event) { event.Enable(IsEnabled(*v, id)); },
                  MapCommandId(id));
    }
}
