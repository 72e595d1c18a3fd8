// The HTTP client library is opened on the first transfer, not with the program: it and
// the TLS, Kerberos, LDAP and SSH libraries it needs are two dozen libraries that every
// start would otherwise map and relocate, for services most runs never call.
// These definitions stand in for the library's own functions; the online code calls them
// as it would call the library. Without the library a transfer cannot be made: the
// handle is null and the global set-up fails, which the callers report as a failed
// connection.
#define CURL_DISABLE_TYPECHECK   // the checking macros would rename the definitions below
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct CurlFunctions {
    CURLcode (*globalInit)(long) = nullptr;
    void (*globalCleanup)() = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    bool loaded = false;
};

template <typename F>
bool Resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const CurlFunctions& Curl()
{
    static CurlFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept open for the rest of the run: transfers may be under way on any thread.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        CurlFunctions f;
        f.loaded = Resolve(library, "curl_global_init", f.globalInit) &&
                   Resolve(library, "curl_global_cleanup", f.globalCleanup) &&
                   Resolve(library, "curl_easy_init", f.easyInit) &&
                   Resolve(library, "curl_easy_setopt", f.easySetopt) &&
                   Resolve(library, "curl_easy_perform", f.easyPerform) &&
                   Resolve(library, "curl_easy_getinfo", f.easyGetinfo) &&
                   Resolve(library, "curl_easy_cleanup", f.easyCleanup) &&
                   Resolve(library, "curl_easy_strerror", f.easyStrerror);
        if (f.loaded)
            functions = f;
    });
    return functions;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    return Curl().loaded ? Curl().globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void)
{
    if (Curl().loaded)
        Curl().globalCleanup();
}

CURL* curl_easy_init(void)
{
    return Curl().loaded ? Curl().easyInit() : nullptr;
}

// The value's type follows from the option's number, as the library reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    if (!Curl().loaded || !curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = Curl().easySetopt(curl, option, va_arg(arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        code = Curl().easySetopt(curl, option, va_arg(arguments, curl_off_t));
    else
        code = Curl().easySetopt(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return code;
}

CURLcode curl_easy_perform(CURL* curl)
{
    return Curl().loaded && curl ? Curl().easyPerform(curl) : CURLE_BAD_FUNCTION_ARGUMENT;
}

// Every kind of information is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    if (!Curl().loaded || !curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list arguments;
    va_start(arguments, info);
    const CURLcode code = Curl().easyGetinfo(curl, info, va_arg(arguments, void*));
    va_end(arguments);
    return code;
}

void curl_easy_cleanup(CURL* curl)
{
    if (Curl().loaded)
        Curl().easyCleanup(curl);
}

const char* curl_easy_strerror(CURLcode code)
{
    return Curl().loaded ? Curl().easyStrerror(code) : "The HTTP client library (libcurl) could not be loaded";
}

} // extern "C"
