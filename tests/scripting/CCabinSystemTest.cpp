/*
 * Drives CCabinSystem through the blocks of a CProp registry: a test writes inputs such as ground
 * speed, bus voltage or the gear handle, runs updates, and reads the poses in the cabin block or
 * the request in the scripting block. The fixture starts from a parked, powered aircraft; settings
 * the constructor reads must be in place before Build. Script requests share a single slot, and
 * tests set requestCommand to 0 to act as the script system that has served it. Randomness comes
 * from a fixed seed, so runs repeat.
 */
#include "scripting/CCabinSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/Random.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDegree_rad = 3.14159265358979323846 / 180.0;

// The vertical body acceleration the brace test reads is the position
// record's double at byte 112.
static_assert(offsetof(FDESystemPositionType, az_fps2) == 112);

// Tells the fake query whether the pushback script runs. It is a global because the query is a
// plain function without access to the fixture, and the fixture's constructor resets it so that
// one test's script does not carry over into the next.
bool g_pushback_running = false;
bool FakeScriptRunning(CProp*, int32_t key) { return g_pushback_running && key == PushbackScriptKey; }

class CCabinSystemTest : public ::testing::Test {
 protected:
  CCabinSystemTest() {
    // An earlier run that was cut short may have left files here, and the announcement tests
    // depend on which files exist.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", folder_.c_str());
    // A powered aircraft at rest in one g, parked: nothing overrides the poses.
    electrics_->out.LeftEssentialBus.Voltage = 28.0;
    fde_->position.az_fps2 = 32.1611;
    fde_->GS = 0.0;
    g_pushback_running = false;
  }
  ~CCabinSystemTest() override {
    // The system was given a pointer to the registry, so it goes before the registry's blocks are
    // released.
    system_.reset();
    ReleaseAllBlocks(registry_);
    fs::remove_all(folder_);
  }

  // Must run before a test uses system_ or cabin_, which are null until then. Inputs written
  // earlier are already in the blocks when the constructor runs.
  void Build() {
    system_ = std::make_unique<CCabinSystem>(&registry_, random_);
    system_->SetScriptRunningQuery(&FakeScriptRunning);
    cabin_ = system_->block();
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) system_->Update();
  }
  // Updates until the predicate holds; false after a bound no random run
  // comes near (a step is due one update in six).
  template <class Predicate>
  bool UpdateUntil(Predicate done) {
    // The predicate is tested after each update, so at least one update runs even if the condition
    // already holds.
    for (int i = 0; i < 2000; ++i) {
      system_->Update();
      if (done()) return true;
    }
    return false;
  }
  void SetTitle(const char* title) {
    // Clearing the whole array keeps the tail of a longer, earlier title from staying behind the
    // new one.
    std::memset(states_->aircraftTitle, 0, sizeof states_->aircraftTitle);
    std::snprintf(states_->aircraftTitle, sizeof states_->aircraftTitle, "%s", title);
  }
  std::string RequestFile() const {
    // The length is bounded by the array, so a path that fills it without a terminator is not read
    // past its end.
    return std::string(scripting_->requestFile, strnlen(scripting_->requestFile, sizeof scripting_->requestFile));
  }

  const fs::path folder_ = fs::current_path() / "cabin_system";
  // Declared ahead of the block pointers because members are initialised in declaration order and
  // their initialisers use the registry.
  CProp registry_;
  StatesSystemData* states_ = GetStatesSystemData(&registry_);
  ElectricalSystemData* electrics_ = GetElectricalSystemData(&registry_);
  FADECSystemData* fadec_ = GetFADECSystemData(&registry_);
  AudioSystemData* audio_ = GetAudioSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  FlightControlsSystemData* flight_controls_ = GetFlightControlsSystemData(&registry_);
  PSEUSystemData* pseu_ = GetPSEUSystemData(&registry_);
  ScriptingSystemData* scripting_ = GetScriptingSystemData(&registry_);
  EFISSystemData* efis_ = GetEFISSystemData(&registry_);
  Random15 random_{2718};
  std::unique_ptr<CCabinSystem> system_;
  CabinSystemData* cabin_ = nullptr;
};

TEST(CrewGestureTable, FrameCountsAndUnknownNumbers) {
  struct Row {
    uint8_t gesture;
    uint8_t frames;
  };
  const Row rows[] = {{0, 0},  {1, 8},  {2, 6},  {3, 9},  {4, 8},  {5, 26}, {6, 2},  {7, 2},  {8, 1},
                      {9, 2},  {10, 2}, {11, 2}, {12, 1}, {13, 2}, {14, 0}, {15, 0}, {16, 0}, {17, 1},
                      {18, 0}, {19, 1}, {20, 4}, {21, 4}, {22, 1}, {23, 2}, {24, 2}, {25, 0}, {255, 0}};
  // The unary plus widens the bytes to int, so a failure prints numbers and not characters.
  // Numbers without a gesture, up to 255, must give a record of zero frames.
  for (const Row& row : rows) EXPECT_EQ(+CrewGestureRecord(row.gesture).frameCount, +row.frames) << +row.gesture;
  // This -50 is the first officer's hand pose that the gear handle test sees gesture 10 produce;
  // column 0 holds kCrewPoseKeep in place of a pose.
  EXPECT_EQ(CrewGestureRecord(10).frames[0][2], -50);
  EXPECT_EQ(CrewGestureRecord(10).frames[0][0], kCrewPoseKeep);
}

TEST_F(CCabinSystemTest, ConstructionSetsTheRestPosesAndTakesTheAnnouncementSetting) {
  struct Row {
    const char* line;
    uint8_t expected;
  };
  // The setting is a real number brought into one byte: 0.6 becomes 1 and 0.4 becomes 0, 1e30 is
  // held at 255, -3 at 0, and NaN counts as 0. The range has to be checked before the conversion,
  // since converting an out-of-range double to an integer is undefined in C++.
  const Row rows[] = {{"entertainment_auto_announcements=0.6", 1},
                      {"entertainment_auto_announcements=0.4", 0},
                      {"entertainment_auto_announcements=nan", 0},
                      {"entertainment_auto_announcements=1e30", 255},
                      {"entertainment_auto_announcements=-3", 0}};
  for (const Row& row : rows) {
    states_->settings.Clear();
    std::string section;
    // The section header goes first: ParseLine keeps the current section in the string passed
    // along, and the next line is read under it.
    states_->settings.ParseLine("[SOUND]", section);
    states_->settings.ParseLine(row.line, section);
    Build();
    EXPECT_EQ(+cabin_->entertainment_auto_announcements, +row.expected) << row.line;
    EXPECT_EQ(cabin_->FC_animation.out_CPT_HAND_POS, -25);
    EXPECT_EQ(cabin_->FC_animation.out_FO_HAND_POS, -50);
    EXPECT_FALSE(system_->isCrewActive());
    // Without this, the next Build would construct a new system while the old one still exists,
    // because the assignment destroys the old one only afterwards.
    system_.reset();
  }
}

TEST_F(CCabinSystemTest, RunsOnceEvery32PassesOfTheScheduler) {
  Build();
  fde_->GS = 10.0;  // taxi: the first update sets the taxi pose
  system_->Run(0);
  EXPECT_EQ(+cabin_->crewPhase, 3);
  // Zero serves as a marker that only a real update turns back into 3. The next 31 passes leave it
  // alone and the 32nd updates again, while the very first pass had updated at once.
  cabin_->crewPhase = 0;
  for (int i = 0; i < 31; ++i) system_->Run(0);
  EXPECT_EQ(+cabin_->crewPhase, 0);
  system_->Run(0);
  EXPECT_EQ(+cabin_->crewPhase, 3);
}

TEST_F(CCabinSystemTest, AnUnpoweredEssentialBusAlwaysChoosesTheLongIdleGesture) {
  Build();
  electrics_->out.LeftEssentialBus.Voltage = 0.0;
  // Fifty calls show that the choice does not depend on the random draw; the gesture is cleared
  // each time so that an old 5 cannot pass for a new one.
  for (int i = 0; i < 50; ++i) {
    cabin_->idleGesture = 0;
    system_->SelectIdleGesture();
    EXPECT_EQ(+cabin_->idleCategory, 2);
    EXPECT_EQ(+cabin_->idleGesture, 5);
  }
}

TEST_F(CCabinSystemTest, TheGearHandleMovesThePilotNotFlyingsHand) {
  Build();
  fde_->GS = 100.0;  // fast enough that the pilot flying is not drawn again
  system_->Update();
  for (uint8_t side : {0, 1}) {
    // A new reaction is taken up only when none is playing, so the test waits for gesture 0 before
    // it moves the handle.
    ASSERT_TRUE(UpdateUntil([&] { return cabin_->reactionGesture == 0; }));
    cabin_->pilotFlyingSide = side;
    // Flipping the lowest bit gives a changed position on both passes, whatever the handle's start
    // value.
    flight_controls_->sensors.GearHandlePos ^= 1;
    system_->SelectReactionGesture();
    EXPECT_EQ(+cabin_->reactionTrigger, 4);
    // Side 0 has the captain flying, so gesture 10 moves the first officer's hand; side 1 swaps
    // the roles and gesture 6 moves the captain's.
    const uint8_t expected = side == 0 ? 10 : 6;
    ASSERT_EQ(+cabin_->reactionGesture, +expected);
    // The reaction's frame is written over the idle gesture's.
    ASSERT_TRUE(UpdateUntil([&] { return cabin_->reactionFrame == 1; }));
    if (side == 0) {
      EXPECT_EQ(cabin_->FC_animation.out_FO_HAND_POS, -50);
      EXPECT_EQ(cabin_->FC_animation.out_FO_HEAD_POS, 0);
    } else {
      EXPECT_EQ(cabin_->FC_animation.out_CPT_HAND_POS, -50);
      EXPECT_EQ(cabin_->FC_animation.out_CPT_HEAD_POS, 0);
    }
  }
}

TEST_F(CCabinSystemTest, TheStartSelectorReactionIsFollowedByTheLightUpReactionOnceItEnds) {
  Build();
  fde_->GS = 100.0;
  system_->Update();  // takes the baselines of the blocks' start values
  ASSERT_TRUE(UpdateUntil([&] { return cabin_->reactionGesture == 0; }));
  fadec_->start_selector = 1;
  system_->Update();
  EXPECT_EQ(+cabin_->reactionTrigger, 2);
  EXPECT_EQ(+cabin_->reactionGesture, 23);

  fadec_->FADEC_engines[0].sensors.Nh = 6.0;  // lighting up while the first reaction plays
  system_->Update();
  // The light-up is not answered while gesture 23 plays, but it is not forgotten either: it comes
  // through below as trigger 3 with gesture 20.
  EXPECT_EQ(+cabin_->reactionTrigger, 0);
  ASSERT_TRUE(UpdateUntil([&] { return cabin_->reactionGesture != 23; }));
  // The first reaction may end in one update and the next begin in the following one, so a gesture
  // of 0 here needs one more update.
  if (cabin_->reactionGesture == 0) system_->Update();
  EXPECT_EQ(+cabin_->reactionLastGesture, 23);
  EXPECT_EQ(+cabin_->reactionGesture, 20);
  EXPECT_EQ(+cabin_->reactionTrigger, 3);
}

TEST_F(CCabinSystemTest, WhileTaxiingTheCaptainsHeadFollowsTheTiller) {
  Build();
  fde_->GS = 10.0;
  struct Row {
    double tiller;
    int8_t head;
  };
  // The head turns by 50 times the tiller, held to 50 either way: 0.5 gives 25, 1.2 would give 60
  // and is held at 50, and -0.31 gives -15.5, which becomes -15. A NaN tiller leaves the head
  // straight.
  const Row rows[] = {{0.5, 25}, {-1.2, -50}, {1.2, 50}, {-0.31, -15}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Row& row : rows) {
    flight_controls_->sensors.Tiller = row.tiller;
    system_->Update();
    EXPECT_EQ(+cabin_->crewPhase, 3);
    EXPECT_EQ(+cabin_->phaseGesture, 22);
    EXPECT_EQ(cabin_->FC_animation.out_CPT_HEAD_POS, row.head) << row.tiller;
    EXPECT_EQ(cabin_->FC_animation.out_CPT_HAND_POS, 0);
  }
  // Near the centre the look wanders up to ten steps to the left.
  flight_controls_->sensors.Tiller = 0.0;
  // The wander is drawn at random, so many updates are sampled and each must lie within -10 to 0.
  for (int i = 0; i < 100; ++i) {
    system_->Update();
    EXPECT_LE(cabin_->FC_animation.out_CPT_HEAD_POS, 0);
    EXPECT_GE(cabin_->FC_animation.out_CPT_HEAD_POS, -10);
  }
}

TEST_F(CCabinSystemTest, TheFirstOfficerBracesEarlierThanTheCaptain) {
  Build();
  fde_->GS = 100.0;
  struct Row {
    double bank_deg, pitch_deg, az_fps2;
    bool captain, first_officer;
    const char* note;
  };
  // The rows lie on both sides of the captain's limits: at bank 66, pitch 62 or load +5.5 only the
  // first officer braces, while at 69, 66 and 6.5 both do. Negative bank and inverted load count
  // like positive ones, and a load of +4 moves nobody.
  const Row rows[] = {{66.0, 0.0, 32.1611, false, true, "bank 66"},
                      {69.0, 0.0, 32.1611, true, true, "bank 69"},
                      {-69.0, 0.0, 32.1611, true, true, "bank -69"},
                      {0.0, 62.0, 32.1611, false, true, "pitch 62"},
                      {0.0, 66.0, 32.1611, true, true, "pitch 66"},
                      {0.0, 0.0, 32.1611 + 5.5, false, true, "load +5.5"},
                      {0.0, 0.0, -(32.1611 + 6.5), true, true, "load -6.5 inverted"},
                      {0.0, 0.0, 32.1611 + 4.0, false, false, "load +4"}};
  for (const Row& row : rows) {
    fde_->position.bank_rad = row.bank_deg * kDegree_rad;
    fde_->position.pitch_rad = row.pitch_deg * kDegree_rad;
    fde_->position.az_fps2 = row.az_fps2;
    // The overrides write -75 and 0, so a pose that still reads 1 was not touched. Calling
    // ApplyPoseOverrides directly keeps gesture frames from changing the poses as well.
    cabin_->FC_animation = CabinFCAnimationType{1, 1, 1, 1};
    system_->ApplyPoseOverrides();
    EXPECT_EQ(cabin_->FC_animation.out_CPT_HAND_POS, row.captain ? -75 : 1) << row.note;
    EXPECT_EQ(cabin_->FC_animation.out_CPT_HEAD_POS, row.captain ? 0 : 1) << row.note;
    EXPECT_EQ(cabin_->FC_animation.out_FO_HAND_POS, row.first_officer ? -75 : 1) << row.note;
    EXPECT_EQ(cabin_->FC_animation.out_FO_HEAD_POS, row.first_officer ? 0 : 1) << row.note;
  }
}

TEST_F(CCabinSystemTest, TowedWithoutPowerTheCrewLeavesAndComesBackWithPower) {
  Build();
  electrics_->out.LeftEssentialBus.Voltage = 0.0;
  pseu_->outputs.WOW = 1;
  fde_->GS = 25.0;
  // With no power, weight on the wheels and 25 knots, 21 updates are enough for the crew to leave,
  // which shows as hand pose 125 on both sides.
  Updates(21);
  EXPECT_FALSE(system_->isCrewActive());
  EXPECT_EQ(cabin_->FC_animation.out_CPT_HAND_POS, 125);
  EXPECT_EQ(cabin_->FC_animation.out_FO_HAND_POS, 125);

  electrics_->out.LeftEssentialBus.Voltage = 28.0;
  system_->Update();
  EXPECT_TRUE(system_->isCrewActive());
  // Power makes the crew active within one update, but the hand keeps its 125 until a later
  // gesture frame writes a new pose, so this has to wait.
  ASSERT_TRUE(UpdateUntil([&] { return cabin_->FC_animation.out_FO_HAND_POS != 125; }));
  EXPECT_LE(cabin_->FC_animation.out_FO_HAND_POS, 50);
}

TEST_F(CCabinSystemTest, StandingStillOrInTheAirTheCrewStays) {
  Build();
  electrics_->out.LeftEssentialBus.Voltage = 0.0;
  // Each row breaks one condition for leaving: the first is on the ground but at only 15 knots,
  // the second fast enough but airborne. Sixty updates go well beyond the 21 that suffice in the
  // towing test.
  for (auto [wow, gs] : {std::pair<uint8_t, double>{1, 15.0}, {0, 25.0}}) {
    pseu_->outputs.WOW = wow;
    fde_->GS = gs;
    Updates(60);
    EXPECT_TRUE(system_->isCrewActive()) << gs;
  }
}

TEST_F(CCabinSystemTest, APushbackFromTheCduStartsTheScriptAndRemovesItWhenItStops) {
  Build();
  cabin_->fms_pushbackinput = 1;
  // The fake does not react to requests, so the test itself declares the script running.
  g_pushback_running = true;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(+scripting_->requestKey, PushbackScriptKey);
  EXPECT_EQ(RequestFile(), (folder_ / "scriptLib/default_pushback.mgs").string());
  EXPECT_EQ(+cabin_->pushBackInProgress, 1);
  EXPECT_EQ(+cabin_->pushbackStatusInput, 1);
  scripting_->requestCommand = 0;  // served

  cabin_->fms_pushbackinput = 2;  // another non-zero input starts nothing new
  Updates(5);
  EXPECT_EQ(+scripting_->requestCommand, 0);

  cabin_->fms_pushbackinput = 0;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 0);  // the script still runs
  // Removal needs both a zero input and a script that no longer runs; the input alone left the
  // slot empty one update earlier.
  g_pushback_running = false;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 3);
  EXPECT_EQ(+scripting_->requestKey, PushbackScriptKey);
  // A removal names its script by key alone, so the path of the start request must not linger in
  // the slot.
  EXPECT_EQ(RequestFile(), "");
  EXPECT_EQ(+cabin_->pushBackInProgress, 0);
}

TEST_F(CCabinSystemTest, AboveThirtyKnotsThePushbackEndsAndARunningScriptIsRemovedAfter257Updates) {
  Build();
  cabin_->hostPushbackInput = 1;
  cabin_->fms_pushbackinput = 1;
  g_pushback_running = true;
  system_->Update();
  ASSERT_EQ(+scripting_->requestCommand, 1);
  scripting_->requestCommand = 0;

  fde_->GS = 31.0;
  // Above 30 knots the inputs are zeroed, yet a script that still runs is left alone for these 256
  // updates; the single update after them is the 257th and posts the removal.
  Updates(256);
  EXPECT_EQ(+cabin_->hostPushbackInput, 0);
  EXPECT_EQ(+cabin_->fms_pushbackinput, 0);
  EXPECT_EQ(+cabin_->pushbackStatusInput, 0);
  EXPECT_EQ(+scripting_->requestCommand, 0);
  EXPECT_EQ(+cabin_->pushBackInProgress, 1);
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 3);
  EXPECT_EQ(+cabin_->pushBackInProgress, 0);
}

TEST_F(CCabinSystemTest, ARequestWaitsWhileAnotherIsPending) {
  Build();
  scripting_->requestCommand = 5;  // someone else's request, not yet served
  scripting_->requestKey = 11012;
  cabin_->fms_pushbackinput = 1;
  // These updates must neither overwrite the foreign request nor mark the pushback as begun. The
  // input stays set, so the first update that finds the slot free posts the start.
  Updates(3);
  EXPECT_EQ(+scripting_->requestCommand, 5);
  EXPECT_EQ(+scripting_->requestKey, 11012);
  EXPECT_EQ(+cabin_->pushBackInProgress, 0);
  scripting_->requestCommand = 0;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(+scripting_->requestKey, PushbackScriptKey);
  EXPECT_EQ(+cabin_->pushBackInProgress, 1);
}

TEST_F(CCabinSystemTest, AnnouncementsAreRequestedOnceTheAvionicsAreUp) {
  fs::create_directories(folder_ / "Texture.ABC/announcement");
  std::ofstream(folder_ / "Texture.ABC/announcement/announcements.mgs") << "BEGIN\nEND\n";
  Build();
  // The title ends in the livery code ABC, which selects the Texture.ABC folder created above.
  SetTitle("Regional Turboprop ABC");
  Updates(3);
  EXPECT_EQ(+scripting_->requestCommand, 0);  // the audio control unit is off
  efis_->ARCDUs[0].mode = 1;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 5);  // load only: automatic announcements are off
  EXPECT_EQ(+scripting_->requestKey, AnnouncementsScriptKey);
  EXPECT_EQ(RequestFile(), (folder_ / "Texture.ABC/announcement/announcements.mgs").string());
  EXPECT_EQ(+scripting_->listRequestKey, AnnouncementsScriptKey);
  EXPECT_TRUE(system_->announcementsDone());

  scripting_->requestCommand = 0;
  // Marker value: a repeated list request would replace the -1, so its survival shows that the
  // announcements are asked for only once.
  scripting_->listRequestKey = -1;
  Updates(3);
  EXPECT_EQ(+scripting_->requestCommand, 0);
  EXPECT_EQ(+scripting_->listRequestKey, -1);
}

TEST_F(CCabinSystemTest, AMissingLiveryFileFallsBackToTheDefaultAndAutomaticAnnouncementsStart) {
  Build();
  // Set after Build because the constructor takes this field from the settings. With it on, the
  // command is 1, which starts the script, and not 5, which only loads it.
  cabin_->entertainment_auto_announcements = 1;
  // The fixture emptied the folder, so there is no file for XYZ. The default file is absent too,
  // and its path is posted all the same.
  SetTitle("Regional Turboprop XYZ");
  efis_->ARCDUs[0].mode = 2;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(RequestFile(), (folder_ / "sound/announcement/default/announcements.mgs").string());
}

TEST_F(CCabinSystemTest, WithoutALiveryCodeTheRequestLoadsNothingButTheListFollows) {
  Build();
  SetTitle("ABCDEFGHI");  // nine characters carry no code
  efis_->ARCDUs[0].mode = 1;
  // Five letters and the terminator. The old text has to disappear, or the request would name a
  // file nobody asked for.
  std::memcpy(scripting_->requestFile, "stale", 6);
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 5);
  EXPECT_EQ(RequestFile(), "");
  EXPECT_EQ(+scripting_->listRequestKey, AnnouncementsScriptKey);
}

TEST_F(CCabinSystemTest, APathTooLongForTheRequestIsPostedEmptyAndLogged) {
  // The long folder name makes the script path outgrow requestFile. The command is still posted,
  // but with an empty name, since a cut-off path could point to a different file.
  const std::string deep = folder_.string() + "/" + std::string(240, 'd');
  std::snprintf(states_->installFolder, sizeof states_->installFolder, "%s", deep.c_str());
  Build();
  LogCapture log;
  cabin_->fms_pushbackinput = 1;
  system_->Update();
  EXPECT_EQ(+scripting_->requestCommand, 1);
  EXPECT_EQ(RequestFile(), "");
  EXPECT_TRUE(log.Contains("CCabinSystem: script path too long for its request"));
}

}  // namespace
