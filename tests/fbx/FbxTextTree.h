#pragma once
// A small reader of ASCII FBX text for checking what the export writes, written apart from the
// program's own reader: it reads line by line ("Key: values {", "Key: values", "}"), splits
// values at commas outside quotes, and keeps array elements ("a: ...") as the values of the
// array's node.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fbx_text {

struct Element {
  std::string key;
  std::vector<std::string> values;  // quoted values without their quotes
  std::vector<std::unique_ptr<Element>> children;

  const Element* Find(const std::string& name) const {
    for (const auto& c : children)
      if (c->key == name) return c.get();
    return nullptr;
  }
  std::vector<const Element*> All(const std::string& name) const {
    std::vector<const Element*> out;
    for (const auto& c : children)
      if (c->key == name) out.push_back(c.get());
    return out;
  }
  std::string At(size_t i) const { return i < values.size() ? values[i] : std::string(); }
  // The elements of an array node ("Key: *n { a: ... }").
  std::vector<double> Array() const {
    std::vector<double> out;
    if (const Element* a = Find("a"))
      for (const std::string& v : a->values) out.push_back(std::stod(v));
    return out;
  }
  size_t DeclaredCount() const { return values.empty() || values[0].empty() ? 0 : std::stoul(values[0].substr(1)); }
  // The numbers of a Properties70 entry named `name` (after its four texts), empty without it.
  std::vector<double> Property(const std::string& name) const {
    std::vector<double> out;
    if (const Element* table = Find("Properties70"))
      for (const Element* p : table->All("P"))
        if (p->At(0) == name)
          for (size_t i = 4; i < p->values.size(); ++i) out.push_back(std::stod(p->values[i]));
    return out;
  }
};

inline std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

inline std::vector<std::string> SplitValues(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ',' && !quoted) {
      out.push_back(Trim(current));
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any || !out.empty()) out.push_back(quoted ? current : Trim(current));
  // Quoted values keep their inner spaces: trim only around the quotes.
  return out;
}

// False when the text does not hold together (a line that is no element, braces that do not
// match).
inline bool Read(const std::string& text, Element& root) {
  std::istringstream in(text);
  std::vector<Element*> open{&root};
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line == "}") {
      if (open.size() < 2) return false;
      open.pop_back();
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    auto element = std::make_unique<Element>();
    element->key = line.substr(0, colon);
    std::string rest = Trim(line.substr(colon + 1));
    const bool opens = !rest.empty() && rest.back() == '{';
    if (opens) rest = Trim(rest.substr(0, rest.size() - 1));
    element->values = SplitValues(rest);
    Element* added = element.get();
    open.back()->children.push_back(std::move(element));
    if (opens) open.push_back(added);
  }
  return open.size() == 1;
}

}  // namespace fbx_text
