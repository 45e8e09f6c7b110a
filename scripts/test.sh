#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs all tests
# headless. Usage: scripts/test.sh [extra ctest arguments]
#
# scripts/test.sh --tsan [extra ctest arguments] instead builds the tests of the worker paths
# (ctest label "tsan": downloads, the sound module, service requests and the account
# client on their workers, the service's worker pool) with ThreadSanitizer in build-tsan/
# and runs them. A data race fails the test that ran into it; tests/tsan.supp names the
# races of system libraries that are not built with the sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"

tsan=0
if [[ "${1:-}" == "--tsan" ]]; then
    tsan=1
    shift
fi

werror=OFF
if [[ -n "${CI:-}" ]]; then
    werror=ON
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

export QT_QPA_PLATFORM=offscreen
# The web engine refuses to start as root without this; tests only, never for users.
export QTWEBENGINE_DISABLE_SANDBOX=1

if ((tsan)); then
    build="$root/build-tsan"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOBI_TSAN=ON \
        -DVOBI_WERROR="$werror" -DVOBI_BUILD_TESTS=ON "${launcher[@]}" >/dev/null
    cmake --build "$build" -j "$(nproc)" --target vobi_tsan_tests
    # The first report ends the process (a child service too), so the test fails there.
    # Lock-order checking is off: GStreamer's type system nests more read locks than the
    # sanitizer's deadlock detector can track, which stops the process.
    export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 detect_deadlocks=0 ${TSAN_OPTIONS:-}"
    cd "$build"
    # The sample media generator's speech library (a system library) hangs in its own
    # shutdown under the sanitizer: its test runs in the normal run only.
    ctest --output-on-failure -j "$(nproc)" -L tsan -E '^SampleMediaTest[.]' "$@"
    exit
fi

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOBI_SANITIZE=ON \
    -DVOBI_WERROR="$werror" -DVOBI_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
