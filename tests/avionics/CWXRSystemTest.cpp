/*
 * Exercises the weather radar from its controls to the picture handed to the two displays. Tests
 * set knobs, selectors, breakers and aircraft position, run passes, and read the mode, antenna and
 * overlay values. Stations come from a generated file, are selected by range and bearing, and get
 * their weather through a request and answer exchange in which the test plays the host. Other
 * tests skip that path: they fill the station list by hand and call the building steps directly,
 * where beam heights must be updated before a picture is built and a picture built before it is
 * published. The last two compare whole pictures.
 */
#include "avionics/CWXRSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "avionics/CEGPWSSystem.h"
#include "blocks/ASNSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "tests/support/AvionicsTestBed.h"
#include "tests/support/LogCapture.h"
#include "tools/TerrainFileWriter.h"
#include "tools/WxMappingWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kFtPerMetre = 3.2808399;

// The point a distance along a great circle from a start, on an initial bearing.
void Destination(double lat_deg, double lon_deg, double bearing_deg, double nm, float* out_lat, float* out_lon) {
  // Divides by the nautical miles in one radian of arc, 10800 / pi, so 60 NM becomes 0.01745 rad,
  // or one degree. Bearings are clockwise from north.
  const double d = nm / 3437.746770784939, b = bearing_deg * kRadPerDeg;
  const double lat = lat_deg * kRadPerDeg, lon = lon_deg * kRadPerDeg;
  const double lat2 = std::asin(std::sin(lat) * std::cos(d) + std::cos(lat) * std::sin(d) * std::cos(b));
  const double lon2 =
      lon + std::atan2(std::sin(b) * std::sin(d) * std::cos(lat), std::cos(d) - std::sin(lat) * std::sin(lat2));
  *out_lat = static_cast<float>(lat2 / kRadPerDeg);
  *out_lon = static_cast<float>(lon2 / kRadPerDeg);
}

// The bearing starts at 50 N 8 E, where the fixture puts the aircraft. With its heading of 0, the
// bearing given here is also the relative bearing.
WxStation StationAt(const char* ident, double bearing_deg, double nm) {
  WxStation s;
  s.ident = ident;
  Destination(50.0, 8.0, bearing_deg, nm, &s.lat_deg, &s.lon_deg);
  return s;
}

// The base is in hundreds of feet above the station: 20 stands for 2,000 ft. Fields without a
// parameter are zero.
WxCloudLayer Layer(uint8_t type, uint8_t coverage, int16_t base, uint8_t rate = 0) {
  WxCloudLayer l{};
  l.cloudType = type;
  l.coverage = coverage;
  l.base = base;
  l.precipRate = rate;
  return l;
}

// Gives each test its own folder tree and an airborne aircraft at 3,000 m heading north, with two
// breakers powered. wxr and w refer into bed, so bed is declared before them.
class WXRTest : public testing::Test {
 protected:
  WXRTest() : bed("CWXRSystem"), wxr(*bed.system), w(*wxr.block()) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the suite and the test, so a station file written by one test is
    // not picked up by another.
    root = fs::current_path() / "wxr" / (std::string(info->test_suite_name()) + "." + info->name());
    // Removes what an earlier run left, which would otherwise be read as this run's station file.
    fs::remove_all(root);
    // The install folder is host/a/b/c and the station file lies under host/weather, three levels
    // up and down again, so the depth of this tree matters.
    fs::create_directories(root / "host" / "a" / "b" / "c");
    fs::create_directories(root / "host" / "weather");
    (root / "host" / "a" / "b" / "c").string().copy(bed.states->installFolder, sizeof bed.states->installFolder - 1);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 8, true);
    bed.SetBreakerPowered("electricsData_->CBs.Avionics[1]", 8, true);
    bed.SetOnGround(false);
    bed.Position().latitude_rad = 50.0 * kRadPerDeg;
    bed.Position().longitude_rad = 8.0 * kRadPerDeg;
    bed.Position().altitude_m = 3000.0;
    bed.Position().heading_rad = 0.0;
  }

  std::string StationFile() const { return (root / "host" / "weather" / "wxmapping.bin").string(); }
  // Writes the station file and has the system read it again with Reset. A failed ASSERT here
  // leaves Install but not the calling test, which goes on to its own checks.
  void Install(const std::vector<WxStation>& stations) {
    std::string error;
    ASSERT_TRUE(WriteWxMappingFile(StationFile(), stations, &error)) << error;
    wxr.Reset();
  }
  void Pass(int n = 1) {
    for (int k = 0; k < n; ++k) wxr.Update();
  }
  // The host's side of one observation: an answer for the station asked.
  void Answer(const std::vector<WxCloudLayer>& layers, bool valid = true) {
    // The identifier of the pending request is copied back, terminator included, so the answer
    // belongs to the station that was asked for. obs_received goes last, since it announces the
    // finished answer. The caller keeps the number of layers within obs_layers.
    std::memcpy(w.obs_ident, w.obs_request_ident, 5);
    w.obs_layer_count = static_cast<uint8_t>(layers.size());
    for (size_t k = 0; k < layers.size(); ++k) w.obs_layers[k] = layers[k];
    w.obs_valid = valid ? 1 : 0;
    w.obs_received = 1;
  }
  // strnlen stops after 5 bytes, so the field is read within its bounds even without a terminator.
  std::string Requested() const { return std::string(w.obs_request_ident, strnlen(w.obs_request_ident, 5)); }
  // Searches the current selection, not the whole file, and gives null when the station was not
  // selected. The pointer leads to the live record, so later changes show through it.
  const WxMappingRecord* Listed(const char* ident) const {
    for (int k = 0; k < wxr.nearbyCount; ++k)
      if (std::strcmp(wxr.nearby[k]->ident, ident) == 0) return wxr.nearby[k];
    return nullptr;
  }
  MFDOverlayType& Overlay(int side) { return side == 0 ? bed.efis->MFD1Overlay : bed.efis->MFD2Overlay; }
  int ColouredCells(int side) {
    int n = 0;
    for (const auto& row : Overlay(side).MFD_overlay_sections)
      for (uint8_t cell : row) n += cell != 0 ? 1 : 0;
    return n;
  }
  // What the display does with the handshakes once it has drawn.
  void DisplayTakes(int side) {
    // Both handshake bytes are cleared, so one that is set later must have been set again by the
    // system.
    Overlay(side).MFD_overlay_sections_rdy = 0;
    Overlay(side).MFD_overlay_forceclear = 0;
  }

  fs::path root;
  AvionicsTestBed<CWXRSystem> bed;
  CWXRSystem& wxr;
  WXRSystemData& w;
};

TEST_F(WXRTest, ConstructionDefaults) {
  EXPECT_EQ(+w.controls.tilt_cntrl, 0x8000);
  EXPECT_EQ(+w.ant_pos_dgr, -45.0);
  EXPECT_EQ(+w.ant_tilt_dgr, 4.9);
  EXPECT_EQ(+w.ant_stab_on, 1);
  // The arc table is 0 in column 52, the centre, and 21 at the left edge.
  EXPECT_EQ(wxr.arcTable[52], 0);
  EXPECT_EQ(wxr.arcTable[0], 21);
  // Row 3 and column 56, four to the right of the centre, make a 3-4-5 triangle: 5 cells, held as
  // 50 tenths.
  EXPECT_EQ(wxr.rangeTable[3][56], 50);
  EXPECT_EQ(wxr.RateDivider(), 8);
}

TEST_F(WXRTest, KnobsConvertToTheirEnds) {
  struct Case {
    uint16_t knob;
    double tilt, gain;
  };
  // The gain runs from 0.125 upward by 1.875 x knob / 65536: half way it is 1.0625, and the top
  // position gives 1.99997, which is why it stays below 2. The tilt is not symmetric, with -15.9
  // at one end and 15.0 at the other.
  for (const Case& c : {Case{0, -15.9, 0.125}, Case{0x8000, 0.0, 1.0625}, Case{0xFFFF, 15.0, 1.99998}}) {
    w.controls.mode_cntrl = 1;
    w.controls.tilt_cntrl = c.knob;
    w.controls.gain_cntrl = c.knob;
    Pass();
    EXPECT_DOUBLE_EQ(+w.ant_tilt_dgr, c.tilt) << c.knob;
    EXPECT_NEAR(+w.ant_gain, c.gain, 1e-5) << c.knob;
    EXPECT_LT(+w.ant_gain, 2.0);
  }
  w.controls.stab_off_cntr = 1;
  // With stabilisation off, pitch adds to the tilt: 15.0 from the last knob position plus 2.0
  // gives 17.0.
  bed.Position().pitch_rad = 2.0 * kRadPerDeg;
  Pass();
  EXPECT_EQ(+w.ant_stab_on, 0);
  EXPECT_NEAR(+w.ant_eff_tilt_dgr, 17.0, 1e-9);
}

TEST_F(WXRTest, AntennaSweepsAndParksBeforeOff) {
  w.controls.mode_cntrl = 3;
  // The antenna starts at -45 degrees and needs 58 passes to reach +45; the pass after that is
  // where the motor direction is looked at.
  Pass(58);
  EXPECT_EQ(+w.wxr_mode, 3);
  EXPECT_EQ(+w.ant_pos_dgr, 45.0);
  Pass();
  EXPECT_EQ(+w.ant_motor_dir, 1);
  // Puts the antenna at the far end, so that parking takes the full 58 passes back to -45.
  w.ant_pos_dgr = 45.0;
  w.controls.mode_cntrl = 0;
  Pass(58);
  EXPECT_EQ(+w.ant_pos_dgr, -45.0);
  // Off waits for the antenna: the mode stays at 3 until it is parked, and the next pass drops the
  // mode and stops the motor together.
  EXPECT_EQ(+w.wxr_mode, 3);
  Pass();
  EXPECT_EQ(+w.wxr_mode, 0);
  EXPECT_EQ(+w.ant_motor_dir, 0);
  // Without radar power the mode drops at once.
  w.controls.mode_cntrl = 1;
  Pass();
  EXPECT_EQ(+w.wxr_mode, 1);
  bed.SetBreakerPowered("electricsData_->CBs.Avionics[2]", 8, false);
  Pass();
  EXPECT_EQ(+w.wxr_mode, 0);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.Avionics[2]", 8), 19);
}

// The selector stays at ON while the mode is held at standby and the submode is reset. The second
// pass shows that the mode does not flip back.
TEST_F(WXRTest, OnTheGroundOnFallsBackToStandby) {
  bed.SetOnGround(true);
  w.controls.mode_cntrl = 3;
  w.WXR_submode = 1;
  Pass();
  EXPECT_EQ(+w.wxr_mode, 1);
  EXPECT_EQ(+w.WXR_submode, 0);
  Pass();
  EXPECT_EQ(+w.wxr_mode, 1);
}

TEST_F(WXRTest, AntennaFailureClearsAfterSelectorOffFor321Passes) {
  w.ant_fail = 1;
  // These 100 passes with the selector off must not count. If they did, the failure would clear
  // 221 passes into the next stretch, well before the 320 checked below.
  Pass(100);
  w.controls.mode_cntrl = 1;  // another position restarts the count
  Pass();
  w.controls.mode_cntrl = 0;
  Pass(320);
  EXPECT_EQ(+w.ant_fail, 1);
  Pass();
  EXPECT_EQ(+w.ant_fail, 0);
}

// The pattern comes with the 112th pass; until then the showing side is told to clear. The right
// side has a range but is not set to show weather, so it must stay untouched.
TEST_F(WXRTest, TestPatternAfter112PassesOnTheShowingSideOnly) {
  bed.efis->MFD1_.wxrDisplay = 2;
  bed.efis->MFD1_.range = 40;
  bed.efis->MFD2_.range = 40;
  w.controls.mode_cntrl = 2;
  Pass(111);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections_rdy, 0);
  EXPECT_EQ(+Overlay(0).MFD_overlay_forceclear, 1);
  Pass();
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections_rdy, 1);
  // The rings go by squared distance in cells. Row 20 in the centre column lies at 400, the inner
  // bound, and is coloured; row 19 at 361 is not.
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections[20][52], 32);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections[19][52], 0);
  EXPECT_EQ(+Overlay(1).MFD_overlay_sections_rdy, 0);
  EXPECT_EQ(+Overlay(1).MFD_overlay_sections[20][52], 0);
  // Ring bounds for range 40: 400, 1444, 3136, 5476, 8464.
  struct Ring {
    int row;
    uint8_t code;
  };
  // A bound belongs to the ring outside it. Row 38 lies at 38 x 38 = 1,444 and has code 64
  // already, while row 37 at 1,369 still has 32; rows 56 and 74 behave the same way at 3,136 and
  // 5,476.
  for (const Ring& r : {Ring{37, 32}, Ring{38, 64}, Ring{55, 64}, Ring{56, 128}, Ring{73, 128}, Ring{74, 8}})
    EXPECT_EQ(+Overlay(0).MFD_overlay_sections[r.row][52], r.code) << r.row;
  // A range of 0 leaves the side blank instead of dividing by it.
  bed.efis->MFD1_.range = 0;
  Pass();
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections[20][52], 0);
}

// Standby transmits nothing: the test pattern goes on entering it and no
// picture comes back however long it stays there.
TEST_F(WXRTest, StandbyClearsTheTestPatternAndStaysBlank) {
  bed.SetOnGround(true);
  bed.efis->MFD1_.wxrDisplay = 2;
  bed.efis->MFD1_.range = 40;
  w.controls.mode_cntrl = 2;
  Pass(120);
  // Makes sure that there is a pattern to clear; otherwise the zero count in standby would prove
  // nothing.
  ASSERT_GT(ColouredCells(0), 1000);
  // Takes the clear request away first, so the one found after entering standby comes from that
  // change.
  DisplayTakes(0);
  w.controls.mode_cntrl = 1;
  Pass();
  EXPECT_EQ(+w.wxr_mode, 1);
  EXPECT_EQ(ColouredCells(0), 0);
  EXPECT_EQ(+Overlay(0).MFD_overlay_forceclear, 1);
  DisplayTakes(0);
  // Past warm-up, and with the selector at ON, which on the ground is standby.
  Pass(1000);
  w.controls.mode_cntrl = 3;
  Pass(200);
  EXPECT_EQ(+w.wxr_mode, 1);
  EXPECT_EQ(ColouredCells(0), 0);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections_rdy, 0);
}

TEST_F(WXRTest, WarmUpPatternThenBlankThenScanning) {
  bed.efis->MFD1_.wxrDisplay = 2;
  bed.efis->MFD2_.wxrDisplay = 2;
  w.controls.mode_cntrl = 3;
  Pass();
  for (int side = 0; side < 2; ++side) {
    // Row 0 is coloured in the five columns 50 to 54, that is, up to two cells from the centre
    // column.
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections[0][50], 16);
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections[0][54], 16);
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections[0][49], 0);
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections[0][55], 0);
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections[10][37], 0);  // |j - 52| = i + 5
  }
  // Together with the pass above this makes 799. The pattern is still there, and the 800th pass
  // blanks it on both sides.
  Pass(798);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections[10][52], 16);
  Pass();
  EXPECT_EQ(wxr.warmUpCounter, 800);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections[10][52], 0);
  EXPECT_EQ(+Overlay(1).MFD_overlay_sections[10][52], 0);
}

TEST_F(WXRTest, StationFileRecordsAreReadAsGiven) {
  // Longitude 200 and an elevation below sea level are there to be changed on reading: 200 becomes
  // 200 - 360 = -160 degrees, and -50 ft becomes 0.
  WxStation far{"FARL", 50.0f, 200.0f, -50.0f, {}};
  WxStation extra{"EXTR", 45.5f, 7.25f, 1000.0f, {1, 2, 3, 4, 5}};
  Install({far, extra});
  ASSERT_EQ(wxr.stationCount, 3);
  EXPECT_STREQ(wxr.stations[0].ident, "????");
  EXPECT_STREQ(wxr.stations[1].ident, "FARL");
  EXPECT_NEAR(+wxr.stations[1].lon, -160.0 * kRadPerDeg, 1e-6);
  EXPECT_EQ(+wxr.stations[1].elevation, 0.0f);
  EXPECT_STREQ(wxr.stations[2].ident, "EXTR");
  EXPECT_NEAR(+wxr.stations[2].lat, 45.5 * kRadPerDeg, 1e-6);
  // Elevations are kept in metres: 1,000 ft becomes about 304.8.
  EXPECT_NEAR(+wxr.stations[2].elevation, 1000.0 / kFtPerMetre, 1e-3);
}

TEST_F(WXRTest, CutOrMissingStationFileIsLoggedAndLeftOut) {
  LogCapture log;
  WxStation two = StationAt("TWO ", 0, 60);
  // The five extra bytes end the last record. Cutting 3 bytes stops inside them; cutting 10 takes
  // all five and reaches into the numbers before them.
  two.extra = {1, 2, 3, 4, 5};
  std::vector<uint8_t> image = WxMappingImage({StationAt("ONE ", 0, 50), two});
  for (size_t cut : {size_t{3}, size_t{10}}) {  // into the extra bytes, into the numbers
    std::vector<uint8_t> shorter(image.begin(), image.end() - static_cast<std::ptrdiff_t>(cut));
    std::string error;
    // The helper for terrain files writes any bytes as they are, so it serves for a damaged
    // station file too.
    ASSERT_TRUE(WriteTerrainFile(StationFile(), shorter, &error)) << error;
    log.Clear();
    wxr.Reset();
    EXPECT_EQ(wxr.stationCount, 2) << cut;
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("cut record")) << cut;
  }
  // No file, a FIFO nobody writes, and a file far larger than any station
  // list (sparse, so it costs no disk), refused unread with its size.
  for (const char* kind : {"missing", "FIFO", "too large"}) {
    SCOPED_TRACE(kind);
    fs::remove(StationFile());
    if (std::string(kind) == "FIFO") {
      ASSERT_EQ(::mkfifo(StationFile().c_str(), 0600), 0);
    } else if (std::string(kind) == "too large") {
      std::ofstream(StationFile(), std::ios::binary).put('A');
      // One byte is written and the length then extended to 2^30 = 1,073,741,824 bytes, the number
      // the log line must name.
      ASSERT_EQ(::truncate(StationFile().c_str(), off_t{1} << 30), 0);
    }
    log.Clear();
    wxr.Reset();
    EXPECT_EQ(wxr.stationCount, 0);
    EXPECT_EQ(wxr.stations, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("wxmapping.bin"));
    if (std::string(kind) == "too large") {
      EXPECT_TRUE(log.Contains("1073741824 bytes, more than the 16 MiB")) << log.lines()[0];
    }
  }
  fs::remove(StationFile());
  // The radar scans without stations.
  w.controls.mode_cntrl = 3;
  // Past the 800 passes of warm-up, so scanning starts without running them.
  wxr.warmUpCounter = 960;
  bed.efis->MFD1_.wxrDisplay = 2;
  bed.efis->MFD1_.system_page = 6;
  bed.efis->MFD1_.range = 80;
  Pass(60);
  EXPECT_EQ(wxr.nearbyCount, 0);
  EXPECT_EQ(+w.obs_request_ident[0], 0);
}

TEST_F(WXRTest, StationsAreSelectedByBearingDependentRange) {
  // The pairs bracket a reach that shrinks away from the nose: 300 NM is taken straight ahead but
  // not abeam, the limit at 60 degrees lies between 265 and 275 NM, and behind it lies between 85
  // and 95 NM.
  Install({StationAt("AHED", 0, 300), StationAt("ABEA", 90, 300), StationAt("S265", 60, 265),
           StationAt("S275", 60, 275), StationAt("AFT1", 180, 85), StationAt("AFT2", 180, 95)});
  wxr.SelectStations();
  EXPECT_STREQ(wxr.nearby[0]->ident, "????");
  EXPECT_NE(Listed("AHED"), nullptr);
  EXPECT_EQ(Listed("ABEA"), nullptr);
  EXPECT_NE(Listed("S265"), nullptr);
  EXPECT_EQ(Listed("S275"), nullptr);
  EXPECT_NE(Listed("AFT1"), nullptr);
  EXPECT_EQ(Listed("AFT2"), nullptr);
  ASSERT_NE(Listed("AHED"), nullptr);
  EXPECT_NEAR(+Listed("AHED")->distance, 300.0, 0.5);
  EXPECT_NEAR(+Listed("AHED")->relBearing, 0.0, 1e-3);
  // The tolerance is wider than that for the station ahead, since the computed bearing need not
  // match the great-circle one exactly at this distance.
  EXPECT_NEAR(+Listed("S265")->relBearing, 60.0 * kRadPerDeg, 1e-2);
}

TEST_F(WXRTest, ObservationCycleAppliesAnswersAndKeepsTheCursorOnReselection) {
  Install({StationAt("STA1", 0, 100), StationAt("STA2", 10, 120)});
  wxr.SelectStations();
  ASSERT_EQ(wxr.nearbyCount, 3);
  wxr.UpdateStations();
  EXPECT_EQ(Requested(), "????");
  wxr.UpdateStations();  // no answer yet: the request stands
  EXPECT_EQ(Requested(), "????");
  Answer({Layer(10, 4, 20)});
  // One call does both halves: it applies the answer to the station under the cursor, then moves
  // on and requests the next, clearing obs_received.
  wxr.UpdateStations();
  EXPECT_EQ(+wxr.stations[0].flags, 1);
  EXPECT_EQ(Requested(), "STA1");
  EXPECT_EQ(+w.obs_station_index, 1);
  EXPECT_EQ(+w.obs_received, 0);
  // An answer without weather clears the station's flags.
  wxr.nearby[1]->flags = 5;
  Answer({}, false);
  wxr.UpdateStations();
  EXPECT_EQ(+wxr.nearby[1]->flags, 0);
  EXPECT_EQ(Requested(), "STA2");
  // A re-selection keeps the request and the cursor.
  wxr.SelectStations();
  // If a new selection moved the cursor or the request, the answer already on its way would be
  // credited to the wrong station.
  EXPECT_EQ(Requested(), "STA2");
  EXPECT_EQ(+w.obs_station_index, 2);
  Answer({Layer(9, 8, 30, 4)});
  wxr.UpdateStations();
  EXPECT_EQ(+Listed("STA2")->flags, 3);
  EXPECT_EQ(Requested(), "????");
  EXPECT_EQ(+w.obs_station_index, 0);
}

TEST_F(WXRTest, CellIntensityByCloudTypeCoverageAndDistance) {
  struct Case {
    std::vector<WxCloudLayer> layers;
    float distance;
    uint8_t intensity0, intensity1;
  };
  // The same cloud gives 255 at 80 NM but 168 at 40 NM, so nearness lowers the value. With two
  // layers the stronger fills cell 0 although it was reported second: 204 before 76.
  const Case cases[] = {
      {{Layer(10, 4, 20)}, 80.0f, 255, 0},
      {{Layer(10, 4, 20)}, 40.0f, 168, 0},
      {{Layer(1, 8, 20)}, 80.0f, 0, 0},                     // cirrus alone: no cell
      {{Layer(6, 4, 20), Layer(9, 4, 50)}, 100.0f, 204, 76},  // the better layer first
      {{Layer(255, 8, 20)}, 100.0f, 0, 0},                   // unknown type weighs nothing
  };
  for (const Case& c : cases) {
    WxMappingRecord r{};
    r.distance = c.distance;
    // The number of layers is read from the data block and not from the argument, so it has to be
    // set before the call.
    w.obs_layer_count = static_cast<uint8_t>(c.layers.size());
    wxr.ClassifyStationWeather(r, c.layers.data());
    // The flag says that weather is known, so it is set even where no layer makes a cell.
    EXPECT_EQ(+r.flags, 1);
    EXPECT_EQ(+r.cellIntensity[0], c.intensity0) << c.distance;
    EXPECT_EQ(+r.cellIntensity[1], c.intensity1) << c.distance;
  }
  // The cell stands where the observation puts it, the layer's base above
  // the station, met at 3,000 m or at FL220 alike.
  for (double altitude_ft : {3000.0 * kFtPerMetre, 22000.0}) {
    bed.Position().altitude_m = altitude_ft / kFtPerMetre;
    WxMappingRecord r{};
    r.distance = 100.0f;
    r.elevation = static_cast<float>(1645.0 / kFtPerMetre);
    const WxCloudLayer cb = Layer(10, 8, 20, 3);
    w.obs_layer_count = 1;
    wxr.ClassifyStationWeather(r, &cb);
    // 1,645 ft of station elevation plus a base of 2,000 ft gives 3,645 ft, and this cloud is
    // 35,000 ft deep. Own altitude does not enter into it.
    EXPECT_NEAR(+r.cellBase[0], 3645, 1) << altitude_ft;
    EXPECT_EQ(+r.cellTop[0], r.cellBase[0] + 35000) << altitude_ft;
    EXPECT_EQ(+r.flags, 3);
  }
  // A layer reported near the top of the height range is held at 65,535 ft.
  WxMappingRecord high{};
  high.distance = 100.0f;
  high.elevation = 3000.0f;
  const WxCloudLayer cb = Layer(10, 8, 500);
  wxr.ClassifyStationWeather(high, &cb);
  // 3,000 m is 9,842 ft, so the base is 59,842 ft. The top would be 94,842 ft, more than 16 bits
  // can hold, and is held at 65,535 instead of wrapping round to a low height.
  EXPECT_EQ(+high.cellBase[0], static_cast<uint16_t>(50000 + 3000.0 * kFtPerMetre));
  EXPECT_EQ(+high.cellTop[0], 65535);
}

// Fills the station list by hand from its own eight records, so pictures can be tested without a
// station file, a selection or an observation.
class WXRPictureTest : public WXRTest {
 protected:
  WXRPictureTest() {
    std::memset(records, 0, sizeof records);
    wxr.nearbyCount = 0;
  }
  WxMappingRecord& AddStation(float rel_bearing_deg, float distance, uint8_t cell, uint16_t base = 0,
                              uint16_t top = 65535, uint8_t flags = 1) {
    // The list entry points at this record, so a test that changes records[n] later changes what
    // the next build sees. There is room for eight stations.
    WxMappingRecord& r = records[wxr.nearbyCount];
    r.relBearing = static_cast<float>(rel_bearing_deg * kRadPerDeg);
    r.distance = distance;
    r.flags = flags;
    r.cellIntensity[0] = cell;
    r.cellBase[0] = base;
    r.cellTop[0] = top;
    wxr.nearby[wxr.nearbyCount++] = &r;
    return r;
  }
  int32_t ValueAt(int64_t x, int64_t y, uint16_t top, uint16_t bottom) {
    int64_t sx[8], sy[8];
    for (int k = 0; k < wxr.nearbyCount; ++k) {
      // Turns bearing and distance into across and ahead, cut to whole units: bearing 0 at
      // distance 100 gives (0, 100). The points x and y passed in use the same units.
      sx[k] = static_cast<int64_t>(std::sin(+records[k].relBearing) * records[k].distance);
      sy[k] = static_cast<int64_t>(std::cos(+records[k].relBearing) * records[k].distance);
    }
    // 100 is the minimum squared distance, which keeps a point on top of a station from dividing
    // by zero, and 999,999,999 is the start value for the search of the nearest one.
    return wxr.StationValue(x, y, sx, sy, 100, 999'999'999, top, bottom);
  }
  WxMappingRecord records[8];
};

TEST_F(WXRPictureTest, StationWeighting) {
  AddStation(0, 100, 200);
  EXPECT_EQ(ValueAt(0, 0, 5000, 1000), 200);
  // With a single station its value holds everywhere, since its weight is measured against the
  // nearest station, which is itself.
  EXPECT_EQ(ValueAt(300, 700, 5000, 1000), 200);
  // Two stations at equal distance: the larger value.
  AddStation(0, 300, 120);
  // The point lies 100 from both stations, so their weights are equal and the stronger value
  // decides, first 200 and then, once the first station is lowered to 90, the other's 120.
  EXPECT_EQ(ValueAt(0, 200, 5000, 1000), 200);
  records[0].cellIntensity[0] = 90;
  EXPECT_EQ(ValueAt(0, 200, 5000, 1000), 120);
  // Nearer the second station, the first one falls off with the square.
  EXPECT_EQ(ValueAt(0, 300, 5000, 1000), 120);
  // A near station without weather weakens the others.
  wxr.nearbyCount = 0;
  AddStation(0, 100, 0, 0, 0, 0);
  AddStation(0, 200, 200);
  // The dry station is right at the point and the other 100 away. By the square law the latter
  // counts about 200 x 100 / 10000 = 2.
  EXPECT_LT(ValueAt(0, 100, 5000, 1000), 10);
}

TEST_F(WXRPictureTest, PartialBeamCover) {
  AddStation(0, 100, 200, 0, 3000);  // lower half of a 1000..5000 ft window
  // The cell fills 1,000 to 3,000 ft of the window, 2,000 of 4,001 ft counted with both ends. In
  // 1/16384 parts this is 8,189, and 200 x 8189 / 16384 cuts to 99.
  EXPECT_EQ(ValueAt(0, 100, 5000, 1000), 200 * (16384 * 2000 / 4001) / 16384);
  records[0].cellBase[0] = 6000;  // above the window
  records[0].cellTop[0] = 9000;
  EXPECT_EQ(ValueAt(0, 100, 5000, 1000), 0);
}

TEST_F(WXRPictureTest, BlankSectorEdgeAndColourThresholds) {
  AddStation(0, 30, 230);
  bed.efis->MFD1_.range = 80;
  // Building reads the beam heights and publishing reads the built picture, so these calls have to
  // come in this order.
  wxr.UpdateBeamHeights();
  wxr.BuildRadarPicture(0);
  wxr.PublishPicture(0);
  for (int i = 0; i < CWXRSystem::kRows; ++i) {
    // These are the first columns outside the sector, three to either side of its row number. In
    // row 10 they are 39 and 65. Lower down they leave the grid and are passed over.
    for (int j : {52 - i - 3, 52 + i + 3}) {
      if (j < 0 || j >= CWXRSystem::kColumns) continue;
      EXPECT_EQ(+Overlay(0).MFD_overlay_sections[i][j], 0) << i << "," << j;
    }
  }
  struct Case {
    uint8_t v, weather, ground;
  };
  wxr.built[0] = 1;
  // Weather colours change at 51, 102, 138 and 179. The ground map starts at 64 and goes to 8 at
  // 160, and none of these values gives it 128. The rows stand on both sides of the steps, so a
  // comparison off by one shows up.
  for (const Case& c : {Case{50, 0, 0}, Case{51, 32, 0}, Case{63, 32, 0}, Case{64, 32, 32}, Case{101, 32, 64},
                        Case{102, 64, 64}, Case{137, 64, 64}, Case{138, 128, 64}, Case{159, 128, 64},
                        Case{160, 128, 8}, Case{178, 128, 8}, Case{179, 8, 8}}) {
    // Written straight into the built picture, which publishing turns into colour codes without
    // building again.
    wxr.intensity[0][30][52] = c.v;
    w.WXR_submode = 0;
    wxr.PublishPicture(0);
    EXPECT_EQ(+Overlay(0).MFD_overlay_sections[30][52], c.weather) << +c.v;
    w.WXR_submode = 1;
    wxr.PublishPicture(0);
    EXPECT_EQ(+Overlay(0).MFD_overlay_sections[30][52], c.ground) << +c.v;
  }
  // Nothing is published before a picture is built.
  wxr.built[1] = 0;
  // 77 is a marker: if it is still there afterwards, publishing wrote nothing to this side.
  Overlay(1).MFD_overlay_sections[30][52] = 77;
  wxr.PublishPicture(1);
  EXPECT_EQ(+Overlay(1).MFD_overlay_sections[30][52], 77);
}

TEST_F(WXRPictureTest, BoxFilterScalesAUniformArea) {
  static uint8_t source[CWXRSystem::kRows][CWXRSystem::kColumns], target[CWXRSystem::kRows][CWXRSystem::kColumns];
  std::memset(source, 121, sizeof source);
  wxr.BoxFilter(source, 5, target);
  // The numbers fit 10 x 10 cells of 121 divided by 121, which gives 100; with width 3, 6 x 6
  // cells of 49 divided by 49 give 36.
  EXPECT_NEAR(+target[30][52], 100, 1);  // sum x 1/121 in single precision, truncated
  std::memset(source, 49, sizeof source);
  wxr.BoxFilter(source, 3, target);
  EXPECT_NEAR(+target[30][52], 36, 1);
}

TEST_F(WXRPictureTest, TargetAlertClearWithoutStationsRaisedByStrongReturnAhead) {
  wxr.UpdateBeamHeights();
  // Raised by hand, so the 0 below means that the alert was taken back when no station was left.
  w.TGT_ind = 1;
  wxr.UpdateTargetAlert();
  EXPECT_EQ(+w.TGT_ind, 0);
  // A dry station ahead and a storm behind: nothing ahead.
  AddStation(0, 150, 0, 0, 0, 0);
  // The strongest possible cell, but behind the aircraft. It must not be spread to the samples
  // ahead, where the dry station is nearer.
  AddStation(180, 150, 255);
  wxr.UpdateTargetAlert();
  EXPECT_EQ(+w.TGT_ind, 0);
  // The same station ahead now has full weather at every height, and nothing else has changed.
  records[0].flags = 1;
  records[0].cellIntensity[0] = 255;
  records[0].cellTop[0] = 65535;
  wxr.UpdateTargetAlert();
  EXPECT_EQ(+w.TGT_ind, 1);
}

// The alert's samples ahead follow the aircraft's height and the tilt, so a
// storm filling the beam ahead raises it wherever it is met.
TEST_F(WXRPictureTest, AheadSamplesFollowTheBeamAndAFullStormRaisesTheAlert) {
  struct Case {
    double altitude_ft, tilt_deg;
  };
  for (const Case& c : {Case{1645, 4.9}, Case{22000, 0}, Case{10000, -3}, Case{22000, -5}}) {
    bed.Position().altitude_m = c.altitude_ft / kFtPerMetre;
    w.ant_eff_tilt_dgr = c.tilt_deg;
    wxr.UpdateBeamHeights();
    // Dead ahead at 80 NM (index 1) and 236 NM (index 118).
    for (int index : {1, 118}) {
      // The samples come in threes per distance, the middle one dead ahead. Index 118 is 39 x 3 +
      // 1, so it lies at 80 + 4 x 39 = 236 NM.
      const double feet = (80.0 + 4.0 * (index / 3)) * 6076.11549;
      auto height = [&](double deg) {
        // The beam reaches 5 degrees to either side of the tilt. At 22,000 ft and -5 degrees its
        // top edge is level, so it stays at 22,000 ft, while the bottom edge would be far below
        // ground at 80 NM and is held at 0.
        return std::clamp(std::tan((c.tilt_deg + deg) * kRadPerDeg) * feet + c.altitude_ft, 0.0, 65535.0);
      };
      EXPECT_NEAR(wxr.aheadTop[index], height(5), 2) << c.altitude_ft << " ft " << c.tilt_deg << " deg";
      EXPECT_NEAR(wxr.aheadBottom[index], height(-5), 2) << c.altitude_ft << " ft " << c.tilt_deg << " deg";
    }
  }
  // A storm from 2,000 to 37,000 ft over a 1,645-ft station 98 NM ahead, met
  // at FL220: tilted down 5 degrees the beam lies in it; tilted up 4.9 it
  // looks mostly over the cores.
  AddStation(0, 98, 255, 3645, 38645);
  // The last case, 22,000 ft at -5 degrees, is still in force. At 98 NM the beam spans 0 to 22,000
  // ft and the cell covers 3,645 ft upward, some 83 percent of it.
  wxr.UpdateTargetAlert();
  EXPECT_EQ(+w.TGT_ind, 1);
  w.ant_eff_tilt_dgr = 4.9;
  wxr.UpdateBeamHeights();
  // Now the beam spans about 21,000 to 65,535 ft at that distance. The cell ends at 38,645 ft and
  // covers about 40 percent, too little for the alert.
  wxr.UpdateTargetAlert();
  EXPECT_EQ(+w.TGT_ind, 0);
}

// The whole pass: an observation answered for a station ahead becomes a
// coloured cell ahead in the left MFD's overlay, handed over by the ready byte.
TEST_F(WXRTest, AnsweredObservationReachesTheOverlay) {
  Install({StationAt("CBAH", 0, 40)});
  for (EFIS_MFD_DataType* mfd : {&bed.efis->MFD1_, &bed.efis->MFD2_}) {
    mfd->wxrDisplay = 2;
    mfd->system_page = 6;
    mfd->range = 80;
  }
  w.controls.mode_cntrl = 3;
  Pass();
  wxr.warmUpCounter = 960;
  for (int k = 0; k < 200; ++k) {
    // Answers when a request stands and no earlier answer is still waiting to be taken, as a host
    // would. Stations other than CBAH get valid weather without any layers.
    if (w.obs_received == 0 && w.obs_request_ident[0] != '\0') {
      if (std::strncmp(w.obs_request_ident, "CBAH", 4) == 0) {
        Answer({Layer(10, 8, 0, 4)});
      } else {
        Answer({}, true);
      }
    }
    Pass();
  }
  ASSERT_NE(Listed("CBAH"), nullptr);
  EXPECT_GT(+Listed("CBAH")->cellIntensity[0], 0);
  EXPECT_EQ(+Overlay(0).MFD_overlay_sections_rdy, 1);
  EXPECT_EQ(+Overlay(1).MFD_overlay_sections_rdy, 1);
  int strong = 0;
  // 40 NM at a range of 80 is row 37.5 of 75, so the cell is looked for in rows 30 to 44 around
  // the centre column, 135 cells in all.
  for (int i = 30; i < 45; ++i)
    for (int j = 48; j <= 56; ++j) strong += Overlay(0).MFD_overlay_sections[i][j] >= 64 ? 1 : 0;
  EXPECT_GT(strong, 20);
  // Into standby in the air: the returns go with the transmitter.
  DisplayTakes(0);
  DisplayTakes(1);
  w.controls.mode_cntrl = 1;
  Pass();
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(ColouredCells(side), 0) << side;
    EXPECT_EQ(+Overlay(side).MFD_overlay_forceclear, 1) << side;
    DisplayTakes(side);
  }
  // Many passes go by with the handshakes taken, so a scan still running in standby would show up
  // as a new ready byte.
  Pass(200);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(ColouredCells(side), 0) << side;
    EXPECT_EQ(+Overlay(side).MFD_overlay_sections_rdy, 0) << side;
  }
}

// Whole pictures over a table of station layouts, ranges, beams, gains and
// rain: station, outside-engine and ground-map builds of one side, each
// hashed with the noise position it leaves, against the hashes of the plain
// per-cell build. Ground returns come from an EGPWS over a generated terrain.
class WXRPictureTableTest : public WXRTest {
 protected:
  // Terrain is written for rows 8990 to 9049 around this one. The row offsets set below begin at
  // -5 and reach 44 in picture row 74, so the samples stay within the filled rows.
  static constexpr int32_t kRow = 9000;
  static constexpr int32_t kRowCells = 4000;

  WXRPictureTableTest() {
    fs::create_directories(root / "host" / "a" / "b" / "c" / "terrain" / "EGPWS");
    TerrainRows rows(kTerrainFileRows);
    for (int32_t r = kRow - 10; r < kRow + 50; ++r) {
      rows[r].resize(kRowCells);
      // Gives heights from 1 to 90 and never 0. The column terms make neighbouring cells differ,
      // so a sample taken from the wrong place changes the hash.
      for (int32_t c = 0; c < kRowCells; ++c) rows[r][c] = static_cast<uint8_t>((r * 7 + c / 5 + c * c / 977) % 90 + 1);
    }
    std::string error;
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not permit.
    EXPECT_TRUE(WriteTerrainFile((root / "host" / "a" / "b" / "c" / "terrain" / "EGPWS" / "KVZGEO.ELV").string(),
                                 TerrainFileImage(rows), &error))
        << error;
    egpws = std::make_unique<CEGPWSSystem>(&bed.registry);
    // Position and sample offsets are written directly, so the ground samples do not depend on the
    // aircraft's coordinates. The two sides get different offsets, which shows up a mix-up of
    // sides.
    egpws->aircraftRow = kRow;
    egpws->aircraftColumn = kRowCells / 2;
    for (int i = 0; i < CWXRSystem::kRows; ++i) {
      for (int j = 0; j < CWXRSystem::kColumns; ++j) {
        egpws->sampleRowOffsets[0][i][j] = static_cast<int16_t>(i / 2);
        egpws->sampleColumnOffsets[0][i][j] = static_cast<int16_t>((j - 52) * 3);
        egpws->sampleRowOffsets[1][i][j] = static_cast<int16_t>(i * 2 / 3 - 5);
        egpws->sampleColumnOffsets[1][i][j] = static_cast<int16_t>((j - 52) * (i + 10) / 8);
      }
    }
    wxr.egpws = egpws.get();
    uint64_t state = 0x5EED;
    // The noise table is filled from a fixed seed, because the expected hashes need the same noise
    // in each run.
    for (uint8_t& b : wxr.noise) b = static_cast<uint8_t>(Next(state) >> 56);
    ASNSystemData& asn = *GetASNSystemData(&bed.registry);
    // The remainder is at most 250 and every seventh diagonal adds 4, so the largest value is 254
    // and still fits a byte.
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < CWXRSystem::kRows; ++i)
        for (int j = 0; j < CWXRSystem::kColumns; ++j)
          asn.radarPictures[side][i][j] = static_cast<uint8_t>((i * j + 37 * side) % 251 + ((i + j) % 7 == 0) * 4);
  }
  // The terrain system is a member of this class and is destroyed before the base fixture that
  // holds the radar, so the radar's pointer is cleared first.
  ~WXRPictureTableTest() override { wxr.egpws = nullptr; }

  // A SplitMix64 step, written out because the results of the standard library's distributions may
  // differ between implementations, and with them the hashes.
  static uint64_t Next(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Takes the upper 53 bits and divides by 2^53, so the result can be 0 but never reaches 1.
  static double Uniform(uint64_t& state) { return static_cast<double>(Next(state) >> 11) / 9007199254740992.0; }

  enum class Layout { kRandom, kStacked, kOnCells, kFar };
  // count stations: random weather, dry stations among them, within about
  // reach NM; stacked ones share two spots; on-cell ones sit on cell centres
  // of the range (closer than the minimum distance); far ones lie thousands
  // of NM out.
  void Place(Layout layout, int count, uint64_t seed, double reach, uint16_t range) {
    // The expected hashes depend on the order and number of draws. A draw added, removed or moved
    // in this function shifts the later ones and changes the weather of the stations that follow.
    uint64_t state = seed;
    wxr.nearbyCount = static_cast<uint16_t>(count);
    for (int k = 0; k < count; ++k) {
      WxMappingRecord& r = records[k];
      r = WxMappingRecord{};
      // Every third station may lie anywhere around the aircraft; the others stay within one
      // radian of the nose, where the picture is.
      r.relBearing = static_cast<float>((Uniform(state) * 2.0 - 1.0) * (k % 3 == 0 ? 3.14159 : 1.0));
      r.distance = static_cast<float>(Uniform(state) * reach);
      // About 15 percent are dry. The rest get 1 plus an even number up to 6, so bit 0, the
      // weather flag, is set in all of them.
      r.flags = Uniform(state) < 0.15 ? 0 : static_cast<uint8_t>(1 + (Next(state) & 6));
      for (int c = 0; c < 2; ++c) {
        r.cellIntensity[c] = Uniform(state) < 0.2 ? 0 : static_cast<uint8_t>(Next(state) >> 56);
        r.cellBase[c] = static_cast<uint16_t>(Uniform(state) * 20000.0);
        r.cellTop[c] = static_cast<uint16_t>(std::min(65535.0, r.cellBase[c] + Uniform(state) * 40000.0 - 5000.0));
      }
      // The layouts replace the position after the weather has been drawn. Stacked stations share
      // two exact spots and so tie in distance.
      if (layout == Layout::kStacked) {
        r.relBearing = k % 2 == 0 ? 0.1f : -0.4f;
        r.distance = static_cast<float>(k % 2 == 0 ? range * 0.5 : range * 0.8);
      } else if (layout == Layout::kOnCells) {
        // Cell (i, j) lies at i x range / 75 NM ahead, (j - 52) x range / 75 NM across.
        const double ahead = static_cast<double>(Next(state) % 70) * range / 75.0;
        const double across = (static_cast<double>(Next(state) % 60) - 30.0) * range / 75.0;
        r.relBearing = static_cast<float>(std::atan2(across, ahead));
        r.distance = static_cast<float>(std::hypot(across, ahead));
      } else if (layout == Layout::kFar && k % 2 == 0) {
        r.distance = static_cast<float>(2000.0 + Uniform(state) * 8000.0);
      }
      wxr.nearby[k] = &r;
    }
  }

  static uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    // FNV-1a: exclusive-or first, then multiply. Taking the running hash as an argument lets
    // several blocks be joined into one value.
    for (size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001B3u;
    return h;
  }
  // The noise position is part of the hash, so a build that draws a different number of noise
  // values fails even where the picture is the same. It is hashed as it lies in memory, byte order
  // included.
  uint64_t Hash(uint64_t h, int side) const {
    h = Fnv(h, wxr.intensity[side], sizeof wxr.intensity[side]);
    h = Fnv(h, wxr.working, sizeof wxr.working);
    return Fnv(h, &wxr.noiseIndex, sizeof wxr.noiseIndex);
  }

  std::unique_ptr<CEGPWSSystem> egpws;
  WxMappingRecord records[CWXRSystem::kMaxNearby];
};

TEST_F(WXRPictureTableTest, PicturesAreThoseOfThePlainBuild) {
  struct Case {
    const char* note;
    Layout layout;
    int stations;
    uint64_t seed;
    double reach;  // [NM]
    uint16_t range;
    int side;
    double tilt, gain, altitude_m;
    uint8_t rain, submode;
    uint16_t noise_start;
    uint64_t expected;
  };
  using L = Layout;
  // The hashes pin the pictures exactly: a change that alters one cell by one step fails here.
  // After an intended change, the failure message supplies the new value in hexadecimal.
  const Case cases[] = {
      {"no stations", L::kRandom, 0, 1, 100, 80, 0, 0.0, 1.0, 1500, 0, 0, 13163, 0x0b119175e2863fa3},
      {"one station", L::kRandom, 1, 2, 60, 80, 0, -2.0, 1.0, 1500, 0, 0, 13163, 0x61934af16714799a},
      {"two stations, right side", L::kRandom, 2, 3, 60, 40, 1, 1.0, 0.5, 3000, 1, 0, 0, 0x652c32ca486a37bd},
      {"seven stations at 10 NM", L::kRandom, 7, 4, 15, 10, 0, -5.0, 2.0, 600, 2, 0, 19744, 0x9f8fdae75f5c0b8e},
      {"sixty stations at 80 NM", L::kRandom, 60, 5, 250, 80, 0, -1.0, 1.0, 1500, 0, 0, 13163, 0xb290449bf4a3c6b4},
      {"sixty stations at 20 NM, rain", L::kRandom, 60, 6, 100, 20, 1, 3.0, 0.25, 2500, 4, 0, 500, 0x5cb6023174c1d050},
      {"sixty stations at 160 NM", L::kRandom, 60, 7, 360, 160, 0, -0.5, 1.5, 5000, 3, 1, 9000, 0xdcb13dfd5e858900},
      {"sixty stations at 320 NM", L::kRandom, 60, 8, 360, 320, 1, -4.0, 1.0, 7000, 0, 1, 19000, 0x90f543d1c01f8fe4},
      {"a full list at 40 NM", L::kRandom, 255, 9, 360, 40, 0, 0.0, 1.0, 2000, 1, 0, 100, 0x000b3b5709409ca5},
      {"full list, beam low", L::kRandom, 255, 10, 360, 160, 1, -12.0, 0.125, 800, 9, 1, 7, 0x8454f454f7817162},
      {"stacked stations", L::kStacked, 40, 11, 0, 80, 0, 0.0, 1.0, 1500, 0, 0, 13163, 0xe468519db06862c5},
      {"stations on cell centres", L::kOnCells, 30, 12, 0, 40, 1, 2.0, 1.0, 3500, 2, 0, 222, 0xa09cc9ec62270bcb},
      {"on cell centres at 10 NM", L::kOnCells, 60, 13, 0, 10, 0, -8.0, 1.0, 300, 0, 1, 4444, 0x522f3fb619fc579a},
      {"far stations at 10 NM", L::kFar, 30, 14, 300, 10, 0, -1.0, 1.0, 1200, 0, 0, 13163, 0x97f94fdf1a577330},
      {"far stations at 5 NM", L::kFar, 12, 15, 50, 5, 1, 6.0, 1.0, 9000, 1, 0, 1000, 0x08eb06b61766ceaa},
      {"high beam over the cells", L::kRandom, 60, 16, 200, 80, 0, 15.0, 1.0, 12000, 0, 0, 13163, 0xdf0fee9376b058e4},
  };
  for (const Case& c : cases) {
    Place(c.layout, c.stations, c.seed, c.reach, c.range);
    (c.side == 0 ? bed.efis->MFD1_ : bed.efis->MFD2_).range = c.range;
    w.ant_eff_tilt_dgr = c.tilt;
    w.ant_gain = c.gain;
    w.WXR_submode = c.submode;
    bed.Position().altitude_m = c.altitude_m;
    bed.Environment().rainLevel = c.rain;
    wxr.beamRange[c.side] = 0;  // the beams of this case's altitude
    wxr.UpdateBeamHeights();
    // Set for each case, so its hash does not depend on how much noise the cases before it used.
    wxr.noiseIndex = c.noise_start;
    // The standard 64-bit FNV start value. The three builds are chained into one hash, so a
    // mismatch tells which case failed but not which of the builds differs.
    uint64_t h = 0xCBF29CE484222325u;
    wxr.BuildRadarPicture(c.side);
    h = Hash(h, c.side);
    wxr.BuildExternalPicture(c.side);
    h = Hash(h, c.side);
    wxr.BuildGroundMapPicture(c.side);
    h = Hash(h, c.side);
    EXPECT_EQ(h, c.expected) << c.note << std::hex << ": 0x" << h;
  }
}

// The tiled station field against StationValue cell by cell, over station
// points spread near and far, on cell centres and tile corners, stacked, past
// the tiles' reach and beyond the start value, with random beam windows.
TEST_F(WXRPictureTableTest, StationFieldIsTheValueOfEachCell) {
  // The faster field is held to the plain one: every cell must equal what StationValue gives for
  // it, and cells outside the sector must be 0.
  enum class Points { kSpread, kOnGrid, kStacked, kFar };
  struct Case {
    const char* note;
    Points points;
    int stations;
    int64_t spread;  // [cell / 10], ahead for far ones
    int64_t min_d2;
    uint64_t seed;
    uint8_t faintest = 255;  // the strongest intensity of every cell
  };
  using P = Points;
  // The spread of 65,536 and 65,537 lies on either side of the tiles' reach, and the very large
  // minimum distances make all stations equally near or exceed the start value. Both kinds of case
  // can take a different path through the tiled build.
  const Case cases[] = {
      {"one station", P::kSpread, 1, 800, 100, 21},
      {"a few near", P::kSpread, 5, 1000, 100, 22},
      {"sixty near", P::kSpread, 60, 1500, 100, 23},
      {"sixty spread", P::kSpread, 60, 20000, 100, 24},
      {"a full list", P::kSpread, 255, 8000, 100, 25},
      {"on cell centres and tile corners", P::kOnGrid, 60, 800, 100, 26},
      {"on the grid, a minimum distance of 1", P::kOnGrid, 40, 800, 1, 27},
      {"stacked", P::kStacked, 30, 600, 100, 28},
      {"at the tiles' reach", P::kSpread, 20, 65536, 100, 29},
      {"past the tiles' reach", P::kSpread, 20, 65537, 100, 30},
      {"beyond the start value from the near tiles", P::kFar, 60, 31700, 100, 31},
      {"just beyond the start value from every cell", P::kFar, 60, 32400, 100, 36},
      {"all within the minimum distance", P::kSpread, 12, 3000, 900'000'000, 33},
      {"faint, all within the minimum distance", P::kSpread, 12, 3000, 900'000'000, 34, 1},
      {"a minimum distance beyond the start value", P::kSpread, 10, 1000, 2'000'000'000, 35},
  };
  int64_t sx[CWXRSystem::kMaxNearby], sy[CWXRSystem::kMaxNearby];
  CWXRSystem::Picture field;
  for (const Case& c : cases) {
    uint64_t state = c.seed;
    // Used for the weather alone. The bearings and distances it draws play no part, since the
    // points in sx and sy are passed separately.
    Place(Layout::kRandom, c.stations, c.seed, 100, 80);
    // Beam windows below stay under 30,000 ft, so a cell from 0 to 40,000 ft fills them all and
    // one station has something to show.
    records[0].flags = 1;  // one station with weather at every height
    records[0].cellIntensity[0] = 230;
    records[0].cellBase[0] = 0;
    records[0].cellTop[0] = 40000;
    // Applied to all records, including the one just set. 255 changes nothing; 1 leaves
    // intensities of 0 and 1, the faintest that can still light a cell.
    for (WxMappingRecord& r : records)
      for (uint8_t& v : r.cellIntensity) v = std::min(v, c.faintest);
    for (int k = 0; k < c.stations; ++k) {
      // Both ends are included, so pick(-300, 300) can give either limit.
      const auto pick = [&](int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(Next(state) % (hi - lo + 1)); };
      switch (c.points) {
        case P::kSpread:
          // The first station stands exactly at the spread, so the limit a case names is really
          // reached and not merely possible.
          sx[k] = k == 0 ? c.spread : pick(-c.spread, c.spread);
          sy[k] = pick(-c.spread / 4, c.spread);
          break;
        case P::kOnGrid:  // tiles are 8 cells, 70 apart from their first to their last cell
          // Coordinates are in tenths of a cell. A third of the stations lie on a cell column and
          // the others half way between two, where distances to the neighbours tie.
          sx[k] = pick(-60, 60) * 10 + (k % 3 == 0 ? 0 : 5);
          sy[k] = pick(-5, 80) * (k % 2 == 0 ? 10 : 70);
          break;
        case P::kStacked:
          sx[k] = k % 3 == 0 ? 200 : -150;
          sy[k] = k % 3 == 0 ? 300 : 450;
          break;
        case P::kFar:
          sx[k] = pick(-300, 300);
          // From row 0 a station 31,700 ahead is beyond 31,623, but from row 10, at 100, it is
          // 31,600 away and within. With 32,400 even row 74, at 740, is still 31,660 away, beyond
          // the start value.
          sy[k] = c.spread + pick(0, 500);  // the start value is 31623 squared
          break;
      }
    }
    for (int i = 0; i < CWXRSystem::kRows; ++i) {
      for (int j = 0; j < CWXRSystem::kColumns; ++j) {
        const auto a = static_cast<uint16_t>(Next(state) % 30000), b = static_cast<uint16_t>(Next(state) % 30000);
        // In every ninth row the top is b itself. Where b is not larger than a, it equals the
        // bottom and the window has no height; the top is never below the bottom.
        wxr.beamTop[0][i][j] = i % 9 == 4 ? b : std::max(a, b);
        wxr.beamBottom[0][i][j] = std::min(a, b);
      }
    }
    // The field build takes the minimum distance from the system, while StationValue below gets it
    // as an argument; both have to be the same for the comparison to hold.
    wxr.minimumSquaredDistance = c.min_d2;
    wxr.BuildStationField(0, sx, sy, field);
    int wrong = 0, lit = 0;
    for (int i = 0; i < CWXRSystem::kRows; ++i) {
      for (int j = 0; j < CWXRSystem::kColumns; ++j) {
        // Cell (i, j) is the point (j - centre) x 10 across and i x 10 ahead, in the same tenths
        // of a cell as the stations.
        const int32_t expected =
            CWXRSystem::InSector(i, j) ? wxr.StationValue((j - CWXRSystem::kCentre) * 10, i * 10, sx, sy, c.min_d2,
                                                          999'999'999, wxr.beamTop[0][i][j], wxr.beamBottom[0][i][j])
                                       : 0;
        lit += expected > 0;
        // Counts all wrong cells but reports the first three, so a broken build does not print
        // thousands of lines.
        if (field[i][j] != expected && ++wrong <= 3)
          ADD_FAILURE() << c.note << ": cell " << i << "," << j << " " << +field[i][j] << ", not " << expected;
      }
    }
    EXPECT_EQ(wrong, 0) << c.note;
    // Two empty fields would also agree, so at least one lit cell is required.
    EXPECT_GT(lit, 0) << c.note;
  }
}

}  // namespace
