// The presenter is installed and test mode keeps it from ever opening a box.
#include "platform/gui/MessageBoxPresenter.h"

#include <gtest/gtest.h>

TEST(MessageBoxPresenter, InstalledButTestModeAnswers)
{
    SetMessageBoxPresenter(nullptr);
    InstallMessageBoxPresenter();
    const MessageBoxPresenter installed = SetMessageBoxPresenter(nullptr);
    ASSERT_TRUE(installed);
    using Show = int (*)(const MessageBoxRequest&);
    ASSERT_NE(installed.target<Show>(), nullptr);
    EXPECT_EQ(*installed.target<Show>(), &ShowMessageBoxDialog);

    InstallMessageBoxPresenter();
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDIGNORE);
    MessageBoxRequest request;
    request.caption = "Cantivo";
    request.text = "The disc could not be read.";
    request.type = MB_ABORTRETRYIGNORE | MB_ICONERROR;
    EXPECT_EQ(PlatformMessageBox(request), IDIGNORE);
    request.type = MB_YESNO | MB_DEFBUTTON2;
    EXPECT_EQ(PlatformMessageBox(request), IDNO);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    SetMessageBoxPresenter(nullptr);
}
