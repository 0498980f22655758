#pragma once
// The node tree of an FBX file, ASCII or binary, of any version: every element is a name with
// values and children ("Key: value, value { children }"). Arrays ("Key: *count { a: ... }" in
// the text, array properties in the binary form) keep their elements as numbers; the elements
// of arrays the import never reads (normals, tangents, animation keys, ...) are skipped, so a
// large file takes memory for what is used only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fbxtree {

struct Node {
  std::string name;
  std::vector<std::string> values;  // scalars and texts, as text
  std::vector<double> numbers;      // the elements of an array node
  bool isArray = false;
  std::vector<std::unique_ptr<Node>> children;

  const Node* Child(std::string_view key) const;
  std::string Value(size_t i) const { return i < values.size() ? values[i] : std::string(); }
};

// True for a binary file's head.
bool IsBinary(std::string_view data);

// Reads a whole file's tree. False on a tree that does not hold together (braces that do not
// match, records that do not fit, arrays that cannot be inflated).
bool Parse(std::string_view data, Node& root);

// What the head of a file says: its version (6100 for 6.1), 0 when it has none; and whether
// the data end inside the head of an FBX file (a binary head before its version, a text inside
// its header or before it), so that the file was cut short rather than being no FBX file.
struct Head {
  int version = 0;
  bool cut = false;
};
// The head of a whole file, binary or ASCII. The text form's header is found wherever it is.
Head FileHead(std::string_view data);

// The numbers of a node: its array elements, or its values read as numbers.
std::vector<double> Numbers(const Node* node);
std::vector<int> Ints(const Node* node);

// "Model::Cube" -> "Cube".
std::string ObjectName(const std::string& full);

}  // namespace fbxtree
