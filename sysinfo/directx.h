// DirectX version detection: the diagnostics component first, else the file versions of DirectX
// system libraries.
#pragma once
#include <cstddef>
#include <cstdint>

struct DirectXVersion {
  uint32_t major;
  uint32_t minor;
  char letter;  // ' ' for none
};

extern uint32_t gDirectXPacked;  // ((major * 256) + minor) * 256 + letter index; 0: none found
constexpr uint32_t kLeastDirectX = 0x90003;  // 9.0c, what the game needs

// The DirectX page's text for an older version: the status sentence, then why the installation stops.
void ComposeDirectXRefusal(const char* sentence, char* text, size_t capacity);

const char* DescribeDirectXVersion();
void DetectDirectXVersion(uint32_t* packed, char* text, int capacity);
bool QueryDiagnosticsVersion(uint32_t* major, uint32_t* minor, char* letter);
bool InferVersionFromFiles(uint32_t* major, uint32_t* minor, char* letter);
// The file version as (MS << 32) | LS; false when it cannot be read.
bool ReadFileVersion(const char* path, uint64_t* version);

// Portable parts: packing, the version text and the file-check table over a version reader.
uint32_t PackDirectXVersion(uint32_t major, uint32_t minor, char letter);
void FormatDirectXVersion(uint32_t major, uint32_t minor, char letter, char* text, int capacity);
using FileVersionReader = bool (*)(const char* path, uint64_t* version, void* context);
void InferVersionFromFileTable(const char* systemFolder, FileVersionReader read, void* context,
                               uint32_t* major, uint32_t* minor, char* letter);
