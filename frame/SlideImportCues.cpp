/*
 * Turns the chosen slides of an import into cues appended to the caller's list, selected by insert
 * command and import kind. Text cues start from the named template; each slide's text then passes
 * through the one shared control and is saved into a page. Loading, formatting and saving must
 * therefore finish for one slide before the next begins. A unique_ptr owns each cue until it is
 * complete and is released to the list. Progress steps over all slides, chosen or not, so it ends
 * at the slide count given as the range.
 */
#include "frame/SlideImportCues.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "frame/EditingCommands.h"
#include "model/CueTemplates.h"
#include "model/DBItem.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"

#include <ctime>

namespace {

enum : int { kInsertGraphicCue = 55055, kInsertTextCue = 32772 };
enum : int { kGraphicPerSlide = 0, kTextPerSlide = 1, kPreparedCue = 2 };
enum : int { kSlidePicture = 0, kSlideBackground = 1 };
enum : unsigned {
    kCreatingGraphicCues = 64108,
    kCreatingTextCues = 64109,
    kCreatingTextCue = 64110,
    kInsertingTextCue = 64111,
};

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool IsChosen(const CInsertCueParams& params, int index)
{
    // A slide beyond the end of Chosen counts as not chosen, so a short or empty vector is
    // allowed.
    return index < static_cast<int>(params.Chosen.size()) && params.Chosen[size_t(index)] != 0;
}

// The slide's text as it goes into the control: trailing blanks cut, one line feed.
wxString TextOfSlide(const CInsertCueParams& params, int index)
{
    // A slide without an entry in SlideTexts gives just the line feed, so its page is still made.
    wxString text = index < static_cast<int>(params.SlideTexts.size()) ? params.SlideTexts[size_t(index)] : wxString();
    text.Trim(true);
    return text + "\n";
}

void SetStatus(const CInsertCueParams& params, unsigned textId, int range)
{
    // Both the status object and its callbacks are optional; without them the import runs
    // silently.
    if (params.Status && params.Status->setText)
        params.Status->setText(LoadResString(textId), range);
}

void Step(const CInsertCueParams& params, int step)
{
    if (params.Status && params.Status->step)
        params.Status->step(step);
}

std::unique_ptr<CTextItem> NewTextCue(const CInsertCueParams& params)
{
    std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeText, true);
    auto* text = dynamic_cast<CTextItem*>(made.get());
    // The type is checked before ownership moves, so an item of another type is still freed by
    // made.
    if (!text)
        return nullptr;
    made.release();
    std::unique_ptr<CTextItem> cue(text);
    ApplyTemplateByName(cue.get(), params.TemplateName, false);
    // Set after the template, so the embedded text source holds whatever the template applied.
    cue->Foreground.SetSourceType(kSourceEmbeddedText);
    return cue;
}

// The slide text goes into page `page` of the cue through the control, in the cue's
// formats; with `fit` the font shrinks until the text fills one page.
void PutSlideOnPage(CTextItem& cue, int page, const wxString& text, CTextControl& control, bool fit)
{
    // Only grows the array, so pages already filled keep their place.
    if (cue.Slides.GetSize() <= page)
        cue.Slides.SetSize(page + 1);
    cue.CurrentPage = page;
    // Cleared before the load so that text already on the page does not end up in front of the
    // slide's text.
    cue.Slides[page].Text.clear();
    // An empty page loads nothing but gives the control the cue's page size.
    cue.LoadPageIntoControl(control, TextPartPage, false, 0);
    control.AddText(text, false, true, 0, false);
    control.FormatRange(cue.TextData.cf, cue.TextData.pf, 0, -1);
    if (fit)
        control.FitFontToPage(cue.TextData.cf.yHeight);
}

void LabelPages(CTextItem& cue)
{
    // Runs over the finished page array, which is why the callers label only after their pages
    // have been filled.
    for (int i = 0; i < cue.Slides.GetSize(); ++i)
        cue.Slides[i].Title = cue.GetPageLabel(i, false);
}

int MakeGraphicCues(const CInsertCueParams& params, CMainItemArray& list)
{
    SetStatus(params, kCreatingGraphicCues, params.SlideCount);
    int added = 0;
    for (int i = 0; i < params.SlideCount; ++i) {
        if (IsChosen(params, i)) {
            std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeImage, true);
            if (auto* cue = dynamic_cast<CMediaItem*>(made.get())) {
                ApplyTemplateByName(cue, params.TemplateName, false);
                // Pictures are numbered by the slide's place in the presentation, from 1, and not
                // by its place among the chosen ones: choosing slides 1 and 3 uses pictures 1 and
                // 3.
                cue->SetContent(MakeSlideImageName(params.PictureBaseName, i + 1, kSlidePicture), kSourceFile);
                cue->ModificationTime = Now();
                // Released only here; an item that failed the cast above is freed at the end of
                // the block and not counted.
                list.Add(made.release());
                ++added;
            }
        }
        Step(params, i + 1);
    }
    return added;
}

int MakeTextCuePerSlide(const CInsertCueParams& params, CMainItemArray& list, CTextControl& control)
{
    SetStatus(params, kCreatingTextCues, params.SlideCount);
    int added = 0;
    for (int i = 0; i < params.SlideCount; ++i) {
        if (IsChosen(params, i)) {
            std::unique_ptr<CTextItem> cue = NewTextCue(params);
            if (cue) {
                const int number = i + 1;
                // The font is not fitted to the page here, unlike in MakeOneTextCue; the
                // smallest-size call after saving deals with font size instead.
                PutSlideOnPage(*cue, 0, TextOfSlide(params, i), control, false);
                cue->SavePageFromControl(control, TextPartPage);
                if (auto* db = dynamic_cast<CDBItem*>(cue.get()))
                    db->UseSmallestFontSize();
                // Without a picture base name the backgrounds stay as the new cue and its template
                // left them. Otherwise both the cue and its single page get the picture.
                if (!params.PictureBaseName.empty()) {
                    const wxString picture = MakeSlideImageName(params.PictureBaseName, number, kSlideBackground);
                    cue->Background.SetSource(picture, kSourceFile, cue.get(), kLayerBackground);
                    cue->Slides[0].Background.SetSource(picture, kSourceFile, cue.get(), kLayerBackground);
                }
                // The title carries the slide number, so slide 3 of "Talk" becomes "Talk 3" even
                // when slides before it were not chosen.
                cue->SetTitle(wxString::Format("%s %d", params.PresentationName, number));
                LabelPages(*cue);
                cue->ModificationTime = Now();
                list.Add(cue.release());
                ++added;
            }
        }
        Step(params, i + 1);
    }
    return added;
}

// Builds one cue whose pages are the chosen slides packed together: with slides 2 and 5 chosen,
// they become pages 0 and 1 but keep background pictures 2 and 5.
int MakeOneTextCue(const CInsertCueParams& params, CMainItemArray& list, CTextControl& control)
{
    SetStatus(params, kCreatingTextCue, params.SlideCount);
    std::unique_ptr<CTextItem> cue = NewTextCue(params);
    if (!cue)
        return 0;
    // Counted first so the page array gets its final size at once and does not grow while the loop
    // holds a reference into it.
    int chosen = 0;
    for (int i = 0; i < params.SlideCount; ++i)
        chosen += IsChosen(params, i) ? 1 : 0;
    // Drops pages the new cue or its template brought along, so the cue holds only slide pages.
    cue->Slides.RemoveAll();
    cue->Slides.SetSize(chosen);
    int page = 0;
    for (int i = 0; i < params.SlideCount; ++i) {
        if (IsChosen(params, i)) {
            PutSlideOnPage(*cue, page, TextOfSlide(params, i), control, true);
            CVerse& slide = cue->Slides[page];
            slide.SlideType = SlideText;
            cue->SavePageFromControl(control, TextPartPage);
            if (!params.PictureBaseName.empty())
                slide.Background.SetSource(MakeSlideImageName(params.PictureBaseName, i + 1, kSlideBackground),
                                           kSourceFile, cue.get(), kLayerBackground);
            else
                slide.Background.SetSourceType(kSourceInheritCue);
            // Advances for chosen slides only, while i keeps counting them all.
            ++page;
        }
        Step(params, i + 1);
    }
    // The loop leaves the last filled page current; the finished cue starts on its first.
    cue->CurrentPage = 0;
    SetStatus(params, kInsertingTextCue, params.SlideCount);
    cue->SetTitle(params.PresentationName);
    LabelPages(*cue);
    cue->ModificationTime = Now();
    list.Add(cue.release());
    return 1;
}

} // namespace

// Returns 0 without touching the list when the parameters are not from a slide import, or when
// command and kind do not match a case below.
int MakeSlideImportCues(int commandId, const CInsertCueParams& params, CMainItemArray& list, CTextControl& control)
{
    if (!params.FromSlideImport)
        return 0;
    if (commandId == kInsertGraphicCue) {
        if (params.Kind == kGraphicPerSlide)
            return MakeGraphicCues(params, list);
        if (params.Kind == kPreparedCue && params.PreparedCue) {
            // The list gets a clone, so the prepared cue stays with the parameters and can be
            // inserted again.
            std::unique_ptr<CMainItem> copy = params.PreparedCue->Clone();
            if (!copy)
                return 0;
            list.Add(copy.release());
            return 1;
        }
        return 0;
    }
    // Any kind other than one cue per slide ends in the single cue with pages.
    if (commandId == kInsertTextCue)
        return params.Kind == kTextPerSlide ? MakeTextCuePerSlide(params, list, control)
                                            : MakeOneTextCue(params, list, control);
    return 0;
}
