/*
 * Decodes the bytes of a PNG or JPEG picture into a TextPicture that keeps the encoded bytes
 * beside a Cairo surface ready to draw. The signature picks the gdk-pixbuf loader, and the decoded
 * pixels are then rewritten in Cairo's premultiplied ARGB32. Another format, a failed decode or
 * unsuitable dimensions give a null pointer.
 */
#include "editor/TextDocument.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

std::shared_ptr<const TextPicture> DecodeTextPicture(std::string bytes)
{
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool png = bytes.size() > 8 && std::memcmp(bytes.data(), kPng, 8) == 0;
    const bool jpeg = bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
    if (!png && !jpeg)
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(png ? "png" : "jpeg", nullptr);
    if (!loader)
        return nullptr;
    // The loader is closed even after a failed write, because it must be closed before its last
    // reference goes. Data that ends too early may only show as an error at the close, so both
    // results count. The pixbuf belongs to the loader, which is therefore released only after the
    // pixels are copied.
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = (written && closed) ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::shared_ptr<TextPicture> picture;
    if (pixbuf) {
        const int w = gdk_pixbuf_get_width(pixbuf);
        const int h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        if (w > 0 && h > 0 && w <= 16384 && h <= 16384 && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
            (channels == 3 || channels == 4)) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_surface_flush(surface);
            const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
            const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
            unsigned char* dst = cairo_image_surface_get_data(surface);
            const int dstStride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < h; ++y) {
                const guchar* s = src + size_t(y) * size_t(srcStride);
                uint32_t* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstStride));
                for (int x = 0; x < w; ++x, s += channels) {
                    // Cairo wants colours already multiplied by alpha; adding 127 rounds to the
                    // nearest value. For example, 200 at alpha 128 gives (25600 + 127) / 255 =
                    // 100, while alpha 255 leaves a colour unchanged.
                    const uint32_t a = alpha ? s[3] : 255;
                    const uint32_t r = (s[0] * a + 127) / 255;
                    const uint32_t g = (s[1] * a + 127) / 255;
                    const uint32_t b = (s[2] * a + 127) / 255;
                    d[x] = a << 24 | r << 16 | g << 8 | b;
                }
            }
            // Cairo must be told that the pixels were written behind its back.
            cairo_surface_mark_dirty(surface);
            picture = std::make_shared<TextPicture>();
            picture->bytes = std::move(bytes);
            picture->jpeg = jpeg;
            picture->pixelWidth = w;
            picture->pixelHeight = h;
            picture->surface.reset(surface, cairo_surface_destroy);
        }
    }
    g_object_unref(loader);
    return picture;
}
