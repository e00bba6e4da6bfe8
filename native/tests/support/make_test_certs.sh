#!/bin/sh
# Makes throw-away certificates for the HTTPS tests in DIR:
#   ca.pem                         the test authority the code under test is told to trust
#   server.pem, server.key         127.0.0.1's certificate, signed by ca.pem
#   stranger.pem, stranger.key     127.0.0.1's certificate from an authority nobody trusts
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"

# The address is named twice: as an address, and as the same text under the
# DNS names, for checkers that compare the host against DNS names only (Wine's
# WinHTTP does, and refuses an address-only certificate as a wrong name).
cat > leaf.ext <<'X'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:127.0.0.1
X

authority() { # NAME SUBJECT
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -keyout "$1.key" -out "$1.pem" -subj "$2" 2>/dev/null
}
leaf() { # NAME AUTHORITY
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$1.csr" -subj /CN=127.0.0.1 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 \
    -extfile leaf.ext -out "$1.pem" 2>/dev/null
}

authority ca "/CN=Zemvo test authority"
authority other "/CN=Unknown authority"
leaf server ca
leaf stranger other
