// Saving and opening a scene of 1,000,000 quads, beside writing and reading the same number
// of bytes with plain buffered file I/O in the same run, and the read beside the two floors
// (bench::IoFloor, bench::AllocationFloor).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "platform/Files.h"
#include "scene/Document.h"
#include "scene/StepLog.h"

namespace {

// A grid of quads with default UVs, like a large subdivided surface frozen into a model.
void BuildGrid(CCentigrade& scene, int side) {
  CModel model;
  model.m_vertices.reserve(static_cast<size_t>(side + 1) * (side + 1));
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(float(x), 0.0f, float(y));
  model.m_faces.reserve(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + side + 1, a + side + 2, a + 1});
      model.m_faces.push_back(std::move(face));
    }
  model.AssignDefaultUVs();
  scene.m_models[0] = std::move(model);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/kestrin-bench.velmar";
  const std::string plain = path + ".plain";
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  BuildGrid(scene, 1000);  // 1,000,000 quads

  std::string error;
  const double save = bench::FreshBestOf(3, [&] {
    if (!SaveDocumentFile(path, scene, &error)) std::fprintf(stderr, "save failed: %s\n", error.c_str());
  });
  std::vector<uint8_t> bytes;
  kestrin::ReadWholeFile(path, bytes);
  const size_t size = bytes.size();

  const double plainWrite = bench::FreshBestOf(3, [&] {
    FILE* f = std::fopen(plain.c_str(), "wb");
    std::fwrite(bytes.data(), 1, size, f);
    std::fflush(f);
    fsync(fileno(f));  // our save flushes to disk too
    std::fclose(f);
  });

  // Opening the document as the program does before its first frame: the file read into a new
  // scene, its steps applied and its normals built; the read alone is timed too. Each run's
  // scene is destroyed and its memory given back before the next, outside the clock, as the
  // program gives back a document it replaces. (Runs that each kept their scene took memory the
  // process had not had before, which on the shared machine the figures come from costs many
  // times what memory given back a moment before does: the read alone took twice as long as a
  // whole process that opens the file and builds its normals.)
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double open = 1e300, read = 1e300, sceneBytes = 0;
  for (int run = 0; run < 3; ++run) {
    kestrin::ReturnFreedMemory();
    const size_t heapBefore = bench::HeapInUse();
    CCentigrade opened;
    CKestrinDoc doc;
    const Clock::time_point start = Clock::now();
    if (!LoadDocumentFile(path, opened, doc, &error)) std::fprintf(stderr, "load failed: %s\n", error.c_str());
    const Clock::duration reading = Clock::now() - start;
    // What the scene read holds, for the allocation floor.
    sceneBytes = static_cast<double>(bench::HeapInUse() - heapBefore);
    const Clock::time_point rest = Clock::now();
    StepLog(opened).ApplyLoadedSteps(doc.m_keepAllSteps, false);
    opened.UpdateAllNormals();
    const Clock::duration finishing = Clock::now() - rest;
    read = std::min(read, seconds(reading));
    open = std::min(open, seconds(reading + finishing));
  }
  const double plainRead = bench::FreshBestOf(3, [&] {
    std::vector<uint8_t> in(size);
    FILE* f = std::fopen(plain.c_str(), "rb");
    size_t got = std::fread(in.data(), 1, size, f);
    std::fclose(f);
    if (got != size) std::fprintf(stderr, "short read\n");
  });

  std::printf("document of 1,000,000 quads: %zu bytes\n", size);
  bench::Report("save document", save, "buffered write + fsync", plainWrite, 3.0);
  bench::Report("open document", open, "buffered read", plainRead, 3.0);
  const double ioFloor = bench::IoFloor(path);
  const double allocationFloor = bench::AllocationFloor(sceneBytes);
  bench::ReportBeside("read of it (no normals)", read, "buffered read", plainRead);
  bench::ReportBeside("read of it (no normals)", read, "I/O floor", ioFloor);
  std::printf("%-28s %.0f MiB\n", "the scene read holds", sceneBytes / 1048576.0);
  bench::ReportBeside("read of it (no normals)", read, "allocation floor", allocationFloor);
  if (!getenv("KEEP")) std::remove(path.c_str());
  std::remove(plain.c_str());
  return 0;
}
