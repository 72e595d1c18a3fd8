/*
 * Holds the settings of a control cue and converts them between memory, a binary record and XML.
 * Store and Load name the same fields in the same order and have to be changed together.
 * ExchangeXml writes all field groups but reads the sound, file and dialog groups only for the
 * matching ControlType. Negative jump targets are special values; XML versions below 40 number
 * them and the sound actions differently, so ExchangeXml translates them both ways through local
 * copies, and saving leaves those members alone.
 */
#include "model/LoopItem.h"

#include "model/ControlFieldsXml.h"
#include "platform/StringTable.h"

CLoopItem::CLoopItem(int32_t controlType) : ControlType(controlType)
{
    // An inherited member cannot be named in this class's initializer list, so it is assigned
    // here.
    AdvanceTargetUnique = -3;
    Title = ControlType == ControlSound ? "Sound Control" : "Script Control";
}

wxString CLoopItem::GetDefaultName() const
{
    return ControlType != ControlScript ? StringTable::Load(178) : StringTable::Load(177);
}

wxString CLoopItem::GetDescription() const
{
    // Targets count from zero and are shown from one: a Go of 4 is shown as 5, a negative one as
    // 1. Without a GoLast the position after Index is taken, so an Index of 6 gives (6 + 1) + 1 =
    // 8.
    const int go = Go < 0 ? 1 : Go + 1;
    const int goLast = (GoLast >= 0 ? GoLast : Index + 1) + 1;
    return wxString::Format("Go%d(%d), %d(%d)", go, goLast, LoopCounter, PlayTimes);
}

void CLoopItem::SetGoTarget(int32_t target)
{
    Go = target;
    // A negative target names no cue, so the unique number is dropped with it. For a target of 0
    // or more UniqueGo is left as it was.
    if (target < 0)
        UniqueGo = -1;
}

void CLoopItem::SetGoLastTarget(int32_t target)
{
    GoLast = target;
    if (target < 0)
        UniqueGoLast = -1;
}

void CLoopItem::SetStartTimes(int32_t startAt, int32_t through)
{
    StartActionAt = startAt;
    // -1 means keep the present value, so -1 itself cannot be set this way.
    if (through != -1)
        StartThrough = through;
}

void CLoopItem::ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                              uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow, bool fromTemplateRun)
{
    CPreNotesItem::ApplyTemplate(flags, foregroundFlags, backgroundFlags, soundtrackFlags, templ, applyNow,
                                 fromTemplateRun);
    // The base part has been applied by now; the fields below need a template that is itself a
    // control cue. The cast gives null for another cue type as well as for a null template.
    const auto* t = dynamic_cast<const CLoopItem*>(templ);
    if (!t || (fromTemplateRun && !applyNow))
        return;
    // This bit covers the timing, repeat and sound settings. ControlType, the jump targets and the
    // file, dialog and key-out fields stay the cue's own.
    if (flags & 16) {
        StartActionAt = t->StartActionAt;
        PlayTimes = t->PlayTimes;
        Infinity = t->Infinity;
        StartThrough = t->StartThrough;
        Action = t->Action;
        Volume = t->Volume;
        bIsFade = t->bIsFade;
        FadeTime = t->FadeTime;
    }
    // The casts limit the assignment to the CMDAdvance part; without them the whole cue would be
    // overwritten.
    if (flags & 32)
        static_cast<CMDAdvance&>(*this) = static_cast<const CMDAdvance&>(*t);
}

void CLoopItem::Store(CArchive& ar, int version) const
{
    CPreNotesItem::Store(ar, version);
    ar << Go << PlayTimes << GoLast;
    ar << UniqueNumber << UniqueGo << UniqueGoLast;
    WriteNotesText(ar);
    // Older records end with the notes text. Load stops at the same place, or it would read into
    // the data that follows.
    if (version < 30)
        return;
    ar << Infinity << ControlType << StartActionAt << StartThrough << Action << Volume << bIsFade << FadeTime;
    ar << SoundReference.UniqueNumber << SoundReference.Page << SoundOrdinal;
    ar << TypeFileAction << bAskMeFirst << bAutoSave << Message << FilePath;
    ar << CloseToEnd << TimeCloseAfter << TransNumber << SubTrans << Grain << StepDelay << MessageMode;
    ar << Advance << AdvanceTime << AdvanceTarget << AdvanceTargetUnique;
}

void CLoopItem::Load(CArchive& ar, int version)
{
    CPreNotesItem::Load(ar, version);
    ar >> Go >> PlayTimes >> GoLast;
    // Version 10 numbers the target one higher, so a stored 5 becomes 4. Its GoLast is read to
    // keep the archive in step and then replaced.
    if (version == 10) {
        Go -= 1;
        GoLast = -1;
    }
    ar >> UniqueNumber >> UniqueGo >> UniqueGoLast;
    ReadNotesText(ar);
    if (version < 30)
        return;
    ar >> Infinity >> ControlType >> StartActionAt >> StartThrough >> Action >> Volume >> bIsFade >> FadeTime;
    ar >> SoundReference.UniqueNumber >> SoundReference.Page >> SoundOrdinal;
    ar >> TypeFileAction >> bAskMeFirst >> bAutoSave >> Message >> FilePath;
    ar >> CloseToEnd >> TimeCloseAfter >> TransNumber >> SubTrans >> Grain >> StepDelay >> MessageMode;
    ar >> Advance >> AdvanceTime >> AdvanceTarget >> AdvanceTargetUnique;
}

namespace {

// Old scripts numbered the sound-control actions differently.
int32_t ActionToOld(int32_t a)
{
    // Actions 0 and 2 share the old number 2, so both come back as 2. 3 goes out as 0 and 4 as 3,
    // and ActionFromOld turns these back into 3 and 4.
    switch (a) {
    case 0: case 2: return 2;
    case 3: return 0;
    case 4: return 3;
    default: return a;
    }
}

int32_t ActionFromOld(int32_t a)
{
    switch (a) {
    case 0: return 3;
    case 3: return 4;
    default: return a;
    }
}

} // namespace

pugi::xml_node CLoopItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                      const XmlExchangeContext& ctx)
{
    const bool old = ctx.version < 40;
    pugi::xml_node node = CMainItem::ExchangeXml(name, save, parent, ctx);
    ExchangeIntProperty(Skip, "Skip", save, node);

    int32_t go = Go;
    // In the old numbering -3 and -2 become -1, and other negative targets become -2. On loading,
    // -1 turns into -2 and other negatives into -1, so a Go of -3 returns as -2, while -1 survives
    // the round trip.
    if (save && old)
        go = (Go == -3 || Go == -2) ? -1 : Go < 0 ? -2 : Go;
    ExchangeIntProperty(go, "Go", save, node);
    if (!save)
        Go = !old || go >= 0 ? go : go == -1 ? -2 : -1;

    ExchangeIntProperty(PlayTimes, "PlayTimes", save, node);
    ExchangeIntProperty(Infinity, "Infinity", save, node);
    // In old documents a set Infinity overrules the play count, which is cleared whatever the
    // document says.
    if (!save && old && Infinity != 0)
        PlayTimes = 0;

    // Old versions get -1 for all negative values of GoLast. Reading turns that -1 into -3, the
    // member's default, so the special values are not told apart after a round trip.
    int32_t goLast = save && old && GoLast < 0 ? -1 : GoLast;
    ExchangeIntProperty(goLast, "GoLast", save, node);
    if (!save)
        GoLast = !old || goLast >= 0 ? goLast : goLast == -1 ? -3 : -1;

    if (save) {
        // The unique targets are written but not read here; a load leaves both members unchanged.
        int32_t uniqueGo = UniqueGo, uniqueGoLast = UniqueGoLast;
        ExchangeIntProperty(uniqueGo, "UniqueGo", true, node);
        ExchangeIntProperty(uniqueGoLast, "UniqueGoLast", true, node);
    }
    // The control cue has no media of its own; its advance settings travel in the
    // background record, which is otherwise a default one.
    CMediaDataBG background;
    background.ExchangeXml(this, this, "Background", save, node, ctx.mediaFolder, ctx.version, false);
    if (save) {
        // A default soundtrack that plays once is written and ignored on loading.
        CMediaDataST soundtrack;
        soundtrack.PlayTimes = 1;
        soundtrack.ExchangeXml(this, this, "Soundtrack", true, node, ctx.mediaFolder, ctx.version, false);
    }
    ExchangePreNotesXml(node, save);
    ExchangeIntProperty(ControlType, "ControlType", save, node);
    ExchangeIntProperty(StartActionAt, "StartActionAt", save, node);
    ExchangeIntProperty(StartThrough, "StartThrough", save, node);

    if (save || ControlType == ControlSound) {
        int32_t action = save && old ? ActionToOld(Action) : Action;
        ExchangeIntProperty(action, "Action", save, node);
        if (!save)
            Action = old ? ActionFromOld(action) : action;
        ExchangeCueReference(SoundReference, save, node, ctx.version);
        int32_t ordinal = SoundOrdinal;
        // The ordinal may be absent, and SoundOrdinal then keeps its value. In old documents it
        // also serves as the target's unique number, so this has to come after
        // ExchangeCueReference, whose result it replaces.
        if (ExchangeIntProperty(ordinal, "SoundOrdinal", save, node, true) && !save) {
            SoundOrdinal = ordinal;
            if (old)
                SoundReference.UniqueNumber = ordinal;
        }
        ExchangeSoundLevelXml(*this, save, node);
    }
    if (save || ControlType == ControlFile)
        ExchangeFileControlXml(*this, save, node);
    // Here the key-out fields travel with the dialog group.
    if (save || ControlType == ControlDialog) {
        ExchangeDialogControlXml(*this, save, node);
        ExchangeKeyOutXml(*this, save, node);
    }
    return node;
}

bool SameLoopCue(const CLoopItem& a, const CLoopItem& b)
{
    // LoopCounter, UniqueGo, UniqueGoLast and SoundOrdinal are not compared, so cues that differ
    // just in these count as equal.
    return a.Title == b.Title && a.CueNameType == b.CueNameType && a.UniqueNumber == b.UniqueNumber &&
           a.Skip == b.Skip && a.NotesLines == b.NotesLines && a.Go == b.Go && a.GoLast == b.GoLast &&
           a.PlayTimes == b.PlayTimes && a.Infinity == b.Infinity && a.ControlType == b.ControlType &&
           a.StartActionAt == b.StartActionAt && a.StartThrough == b.StartThrough && a.Action == b.Action &&
           a.Volume == b.Volume && a.bIsFade == b.bIsFade && a.FadeTime == b.FadeTime &&
           a.SoundReference == b.SoundReference && a.TypeFileAction == b.TypeFileAction &&
           a.bAskMeFirst == b.bAskMeFirst && a.bAutoSave == b.bAutoSave && a.Message == b.Message &&
           a.FilePath == b.FilePath && a.CloseToEnd == b.CloseToEnd && a.TimeCloseAfter == b.TimeCloseAfter &&
           a.MessageMode == b.MessageMode && a.TransNumber == b.TransNumber && a.SubTrans == b.SubTrans &&
           a.Grain == b.Grain && a.StepDelay == b.StepDelay &&
           static_cast<const CMDAdvance&>(a) == static_cast<const CMDAdvance&>(b);
}
