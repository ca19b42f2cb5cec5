// The state of a folder tree for before-and-after comparisons: one line per entry below it, links as
// links (type, name, and the bytes or the link's target).
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_folder.h"

inline void DescribeTree(const std::string& root, const std::string& below, std::vector<std::string>& lines) {
  DIR* d = opendir((root + below).c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string rel = below + "/" + name, full = root + rel;
    struct stat st;
    lstat(full.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char target[512] = "";
      ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
      lines.push_back("link " + rel + " -> " + std::string(target, n > 0 ? size_t(n) : 0));
    } else if (S_ISDIR(st.st_mode)) {
      lines.push_back("folder " + rel);
      DescribeTree(root, rel, lines);
    } else {
      lines.push_back("file " + rel + " = " + ReadAll(full));
    }
  }
}

inline std::vector<std::string> TreeState(const std::string& path) {
  std::vector<std::string> lines;
  DescribeTree(path, "", lines);
  return lines;
}
