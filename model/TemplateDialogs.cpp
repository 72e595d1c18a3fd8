/*
 * Works out what the template windows show and store. Gallery rows come from the store's templates
 * for the cue's type and are matched to the cue by template name, ignoring case. The property
 * lists turn a cue's flag masks into checkable rows, CheckedTemplateMask turns rows back into a
 * mask, and StoreTemplatePropertyMasks writes four such masks into a cue. CreateTemplateFromCue
 * fills a fresh cue through the same kind of masks.
 */
#include "model/TemplateDialogs.h"

#include "base/GlobalHelpers.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"

#include <algorithm>
#include <ctime>

TemplateGalleryRows BuildTemplateGalleryRows(const CMainItem* cue, const CCueTemplateStore& store)
{
    TemplateGalleryRows result;
    if (!cue)
        return result;
    const int type = cue->GetCueType();
    const CMainItemArray& list = store.GetTemplates(type);
    const wxString& defaultName = const_cast<CCueTemplateStore&>(store).DefaultTemplateNames()[type];
    const CMainItem* selected = nullptr;
    std::vector<TemplateGalleryRow>& rows = result.rows;
    rows.reserve(static_cast<size_t>(list.GetSize()) + 1);
    for (int i = 0; i < list.GetSize(); ++i) {
        auto* templ = static_cast<CMainItem*>(list.GetAt(i));
        const bool isDefault = templ->Template.IsSameAs(defaultName, false);
        const bool current = templ->Template.IsSameAs(cue->Template, false);
        // The name alone is not enough: the cue also has to carry the template's present
        // modification time, or its row counts as outdated.
        const bool upToDate = current && templ->ModificationTime == cue->TemplateModified;
        TemplateGalleryRow row;
        row.name = templ->Template;
        row.image = isDefault ? kTemplateImageDefault : kTemplateImagePlain;
        // Rows other than an up-to-date current one get the outdated offset: a plain row 0 + 2 =
        // 2, the default row 1 + 2 = 3.
        row.selectedImage = upToDate ? row.image : row.image + kTemplateImageOutdated;
        row.templ = templ;
        // The default row stands first; the others keep list order.
        const size_t at = isDefault ? 0 : std::min(static_cast<size_t>(i), rows.size());
        // With the default third in the store, two rows are already in place, it goes in at 0 and
        // pushes them down, and the next template goes in at 3, the end.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
        if (current)
            selected = templ;
    }
    // The row is looked up by pointer once the list is complete; an index noted inside the loop
    // would be one too low after a later insert of the default row at 0.
    if (selected) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].templ == selected)
                result.selection = static_cast<int>(i);
    } else if (!cue->Template.empty()) {
        // The null template pointer marks the row as having nothing behind it, which is why
        // CanSetAsDefaultTemplate turns it down.
        rows.push_back({cue->Template, kTemplateImageMissing, kTemplateImageMissing, nullptr});
        result.selection = static_cast<int>(rows.size()) - 1;
    }
    return result;
}

int FindRowAfterDecline(const std::vector<TemplateGalleryRow>& rows, const CMainItem* cue)
{
    if (!cue)
        return rows.empty() ? -1 : 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name.IsSameAs(cue->Template, false))
            return static_cast<int>(i);
    return -1;
}

bool CanSetAsDefaultTemplate(const TemplateGalleryRow* row, const CMainItem* cue, const CCueTemplateStore& store)
{
    if (!row || !row->templ || !cue)
        return false;
    return row->name != const_cast<CCueTemplateStore&>(store).DefaultTemplateNames()[cue->GetCueType()];
}

// ------------------------------------------------------------------ property selection

namespace {

// The place of an id gives its bit: first 1, second 2, third 4. With mask 5 the first and third
// rows start checked. Moving an id would change what stored masks mean.
TemplatePropertyList MakeList(std::initializer_list<unsigned> ids, uint32_t mask)
{
    TemplatePropertyList list;
    uint32_t bit = 1;
    for (unsigned id : ids) {
        list.rows.push_back({LoadResString(id), bit, (mask & bit) != 0});
        bit <<= 1;
    }
    return list;
}

// Rows carry their own bit, so removing one does not shift the others. CheckedTemplateMask no
// longer sees the removed row, so that bit comes out as 0.
void RemoveBit(TemplatePropertyList& list, uint32_t bit)
{
    list.rows.erase(std::remove_if(list.rows.begin(), list.rows.end(),
                                   [bit](const TemplatePropertyRow& row) { return row.bit == bit; }),
                    list.rows.end());
}

// Each value has to match the place of its id in the lists passed to MakeList: kOtherStage = 64 is
// the seventh id there, kLayerOut = 256 the ninth.
enum : uint32_t {
    kOtherNote = 4, kOtherTransition = 8, kOtherAction = 16, kOtherAdvance = 32, kOtherStage = 64,
    kLayerContent = 1, kLayerEffects = 2, kLayerFormat = 4, kLayerHeader = 8, kLayerFooter = 16,
    kLayerTitleScreen = 32, kLayerIn = 64, kLayerPlay = 128, kLayerOut = 256,
};

} // namespace

TemplatePropertyLists BuildTemplatePropertyLists(const CMainItem* s)
{
    TemplatePropertyLists lists;
    if (!s)
        return lists;
    uint32_t fg = 0, bg = 0, st = 0;
    GetTemplateLayerMasks(*s, fg, bg, st);
    const std::initializer_list<unsigned> layerIds = {213, 214, 215, 216, 217, 218, 219, 220, 221};
    TemplatePropertyList& other = lists[kTemplateListOther] =
        MakeList({185, 209, 41782, 210, 211, 212, 60123}, s->TemplateFlags);
    TemplatePropertyList& fore = lists[kTemplateListForeground] = MakeList(layerIds, fg);
    TemplatePropertyList& back = lists[kTemplateListBackground] = MakeList(layerIds, bg);
    TemplatePropertyList& sound = lists[kTemplateListSoundtrack] = MakeList(layerIds, st);
    if (s->IsDBItem()) {
        // The nine layer rows use the bits 1 to 256, so these extra rows carry on at 512.
        fore.rows.push_back({"Auto-insert title page", 512, (fg & 512) != 0});
        fore.rows.push_back({"Auto-insert blank page first", 1024, (fg & 1024) != 0});
        fore.rows.push_back({"Auto-insert blank page last", 2048, (fg & 2048) != 0});
    }

    const int t = s->GetCueType();
    const bool control = s->IsScriptControl();
    if (!s->IsNotSound())
        RemoveBit(other, kOtherStage);
    // The action row stays for script controls only. Of those, cues of type CueTypeScriptControl
    // lose the advance row, while the others keep both.
    if (!control)
        RemoveBit(other, kOtherAction);
    else if (t == CueTypeScriptControl)
        RemoveBit(other, kOtherAdvance);
    if (control || t == CueTypeSound || t == CueTypePowerPoint || t == CueTypePDF)
        RemoveBit(other, kOtherTransition);
    if (s->IsTextItem() || control || t == CueTypeVideo || t == CueTypeSound)
        RemoveBit(other, kOtherNote);

    for (uint32_t bit : {kLayerOut, kLayerIn, kLayerTitleScreen, kLayerFooter, kLayerHeader})
        RemoveBit(fore, bit);
    if (t != CueTypeVideo && t != CueTypeAnimation)
        RemoveBit(fore, kLayerPlay);
    if (t == CueTypePowerPoint || t == CueTypePDF)
        RemoveBit(fore, kLayerEffects);
    if (s->IsTextItem())
        RemoveBit(fore, kLayerContent);
    // Disabling a list leaves its rows and their checks in place, so CheckedTemplateMask still
    // counts them.
    fore.enabled = !(t == CueTypeSound || control);

    for (uint32_t bit : {kLayerTitleScreen, kLayerFooter, kLayerHeader, kLayerEffects})
        RemoveBit(back, bit);
    back.enabled = !(t == CueTypeSound || t == CueTypePowerPoint || control);

    for (uint32_t bit : {kLayerTitleScreen, kLayerFooter, kLayerHeader, kLayerFormat, kLayerEffects})
        RemoveBit(sound, bit);
    sound.enabled = !control;
    return lists;
}

uint32_t CheckedTemplateMask(const TemplatePropertyList& list)
{
    uint32_t mask = 0;
    for (const TemplatePropertyRow& row : list.rows)
        if (row.checked)
            mask |= row.bit;
    return mask;
}

void StoreTemplatePropertyMasks(CMainItem& source, const std::array<uint32_t, 4>& masks)
{
    source.TemplateFlags = masks[kTemplateListOther];
    // The check guards the cast below; for a cue without media layers the three layer masks are
    // dropped.
    if (!source.IsMediaItem())
        return;
    auto& media = static_cast<CMediaItem&>(source);
    media.Foreground.TemplateFlags = static_cast<int32_t>(masks[kTemplateListForeground]);
    media.Background.TemplateFlags = static_cast<int32_t>(masks[kTemplateListBackground]);
    media.Soundtrack.TemplateFlags = static_cast<int32_t>(masks[kTemplateListSoundtrack]);
}

// ------------------------------------------------------------------ making templates

std::unique_ptr<CMainItem> CreateTemplateFromCue(const CMainItem* cue, const CMainItem* source, int saveMode)
{
    if (!cue)
        return nullptr;
    std::unique_ptr<CMainItem> templ = CreateItemByCueType(cue->GetCueType(), false);
    if (!templ)
        return nullptr;
    if (templ->IsMediaItem())
        static_cast<CMediaItem&>(*templ).Slides.RemoveAll();
    if (source) {
        uint32_t fg = 0, bg = 0, st = 0;
        GetTemplateLayerMasks(*source, fg, bg, st);
        // False only with a current page and saveMode 1: page 0 in mode 1 gives false, page -1 in
        // mode 1 still gives true.
        const bool wholeCue = !(source->CurrentPage >= 0 && saveMode == 1);
        templ->ApplyTemplate(source->TemplateFlags, fg, bg, st, source, wholeCue, false);
        // The new template keeps the selection it was made with.
        StoreTemplatePropertyMasks(*templ, {source->TemplateFlags, fg, bg, st});
    }
    // BuildTemplateGalleryRows compares this time with the cue's TemplateModified; a time that is
    // already set is kept.
    if (templ->ModificationTime == 0)
        templ->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    return templ;
}
