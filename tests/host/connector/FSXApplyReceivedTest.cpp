#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "blocks/AFCSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "host/connector/FlightModelLink.h"
#include "tests/host/connector/FSXHostTestFixture.h"

using namespace fsx_test;
using simconnect::TransmitClientEventCall;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A model with two tanks and a given number of point masses that records the
// loads set on it; -1 marks a value never set.
class LoadsModel : public FlightModelLink {
 public:
  explicit LoadsModel(int masses) : masses_lbs(static_cast<size_t>(masses), -1.0) {}
  int PointMassCount() const override { return static_cast<int>(masses_lbs.size()); }
  double PointMassWeight_lbs(int index) const override { return masses_lbs[static_cast<size_t>(index)]; }
  void SetPointMassWeight_lbs(int index, double weight_lbs) override {
    masses_lbs.at(static_cast<size_t>(index)) = weight_lbs;
  }
  int TankCount() const override { return 2; }
  void SetTankContents_lbs(int tank, double contents_lbs) override { tanks_lbs.at(static_cast<size_t>(tank)) = contents_lbs; }
  bool HasWeightOnWheels(int) const override { return true; }
  std::array<double, 3> WheelVelocity_fps(int) const override { return {}; }
  double LocationRateY_fps() const override { return 0.0; }
  void ShiftPropagation(double) override {}
  double TakeTimeSinceFrame_s() override { return 0.0; }
  Pose CurrentPose() const override { return {}; }
  std::mutex& StepLock() override { return lock; }

  std::vector<double> masses_lbs;
  std::array<double, 2> tanks_lbs = {-1.0, -1.0};
  std::mutex lock;
};

class FSXApplyReceivedTest : public ConnectorTest {
 protected:
  void SetUp() override {
    ConnectorTest::SetUp();
    fde = GetFDESystemData(&reg);
    fc = GetFlightControlsSystemData(&reg);
  }
  void A(const Values& v) { Packet(FSXConnector::kRequestListA, v); }
  void B(const Values& v) { Packet(FSXConnector::kRequestListB, v); }
  std::vector<TransmitClientEventCall> TrimEvents() const {
    std::vector<TransmitClientEventCall> trims;
    for (const auto& e : server.CallsOf<TransmitClientEventCall>())
      if (e.event_id == 3) trims.push_back(e);
    return trims;
  }

  FDESystemData* fde = nullptr;
  FlightControlsSystemData* fc = nullptr;
};

TEST_F(FSXApplyReceivedTest, PositionFeedbackSpeedsAndGround) {
  A({{"PLANE ALTITUDE", D(3280.8399)}, {"PLANE ALT ABOVE GROUND", D(0.0)}, {"GROUND VELOCITY", D(450.0)},
     {"AIRSPEED TRUE", D(399.5)}});
  EXPECT_DOUBLE_EQ(+fde->position_loopback.altitude_m, 1000.0);
  EXPECT_DOUBLE_EQ(+fde->reportedAGL_m, 1000.0) << "no height above ground: the ground is at the aircraft";
  EXPECT_EQ(+fde->vision_GS, 400.0);
  EXPECT_EQ(+fde->vision_TS, 399.5);
  A({{"PLANE ALTITUDE", D(3280.8399)}, {"PLANE ALT ABOVE GROUND", D(3280.8399 / 2)}});
  EXPECT_NEAR(+fde->reportedAGL_m, 500.0 - 0.835, 1e-9);
}

TEST_F(FSXApplyReceivedTest, LeversAndControlSurfacesBecomeInputWords) {
  FADEC_engines_type* engines = GetFADECSystemData(&reg)->FADEC_engines;
  struct Row {
    double prop_pct, throttle_pct, aileron;
    int32_t prop, throttle;
    uint16_t aileron_word;
  };
  const Row rows[] = {
      {1.5, 50.0, -1.0, 0, 32767, 8},         // a 1.5 % propeller move is not taken
      {1.6, 50.0, 1.0, 1048, 32767, 65528},   // 1.6 % is
      {3.1, 100.0, 0.0, 1048, 65535, 32768},  // 1.5 % from the last applied 1.6 is not
      {3.2, 0.0, 0.5, 2097, 0, 49148},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prop_pct);
    A({{"GENERAL ENG PROPELLER LEVER POSITION:2", D(row.prop_pct)},
       {"GENERAL ENG THROTTLE LEVER POSITION:1", D(row.throttle_pct)},
       {"AILERON POSITION", D(row.aileron)}});
    EXPECT_EQ(+engines[1].controls.prop, row.prop);
    EXPECT_EQ(+engines[0].controls.throttle, row.throttle);
    EXPECT_EQ(+fc->sensors.Aileron0_ADC, row.aileron_word);
    EXPECT_EQ(+fc->sensors.Aileron1_ADC, row.aileron_word);
  }
  // An input word another writer set stays until the host's value moves.
  fc->sensors.Aileron0_ADC = 1234;
  A({{"AILERON POSITION", D(0.5)}, {"SPOILERS HANDLE POSITION", D(50.0)}, {"BRAKE RIGHT POSITION", D(0.25)},
     {"FLAPS HANDLE INDEX", I(3)}, {"GEAR HANDLE POSITION", D(1.0)}});
  EXPECT_EQ(+fc->sensors.Aileron0_ADC, 1234);
  EXPECT_EQ(+fc->sensors.Tiller_ADC, 32767);
  EXPECT_EQ(+fc->sensors.BrakeR0_ADC, 16383);
  EXPECT_EQ(+fc->sensors.BrakeR1_ADC, 16383);
  EXPECT_EQ(+fc->sensors.BrakeL0_ADC, 0);
  EXPECT_EQ(+fc->sensors.FlapsInput, 3);
  EXPECT_EQ(+fc->sensors.GearHandlePos, 1);
}

TEST_F(FSXApplyReceivedTest, HostValuesThatAreNotFiniteAreNotTaken) {
  FADEC_engines_type* engines = GetFADECSystemData(&reg)->FADEC_engines;
  A({{"GENERAL ENG THROTTLE LEVER POSITION:1", D(50.0)}, {"AILERON POSITION", D(0.5)},
     {"BRAKE LEFT POSITION", D(0.25)}, {"PLANE ALTITUDE", D(3280.8399)}});
  B({{"NAV CODES:1", I(0x80)}, {"NAV VOR LATLONALT:1", LatLonAlt(45.0, -90.0, 100.0)}});
  const ilsVisionDataType& ils = GetNavSystemData(&reg)->ilsVisionData[0];
  const double station_lat = ils.loc_lat;
  for (const double bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    A({{"GENERAL ENG THROTTLE LEVER POSITION:1", D(bad)}, {"AILERON POSITION", D(bad)},
       {"BRAKE LEFT POSITION", D(bad)}, {"PLANE ALTITUDE", D(bad)}});
    EXPECT_EQ(+engines[0].controls.throttle, 32767);
    EXPECT_EQ(+fc->sensors.Aileron0_ADC, 49148);
    EXPECT_EQ(+fc->sensors.BrakeL0_ADC, 16383);
    EXPECT_DOUBLE_EQ(connector->Received().throttleLever_pct[0], 50.0);
    EXPECT_DOUBLE_EQ(+fde->position_loopback.altitude_m, 1000.0);
    // One coordinate that is not finite: the station keeps its whole position.
    B({{"NAV CODES:1", I(0x80)}, {"NAV VOR LATLONALT:1", LatLonAlt(46.0, bad, 100.0)}});
    EXPECT_DOUBLE_EQ(+ils.loc_lat, station_lat);
  }
}

// Fuel and payload go into the flight model while it is being placed (and
// for the first packets), each held to what a tank or station can carry.
TEST_F(FSXApplyReceivedTest, FuelAndPayloadAreHeldToTheTanksAndStations) {
  struct Row {
    const char* note;
    double left_level, right_level, station1_lbs;
    double left_lbs, right_lbs, mass1_lbs;
  };
  const Row rows[] = {
      {"within the tanks", 0.5, 0.25, 180.0, 2931.0, 1465.5, 180.0},
      {"not finite: the last value stays", kNaN, kInf, kNaN, 2931.0, 1465.5, 180.0},
      {"above full", 1.5, 1.0, 0.0, 5862.0, 5862.0, 0.0},
      {"below empty", -0.2, 0.0, -50.0, 0.0, 0.0, 0.0},
  };
  LoadsModel model(9);  // more point masses than the host has stations
  connector->SetFlightModelLink(&model);
  fde->modelLoaded = 1;
  for (const Row& row : rows) {
    B({{"FUEL TANK LEFT MAIN LEVEL", D(row.left_level)},
       {"FUEL TANK RIGHT MAIN LEVEL", D(row.right_level)},
       {"PAYLOAD STATION WEIGHT:1", D(row.station1_lbs)},
       {"PAYLOAD STATION WEIGHT:7", D(77.0)}});
    EXPECT_DOUBLE_EQ(model.tanks_lbs[0], row.left_lbs) << row.note;
    EXPECT_DOUBLE_EQ(model.tanks_lbs[1], row.right_lbs) << row.note;
    EXPECT_DOUBLE_EQ(model.masses_lbs[0], row.mass1_lbs) << row.note;
    EXPECT_DOUBLE_EQ(model.masses_lbs[6], 77.0) << row.note;
    EXPECT_DOUBLE_EQ(model.masses_lbs[7], -1.0) << "only the seven stations: " << row.note;
  }

  // Once flying and past the first packets, the host's loads no longer reach the model.
  fde->commendReposition = 0;
  for (int i = 0; i < 255; ++i) Frame();
  ASSERT_EQ(+connector->FirstPacketsCount(), 0);
  B({{"FUEL TANK LEFT MAIN LEVEL", D(0.75)}});
  EXPECT_DOUBLE_EQ(model.tanks_lbs[0], 0.0);
  connector->SetFlightModelLink(nullptr);
}

TEST_F(FSXApplyReceivedTest, TheAutopilotTrimsTheHostOtherwiseTheHostTrimsTheModule) {
  A({{"ELEVATOR TRIM PCT", D(30.0)}, {"RUDDER TRIM PCT", D(-20.0)}, {"AILERON TRIM PCT", D(10.0)}});
  EXPECT_FLOAT_EQ(+fc->out.ElevatorTrim_cmd, 0.3f);
  EXPECT_FLOAT_EQ(+fc->out.rudderTrim_cmd, -0.2f);
  EXPECT_DOUBLE_EQ(+fc->aileronTrim_effect, 0.1);
  A({{"ELEVATOR TRIM PCT", D(150.0)}});
  EXPECT_EQ(+fc->out.ElevatorTrim_cmd, 1.0f);
  EXPECT_TRUE(TrimEvents().empty());

  GetAFCSSystemData(&reg)->outputs.AP_engaged = 1;
  fc->out.ElevatorTrim_cmd = 0.5f;
  A({{"ELEVATOR TRIM PCT", D(150.0)}});
  A({{"ELEVATOR TRIM PCT", D(50.0)}});  // the host's echo
  const auto trims = TrimEvents();
  ASSERT_EQ(trims.size(), 1u);
  EXPECT_EQ(trims[0].data, 8191u);
  EXPECT_EQ(trims[0].object_id, 0u);
  EXPECT_EQ(trims[0].group_id, 10000000u);
  EXPECT_EQ(trims[0].flags, 16u);
  EXPECT_EQ(+fc->out.ElevatorTrim_cmd, 0.5f);
  fc->out.ElevatorTrim_cmd = -0.25f;
  A({});
  ASSERT_EQ(TrimEvents().size(), 2u);
  EXPECT_EQ(static_cast<int32_t>(TrimEvents()[1].data), -4095);
}

TEST_F(FSXApplyReceivedTest, TheCockpitTrimSwitchesTrimTheHostWithTheAutopilotOff) {
  A({{"ELEVATOR TRIM PCT", D(-25.0)}});
  ASSERT_FLOAT_EQ(+fc->out.ElevatorTrim_cmd, -0.25f);
  // The switches move the module's trim between two packets: the host's
  // value, not yet the new one, does not take it back.
  fc->out.ElevatorTrim_cmd = -0.3f;
  A({{"ELEVATOR TRIM PCT", D(-25.0)}});
  EXPECT_FLOAT_EQ(+fc->out.ElevatorTrim_cmd, -0.3f);
  ASSERT_EQ(TrimEvents().size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(TrimEvents()[0].data), -4914);
  A({{"ELEVATOR TRIM PCT", D(-30.0)}});  // the host's echo
  EXPECT_NEAR(+fc->out.ElevatorTrim_cmd, -0.3f, 1e-6);
  // The host's own trim wheel still drives the module.
  A({{"ELEVATOR TRIM PCT", D(10.0)}});
  EXPECT_FLOAT_EQ(+fc->out.ElevatorTrim_cmd, 0.1f);
  EXPECT_EQ(TrimEvents().size(), 1u);
}

TEST_F(FSXApplyReceivedTest, ParkingBrakeFollowsEitherSideWithAHoldOff) {
  A({{"BRAKE PARKING POSITION", D(1.0)}});
  EXPECT_EQ(+fc->sensors.PBrake_handle, 255);
  fc->sensors.PBrake_handle = 0;  // released in the cockpit at once
  for (int i = 0; i < 31; ++i) A({{"BRAKE PARKING POSITION", D(1.0)}});
  EXPECT_TRUE(host.events.empty()) << "held off for 32 packets";
  A({{"BRAKE PARKING POSITION", D(1.0)}});
  EXPECT_EQ(host.events, (std::vector<KeyEvent>{{65752, 1}}));
  // Once the host shows it released, both sides agree: nothing more is sent.
  for (int i = 0; i < 40; ++i) A({{"BRAKE PARKING POSITION", D(0.0)}});
  EXPECT_EQ(host.events.size(), 1u);
  EXPECT_EQ(+fc->sensors.PBrake_handle, 0);
}

TEST_F(FSXApplyReceivedTest, DoorsAndRadioNavigationStations) {
  Values v = {{"EXIT OPEN:0", I(10)}, {"EXIT OPEN:1", I(20)}, {"EXIT OPEN:2", I(30)}, {"EXIT OPEN:3", I(0x140)}};
  // Receiver 1: localizer only; receiver 2: a full ILS.
  v["NAV CODES:1"] = I(0x80 | 0x10 | 0x04);
  v["NAV LOCALIZER:1"] = D(123.4);
  v["NAV VOR LATLONALT:1"] = LatLonAlt(45.0, -90.0, 100.0);
  v["NAV CODES:2"] = I(0x81);
  v["NAV DME LATLONALT:2"] = LatLonAlt(10.0, 20.0, 30.0);
  v["NAV GS LATLONALT:2"] = LatLonAlt(1.0, 2.0, 3.0);
  v["NAV RAW GLIDE SLOPE:2"] = D(3.0);
  v["NAV GSI:2"] = I(-251);
  B(v);
  const CabinDataInputsType doors = GetCabinSystemData(&reg)->inputs;
  EXPECT_EQ(+doors.DoorFWDPAX_open, 10);
  EXPECT_EQ(+doors.DoorAFTPAX_open, 30);
  EXPECT_EQ(+doors.DoorFWDBAGGAGE_open, 0x40) << "the low byte";
  EXPECT_EQ(+doors.DoorAFTBAGGAGE_open, 20);
  EXPECT_EQ(+doors.DoorEMERGEXIT_open, 0);
  EXPECT_EQ(+doors.DoorSERVICE_open, 0x40);
  EXPECT_EQ(+GetAudioSystemData(&reg)->cabinDoorPosition, 30);

  const ilsVisionDataType* ils = GetNavSystemData(&reg)->ilsVisionData;
  EXPECT_EQ(+ils[0].loc_flag, 0x80);
  EXPECT_EQ(+ils[0].dme_flags, 0x10);
  EXPECT_EQ(+ils[0].loc_valid, 1);
  EXPECT_EQ(+ils[0].gs_valid, 0);
  EXPECT_EQ(+ils[0].loc_course, static_cast<double>(123.4f));
  EXPECT_DOUBLE_EQ(+ils[0].loc_lat, 45.0 * 0.017453292519943295);
  EXPECT_EQ(+ils[0].loc_alt, static_cast<double>(static_cast<float>(100.0 * 3.2808399)));
  EXPECT_EQ(+ils[1].dme_flags, 0x01);
  EXPECT_EQ(+ils[1].gs_valid, 1);
  EXPECT_EQ(+ils[1].gs_angle, 3.0);
  EXPECT_EQ(+ils[1].gs_indicator, -2.0);
  EXPECT_DOUBLE_EQ(+ils[1].dme_lon, 20.0 * 0.017453292519943295);

  // Both localizers lost: receiver 2 also drops its glide slope, receiver 1 keeps its fields.
  GetNavSystemData(&reg)->ilsVisionData[0].gs_valid = 1;
  B({});
  EXPECT_EQ(+ils[0].loc_valid, 0);
  EXPECT_EQ(+ils[0].gs_valid, 1);
  EXPECT_EQ(+ils[1].loc_valid, 0);
  EXPECT_EQ(+ils[1].gs_valid, 0);
}

}  // namespace
