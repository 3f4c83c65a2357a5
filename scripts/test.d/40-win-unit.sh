# Windows-side tests under Wine, on a private Xvfb display, in our own prefix.
source "$(dirname "$0")/../lib/common.sh"
start_xvfb
trap 'wineserver -k >/dev/null 2>&1 || true; stop_xvfb' EXIT
ensure_wineprefix
run_wine "$BUILD_WIN/tests/win/vesk_win_tests.exe" --gtest_brief=1
