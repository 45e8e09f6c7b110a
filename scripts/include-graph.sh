#!/usr/bin/env bash
# Prints which part of the program includes which, and marks includes that run against the
# layers. Usage: scripts/include-graph.sh [--folders] [--check]
#   Each line: "<from> -> <to>: <count>", with " UPWARD" when <from> sits below <to>; the
#   last line counts the upward includes ("upward_includes: N").
#   --folders: group by top-level folder only (a coarser picture: app/ as one part); a
#              subsystem's windows/ folder stays a part of its own, in the windows layer.
#   --check:   exit 1 when any include runs upward.
#
# Layers, bottom to top; a part may include its own layer and any lower one:
#   0 platform
#   1 settings        what everything reads: settings and message texts
#   2 content media account learning wordtools maintenance (subsystems, no windows)
#   3 ui              the control library
#   4 windows         the program's pages and windows, the embedded views, the subsystems'
#                     windows folders
#   5 app             start-up wiring
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=parts
check=0
for arg in "$@"; do
    case "$arg" in
        --folders) mode=folders ;;
        --check) check=1 ;;
        *)
            echo "usage: $0 [--folders] [--check]" >&2
            exit 2
            ;;
    esac
done

graph=$(git ls-files '*.cpp' '*.h' | grep -vE '^(tests|bench|tools|server)/' |
    xargs awk -v mode="$mode" '
function part(path,    top) {
    top = path; sub(/\/.*/, "", top)
    if (mode == "folders") {
        if (path ~ /^[a-z]+\/windows\//) { split(path, p, "/"); return p[1] "/windows" }
        if (top ~ /^(platform|settings|content|media|account|learning|wordtools|maintenance|ui|shell|app)$/) return top
        return ""
    }
    if (path ~ /^(ui\/shell|shell)\//) return "shell"
    if (path ~ /^(ui\/embed|embed)\//) return "embed"
    if (path ~ /^[a-z]+\/windows\//) { split(path, p, "/"); return p[1] "/windows" }
    if (top ~ /^(platform|settings|content|media|account|learning|wordtools|maintenance|ui|shell|app)$/) return top
    return ""
}
function layer(p) {
    if (p == "platform") return 0
    if (p == "settings") return 1
    if (p ~ /^(content|media|account|learning|wordtools|maintenance)$/) return 2
    if (p == "ui") return 3
    if (p == "shell" || p == "embed" || p ~ /\/windows$/) return 4
    if (p == "app") return 5
    return 9
}
/^#include "/ {
    from = part(FILENAME)
    target = $0; sub(/^#include "/, "", target); sub(/".*/, "", target)
    to = part(target)
    if (from != "" && to != "" && from != to) count[from " -> " to]++
}
END {
    n = 0
    for (e in count) keys[++n] = e
    # insertion sort: a few dozen edges
    for (i = 2; i <= n; i++) { k = keys[i]; for (j = i - 1; j > 0 && keys[j] > k; j--) keys[j + 1] = keys[j]; keys[j + 1] = k }
    up = 0
    for (i = 1; i <= n; i++) {
        split(keys[i], ft, " -> ")
        mark = ""
        if (layer(ft[2]) > layer(ft[1])) { mark = " UPWARD"; up++ }
        print keys[i] ": " count[keys[i]] mark
    }
    print "upward_includes: " up
}')
printf '%s\n' "$graph"
upward=${graph##*upward_includes: }
if ((check && upward > 0)); then
    exit 1
fi
