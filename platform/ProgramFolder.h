#pragma once
// Folders beside the running program: the texture folder and the decoder plug-ins live there.
#include <map>
#include <string>
#include <unordered_map>

namespace kestrin {

// The folder of the running executable (/proc/self/exe) with a trailing '/'; empty if unknown.
std::string ProgramDirectory();

// Where the decoder plug-ins are loaded from: $KESTRIN_PLUGIN_DIR when set, else the
// program's folder; with a trailing '/'.
std::string PluginDirectory();

// The folders one search for files has listed, each read once however many names are looked
// up in it: a load of thousands of names in a folder of thousands of files reads it once.
// Entries added to a folder after it was listed are not seen by the same listings.
class FolderListings {
 public:
  // The entry of `folder` ("" is the current one) whose name equals `name` ignoring ASCII
  // case, the first the system lists; empty if none or if the folder cannot be read.
  const std::string& FindIgnoringCase(const std::string& folder, const std::string& name);

 private:
  // Lower-cased name -> the entry's own name, per folder.
  std::map<std::string, std::unordered_map<std::string, std::string>> m_folders;
};

// Texture names written on Windows differ from the files on disk in letter case: when the
// exact path is missing, each missing element is looked up in its folder ignoring ASCII
// case. The path comes back unchanged when nothing matches. With `listings`, each folder is
// read at most once for all the paths resolved through them.
std::string ResolvePathIgnoringCase(const std::string& path, FolderListings* listings = nullptr);

}  // namespace kestrin
