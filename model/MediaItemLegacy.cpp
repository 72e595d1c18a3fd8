// The media cue record of the oldest binary script files (below version 30): one
// layout for every media cue type, with the text-bearing cues' text part after it.
#include "model/MediaItem.h"

#include "media/TransitionTable.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Layout kinds in the numbering of the oldest files.
int ToLegacyLayoutKind(int kind, int cueType)
{
    if (cueType == CueTypeVideo && kind == 4)
        return 3;
    switch (kind) {
    case 7: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return kind;
    }
}

// A red component the oldest files reserved moves by one.
int32_t AdjustOldColor(int32_t color)
{
    switch (color & 0xFF) {
    case 0: return (color & ~0xFF) | 1;
    case 128: return (color & ~0xFF) | 129;
    case 192: return (color & ~0xFF) | 193;
    case 255: return (color & ~0xFF) | 254;
    default: return color;
    }
}

int32_t ReadFlag(CArchive& ar)
{
    int32_t flag = 0;
    ar >> flag;
    if (flag != 0 && flag != 1)
        throw CArchiveException(CArchiveException::genericException);
    return flag;
}

bool HasTransitionPart(int cueType)
{
    switch (cueType) {
    case CueTypeText: case CueTypeBible: case CueTypeImage: case CueTypeLyric: case CueTypeWeb:
    case CueTypeKey: case CueTypePDF:
        return true;
    default:
        return false;
    }
}

// The stored transition number of a group position: files of version 12 and later
// hold the legacy group number, older ones a single legacy transition number.
int32_t ToStoredTransition(int32_t group, int32_t variant, int version)
{
    const CEffectArray& table = GetPictureTransitionTable();
    if (group < 0)
        return group;
    if (version >= 12) {
        try {
            return table.GetLegacyIndex(group);
        } catch (const CInvalidArgException&) {
            return 1;
        }
    }
    for (int number = 0; number <= 37; ++number) {
        int g = 0, v = 0;
        MapLegacyTransitionNumber(number, table, g, v);
        if (g == group && v == variant)
            return number;
    }
    return 0;
}

} // namespace

// Steps common to every cue: head, source path, advance, play and volume, notes.
void CMediaItem::StoreLegacyRecord(CArchive& ar, int version) const
{
    auto& self = const_cast<CMediaItem&>(*this);
    const bool sound = GetCueType() == CueTypeSound;
    CMediaData& data = sound ? static_cast<CMediaData&>(self.Soundtrack) : static_cast<CMediaData&>(self.Foreground);
    StoreMediaPart(ar, version);
    data.SerializeSourcePath(ar, &self, sound ? kLayerSoundtrack : kLayerForeground);
    ar << int32_t(Advance > 2 ? 2 : Advance) << AdvanceTime << Skip << data.PlayTimes << UniqueNumber;
    ar << int32_t(Soundtrack.EndsWithCue == 0 ? 1 : 0) << int32_t{0};
    ar << uint16_t(int16_t((data.SoundVolume - 10) * 500)) << uint16_t(data.Mute);
    WriteNotesText(ar);
    if (sound)
        return;

    const bool ownLayout = GetCueType() == CueTypeImage || GetCueType() == CueTypeVideo;
    const CMediaData& laid = ownLayout ? static_cast<const CMediaData&>(Foreground)
                                       : static_cast<const CMediaData&>(Background);
    const int laidType = ownLayout ? GetCueType() : Background.GetBackgroundCueType();
    ar << int32_t(ToLegacyLayoutKind(laid.LayoutType2, laidType));
    laid.Layout.Store(ar, version);
    ar << Background.BackgroundColor;
    ar << int32_t(Foreground.PlayTimes == 0 ? 1 : 0) << int32_t{0};
    const bool soundFile = Soundtrack.SourceType == kSourceFile;
    ar << int32_t(soundFile ? 1 : 0) << int32_t{0};
    if (soundFile) {
        // The soundtrack travels as a sound cue of its own; only its soundtrack is read
        // back, so the rest is a new sound cue's.
        CMediaItem embedded(CueTypeSound);
        embedded.Soundtrack.CopyFrom(Soundtrack);
        embedded.Title = Title;
        embedded.StoreLegacyRecord(ar, version);
    }

    if (HasTransitionPart(GetCueType())) {
        ar << ToStoredTransition(Foreground.TransNumber1, Foreground.SubTrans, version) << Foreground.Grain;
        self.Soundtrack.SerializeSourcePath(ar, &self, kLayerSoundtrack);
        ar << int32_t(Soundtrack.EndsWithCue == 0 ? 1 : 0) << Foreground.StepDelay << Foreground.SubTrans;
        ar << int32_t{0} << int32_t{0};
    } else if (GetCueType() == CueTypeAnimation) {
        ar << int32_t(Foreground.PlayTimes == 0 ? 1 : 0) << Foreground.SetBGColor;
        for (int i = 0; i < 6; ++i)
            ar << int32_t{0};
    } else if (GetCueType() == CueTypePowerPoint) {
        ar << int32_t(AutoExpand ? 1 : 0) << int32_t(AutoCollapse ? 1 : 0) << int32_t(NotShowOneSubcue ? 1 : 0);
        ar << int32_t{0} << int32_t{0} << int32_t{0};
    }
}

void CMediaItem::LoadLegacyRecord(CArchive& ar, int version)
{
    const bool sound = GetCueType() == CueTypeSound;
    CMediaData& data = sound ? static_cast<CMediaData&>(Soundtrack) : static_cast<CMediaData&>(Foreground);
    LoadMediaPart(ar, version);
    data.SerializeSourcePath(ar, this, sound ? kLayerSoundtrack : kLayerForeground);
    int32_t reserved = 0;
    ar >> Advance >> AdvanceTime >> Skip >> data.PlayTimes >> UniqueNumber;
    if (Advance >= 2)
        Advance = 3;
    Soundtrack.EndsWithCue = ReadFlag(ar) == 0 ? 1 : 0;
    ar >> reserved;
    int16_t volume = 0, mute = 0;
    ar >> volume >> mute;
    data.SoundVolume = std::clamp(volume / 500 + 10, 0, 10);
    data.Mute = mute;
    ReadNotesText(ar);
    if (sound)
        return;

    const bool ownLayout = GetCueType() == CueTypeImage || GetCueType() == CueTypeVideo;
    CMediaData& laid = ownLayout ? static_cast<CMediaData&>(Foreground) : static_cast<CMediaData&>(Background);
    int32_t kind = 0;
    ar >> kind;
    if (ownLayout)
        laid.LayoutType2 = CMediaData::ConvertLegacyLayoutKind(kind, GetCueType());
    else if (IsTextItem())
        laid.LayoutType2 = kind;   // converted once the background's path is read
    else
        laid.LayoutType2 = CMediaData::ConvertLegacyLayoutKind(kind, CueTypeImage);
    laid.Layout.Load(ar, version);
    int32_t color = 0;
    ar >> color;
    Background.BackgroundColor = AdjustOldColor(color);
    if (Background.SourceType == kSourceNone)
        Background.SourceType = kSourceColor;
    if (ReadFlag(ar) != 0)
        Foreground.PlayTimes = 0;
    ar >> reserved;
    const int32_t soundFile = ReadFlag(ar);
    ar >> reserved;
    if (soundFile) {
        // The sound cue follows, or, in files of older writers, one more value and then
        // the sound cue; either way the cue's own record starts with its type.
        int32_t value = 0;
        ar >> value;
        if (value != CueTypeSound) {
            ar >> value;
        } else if (CFile* file = ar.GetFile()) {
            const uint64_t at = file->GetPosition();
            int32_t next = 0;
            if (ar.Remaining() >= 4) {
                ar >> next;
                if (next != CueTypeSound)
                    file->Seek(at);
            }
        }
        if (value != CueTypeSound)
            throw CArchiveException(CArchiveException::genericException);
        CMediaItem embedded(CueTypeSound);
        embedded.LoadLegacyRecord(ar, version);
        Soundtrack.CopyFrom(embedded.Soundtrack);
    }

    if (HasTransitionPart(GetCueType())) {
        int32_t transition = 0;
        ar >> transition >> Foreground.Grain;
        // The soundtrack's path once more; the sound cue before it may have brought
        // the same file with its play settings, which a new assignment would reset.
        wxString soundPath;
        ar >> soundPath;
        if (!soundPath.empty() && !(Soundtrack.SourceType == kSourceFile && Soundtrack.Path == soundPath))
            Soundtrack.SetSource(soundPath, kSourceFile, this, kLayerSoundtrack);
        Soundtrack.EndsWithCue = ReadFlag(ar) == 0 ? 1 : 0;
        ar >> Foreground.StepDelay >> Foreground.SubTrans >> reserved >> reserved;
        const CEffectArray& table = GetPictureTransitionTable();
        if (version >= 12) {
            try {
                Foreground.TransNumber1 = table.GetIndexFromLegacy(transition);
            } catch (const CInvalidArgException&) {
                Foreground.TransNumber1 = 1;   // past the table: dissolve
            }
        } else {
            int group = 0, variant = -1;
            MapLegacyTransitionNumber(transition, table, group, variant);
            Foreground.TransNumber1 = group;
            Foreground.SubTrans = variant;
        }
    } else if (GetCueType() == CueTypeAnimation) {
        if (ReadFlag(ar) != 0)
            Foreground.PlayTimes = 0;
        ar >> Foreground.SetBGColor;
        for (int i = 0; i < 6; ++i)
            ar >> reserved;
    } else if (GetCueType() == CueTypePowerPoint) {
        AutoExpand = ReadFlag(ar);
        AutoCollapse = ReadFlag(ar);
        NotShowOneSubcue = ReadFlag(ar);
        ar >> reserved >> reserved >> reserved;
        const wxString path = Foreground.Path;
        SetContent(path, path.empty() ? -1 : kSourceFile);
    }
}
