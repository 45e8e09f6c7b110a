// The libcurl entry points the program uses, loaded with the first call instead of at
// process start.
//
// libcurl brings a long chain of libraries (TLS, LDAP, SSH, IDN, ...) whose loading and
// relocation cost more than the rest of the program's start-up linking together, and no
// request is made before the first window is up. The functions below have libcurl's names
// and signatures, so code written against <curl/curl.h> links against them unchanged; each
// forwards to the real function, which is looked up once, on first use, from any thread.
// Without libcurl on the system every call fails the way libcurl reports a failure (a null
// handle, CURLE_FAILED_INIT), and the trace says why once.

#define CURL_DISABLE_TYPECHECK 1
#include "platform/library_on_demand.h"

#include <curl/curl.h>

#include <cstdarg>

namespace vobi {
namespace {

constexpr auto kLibrary = "libcurl.so.4";

struct CurlFunctions {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_mime_init) mimeInit = nullptr;
    decltype(&::curl_mime_free) mimeFree = nullptr;
    decltype(&::curl_mime_addpart) mimeAddpart = nullptr;
    decltype(&::curl_mime_name) mimeName = nullptr;
    decltype(&::curl_mime_filename) mimeFilename = nullptr;
    decltype(&::curl_mime_type) mimeType = nullptr;
    decltype(&::curl_mime_filedata) mimeFiledata = nullptr;
};

// The functions, all of them or none.
const CurlFunctions* Curl() {
    return LoadFunctionsOnce<CurlFunctions>(kLibrary, [](void* library, CurlFunctions& f) {
        return Resolve(library, "curl_global_init", f.globalInit) &&
               Resolve(library, "curl_easy_init", f.easyInit) &&
               Resolve(library, "curl_easy_cleanup", f.easyCleanup) &&
               Resolve(library, "curl_easy_reset", f.easyReset) &&
               Resolve(library, "curl_easy_setopt", f.easySetopt) &&
               Resolve(library, "curl_easy_perform", f.easyPerform) &&
               Resolve(library, "curl_easy_getinfo", f.easyGetinfo) &&
               Resolve(library, "curl_free", f.free) &&
               Resolve(library, "curl_slist_append", f.slistAppend) &&
               Resolve(library, "curl_slist_free_all", f.slistFreeAll) &&
               Resolve(library, "curl_url", f.url) &&
               Resolve(library, "curl_url_cleanup", f.urlCleanup) &&
               Resolve(library, "curl_url_get", f.urlGet) &&
               Resolve(library, "curl_url_set", f.urlSet) &&
               Resolve(library, "curl_mime_init", f.mimeInit) &&
               Resolve(library, "curl_mime_free", f.mimeFree) &&
               Resolve(library, "curl_mime_addpart", f.mimeAddpart) &&
               Resolve(library, "curl_mime_name", f.mimeName) &&
               Resolve(library, "curl_mime_filename", f.mimeFilename) &&
               Resolve(library, "curl_mime_type", f.mimeType) &&
               Resolve(library, "curl_mime_filedata", f.mimeFiledata);
    });
}

}  // namespace
}  // namespace vobi

using vobi::Curl;

extern "C" {

CURLcode curl_global_init(long flags) {
    const auto* f = Curl();
    return f ? f->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const auto* f = Curl();
    return f ? f->easyInit() : nullptr;
}

// The handles below come from the functions above, so libcurl is loaded when they are not
// null.
void curl_easy_cleanup(CURL* curl) {
    if (const auto* f = Curl(); f && curl) {
        f->easyCleanup(curl);
    }
}

void curl_easy_reset(CURL* curl) {
    if (const auto* f = Curl(); f && curl) {
        f->easyReset(curl);
    }
}

// The one argument after `option` is read as the type its option number says (the ranges of
// CURLOPTTYPE_*) and passed on as that type.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    const auto* f = Curl();
    if (!f || !curl) {
        return CURLE_FAILED_INIT;
    }
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = f->easySetopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = f->easySetopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Function = void (*)();
        result = f->easySetopt(curl, option, va_arg(args, Function));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = f->easySetopt(curl, option, va_arg(args, curl_off_t));
    } else {
        result = f->easySetopt(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* curl) {
    const auto* f = Curl();
    return f && curl ? f->easyPerform(curl) : CURLE_FAILED_INIT;
}

// Every CURLINFO_* takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    const auto* f = Curl();
    if (!f || !curl) {
        return CURLE_FAILED_INIT;
    }
    va_list args;
    va_start(args, info);
    const CURLcode result = f->easyGetinfo(curl, info, va_arg(args, void*));
    va_end(args);
    return result;
}

void curl_free(void* p) {
    if (const auto* f = Curl(); f && p) {
        f->free(p);
    }
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const auto* f = Curl();
    return f ? f->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const auto* f = Curl(); f && list) {
        f->slistFreeAll(list);
    }
}

CURLU* curl_url() {
    const auto* f = Curl();
    return f ? f->url() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
    if (const auto* f = Curl(); f && handle) {
        f->urlCleanup(handle);
    }
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
    const auto* f = Curl();
    return f && handle ? f->urlGet(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
    const auto* f = Curl();
    return f && handle ? f->urlSet(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

curl_mime* curl_mime_init(CURL* curl) {
    const auto* f = Curl();
    return f && curl ? f->mimeInit(curl) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    if (const auto* f = Curl(); f && mime) {
        f->mimeFree(mime);
    }
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    const auto* f = Curl();
    return f && mime ? f->mimeAddpart(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    const auto* f = Curl();
    return f && part ? f->mimeName(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* name) {
    const auto* f = Curl();
    return f && part ? f->mimeFilename(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* type) {
    const auto* f = Curl();
    return f && part ? f->mimeType(part, type) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* file) {
    const auto* f = Curl();
    return f && part ? f->mimeFiledata(part, file) : CURLE_FAILED_INIT;
}

}  // extern "C"
