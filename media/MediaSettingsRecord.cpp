/*
 * Copies a picture layout record to and from the binary archive and XML, and merges it field by
 * field over a selection; Store and Load must keep the same field order, as the binary form
 * carries no names.
 */
#include "media/MediaSettingsRecord.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

void MediaSettingsRecord::Store(CArchive& ar, int version) const
{
    ar << KeepRatio;
    // Load reads and drops this pair. Without it, Load would take HorzPos and VertPos for the pair
    // and read the later fields from the wrong place.
    if (version < 30)
        ar << int32_t(0) << int32_t(0);
    ar << HorzPos << VertPos << Height << Width << X << Y;
}

void MediaSettingsRecord::Load(CArchive& ar, int version)
{
    ar >> KeepRatio;
    if (version < 30) {
        int32_t unused = 0;
        ar >> unused >> unused;
    }
    ar >> HorzPos >> VertPos >> Height >> Width >> X >> Y;
}

void MediaSettingsRecord::ExchangeXml(pugi::xml_node parent, const char* name, bool save,
                                      bool keepRatioOptional)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    ExchangeIntProperty(KeepRatio, "KeepRatio", save, node, keepRatioOptional);
    ExchangeIntProperty(HorzPos, "HorzPos", save, node);
    ExchangeIntProperty(VertPos, "VertPos", save, node);
    ExchangeIntProperty(Height, "Height", save, node);
    ExchangeIntProperty(Width, "Width", save, node);
    ExchangeIntProperty(X, "X", save, node);
    ExchangeIntProperty(Y, "Y", save, node);
}


bool MediaSettingsRecord::Merge(MediaSettingsRecord& other, bool collect)
{
    bool changed = false;
    // The |= runs the call on every line even after a difference was found; || would stop there
    // and leave later fields unmerged. Collecting a Height of 200 into a summary of 100 sets the
    // marker; a later 100 leaves it set and still returns true.
    changed |= MergeSelectionField(KeepRatio, other.KeepRatio, kMixedKeepRatio, collect);
    changed |= MergeSelectionField(HorzPos, other.HorzPos, kMixedPos, collect);
    changed |= MergeSelectionField(VertPos, other.VertPos, kMixedPos, collect);
    changed |= MergeSelectionField(Height, other.Height, kMixedValue, collect);
    changed |= MergeSelectionField(Width, other.Width, kMixedValue, collect);
    changed |= MergeSelectionField(X, other.X, kMixedValue, collect);
    changed |= MergeSelectionField(Y, other.Y, kMixedValue, collect);
    return changed;
}
