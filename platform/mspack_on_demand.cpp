// The libmspack entry points the program uses, loaded with the first cabinet instead of at
// process start.
//
// Cabinets come with sound downloads, long after the first window. The two functions below
// have libmspack's names and signatures, so code written against <mspack.h> links against
// them unchanged (the decompressor's own operations are function pointers in the structure
// it returns); each forwards to the real function, looked up once, on first use, from any
// thread. Without the library on the system no decompressor is made (null), as libmspack
// reports a failure, and the trace says why once.

#include "platform/library_on_demand.h"

#include <mspack.h>

namespace vobi {
namespace {

constexpr auto kLibrary = "libmspack.so.0";

struct MspackFunctions {
    decltype(&::mspack_create_cab_decompressor) createCabDecompressor = nullptr;
    decltype(&::mspack_destroy_cab_decompressor) destroyCabDecompressor = nullptr;
};

// The functions, both or none.
const MspackFunctions* Mspack() {
    return LoadFunctionsOnce<MspackFunctions>(kLibrary, [](void* library, MspackFunctions& f) {
        return Resolve(library, "mspack_create_cab_decompressor", f.createCabDecompressor) &&
               Resolve(library, "mspack_destroy_cab_decompressor", f.destroyCabDecompressor);
    });
}

}  // namespace
}  // namespace vobi

extern "C" {

struct mscab_decompressor* mspack_create_cab_decompressor(struct mspack_system* sys) {
    const auto* f = vobi::Mspack();
    return f ? f->createCabDecompressor(sys) : nullptr;
}

// A decompressor exists only when the library was loaded.
void mspack_destroy_cab_decompressor(struct mscab_decompressor* decompressor) {
    if (decompressor) {
        vobi::Mspack()->destroyCabDecompressor(decompressor);
    }
}

}  // extern "C"
