#include "output/gui/OutputPresenter.h"

#include <cairo.h>

#include <algorithm>

void COutputPresenter::TakeFrame(std::shared_ptr<const CVideoFrame> frame)
{
    std::lock_guard guard(m_frameLock);
    m_frame = std::move(frame);
}

std::shared_ptr<const CVideoFrame> COutputPresenter::GetFrame() const
{
    std::lock_guard guard(m_frameLock);
    return m_frame;
}

void COutputPresenter::Compose(CPaintSurface& picture, bool useFrame, const wxRect& pictureRect,
                               const std::vector<CPictureLayer*>& layers)
{
    const int width = pictureRect.width, height = pictureRect.height;
    if (width <= 0 || height <= 0) {
        m_composed.Clear();
        return;
    }
    std::vector<uint32_t> words(size_t(width) * size_t(height), 0xFF000000u);
    const std::shared_ptr<const CVideoFrame> frame = useFrame ? GetFrame() : nullptr;
    if (frame && frame->HasPixels()) {
        // A frame of the whole window holds the picture at the picture rectangle; a
        // frame of the picture's size is the picture itself.
        const bool whole = frame->width == width && frame->height == height;
        const int ox = whole ? 0 : pictureRect.x, oy = whole ? 0 : pictureRect.y;
        const int rows = std::min(height, frame->height - oy), columns = std::min(width, frame->width - ox);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* src = frame->Row(y + oy) + size_t(ox) * 4;
            uint32_t* dst = words.data() + size_t(y) * size_t(width);
            for (int x = 0; x < columns; ++x, src += 4)
                dst[x] = 0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
        }
    } else if (picture.IsOk()) {
        const auto& source = picture.Words();
        const int rows = std::min(height, picture.GetHeight()), columns = std::min(width, picture.GetWidth());
        for (int y = 0; y < rows; ++y)
            std::copy_n(source.data() + size_t(y) * size_t(picture.GetWidth()), columns,
                        words.data() + size_t(y) * size_t(width));
    }
    m_composed.AssignWords(width, height, std::move(words));

    cairo_surface_t* target = m_composed.GetCairoSurface();
    cairo_t* cr = nullptr;
    for (CPictureLayer* layer : layers) {
        if (!layer->IsLayerPainted())
            continue;
        const wxRect place = layer->GetLayerPlace();
        if (!place.Intersects(pictureRect))
            continue;
        cairo_surface_t* surface = layer->GetLayerSurface().GetCairoSurface();
        if (!surface)
            continue;
        if (!cr)
            cr = cairo_create(target);
        cairo_save(cr);
        cairo_set_source_surface(cr, surface, place.x - pictureRect.x, place.y - pictureRect.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, layer->GetLayerOpacity() / 255.0);
        cairo_restore(cr);
    }
    if (cr) {
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    ++m_count;
}

CRgbaPicture COutputPresenter::GetLastFrame() const
{
    const CPaintSurface& composed = m_composed;
    CRgbaPicture picture(composed.GetWidth(), composed.GetHeight());
    if (!picture.IsOk())
        return picture;
    const auto& words = composed.Words();
    uint8_t* dst = picture.Pixels().data();
    for (uint32_t word : words) {
        dst[0] = uint8_t(word >> 16);
        dst[1] = uint8_t(word >> 8);
        dst[2] = uint8_t(word);
        dst[3] = 255;
        dst += 4;
    }
    return picture;
}
