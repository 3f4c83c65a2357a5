# The real dist/vesk.exe under Wine on a private Xvfb, against vesk-sim over
# HTTPS: login, contact list, chat windows, history, tray (tests/e2e).
# VESK_E2E_ONLY=PATTERN runs only the tests whose names match it.
source "$(dirname "$0")/../lib/common.sh"
source "$ROOT/scripts/lib/wine_ca.sh"
need python3 python3
need Xvfb xvfb
need xdotool xdotool
need import imagemagick
need chromium chromium
[ -x "$BUILD_NATIVE/sim/vesk-sim" ] || fail "vesk-sim is not built (scripts/build)"
[ -f "$BUILD_WIN/tests/e2e/driver/vesk_driver.exe" ] || fail "the test driver is not built (scripts/build)"

# The harness ends its own Xvfb and simulators by process id; Wine's
# background processes of our prefix end here.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

prepare_wine_prefix
# Another machine with another user, for a saved sign-in copied there.
export VESK_OTHER_WINEPREFIX="$STATE/wineprefix-other"
(WINEPREFIX="$VESK_OTHER_WINEPREFIX"; prepare_wine_prefix)
trap 'wineserver -k >/dev/null 2>&1 || true; WINEPREFIX="$VESK_OTHER_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true' EXIT
python3 "$ROOT/tests/e2e/run.py" ${VESK_E2E_ONLY:+"$VESK_E2E_ONLY"}
