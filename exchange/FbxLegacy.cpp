#include "exchange/FbxLegacy.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "platform/Numbers.h"

namespace {

// One element of the text: "Key: value, value, ... { children }".
struct Node {
  std::string name;
  std::vector<std::string> values;
  std::vector<std::unique_ptr<Node>> children;

  const Node* Child(std::string_view key) const {
    for (const auto& c : children)
      if (c->name == key) return c.get();
    return nullptr;
  }
  std::string Value(size_t i) const { return i < values.size() ? values[i] : std::string(); }
};

// Cuts the text into keys, values and braces. Values are quoted texts (without their quotes)
// or bare words; commas only separate.
class Tokenizer {
 public:
  enum Kind { End, Key, Value, Open, Close };
  explicit Tokenizer(const std::string& text) : m_text(text) {}

  Kind Next(std::string& token) {
    for (;;) {
      while (m_at < m_text.size() && (IsSpace(m_text[m_at]) || m_text[m_at] == ',')) ++m_at;
      if (m_at >= m_text.size()) return End;
      if (m_text[m_at] != ';') break;
      while (m_at < m_text.size() && m_text[m_at] != '\n') ++m_at;
    }
    const char c = m_text[m_at];
    if (c == '{') return ++m_at, Open;
    if (c == '}') return ++m_at, Close;
    if (c == '"') {
      const size_t end = m_text.find('"', m_at + 1);
      const size_t stop = end == std::string::npos ? m_text.size() : end;
      token.assign(m_text, m_at + 1, stop - m_at - 1);
      m_at = end == std::string::npos ? m_text.size() : end + 1;
      return Value;
    }
    const size_t start = m_at;
    while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != ',' && m_text[m_at] != '{' &&
           m_text[m_at] != '}' && m_text[m_at] != '"' && m_text[m_at] != ';' && m_text[m_at] != ':')
      ++m_at;
    token.assign(m_text, start, m_at - start);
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

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  const std::string& m_text;
  size_t m_at = 0;
};

// Reads the whole text into a tree; false on braces that do not match. Nesting is followed on
// an explicit stack, so deep nesting cannot exhaust the program's stack.
bool Parse(const std::string& text, Node& root) {
  Tokenizer tokens(text);
  std::vector<Node*> open{&root};
  Node* current = nullptr;  // the element whose values are being read
  std::string token;
  for (;;) {
    switch (tokens.Next(token)) {
      case Tokenizer::End: return open.size() == 1;
      case Tokenizer::Key: {
        auto node = std::make_unique<Node>();
        node->name = token;
        current = node.get();
        open.back()->children.push_back(std::move(node));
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
constexpr size_t kBinaryHeader = 27;  // the magic, 0x00 0x1A 0x00, and the version

bool IsBinary(const std::string& data) { return data.size() >= kBinaryHeader && data.rfind(kBinaryMagic, 0) == 0; }

template <typename T>
bool Get(const std::string& data, size_t& at, size_t end, T& out) {
  if (end > data.size() || at > end || end - at < sizeof(T)) return false;
  std::memcpy(&out, data.data() + at, sizeof(T));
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
std::string ObjectText(std::string s) {
  const size_t split = s.find(std::string("\0\1", 2));
  if (split == std::string::npos) return s;
  return s.substr(split + 2) + "::" + s.substr(0, split);
}

// One array property: its elements as values. Compressed arrays are inflated, their size
// bounded by what deflate can give from the stored bytes.
template <typename T>
bool ArrayValues(const std::string& data, size_t& at, size_t end, Node& node) {
  uint32_t count, encoding, stored;
  if (!Get(data, at, end, count) || !Get(data, at, end, encoding) || !Get(data, at, end, stored)) return false;
  if (stored > end - at) return false;
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
  std::string raw;
  if (encoding == 0) {
    if (bytes > stored) return false;
    raw.assign(data, at, static_cast<size_t>(bytes));
  } else if (encoding == 1) {
    if (bytes > static_cast<uint64_t>(stored) * 1032 + 64) return false;
    raw.resize(static_cast<size_t>(bytes));
    uLongf size = static_cast<uLongf>(bytes);
    if (::uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                     reinterpret_cast<const Bytef*>(data.data() + at), stored) != Z_OK ||
        size != bytes)
      return false;
  } else {
    return false;
  }
  at += stored;
  node.values.reserve(node.values.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    T value;
    std::memcpy(&value, raw.data() + i * sizeof(T), sizeof(T));
    node.values.push_back(NumberText(value));
  }
  return true;
}

bool Properties(const std::string& data, size_t at, size_t end, uint64_t count, Node& node) {
  for (uint64_t p = 0; p < count; ++p) {
    char type;
    if (!Get(data, at, end, type)) return false;
    bool ok = true;
    auto scalar = [&](auto zero) {
      ok = Get(data, at, end, zero);
      if (ok) node.values.push_back(NumberText(zero));
    };
    switch (type) {
      case 'Y': scalar(int16_t{0}); break;
      case 'C': scalar(uint8_t{0}); break;
      case 'I': scalar(int32_t{0}); break;
      case 'F': scalar(0.0f); break;
      case 'D': scalar(0.0); break;
      case 'L': scalar(int64_t{0}); break;
      case 'f': ok = ArrayValues<float>(data, at, end, node); break;
      case 'd': ok = ArrayValues<double>(data, at, end, node); break;
      case 'l': ok = ArrayValues<int64_t>(data, at, end, node); break;
      case 'i': ok = ArrayValues<int32_t>(data, at, end, node); break;
      case 'b': ok = ArrayValues<uint8_t>(data, at, end, node); break;
      case 'S':
      case 'R': {
        uint32_t length;
        ok = Get(data, at, end, length) && length <= end - at;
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
bool ParseBinary(const std::string& data, Node& root) {
  if (!IsBinary(data)) return false;
  size_t at = kBinaryHeader - 4;
  uint32_t version;
  if (!Get(data, at, data.size(), version)) return false;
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
      ok = Get(data, at, frame.end, end) && Get(data, at, frame.end, count) && Get(data, at, frame.end, length);
    } else {
      uint32_t e, c, l;
      ok = Get(data, at, frame.end, e) && Get(data, at, frame.end, c) && Get(data, at, frame.end, l);
      end = e, count = c, length = l;
    }
    ok = ok && Get(data, at, frame.end, nameLength);
    // The end of the list: a record of zeros, or (at the top) the end of the records.
    if (!ok || end == 0) {
      if (open.size() == 1) return true;
      at = frame.end;
      open.pop_back();
      continue;
    }
    if (end <= at || end > frame.end || nameLength > end - at) return false;
    auto node = std::make_unique<Node>();
    node->name.assign(data, at, nameLength);
    at += nameLength;
    if (length > end - at || !Properties(data, at, at + static_cast<size_t>(length), count, *node)) return false;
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

double Number(const std::string& text) { return kestrin::ParseLeadingNumber(text); }

std::vector<double> Numbers(const Node* node) {
  std::vector<double> out;
  if (!node) return out;
  out.reserve(node->values.size());
  for (const std::string& v : node->values) out.push_back(Number(v));
  return out;
}

std::vector<int> Ints(const Node* node) {
  std::vector<int> out;
  if (!node) return out;
  out.reserve(node->values.size());
  for (const std::string& v : node->values) out.push_back(kestrin::ParseLeadingInt(v));
  return out;
}

// "Model::Cube" -> "Cube".
std::string ObjectName(const std::string& full) {
  const size_t colons = full.find("::");
  return colons == std::string::npos ? full : full.substr(colons + 2);
}

// The properties of a material: name -> the numbers after the type and flags.
std::map<std::string, std::vector<double>> Properties(const Node& material) {
  std::map<std::string, std::vector<double>> out;
  const Node* table = material.Child("Properties60");
  if (!table) return out;
  for (const auto& p : table->children) {
    if (p->name != "Property" || p->values.size() < 3) continue;
    std::vector<double>& numbers = out[p->values[0]];
    for (size_t i = 3; i < p->values.size(); ++i) numbers.push_back(Number(p->values[i]));
  }
  return out;
}

// colour x factor when both exist (colour alone without a factor), else zero.
void Channel(const std::map<std::string, std::vector<double>>& props, const char* colour, const char* factor,
             float out[3]) {
  out[0] = out[1] = out[2] = 0;
  const auto c = props.find(colour);
  if (c == props.end() || c->second.size() < 3) return;
  const auto f = props.find(factor);
  const double k = f != props.end() && !f->second.empty() ? f->second[0] : 1.0;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(c->second[i] * k);
}

CFbxLoader::MaterialRecord ReadMaterial(const Node& material) {
  CFbxLoader::MaterialRecord record;
  record.m_name = FbxNameToCp932(ObjectName(material.Value(0)));
  const auto props = Properties(material);
  float colour[3];
  Channel(props, "DiffuseColor", "DiffuseFactor", record.m_diffuse);
  Channel(props, "EmissiveColor", "EmissiveFactor", colour);
  record.m_emissive = colour[0];
  Channel(props, "AmbientColor", "AmbientFactor", colour);
  record.m_ambient = colour[0];
  Channel(props, "SpecularColor", "SpecularFactor", colour);
  record.m_specular = colour[0];
  const auto shininess = props.find("ShininessExponent");
  record.m_shininess =
      shininess != props.end() && !shininess->second.empty() ? static_cast<float>(shininess->second[0]) : 1.0f;
  return record;
}

// The first UV layer of a mesh: one UV per polygon corner, or none.
std::vector<CUV> CornerUVs(const Node& mesh, const std::vector<int>& controlPoints) {
  std::vector<CUV> out;
  const Node* layer = nullptr;
  for (const auto& c : mesh.children)
    if (c->name == "LayerElementUV") {
      layer = c.get();
      break;
    }
  if (!layer) return out;
  const std::vector<double> uv = Numbers(layer->Child("UV"));
  const std::vector<int> index = Ints(layer->Child("UVIndex"));
  const Node* mapping = layer->Child("MappingInformationType");
  const Node* reference = layer->Child("ReferenceInformationType");
  const bool direct = !reference || reference->Value(0) == "Direct";
  const std::string mode = mapping ? mapping->Value(0) : "";
  const bool byControlPoint = mode == "ByVertice" || mode == "ByVertex" || mode == "ByControlPoint";
  if (!byControlPoint && mode != "ByPolygonVertex") return out;
  const size_t pairs = uv.size() / 2;
  out.reserve(controlPoints.size());
  for (size_t k = 0; k < controlPoints.size(); ++k) {
    long long at = byControlPoint ? controlPoints[k] : static_cast<long long>(k);
    if (!direct) at = at >= 0 && static_cast<size_t>(at) < index.size() ? index[at] : -1;
    // UV data that do not cover a corner give it (0, 0).
    out.push_back(at >= 0 && static_cast<size_t>(at) < pairs
                      ? CUV(static_cast<float>(uv[2 * at]), static_cast<float>(uv[2 * at + 1]))
                      : CUV());
  }
  return out;
}

CFbxLoader::MeshRecord ReadMesh(const Node& model, const std::vector<int>& slots) {
  CFbxLoader::MeshRecord record;
  record.m_name = FbxNameToCp932(ObjectName(model.Value(0)));
  const std::vector<double> positions = Numbers(model.Child("Vertices"));
  const std::vector<int> polygonCorners = Ints(model.Child("PolygonVertexIndex"));
  const size_t points = positions.size() / 3;

  // A negative index ends its polygon and stands for the control point -index - 1.
  std::vector<int> controlPoints;
  std::vector<size_t> polygonStarts{0};
  controlPoints.reserve(polygonCorners.size());
  for (int v : polygonCorners) {
    controlPoints.push_back(v < 0 ? -(v + 1) : v);
    if (v < 0) polygonStarts.push_back(controlPoints.size());
  }
  const std::vector<CUV> uvs = CornerUVs(model, controlPoints);

  std::vector<int> polygonMaterials;
  bool allSame = true;
  for (const auto& c : model.children)
    if (c->name == "LayerElementMaterial") {
      polygonMaterials = Ints(c->Child("Materials"));
      const Node* mapping = c->Child("MappingInformationType");
      allSame = !mapping || mapping->Value(0) == "AllSame";
      break;
    }

  FbxMeshBuilder builder(record);
  for (size_t p = 0; p + 1 < polygonStarts.size(); ++p) {
    const size_t first = polygonStarts[p], count = polygonStarts[p + 1] - first;
    const size_t entry = allSame ? 0 : p;
    const int slot = entry < polygonMaterials.size() ? polygonMaterials[entry] : 0;
    const int material = slot >= 0 && static_cast<size_t>(slot) < slots.size() ? slots[slot] : -1;
    auto key = [&](size_t corner) {
      CFbxLoader::VertexKey k;
      const int v = controlPoints[corner];
      if (v >= 0 && static_cast<size_t>(v) < points)
        k.m_position = CVector(static_cast<float>(positions[3 * v]), static_cast<float>(positions[3 * v + 1]),
                               static_cast<float>(positions[3 * v + 2]));
      if (corner < uvs.size()) k.m_uv = uvs[corner];
      return k;
    };
    // A fan on the first corner; a corner without a control point makes its polygon unusable.
    bool placed = true;
    for (size_t c = first; c < first + count; ++c)
      placed = placed && controlPoints[c] >= 0 && static_cast<size_t>(controlPoints[c]) < points;
    if (!placed) continue;
    for (size_t c = 1; c + 1 < count; ++c) {
      const CFbxLoader::VertexKey corners[3] = {key(first), key(first + c), key(first + c + 1)};
      builder.AddTriangle(corners, material);
    }
  }
  return record;
}

}  // namespace

int AsciiFbxVersion(const std::string& text) {
  if (text.rfind("Kaydara FBX Binary", 0) == 0) return 0;
  // The header comes first; the version is read from the head of the text only.
  Node root;
  const size_t objects = text.find("\nObjects:");
  const std::string head = text.substr(0, objects == std::string::npos ? std::min<size_t>(text.size(), 1 << 16) : objects);
  if (!Parse(head, root)) return 0;
  const Node* header = root.Child("FBXHeaderExtension");
  const Node* version = header ? header->Child("FBXVersion") : nullptr;
  return version ? kestrin::ParseLeadingInt(version->Value(0)) : 0;
}

int FbxFileVersion(const std::string& head) {
  if (!IsBinary(head)) return AsciiFbxVersion(head);
  uint32_t version;
  size_t at = kBinaryHeader - 4;
  return Get(head, at, head.size(), version) && version <= 100000 ? static_cast<int>(version) : 0;
}

int ReadLegacyFbx(const std::string& text, std::vector<CFbxLoader::MeshRecord>& meshes,
                  std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error) {
  Node root;
  if (IsBinary(text) ? !ParseBinary(text, root) : !Parse(text, root)) {
    error = "the FBX file ends inside an element or closes one it never opened";
    return FBX_ERR_READ;
  }
  const Node* objects = root.Child("Objects");
  if (!objects) {
    error = "no Objects in the FBX text";
    return FBX_ERR_READ;
  }
  // Objects by their full names; materials in the file's order.
  std::map<std::string, int> materialIndex;
  std::map<std::string, const Node*> textures;
  for (const auto& o : objects->children) {
    if (o->name == "Material" && materialIndex.try_emplace(o->Value(0), static_cast<int>(materials.size())).second)
      materials.push_back(ReadMaterial(*o));
    if (o->name == "Texture") textures.emplace(o->Value(0), o.get());
  }
  // Connections: the materials of each model in order, and the textures of each material.
  std::map<std::string, std::vector<int>> slotsOf;
  if (const Node* connections = root.Child("Connections")) {
    for (const auto& c : connections->children) {
      if (c->name != "Connect" || c->values.size() < 3) continue;
      const std::string& from = c->values[1];
      const std::string& to = c->values[2];
      const auto material = materialIndex.find(from);
      if (material != materialIndex.end() && to.rfind("Model::", 0) == 0) slotsOf[to].push_back(material->second);
      const auto texture = textures.find(from);
      const auto target = materialIndex.find(to);
      const bool diffuse = c->values.size() < 4 || c->values[3] == "DiffuseColor";
      if (texture != textures.end() && target != materialIndex.end() && diffuse &&
          materials[target->second].m_diffuseTexture.empty()) {
        const Node* file = texture->second->Child("FileName");
        if (!file) file = texture->second->Child("RelativeFilename");
        if (file) materials[target->second].m_diffuseTexture = file->Value(0);
      }
    }
  }
  for (const auto& o : objects->children)
    if (o->name == "Model" && o->Value(1) == "Mesh") meshes.push_back(ReadMesh(*o, slotsOf[o->Value(0)]));
  return FBX_OK;
}
