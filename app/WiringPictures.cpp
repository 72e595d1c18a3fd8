/*
 * Connects PDF cues to their viewer check and page counter, and applies the thumbnail and cue
 * preview folders from the options.
 */
#include "app/WiringPictures.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "media/ThumbnailCache.h"
#include "output/ItemSnapshot.h"

#include "media/PdfCues.h"
#include "model/MediaItem.h"

void InstallPictureConnections()
{
    // Changes a copy of the current services, so the entries not set here survive the write-back.
    MediaItemServices services = GetMediaItemServices();
    services.isPdfViewerInstalled = &IsAcrobatInstalled;
    services.countPdfPages = &CountPdfPages;
    SetMediaItemServices(std::move(services));
}

void ApplyPictureOptions(const CAppOptions& options)
{
    const wxString userData = LiveUserDataFolder(options);
    SetThumbnailRootFolder(userData.empty() ? wxString() : GetThumbnailsFolder(userData));
    const wxString server = GetRemoteServerFolder();
    if (options.ServerOn && !server.empty())
        CreateFolderPath(server);
    SetCuePreviewSettings(options.ServerOn != 0, server);
}
