/*
 * Turns a text description of a region into rows of elevation cells and packs them into an indexed
 * file image. ReadTerrainRegion parses and bounds the description, GenerateTerrainRows sums noise
 * and features at the cell centres inside the area and codes each height as one byte,
 * TerrainFileImage puts the index in front, and WriteTerrainFile stores the bytes. The generator
 * does not repeat the reader's checks, so a TerrainRegion filled in by other code must keep the
 * same limits on wavelength, area and feature radius.
 */
#include "tools/TerrainFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/Random.h"
#include "platform/win32/FileReplacer.h"

namespace {

constexpr double kRadPerDeg = 0.017453292519943295;
constexpr int32_t kNoiseOctaves = 3;
// Bounds a description cannot pass, so a typing error cannot ask for
// gigabytes: lattice points of one octave, features and line length.
constexpr int64_t kMaxLatticePoints = 4'000'000;
constexpr size_t kMaxFeatures = 1000;
constexpr size_t kMaxLineChars = 1000;

void PutInt32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A value-noise lattice over the area: random heights at the points,
// smoothly interpolated between them.
class NoiseLattice {
 public:
  NoiseLattice(Random15& random, int32_t rows, int32_t columns) : rows_(rows), columns_(columns) {
    values_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (double& v : values_) v = random.Next() / static_cast<double>(Random15::kMax) * 2.0 - 1.0;
  }
  // u, v in lattice units from the area's south-west corner.
  double At(double u, double v) const {
    // Stopping 1.001 short of the count keeps r + 1 and c + 1 inside the lattice, even for a point
    // just past the edge. This needs at least 2 rows and 2 columns: with 2 rows, u ends at 0.999
    // and r at 0.
    u = std::clamp(u, 0.0, rows_ - 1.001);
    v = std::clamp(v, 0.0, columns_ - 1.001);
    const auto r = static_cast<int32_t>(u);
    const auto c = static_cast<int32_t>(v);
    const double fu = Smooth(u - r);
    const double fv = Smooth(v - c);
    const double a = Value(r, c) + (Value(r, c + 1) - Value(r, c)) * fv;
    const double b = Value(r + 1, c) + (Value(r + 1, c + 1) - Value(r + 1, c)) * fv;
    return a + (b - a) * fu;
  }

 private:
  // The slope is zero at 0 and 1, so no creases show where lattice cells meet.
  static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
  double Value(int32_t r, int32_t c) const { return values_[static_cast<size_t>(r) * columns_ + c]; }
  int32_t rows_, columns_;
  std::vector<double> values_;
};

double Sq(double v) { return v * v; }

}  // namespace

// Rows past kTerrainFileRows are dropped; a missing row gets length 0 and the offset where the
// next row would start. Row 0 begins at 19202 x 8 = 153616. The int32 offsets hold while rows stay
// within kTerrainMaxRowCells: 19202 x 43220 is about 830 million.
std::vector<uint8_t> TerrainFileImage(const TerrainRows& rows) {
  size_t total = kTerrainIndexBytes;
  for (int32_t r = 0; r < kTerrainFileRows && r < static_cast<int32_t>(rows.size()); ++r) total += rows[r].size();
  std::vector<uint8_t> image(total, 0);
  size_t offset = kTerrainIndexBytes;
  for (int32_t r = 0; r < kTerrainFileRows; ++r) {
    const size_t n = r < static_cast<int32_t>(rows.size()) ? rows[r].size() : 0;
    SetTerrainIndexEntry(image, r, static_cast<int32_t>(n), static_cast<int32_t>(offset));
    if (n > 0) std::memcpy(image.data() + offset, rows[r].data(), n);
    offset += n;
  }
  return image;
}

void SetTerrainIndexEntry(std::vector<uint8_t>& image, int32_t row, int32_t length, int32_t offset) {
  // A row out of range or an image shorter than the index is ignored without a report; length and
  // offset may point anywhere.
  if (row < 0 || row >= kTerrainFileRows || image.size() < static_cast<size_t>(kTerrainIndexBytes)) return;
  PutInt32(image.data() + static_cast<size_t>(row) * 8, length);
  PutInt32(image.data() + static_cast<size_t>(row) * 8 + 4, offset);
}

bool WriteTerrainFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  win32::FileReplacer out(path);
  if (out.Write(bytes.data(), bytes.size()) && out.Commit()) return true;
  // error may be null here, whereas ReadTerrainRegion needs a string to write to.
  if (error) *error = path + ": " + out.error();
  return false;
}

uint8_t TerrainCodeOfMetres(double elevation_m) {
  // The negated test sends NaN to 0 as well.
  if (!(elevation_m > 0.0)) return 0;
  // Inverts v x 32 - 31: 100 m gives 131 / 32 = 4.09, so code 4, which stands for 97 m. Land just
  // above 0 still gets code 1, and heights above 8129 m stay at 255.
  return static_cast<uint8_t>(std::clamp(std::lround((elevation_m + 31.0) / 32.0), 1L, 255L));
}

int32_t TerrainRowLength(double latitude_deg) {
  return std::clamp(static_cast<int32_t>(std::cos(latitude_deg * kRadPerDeg) * 43200.0), 1, kTerrainMaxRowCells);
}

bool ReadTerrainRegion(const std::string& path, TerrainRegion* region, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  // Statements fill this local copy, so a failure leaves the caller's region untouched. A repeated
  // setting replaces the earlier one, while features add up in file order.
  TerrainRegion r;
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& why) {
    *error = path + ":" + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (line.size() > kMaxLineChars) return fail("line too long");
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    std::vector<double> v;
    double x = 0.0;
    while (words >> x) {
      if (!std::isfinite(x)) return fail("value not finite");
      v.push_back(x);
    }
    // Only reaching the end of the line proves that every word was a number: "12x" yields 12, then
    // stops at the x.
    if (!words.eof()) return fail("not a number after " + verb);
    auto need = [&](size_t n) { return v.size() == n; };
    if (verb == "seed" && need(1) && v[0] >= 0 && v[0] <= 4294967295.0) {
      r.seed = static_cast<uint32_t>(v[0]);
    } else if (verb == "band" && need(2) && v[0] >= -80.0 && v[0] < v[1] && v[1] <= 80.0) {
      r.band_south_deg = v[0];
      r.band_north_deg = v[1];
    } else if (verb == "area" && need(4) && v[0] < v[1] && v[2] >= 0.0 && v[2] < v[3] && v[3] <= 360.0) {
      r.area_south_deg = v[0];
      r.area_north_deg = v[1];
      r.area_west_deg = v[2];
      r.area_east_deg = v[3];
    } else if (verb == "base" && need(1)) {
      r.base_m = v[0];
    } else if (verb == "noise" && need(2) && v[1] > 0.0) {
      r.noise_m = v[0];
      r.noise_wavelength_nm = v[1];
    } else if ((verb == "hill" || verb == "valley" || verb == "flat") && need(4) && v[2] > 0.0) {
      using K = TerrainRegion::Feature::Kind;
      const K kind = verb == "hill" ? K::kHill : verb == "valley" ? K::kValley : K::kFlat;
      r.features.push_back({kind, v[0], v[1], v[2], v[3]});
    } else if (verb == "sea" && need(3) && v[2] > 0.0) {
      r.features.push_back({TerrainRegion::Feature::Kind::kSea, v[0], v[1], v[2], 0.0});
    } else {
      // A known verb with the wrong number of values, or values out of range, ends here too.
      return fail("bad statement \"" + verb + "\"");
    }
    if (r.features.size() > kMaxFeatures) return fail("too many features");
  }
  // These checks wait for the end of the file because band and area may come in either order.
  if (r.band_north_deg <= r.band_south_deg) return fail("no band");
  if (r.area_south_deg < r.band_south_deg || r.area_north_deg > r.band_north_deg) {
    return fail("area outside the band");
  }
  // The finest octave's lattice bounds the memory the generator takes.
  const double spacing_deg = r.noise_wavelength_nm / 60.0 / (1 << (kNoiseOctaves - 1));
  // A wavelength of 10 nm gives a finest spacing of 1/24 degree, so an area of 1 x 1 degree needs
  // about 26 x 26 = 676 points.
  const double points = ((r.area_north_deg - r.area_south_deg) / spacing_deg + 2.0) *
                        ((r.area_east_deg - r.area_west_deg) / spacing_deg + 2.0);
  // Negated so that a NaN count fails as well.
  if (!(points <= static_cast<double>(kMaxLatticePoints))) return fail("noise wavelength too small for the area");
  *region = r;
  return true;
}

TerrainRows GenerateTerrainRows(const TerrainRegion& region) {
  Random15 random(region.seed);
  // Lattice spacing in degrees, the same north and east (the noise is
  // stretched east-west by 1/cos(latitude), which the eye does not notice).
  struct Octave {
    double spacing_deg, amplitude_m;
    NoiseLattice lattice;
  };
  std::vector<Octave> octaves;
  double spacing = region.noise_wavelength_nm / 60.0;
  double amplitude = region.noise_m;
  // Each octave halves spacing and amplitude: 100 m of noise adds at most 100 + 50 + 25 m. All
  // lattices draw from one random sequence, so changing their order or size changes the terrain
  // for a given seed.
  for (int32_t o = 0; o < kNoiseOctaves; ++o) {
    const auto rows = static_cast<int32_t>((region.area_north_deg - region.area_south_deg) / spacing) + 2;
    const auto cols = static_cast<int32_t>((region.area_east_deg - region.area_west_deg) / spacing) + 2;
    octaves.push_back({spacing, amplitude, NoiseLattice(random, rows, cols)});
    spacing /= 2.0;
    amplitude /= 2.0;
  }

  auto elevation = [&](double lat, double lon) {
    double m = region.base_m;
    for (const Octave& o : octaves) {
      m += o.amplitude_m * o.lattice.At((lat - region.area_south_deg) / o.spacing_deg,
                                        (lon - region.area_west_deg) / o.spacing_deg);
    }
    const double coslat = std::cos(lat * kRadPerDeg);
    // Order matters: a flat levels what came before it, and a later hill rises on top of it.
    for (const TerrainRegion::Feature& f : region.features) {
      const double d_nm = 60.0 * std::sqrt(Sq(lat - f.lat_deg) + Sq((lon - f.lon_deg) * coslat));
      const double q = d_nm / f.radius_nm;
      // At three radii a hill has faded to exp(-9), about 0.0001 of its height.
      if (q > 3.0) continue;
      using K = TerrainRegion::Feature::Kind;
      switch (f.kind) {
        case K::kHill:
          m += f.height_m * std::exp(-q * q);
          break;
        case K::kValley:
          m -= f.height_m * std::exp(-q * q);
          break;
        case K::kFlat: {
          // The fourth power keeps the middle level: w is 0.94 at half the radius and 0.37 at the
          // full radius.
          const double w = std::exp(-q * q * q * q);
          m = m * (1.0 - w) + f.height_m * w;
          break;
        }
        case K::kSea:
          // Returns at once, so later features cannot raise land inside the circle.
          if (q < 1.0) return 0.0;
          break;
      }
    }
    return m;
  };

  TerrainRows rows(kTerrainFileRows);
  for (int32_t r = 0; r < kTerrainFileRows; ++r) {
    const double south = -80.0 + r / 120.0;
    const double centre = south + 0.5 / 120.0;
    // A band of 40 to 41 degrees selects rows 14400 to 14519.
    if (south < region.band_south_deg || south >= region.band_north_deg) {
      rows[r].assign(1, 0);  // a short row: sea all round
      continue;
    }
    const int32_t n = TerrainRowLength(centre);
    rows[r].assign(n, 0);
    if (centre < region.area_south_deg || centre >= region.area_north_deg) continue;
    const auto first = static_cast<int32_t>(region.area_west_deg * n / 360.0);
    // An east edge of 360 would give index n, hence the limit. The edge cells' centres may lie
    // slightly outside the area, where At clamps them.
    const auto last = std::min<int32_t>(n - 1, static_cast<int32_t>(region.area_east_deg * n / 360.0));
    for (int32_t c = first; c <= last; ++c) {
      rows[r][c] = TerrainCodeOfMetres(elevation(centre, (c + 0.5) * 360.0 / n));
    }
  }
  return rows;
}
