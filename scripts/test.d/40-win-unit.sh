# Windows-side tests under Wine, on a private Xvfb display, in our own prefix
# that trusts the test CA, against a small local HTTPS server that records
# every request it gets.
source "$(dirname "$0")/../lib/common.sh"
source "$ROOT/scripts/lib/wine_ca.sh"
need python3 python3

SERVER_DIR="$STATE/win-unit-server"
SERVER_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  stop_xvfb
}
trap cleanup EXIT

# A certificate for localhost that no CA vouches for: WinInet must refuse it.
UNTRUSTED_CERT="$CERT_DIR/untrusted.pem"
UNTRUSTED_KEY="$CERT_DIR/untrusted.key"
ensure_untrusted_cert() {
  [ -f "$UNTRUSTED_CERT" ] && [ -f "$UNTRUSTED_KEY" ] && return 0
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$UNTRUSTED_KEY" -out "$UNTRUSTED_CERT" >/dev/null 2>&1 \
    || fail "openssl could not make the untrusted certificate"
}

start_test_server() {
  rm -rf "$SERVER_DIR"
  mkdir -p "$SERVER_DIR/records"
  python3 "$ROOT/tests/win/fixtures/https_test_server.py" \
    --cert "$SERVER_CERT" --key "$SERVER_KEY" \
    --untrusted-cert "$UNTRUSTED_CERT" --untrusted-key "$UNTRUSTED_KEY" \
    --records "$SERVER_DIR/records" --ports "$SERVER_DIR/ports" \
    >"$SERVER_DIR/server.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do
    [ -f "$SERVER_DIR/ports" ] && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -f "$SERVER_DIR/ports" ] || { cat "$SERVER_DIR/server.log"; fail "the test HTTPS server did not start"; }
  local name port
  while IFS='=' read -r name port; do
    case "$name" in
      trusted) export VESK_TEST_HTTPS_PORT="$port" ;;
      other) export VESK_TEST_OTHER_HTTPS_PORT="$port" ;;
      untrusted) export VESK_TEST_UNTRUSTED_PORT="$port" ;;
      plain) export VESK_TEST_PLAIN_HTTP_PORT="$port" ;;
      closed) export VESK_TEST_CLOSED_PORT="$port" ;;
    esac
  done <"$SERVER_DIR/ports"
  export VESK_TEST_RECORDS="$(wine_path "$SERVER_DIR/records")"
}

ensure_certs
ensure_untrusted_cert
start_xvfb
ensure_wineprefix
trust_test_ca
set_wine_dpi 96   # the tests measure at 100 %, whatever scale a run of scripts/run left
set_wine_fonts
start_test_server
# VESK_WIN_FILTER picks tests by GoogleTest filter (e.g. "ChatDlg*").
VESK_EXPECTED_ACP=936 run_wine "$BUILD_WIN/tests/win/vesk_win_tests.exe" --gtest_brief=1 \
  --gtest_filter="${VESK_WIN_FILTER:-*}"
# The window texts and the file names once more on a system whose code page
# is not 936 (1252): the windows must hold the same characters, and a folder
# named beyond the code page must still hold the program's files.
if [ -z "${VESK_WIN_FILTER:-}" ] || [[ "$VESK_WIN_FILTER" == *WindowText* || "$VESK_WIN_FILTER" == *FileNames* ]]; then
  LC_ALL=en_US.UTF-8 VESK_EXPECTED_ACP=1252 run_wine "$BUILD_WIN/tests/win/vesk_win_tests.exe" --gtest_brief=1 \
    --gtest_filter='WindowText*:FileNames*'
fi
# The run under 1252 has made Wine rewrite the prefix's fonts: set again, as
# every run sets them, they draw whole glyphs once more.
if [ -z "${VESK_WIN_FILTER:-}" ] || [[ "$VESK_WIN_FILTER" == *GlyphStrokes* ]]; then
  set_wine_fonts
  VESK_EXPECTED_ACP=936 run_wine "$BUILD_WIN/tests/win/vesk_win_tests.exe" --gtest_brief=1 \
    --gtest_filter='GlyphStrokes*'
fi
