/*
 * Reports whether a Windows program carries an Authenticode signature and whether its bytes still
 * match the digest inside it. ReadSignature asks FindCertificateTable where the table lies and
 * which header fields the digest leaves out. It then reads the first WIN_CERTIFICATE, decodes its
 * PKCS#7 signed data with OpenSSL, finds the signer's certificate to name it, and takes the
 * DigestInfo from the signed content. Finally it hashes the file over the ranges Authenticode
 * covers and compares the two digests. Each failure on the way becomes a Damaged report with a
 * one-line reason.
 */
#include "tools/zpack/signature.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <string.h>

#include <memory>

#include "tools/zpack/pe_resources.h"

namespace {
// The values the WIN_CERTIFICATE header must carry: revision 2.0, and a certificate type of PKCS#7
// signed data.
const uint16_t kRevision2 = 0x0200;
const uint16_t kPkcsSignedData = 0x0002;

// Turns an OpenSSL free function into a unique_ptr deleter, so the signature, the DigestInfo and
// the digest context are freed on every early return below.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Pkcs7Owner = std::unique_ptr<PKCS7, Freer<PKCS7, PKCS7_free>>;
using DigestInfoOwner = std::unique_ptr<X509_SIG, Freer<X509_SIG, X509_SIG_free>>;
using DigestContextOwner = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;

// A Damaged report leaves signer and digestName empty.
SignatureReport Damaged(const std::string& problem) {
  SignatureReport report;
  report.state = SignatureState::Damaged;
  report.problem = problem;
  return report;
}

// Starts at the highest byte and shifts each lower one in: bytes 08 02 00 00 give 0x208, that is
// 520. The caller must make sure the bytes are there.
uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Control characters of a hostile name would reach the terminal: they become '?'.
std::string Printable(const unsigned char* text, int length) {
  std::string out;
  // Bytes from 0x80 up are kept, so UTF-8 text from ASN1_STRING_to_UTF8 passes through whole.
  for (int i = 0; i < length; ++i) out += text[i] < 0x20 || text[i] == 0x7F ? '?' : char(text[i]);
  return out;
}

// Takes the subject's first common name converted to UTF-8. With no common name, or a failed
// conversion, it uses the one-line form of the whole subject, which the 256-byte buffer cuts
// short.
std::string SignerName(X509* certificate) {
  X509_NAME* subject = X509_get_subject_name(certificate);
  int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (at >= 0) {
    unsigned char* text = nullptr;
    int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (length >= 0) {
      std::string name = Printable(text, length);
      // The UTF-8 copy is allocated by OpenSSL and is freed once the printable copy is made.
      OPENSSL_free(text);
      return name;
    }
  }
  char line[256];
  X509_NAME_oneline(subject, line, sizeof line);
  return Printable(reinterpret_cast<unsigned char*>(line), int(strlen(line)));
}

// The digest that Authenticode's SpcIndirectDataContent carries: SEQUENCE { data, DigestInfo }.
X509_SIG* SignedDigest(const ASN1_TYPE* content) {
  if (!content || content->type != V_ASN1_SEQUENCE || !content->value.sequence) return nullptr;
  const unsigned char* p = content->value.sequence->data;
  long length;
  int tag, cls;
  // Reads the outer SEQUENCE header: p then points at its contents, and length bounds them.
  int got = ASN1_get_object(&p, &length, &tag, &cls, content->value.sequence->length);
  if (got != V_ASN1_CONSTRUCTED || tag != V_ASN1_SEQUENCE) return nullptr;  // also refuses indefinite lengths
  const unsigned char* end = p + length;
  long dataLength;
  // The first element (the data part) is skipped by its header and length without being decoded.
  // Bit 0x80 of the result marks a parse error and bit 0x01 an indefinite length; either one
  // leaves no length to skip by.
  got = ASN1_get_object(&p, &dataLength, &tag, &cls, end - p);
  if (got & 0x80 || got & 0x01) return nullptr;
  p += dataLength;
  // What remains of the SEQUENCE is decoded as a DigestInfo; the caller owns the result.
  return d2i_X509_SIG(nullptr, &p, end - p);
}
}  // namespace

SignatureReport ReadSignature(const uint8_t* bytes, size_t size) {
  SignatureLayout layout;
  std::string error;
  // Bytes that are not a program at all give Damaged through the header check, not Unsigned.
  switch (FindCertificateTable(bytes, size, &layout, &error)) {
    case ResourceResult::Missing: return SignatureReport{};
    case ResourceResult::Damaged: return Damaged(error);
    case ResourceResult::Found: break;
  }
  // The first WIN_CERTIFICATE of the table: its length, revision, type, then the PKCS#7 signed data.
  const uint8_t* entry = bytes + layout.tableOffset;
  if (layout.tableLength < 8) return Damaged("the certificate table is shorter than its 8-byte header");
  uint32_t length = Le(entry, 4);
  // The length counts its own 8-byte header, so it must be at least 8 and must fit the table: a
  // table of 0x1000 bytes with a length of 0x1008 is refused.
  if (length < 8 || length > layout.tableLength) return Damaged("the certificate's length does not fit its table");
  if (Le(entry + 4, 2) != kRevision2 || Le(entry + 6, 2) != kPkcsSignedData)
    return Damaged("the certificate table holds no Authenticode signature (revision 2, PKCS#7 signed data)");
  const unsigned char* der = entry + 8;
  Pkcs7Owner signature(d2i_PKCS7(nullptr, &der, long(length - 8)));
  // These are checked before d.sign and contents are used below.
  if (!signature || !PKCS7_type_is_signed(signature.get()) || !signature->d.sign || !signature->d.sign->contents)
    return Damaged("the signature is not readable PKCS#7 signed data");

  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(signature.get());
  PKCS7_SIGNER_INFO* signer = signers && sk_PKCS7_SIGNER_INFO_num(signers) > 0 ? sk_PKCS7_SIGNER_INFO_value(signers, 0)
                                                                              : nullptr;
  if (!signer || !signer->issuer_and_serial) return Damaged("the signature names no signer");
  // Only the first signer is looked at. Its certificate is found by issuer and serial among those
  // the signature carries; the signature still owns it.
  X509* certificate = X509_find_by_issuer_and_serial(signature->d.sign->cert, signer->issuer_and_serial->issuer,
                                                     signer->issuer_and_serial->serial);
  if (!certificate) return Damaged("the signer's certificate is not in the signature");

  DigestInfoOwner signedDigest(SignedDigest(signature->d.sign->contents->d.other));
  if (!signedDigest) return Damaged("the signature carries no readable program digest");
  const X509_ALGOR* algorithm;
  const ASN1_OCTET_STRING* expected;
  X509_SIG_get0(signedDigest.get(), &algorithm, &expected);
  // A digest OID that OpenSSL does not know is reported as Damaged, not as Changed.
  const EVP_MD* md = EVP_get_digestbyobj(algorithm->algorithm);
  if (!md) return Damaged("the signature's digest algorithm is unknown");

  // Authenticode's digest covers the whole file up to the certificate table, less the checksum and the
  // security directory entry (both change when the table is added).
  const size_t ranges[3][2] = {{0, layout.checksumField},
                               {layout.checksumField + 4, layout.securityEntry},
                               {layout.securityEntry + 8, layout.tableOffset}};
  // For example, with the PE header at 0x80 in a PE32 file, the checksum lies at 0xD8 and the
  // security entry at 0x118. The hashed ranges are then [0, 0xD8), [0xDC, 0x118) and [0x120,
  // tableOffset).
  DigestContextOwner context(EVP_MD_CTX_new());
  unsigned char actual[EVP_MAX_MD_SIZE];
  unsigned int actualLength = 0;
  // Each step runs only when the steps before it succeeded, so one failure makes the rest do
  // nothing.
  bool computed = context && EVP_DigestInit_ex(context.get(), md, nullptr);
  for (const auto& range : ranges)
    computed = computed && EVP_DigestUpdate(context.get(), bytes + range[0], range[1] - range[0]);
  computed = computed && EVP_DigestFinal_ex(context.get(), actual, &actualLength);
  if (!computed) return Damaged("the program's digest could not be computed");

  SignatureReport report;
  report.signer = SignerName(certificate);
  // The short name of the digest, such as "SHA256".
  report.digestName = OBJ_nid2sn(EVP_MD_get_type(md));
  // The lengths are compared first, so memcmp never reads past the shorter digest.
  bool same = int(actualLength) == ASN1_STRING_length(expected) &&
              memcmp(actual, ASN1_STRING_get0_data(expected), actualLength) == 0;
  report.state = same ? SignatureState::Signed : SignatureState::Changed;
  return report;
}
