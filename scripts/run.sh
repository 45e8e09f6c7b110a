#!/usr/bin/env bash
# Builds the program, generates the sample content and starts the program on the current
# display (under a virtual display when there is none).
# Usage: scripts/run.sh [program arguments, e.g. --data-dir DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOBI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
"$build/bin/vobi-content" --out "$build/content"

program=("$build/bin/vobi" --app-dir "$build/content/app" "$@")

# The web engine (lesson, exam and game pages) refuses to run as root with its sandbox on, and
# the program then shows a notice in those pages instead. Run as root (a container, a test
# machine), this demo command switches the sandbox off so that every page can be tried.
if [[ $EUID -eq 0 && -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

server_pid=
if [[ -x "$build/bin/vobi-server" ]]; then
    port=${VOBI_SERVER_PORT:-8731}
    mkdir -p "$build/server-data"
    "$build/bin/vobi-server" --port "$port" --data-dir "$build/server-data" \
        --content-dir "$build/content" &
    server_pid=$!
    trap '[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true' EXIT
    program+=(--service-url "http://127.0.0.1:$port")
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
    xvfb-run -a -s "-screen 0 1280x800x24" "${program[@]}"
else
    "${program[@]}"
fi
