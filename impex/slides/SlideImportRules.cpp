/*
 * Turns the shapes of presentation slides into cue text and song text, and edits the song built
 * from them. Shape texts are filtered and normalised in one place, then joined in slide order for
 * a text cue or from top to bottom for a song. Pasted selections fill the song's data fields,
 * while CLyricTagger keeps a list of stanzas and copies it into the song's Content after each
 * addition. The play order functions then work on the song's Slides, taking stanzas by their index
 * in Content. Import state and hooks are single shared objects, created on first use.
 */
#include "impex/slides/SlideImportRules.h"

#include "base/GlobalHelpers.h"
#include "library/LyricStanzaEditing.h"
#include "model/LyricItem.h"

#include <wx/datetime.h>

#include <algorithm>
#include <numeric>

namespace {

enum : unsigned {
    IDS_GRAPHIC_CUE = 50209,
    IDS_TEXT_CUE = 50204,
    IDS_IMPORTED_AND_ASSIGNED = 57688,
    IDS_IMPORTED_TO_LIBRARY = 57689,
    IDS_DATA = 60122,
};

bool IsTextShapeType(int type)
{
    return type == kShapeTextBox || type == kShapePlaceholder || type == kShapeAutoShape;
}

// Shapes named as graphics or pictures carry no slide text.
bool IsSkippedShapeName(const wxString& name)
{
    // The match is case-sensitive and on the prefix alone, so "Group 3" and "Picture 2" are both
    // skipped.
    return name.StartsWith("G") || name.StartsWith("Pic");
}

// An empty text, or one that was a lone vertical tab before its line breaks became
// CR LF.
bool IsLeftOut(const wxString& raw, const wxString& text)
{
    // The raw text is tested too, because a lone vertical tab has become CR LF by now and is no
    // longer empty.
    return text.empty() || raw == wxString(wxUniChar(11));
}

// The normalised texts of the shapes that give one, with their shape's index.
std::vector<std::pair<size_t, wxString>> ShapeTexts(const std::vector<SlideShape>& shapes, bool dropTextBoxLabel)
{
    std::vector<std::pair<size_t, wxString>> texts;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const SlideShape& shape = shapes[i];
        if (!IsTextShapeType(shape.Type) || IsSkippedShapeName(shape.Name) || !shape.HasText)
            continue;
        wxString text = NormalizeImportText(shape.Text);
        // Removes the first occurrence only, and before the emptiness test, so a shape holding
        // nothing but the label gives no text.
        if (dropTextBoxLabel)
            text.Replace("Text Box: ", wxString(), false);
        if (!IsLeftOut(shape.Text, text))
            texts.emplace_back(i, text);
    }
    return texts;
}

wxString Join(const std::vector<wxString>& parts)
{
    wxString out;
    for (size_t i = 0; i < parts.size(); ++i)
        out << (i ? "\r\n" : "") << parts[i];
    return out;
}

} // namespace

SlideImportState::SlideImportState() = default;
SlideImportState::~SlideImportState() = default;

SlideImportState& TheSlideImportState()
{
    static SlideImportState state;
    return state;
}

bool IsBackgroundShapeType(int type)
{
    switch (type) {
    case kShapeCanvas:
    case kShapeChart:
    case kShapeDiagram:
    case kShapeEmbeddedOle:
    case kShapeLinkedOle:
    case kShapeLinkedPicture:
    case kShapeMedia:
    case kShapePicture:
    case kShapeLine: return true;
    default: return false;
    }
}

// Brings CR, LF and CR LF to CR LF; the order of the replacements matters. "a\r\nb" becomes
// "a\r\n\nb", then "a\r\nb", then "a\r\r\nb" and finally "a\r\nb" again. Two CRs stay two breaks,
// but two bare LFs collapse into one.
wxString NormalizeImportText(const wxString& text)
{
    wxString out = text;
    out.Replace("\r", "\r\n");
    out.Replace("\n\n", "\n");
    out.Replace("\n", "\r\n");
    out.Replace("\r\r", "\r");
    // Done after the line break steps, so that the CR LF put in here is not expanded again.
    out.Replace(wxString(wxUniChar(11)), "\r\n");
    for (int c : {9, 8, 12, 7})
        out.Replace(wxString(wxUniChar(c)), " ");
    return out;
}

wxString SlideTextForTextCue(const std::vector<SlideShape>& shapes)
{
    std::vector<wxString> parts;
    for (auto& [index, text] : ShapeTexts(shapes, true))
        parts.push_back(text);
    return Join(parts);
}

wxString SlideTextForSong(const std::vector<SlideShape>& shapes)
{
    auto texts = ShapeTexts(shapes, false);
    // Stable, so shapes at the same height keep their slide order: Tops of 300, 100, 100 give the
    // second, third, then first text.
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const auto& a, const auto& b) { return shapes[a.first].Top < shapes[b.first].Top; });
    std::vector<wxString> parts;
    for (auto& [index, text] : texts)
        parts.push_back(text);
    return Join(parts);
}

bool IsTaggedSongText(const wxString& text)
{
    return text.Contains("Title:") && text.Contains("Author:") && text.Contains("Song ID:");
}

bool IsPresentationFileName(const wxString& path)
{
    const wxString lower = path.Lower();
    for (const char* ext : {".ppt", ".pps", ".pptx", ".ppsx", ".odp"})
        if (lower.EndsWith(ext))
            return true;
    return false;
}

// Strips slashes at both ends and accepts a single path component: "\Songs/" gives "Songs", while
// "a/b" and "a..b" are refused. The stripped name is written even when the result is false.
bool CleanFolderName(const wxString& typed, wxString& name)
{
    name = typed;
    while (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        name.erase(0, 1);
    while (!name.empty() && (name.Last() == '\\' || name.Last() == '/'))
        name.RemoveLast();
    return !name.empty() && !name.Contains("/") && !name.Contains("\\") && name != "." && !name.Contains("..");
}

wxString GraphicResultMessage(int checked)
{
    return checked == 1 ? LoadResString(IDS_GRAPHIC_CUE) : wxString("Graphic cues.");
}

wxString TextResultMessage(int checked, bool singleCue)
{
    return singleCue || checked == 1 ? LoadResString(IDS_TEXT_CUE) + "." : wxString("Text cues.");
}

wxString ResultPageText(int checked, const wxString& message)
{
    if (checked == 0)
        return wxString();
    wxString text;
    // The kind of result is recognised by its text, so the caller must pass this very resource
    // string to get the library wording.
    if (message == LoadResString(IDS_DATA))
        text << checked << LoadResString(IDS_IMPORTED_TO_LIBRARY);
    else
        text << checked << LoadResString(IDS_IMPORTED_AND_ASSIGNED) << message;
    return text;
}

int SlideProgressPercent(int step, int total)
{
    // Integer division rounds down, so step 1 of 3 gives 33; a total of 0 gives 0 instead of
    // dividing by zero.
    return total == 0 ? 0 : step * 100 / total;
}

// ---------------------------------------------------------------- song data

int PasteLimitOf(int field)
{
    switch (field) {
    case kFieldSongId:
    case kFieldCcli: return 50;
    case kFieldPage: return 99;
    default: return 255;
    }
}

// Makes one line of the selection: "One\r\nTwo" becomes "One Two", but a lone CR joins its
// neighbours without a space. Trailing spaces go before the cut to the field's limit in
// characters. The value is left unchanged when false is returned.
bool PasteIntoSongField(int field, const wxString& selection, wxString& value)
{
    wxString text = selection;
    text.Replace("\r", wxString());
    text.Replace("\n", " ");
    while (!text.empty() && text.Last() == ' ')
        text.RemoveLast();
    text.Truncate(size_t(PasteLimitOf(field)));
    // An empty text passes this test, so an empty selection clears the page field.
    if (field == kFieldPage && !std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; }))
        return false;
    value = text;
    return true;
}

void FillSongFields(CLyricItem& song, const SongDataFields& fields)
{
    song.SongTitle = fields.Title;
    song.SetTitle(fields.CueName.empty() ? fields.Title : fields.CueName);
    song.Author = fields.Author;
    song.Copyright = fields.Copyright;
    song.SongID = fields.SongId;
    song.CCLI = fields.Ccli;
    song.Hymnal = fields.Page;
    song.Info = fields.Info;
}

void SetSongGroups(CLyricItem& song, const std::vector<wxString>& names)
{
    song.Groups = names;
}

// ---------------------------------------------------------------- stanza tags

int OtherStanzaType(int index)
{
    // The position in this table is the index that NextOtherCounter uses for its counters, so both
    // must keep the same order.
    static const int types[kOtherStanzaKinds] = {SlideAltEnding, SlideIntro, SlidePreChorus, SlideReading,
                                                 SlideRefrain,   SlideReprise, SlideTag};
    return index >= 0 && index < kOtherStanzaKinds ? types[index] : SlideAltEnding;
}

TagResult CLyricTagger::Tag(int type, int number, const wxString& text, int& nextNumber)
{
    if (text.empty())
        return TagResult::NoText;
    if (number < 1 || number > 255)
        return TagResult::BadNumber;
    // Set before the duplicate check, so the number also advances when the stanza exists. After
    // 255 it becomes 256, which the next call refuses.
    nextNumber = number + 1;
    CVerse10WithText stanza(number, uint8_t(type));
    stanza.Text = text;
    int position = 0;
    if (FindVerse10Position(m_tags, stanza, position)) {
        m_existing = stanza.GetName();
        return TagResult::Exists;
    }
    // Inserts at the position the search gave, then replaces the song's whole Content with the
    // list.
    m_tags.insert(m_tags.begin() + position, stanza);
    if (m_song)
        m_song->Content = m_tags;
    return TagResult::Added;
}

int CLyricTagger::NextOtherCounter(int index)
{
    if (index < 0 || index >= kOtherStanzaKinds)
        return 1;
    // Counts up before returning: after Reset the first call for a kind gives 2, the next 3.
    return ++m_other[size_t(index)];
}

void CLyricTagger::Reset()
{
    std::fill(m_other.begin(), m_other.end(), 1);
    m_tags.clear();
    if (m_song) {
        m_song->Content.clear();
        m_song->Slides.RemoveAll();
        m_song->CurrentPage = 0;
    }
}

// Needed before tagging a song that already has stanzas, since Tag overwrites Content with this
// list and would drop them. The counters stay as they are.
void CLyricTagger::TakeTagsFromSong()
{
    if (m_song)
        m_tags = m_song->Content;
}

void InsertStanzaIntoPlayOrder(CLyricItem& song, int stanza, int position)
{
    if (stanza < 0 || stanza >= int(song.Content.size()))
        return;
    // InsertStanza gets no position argument, so the place has to be set in the song first.
    song.CurrentPage = position;
    const int count = song.Slides.GetSize();
    // The flag is true only for appending to a play order that has slides: with 3 slides, position
    // 3 gives true and position 2 false.
    InsertStanza(song, stanza, stanza, position > 0 && position == count, false);
    song.Repaginate(0, 1);
}

// Removes one occurrence of a stanza with all its pages; Content keeps the stanza. With slides A,
// B1, B2, C, slide 2 steps back to B1, both B pages go, and CurrentPage becomes 1, now C. When
// nothing follows, it returns to 0.
bool RemoveStanzaFromPlayOrder(CLyricItem& song, int slide)
{
    if (slide < 0 || slide >= song.Slides.GetSize())
        return false;
    // A continuation page stands for its stanza.
    while (slide > 0 && !song.Slides[slide].StartsStanza())
        --slide;
    // The first page goes separately, because it starts a stanza and would end the loop below at
    // once.
    song.Slides.RemoveAt(slide);
    while (slide < song.Slides.GetSize() && !song.Slides[slide].StartsStanza())
        song.Slides.RemoveAt(slide);
    song.CurrentPage = slide < song.Slides.GetSize() ? slide : 0;
    return true;
}

void PrepareSongForLibrary(CLyricItem& song, const wxString& commonBackground)
{
    if (!commonBackground.empty())
        song.Background.SetSource(commonBackground, kSourceFile, &song, kLayerBackground);
    // Each slide is set to inherit the cue's background, even when no common one was given.
    for (CVerse& slide : song.Slides)
        slide.Background.SetSourceType(kSourceInheritCue);
    song.ModificationTime = int64_t(wxDateTime::Now().GetTicks());
}

// Returned by reference, so hooks assigned through it are seen by later callers.
SlideImportHooks& GetSlideImportHooks()
{
    static SlideImportHooks hooks;
    return hooks;
}
