#include "controls/gui/TextWidths.h"

#include <wx/fontutil.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// Texts the plain shaping does not measure as a line layout would (tab stops, several
// lines) go through the window's full measurement.
bool NeedsFullLayout(const wxString& text)
{
    return text.find_first_of(wxS("\t\r\n")) != wxString::npos;
}

int FullWidth(wxWindow* window, const wxFont& font, const wxString& text)
{
    int width = 0, height = 0;
    window->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width;
}

} // namespace

std::vector<int> MeasureTextWidths(wxWindow* window, const wxFont& font, const std::vector<wxString>& texts)
{
    std::vector<int> widths;
    widths.reserve(texts.size());
    if (!window)
        return std::vector<int>(texts.size(), 0);
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    PangoContext* context = widget ? gtk_widget_get_pango_context(widget) : nullptr;
    if (!context || !font.IsOk()) {
        for (const wxString& text : texts)
            widths.push_back(FullWidth(window, font, text));
        return widths;
    }
    // Rounded glyph positions as the context's layouts use them, so the sums match.
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (const wxString& text : texts) {
        if (NeedsFullLayout(text)) {
            widths.push_back(FullWidth(window, font, text));
            continue;
        }
        const wxScopedCharBuffer utf8 = text.utf8_str();
        const int length = static_cast<int>(utf8.length());
        GList* items = pango_itemize(context, utf8.data(), 0, length, attrs, nullptr);
        int total = 0;
        for (GList* node = items; node; node = node->next) {
            auto* item = static_cast<PangoItem*>(node->data);
            pango_shape_with_flags(utf8.data() + item->offset, item->length, utf8.data(), length, &item->analysis,
                                   glyphs, flags);
            total += pango_glyph_string_get_width(glyphs);
            pango_item_free(item);
        }
        g_list_free(items);
        widths.push_back(PANGO_PIXELS_CEIL(total));
    }
    pango_glyph_string_free(glyphs);
    pango_attr_list_unref(attrs);
    return widths;
}
