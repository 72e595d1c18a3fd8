// Drawing a cue's slide into a picture without playing anything: the background (colour,
// still picture with its effects, or a still of a moving background), the foreground
// (the slide's text with shadow, outline and edge softening, or a still of the
// foreground medium) and, for a keyed message, its box. The live output, the previews,
// the keyed-message window and the slide thumbnails all draw through here.
#pragma once

#include "media/RgbaPicture.h"

#include <wx/string.h>

#include <cstdint>

class CItem;
class CMediaData;
class CMediaItem;
class CTextControl;
class IMediaOwner;
struct MediaSettingsRecord;

// The colour that text never uses; a keyed message is drawn on it and its window shows
// it as transparent.
constexpr uint32_t kMaskColor = 0xC9761F;

// RenderItemPicture flags.
enum : uint32_t {
    RENDER_FOREGROUND_MEDIA_ERRORS = 0x1,   // a foreground still that cannot be made says so
    RENDER_BACKGROUND_MEDIA_ERRORS = 0x2,   // the same for a moving background
    RENDER_NO_ERRORS = 0x800,               // no error box at all
};

struct PictureOffset {
    int x = 0;
    int y = 0;
    bool operator==(const PictureOffset&) const = default;
};
struct PictureExtent {
    int cx = 0;
    int cy = 0;
    bool operator==(const PictureExtent&) const = default;
};

// Where a picture of a layer goes in a target: computed on the main output (the layout's
// positions are twips there) and scaled to the target by its width. `picture` comes in as
// the picture's own size and leaves as the placed size; the offset is returned as well.
PictureOffset ComputePicturePlacement(PictureOffset& offset, PictureExtent target, PictureExtent& picture,
                                      int layoutKind, const MediaSettingsRecord& layout, int cueType);

// Draws slide `page` of the item into target (whose size the caller chose). A cue without
// a picture of its own (not a media cue, or a sound cue) gets its type's placeholder at
// the target's size. excludedPart
// leaves one text part out (0 header, 1 footer, 2 body, -1 none); live: the picture is
// for the live output, so a picture that cannot be loaded says so. The item's current
// page is restored afterwards. User-interface thread: the text goes through the shared
// hidden text control.
void RenderItemPicture(CItem* item, CRgbaPicture& target, int page, bool drawBackground, bool drawForeground,
                       int excludedPart, bool live, uint32_t flags, int unused = 0);
// The same with a text control of the caller's (the thumbnail thread has its own).
void RenderItemPictureWith(CTextControl& control, CItem* item, CRgbaPicture& target, int page, bool drawBackground,
                           bool drawForeground, int excludedPart, bool live, uint32_t flags);
// The calling thread's own hidden text control, made on first use, for drawing off the
// user-interface thread: controls are not shared between threads.
CTextControl& ThreadTextControl();

// Draws the picture file of a layer (source types 0 and 6, layout kind 0 or more) with
// its effects and layout; false when nothing was drawn. A missing file says so with
// showErrors; a file that cannot be read always says so.
bool DrawLayerPicture(CRgbaPicture& target, CMediaData& data, const IMediaOwner* item, bool showErrors,
                      uint32_t fillColour);
// The image effects of a layer, in their fixed order.
void ApplyLayerPictureEffects(CRgbaPicture& picture, const CMediaData& data, uint32_t fillColour);
// A still of a layer's medium placed into the target (nothing for no source).
void DrawMediaStill(CRgbaPicture& target, const IMediaOwner* item, CMediaData& data, int cueType, int page,
                    bool showErrors, bool keepTargetSize);

// Stills of single media kinds.
// A presentation slide (index from 0; -1 for a web page) from the cache, else picture 2105.
CRgbaPicture RenderSlidePicture(const CMediaData& data, int index, int width, int height);
// A PDF page (from 0) from the cache (key: the page number counted from 1), else 2102.
CRgbaPicture RenderPdfPagePicture(const CMediaData& data, int page, bool showErrors);
// A Flash frame from the cache; else picture 232. Returns the movie's length in frames.
int RenderFlashStill(CRgbaPicture& picture, const CMediaData& data, bool showErrors);
// A video, disc or capture frame from the cache or a probe (a capture device that a window
// shows: the picture that window shows); else a black 100 x 80 picture. Returns the clip
// length in milliseconds. sizeX and sizeY become the still's size.
int64_t RenderVideoStill(CRgbaPicture& picture, const wxString& path, CMediaData& data);

// A cue type's placeholder picture scaled to the target's size (its own size for an empty
// target); nothing for a type without one.
void DrawCueTypePlaceholder(CRgbaPicture& target, int cueType);

// The item's text for its current page with shadow, outline and softening.
void DrawItemText(CTextControl& control, CMediaItem& item, CRgbaPicture& target, int excludedPart,
                  bool backgroundMoving, bool live);

// Lengths of a text layout are given at the main output's size; these scale them to a
// picture (the sign kept).
int ScaleToBitmapWidth(int length, const CRgbaPicture& picture);
int ScaleToBitmapHeight(int length, const CRgbaPicture& picture);

// The edge-softening sizes of item text at main-output scale, for moving and for still
// backgrounds (0: none). The application sets them.
void SetTextEdgeSoftening(int movingBackground, int stillBackground);
