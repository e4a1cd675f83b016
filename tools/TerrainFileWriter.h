#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The terrain elevation file the EGPWS reads: a row index of kTerrainFileRows
// entries {int32 length, int32 absolute offset} (little-endian), then the
// cells of every row, one byte each. Row r starts at -80 + r / 120 degrees of
// latitude; cell c of a row of n cells starts at c x 360 / n degrees east.
// Cell 0 is sea or no data, v stands for v x 32 - 31 metres.
inline constexpr int32_t kTerrainFileRows = 19202;
inline constexpr int32_t kTerrainIndexBytes = kTerrainFileRows * 8;
inline constexpr int32_t kTerrainMaxRowCells = 43220;

// The cells of every row, index = row; rows past the end are written empty.
using TerrainRows = std::vector<std::vector<uint8_t>>;

// The file's bytes: the index, then the rows in row order.
std::vector<uint8_t> TerrainFileImage(const TerrainRows& rows);

// Overwrites one index entry of an image (for files with broken entries).
void SetTerrainIndexEntry(std::vector<uint8_t>& image, int32_t row, int32_t length, int32_t offset);

// Writes bytes as a whole file (temporary file, then rename); false with a
// text naming the file and the error.
bool WriteTerrainFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// The cell code of an elevation: 0 at or below sea level, else the nearest
// code of 1 .. 255.
uint8_t TerrainCodeOfMetres(double elevation_m);

// Cells in a full row at a latitude: cos(latitude) x 43,200, at most one slot.
int32_t TerrainRowLength(double latitude_deg);

// A region to generate: rows of their true length inside a latitude band and
// one sea cell elsewhere; land from a fixed-seed noise field plus the listed
// features inside an area, sea outside it.
struct TerrainRegion {
  struct Feature {
    enum class Kind { kHill, kValley, kSea, kFlat } kind = Kind::kHill;
    double lat_deg = 0.0, lon_deg = 0.0, radius_nm = 0.0, height_m = 0.0;
  };
  uint32_t seed = 1;
  double band_south_deg = 0.0, band_north_deg = 0.0;
  double area_south_deg = 0.0, area_north_deg = 0.0, area_west_deg = 0.0, area_east_deg = 0.0;
  double base_m = 0.0;
  double noise_m = 0.0;
  double noise_wavelength_nm = 10.0;
  std::vector<Feature> features;
};

// Reads a region description: one statement a line, '#' starts a comment:
//   seed N | band SOUTH NORTH | area SOUTH NORTH WEST EAST | base M
//   noise AMPLITUDE_M WAVELENGTH_NM | hill|valley|flat LAT LON RADIUS_NM M | sea LAT LON RADIUS_NM
// False with "file:line: reason" on the first error.
bool ReadTerrainRegion(const std::string& path, TerrainRegion* region, std::string* error);

// The rows of a region, the same for the same description.
TerrainRows GenerateTerrainRows(const TerrainRegion& region);
