#include "media/FlashCues.h"

wxString FlashThumbnailKey(int piconMark, int layoutType2)
{
    return wxString::Format("%d_%d", piconMark, layoutType2 != 0 ? 1 : 0);
}

int MakeSilentFlashCopy(const wxString& /*sourcePath*/, const wxString& /*outputPath*/)
{
    return 0;
}
