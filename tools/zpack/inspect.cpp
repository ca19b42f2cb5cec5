/*
 * Implements zpack list and zpack verify on top of the archive reader, which keeps the open
 * package in the global gPackage and its messages in the host record. OpenForInspection resets
 * those messages and opens the package, and ReadRecords copies the records out. The caller then
 * closes the package before doing its own work, so each command opens and closes the reader once.
 * VerifyPackage checks the digest and signature, the header and directory layout, the names and
 * every block of every entry, collecting problems into a VerifyReport through a Checker, and
 * finally compares the manifest with the directory. PrintVerifyReport turns that report into
 * lines.
 */
#include "tools/zpack/inspect.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>

#include "archive/format.h"
#include "archive/md5.h"
#include "archive/package_reader.h"
#include "platform/host_record.h"
#include "platform/text.h"
#include "tools/zpack/game_folder.h"

namespace {
// The reader's messages since the last reset, as one text.
std::string ReaderMessages() {
  // Joins the messages the reader recorded since ResetHostRecord with single spaces, e.g. {"a",
  // "b"} gives "a b". With no messages the text is empty, which OpenForInspection reads as a
  // directory outside the archive.
  std::string text;
  for (const std::string& m : Host().messages) text += (text.empty() ? "" : " ") + m;
  return text;
}

// Opens the package in the reader's global state, which the caller must close after a successful
// open. The host record is reset first, so only this open's messages are reported. A package
// shorter than the archive header is refused before the reader sees it. When the open fails, the
// reader's messages become the reason and the package is closed here.
bool OpenForInspection(const PackageFile& package, std::string* error) {
  ResetHostRecord();
  if (package.size < sizeof(ArchiveHeader)) {
    *error = "too short for a package archive (" + std::to_string(package.size) + " bytes)";
    return false;
  }
  if (OpenPackage(package.data(), package.size)) return true;
  std::string said = ReaderMessages();
  *error = "the package does not open" + (said.empty() ? std::string(": its directory lies outside the archive")
                                                       : ": " + said);
  ClosePackage();
  return false;
}

// The records of the open package in directory order (the one record of the single-record form).
std::vector<DirectoryRecord> ReadRecords() {
  std::vector<DirectoryRecord> records;
  // A single-record package has no directory to walk: the reader's current record is its only
  // entry. Otherwise the directory is rewound and read until entryCount records are taken or
  // NextRecord fails. A damaged directory therefore yields fewer records than entryCount, which
  // VerifyPackage reports.
  if (gPackage.header.version == kArchiveVersionSingle) {
    records.push_back(gPackage.current);
    return records;
  }
  RewindDirectory();
  for (uint32_t i = 0; i < gPackage.header.entryCount && NextRecord(); ++i) records.push_back(gPackage.current);
  return records;
}

// Shared by the checks of one verification: the archive bytes, the report that problems go to, and
// a scratch buffer that every zlib block is decoded into. Problem prefixes the entry's printable
// name, or nothing when r is null.
struct Checker {
  const uint8_t* data;
  uint32_t size;
  VerifyReport* report;
  std::vector<uint8_t> output;
  void Problem(const DirectoryRecord* r, const std::string& what) {
    report->problems.push_back((r ? PrintableName(r->name) + ": " : std::string()) + what);
  }
};

std::string Number(uint64_t n) { return std::to_string(n); }
// Eight upper-case hex digits after 0x, e.g. 255 gives "0x000000FF".
std::string Hex(uint32_t n) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", n);
  return text;
}

// Decodes every block of one entry whose data must end by `end`; the decoded bytes go to `content` when
// it is given. False (with the problem recorded) at the first fault.
bool CheckBlocks(Checker* c, const DirectoryRecord& r, uint64_t end, std::string* content) {
  // Offsets are widened to 64 bits, so dataOffset plus storedSize cannot wrap around the 32-bit
  // fields.
  uint64_t at = r.dataOffset;
  uint64_t stop = uint64_t(r.dataOffset) + r.storedSize;
  if (stop > end) {
    c->Problem(&r, "stored size " + Number(r.storedSize) + " at offset " + Number(r.dataOffset) +
                       " runs past the entry data, which end at " + Number(end));
    return false;
  }
  // Each block is a BlockHeader followed by compressedLength bytes. The offset at walks them in
  // order, and every read is first checked against stop, so a damaged length never reads past the
  // entry.
  for (uint32_t b = 0; b < r.blockCount; ++b) {
    std::string block = "block " + Number(b + 1) + " of " + Number(r.blockCount) + ": ";
    BlockHeader h;
    if (stop - at < sizeof h) {
      c->Problem(&r, block + "its header lies beyond the entry's stored size");
      return false;
    }
    memcpy(&h, c->data + at, sizeof h);
    at += sizeof h;
    if (h.id != kBlockId) {
      c->Problem(&r, block + "bad block id " + Hex(h.id));
      return false;
    }
    // The decode buffer holds kBlockSize bytes, so longer lengths could not be decoded into it.
    if (h.compressedLength > kBlockSize || h.uncompressedLength > kBlockSize) {
      c->Problem(&r, block + "lengths " + Number(h.compressedLength) + "/" + Number(h.uncompressedLength) +
                         " exceed the 1,048,576-byte block buffers");
      return false;
    }
    if (stop - at < h.compressedLength) {
      c->Problem(&r, block + "its data run beyond the entry's stored size");
      return false;
    }
    const uint8_t* bytes = c->data + at;
    // A stored block is its own content: bytes keeps pointing into the archive.
    if (h.method == kMethodStored) {
      if (h.compressedLength != h.uncompressedLength) {
        c->Problem(&r, block + "stored block with different lengths");
        return false;
      }
    } else if (h.method == kMethodZlib) {
      // produced starts as the buffer's capacity, and uncompress sets it to the number of bytes
      // written. A stream that decodes to a length other than the one the header states is a fault
      // even when zlib reports success.
      uLongf produced = kBlockSize;
      int result = uncompress(c->output.data(), &produced, bytes, h.compressedLength);
      if (result != Z_OK || produced != h.uncompressedLength) {
        c->Problem(&r, block + (result != Z_OK ? "the zlib stream does not decode (" + std::string(zError(result)) + ")"
                                              : "decodes to " + Number(produced) + " bytes, not " +
                                                    Number(h.uncompressedLength)));
        return false;
      }
      bytes = c->output.data();
    } else {
      c->Problem(&r, block + "unknown method " + Number(h.method));
      return false;
    }
    if (content) content->append(reinterpret_cast<const char*>(bytes), h.uncompressedLength);
    at += h.compressedLength;
    ++c->report->blocks;
  }
  // Bytes left between the last block and the stored end also count: with a stored size of 100 and
  // blocks that take 90 bytes, the message says the blocks take 90 bytes.
  if (at != stop) {
    c->Problem(&r, "the blocks take " + Number(at - r.dataOffset) + " bytes, the stored size says " + Number(r.storedSize));
    return false;
  }
  return true;
}

// The expected digest comes from digestFile when one is given, else from the setup program's
// digest resource. A bare archive without a digest file is not checked: digest stays NotChecked
// and digestSource stays empty, which PrintVerifyReport uses to suggest --digest. A digest that
// cannot be obtained becomes a problem and leaves digest NotChecked with digestSource set. The MD5
// covers package.size bytes from package.data().
void CheckDigest(const PackageFile& package, const char* digestFile, VerifyReport* report) {
  uint8_t expected[16];
  if (digestFile) {
    report->digestSource = digestFile;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(digestFile, &bytes, &error)) {
      report->problems.push_back("digest: " + error);
      return;
    }
    if (bytes.size() != 16) {
      report->problems.push_back("digest: " + std::string(digestFile) + " holds " + Number(bytes.size()) +
                                 " bytes, not a 16-byte MD5 digest");
      return;
    }
    memcpy(expected, bytes.data(), 16);
  } else if (package.fromProgram) {
    report->digestSource = "resource BINARY 132";
    if (!package.hasDigest) {
      report->problems.push_back("digest: the setup program carries no 16-byte digest (resource BINARY 132); it would "
                                 "refuse to install");
      return;
    }
    memcpy(expected, package.digest, 16);
  } else {
    return;
  }
  Md5Context context;
  uint8_t actual[16];
  Md5Start(&context);
  Md5Add(&context, package.data(), package.size);
  Md5Finish(&context, actual);
  report->digest = memcmp(actual, expected, 16) == 0 ? DigestCheck::Matches : DigestCheck::Mismatch;
  if (report->digest == DigestCheck::Mismatch)
    report->problems.push_back("digest: the archive's MD5 does not match " + report->digestSource);
}

// The signature is read over all the bytes read from the file. Changed and Damaged signatures
// become problems, while Unsigned and Signed are only shown by PrintVerifyReport.
void CheckSignature(const PackageFile& package, VerifyReport* report) {
  report->fromProgram = true;
  report->signature = ReadSignature(package.bytes.data(), package.bytes.size());
  const SignatureReport& s = report->signature;
  if (s.state == SignatureState::Changed)
    report->problems.push_back("signature: the program changed after \"" + s.signer + "\" signed it (its " +
                               s.digestName + " digest no longer matches the signed one)");
  if (s.state == SignatureState::Damaged) report->problems.push_back("signature: " + s.problem);
}

void CheckNames(Checker* c, const std::vector<DirectoryRecord>& records, const uint8_t* directory) {
  std::vector<std::string> names;
  for (size_t i = 0; i < records.size(); ++i) {
    const DirectoryRecord& r = records[i];
    // The raw name field is checked in the directory bytes themselves, in the multi-record form
    // only. Record i's field lies i records into the directory, at the name's offset within the
    // record. The name must end with a NUL inside kEntryNameSize bytes, and every byte after that
    // NUL must be zero.
    const uint8_t* field = directory ? directory + i * sizeof r + offsetof(DirectoryRecord, name) : nullptr;
    const uint8_t* end = field ? static_cast<const uint8_t*>(memchr(field, 0, kEntryNameSize)) : nullptr;
    if (field && !end) {
      c->Problem(&r, "the name is not ended by a NUL inside its 260-byte field");
    } else if (field && std::any_of(end, field + kEntryNameSize, [](uint8_t b) { return b != 0; })) {
      c->Problem(&r, "the name field is not zero after the name");
    }
    // Each name is also held to the packer's entry-name rules and each record to its magic. The
    // names are collected for a case-clash check across the whole directory.
    if (const char* problem = EntryNameProblem(r.name)) c->Problem(&r, problem);
    if (r.magic != kRecordMagic) c->Problem(&r, "record magic is not 0x22222222");
    names.push_back(r.name);
  }
  for (const CaseClash& clash : FindCaseClashes(names))
    c->report->problems.push_back(PrintableName(clash.name) + ": " + clash.text);
}

// The manifest must equal the text the packer writes: each record name in directory order,
// followed by CR LF. No manifest, or one whose blocks failed to decode, is not compared.
void CheckManifest(Checker* c, const std::vector<DirectoryRecord>& records, const std::string* manifest,
                   bool manifestDecoded) {
  if (!manifest) return;  // an add-on package carries none
  if (!manifestDecoded) return;  // its fault is reported already
  std::string expected;
  for (const DirectoryRecord& r : records) expected += std::string(r.name) + "\r\n";
  if (*manifest == expected) return;
  // The reported line is one more than the number of newlines in the common prefix. For
  // "a\r\nb\r\n" against "a\r\nc\r\n", the prefix "a\r\n" holds one newline, so the line is 2.
  size_t line = 1;
  for (size_t i = 0; i < manifest->size() && i < expected.size() && (*manifest)[i] == expected[i]; ++i)
    if (expected[i] == '\n') ++line;
  c->report->problems.push_back(std::string(kManifestName) + ": differs from the directory at line " + Number(line) +
                                " (it must list every entry in directory order, each line ended by CR LF)");
}
}  // namespace

std::string FileTimeText(uint64_t filetime) {
  const int64_t kEpoch = 11644473600;  // seconds from 1601 to 1970
  // Dividing by 10,000,000 turns 100 ns ticks into seconds since 1601, and subtracting kEpoch
  // gives Unix seconds. For example, 116444736000000000 gives 0, shown as "1970-01-01T00:00:00Z".
  time_t seconds = time_t(int64_t(filetime / 10000000ull) - kEpoch);
  struct tm t;
  gmtime_r(&seconds, &t);
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
  return text;
}

bool ListPackage(const PackageFile& package, FILE* out, std::string* error) {
  if (!OpenForInspection(package, error)) return false;
  // The records and header are copied out and the reader closed before anything is printed, so
  // printing works only from copies.
  std::vector<DirectoryRecord> records = ReadRecords();
  ArchiveHeader header = gPackage.header;
  ClosePackage();
  if (package.fromProgram)
    fprintf(out, "package carried in resource BINARY 121 (file offset %zu)\n", package.offset);
  fprintf(out, "%5s  %10s  %6s  %10s  %-20s  %s\n", "index", "stored", "blocks", "offset", "time (UTC)", "name");
  for (size_t i = 0; i < records.size(); ++i) {
    const DirectoryRecord& r = records[i];
    fprintf(out, "%5zu  %10u  %6u  %10u  %-20s  %s\n", i, r.storedSize, r.blockCount, r.dataOffset,
            FileTimeText(RecordTime(r)).c_str(), PrintableName(r.name).c_str());
  }
  // The single-record form has no directory offset or entry count to report, so its summary names
  // the form instead.
  if (header.version == kArchiveVersionSingle) {
    fprintf(out, "single-record package (version 3), %u archive bytes\n", package.size);
  } else {
    fprintf(out, "%u entries, %u archive bytes, directory at offset %u\n", header.entryCount, package.size,
            header.directoryOffset);
  }
  return true;
}

void VerifyPackage(const PackageFile& package, const char* digestFile, VerifyReport* report) {
  *report = VerifyReport{};
  CheckDigest(package, digestFile, report);
  if (package.fromProgram) CheckSignature(package, report);
  std::string error;
  if (!OpenForInspection(package, &error)) {
    report->problems.push_back("structure: " + error);
    return;
  }
  std::vector<DirectoryRecord> records = ReadRecords();
  ArchiveHeader header = gPackage.header;
  ClosePackage();

  Checker c{package.data(), package.size, report, std::vector<uint8_t>(kBlockSize)};
  report->entries = uint32_t(records.size());
  bool single = header.version == kArchiveVersionSingle;
  // Entry data begin after the header, and in the single-record form also after its one record.
  // They end at the directory, or at the archive's end when there is no directory.
  uint64_t dataStart = sizeof(ArchiveHeader) + (single ? sizeof(DirectoryRecord) : 0);
  uint64_t dataEnd = single ? package.size : header.directoryOffset;
  if (header.magic != kArchiveMagic) c.Problem(nullptr, "structure: archive magic is not 0x11111111");
  if (!single && records.size() != header.entryCount)
    c.Problem(nullptr, "structure: only " + Number(records.size()) + " of " + Number(header.entryCount) +
                           " directory records could be read");
  // The multi-record layout is header, data, directory, so the directory must end exactly at the
  // archive's end.
  if (!single && uint64_t(header.directoryOffset) + uint64_t(header.entryCount) * sizeof(DirectoryRecord) != package.size)
    c.Problem(nullptr, "structure: the directory does not end the archive (" +
                           Number(package.size - header.directoryOffset - uint64_t(header.entryCount) * 288) +
                           " bytes follow it)");
  CheckNames(&c, records, single ? nullptr : package.data() + header.directoryOffset);

  // expected is where the next entry's data must begin, which exposes gaps and overlaps. An entry
  // with stored size 0 leaves expected unchanged, so it may share the next entry's offset.
  uint64_t expected = dataStart;
  std::string manifest;
  bool hasManifest = false, manifestDecoded = false;
  for (const DirectoryRecord& r : records) {
    // Offset 0 lies inside the header in every form, so such an entry is skipped without moving
    // expected.
    if (r.dataOffset == 0) {
      c.Problem(&r, "data offset 0: the entry cannot be found");
      continue;
    }
    if (r.dataOffset != expected)
      c.Problem(&r, "data begin at offset " + Number(r.dataOffset) + ", where " + Number(expected) +
                        " was expected (a gap or an overlap)");
    bool isManifest = CompareNoCase(r.name, kManifestName) == 0;
    // Blocks are decoded only when the data begin past the header, and only the manifest's decoded
    // content is kept, for the final comparison.
    bool decoded = r.dataOffset >= dataStart && CheckBlocks(&c, r, dataEnd, isManifest ? &manifest : nullptr);
    if (r.dataOffset < dataStart) c.Problem(&r, "data offset " + Number(r.dataOffset) + " lies in the archive header");
    if (isManifest) hasManifest = true, manifestDecoded = decoded;
    // expected follows each record's own offset even after a mismatch, so one misplaced entry is
    // reported once, not again for every entry after it.
    expected = uint64_t(r.dataOffset) + r.storedSize;
  }
  // After the last entry, expected must meet the directory; the difference is reported whichever
  // way round it lies.
  if (!single && expected != dataEnd)
    c.Problem(nullptr, "structure: " + Number(dataEnd > expected ? dataEnd - expected : expected - dataEnd) +
                           " bytes between the last entry's data and the directory");
  // The manifest is compared only in the multi-record form.
  if (!single) CheckManifest(&c, records, hasManifest ? &manifest : nullptr, manifestDecoded);
}

void PrintVerifyReport(const VerifyReport& report, FILE* out) {
  switch (report.digest) {
    case DigestCheck::Matches: fprintf(out, "digest: matches %s\n", report.digestSource.c_str()); break;
    case DigestCheck::Mismatch: fprintf(out, "digest: MISMATCH against %s\n", report.digestSource.c_str()); break;
    // NotChecked with a digest source means the digest could not be obtained, and a problem
    // already says why, so no digest line is printed.
    case DigestCheck::NotChecked:
      if (report.digestSource.empty()) fprintf(out, "digest: not checked (give --digest FILE)\n");
      break;
  }
  // Only the signature states that are not problems get a line here; Changed and Damaged appear
  // among the problems.
  if (report.fromProgram && report.signature.state == SignatureState::Unsigned)
    fprintf(out, "signature: none, the program is not signed\n");
  if (report.fromProgram && report.signature.state == SignatureState::Signed)
    fprintf(out, "signature: signed by \"%s\" (Authenticode, %s); the program is unchanged since it was signed\n",
            report.signature.signer.c_str(), report.signature.digestName.c_str());
  for (const std::string& p : report.problems) fprintf(out, "problem: %s\n", p.c_str());
  // The verdict is intact only when no problem was recorded.
  fprintf(out, "%s: %u entries, %u blocks decoded, %zu problem%s\n", report.problems.empty() ? "intact" : "DAMAGED",
          report.entries, report.blocks, report.problems.size(), report.problems.size() == 1 ? "" : "s");
}
