// Writing and opening an FBX file of 1,000,000 quads: the export beside the MQO export of the
// same scene (best of three in this process, each run starting with the freed memory given
// back), the import (read, records, normals) beside Assimp reading the same file, and the
// import's peak memory beside the file's size, in one run. Each import runs once, in a process
// of its own, so that one side's memory never counts for the other.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "BenchGrid.h"
#include "BenchUtil.h"
#include "exchange/FbxExport.h"
#include "exchange/FbxImport.h"
#include "exchange/MqoWriter.h"

namespace {

constexpr int kSide = 1000;  // kSide x kSide quads

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/kestrin-bench.fbx";
  const std::string mqo = path + ".mqo";

  CCentigrade scene;
  scene.m_models[0] = bench::BuildGrid(kSide);
  scene.UpdateAllNormals();
  std::string message;
  const double mqoWrite = bench::FreshBestOf(3, [&] {
    if (!ExportMqo(scene, mqo, &message)) std::fprintf(stderr, "MQO export failed\n");
  });
  const double fbxWrite = bench::FreshBestOf(3, [&] {
    if (!ExportFbx(scene, path, &message)) std::fprintf(stderr, "FBX export failed\n");
  });
  struct stat info;
  const double fileSize = ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0;

  size_t faces = 0;
  const bench::Measure ours = bench::InChild([&] {
    CCentigrade loaded;
    if (ImportFbxFile(loaded, path) != FBX_OK) return false;
    loaded.UpdateAllNormals();
    faces = loaded.m_models.back().m_faces.size();
    return faces > 0;
  });
  const bench::Measure assimp = bench::InChild([&] {
    Assimp::Importer importer;
    const aiScene* read = importer.ReadFile(path, 0);
    return read && read->mNumMeshes > 0;
  });
  if (!ours.ok || !assimp.ok) std::fprintf(stderr, "an import failed (ours %d, Assimp %d)\n", ours.ok, assimp.ok);

  std::printf("FBX of %d quads: %.0f bytes\n", kSide * kSide, fileSize);
  bench::Report("write FBX", fbxWrite, "write MQO of the scene", mqoWrite, 3.0);
  bench::Report("open FBX (with normals)", ours.seconds, "Assimp ReadFile", assimp.seconds, 2.0);
  const double ratio = ours.peakBytes / fileSize;
  std::printf("%-28s peak %8.0f MiB   file %8.0f MiB   ratio %5.2f (goal <= 4.0) %s   (Assimp's peak %.0f MiB)\n",
              "open FBX memory", ours.peakBytes / 1048576.0, fileSize / 1048576.0, ratio,
              ratio <= 4.0 ? "ok" : "over", assimp.peakBytes / 1048576.0);
  if (!getenv("KEEP")) {
    std::remove(path.c_str());
    std::remove(mqo.c_str());
  }
  return 0;
}
