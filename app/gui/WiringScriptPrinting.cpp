/*
 * Fills the print and cue conversion hooks with lambdas, so that code reaches the stored settings
 * and the main window's status bar without knowing the application. Loading copies the settings
 * into a struct and storing writes the same fields back. Each lambda fetches its settings when
 * called, so a later change of folder or margin is seen.
 */
#include "app/gui/WiringScriptPrinting.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/gui/QuilletApp.h"
#include "frame/CueConversions.h"
#include "frame/ScriptPrint.h"

#include <wx/app.h>

void InstallScriptPrintingConnections()
{
    ScriptPrintHooks& print = GetScriptPrintHooks();
    print.load = [] {
        const CAppSettings& s = GetAppSettings();
        ScriptPrintSettings settings;
        // Normalised on the way in only: store writes the print type just as it is given.
        settings.PrintType = NormalizePrintType(s.PrintType);
        settings.ExpandCollapsed = s.ExpandCollapsed != 0;
        settings.Margins = {s.PrintPageMargins.left, s.PrintPageMargins.top, s.PrintPageMargins.right,
                            s.PrintPageMargins.bottom};
        return settings;
    };
    print.store = [](const ScriptPrintSettings& settings) {
        CAppSettings& s = GetAppSettings();
        s.PrintType = settings.PrintType;
        s.ExpandCollapsed = settings.ExpandCollapsed ? 1 : 0;
        // The margins travel by position: left, top, right, bottom, the order load builds them in.
        s.PrintPageMargins = AppRect{settings.Margins[0], settings.Margins[1], settings.Margins[2], settings.Margins[3]};
    };
    CueConversionHooks& convert = GetCueConversionHooks();
    convert.textsFolder = [] { return GetAppOptions().CurrentFolder[FolderTexts]; };
    convert.graphicsFolder = [] { return GetAppOptions().CurrentFolder[FolderGraphics]; };
    // The picture export's progress in the main window's status bar.
    convert.beginProgress = [](int lower, int upper, const wxString& text) {
        auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
        // Without the application object the start gives 0, and stepping and ending do nothing.
        return app ? app->BeginStatusProgress(lower, upper, text) : 0;
    };
    convert.stepProgress = [](int, int position) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->StepStatusProgress(position, true);
    };
    convert.endProgress = [](int) {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->EndStatusProgress(true);
    };
}
