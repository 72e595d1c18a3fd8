// Slides of a cue: the reference of a slide's source (stanza, Bible verse, title or
// blank page), the slide with its text, cue data, notes and stage data, and the
// ordered slide list of an item.
#pragma once

#include "media/MediaData.h"
#include "model/StageTextData.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CArchive;
class CItem;

// Slide types.
enum SlideTypeId : uint8_t {
    SlideVerse = 0, SlideChorus = 1, SlideBridge = 2, SlideEnding = 3, SlidePreChorus = 4, SlideTag = 5,
    SlideIntro = 6, SlideAltEnding = 7, SlideRefrain = 8, SlideReprise = 9, SlideReading = 10,
    SlideInterlude = 11, SlideTitle = 101, SlideBlank = 102, SlideBibleVerse = 200, SlideText = 201,
};

class CVerse10 {
public:
    CVerse10() = default;
    CVerse10(int32_t number, uint8_t slideType) : Number(number), SlideType(slideType) {}
    virtual ~CVerse10() = default;
    CVerse10(const CVerse10&) = default;
    CVerse10& operator=(const CVerse10&) = default;

    virtual wxString GetName() const;
    // The reference's element `name` ("Number", "Type1"/"Type"), returned to the caller.
    pugi::xml_node ExchangeXml(const char* name, bool save, pugi::xml_node parent);

    int32_t Number = 0;
    uint8_t SlideType = SlideBlank;
};

class CVerse10WithText : public CVerse10 {
public:
    CVerse10WithText() = default;
    CVerse10WithText(int32_t number, uint8_t slideType) : CVerse10(number, slideType) {}
    // Adds "strText" to the reference's element.
    void ExchangeXml(const char* name, bool save, pugi::xml_node parent);

    wxString Text;
};

using CVerseArray10WithText = std::vector<CVerse10WithText>;

bool IsKnownSlideType(const CVerse10& ref);
bool FindVerse10Position(const CVerseArray10WithText& list, const CVerse10& ref, int& position);
bool ContainsVerse10(const CVerseArray10WithText& list, const CVerse10& ref);
int32_t MaxStanzaNumber(const CVerseArray10WithText& list, uint8_t slideType);
void SerializeVerse10WithTextList(CArchive& ar, CVerseArray10WithText& list);
// "" for Sub below 2, "a".."z" for 2..27, "[n]" with Sub - 26 above.
wxString SubPageSuffix(int32_t sub);
// Inserts the breaks of an old Bible record into its text.
wxString InsertTextBreaks(const std::vector<uint8_t>& breakList, const wxString& text);

// Plain text of a rich text. The text control installs the full converter; until then
// a built-in reader takes the text runs of the rich text.
using RichTextToPlainFn = wxString (*)(const wxString& rtf, int32_t lastBreak, int32_t firstBlank);
void SetRichTextToPlainConverter(RichTextToPlainFn fn);
wxString RichTextToPlain(const wxString& rtf);

class CVerse : public CCueData, public CVerse10WithText {
public:
    CVerse();
    explicit CVerse(uint8_t slideType);
    CVerse(int32_t chapter, int32_t verse, int32_t startOffset, const wxString& text, int32_t sub);
    CVerse(const CVerse&) = default;
    CVerse& operator=(const CVerse&) = default;

    virtual wxString GetLabel(bool withSub) const;

    bool IsTitleOrBlank() const { return SlideType == SlideTitle || SlideType == SlideBlank; }
    bool StartsStanza() const { return IsTitleOrBlank() || Sub == 0 || Sub == 1; }
    // Heads a group of the play order (the object bars' and the output's page commands):
    // a title or blank page once it is split (Sub above 0), any other page that is not a
    // later part of a split stanza.
    bool StartsPageGroup() const { return IsTitleOrBlank() ? Sub > 0 : (Sub == 0 || Sub == 1); }
    bool IsBlankSub1() const { return SlideType == SlideBlank && Sub == 1; }
    bool IsPlainBlank() const { return SlideType == SlideBlank && Sub == 0; }
    int32_t GetChapter() const { return static_cast<int16_t>(Number & 0xFFFF); }
    int32_t GetVerse() const { return static_cast<int16_t>((static_cast<uint32_t>(Number) >> 16) & 0xFFFF); }

    wxString GetPageText() const;
    void SetNote(const wxString& text);
    // Note shown for the slide: none, the automatic note (its page text), or its own.
    wxString GetDisplayNote() const;

    void Serialize(CArchive& ar, int version);
    void ExchangeXml(CItem* cue, const char* name, bool save, pugi::xml_node parent,
                     const wxString& mediaFolder, int version);

    wxString Note;
    int32_t NoteType = 1;
    int32_t Sub = 0;
    int32_t LastBreak = 0;
    int32_t NextSymbol = 0;
    int32_t FirstBlank = 0;
    int32_t SkipPage = 0;
    int32_t StartVerseOffset = 0;
    CStageTextData StageData;
    wxString PageNumber;
    wxString Title;
    int32_t TitleType = 0;
};

// Transition, advance and the three media layers equal.
bool SameCueData(const CCueData& a, const CCueData& b);
bool SameSlide(const CVerse& a, const CVerse& b);

class CVerseArray {
public:
    // Slide lists longer than this in a file are refused.
    static constexpr int32_t kMaxStoredSlides = 10000;

    CVerseArray() = default;
    CVerseArray(const CVerseArray& other) = default;
    CVerseArray& operator=(const CVerseArray& other) = default;

    int GetSize() const { return static_cast<int>(m_slides.size()); }
    bool IsEmpty() const { return m_slides.empty(); }
    CVerse& ElementAt(int index);
    const CVerse& ElementAt(int index) const;
    CVerse& operator[](int index) { return ElementAt(index); }
    const CVerse& operator[](int index) const { return ElementAt(index); }
    void SetSize(int count, int growBy = -1);
    void Copy(const CVerseArray& other) { if (&other != this) m_slides = other.m_slides; }
    void InsertAt(int index, const CVerse& slide, int n = 1);
    int Add(const CVerse& slide);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_slides.clear(); m_slides.shrink_to_fit(); }
    auto begin() { return m_slides.begin(); }
    auto end() { return m_slides.end(); }
    auto begin() const { return m_slides.begin(); }
    auto end() const { return m_slides.end(); }

    int32_t GetFreeNumber(uint8_t slideType) const;
    int AppendBlankPage();
    void InsertTitlePage(int index);
    void InsertBlankPage(int index);
    int AppendBiblePage(int32_t chapter, int32_t verse, int32_t startOffset, const wxString& text,
                        const wxString& pageNumber);
    void NumberTitleAndBlankPages();

    void Serialize(CArchive& ar, int version);
    void ExchangeXml(CItem* cue, const char* name, bool save, pugi::xml_node parent,
                     const wxString& mediaFolder, int version);

private:
    std::vector<CVerse> m_slides;
};

// Clipboard form of slides: the source cue type and the slide list at version 40.
std::vector<uint8_t> CopySlidesToGlobal(CVerseArray& slides, int32_t sourceCueType);
void ReadSlidesFromGlobal(const std::vector<uint8_t>& block, CVerseArray& slides, int32_t& sourceCueType);
