/*
 * Turns video frames handed over on another thread into 32-bit words, and paints one base picture
 * with layers over it through cairo. Paint chooses the base: the stored frame if asked for and
 * present, else the held picture, else the caller's. Compose runs the same Paint into a surface of
 * its own, which GetLastFrame copies out as RGBA bytes. A hold runs HoldShown, TakeFramesAgain,
 * then the first painted frame or EndHold. m_frameLock guards the incoming frame and
 * m_composedLock the composed one; where both are needed, m_composedLock is taken first.
 */
#include "output/gui/OutputPresenter.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

void COutputPresenter::TakeFrame(const std::shared_ptr<const CVideoFrame>& frame, const wxRect& pictureRect)
{
    // A cheap early exit that spares the conversion during a hold; the answer may change before
    // the frame is stored, so it is asked again under the lock.
    if (!m_takesFrames)
        return;
    // An unusable frame drops the stored one but does not use up m_passOverOne: the next real
    // frame is still passed over.
    if (!frame || !frame->HasPixels() || pictureRect.IsEmpty()) {
        std::lock_guard guard(m_frameLock);
        if (m_takesFrames)
            m_frame.Clear();
        return;
    }
    // Converted here, on the mixer's thread, so that painting only copies. A frame of
    // the whole window holds the picture at the picture rectangle.
    const int width = pictureRect.width, height = pictureRect.height;
    // With a picture rectangle of 1440x1080 at x 240, a 1440x1080 frame is read from column 0, a
    // 1920x1080 frame from column 240.
    const bool whole = frame->width == width && frame->height == height;
    const int ox = whole ? 0 : pictureRect.x, oy = whole ? 0 : pictureRect.y;
    std::vector<uint32_t> words(size_t(width) * size_t(height), 0xFF000000u);
    // Rows and columns the frame lacks keep the opaque black the words were filled with; a count
    // of zero or less skips the loop.
    const int rows = std::min(height, frame->height - oy), columns = std::min(width, frame->width - ox);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = frame->Row(y + oy) + size_t(ox) * 4;
        uint32_t* dst = words.data() + size_t(y) * size_t(width);
        // Bytes R, G, B become 0xFFRRGGBB: 0x10, 0x20, 0x30 give 0xFF102030. The source's alpha is
        // ignored.
        for (int x = 0; x < columns; ++x, src += 4)
            dst[x] = 0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
    std::lock_guard guard(m_frameLock);
    // HoldShown may have run during the conversion; without this second look a frame from before
    // the hold would be stored after it.
    if (!m_takesFrames)
        return;
    if (m_passOverOne) {
        m_passOverOne = false;
        return;
    }
    m_frame.AssignWords(width, height, std::move(words));
}

bool COutputPresenter::HasFrame() const
{
    std::lock_guard guard(m_frameLock);
    return const_cast<CPaintSurface&>(m_frame).IsOk();
}

void COutputPresenter::HoldShown(const CPaintSurface& shown)
{
    {
        // Flag and frame change under one lock, so a conversion still running finds the flag down
        // when it comes to store its result.
        std::lock_guard guard(m_frameLock);
        m_takesFrames = false;
        m_frame.Clear();
    }
    // A one-colour picture stays one word.
    if (const std::optional<uint32_t> fill = shown.FillWord())
        m_held.FillOpaque(shown.GetWidth(), shown.GetHeight(), *fill, false);
    else
        m_held.CopyFrom(shown);
}

void COutputPresenter::TakeFramesAgain()
{
    std::lock_guard guard(m_frameLock);
    // A repeated call must not set m_passOverOne again, or one more good frame would be lost.
    if (m_takesFrames)
        return;
    m_takesFrames = true;
    // The mixer may be handing on a picture it began before the video started, with the
    // clip's first frame at full strength: the next frame is passed over too.
    m_passOverOne = true;
}

void COutputPresenter::EndHold()
{
    {
        std::lock_guard guard(m_frameLock);
        m_takesFrames = true;
        m_passOverOne = false;
    }
    m_held.Clear();
}

void COutputPresenter::Paint(_cairo* cr, CPaintSurface& picture, bool useFrame, const wxRect& pictureRect,
                             const wxRect& area, const std::vector<CPictureLayer*>& layers)
{
    const wxRect clip = area.Intersect(pictureRect);
    if (clip.IsEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    {
        // Locked only when the frame is wanted, and then kept until the base is painted, since the
        // mixer's thread may replace m_frame at any moment. The layers are painted after its
        // release.
        std::unique_lock<std::mutex> frameGuard(m_frameLock, std::defer_lock);
        CPaintSurface* base = &picture;
        if (useFrame) {
            frameGuard.lock();
            if (m_frame.IsOk()) {
                base = &m_frame;
                // The first frame painted ends the hold; were m_held kept, it would come back as
                // soon as a paint found no frame.
                m_held.Clear();
            }
        }
        if (base == &picture && m_held.IsOk())
            base = &m_held;
        m_paintedFrame = base == &m_frame;
        if (base->PaintFill(cr)) {
            // One colour: painted without making its pixels.
        } else if (cairo_surface_t* surface = base->GetCairoSurface()) {
            cairo_set_source_surface(cr, surface, pictureRect.x, pictureRect.y);
            // The filter belongs to the source pattern just set, so it has to follow each
            // cairo_set_source_surface.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            // SOURCE replaces what the target held instead of blending with it; the layers need
            // OVER again.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        } else {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
    }
    // Later layers cover earlier ones. An opacity of 51 paints with alpha 0.2.
    for (CPictureLayer* layer : layers) {
        if (!layer->IsLayerPainted())
            continue;
        const wxRect place = layer->GetLayerPlace();
        if (!place.Intersects(clip))
            continue;
        cairo_surface_t* surface = layer->GetLayerSurface().GetCairoSurface();
        if (!surface)
            continue;
        cairo_set_source_surface(cr, surface, place.x, place.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        if (layer->GetLayerOpacity() >= 255)
            cairo_paint(cr);
        else
            cairo_paint_with_alpha(cr, layer->GetLayerOpacity() / 255.0);
    }
    cairo_restore(cr);
    ++m_paints;
}

void COutputPresenter::Compose(CPaintSurface& picture, bool useFrame, const wxRect& pictureRect,
                               const std::vector<CPictureLayer*>& layers)
{
    // Held for the whole composition, so GetLastFrame on another thread waits and does not copy a
    // half-painted frame.
    std::lock_guard composed(m_composedLock);
    if (pictureRect.IsEmpty()) {
        m_composed.Clear();
        return;
    }
    m_composed.AssignWords(pictureRect.width, pictureRect.height,
                           std::vector<uint32_t>(size_t(pictureRect.width) * size_t(pictureRect.height)));
    cairo_surface_t* target = m_composed.GetCairoSurface();
    cairo_t* cr = cairo_create(target);
    // Paint works in client coordinates: a rectangle at x 240 must land at column 0 of the
    // composed frame.
    cairo_translate(cr, -pictureRect.x, -pictureRect.y);
    Paint(cr, picture, useFrame, pictureRect, pictureRect, layers);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush completes it before the words are read directly.
    cairo_surface_flush(target);
}

CRgbaPicture COutputPresenter::GetLastFrame() const
{
    std::lock_guard guard(m_composedLock);
    const CPaintSurface& composed = m_composed;
    CRgbaPicture picture(composed.GetWidth(), composed.GetHeight());
    if (!picture.IsOk())
        return picture;
    uint8_t* dst = picture.Pixels().data();
    for (uint32_t word : composed.Words()) {
        dst[0] = uint8_t(word >> 16);
        dst[1] = uint8_t(word >> 8);
        dst[2] = uint8_t(word);
        dst[3] = 255;
        dst += 4;
    }
    return picture;
}

namespace {
CRgbaPicture WordsToPicture(const CPaintSurface& surface)
{
    CRgbaPicture picture(surface.GetWidth(), surface.GetHeight());
    if (!picture.IsOk())
        return picture;
    uint8_t* dst = picture.Pixels().data();
    // A one-colour surface is kept as a single word, so its pixels are written out from that word.
    if (const std::optional<uint32_t> fill = surface.FillWord()) {
        const uint8_t pixel[4] = {uint8_t(*fill >> 16), uint8_t(*fill >> 8), uint8_t(*fill), 255};
        for (uint8_t* end = dst + picture.Pixels().size(); dst < end; dst += 4)
            std::memcpy(dst, pixel, 4);
        return picture;
    }
    for (uint32_t word : surface.Words()) {
        dst[0] = uint8_t(word >> 16);
        dst[1] = uint8_t(word >> 8);
        dst[2] = uint8_t(word);
        dst[3] = 255;
        dst += 4;
    }
    return picture;
}
} // namespace

CRgbaPicture COutputPresenter::CopyShownFrame() const
{
    if (m_paintedFrame) {
        // This lock ends with the block, before GetLastFrame takes m_composedLock; holding both
        // here would reverse Compose's order and could deadlock. A frame dropped since the last
        // paint leads to the composed one.
        std::lock_guard guard(m_frameLock);
        if (m_frame.IsOk())
            return WordsToPicture(m_frame);
    }
    return GetLastFrame();
}

void COutputPresenter::SetTransitionFrame(const CRgbaPicture& frame, const wxRect& pictureRect)
{
    // The frame is the picture rectangle's, converted straight from it (a dissolve paints
    // 36 of them); what the frame lacks of the rectangle, after a change of its size, is
    // black.
    if (frame.IsOk())
        m_transitionFrame.AssignPart(frame, wxRect(0, 0, pictureRect.width, pictureRect.height));
    else
        m_transitionFrame.Clear();
}

void COutputPresenter::PaintTransition(_cairo* cr, const wxRect& pictureRect, const wxRect& area,
                                       const std::vector<CPictureLayer*>& layers)
{
    const wxRect clip = area.Intersect(pictureRect);
    if (clip.IsEmpty() || !m_transitionFrame.IsOk())
        return;
    Paint(cr, m_transitionFrame, false, pictureRect, area, layers);
    m_paintedFrame = false;
}

void COutputPresenter::ReadyTransitionFrame(const CPaintSurface& picture)
{
    m_transitionFrame.CopyFrom(picture);
}
