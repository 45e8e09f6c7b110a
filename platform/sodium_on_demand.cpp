// The libsodium entry points the program uses, loaded with the first signature check instead
// of at process start.
//
// Signatures are checked on update packages, long after the first window. The functions
// below have libsodium's names and signatures, so code written against <sodium.h> links
// against them unchanged; each forwards to the real function, looked up once, on first use,
// from any thread. Without the library on the system sodium_init() fails (-1), as libsodium
// reports a failure, and the trace says why once; callers use no other function then.

#include "platform/library_on_demand.h"

#include <sodium.h>

namespace vobi {
namespace {

constexpr auto kLibrary = "libsodium.so.23";

#define VOBI_SODIUM_FUNCTIONS(X) \
    X(sodium_init)               \
    X(sodium_memzero)            \
    X(crypto_sign_init)          \
    X(crypto_sign_update)        \
    X(crypto_sign_final_create)  \
    X(crypto_sign_final_verify)  \
    X(crypto_sign_seed_keypair)

struct SodiumFunctions {
#define VOBI_DECLARE(name) decltype(&::name) name = nullptr;
    VOBI_SODIUM_FUNCTIONS(VOBI_DECLARE)
#undef VOBI_DECLARE
};

// The functions, all of them or none.
const SodiumFunctions* Sodium() {
    return LoadFunctionsOnce<SodiumFunctions>(kLibrary, [](void* library, SodiumFunctions& f) {
#define VOBI_RESOLVE(name) &&Resolve(library, #name, f.name)
        return true VOBI_SODIUM_FUNCTIONS(VOBI_RESOLVE);
#undef VOBI_RESOLVE
    });
}

// The table once sodium_init() succeeded: the callers use no other function before.
const SodiumFunctions& Loaded() {
    return *Sodium();
}

}  // namespace
}  // namespace vobi

extern "C" {

int sodium_init(void) {
    const auto* f = vobi::Sodium();
    return f ? f->sodium_init() : -1;
}

void sodium_memzero(void* const pnt, const size_t len) {
    vobi::Loaded().sodium_memzero(pnt, len);
}

int crypto_sign_init(crypto_sign_state* state) {
    return vobi::Loaded().crypto_sign_init(state);
}

int crypto_sign_update(crypto_sign_state* state, const unsigned char* m, unsigned long long mlen) {
    return vobi::Loaded().crypto_sign_update(state, m, mlen);
}

int crypto_sign_final_create(crypto_sign_state* state, unsigned char* sig,
                             unsigned long long* siglen_p, const unsigned char* sk) {
    return vobi::Loaded().crypto_sign_final_create(state, sig, siglen_p, sk);
}

int crypto_sign_final_verify(crypto_sign_state* state, const unsigned char* sig,
                             const unsigned char* pk) {
    return vobi::Loaded().crypto_sign_final_verify(state, sig, pk);
}

int crypto_sign_seed_keypair(unsigned char* pk, unsigned char* sk, const unsigned char* seed) {
    return vobi::Loaded().crypto_sign_seed_keypair(pk, sk, seed);
}

}  // extern "C"
