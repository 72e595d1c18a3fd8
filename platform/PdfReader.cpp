/*
 * Opens PDF documents through a renderer module that is loaded with dlopen on the first request,
 * and hands each one on as an owned pointer. Both open functions share one factory lookup that is
 * tried once per run, so after a missing or refused module each later open returns null without
 * another attempt.
 */
#include "platform/PdfReader.h"

#include "platform/SpecialFolders.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_loaded{false};

pdfmodule::IFactory* Factory()
{
    static pdfmodule::IFactory* factory = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = (GetProgramFolder() + "/" + pdfmodule::kModuleFileName).utf8_string();
        // Kept for the rest of the run: documents may be open on any thread.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle)
            return;
        // Set before the version check: a module that is mapped but then refused still counts as
        // loaded.
        g_loaded = true;
        auto make = reinterpret_cast<pdfmodule::FactoryFunction>(::dlsym(handle, pdfmodule::kFactorySymbol));
        pdfmodule::IFactory* made = make ? make() : nullptr;
        if (made && made->InterfaceVersion() == pdfmodule::kInterfaceVersion)
            factory = made;
    });
    return factory;
}

} // namespace

std::unique_ptr<pdfmodule::IDocument> OpenPdfFile(const std::string& utf8Path)
{
    pdfmodule::IFactory* factory = Factory();
    return std::unique_ptr<pdfmodule::IDocument>(factory ? factory->OpenFile(utf8Path) : nullptr);
}

std::unique_ptr<pdfmodule::IDocument> OpenPdfBytes(const std::string& bytes)
{
    pdfmodule::IFactory* factory = Factory();
    return std::unique_ptr<pdfmodule::IDocument>(factory ? factory->OpenBytes(bytes.data(), bytes.size()) : nullptr);
}

bool IsPdfModuleLoaded()
{
    return g_loaded;
}
