/*
 * Runs an FSXConnector against a simulated SimConnect server and a fake flight model, and checks
 * what each frame leaves behind. Frame and HostFreezes build raw messages and pass them to the
 * static Dispatch with the connector as context. The connector then reads and writes the data
 * blocks held by reg, calls the model and sends calls to the server, and the tests look at all
 * three. The server must be attached before the connector is made, and the connector must be gone
 * before the blocks are released. The recorders and the counter at file scope outlive a single
 * test, so the tests that use them reset them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/Random.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FlightModelLink.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/gauge/PanelServices.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"

using namespace simconnect;

namespace {

// The flight model as the connector sees it: fixed answers, recorded shifts.
class FakeFlightModel : public FlightModelLink {
 public:
  // Follows masses_lbs, so a test sets the number of loading stations just by filling the vector;
  // left empty, the model reports none.
  int PointMassCount() const override { return static_cast<int>(masses_lbs.size()); }
  // The index is unchecked here, so the connector may ask only for stations below PointMassCount.
  double PointMassWeight_lbs(int index) const override { return masses_lbs[index]; }
  bool HasWeightOnWheels(int unit) const override { return on_ground[unit]; }
  std::array<double, 3> WheelVelocity_fps(int unit) const override { return wheel_velocity[unit]; }
  double LocationRateY_fps() const override { return location_rate_y; }
  void ShiftPropagation(double dt) override { shifts.push_back(dt); }
  // Reading hands over the time and leaves zero, so a test can tell from time_since_frame_s
  // whether a frame has taken it.
  double TakeTimeSinceFrame_s() override { return std::exchange(time_since_frame_s, 0.0); }
  Pose CurrentPose() const override { return pose; }
  std::mutex& StepLock() override { return lock; }

  std::vector<double> masses_lbs;
  bool on_ground[3] = {true, true, true};
  std::array<double, 3> wheel_velocity[3] = {};
  // Fast enough to count as moving, so prediction runs by default; tests that want the position
  // left alone set it to 0.
  double location_rate_y = 100.0;
  // Every shift in call order with its sign: a prediction shows up as a negative entry followed by
  // a positive one.
  std::vector<double> shifts;
  double time_since_frame_s = 0.0;
  // The third value exceeds the fourth by 3280.8399 ft, which is 1000 m and comes back as the
  // altitude in the prediction test. Pitch 0.05 and bank -0.1 are nonzero so that their change of
  // sign on the way out shows.
  Pose pose{0.5, 0.2, 20903000.0 + 3280.8399, 20903000.0, 0.05, -0.1, 1.2};
  std::mutex lock;
};

std::vector<std::string> g_registered;
std::vector<std::pair<int32_t, double>> g_set;
// Ids start at 100 rather than 0, so an id cannot be mistaken for an index: the first name gets 1
// + 99 = 100, the 124th gets 223.
int32_t Register(const char* name) {
  g_registered.emplace_back(name);
  return static_cast<int32_t>(g_registered.size()) + 99;  // ids 100, 101, ...
}
void SetValue(int32_t id, double value) { g_set.emplace_back(id, value); }

int64_t g_counter = 0;
// Stands in for the system's performance counter; time passes only when a test changes g_counter,
// which makes the measured frame rates exact.
bool TestCounter(int64_t* count) {
  *count = g_counter;
  return true;
}

// Gives each test a connected connector, its own data blocks and an emptied call record. The
// flight model is not linked until a test calls AttachModel, so the other tests run the frame
// without one.
class FSXFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    // The connection is not there at once but comes from repeated updates; the assertion after the
    // loop stops the test if 251 were not enough.
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    connector->SetRandom(&random);
    fde = GetFDESystemData(&reg);
    states = GetStatesSystemData(&reg);
    // Drops the calls made while connecting, so that tests count only what their own frames send.
    server.ClearCalls();
  }
  void TearDown() override {
    // Goes first because the connector works on reg and its blocks, which are released at the end.
    // The table override and counter source are static, and would carry over into the next test if
    // they were not put back.
    connector.reset();
    SetPanelServiceTableOverride(nullptr);
    FSXConnector::SetCounterSource(nullptr);
    ReleaseAllBlocks(reg);
  }
  void Frame(float rate = 20.0f, float sim_speed = 1.0f) {
    const Message m = MakeEventFrame(FSXConnector::kEventFrame, rate, sim_speed);
    // The message is only a byte buffer, so it is passed as its header plus its length; m stays
    // alive until the call returns.
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }
  void AttachModel() {
    connector->SetFlightModelLink(&model);
    fde->modelLoaded = 1;
    fde->flightModel = 1;
  }
  // The host's list A with the given freeze and slew states.
  void HostFreezes(int32_t position, int32_t altitude, int32_t attitude, int32_t slew) {
    std::vector<TaggedItem> items;
    // One item for each binding, in the list's own order and with its own size, so the payload
    // matches what the connector asked for.
    for (const SimVarBinding& e : connector->ReadListA()) {
      TaggedItem item{kUnusedId, std::vector<uint8_t>(static_cast<size_t>(e.size))};
      int32_t v = 0;
      if (e.name == "IS LATITUDE LONGITUDE FREEZE ON") v = position;
      if (e.name == "IS ALTITUDE FREEZE ON") v = altitude;
      if (e.name == "IS ATTITUDE FREEZE ON") v = attitude;
      if (e.name == "IS SLEW ACTIVE") v = slew;
      // Only four-byte items can carry the flags; items of other sizes, and names not matched
      // above, stay zero.
      if (e.size == 4) std::memcpy(item.value.data(), &v, 4);
      items.push_back(std::move(item));
    }
    SimObjectDataFields fields;
    fields.request_id = 1234;
    const Message m = MakeSimObjectData(fields, items);
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }

  CProp reg;
  Server server;
  Random15 random{12345};
  FakeFlightModel model;
  std::unique_ptr<FSXConnector> connector;
  FDESystemData* fde = nullptr;
  StatesSystemData* states = nullptr;
};

// --- 3-D model producers ---

// Updates until the rain frame changes; returns how many it took.
int UpdatesToNextRainFrame(FSXConnector& c) {
  const uint8_t start = c.RainFrame();
  for (int n = 1; n <= 100; ++n) {
    c.UpdateRainFrame();
    if (c.RainFrame() != start) return n;
  }
  return -1;
}

TEST_F(FSXFrameTest, RainFramesCycleSlowlyWhenStandingAndFasterWithSpeed) {
  fde->environmentalData.rainLevel = 1;
  fde->vision_GS = 5.0;
  UpdatesToNextRainFrame(*connector);  // align to the 32-update grid
  std::vector<int> frames;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(UpdatesToNextRainFrame(*connector), 32);
    frames.push_back(connector->RainFrame());
  }
  // The aligning call ended on frame 1, so the next change gives 2; after 8 the standing set
  // starts again at 1.
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 1, 2}));

  struct Row {
    double speed_kt;
    int period;
  };
  // The rows fit a period of 32 updates less one for every 10 kt above 10: 110 kt gives 32 - 10 =
  // 22 and 210 kt gives 32 - 20 = 12. At 400 kt it is still 12, the shortest period.
  for (const Row row : {Row{10.0, 32}, Row{110.0, 22}, Row{210.0, 12}, Row{400.0, 12}}) {
    fde->vision_GS = row.speed_kt;
    UpdatesToNextRainFrame(*connector);
    // Moving uses frames from 9 up, apart from the standing set of 1 to 8.
    EXPECT_GE(connector->RainFrame(), 9) << row.speed_kt;
    EXPECT_EQ(UpdatesToNextRainFrame(*connector), row.period) << row.speed_kt;
  }
  // Twenty updates at a period of 12 are sure to include a change of frame, which must stay within
  // 16.
  for (int i = 0; i < 20; ++i) connector->UpdateRainFrame();
  EXPECT_LE(connector->RainFrame(), 16);

  fde->environmentalData.rainLevel = 0;
  connector->UpdateRainFrame();
  EXPECT_EQ(connector->RainFrame(), 0);
}

TEST_F(FSXFrameTest, PropellerDisksAdvanceWithRpmAndWrap) {
  FADECSystemData* fadec = GetFADECSystemData(&reg);
  fadec->FADEC_engines[0].sensors.prop_rpm = 1200;
  fadec->FADEC_engines[1].sensors.prop_rpm = -1200;
  connector->AdvancePropDiskAngles(30.0f);
  // The angle is a 16-bit fraction of a turn with 65536 as the full circle. The unary plus passes
  // a copy, so the check does not bind a reference to the block's field.
  EXPECT_EQ(+fadec->FADEC_engines[0].prop_rotation, 24272);
  // Turning backwards from 0 wraps below zero: 65536 - 24272 = 41264.
  EXPECT_EQ(+fadec->FADEC_engines[1].prop_rotation, 65536 - 24272);
  connector->AdvancePropDiskAngles(30.0f);
  connector->AdvancePropDiskAngles(30.0f);
  // Three steps make 72816, which passes the full circle and leaves 7280.
  EXPECT_EQ(+fadec->FADEC_engines[0].prop_rotation, (3 * 24272) % 65536);
  connector->AdvancePropDiskAngles(0.0f);  // no frame rate: nothing moves
  EXPECT_EQ(+fadec->FADEC_engines[0].prop_rotation, (3 * 24272) % 65536);
}

TEST_F(FSXFrameTest, WheelsRollWithTheGroundAndSpinDownInTheAir) {
  AttachModel();
  // The speed is the length of the velocity vector, sqrt(30² + 40²) = 50, and its sign comes from
  // u_fps. Landing gear unit 1 is wheel speed 0.
  model.wheel_velocity[1] = {30.0, 40.0, 0.0};  // 50 ft/s
  fde->position.u_fps = -50.0;                  // rolling backwards
  connector->UpdateWheelRotation(20.0f);
  EXPECT_DOUBLE_EQ(connector->WheelSpeed_fps(0), -50.0);
  // The step is about -35.9 degrees. Angles are kept within a range of 180, so 0 - 35.9 becomes
  // 144.1. The cast to float repeats the connector's precision, without which 1e-9 would be too
  // tight.
  const double step = static_cast<float>(-50.0 / 12.534954474000003) * 180.0 / 20.0;
  EXPECT_NEAR(+fde->wheelRotation_dgr[1], 180.0 + step, 1e-9);  // wrapped from 0 to below 180
  EXPECT_EQ(+fde->wheelRotation_dgr[0], 0.0);                   // nose wheel standing

  fde->position.u_fps = 50.0;
  connector->UpdateWheelRotation(20.0f);
  // Off the ground the wheel no longer follows wheel_velocity but loses speed from its last value
  // on each update.
  model.on_ground[1] = model.on_ground[2] = false;
  model.wheel_velocity[2] = {50.0, 0.0, 0.0};
  GetFlightControlsSystemData(&reg)->out.BrakeL_cmd = 0.0f;
  connector->UpdateWheelRotation(20.0f);
  EXPECT_DOUBLE_EQ(connector->WheelSpeed_fps(0), 50.0 * 0.99);
  GetFlightControlsSystemData(&reg)->out.BrakeL_cmd = 1.0f;
  connector->UpdateWheelRotation(20.0f);
  // With the brake on, the factor 0.89 replaces 0.99 for that update: 50 becomes 49.5 in the first
  // and 44.055 in the second.
  EXPECT_NEAR(connector->WheelSpeed_fps(0), 50.0 * 0.99 * 0.89, 1e-12);
}

TEST_F(FSXFrameTest, ModelVariablesAreRegisteredOnceOnTheFirstFrame) {
  gauge::PanelServiceTable table{};
  table.slots[gauge::kRegisterNamedVariable] = reinterpret_cast<void*>(&Register);
  table.slots[gauge::kSetNamedVariableValue] = reinterpret_cast<void*>(&SetValue);
  SetPanelServiceTableOverride(&table);
  g_registered.clear();
  g_set.clear();
  Frame();
  // Registration clears its variables first; the frame's model-variable pass follows.
  const std::vector<std::pair<int32_t, double>> set_at_registration(g_set.begin(),
                                                                     g_set.begin() + std::min<size_t>(g_set.size(), 5));
  // The early calls were copied out before this frame, which may add more values to g_set but must
  // add no names.
  Frame();  // registers nothing more
  ASSERT_EQ(g_registered.size(), 124u);
  EXPECT_TRUE(connector->ModelVarsRegistered());
  EXPECT_EQ(g_registered[0], "PROP_LEFT_DISK_VISUAL_ANGLE");
  EXPECT_EQ(g_registered[100], "KVZ_VAR_WRITE_VALUE");
  EXPECT_EQ(g_registered[101], "R715_SUN_SHIELD_LEFT");
  EXPECT_EQ(g_registered[123], "MAIN_ALTERNATE_STATIC_POS");
  // The shared parts follow the first 101 names, so part 22 is name 123 and has id 123 + 100 =
  // 223.
  EXPECT_EQ(connector->SharedPartId(22), 223);
  // Fire, blown tyres and strobes start off.
  std::vector<std::pair<int32_t, double>> expected;
  for (const char* name : {"R715_FIRE", "R715_TYRE_BLOWN_LEFT", "R715_TYRE_BLOWN_RIGHT", "R715_STROBELIGHT_DN",
                           "R715_STROBELIGHT_UP"}) {
    // Goes through the whole table without stopping at the first match, so a name listed more than
    // once is expected once per entry.
    for (int i = 0; i < FSXConnector::kModelVarCount; ++i) {
      if (std::string(FSXConnector::kModelVarNames[i]) == name) expected.emplace_back(connector->ModelVarId(i), 0.0);
    }
  }
  EXPECT_EQ(set_at_registration, expected);
}

// --- Frame handling ---

TEST_F(FSXFrameTest, FrameRateJumpsAreSmoothedAndTheSimulationRateIsRounded) {
  // The smoothed rate starts at 20, so 34.9 is 14.9 away and still accepted; it moves the average
  // by one part in 41, to about 20.36.
  Frame(34.9f);
  EXPECT_NEAR(connector->FrameRate(), 34.9, 1e-5);
  const double smoothed = connector->SmoothedFrameRate();
  EXPECT_NEAR(smoothed, (20.0 * 40 + 34.9) / 41, 1e-5);
  // Just over 15 away from the average, so the jump is refused and the smoothed rate is used in
  // its place.
  Frame(static_cast<float>(smoothed + 15.01));
  EXPECT_DOUBLE_EQ(connector->FrameRate(), smoothed);

  struct Row {
    float sim_speed;
    int32_t n;
  };
  // Halves round up, so 2.5 gives 3, while a quarter speed rounds to 0.
  for (const Row row : {Row{2.5f, 3}, Row{0.25f, 0}, Row{1.0f, 1}, Row{16.0f, 16}}) {
    Frame(20.0f, row.sim_speed);
    EXPECT_EQ(+states->N, row.n) << row.sim_speed;
  }
}

TEST_F(FSXFrameTest, RatesThatAreNotFiniteAreNotTaken) {
  FADECSystemData* fadec = GetFADECSystemData(&reg);
  fadec->FADEC_engines[0].sensors.prop_rpm = 1200;
  Frame(30.0f, 2.0f);
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  for (const float bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    const double smoothed_before = connector->SmoothedFrameRate();
    const uint16_t disk_before = fadec->FADEC_engines[0].prop_rotation;
    // Both values are bad at once, so the simulation rate must also hold its last good value, 2.
    Frame(bad, bad);
    // The last finite rate, 30, stands in for the one not taken.
    EXPECT_DOUBLE_EQ(connector->SmoothedFrameRate(), (smoothed_before * 40 + 30.0) / 41);
    EXPECT_EQ(+states->N, 2);
    EXPECT_NE(+fadec->FADEC_engines[0].prop_rotation, disk_before) << "the disk keeps turning";
  }
  // Several bad frames in a row must not spoil the average: a single NaN taken into it would stay
  // there for good.
  for (int i = 0; i < 3; ++i) Frame(kNaN, 1.0f);
  Frame(30.0f, 1.0f);
  EXPECT_TRUE(std::isfinite(connector->SmoothedFrameRate()));
  EXPECT_TRUE(std::isfinite(connector->FrameRate()));
  EXPECT_EQ(+states->N, 1);

  // A disk step that is not a number leaves the disk where it is.
  const uint16_t disk = fadec->FADEC_engines[0].prop_rotation;
  // Called directly, past the frame's own filter. Converting NaN to an integer is undefined in
  // C++, so the step has to be dropped before it reaches the 16-bit angle.
  connector->AdvancePropDiskAngles(kNaN);
  EXPECT_EQ(+fadec->FADEC_engines[0].prop_rotation, disk);
}

TEST_F(FSXFrameTest, ASharedCockpitSlaveRunsAtTheRateItsMasterMirrors) {
  SharedCockpitSystemData* sc = GetSharedCockpitSystemData(&reg);
  Frame(20.0f, 4.0f);  // stand-alone: the own rate, offered to the other seat
  EXPECT_EQ(+sc->masterEnv.simulation_rate, 4);

  sc->connected = 1;
  sc->FCSStatus = 'S';
  // Differs from both the earlier rate of 4 and the host's 8, so the result shows which source was
  // used.
  sc->masterEnv.simulation_rate = 2;
  Frame(20.0f, 8.0f);
  EXPECT_EQ(+states->N, 2);
  EXPECT_EQ(+sc->masterEnv.simulation_rate, 2);

  sc->FCSStatus = 'M';  // a connected master keeps its host's rate
  Frame(20.0f, 8.0f);
  EXPECT_EQ(+states->N, 8);
  EXPECT_EQ(+sc->masterEnv.simulation_rate, 8);
}

TEST_F(FSXFrameTest, AScriptTextIsShownOnceUntilItWasClearedForAFrame) {
  ScriptingSystemData* scripting = GetScriptingSystemData(&reg);
  std::strcpy(scripting->strOutput.text, "Engine fire drill");
  Frame();
  Frame();
  // Clearing alone is not enough: the frame that follows has to see the empty text before the same
  // words count as new.
  scripting->strOutput.text[0] = '\0';
  Frame();
  std::strcpy(scripting->strOutput.text, "Engine fire drill");
  Frame();
  const auto texts = server.CallsOf<TextCall>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Engine fire drill");
  EXPECT_EQ(texts[0].type, 0x107u);
  EXPECT_EQ(texts[0].duration_s, 7.0f);
  EXPECT_EQ(texts[0].event_id, 4106u);
  // 17 characters and the terminating zero.
  EXPECT_EQ(texts[0].size, 18u);

  // A field filled to its end is sent as its first 255 characters, terminated.
  std::memset(scripting->strOutput.text, 'z', sizeof scripting->strOutput.text);
  Frame();
  const auto last = server.CallsOf<TextCall>().back();
  EXPECT_EQ(last.text, std::string(255, 'z'));
  EXPECT_EQ(last.size, 256u);
}

TEST_F(FSXFrameTest, FreezeEventsKeepTheHostFrozenOutsideSlew) {
  struct Row {
    const char* note;
    int32_t freeze;
    int32_t slew;
    size_t events;
    uint32_t data;
  };
  // The wanted state is frozen outside slew and free in slew. Events go out only where the host
  // differs from it, all three together, with data 1 to freeze and 0 to release.
  for (const Row row : {Row{"flying, host free", 0, 0, 3, 1}, Row{"flying, host frozen", 1, 0, 0, 0},
                        Row{"slew, host frozen", 1, 1, 3, 0}, Row{"slew, host free", 0, 1, 0, 0}}) {
    SCOPED_TRACE(row.note);
    HostFreezes(row.freeze, row.freeze, row.freeze, row.slew);
    // Removes anything sent while the host's data came in, so the count covers the one frame.
    server.ClearCalls();
    Frame();
    const auto events = server.CallsOf<TransmitClientEventCall>();
    ASSERT_EQ(events.size(), row.events);
    // The events go out in this order, which is not that of their ids.
    const uint32_t order[] = {0, 2, 1};
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].event_id, order[i]);
      EXPECT_EQ(events[i].data, row.data);
      EXPECT_EQ(events[i].object_id, 0u);
      EXPECT_EQ(events[i].group_id, 10000000u);
      EXPECT_EQ(events[i].flags, 16u);
    }
  }
}

// The host is told the aircraft's vertical speed: AHRS 1's while it has a
// valid one, the flight model's own once the unit's reading is frozen.
TEST_F(FSXFrameTest, TheVerticalSpeedIsTheFlightModelsWhileAhrs1HasNone) {
  AttachModel();
  // Below the speed at which prediction starts, so the model's pose does not overwrite the
  // position set here.
  model.location_rate_y = 0.0;
  fde->commendReposition = 0;
  AHRSOutputsType& ahrs1 = GetAHRSSystemData(&reg)->AHRS[0].outputs;
  ahrs1.vSpeed = -257.7;  // frozen at its last value
  fde->position.vDown_fps = 18.0;  // 1,080 ft/min down
  const struct {
    uint8_t valid;
    double expected_fps;
  } kRows[] = {{1, -257.7 / 60.0}, {0, -18.0}};
  // The reading stays at -257.7 in both rows and only the valid flag changes. AHRS gives ft/min,
  // hence the division by 60; the model's speed counts downwards as positive, hence the change of
  // sign.
  for (const auto& row : kRows) {
    ahrs1.vSpeed_Valid = row.valid;
    Frame();
    EXPECT_DOUBLE_EQ(connector->WriteValues().verticalSpeed_fps, row.expected_fps) << +row.valid;
  }
}

TEST_F(FSXFrameTest, WriteValuesAreTakenFromTheModelAndTheSystems) {
  AttachModel();
  model.masses_lbs = {170.0, 180.0};
  model.location_rate_y = 0.0;  // at rest: the prediction leaves the position alone
  fde->commendReposition = 0;
  // A full turn must be written as 0, not as 2π.
  fde->position.heading_rad = 6.283185307179586;
  fde->position.altitude_m = 1234.5;
  // Half of a full tank of 2658.956304 kg; the 4000 kg in the second exceeds that and is held at
  // 1.0.
  GetFuelSystemData(&reg)->systems[0].FuelQuantity_Kgs = 1329.478152;
  GetFuelSystemData(&reg)->systems[1].FuelQuantity_Kgs = 4000.0;
  GetAHRSSystemData(&reg)->AHRS[0].outputs.vSpeed = 1200.0;
  GetAHRSSystemData(&reg)->AHRS[0].outputs.vSpeed_Valid = 1;
  Frame();
  const FSXWriteValues& w = connector->WriteValues();
  EXPECT_EQ(+w.positionWriteEnable, 1);
  EXPECT_EQ(w.heading_rad, 0.0);
  EXPECT_DOUBLE_EQ(w.altitude_m, 1234.5);
  EXPECT_DOUBLE_EQ(w.tankLevel[0], 0.5);
  EXPECT_DOUBLE_EQ(w.tankLevel[1], 1.0);
  EXPECT_DOUBLE_EQ(w.verticalSpeed_fps, 20.0);
  EXPECT_DOUBLE_EQ(w.stationWeight_lbs[1], 180.0);
  // Only two masses exist, so stations past the model's count are written as zero.
  EXPECT_DOUBLE_EQ(w.stationWeight_lbs[2], 0.0);
  EXPECT_GE(w.gForce, 1.0);
  EXPECT_LE(w.gForce, 1.00001);
  EXPECT_EQ(connector->FirstPacketsCount(), 254);

  // While repositioning the position is not written and the loads wait.
  fde->commendReposition = 1;
  Frame();
  EXPECT_EQ(+connector->WriteValues().positionWriteEnable, 0);
  // The repositioning frame puts the count at 64 instead of moving it on from 254.
  EXPECT_EQ(connector->FirstPacketsCount(), 64);
}

TEST_F(FSXFrameTest, TheFlightLoadedStateIsRequestedOnceOnThe24thFrame) {
  // Only frames count towards the 24; the 251 updates in SetUp do not.
  for (int i = 0; i < 23; ++i) Frame();
  EXPECT_TRUE(server.CallsOf<RequestSystemStateCall>().empty());
  Frame();
  for (int i = 0; i < 30; ++i) Frame();
  const auto requests = server.CallsOf<RequestSystemStateCall>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].state, "FlightLoaded");
  EXPECT_EQ(requests[0].request_id, 4102u);
}

TEST_F(FSXFrameTest, PredictionShiftsTheModelBackByTheDelayAndOnByOneFrame) {
  AttachModel();
  FSXConnector::SetCounterSource(&TestCounter);
  states->counterFrequency = 1000;
  fde->commendReposition = 0;
  model.time_since_frame_s = 0.024;
  fde->transportDelayTimeMs = 0.4;  // a measured round trip, which the frame leaves alone
  g_counter = 0;
  Frame(30.0f);  // no time measured yet: the host's rate stands
  // First back by the time the model has run since the last frame, then forward by one frame's
  // length.
  ASSERT_EQ(model.shifts.size(), 2u);
  EXPECT_DOUBLE_EQ(model.shifts[0], -0.024);
  EXPECT_NEAR(model.shifts[1], 1.0 / 30.0, 1e-6);
  EXPECT_EQ(model.time_since_frame_s, 0.0);
  EXPECT_EQ(+fde->transportDelayTimeMs, 0.4);
  EXPECT_DOUBLE_EQ(+fde->position.latitude_rad, 0.5);
  EXPECT_NEAR(+fde->position.altitude_m, 1000.0, 1e-6);
  // Pitch and bank change sign between the model's pose and the position block; heading does not.
  EXPECT_DOUBLE_EQ(+fde->position.pitch_rad, -0.05);
  EXPECT_DOUBLE_EQ(+fde->position.bank_rad, 0.1);
  EXPECT_DOUBLE_EQ(+fde->position.heading_rad, 1.2);

  struct Row {
    const char* note;
    int64_t elapsed_ticks;  // of 1000 per second
    double expected_dt;
  };
  // The measured rate is the counter frequency over the elapsed ticks, 1000 / 25 = 40. It is used
  // when close enough to the host's rate: 10 away passes, 20 away does not, and then dt falls back
  // to 1/30.
  for (const Row row : {Row{"a measured 40 fps replaces 30", 25, 0.025},
                        Row{"a measured 50 fps is too far from 30", 20, 1.0 / 30.0},
                        Row{"a second or more is no measurement", 1000, 1.0 / 30.0},
                        Row{"a counter going backwards", -5, 1.0 / 30.0}}) {
    SCOPED_TRACE(row.note);
    model.shifts.clear();
    g_counter += row.elapsed_ticks;
    Frame(30.0f);
    ASSERT_EQ(model.shifts.size(), 2u);
    EXPECT_NEAR(model.shifts[1], row.expected_dt, 1e-6);
  }

  // Bring the smoothed rate down so that a host rate of 3 is believed.
  while (connector->SmoothedFrameRate() > 12.0) Frame(static_cast<float>(connector->SmoothedFrameRate() - 10.0));
  model.shifts.clear();
  Frame(3.0f);
  ASSERT_EQ(model.shifts.size(), 2u);
  // One frame at 3 fps would be a third of a second; the forward shift is capped at a quarter.
  EXPECT_NEAR(model.shifts[1], 0.25, 1e-9);
}

TEST_F(FSXFrameTest, NoPredictionWhileRepositioningOrAtRest) {
  AttachModel();
  fde->commendReposition = 1;
  model.time_since_frame_s = 0.1;
  fde->transportDelayTimeMs = 0.2;
  Frame();
  EXPECT_TRUE(model.shifts.empty());
  EXPECT_EQ(model.time_since_frame_s, 0.0) << "the time run is taken on every frame";
  EXPECT_EQ(+fde->transportDelayTimeMs, 0.2);
  fde->commendReposition = 0;
  // Slow movement counts as rest too, not just an exact zero.
  model.location_rate_y = 0.4;
  Frame();
  EXPECT_TRUE(model.shifts.empty());
  model.location_rate_y = 100.0;
  states->N = 2;  // set again by every frame from the host's rate
  // The aircraft moves and is not repositioning, so the simulation rate of 2 alone is what holds
  // prediction back.
  Frame(20.0f, 2.0f);
  EXPECT_TRUE(model.shifts.empty());
}

}  // namespace
