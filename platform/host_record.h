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
};

HostRecord& Host();
// Clears messages, sleeps and injected faults.
void ResetHostRecord();
