#include "exchange/FbxNodeTree.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Numbers.h"

namespace fbxtree {

namespace {

// ---- the text form ----

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past blanks, commas and comments (from ';' to the end of the line).
size_t SkipBlanks(std::string_view text, size_t at) {
  for (;;) {
    while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
    if (at >= text.size() || text[at] != ';') return at;
    while (at < text.size() && text[at] != '\n') ++at;  // a comment
  }
}

// Gives `element` each element of an array's text from `at` up to its closing brace or the
// text's end, and returns where it stopped. Passing over an array and reading it cut it into
// the same elements, so its count is known before it is read.
template <typename Element>
size_t ScanElements(std::string_view text, size_t at, Element&& element) {
  for (;;) {
    at = SkipBlanks(text, at);
    if (at >= text.size() || text[at] == '}') return at;
    const size_t start = at;
    while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ';') ++at;
    element(text.substr(start, at - start));
  }
}

// An array's count in the text ("*15" gives 15); false when it is no count.
bool DeclaredCount(std::string_view text, uint64_t& count) {
  if (text.size() < 2 || text[0] != '*' || text.size() > 21) return false;
  count = 0;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return false;
    // A count past 64 bits is no count, not the count it would wrap to.
    if (count > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) return false;
    count = count * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// Cuts the text into keys, values and braces. Values are quoted texts (without their quotes)
// or bare words; commas only separate.
class Tokenizer {
 public:
  enum Kind { End, Key, Value, Open, Close };
  explicit Tokenizer(std::string_view text) : m_text(text) {}

  Kind Next(std::string& token) {
    SkipBlanks();
    if (m_at >= m_text.size()) return End;
    const char c = m_text[m_at];
    if (c == '{') return ++m_at, Open;
    if (c == '}') return ++m_at, Close;
    if (c == '"') {
      const size_t end = m_text.find('"', m_at + 1);
      const size_t stop = end == std::string_view::npos ? m_text.size() : end;
      if (end == std::string_view::npos) m_unclosed = true;
      token.assign(m_text.substr(m_at + 1, stop - m_at - 1));
      m_at = end == std::string_view::npos ? m_text.size() : end + 1;
      return Value;
    }
    const size_t start = m_at;
    while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != ',' && m_text[m_at] != '{' &&
           m_text[m_at] != '}' && m_text[m_at] != '"' && m_text[m_at] != ';' && m_text[m_at] != ':')
      ++m_at;
    token.assign(m_text.substr(start, m_at - start));
    if (m_at < m_text.size() && m_text[m_at] == ':') {
      ++m_at;
      return Key;
    }
    if (token.empty()) {  // a stray character that starts nothing
      ++m_at;
      token.assign(1, c);
    }
    return Value;
  }

  // Passes over the elements of an array up to its closing brace (which is left for Next) and
  // gives the text that holds them, with how many there are.
  std::string_view Elements(uint64_t& count) {
    const size_t start = m_at;
    count = 0;
    m_at = ScanElements(m_text, m_at, [&](std::string_view) { ++count; });
    return m_text.substr(start, m_at - start);
  }

  // A quoted text ran into the end of the text: the text was cut inside it.
  bool Unclosed() const { return m_unclosed; }

 private:
  void SkipBlanks() { m_at = fbxtree::SkipBlanks(m_text, m_at); }
  std::string_view m_text;
  size_t m_at = 0;
  bool m_unclosed = false;
};

// Reads the whole text into a tree; false on braces that do not match, on a text that ends
// inside an element (an open brace, a key without its values, a quoted text without its end):
// such a text was cut short; and on an array whose count is not how many elements it gives.
// Nesting is followed on an explicit stack, so deep nesting cannot exhaust the program's stack.
bool ParseText(std::string_view text, Node& root) {
  Tokenizer tokens(text);
  std::vector<Node*> open{&root};
  Node* current = nullptr;  // the element whose values are being read
  std::string token;
  Tokenizer::Kind last = Tokenizer::End;
  for (;;) {
    const Tokenizer::Kind kind = tokens.Next(token);
    if (kind == Tokenizer::End) return open.size() == 1 && last != Tokenizer::Key && !tokens.Unclosed();
    last = kind;
    switch (kind) {
      case Tokenizer::End: break;
      case Tokenizer::Key: {
        Node* parent = open.back();
        // "a:" inside "Key: *count {" holds the array's elements.
        if (token == "a" && parent != &root && parent->values.size() == 1 && !parent->values[0].empty() &&
            parent->values[0][0] == '*' && parent->children.empty() && !parent->isArray) {
          parent->isArray = true;
          StoredArray array;
          uint64_t declared = 0;
          array.bytes = tokens.Elements(array.count);
          if (!DeclaredCount(parent->values[0], declared) || declared != array.count) return false;
          parent->arrays.push_back(array);
          current = nullptr;
          last = Tokenizer::Value;
          break;
        }
      auto node = std::make_unique<Node>();
        node->name = token;
        current = node.get();
        parent->children.push_back(std::move(node));
        break;
      }
      case Tokenizer::Value:
        if (!current) return false;
        current->values.push_back(token);
        break;
      case Tokenizer::Open:
        if (!current) return false;
        open.push_back(current);
        current = nullptr;
        break;
      case Tokenizer::Close:
        if (open.size() < 2) return false;
        open.pop_back();
        current = nullptr;
        break;
    }
  }
}

// ---- the binary form ----

constexpr char kBinaryMagic[] = "Kaydara FBX Binary  ";
constexpr size_t kBinaryHeader = 27;  // the magic, 0x00 0x1A, the byte order, and the version
constexpr size_t kByteOrder = 22;     // 0 little-endian, 1 big-endian

// A number of `sizeof(T)` bytes in the file's byte order.
template <typename T>
T FromBytes(const void* raw, bool bigEndian) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, raw, sizeof(T));
  if (bigEndian != (std::endian::native == std::endian::big)) std::reverse(bytes, bytes + sizeof(T));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

template <typename T>
bool Get(std::string_view data, size_t& at, size_t end, T& out, bool bigEndian) {
  if (end > data.size() || at > end || end - at < sizeof(T)) return false;
  out = FromBytes<T>(data.data() + at, bigEndian);
  at += sizeof(T);
  return true;
}

template <typename T>
std::string NumberText(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// "Cube\0\1Model" -> "Model::Cube", the way the text form names objects.
std::string ObjectText(std::string_view s) {
  const size_t split = s.find(std::string_view("\0\1", 2));
  if (split == std::string_view::npos) return std::string(s);
  return std::string(s.substr(split + 2)) + "::" + std::string(s.substr(0, split));
}

// One array property: where its stored bytes lie, after checks that cost no reading. An
// uncompressed array's bytes must be its elements exactly; a compressed one cannot claim more
// than deflate can give from its stored bytes (it is inflated, and its length checked, when
// it is read).
template <typename T>
bool ArrayValues(std::string_view data, size_t& at, size_t end, char type, bool bigEndian, Node& node) {
  uint32_t count = 0, encoding = 0, stored = 0;
  if (!Get(data, at, end, count, bigEndian) || !Get(data, at, end, encoding, bigEndian) ||
      !Get(data, at, end, stored, bigEndian))
    return false;
  if (stored > end - at) return false;
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
  if (encoding > 1 || (encoding == 0 && bytes != stored) ||
      (encoding == 1 && bytes > static_cast<uint64_t>(stored) * 1032 + 64))
    return false;
  node.isArray = true;
  node.arrays.push_back({data.substr(at, stored), count, type, encoding == 1, bigEndian});
  at += stored;
  return true;
}

bool Properties(std::string_view data, size_t at, size_t end, uint64_t count, bool bigEndian, Node& node) {
  for (uint64_t p = 0; p < count; ++p) {
    char type = 0;
    if (!Get(data, at, end, type, bigEndian)) return false;
    bool ok = true;
    auto scalar = [&](auto zero) {
      ok = Get(data, at, end, zero, bigEndian);
      if (ok) node.values.push_back(NumberText(zero));
    };
    switch (type) {
      case 'Y': scalar(int16_t{0}); break;
      case 'C': scalar(uint8_t{0}); break;
      case 'I': scalar(int32_t{0}); break;
      case 'F': scalar(0.0f); break;
      case 'D': scalar(0.0); break;
      case 'L': scalar(int64_t{0}); break;
      case 'f': ok = ArrayValues<float>(data, at, end, type, bigEndian, node); break;
      case 'd': ok = ArrayValues<double>(data, at, end, type, bigEndian, node); break;
      case 'l': ok = ArrayValues<int64_t>(data, at, end, type, bigEndian, node); break;
      case 'i': ok = ArrayValues<int32_t>(data, at, end, type, bigEndian, node); break;
      case 'b':
      case 'c': ok = ArrayValues<uint8_t>(data, at, end, type, bigEndian, node); break;
      case 'S':
      case 'R': {
        uint32_t length = 0;
        ok = Get(data, at, end, length, bigEndian) && length <= end - at;
        if (ok) {
          node.values.push_back(type == 'S' ? ObjectText(data.substr(at, length)) : std::string());
          at += length;
        }
        break;
      }
      default: return false;
    }
    if (!ok) return false;
  }
  return true;
}

// Reads the records of a binary file into a tree; false when a record does not fit. Nesting is
// followed on an explicit stack.
bool ParseBinary(std::string_view data, Node& root) {
  if (!IsBinary(data) || static_cast<unsigned char>(data[kByteOrder]) > 1) return false;
  const bool bigEndian = data[kByteOrder] == 1;
  size_t at = kBinaryHeader - 4;
  uint32_t version = 0;
  if (!Get(data, at, data.size(), version, bigEndian)) return false;
  const bool wide = version >= 7500;  // 64-bit offsets and counts
  struct Open {
    Node* node;
    size_t end;
  };
  std::vector<Open> open{{&root, data.size()}};
  for (;;) {
    Open& frame = open.back();
    uint64_t end = 0, count = 0, length = 0;
    uint8_t nameLength = 0;
    bool ok;
    if (wide) {
      ok = Get(data, at, frame.end, end, bigEndian) && Get(data, at, frame.end, count, bigEndian) &&
           Get(data, at, frame.end, length, bigEndian);
    } else {
      uint32_t e = 0, c = 0, l = 0;
      ok = Get(data, at, frame.end, e, bigEndian) && Get(data, at, frame.end, c, bigEndian) &&
           Get(data, at, frame.end, l, bigEndian);
      end = e, count = c, length = l;
    }
    ok = ok && Get(data, at, frame.end, nameLength, bigEndian);
    // A record header that does not fit: the file was cut short, also at the top, whose list
    // must end with its record of zeros like every other (only the footer after it may be
    // missing).
    if (!ok) return false;
    // The end of the list: a record of zeros.
    if (end == 0) {
      if (open.size() == 1) return true;
      at = frame.end;
      open.pop_back();
      continue;
    }
    if (end <= at || end > frame.end || nameLength > end - at) return false;
    auto node = std::make_unique<Node>();
    node->name.assign(data.substr(at, nameLength));
    at += nameLength;
    if (length > end - at || !Properties(data, at, at + static_cast<size_t>(length), count, bigEndian, *node))
      return false;
    at += static_cast<size_t>(length);
    Node* added = node.get();
    frame.node->children.push_back(std::move(node));
    if (at < end) {
      open.push_back({added, static_cast<size_t>(end)});
    } else {
      at = static_cast<size_t>(end);
    }
  }
}

}  // namespace

Node::~Node() {
  // Each node taken off the list gives up its children to it first, so it is destroyed with
  // none and its own destructor does nothing deep.
  std::vector<std::unique_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    for (std::unique_ptr<Node>& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

const Node* Node::Child(std::string_view key) const {
  for (const auto& c : children)
    if (c->name == key) return c.get();
  return nullptr;
}

bool IsBinary(std::string_view data) { return data.size() >= kBinaryHeader && data.substr(0, 20) == kBinaryMagic; }

bool Parse(std::string_view data, Node& root) {
  return IsBinary(data) ? ParseBinary(data, root) : ParseText(data, root);
}

namespace {

// The head of a text: the FBXVersion inside the top-level FBXHeaderExtension, wherever the
// header puts it and however much comes before it. The text is only cut into tokens up to the
// header's end, no tree is built.
Head AsciiHead(std::string_view text) {
  // Writers begin the text with "; FBX 7.4.0 project file"; a text that holds only part of
  // that line was cut there.
  constexpr std::string_view kMark = "; FBX";
  const bool marked = text.substr(0, kMark.size()) == kMark.substr(0, std::min(text.size(), kMark.size()));
  Head head;
  Tokenizer tokens(text);
  std::string token;
  size_t depth = 0;  // a file may open more braces than an int counts
  bool headerNext = false, inHeader = false, versionNext = false, sawHeader = false;
  for (;;) {
    switch (tokens.Next(token)) {
      case Tokenizer::End:
        // The text ends before the header has: an FBX text cut short.
        head.version = 0;
        head.cut = !text.empty() && (marked || sawHeader);
        return head;
      case Tokenizer::Key:
        versionNext = inHeader && depth == 1 && token == "FBXVersion";
        headerNext = depth == 0 && token == "FBXHeaderExtension";
        sawHeader = sawHeader || headerNext;
        // The objects come after the header: a text that reaches them without one has none.
        if (depth == 0 && token == "Objects" && !sawHeader) return head;
        break;
      case Tokenizer::Value:
        if (versionNext) head.version = kestrin::ParseLeadingInt(token);
        versionNext = false;
        break;
      case Tokenizer::Open:
        inHeader = inHeader || (headerNext && depth == 0);
        headerNext = versionNext = false;
        ++depth;
        break;
      case Tokenizer::Close:
        if (depth == 0) {
          // Braces that do not match: no FBX text, or a damaged one.
          head.version = 0;
          head.cut = marked;
          return head;
        }
        headerNext = versionNext = false;
        if (--depth == 0 && inHeader) return head;
        break;
    }
  }
}

constexpr std::string_view kBinaryHead("Kaydara FBX Binary  \0\x1a\0", 23);

}  // namespace

Head FileHead(std::string_view data) {
  if (IsBinary(data)) {
    const unsigned char order = static_cast<unsigned char>(data[kByteOrder]);
    if (order > 1) return {0, false, true};
    uint32_t version = 0;
    size_t at = kBinaryHeader - 4;
    Get(data, at, data.size(), version, order == 1);
    return {version <= 100000 ? static_cast<int>(version) : 0, false, false};
  }
  // A binary head cut before its version (its byte order, the last byte of kBinaryHead, may be
  // either).
  const std::string_view magic = kBinaryHead.substr(0, kByteOrder);
  if (!data.empty() && data.size() < kBinaryHeader &&
      data.substr(0, magic.size()) == magic.substr(0, std::min(data.size(), magic.size())))
    return {0, true};
  return AsciiHead(data);
}

size_t Count(const Node* node) {
  if (!node) return 0;
  if (!node->isArray) return node->values.size();
  uint64_t count = 0;
  for (const StoredArray& array : node->arrays) count += array.count;
  return static_cast<size_t>(count);
}

namespace {

// Gives `element` each element of a binary array as the double it holds. Compressed bytes are
// inflated a block at a time into a buffer of fixed size, so reading an array holds no more
// than the list it is read into; the data must inflate to the claimed elements exactly.
template <typename T, typename Element>
void BinaryElements(const StoredArray& array, Element&& element) {
  const auto convert = [&](const unsigned char* raw, size_t n) {
    for (size_t i = 0; i < n; ++i) element(static_cast<double>(FromBytes<T>(raw + i * sizeof(T), array.bigEndian)));
  };
  const auto* stored = reinterpret_cast<const unsigned char*>(array.bytes.data());
  if (!array.deflated) {
    convert(stored, static_cast<size_t>(array.count));
    return;
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  stream.next_in = const_cast<Bytef*>(stored);
  stream.avail_in = static_cast<uInt>(array.bytes.size());
  unsigned char block[1 << 16];
  size_t held = 0;  // bytes of an element cut by the block's end
  uint64_t left = array.count;
  for (;;) {
    stream.next_out = block + held;
    stream.avail_out = static_cast<uInt>(sizeof block - held);
    const int result = inflate(&stream, Z_NO_FLUSH);
    // Anything else is damaged data, or data that end before the stream does.
    if (result != Z_OK && result != Z_STREAM_END) throw DamagedArray();
    held = sizeof block - stream.avail_out;
    const size_t whole = held / sizeof(T);
    if (whole > left) throw DamagedArray();
    convert(block, whole);
    left -= whole;
    std::memmove(block, block + whole * sizeof(T), held - whole * sizeof(T));
    held -= whole * sizeof(T);
    if (result == Z_STREAM_END) break;
  }
  if (left != 0 || held != 0) throw DamagedArray();
}

// The leading number of a text that is to be an index, the way ParseLeadingNumber reads it, but
// a number too small for a double stays a fraction (the smallest one, with its sign) instead of
// becoming zero, and a text without a number ("nan", "inf") is infinite with its sign instead of
// zero: either would name the first element.
double LeadingIndexNumber(std::string_view text) {
  const double value = kestrin::ParseLeadingNumber(std::string(text));
  if (value != 0) return value;
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const double sign = at < text.size() && text[at] == '-' ? -1.0 : 1.0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  bool digits = false;
  for (; at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.'); ++at) {
    if (text[at] >= '1' && text[at] <= '9') return std::copysign(std::numeric_limits<double>::denorm_min(), sign);
    digits = digits || text[at] != '.';
  }
  return digits ? value : std::copysign(std::numeric_limits<double>::infinity(), sign);
}

// A number as an index: a whole number within the range of int is itself; any other (past the
// range, a fraction, infinite, NaN) names no element of any list the reader holds: INT_MAX, or
// INT_MIN when its sign is set, so that a negative one still ends its polygon, at a control point
// no mesh has (INT_MIN stands for the control point INT_MAX). Never wrapped: a wrapped 3000000000
// would be -1, the end of a polygon at the first control point.
int IndexValue(double value) {
  if (value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value)) return static_cast<int>(value);
  return std::signbit(value) ? INT_MIN : INT_MAX;
}

// Gives `element` each element of a node's arrays, read from the file's bytes. A text element
// too large or too small for a double reads as 0 among numbers (no geometry uses it), and as
// infinite or a fraction among indices, which IndexValue puts past every list.
template <bool kIndices = false, typename Element>
void ArrayElements(const Node& node, Element&& element) {
  for (const StoredArray& array : node.arrays) {
    switch (array.type) {
      case 'f': BinaryElements<float>(array, element); break;
      case 'd': BinaryElements<double>(array, element); break;
      case 'l': BinaryElements<int64_t>(array, element); break;
      case 'i': BinaryElements<int32_t>(array, element); break;
      case 'b':
      case 'c': BinaryElements<uint8_t>(array, element); break;
      default:
        ScanElements(array.bytes, 0, [&](std::string_view text) {
          double value = 0;
          const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
          if (error == std::errc::result_out_of_range) {
            value = kIndices ? LeadingIndexNumber(text) : 0;
          } else if (error != std::errc()) {
            throw DamagedArray();
          }
          if (end != text.data() + text.size()) throw DamagedArray();
          element(value);
        });
        break;
    }
  }
}

}  // namespace

std::vector<double> Numbers(const Node* node) {
  std::vector<double> out;
  if (!node) return out;
  out.reserve(Count(node));
  if (node->isArray) {
    ArrayElements(*node, [&](double d) { out.push_back(d); });
    return out;
  }
  for (const std::string& v : node->values) out.push_back(kestrin::ParseNumberAsWritten(v));
  return out;
}

std::vector<int> Ints(const Node* node) {
  std::vector<int> out;
  if (!node) return out;
  out.reserve(Count(node));
  if (node->isArray) {
    ArrayElements<true>(*node, [&](double d) { out.push_back(IndexValue(d)); });
    return out;
  }
  for (const std::string& v : node->values) out.push_back(IndexValue(LeadingIndexNumber(v)));
  return out;
}

std::string ObjectName(const std::string& full) {
  const size_t colons = full.find("::");
  return colons == std::string::npos ? full : full.substr(colons + 2);
}

}  // namespace fbxtree
