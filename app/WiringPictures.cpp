#include "app/WiringPictures.h"

#include "media/PdfCues.h"
#include "model/MediaItem.h"

void InstallPictureConnections()
{
    MediaItemServices services = GetMediaItemServices();
    services.isPdfViewerInstalled = &IsAcrobatInstalled;
    services.countPdfPages = &CountPdfPages;
    SetMediaItemServices(std::move(services));
}
