// kestrin-fbxread FILE: reads an FBX file and writes its records to standard output for the
// program's FBX import, which runs it as a process of its own: the reader library can abort on
// damaged files, and then only this process ends.
#include <unistd.h>

#include <clocale>

#include "exchange/FbxImport.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::setlocale(LC_ALL, "C");
  return WriteFbxRecordsTo(argv[1], STDOUT_FILENO);
}
