#!/usr/bin/env bash
# Makes a throwaway certificate authority and the signing certificates the signing tests use, in DIR:
#   ca.crt        the authority that osslsigncode verify is given
#   signer.pfx    RSA key and code-signing certificate "Zarlo Test Signer", issued by the authority
#   expired.pfx   the same key with a certificate that has expired
#   server.pfx    the same key with a certificate for web servers only (no code-signing use)
#   password      the password of every .pfx
#   tsa.crt, tsa.key, tsa.cnf   a time-stamping authority issued by the same authority (tests/signing/tsa.py)
# Never committed: every run makes new ones.
#
#   tests/signing/make_certs.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
mkdir -p "$dir"
cd "$dir"
printf 'throwaway %s' "$RANDOM$RANDOM" > password
cat > extensions.cnf <<'CNF'
[code]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[server]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
[tsa]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
CNF
cat > tsa.cnf <<CNF
[tsa]
default_tsa = zarlo_tsa
[zarlo_tsa]
serial = $PWD/tsa.serial
signer_cert = $PWD/tsa.crt
signer_key = $PWD/tsa.key
certs = $PWD/ca.crt
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
ess_cert_id_alg = sha256
CNF
quiet() { "$@" > openssl.log 2>&1 || { cat openssl.log >&2; exit 1; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 -subj "/CN=Zarlo Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/O=Vantrel/CN=Zarlo Test Signer"
issue() {  # issue NAME SECTION DAYS: NAME.pfx with a certificate of that section, valid for DAYS (-1: expired)
  quiet openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out "$1.crt" -days "$3" \
    -extfile extensions.cnf -extensions "$2"
  quiet openssl pkcs12 -export -in "$1.crt" -inkey signer.key -certfile ca.crt -out "$1.pfx" -passout file:password
}
issue signer code 30
issue expired code -1
issue server server 30
quiet openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Zarlo Test Time Stamps"
quiet openssl x509 -req -in tsa.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out tsa.crt -days 30 \
  -extfile extensions.cnf -extensions tsa
rm -f ca.key signer.key signer.csr tsa.csr ca.srl extensions.cnf openssl.log signer.crt expired.crt server.crt
