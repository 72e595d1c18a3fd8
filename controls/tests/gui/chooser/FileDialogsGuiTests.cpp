// The open and save dialogs driven through their controls while they run modal: the
// folder written back on OK and kept on Cancel, the filters offered, the Spanish
// labels, and the process's current directory moved to the script folder after an open
// dialog of a file kind, whatever its answer.
#include "controls/tests/gui/GuiTestHelpers.h"

#include "base/GlobalHelpers.h"
#include "controls/FileKinds.h"
#include "controls/gui/FileDialogs.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/ffile.h>

#include <sys/stat.h>

namespace {

// Finds the dialog by its type and modal state, so one that is constructed but not yet running is
// passed over. Gives null when none runs, which is what the waiting loops below test for.
CSPFileDialog* RunningDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CSPFileDialog*>(w); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs the dialog, handing it to `drive` once it is up; the dialog's result.
template <class Dialog>
int RunDriven(Dialog& dialog, std::function<void(CSPFileDialog&)> drive)
{
    // Stays false when no dialog came up, so that expectations inside `drive` cannot be skipped
    // unnoticed.
    bool driven = false;
    // Queued before DoModal, because DoModal does not return until the dialog ends; the lambda
    // then runs from the event loop while the dialog is up. `drive` therefore has to end the
    // dialog itself, by Cancel or an accepted OK.
    wxTheApp->CallAfter([&] {
        PumpUntil([] { return RunningDialog() != nullptr; });
        if (CSPFileDialog* running = RunningDialog()) {
            driven = true;
            drive(*running);
        }
    });
    const int result = dialog.DoModal();
    EXPECT_TRUE(driven);
    return result;
}

// Sends the click straight to the button's handlers, without a mouse. The handlers have finished
// when this returns, so a test can check IsModal on the next line to see whether OK was refused.
void Press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Selects a file in the chooser and waits until the chooser reports it.
bool SelectPath(CSPFileDialog& dialog, const wxString& path)
{
    wxFileCtrl* chooser = dialog.GetFileCtrl();
    // A GTK chooser loads folders asynchronously and may not report a new selection at once. The
    // path is set again in every round that still finds another one, and the result tells whether
    // the wait succeeded.
    return PumpUntil([&] {
        if (chooser->GetPath() != path)
            chooser->SetPath(path);
        PumpEvents(30);
        return chooser->GetPath() == path;
    });
}

// Types a name into the chooser's location entry, as a user does.
void TypeName(CSPFileDialog& dialog, const char* name)
{
    // "location-popup" is the chooser's own key-binding signal; it opens the location entry with
    // the given text. This way a name can be entered for which no file exists to select.
    g_signal_emit_by_name(dialog.GetFileCtrl()->GetHandle(), "location-popup", name);
    PumpEvents(150);
}

// Asks the chooser's active GTK filter about a name instead of looking at the listed files, so the
// name need not exist on disk. A chooser without a filter accepts everything.
bool CurrentFilterAccepts(CSPFileDialog& dialog, const char* name)
{
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.GetFileCtrl()->GetHandle());
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    if (!filter)
        return true;
    GtkFileFilterInfo info{};
    // Tells GTK which members of `info` are filled in; a filter may read just those, and here that
    // is the display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info);
}

// Gives each test its own folder tree and routes the dialogs' script and save folders to this
// object. The current directory, language and folder callbacks are process-wide, so TearDown has
// to put them back for the next test.
class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildFileFilters();
        // CreateTempFileName reserves a unique name by creating a file; that file is removed so
        // that a directory can take the name.
        root = wxFileName::CreateTempFileName(wxGetHomeDir() + "/dlg");
        wxRemoveFile(root);
        ASSERT_TRUE(wxFileName::Mkdir(root + "/scripts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxFileName::Mkdir(root + "/pictures", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        // The upper-case extension serves the case-insensitive filter check. Of the three files
        // run.sh alone becomes executable, which the program dialog test relies on.
        for (const char* name : {"/pictures/PHOTO.JPG", "/scripts/Sunday.cvk", "/scripts/run.sh"})
            wxFFile(root + name, "w").Write("x");
        ::chmod((root + "/scripts/run.sh").utf8_str(), 0755);
        // Kept because open dialogs move the current directory into the tree that TearDown
        // deletes.
        startCwd = wxGetCwd();
        FileDialogFolders folders;
        // The callbacks capture this fixture and read its members when called, so a test can
        // change `lastSave` after SetUp and the dialogs see the new value.
        folders.scriptFolder = [this] { return root + "/scripts"; };
        folders.lastSaveFolder = [this] { return lastSave; };
        folders.setLastSaveFolder = [this](const wxString& f) { lastSave = f; };
        SetFileDialogFolders(folders);
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override
    {
        // Leaves the temporary tree before it is deleted below, since a test may have ended with
        // the script folder as current directory.
        wxSetWorkingDirectory(startCwd);
        // Drops the callbacks that hold `this` before the fixture is destroyed.
        SetFileDialogFolders({});
        SetProgramLanguage(LANGUAGE_ENGLISH);
        SetStandardDialogsTranslation(false);
        wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
        MessageBoxTestMode::Clear();
    }
    wxString root;
    wxString startCwd;
    // Stands in for the remembered save folder: save tests set it beforehand and compare it
    // afterwards.
    wxString lastSave;
};

} // namespace

// Cancel must leave `folder` alone yet still move the current directory. The two start from
// different folders, pictures and scripts, so the final checks can tell them apart.
TEST_F(FileDialogsTest, GraphicKindOffersAllFilesFirstAndOpensOnItsOwnEntry)
{
    wxString folder = root + "/pictures";
    CSelectFileDialog dialog("", FILE_KIND_GRAPHIC, &folder);
    const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Select Graphic");
        EXPECT_EQ(d.GetOkButton()->GetLabel(), "&Select");
        ASSERT_GE(d.GetFilterEntries().size(), 2u);
        EXPECT_EQ(d.GetFilterEntries()[0], "All files (*.*)|*.*");
        EXPECT_TRUE(d.GetFilterEntries()[1].StartsWith("All graphics files"));
        // Indices count from 0, so 1 is the graphics entry although "All files" comes first in the
        // list.
        EXPECT_EQ(d.GetFileCtrl()->GetFilterIndex(), 1);
        // "All files" also shows names without a dot.
        d.GetFileCtrl()->SetFilterIndex(0);
        EXPECT_TRUE(CurrentFilterAccepts(d, "README"));
        d.GetFileCtrl()->SetFilterIndex(1);
        // The toolkit's patterns are case-sensitive; ours are not.
        EXPECT_TRUE(CurrentFilterAccepts(d, "PHOTO.JPG"));
        EXPECT_TRUE(CurrentFilterAccepts(d, "photo.jpeg"));
        // The refused name shows that the filter really discriminates; without it, a filter
        // accepting everything would pass the two checks above.
        EXPECT_FALSE(CurrentFilterAccepts(d, "photo.pgm"));
        Press(d.GetCancelButton());
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(folder, root + "/pictures");
    EXPECT_EQ(wxGetCwd(), root + "/scripts");
}

TEST_F(FileDialogsTest, ChosenFileWritesItsFolderBack)
{
    wxString folder;   // none: the dialog starts in the script folder
    CSelectFileDialog dialog("", FILE_KIND_GRAPHIC, &folder);
    const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
        EXPECT_EQ(d.GetFileCtrl()->GetDirectory(), root + "/scripts");
        EXPECT_TRUE(SelectPath(d, root + "/pictures/PHOTO.JPG"));
        Press(d.GetOkButton());
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetPathName(), root + "/pictures/PHOTO.JPG");
    // The caller's empty string now holds the chosen file's folder, while the current directory
    // goes to the script folder and not to pictures.
    EXPECT_EQ(folder, root + "/pictures");
    EXPECT_EQ(wxGetCwd(), root + "/scripts");
}

TEST_F(FileDialogsTest, ScriptDialogMovesTheScriptFolder)
{
    // Starts away from the script's real folder, so the final value can come only from the
    // selection.
    wxString scriptFolder = root + "/pictures";
    CSelectScriptDialog dialog("", &scriptFolder);
    const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Select Script");
        // The file on disk is Sunday.cvk; the upper-case form tests the pattern without regard to
        // case.
        EXPECT_TRUE(CurrentFilterAccepts(d, "SUNDAY.CVK"));
        EXPECT_TRUE(SelectPath(d, root + "/scripts/Sunday.cvk"));
        Press(d.GetOkButton());
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(scriptFolder, root + "/scripts");
}

TEST_F(FileDialogsTest, MissingFileIsRefusedOrOfferedForCreation)
{
    // A missing file keeps the dialog open with a message.
    wxString folder = root + "/pictures";
    CSelectFileDialog graphic("", FILE_KIND_GRAPHIC, &folder);
    RunDriven(graphic, [&](CSPFileDialog& d) {
        TypeName(d, "missing.png");
        Press(d.GetOkButton());
        // OK was handled inside Press, so a dialog that is still modal here has refused the name.
        // The Cancel that follows is needed to let DoModal return.
        EXPECT_TRUE(d.IsModal());
        Press(d.GetCancelButton());
    });
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("File not found."));

    // The text kind offers to create it and adds ".doc".
    MessageBoxTestMode::Clear();
    // Queued before the dialog runs, because the question is asked during the OK press. With Yes
    // the same press also ends the dialog, so no second press follows.
    MessageBoxTestMode::QueueAnswer(IDYES);
    CSelectFileDialog text("", FILE_KIND_TEXT, &folder);
    const int result = RunDriven(text, [&](CSPFileDialog& d) {
        TypeName(d, "notes");
        Press(d.GetOkButton());
    });
    ASSERT_EQ(result, wxID_OK);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("Do you want to create it?"));
    // The cancelled graphic dialog left `folder` at pictures, so "notes" becomes
    // pictures/notes.doc.
    EXPECT_EQ(text.GetPathName(), root + "/pictures/notes.doc");
}

TEST_F(FileDialogsTest, SpanishLabelsWithTranslationOn)
{
    SetProgramLanguage(LANGUAGE_SPANISH);
    SetStandardDialogsTranslation(true);
    CSPFileDialog plain(true);
    RunDriven(plain, [&](CSPFileDialog& d) {
        // The title and the OK button share one string when the dialog opens files.
        EXPECT_EQ(d.GetTitle(), LoadResString(41867));
        EXPECT_EQ(d.GetOkButton()->GetLabel(), LoadResString(41867));
        EXPECT_EQ(d.GetCancelButton()->GetLabel(), LoadResString(42765));
        Press(d.GetCancelButton());
    });
    wxString folder;
    CSelectFileDialog select("", FILE_KIND_SOUND, &folder);
    RunDriven(select, [&](CSPFileDialog& d) {
        EXPECT_EQ(d.GetOkButton()->GetLabel(), "&Seleccionar");
        Press(d.GetCancelButton());
    });
    // Language 10 without the translation: only the Select button changes.
    SetStandardDialogsTranslation(false);
    CSelectFileDialog untranslated("", FILE_KIND_SOUND, &folder);
    RunDriven(untranslated, [&](CSPFileDialog& d) {
        EXPECT_EQ(d.GetOkButton()->GetLabel(), "&Seleccionar");
        // The Cancel label now comes from the wxWidgets stock labels and no longer from the
        // program's own strings.
        EXPECT_EQ(d.GetCancelButton()->GetLabel(), wxGetStockLabel(wxID_CANCEL));
        Press(d.GetCancelButton());
    });
}

TEST_F(FileDialogsTest, SaveTextPromptOpensOnTheFormatAndAddsItsExtension)
{
    lastSave = root + "/pictures";
    wxString name;
    // A format number is not a filter index: with five entries the indices run from 0 to 4, yet 6
    // selects the HTML entry and comes back as 6.
    int format = 6;
    bool ok = false;
    // The prompt builds its dialog internally, so RunDriven, which needs a dialog object, cannot
    // be used; the queued lambda looks the dialog up itself.
    wxTheApp->CallAfter([&] {
        PumpUntil([] { return RunningDialog() != nullptr; });
        CSPFileDialog* d = RunningDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetFilterEntries().size(), 5u);
        EXPECT_TRUE(d->GetFilterEntries()[d->GetFileCtrl()->GetFilterIndex()].StartsWith("HTML Documents"));
        d->GetFileCtrl()->SetFilename("notes");
        PumpEvents(100);
        Press(d->GetOkButton());
    });
    ok = PromptForSaveTextFile(name, FILE_KIND_TEXT, 0, &format);
    ASSERT_TRUE(ok);
    // The extension comes from the chosen entry: "notes" under HTML becomes notes.htm.
    EXPECT_EQ(name, root + "/pictures/notes.htm");
    EXPECT_EQ(format, 6);
    EXPECT_EQ(lastSave, root + "/pictures");

    // Cancel keeps the name and the folder.
    name = "kept";
    lastSave = root + "/scripts";
    wxTheApp->CallAfter([&] {
        PumpUntil([] { return RunningDialog() != nullptr; });
        if (CSPFileDialog* d = RunningDialog())
            Press(d->GetCancelButton());
    });
    EXPECT_FALSE(PromptForSaveImageFile(name, FILE_KIND_GRAPHIC, 0, &format));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(lastSave, root + "/scripts");
}

TEST_F(FileDialogsTest, ProgramDialogTakesOnlyExecutableFiles)
{
    wxString folder = root + "/scripts";
    CSelectExeDialog dialog("", &folder);
    const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
        // The filter judges names alone; whether a file is executable is checked on OK.
        EXPECT_TRUE(CurrentFilterAccepts(d, "run.sh"));
        // Programs mostly have no dot in their names.
        EXPECT_TRUE(CurrentFilterAccepts(d, "python3"));
        ASSERT_EQ(d.GetFilterEntries().size(), 1u);
        EXPECT_EQ(d.GetFilterEntries()[0], "All files (*.*)|*.*");
        // Sunday.cvk has no execute permission, so OK keeps the dialog open and shows the single
        // message counted at the end. The same run then accepts run.sh, whose mode is 0755.
        EXPECT_TRUE(SelectPath(d, root + "/scripts/Sunday.cvk"));
        Press(d.GetOkButton());
        EXPECT_TRUE(d.IsModal());
        EXPECT_TRUE(SelectPath(d, root + "/scripts/run.sh"));
        Press(d.GetOkButton());
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetPathName(), root + "/scripts/run.sh");
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u);
}

TEST_F(FileDialogsTest, SeveralFilesWriteTheirCommonFolderBack)
{
    // Together with PHOTO.JPG this makes the two files that the selection below waits for.
    wxFFile(root + "/pictures/second.png", "w").Write("x");
    wxString folder = root + "/pictures";
    CSelectFileDialog dialog("ignored.png", FILE_KIND_GRAPHIC, &folder, true);
    const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
        EXPECT_TRUE(d.GetFileCtrl()->HasMultipleFileSelection());
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(d.GetFileCtrl()->GetHandle());
        wxArrayString paths;
        // The folder loads asynchronously and an early select-all would find an empty list, so it
        // is repeated until both paths are reported.
        PumpUntil([&] {
            // Both files of the folder, as a user selecting them all does.
            gtk_file_chooser_select_all(chooser);
            PumpEvents(30);
            // Each round counts just its own selection.
            paths.clear();
            d.GetFileCtrl()->GetPaths(paths);
            return paths.size() == 2;
        });
        EXPECT_EQ(paths.size(), 2u);
        Press(d.GetOkButton());
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetPathNames().size(), 2u);
    EXPECT_EQ(folder, root + "/pictures");
}

TEST_F(FileDialogsTest, SavePromptAsksBeforeReplacingAFile)
{
    lastSave = root + "/scripts";
    wxString name;
    int format = 4;
    // Answers are used in the order queued: No for the first OK press, Yes for the second.
    MessageBoxTestMode::QueueAnswer(IDNO);
    MessageBoxTestMode::QueueAnswer(IDYES);
    wxTheApp->CallAfter([&] {
        PumpUntil([] { return RunningDialog() != nullptr; });
        CSPFileDialog* d = RunningDialog();
        ASSERT_NE(d, nullptr);
        d->GetFileCtrl()->SetFilename("run.sh");
        PumpEvents(100);
        Press(d->GetOkButton());   // No: the dialog stays
        EXPECT_TRUE(d->IsModal());
        Press(d->GetOkButton());   // Yes
    });
    ASSERT_TRUE(PromptForSaveTextFile(name, FILE_KIND_TEXT, 0, &format));
    // The typed name already carries an extension, so format 4 adds none.
    EXPECT_EQ(name, root + "/scripts/run.sh");
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
}

TEST_F(FileDialogsTest, SavePromptWithOnlyTheAllEntryKeepsTheTypedName)
{
    lastSave = root + "/scripts";
    wxString name;
    int format = 0;
    wxTheApp->CallAfter([&] {
        PumpUntil([] { return RunningDialog() != nullptr; });
        CSPFileDialog* d = RunningDialog();
        ASSERT_NE(d, nullptr);
        d->GetFileCtrl()->SetFilename("export");
        PumpEvents(100);
        Press(d->GetOkButton());
    });
    // With the all-files entry alone there is no extension to add, so "export" comes back as typed
    // and the format stays 0.
    const wxString filters[] = {LoadResString(41770)};
    ASSERT_TRUE(PromptForSaveFile(name, FILE_KIND_TEXT, 0, filters, 1, &format));
    EXPECT_EQ(name, root + "/scripts/export");
    EXPECT_EQ(format, 0);
}

namespace {
// Climbs the parent chain from `widget`. A widget counts as inside itself, and a null widget is
// inside nothing.
bool IsInside(GtkWidget* widget, GtkWidget* ancestor)
{
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (widget == ancestor)
            return true;
    return false;
}


// Ctrl+L pressed as the window system sends it to a window.
void PressCtrlL(GtkWindow* window)
{
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->key.keyval = GDK_KEY_l;
    event->key.state = GDK_CONTROL_MASK;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // GTK looks up key bindings by hardware code, so the key value alone is not enough. The first
    // key that yields "l" in the current layout is taken; if there is none the code stays 0. The
    // returned array belongs to the caller.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_l, &keys,
                                          &count) &&
        count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    // A hand-made event has no device, and GTK asks for one while dispatching.
    gdk_event_set_device(event,
                         gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    // Dispatches at once through GTK's normal route, so the key goes to whichever widget holds the
    // focus.
    gtk_main_do_event(event);
    gdk_event_free(event);
}
} // namespace

// The first chooser shown takes Ctrl+L at once: the keys are on its list of files, not on the
// dialog's buttons, with no click into the list before, and Ctrl+L opens its place to type a path.
TEST_F(FileDialogsTest, TheFirstChooserTakesCtrlLWithNoClickBefore)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        CSPFileDialog dialog(open, "cvk", wxString(), OFN_HIDEREADONLY, "Scripts (*.cvk)|*.cvk||");
        const int result = RunDriven(dialog, [&](CSPFileDialog& d) {
            auto* window = GTK_WINDOW(d.GetHandle());
            GtkWidget* chooser = static_cast<GtkWidget*>(d.GetFileCtrl()->GetHandle());
            // Names the focused widget's type for the failure messages. It is called only when an
            // expectation fails, after the wait, and so reports where the focus ended up.
            const auto keysOn = [&] {
                GtkWidget* focus = gtk_window_get_focus(window);
                return std::string(focus ? G_OBJECT_TYPE_NAME(focus) : "nothing");
            };
            // Focus may arrive some time after the dialog is up, so it is waited for rather than
            // read once.
            EXPECT_TRUE(PumpUntil([&] {
                GtkWidget* focus = gtk_window_get_focus(window);
                return focus && IsInside(focus, chooser);
            })) << "the keys are on " << keysOn();
            if (open) {
                // (A save chooser shows its place to type a name from the start.)
                PressCtrlL(window);
                // Being an entry is not enough: it must also lie inside the chooser, which rules
                // out a text field elsewhere in the dialog.
                EXPECT_TRUE(PumpUntil([&] {
                    GtkWidget* focus = gtk_window_get_focus(window);
                    return focus && GTK_IS_ENTRY(focus) && IsInside(focus, chooser);
                })) << "after Ctrl+L the keys are on " << keysOn();
            }
            Press(d.GetCancelButton());
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
}
