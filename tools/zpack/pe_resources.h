// Reads the parts of a Windows program (PE file) that the packer looks at: resources of type "BINARY", as a
// built setup program carries its package archive (id 121) and digest (id 132), and the Authenticode
// certificate table of a signed program. Every offset is checked against the bytes before it is followed,
// so a damaged or hostile file gives an error and never a read out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// True when bytes begin like a Windows program ("MZ").
bool LooksLikeProgram(const uint8_t* bytes, size_t size);

enum class ResourceResult { Found, Missing, Damaged };

// Finds resource type "BINARY", id `id` (first language). Found: *offset and *length locate its data
// inside bytes. Missing: the program has no such resource. Damaged: the PE structure is broken (error says
// where).
ResourceResult FindBinaryResourceInProgram(const uint8_t* bytes, size_t size, int id, size_t* offset,
                                           size_t* length, std::string* error);

// Where Authenticode looks in a program: the header fields its digest leaves out and the certificate table.
struct SignatureLayout {
  size_t checksumField;   // the 4-byte CheckSum of the optional header
  size_t securityEntry;   // the 8-byte security data directory entry
  size_t tableOffset;     // the certificate table: after every section, ending the file
  size_t tableLength;
};

// Found: the program carries a certificate table, located in *layout. Missing: it is not signed (the
// header fields are still located). Damaged: the headers are broken, or the table does not lie between the
// last section's data and the end of the file (error says which).
ResourceResult FindCertificateTable(const uint8_t* bytes, size_t size, SignatureLayout* layout, std::string* error);
