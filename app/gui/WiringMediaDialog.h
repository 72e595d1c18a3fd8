// Connects the media open dialog: the cue's media chooser, the user data folder, the DVD
// selector and the outside editors; and the choosers of the insert commands.
#pragma once

class CRgbaPicture;
class wxImage;

// A web page's thumbnail is its first page picture in the thumbnail cache.
inline constexpr const char* kWebThumbnailKey = "1";
// The picture of an image (opaque).
CRgbaPicture PictureOfImage(const wxImage& image);

void InstallMediaDialog();
// The insert commands' media cues are chosen in the media open dialog, web cues in the
// web address dialog (part of InstallMediaDialog).
void InstallInsertCommandChoosers();
// Video DVD (33358): a drive holds a video DVD and no DVD plays on the output. The drives
// are watched off the window's thread from the first ask until the main window goes, so
// the update handlers that ask on every idle turn never wait for a drive.
bool IsVideoDvdInsertAvailable();
