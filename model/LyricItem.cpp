/*
 * Implements the song cue: its default layout, the text behind its tags, its stanza records and
 * its storage as a binary record or an XML document. Content holds the stanzas' text, while Slides
 * holds the showings, where a stanza can be split or repeated; RebuildContentFromSlides fills the
 * first from the second. ExchangeArchive handles binary records in both directions and hands
 * versions below 30 to LoadOldArchive. Those lack some song data, so the process-wide library
 * hooks have to be set before they are loaded. The XML functions wrap the song in a cue list
 * document of its own.
 */
#include "model/LyricItem.h"

#include "model/ItemFactory.h"
#include "model/ScriptFile.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {
LyricLibraryHooks& Hooks()
{
    // Built on the first call, so it can be used during the start-up of other files too. No lock
    // guards later changes: set the hooks before other threads load songs.
    static LyricLibraryHooks hooks;
    return hooks;
}
wxString& LicenceNumber()
{
    static wxString licence;
    return licence;
}

void SerializeStringList(CArchive& ar, std::vector<wxString>& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(list.size());
        for (const wxString& s : list)
            ar << s;
        return;
    }
    const uint64_t count = ar.ReadCount();
    ar.EnsureAvailable(count);   // every string is at least its length byte
    // A string object is many times its smallest record: the list grows with the strings
    // actually read, from a first reservation that a damaged count cannot inflate.
    constexpr uint64_t kFirstReservation = 64;
    std::vector<wxString> read;
    read.reserve(static_cast<size_t>(std::min(count, kFirstReservation)));
    for (uint64_t i = 0; i < count; ++i) {
        wxString s;
        ar >> s;
        read.push_back(std::move(s));
    }
    // The caller's list is replaced after the last string has been read; if the archive throws
    // before that, the list is unchanged.
    list = std::move(read);
}

void ExchangeContentXml(CVerseArray10WithText& content, bool save, pugi::xml_node node)
{
    pugi::xml_node element = ExchangeXmlNode("Content", save, node);
    if (!element)
        throw CArchiveException(CArchiveException::genericException);
    int32_t size = static_cast<int32_t>(content.size());
    ExchangeIntProperty(size, "ArraySize", save, element);
    if (!save) {
        // The count comes from the document and decides how many stanzas are created at once, so
        // it is checked before the list is sized.
        if (size < 0 || size > CVerseArray::kMaxStoredSlides)
            throw CArchiveException(CArchiveException::genericException);
        content.assign(static_cast<size_t>(size), CVerse10WithText());
    }
    // Stanzas are found by name, Element0, Element1 and so on up to ArraySize; child elements
    // beyond that count are not looked at.
    for (int32_t i = 0; i < size; ++i)
        content[size_t(i)].ExchangeXml(("Element" + std::to_string(i)).c_str(), save, element);
}
} // namespace

void SetLyricLibraryHooks(LyricLibraryHooks hooks)
{
    // The whole set is replaced: a hook left empty in the new set is gone, even if one was set
    // before.
    Hooks() = std::move(hooks);
}

void CLyricItem::SetCCLILicense(const wxString& licence)
{
    LicenceNumber() = licence;
}

CLyricItem::CLyricItem() : CDBItem(CueTypeLyric)
{
    // A song starts without slides, whatever the base constructor put there.
    Slides.RemoveAll();
    // Every new song starts with these tags: an empty header and footer, and a title
    // screen of the title and the author, each alone on a centred line.
    static const auto plain = std::make_shared<const CTextTagArray::Tags>(kTagCount);
    // The two tag tables are built with the first song and passed on by shared pointer, so later
    // songs do not build them again.
    static const auto title = [] {
        auto tags = std::make_shared<CTextTagArray::Tags>(kTagCount);
        for (int tag : {SongTagTitle, SongTagAuthor}) {
            (*tags)[size_t(tag)].TagKind = 1;
            (*tags)[size_t(tag)].PositionA = 2;
            (*tags)[size_t(tag)].PositionB = 2;
        }
        return std::shared_ptr<const CTextTagArray::Tags>(std::move(tags));
    }();
    Header = CTextTagArray(plain);
    Footer = CTextTagArray(plain);
    TitleScreen = CTextTagArray(title);
}

wxString CLyricItem::GetTagText(int tag, int /*part*/) const
{
    // A negative CurrentPage, when no page is current, counts as the first page.
    const int page = std::max(CurrentPage, 0);
    wxString text;
    switch (tag) {
    case SongTagTitle: text = SongTitle; break;
    case SongTagAuthor: text = Author; break;
    case SongTagCopyright: text = Copyright; break;
    case SongTagPermission: text = "Used by permission"; break;
    case SongTagCCLI: text = CCLI; break;
    case SongTagHymnal: text = Hymnal; break;
    case SongTagLabel:
        if (page < Slides.GetSize())
            text = Slides[page].GetLabel(false);
        break;
    case SongTagSongID: text = SongID; break;
    case SongTagNotes: text = GetNotesText(); break;
    case SongTagCueName: text = GetName(); break;
    case SongTagLabelWithPage:
        if (page < Slides.GetSize())
            text = Slides[page].GetLabel(true);
        break;
    case SongTagLicence: text = "CCLI #" + LicenceNumber(); break;
    default: break;
    }
    // The result is never empty: an unset field, an unknown tag or a page beyond the last slide
    // gives a single space.
    return text.empty() ? wxString(" ") : text;
}

int CLyricItem::MergeSettings(CMainItem& other, bool collect, int)
{
    // The caller's last argument is ignored; the base class gets 1 in its place.
    return CDBItem::MergeSettings(other, collect, 1);
}

int CLyricItem::FindGroupName(wxString& name) const
{
    // This trims the caller's own string, which stays trimmed even when nothing is found. The
    // comparison ignores case, so "Choir " finds "choir".
    name.Trim(true);
    for (size_t i = 0; i < Groups.size(); ++i)
        if (Groups[i].CmpNoCase(name) == 0)
            return int(i);
    return -1;
}

void CLyricItem::AddGroupName(const wxString& name)
{
    // A name that differs from a present one just in case is not added, and the first spelling
    // stays. Unlike FindGroupName, this does not trim the name.
    for (const wxString& g : Groups)
        if (g.CmpNoCase(name) == 0)
            return;
    Groups.push_back(name);
}

wxString CLyricItem::FormatPlayOrder() const
{
    wxString text;
    // This walks the stanza records, not the slides, so a stanza repeated in Slides is not
    // repeated in the text. Each entry is the name, the body without trailing white space, and an
    // empty line.
    for (const CVerse10WithText& stanza : Content) {
        if (stanza.SlideType == SlideBlank || stanza.SlideType == SlideTitle)
            continue;
        wxString body = stanza.Text;
        body.Trim(true);
        text += stanza.GetName() + "\n" + body + "\n\n";
    }
    return text;
}

int CLyricItem::FindStanzaIndex(int slideIndex) const
{
    if (slideIndex < 0 || slideIndex >= Slides.GetSize())
        return -1;
    // Such a slide is looked up through the one after it. As the last slide it has no successor
    // and is looked up as it is.
    if (Slides[slideIndex].IsBlankSub1() && slideIndex + 1 < Slides.GetSize())
        ++slideIndex;
    const CVerse& s = Slides[slideIndex];
    // Type and number identify the stanza and Sub is not compared, so all slides of a split stanza
    // give the same index.
    for (size_t i = 0; i < Content.size(); ++i)
        if (Content[i].SlideType == s.SlideType && Content[i].Number == s.Number)
            return int(i);
    return -1;
}

void CLyricItem::RebuildContentFromSlides()
{
    // A stanza's record comes from its first showing only: a repeat later in the play order
    // shows the same text again and must not lengthen the record.
    bool building = false;
    CVerse10 current(0, 0);
    for (const CVerse& s : Slides) {
        if (s.IsTitleOrBlank())
            continue;
        const bool same = building && s.Number == current.Number && s.SlideType == current.SlideType;
        // Text is appended just while the slides continue a stanza that this run has inserted.
        // Take verse 1 shown twice in a row with Sub 1, 2, 1, 2: the first slide inserts the
        // record and the second extends it. The third restarts at Sub 1, finds the record and
        // leaves building false, so the fourth adds nothing.
        if (same && s.Sub > 1) {
            int position = 0;
            if (FindVerse10Position(Content, s, position))
                Content[size_t(position)].Text += s.Text;
            continue;
        }
        // Cleared before the lookup, so a stanza that already has a record, from earlier in the
        // run or from before it, is never extended.
        building = false;
        int position = 0;
        if (!FindVerse10Position(Content, s, position)) {
            CVerse10WithText stanza(s.Number, s.SlideType);
            stanza.Text = s.Text;
            // FindVerse10Position also reports where a missing stanza belongs; the clamp keeps
            // that place within the list.
            Content.insert(Content.begin() + std::clamp<ptrdiff_t>(position, 0, ptrdiff_t(Content.size())), stanza);
            building = true;
            current = CVerse10(s.Number, s.SlideType);
        }
    }
}

// ---------------------------------------------------------------------------
// Records

pugi::xml_node CLyricItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx)
{
    pugi::xml_node node = CDBItem::ExchangeXml(name, save, parent, ctx);
    ExchangeXmlString(SongTitle, "SongTitle", save, node);
    ExchangeXmlString(SongID, "SongID", save, node);
    ExchangeXmlString(Author, "Author", save, node);
    ExchangeXmlString(Copyright, "Copyright", save, node);
    ExchangeXmlString(CCLI, "CCLI", save, node);
    ExchangeXmlRawString(Info, "Info", save, node, true);
    ExchangeXmlString(Hymnal, "Hymnal", save, node);
    ExchangeIntProperty(TLSongID, "TLSongID", save, node, true);
    ExchangeIntProperty(TLSongViewID, "TLSongViewID", save, node, true);
    ExchangeXmlString(SynchoraSongGUID, "SynchoraSongGUID", save, node, true);
    ExchangeXmlString(SynchoraSongTitle, "SynchoraSongTitle", save, node, true);
    ExchangeXmlString(SynchoraCreate, "SynchoraCreate", save, node, true);
    ExchangeXmlString(SynchoraModified, "SynchoraModified", save, node, true);
    ExchangeContentXml(Content, save, node);
    ExchangeStringArray(Groups, "Groups", save, node);
    // FindGroupName trims the name it looks for, so a stored name with trailing blanks would never
    // match.
    if (!save)
        for (wxString& g : Groups)
            g.Trim(true);
    return node;
}

void CLyricItem::ExchangeArchive(CArchive& ar, int version)
{
    if (version < 30) {
        // The oldest files named the song instead of carrying it; they are never written.
        if (ar.IsStoring())
            throw CArchiveException(CArchiveException::badSchema);
        LoadOldArchive(ar, version);
        return;
    }
    CDBItem::ExchangeArchive(ar, version);
    // The order of these pointers is the file layout. A string inserted or moved here would make
    // records already stored unreadable.
    for (wxString* s : {&SongTitle, &SongID, &Author, &Copyright, &CCLI, &Info, &Hymnal, &SynchoraSongGUID,
                        &SynchoraSongTitle, &SynchoraCreate, &SynchoraModified})
        SerializeString(ar, *s);
    SerializeVerse10WithTextList(ar, Content);
    SerializeStringList(ar, Groups);
}

void CLyricItem::Store(CArchive& ar, int version) const
{
    // ExchangeArchive serves both directions and so cannot be const. The cast relies on a storing
    // archive; a loading one would overwrite this cue.
    const_cast<CLyricItem&>(*this).ExchangeArchive(ar, version);
}

void CLyricItem::Load(CArchive& ar, int version)
{
    ExchangeArchive(ar, version);
}

void CLyricItem::LoadOldArchive(CArchive& ar, int version)
{
    CTextItem::Load(ar, version);
    // The cue title stands in as the song title until a hook supplies the library's own fields.
    SongTitle = Title;
    const LyricLibraryHooks& hooks = Hooks();
    // Versions up to 11 refer to the song by a record number, later ones by its SongID. Without
    // the matching hook the song's remaining fields are not filled here.
    if (version <= 11) {
        int32_t record = 0;
        ar >> record;
        if (hooks.LoadSongFields)
            hooks.LoadSongFields(*this, record);
    } else {
        ar >> SongID;
        if (hooks.LoadOldVersionSongFields)
            hooks.LoadOldVersionSongFields(*this);
    }
    if (version == 10) {
        const uint64_t count = ar.ReadCount();
        ar.EnsureAvailable(count * 5);
        Slides.RemoveAll();
        for (uint64_t i = 0; i < count; ++i) {
            int32_t number = 0;
            uint8_t type = 0;
            // Version 10 stores a slide as a 4-byte number and a 1-byte type, with no text. The
            // text has to come from the stanza hook.
            ar >> number >> type;
            CVerse slide(type);
            slide.Number = number;
            if (hooks.LoadStanzaText)
                hooks.LoadStanzaText(*this, slide);
            Slides.Add(slide);
        }
    } else {
        Slides.Serialize(ar, version);
        // This has to run before form feeds are added to the slides below, or they would end up in
        // the stanza records as well.
        RebuildContentFromSlides();
        for (int i = 0; i + 1 < Slides.GetSize(); ++i) {
            const CVerse& next = Slides[i + 1];
            // A form feed marks a slide whose stanza goes on in the next one. With Sub 1, 2, 3 the
            // first two slides get it; the third does not, as what follows it is no continuation.
            if (Slides[i].Sub > 0 && !next.IsTitleOrBlank() && next.Sub != 0 && next.Sub != 1)
                Slides[i].Text += wxUniChar(12);
        }
        // The older form of the tag settings and of the title page.
        int32_t v = 0, w = 0;
        ar >> v;
        // One stored number gives two settings: a value of 2 switches the first header tag on with
        // TagKind 1 and becomes the placement 2.
        Header[0].TagKind = v != 0 ? 1 : 0;
        Header.Placement = v;
        ar >> w;
        // The second tag follows the first: it is on when w is set and the first tag is on too, so
        // v = 0 switches both off.
        Header[1].TagKind = w != 0 ? Header[0].TagKind : 0;
        ar >> SplitMode;
        LoadCharFormat(Header[0].cf, ar, version);
        LoadCharFormat(Header[1].cf, ar, version);
        ParaFormatRecord pf;
        InitParaFormat(pf);
        LoadParaFormat(pf, ar, version);
        Header[0].PositionA = pf.wAlignment;
        Header[0].PositionB = 1;
        LoadParaFormat(pf, ar, version);
        Header[1].PositionA = pf.wAlignment;
        ar >> Footer.Placement;
        for (int i = 0; i < 5; ++i) {
            ar >> v;
            Footer[size_t(i)].TagKind = v != 0 ? 1 : 0;
        }
        // The old form has a single character format for the whole footer. It is loaded over the
        // third tag's format and then given to all five tags.
        CHARFORMAT2W footerFormat = Footer[2].cf;
        LoadCharFormat(footerFormat, ar, version);
        int32_t a = 0, b = 0, c = 0;
        ar >> a >> b >> c;
        for (int i = 0; i < 5; ++i) {
            Footer[size_t(i)].PositionA = a;
            Footer[size_t(i)].cf = footerFormat;
            // b can just switch PositionB to 1; when it is 0 the tags keep their own value. c is
            // read to move the archive on and is not used.
            if (b != 0)
                Footer[size_t(i)].PositionB = 1;
        }
        // All six flags are stored before the first format, so this loop cannot be merged with the
        // next one.
        for (int i = 0; i < 6; ++i) {
            ar >> v;
            TitleScreen[size_t(i)].TagKind = v != 0 ? 1 : 0;
        }
        for (int i = 0; i < 6; ++i) {
            LoadCharFormat(TitleScreen[size_t(i)].cf, ar, version);
            ar >> TitleScreen[size_t(i)].PositionA;
        }
        // The title page is expected as the first or second slide. If it is in neither place, its
        // data goes into this scratch slide, because it has to be read from the archive anyway.
        CVerse scratch(SlideTitle);
        CVerse* titlePage = &scratch;
        if (Slides.GetSize() > 0 && Slides[0].SlideType == SlideTitle)
            titlePage = &Slides[0];
        else if (Slides.GetSize() > 1 && Slides[1].SlideType == SlideTitle)
            titlePage = &Slides[1];
        LoadParaFormat(pf, ar, version);
        // The values read into v from here on, and unusedFormat below, are dropped. The reads have
        // to stay, in number and order, or the fields after them would be taken from the wrong
        // place.
        ar >> v >> v >> v;
        titlePage->Background.SerializeSourcePath(ar, this, kLayerBackground);
        ar >> titlePage->Background.LayoutType2 >> v;
        TextFormat unusedFormat;
        LoadCharFormat(unusedFormat.cf, ar, version);
        LoadParaFormat(unusedFormat.pf, ar, version);
        ar >> v;
        ar >> v;                                  // spare value
        ar >> v >> v;                             // page settings
    }
    if (version < 20) {
        // Before version 20 a split stanza is folded back into one slide. Its continuations are
        // removed, and the slide that is left becomes a whole one with Sub 0, its text requested
        // from the library. The index stands still after a removal because the next slide has
        // moved into that place.
        for (int i = 0; i < Slides.GetSize();) {
            CVerse& s = Slides[i];
            if (!s.IsTitleOrBlank() && s.Sub > 1) {
                Slides.RemoveAt(i);
                continue;
            }
            if (!s.IsTitleOrBlank()) {
                s.Sub = 0;
                if (hooks.LoadStanzaText)
                    hooks.LoadStanzaText(*this, s);
            }
            ++i;
        }
    }
    // Four more values close the record, one before and three after Rebuild. They are dropped, but
    // leave the archive where the next record starts.
    int32_t unused = 0;
    ar >> unused;
    Rebuild(true);
    ar >> unused >> unused >> unused;
}

// ---------------------------------------------------------------------------
// The stored cue document

wxString CLyricItem::GetCueXml(int version) const
{
    const std::string utf8 = GetCueXmlUtf8(version);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string CLyricItem::GetCueXmlUtf8(int version) const
{
    pugi::xml_document doc;
    doc.append_child("Cantivo_Document");
    CMainItemArray list;
    list.Add(const_cast<CLyricItem*>(this));   // carried only: the list never owns it
    int32_t v = version, locked = 0, packed = 0;
    try {
        ExchangeCueListXml(doc, true, list, v, locked, packed, wxString());
    } catch (...) {
        // The borrowed pointer is taken out on failure too, before the list goes out of scope.
        list.RemoveAll();
        throw;
    }
    list.RemoveAll();
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    // A song's document is some tens of kilobytes: grown step by step it would be copied
    // several times over.
    writer.out.reserve(64 * 1024);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // A member of a local object is not moved on return by itself; without std::move the whole
    // text would be copied.
    return std::move(writer.out);
}

bool CLyricItem::LoadFromCueXml(const wxString& text, int version)
{
    return LoadFromCueXmlUtf8(std::string(text.utf8_str()), version);
}

bool CLyricItem::LoadFromCueXmlUtf8(std::string utf8, int /*version*/)
{
    // A document ends at its first NUL, as text handed over as characters does.
    utf8.resize(std::char_traits<char>::length(utf8.c_str()));
    pugi::xml_document doc;
    if (!ParseXmlDocument(doc, utf8.data(), utf8.size())) {
        // Older libraries stored stray vertical tabs and form feeds that a parser refuses.
        for (char& c : utf8) {
            // One byte replaces one byte, so the length stays the same. Multi-byte UTF-8
            // characters consist of bytes from 128 up and cannot be hit by this.
            if (c == 11)
                c = 10;
            else if (c == 12)
                c = 32;
        }
        // Removes whatever the refused first attempt left in the document.
        doc.reset();
        if (!ParseXmlDocument(doc, utf8.data(), utf8.size()))
            return false;
    }
    // A library song's document holds the song alone: it is read into this cue itself.
    const int32_t tlSongId = TLSongID, tlSongViewId = TLSongViewID;
    bool reading = false;
    try {
        // The callback runs when reading into this cue is about to start, and clears the old song
        // first. A document refused before that point leaves the cue as it was. If the result is
        // false, the general cue list reader below tries the document.
        if (ReadOnlyCueXml(doc, *this, [this, &reading] {
                reading = true;
                ResetToNewSong();
            }))
            return true;
    } catch (...) {
        // A document refused half way leaves no part of itself behind.
        if (reading) {
            ResetToNewSong();
            // After a failed read the song is empty but keeps its planning ids, so it does not
            // lose its link to them.
            TLSongID = tlSongId;
            TLSongViewID = tlSongViewId;
        }
        return false;
    }
    CPrivateItemsScope privateItems;   // the cues read here are copied and dropped
    CMainItemArray read;
    try {
        int32_t v = 0, locked = 0, packed = 0;
        ExchangeCueListXml(doc, false, read, v, locked, packed, wxString());
    } catch (...) {
        read.DeleteAll();
        return false;
    }
    // The first cue alone counts. If the list is empty or starts with another cue type, song is
    // null and the load fails.
    const CItem* first = read.GetAtOrNull(0);
    const auto* song = dynamic_cast<const CLyricItem*>(first);
    bool loaded = false;
    if (song) {
        try {
            CloneByArchive(*song, *this);
            // The binary record leaves out the planning service's ids; the document has
            // them, and a later save would otherwise clear them in the library.
            TLSongID = song->TLSongID;
            TLSongViewID = song->TLSongViewID;
            loaded = true;
        } catch (...) {
            loaded = false;
        }
    }
    // song points into the list, so the list may be emptied only after the copy. This runs after a
    // failed copy as well.
    read.DeleteAll();
    return loaded;
}

void CLyricItem::ResetToNewSong()
{
    // Every field of the record goes back to a new song's, as a record copied over
    // this cue would set it; the planning ids, which the record leaves out, as well.
    CPrivateItemsScope privateItem;   // the new song is only read from
    // Declared after the scope object, so it is also destroyed before it, and the scope covers the
    // new song's whole life.
    CLyricItem fresh;
    CloneByArchive(fresh, *this);
    TLSongID = fresh.TLSongID;
    TLSongViewID = fresh.TLSongViewID;
}

wxString GetTitleFromCueXml(const wxString& head)
{
    // This is a plain text search, so the start of a document is enough as long as it includes the
    // first closing Title tag. Position 0 is refused because end - 1 below would wrap round.
    const size_t end = head.find("</Title>");
    if (end == wxString::npos || end == 0)
        return wxString();
    // The title starts after the last angle bracket before the closing tag. If the text was cut so
    // that no bracket is left, all that precedes the closing tag is returned.
    const size_t open = head.rfind('>', end - 1);
    const wxString inner = open == wxString::npos ? head.substr(0, end) : head.substr(open + 1, end - open - 1);
    // Two passes resolve text that was escaped twice: the first turns a doubly escaped ampersand
    // into an escaped one, the second into the plain character.
    return UnescapeXmlText(UnescapeXmlText(inner));
}

wxString GetStanzaTypeName(int type)
{
    // These two names are returned whole, as they carry no number to cut off.
    if (type == SlideTitle || type == SlideBlank)
        return CVerse10(0, uint8_t(type)).GetName();
    // A type outside the known range is named as a verse.
    const uint8_t stanza = type >= 0 && type <= SlideInterlude ? uint8_t(type) : uint8_t(SlideVerse);
    // The stanza's name is its label without the number.
    return CVerse10(0, stanza).GetName().BeforeLast(' ');
}

bool SameSong(const CLyricItem& a, const CLyricItem& b)
{
    auto sameContent = [](const CVerseArray10WithText& x, const CVerseArray10WithText& y) {
        // With equal lengths the loop can index both lists by i. Order matters: the same stanzas
        // in another order make the songs differ.
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].Number != y[i].Number || x[i].SlideType != y[i].SlideType || x[i].Text != y[i].Text)
                return false;
        return true;
    };
    // The planning ids TLSongID and TLSongViewID are not compared here. A copy made through the
    // binary record, which leaves them out, can therefore still match its source.
    return SameMediaCue(a, b) && a.Header == b.Header && a.Footer == b.Footer && a.TitleScreen == b.TitleScreen &&
           a.SplitMode == b.SplitMode && a.IncludeTitleScreen == b.IncludeTitleScreen &&
           a.IncludeBlankScreen == b.IncludeBlankScreen && a.IncludeBlankScreenTop == b.IncludeBlankScreenTop &&
           a.SongTitle == b.SongTitle && a.SongID == b.SongID && a.Author == b.Author && a.Copyright == b.Copyright &&
           a.CCLI == b.CCLI && a.Info == b.Info && a.Hymnal == b.Hymnal && sameContent(a.Content, b.Content) &&
           a.Groups == b.Groups && a.SynchoraSongGUID == b.SynchoraSongGUID &&
           a.SynchoraSongTitle == b.SynchoraSongTitle && a.SynchoraCreate == b.SynchoraCreate &&
           a.SynchoraModified == b.SynchoraModified;
}
