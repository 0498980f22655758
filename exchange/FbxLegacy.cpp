#include "exchange/FbxLegacy.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>

#include "exchange/FbxNodeTree.h"
#include "platform/Indices.h"
#include "platform/Numbers.h"
#include "platform/PathHelpers.h"

using fbxtree::Count;
using fbxtree::Held;
using fbxtree::MemoryBudget;
using fbxtree::Node;
using fbxtree::ObjectName;

namespace {

// "inf" and "nan" too, as the exporter writes them and the arrays read them.
double Number(const std::string& text) { return kestrin::ParseNumberAsWritten(text); }

// ---- properties of a material ----

// Property name -> the numbers after its type, label and flags. Version 7 keeps them in
// "Properties70" as "P" entries, version 6 in "Properties60" as "Property" entries (type and
// flags only).
using PropertyTable = std::map<std::string, std::vector<double>>;

void AddProperties(const Node* table, PropertyTable& out) {
  if (!table) return;
  for (const auto& p : table->children) {
    const bool modern = p->name == "P";
    if (!modern && p->name != "Property") continue;
    const size_t first = modern ? 4 : 3;
    if (p->values.size() < first) continue;
    std::vector<double> numbers;
    for (size_t i = first; i < p->values.size(); ++i) numbers.push_back(Number(p->values[i]));
    out[p->values[0]] = std::move(numbers);
  }
}

// The text value of a property (the shading model), empty without it.
std::string TextProperty(const Node* table, const char* name) {
  if (!table) return std::string();
  for (const auto& p : table->children)
    if ((p->name == "P" || p->name == "Property") && p->Value(0) == name) return p->values.back();
  return std::string();
}

// What a property reads as when neither the material nor the file's template for materials
// names it: the values a Phong material starts with, or a Lambert one (every other shading
// model is read as Lambert, the colours all materials have).
const PropertyTable& ClassDefaults(const std::string& shading) {
  static const PropertyTable lambert = {{"EmissiveColor", {0, 0, 0}}, {"EmissiveFactor", {1}},
                                        {"AmbientColor", {0.2, 0.2, 0.2}}, {"AmbientFactor", {1}},
                                        {"DiffuseColor", {0.8, 0.8, 0.8}}, {"DiffuseFactor", {1}}};
  static const PropertyTable phong = [] {
    PropertyTable table = lambert;
    table["SpecularColor"] = {0.2, 0.2, 0.2};
    table["SpecularFactor"] = {1};
    table["ShininessExponent"] = {20};
    return table;
  }();
  return AsciiEqualsIgnoringCase(shading, "phong") ? phong : lambert;
}

// A material's properties as it reads them: its own, else the file's template for materials,
// else what its class starts with. The template is looked through, never copied into each
// material: a file of many materials under a large template costs what its bytes do.
class MaterialProperties {
 public:
  MaterialProperties(const PropertyTable& own, const PropertyTable& templateProps, const PropertyTable& defaults)
      : m_tables{&own, &templateProps, &defaults} {}
  const std::vector<double>* Find(const char* name) const {
    for (const PropertyTable* table : m_tables)
      if (const auto found = table->find(name); found != table->end()) return &found->second;
    return nullptr;
  }

 private:
  const PropertyTable* m_tables[3];
};

// colour x factor when both exist (the colour alone when the factor is exactly 1), else zero.
void Channel(const MaterialProperties& props, const char* colour, const char* factor, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  const std::vector<double>* c = props.Find(colour);
  const std::vector<double>* f = props.Find(factor);
  if (!c || c->size() < 3 || !f || f->empty()) return;
  const double k = (*f)[0];
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(k == 1.0 ? (*c)[i] : (*c)[i] * k);
}

CFbxLoader::MaterialRecord ReadMaterial(const Node& material, const PropertyTable& templateProps) {
  CFbxLoader::MaterialRecord record;
  record.m_name = FbxNameToCp932(ObjectName(material.Value(material.values.size() >= 3 ? 1 : 0)));
  std::string shading;
  if (const Node* model = material.Child("ShadingModel")) shading = model->Value(0);
  if (shading.empty()) shading = TextProperty(material.Child("Properties70"), "ShadingModel");
  if (shading.empty()) shading = TextProperty(material.Child("Properties60"), "ShadingModel");
  PropertyTable own;
  AddProperties(material.Child("Properties70"), own);
  AddProperties(material.Child("Properties60"), own);
  const MaterialProperties props(own, templateProps, ClassDefaults(shading));
  float colour[3];
  Channel(props, "DiffuseColor", "DiffuseFactor", record.m_diffuse);
  Channel(props, "EmissiveColor", "EmissiveFactor", colour);
  record.m_emissive = colour[0];
  Channel(props, "AmbientColor", "AmbientFactor", colour);
  record.m_ambient = colour[0];
  Channel(props, "SpecularColor", "SpecularFactor", colour);
  record.m_specular = colour[0];
  const std::vector<double>* shininess = props.Find("ShininessExponent");
  record.m_shininess = shininess && !shininess->empty() ? static_cast<float>((*shininess)[0]) : 1.0f;
  return record;
}

// The file name of a texture object: its own, else the relative one.
std::string TextureFile(const Node& texture) {
  for (const char* key : {"FileName", "Filename", "RelativeFilename"})
    if (const Node* file = texture.Child(key); file && !file->Value(0).empty()) return file->Value(0);
  return std::string();
}

// A texture object and its file name, worked out on its first use and kept for every later one:
// a texture of many children used by many connections costs its children once.
struct FileOf {
  explicit FileOf(const Node* texture) : node(texture) {}
  const Node* node;
  std::string file;
  bool known = false;
};

// `video`, where given, is the clip whose file a texture without a file name of its own takes.
const std::string& KnownFile(FileOf& texture, const Node* video = nullptr) {
  if (!texture.known) {
    texture.file = TextureFile(*texture.node);
    if (texture.file.empty() && video) texture.file = TextureFile(*video);
    texture.known = true;
  }
  return texture.file;
}

// A texture's file given to a material. The name is written with each material that uses it,
// so many materials sharing a long name take the records' bytes as many times: a file whose
// records would pass what the program takes back is refused as out of memory, not cut off.
void GiveTexture(CFbxLoader::MaterialRecord& material, const std::string& file, MemoryBudget& records) {
  records.Take(file.size());
  material.m_diffuseTexture = file;
}

// ---- meshes ----

// The first UV layer of a mesh: one UV per polygon corner, or none.
std::vector<CUV> CornerUVs(const Node& mesh, const std::vector<int>& controlPoints) {
  std::vector<CUV> out;
  const Node* layer = mesh.Child("LayerElementUV");
  if (!layer) return out;
  const std::vector<double> uv = fbxtree::Numbers(layer->Child("UV"));
  const std::vector<int> index = fbxtree::Ints(layer->Child("UVIndex"));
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
    if (!direct) at = IsIndex(index, at) ? index[at] : -1;
    // UV data that do not cover a corner give it (0, 0).
    out.push_back(at >= 0 && static_cast<size_t>(at) < pairs
                      ? CUV(static_cast<float>(uv[2 * at]), static_cast<float>(uv[2 * at + 1]))
                      : CUV());
  }
  return out;
}

// The entries of a per-polygon layer (materials, textures): one per polygon, or one for all.
struct PolygonLayer {
  std::vector<int> entries;
  bool allSame = true;
  int At(size_t polygon) const {
    const size_t entry = allSame ? 0 : polygon;
    // An entry beyond the end reads as slot 0.
    return entry < entries.size() ? entries[entry] : 0;
  }
};

PolygonLayer ReadPolygonLayer(const Node& mesh, const char* layerName, const char* arrayName) {
  PolygonLayer layer;
  if (const Node* element = mesh.Child(layerName)) {
    layer.entries = fbxtree::Ints(element->Child(arrayName));
    const Node* mapping = element->Child("MappingInformationType");
    layer.allSame = !mapping || mapping->Value(0) == "AllSame";
  }
  return layer;
}

// A negative index ends its polygon and stands for the control point -index - 1. The end of the
// list ends the last polygon too, mark or not: writers that lose the mark of the last index
// still mean that polygon, and give it its entry in the per-polygon layers.
bool EndsPolygon(const std::vector<int>& corners, size_t k) { return corners[k] < 0 || k + 1 == corners.size(); }

size_t PolygonCount(const std::vector<int>& corners) {
  size_t polygons = 0;
  for (size_t k = 0; k < corners.size(); ++k) polygons += EndsPolygon(corners, k);
  return polygons;
}

// What building a mesh holds beside the tree: the arrays it reads out, and its lists of one
// entry a corner (control points, polygon starts, UVs).
uint64_t MeshListBytes(const Node& mesh) {
  uint64_t bytes = sizeof(double) * Count(mesh.Child("Vertices")) +
                   (sizeof(int) + sizeof(size_t) + sizeof(CUV)) * Count(mesh.Child("PolygonVertexIndex"));
  if (const Node* uv = mesh.Child("LayerElementUV"))
    bytes += sizeof(double) * Count(uv->Child("UV")) + sizeof(int) * Count(uv->Child("UVIndex"));
  if (const Node* material = mesh.Child("LayerElementMaterial"))
    bytes += sizeof(int) * Count(material->Child("Materials"));
  return bytes;
}

// `mesh` holds the geometry (the Model node in version 6, the Geometry node in 7), `name` is its
// node's name as the records hold it (CP932), and `slots` are the loader's indices of the
// materials on the mesh's node, in slot order. `records` holds what is left of the record bytes
// the program takes back.
CFbxLoader::MeshRecord ReadMesh(const Node& mesh, const CString& name, const std::vector<int>& slots,
                                MemoryBudget& budget, MemoryBudget& records) {
  CFbxLoader::MeshRecord record;
  // A node's name is written with each of its meshes: many meshes on one node of a long name
  // take the records' bytes as many times.
  records.Take(name.size());
  record.m_name = name;
  const Held lists(budget, MeshListBytes(mesh));
  const std::vector<double> positions = fbxtree::Numbers(mesh.Child("Vertices"));
  const size_t points = positions.size() / 3;

  // The indices become the corners' control points in place, and where each polygon starts.
  std::vector<int> controlPoints = fbxtree::Ints(mesh.Child("PolygonVertexIndex"));
  std::vector<size_t> polygonStarts{0};
  polygonStarts.reserve(1 + PolygonCount(controlPoints));
  for (size_t k = 0; k < controlPoints.size(); ++k) {
    if (EndsPolygon(controlPoints, k)) polygonStarts.push_back(k + 1);
    if (controlPoints[k] < 0) controlPoints[k] = -(controlPoints[k] + 1);
  }
  const size_t polygons = polygonStarts.size() - 1;
  const std::vector<CUV> uvs = CornerUVs(mesh, controlPoints);
  const PolygonLayer materials = ReadPolygonLayer(mesh, "LayerElementMaterial", "Materials");

  // A polygon is a fan on its first corner; a corner without a control point makes its polygon
  // unusable.
  auto fanTriangles = [&](size_t p) -> size_t {
    const size_t first = polygonStarts[p], count = polygonStarts[p + 1] - first;
    for (size_t c = first; c < first + count; ++c)
      if (static_cast<size_t>(controlPoints[c]) >= points) return 0;
    return count < 3 ? 0 : count - 2;
  };
  // Every fan is charged whole before any of it is built, so a polygon of more corners than the
  // reader may hold is refused at once, not after its triangles took their time and memory.
  uint64_t triangles = 0;
  for (size_t p = 0; p < polygons; ++p) triangles += fanTriangles(p);
  FbxMeshBuilder builder(record, &budget, &records);
  builder.ReserveTriangles(triangles);

  for (size_t p = 0; p < polygons; ++p) {
    const size_t fan = fanTriangles(p);
    if (fan == 0) continue;
    const size_t first = polygonStarts[p];
    const int slot = materials.At(p);
    const int material = IsIndex(slots, slot) ? slots[slot] : -1;
    auto key = [&](size_t corner) {
      CFbxLoader::VertexKey k;
      const int v = controlPoints[corner];
      k.m_position = CVector(static_cast<float>(positions[3 * v]), static_cast<float>(positions[3 * v + 1]),
                             static_cast<float>(positions[3 * v + 2]));
      if (corner < uvs.size()) k.m_uv = uvs[corner];
      return k;
    };
    for (size_t c = 1; c <= fan; ++c) {
      const CFbxLoader::VertexKey corners[3] = {key(first), key(first + c), key(first + c + 1)};
      builder.AddTriangle(corners, material);
    }
  }
  return record;
}

// Textures connected to a mesh's node rather than to a material (the form many version 6
// writers use): each polygon's texture, chosen by the node's texture layer, becomes the diffuse
// texture of the polygon's material when that material has none of its own.
void GiveNodeTexturesToMaterials(const Node& mesh, const std::vector<int>& slots,
                                 const std::vector<const std::string*>& textureFiles,
                                 std::vector<CFbxLoader::MaterialRecord>& materials, MemoryBudget& budget,
                                 MemoryBudget& records) {
  if (textureFiles.empty()) return;
  const Node* materialElement = mesh.Child("LayerElementMaterial");
  const Node* textureElement = mesh.Child("LayerElementTexture");
  const Held lists(budget, sizeof(int) * (Count(mesh.Child("PolygonVertexIndex")) +
                                          (materialElement ? Count(materialElement->Child("Materials")) : 0) +
                                          (textureElement ? Count(textureElement->Child("TextureId")) : 0)));
  const PolygonLayer materialLayer = ReadPolygonLayer(mesh, "LayerElementMaterial", "Materials");
  const PolygonLayer textureLayer = ReadPolygonLayer(mesh, "LayerElementTexture", "TextureId");
  const size_t polygons = PolygonCount(fbxtree::Ints(mesh.Child("PolygonVertexIndex")));
  std::set<int> given;
  for (size_t p = 0; p < std::max<size_t>(polygons, 1); ++p) {
    const int slot = materialLayer.At(p), texture = textureLayer.At(p);
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || texture < 0 ||
        static_cast<size_t>(texture) >= textureFiles.size())
      continue;
    const int material = slots[slot];
    if (material < 0 || given.count(material) || !materials[material].m_diffuseTexture.empty()) continue;
    GiveTexture(materials[material], *textureFiles[texture], records);
    given.insert(material);
  }
}

// ---- version 6: objects named by their full names ----

int ReadVersion6(const Node& root, std::vector<CFbxLoader::MeshRecord>& meshes,
                 std::vector<CFbxLoader::MaterialRecord>& materials, MemoryBudget& budget, MemoryBudget& records) {
  const Node* objects = root.Child("Objects");
  std::map<std::string, int> materialIndex;
  std::map<std::string, FileOf> textures;
  for (const auto& o : objects->children) {
    if (o->name == "Material" && materialIndex.try_emplace(o->Value(0), static_cast<int>(materials.size())).second)
      materials.push_back(ReadMaterial(*o, {}));
    if (o->name == "Texture") textures.try_emplace(o->Value(0), o.get());
  }
  // Connections: the materials and textures of each model in order, and the textures of each
  // material.
  std::map<std::string, std::vector<int>> slotsOf;
  std::map<std::string, std::vector<const std::string*>> texturesOf;
  if (const Node* connections = root.Child("Connections")) {
    for (const auto& c : connections->children) {
      if (c->name != "Connect" || c->values.size() < 3) continue;
      const std::string& from = c->values[1];
      const std::string& to = c->values[2];
      const auto material = materialIndex.find(from);
      if (material != materialIndex.end() && to.rfind("Model::", 0) == 0) slotsOf[to].push_back(material->second);
      const auto texture = textures.find(from);
      if (texture == textures.end()) continue;
      const std::string& file = KnownFile(texture->second);
      if (to.rfind("Model::", 0) == 0) texturesOf[to].push_back(&file);
      const auto target = materialIndex.find(to);
      const bool diffuse = c->values.size() < 4 || c->values[3] == "DiffuseColor";
      if (target != materialIndex.end() && diffuse && materials[target->second].m_diffuseTexture.empty())
        GiveTexture(materials[target->second], file, records);
    }
  }
  for (const auto& o : objects->children) {
    if (o->name != "Model" || o->Value(1) != "Mesh") continue;
    const std::vector<int>& slots = slotsOf[o->Value(0)];
    GiveNodeTexturesToMaterials(*o, slots, texturesOf[o->Value(0)], materials, budget, records);
    meshes.push_back(ReadMesh(*o, FbxNameToCp932(ObjectName(o->Value(0))), slots, budget, records));
  }
  return FBX_OK;
}

// ---- version 7: objects named by ids, linked by connections ----

// The file's template for materials: what a material reads when it does not name a property.
PropertyTable MaterialTemplate(const Node& root) {
  PropertyTable properties;
  if (const Node* definitions = root.Child("Definitions"))
    for (const auto& type : definitions->children)
      if (type->name == "ObjectType" && type->Value(0) == "Material")
        for (const auto& t : type->children)
          if (t->name == "PropertyTemplate") AddProperties(t->Child("Properties70"), properties);
  return properties;
}

// The objects of a version 7 file by their ids, materials read as they come.
struct Version7Objects {
  std::map<std::string, int> materialIndex;  // id -> loader index
  std::map<std::string, const Node*> models, layered, videos;
  std::map<std::string, FileOf> textures;
  std::vector<const Node*> geometries;
};

Version7Objects ReadObjects(const Node& objects, const PropertyTable& materialTemplate,
                            std::vector<CFbxLoader::MaterialRecord>& materials) {
  Version7Objects out;
  for (const auto& o : objects.children) {
    const std::string& id = o->Value(0);
    if (o->name == "Material" && out.materialIndex.try_emplace(id, static_cast<int>(materials.size())).second) {
      materials.push_back(ReadMaterial(*o, materialTemplate));
    } else if (o->name == "Model") {
      out.models.emplace(id, o.get());
    } else if (o->name == "Geometry" && o->Value(2) == "Mesh") {
      out.geometries.push_back(o.get());
    } else if (o->name == "Texture") {
      out.textures.try_emplace(id, o.get());
    } else if (o->name == "LayeredTexture") {
      out.layered.emplace(id, o.get());
    } else if (o->name == "Video") {
      out.videos.emplace(id, o.get());
    }
  }
  return out;
}

// The objects tied to one object, in the order of their first connection: a connection given
// again adds nothing, so a material's look-up costs what its distinct connections do.
class TiedList {
 public:
  void Add(const std::string& id) {
    if (const auto [at, added] = m_seen.insert(id); added) m_ids.push_back(&*at);
  }
  const std::vector<const std::string*>& Ids() const { return m_ids; }

 private:
  std::set<std::string> m_seen;
  std::vector<const std::string*> m_ids;
};

// What the connections tie together, as far as meshes, materials and textures go.
struct Version7Links {
  std::map<std::string, std::string> modelOfGeometry;  // the first node each geometry is on
  std::map<std::string, std::vector<int>> slotsOf;     // model id -> its materials in order
  std::map<std::string, TiedList> diffuseOf;           // material id -> textures on its diffuse colour
  std::map<std::string, TiedList> layersOf;            // layered texture id -> its textures
  std::map<std::string, TiedList> layeredDiffuseOf;    // material id -> layered textures on its diffuse colour
  std::map<std::string, std::string> videoOf;          // texture id -> its video
};

Version7Links ReadConnections(const Node& root, const Version7Objects& objects) {
  Version7Links links;
  const Node* connections = root.Child("Connections");
  if (!connections) return links;
  for (const auto& c : connections->children) {
    if (c->name != "C" || c->values.size() < 3) continue;
    const std::string& child = c->values[1];
    const std::string& parent = c->values[2];
    if (objects.models.count(parent)) {
      if (const auto m = objects.materialIndex.find(child); m != objects.materialIndex.end())
        links.slotsOf[parent].push_back(m->second);
      links.modelOfGeometry.try_emplace(child, parent);
    }
    if (objects.materialIndex.count(parent) && c->values.size() > 3 && c->values[3] == "DiffuseColor") {
      if (objects.textures.count(child)) links.diffuseOf[parent].Add(child);
      if (objects.layered.count(child)) links.layeredDiffuseOf[parent].Add(child);
    }
    if (objects.layered.count(parent) && objects.textures.count(child)) links.layersOf[parent].Add(child);
    if (objects.textures.count(parent) && objects.videos.count(child)) links.videoOf.try_emplace(parent, child);
  }
  return links;
}

// Each material's diffuse texture: the first connected to the diffuse colour directly, else the
// first of a layered texture there; a texture without a file name of its own takes its video's.
// Each texture's file, and each layered texture's first file, is worked out once, however many
// materials use it.
void GiveDiffuseTextures(Version7Objects& objects, const Version7Links& links,
                         std::vector<CFbxLoader::MaterialRecord>& materials, MemoryBudget& records) {
  auto fileOf = [&](const std::string& texture) -> const std::string& {
    const auto video = links.videoOf.find(texture);
    return KnownFile(objects.textures.at(texture),
                     video != links.videoOf.end() ? objects.videos.at(video->second) : nullptr);
  };
  auto firstFile = [&](const std::vector<const std::string*>& textures) -> const std::string* {
    for (const std::string* t : textures)
      if (const std::string& file = fileOf(*t); !file.empty()) return &file;
    return nullptr;
  };
  std::map<std::string, const std::string*> layeredFirst;
  auto layeredFile = [&](const std::string& layered) -> const std::string* {
    const auto [entry, added] = layeredFirst.try_emplace(layered, nullptr);
    if (added)
      if (const auto layers = links.layersOf.find(layered); layers != links.layersOf.end())
        entry->second = firstFile(layers->second.Ids());
    return entry->second;
  };
  for (const auto& [id, index] : objects.materialIndex) {
    const std::string* file = nullptr;
    if (const auto direct = links.diffuseOf.find(id); direct != links.diffuseOf.end())
      file = firstFile(direct->second.Ids());
    if (const auto layered = links.layeredDiffuseOf.find(id); !file && layered != links.layeredDiffuseOf.end())
      for (const std::string* l : layered->second.Ids())
        if ((file = layeredFile(*l))) break;
    if (file) GiveTexture(materials[index], *file, records);
  }
}

// One mesh record a geometry, named after its node and using the node's materials.
void ReadGeometries(const Version7Objects& objects, Version7Links& links,
                    std::vector<CFbxLoader::MeshRecord>& meshes, MemoryBudget& budget, MemoryBudget& records) {
  // Each node's name as the records hold it, made once however many meshes are on the node.
  std::map<std::string, CString> nodeNames;
  static const std::vector<int> none;
  for (const Node* geometry : objects.geometries) {
    const auto model = links.modelOfGeometry.find(geometry->Value(0));
    if (model == links.modelOfGeometry.end()) {
      // A mesh on no node is named after itself.
      meshes.push_back(ReadMesh(*geometry, FbxNameToCp932(ObjectName(geometry->Value(1))), none, budget, records));
      continue;
    }
    const auto [name, added] = nodeNames.try_emplace(model->second);
    if (added) name->second = FbxNameToCp932(ObjectName(objects.models.at(model->second)->Value(1)));
    meshes.push_back(ReadMesh(*geometry, name->second, links.slotsOf[model->second], budget, records));
  }
}

int ReadVersion7(const Node& root, std::vector<CFbxLoader::MeshRecord>& meshes,
                 std::vector<CFbxLoader::MaterialRecord>& materials, MemoryBudget& budget, MemoryBudget& records) {
  Version7Objects objects = ReadObjects(*root.Child("Objects"), MaterialTemplate(root), materials);
  Version7Links links = ReadConnections(root, objects);
  GiveDiffuseTextures(objects, links, materials, records);
  ReadGeometries(objects, links, meshes, budget, records);
  return FBX_OK;
}

}  // namespace

bool IsKnownFbxVersion(int version) { return version >= 6000 && version <= 7700; }

uint64_t FbxRecordBytesLimit(uint64_t fileSize) { return (uint64_t{256} << 20) + 32 * fileSize; }

namespace {

int ReadTree(std::string_view data, std::vector<CFbxLoader::MeshRecord>& meshes,
             std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error, MemoryBudget& budget) {
  const fbxtree::Head head = fbxtree::FileHead(data);
  const int version = head.version;
  if (head.cut || head.damaged) {
    error = "the FBX file is damaged or cut short";
    return FBX_ERR_READ;
  }
  if (version == 0) {
    error = "not an FBX file";
    return FBX_ERR_NOT_FBX;
  }
  if (!IsKnownFbxVersion(version)) {
    error = "FBX version " + std::to_string(version) + " is not one the reader knows";
    return FBX_ERR_VERSION;
  }
  Node root;
  if (!fbxtree::Parse(data, root)) {
    error = "the FBX file is damaged or cut short";
    return FBX_ERR_READ;
  }
  if (!root.Child("Objects")) {
    error = "the FBX file holds no objects";
    return FBX_ERR_READ;
  }
  // What ties the objects together comes after them: without it the file was cut between the
  // two, and its meshes would come in without their names and materials.
  if (!root.Child("Connections")) {
    error = "the FBX file is damaged or cut short";
    return FBX_ERR_READ;
  }
  // The records may take what the program takes back from the reading process, whose output
  // beyond that would be cut off after all the work.
  MemoryBudget records(FbxRecordBytesLimit(data.size()));
  const int result = version < 7000 ? ReadVersion6(root, meshes, materials, budget, records)
                                    : ReadVersion7(root, meshes, materials, budget, records);
  if (result != FBX_OK) {
    meshes.clear();
    materials.clear();
  }
  return result;
}

}  // namespace

int ReadFbxTree(std::string_view data, std::vector<CFbxLoader::MeshRecord>& meshes,
                std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error, uint64_t memoryBudget) {
  MemoryBudget budget(memoryBudget);
  try {
    return ReadTree(data, meshes, materials, error, budget);
  } catch (const std::bad_alloc&) {
    meshes.clear();
    materials.clear();
    error = "out of memory";
    return FBX_ERR_MEMORY;
  } catch (const fbxtree::DamagedArray& damaged) {
    meshes.clear();
    materials.clear();
    error = damaged.what();
    return FBX_ERR_READ;
  }
}
