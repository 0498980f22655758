#pragma once
// The node tree of an FBX file, ASCII or binary, of any version: every element is a name with
// values and children ("Key: value, value { children }"). Arrays ("Key: *count { a: ... }" in
// the text, array properties in the binary form) are passed over by their stored length and
// keep where their elements lie in the file; the elements are read (and inflated) only when the
// import asks for them, so the arrays it never reads (normals, animation keys, nodes it does not
// know) cost neither time nor memory, however large they inflate. The tree points into the
// file's bytes, which must outlive it.
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fbxtree {

// What one read may hold for what a file's counts make: the lists read out of its arrays (a
// compressed array inflates to a thousand times its stored bytes, and each element becomes a
// double or an int) and the records built from them. Memory is taken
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

// One array as the file stores it.
struct StoredArray {
  std::string_view bytes;  // the binary form's stored bytes (deflated or not), or the text's elements
  uint64_t count = 0;      // how many elements the file says it holds (checked where it costs nothing)
  char type = 0;           // the binary form's element type ('d', 'f', 'l', 'i', 'b', 'c'); 0 in the text
  bool deflated = false;
  bool bigEndian = false;  // the elements' bytes (after inflating) run from the most significant
};

// An array whose elements are not what the file says they are (fewer or more than its count,
// data that do not inflate, an element that is no number), found when the import reads it.
class DamagedArray : public std::runtime_error {
 public:
  DamagedArray() : std::runtime_error("an array of the FBX file does not hold the elements it claims") {}
};

// A node owns its children. However deep a file nests them, destroying a tree takes the
// same stack as destroying one node: the destructor takes its descendants apart on a list of
// its own, never by recursion.
struct Node {
  Node() = default;
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  std::vector<std::string> values;  // scalars and texts, as text
  std::vector<StoredArray> arrays;  // the elements of an array node, in the file's order
  bool isArray = false;
  std::vector<std::unique_ptr<Node>> children;

  const Node* Child(std::string_view key) const;
  std::string Value(size_t i) const { return i < values.size() ? values[i] : std::string(); }
};

// True for a binary file's head. The byte after its 0x1A marks the byte order of every number
// in the file (the version, the records' offsets, counts and lengths, the values, the arrays'
// heads and elements): 0 little-endian, 1 big-endian, as some writers on big-endian machines
// leave it. Any other mark is a damaged head.
bool IsBinary(std::string_view data);

// Reads a whole file's tree. False on a tree that does not hold together: braces that do not
// match, records that do not fit, an array whose count disagrees with what it stores (the
// text's elements, an uncompressed array's bytes) or claims more than its deflated bytes can
// give.
bool Parse(std::string_view data, Node& root);

// What the head of a file says: its version (6100 for 6.1), 0 when it has none; and whether
// the data end inside the head of an FBX file (a binary head before its version, a text inside
// its header or before it), so that the file was cut short rather than being no FBX file, or the
// head of a binary file is damaged (its byte order is marked neither little- nor big-endian).
struct Head {
  int version = 0;
  bool cut = false;
  bool damaged = false;
};
// The head of a whole file, binary or ASCII. The text form's header is found wherever it is.
Head FileHead(std::string_view data);

// How many numbers a node holds: its array elements (as the file counts them), or its values.
// Numbers and Ints never give more.
size_t Count(const Node* node);

// The numbers of a node: its array elements, or its values read as numbers. An array is read
// from the file's bytes here, each time; DamagedArray when it is not what it claims.
std::vector<double> Numbers(const Node* node);
// The same as indices: a whole number within the range of int is itself; any other number (past
// the range, a fraction, infinite, NaN, a value with no number) names no element of any list:
// INT_MIN when its sign is set (a polygon's end still), else INT_MAX. Nothing is wrapped or cut
// into the range.
std::vector<int> Ints(const Node* node);

// "Model::Cube" -> "Cube".
std::string ObjectName(const std::string& full);

}  // namespace fbxtree
