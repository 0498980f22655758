#pragma once
// FBX files written by a test, a temporary folder for them, and the test data folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "support/TestData.h"

namespace fbx_fixtures {

namespace fs = std::filesystem;

// A folder of its own for one test, removed with it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag)
      : m_path(fs::temp_directory_path() / ("kestrin-fbx-" + tag + "-" + std::to_string(getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Opens an FBX file as the open command does: the loader reads it first (in the reader
// process), then the scene takes what it read.
inline int OpenRead(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized) {
  CFbxLoader loader;
  const int code = loader.Load(path);
  return OpenLoadedFbx(scene, log, path, initialized, loader, code);
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the reader makes of a file's bytes, read in this process.
struct Records {
  int code = FBX_OK;
  std::string error;
  std::vector<CFbxLoader::MeshRecord> meshes;
  std::vector<CFbxLoader::MaterialRecord> materials;
};

inline Records ReadRecords(std::string_view data) {
  Records r;
  r.code = ReadFbxTree(data, r.meshes, r.materials, r.error);
  return r;
}

// Every field of the records as bytes, floats bit for bit, so two reads compare whole.
inline std::string Fingerprint(const Records& r) {
  std::string out;
  auto raw = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  auto text = [&](const std::string& t) {
    const size_t n = t.size();
    raw(&n, sizeof n);
    out += t;
  };
  for (const CFbxLoader::MaterialRecord& m : r.materials) {
    text(m.m_name);
    for (float f : {m.m_diffuse[0], m.m_diffuse[1], m.m_diffuse[2], m.m_emissive, m.m_ambient, m.m_specular,
                    m.m_shininess})
      raw(&f, sizeof f);
    text(m.m_diffuseTexture);
  }
  for (const CFbxLoader::MeshRecord& m : r.meshes) {
    text(m.m_name);
    const size_t sizes[] = {m.m_keys.size(), m.m_indices.size(), m.m_triangleMaterials.size()};
    raw(sizes, sizeof sizes);
    for (const CFbxLoader::VertexKey& k : m.m_keys)
      for (float f : {k.m_position.m_x, k.m_position.m_y, k.m_position.m_z, k.m_uv.m_u, k.m_uv.m_v}) raw(&f, sizeof f);
    raw(m.m_indices.data(), m.m_indices.size() * sizeof(uint32_t));
    raw(m.m_triangleMaterials.data(), m.m_triangleMaterials.size() * sizeof(int));
  }
  return out;
}

// A quad and a triangle in one mesh of the node "板": the quad (0, 1, 2, 3) in the XY plane,
// turning counter-clockwise seen from +Z, on material slot 1 ("Plain"), and the triangle
// (4, 1, 2) on slot 0 ("Wood"), whose corner 4 lies at (-0, 0, 0), where corner 0 lies at
// (0, 0, 0) with the same UV (0.25, 0.1). "Wood" has DiffuseColor (1, 0.8, 0.6) with factor
// 0.5, SpecularColor 0.5 with factor 0.5, ShininessExponent 12, a transparency, and the
// diffuse texture C:\maps\wood.jpg; "Plain" has a blue DiffuseColor and nothing else.
constexpr const char* kQuadAndTriangle = R"FBX(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 10, "Geometry::", "Mesh" {
		Vertices: *15 {
			a: 0,0,0,1,0,0,1,1,0,0,1,0,-0,0,0
		}
		PolygonVertexIndex: *7 {
			a: 0,1,2,-4,4,1,-3
		}
		LayerElementUV: 0 {
			Version: 101
			Name: "map1"
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "IndexToDirect"
			UV: *8 {
				a: 0.25,0.1,0.5,0.1,0.5,0.6,0.25,0.6
			}
			UVIndex: *7 {
				a: 0,1,2,3,0,1,2
			}
		}
		LayerElementMaterial: 0 {
			Version: 101
			Name: ""
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "IndexToDirect"
			Materials: *2 {
				a: 1,0
			}
		}
		Layer: 0 {
			Version: 100
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 0
			}
			LayerElement:  {
				Type: "LayerElementMaterial"
				TypedIndex: 0
			}
		}
	}
	Model: 20, "Model::板", "Mesh" {
		Version: 232
	}
	Material: 30, "Material::Wood", "" {
		Version: 102
		ShadingModel: "phong"
		Properties70:  {
			P: "DiffuseColor", "Color", "", "A",1,0.8,0.6
			P: "DiffuseFactor", "Number", "", "A",0.5
			P: "SpecularColor", "Color", "", "A",0.5,0.5,0.5
			P: "SpecularFactor", "Number", "", "A",0.5
			P: "ShininessExponent", "Number", "", "A",12
			P: "TransparencyFactor", "Number", "", "A",0.5
		}
	}
	Material: 31, "Material::Plain", "" {
		Version: 102
		ShadingModel: "lambert"
		Properties70:  {
			P: "DiffuseColor", "Color", "", "A",0,0,1
		}
	}
	Texture: 40, "Texture::wood", "" {
		Type: "TextureVideoClip"
		Version: 202
		TextureName: "Texture::wood"
		FileName: "C:\maps\wood.jpg"
		RelativeFilename: "C:\maps\wood.jpg"
	}
}
Connections:  {
	C: "OO",20,0
	C: "OO",10,20
	C: "OO",30,20
	C: "OO",31,20
	C: "OP",40,30, "DiffuseColor"
}
)FBX";

// The same with an embedded image whose base64 text holds a byte that base64 does not use: the
// reader library frees one block twice on it and aborts its process.
inline std::string QuadWithDamagedEmbeddedImage() {
  std::string text = kQuadAndTriangle;
  const std::string video =
      "\tVideo: 50, \"Video::wood\", \"Clip\" {\n\t\tType: \"Clip\"\n\t\tFileName: \"C:\\maps\\wood.jpg\"\n"
      "\t\tContent: , \"iVBORw0KGgoAAAANSUhE\x8d" "gAAAIAAAACACAYAAADD\"\n\t}\n";
  text.insert(text.find("\tTexture: 40,"), video);
  text.insert(text.find("\tC: \"OP\",40,30"), "\tC: \"OO\",50,40\n");
  return text;
}

// The same board in the ASCII form of version 6.1, which the reader library refuses: the quad
// on slot 1 ("Plain"), the triangle (1, 4, 2) on slot 0 ("Wood"), UVs by polygon corner
// through an index, and the texture C:\maps\wood.jpg on Wood's diffuse colour.
constexpr const char* kLegacyBoard = R"FBX(; FBX 6.1.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 6100
}
Objects:  {
	Model: "Model::板", "Mesh" {
		Version: 232
		Vertices: 0,0,0,1,0,0,1,1,0,0,1,0,
		          2,0,0
		PolygonVertexIndex: 0,1,2,-4,1,4,-3
		LayerElementUV: 0 {
			Version: 101
			Name: "UVTex"
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "IndexToDirect"
			UV: 0.25,0.1,0.5,0.1,0.5,0.6,0.25,0.6
			UVIndex: 0,1,2,3,1,0,2
		}
		LayerElementMaterial: 0 {
			Version: 101
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "IndexToDirect"
			Materials: 1,0
		}
	}
	Material: "Material::Wood", "" {
		Version: 102
		Properties60:  {
			Property: "ShadingModel", "KString", "", "Phong"
			Property: "DiffuseColor", "ColorRGB", "",1,0.8,0.6
			Property: "DiffuseFactor", "double", "",0.5
			Property: "SpecularColor", "ColorRGB", "",0.5,0.5,0.5
			Property: "SpecularFactor", "double", "",0.5
			Property: "ShininessExponent", "double", "",12
		}
	}
	Material: "Material::Plain", "" {
		Version: 102
		Properties60:  {
			Property: "DiffuseColor", "ColorRGB", "",0,0,1
		}
	}
	Texture: "Texture::wood", "TextureVideoClip" {
		FileName: "C:\maps\wood.jpg"
	}
}
Connections:  {
	Connect: "OO", "Model::板", "Model::Scene"
	Connect: "OO", "Material::Wood", "Model::板"
	Connect: "OO", "Material::Plain", "Model::板"
	Connect: "OP", "Texture::wood", "Material::Wood", "DiffuseColor"
}
)FBX";

}  // namespace fbx_fixtures
