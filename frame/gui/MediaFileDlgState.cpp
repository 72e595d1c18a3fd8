#include "frame/gui/MediaFileDlgState.h"

#include "controls/FileKinds.h"
#include "media/MediaData.h"
#include "model/Item.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/tokenzr.h>

const char* const kGraphicDlgFile = "Graphic_Dlg.dat";
const char* const kAnimationDlgFile = "Animation_Dlg.dat";
const char* const kVideoDlgFile = "Video_Dlg.dat";
const char* const kSlideshowDlgFile = "Slideshow_Dlg.dat";
const char* const kSoundDlgFile = "Sound_Dlg.dat";

namespace {

wxCSConv& Cp1252()
{
    static wxCSConv conv(wxFONTENCODING_CP1252);
    return conv;
}

bool AllDigits(const wxString& text)
{
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int SanitizeFilter(int index)
{
    return index < 0 || index > 28 ? 2 : index;
}

} // namespace

bool ParseMediaDialogState(const std::string& bytes, MediaDialogState& state)
{
    if (bytes.empty())
        return false;
    const wxString line(bytes.data(), Cp1252(), bytes.size());
    if (line.empty())
        return false;
    // Split by hand: the folder may hold no "|", but empty fields must keep their place.
    wxArrayString fields = wxStringTokenize(line, "|", wxTOKEN_RET_EMPTY_ALL);
    if (fields.size() > 4) {
        // A "|" inside the folder belongs to it.
        wxString folder = fields[3];
        for (size_t i = 4; i < fields.size(); ++i)
            folder << '|' << fields[i];
        fields.resize(4);
        fields[3] = folder;
    }
    if (fields.size() >= 1 && fields[0].size() == 1 && AllDigits(fields[0]) && fields[0][0] <= '2')
        state.source = fields[0][0].GetValue() - '0';
    if (fields.size() >= 2 && (fields[1] == "1" || fields[1] == "0"))
        state.preview = fields[1] == "1";
    if (fields.size() >= 3 && AllDigits(fields[2])) {
        if (fields[2].size() > 2) {
            state.filterIndex = 2;
        } else {
            long value = 0;
            fields[2].ToLong(&value);
            state.filterIndex = value > 28 ? 2 : static_cast<int>(value);
        }
    }
    if (fields.size() >= 4)
        state.folder = fields[3];
    return true;
}

std::string FormatMediaDialogState(const wxString& code, bool preview, int filterIndex, const wxString& folder)
{
    const wxString line = code + "|" + (preview ? "1" : "0") + "|" + wxString::Format("%d", SanitizeFilter(filterIndex)) +
                          "|" + folder;
    const wxCharBuffer buffer = line.mb_str(Cp1252());
    if (!buffer.data() || (buffer.length() == 0 && !line.empty())) {
        // A folder name outside the code page: keep the other fields, drop the folder.
        const wxString shorter = line.BeforeLast('|') + "|";
        const wxCharBuffer rest = shorter.mb_str(Cp1252());
        return std::string(rest.data(), rest.length());
    }
    return std::string(buffer.data(), buffer.length());
}

bool ReadMediaDialogStateFile(const wxString& path, MediaDialogState& state)
{
    wxFFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, "rb"))
        return false;
    std::string bytes;
    char chunk[512];
    size_t count = 0;
    while ((count = file.Read(chunk, sizeof chunk)) > 0)
        bytes.append(chunk, count);
    // Only the first line counts.
    const size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos)
        bytes.resize(end);
    return ParseMediaDialogState(bytes, state);
}

bool WriteMediaDialogStateFile(const wxString& path, const wxString& code, bool preview, int filterIndex,
                               const wxString& folder)
{
    if (!wxFileName::FileExists(path))
        return false;
    const wxString kept = !folder.empty() && wxFileName::DirExists(folder) ? folder : wxString();
    const std::string bytes = FormatMediaDialogState(code, preview, filterIndex, kept);
    wxFFile file;
    if (!file.Open(path, "wb"))
        return false;
    return file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

bool CreateMediaDialogStateFiles(const wxString& settingsFolder)
{
    bool ok = true;
    for (const char* name : {kGraphicDlgFile, kAnimationDlgFile, kVideoDlgFile, kSlideshowDlgFile, kSoundDlgFile}) {
        const wxString path = settingsFolder + name;
        if (wxFileName::FileExists(path))
            continue;
        wxFFile file;
        ok = file.Open(path, "wb") && file.Close() && ok;
    }
    return ok;
}

void GetMediaDialogStateTarget(int cueType, int iconType, wxString& fileName, wxString& code)
{
    fileName = kGraphicDlgFile;
    code = "0";
    switch (cueType) {
    case CueTypeAnimation: fileName = kAnimationDlgFile; code = "1"; break;
    case CueTypeVideo:
        if (iconType != CueTypeDvdIcon && iconType != CueTypeCaptureIcon) {
            fileName = kVideoDlgFile;
            code = "2";
        }
        break;
    case CueTypeSound: fileName = kSoundDlgFile; break;
    case CueTypePowerPoint: fileName = kSlideshowDlgFile; break;
    default: break;
    }
}

void GetMediaDialogStateSource(int layer, int cueType, wxString& fileName, wxString& defaultFolder)
{
    fileName = kGraphicDlgFile;
    defaultFolder = "Cantable Library/Velmora/Graphics";
    if (layer == kLayerSoundtrack || cueType == CueTypeSound) {
        fileName = kSoundDlgFile;
        defaultFolder = "Cantable Library/Velmora/Sounds";
        return;
    }
    switch (cueType) {
    case CueTypeAnimation:
        fileName = kAnimationDlgFile;
        defaultFolder = "Cantable Library/Velmora/Animations";
        break;
    case CueTypeVideo:
        fileName = kVideoDlgFile;
        defaultFolder = "Cantable Library/Velmora/Videos";
        break;
    case CueTypePowerPoint:
        fileName = kSlideshowDlgFile;
        defaultFolder = "Cantable Library/Velmora/Shows";
        break;
    default: break;
    }
}

unsigned GetDialogKindForCue(int cueType, int sourceType, int layer)
{
    if (layer == kLayerBackground)
        return FILE_KIND_BACKGROUND;
    if (layer == kLayerSoundtrack)
        return FILE_KIND_SOUND;
    switch (cueType) {
    case CueTypeText: case CueTypeKey: return FILE_KIND_TEXT;
    case CueTypeImage: return FILE_KIND_GRAPHIC;
    case CueTypeVideo:
        if (sourceType == kSourceDvd)
            return FILE_KIND_DVD;
        if (sourceType == kSourceCapture)
            return FILE_KIND_VIDEO_FEED;
        return FILE_KIND_VIDEO;
    case CueTypeSound: return FILE_KIND_SOUND;
    case CueTypeAnimation: return FILE_KIND_ANIMATION;
    case CueTypePowerPoint: return FILE_KIND_SLIDESHOW;
    case CueTypeWeb: return FILE_KIND_WEB;
    case CueTypePDF: return FILE_KIND_PDF;
    default: return 0;
    }
}

void ChooseMediaDialogLayout(int layer, int cueType, int sourceType, bool fitsLayer, int& source, int& templateId)
{
    source = kMediaSourceNone;
    templateId = kMediaTemplateDocument;
    if (layer == kLayerSoundtrack) {
        source = kMediaSourceSound;
        templateId = kMediaTemplateSound;
        return;
    }
    if (!fitsLayer) {
        source = kMediaSourcePicture;
        templateId = kMediaTemplateVisual;
        return;
    }
    switch (cueType) {
    case CueTypeText: case CueTypeWeb: break;
    case CueTypeVideo:
        source = sourceType == kSourceDvd ? kMediaSourceDvd
                 : sourceType == kSourceCapture ? kMediaSourceFeed : kMediaSourceVideo;
        templateId = kMediaTemplateVisual;
        break;
    case CueTypeAnimation: source = kMediaSourceAnimation; templateId = kMediaTemplateVisual; break;
    case CueTypePowerPoint: case CueTypePDF: source = kMediaSourceAnimation; break;
    case CueTypeImage: source = kMediaSourcePicture; templateId = kMediaTemplateVisual; break;
    default: break;
    }
}
