#include "app/Startup.h"

#include "base/GlobalHelpers.h"
#include "platform/SpecialFolders.h"
#include "platform/StringTable.h"

#include <wx/filename.h>
#include <wx/strconv.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// ---------------------------------------------------------------- command line

wxString JoinCommandLine(const std::vector<wxString>& arguments)
{
    // Unlike the Windows framework, a leading '/' or '-' stays: on this system '/'
    // begins every absolute path.
    wxString joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        joined += arguments[i];
        if (i + 1 < arguments.size())
            joined += ' ';
    }
    return joined;
}

wxString MakeHandoverPath(const wxString& joined, const wxString& workingFolder)
{
    if (joined.empty())
        return joined;
    wxFileName name(joined);
    if (name.IsAbsolute())
        return joined;
    name.MakeAbsolute(workingFolder);
    return name.GetFullPath();
}

wxString GetProgramFolderWithSeparator()
{
    wxString folder = GetProgramFolder();
    AddTrailingBackslash(folder);
    return folder;
}

// ---------------------------------------------------------------- language

int SelectStartupLanguage(int requested, const wxString& programFolder)
{
    // The Windows program also set the thread locale to 2058; here numbers and dates in
    // files must stay in the C locale, so only the texts change.
    return SelectProgramLanguage(requested, programFolder + StringTable::SpanishLibraryFileName());
}

wxString GetHelpFilePath(const wxString& programFolder, int language)
{
    return programFolder + (language == LANGUAGE_SPANISH ? "Cantivo 4 - Spanish.chm" : "Cantivo 4.chm");
}

// ---------------------------------------------------------------- components

const std::vector<wxString>& RequiredComponentFiles()
{
    // The Flash generator has no counterpart here; the mixer renderer is part of the
    // video control module; the spelling checker is the system's Hunspell.
    static const std::vector<wxString> files{"libstagevid.so", "libdiscview.so"};
    return files;
}

std::vector<wxString> FindMissingComponents(const wxString& programFolder)
{
    std::vector<wxString> missing;
    for (const wxString& file : RequiredComponentFiles())
        if (!FileExists(programFolder + file))
            missing.push_back(file);
    return missing;
}

wxString MissingComponentMessage(const wxString& programFolder, const wxString& file)
{
    return "A necessary component is missing:\n" + programFolder + file;
}

void CheckComponents(const wxString& programFolder)
{
    for (const wxString& file : FindMissingComponents(programFolder))
        ShowMessageBox(MissingComponentMessage(programFolder, file), MB_OK);
    // The rich-text control's libraries were loaded in advance on Windows; our text
    // control is part of the program.
}

// ---------------------------------------------------------------- video control

namespace {
extern "C" int ForwardModuleMessageBox(const char16_t* text, const char16_t* caption, unsigned type)
{
    const auto toString = [](const char16_t* s) {
        const std::u16string u(s ? s : u"");
        return wxString(reinterpret_cast<const char*>(u.data()), wxMBConvUTF16(), u.size() * sizeof(char16_t));
    };
    MessageBoxRequest request;
    request.text = toString(text);
    request.caption = toString(caption);
    request.type = type;
    return PlatformMessageBox(request);
}

wxString RealPath(const wxString& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(path.utf8_string()), error);
    return error ? path : wxString::FromUTF8(canonical.string());
}
} // namespace

bool RegisterOwnVideoModule(const wxString& programFolder)
{
    const wxString path = RealPath(programFolder + "libstagevid.so");
    if (!FileExists(path))
        return false;
    // The module stays loaded for the whole run, as COM-lite keeps it once created.
    void* handle = ::dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    if (auto setPresenter = reinterpret_cast<StagevidSetMessagePresenterFn>(::dlsym(handle, kStagevidSetPresenterName)))
        setPresenter(&ForwardModuleMessageBox);

    ComServerRegistration registered;
    if (SUCCEEDED(LookupServer(kStagevidProgId, registered)) && RealPath(registered.libraryPath) == path)
        return true;
    auto registerServer = reinterpret_cast<StagevidRegisterServerFn>(::dlsym(handle, kStagevidRegisterName));
    return registerServer && SUCCEEDED(registerServer());
}

ComPtr<ICVOVideoplaybackControl>& VideoProbeInstance()
{
    static ComPtr<ICVOVideoplaybackControl> instance;
    return instance;
}

std::mutex& VideoProbeLock()
{
    static std::mutex lock;
    return lock;
}

HRESULT ProbeVideoControl()
{
    // Windows before Vista needed up to 150 retries while registration settled; the
    // registration file here is complete once written, so one try decides.
    HRESULT hr = E_FAIL;
    {
        std::lock_guard lock(VideoProbeLock());
        VideoProbeInstance() = nullptr;
        hr = CreateInstanceByProgID(kStagevidProgId, VideoProbeInstance());
        if (FAILED(hr))
            VideoProbeInstance() = nullptr;
    }
    if (FAILED(hr))
        ShowMessageBox(StringTable::Load(51778),
                       MB_OK | MB_ICONERROR);
    return hr;
}

// ---------------------------------------------------------------- first script

FirstScriptChoice ChooseFirstScript(const FirstScriptInputs& in)
{
    FirstScriptChoice choice;
    if (!in.commandLineFile.empty()) {
        choice.action = FirstScriptChoice::OpenFile;
        choice.path = in.commandLineFile;
        choice.openFlags = OPEN_NEW_ON_FAILURE;
        return choice;
    }
    if (in.showStartPage && in.runStartPage) {
        int result = START_PAGE_CANCEL;
        wxString chosen;
        // A start page that is not there counts as closed.
        if (in.runStartPage(result, chosen) == ServiceStatus::Done && result != START_PAGE_CANCEL &&
            result != START_PAGE_CLOSED) {
            if (result == START_PAGE_OK) {
                choice.action = FirstScriptChoice::Nothing;
            } else if (result == ID_FILE_MRU_FILE1) {
                choice.action = FirstScriptChoice::OpenFile;
                choice.path = chosen;
                choice.openFlags = OPEN_NEW_ON_FAILURE;
            } else {
                choice.action = FirstScriptChoice::PostCommand;
                choice.command = result;
            }
            return choice;
        }
    }
    if (in.ctrlDown)
        return choice;
    if (in.openType == 1 && !in.firstRecentFile.empty()) {
        choice.action = FirstScriptChoice::OpenFile;
        choice.path = in.firstRecentFile;
        choice.openFlags = OPEN_NEW_ON_FAILURE | OPEN_DROP_RECENT_ON_FAILURE;
    } else if (in.openType == 2) {
        choice.action = FirstScriptChoice::OpenFile;
        choice.path = in.defaultPath;
        choice.openFlags = OPEN_NEW_ON_FAILURE;
    }
    return choice;
}

bool InsertFileAsCue(const wxString& path, const InsertFileSteps& steps)
{
    if (!steps.makesCue || !steps.makesCue(path))
        return false;
    if (steps.hasScript && !steps.hasScript()) {
        if (!steps.openNewScript || !steps.openNewScript())
            return true;   // no script to take the cue; a media file is no document either
    }
    // Until the script view can take cues, the file goes the document way, which says
    // that it cannot open it.
    return CallService(steps.insertMediaFile, path) != ServiceStatus::NotAvailable;
}

// ---------------------------------------------------------------- shutdown timing

namespace {
std::atomic<int64_t> g_exitRequestNs{0};

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

void NoteStartStep(const char* step)
{
    static const bool wanted = std::getenv("CANTIVO_START_TIMES") != nullptr;
    if (!wanted)
        return;
    std::fprintf(stderr, "start-time %s %.1f\n", step, double(MonotonicNs()) / 1e6);
    std::fflush(stderr);
}

void NoteExitRequest()
{
    int64_t none = 0;
    g_exitRequestNs.compare_exchange_strong(none, MonotonicNs());
}

void NoteExitStep(const char* step)
{
    static const bool wanted = std::getenv("CANTIVO_EXIT_TIMES") != nullptr;
    if (!wanted)
        return;
    NoteExitRequest();   // a close without a request counts from its first step
    std::fprintf(stderr, "exit-time %s %.1f\n", step, double(MonotonicNs() - g_exitRequestNs.load()) / 1e6);
    std::fflush(stderr);
}
