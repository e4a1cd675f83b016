// Compiles navigation database SQL text into the database file the module
// reads: kvz27-navdb OUTPUT SQL_FILE...
#include <cstdio>

#include "tools/NavDbWriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT SQL_FILE...\n", argv[0]);
    return 2;
  }
  NavDbWriter writer(argv[1]);
  for (int i = 2; i < argc; ++i) {
    if (!writer.ExecFile(argv[i])) break;
  }
  if (!writer.error().empty() || !writer.Commit()) {
    std::fprintf(stderr, "kvz27-navdb: %s\n", writer.error().c_str());
    return 1;
  }
  return 0;
}
