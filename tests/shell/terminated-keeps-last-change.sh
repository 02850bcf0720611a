#!/usr/bin/env bash
# A program asked to end from outside (SIGTERM at log-out, SIGINT, SIGHUP)
# writes the workbook it just opened to the library before it ends, inside
# the autosave's quiet period; SIGKILL, which no program can answer, leaves a
# library that opens with what was written before.
#
#   terminated-keeps-last-change.sh KESTRINE_BINARY KESTRINE_CLI_BINARY
set -euo pipefail
binary=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" KESTRINE_NO_PORTAL=1 QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$XDG_RUNTIME_DIR"
"$cli" demo bca --out "$work/bca.kestrine"

fail() { echo "terminated-keeps-last-change: $*" >&2; exit 1; }

stored_ids() {
  python3 -c 'import sqlite3, sys
print(" ".join(r[0] for r in sqlite3.connect(sys.argv[1]).execute("SELECT id FROM workbooks ORDER BY id")))' "$1"
}

for signal in TERM INT HUP; do
  export KESTRINE_DATA_DIR="$work/data-$signal"
  mkdir -p "$KESTRINE_DATA_DIR"
  "$binary" "$work/bca.kestrine" &
  pid=$!
  # The lock is taken once the signals are routed; the file opens before the
  # event loop runs, which is where the signal is answered.
  for _ in $(seq 1 500); do [[ -e "$KESTRINE_DATA_DIR/kestrine.lock" ]] && break; sleep 0.01; done
  kill "-$signal" "$pid"
  status=0
  timeout 20 tail --pid="$pid" -f /dev/null || fail "SIG$signal did not end the program"
  wait "$pid" || status=$?
  ((status == 0)) || fail "SIG$signal ended the program with status $status"
  [[ "$(stored_ids "$KESTRINE_DATA_DIR/kestrine.db")" == "demo-bca" ]] || fail "SIG$signal lost the open workbook"
done

# With a library it cannot use (a newer version's), the window would ask
# before closing; a signal ends the program all the same.
export KESTRINE_DATA_DIR="$work/data-newer"
mkdir -p "$KESTRINE_DATA_DIR"
python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1]); c.execute("CREATE TABLE workbooks(id TEXT PRIMARY KEY, record TEXT)")
c.execute("PRAGMA user_version = 2"); c.commit()' "$KESTRINE_DATA_DIR/kestrine.db"
"$binary" "$work/bca.kestrine" &
pid=$!
for _ in $(seq 1 500); do [[ -e "$KESTRINE_DATA_DIR/kestrine.lock" ]] && break; sleep 0.01; done
sleep 0.5
kill -TERM "$pid"
timeout 20 tail --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "SIGTERM did not end a program whose library failed"; }
wait "$pid" || true

# SIGKILL at once: the library opens on the next start, complete.
export KESTRINE_DATA_DIR="$work/data-TERM"
"$binary" "$work/bca.kestrine" &
pid=$!
sleep 0.3
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
timeout 20 "$binary" --quit-after-first-paint > /dev/null || fail "no start after SIGKILL"
[[ "$(stored_ids "$KESTRINE_DATA_DIR/kestrine.db")" == "demo-bca" ]] || fail "the library lost its workbook after SIGKILL"
echo "terminated-keeps-last-change: ok"
