// kestrin-fbxread FILE [LIMIT]: reads an FBX file and writes its records to standard output for
// the program's FBX import, which runs it as a process of its own: whatever damaged data does
// to the reader, only this process ends. LIMIT is the address space it may take, in bytes.
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "exchange/FbxImport.h"
#include "platform/PipedProcess.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  std::setlocale(LC_ALL, "C");
  const uint64_t limit = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 0;
  kestrin::LimitAddressSpace(limit);
  return WriteFbxRecordsTo(argv[1], STDOUT_FILENO, limit ? limit : UINT64_MAX);
}
