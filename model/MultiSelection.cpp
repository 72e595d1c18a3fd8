/*
 * Reduces a list of selected cues to one working cue. The list is first cleared of entries that
 * can't take part, then a single cue type is folded from the cues left, the first cue is copied
 * into an item of that type, and the others are merged into the copy in list order. Mixed
 * selections are settled partly by the background in effect on a cue's current page, so the slide
 * lookup and the two background tests here also feed the choice of type.
 */
#include "model/MultiSelection.h"

#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"

namespace {

bool IsTextLike(int type)
{
    return type == CueTypeText || type == CueTypeBible || type == CueTypeLyric;
}

// The result refers into the cue itself, so it must not outlive the cue or a change to its slides.
// A current page outside the slides falls back to the cue's own background.
const CMediaData& BackgroundInEffect(const CMediaItem& cue)
{
    const int slide = ResolveBackgroundSlide(cue, cue.CurrentPage);
    return slide < 0 ? cue.Background : cue.Slides[slide].Background;
}

bool IsFileLikeSource(int32_t sourceType)
{
    return sourceType == kSourceFile || sourceType == kSourceObsolete || sourceType == kSourceBookBack;
}

// The common type after a cue of an animation-like type: pictures and videos keep theirs.
int AfterAnimation(int common)
{
    return common == CueTypeImage || common == CueTypeVideo ? common : CueTypeAnimation;
}

// Expects a cue whose type differs from the common one, which the caller ensures: two web cues
// passed here would come out as Animation. A PDF cue after a picture leaves Image, while after a
// Bible cue it gives Animation.
int CombineCueType(int common, const CMainItem& cue)
{
    const int t = cue.GetCueType();
    const auto* media = dynamic_cast<const CMediaItem*>(&cue);
    switch (t) {
    case CueTypeText:
    case CueTypeBible:
    case CueTypeLyric: {
        if (IsTextLike(common))
            return CueTypeText;
        // A text cue met by a non-text type counts as what its own background shows; slide
        // backgrounds are not looked at here. No background type counts as a picture.
        const int implied = media ? media->Background.GetCueTypeForLayer(0, kLayerBackground) : kNoCueType;
        if (implied == CueTypeVideo)
            return CueTypeVideo;
        if (implied == CueTypeImage || implied == kNoCueType)
            return common == CueTypeVideo ? CueTypeVideo : CueTypeImage;
        return AfterAnimation(common);
    }
    case CueTypeImage:
        // A picture or video type reached so far stands, whatever background this cue has; the
        // background tests decide just for the other types.
        if (common == CueTypeImage || common == CueTypeVideo)
            return common;
        if (media && IsBackgroundFlash(*media))
            return CueTypeAnimation;
        return media && IsBackgroundVideo(*media) ? CueTypeVideo : CueTypeImage;
    case CueTypeVideo:
        if (common == CueTypeVideo)
            return common;
        // A Flash background turns the type to Animation except after pictures, where the video
        // type is taken.
        if (media && IsBackgroundFlash(*media))
            return common == CueTypeImage ? CueTypeVideo : CueTypeAnimation;
        return CueTypeVideo;
    case CueTypeSound:
        return CueTypeSound;
    case CueTypeAnimation:
    case CueTypePowerPoint:
    case CueTypeWeb:
    case CueTypePDF:
        return AfterAnimation(common);
    default:
        return common;
    }
}

// The media cue part of `source` copied into a text cue; what the source's own class
// adds beyond the media cue stays behind.
std::unique_ptr<CMainItem> TextCopyOf(const CMediaItem& source)
{
    auto text = std::make_unique<CTextItem>();
    // Assigns the base part alone, so the fields outside it have to be carried over one by one
    // below. A new field of that sort needs its own line here.
    static_cast<CMediaCue&>(*text) = static_cast<const CMediaCue&>(source);
    // The type is set, not taken from the source, which may be a Bible or lyric cue.
    text->StoredCueType = CueTypeText;
    text->Skip = source.Skip;
    text->Live = source.Live;
    text->NotesType = source.NotesType;
    text->NotesLines = source.NotesLines;
    text->BuiltInKeyItem = source.BuiltInKeyItem;
    text->StageLayoutType = source.StageLayoutType;
    text->StageTextData = source.StageTextData;
    text->StageData = source.StageData;
    text->StageLayout = source.StageLayout;
    text->Index = source.Index;
    text->Title = source.Title;
    text->Expanded = source.Expanded;
    text->AutoExpand = source.AutoExpand;
    text->AutoCollapse = source.AutoCollapse;
    text->NotShowOneSubcue = source.NotShowOneSubcue;
    text->HideThumbnails = source.HideThumbnails;
    text->CueNameType = source.CueNameType;
    text->TemplateDescription = source.TemplateDescription;
    text->CreateTime = source.CreateTime;
    text->ModificationTime = source.ModificationTime;
    text->TemplateModified = source.TemplateModified;
    text->Template = source.Template;
    text->LoopCommand = source.LoopCommand;
    text->ParentUniqueNumber = source.ParentUniqueNumber;
    text->UniqueNumber = source.UniqueNumber;
    text->CurrentPage = source.CurrentPage;
    text->TemplateFlags = source.TemplateFlags;
    return text;
}

// Null when the cue is not of class T; MakeWorkingItem then falls back to a new item.
template <typename T>
std::unique_ptr<CMainItem> CopyAs(const CMainItem& first)
{
    if (const auto* typed = dynamic_cast<const T*>(&first))
        return std::make_unique<T>(*typed);
    return nullptr;
}

// The common type may differ from the first cue's own type, so the class of the copy follows the
// common type and not the cue.
std::unique_ptr<CMainItem> MakeWorkingItem(const CMainItem& first, int common)
{
    const auto* media = dynamic_cast<const CMediaItem*>(&first);
    std::unique_ptr<CMainItem> item;
    switch (common) {
    case CueTypeText:
        if (media)
            item = TextCopyOf(*media);
        break;
    case CueTypeBible: item = CopyAs<CBibleItem>(first); break;
    case CueTypeLyric: item = CopyAs<CLyricItem>(first); break;
    case CueTypePowerPoint: item = CopyAs<CPowerPointItem>(first); break;
    case CueTypePDF: item = CopyAs<CPDFItem>(first); break;
    case CueTypeImage:
    case CueTypeVideo:
    case CueTypeSound:
    case CueTypeAnimation:
        if (media) {
            // Copies just the CMediaItem part, even from a derived cue, so the stored type must be
            // set to the common one afterwards.
            auto copy = std::make_unique<CMediaItem>(*media);
            copy->StoredCueType = common;
            item = std::move(copy);
        }
        break;
    default:
        // Every cue of such a selection has the first cue's type: a copy of it keeps
        // the values they may share (an empty new item would mark them all as mixed).
        item = CloneItem(first);
        break;
    }
    // Reached when the first cue's class doesn't suit the common type. The result can still be
    // null, which the caller checks.
    if (!item)
        item = CreateItemByCueType(common, false);
    return item;
}

} // namespace

int ResolveBackgroundSlide(const CMediaItem& cue, int index)
{
    if (index < 0 || index >= cue.Slides.GetSize())
        return -1;
    int found = index;
    if (cue.Slides[index].Background.SourceType == kSourceInheritStanza) {
        found = -1;
        // The search starts one slide back and stops at the nearest stanza start. With Sub values
        // 1, 2, 3, 1, 2 and index 4 it finds slide 3, not slide 0.
        for (int i = index - 1; i >= 0; --i)
            if (cue.Slides[i].Sub == 1) {
                found = i;
                break;
            }
        if (found < 0)
            return -1;
    }
    // Tested on the slide found, so a stanza start that inherits from the cue sends its whole
    // stanza to the cue's background.
    return cue.Slides[found].Background.SourceType == kSourceInheritCue ? -1 : found;
}

bool IsBackgroundFlash(const CMediaItem& cue)
{
    const CMediaData& bg = BackgroundInEffect(cue);
    return IsFileLikeSource(bg.SourceType) && bg.GetCueTypeForLayer(0, kLayerBackground) == CueTypeAnimation;
}

bool IsBackgroundVideo(const CMediaItem& cue)
{
    const CMediaData& bg = BackgroundInEffect(cue);
    // Captures and DVDs count as video by their source alone, before the file-like test that would
    // turn them down.
    if (bg.SourceType == kSourceCapture || bg.SourceType == kSourceDvd)
        return true;
    return IsFileLikeSource(bg.SourceType) && bg.GetCueTypeForLayer(0, kLayerBackground) == CueTypeVideo;
}

int GetMultiSelectionCueType(const CMainItemArray& list)
{
    const CMainItem* first = nullptr;
    int common = -1;
    for (CItem* entry : list) {
        const auto* cue = dynamic_cast<const CMainItem*>(entry);
        if (!cue)
            continue;
        if (!first) {
            first = cue;
            common = cue->GetCueType();
            continue;
        }
        if (cue->GetCueType() == common)
            continue;
        // Each step knows the type so far, not the earlier cues, so order counts: PowerPoint
        // followed by text over a picture gives Image, the reverse order gives Animation.
        common = CombineCueType(common, *cue);
        // Going on could lose the sound type, since a later picture cue would replace it.
        if (common == CueTypeSound)
            break; // a sound cue decides for the whole selection
    }
    return common;
}

std::unique_ptr<CMainItem> CreateMultiSelectionItem(CMainItemArray& list)
{
    // Runs backwards so that a removal doesn't shift the entries still to be visited. The caller's
    // list stays shortened, even when null is returned.
    for (int i = list.GetSize() - 1; i >= 0; --i) {
        const int type = list[i]->GetCueType();
        if (type == CueTypeComment || type == CueTypeScriptControl || !dynamic_cast<CMainItem*>(list[i]))
            list.RemoveAt(i);
    }
    if (list.IsEmpty())
        return nullptr;
    // The static casts here and in the merge below rely on the loop above having removed entries
    // that are not CMainItem.
    auto& first = static_cast<CMainItem&>(*list[0]);
    std::unique_ptr<CMainItem> item = MakeWorkingItem(first, GetMultiSelectionCueType(list));
    if (!item)
        return nullptr;
    // Starts at 1 because the first cue is already the source of the copy.
    for (int i = 1; i < list.GetSize(); ++i)
        item->MergeSettings(static_cast<CMainItem&>(*list[i]), true);
    return item;
}
