/*
 * Prepares one navigation picture and hands it to DrawNavFormatBody. For each picture
 * DrawNavFormat tests the blocks it needs, brings the clip regions of the surface's slot into line
 * with its size, copies the side's values into NdSnap and sets the shared font and pen state.
 * NdSnap is a single global for both sides, so it has to be refilled before each picture, and a
 * field a branch leaves alone keeps what an earlier picture put there. The clip regions instead
 * live in one slot per surface and outlast the picture, until a change of size has them freed and
 * built again.
 */
#include "display/NavFormat.h"
#include "display/PfdFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/NavMapElements.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Region.h"

NdSnapshot NdSnap;
float MfdPenWidth = 5;
float MfdWidePenWidth = 8;

namespace {

constexpr gdiplus::TextRenderingHint kAntiAlias = 4;
constexpr int kWxrOverlay = 2;
constexpr int kTerrainOverlay = 1;

std::array<NdClipSlot, kNdClipSlotCount> g_slots;
bool g_wx_tables_made = false;  // the weather picture tables are made once per process

// Logical window points scaled to the slot's pixels, truncating.
struct LogicalToPixels {
  gdi::SIZE extent;
  // Truncates toward zero after a 64-bit product. On a surface 501 pixels wide, x 53 becomes 26
  // and x -137 becomes -68.
  gdi::POINT operator()(int32_t x, int32_t y) const {
    return {static_cast<int32_t>(int64_t{x} * extent.cx / 1002), static_cast<int32_t>(int64_t{y} * extent.cy / 1336)};
  }
};

gdi::HRGN PolygonRegion(const LogicalToPixels& scale, std::initializer_list<gdi::POINT> logical) {
  std::vector<gdi::POINT> points;
  for (const gdi::POINT& p : logical) points.push_back(scale(p.x, p.y));
  return gdi::CreatePolygonRgn(points.data(), static_cast<int>(points.size()), gdi::ALTERNATE);
}

// The polygon within the compass circle. The circle loses everything outside
// the polygon: a cut-out of the box around both with the polygon's outline
// as a hole (one alternate-fill outline: the box, then the polygon, joined by
// an edge walked both ways).
gdi::HRGN PolygonInCircle(const LogicalToPixels& scale, gdi::HRGN circle, std::initializer_list<gdi::POINT> logical) {
  std::vector<gdi::POINT> points;
  for (const gdi::POINT& p : logical) points.push_back(scale(p.x, p.y));
  gdi::RECT box{};
  gdi::GetRgnBox(circle, &box);
  for (const gdi::POINT& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  // One pixel beyond both shapes, so the polygon's hole does not touch the outer edge of the
  // cut-out.
  const gdi::POINT corner{box.left - 1, box.top - 1};
  std::vector<gdi::POINT> outline{corner, {box.right + 1, box.top - 1}, {box.right + 1, box.bottom + 1},
                                  {box.left - 1, box.bottom + 1}, corner};
  outline.insert(outline.end(), points.begin(), points.end());
  // Repeats the first point to close the hole. The implied last edge then runs back to the corner
  // along the edge it came by, and encloses nothing.
  outline.push_back(points.front());
  const gdi::HRGN outside = gdi::CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), gdi::ALTERNATE);
  // CombineRgn writes into an existing region, so an empty one is made first. The circle is left
  // as it was for the next polygon, and the result belongs to the caller.
  const gdi::HRGN result = gdi::CreateRectRgn(0, 0, 0, 0);
  gdi::CombineRgn(result, circle, outside, gdi::RGN_DIFF);
  gdi::DeleteObject(outside);
  return result;
}

// The record of a NavSources index, or null for an index beyond the table.
const NavSourceType* SourceRecord(const NavSystemData& nav, uint8_t index) {
  return index < NavSystemData::kSourceCount ? &nav.NavSources[index] : nullptr;
}

int BearingKind(uint8_t source) {
  switch (source) {
    case 1:
    case 3: return 1;
    case 2:
    case 4: return 2;
    case 7:
    case 8: return 3;
    case 9: return 4;
    default: return 0;
  }
}

// The kind is set even when the source has no record, in which case the bearing stays as it was.
// With a record, the pointer is passed on whether or not it is valid, so a reader must go by the
// flag.
void TakeBearing(const NavSystemData& nav, uint8_t source, bool& valid, float& bearing, int& kind) {
  kind = BearingKind(source);
  const NavSourceType* record = SourceRecord(nav, source);
  if (record == nullptr) {
    valid = false;
    return;
  }
  valid = record->pointer_valid != 0;
  TakeFinite(bearing, static_cast<float>(+record->pointer));
}

// Writes into the navigation block itself, not the snapshot. The difference in radians is not
// wrapped: a bearing of 0.1 with a heading of 6.0 gives -5.9.
void WriteRelativeBearings(_10Nearest_stations_data_type (&stations)[10], double true_heading_rad) {
  for (_10Nearest_stations_data_type& station : stations)
    station.rel_bearing = static_cast<float>(station.bearing - true_heading_rad);
}

// Boils the overlay choice and the radar mode down to one status number. Status 10 and tilt 0
// stand unless a branch below replaces them; StabOff is written with the weather overlay alone and
// otherwise keeps its old value.
void TakeOverlayStatus(NdSnapshot& s, const EFIS_MFD_DataType& record, const WXRSystemData& wxr) {
  s.WxTerrStatus = 10;
  s.AntennaTilt_dgr = 0;
  const uint8_t mode = wxr.wxr_mode;
  if (record.wxrDisplay == kWxrOverlay) {
    if (mode <= 2) {
      s.WxTerrStatus = mode;
    } else if (mode == 3) {
      s.WxTerrStatus = wxr.WXR_submode == 1 ? 5 : wxr.WXA_requested != 0 ? 4 : 3;
    }
    // Comes after the mode so that an antenna failure overrides it; mode 0 keeps its status 0.
    if (mode != 0 && wxr.ant_fail != 0) s.WxTerrStatus = 6;
    TakeFinite(s.AntennaTilt_dgr, static_cast<float>(+wxr.ant_tilt_dgr));
    s.StabOff = wxr.ant_stab_on == 0;
  } else if (record.wxrDisplay == kTerrainOverlay) {
    s.WxTerrStatus = 7;
  } else {
    s.WxTerrStatus = mode == 3 ? 9 : 10;
  }
}

void TakeTcas(NdSnapshot& s, const EFIS_MFD_DataType& record, const TCASSystemData& tcas) {
  // The failure flag the map reads lies in the spare byte after the vision
  // count; nothing sets it yet.
  const bool failed = tcas.spare != 0;
  const uint8_t mode = tcas.TCAS_mode;
  const uint8_t test = tcas.TCAS_test_active;
  // Reads Range_nm, so TakeNdSnapshot must set the range before calling here. Traffic needs a TCAS
  // mode or a test, no failure, a range of 40 or less, the side's traffic choice and the arc
  // format.
  s.TrafficShown = (mode != 0 || test != 0) && !failed && s.Range_nm <= 40 && record.tcasDisplay != 0 &&
                   record.planMode == 0;
  s.TcasAuto = mode != 0 && !failed && !s.TrafficShown;
  if (failed) {
    s.TcasStatus = 0;
  } else if (test != 0) {
    // Failure outranks a test and a test outranks the mode. Modes 0, 1 and 2 become 4, 2 and 1; a
    // higher mode leaves the status as it was.
    s.TcasStatus = 3;
  } else if (mode <= 2) {
    s.TcasStatus = mode == 0 ? 4 : mode == 1 ? 2 : 1;
  }
  switch (tcas.TCAS_altitude_window) {
    case 0: s.TcasAltWindow = 1; break;
    case 1: s.TcasAltWindow = 2; break;
    case 2: s.TcasAltWindow = 0; break;
    default: break;
  }
  s.TcasAbsolute = tcas.TCAS_abs_altitude;
  s.TcasTestOk = test == 1 || test == 2;
}

}  // namespace

NdClipSlot& NdClipSlotOf(int slot) { return g_slots[static_cast<size_t>(std::clamp(slot, 0, kNdClipSlotCount - 1))]; }

// Needs the slot's extent set beforehand. The old handles are overwritten without being deleted,
// so a slot that holds regions must go through FreeNdClipRegions first. Setting the marker is left
// to the caller.
void BuildNdClipRegions(int slot) {
  if (slot < 0 || slot >= kNdClipSlotCount) return;
  NdClipSlot& s = g_slots[static_cast<size_t>(slot)];
  const LogicalToPixels scale{s.extent};
  NdClipRegions& r = s.regions;
  r.ClipCompassBand = PolygonRegion(scale, {{53, 297}, {0, 244}, {0, 38}, {994, 38}, {994, 244}, {941, 297}});
  const gdi::POINT plan_a = scale(60, 52), plan_b = scale(934, 926);
  r.ClipPlanCircle = gdi::CreateEllipticRgn(plan_a.x, plan_a.y, plan_b.x, plan_b.y);
  // The compass circle in logical units: centre 497, 745 and radius 634. It reaches past the left
  // and right edges of the 1002-unit window, and the four polygons below cut it down.
  const gdi::POINT circle_a = scale(-137, 111), circle_b = scale(1131, 1379);
  const gdi::HRGN circle = gdi::CreateEllipticRgn(circle_a.x, circle_a.y, circle_b.x, circle_b.y);
  r.ClipMapArc =
      PolygonInCircle(scale, circle, {{59, 115}, {59, 492}, {232, 965}, {762, 965}, {935, 492}, {935, 115}});
  r.ClipWxArc = PolygonInCircle(scale, circle, {{64, 107}, {64, 578}, {188, 740}, {817, 740}, {936, 578}, {936, 107}});
  r.ClipWxSector = PolygonInCircle(scale, circle, {{59, 107}, {59, 298}, {497, 740}, {938, 294}, {938, 107}});
  r.ClipHeadingLine = PolygonInCircle(
      scale, circle, {{59, 109}, {59, 487}, {185, 728}, {185, 876}, {809, 876}, {809, 728}, {917, 487}, {917, 109}});
  gdi::DeleteObject(circle);
  ResetNdHeadingLineCounters();
  if (!g_wx_tables_made) {
    InitWxPicture();
    g_wx_tables_made = true;
  }
  ResetWxPictures();
}

// Clears each handle after deleting it, so a second call deletes nothing, and zeroes the marker so
// the next picture builds the slot anew.
void FreeNdClipRegions(int slot) {
  if (slot < 0 || slot >= kNdClipSlotCount) return;
  NdClipSlot& s = g_slots[static_cast<size_t>(slot)];
  for (gdi::HRGN* region : {&s.regions.ClipCompassBand, &s.regions.ClipPlanCircle, &s.regions.ClipMapArc,
                            &s.regions.ClipWxArc, &s.regions.ClipWxSector, &s.regions.ClipHeadingLine}) {
    if (region->value != 0) gdi::DeleteObject(*region);
    *region = {};
  }
  s.marker = 0;
}

// Reads the blocks without testing their pointers, which DrawNavFormat does first. Order matters
// within: the true heading must be in before the wind arrow, and the range before TakeTcas.
void TakeNdSnapshot(const EFIS_MFD_DataType& record, uint8_t side) {
  const DisplayBlockPointers& b = DisplayBlocks();
  NdSnapshot& s = NdSnap;
  const size_t unit = side == 0 ? 0 : 1;
  // The heading's validity and the nearest stations' bearings come from the
  // AHRS the side shows, as its PFD does, so a reversion takes them along.
  const AHRSUnitType& own_ahrs = b.AHRS_->AHRS[record.ahrsSource < 2 ? record.ahrsSource : unit];
  s.MfdRecord = &record;
  s.NdFormat = record.planMode == 0 ? kNdFormatArc : kNdFormatPlan;
  s.ShowNearestNavaids = (record.dataMode & 1) != 0 && PfdSnapshotData().HdgValid != 0;
  s.ShowNearestAirports = (record.dataMode & 2) != 0 && PfdSnapshotData().HdgValid != 0;
  s.HeadingFailed = own_ahrs.outputs.hdg_Valid == 0;
  s.Range_nm = static_cast<float>(+record.range);
  NavSystemData& nav = *b.Nav_;
  const double own_true_heading = own_ahrs.outputs.THDG_rad;
  if (s.ShowNearestNavaids) WriteRelativeBearings(nav._10Nearest_Navaids, own_true_heading);
  if (s.ShowNearestAirports) WriteRelativeBearings(nav._10Nearest_Airports, own_true_heading);

  const uint8_t source = record.NAVSource;
  switch (source) {
    case 7: s.NavSourceKind = 0; break;
    case 1: s.NavSourceKind = 1; break;
    case 3: s.NavSourceKind = 2; break;
    case 8: s.NavSourceKind = 3; break;
    default: break;
  }
  if (const NavSourceType* active = SourceRecord(nav, source)) {
    // The autopilot's back-course source flies the needle the other way.
    const double needle = b.AFCS_->outputs.BC_source == source ? -active->needle : +active->needle;
    TakeFinite(s.Needle, static_cast<float>(needle));
    s.NeedleAvail = active->needle_avail != 0;
    s.NavCourse = SaturatingCast<int32_t>(active->selected_course);
    const uint8_t to_from = active->to_from;
    s.ToFrom = to_from == 1 || to_from == 2 ? to_from : 0;
  }
  s.FmsNeedleAvail = nav.NavSources[side == 0 ? 7 : 8].needle_avail != 0;
  TakeFinite(s.CrossTrack_nm, static_cast<float>(+b.FMC_->FMC[unit].nav.cross_track));
  s.Dme1Valid = nav.NavSources[5].dme_valid != 0;
  TakeFinite(s.Dme1Distance_nm, static_cast<float>(+nav.NavSources[5].dme_distance));
  s.Dme2Valid = nav.NavSources[6].dme_valid != 0;
  TakeFinite(s.Dme2Distance_nm, static_cast<float>(+nav.NavSources[6].dme_distance));

  // The headings come from the AHRS the side selected; sources beyond the
  // two units change nothing.
  if (record.ahrsSource < 2) {
    float magnetic = s.MagHeading_dgr;
    if (TakeFinite(magnetic, static_cast<float>(own_ahrs.outputs.MHDG_rad * kDegreesPerRadian))) {
      // Adds one turn to a heading at or below 0, so 0 becomes 360 and -10 becomes 350.
      s.MagHeading_dgr = magnetic <= 0 ? magnetic + 360 : magnetic;
    }
    TakeFinite(s.TrueHeading_dgr, static_cast<float>(own_ahrs.outputs.THDG_rad * kDegreesPerRadian));
  }
  s.HeadingBug_dgr = static_cast<float>(side == 0 ? +b.EFISdata_->bugs.HDG_L_bug : +b.EFISdata_->bugs.HDG_R_bug);
  const FDESystemData& fde = *b.fdeData_;
  TakeFinite(s.WDA_dgr, static_cast<float>(fde.flightInstrumentData.WDA_rad * kDegreesPerRadian));
  TakeFinite(s.WindSpeed_kts, static_cast<float>(+fde.environmentalData.windSpeed_kt));
  float arrow = s.WindArrow_dgr;
  // The half turn reverses the wind direction, and taking off the true heading makes it relative
  // to the nose. Wind 270 with heading 30 gives 420, wrapped below to 60.
  if (TakeFinite(arrow, static_cast<float>(fde.environmentalData.windDirection_dgr - s.TrueHeading_dgr + 180))) {
    if (arrow >= 360) arrow -= 360;
    else if (arrow < 0) arrow += 360;
    s.WindArrow_dgr = arrow;
  }
  TakeFinite(s.GS_kts, static_cast<float>(+fde.GS));
  // Cleared first, so an air data source other than 0 or 1 leaves the airspeed invalid while its
  // old figure stays.
  s.TasValid = false;
  if (record.adcSource < 2) {
    const airdataDataOutputType& adc = b.airData_->ADC[record.adcSource].outputs;
    TakeFinite(s.TAS_kts, static_cast<float>(+adc.TAS));
    s.TasValid = adc.invalid == 0;
  }
  TakeOverlayStatus(s, record, *b.WXR_);
  TakeBearing(nav, record.brg1Source, s.Brg1Valid, s.Brg1Bearing_dgr, s.Brg1Kind);
  TakeBearing(nav, record.brg2Source, s.Brg2Valid, s.Brg2Bearing_dgr, s.Brg2Kind);
  s.AttHdgSourceSelector = b.EFISdata_->ESCP_controls.EFIS_atthdg_source_selector;
  TakeTcas(s, record, *b.TCAS_);
}

// Returns the redraw interval: the fixed one when a block is missing or the variant is above 2,
// else what the body returns. The variant limit also bounds the slot index worked out below.
uint32_t DrawNavFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant,
                       bool is_engine_display) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  if (!drawing || !b.fonts || !b.EFISdata_ || !b.AHRS_ || !b.Nav_ || !b.AFCS_ || !b.FMC_ || !b.fdeData_ ||
      !b.airData_ || !b.WXR_ || !b.TCAS_ || variant > 2)
    return kNavFormatInterval;
  side = side == 0 ? 0 : 1;
  const EFIS_MFD_DataType& record = side == 0 ? b.EFISdata_->MFD1_ : b.EFISdata_->MFD2_;
  // Each surface keeps its own regions: sharing a slot between surfaces of
  // different sizes would rebuild it, and wipe the weather picture, on every
  // alternate picture.
  const int slot = is_engine_display ? kNdEngineDisplaySlot + variant : side + 2 * variant;
  NdClipSlot& clips = g_slots[static_cast<size_t>(slot)];
  gdi::GetViewportExtEx(dc, &clips.extent);
  // A slot without the marker holds no regions, so it is built straight away; one whose size has
  // changed is freed first, or its old handles would leak.
  if (clips.marker != kNdClipRegionsBuilt) {
    BuildNdClipRegions(slot);
    clips.built_extent = clips.extent;
    clips.marker = kNdClipRegionsBuilt;
  } else if (clips.extent.cx != clips.built_extent.cx || clips.extent.cy != clips.built_extent.cy) {
    FreeNdClipRegions(slot);
    BuildNdClipRegions(slot);
    clips.built_extent = clips.extent;
    clips.marker = kNdClipRegionsBuilt;
  }
  TakeNdSnapshot(record, side);
  NavFormatRange = NdSnap.Range_nm;  // the map symbols size by it

  FontFaceSelector = variant == 0 ? 0 : 1;
  MfdPenWidth = variant == 0 ? 7.5f : 5.0f;
  MfdWidePenWidth = variant == 0 ? 12.0f : 8.0f;
  // Text contrast and the string format's near alignment are what the
  // drawing stand-in always uses; only the rendering hint is kept.
  if (graphics) graphics->SetTextRenderingHint(kAntiAlias);
  gdiplus::Pen& pen = *drawing->pen;
  // No lower limit of 6 here, unlike the system pages: variant 1 with a base width under 5 draws
  // at 5.
  pen.SetWidth(std::max(MfdPenWidth, BasePenWidth));
  pen.SetLineJoin(gdiplus::LineJoinBevel);
  pen.SetStartCap(gdiplus::LineCapRound);
  pen.SetEndCap(gdiplus::LineCapRound);
  pen.SetDashCap(gdiplus::DashCapFlat);
  pen.SetAlignment(gdiplus::PenAlignmentCenter);
  return static_cast<uint32_t>(DrawNavFormatBody(dc, graphics, record, side, slot));
}
