// Answers GTK's print dialog as a user would who picks the "Print to File" printer, names
// a PDF file and presses Print (or presses Cancel), so a window test can print through
// the program's own print road and read the file back with poppler's tools. GTK takes
// its file printer only through the dialog (a print without it passes virtual printers
// by), hence a dialog answered rather than print settings alone.
#pragma once

#include <gtk/gtk.h>
#include <wx/arrstr.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

// The print dialog's calls, from GTK's Unix printing library (its headers are not on the
// include path of the tests).
extern "C" {
GtkPrintSettings* gtk_print_unix_dialog_get_settings(GtkWidget* dialog);
void gtk_print_unix_dialog_set_settings(GtkWidget* dialog, GtkPrintSettings* settings);
GObject* gtk_print_unix_dialog_get_selected_printer(GtkWidget* dialog);
gboolean gtk_printer_is_virtual(GObject* printer);
const gchar* gtk_printer_get_name(GObject* printer);
}

namespace testsupport {

class PrintToFileAnswer {
public:
    enum class Answer { Print, Cancel };

    // While alive, every print dialog that shows is answered: Print to `pdfPath` (a file
    // that does not exist yet, or GTK asks whether to replace it), or Cancel.
    explicit PrintToFileAnswer(std::string pdfPath, Answer answer = Answer::Print)
        : m_path(std::move(pdfPath)), m_answer(answer)
    {
        // Only the file printer: no print server is asked for its printers.
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
        m_signal = g_signal_lookup("show", GTK_TYPE_WIDGET);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &OnShow, this, nullptr);
    }
    ~PrintToFileAnswer() { g_signal_remove_emission_hook(m_signal, m_hook); }
    PrintToFileAnswer(const PrintToFileAnswer&) = delete;
    PrintToFileAnswer& operator=(const PrintToFileAnswer&) = delete;

    int dialogs = 0;      // print dialogs shown
    bool answered = false; // the last one got its answer (not given up on)

private:
    static gboolean OnShow(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        auto* self = static_cast<PrintToFileAnswer*>(data);
        GObject* object = count > 0 && G_VALUE_HOLDS_OBJECT(&values[0]) ? G_OBJECT(g_value_get_object(&values[0])) : nullptr;
        const GType dialogType = g_type_from_name("GtkPrintUnixDialog");
        if (!object || !dialogType || !G_TYPE_CHECK_INSTANCE_TYPE(object, dialogType))
            return TRUE;
        ++self->dialogs;
        self->answered = false;
        self->m_dialog = GTK_WIDGET(object);
        self->m_waited = 0;
        if (self->m_answer == Answer::Print) {
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(self->m_dialog);
            gtk_print_settings_set_printer(settings, "Print to File");
            gchar* uri = g_filename_to_uri(self->m_path.c_str(), nullptr, nullptr);
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
            gtk_print_unix_dialog_set_settings(self->m_dialog, settings);
            g_object_unref(settings);
        }
        g_timeout_add(50, &Poll, self);
        return TRUE;
    }

    // The file printer is listed a moment after the dialog shows; Print once it is chosen.
    static gboolean Poll(gpointer data)
    {
        auto* self = static_cast<PrintToFileAnswer*>(data);
        GObject* printer = gtk_print_unix_dialog_get_selected_printer(self->m_dialog);
        const bool ready = printer && gtk_printer_is_virtual(printer) &&
                           std::string(gtk_printer_get_name(printer)) == "Print to File";
        if (self->m_answer == Answer::Cancel || ready) {
            self->answered = true;
            gtk_dialog_response(GTK_DIALOG(self->m_dialog),
                                self->m_answer == Answer::Cancel ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
            return G_SOURCE_REMOVE;
        }
        // Never leave a test hanging in the dialog.
        if (++self->m_waited > 200) {
            gtk_dialog_response(GTK_DIALOG(self->m_dialog), GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }

    std::string m_path;
    Answer m_answer;
    guint m_signal = 0;
    gulong m_hook = 0;
    GtkWidget* m_dialog = nullptr;
    int m_waited = 0;
};

// What poppler's tools read from a PDF file.
inline std::string RunPdfTool(const std::vector<std::string>& command)
{
    wxArrayString output;
    wxString line;
    for (const auto& a : command)
        line << (line.empty() ? "" : " ") << '"' << wxString::FromUTF8(a) << '"';
    wxExecute(line, output, wxEXEC_SYNC | wxEXEC_NODISABLE);
    std::string text;
    for (const wxString& l : output)
        text += l.utf8_string() + "\n";
    return text;
}

inline int PdfPageCount(const std::string& pdf)
{
    const std::string info = RunPdfTool({"pdfinfo", pdf});
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The text of one page (from 1), laid out as on the page.
inline std::string PdfPageText(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    return RunPdfTool({"pdftotext", "-f", p, "-l", p, "-layout", pdf, "-"});
}

} // namespace testsupport
