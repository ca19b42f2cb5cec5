// The entry-name rules: one table of names, each with the fault the rules find first (or none), and the
// extraction of each: a refused name shows the not-found message and writes nothing, an accepted one is
// written where its name says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "archive/entry_name.h"
#include "archive/extract.h"
#include "archive/package_reader.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "temp_folder.h"

namespace {
using F = EntryNameFault;

struct Case {
  std::string name;
  EntryNameFault fault;
};

const Case kCases[] = {
    // Accepted, some of them close to a refused name.
    {"Zarlo.exe", F::None},
    {"data root\\audio\\music\\main menu.mp3", F::None},
    {"data root/text/story.txt", F::None},           // a slash separates as a backslash does
    {"CONSOLE.txt", F::None},                        // a device name must be the whole part before the dot
    {"xcon.txt", F::None},
    {"NULL", F::None},
    {"auxiliary\\aux_file.dat", F::None},
    {"readme.con", F::None},                         // a device name as the extension is a plain file
    {"com10", F::None},                              // ports take one digit
    {"LPT", F::None},
    {"COMA.txt", F::None},
    {"CONIN", F::None},
    {"a.b.c", F::None},
    {"..foo", F::None},                              // not the parent: Windows holds it as a file name
    {"a..b.txt", F::None},
    {"v1..2\\file", F::None},
    {".hidden", F::None},
    {"data root\\.hidden\\x.txt", F::None},
    {" lead.txt", F::None},                          // leading spaces are kept
    {"inner  spaces.txt", F::None},
    {"caf\xE9.txt", F::None},                        // ANSI bytes from 0x80 up belong to the name
    {"del\x7F.txt", F::None},                        // DEL is no control character to Windows file names
    {"sign$#@!.txt", F::None},
    // Absolute: the root of the drive, or a network path.
    {"\\rooted.txt", F::Absolute},
    {"/rooted.txt", F::Absolute},
    {"\\\\server\\share\\x.txt", F::Absolute},
    // A drive or a stream.
    {"C:\\drive.txt", F::Colon},
    {"c:relative.txt", F::Colon},
    {"file.txt:stream", F::Colon},
    {"data\\a:b\\c.txt", F::Colon},
    // The way up.
    {"..\\escape.txt", F::ParentPart},
    {"data\\..\\..\\escape.txt", F::ParentPart},
    {"data/../../escape.txt", F::ParentPart},
    {"..", F::ParentPart},
    {"a\\..", F::ParentPart},
    // Empty parts.
    {"", F::EmptyPart},
    {"data\\\\double.txt", F::EmptyPart},
    {"data//double.txt", F::EmptyPart},
    {"data\\", F::EmptyPart},
    {"data/", F::EmptyPart},
    // A part ending in a dot or a space: Windows drops them, "trail." would be written as "trail".
    {"trail.", F::TrailingDotOrSpace},
    {"trail2 ", F::TrailingDotOrSpace},
    {"data\\file.txt.", F::TrailingDotOrSpace},
    {"dir.\\x.txt", F::TrailingDotOrSpace},
    {"dir \\x.txt", F::TrailingDotOrSpace},
    {"x. ", F::TrailingDotOrSpace},
    {"...", F::TrailingDotOrSpace},
    {".", F::TrailingDotOrSpace},
    {"a\\.\\b.txt", F::TrailingDotOrSpace},
    {"NUL ", F::TrailingDotOrSpace},
    // Characters Windows file names cannot hold.
    {"a<b", F::ReservedCharacter},
    {"a>b", F::ReservedCharacter},
    {"say \"hi\".txt", F::ReservedCharacter},
    {"p|q", F::ReservedCharacter},
    {"q?.txt", F::ReservedCharacter},
    {"x*y", F::ReservedCharacter},
    {"sub\\a<b>\\x.txt", F::ReservedCharacter},
    {"tab\there.txt", F::ControlCharacter},
    {"a\x01" "b", F::ControlCharacter},
    {"data\\\x1F.txt", F::ControlCharacter},
    // Devices, in any part, with or without an extension, in any letter case.
    {"CON", F::DeviceName},
    {"con", F::DeviceName},
    {"Con.txt", F::DeviceName},
    {"PRN", F::DeviceName},
    {"aux.txt", F::DeviceName},
    {"NUL", F::DeviceName},
    {"nul.tar.gz", F::DeviceName},
    {"nul .txt", F::DeviceName},                     // spaces before the dot are dropped as well
    {"CON  .log", F::DeviceName},
    {"sub\\NUL.txt", F::DeviceName},
    {"Aux\\readme.txt", F::DeviceName},              // a folder that would be the device
    {"data\\com1\\x.txt", F::DeviceName},
    {"COM1", F::DeviceName},
    {"com9.log", F::DeviceName},
    {"COM0", F::DeviceName},
    {"LPT1", F::DeviceName},
    {"lpt9", F::DeviceName},
    {"LPT0.txt", F::DeviceName},
    {"COM\xB9", F::DeviceName},                      // superscript one, two and three
    {"LPT\xB2.txt", F::DeviceName},
    {"com\xB3", F::DeviceName},
    {"CONIN$", F::DeviceName},
    {"conout$.txt", F::DeviceName},
};

// Files and folders below path, however deep, as relative names.
void ListTree(const std::string& path, const std::string& prefix, std::vector<std::string>* found) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    found->push_back(prefix + name);
    if (d->d_type == DT_DIR) ListTree(path + "/" + name, prefix + name + "/", found);
  }
  closedir(dir);
}

std::string PosixName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}
}  // namespace

TEST(EntryName, RulesAndExtraction) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(int(FindEntryNameFault(c.name.c_str())), int(c.fault));

    // Extracted into dest inside an outer folder: nothing may appear beside dest either.
    TempFolder outer;
    std::string dest = outer / "dest";
    ASSERT_EQ(mkdir(dest.c_str(), 0755), 0);
    std::string posix = PosixName(c.name);
    if (c.fault == F::None && posix.find('/') != std::string::npos) {
      ASSERT_EQ(std::system(("mkdir -p '" + dest + "/" + posix.substr(0, posix.rfind('/')) + "'").c_str()), 0);
    }
    std::vector<uint8_t> archive = BuildArchive({MakeEntry(c.name, TextBytes("entry"))});
    ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
    RewindDirectory();
    ASSERT_TRUE(NextRecord());
    bool extracted = ExtractEntry(nullptr, (outer.windows() + "dest\\").c_str(), nullptr, 0);
    ClosePackage();
    std::vector<std::string> beside, inside;
    ListTree(outer.path(), "", &beside);
    ListTree(dest, "", &inside);
    EXPECT_EQ(beside.size(), 1 + inside.size());  // dest and what lies in it
    if (c.fault == F::None) {
      EXPECT_TRUE(extracted);
      EXPECT_TRUE(Host().messages.empty());
      EXPECT_EQ(ReadAll(dest + "/" + posix), "entry");
    } else {
      EXPECT_FALSE(extracted);
      EXPECT_EQ(Host().messages, std::vector<std::string>{"Could not locate the file in the compressed file library."});
      EXPECT_TRUE(inside.empty());
    }
  }
}
