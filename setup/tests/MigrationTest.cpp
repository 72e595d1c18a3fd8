#include "setup/Migration.h"

#include "platform/Profile.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(MigrationTable, HoldsTheHundredAndSixtyRowsWithElevenTransforms)
{
    const auto& table = UserSettingsMigrationTable();
    EXPECT_EQ(table.size(), 160u);
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const auto& row) { return row.transform != nullptr; }), 11);
    EXPECT_STREQ(table.front().key, "OpenType");
    EXPECT_STREQ(table.back().key, "IsSoundEditor");
    ASSERT_EQ(CcliMigrationTable().size(), 1u);
    EXPECT_STREQ(CcliMigrationTable()[0].section, "User Info");
    EXPECT_STREQ(CcliMigrationTable()[0].key, "CCLI_License");
}

struct MigrationFixture : ::testing::Test {
    fs::path root = testsupport::MakeTempDir("migrate");
    CProfileFile oldFile{PathText(root / "old.ini")};
    CProfileFile newFile{PathText(root / "new.ini")};
    MigrationContext context;
    void SetUp() override
    {
        context.validateDictionary = [](const wxString& name, bool custom) { return custom && name == "Church.dic"; };
    }
    void Migrate(const CCancelSignal* cancel = nullptr)
    {
        MigrateSettings(UserSettingsMigrationTable(), oldFile, newFile, cancel, context);
    }
};

TEST_F(MigrationFixture, AHandMadeOldFileWithEveryKeyLandsUnderTheNewKeys)
{
    CProfileFile old(CANTIVO_TEST_DATA "/Cantivo 3.ini");
    MigrateSettings(UserSettingsMigrationTable(), old, newFile, nullptr, context);
    for (const auto& row : UserSettingsMigrationTable()) {
        // The file was written by hand with a value for every key of the table.
        EXPECT_FALSE(old.GetString(row.section, row.key).empty()) << row.section << "/" << row.key;
        if (row.transform)
            continue;
        EXPECT_EQ(newFile.GetString(row.section, row.key), old.GetString(row.section, row.key))
            << row.section << "/" << row.key;
    }
    const struct {
        const char* section;
        const char* newKey;
        const char* oldKey;   // null: nothing is written under newKey
    } renamed[] = {
        {"Display", "ReduceForTV_MD", "MarginType"},
        {"Display", "ReducePercent_MD", "MarginPercent"},
        {"Display", "MainDisplayLasActualRes", "AdjustOverlayMatchScript"},
        {"Display", "MainDisplayCx", "OverlaySizeCx"},
        {"Display", "MainDisplayCy", "OverlaySizeCy"},
        {"Display", "WebPages", "WebPages"},   // the later plain row wins
        {"Display", "MarginType", nullptr},
        {"Display", "MarginPercent", nullptr},
        {"Display", "AdjustOverlayMatchScript", nullptr},
        {"SpellChecker", "DictFileName", nullptr},
    };
    for (const auto& r : renamed)
        EXPECT_EQ(newFile.Find(r.section, r.newKey).value_or("(none)"),
                  r.oldKey ? old.GetString(r.section, r.oldKey) : wxString("(none)"))
            << r.newKey;
    EXPECT_EQ(newFile.GetString("Options", "TextEditor"), "1");
    EXPECT_EQ(newFile.GetString("Options", "CustomTextEditor"), old.GetString("Options", "CustomTextEditor"));
    EXPECT_EQ(newFile.GetString("SettingsText", "DoNotShowApplyDefaultStyleDialog"), "0");
    EXPECT_EQ(newFile.GetString("SpellChecker", "CustomDictFileName"), "Church.dic");
    EXPECT_FALSE(newFile.Find("User Info", "CCLI_License"));
}

TEST_F(MigrationFixture, TransformCases)
{
    const struct {
        const char* oldText;
        const char* section;
        const char* key;
        const char* expected;   // null: not written
    } cases[] = {
        {"[Display]\nMarginType=2\n", "Display", "ReduceForTV_MD", "2"},
        {"[Display]\nMarginType=2\n", "Display", "MarginType", nullptr},
        {"[Options]\nTextEditor=0\nCustomTextEditor=/usr/bin/gedit\n", "Options", "TextEditor", nullptr},
        {"[Options]\nTextEditor=0\nCustomTextEditor=/usr/bin/gedit\n", "Options", "CustomTextEditor", nullptr},
        {"[Options]\nTextEditor=x\nCustomTextEditor=/usr/bin/gedit\n", "Options", "CustomTextEditor", nullptr},
        {"[Options]\nTextEditor=1\nCustomTextEditor=/usr/bin/gedit\n", "Options", "TextEditor", "1"},
        {"[Options]\nTextEditor=1\nCustomTextEditor=/usr/bin/gedit\n", "Options", "CustomTextEditor", "/usr/bin/gedit"},
        {"[SettingsText]\nDoNotShowApplyDefaultStyleDialog=1\n", "SettingsText", "DoNotShowApplyDefaultStyleDialog", "0"},
        {"[SettingsText]\nDoNotShowApplyDefaultStyleDialog=0\n", "SettingsText", "DoNotShowApplyDefaultStyleDialog", "1"},
        {"[SpellChecker]\nDictFileName=Missing.lex\n", "SpellChecker", "DictFileName", nullptr},
        {"[Display]\nShowCursorCursorOverAnimationAndWeb=1\n", "Display", "WebPages", "1"},
        {"[Scripts]\nOpenType=\n", "Scripts", "OpenType", "kept"},
    };
    for (const auto& c : cases) {
        const fs::path dir = testsupport::MakeTempDir("case");
        setuptest::WriteFile(dir / "old.ini", c.oldText);
        setuptest::WriteFile(dir / "new.ini", "[Scripts]\nOpenType=kept\n");
        CProfileFile oldOne(PathText(dir / "old.ini"));
        CProfileFile newOne(PathText(dir / "new.ini"));
        MigrationContext fresh;
        fresh.validateDictionary = context.validateDictionary;
        MigrateSettings(UserSettingsMigrationTable(), oldOne, newOne, nullptr, fresh);
        const auto found = newOne.Find(c.section, c.key);
        if (c.expected)
            EXPECT_EQ(found.value_or("(none)"), c.expected) << c.oldText;
        else
            EXPECT_FALSE(found) << c.oldText << " wrote " << c.key;
    }
}

TEST_F(MigrationFixture, ARaisedCancelStopsBeforeTheNextRow)
{
    setuptest::WriteFile(root / "old.ini", "[Scripts]\nOpenType=1\n");
    CCancelSignal cancel;
    cancel.Raise();
    Migrate(&cancel);
    EXPECT_FALSE(newFile.Find("Scripts", "OpenType"));
}

struct SettingsFeatureFixture : ::testing::Test {
    fs::path root = testsupport::MakeTempDir("features");
    fs::path oldPath = fs::path(std::getenv("CANTIVO_COMMON_APPDATA")) / "Velmora/Cantivo/Cantivo 3.ini";
    fs::path newPath = root / "Cantivo 4.ini";
    void SetUp() override
    {
        ForgetPreviousSettingsPath();
        GetSetupAssistantHooks().settingsIniPath = [this] { return PathText(newPath); };
        SetSetupAssistantImportedSettings(false);
    }
    void TearDown() override
    {
        fs::remove(oldPath);
        ForgetPreviousSettingsPath();
        GetSetupAssistantHooks().settingsIniPath = nullptr;
        SetSetupAssistantImportedSettings(false);
    }
};

TEST_F(SettingsFeatureFixture, TheCcliNumberIsCopiedAndTheImportIsNoted)
{
    setuptest::WriteFile(oldPath, "[User Info]\r\nCCLI_License=1234567\r\n");
    setuptest::WriteFile(newPath, "[Options]\nLanguage=0\n");
    CCCLINumberFeature feature;
    feature.Apply();
    EXPECT_EQ(CProfileFile(PathText(newPath)).GetString("User Info", "CCLI_License"), "1234567");
    EXPECT_TRUE(GetSetupAssistantImportedSettings());
}

TEST_F(SettingsFeatureFixture, UserSettingsKeepOnlyDictionariesThatOpenFromTheNewPluginFolder)
{
    setuptest::WriteFile(oldPath, "[SpellChecker]\nCustomDictFileName=Church.dic\nDictFileName=English.lex\n[Scripts]\nColWidth=80\n");
    setuptest::WriteFile(newPath, "[Options]\nMyCantaFolder=" + (root / "MyCanta").string() + "\n");
    setuptest::WriteFile(root / "MyCanta/V4/Plugins/Dictionaries/Church.dic", "Hosanna\n");
    setuptest::WriteFile(root / "MyCanta/V4/Plugins/Dictionaries/English.lex", "binary");
    EXPECT_TRUE(ValidateDictionarySetting("Church.dic", true));
    EXPECT_FALSE(ValidateDictionarySetting("English.lex", false));
    EXPECT_FALSE(ValidateDictionarySetting("Missing.dic", true));
    CUserSettingsFeature feature;
    feature.Apply();
    CProfileFile result(PathText(newPath));
    EXPECT_EQ(result.GetString("SpellChecker", "CustomDictFileName"), "Church.dic");
    EXPECT_FALSE(result.Find("SpellChecker", "DictFileName"));
    EXPECT_EQ(result.GetString("Scripts", "ColWidth"), "80");
    EXPECT_TRUE(GetSetupAssistantImportedSettings());
}

TEST_F(SettingsFeatureFixture, WithoutAPreviousVersionNothingIsWrittenButTheImportIsStillNoted)
{
    setuptest::WriteFile(newPath, "[Options]\nLanguage=0\n");
    CUserSettingsFeature feature;
    feature.Apply();
    EXPECT_FALSE(CProfileFile(PathText(newPath)).Find("Scripts", "ColWidth"));
    EXPECT_TRUE(GetSetupAssistantImportedSettings());
}

} // namespace
