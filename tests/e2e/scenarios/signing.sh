# Scenario of a signed build, run by tests/signing/run.sh with DIST holding signed programs and
# SIGNING_CA naming the authority that issued their certificate. Not in the default list: the e2e tier's
# programs are unsigned.

signature_verifies() { osslsigncode verify -CAfile "$SIGNING_CA" "$1" > /dev/null 2>&1; }

# A signed Setup.exe installs as an unsigned one does; the uninstaller it installs is the signed one from
# the package, and it uninstalls everything.
scenario_signed_install() {
  [ -f "${SIGNING_CA:-}" ] || { fail "SIGNING_CA does not name the signing authority's certificate"; return 1; }
  check_true "dist's Setup.exe does not verify against $SIGNING_CA" signature_verifies "$DIST/Setup.exe"
  system_state "$SCEN_DIR/before"
  install_default || return 1
  check_installed_tree "$INSTALL_DIR"
  check_shortcuts Vantrel/Zarlo 1
  check_install_records
  check_true "the installed uninstaller does not verify against $SIGNING_CA" \
    signature_verifies "$INSTALL_DIR/UnInstall/Uninstall.exe"
  uninstall_as_before "" "the signed uninstallation"
}
