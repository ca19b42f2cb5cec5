# Authenticode signing for scripts/build --sign (sourced, not run).
#
#   sign_password CERT.pfx             reads the password of CERT.pfx: ZARLO_SIGN_PASSWORD, or a prompt on a
#                                      terminal; takes it out of the environment before the build's tools
#                                      start
#   sign_prepare WORK TIME [URL]       checks the certificate: password, expiry, code-signing use. On any
#                                      fault says what is wrong and exits 1. WORK is a private folder for
#                                      the logs, removed by the caller.
#   sign_program IN OUT                signs IN into OUT with SHA-256: signing time TIME (Unix seconds, so
#                                      that the build stays reproducible), or a time stamp from URL
#
# The password never appears on a command line, in a log or in the environment of the tools the build
# runs: it is read into a shell variable and reaches openssl and osslsigncode through a pipe on their
# standard input.

sign_fail() {
  echo "scripts/build: $*" >&2
  exit 1
}

# The certificate of the signing key, in PEM, out of the PKCS#12 file.
sign_certificate() {
  local log=$SIGN_WORK/openssl.log
  # Files exported with older tools use ciphers that OpenSSL 3 keeps in its legacy provider.
  printf '%s' "$SIGN_PASSWORD" | openssl pkcs12 -in "$SIGN_CERT" -passin stdin -nokeys -clcerts 2> "$log" ||
    printf '%s' "$SIGN_PASSWORD" | openssl pkcs12 -legacy -in "$SIGN_CERT" -passin stdin -nokeys -clcerts 2>> "$log"
}

sign_password() {
  SIGN_CERT=$1
  [ -f "$SIGN_CERT" ] && [ -r "$SIGN_CERT" ] || sign_fail "cannot read the certificate file $SIGN_CERT"
  if [ -n "${ZARLO_SIGN_PASSWORD+set}" ]; then
    SIGN_PASSWORD=$ZARLO_SIGN_PASSWORD
  elif [ -t 0 ]; then
    IFS= read -rs -p "Password of $SIGN_CERT: " SIGN_PASSWORD || sign_fail "no password given"
    echo >&2
  else
    sign_fail "no password for $SIGN_CERT: set ZARLO_SIGN_PASSWORD or run scripts/build on a terminal"
  fi
  unset ZARLO_SIGN_PASSWORD
  [ -n "$SIGN_PASSWORD" ] || sign_fail "the password is empty: export the certificate with a password"
}

sign_prepare() {
  SIGN_WORK=$1 SIGN_TIME=$2 SIGN_TSA=${3:-}
  command -v osslsigncode > /dev/null || sign_fail "osslsigncode is not installed (scripts/bootstrap installs it)"

  local certificate
  if ! certificate=$(sign_certificate); then
    grep -q "invalid password" "$SIGN_WORK/openssl.log" && sign_fail "wrong password for $SIGN_CERT"
    sign_fail "$SIGN_CERT is not a PKCS#12 (.pfx) file"
  fi
  [ -n "$certificate" ] || sign_fail "$SIGN_CERT holds no certificate for its key"
  local subject end usage
  subject=$(openssl x509 -noout -subject -nameopt oneline <<< "$certificate")
  subject=${subject#subject=}
  end=$(openssl x509 -noout -enddate <<< "$certificate")
  # osslsigncode signs with an expired certificate, or one that is not for code, alike; Windows would
  # reject the signature.
  openssl x509 -noout -checkend 0 <<< "$certificate" > /dev/null ||
    sign_fail "the certificate of $SIGN_CERT ($subject) expired on ${end#notAfter=}"
  usage=$(openssl x509 -noout -ext extendedKeyUsage <<< "$certificate" 2> /dev/null || true)
  [[ $usage == *"Code Signing"* ]] ||
    sign_fail "the certificate of $SIGN_CERT ($subject) is not for code signing" \
      "(its extended key usage lacks Code Signing)"
  echo "== signing as $subject${SIGN_TSA:+, time stamps from $SIGN_TSA}"
}

sign_program() {
  local in=$1 out=$2 log=$SIGN_WORK/osslsigncode.log
  local when=(-time "$SIGN_TIME")
  [ -z "$SIGN_TSA" ] || when=(-ts "$SIGN_TSA")
  if ! printf '%s' "$SIGN_PASSWORD" |
    osslsigncode sign -pkcs12 "$SIGN_CERT" -readpass - -h sha256 "${when[@]}" -in "$in" -out "$out" > "$log" 2>&1; then
    sed 's/^/  osslsigncode: /' "$log" >&2
    rm -f "$out"
    sign_fail "signing $(basename "$in") failed"
  fi
  chmod --reference="$in" "$out"
  echo "signed: $(basename "$out")"
}
