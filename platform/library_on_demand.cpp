/*
 * Opens shared libraries with dlopen and notes in the trace why a library or a function is
 * unavailable.
 */
#include "platform/library_on_demand.h"

#include "platform/trace.h"

namespace vobi {

void* OpenLibraryForLife(const char* library) {
    // RTLD_NOW binds the library's undefined functions here, so a missing one fails the load, not
    // a later call.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        DebugTrace(QStringLiteral("%1 cannot be loaded: %2")
                       .arg(QLatin1String(library), QString::fromLocal8Bit(dlerror())));
    }
    return handle;
}

void TraceMissingFunction(const char* library) {
    DebugTrace(QStringLiteral("%1 lacks a function the program uses").arg(QLatin1String(library)));
}

}  // namespace vobi
