// The Authenticode signature of a built program as zpack verify reports it: who signed it, and whether
// the program's bytes are still the ones that were signed. The certificate itself (its chain, its dates)
// is not judged here; osslsigncode verify with the maker's certificate authority does that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class SignatureState {
  Unsigned,   // no certificate table
  Signed,     // the digest in the signature matches the program
  Changed,    // a well-formed signature whose digest no longer matches the program
  Damaged,    // a certificate table or signature that cannot be read (problem says why)
};

struct SignatureReport {
  SignatureState state = SignatureState::Unsigned;
  std::string signer;        // the signing certificate's common name (or its whole subject without one)
  std::string digestName;    // the digest the signature uses, "SHA256"
  std::string problem;
};

SignatureReport ReadSignature(const uint8_t* bytes, size_t size);
