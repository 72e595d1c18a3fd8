// Slide-type and control-type names, and a text cue's title and page names, follow the
// interface language.
#include "model/LoopCommand.h"
#include "model/TextItem.h"
#include "model/Verse.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

// One slide with its type and number, and the name expected in each language as UTF-8.
struct NameCase {
    int slideType;
    int number;
    const char* english;
    const char* spanish;
};

// A title or blank slide with number 0 shows no number at all. A Bible slide packs two numbers
// into one, chapter in the low 16 bits and verse in the high ones, so 3 | (16 << 16) reads "3:16".
// A plain text slide has an empty name.
const NameCase kSlideNames[] = {
    {0, 1, "Verse 1", "Verso 1"},
    {1, 2, "Chorus 2", "Coro 2"},
    {2, 1, "Bridge 1", "Puente 1"},
    {3, 1, "Ending 1", "Final 1"},
    {4, 3, "Pre-Chorus 3", "Pre-coro 3"},
    {5, 1, "Tag 1", "Coda 1"},
    {6, 1, "Intro 1", "Intro 1"},
    {7, 2, "Alt Ending 2", "Final alternativo 2"},
    {8, 1, "Refrain 1", "Estribillo 1"},
    {9, 1, "Reprise 1", "Repetición 1"},
    {10, 4, "Reading 4", "Lectura 4"},
    {11, 1, "Interlude 1", "Interludio 1"},
    {SlideTitle, 0, "[Title]", "[Título]"},
    {SlideTitle, 3, "[Title] 3", "[Título] 3"},
    {SlideBlank, 0, "[Blank]", "[En blanco]"},
    {SlideBlank, 2, "[Blank] 2", "[En blanco] 2"},
    {SlideBibleVerse, 3 | (16 << 16), "3:16", "3:16"},
    {SlideText, 1, "", ""},
};

struct ControlCase {
    int controlType;
    const char* english;
    const char* spanish;
};

// "none" is the same in both languages, while a type outside the known ones, here 17, gives an
// empty name.
const ControlCase kControlNames[] = {
    {ControlNone, "none", "none"},
    {ControlScript, "Script control", "Control de guion"},
    {ControlSound, "Sound control", "Control de sonido"},
    {ControlKeyOut, "Key out control", "Control de salida"},
    {ControlFile, "File control", "Control de archivo"},
    {ControlDialog, "Dialog control", "Control de diálogo"},
    {ControlTimeTrigger, "Time Trigger", "Disparador de tiempo"},
    {17, "", ""},
};

class TypeNames : public ::testing::Test {
protected:
    // The string table is shared by the whole process, so a Spanish library left active would
    // change the names seen by later tests.
    void TearDown() override { StringTable::SetCurrentModule(nullptr); }
};

// Checks all names against whichever language is active, so the caller must select it first.
void ExpectNames(bool spanish)
{
    for (const NameCase& c : kSlideNames) {
        const CVerse10 slide(c.number, static_cast<uint8_t>(c.slideType));
        EXPECT_EQ(slide.GetName(), wxString::FromUTF8(spanish ? c.spanish : c.english)) << c.slideType;
    }
    for (const ControlCase& c : kControlNames) {
        CLoopCommand command;
        command.ControlType = c.controlType;
        EXPECT_EQ(GetControlTypeName(command), wxString::FromUTF8(spanish ? c.spanish : c.english))
            << c.controlType;
    }
    // A new text cue's title and its pages' names.
    CTextItem text;
    // The cue has to be created under the language being tested, since its title is already in
    // that language. Page labels count from 1 while the index counts from 0.
    text.Slides.InsertAt(0, CVerse(SlideBlank));
    EXPECT_EQ(text.Title, wxString::FromUTF8(spanish ? "(nueva señal de texto)" : "(new Text cue)"));
    EXPECT_EQ(text.GetPageLabel(0, false), wxString::FromUTF8(spanish ? "[En blanco] 1" : "[Blank] 1"));
    EXPECT_EQ(text.GetPageLabel(1, false), wxString::FromUTF8(spanish ? "Página 2" : "Page 2"));
}

} // namespace

TEST_F(TypeNames, EnglishBuiltIn)
{
    ExpectNames(false);
}

TEST_F(TypeNames, SpanishFromTheResourceLibrary)
{
    wxString error;
    // Stops here if the library can't be loaded, since each Spanish name would otherwise fail and
    // hide the real cause.
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    ExpectNames(true);
}
