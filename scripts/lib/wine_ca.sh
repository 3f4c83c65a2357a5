# Trust for the test CA inside our own Wine prefix (never the host's store).
# Source it after common.sh; call trust_test_ca after ensure_wineprefix.
source "$(dirname "${BASH_SOURCE[0]}")/certs.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine_fonts.sh"
TRUST_CA_EXE="$BUILD_WIN/tests/win/trust_ca.exe"

# The Windows name of an absolute host path: Wine's drive Z: is the host's /.
# (winepath would do it too, but its output would have to come through a pipe.)
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# SHA-1 of the test CA in upper-case hex: the name of its key in the prefix's
# registry (HKLM\Software\Microsoft\SystemCertificates\Root\Certificates).
test_ca_thumbprint() {
  openssl x509 -in "$CA_CERT" -noout -fingerprint -sha1 | sed 's/^.*=//; s/://g' | tr a-f A-F
}

# Adds the test CA to the prefix's LocalMachine ROOT store once per prefix
# (and again when the CA was made anew). Quick when it is there already.
trust_test_ca() {
  ensure_certs
  local thumbprint marker="$WINEPREFIX/.vesk-trusted-ca"
  thumbprint="$(test_ca_thumbprint)"
  if [ "$(cat "$marker" 2>/dev/null)" = "$thumbprint" ] \
    && grep -q "Certificates\\\\\\\\$thumbprint\]" "$WINEPREFIX/system.reg" 2>/dev/null; then
    return 0
  fi
  [ -f "$TRUST_CA_EXE" ] || fail "$TRUST_CA_EXE is missing; run scripts/build"
  say "trusting the test CA in $WINEPREFIX"
  local log="$STATE/trust_ca.log"
  wine "$TRUST_CA_EXE" "$(wine_path "$CA_CERT")" >"$log" 2>&1 </dev/null \
    || { cat "$log"; fail "could not add the test CA to the Wine prefix"; }
  # system.reg shows the key once the wine server has written the registry
  # out (when it ends); until then the marker stands for it.
  printf '%s\n' "$thumbprint" >"$marker"
}

# The prefix that the program runs in: created on first use, the test CA
# trusted, its fonts set, and the wine server idle again.
prepare_wine_prefix() {
  ensure_wineprefix
  trust_test_ca
  set_wine_dpi 96   # whatever scale an earlier run left; a run that wants another sets it after
  set_wine_fonts
  wineserver -w
}
