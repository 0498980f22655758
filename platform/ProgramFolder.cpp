#include "platform/ProgramFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/PathHelpers.h"

namespace kestrin {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls `take` with each entry name of a folder ("" is the current one) until it returns true.
template <typename Take>
void ListFolder(const std::string& folder, Take take) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (take(entry->d_name)) break;
  }
  closedir(dir);
}

// The entry of a folder whose name equals `name` ignoring ASCII letter case; empty if none.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string wanted = AsciiLower(name);
  std::string found;
  ListFolder(folder, [&](const char* entry) {
    if (AsciiLower(entry) != wanted) return false;
    found = entry;
    return true;
  });
  return found;
}

}  // namespace

const std::string& FolderListings::FindIgnoringCase(const std::string& folder, const std::string& name) {
  static const std::string none;
  const auto added = m_folders.try_emplace(folder);
  std::unordered_map<std::string, std::string>& entries = added.first->second;
  if (added.second) {
    // The first entry of each spelling wins, as a search that stops at its first match finds.
    ListFolder(folder, [&entries](const char* entry) {
      entries.try_emplace(AsciiLower(entry), entry);
      return false;
    });
  }
  const auto entry = entries.find(AsciiLower(name));
  return entry == entries.end() ? none : entry->second;
}

// Names written on Windows differ from the file on disk in letter case: when the exact path
// is missing, each missing element is looked up ignoring case. The path is returned
// unchanged when nothing matches.
std::string ResolvePathIgnoringCase(const std::string& path, FolderListings* listings) {
  if (path.empty() || IsRegularFile(path)) return path;
  std::string resolved;
  size_t pos = 0;
  if (path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string element = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    bool last = slash == std::string::npos;
    if (!element.empty()) {
      std::string candidate = resolved + element;
      bool exists = last ? IsRegularFile(candidate) : IsDirectory(candidate);
      if (!exists && element != "." && element != "..") {
        const std::string match =
            listings ? listings->FindIgnoringCase(resolved, element) : FindEntryIgnoringCase(resolved, element);
        if (match.empty()) return path;
        candidate = resolved + match;
      }
      resolved = candidate;
      if (!last) resolved += '/';
    }
    if (last) break;
    pos = slash + 1;
  }
  return resolved;
}

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      size_t slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PluginDirectory() {
  const char* dir = std::getenv("KESTRIN_PLUGIN_DIR");
  if (dir && *dir) {
    std::string folder = dir;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  return ProgramDirectory();
}

}  // namespace kestrin
