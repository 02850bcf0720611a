#!/usr/bin/env bash
# --help names every option the parser accepts: each "--name" the options
# source reads appears in the help text.
#
#   help-lists-options.sh KESTRINE_BINARY STARTOPTIONS_CPP
set -euo pipefail
binary=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTRINE_DATA_DIR="$work/data" XDG_RUNTIME_DIR="$work/runtime" KESTRINE_NO_PORTAL=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$KESTRINE_DATA_DIR" && mkdir -m 0700 "$XDG_RUNTIME_DIR"

help=$(timeout 20 "$binary" --help)
options=$(grep -o 'QStringLiteral("-[-a-z]*")' "$source" | sed 's/QStringLiteral("\(.*\)")/\1/' | sort -u)
[[ -n "$options" ]] || { echo "help-lists-options: no options found in $source" >&2; exit 1; }
missing=0
for option in $options; do
    if ! grep -q -- "$option\b" <<<"$help"; then
        echo "help-lists-options: --help does not mention $option" >&2
        missing=1
    fi
done
[[ $missing -eq 0 ]] || exit 1
echo "help-lists-options: ok ($(wc -w <<<"$options") options)"
