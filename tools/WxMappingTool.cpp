// Generates the weather-station file from a station list:
// kvz27-wxmapping STATION_LIST OUTPUT
// One station a line, '#' starts a comment: IDENT LATITUDE LONGITUDE ELEVATION_FT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/WxMappingWriter.h"

// Returns 2 for wrong usage and 1 for a failure. The whole list is parsed before anything is
// written, so a bad line leaves OUTPUT as it was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s STATION_LIST OUTPUT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kvz27-wxmapping: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<WxStation> stations;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    WxStation s;
    // Blank and comment-only lines are skipped but still counted, which keeps the reported line
    // number right.
    if (!(words >> s.ident)) continue;
    std::string rest;
    // The ident must fill its 4-byte field exactly; reading into rest catches a fifth word.
    if (s.ident.size() != 4 || !(words >> s.lat_deg >> s.lon_deg >> s.elevation_ft) || (words >> rest)) {
      std::fprintf(stderr, "kvz27-wxmapping: %s:%d: expected IDENT LATITUDE LONGITUDE ELEVATION_FT\n", argv[1],
                   number);
      return 1;
    }
    stations.push_back(s);
  }
  std::string error;
  if (!WriteWxMappingFile(argv[2], stations, &error)) {
    std::fprintf(stderr, "kvz27-wxmapping: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
