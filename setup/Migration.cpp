/*
 * Carries settings from the previous version's ini file into the current one, driven by tables of
 * section, key and optional transform. The launcher features pick a table for the short
 * MigrateSettings, which opens both files and prepares a context; the long one then walks the
 * rows, letting a transform rename the key, change the value or drop it. Transforms pass
 * information to each other only through the context, so the order of the rows matters.
 */
#include "setup/Migration.h"

#include "base/GlobalHelpers.h"
#include "editor/SpellChecker.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"

#include <atomic>
#include <exception>

namespace {

// Changes only the key; section and value pass through as read. A table row holds a plain function
// pointer, which cannot carry a new name along, so each renamed key needs its own small wrapper.
std::optional<wxString> Rename(MigrationTarget& target, const wxString& value, const char* key)
{
    target.key = key;
    return value;
}

std::optional<wxString> ToReduceForTV(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "ReduceForTV_MD");
}
std::optional<wxString> ToReducePercent(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "ReducePercent_MD");
}
std::optional<wxString> ToWebPages(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "WebPages");
}
std::optional<wxString> ToMainDisplayLasActualRes(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "MainDisplayLasActualRes");
}
std::optional<wxString> ToMainDisplayCx(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "MainDisplayCx");
}
std::optional<wxString> ToMainDisplayCy(MigrationTarget& t, const wxString& v, MigrationContext&)
{
    return Rename(t, v, "MainDisplayCy");
}

// The leading integer of a value, 0 when it has none (as "%d" reads it).
long LeadingInteger(const wxString& value)
{
    long number = 0;
    wxString digits;
    size_t i = 0;
    const wxString text = value.Strip(wxString::leading);
    // At most one sign is taken, then digits up to the first other character: " 12px" gives 12,
    // "-3" gives -3, and "--3" leaves just "-".
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        digits += text[i++];
    while (i < text.length() && text[i] >= '0' && text[i] <= '9')
        digits += text[i++];
    // ToLong fails on an empty string, a lone sign or a number too big for a long; each of these
    // counts as 0.
    return digits.ToLong(&number) ? number : 0;
}

std::optional<wxString> TextEditor(MigrationTarget&, const wxString& value, MigrationContext& context)
{
    // Stored before the early return, so a "0" also clears what an earlier run left and makes the
    // "CustomTextEditor" row drop its value.
    context.textEditorWasSet = LeadingInteger(value) != 0;
    if (!context.textEditorWasSet)
        return std::nullopt;
    return value;
}

std::optional<wxString> CustomTextEditor(MigrationTarget&, const wxString& value, MigrationContext& context)
{
    if (!context.textEditorWasSet)
        return std::nullopt;
    return value;
}

std::optional<wxString> Inverted(MigrationTarget&, const wxString& value, MigrationContext&)
{
    // A nonzero number becomes "0"; zero and text without a leading number become "1". So "1" is
    // written as "0", and "no" as "1".
    return wxString(LeadingInteger(value) != 0 ? "0" : "1");
}

std::optional<wxString> Dictionary(const wxString& value, MigrationContext& context, bool custom)
{
    if (!context.validateDictionary || !context.validateDictionary(value, custom))
        return std::nullopt;
    return value;
}
std::optional<wxString> MainDictionary(MigrationTarget&, const wxString& v, MigrationContext& c)
{
    return Dictionary(v, c, false);
}
std::optional<wxString> CustomDictionary(MigrationTarget&, const wxString& v, MigrationContext& c)
{
    return Dictionary(v, c, true);
}

// A run of rows of one section without transforms.
void AddRows(std::vector<SettingsMigrationRow>& rows, const char* section, std::initializer_list<const char*> keys)
{
    // The rows keep the pointers and not the text, so the section and keys have to live as long as
    // the table; the string literals passed here do.
    for (const char* key : keys)
        rows.push_back({section, key, nullptr});
}

std::vector<SettingsMigrationRow> MakeUserSettingsTable()
{
    std::vector<SettingsMigrationRow> rows;
    // Each key given to AddRows is both the name looked up in the old file and the one written to
    // the new, so respelling one such as "FuulScreen" changes which value is found and where it
    // lands.
    AddRows(rows, "Scripts", {"OpenType", "DefaultPath"});
    AddRows(rows, "Boxes", {"OpenType", "DefaultPath"});
    AddRows(rows, "Missing Media Search", {"PromptBeforeReplace", "ManualSearch", "IncludeOtherDrives"});
    AddRows(rows, "RemoteControl", {"RemouteControlDevice"});
    rows.push_back({"Display", "MarginType", ToReduceForTV});
    rows.push_back({"Display", "MarginPercent", ToReducePercent});
    AddRows(rows, "Display", {"ControlOn", "DisableAeroGlass", "HideCursor", "MouseMode",
                              "ShowCursorCursorOverAnimationAndWeb"});
    // This old value goes to two keys: its own in the run above and "WebPages" here. The old
    // file's own "WebPages" row comes further down and wins when not empty: with "1" here and "0"
    // there, the new "WebPages" ends as "0".
    rows.push_back({"Display", "ShowCursorCursorOverAnimationAndWeb", ToWebPages});
    rows.push_back({"Display", "AdjustOverlayMatchScript", ToMainDisplayLasActualRes});
    AddRows(rows, "Display", {"OverlayDisplayLayoutX", "OverlayDisplayLayoutY", "OverlayFullScreen", "OverlaySizeCx"});
    rows.push_back({"Display", "OverlaySizeCx", ToMainDisplayCx});
    AddRows(rows, "Display", {"OverlaySizeCy"});
    rows.push_back({"Display", "OverlaySizeCy", ToMainDisplayCy});
    AddRows(rows, "Display", {"MonitorAlwaysOnTop", "MinimizeDisplay", "DisplayH", "DisplayV", "ControlHideOption",
                              "MainHideOption", "EnableMain", "FuulScreen", "WebPages", "ActualResolution"});
    // Has to stay ahead of the "CustomTextEditor" row, which reads the flag this one sets.
    rows.push_back({"Options", "TextEditor", TextEditor});
    rows.push_back({"Options", "CustomTextEditor", CustomTextEditor});
    AddRows(rows, "Options",
            {"ShowContentPageTooltip", "SectionTemplateName", "ShowTemplateName", "FrameRect", "Maximized",
             "PrintType", "SlideshowTemplateName", "Script ControlTemplateName", "AnimationTemplateName",
             "LyricTemplateName", "SoundTemplateName", "VideoTemplateName", "GraphicTemplateName",
             "TextTemplateName", "DisableMixedRender", "DisableDualVideo", "CueViewMaximized", "DisaibleDualVideo",
             "ForceTextToFit", "BibleTemplateName", "ImageEditorFileName", "MonitorsLayout", "DualScreen",
             "MonitorScreen", "MonitorPreview", "Monitor2", "Monitor1", "PrintPageMargins", "UsePhotoShop",
             "WarnIfLibBackupDisable", "AutoOpenCueProperties"});
    // A name is kept only if its file opens from the new folder, so word lists that
    // CUserDictionaryFeature brings over have to be copied before this table is used.
    rows.push_back({"SpellChecker", "CustomDictFileName", CustomDictionary});
    rows.push_back({"SpellChecker", "DictFileName", MainDictionary});
    AddRows(rows, "Script", {"HighlightChorusNames", "HighlightChorusNamesColor"});
    AddRows(rows, "Scripts",
            {"ShowCueColor", "SlideshowCueSkip", "SlideshowCueColor", "ControlCueColor", "Script ControlCueColor",
             "Sound ControlCueColor", "EnableCueProperties", "EnableCueFire", "CuesDuration", "ApplyToEndOfCues",
             "ApplyToTimedCues", "ApplyToManualCues", "ApplyToImmediate", "KeyCueSkip", "KeyCueColor",
             "SectionCueSkip", "SectionCueColor", "ShowCueSkip", "AnimationCueSkip", "GraphicCueSkip",
             "CommentCueSkip", "LyricCueSkip", "SoundCueSkip", "VideoCueSkip", "BibleCueSkip", "TextCueSkip",
             "Script ControlCueSkip", "Sound ControlCueSkip", "ControlCueSkip", "CueDuration", "FullViewMode",
             "AnimationCueColor", "ColWidth", "SkippedCueColor", "FiredCueColor", "FaultCueColor",
             "CommentCueColor", "LoopCueColor", "SoundCueColor", "VideoCueColor", "GraphicCueColor",
             "BibleCueColor", "TextCueColor", "ScrollFired", "LyricCueColor", "EnableClickToEdit",
             "SetScriptFocus"});
    AddRows(rows, "Script Font", {"Offset", "Color", "Height", "Face", "Effects", "PitchAndFamily", "CharSet"});
    AddRows(rows, "SettingsText",
            {"SettingsTextEditor", "BiblesBookback", "BiblesBookmap", "BiblesInclude", "SearchFieldsTitle",
             "SearchFieldsLyrics", "SearchFieldsAuthor", "SearchFieldsCopyright", "SearchFieldsSong ID",
             "SearchFieldsCCLI no.", "SearchFieldsHymnal", "SearchFieldsNote", "BookbackName", "BookmapName",
             "LockSongLibrary", "Synchronize", "SearchFieldsInfo", "DoNotShowApplyTemplateDialog",
             "AutoBackUpSongLibraryOnClose", "AutoBackUpSongVersion", "ShowSongWizardIntroduction",
             "UseWizardForNewSongs"});
    rows.push_back({"SettingsText", "DoNotShowApplyDefaultStyleDialog", Inverted});
    AddRows(rows, "CantaMonitors", {"ClickToFire"});
    AddRows(rows, "SettingsPictures",
            {"AnimationEditor", "IsAnimationEditor", "GraphicsEditor", "IsGraphicsEditor", "VideoEditor",
             "IsVideoEditor", "SlideshowEditor", "IsSlideshowEditor", "SlideshowEngine"});
    AddRows(rows, "SettingsSound", {"SoundEditor", "IsSoundEditor"});
    return rows;
}

} // namespace

const std::vector<SettingsMigrationRow>& UserSettingsMigrationTable()
{
    static const std::vector<SettingsMigrationRow> table = MakeUserSettingsTable();
    return table;
}

const std::vector<SettingsMigrationRow>& CcliMigrationTable()
{
    static const std::vector<SettingsMigrationRow> table = {{"User Info", "CCLI_License", nullptr}};
    return table;
}

void MigrateSettings(const std::vector<SettingsMigrationRow>& table, CProfileFile& oldFile, CProfileFile& newFile,
                     const CCancelSignal* cancel, MigrationContext& context)
{
    CProfileFile::Batch batch(newFile);
    for (const SettingsMigrationRow& row : table) {
        // Checked between rows, so a row is never left half handled; what earlier rows wrote is
        // not taken back here.
        if (cancel && cancel->IsRaised())
            break;
        const wxString value = oldFile.GetString(row.section, row.key);
        // Transforms therefore never see an empty value, and the new file keeps its own setting
        // where the old one has none.
        if (value.empty())
            continue;
        // A copy of the row's names, so a transform can change the key without touching the table,
        // which later runs use again.
        MigrationTarget target{row.section, row.key};
        std::optional<wxString> written = value;
        if (row.transform)
            written = row.transform(target, value, context);
        // A row writes nothing if its transform clears the key, returns nullopt or returns an
        // empty string: "TextEditor" with "0" gives nullopt, so the new file's value is left
        // alone.
        if (!target.key.empty() && written && !written->empty())
            newFile.WriteString(target.section, target.key, *written);
    }
}

void MigrateSettings(const std::vector<SettingsMigrationRow>& table, const wxString& newPath,
                     const CCancelSignal* cancel)
{
    const wxString oldPath = GetPreviousSettingsPath();
    if (oldPath.empty() || newPath.empty())
        return;
    CProfileFile oldFile(oldPath);
    CProfileFile newFile(newPath);
    // Whether the text editor was set belongs to the process, not to one run: a later run
    // whose old file has no "TextEditor" value goes on from the earlier run's answer.
    static std::atomic<bool> textEditorWasSet{false};
    MigrationContext context;
    context.validateDictionary = ValidateDictionarySetting;
    context.textEditorWasSet = textEditorWasSet;
    // Stores the answer back on every way out of the function, an exception included. It refers to
    // the context, which is declared first and so is destroyed after it.
    struct KeepAnswer {
        const MigrationContext& context;
        ~KeepAnswer() { textEditorWasSet = context.textEditorWasSet; }
    } keep{context};
    MigrateSettings(table, oldFile, newFile, cancel, context);
}

bool ValidateDictionarySetting(const wxString& fileName, bool custom)
{
    // With the setting at "/data/canta", "my.dic" is looked for as
    // "/data/canta/V4/Plugins/Dictionaries/my.dic". CUserDictionaryFeature copies into the same
    // subfolder, so the two have to change together.
    const wxString folder = Paths::WithTrailingSeparator(ReadCurrentSetting("Options", "MyCantaFolder"));
    const wxString path = folder + "V4/Plugins/Dictionaries/" + fileName;
    try {
        // Opening the file is the whole test: the checker is local and gone afterwards, and true
        // is reached only if the call throws nothing.
        SpellCheckerLib::CSpellChecker checker;
        if (custom)
            checker.OpenCustomDictionary(path);
        else
            checker.OpenDictionary(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

CUserSettingsFeature::CUserSettingsFeature() : CLauncherFeatureImpl(LoadResString(60137), LoadResString(60138)) {}

void CUserSettingsFeature::Apply()
{
    MigrateSettings(UserSettingsMigrationTable(), GetSetupSettingsIniPath(), &CancelSignal());
    SetSetupAssistantImportedSettings(true);
}

CCCLINumberFeature::CCCLINumberFeature() : CLauncherFeatureImpl(LoadResString(60140), LoadResString(60141)) {}

void CCCLINumberFeature::Apply()
{
    MigrateSettings(CcliMigrationTable(), GetSetupSettingsIniPath(), &CancelSignal());
    SetSetupAssistantImportedSettings(true);
}
