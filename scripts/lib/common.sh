# Shared helpers of the scripts. Source it; it sets ROOT and the build folders.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_NATIVE="$ROOT/build/native"
BUILD_WIN="$ROOT/build/win"
BUILD_FUZZ="$ROOT/build/fuzz"
STATE="$ROOT/build/state"          # prefix, certificates, logs: never committed
export WINEPREFIX="${VESK_WINEPREFIX:-$STATE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
mkdir -p "$STATE"

say()  { printf '\033[1m==> %s\033[0m\n' "$*"; }
fail() { printf '\033[31mError: %s\033[0m\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    fail "need root or sudo to run: $*"; fi
}

need() {  # need COMMAND PACKAGE: a clear message when a tool is missing
  command -v "$1" >/dev/null 2>&1 || fail "'$1' not found (package $2); run scripts/setup"
}

# Start a private Xvfb on a free display number; sets DISPLAY and XVFB_PID.
start_xvfb() {
  need Xvfb xvfb
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$STATE/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Ours once the lock file names our server: another run may have taken
    # the number at the same moment, and its socket is not ours.
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  fail "could not start Xvfb (see $STATE/xvfb.log)"
}

stop_xvfb() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true; }

# The Wine prefix of the tests and the run command: created on first use.
# LC_ALL=zh_CN.UTF-8 makes the active ANSI code page 936.
wine_env() { export LC_ALL=zh_CN.UTF-8; }

ensure_wineprefix() {
  need wine wine
  wine_env
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix $WINEPREFIX (once, 10-30 s)"
    # Background services inherit the standard handles of the first program:
    # keep them away from pipes.
    wineboot -i >"$STATE/wineboot.log" 2>&1 || fail "wineboot failed (see $STATE/wineboot.log)"
    wineserver -w
  fi
}

# Runs a Windows program under Wine with its output in a file, then prints it.
# Returns the program's exit code.
run_wine() {
  local log="$STATE/wine-$(basename "$1").log" rc=0
  wine "$@" >"$log" 2>&1 </dev/null || rc=$?
  cat "$log"
  return $rc
}
