// Reads resources of type "BINARY" out of the bytes of a Windows program (PE file), as a built setup
// program carries its package archive (id 121) and digest (id 132). Every offset is checked against the
// bytes before it is followed, so a damaged or hostile file gives an error and never a read out of bounds.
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
