#!/usr/bin/env bash
# Builds the libFuzzer programs of tests/fuzz with clang (address and undefined-behaviour
# sanitizers, the libraries instrumented for coverage) in build-fuzz/ and runs each for
# SECONDS, starting from its corpus (tests/fuzz/corpus/<target>/) and dictionary.
# Usage: scripts/fuzz.sh SECONDS [target ...]
# Prints one line per target "fuzz_<target>_execs: N" and last "fuzz_crashes: N". New
# inputs go to build-fuzz/work/<target>/; an input that fails is saved as
# build-fuzz/crashes/<target>/crash-* (add it to the corpus once the fault is mended);
# "fuzz_crashes" counts the inputs this run saved.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [target ...]}
shift
build="$root/build-fuzz"
cxx=${VOBI_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
    "${launcher[@]}" -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" -DVOBI_SANITIZE=ON \
    -DVOBI_BUILD_TESTS=OFF -DVOBI_FUZZ=ON \
    "-DVOBI_SKIP_FOLDERS=embed;media/windows;account/windows;wordtools/windows;shell;maintenance/windows;app;server;tools;bench;learning" \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        [[ $name == fuzz_support ]] || targets+=("${name#fuzz_}")
    done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" || exit 1

# Qt draws offscreen; leaks of the application kept for the whole run are not faults.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

crashes=0
for target in "${targets[@]}"; do
    work="$build/work/$target"
    found="$build/crashes/$target"
    mkdir -p "$work" "$found"
    args=(-max_total_time="$seconds" -max_len=8192 -timeout=20 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix="$found/")
    if [[ -f "$root/tests/fuzz/dict/$target.dict" ]]; then
        args+=(-dict="$root/tests/fuzz/dict/$target.dict")
    fi
    log="$build/work/$target.log"
    marker="$build/work/$target.started"
    touch "$marker"
    "$build/fuzz/fuzz_$target" "${args[@]}" "$work" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz_${target}_execs: ${execs:-0}"
    # Inputs saved by this run only (earlier ones stay until they are moved to the corpus).
    count=$(find "$found" -type f -newer "$marker" \( -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    if [[ $count -gt 0 ]]; then
        echo "  $target: $count failing input(s) in $found (log: $log)" >&2
    fi
    crashes=$((crashes + count))
done
echo "fuzz_crashes: $crashes"
[[ $crashes -eq 0 ]]
