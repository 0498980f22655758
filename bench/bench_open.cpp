// What a user waits for when opening a large file: a document or an MQO file of 1,000,000
// quads read, its normals built and the scene ready to draw, beside reading the file's bytes
// and the two floors (bench::IoFloor, bench::AllocationFloor) (document) and Assimp reading
// the same mesh as OBJ (MQO); and the memory the open document
// holds beside its size on disk. Each open runs in a process of its own, so that memory figures
// are the open's alone.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "BenchUtil.h"
#include "exchange/MqoReader.h"
#include "exchange/MqoWriter.h"
#include "platform/Files.h"
#include "scene/Document.h"
#include "scene/StepLog.h"

namespace {

constexpr int kSide = 1000;  // kSide x kSide quads

double FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : "/tmp/kestrin-bench-open";
  const std::string velmar = base + ".velmar", mqo = base + ".mqo", obj = base + ".obj";
  {
    CCentigrade scene;
    StepLog log(scene);
    log.StartNewDocument(false);
    scene.m_models[0] = bench::BuildGrid(kSide);
    std::string error;
    if (!SaveDocumentFile(velmar, scene, &error) || !ExportMqo(scene, mqo, &error) ||
        !bench::WriteGridObj(scene.m_models[0], kSide, obj)) {
      std::fprintf(stderr, "cannot write the files: %s\n", error.c_str());
      return 1;
    }
  }

  // The document: read, normals, ready to draw; its memory while held.
  const bench::Measure document = bench::Median([&] {
    return bench::InChild([&] {
      CCentigrade scene;
      CKestrinDoc doc;
      std::string error;
      if (!LoadDocumentFile(velmar, scene, doc, &error)) return false;
      scene.UpdateMaterialColors();
      scene.UpdateAllNormals();
      bench::NoteResult();
      return !scene.m_models.empty();
    });
  });
  const bench::Measure bytes = bench::Median([&] {
    return bench::InChild([&] {
      std::vector<uint8_t> in;
      return kestrin::ReadWholeFile(velmar, in) && !in.empty();
    });
  });

  // The MQO file: read, normals, ready to draw; Assimp reading the same mesh as OBJ.
  const bench::Measure mqoOpen = bench::Median([&] {
    return bench::InChild([&] {
      CCentigrade scene;
      if (!ImportMqoFile(scene, mqo).Succeeded()) return false;
      scene.UpdateAllNormals();
      return true;
    });
  });
  const bench::Measure assimp = bench::Median([&] {
    return bench::InChild([&] {
      Assimp::Importer importer;
      const aiScene* read = importer.ReadFile(obj, 0);
      return read && read->mNumMeshes > 0;
    });
  });
  // The floors under any reading of the document into a scene of that size.
  const double ioFloor = bench::IoFloor(velmar);
  const double allocationFloor = bench::AllocationFloor(document.resultBytes);
  if (!document.ok || !bytes.ok || !mqoOpen.ok || !assimp.ok)
    std::fprintf(stderr, "a run failed\n");

  const double documentSize = FileSize(velmar);
  std::printf("1,000,000 quads: document %.0f bytes, MQO %.0f bytes (medians of three runs)\n", documentSize,
              FileSize(mqo));
  bench::Report("open document, normals", document.seconds, "reading its bytes", bytes.seconds, 8.0);
  bench::ReportBeside("open document, normals", document.seconds, "I/O floor", ioFloor);
  std::printf("%-28s %.0f MiB\n", "the scene read holds", document.resultBytes / 1048576.0);
  bench::ReportBeside("open document, normals", document.seconds, "allocation floor", allocationFloor);
  const double ratio = document.peakBytes / documentSize;
  std::printf("%-28s peak %8.0f MiB   file %8.0f MiB   ratio %5.2f (goal <= 2.5) %s\n", "document held in memory",
              document.peakBytes / 1048576.0, documentSize / 1048576.0, ratio, ratio <= 2.5 ? "ok" : "over");
  bench::Report("open MQO, normals", mqoOpen.seconds, "Assimp reading OBJ", assimp.seconds, 0.5);
  if (!getenv("KEEP")) {
    std::remove(velmar.c_str());
    std::remove(mqo.c_str());
    std::remove(obj.c_str());
  }
  return 0;
}
