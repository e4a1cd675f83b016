#include "host/peripherals/CASNSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/CProp.h"
#include "platform/weatherengine/ModuleLoader.h"
#include "platform/weatherengine/WeatherEngine.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/BlockTestSupport.h"

using namespace weatherengine;

namespace {

// A scripted engine: records each radar request and answers it with the
// picture the test set (or not at all).
struct Request {
  int32_t heading_deg, range_m;
  float tilt_deg;
  int32_t zero;
  float zero_float;
  void* context;
  int32_t last;
};
std::vector<Request> g_requests;
void RecordRequest(int32_t heading_deg, int32_t range_m, float tilt_deg, int32_t zero, float zero_float,
                   RadarImageCallback, void* context, int32_t last) {
  g_requests.push_back({heading_deg, range_m, tilt_deg, zero, zero_float, context, last});
}

class ASNSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    g_requests.clear();
    states = GetStatesSystemData(&reg);
    efis = GetEFISSystemData(&reg);
    wxr = GetWXRSystemData(&reg);
    ahrs = GetAHRSSystemData(&reg);
  }
  void TearDown() override {
    asn.reset();
    ReleaseAllBlocks(reg);
  }
  void Construct() { asn = std::make_unique<CASNSystem>(&reg); }
  void AddEngine(InProcessModules::Exports exports) { modules->Add(kWeatherEngineModule, std::move(exports)); }
  InProcessModules::Exports AllExports() {
    return {{kAmbientIcingExport, &icing},
            {kAmbientTurbulenceExport, &turbulence},
            {kSetRdrParamsExport, reinterpret_cast<void*>(&RecordRequest)}};
  }
  // Display 1 at 40 NM and display 2 at 80 NM, both on the weather radar.
  void RadarOn(int16_t range1_nm = 40, int16_t range2_nm = 80) {
    wxr->wxr_mode = 3;
    efis->MFD1_.range = static_cast<uint16_t>(range1_nm);
    efis->MFD2_.range = static_cast<uint16_t>(range2_nm);
    efis->MFD1_.wxrDisplay = 2;
    efis->MFD2_.wxrDisplay = 2;
  }
  void Deliver(int32_t rows, const std::vector<uint8_t>& picture) {
    CASNSystem::ASNRadarImageCallback(rows, picture.empty() ? nullptr : picture.data(), asn.get());
  }

  CProp reg;
  StatesSystemData* states = nullptr;
  EFISSystemData* efis = nullptr;
  WXRSystemData* wxr = nullptr;
  AHRSSystemData* ahrs = nullptr;
  std::shared_ptr<InProcessModules> modules = std::make_shared<InProcessModules>();
  ScopedModuleLoader use{modules};
  uint8_t icing = 0;
  float turbulence = 0.0f;
  std::unique_ptr<CASNSystem> asn;
};

TEST_F(ASNSystemTest, AfterStartUpOnlyTheSwitchIsWritten) {
  struct Row {
    const char* setting;
    uint8_t enabled;
  };
  for (const Row& row : {Row{"", 1}, Row{"ASN_INTERFACE=0.4", 0}, Row{"ASN_INTERFACE=2", 2}}) {
    states->settings.Clear();
    std::string section;
    states->settings.ParseLine("[INTERFACE]", section);
    states->settings.ParseLine(row.setting, section);
    AddEngine(AllExports());
    Construct();
    const ASNSystemData* d = asn->block();
    EXPECT_EQ(+d->ASNEnabled, row.enabled) << row.setting;
    ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->ASNEnabled), RANGE_OF(d->header)});
    EXPECT_EQ(modules->LoadCount(kWeatherEngineModule), 0) << "nothing is loaded until the system runs";
    asn.reset();
  }
}

TEST_F(ASNSystemTest, TheEngineIsLoadedOnceAndAMissingOneIsNotLookedForAgain) {
  Construct();
  for (int i = 0; i < 5; ++i) asn->Update();
  EXPECT_EQ(modules->LoadCount(kWeatherEngineModule), 1);
  EXPECT_EQ(+asn->block()->data_avail, 0);

  asn.reset();
  AddEngine(AllExports());
  Construct();
  for (int i = 0; i < 5; ++i) asn->Update();
  EXPECT_EQ(modules->LoadCount(kWeatherEngineModule), 2);
  EXPECT_EQ(g_requests.size(), 5u) << "every run asks for a picture";
  EXPECT_EQ(modules->LoadedCount(), 1);
  asn.reset();
  EXPECT_EQ(modules->LoadedCount(), 0) << "given back at teardown";
}

TEST_F(ASNSystemTest, SwitchedOffItNeitherLoadsNorKeepsAPicture) {
  std::string section;
  states->settings.ParseLine("[INTERFACE]", section);
  states->settings.ParseLine("ASN_INTERFACE=0", section);
  AddEngine(AllExports());
  Construct();
  asn->block()->data_avail = 1;
  asn->Update();
  EXPECT_EQ(+asn->block()->data_avail, 0);
  EXPECT_EQ(modules->LoadCount(kWeatherEngineModule), 0);
}

TEST_F(ASNSystemTest, WeatherValuesAndMissingExports) {
  icing = 0x9C;
  turbulence = 0.375f;
  struct Row {
    const char* missing;
    bool has_icing, has_turbulence, is_requested, keeps_data;
  };
  const Row rows[] = {
      {"", true, true, true, true},
      {kAmbientTurbulenceExport, true, false, true, true},
      {kSetRdrParamsExport, true, true, false, false},
      {kAmbientIcingExport, false, false, false, false},
  };
  for (const Row& row : rows) {
    InProcessModules::Exports exports = AllExports();
    exports.erase(row.missing);
    AddEngine(exports);
    Construct();
    ASNSystemData* d = asn->block();
    d->data_avail = 1;
    d->ambientTurbulenceValid = 1;
    g_requests.clear();
    asn->Update();
    EXPECT_EQ(+d->ambientIcing, row.has_icing ? 0x9C : 0) << row.missing;
    EXPECT_EQ(+d->ambientTurbulence, row.has_turbulence ? 0.375f : 0.0f) << row.missing;
    EXPECT_EQ(+d->ambientTurbulenceValid, row.has_turbulence ? 1 : (row.has_icing ? 0 : 1)) << row.missing;
    EXPECT_EQ(g_requests.size(), row.is_requested ? 1u : 0u) << row.missing;
    EXPECT_EQ(+d->data_avail, row.keeps_data ? 1 : 0) << row.missing;
    asn.reset();
  }
}

TEST_F(ASNSystemTest, TheRequestCarriesHeadingRangeAndTiltOfTheDisplayWhoseTurnItIs) {
  AddEngine(AllExports());
  Construct();
  ahrs->AHRS[0].outputs.MHDG_rad = 1.0;  // 57.3 degrees
  wxr->ant_tilt_dgr = -2.5;
  struct Step {
    uint8_t mode, shows1, shows2;
    int32_t range_m;
    uint8_t side;
    const char* note;
  };
  const Step steps[] = {
      {3, 2, 2, 148160, 2, "both on the radar: display 2 first"},
      {3, 2, 2, 74080, 1, "then display 1"},
      {3, 2, 2, 148160, 2, "alternating"},
      {3, 0, 2, 148160, 2, "only display 2: stays"},
      {3, 2, 0, 74080, 1, "only display 1"},
      {3, 2, 0, 74080, 1, "stays on display 1"},
      {1, 2, 0, 0, 1, "radar in standby: range 0"},
      {3, 1, 0, 0, 1, "terrain is not the radar: range 0"},
  };
  for (const Step& s : steps) {
    wxr->wxr_mode = s.mode;
    efis->MFD1_.range = 40;
    efis->MFD2_.range = 80;
    efis->MFD1_.wxrDisplay = s.shows1;
    efis->MFD2_.wxrDisplay = s.shows2;
    g_requests.clear();
    asn->Update();
    ASSERT_EQ(g_requests.size(), 1u) << s.note;
    const Request& r = g_requests[0];
    EXPECT_EQ(r.range_m, s.range_m) << s.note;
    EXPECT_EQ(+asn->RadarSide(), s.side) << s.note;
    EXPECT_EQ(r.heading_deg, 57) << s.note;
    EXPECT_EQ(r.tilt_deg, -2.5f) << s.note;
    EXPECT_EQ(r.context, asn.get()) << s.note;
    EXPECT_EQ(r.zero, 0);
    EXPECT_EQ(r.zero_float, 0.0f);
    EXPECT_EQ(r.last, 0);
  }
}

TEST_F(ASNSystemTest, APictureLandsOnTheDisplayWhoseRangeItCovers) {
  Construct();
  struct Row {
    int16_t range1_nm, range2_nm;
    int32_t rows;
    bool in0, in1;
    const char* note;
  };
  const Row rows[] = {
      {40, 80, 165, true, false, "74,250 m against 40 NM: ratio 1.002"},
      {40, 80, 329, false, true, "148,050 m against 80 NM"},
      {40, 40, 165, true, true, "same range: both"},
      {40, 80, 40, true, false, "fits neither: picture 0"},
      {0, 80, 329, false, true, "display 1 at range 0 divides nothing"},
      {0, 0, 2, true, true, "both at 0: picture 0, copied"},
  };
  for (const Row& row : rows) {
    RadarOn(row.range1_nm, row.range2_nm);
    std::memset(asn->block()->radarPictures, 0, sizeof asn->block()->radarPictures);
    const std::vector<uint8_t> picture(static_cast<size_t>(2 * row.rows * row.rows), 100);
    Deliver(row.rows, picture);
    EXPECT_EQ(+asn->block()->radarPictures[0][40][50], row.in0 ? 150 : 0) << row.note;
    EXPECT_EQ(+asn->block()->radarPictures[1][40][50], row.in1 ? 150 : 0) << row.note;
    EXPECT_EQ(+asn->block()->data_avail, 1) << row.note;
  }
  EXPECT_EQ(asn->PicturesReceived(), std::size(rows));
}

TEST_F(ASNSystemTest, ResamplingTakesTheNearestCellAndScalesTheIntensity) {
  Construct();
  RadarOn(40, 80);
  // Quadrants of a 165-row picture: rows 0-81 and 82-164, columns 0-164 and
  // 165-329, each with its own value; the display grid's boundaries then fall
  // between rows 37 and 38 and between columns 51 and 52.
  const int32_t n = 165;
  const uint8_t values[2][2] = {{10, 169}, {170, 100}};
  std::vector<uint8_t> picture(2 * n * n);
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < 2 * n; ++c) picture[r * 2 * n + c] = values[r >= 82][c >= n];
  Deliver(n, picture);

  const auto& out = asn->block()->radarPictures[0];
  struct Cell {
    int row, column;
    uint8_t expected;
  };
  const Cell cells[] = {{0, 0, 15},   {37, 51, 15},   {0, 52, 253},   {37, 103, 253},
                        {38, 0, 255}, {74, 51, 255}, {38, 52, 150}, {74, 103, 150}};
  for (const Cell& cell : cells)
    EXPECT_EQ(+out[cell.row][cell.column], cell.expected) << cell.row << "," << cell.column;
}

TEST_F(ASNSystemTest, AnEmptyPictureClearsTheFlagAndATinyOneStaysInBounds) {
  Construct();
  RadarOn(1, 1);
  Deliver(1, {7, 9});  // one row of two cells
  EXPECT_EQ(+asn->block()->data_avail, 1);
  EXPECT_EQ(+asn->block()->radarPictures[0][74][0], 10);
  EXPECT_EQ(+asn->block()->radarPictures[0][74][103], 13);

  Deliver(0, {7});
  EXPECT_EQ(+asn->block()->data_avail, 0);
  Deliver(1, {7, 9});
  CASNSystem::ASNRadarImageCallback(1, nullptr, asn.get());
  EXPECT_EQ(+asn->block()->data_avail, 0);
  Deliver(-3, {7, 9});
  EXPECT_EQ(+asn->block()->data_avail, 0);

}

TEST_F(ASNSystemTest, TheStandInEngineDrawsItsCellIntoThePicture) {
  auto engine = std::make_unique<WeatherEngineStandIn>(*modules);
  engine->weather().ambient_icing = 3;
  engine->weather().ambient_turbulence = 0.5f;
  engine->weather().cell_bearing_deg = 0.0;  // dead ahead on a north heading
  Construct();
  RadarOn(40, 40);
  asn->Update();

  const ASNSystemData* d = asn->block();
  EXPECT_EQ(engine->RequestCount(), 1);
  EXPECT_EQ(+d->data_avail, 1);
  EXPECT_EQ(+d->ambientIcing, 3);
  EXPECT_EQ(+d->ambientTurbulence, 0.5f);
  // 20 km ahead of a 74 km picture: about 27 % up from the bottom row, centred.
  int best_row = 0, best_column = 0, best = 0;
  for (int r = 0; r < ASNSystemData::kRadarRows; ++r)
    for (int c = 0; c < ASNSystemData::kRadarColumns; ++c)
      if (d->radarPictures[0][r][c] > best) best = d->radarPictures[0][r][c], best_row = r, best_column = c;
  EXPECT_GE(best, 250);
  EXPECT_NEAR(best_row, 75 - 75 * 20000.0 / 74250.0, 2.0);
  EXPECT_NEAR(best_column, 52, 2.0);
  EXPECT_EQ(+d->radarPictures[0][2][2], 0) << "clear air away from the cell";

  // A heading of 90 degrees puts the cell on the left.
  engine->weather().cell_bearing_deg = 0.0;
  ahrs->AHRS[0].outputs.MHDG_rad = std::numbers::pi / 2;
  asn->Update();
  int left = 0, right = 0;
  for (int r = 0; r < ASNSystemData::kRadarRows; ++r)
    for (int c = 0; c < ASNSystemData::kRadarColumns; ++c) (c < 52 ? left : right) += d->radarPictures[0][r][c];
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);

  // Removing the engine drops the system back to waiting for it.
  engine.reset();
  asn->Update();
  EXPECT_EQ(+d->data_avail, 0);
}

}  // namespace
