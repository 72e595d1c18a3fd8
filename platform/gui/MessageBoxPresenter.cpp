/*
 * Turns Windows-style message box requests into toolkit dialogs and their answers back into
 * Windows button ids. PlanFor chooses the toolkit buttons and the id each place stands for,
 * ApplyLabels writes the matching texts, and ShowMessageBoxDialog translates the pressed button
 * through the plan. A request from another thread is passed to the user-interface thread and
 * waited for. Boxes on screen are listed in g_shownBoxes, through which CloseShownBoxes ends them.
 */
#include "platform/gui/MessageBoxPresenter.h"

#include <wx/thread.h>

#include <future>
#include <memory>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace {
// A box on screen; the shutdown closes it and it answers its default button.
struct ShownBox {
    wxMessageDialog* dialog = nullptr;
    bool closed = false;
};
// The boxes on screen, innermost last; user-interface thread only.
std::vector<ShownBox*> g_shownBoxes;

// Called from another thread it only queues itself and returns, so the boxes may still be open
// when the caller goes on.
void CloseShownBoxes()
{
    if (!wxThread::IsMain()) {
        if (wxTheApp)
            wxTheApp->CallAfter(&CloseShownBoxes);
        return;
    }
    // A response merely ends a box's modal loop; the entry is erased after ShowModal returns, so
    // the list does not change under this loop.
    for (ShownBox* box : g_shownBoxes) {
        // Marked before the response is sent, so the answer is the default one whatever id
        // ShowModal gives back.
        box->closed = true;
        if (auto* widget = static_cast<GtkWidget*>(box->dialog->GetHandle()))
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
    }
}

// The toolkit's box offers at most Yes, No and Cancel (or OK and Cancel); the other
// Windows button sets borrow those places with their own labels.
struct ButtonPlan {
    long style = wxOK;
    int yes = IDOK, no = IDNO, ok = IDOK, cancel = IDCANCEL;
    int buttonCount = 1;
};

ButtonPlan PlanFor(unsigned type)
{
    ButtonPlan plan;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        plan.style = wxOK | wxCANCEL;
        plan.buttonCount = 2;
        break;
    case MB_ABORTRETRYIGNORE:
        plan.style = wxYES_NO | wxCANCEL;
        // The three places are borrowed in order: the middle button comes back as wxID_NO and is
        // answered as IDRETRY.
        plan.yes = IDABORT, plan.no = IDRETRY, plan.cancel = IDIGNORE;
        plan.buttonCount = 3;
        break;
    case MB_YESNOCANCEL:
        plan.style = wxYES_NO | wxCANCEL;
        plan.yes = IDYES;
        plan.buttonCount = 3;
        break;
    case MB_YESNO:
        plan.style = wxYES_NO;
        plan.yes = IDYES;
        plan.buttonCount = 2;
        break;
    case MB_RETRYCANCEL:
        plan.style = wxOK | wxCANCEL;
        plan.ok = IDRETRY;
        plan.buttonCount = 2;
        break;
    default:
        break;
    }
    return plan;
}

long IconStyle(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return wxICON_ERROR;
    case MB_ICONQUESTION:
        return wxICON_QUESTION;
    case MB_ICONWARNING:
        return wxICON_WARNING;
    case MB_ICONINFORMATION:
        return wxICON_INFORMATION;
    default:
        return wxICON_NONE;
    }
}

long DefaultStyle(unsigned type, const ButtonPlan& plan)
{
    // The default button's number sits in bits 8 and up: 0x100 gives index 1, the second button.
    // An index past the last button, such as 2 for Yes/No, falls back to the first.
    const size_t index = (type & MB_DEFMASK) >> 8;
    if (index == 0 || index >= size_t(plan.buttonCount))
        return 0;   // the first button is the toolkit's default already
    // With Yes and No present, index 2 can only be the Cancel place; in a two-button OK/Cancel
    // box, index 1 already is.
    if (plan.style & wxYES_NO)
        return index == 1 ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    return wxCANCEL_DEFAULT;
}

wxString Pick(const wxString& custom, const char* fallback)
{
    return custom.empty() ? wxGetTranslation(fallback) : custom;
}

// The cases must follow PlanFor: a label set on a place whose id differs there would make the
// button answer something else than it says.
void ApplyLabels(wxMessageDialog& dialog, unsigned type, const MessageBoxButtonLabels& labels)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        dialog.SetOKCancelLabels(Pick(labels.ok, "OK"), Pick(labels.cancel, "Cancel"));
        break;
    case MB_ABORTRETRYIGNORE:
        dialog.SetYesNoCancelLabels(Pick(labels.abort, "&Abort"), Pick(labels.retry, "&Retry"),
                                    Pick(labels.ignore, "&Ignore"));
        break;
    case MB_YESNOCANCEL:
        dialog.SetYesNoCancelLabels(Pick(labels.yes, "&Yes"), Pick(labels.no, "&No"), Pick(labels.cancel, "Cancel"));
        break;
    case MB_YESNO:
        dialog.SetYesNoLabels(Pick(labels.yes, "&Yes"), Pick(labels.no, "&No"));
        break;
    case MB_RETRYCANCEL:
        dialog.SetOKCancelLabels(Pick(labels.retry, "&Retry"), Pick(labels.cancel, "Cancel"));
        break;
    default:
        if (!labels.ok.empty())
            dialog.SetOKLabel(labels.ok);
        break;
    }
}
} // namespace

int ShowMessageBoxDialog(const MessageBoxRequest& request)
{
    // Windows are drawn on the user-interface thread only: a box asked for by another
    // thread is shown there, and the asking thread waits for the answer.
    if (!wxThread::IsMain()) {
        // Without an application object no box can be shown, and the default answer is given at
        // once.
        if (!wxTheApp)
            return DefaultMessageBoxAnswer(request.type);
        // The promise cannot be copied, so it is shared with the queued call.
        auto answer = std::make_shared<std::promise<int>>();
        std::future<int> result = answer->get_future();
        wxTheApp->CallAfter([request, answer] { answer->set_value(ShowMessageBoxDialog(request)); });
        // Blocks until the box is answered, so the user-interface thread must not be waiting for
        // the asking thread meanwhile.
        return result.get();
    }
    const ButtonPlan plan = PlanFor(request.type);
    wxString caption = request.caption;
    if (caption.empty() && wxTheApp)
        caption = wxTheApp->GetAppDisplayName();
    long style = plan.style | IconStyle(request.type) | DefaultStyle(request.type, plan) | wxCENTRE;
    if (request.type & (MB_SYSTEMMODAL | MB_TOPMOST))
        style |= wxSTAY_ON_TOP;
    wxWindow* owner = request.owner;
    if (!owner && wxTheApp) {
        wxWindow* top = wxTheApp->GetTopWindow();
        // A hidden top window is not used as owner; the box then has none.
        owner = top && top->IsShown() ? top : nullptr;
    }
    wxMessageDialog dialog(owner, request.text, caption, style);
    ApplyLabels(dialog, request.type, request.labels);
    ShownBox shown{&dialog};
    // The entry points to locals of this call, so it is listed just for the time of ShowModal and
    // erased before they go.
    g_shownBoxes.push_back(&shown);
    const int pressed = dialog.ShowModal();
    std::erase(g_shownBoxes, &shown);
    if (shown.closed)
        return DefaultMessageBoxAnswer(request.type);
    // The plan gives the pressed place its meaning: in a Retry/Cancel box wxID_OK answers IDRETRY.
    switch (pressed) {
    case wxID_YES:
        return plan.yes;
    case wxID_NO:
        return plan.no;
    case wxID_OK:
        return plan.ok;
    case wxID_CANCEL:
        // Closing a box without a Cancel button answers with its default button.
        return (plan.style & wxCANCEL) ? plan.cancel : DefaultMessageBoxAnswer(request.type);
    default:
        return DefaultMessageBoxAnswer(request.type);
    }
}

void InstallMessageBoxPresenter()
{
    SetMessageBoxPresenter(&ShowMessageBoxDialog);
    SetMessageBoxCloser(&CloseShownBoxes);
}
