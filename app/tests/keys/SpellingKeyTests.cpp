// F7 typed in the Text pane's editor, as a user's keyboard sends it, reaches the spelling
// check with the user's dictionary: the application's services over the preview.
#include "app/gui/WiringPreviewEdit.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "controls/gui/ControlHooks.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/gui/SpellDialogs.h"
#include "editor/gui/TextControlWindow.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/TesselPane.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/PreviewEngine.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <memory>
#include <string>

// Last: the X headers' macros would clash with the ones above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

wxString PlainSlide(const CTextItem& cue, int page)
{
    CTextControl control;
    control.LoadText(cue.Slides[size_t(page)].Text, FileTypeRtf, false);
    return control.GetText(FileTypeWideText, false).Trim();
}

// The main window's menu gives F7 to Bars; with the Text pane's editor focused the key
// is the editor's Check Spelling, which runs on the dictionary the settings name in the
// user data folder and keeps the checker's options in the profile.
TEST(SpellingKey, F7InTheTextPaneEditorChecksTheSpellingWithTheUsersDictionary)
{
    ASSERT_TRUE(wxFileName::FileExists("/usr/share/hunspell/en_US.dic")) << "hunspell-en-us is not installed";
    CAppOptions& options = GetAppOptions();
    const wxString keptFolder = options.MyCantaFolder, keptDict = options.DictFileName,
                   keptCustom = options.CustomDictFileName;
    options.MyCantaFolder = wxString::FromUTF8(testsupport::MakeTempDir("spell")) + "/";
    const wxString dictionaries = GetDictionariesFolder(options.MyCantaFolder);
    ASSERT_TRUE(wxFileName::Mkdir(dictionaries, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* ext : {".dic", ".aff"})
        ASSERT_TRUE(wxCopyFile(wxString("/usr/share/hunspell/en_US") + ext, dictionaries + "en_US" + ext));
    options.DictFileName = "en_US.dic";
    options.CustomDictFileName = "Custom.dic";
    const wxString keptProfile = GetAppProfile().GetProfileName();
    GetAppProfile().SetProfileName(options.MyCantaFolder + "Cantivo.ini");
    GetAppProfile().WriteProfileInt("SpellChecker", "IgnoreWordsInUppercase", 1);
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    InstallPreviewEditServices();

    std::unique_ptr<CTextItem> slots[CTesselHistory::kCount];
    for (auto& slot : slots) {
        slot = std::make_unique<CTextItem>();
        slot->Foreground.SourceType = -1;
    }
    CTextItem& cue = *slots[0];
    cue.Slides.RemoveAll();
    cue.Foreground.SourceType = kSourceEmbeddedText;
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi we recieve it\\par}";
    cue.Slides.Add(slide);
    cue.CurrentPage = 0;
    TesselPaneHooks().history = [&slots] { return slots; };

    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    auto* pane = new CPaneTessel(frame, PaneText);
    frame->RegisterPane(PaneText, pane);
    frame->SetSize(900, 700);
    frame->Show();
    // The pane has room for its preview whether or not a dock holds it.
    pane->SetSize(wxSize(420, 520));
    pane->OnInitialUpdate();
    pane->SetPaneItem();
    auto* preview = dynamic_cast<CPreviewEditWnd*>(pane->GetPreviewWnd());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && preview->GetEditorWindow(); }));

    // The X focus on the main window, the toolkit's focus on the editor.
    GdkWindow* gdk = gtk_widget_get_window(frame->GetHandle());
    const std::string focus = "xdotool windowfocus " + std::to_string(GDK_WINDOW_XID(gdk)) + " 2>/dev/null";
    ASSERT_EQ(std::system(focus.c_str()), 0);
    preview->GetEditorWindow()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return preview->GetEditorWindow()->HasFocus(); }));
    preview->GetEditControl()->SetSel(0, 0);

    wxString offered, suggested;
    CModalAnswer answer([&](wxDialog* dialog) {
        auto* spelling = dynamic_cast<TSpellDlg*>(dialog);
        if (!spelling) {
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        offered = spelling->WordEdit()->GetValue();
        suggested = spelling->ChangeCombo()->GetValue();
        spelling->ChangeCombo()->SetValue("receive");
        wxWindow* change = dialog->FindWindow(kSpellChange);
        wxCommandEvent click(wxEVT_BUTTON, kSpellChange);
        click.SetEventObject(change);
        change->GetEventHandler()->ProcessEvent(click);
    });
    ASSERT_EQ(std::system("xdotool key F7"), 0);
    EXPECT_TRUE(PumpUntil([&] { return answer.shown > 0 && !MessageBoxTestMode::Shown().empty(); }));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(offered, "recieve");
    EXPECT_EQ(suggested, "receive");
    // The check ran to the end of the text, and the changed word reached the cue.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Spelling check is complete");
    preview->CommitEdit();
    EXPECT_EQ(PlainSlide(cue, 0), "we receive it");
    // The options went back to section "SpellChecker", the stored one unchanged.
    EXPECT_EQ(GetAppProfile().GetProfileInt("SpellChecker", "IgnoreWordsInUppercase", -1), 1);
    EXPECT_EQ(GetAppProfile().GetProfileInt("SpellChecker", "AlwaysSuggest", -1), 1);

    preview->EndEdit(false);
    frame->UnregisterPane(PaneText);
    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(50);
    delete manager;
    PreviewEditHooks() = CPreviewEditHooks();
    DropPreviewHooks() = CDropPreviewHooks{};
    PreviewEngineHooks() = CPreviewEngineHooks{};
    TesselPaneHooks() = CTesselPaneHooks{};
    MessageBoxTestMode::Clear();
    options.MyCantaFolder = keptFolder;
    options.DictFileName = keptDict;
    options.CustomDictFileName = keptCustom;
    GetAppProfile().SetProfileName(keptProfile);
}

} // namespace
