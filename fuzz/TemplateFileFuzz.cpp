// Cue template files as the template store reads them, for every cue type that has
// templates: read, applied to a new cue and laid out without a crash or undefined
// behaviour.
#include "editor/TextControl.h"
#include "fuzz/FuzzTarget.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"

#include <wx/init.h>

#include <algorithm>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool sized = [] {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair{1920, 1080}; });
        return true;
    }();
    (void)sized;
    namespace fs = std::filesystem;
    const fs::path folder = fuzztarget::ScratchFolder() / "templates";
    // copy_file throws when its target exists, so what an earlier input left must go before the
    // copies are made.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto input = fuzztarget::WriteInput("input.cvt", data, size);
    // The same bytes go under the name of each type that has templates, so one input reaches them
    // all in a single run.
    for (int type = 0; type < kCueTypeCount; ++type)
        if (CueTypeHasTemplates(type))
            fs::copy_file(input, folder / (GetTemplateTypeName(type).utf8_string() + " - input.cvt"));

    CCueTemplateStore store;
    CueTemplateEnvironment env;
    // The lambda holds folder by reference, so folder must outlive the store's use of it.
    env.templatesFolder = [&] { return wxString::FromUTF8(folder.string()); };
    store.SetEnvironment(env);
    store.ReadTemplates();
    CTextControl& control = GetSharedTextControl();
    for (int type = 0; type < kCueTypeCount; ++type)
        for (CItem* item : store.GetTemplates(type)) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, false);
            if (!cue)
                continue;
            ApplyTemplateToCue(cue.get(), static_cast<CMainItem*>(item), true);
            auto* text = dynamic_cast<CTextItem*>(cue.get());
            // Cues of other kinds are done once the template is applied; the paging and drawing
            // below need a text item.
            if (!text)
                continue;
            text->Slides.Add(CVerse(SlideText));
            text->Repaginate(2, 0);
            // Page 0 is drawn in any case and page 3 is the last: a count of 0 gives one round, a
            // count of 9 gives four.
            for (int page = 0; page < std::min(4, std::max(1, text->GetPageCount())); ++page) {
                text->CurrentPage = page;
                text->LoadPageIntoControl(control, TextPartPage, false, 0);
                control.SetViewMode(ViewModePage);
                control.RenderPage(48, 0, false);
                control.SetViewMode(ViewModeEdit);
            }
        }
    return 0;
}
