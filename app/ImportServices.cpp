#include "app/ImportServices.h"

#include "base/GlobalHelpers.h"

namespace {

std::function<void(const wxString&)>& Runner()
{
    static std::function<void(const wxString&)> runner;
    return runner;
}

} // namespace

void SetSlideImportRunner(std::function<void(const wxString& path)> runner)
{
    Runner() = std::move(runner);
}

void RunSlideImport(const wxString& path)
{
    if (Runner()) {
        Runner()(path);
        return;
    }
    // Without the program's windows there is no wizard to run.
    ShowMessageBoxId(63001, MB_ICONINFORMATION);
}
