/*
 * Keeps a cue's skip state and operator notes, and carries them through colours, templates, merged
 * editing, the binary record and XML. Notes live as separate lines and are joined or split
 * whenever they cross a boundary as one string. The binary record here holds no notes text; that
 * goes through its own pair of methods.
 */
#include "model/PreNotesItem.h"

#include "base/XmlExchange.h"

wxString CPreNotesItem::GetNotesText() const
{
    wxString text;
    for (size_t i = 0; i < NotesLines.size(); ++i) {
        if (i)
            text += "\r\n";
        text += NotesLines[i];
    }
    return text;
}

void CPreNotesItem::SetNotesText(const wxString& text)
{
    NotesLines.clear();
    if (text.empty())
        return;
    wxString line;
    // Splits at '\n' and drops every '\r', so "a\r\nb" gives two lines. A final newline leaves an
    // empty last line, which lets GetNotesText give the newline back.
    for (wxUniChar c : text) {
        if (c == '\n') {
            NotesLines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    NotesLines.push_back(line);
}

bool CPreNotesItem::IsSkipped(bool useGlobalSwitch) const
{
    if (Skip != 0)
        return true;
    // Climbs the parents recursively with the same switch, so a section whose type the options
    // skip takes its cues with it.
    if (Parent && Parent->IsPreNotesItem() && static_cast<const CPreNotesItem*>(Parent)->IsSkipped(useGlobalSwitch))
        return true;
    return useGlobalSwitch && GetCueListColors().SkipsType(GetCueType());
}

COLORREF CPreNotesItem::GetStateColor() const
{
    const CueListColors& colors = GetCueListColors();
    if (!CanFire())
        return colors.FaultCueColor;
    if (Live)
        return colors.FiredCueColor;
    return IsSkipped(false) ? colors.SkippedCueColor : colors.TypeColor(GetCueType());
}

COLORREF CPreNotesItem::GetTypeColor() const
{
    const CueListColors& colors = GetCueListColors();
    if (!CanFire())
        return colors.FaultCueColor;
    return IsSkipped(false) ? colors.SkippedCueColor : colors.TypeColor(GetCueType());
}

void CPreNotesItem::ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                                  uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                                  bool fromTemplateRun)
{
    CMainItem::ApplyTemplate(flags, foregroundFlags, backgroundFlags, soundtrackFlags, templ, applyNow,
                             fromTemplateRun);
    // The base part has already run by now; a template run without applyNow leaves the fields
    // below untouched.
    if (!templ || (fromTemplateRun && !applyNow) || !templ->IsPreNotesItem())
        return;
    const auto* t = static_cast<const CPreNotesItem*>(templ);
    if (flags & TemplateFlagNotesAndFormat) {
        NotesLines = t->NotesLines;
        NotesType = t->NotesType;
    }
    if (flags & TemplateFlagListAndSkip)
        Skip = t->Skip;
}

int CPreNotesItem::MergeSettings(CMainItem& other, bool collect, int reserved)
{
    if (other.IsPreNotesItem()) {
        auto& o = static_cast<CPreNotesItem&>(other);
        // Collecting gathers the other cues' values into this object, with a marker where they
        // differ: Skip 0 against 1 becomes kMergeMixedFlag. The second pass writes back to each
        // cue whatever is not marked, so mixed values stay as each cue had them.
        if (collect) {
            if (Skip != o.Skip)
                Skip = kMergeMixedFlag;
            if (NotesLines != o.NotesLines)
                NotesLines = {kMergeMixedText};
        } else {
            if (Skip != kMergeMixedFlag)
                o.Skip = Skip;
            // The empty test guards front() and also lets empty notes through, which clears the
            // other cue's notes.
            if (NotesLines.empty() || NotesLines.front() != kMergeMixedText)
                o.NotesLines = NotesLines;
        }
    }
    return CMainItem::MergeSettings(other, collect, reserved);
}

void CPreNotesItem::Store(CArchive& ar, int version) const
{
    ar << static_cast<int32_t>(GetCueType());
    ar << Title;
    if (version >= 30) {
        StoreMainPart(ar, version);
        ar << Skip << NotesType;
    }
}

void CPreNotesItem::Load(CArchive& ar, int version)
{
    // Store writes the cue type first but it is not read here: the caller must have consumed it
    // already. Below version 30 the record ends after the title, and Skip and NotesType keep their
    // current values.
    ar >> Title;
    if (version >= 30) {
        LoadMainPart(ar, version);
        ar >> Skip >> NotesType;
    }
}

void CPreNotesItem::WriteNotesText(CArchive& ar) const
{
    ar << GetNotesText();
}

void CPreNotesItem::ReadNotesText(CArchive& ar)
{
    wxString text;
    ar >> text;
    SetNotesText(text);
}

void CPreNotesItem::ExchangePreNotesXml(pugi::xml_node node, bool save)
{
    if (save) {
        int32_t fadeIn = 0, fadeOut = 0, timeIn = 1, timeOut = 1;
        ExchangeIntProperty(fadeIn, "bFadeIn", true, node);
        ExchangeIntProperty(fadeOut, "bFadeOut", true, node);
        ExchangeIntProperty(timeIn, "TimeFadeIn", true, node);
        ExchangeIntProperty(timeOut, "TimeFadeOut", true, node);
    }
    ExchangeIntProperty(Skip, "Skip", save, node);
    // When loading a node without this element, NotesType keeps its current value.
    if (save || node.child("NotesType"))
        ExchangeIntProperty(NotesType, "NotesType", save, node);
    wxString notes = save ? GetNotesText() : wxString();
    ExchangeXmlString(notes, "Notes", save, node);
    if (!save)
        SetNotesText(notes);
}
