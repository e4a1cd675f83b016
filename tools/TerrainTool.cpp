// Generates the terrain elevation file from a region description:
// kvz27-terrain REGION_FILE OUTPUT
#include <cstdio>
#include <string>

#include "tools/TerrainFileWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REGION_FILE OUTPUT\n", argv[0]);
    return 2;
  }
  TerrainRegion region;
  std::string error;
  if (!ReadTerrainRegion(argv[1], &region, &error) ||
      !WriteTerrainFile(argv[2], TerrainFileImage(GenerateTerrainRows(region)), &error)) {
    std::fprintf(stderr, "kvz27-terrain: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
