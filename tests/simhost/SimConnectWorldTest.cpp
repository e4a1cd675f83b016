/*
 * Checks the simulated host world from two sides: through the SimConnect port, with the module's
 * connector or a bare client attached, and directly on a world nobody is connected to. Values set
 * in the world travel to a client as frames run and land in the module's blocks, while client
 * writes and events go the other way and change the world's variables. The fixture needs an order:
 * attach the world, connect, then step frames, and take the client down before the world. The
 * unattached tests apply key events or call the callback table themselves, so they need no port.
 */
#include "framework/GreatCircle.h"
#include "simhost/SimConnectWorld.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/Metar.h"
#include "platform/simconnect/Records.h"
#include "platform/simconnect/SimConnect.h"
#include "tests/support/BlockCleanup.h"

// Declared by hand with C linkage, so the name must match the module's symbol exactly. The tests
// hand over its address and leave the calling to the world.
extern "C" const simconnect::SimConnectPort* kvz27_SimConnectPort();

namespace {

using simhost::SimConnectWorld;
// One frame at 30 frames a second.
constexpr double kFrame_s = 1.0 / 30.0;

// The world attached through the module's port, with the module's connector
// as the client.
class SimConnectWorldTest : public ::testing::Test {
 protected:
  // A failed attach is fatal here, so the test body does not run against a port without a server.
  void SetUp() override { ASSERT_TRUE(world.Attach(&kvz27_SimConnectPort)); }
  // The client goes while the world still serves the port, and the blocks are released last, once
  // the connector that fills them is gone.
  void TearDown() override {
    connector.reset();
    world.Detach();
    ReleaseAllBlocks(reg);
  }
  // Only the connector is stepped here, so callers must run world frames afterwards to have data
  // delivered. The ASSERT leaves just this helper, and a caller carries on after a failure.
  void Connect() {
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
  }

  // Declared before the connector, which keeps its address, so it is destroyed after it.
  CProp reg;
  SimConnectWorld world;
  std::unique_ptr<FSXConnector> connector;
};

TEST_F(SimConnectWorldTest, TheConnectorReceivesTheWorldOnItsFirstFrames) {
  // These values are set before there is a client, and must still reach the one that connects
  // later.
  world.Set("PLANE ALTITUDE", "Feet", 3500.0);
  world.Vectors()["EYEPOINT POSITION"] = {1.0, 2.5, -3.0};
  world.SetSimulationRate(4.0);
  world.Frame(kFrame_s);
  EXPECT_FALSE(world.ClientConnected());
  EXPECT_FALSE(SimConnectWorld().Attach(&kvz27_SimConnectPort));  // one server at a time

  Connect();
  world.Frame(kFrame_s);
  EXPECT_TRUE(world.ConnectedThisFrame());
  EXPECT_EQ(world.ClientName(), "kvz2r9");
  EXPECT_EQ(+connector->SimStopped(), 0);  // told the simulation runs
  // The connected flag lasts one frame: true after the first, false again after this one.
  world.Frame(kFrame_s);
  EXPECT_FALSE(world.ConnectedThisFrame());

  const FDESystemData* fde = GetFDESystemData(&reg);
  // The world starts at 48 degrees north, and the block holds radians.
  EXPECT_NEAR(+fde->position_loopback.latitude_rad, 48.0 * M_PI / 180.0, 1e-12);
  EXPECT_DOUBLE_EQ(connector->Received().hostAltitude_ft, 3500.0);
  // The ground stays at its own 500 m whatever altitude was set above.
  EXPECT_NEAR(connector->Received().hostGroundAltitude_m, 500.0, 1e-9);
  const SoundSystemData* sound = GetSoundSystemData(&reg);
  EXPECT_DOUBLE_EQ(+sound->eyePoint.y, 2.5);
  const StatesSystemData* states = GetStatesSystemData(&reg);
  EXPECT_EQ(+states->N, 4);
  EXPECT_STREQ(states->aircraftTitle, "KVZ27 Regional Turboprop");
  EXPECT_GT(connector->PacketCounter(), 0u);
}

TEST_F(SimConnectWorldTest, EveryConnectionIsToldOnceThatTheSimulationRuns) {
  Connect();
  // Five frames, so a start message repeated per frame would count 5 instead of 1.
  for (int i = 0; i < 5; ++i) world.Frame(kFrame_s);
  EXPECT_EQ(world.SimStartsSent(), 1u);
  EXPECT_EQ(+connector->SimStopped(), 0);

  // The client goes and comes back: the new connection is told too, once.
  connector.reset();
  // The world needs a frame to notice that the client has gone before the next one connects.
  world.Frame(kFrame_s);
  EXPECT_FALSE(world.ClientConnected());
  Connect();
  for (int i = 0; i < 5; ++i) world.Frame(kFrame_s);
  EXPECT_EQ(world.SimStartsSent(), 2u);
  EXPECT_EQ(+connector->SimStopped(), 0);

  // A stopped simulation tells a new connection nothing.
  world.StopSimulation();
  // Read without a frame in between: the stop reaches a connected client at once.
  EXPECT_EQ(+connector->SimStopped(), 1);
  connector.reset();
  world.Frame(kFrame_s);
  Connect();
  for (int i = 0; i < 5; ++i) world.Frame(kFrame_s);
  EXPECT_EQ(world.SimStartsSent(), 2u);
  // With no start sent, the fresh connector reads as stopped.
  EXPECT_EQ(+connector->SimStopped(), 1);
}

TEST_F(SimConnectWorldTest, SavedAndLoadedFlightsBecomeSituationRequests) {
  EXPECT_FALSE(world.SaveFlight("/flights/none.FLT"));  // nobody to tell yet
  world.SetLoadedFlight("/flights/Approach.FLT");
  Connect();
  InterfaceSystemData* interface_ = GetInterfaceSystemData(&reg);
  // The connector asks once for the loaded flight, 24 frames after its first.
  for (int i = 0; i < 26; ++i) world.Frame(kFrame_s);
  // The extension is dropped on the way: Approach.FLT arrives as Approach.
  EXPECT_STREQ(interface_->situationFileName, "/flights/Approach");
  // The control value tells the requests apart: 2 for a loaded flight, 1 for a saved one further
  // down. The load also asks for the navigation data to be recomputed.
  EXPECT_EQ(+interface_->situationControl, 2);
  EXPECT_EQ(+GetNavSystemData(&reg)->recompute_all, 1);

  ASSERT_TRUE(world.SaveFlight("/flights/My flight.FLT"));
  // No frame runs after the save, so the request must be in the block when SaveFlight returns.
  EXPECT_STREQ(interface_->situationFileName, "/flights/My flight");
  EXPECT_EQ(+interface_->situationControl, 1);
}

// The module repositions its flight model from the host's aircraft and takes
// a host aircraft that reports no ground speed high over the ground as one
// standing still, starting it at a fixed airborne speed: a loaded flight at
// 300 kt would lose a third of its speed and roll as the model caught up.
TEST_F(SimConnectWorldTest, TheAircraftsGroundVelocityFollowsItsBodyVelocities) {
  // Expected ground speed is the root of the body speed squared less the vertical speed squared,
  // held at zero. For the climb, 30² + 300² - 30² leaves 300 ft/s, or 177.7 kt; in the last row
  // 100 - 400 is negative and gives 0.
  struct Row {
    double x_fps, y_fps, z_fps, vs_fps, ground_kt;
    const char* note;
  } const rows[] = {
      {0.0, 0.0, 0.0, 0.0, 0.0, "parked"},
      {-18.55, -8.69, 467.03, -0.12, 277.0, "level with a little slip: the whole speed"},
      {0.0, 30.0, 300.0, 30.0, 177.7, "climbing: the vertical part left out"},
      {0.0, 0.0, 10.0, 20.0, 0.0, "a vertical speed above the speed counts as none"},
  };
  // Well clear of the ground at 500 m (about 1640 ft), which is the airborne case described above.
  world.Set("PLANE ALTITUDE", "Feet", 7000.0);
  Connect();
  for (const Row& row : rows) {
    world.Set("VELOCITY BODY X", "Feet per second", row.x_fps);
    world.Set("VELOCITY BODY Y", "Feet per second", row.y_fps);
    world.Set("VELOCITY BODY Z", "Feet per second", row.z_fps);
    world.Set("VERTICAL SPEED", "Feet per second", row.vs_fps);
    world.Frame(kFrame_s);
    world.Frame(kFrame_s);
    EXPECT_NEAR(+GetFDESystemData(&reg)->vision_GS, row.ground_kt, 0.5) << row.note;
  }
}

TEST_F(SimConnectWorldTest, WritesSplitIntoTheirItemsAndReadBackInOtherUnits) {
  using namespace simconnect;
  // A bare client takes the connector's place here, so Connect is not called.
  HANDLE handle = nullptr;
  ASSERT_TRUE(Succeeded(SimConnect_Open(&handle, "writer", nullptr, 0, nullptr, 0)));
  // The order of these calls fixes the record's layout: 8 bytes of altitude, 4 of heading, 4 of
  // flap index, 16 in all without padding. The copies below must use the same offsets.
  SimConnect_AddToDataDefinition(handle, 7, "PLANE ALTITUDE", "Meters", kDataTypeFloat64, 0.0f, kUnusedId);
  SimConnect_AddToDataDefinition(handle, 7, "PLANE HEADING DEGREES TRUE", "Degrees", kDataTypeFloat32, 0.0f,
                                 kUnusedId);
  SimConnect_AddToDataDefinition(handle, 7, "FLAPS HANDLE INDEX", "Number", kDataTypeInt32, 0.0f, kUnusedId);
  uint8_t data[16];
  const double altitude_m = 1000.0;
  const float heading_deg = 180.0f;
  const int32_t flaps = 3;
  std::memcpy(data, &altitude_m, 8);
  std::memcpy(data + 8, &heading_deg, 4);
  std::memcpy(data + 12, &flaps, 4);
  ASSERT_TRUE(Succeeded(SimConnect_SetDataOnSimObject(handle, 7, kObjectIdUser, 0, 0, sizeof data, data)));
  // Counted per item, not per call: one record with three items makes 3.
  EXPECT_EQ(world.WritesReceived(), 3u);
  // The tight tolerance ties the conversion to 3.2808399 feet per metre; dividing by 0.3048
  // instead would miss by about 5e-6.
  EXPECT_NEAR(world.Get("PLANE ALTITUDE", "Feet"), 3280.8399, 1e-9);
  EXPECT_NEAR(world.Get("PLANE HEADING DEGREES TRUE", "Radians"), M_PI, 1e-6);
  // A null unit gives the stored number unconverted.
  EXPECT_DOUBLE_EQ(world.Get("FLAPS HANDLE INDEX", nullptr), 3.0);
  // The height above the ground follows the written altitude.
  EXPECT_NEAR(world.Get("PLANE ALT ABOVE GROUND", "Meters"), 500.0, 1e-9);
  // A record of the wrong size is refused and reaches nobody.
  EXPECT_FALSE(Succeeded(SimConnect_SetDataOnSimObject(handle, 7, kObjectIdUser, 0, 0, 8, data)));
  EXPECT_EQ(world.WritesReceived(), 3u);
  SimConnect_Close(handle);
}

TEST_F(SimConnectWorldTest, TheAircraftKeepsThePitchTrimItsSetEventGives) {
  using namespace simconnect;
  HANDLE handle = nullptr;
  ASSERT_TRUE(Succeeded(SimConnect_Open(&handle, "trimmer", nullptr, 0, nullptr, 0)));
  // Ids 3 and 4 are mapped and 5 is deliberately not, for the last row of the table.
  ASSERT_TRUE(Succeeded(SimConnect_MapClientEventToSimEvent(handle, 3, "ELEVATOR_TRIM_SET")));
  ASSERT_TRUE(Succeeded(SimConnect_MapClientEventToSimEvent(handle, 4, "AP_MASTER")));
  struct Row {
    uint32_t event_id;
    int32_t word;
    double trim_pct;
    const char* note;
  };
  // The rows run in order on one aircraft, and the last two rely on the 100 percent left by the
  // third. The trim is the word over 16383, so -4914 gives about -30 percent.
  const Row rows[] = {
      {3, -4914, -4914.0 / 16383.0 * 100.0, "nose down, read back as set"},
      {3, 16383, 100.0, "full scale"},
      {3, 40000, 100.0, "beyond it, held at the stop"},
      {4, 0, 100.0, "another event leaves the trim"},
      {5, 0, 100.0, "an unmapped one too"},
  };
  for (const Row& r : rows) {
    // The event carries an unsigned word, so a negative trim travels as its bit pattern and must
    // be read back as signed.
    SimConnect_TransmitClientEvent(handle, kObjectIdUser, r.event_id, static_cast<uint32_t>(r.word), 10000000, 16);
    EXPECT_NEAR(world.Get("ELEVATOR TRIM PCT", "Percent"), r.trim_pct, 1e-9) << r.note;
  }
  SimConnect_Close(handle);
}

TEST(SimConnectWorld, TimeRunsAtTheSimulationRateAndStopsWhilePaused) {
  SimConnectWorld world;
  const double t0 = world.AbsoluteTime_s();
  world.SetSimulationRate(2.0);
  // Half a second at rate 2 moves the clock by 1.0 s; the same frame while paused adds nothing.
  world.Frame(0.5);
  EXPECT_DOUBLE_EQ(world.AbsoluteTime_s(), t0 + 1.0);
  world.SetPaused(true);
  world.Frame(0.5);
  EXPECT_DOUBLE_EQ(world.AbsoluteTime_s(), t0 + 1.0);

  struct Row {
    double zulu_h;
    double time_of_day;
  };
  // Each band at both of its edges: dawn 5..7 h, day 7..18 h, dusk 18..20 h, night the rest.
  for (const Row row : {Row{6.0, 0}, Row{12.0, 1}, Row{19.0, 2}, Row{23.0, 3}, Row{2.0, 3}, Row{4.999, 3}, Row{5.0, 0},
                        Row{6.999, 0}, Row{7.0, 1}, Row{17.999, 1}, Row{18.0, 2}, Row{19.999, 2}, Row{20.0, 3},
                        Row{0.0, 3}}) {
    // The base is a whole number of days (739,781 times 86,400 s), so it is a midnight and the
    // row's hours can be added directly.
    world.SetAbsoluteTime_s(63917078400.0 + row.zulu_h * 3600.0);
    EXPECT_DOUBLE_EQ(world.Get("TIME OF DAY", "Enum"), row.time_of_day) << row.zulu_h;
  }
}

TEST(SimConnectWorld, TheGearHandlesKeyEventsPutTheHandleUpAndDown) {
  SimConnectWorld world;
  EXPECT_DOUBLE_EQ(world.Get("GEAR HANDLE POSITION", "Number"), 1.0) << "on the ground, down";
  world.ApplyKeyEvent(0x1021F, 1);  // sent with the handle down
  EXPECT_DOUBLE_EQ(world.Get("GEAR HANDLE POSITION", "Number"), 0.0);
  // Sent again with the handle already up, it stays up: the event sets a position and does not
  // toggle.
  world.ApplyKeyEvent(0x1021F, 1);
  EXPECT_DOUBLE_EQ(world.Get("GEAR HANDLE POSITION", "Number"), 0.0);
  world.ApplyKeyEvent(0x10220, 1);
  EXPECT_DOUBLE_EQ(world.Get("GEAR HANDLE POSITION", "Number"), 1.0);
}

TEST(SimConnectWorld, TrimEventsStepTheAileronAndRudderTrim) {
  SimConnectWorld world;
  world.Set("AILERON TRIM PCT", "Percent", 0.0);
  world.Set("RUDDER TRIM PCT", "Percent", 99.8);
  // Two steps down and one up at 0.5 percent each leave -0.5.
  world.ApplyKeyEvent(66276, 1);
  world.ApplyKeyEvent(66276, 1);
  world.ApplyKeyEvent(66277, 1);
  world.ApplyKeyEvent(66279, 1);
  EXPECT_DOUBLE_EQ(world.Get("AILERON TRIM PCT", "Percent"), -0.5);
  EXPECT_DOUBLE_EQ(world.Get("RUDDER TRIM PCT", "Percent"), 100.0) << "held to its end";
  // The step counts from the capped value: 99.8 + 0.5 was held at 100, so one step down gives 99.5
  // and not 99.8.
  world.ApplyKeyEvent(66278, 1);
  EXPECT_DOUBLE_EQ(world.Get("RUDDER TRIM PCT", "Percent"), 99.5);
}

TEST(SimConnectWorld, TheLeverKeyEventsSetTheLeversWithinTheirRanges) {
  SimConnectWorld world;
  // Full scale is 16384, so 8192 is half. Throttles reach down to -25 percent: -1638 passes as
  // -9.998, while -16384 would be -100 and is held. Propeller levers stay within 0 to 100.
  world.ApplyKeyEvent(0x1011C, 8192);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent"), 50.0);
  world.ApplyKeyEvent(0x1011D, -1638);
  EXPECT_NEAR(world.Get("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent"), -9.998, 1e-3) << "reverse";
  world.ApplyKeyEvent(0x1011D, -16384);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent"), -25.0) << "the reverse end";
  world.ApplyKeyEvent(0x10183, 20000);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG PROPELLER LEVER POSITION:1", "Percent"), 100.0);
  world.ApplyKeyEvent(0x10184, -50);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG PROPELLER LEVER POSITION:2", "Percent"), 0.0);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent"), 50.0) << "each lever its own";
}

TEST(SimConnectWorld, TheQuadrantsLeverFlapAndBrakeEventsMoveTheHostsControls) {
  SimConnectWorld world;
  // The same four lever events as in the test before, written in decimal: 65820 is 0x1011C. 16383
  // of 16384 falls just short of 100 percent, hence the tolerance.
  world.ApplyKeyEvent(65820, 16383);
  world.ApplyKeyEvent(65821, 0);
  world.ApplyKeyEvent(65924, 40000);  // held to the top of the range
  world.ApplyKeyEvent(65923, -5);
  EXPECT_NEAR(world.Get("GENERAL ENG THROTTLE LEVER POSITION:1", "Percent"), 100.0, 0.01);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG THROTTLE LEVER POSITION:2", "Percent"), 0.0);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG PROPELLER LEVER POSITION:2", "Percent"), 100.0);
  EXPECT_DOUBLE_EQ(world.Get("GENERAL ENG PROPELLER LEVER POSITION:1", "Percent"), 0.0);
  // The first four parameters are about 0, 26, 53 and 79 percent of 16384 and select indices 0 to
  // 3. Anything past the full range stays at the last index.
  for (const auto& [parameter, index] : {std::pair{0, 0.0}, std::pair{4311, 1.0}, std::pair{8623, 2.0},
                                         std::pair{12934, 3.0}, std::pair{16384, 4.0}, std::pair{99999, 4.0}}) {
    world.ApplyKeyEvent(65698, parameter);
    EXPECT_DOUBLE_EQ(world.Get("FLAPS HANDLE INDEX", "Number"), index) << parameter;
  }
  EXPECT_DOUBLE_EQ(world.Get("BRAKE PARKING POSITION", "Position"), 1.0) << "parked, brakes set";
  world.ApplyKeyEvent(65752, 1);
  EXPECT_DOUBLE_EQ(world.Get("BRAKE PARKING POSITION", "Position"), 0.0);
  // The identical event sets the brake again, so it is a toggle and its parameter does not choose
  // the state.
  world.ApplyKeyEvent(65752, 1);
  EXPECT_DOUBLE_EQ(world.Get("BRAKE PARKING POSITION", "Position"), 1.0);
}

TEST(SimConnectWorld, TheLocalTimeOfDayIsSetOnTheLocalClocksDay) {
  SimConnectWorld world;
  world.Set("TIME ZONE OFFSET", "Seconds", -3600.0);  // local = zulu + 1 h
  world.SetAbsoluteTime_s(63917078400.0 + 23.5 * 3600.0);  // 23:30 zulu, 00:30 local the next day
  world.SetLocalTimeOfDay_s(12 * 3600.0);
  EXPECT_DOUBLE_EQ(world.Get("LOCAL TIME", "Seconds"), 12 * 3600.0);
  // Noon local is 11:00 zulu. Keeping the zulu day instead would land 86,400 s earlier.
  EXPECT_DOUBLE_EQ(world.AbsoluteTime_s(), 63917078400.0 + 11 * 3600.0 + 86400.0) << "the local day kept";
}

TEST(SimConnectWorld, WeatherAndTrafficAreAnsweredFromTheWorld) {
  SimConnectWorld world;
  // The table the port would call, used directly with its context, so no client or attach is
  // needed.
  const simconnect::SimConnectWorld& cb = world.Callbacks();
  char text[64];
  ASSERT_TRUE(cb.weather_observation(cb.context, "edxx", 0, 0, 0, text, sizeof text));
  EXPECT_STREQ(text, "EDXX 151200Z 00000KT 9999 15/10 Q1013") << "calm and standard by default";
  // Both temperatures move together: 15 - 18 is -3, written M03, and 10 - 18 is -8, written M08.
  // The wind of 234 degrees is reported to the nearest ten, 230.
  world.Weather().temperature_deviation_c = -18.0;
  world.Weather().wind_direction_deg = 234.0;
  world.Weather().wind_speed_kt = 8.0;
  ASSERT_TRUE(cb.weather_observation(cb.context, "edxx", 0, 0, 0, text, sizeof text));
  EXPECT_STREQ(text, "EDXX 151200Z 23008KT 9999 M03/M08 Q1013");
  world.Weather().wind_direction_deg = 2.0;
  ASSERT_TRUE(cb.weather_observation(cb.context, "edxx", 0, 0, 0, text, sizeof text));
  EXPECT_STREQ(text, "EDXX 151200Z 36008KT 9999 M03/M08 Q1013") << "a wind from the north reads 360";
  // The outside air is the standard atmosphere's at the aircraft's height, moved by the deviation.
  world.Set("PLANE ALTITUDE", "Feet", 10000.0);
  // Standard air cools by about 1.98 degrees per 1000 ft, so 10,000 ft takes off 19.81; with the
  // deviation that makes -22.81.
  EXPECT_NEAR(world.Get("AMBIENT TEMPERATURE", "Celsius"), 15.0 - 19.81 - 18.0, 0.01);
  ASSERT_TRUE(cb.weather_observation(cb.context, "", 0, 0, 0, text, 10));
  // Ten bytes hold nine characters and the terminator.
  EXPECT_STREQ(text, "GLOB 1512");  // bounded to the field

  const double lat = world.Get("Plane Latitude", "Radians");
  const double lon = world.Get("Plane Longitude", "Radians");
  world.Traffic().push_back({200, "N1", lat + 0.0001, lon, 5000.0, 0.0, 250.0, 0.0});  // about 640 m north
  world.Traffic().push_back({201, "N2", lat + 0.01, lon, 5000.0, 0.0, 250.0, 0.0});    // about 64 km north
  uint32_t ids[4] = {};
  // The radius is in metres: 1000 takes in the near aircraft alone, 100,000 both. The user's own
  // aircraft is not counted.
  EXPECT_EQ(cb.objects_in_radius(cb.context, simconnect::kObjectTypeAircraft, 1000, ids, 4), 1u);
  EXPECT_EQ(ids[0], 200u);
  EXPECT_EQ(cb.objects_in_radius(cb.context, simconnect::kObjectTypeAircraft, 100000, ids, 4), 2u);
  EXPECT_EQ(cb.objects_in_radius(cb.context, simconnect::kObjectTypeBoat, 100000, ids, 4), 0u);

  float speed_kt = 0.0f;
  cb.read_datum(cb.context, 200, "GROUND VELOCITY", "Knots", simconnect::kDataTypeFloat32,
                reinterpret_cast<uint8_t*>(&speed_kt), 4);
  EXPECT_FLOAT_EQ(speed_kt, 250.0f);
  world.Frame(60.0);  // a minute at 250 kt: 25,317 ft north
  // The heading is 0, so all the movement is in latitude; the factor is the earth's radius in feet
  // and turns radians into distance.
  EXPECT_NEAR((world.Traffic()[0].latitude_rad - lat - 0.0001) * 20925646.0, 250.0 * 1.68780986 * 60.0, 1e-3);
}

TEST(SimConnectWorld, TrafficIsPlacedAroundTheUserAircraft) {
  SimConnectWorld world;
  const double lat = world.Get("Plane Latitude", "Radians");
  const double lon = world.Get("Plane Longitude", "Radians");
  const double alt_ft = world.Get("PLANE ALTITUDE", "Feet");
  // The parked aircraft heads 090: 10 nm on its nose is 10 nm east; 90
  // degrees right of it is south.
  const simhost::WorldTraffic& ahead = world.PlaceTraffic(300, 0.0, 10.0, 1000.0, 180.0, 250.0, -600.0);
  // The call sign is made from the id.
  EXPECT_EQ(ahead.atc_id, "TFC300");
  EXPECT_NEAR(ahead.latitude_rad, lat, 1e-9);
  // The world's earth is a little larger than the 60 nm to the degree of the measure.
  EXPECT_NEAR(GreatCircleDistanceNm(lat, lon, ahead.latitude_rad, ahead.longitude_rad), 10.0, 0.03);
  EXPECT_GT(ahead.longitude_rad, lon);
  EXPECT_NEAR(ahead.altitude_ft, alt_ft + 1000.0, 1e-6);
  EXPECT_NEAR(ahead.heading_rad, 1.5 * std::numbers::pi, 1e-9) << "head-on: 270";
  // The climb rate is given in feet per minute and kept per second: -600 / 60 is -10.
  EXPECT_DOUBLE_EQ(ahead.vertical_speed_fps, -10.0);
  // Taken as a copy. The earlier result is a reference and is not read again once this call has
  // added to the list.
  const simhost::WorldTraffic right = world.PlaceTraffic(301, 90.0, 2.0, 0.0, -90.0, 0.0, 0.0);
  EXPECT_NEAR((lat - right.latitude_rad) * 60.0 * 180.0 / std::numbers::pi, 2.0, 0.01);
  EXPECT_NEAR(right.longitude_rad, lon, 1e-9);
  EXPECT_NEAR(right.heading_rad, 0.0, 1e-9) << "wrapped into 0..2 pi";
  // The same id again moves that aircraft instead of adding one.
  world.PlaceTraffic(300, 180.0, 1.0, 0.0, 0.0, 100.0, 0.0);
  ASSERT_EQ(world.Traffic().size(), 2u);
  // The aircraft keeps its place in the list, and 180 degrees off a heading of 090 puts it to the
  // west.
  EXPECT_LT(world.Traffic()[0].longitude_rad, lon);
}

}  // namespace

// A station given its own observation reports its cloud layers in the
// extended groups the connector reads; other stations report the global
// weather, without layers.
TEST(SimConnectWorld, AStationsOwnObservationCarriesItsLayers) {
  SimConnectWorld world;
  // Stored under a lower-case name and asked for in capitals below: the case of the station must
  // not matter.
  world.SetStationObservation("cbah", "8CB020&CB350FNHR000N 4ST010&ST015FNN");
  const simconnect::SimConnectWorld& cb = world.Callbacks();
  char text[128];
  ASSERT_TRUE(cb.weather_observation(cb.context, "CBAH", 0, 0, 0, text, sizeof text));
  EXPECT_STREQ(text, "CBAH 151200Z 8CB020&CB350FNHR000N 4ST010&ST015FNN");
  MetarObservation obs;
  ParseMetarText(text, obs);
  EXPECT_STREQ(obs.station, "CBAH");
  // The leading digit is the coverage, the letters give the type (CB is 10, ST is 8) and the three
  // digits the base, so 8CB020 reads as coverage 8, type 10, base 20.
  ASSERT_EQ(obs.layerCount, 2);
  EXPECT_EQ(+obs.layers[0].cloudType, 10);
  EXPECT_EQ(+obs.layers[0].coverage, 8);
  EXPECT_EQ(+obs.layers[0].base, 20);
  EXPECT_EQ(+obs.layers[0].precipRate, 4);
  EXPECT_EQ(+obs.layers[1].cloudType, 8);
  ASSERT_TRUE(cb.weather_observation(cb.context, "EDDF", 0, 0, 0, text, sizeof text));
  // The same observation still holds two layers from the first parse, so the parser has to reset
  // the count for a report without layers.
  ParseMetarText(text, obs);
  EXPECT_STREQ(obs.station, "EDDF");
  EXPECT_EQ(obs.layerCount, 0);
}

