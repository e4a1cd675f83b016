// The map layers of the navigation format: the weather radar or terrain
// picture under the arc format, the ten nearest navaids and airports, the
// TCAS traffic around the aircraft symbol. They read NdSnap, the slot's clip
// regions and the lists the avionics keep, and compute nothing another part
// needs.
#include "display/NavMapElements.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/NavFormat.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/StretchBlit.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMagenta = 0xFCA6EA;
constexpr uint32_t kCyan = 0x8BFDED;
constexpr uint32_t kRed = 0xFD334E;
constexpr uint32_t kYellow = 0xFEEE62;
constexpr uint32_t kBlue = 0x0FAAFF;
constexpr uint32_t kBlack = 0x000000;

// FontOf adds FontFaceSelector to one of these cells, so a value here must stay the even cell of
// its pair; an odd one would land in the neighbouring pair or on the wrong face.
constexpr int kFont24 = 14;  // even cells of the font pairs by nominal size
constexpr int kFont26 = 18;
constexpr int kFont28 = 16;
constexpr int kFont40 = 24;

// Map centres and scales: the arc format puts the aircraft at (497, 745)
// with the selected range on the compass radius of 634, the plan format the
// map centre at (497, 489) with the range on the outer ring of 376.
constexpr float kCentreX = 497;
constexpr float kArcCentreY = 745;
constexpr float kPlanCentreY = 489;
constexpr float kArcRadius = 634;
constexpr float kPlanRadius = 376;

constexpr double kUnits16PerDegree = 182.04444444444445;  // 65536 = 360 degrees

// The face selector is read at each call, so a change of face shows with the next text drawn.
// Without the font subsystem the result is null, and Text hands that null on to DrawTextN.
const gdiplus::Font* FontOf(int pair) {
  const FontsSubsystem* fonts = DisplayBlocks().fonts;
  return fonts != nullptr ? fonts->Font(pair + FontFaceSelector) : nullptr;
}

void Text(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int pair, const char* text, float x, float y,
          uint32_t colour, uint8_t alignment) {
  drawing.DrawTextN(graphics, FontOf(pair), text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, 0);
}

// The part of the map scale that differs between the two formats; the horizontal centre is the
// same in both. FrameOf fills it and the projections below turn nautical miles into pixels with
// it.
struct MapFrame {
  float cy;
  float k;  // pixels per NM
};

// Null without a usable range: a zero or corrupt range places nothing.
bool FrameOf(bool is_plan, float range_nm, MapFrame* frame) {
  // Written as a negated comparison so that NaN fails it too. On false the caller's frame is left
  // unset and must not be used. With a range of 40 NM the arc format gets 634 / 40 = 15.85 pixels
  // per NM and the plan format 376 / 40 = 9.4.
  if (!(range_nm > 0) || !std::isfinite(range_nm)) return false;
  *frame = is_plan ? MapFrame{kPlanCentreY, kPlanRadius / range_nm} : MapFrame{kArcCentreY, kArcRadius / range_nm};
  return true;
}

// The angle runs clockwise from straight up, and y grows downwards, hence the minus before the
// cosine. On the arc format at 40 NM, a point 20 NM away at 90 degrees lands at x = 497 + 15.85 *
// 20 = 814, y = 745.
void MapPoint(const MapFrame& f, double distance_nm, double angle_deg, double* x, double* y) {
  const double t = angle_deg / kDegreesPerRadian;
  *x = kCentreX + f.k * distance_nm * std::sin(t);
  *y = f.cy - f.k * distance_nm * std::cos(t);
}

void DrawTrafficSymbol(GraphicalSubsystem& d, gdiplus::Graphics* g, const TCASAircraftForNDType& target, int32_t x,
                       int32_t y) {
  // The two low status bits hold the threat level, 0 to 3, and pick both shape and colour. Bits 4
  // and 8 carry the vertical arrow and are tested apart from the level. The arrow and the altitude
  // digits take the colour chosen here, so the switch has to come first.
  const int level = target.status & 3;
  uint32_t colour = kCyan;
  switch (level) {
    case 0: {
      // The first corner is repeated as the fifth point because a polyline does not close itself;
      // the filled diamond of level 1 needs four.
      const gdiplus::Point diamond[] = {{x - 10, y}, {x, y - 12}, {x + 10, y}, {x, y + 12}, {x - 10, y}};
      d.DrawPolyline(g, diamond, 5, kCyan);
      break;
    }
    case 1: {
      const gdiplus::Point diamond[] = {{x - 14, y}, {x, y - 16}, {x + 14, y}, {x, y + 16}};
      d.FillPolygon(g, diamond, 4, kCyan);
      break;
    }
    case 2:
      colour = kYellow;
      d.FillEllipse(g, x - 22, y - 16, 32, 32, colour);
      break;
    default:
      colour = kRed;
      d.FillRect(g, x - 22, y - 16, 32, 32, colour);
      break;
  }
  // Bit 4 puts the arrow head at the top of the shaft, bit 8 at the bottom, as y grows downwards.
  // If both are set, bit 4 wins and one arrow is drawn.
  if ((target.status & 4) != 0) {
    d.DrawLine(g, x + 24, y + 13, x + 24, y - 12, colour);
    d.DrawLine(g, x + 24, y - 12, x + 16, y - 4, colour);
    d.DrawLine(g, x + 24, y - 12, x + 32, y - 4, colour);
  } else if ((target.status & 8) != 0) {
    d.DrawLine(g, x + 24, y + 13, x + 24, y - 12, colour);
    d.DrawLine(g, x + 24, y + 13, x + 16, y + 5, colour);
    d.DrawLine(g, x + 24, y + 13, x + 32, y + 5, colour);
  }
  // Two digits of hundreds of feet: 123 shows 23.
  const int a = target.altitude;
  // The sign is drawn as a character of its own, so the digits come from the magnitude; a negative
  // remainder would give characters below '0'. An altitude of -5 shows as "-", "0", "5", and zero
  // shows as "+00".
  const int magnitude = a < 0 ? -a : a;
  const char tens[2] = {static_cast<char>('0' + magnitude / 10 % 10), 0};
  const char units[2] = {static_cast<char>('0' + magnitude % 10), 0};
  Text(d, g, kFont24, a < 0 ? "-" : "+", static_cast<float>(x - 43), static_cast<float>(y + 9), colour, 0);
  Text(d, g, kFont24, tens, static_cast<float>(x - 20), static_cast<float>(y + 9), colour, 0);
  Text(d, g, kFont24, units, static_cast<float>(x + 3), static_cast<float>(y + 9), colour, 0);
}

// The side's route chunks, their count held to the array.
struct RouteChunks {
  const EFISSystemFMCPathChunk* chunks = nullptr;
  int count = 0;
};

RouteChunks ChunksOf(const EFISSystemData& efis, uint8_t side) {
  const EFISFMCPathDataType& path = efis.FMCPathData[side];
  return {path.EFISPathChunks, std::min<int>(path.EFISPathChunksCount, EFISFMCPathDataType::kChunks)};
}

// A station that is a waypoint of the route already has its star there.
bool IsOnRoute(const RouteChunks& route, const char* ident, size_t compared, double distance_nm) {
  for (int i = 0; i < route.count; ++i) {
    const EFISSystemFMCPathChunk& chunk = route.chunks[i];
    if (std::fabs(chunk.endDistNm - distance_nm) <= 0.5 && std::strncmp(chunk.ident, ident, compared) == 0)
      return true;
  }
  return false;
}

struct StationPlace {
  double distance_nm;
  double rel_bearing_rad;
};

// Where the station lies: from the aircraft as the Nav system keeps it, or,
// on a plan map centred elsewhere, from that centre (great circle, with the
// longitudes west positive as the formula takes them).
bool PlaceStation(const _10Nearest_stations_data_type& station, bool is_plan, double centre_lat, double centre_lon,
                  double true_heading_rad, StationPlace* place) {
  double distance = station.distance;
  double relative = station.rel_bearing;
  if (is_plan && centre_lat + centre_lon != 0) {
    // The snapshot lists hold longitudes east positive, so both are negated here; the sign test
    // that picks the course further down depends on it.
    const double lat1 = centre_lat, lon1 = -centre_lon;
    const double lat2 = station.lat, lon2 = -static_cast<double>(station.lon);
    const double s1 = std::sin((lat1 - lat2) / 2), s2 = std::sin((lon1 - lon2) / 2);
    // Haversine form of the great-circle angle, which stays accurate for close points. Rounding
    // can push the sum just above 1 for points on opposite sides of the earth, and the minimum
    // keeps asin from returning NaN.
    const double dr = 2 * std::asin(std::sqrt(std::min(1.0, s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2)));
    // The tiny addend keeps the division defined when the station lies on the map centre and
    // sin(dr) is zero. The clamp on the next line then keeps a rounded ratio inside the domain of
    // acos.
    const double ratio = (std::sin(lat2) - std::sin(lat1) * std::cos(dr)) / (std::cos(lat1) * std::sin(dr) + 1e-15);
    const double c = std::acos(std::clamp(ratio, -1.0, 1.0));
    // The arc cosine gives 0 to 180 degrees and cannot tell east from west. With west positive, a
    // negative sine means the station is to the east and the angle stands; otherwise it is
    // mirrored. From 0.1 rad east to 0.2 rad east on the equator the ratio is 0, the sine is
    // negative and the course is 90 degrees.
    double course = std::sin(lon2 - lon1) < 0 ? c : 2 * std::numbers::pi - c;
    if (course < 0) course += 2 * std::numbers::pi;
    // An arc minute of a great circle is one nautical mile, so radians become degrees and then
    // minutes: 0.1 rad gives about 344 NM.
    distance = std::fabs(dr * 60 * kDegreesPerRadian);
    // The course is from true north, while the station's own rel_bearing is from the nose. Taking
    // the heading off gives both branches the same meaning, so the caller can treat them alike.
    relative = course - true_heading_rad;
  }
  if (!std::isfinite(distance) || !std::isfinite(relative)) return false;
  *place = {distance, relative};
  return true;
}

// The reference to an array one byte longer than the identifier makes the compiler check the
// caller's buffer. The extra zero byte terminates an identifier that fills its field, which
// strncmp and the text drawing rely on.
void IdentOf(const _10Nearest_stations_data_type& station, char (&out)[sizeof station.ident + 1]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, station.ident, sizeof station.ident);
}

struct CellPosition {
  int32_t column;
  int32_t row;
};

constexpr int kSectorCapacity = 500;
// The sectors start at -45 degrees, so sector s begins at (s - 16) * 2.8125: sector 0 at -45,
// sector 16 at 0, sector 31 at 42.1875. InitWxPicture and RevealWxSectors both use this rule and
// must change together.
constexpr float kSectorWidth_dgr = 2.8125f;

struct WxSector {
  std::array<CellPosition, kSectorCapacity> cells;
  uint16_t count = 0;
};

// Picture state of one display side. Cells are expanded into source at full brightness;
// RefreshOutput derives output from it through table, so a change of brightness or blink needs no
// new cells. The value 0xFF in last_display matches neither overlay kind and makes the next draw
// rebuild the picture.
struct WxSide {
  std::array<uint32_t, kWxPicturePixels> source{};
  std::array<uint32_t, kWxPicturePixels> output{};
  uint8_t level = 0xFF;
  std::array<uint8_t, 256> table{};
  int sector = 0;
  uint8_t last_display = 0xFF;
  // The target-alert blink state of the side's last output. Kept per side:
  // with one shared byte the display drawn second would take every toggle
  // as already seen and keep its old output.
  bool last_blink = false;
};

std::array<WxSector, kWxSectorCount> g_sectors;
std::array<WxSide, 2> g_wx;
gdi::BITMAPINFO g_wx_bitmap{};

constexpr int kWxrOverlay = 2;
constexpr int kTerrainOverlay = 1;

// Each overlay cell covers two by two pixels: column 3, row 2 fills pixels 6 and 7 of picture rows
// 4 and 5. The picture must therefore be at least twice the grid in both directions, as nothing is
// checked here.
void ExpandCell(const MFDOverlayType& cells, uint32_t* picture, int32_t c, int32_t r) {
  const uint8_t cell = cells.MFD_overlay_sections[r][c];
  uint32_t* row0 = picture + static_cast<size_t>(2 * r) * kWxPictureWidth + 2 * c;
  uint32_t* row1 = row0 + kWxPictureWidth;
  row0[0] = WxPixelColour(cell, 2 * c + 1, 2 * r);
  row0[1] = WxPixelColour(cell, 2 * c + 1, 2 * r + 1);
  row1[0] = WxPixelColour(cell, 2 * c + 2, 2 * r);
  row1[1] = WxPixelColour(cell, 2 * c + 2, 2 * r + 1);
}

void RefreshOutput(WxSide& wx, bool blink) {
  for (int i = 0; i < kWxPicturePixels; ++i) {
    // The comparison uses the undimmed source, so it holds at any brightness setting. A blanked
    // pixel becomes 0, which the OR blit in DrawWxTerrainPicture leaves invisible.
    const uint32_t p = wx.source[static_cast<size_t>(i)];
    // The target alert blinks the bright magenta of the alert cells only.
    if (blink && p == 0xDC00DC) {
      wx.output[static_cast<size_t>(i)] = 0;
      continue;
    }
    uint32_t out = 0;
    // Each byte of the pixel is dimmed on its own through the table. At level 128 the entry for
    // 0xDC is 220 * 128 / 256 = 110, so 0x00DC00 becomes 0x006E00.
    for (int shift = 0; shift < 32; shift += 8) out |= uint32_t{wx.table[(p >> shift) & 0xFF]} << shift;
    wx.output[static_cast<size_t>(i)] = out;
  }
}

}  // namespace

uint32_t WxPixelColour(uint8_t cell, int32_t a, int32_t b) {
  struct Colours {
    uint8_t bit;
    uint32_t base;
    uint32_t bright;
  };
  static constexpr Colours kColours[] = {
      {0x10, 0x00A5A5, 0x00DCDC}, {0x20, 0x00A500, 0x00DC00}, {0x40, 0xA5A500, 0xDCDC00},
      {0x80, 0xA50000, 0xDC0000}, {0x08, 0xA500A5, 0xDC00DC},
  };
  const Colours* colour = nullptr;
  // The table order is the priority: a cell with several colour bits takes the first match, so
  // 0x30 gets the colour of 0x10. The bits 1, 2 and 4 are left for the pattern below, and a cell
  // with no colour bit is black.
  for (const Colours& c : kColours)
    if ((cell & c.bit) != 0) {
      colour = &c;
      break;
    }
  if (colour == nullptr) return 0;
  bool is_bright = true;
  // The low bits thin out the bright pixels over the base colour: bit 1 leaves one in 36, bit 2
  // one in 16, bit 4 a checkerboard, and none of them makes all pixels bright. For cell 0x11, a =
  // 3 and b = 6 meet the second condition and give 0x00DCDC, while a = 3 and b = 0 give 0x00A5A5.
  if ((cell & 1) != 0) {
    is_bright = (b % 12 == 0 && a % 6 == 0) || ((b + 6) % 12 == 0 && (a + 3) % 6 == 0);
  } else if ((cell & 2) != 0) {
    is_bright = (b % 8 == 0 && a % 4 == 0) || ((b + 4) % 8 == 0 && (a + 2) % 4 == 0);
  } else if ((cell & 4) != 0) {
    is_bright = (a + b) % 2 == 0;
  }
  return is_bright ? colour->bright : colour->base;
}

// Must run before the first weather draw: it fills the bitmap header that the blit reads and sorts
// the grid cells into antenna sectors. With the sector lists still empty, RevealWxSectors would
// advance without expanding a cell.
void InitWxPicture() {
  gdi::BITMAPINFOHEADER& h = g_wx_bitmap.bmiHeader;
  h.biSize = sizeof(gdi::BITMAPINFOHEADER);
  h.biWidth = kWxPictureWidth;
  h.biHeight = kWxPictureHeight;  // bottom-up: memory row 0 is the bottom of the image
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = gdi::BI_RGB;
  for (int s = 0; s < kWxSectorCount; ++s) {
    WxSector& sector = g_sectors[static_cast<size_t>(s)];
    sector.count = 0;
    const float low = static_cast<float>(s - 16) * kSectorWidth_dgr * 0.017453292f;
    const float high = static_cast<float>(s - 15) * kSectorWidth_dgr * 0.017453292f;
    for (int r = 0; r < MFDOverlayType::kRows; ++r) {
      for (int c = 0; c < MFDOverlayType::kColumns; ++c) {
        // The angle of the cell from straight up, seen from the bottom centre between columns 51
        // and 52. The 0.01 avoids a division by zero in row 0. Column 60, row 30 gives atan(8.5 /
        // 30.01), about 15.8 degrees, which falls in sector 21 (14.06 to 16.875).
        const float theta = std::atan((static_cast<float>(c) - 51.5f) / (static_cast<float>(r) + 0.01f));
        // Both edges are inclusive, so a cell exactly on a border may be listed twice; expanding
        // it again writes the same pixels. Cells beyond 45 degrees either way belong to no sector
        // and are reached only by ExpandWxPicture.
        if (theta < low || theta > high) continue;
        // A full list keeps its last place for the newest cell.
        const uint16_t at = sector.count < kSectorCapacity ? sector.count++ : kSectorCapacity - 1;
        sector.cells[at] = {c, r};
      }
    }
  }
  for (WxSide& wx : g_wx) wx.sector = 0;
}

// Clearing the source alone would leave the old picture in output. The reset of last_display makes
// the next terrain or radar draw refresh, and that rebuilds output from the empty source.
void ResetWxPictures() {
  for (WxSide& wx : g_wx) {
    wx.last_display = 0xFF;
    wx.source.fill(0);
  }
}

const uint32_t* WxSourcePicture(uint8_t side) { return g_wx[side == 0 ? 0 : 1].source.data(); }
const uint32_t* WxOutputPicture(uint8_t side) { return g_wx[side == 0 ? 0 : 1].output.data(); }
int WxSectorIndex(uint8_t side) { return g_wx[side == 0 ? 0 : 1].sector; }

// Expands just the sectors the antenna has passed since the last call for this side, so the
// picture builds up behind the sweep. The mask names the sweep directions the side accepts: the
// left takes 1, the right 2, and both take 3 when their ranges are equal.
void RevealWxSectors(const MFDOverlayType& cells, uint32_t* picture, uint8_t side, uint8_t mask) {
  const WXRSystemData* wxr = DisplayBlocks().WXR_;
  if (wxr == nullptr) return;
  const uint8_t direction = wxr->ant_motor_dir;
  if ((direction & mask) == 0) return;
  const double position = wxr->ant_pos_dgr;
  if (!std::isfinite(position)) return;
  // The stretch and the clamp let the sweep reach the end sectors even if the antenna turns back a
  // little early. The limits are the edges of sectors 0 and 31: from 43.9 degrees left sector 0 is
  // reached, from 41.2 degrees right sector 31.
  const float a = std::clamp(static_cast<float>(position * 1.025), -45.0f, 42.1875f);
  int& k = g_wx[side == 0 ? 0 : 1].sector;
  auto edge = [](int sector) { return static_cast<float>(sector - 16) * kSectorWidth_dgr; };
  // After a long pause the antenna is far from the last sector: start again
  // from the end it moves away from.
  if (std::fabs(edge(k) - a) > 35) k = a > 0 ? 31 : a == 0 ? 16 : 0;
  // At either end k stays put and the loop condition would remain true for ever, so the flag ends
  // the loop once the last sector is drawn. It also keeps k a valid index into g_sectors.
  bool finished = false;
  // Direction 1 walks down through the sectors and direction 2 walks up. With direction 2, k = 16
  // and the antenna at 6 degrees, edges 0, 2.81 and 5.63 are passed, so sectors 16 to 18 are drawn
  // and k waits at 19 for the next call.
  while (!finished && ((direction == 1 && a <= edge(k)) || (direction == 2 && edge(k) <= a))) {
    const WxSector& sector = g_sectors[static_cast<size_t>(k)];
    for (uint16_t i = 0; i < sector.count; ++i) ExpandCell(cells, picture, sector.cells[i].column, sector.cells[i].row);
    if (direction == 1) {
      if (k == 0) finished = true;
      else --k;
    } else {
      if (k < kWxSectorCount - 1) ++k;
      else finished = true;
    }
  }
}

// Expands the whole grid, corners outside the radar sector included, and lowers the ready flag
// after the last cell is read. RevealWxSectors does not touch that flag.
void ExpandWxPicture(MFDOverlayType& cells, uint32_t* picture) {
  for (int r = 0; r < MFDOverlayType::kRows; ++r)
    for (int c = 0; c < MFDOverlayType::kColumns; ++c) ExpandCell(cells, picture, c, r);
  std::atomic_ref<uint8_t>(cells.MFD_overlay_sections_rdy).store(0);
}

void DrawWxTerrainPicture(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, int slot) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  const NdSnapshot& s = NdSnap;
  if (drawing == nullptr || b.EFISdata_ == nullptr || b.WXR_ == nullptr || s.MfdRecord == nullptr) return;
  side = side == 0 ? 0 : 1;
  const EFIS_MFD_DataType& record = *s.MfdRecord;
  const uint8_t display = record.wxrDisplay;
  const bool inhibited = b.EGPWS_ != nullptr && (side == 0 ? b.EGPWS_->GPWS_terrain_inhibit_status_L
                                                           : b.EGPWS_->GPWS_terrain_inhibit_status_R) != 0;
  if (display == 0 || inhibited) return;
  EFISSystemData& efis = *b.EFISdata_;
  const WXRSystemData& wxr = *b.WXR_;
  MFDOverlayType& cells = side == 0 ? efis.MFD1Overlay : efis.MFD2Overlay;
  WxSide& wx = g_wx[side];

  const bool ready = std::atomic_ref<uint8_t>(cells.MFD_overlay_sections_rdy).load() != 0;
  std::atomic_ref<uint8_t> force_clear(cells.MFD_overlay_forceclear);
  if (force_clear.load() != 0) {
    force_clear.store(0);
    wx.source.fill(0);
    // Forgetting the level makes the comparison below see a change and ask for a refresh. Without
    // it the cleared source would not reach output until new cells came in.
    wx.level = 0xFF;
  }
  // One sweep serves both displays when they show the same range.
  const uint8_t mask = efis.MFD1_.range == efis.MFD2_.range ? 3 : side == 0 ? 1 : 2;
  bool refresh = false;
  if (ready || wx.last_display != display) {
    if (display == kTerrainOverlay || display == kWxrOverlay) RevealWxSectors(cells, wx.source.data(), side, mask);
    if (display == kTerrainOverlay) ExpandWxPicture(cells, wx.source.data());
    wx.last_display = display;
    refresh = true;
  }
  // Both brightness settings are multiplied and scaled back to a byte: 200 and 128 give 25600 /
  // 256 = 100. The table is rebuilt only when this result changes.
  const uint8_t level = static_cast<uint8_t>((uint32_t{record.brightness} * record.wxrBrightness) >> 8);
  if (level != wx.level) {
    wx.level = level;
    for (uint32_t i = 0; i < 256; ++i) wx.table[i] = static_cast<uint8_t>((level * i) >> 8);
    refresh = true;
  }
  const bool blink = wxr.wxr_mode == 3 && wxr.WXR_submode == 0 && wxr.WXA_requested != 0 && NdTargetBlinkOn();
  // RefreshOutput works through the whole picture, so it runs when the blink state flips and not
  // on every draw in which the alert is active.
  if (blink != wx.last_blink) refresh = true;
  wx.last_blink = blink;
  if (refresh) RefreshOutput(wx, blink);

  const NdClipRegions& clips = NdClipSlotOf(slot).regions;
  gdi::SelectClipRgn(dc, display == kTerrainOverlay ? clips.ClipWxArc : clips.ClipWxSector);
  // SRCPAINT combines the picture with the screen by OR, so black pixels leave whatever is already
  // drawn there untouched. This call goes through the device context, which is why the clip region
  // is selected on it and not on the GDI+ graphics.
  gdi::StretchDIBits(dc, 59, 116, 878, 621, 0, 0, kWxPictureWidth, kWxPictureHeight, wx.output.data(), &g_wx_bitmap,
                     gdi::DIB_RGB_COLORS, gdi::SRCPAINT);

  // The antenna's sweep line: a quarter-opaque dark line over the picture,
  // drawn by the display whose half of the sweep it is.
  const uint32_t alpha = drawing->alphaMask;
  if (display == kWxrOverlay && (mask & wxr.ant_motor_dir) != 0 && graphics != nullptr) {
    drawing->alphaMask = 0x40000000;
    // The line is drawn straight up from the aircraft symbol, 634 pixels long, and the rotation
    // about that same point turns it to the antenna's angle. A position that is not finite counts
    // as 0.
    drawing->SetRotation(graphics, static_cast<float>(FiniteOr(wxr.ant_pos_dgr, 0)), kCentreX, kArcCentreY, 0);
    graphics->SetClip(clips.ClipWxSector);
    drawing->pen->SetWidth(std::max(MfdWidePenWidth, BasePenWidth));
    drawing->DrawLineF(graphics, 497, 745, 497, 111, kBlack);
    drawing->pen->SetWidth(std::max(MfdPenWidth, BasePenWidth));
  }
  // Rotation, opacity and both clips are put back whether or not the sweep line was drawn. The
  // outline and the elevation figures that follow would otherwise be turned, faint or cut off.
  drawing->SetRotation(graphics, 0, 0, 0, 0);
  drawing->alphaMask = alpha;
  drawing->ResetClip(graphics);
  gdi::SelectClipRgn(dc, gdi::HRGN{});

  static constexpr float kOutlineDashes[] = {5, 2.5f, 2.5f, 5};
  gdiplus::Pen& pen = *drawing->pen;
  pen.SetDashPattern(kOutlineDashes, 4);
  if (display == kTerrainOverlay) {
    static constexpr gdiplus::Point kTerrainOutline[] = {{55, 297}, {55, 581}, {179, 740},
                                                         {823, 740}, {939, 581}, {939, 297}};
    drawing->DrawPolyline(graphics, kTerrainOutline, std::size(kTerrainOutline), kWhite);
  } else if (wxr.wxr_mode > 1) {
    static constexpr gdiplus::Point kRadarOutline[] = {{55, 297}, {497, 747}, {939, 297}};
    drawing->DrawPolyline(graphics, kRadarOutline, std::size(kRadarOutline), kWhite);
  }
  // The pen is shared by the drawing routines, so the dash pattern has to be taken off before
  // anything else is drawn with it.
  pen.SetDashStyle(gdiplus::DashStyleSolid);

  if (display == kTerrainOverlay && b.EGPWS_ != nullptr) {
    const EGPWS_MFD_OverlayType& terrain = b.EGPWS_->EGPWS_MFD_Overlays[side];
    if (terrain.peaksMode != 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%03d", int{terrain.terrainMinIndication});
      Text(*drawing, graphics, kFont40, text, 824, 279, kYellow, 0);
      std::snprintf(text, sizeof text, "%03d", int{terrain.terrainMaxIndication});
      Text(*drawing, graphics, kFont40, text, 824, 331, kYellow, 0);
    }
  }
}

// Solves the two equations that put the centre at equal distance from points 1 and 2 and from
// points 1 and 3. The divisor is zero when the points lie on one line or two coincide. For (0, 0),
// (1, 1) and (2, 0), e = 2, f = 4 and g = -4, which gives the centre (1, 0).
CircleCentre CircleThroughThreePoints(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float p = x2 - x1, q = y2 - y1;
  const float e = (x1 + x2) * p + (y1 + y2) * q;
  const float f = (x1 + x3) * (x3 - x1) + (y1 + y3) * (y3 - y1);
  const float g = 2 * ((y3 - y2) * p - (x3 - x2) * q);
  if (g == 0) return {0, 0, false};
  return {((y3 - y1) * e - q * f) / g, (p * f - (x3 - x1) * e) / g, true};
}

float NormaliseBearing(float a) { return a < 0 ? a + 360 : a; }

void DrawRouteArc(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x1, float y1, float x2, float y2,
                  float x3, float y3, uint32_t colour) {
  const CircleCentre centre = CircleThroughThreePoints(x1, y1, x2, y2, x3, y3);
  // Three points on one line have no circle through them: the leg is drawn
  // straight from its start to its end.
  if (!centre.exists || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    drawing.DrawLineF(graphics, x1, y1, x3, y3, colour);
    return;
  }
  const float cx = centre.x, cy = centre.y;
  const float r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
  // Degrees clockwise from up about the centre.
  auto bearing = [&](float x, float y) {
    // As y grows downwards, a point straight above the centre has an atan2 of 180 degrees and gets
    // bearing 0; one to the right has 90 and stays 90.
    return NormaliseBearing(static_cast<float>(180 - std::atan2(x - cx, y - cy) * kDegreesPerRadian));
  };
  const float a1 = bearing(x1, y1), a2 = bearing(x2, y2), a3 = bearing(x3, y3);
  float sweep = static_cast<float>(BinaryAngleDifference_deg(a3, a1));
  // The middle point decides which way round the arc runs. The sweep from start to end is the
  // short way; if the turn from middle to end has the opposite sign, the leg goes the long way.
  // Bearings 10, 120 and 250 give a sweep of -120 and s2 = 130, so the sweep becomes 240.
  const float s2 = static_cast<float>(BinaryAngleDifference_deg(a3, a2));
  if (s2 > 0 && sweep < 0) sweep += 360;
  else if (s2 < 0 && sweep > 0) sweep -= 360;
  // GDI+ counts arc angles clockwise from the x axis to the right, so a bearing from straight up
  // is shifted by 270 degrees.
  drawing.DrawArcF(graphics, cx - r, cy - r, 2 * r, 2 * r, a1 + 270, sweep, colour);
}

namespace {

struct RoutePoint {
  float x;
  float y;
};

// A chunk point (distance NM, true bearing degrees from the map centre) on
// the map; the map centre itself for distance 0.
RoutePoint Project(const MapFrame& f, float reference_dgr, float distance_nm, float bearing_dgr) {
  if (distance_nm == 0) return {kCentreX, f.cy};
  const double t = (static_cast<double>(bearing_dgr) - reference_dgr) / kDegreesPerRadian;
  return {static_cast<float>(kCentreX + f.k * distance_nm * std::sin(t)),
          static_cast<float>(f.cy - f.k * distance_nm * std::cos(t))};
}

// A chunk with a single bad number is dropped whole, so that neither its leg nor its star or label
// is placed from NaN coordinates.
bool IsFiniteChunk(const EFISSystemFMCPathChunk& c) {
  for (float v : {c.startDistNm, c.startBearingDeg, c.midDistNm, c.midBearingDeg, c.endDistNm, c.endBearingDeg})
    if (!std::isfinite(v)) return false;
  return true;
}

void DrawChunkLabels(GraphicalSubsystem& d, gdiplus::Graphics* g, const EFISSystemFMCPathChunk& chunk, RoutePoint p1,
                     RoutePoint p3, uint32_t colour) {
  char ident[7] = {};
  std::memcpy(ident, chunk.ident, 6);
  // When start and end fall within 3 pixels of each other the label goes up and to the left
  // instead of down and to the right. Flag 0x08 ties the label to the start point and reverses
  // that choice; flag 0x80 forces the upper left.
  bool near = std::fabs(p1.x - p3.x) < 3 && std::fabs(p1.y - p3.y) < 3;
  RoutePoint anchor = p3;
  if ((chunk.flags & 0x08) != 0) {
    anchor = p1;
    near = !near;
  }
  if ((chunk.flags & 0x80) != 0) near = true;
  int32_t x = SaturatingCast<int32_t>(anchor.x), y = SaturatingCast<int32_t>(anchor.y);
  x += near ? -25 : 25;
  y += near ? -15 : 15;
  if (ident[0] == '*') {
    x = SaturatingCast<int32_t>(p1.x + 25);
    y = SaturatingCast<int32_t>(p1.y - 50);
  }
  const uint8_t alignment = near ? 1 : 0;
  Text(d, g, kFont26, ident, static_cast<float>(x), static_cast<float>(y), colour, alignment);
  // The value 0xFFFF stands for no altitude, and a chunk without an identifier shows none either.
  if (chunk.altitudeLabel == 0xFFFF || ident[0] == 0) return;
  char altitude[16];
  // One number holds two forms. Below 60000 it is feet with 1000 added, so that small negative
  // altitudes fit: 11000 shows 10000 and 500 shows -500. From 60000 on it is a flight level: 60350
  // shows FL350.
  if (chunk.altitudeLabel < 60000) std::snprintf(altitude, sizeof altitude, "%d", int{chunk.altitudeLabel} - 1000);
  else std::snprintf(altitude, sizeof altitude, "FL%03d", int{chunk.altitudeLabel} - 60000);
  Text(d, g, kFont26, altitude, static_cast<float>(x), static_cast<float>(y + 32), colour, alignment);
}

// The cross-track distance below the aircraft symbol: whole part, point and
// tenth in the split form, the side it is off, in magenta; dashes without
// the FMS needle.
void DrawCrossTrack(GraphicalSubsystem& d, gdiplus::Graphics* g, const NdSnapshot& s) {
  if (s.FmsNeedleAvail) {
    char text[48];
    std::snprintf(text, sizeof text, "%2.1f", std::fabs(s.CrossTrack_nm));
    // The text ends in a point and one digit. The last character is copied out as the tenth, then
    // the point is overwritten with zero so that text keeps the whole part: 12.3 is drawn as "12",
    // "." and "3". The minimum of 2 keeps both indexes inside the buffer.
    const size_t n = std::max<size_t>(std::strlen(text), 2);
    const char tenth[2] = {text[n - 1], 0};
    text[n - 2] = 0;
    Text(d, g, kFont28, text, 516, 908, kMagenta, 1);
    Text(d, g, kFont28, ".", 528, 908, kMagenta, 1);
    Text(d, g, kFont24, tenth, 513, 912, kMagenta, 0);
    if (s.CrossTrack_nm > 0) Text(d, g, kFont28, "L", 455, 908, kMagenta, 1);
    else if (s.CrossTrack_nm < 0) Text(d, g, kFont28, "R", 455, 908, kMagenta, 1);
  } else {
    Text(d, g, kFont28, "--", 516, 908, kMagenta, 1);
    Text(d, g, kFont28, ".", 528, 908, kMagenta, 1);
    Text(d, g, kFont24, "-", 513, 912, kMagenta, 0);
  }
  Text(d, g, kFont26, "NM", 553, 910, kWhite, 0);
}

}  // namespace

void DrawFmsRoute(gdiplus::Graphics* graphics, uint8_t side, int slot) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  const NdSnapshot& s = NdSnap;
  if (drawing == nullptr || b.EFISdata_ == nullptr || b.fonts == nullptr) return;
  if (s.NavSourceKind != 0 && s.NavSourceKind != 3) return;
  side = side == 0 ? 0 : 1;
  const RouteChunks route = ChunksOf(*b.EFISdata_, side);
  if (route.count == 0) return;
  GraphicalSubsystem& d = *drawing;
  const bool is_plan = s.NdFormat != kNdFormatArc;
  const NdClipRegions& clips = NdClipSlotOf(slot).regions;
  MapFrame frame;
  if (FrameOf(is_plan, s.Range_nm, &frame)) {
    if (graphics != nullptr) graphics->SetClip(is_plan ? clips.ClipPlanCircle : clips.ClipMapArc);
    // Chunk bearings are true, so the north-up plan map takes nothing off and the arc map takes
    // off the heading. DrawMapNavaids does the reverse, because station bearings start from the
    // nose.
    const float reference = is_plan ? 0 : s.TrueHeading_dgr;
    gdiplus::Pen& pen = *d.pen;
    static constexpr float kRouteDashes[] = {21, 8, 12, 12};
    bool has_tod = false;
    int32_t tod_x = 0, tod_y = 0;
    // Runs from the far end back, so the chunks nearest the start of the list are drawn last and
    // lie on top where legs cross.
    for (int i = route.count - 1; i >= 0; --i) {
      const EFISSystemFMCPathChunk& chunk = route.chunks[i];
      if (!IsFiniteChunk(chunk)) continue;
      // Bits 0x01, 0x10 and 0x40 choose the shape in that order, with a straight leg when none is
      // set. Bit 0x02 makes it magenta and 0x04 dashed; 0x08 moves star and label to the start
      // point, and 0x20 leaves both out.
      const uint8_t flags = chunk.flags;
      const RoutePoint p1 = Project(frame, reference, chunk.startDistNm, chunk.startBearingDeg);
      const RoutePoint p2 = Project(frame, reference, chunk.midDistNm, chunk.midBearingDeg);
      const RoutePoint p3 = Project(frame, reference, chunk.endDistNm, chunk.endBearingDeg);
      const uint32_t colour = (flags & 0x02) != 0 ? kMagenta : kWhite;
      if ((flags & 0x04) != 0) pen.SetDashPattern(kRouteDashes, 4);
      if ((flags & 0x01) != 0) {
        DrawRouteArc(d, graphics, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, colour);
      } else if ((flags & 0x10) != 0) {
        DrawRotatedTripleLine(d, graphics, p1.x, p1.y, chunk.midBearingDeg - reference, colour);
      } else if ((flags & 0x40) != 0) {
        has_tod = true;  // the lowest index, met last, wins
        tod_x = SaturatingCast<int32_t>(p1.x);
        tod_y = SaturatingCast<int32_t>(p1.y);
      } else {
        d.DrawLineF(graphics, p1.x, p1.y, p3.x, p3.y, colour);
        // A middle distance of 0 means there is no middle point. Project would put it on the map
        // centre, and a stray line would run from there to the end of the leg.
        if (chunk.midDistNm != 0) d.DrawLineF(graphics, p2.x, p2.y, p3.x, p3.y, colour);
      }
      // Each chunk ends on the solid pen, so a dashed leg without labels
      // does not dash the legs drawn after it.
      pen.SetDashStyle(gdiplus::DashStyleSolid);
      if ((flags & 0x20) != 0) continue;
      if ((flags & 0x40) == 0) {
        if ((flags & 0x08) != 0) {
          DrawStarSymbol(d, graphics, p1.x + 0.5f, p1.y + 0.5f, colour);
        } else {
          DrawStarSymbol(d, graphics, p3.x + 0.5f, p3.y + 0.5f, colour);
          // Other chunks mark only their end, so the start of the first one needs its own star.
          if (i == 0) DrawStarSymbol(d, graphics, p1.x + 0.5f, p1.y + 0.5f, kWhite);
        }
      }
      DrawChunkLabels(d, graphics, chunk, p1, p3, colour);
    }
    if (has_tod) DrawTodSymbol(d, *b.fonts, graphics, static_cast<float>(tod_x), static_cast<float>(tod_y));
    d.ResetClip(graphics);
  }
  // Drawn after the map clip is lifted, and also when the range is unusable, since the figure does
  // not depend on the map scale.
  DrawCrossTrack(d, graphics, s);
}

void DrawTcasTraffic(gdiplus::Graphics* graphics, uint8_t side, int slot) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  const NdSnapshot& s = NdSnap;
  MapFrame frame;
  // Traffic is always placed with the arc format's centre and scale, and only at ranges up to 40
  // NM. A NaN range passes the comparison with 40 but is turned away by FrameOf.
  if (drawing == nullptr || b.TCAS_ == nullptr || b.AHRS_ == nullptr || s.Range_nm > 40 ||
      !FrameOf(false, s.Range_nm, &frame))
    return;
  if (graphics != nullptr) graphics->SetClip(NdClipSlotOf(slot).regions.ClipMapArc);
  const TCASSystemData& tcas = *b.TCAS_;
  float heading = s.TrueHeading_dgr;
  TakeFinite(heading, static_cast<float>(b.AHRS_->AHRS[side == 0 ? 0 : 1].outputs.THDG_rad * kDegreesPerRadian));
  const int count = std::min<int>(tcas.tcasACForNDCount, TCASSystemData::kDisplayList);
  for (int i = 0; i < count; ++i) {
    // The copy keeps the tests and the drawing of one target on the same values while the list in
    // the block may be changing.
    const TCASAircraftForNDType target = tcas.tcasACForND[i];
    // Ranges are in hundredths of a nautical mile. Targets up to 5 NM beyond the selected range
    // are kept and left to the clip region to trim: at 40 NM a range of 4500 is the first to be
    // dropped.
    if (target.range / 100 >= s.Range_nm + 5) continue;
    // Advisory traffic shows even with the traffic display off.
    if (!s.TrafficShown && (target.status & 3) == 0) continue;
    // The bearing is a 16-bit angle from north, so the heading is taken off to get the angle from
    // the nose: 16384 is 90 degrees, and with a heading of 30 the target appears 60 degrees to the
    // right.
    const double angle = BinaryAngleDifference_deg(target.bearing / kUnits16PerDegree, heading);
    double x, y;
    MapPoint(frame, target.range / 100.0, angle, &x, &y);
    DrawTrafficSymbol(*drawing, graphics, target, SaturatingCast<int32_t>(x), SaturatingCast<int32_t>(y));
  }
}

void DrawMapNavaids(gdiplus::Graphics* graphics, uint8_t side, int slot) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  const NdSnapshot& s = NdSnap;
  if (drawing == nullptr || b.Nav_ == nullptr || b.EFISdata_ == nullptr) return;
  side = side == 0 ? 0 : 1;
  GraphicalSubsystem& d = *drawing;
  if (s.ShowNearestNavaids) Text(d, graphics, kFont24, "NAV", -2, 608, kBlue, 0);
  if (s.ShowNearestAirports) Text(d, graphics, kFont24, "APT", -2, 652, kBlue, 0);
  const bool is_plan = s.NdFormat != kNdFormatArc;
  const NdClipRegions& clips = NdClipSlotOf(slot).regions;
  // Set after the NAV and APT legends, which stand at the left edge of the display outside the map
  // area.
  if (graphics != nullptr) graphics->SetClip(is_plan ? clips.ClipPlanCircle : clips.ClipMapArc);
  MapFrame frame;
  if (!FrameOf(is_plan, s.Range_nm, &frame)) return;
  // Station bearings are relative to the nose, which is straight up on the arc map. The plan map
  // has north up, so the heading is added back there.
  const double reference = is_plan ? s.TrueHeading_dgr : 0;
  const EFISSystemData& efis = *b.EFISdata_;
  // A centre that is not finite becomes 0, and with both values 0 PlaceStation falls back to the
  // distance and bearing from the aircraft.
  const double centre_lat = FiniteOr(efis.FMCPathDataCenter_latrad[side], 0);
  const double centre_lon = FiniteOr(efis.FMCPathDataCenter_lonrad[side], 0);
  const double true_heading = b.fdeData_ != nullptr ? FiniteOr(b.fdeData_->position.heading_rad, 0) : 0;
  const RouteChunks route = ChunksOf(efis, side);
  const NavSystemData& nav = *b.Nav_;

  // Each kind of station is drawn when it is in range from the aircraft and
  // not a waypoint of the route; airports compare four identifier
  // characters, navaids three.
  auto each_station = [&](const _10Nearest_stations_data_type (&stations)[10], size_t compared, auto&& draw) {
    for (const _10Nearest_stations_data_type& station : stations) {
      // The negated comparison also drops a station whose distance is NaN.
      if (station.valid == 0 || !(station.distance <= s.Range_nm)) continue;
      StationPlace place;
      if (!PlaceStation(station, is_plan, centre_lat, centre_lon, true_heading, &place)) continue;
      char ident[sizeof station.ident + 1];
      IdentOf(station, ident);
      if (IsOnRoute(route, ident, compared, place.distance_nm)) continue;
      double x, y;
      MapPoint(frame, place.distance_nm, place.rel_bearing_rad * kDegreesPerRadian + reference, &x, &y);
      draw(static_cast<float>(x), static_cast<float>(y), ident);
    }
  };
  if (s.ShowNearestAirports) {
    each_station(nav._10Nearest_Airports, 4, [&](float x, float y, const char* ident) {
      d.DrawEllipseF(graphics, x - 14, y - 14, 28, 28, kBlue);
      d.DrawLineF(graphics, x - 21, y, x - 14, y, kBlue);
      d.DrawLineF(graphics, x + 14, y, x + 21, y, kBlue);
      d.DrawLineF(graphics, x, y - 14, x, y - 21, kBlue);
      d.DrawLineF(graphics, x, y + 14, x, y + 21, kBlue);
      Text(d, graphics, kFont24, ident, x - 18, y - 45, kBlue, 1);
    });
  }
  if (s.ShowNearestNavaids) {
    each_station(nav._10Nearest_Navaids, 3, [&](float x, float y, const char* ident) {
      d.DrawRectF(graphics, x - 19, y - 19, 38, 38, kBlue);
      const float hexagon[][2] = {{x - 15, y}, {x - 8, y - 15}, {x + 8, y - 15}, {x + 15, y},
                                  {x + 8, y + 15}, {x - 8, y + 15}, {x - 15, y}};
      for (size_t i = 0; i + 1 < std::size(hexagon); ++i)
        d.DrawLineF(graphics, hexagon[i][0], hexagon[i][1], hexagon[i + 1][0], hexagon[i + 1][1], kBlue);
      Text(d, graphics, kFont24, ident, x + 24, y - 45, kBlue, 0);
    });
  }
}
