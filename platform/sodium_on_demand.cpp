// The libsodium entry points the program uses, loaded with the first signature check instead
// of at process start.
//
// Signatures are checked on update packages, long after the first window. The functions
// below have libsodium's names and signatures, so code written against <sodium.h> links
// against them unchanged; each forwards to the real function, looked up once, on first use,
// from any thread. Without the library on the system every call fails the way libsodium
// reports a failure (-1: sodium_init() fails, no signature verifies), and the trace says why
// once.

#include "platform/library_on_demand.h"

#include <sodium.h>
#include <string.h>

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

}  // namespace
}  // namespace vobi

extern "C" {

int sodium_init(void) {
    const auto* f = vobi::Sodium();
    return f ? f->sodium_init() : -1;
}

// Wipes the memory even without the library: secrets never stay behind.
void sodium_memzero(void* const pnt, const size_t len) {
    if (const auto* f = vobi::Sodium()) {
        f->sodium_memzero(pnt, len);
    } else {
        explicit_bzero(pnt, len);
    }
}

int crypto_sign_init(crypto_sign_state* state) {
    const auto* f = vobi::Sodium();
    return f ? f->crypto_sign_init(state) : -1;
}

int crypto_sign_update(crypto_sign_state* state, const unsigned char* m, unsigned long long mlen) {
    const auto* f = vobi::Sodium();
    return f ? f->crypto_sign_update(state, m, mlen) : -1;
}

int crypto_sign_final_create(crypto_sign_state* state, unsigned char* sig,
                             unsigned long long* siglen_p, const unsigned char* sk) {
    const auto* f = vobi::Sodium();
    return f ? f->crypto_sign_final_create(state, sig, siglen_p, sk) : -1;
}

// Without the library no signature is valid.
int crypto_sign_final_verify(crypto_sign_state* state, const unsigned char* sig,
                             const unsigned char* pk) {
    const auto* f = vobi::Sodium();
    return f ? f->crypto_sign_final_verify(state, sig, pk) : -1;
}

int crypto_sign_seed_keypair(unsigned char* pk, unsigned char* sk, const unsigned char* seed) {
    const auto* f = vobi::Sodium();
    return f ? f->crypto_sign_seed_keypair(pk, sk, seed) : -1;
}

}  // extern "C"
