# Test certificates for the simulated service: a test CA and a server
# certificate for localhost and 127.0.0.1, made on first use under build/state
# (never committed, never put into the host's trust store).
CERT_DIR="$STATE/certs"
CA_CERT="$CERT_DIR/ca.pem"
CA_KEY="$CERT_DIR/ca.key"
SERVER_CERT="$CERT_DIR/server.pem"
SERVER_KEY="$CERT_DIR/server.key"

ensure_certs() {
  [ -f "$SERVER_CERT" ] && [ -f "$SERVER_KEY" ] && [ -f "$CA_CERT" ] && return 0
  need openssl openssl
  mkdir -p "$CERT_DIR"
  say "making the test CA and the localhost certificate"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Vesk Test CA" \
    -keyout "$CA_KEY" -out "$CA_CERT" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    >/dev/null 2>&1 || fail "openssl could not make the test CA"
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$SERVER_KEY" -out "$CERT_DIR/server.csr" >/dev/null 2>&1 || fail "openssl: server key"
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    >"$CERT_DIR/server.ext"
  openssl x509 -req -in "$CERT_DIR/server.csr" -CA "$CA_CERT" -CAkey "$CA_KEY" -CAcreateserial \
    -days 825 -sha256 -extfile "$CERT_DIR/server.ext" -out "$SERVER_CERT" >/dev/null 2>&1 \
    || fail "openssl could not sign the server certificate"
}
