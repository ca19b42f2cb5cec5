/*
 * Keeps BINARY resources in an in-process map from id to address and size: SetHostResource fills
 * it, FindBinaryResource reads it.
 */
#include <map>
#include <utility>

#include "platform/resources.h"

namespace {
std::map<int, std::pair<const void*, uint32_t>>& Table() {
  static std::map<int, std::pair<const void*, uint32_t>> table;
  return table;
}
}  // namespace

const void* FindBinaryResource(int id, uint32_t* size) {
  auto it = Table().find(id);
  if (it == Table().end()) {
    *size = 0;
    return nullptr;
  }
  *size = it->second.second;
  return it->second.first;
}

void SetHostResource(int id, const void* data, uint32_t size) {
  // Only the pointer is stored, so the caller must keep the bytes alive while they can be found.
  if (data) Table()[id] = {data, size};
  else Table().erase(id);
}
