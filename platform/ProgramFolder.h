#pragma once
// Folders beside the running program: the texture folder and the decoder plug-ins live there.
#include <string>

namespace kestrin {

// The folder of the running executable (/proc/self/exe) with a trailing '/'; empty if unknown.
std::string ProgramDirectory();

// Where the decoder plug-ins are loaded from: $KESTRIN_PLUGIN_DIR when set, else the
// program's folder; with a trailing '/'.
std::string PluginDirectory();

// Texture names written on Windows differ from the files on disk in letter case: when the
// exact path is missing, each missing element is looked up in its folder ignoring ASCII
// case. The path comes back unchanged when nothing matches.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace kestrin
