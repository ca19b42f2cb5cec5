/*
 * Reads the zpack command line and runs one of four commands. RunZpack picks the command by the
 * first argument; each command function parses its own arguments, loads or builds the package
 * through the pack, inspect and unpack code, prints the result and returns the exit status. Usage
 * and Failed keep error output uniform: bad usage prints kUsage to stderr and gives 2, and a
 * failure prints its error as one "zpack:" line per line of text and gives 1.
 */
#include "tools/zpack/command_line.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/host_record.h"
#include "tools/zpack/game_folder.h"
#include "tools/zpack/inspect.h"
#include "tools/zpack/pack.h"
#include "tools/zpack/package_file.h"
#include "tools/zpack/unpack.h"

namespace {
const char kUsage[] =
    "usage: zpack build GAME_DIR -o PACKAGE [--digest DIGEST] [--add-on] [--add NAME=FILE]...\n"
    "       zpack list FILE\n"
    "       zpack verify FILE [--digest DIGEST]\n"
    "       zpack extract FILE DEST\n"
    "\n"
    "build    packs every file below GAME_DIR into a package archive: entries sorted by name without\n"
    "         regard to case, files cut into 1 MiB blocks compressed on all cores (zlib, or stored where\n"
    "         that is not smaller), the install manifest UnInstall\\Manifest.txt generated and packed\n"
    "         (not with --add-on: an add-on's files are not part of the game's manifest).\n"
    "         DIGEST receives the raw 16-byte MD5 of the archive. Names must be relative, printable\n"
    "         ASCII, at most 259 characters, and unique without regard to case, and Windows must hold\n"
    "         them as written: no device name (such as CON, NUL, COM1, LPT1, also with an\n"
    "         extension), no part ending in a dot or a space, none of < > : \" | ? *.\n"
    "         A link is packed as the file or the folder it leads to (a line names each); a dangling\n"
    "         link, a loop, and what is neither a file nor a folder are refused. An empty folder is\n"
    "         named and not packed (a package holds files only). --add packs FILE as the entry NAME.\n"
    "list     prints the directory of a package archive.\n"
    "verify   checks the digest (against DIGEST, or a setup program's own), the structure, every block\n"
    "         of every entry and the install manifest. Of a signed setup program it names the signer and\n"
    "         checks that the program is unchanged since signing (osslsigncode verify checks the\n"
    "         certificate). Exit status 1 when anything is wrong.\n"
    "extract  writes every entry below DEST with the installer's own extraction code.\n"
    "\n"
    "FILE is a package archive or a built setup program (its resources BINARY 121 and 132).\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

int Usage(const char* problem) {
  if (problem) fprintf(stderr, "zpack: %s\n", problem);
  fputs(kUsage, stderr);
  return 2;
}

// A multi-line error such as "a\nb" prints as "zpack: a" and "zpack: b"; the last part always
// prints, so even an empty error gives one line.
int Failed(const std::string& error) {
  size_t start = 0;
  for (size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1)
    fprintf(stderr, "zpack: %s\n", error.substr(start, end - start).c_str());
  fprintf(stderr, "zpack: %s\n", error.substr(start).c_str());
  return 1;
}

int Build(int argc, char** argv) {
  PackOptions options;
  // Options may come in any order; an option missing its value, a second GAME_DIR or an unknown
  // option ends parsing as bad usage.
  for (int i = 2; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (strcmp(argv[i], "-o") == 0 && hasValue) {
      options.output = argv[++i];
    } else if (strcmp(argv[i], "--digest") == 0 && hasValue) {
      options.digest = argv[++i];
    } else if (strcmp(argv[i], "--add-on") == 0) {
      options.withManifest = false;
    } else if (strcmp(argv[i], "--add") == 0 && hasValue && strchr(argv[i + 1], '=')) {
      const char* value = argv[++i];
      const char* equals = strchr(value, '=');
      options.added.push_back(AddedFile{std::string(value, equals), equals + 1});
    } else if (argv[i][0] != '-' && !options.gameDir) {
      options.gameDir = argv[i];
    } else {
      return Usage((std::string("unexpected argument ") + argv[i]).c_str());
    }
  }
  if (!options.gameDir || !options.output) return Usage("build needs GAME_DIR and -o PACKAGE");
  // Progress is shown only when stderr is a terminal, so redirected output carries none.
  options.showProgress = isatty(STDERR_FILENO);
  PackSummary summary;
  std::string error;
  if (!BuildPackage(options, &summary, &error)) return Failed(error);
  printf("%s: %u entries, %u blocks (%u stored), %llu bytes packed into %u, MD5 %s\n", options.output,
         summary.entries, summary.blocks, summary.storedBlocks, (unsigned long long)summary.inputBytes,
         summary.archiveBytes, DigestText(summary.digest).c_str());
  return 0;
}

int List(int argc, char** argv) {
  if (argc != 3) return Usage("list needs FILE");
  PackageFile package;
  std::string error;
  // The short-circuit runs ListPackage only on a loaded package; either failure reports through
  // the same error.
  if (!LoadPackageFile(argv[2], &package, &error) || !ListPackage(package, stdout, &error)) return Failed(error);
  return 0;
}

int Verify(int argc, char** argv) {
  const char* file = nullptr;
  const char* digest = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--digest") == 0 && i + 1 < argc) {
      digest = argv[++i];
    } else if (argv[i][0] != '-' && !file) {
      file = argv[i];
    } else {
      return Usage((std::string("unexpected argument ") + argv[i]).c_str());
    }
  }
  if (!file) return Usage("verify needs FILE");
  PackageFile package;
  std::string error;
  if (!LoadPackageFile(file, &package, &error)) return Failed(error);
  VerifyReport report;
  // Findings are collected in report rather than stopping at the first, and any problem makes the
  // exit status 1.
  VerifyPackage(package, digest, &report);
  PrintVerifyReport(report, stdout);
  return report.problems.empty() ? 0 : 1;
}

int Extract(int argc, char** argv) {
  if (argc != 4) return Usage("extract needs FILE and DEST");
  PackageFile package;
  std::string error;
  if (!LoadPackageFile(argv[2], &package, &error)) return Failed(error);
  // Set only around the extraction and cleared on both outcomes, before anything is printed.
  Host().echoMessages = true;  // the installer's own messages, as it would show them
  uint32_t extracted = 0;
  std::vector<std::string> failed;
  // When this returns false the error is reported and nothing else is printed; otherwise each name
  // in failed gets its own line, and any of them makes the exit status 1.
  bool opened = ExtractPackage(package, argv[3], &extracted, &failed, &error);
  Host().echoMessages = false;
  if (!opened) return Failed(error);
  for (const std::string& name : failed) fprintf(stderr, "zpack: failed to extract %s\n", PrintableName(name).c_str());
  printf("%u entries extracted to %s%s\n", extracted, argv[3], failed.empty() ? "" : ", some failed");
  return failed.empty() ? 0 : 1;
}
}  // namespace

int RunZpack(int argc, char** argv) {
  // With no command, the usage is shown without a problem line.
  if (argc < 2) return Usage(nullptr);
  const char* command = argv[1];
  // Help that is asked for goes to stdout with status 0, unlike the usage shown after a mistake.
  if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 || strcmp(command, "help") == 0) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (strcmp(command, "build") == 0) return Build(argc, argv);
  if (strcmp(command, "list") == 0) return List(argc, argv);
  if (strcmp(command, "verify") == 0) return Verify(argc, argv);
  if (strcmp(command, "extract") == 0) return Extract(argc, argv);
  return Usage((std::string("unknown command ") + command).c_str());
}
