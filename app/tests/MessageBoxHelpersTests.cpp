/*
 * Drives the message box helpers with MessageBoxTestMode switched on, so that requests are
 * recorded and can be compared by text, caption, type and button labels. An answer has to be
 * queued before the call that is to return it, and the record is read afterwards through Last().
 * Language and translation flag outlive a single test, so TearDown puts them back to English and
 * off.
 */
#include "base/GlobalHelpers.h"
#include "app/ImportServices.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override
    {
        SetStandardDialogsTranslation(false);
        SelectProgramLanguage(LANGUAGE_ENGLISH);
        MessageBoxTestMode::Clear();
    }
    // Needs at least one recorded box, since back() on an empty container is undefined.
    static const MessageBoxRequest& Last() { return MessageBoxTestMode::Shown().back(); }
};

TEST_F(MessageBoxHelpers, EnglishBoxesKeepTheToolkitLabels)
{
    // IDNO differs from the IDOK that the Spanish test gets without queuing anything, so the
    // result shows that the queued answer was used.
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_EQ(ShowMessageBoxId(61697, MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(Last().text, "Failed to open document: %1");
    EXPECT_EQ(Last().caption, "Cantivo");
    EXPECT_EQ(Last().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(Last().labels.ok.empty());
    EXPECT_TRUE(Last().labels.yes.empty());
    EXPECT_TRUE(Last().labels.cancel.empty());
}

TEST_F(MessageBoxHelpers, SpanishTranslationRelabelsOkCancelAndYesOnly)
{
    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    // Spanish texts but no translation flag: labels unchanged.
    EXPECT_EQ(ShowMessageBox("texto", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(Last().labels.ok.empty());

    SetStandardDialogsTranslation(true);
    // The labels do not depend on the buttons asked for: MB_OKCANCEL has no Yes button, yet its
    // request carries the Yes label too.
    for (unsigned type : {unsigned(MB_OKCANCEL), unsigned(MB_YESNOCANCEL)}) {
        ShowMessageBox("texto", type);
        EXPECT_EQ(Last().labels.ok, "Aceptar");
        EXPECT_EQ(Last().labels.cancel, "Cancelar");
        EXPECT_EQ(Last().labels.yes, wxString::FromUTF8("Sí"));
        EXPECT_TRUE(Last().labels.no.empty());
        EXPECT_TRUE(Last().labels.retry.empty());
    }
    ShowWindowMessageBox(nullptr, "texto", "Título", MB_YESNO);
    EXPECT_EQ(Last().caption, "Título");
    EXPECT_EQ(Last().labels.yes, wxString::FromUTF8("Sí"));
}

TEST_F(MessageBoxHelpers, ImageLoadErrorUsesTheErrorIcon)
{
    ShowImageLoadError("/media/a.png", IMAGE_ERROR_FORMAT);
    EXPECT_EQ(Last().text, "File /media/a.png cannot be loaded.\r\nInvalid file format.");
    EXPECT_EQ(Last().type, unsigned(MB_ICONERROR));
    // A code without a known reason drops the second line altogether, line break included.
    ShowImageLoadError("/media/a.png", 12345);
    EXPECT_EQ(Last().text, "File /media/a.png cannot be loaded.");
}

TEST_F(MessageBoxHelpers, SlideImportSaysItIsNotAvailable)
{
    RunSlideImport("");
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(Last().text, "Slide import is not available yet.");
}

} // namespace
