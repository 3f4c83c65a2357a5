# vesk-sim: its own tests over real HTTPS, then the phone page in chromium.
source "$(dirname "$0")/../lib/common.sh"
source "$ROOT/scripts/lib/certs.sh"
ensure_certs
export VESK_SIM_EXE="$BUILD_NATIVE/sim/vesk-sim"
export VESK_SIM_CA="$CA_CERT" VESK_SIM_CERT="$SERVER_CERT" VESK_SIM_KEY="$SERVER_KEY"
[ -x "$VESK_SIM_EXE" ] || fail "vesk-sim is not built (scripts/build)"

"$BUILD_NATIVE/tests/sim/vesk_sim_tests" --gtest_brief=1

need node nodejs
need chromium chromium
cd "$ROOT/tests/sim/browser"
npm ci --no-audit --no-fund --loglevel=error >/dev/null || fail "npm ci failed in tests/sim/browser"
export VESK_SIM_SCREENSHOT="$STATE/phone-page.png"
node --test
