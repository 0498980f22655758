#include "exchange/FbxExport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

// ---- the text form ----

// Streams FBX text through a buffer into the file. Once a write fails, every later write is
// dropped and the export fails at its end.
class FbxTextWriter {
 public:
  explicit FbxTextWriter(kestrin::AtomicFileWriter& file) : m_file(file) { m_buffer.reserve(kFlushAt + 4096); }

  bool Flush() {
    if (!m_buffer.empty() && !m_file.Write(m_buffer.data(), m_buffer.size())) m_failed = true;
    m_buffer.clear();
    return !m_failed;
  }

  void Raw(std::string_view text) {
    m_buffer.append(text);
    if (m_buffer.size() >= kFlushAt) Flush();
  }
  void Indent() { m_buffer.append(static_cast<size_t>(m_depth), '\t'); }

  // "Key: values {" and one level deeper.
  void Begin(std::string_view head) {
    Indent();
    Raw(head);
    Raw(" {\n");
    ++m_depth;
  }
  void End() {
    --m_depth;
    Indent();
    Raw("}\n");
  }
  // "Kind: id, "Kind::name", "subclass" {" for an object of the Objects section.
  void BeginObject(std::string_view kind, int64_t id, std::string_view fullName, std::string_view subclass) {
    Indent();
    Raw(kind);
    Raw(": ");
    Number(id);
    Raw(", ");
    Quoted(fullName);
    Raw(", ");
    Quoted(subclass);
    Raw(" {\n");
    ++m_depth;
  }
  void Line(std::string_view text) {
    Indent();
    Raw(text);
    Raw("\n");
  }

  // An array node: "Key: *count {", then "a: " and the values separated by commas.
  void BeginArray(std::string_view key, uint64_t count) {
    Indent();
    Raw(key);
    Raw(": *");
    Number(count);
    Raw(" {\n");
    ++m_depth;
    Indent();
    Raw("a: ");
    m_first = true;
  }
  template <typename T>
  void Item(T value) {
    if (!m_first) m_buffer.push_back(',');
    m_first = false;
    Number(value);
  }
  void EndArray() {
    Raw("\n");
    --m_depth;
    Indent();
    Raw("} \n");
  }

  // An index array that maps place k to k.
  void IdentityArray(std::string_view key, uint64_t count) {
    BeginArray(key, count);
    for (uint64_t k = 0; k < count; ++k) Item(k);
    EndArray();
  }
  // "Key: "text"" on a line of its own.
  void TextLine(std::string_view key, std::string_view text) {
    Indent();
    Raw(key);
    Raw(": ");
    Quoted(text);
    Raw("\n");
  }
  // The head of a layer element: its version, name and mapping.
  void BeginLayerElement(std::string_view element, std::string_view name, std::string_view mapping) {
    Begin(std::string(element) + ": 0");
    Line("Version: 101");
    TextLine("Name", name);
    TextLine("MappingInformationType", mapping);
    TextLine("ReferenceInformationType", "IndexToDirect");
  }

  // The shortest text that reads back as the same float, integers as integers.
  void Number(float value) { Chars(value); }
  void Number(double value) { Chars(value); }
  void Number(int value) { Chars(value); }
  void Number(int64_t value) { Chars(value); }
  void Number(uint64_t value) { Chars(value); }

  // A text between double quotes. The text form has no escapes: a quote or a control
  // character would end or break it, so they become a single quote and a space, as the MQO
  // writer does; neither byte is ever part of a two-byte character.
  void Quoted(std::string_view utf8) {
    m_buffer.push_back('"');
    for (char c : utf8) {
      if (c == '"') c = '\'';
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
      m_buffer.push_back(c);
    }
    m_buffer.push_back('"');
  }

  // A property line of a Properties70 block: P: "name", "type", "label", "flags", values.
  template <typename... Values>
  void P(std::string_view name, std::string_view type, std::string_view label, std::string_view flags,
         Values... values) {
    PropertyHead(name, type, label, flags);
    ((Raw(","), Number(values)), ...);
    Raw("\n");
  }
  // The same with a text value (and no flags).
  void PText(std::string_view name, std::string_view type, std::string_view label, std::string_view value) {
    PropertyHead(name, type, label, "");
    Raw(", ");
    Quoted(value);
    Raw("\n");
  }

 private:
  void PropertyHead(std::string_view name, std::string_view type, std::string_view label, std::string_view flags) {
    Indent();
    Raw("P: ");
    for (std::string_view text : {name, type, label}) {
      Quoted(text);
      Raw(", ");
    }
    Quoted(flags);
  }

  static constexpr size_t kFlushAt = 1 << 20;

  template <typename T>
  void Chars(T value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    m_buffer.append(text, result.ptr);
    if (m_buffer.size() >= kFlushAt) Flush();
  }

  kestrin::AtomicFileWriter& m_file;
  std::string m_buffer;
  int m_depth = 0;
  bool m_first = true;
  bool m_failed = false;
};

// A scene text (CP932) as the file holds it.
std::string Utf8(const CString& cp932) { return kestrin::Cp932ToUtf8(cp932); }

std::string Id(int64_t id) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, id).ptr);
}

// ---- what one export writes ----

// The document info of the scene and of both documents.
constexpr const char* kTitle = "Velmar Modeler";
constexpr const char* kSubject = "Kestrin scene";
constexpr const char* kAuthor = "Kestrin";
constexpr const char* kKeywords = "Fbx SDK document";
constexpr const char* kRevision = "rev. 1.0";
constexpr const char* kComment = "Japan";

// One triangle's corners in the order written, as indices into the face's corner list: a
// triangle (a, b, c) is written (c, b, a), a quad (a, b, c, d) as (c, b, a) and (a, d, c).
constexpr int kTriangleCorners[2][3] = {{2, 1, 0}, {0, 3, 2}};

// The faces a model's mesh is made of: live triangles and quads whose corners all name a
// vertex of the model (a face naming a missing vertex would give the readers a polygon they
// cannot place).
bool IsWritten(const CModel& model, const CFace& face) {
  const int corners = face.CornerCount();
  if (face.m_isRemoved || (corners != 3 && corners != 4)) return false;
  const int vertices = static_cast<int>(model.m_vertices.size());
  for (int c = 0; c < corners; ++c)
    if (face.m_vertices[c] < 0 || face.m_vertices[c] >= vertices) return false;
  return true;
}

// Calls `each(face, corner)` for every polygon vertex in the order written.
template <typename Each>
void ForEachPolygonVertex(const CModel& model, Each each) {
  for (const CFace& face : model.m_faces) {
    if (!IsWritten(model, face)) continue;
    for (int t = 0; t < face.CornerCount() - 2; ++t)
      for (int c : kTriangleCorners[t]) each(face, c);
  }
}

uint64_t TriangleCount(const CModel& model) {
  uint64_t triangles = 0;
  for (const CFace& face : model.m_faces)
    if (IsWritten(model, face)) triangles += face.CornerCount() - 2;
  return triangles;
}

struct Connection {
  int64_t child, parent;
  const char* property;  // null for an object-object connection
};

// Ids of the objects of one export, handed out in the order they are made, and the
// connections between them.
struct ExportState {
  int64_t next = 1000000;
  int64_t sceneDocument = 0, materialDocument = 0, lightDocument = 0;
  std::vector<int64_t> materialIds;
  std::vector<Connection> connections;
  int64_t Take() { return next++; }
};

void WriteDocumentInfo(FbxTextWriter& out, std::string_view name) {
  out.Begin(std::string("SceneInfo: \"SceneInfo::") + std::string(name) + "\", \"UserData\"");
  out.Line("Type: \"UserData\"");
  out.Line("Version: 100");
  out.Begin("MetaData: ");
  out.Line("Version: 100");
  for (const auto& [key, value] : {std::pair{"Title", kTitle}, {"Subject", kSubject}, {"Author", kAuthor},
                                   {"Keywords", kKeywords}, {"Revision", kRevision}, {"Comment", kComment}})
    out.TextLine(key, value);
  out.End();
  out.End();
}

void WriteHeader(FbxTextWriter& out) {
  out.Raw("; FBX 7.4.0 project file\n; ----------------------------------------------------\n\n");
  out.Begin("FBXHeaderExtension: ");
  out.Line("FBXHeaderVersion: 1003");
  out.Line("FBXVersion: 7400");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out.Begin("CreationTimeStamp: ");
  out.Line("Version: 1000");
  const std::pair<const char*, int> stamp[] = {{"Year", local.tm_year + 1900}, {"Month", local.tm_mon + 1},
                                               {"Day", local.tm_mday},         {"Hour", local.tm_hour},
                                               {"Minute", local.tm_min},       {"Second", local.tm_sec},
                                               {"Millisecond", 0}};
  for (const auto& [key, value] : stamp) {
    out.Indent();
    out.Raw(key);
    out.Raw(": ");
    out.Number(value);
    out.Raw("\n");
  }
  out.End();
  out.Line("Creator: \"Kestrin 1.0\"");
  // The scene's document info.
  WriteDocumentInfo(out, "DocInfo");
  out.End();

  // Y up, Z to the front, X across, in centimetres, as most programs expect.
  out.Begin("GlobalSettings: ");
  out.Line("Version: 1000");
  out.Begin("Properties70: ");
  for (const auto& [name, value] : {std::pair{"UpAxis", 1}, {"UpAxisSign", 1}, {"FrontAxis", 2}, {"FrontAxisSign", 1},
                                    {"CoordAxis", 0}, {"CoordAxisSign", 1}, {"OriginalUpAxis", 1},
                                    {"OriginalUpAxisSign", 1}})
    out.P(name, "int", "Integer", "", value);
  out.P("UnitScaleFactor", "double", "Number", "", 1);
  out.P("OriginalUnitScaleFactor", "double", "Number", "", 1);
  out.End();
  out.End();
}

void WriteDocuments(FbxTextWriter& out, const ExportState& ids) {
  out.Begin("Documents: ");
  out.Line("Count: 3");
  out.Begin("Document: " + Id(ids.sceneDocument) + ", \"My Scene\", \"Scene\"");
  out.Begin("Properties70: ");
  out.Line("P: \"SourceObject\", \"object\", \"\", \"\"");
  out.PText("ActiveAnimStackName", "KString", "", "PlanAnim");
  out.End();
  out.Line("RootNode: 0");
  out.End();
  // The two documents, each with its own document info; the lights are members of "Light".
  for (const auto& [id, name] : {std::pair{ids.materialDocument, "Material"}, {ids.lightDocument, "Light"}}) {
    out.Begin("Document: " + Id(id) + ", \"" + name + "\", \"Document\"");
    out.Begin("Properties70: ");
    out.Line("P: \"SourceObject\", \"object\", \"\", \"\"");
    out.End();
    WriteDocumentInfo(out, "DocInfo");
    out.End();
  }
  out.End();
  out.Begin("References: ");
  out.End();
}

void WriteDefinitions(FbxTextWriter& out, size_t models, size_t materials, size_t textures) {
  const std::pair<const char*, size_t> types[] = {
      {"GlobalSettings", 1}, {"Model", models + 2},     {"Geometry", models},      {"Material", materials},
      {"Texture", textures}, {"Video", textures},       {"NodeAttribute", 2},      {"AnimationStack", 1},
      {"AnimationLayer", 1}};
  size_t total = 0;
  for (const auto& type : types) total += type.second;
  out.Begin("Definitions: ");
  out.Line("Version: 100");
  out.Line("Count: " + std::to_string(total));
  for (const auto& [type, count] : types) {
    if (count == 0) continue;
    out.Begin(std::string("ObjectType: \"") + type + "\"");
    out.Line("Count: " + std::to_string(count));
    out.End();
  }
  out.End();
}

// The Phong material of one of our materials: the property names that current readers look
// for (colours with their factors), and the older names beside them.
void CreateFbxPhongMaterial(FbxTextWriter& out, const CMaterial& material, int64_t id) {
  out.BeginObject("Material", id, "Material::" + Utf8(material.m_name), "");
  out.Line("Version: 102");
  out.Line("ShadingModel: \"phong\"");
  out.Line("MultiLayer: 0");
  out.Begin("Properties70: ");
  const float e = material.m_emission, s = material.m_specular;
  // The ambient colour as GL is given it: the colour times the ambient factor.
  const float ambient[3] = {material.m_red * material.m_ambient, material.m_green * material.m_ambient,
                            material.m_blue * material.m_ambient};
  out.PText("ShadingModel", "KString", "", "Phong");
  out.P("EmissiveColor", "Color", "", "A", e, e, e);
  out.P("EmissiveFactor", "Number", "", "A", 1.0);
  out.P("AmbientColor", "Color", "", "A", ambient[0], ambient[1], ambient[2]);
  out.P("AmbientFactor", "Number", "", "A", 1.0);
  out.P("DiffuseColor", "Color", "", "A", material.m_red, material.m_green, material.m_blue);
  out.P("DiffuseFactor", "Number", "", "A", 1.0);
  out.P("TransparencyFactor", "Number", "", "A", 1.0);
  out.P("SpecularColor", "Color", "", "A", s, s, s);
  out.P("SpecularFactor", "Number", "", "A", 1.0);
  out.P("ShininessExponent", "Number", "", "A", material.m_power);
  out.P("Emissive", "Vector3D", "Vector", "", e, e, e);
  out.P("Ambient", "Vector3D", "Vector", "", ambient[0], ambient[1], ambient[2]);
  out.P("Diffuse", "Vector3D", "Vector", "", material.m_red, material.m_green, material.m_blue);
  out.P("Specular", "Vector3D", "Vector", "", s, s, s);
  out.P("Shininess", "double", "Number", "", material.m_power);
  // No transparent colour is written, so the material is opaque whatever the factor says.
  out.P("Opacity", "double", "Number", "", 1.0);
  out.End();
  out.End();
}

// The diffuse file texture of a material with a texture file name, named after the material,
// and the video clip that readers take the file from.
void CreateFbxDiffuseTexture(FbxTextWriter& out, const CMaterial& material, int64_t textureId, int64_t videoId) {
  const std::string name = Utf8(material.m_name) + " Diffuse Texture";
  const std::string file = Utf8(material.m_textureName);
  out.BeginObject("Video", videoId, "Video::" + name, "Clip");
  out.Line("Type: \"Clip\"");
  out.Begin("Properties70: ");
  out.PText("Path", "KString", "XRefUrl", file);
  out.End();
  out.Line("UseMipMap: 0");
  for (const char* key : {"Filename", "RelativeFilename"}) out.TextLine(key, file);
  out.End();

  out.BeginObject("Texture", textureId, "Texture::" + name, "");
  out.Line("Type: \"TextureVideoClip\"");
  out.Line("Version: 202");
  out.TextLine("TextureName", "Texture::" + name);
  out.Begin("Properties70: ");
  out.P("TextureTypeUse", "enum", "", "", 0);     // standard
  out.P("CurrentMappingType", "enum", "", "", 6);  // UV
  out.P("UseMaterial", "bool", "", "", 1);
  out.P("SwapUV", "bool", "", "", 0);
  out.P("Translation", "Vector", "", "A", 0, 0, 0);
  out.P("Rotation", "Vector", "", "A", 0, 0, 0);
  out.P("Scaling", "Vector", "", "A", 1, 1, 1);
  out.End();
  out.TextLine("Media", "Video::" + name);
  for (const char* key : {"FileName", "RelativeFilename"}) out.TextLine(key, file);
  out.Line("ModelUVTranslation: 0,0");
  out.Line("ModelUVScaling: 1,1");
  out.Line("Texture_Alpha_Source: \"None\"");
  out.Line("Cropping: 0,0,0,0");
  out.End();
}

// The geometry and the node of one model. Control points are the model's vertices, removed
// ones included, so that polygons index them as faces do; each polygon vertex has its normal
// (towards the visible side) and UV (u, 1 - v) at its own place in the direct arrays.
void CreateFbxMeshNode(FbxTextWriter& out, const CString& name, const CModel& model, int64_t geometryId,
                       int64_t nodeId, int materialCount) {
  const std::string utf8 = Utf8(name);
  const uint64_t corners = 3 * TriangleCount(model);

  out.BeginObject("Geometry", geometryId, "Geometry::" + utf8, "Mesh");
  out.BeginArray("Vertices", 3 * static_cast<uint64_t>(model.m_vertices.size()));
  for (const CVector& v : model.m_vertices) {
    out.Item(v.m_x);
    out.Item(v.m_y);
    out.Item(v.m_z);
  }
  out.EndArray();
  // The last corner of a polygon is written as -(index + 1).
  out.BeginArray("PolygonVertexIndex", corners);
  int place = 0;
  ForEachPolygonVertex(model, [&](const CFace& face, int c) {
    const int v = face.m_vertices[c];
    out.Item(++place % 3 == 0 ? -v - 1 : v);
  });
  out.EndArray();
  out.Line("GeometryVersion: 124");

  out.BeginLayerElement("LayerElementNormal", "", "ByPolygonVertex");
  out.BeginArray("Normals", 3 * corners);
  ForEachPolygonVertex(model, [&](const CFace& face, int c) {
    // The stored normal points to the hidden side. Without smoothed normals (never rebuilt)
    // the face normal serves.
    const CVector n = c < static_cast<int>(face.m_cornerNormals.size()) ? face.GetCornerNormal(c) : face.m_normal;
    out.Item(-n.m_x);
    out.Item(-n.m_y);
    out.Item(-n.m_z);
  });
  out.EndArray();
  out.BeginArray("NormalsW", corners);
  for (uint64_t k = 0; k < corners; ++k) out.Item(1);
  out.EndArray();
  out.IdentityArray("NormalsIndex", corners);
  out.End();

  out.BeginLayerElement("LayerElementUV", "DiffuseUV" + utf8, "ByPolygonVertex");
  out.BeginArray("UV", 2 * corners);
  ForEachPolygonVertex(model, [&](const CFace& face, int c) {
    // A corner of a face without UVs is written as UV (0, 0) would be.
    const CUV uv = c < static_cast<int>(face.m_uvs.size()) ? face.m_uvs[c] : CUV();
    out.Item(uv.m_u);
    out.Item(1.0f - uv.m_v);
  });
  out.EndArray();
  out.IdentityArray("UVIndex", corners);
  out.End();

  out.BeginLayerElement("LayerElementMaterial", "", "ByPolygon");
  out.BeginArray("Materials", corners / 3);
  for (const CFace& face : model.m_faces) {
    if (!IsWritten(model, face)) continue;
    // A material index outside the list (never made by the system) falls back to the first.
    const int material = face.m_material >= 0 && face.m_material < materialCount ? face.m_material : 0;
    for (int t = 0; t < face.CornerCount() - 2; ++t) out.Item(material);
  }
  out.EndArray();
  out.End();

  out.Begin("Layer: 0");
  out.Line("Version: 100");
  for (const char* element : {"LayerElementNormal", "LayerElementMaterial", "LayerElementUV"}) {
    out.Begin("LayerElement: ");
    out.Line(std::string("Type: \"") + element + "\"");
    out.Line("TypedIndex: 0");
    out.End();
  }
  out.End();
  out.End();

  out.BeginObject("Model", nodeId, "Model::" + utf8, "Mesh");
  out.Line("Version: 232");
  out.Begin("Properties70: ");
  out.P("DefaultAttributeIndex", "int", "Integer", "", 0);
  out.End();
  out.Line("Shading: T");  // texture shading
  out.Line("Culling: \"CullingOff\"");
  out.End();
}

// The lights of the "Light" document: a spot light and a point light, each on a node of its
// own named after the light, above and in front of the origin.
void CreateFbxLightDocument(FbxTextWriter& out, ExportState& ids) {
  const struct {
    const char* name;
    int type;
  } lights[] = {{"SpotLight", 2}, {"PointLight", 0}};
  for (const auto& light : lights) {
    const int64_t attribute = ids.Take(), node = ids.Take();
    out.BeginObject("NodeAttribute", attribute, std::string("NodeAttribute::") + light.name, "Light");
    out.Begin("Properties70: ");
    out.P("LightType", "enum", "", "", light.type);
    out.P("Color", "Color", "", "A", 0.0, 1.0, 0.5);
    out.P("Intensity", "Number", "", "A", 100.0);
    if (light.type == 2) {
      out.P("InnerAngle", "Number", "", "A", 40.0);
      out.P("OuterAngle", "Number", "", "A", 40.0);
    }
    out.End();
    out.Line("TypeFlags: \"Light\"");
    out.Line("GeometryVersion: 124");
    out.End();
    out.BeginObject("Model", node, std::string("Model::") + light.name + "Node", "Light");
    out.Line("Version: 232");
    out.Begin("Properties70: ");
    out.P("Lcl Translation", "Lcl Translation", "", "A", 20.0, 30.0, 100.0);
    out.End();
    out.End();
    ids.connections.push_back({attribute, node, nullptr});
    ids.connections.push_back({node, ids.lightDocument, nullptr});
  }
}

// The animation stack "PlanAnim", without curves, with the one layer readers expect.
void CreateFbxAnimStack(FbxTextWriter& out, ExportState& ids) {
  const int64_t stack = ids.Take(), layer = ids.Take();
  out.BeginObject("AnimationStack", stack, "AnimStack::PlanAnim", "");
  out.End();
  out.BeginObject("AnimationLayer", layer, "AnimLayer::BaseLayer", "");
  out.End();
  ids.connections.push_back({layer, stack, nullptr});
}

// Everything of the file after the header, the documents and the definitions.
bool BuildFbxScene(const CCentigrade& scene, FbxTextWriter& out, ExportState& ids) {
  // Meshes need a material to name; a scene without any gets a default one.
  std::vector<CMaterial> fallback;
  if (scene.m_materials.empty()) fallback.emplace_back();
  const std::vector<CMaterial>& materials = scene.m_materials.empty() ? fallback : scene.m_materials;

  out.Begin("Objects: ");
  for (const CMaterial& material : materials) {
    const int64_t id = ids.Take();
    ids.materialIds.push_back(id);
    CreateFbxPhongMaterial(out, material, id);
    if (!material.m_textureName.empty()) {
      const int64_t texture = ids.Take(), video = ids.Take();
      CreateFbxDiffuseTexture(out, material, texture, video);
      ids.connections.push_back({video, texture, nullptr});
      ids.connections.push_back({texture, id, "DiffuseColor"});
    }
  }
  // Hidden and locked models are written like the others.
  for (const CModel& model : scene.m_models) {
    if (model.m_isRemoved) continue;
    const int64_t geometry = ids.Take(), node = ids.Take();
    CreateFbxMeshNode(out, model.m_name, model, geometry, node, static_cast<int>(materials.size()));
    ids.connections.push_back({node, 0, nullptr});
    ids.connections.push_back({geometry, node, nullptr});
    // Every material, in list order, so that a polygon's material index is the scene's.
    for (int64_t material : ids.materialIds) ids.connections.push_back({material, node, nullptr});
  }
  CreateFbxLightDocument(out, ids);
  CreateFbxAnimStack(out, ids);
  out.End();

  out.Begin("Connections: ");
  for (const Connection& c : ids.connections) {
    out.Indent();
    out.Raw(c.property ? "C: \"OP\"," : "C: \"OO\",");
    out.Number(c.child);
    out.Raw(",");
    out.Number(c.parent);
    if (c.property) {
      out.Raw(", ");
      out.Quoted(c.property);
    }
    out.Raw("\n");
  }
  out.End();
  out.Begin("Takes: ");
  out.Line("Current: \"PlanAnim\"");
  out.End();
  return out.Flush();
}

bool SaveFbxScene(const CCentigrade& scene, const std::string& path, std::string& error) {
  kestrin::AtomicFileWriter file;
  if (!file.Open(path, &error)) return false;
  FbxTextWriter out(file);
  ExportState ids;
  ids.sceneDocument = ids.Take();
  ids.materialDocument = ids.Take();
  ids.lightDocument = ids.Take();

  size_t models = 0, textures = 0;
  for (const CModel& model : scene.m_models) models += !model.m_isRemoved;
  for (const CMaterial& material : scene.m_materials) textures += !material.m_textureName.empty();
  WriteHeader(out);
  WriteDocuments(out, ids);
  WriteDefinitions(out, models, std::max<size_t>(scene.m_materials.size(), 1), textures);
  // A write that failed fails the commit too, with the system's reason, and the target stays.
  const bool written = BuildFbxScene(scene, out, ids);
  return file.Commit(&error) && written;
}

}  // namespace

bool ExportFbx(const CCentigrade& scene, const std::string& path, std::string* message) {
  std::string error;
  bool ok = false;
  try {
    ok = SaveFbxScene(scene, path, error);
    if (!ok && error.empty()) error = path + ": write failed";
  } catch (const std::exception& e) {
    // Out of memory while building the text: a failed export, never the end of the program.
    error = path + ": " + e.what();
    ok = false;
  }
  if (!ok && message) {
    *message = kestrin::Cp932("FBXファイルを保存できませんでした。") + "\n" + kestrin::PathForMessage(error);
  }
  return ok;
}
