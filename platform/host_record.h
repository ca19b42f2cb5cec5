// What the host back end records instead of showing or doing, so that host tests can assert the exact
// message texts and the waits of the file access layer. Host build only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HostRecord {
  std::vector<std::string> messages;   // every message box text, in order
  std::vector<uint32_t> sleeps;        // every wait, in milliseconds
  std::vector<uint32_t> openErrors;    // errors the next opens report before the real call runs
  int failAllocationsAfter = -1;       // -1: never; n: the allocation after n more succeeds fails
  bool echoMessages = false;           // also print messages to standard error (the packer's tools)
  // Held folders: the folders a test declares reserved, the application-data folder it lays out, links
  // refused as a system that follows them would refuse them (Wine), and how many parts were opened.
  std::vector<std::string> reservedFolders;
  std::string applicationData;
  // The host folder that stands for drive C:, so that tests can use the installer's own paths.
  std::string driveC;
  bool refuseLinkDeletion = false;
  int partOpens = 0;
  // Folders (by their last part) that do not open, as a folder without access would not; and how many
  // deletions to come find their part in use (Busy) before the real call runs.
  std::vector<std::string> unopenableFolders;
  int busyDeletes = 0;
  int failWrites = 0;  // how many writes to come fail, as on a full disk
};

HostRecord& Host();
// A path in the installer's form (backslashes, "C:\\..." when driveC is set) as a host path.
std::string HostPath(const char* name);
// Clears messages, sleeps and injected faults, and lets go of the game folders held: each test case is
// a run of its own.
void ResetHostRecord();
