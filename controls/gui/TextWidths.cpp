#include "controls/gui/TextWidths.h"

#include <wx/fontutil.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <string>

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

// Printable ASCII with at least one letter: in a left-to-right context such a text is
// one left-to-right run of Latin script, so when the font covers all of ASCII the text
// is a single item with the same analysis as any other such text.
bool IsPlainLatin(const wxString& text)
{
    bool letter = false;
    for (const wxUniChar c : text) {
        const auto value = c.GetValue();
        if (value < 0x20 || value > 0x7E)
            return false;
        letter = letter || (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
    }
    return letter;
}

// The one item of every printable ASCII character in the font, itemised once, whose
// analysis then shapes each plain Latin text without itemising it again (itemising is
// about a third of what measuring a text costs); null when the context or the font
// would split such a text.
PangoItem* PlainLatinItem(PangoContext* context, PangoAttrList* attrs)
{
    const PangoDirection direction = pango_context_get_base_dir(context);
    if (direction != PANGO_DIRECTION_LTR && direction != PANGO_DIRECTION_WEAK_LTR)
        return nullptr;
    std::string all = "A";
    for (char c = 0x20; c <= 0x7E; ++c)
        all += c;
    GList* items = pango_itemize(context, all.data(), 0, static_cast<int>(all.size()), attrs, nullptr);
    PangoItem* item = nullptr;
    if (items && !items->next) {
        auto* only = static_cast<PangoItem*>(items->data);
        if (only->analysis.level == 0 && only->analysis.script == PANGO_SCRIPT_LATIN && only->length == int(all.size()))
            item = only;
    }
    if (!item)
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    else
        g_list_free(items);
    return item;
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
    PangoItem* plainLatin = nullptr;
    bool plainLatinTried = false;
    for (const wxString& text : texts) {
        if (NeedsFullLayout(text)) {
            widths.push_back(FullWidth(window, font, text));
            continue;
        }
        const wxScopedCharBuffer utf8 = text.utf8_str();
        const int length = static_cast<int>(utf8.length());
        if (IsPlainLatin(text)) {
            if (!plainLatinTried) {
                plainLatinTried = true;
                plainLatin = PlainLatinItem(context, attrs);
            }
            if (plainLatin) {
                pango_shape_with_flags(utf8.data(), length, utf8.data(), length, &plainLatin->analysis, glyphs, flags);
                widths.push_back(PANGO_PIXELS_CEIL(pango_glyph_string_get_width(glyphs)));
                continue;
            }
        }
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
    if (plainLatin)
        pango_item_free(plainLatin);
    pango_glyph_string_free(glyphs);
    pango_attr_list_unref(attrs);
    return widths;
}
