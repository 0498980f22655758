#pragma once
// The node tree of an FBX file, ASCII or binary, of any version: every element is a name with
// values and children ("Key: value, value { children }"). Arrays ("Key: *count { a: ... }" in
// the text, array properties in the binary form) keep their elements as numbers; the elements
// of arrays the import never reads (normals, tangents, animation keys, ...) are skipped, so a
// large file takes memory for what is used only.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace fbxtree {

// What one read may hold for what a file's counts make: the elements of its arrays (a
// compressed array inflates to a thousand times its stored bytes, and each element is kept as
// a double), the lists copied out of them and the records built from them. Memory is taken
// before it is allocated; more than is left throws std::bad_alloc, which the reader reports as
// out of memory.
class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes = UINT64_MAX) : m_left(bytes) {}
  void Take(uint64_t bytes) {
    if (bytes > m_left) throw std::bad_alloc();
    m_left -= bytes;
  }
  void Give(uint64_t bytes) { m_left += bytes; }

 private:
  uint64_t m_left;
};

// Memory taken from a budget for as long as it lives.
class Held {
 public:
  Held(MemoryBudget& budget, uint64_t bytes) : m_budget(budget), m_bytes(bytes) { budget.Take(bytes); }
  ~Held() { m_budget.Give(m_bytes); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  MemoryBudget& m_budget;
  uint64_t m_bytes;
};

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

// Reads a whole file's tree, its arrays' elements taken from `budget`. False on a tree that does
// not hold together (braces that do not match, records that do not fit, arrays that cannot be
// inflated); std::bad_alloc when the arrays need more than the budget.
bool Parse(std::string_view data, Node& root, MemoryBudget& budget);

// What the head of a file says: its version (6100 for 6.1), 0 when it has none; and whether
// the data end inside the head of an FBX file (a binary head before its version, a text inside
// its header or before it), so that the file was cut short rather than being no FBX file.
struct Head {
  int version = 0;
  bool cut = false;
};
// The head of a whole file, binary or ASCII. The text form's header is found wherever it is.
Head FileHead(std::string_view data);

// How many numbers a node holds: its array elements, or its values.
size_t Count(const Node* node);

// The numbers of a node: its array elements, or its values read as numbers.
std::vector<double> Numbers(const Node* node);
std::vector<int> Ints(const Node* node);

// "Model::Cube" -> "Cube".
std::string ObjectName(const std::string& full);

}  // namespace fbxtree
