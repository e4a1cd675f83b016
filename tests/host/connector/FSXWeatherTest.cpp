#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "blocks/ASNSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/CProp.h"
#include "framework/Random.h"
#include "host/connector/FSXConnector.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"

using namespace simconnect;

namespace {

constexpr double kMetresPerFoot = 0.3048;

class FSXWeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    connector->SetRandom(&random);
    fde = GetFDESystemData(&reg);
    env = &fde->environmentalData;
    wxr = GetWXRSystemData(&reg);
    fde->turbulenceFactor = 1.0;
  }
  void TearDown() override {
    connector.reset();
    ReleaseAllBlocks(reg);
  }
  void Deliver(const Message& m) {
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }
  void Observe(const std::string& metar) { Deliver(MakeWeatherObservation(4567, metar)); }
  // List B with the host's cloud and precipitation state.
  void HostCloudState(int in_cloud, int precip_state = 0) {
    std::vector<TaggedItem> items;
    for (const SimVarBinding& e : connector->ReadListB()) {
      TaggedItem item{kUnusedId, std::vector<uint8_t>(static_cast<size_t>(e.size))};
      const int32_t v = e.name == "AMBIENT IN CLOUD" ? in_cloud : e.name == "AMBIENT PRECIP STATE" ? precip_state : 0;
      if (e.size == 4) std::memcpy(item.value.data(), &v, 4);
      items.push_back(std::move(item));
    }
    SimObjectDataFields fields;
    fields.request_id = FSXConnector::kRequestListB;
    Deliver(MakeSimObjectData(fields, items));
  }
  void AtAltitude(double h_ft, double above_ground_ft) {
    fde->position.altitude_m = h_ft * kMetresPerFoot;
    fde->reportedAGL_m = (h_ft - above_ground_ft) * kMetresPerFoot;
  }
  uint8_t TurbulenceAfter(int packets) {
    for (int i = 0; i < packets; ++i) connector->UpdateTurbulenceLevel();
    return env->turbulenceLevel;
  }

  CProp reg;
  Server server;
  Random15 random{12345};
  std::unique_ptr<FSXConnector> connector;
  FDESystemData* fde = nullptr;
  FDEEnvironmentalData* env = nullptr;
  WXRSystemData* wxr = nullptr;
};

TEST_F(FSXWeatherTest, InsideAStratocumulusAtMinusTwentyTheAircraftIces) {
  HostCloudState(1);
  AtAltitude(5000, 5000);
  env->OAT_C = -20.0;
  env->QNH_hPa = 1020.0;
  Observe("GLOB 6SC040&SC090FNN 2CI250&CI260");
  EXPECT_EQ(+env->cloudType, 6);
  EXPECT_EQ(+env->cloudCoverage, 6);
  EXPECT_EQ(+env->icingLevel, 2);
  EXPECT_DOUBLE_EQ(+GetInstructorSystemData(&reg)->set_delta_qnh, 7.0);
  EXPECT_EQ(+GetSharedCockpitSystemData(&reg)->masterEnv.icing_level, 2);

  HostCloudState(0);  // clear of cloud: nothing of the layer applies
  Observe("GLOB 6SC040&SC090FNN");
  EXPECT_EQ(+env->cloudType, 0);
  EXPECT_EQ(+env->icingLevel, 0);
}

TEST_F(FSXWeatherTest, RainUnderTheCloudAndFreezingRainBelowZero) {
  struct Row {
    double h_ft, T;
    uint8_t rain, icing;
  } const rows[] = {
      {2000, 5.0, 2, 0},    // rate M: 3 x 4 div 5
      {2000, -10.0, 2, 4},  // trunc(-10 / 5) x 2 x -1 = 4
      {2000, -4.0, 2, 0},   // trunc(-0.8) = 0
      {800, -10.0, 0, 0},   // below the precipitation base
      {4500, -10.0, 0, 0},  // above the cloud base, not in cloud
  };
  HostCloudState(0);
  for (const Row& row : rows) {
    AtAltitude(row.h_ft, row.h_ft);
    env->OAT_C = row.T;
    Observe("GLOB 6SC040&SC090FNMR010N");
    EXPECT_EQ(+env->rainLevel, row.rain) << row.h_ft << " ft " << row.T << " C";
    EXPECT_EQ(+env->icingLevel, row.icing) << row.h_ft << " ft " << row.T << " C";
  }
  Observe("GLOB 6SC040&SC090FNMS010N");
  EXPECT_EQ(+env->snowLevel, 0);  // 4500 ft: above the base
  AtAltitude(2000, 2000);
  Observe("GLOB 6SC040&SC090FNMS010N");
  EXPECT_EQ(+env->snowLevel, 2);
  EXPECT_EQ(+env->rainLevel, 0);
}

TEST_F(FSXWeatherTest, AStationObservationGoesToTheRadarOnly) {
  std::memcpy(wxr->obs_request_ident, "KLAX", 5);
  env->cloudType = 3;
  HostCloudState(1);
  Observe("KLAX 271753Z 3CU039&CU001FNMN000N");
  EXPECT_EQ(+env->cloudType, 3);  // not the aircraft's own weather
  EXPECT_EQ(+wxr->obs_layer_count, 1);
  EXPECT_EQ(+wxr->obs_layers[0].cloudType, 9);
  EXPECT_EQ(+wxr->obs_layers[0].base, 39);
  EXPECT_EQ(+wxr->obs_layers[0].precipRate, 3);
  EXPECT_STREQ(wxr->obs_ident, "KLAX");
  EXPECT_EQ(+wxr->obs_valid, 1);
  EXPECT_EQ(+wxr->obs_received, 1);

  wxr->obs_received = 0;
  Observe("?KLA 3CU039&CU001FNMN000N");  // the aircraft's own, interpolated
  EXPECT_EQ(+wxr->obs_received, 0);
  EXPECT_EQ(+env->cloudType, 0);  // 0 ft: below the layer
}

TEST_F(FSXWeatherTest, TurbulenceLevels) {
  struct Row {
    const char* note;
    const char* metar;
    double h_ft, above_ground_ft, wind_kt;
    int in_cloud;
    int expected;
    int tolerance;
  } const rows[] = {
      {"severe surface layer", "GLOB 27015KT&D1500SG", 1000, 5000, 0, 0, 255, 3},
      {"moderate surface layer", "GLOB 27015KT&D1500MG", 1000, 5000, 0, 0, 64, 3},
      // Above the layer only the calm-air chop is left, thinned by the height.
      {"above the surface layer", "GLOB 27015KT&D1500SG", 6000, 6000, 0, 0, 0, 20},
      {"wind at the ground", "GLOB 27000KT&D0NG", 0, 0, 35, 0, 178, 3},
      {"moderate in-cloud layer", "GLOB 6SC040&SC090FMN", 5000, 5000, 0, 1, 64, 3},
  };
  // Each row settles from the one before it.
  for (const Row& row : rows) {
    HostCloudState(row.in_cloud);  // the host's position, taken while repositioning, comes first
    AtAltitude(row.h_ft, row.above_ground_ft);
    connector->SetHostWindSpeed(row.wind_kt);
    Observe(row.metar);
    // The smoothed level and the slow gate settle within a few hundred packets.
    EXPECT_NEAR(TurbulenceAfter(3000), row.expected, row.tolerance) << row.note;
  }
}

TEST_F(FSXWeatherTest, CalmAirHasOnlyALightChopThatVanishesAtHeight) {
  AtAltitude(2000, 5000);
  int highest = 0;
  for (int i = 0; i < 3000; ++i) highest = std::max<int>(highest, TurbulenceAfter(1));
  EXPECT_GT(highest, 0);
  EXPECT_LT(highest, 40);  // random chop up to 0.35, thinned by 2000 ft
  AtAltitude(9000, 9000);
  EXPECT_EQ(TurbulenceAfter(2000), 0);
}

TEST_F(FSXWeatherTest, TheOutsideWeatherEngineOverridesAndTheFactorScales) {
  ASNSystemData* asn = GetASNSystemData(&reg);
  asn->data_avail = 1;
  asn->ambientTurbulenceValid = 1;
  asn->ambientTurbulence = 0.4f;
  EXPECT_EQ(TurbulenceAfter(1), 51);  // 0.4 x 0.5 x 255
  fde->turbulenceFactor = 3.0;
  EXPECT_EQ(TurbulenceAfter(1), 153);
  fde->turbulenceFactor = -1.0;
  EXPECT_EQ(TurbulenceAfter(1), 0);
  // A level that is no number is not taken: the last one stays.
  fde->turbulenceFactor = 3.0;
  EXPECT_EQ(TurbulenceAfter(1), 153);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    asn->ambientTurbulence = bad;
    EXPECT_EQ(TurbulenceAfter(1), 153) << bad;
  }
  asn->ambientTurbulence = 0.4f;
  fde->position.altitude_m = std::numeric_limits<double>::quiet_NaN();  // reaches the calm-air chop too
  EXPECT_EQ(TurbulenceAfter(1), 153);
}

// The radar's request for the weather at the aircraft ("????") is answered
// by the observation there, under the ident asked for.
TEST_F(FSXWeatherTest, TheWeatherAtTheAircraftAnswersTheRadarsOwnRequest) {
  std::memcpy(wxr->obs_request_ident, "????", 5);
  HostCloudState(0);
  Observe("GLOB 8CB020&CB350FNHR000N");
  EXPECT_EQ(+wxr->obs_received, 1);
  EXPECT_STREQ(wxr->obs_ident, "????");
  EXPECT_EQ(+wxr->obs_valid, 1);
  ASSERT_EQ(+wxr->obs_layer_count, 1);
  EXPECT_EQ(+wxr->obs_layers[0].cloudType, 10);
  // A station's request is not answered by the weather at the aircraft.
  std::memcpy(wxr->obs_request_ident, "KLAX", 5);
  wxr->obs_received = 0;
  Observe("GLOB 8CB020&CB350FNHR000N");
  EXPECT_EQ(+wxr->obs_received, 0);
}

}  // namespace
