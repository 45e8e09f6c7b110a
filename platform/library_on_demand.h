#pragma once

// Shared libraries loaded with the first call of one of their functions instead of at process
// start (curl_on_demand.cpp, sqlite_on_demand.cpp, mspack_on_demand.cpp, sodium_on_demand.cpp).
// A library so loaded stays loaded for the life of the process: handles and callbacks live in
// it.

#include <dlfcn.h>

#include <mutex>

namespace vobi {

// Opens `library` (its soname); null, with the reason in the trace, when it cannot be loaded.
void* OpenLibraryForLife(const char* library);
// Notes in the trace that `library` lacks a function the program uses.
void TraceMissingFunction(const char* library);

// Looks `symbol` up in `library` into `function`; false when it is not there.
template <typename F>
bool Resolve(void* library, const char* symbol, F& function) {
    function = reinterpret_cast<F>(dlsym(library, symbol));
    return function != nullptr;
}

// The functions of `library` in a `Table`, filled once, from any thread, by
// `resolveAll(handle, table)` (true when every one was found): all of them or none (null).
template <typename Table, typename ResolveAll>
const Table* LoadFunctionsOnce(const char* library, ResolveAll resolveAll) {
    static std::once_flag once;
    static Table table;
    static bool loaded = false;
    std::call_once(once, [&] {
        void* handle = OpenLibraryForLife(library);
        if (handle == nullptr) {
            return;
        }
        Table found;
        if (resolveAll(handle, found)) {
            table = found;
            loaded = true;
        } else {
            TraceMissingFunction(library);
        }
    });
    return loaded ? &table : nullptr;
}

}  // namespace vobi
