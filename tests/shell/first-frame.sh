#!/usr/bin/env bash
# The real window reports its first painted frame: --quit-after-first-paint
# prints the start-up figures and whether the window icon was set, and
# --screenshot writes a PNG, each well within its time limit.
#
#   first-frame.sh KESTRINE_BINARY
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTRINE_DATA_DIR="$work/data" XDG_RUNTIME_DIR="$work/runtime" KESTRINE_NO_PORTAL=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$KESTRINE_DATA_DIR" && mkdir -m 0700 "$XDG_RUNTIME_DIR"

fail() { echo "first-frame: $*" >&2; exit 1; }

out=$(timeout 20 "$binary" --quit-after-first-paint) || fail "--quit-after-first-paint did not end by itself (status $?)"
grep -q '^first-paint-epoch-ms [0-9]\+$' <<<"$out" || fail "no first-paint line in: $out"
grep -q '^window-icon set$' <<<"$out" || fail "the window icon was not set: $out"

timeout 20 "$binary" --screenshot "$work/library.png" || fail "--screenshot did not end by itself (status $?)"
[[ -s "$work/library.png" ]] || fail "--screenshot wrote no picture"
head -c 8 "$work/library.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "--screenshot did not write a PNG"
echo "first-frame: ok"
