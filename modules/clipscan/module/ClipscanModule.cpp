// The exports of libclipscan.so.
#include "modules/clipscan/Clipscan.h"

#include "modules/clipscan/MediaTypes.h"
#include "modules/clipscan/gui/VideoFiltersDialog.h"

#include <wx/string.h>

bool IsVideoType(const wchar_t* path, bool* audio)
{
    // This guard runs first, so a null or empty path gives false without a lookup.
    if (!path || !*path)
        return false;
    const FileMediaType type = FindFileMediaType(std::string(wxString(path).utf8_str()));
    // Returning here leaves *audio as the caller set it; past this point the flag is written even
    // when the result is false.
    if (!type.opened)
        return false;
    if (audio)
        *audio = type.audio;
    return type.media;
}

void DoVideoFilterDialog()
{
    CVideoFiltersDialog dialog;
    dialog.ShowModal();
}

void RefreshCapDevicesList(wxArrayString& names)
{
    names.clear();
    for (const std::string& name : ListVideoCaptureDevices())
        names.push_back(wxString::FromUTF8(name));
}
