/*
 * Drives the event-sound steps against zeroed aircraft data blocks and a fake voice port, and
 * checks which voices are played, stopped, loaded or routed. A test sets requests or conditions in
 * the blocks, calls a step through Steps(), then reads back the recorded calls, the remembered
 * step state and the request fields, which show whether a request was taken, dropped or left
 * waiting. Because the fake counts a one-shot sound down by progress tests and not by time,
 * lengths and hold-offs are exact numbers of steps. The view decides much of the outcome: 1 is the
 * cockpit, 2 is outside and 4 is another inside view.
 */
#include "sound/EventSoundSteps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/TCASSystemData.h"

namespace {

// Records what the steps do to the voices. A one-shot voice counts as
// sounding for `length` progress tests after each play; a looped one while
// it plays.
class FakeVoices : public EventVoicePort {
 public:
  // One recorded call. Fields that don't apply stay zero or empty, except that a route call stores
  // its click map in level.
  struct Call {
    std::string what;
    int sound;
    float level;
    std::string file;
  };

  void Play(int sound, float level, float) override {
    calls.push_back({"play", sound, level, {}});
    playing.insert(sound);
    remaining[sound] = LengthOf(sound);
  }
  void Stop(int sound) override {
    calls.push_back({"stop", sound, 0, {}});
    playing.erase(sound);
    remaining[sound] = 0;
  }
  // Each call uses up one unit, so asking twice in a step would halve a sound's length. With the
  // default length of 3, the tests after a play answer true, true, true, then false. A voice that
  // never played has no entry and reads as zero, hence not sounding.
  bool IsSounding(int sound) override {
    if (remaining[sound] <= 0) return false;
    --remaining[sound];
    return true;
  }
  void LoadAndPlay(int sound, const char* file, float level, float) override {
    calls.push_back({"load", sound, level, file});
    remaining[sound] = LengthOf(sound);
  }
  void Rewind(int sound) override { calls.push_back({"rewind", sound, 0, {}}); }
  void MarkPlaying(int sound) override { calls.push_back({"mark", sound, 0, {}}); }
  void RouteClick(int sound, int32_t map, const sound3DPosType&) override {
    calls.push_back({"route", sound, static_cast<float>(map), {}});
  }

  int LengthOf(int sound) const {
    auto it = lengths.find(sound);
    return it == lengths.end() ? 3 : it->second;
  }
  std::vector<Call> Only(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  // Sounds played (or loaded and played) since the last clear.
  std::set<int> Played() const {
    std::set<int> out;
    for (const Call& c : calls)
      if (c.what == "play" || c.what == "load") out.insert(c.sound);
    return out;
  }

  std::vector<Call> calls;
  std::set<int> playing;
  std::map<int, int> remaining;
  std::map<int, int> lengths;
};

// Makes a block whose bytes are all zero, whatever default values its members may declare, so a
// test sees nothing but what the fixture and it have set. This relies on T being a plain data
// block that may be overwritten byte by byte.
template <class T>
std::unique_ptr<T> Zeroed() {
  auto p = std::make_unique<T>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(T));
  return p;
}

// Stands for this seat in the shared cockpit: offers carrying it are our own, and another value
// marks the other seat's.
constexpr uint16_t kIdentity = 0x1234;

// Owns the data blocks and lends raw pointers to them through blocks, so blocks must not outlive
// the fixture. The pointers can be set in the constructor body because the member initialisers
// below have already run by then.
class EventSoundStepsTest : public ::testing::Test {
 public:
  EventSoundStepsTest() {
    blocks.Sound_ = sound.get();
    blocks.airData_ = airdata.get();
    blocks.fdeData_ = fde.get();
    blocks.electricsData_ = electrics.get();
    blocks.FADEC_ = fadec.get();
    blocks.FlightControls_ = controls.get();
    blocks.CautionWarning_ = cw.get();
    blocks.EGPWS_ = egpws.get();
    blocks.TCAS_ = tcas.get();
    blocks.Stall_ = stall.get();
    blocks.AFCS_ = afcs.get();
    blocks.Fire_ = fire.get();
    blocks.PSEU_ = pseu.get();
    blocks.Audio_ = audio.get();
    blocks.Cabin_ = cabin.get();
    blocks.EFISdata_ = efis.get();
    blocks.Air_ = air.get();
    blocks.Antiice_ = antiice.get();
    blocks.SharedCockpit_ = shared.get();
    sound->viewType = 1;
    // On the ground with the levers at flight idle, so that the reverse horn
    // stays quiet unless a test asks for it.
    fde->gearContactC = fde->gearContactL = fde->gearContactR = 1;
    fadec->FADEC_engines[0].PL_in_dgr = fadec->FADEC_engines[1].PL_in_dgr = 40;
    // Both handles at 1 agree with what a fresh state remembers, so the first lever step sees no
    // movement. Moving the gear handle to 0 before that step is enough to post a click.
    controls->sensors.PBrake_handle = 1;
    controls->sensors.GearHandlePos = 1;
  }

  // Builds the steps anew for each call, so progress is carried by state alone. A click map of 0
  // switches the clicks off; the default of -1 leaves them on.
  EventSoundSteps Steps(int32_t click_map = -1) { return EventSoundSteps(blocks, state, voices, kIdentity, click_map); }

  // Runs the EGPWS step n times; returns the GPWS_sound_idle seen after each.
  std::vector<int> RunEgpws(int n) {
    std::vector<int> idle;
    for (int i = 0; i < n; ++i) {
      Steps().UpdateEgpwsVoice();
      idle.push_back(+egpws->GPWS_sound_idle);
    }
    return idle;
  }
  // 12500 is full volume, so 6250 plays at 0.5. The repeat is multiplied by three to give the
  // hold-off in steps: the default 2 gives 6.
  void RequestEgpws(int32_t code, uint16_t volume = 12500, uint16_t repeat = 2) {
    egpws->GPWS_alert_code = code;
    egpws->GPWS_alert_volume = volume;
    egpws->GPWS_alert_repeat = repeat;
  }
  std::vector<int> EgpwsPhrasesPlayed() const {
    std::vector<int> out;
    for (const FakeVoices::Call& c : voices.Only("play")) out.push_back(c.sound - kEgpwsPhrase0);
    return out;
  }

  std::unique_ptr<SoundSystemData> sound = Zeroed<SoundSystemData>();
  std::unique_ptr<AirdataSystemData> airdata = Zeroed<AirdataSystemData>();
  std::unique_ptr<FDESystemData> fde = Zeroed<FDESystemData>();
  std::unique_ptr<ElectricalSystemData> electrics = Zeroed<ElectricalSystemData>();
  std::unique_ptr<FADECSystemData> fadec = Zeroed<FADECSystemData>();
  std::unique_ptr<FlightControlsSystemData> controls = Zeroed<FlightControlsSystemData>();
  std::unique_ptr<CautionWarningSystemData> cw = Zeroed<CautionWarningSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = Zeroed<EGPWSSystemData>();
  std::unique_ptr<TCASSystemData> tcas = Zeroed<TCASSystemData>();
  std::unique_ptr<StallSystemData> stall = Zeroed<StallSystemData>();
  std::unique_ptr<AFCSSystemData> afcs = Zeroed<AFCSSystemData>();
  std::unique_ptr<FireSystemData> fire = Zeroed<FireSystemData>();
  std::unique_ptr<PSEUSystemData> pseu = Zeroed<PSEUSystemData>();
  std::unique_ptr<AudioSystemData> audio = Zeroed<AudioSystemData>();
  std::unique_ptr<CabinSystemData> cabin = Zeroed<CabinSystemData>();
  std::unique_ptr<EFISSystemData> efis = Zeroed<EFISSystemData>();
  std::unique_ptr<AirSystemData> air = Zeroed<AirSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice = Zeroed<AntiiceSystemData>();
  std::unique_ptr<SharedCockpitSystemData> shared = Zeroed<SharedCockpitSystemData>();
  EventSoundBlocks blocks;
  EventStepState state;
  FakeVoices voices;
};

TEST(EventSoundBankTest, PhraseVoicesAreThePhraseTableInOrder) {
  for (int n = 0; n < kEgpwsPhraseCount; ++n)
    EXPECT_STREQ(EventSoundBank[kEgpwsPhrase0 + n].file, EgpwsPhraseTable[n]) << "phrase " << n;
  for (int code = 0; code < kEgpwsCodeCount; ++code)
    for (uint8_t phrase : EgpwsSequenceTable[code]) {
      EXPECT_LT(phrase, kEgpwsPhraseCount) << "code " << code;
    }
}

TEST_F(EventSoundStepsTest, EgpwsCodeIsTakenWhenIdleAndItsFirstPhrasePlaysAtTheRequestVolume) {
  RequestEgpws(23, 6250);
  RunEgpws(1);
  // One step takes the request, clears it, drops the idle byte and starts the first phrase. Code
  // and phrase numbers differ: code 23 starts with phrase 22.
  EXPECT_EQ(state.egpwsCode, 23);
  EXPECT_EQ(+egpws->GPWS_alert_code, 0);
  EXPECT_EQ(+egpws->GPWS_sound_idle, 0);
  ASSERT_EQ(voices.Only("play").size(), 1u);
  EXPECT_EQ(voices.calls[0].sound, kEgpwsPhrase0 + 22);  // "Caution"
  EXPECT_FLOAT_EQ(voices.calls[0].level, 0.5f);
}

TEST_F(EventSoundStepsTest, EgpwsSequencePlaysPhraseByPhraseWithOneSilentStepBetween) {
  RequestEgpws(24);
  std::vector<int> plays_per_run;
  // The code is still zero before the first run, so that run is let through explicitly. A phrase
  // takes about five runs and six phrases about thirty, and the cap of 40 stops a sequence that
  // would never end.
  for (int run = 0; run < 40 && (run == 0 || state.egpwsCode != 0); ++run) {
    const size_t before = voices.Only("play").size();
    // The computer keeps asking while the warning lasts; the requests made
    // during the sequence are dropped.
    if (run > 0) egpws->GPWS_alert_code = 24;
    RunEgpws(1);
    EXPECT_EQ(+egpws->GPWS_alert_code, 0) << "run " << run;
    plays_per_run.push_back(static_cast<int>(voices.Only("play").size() - before));
  }
  EXPECT_EQ(EgpwsPhrasesPlayed(), (std::vector<int>{8, 8, 21, 21, 21, 6}));
  // Each phrase sounds for three tests, then one silent step, then the next.
  for (size_t run = 1; run + 1 < plays_per_run.size(); ++run) {
    if (plays_per_run[run] == 1) {
      EXPECT_EQ(plays_per_run[run - 1], 0) << "run " << run;
    }
  }
}

TEST_F(EventSoundStepsTest, EgpwsHoldOffIsThreeTimesTheRepeatAndIdleComesBelowFive) {
  RequestEgpws(2, 12500, 4);  // one phrase, hold-off 12 steps
  voices.lengths[kEgpwsPhrase0 + 7] = 2;
  int run = 0;
  for (; run < 30; ++run) {
    RunEgpws(1);
    if (state.egpwsCode == 0) break;
  }
  ASSERT_EQ(state.egpwsCode, 0);
  const int end_run = run;
  EXPECT_EQ(state.egpwsHoldOff, 11);  // 12, less the end step's own count
  // A new request is not taken until the hold-off has run out, and the
  // idle byte comes back once it is below 5.
  std::vector<int> idle;
  int taken_after = -1;
  for (int i = 1; i <= 20 && taken_after < 0; ++i) {
    egpws->GPWS_alert_code = 5;
    RunEgpws(1);
    idle.push_back(+egpws->GPWS_sound_idle);
    if (state.egpwsCode == 5) taken_after = i;
  }
  // Counting from 11, the hold-off entering step i is 12 - i: it is 4 at the eighth step, where
  // the idle byte returns, and 0 at the twelfth, where the new code is taken.
  EXPECT_EQ(taken_after, 12) << "after the end at run " << end_run;
  // The idle byte is worked out before the count falls: hold-off 11 is
  // below 5 at the eighth step.
  for (size_t i = 0; i + 1 < idle.size(); ++i) EXPECT_EQ(idle[i], i >= 7 ? 1 : 0) << "step " << i + 1;
  EXPECT_EQ(idle.back(), 0);  // the step that takes the new code
}

// The computer asks for each height once; one asked for while another
// plays is given once the voice is free, unless a lower one came meanwhile.
TEST_F(EventSoundStepsTest, EgpwsHeightCalloutAskedForWhileAnotherPlaysIsGivenAfterIt) {
  // Each pair holds the run at which a code is requested and the code. Sixty runs leave room for
  // the phrases and their short hold-off of 3 steps to finish, so the next case starts with the
  // voice free. In the middle case code 18 waits behind 17 and is then replaced by 19, so phrase
  // 16 is never heard.
  auto flare = [this](const std::vector<std::pair<int, int32_t>>& requests) {
    voices.calls.clear();
    for (int run = 0; run < 60; ++run) {
      for (const auto& [at, code] : requests)
        if (run == at) RequestEgpws(code, 8500, 1);
      RunEgpws(1);
    }
    return EgpwsPhrasesPlayed();
  };
  // THIRTY still plays when TWENTY is asked for.
  EXPECT_EQ(flare({{0, 18}, {2, 19}}), (std::vector<int>{16, 17}));
  // THIRTY plays through FORTY's and TWENTY's requests: TWENTY follows.
  EXPECT_EQ(flare({{0, 17}, {1, 18}, {2, 19}}), (std::vector<int>{15, 17}));
  // A caution asked for while a call-out plays is dropped as before.
  EXPECT_EQ(flare({{0, 18}, {2, 2}}), (std::vector<int>{16}));
}

// A pull-up warning does not wait: not for a caution's long hold-off, nor
// for the caution's phrase that plays. Cautions wait for a warning's
// hold-off, and the warning comes again once its own hold-off has run.
TEST_F(EventSoundStepsTest, EgpwsWarningTakesTheVoiceFromACautionAtOnce) {
  auto run_until_idle = [this] {
    for (int run = 0; run < 100 && state.egpwsCode != 0; ++run) RunEgpws(1);
  };
  RequestEgpws(23, 12500, 75);
  RunEgpws(1);
  run_until_idle();
  ASSERT_EQ(state.egpwsHoldOff, 224);  // 3 x 75, less the end step's own count
  RequestEgpws(24, 12500, 14);
  RunEgpws(1);
  EXPECT_EQ(state.egpwsCode, 24) << "taken inside the caution's hold-off";
  EXPECT_EQ(voices.Only("play").back().sound, kEgpwsPhrase0 + 8);  // "Terrain"
  run_until_idle();
  // 3 x 14 is 42, less one for the end step. The value is kept as the bound of the loop below,
  // since the warning must be taken again within that many runs.
  const int warning_hold_off = state.egpwsHoldOff;
  EXPECT_EQ(warning_hold_off, 41);
  RequestEgpws(23, 12500, 75);
  RunEgpws(1);
  EXPECT_EQ(state.egpwsCode, 0) << "a caution waits for the warning's hold-off";
  RequestEgpws(1, 12500, 14);
  RunEgpws(1);
  EXPECT_EQ(state.egpwsCode, 0) << "a warning repeats after its own hold-off";
  for (int run = 0; run < warning_hold_off && state.egpwsCode == 0; ++run) {
    RequestEgpws(1, 12500, 14);
    RunEgpws(1);
  }
  EXPECT_EQ(state.egpwsCode, 1);
  run_until_idle();

  // A caution's phrase that plays is cut.
  for (int run = 0; run < 60 && state.egpwsHoldOff != 0; ++run) RunEgpws(1);
  RequestEgpws(23, 12500, 75);
  // Two runs leave the phrase still sounding, as the default length is 3, so the next request has
  // a phrase to cut.
  RunEgpws(2);
  voices.calls.clear();
  RequestEgpws(4, 12500, 14);
  RunEgpws(1);
  EXPECT_EQ(state.egpwsCode, 4);
  ASSERT_FALSE(voices.Only("stop").empty());
  EXPECT_EQ(voices.Only("stop").front().sound, kEgpwsPhrase0 + 22);  // "Caution"
  EXPECT_EQ(voices.Only("play").back().sound, kEgpwsPhrase0 + 8);

  // The self-test plays its codes in turn.
  run_until_idle();
  for (int run = 0; run < 60 && state.egpwsHoldOff != 0; ++run) RunEgpws(1);
  // With the test sequence active a warning no longer cuts in: code 4 is requested while 23 plays,
  // and 23 stays.
  egpws->GPWS_test_sequence_active = 1;
  RequestEgpws(23, 12500, 7);
  RunEgpws(2);
  RequestEgpws(4, 12500, 7);
  RunEgpws(1);
  EXPECT_EQ(state.egpwsCode, 23);
}

TEST_F(EventSoundStepsTest, EgpwsDoesNothingOutsideTheCockpitViewOrDuringAReposition) {
  for (const auto& [view, reposition] : {std::pair<uint8_t, uint8_t>{2, 0}, {4, 0}, {0, 0}, {1, 1}, {1, 3}}) {
    sound->viewType = view;
    fde->commendReposition = reposition;
    RequestEgpws(3);
    // In the other tests the step writes 0 or 1 here, so finding 7 afterwards shows that the byte
    // was left alone and not merely rewritten.
    egpws->GPWS_sound_idle = 7;
    RunEgpws(3);
    EXPECT_EQ(+egpws->GPWS_alert_code, 3) << "view " << +view << " reposition " << +reposition;
    EXPECT_EQ(+egpws->GPWS_sound_idle, 7);
    EXPECT_EQ(state.egpwsCode, 0);
  }
  EXPECT_TRUE(voices.calls.empty());
}

TEST_F(EventSoundStepsTest, EgpwsCodesOutsideTheTableAreClearedWithoutSound) {
  // The code is signed, so a negative one has to be refused as well as one past the table; used as
  // an index, either would read outside it.
  for (int32_t code : {26, 1000, -1}) {
    RequestEgpws(code);
    RunEgpws(1);
    EXPECT_EQ(+egpws->GPWS_alert_code, 0) << code;
    EXPECT_EQ(state.egpwsCode, 0);
    EXPECT_EQ(+egpws->GPWS_sound_idle, 1);
  }
  EXPECT_TRUE(voices.calls.empty());
}

TEST_F(EventSoundStepsTest, TcasCodeAboveSixteenIsClearedAndARequestWaitsForTheHoldOff) {
  sound->viewType = 2;  // the TCAS voice sounds in every view
  tcas->TCAS_aural_code = 17;
  Steps().UpdateTcasVoice();
  EXPECT_EQ(+tcas->TCAS_aural_code, 0);
  EXPECT_TRUE(voices.calls.empty());

  tcas->TCAS_aural_code = 3;
  Steps().UpdateTcasVoice();
  ASSERT_EQ(voices.calls.size(), 1u);
  EXPECT_EQ(voices.calls[0].file, "computers\\TCAS\\Climb.wav");
  EXPECT_FLOAT_EQ(voices.calls[0].level, 0.25f);
  EXPECT_EQ(+tcas->TCAS_aural_code, 0);
  EXPECT_EQ(state.tcasVoiceCode, 3);

  tcas->TCAS_aural_code = 2;
  int runs = 1;
  for (; runs < 200 && tcas->TCAS_aural_code != 0; ++runs) Steps().UpdateTcasVoice();
  // runs starts at 1 and rises after each call, so 81 means the 80th call took the request. The
  // request stays in its field all that time, unlike a code out of range, which is cleared at
  // once.
  EXPECT_EQ(runs, 81);  // played on the 80th run after the first call-out
  ASSERT_EQ(voices.calls.size(), 2u);
  EXPECT_EQ(voices.calls[1].file, "computers\\TCAS\\ClearOfConflict.wav");
}

TEST_F(EventSoundStepsTest, OutsideTheCockpitOnlyTheTcasApuAndGpuSoundAndInsideAlsoWipersAndBleed) {
  // Every condition of every step at once.
  cw->outs_.warning_chime_request = 1;
  electrics->CBs.RightDC[4][12].powered = 1;
  air->logic.coolingFanSpeed[0] = 800;
  air->airSystem.nodes[18].flow = 0.02f;
  controls->FCECU.pitch_trim_in_motion = 1;
  stall->SPM[0].stick_shaker_signal = stall->SPM[0].valid = 1;
  tcas->TCAS_aural_code = 1;
  fire->EngineFireAuralRequest = 1;
  controls->out.GearWarning = 1;
  pseu->outputs.takeoff_warning = 1;
  efis->altitudeAlertTone = 1;
  audio->VHFReceiver[0].freq_changed = 1;
  antiice->outputs.WiperSpeedLeft = 1.0f;
  electrics->APU.rpm = 100;
  electrics->gpuRequested = 1;
  // 600 is past both the starting and the running mark, so from a fresh state the start sound and
  // the running sound both come in the same step.
  electrics->gpuTimer = 600;
  sound->request_switch_sound = 4;
  RequestEgpws(9);

  struct Case {
    uint8_t view;
    std::set<int> played;
  };
  const std::set<int> outside = {kTcasVoiceSound, kApuTurbineSound, kApuNoiseSound, kGpuStartSound,
                                 kGpuRunningSound};
  std::set<int> inside = outside;
  // These three need an inside view but not the cockpit one. A positive wiper speed picks the up
  // stroke.
  inside.insert({kWiperUpSound, kLeftBleedSound, kRightBleedSound});
  for (const Case& c : {Case{2, outside}, Case{4, inside}}) {
    sound->viewType = c.view;
    voices.calls.clear();
    // Taking the TCAS code clears it, and the GPU start sound plays on the change of state, so
    // both are put back before the second view.
    state = EventStepState{};
    tcas->TCAS_aural_code = 1;
    Steps().Update(0);
    EXPECT_EQ(voices.Played(), c.played) << "view " << +c.view;
  }
  // The waiting requests are still there for the cockpit view.
  EXPECT_EQ(+cw->outs_.warning_chime_request, 1);
  EXPECT_EQ(+efis->altitudeAlertTone, 1);
  EXPECT_EQ(+audio->VHFReceiver[0].freq_changed, 1);
  EXPECT_EQ(+sound->request_switch_sound, 4);
  EXPECT_EQ(+egpws->GPWS_alert_code, 9);
}

TEST_F(EventSoundStepsTest, SteadyWarningsFollowTheirBlockStates) {
  struct Case {
    const char* note;
    void (*set)(EventSoundStepsTest&);
    int sound;
    bool is_on;
  };
  // Airspeed, take-off configuration and flap overspeed share the clacker, so each is tested with
  // the others reset. The negative rows pin down the conditions: an air data computer under test,
  // an aircraft on the ground, a lost flap indication or a shaker module that isn't valid keeps
  // its sound silent.
  const Case cases[] = {
      {"fire bell", [](EventSoundStepsTest& t) { t.fire->EngineFireAuralRequest = 1; }, kFireBellSound, true},
      {"gear horn", [](EventSoundStepsTest& t) { t.controls->out.GearWarning = 1; }, kGearWarningHornSound, true},
      {"overspeed ADC 2", [](EventSoundStepsTest& t) { t.airdata->ADC[1].outputs.overspeed = 1; },
       kOverspeedClackerSound, true},
      {"overspeed under test",
       [](EventSoundStepsTest& t) { t.airdata->ADC[0].outputs.overspeed = t.airdata->ADC[0].outputs.testActive = 1; },
       kOverspeedClackerSound, false},
      {"take-off config", [](EventSoundStepsTest& t) { t.pseu->outputs.takeoff_warning = 1; }, kOverspeedClackerSound,
       true},
      {"flaps beyond their placard in the air",
       [](EventSoundStepsTest& t) {
         t.controls->FCU.FlapOverspeed = t.controls->FCU.FlapIndL_valid = t.controls->FCU.FlapIndR_valid = 1;
       },
       kOverspeedClackerSound, true},
      {"flaps beyond their placard on the ground",
       [](EventSoundStepsTest& t) {
         t.controls->FCU.FlapOverspeed = t.controls->FCU.FlapIndL_valid = t.controls->FCU.FlapIndR_valid = 1;
         t.pseu->outputs.WOW = 1;
       },
       kOverspeedClackerSound, false},
      {"flap overspeed byte of a lost indication",
       [](EventSoundStepsTest& t) { t.controls->FCU.FlapOverspeed = t.controls->FCU.FlapIndL_valid = 1; },
       kOverspeedClackerSound, false},
      {"shaker", [](EventSoundStepsTest& t) { t.stall->SPM[1].stick_shaker_signal = t.stall->SPM[1].valid = 1; },
       kStickShakerSound, true},
      {"shaker of a module not operating", [](EventSoundStepsTest& t) { t.stall->SPM[0].stick_shaker_signal = 1; },
       kStickShakerSound, false},
      {"trim", [](EventSoundStepsTest& t) { t.controls->FCECU.pitch_trim_in_motion = 1; }, kElevatorTrimSound, true},
      {"nothing", [](EventSoundStepsTest&) {}, kFireBellSound, false},
  };
  for (const Case& c : cases) {
    EventSoundStepsTest& t = *this;
    *t.fire = FireSystemData{};
    *t.controls = FlightControlsSystemData{};
    *t.airdata = AirdataSystemData{};
    *t.pseu = PSEUSystemData{};
    *t.stall = StallSystemData{};
    c.set(t);
    voices.calls.clear();
    EventSoundSteps steps = Steps();
    steps.UpdateTrimAndShakerSounds();
    steps.UpdateFireBell();
    steps.UpdateGearWarningHorn();
    steps.UpdateOverspeedWarning();
    // A call other than a play counts as a stop. The two checks together require exactly one kind:
    // a steady sound is stopped on a step where its condition is absent, even if it never started.
    bool played = false, stopped = false;
    for (const FakeVoices::Call& call : voices.calls)
      if (call.sound == c.sound) (call.what == "play" ? played : stopped) = true;
    EXPECT_EQ(played, c.is_on) << c.note;
    EXPECT_EQ(stopped, !c.is_on) << c.note;
  }
}

TEST_F(EventSoundStepsTest, WarningGivesThreeChimesCautionOneAndUnpoweredBreakersKeepTheRequests) {
  cw->outs_.warning_chime_request = 1;
  // Neither breaker cell is powered yet, so the step leaves the request waiting instead of
  // clearing it.
  Steps().UpdateWarningChime();
  EXPECT_TRUE(voices.calls.empty());
  EXPECT_EQ(+cw->outs_.warning_chime_request, 1);

  electrics->CBs.RightDC[4][13].powered = 1;
  voices.lengths[kWarningChimeSound] = 2;
  for (int i = 0; i < 30; ++i) Steps().UpdateWarningChime();
  EXPECT_EQ(voices.Only("play").size(), 3u);
  EXPECT_EQ(+cw->outs_.warning_chime_request, 0);

  cw->outs_.caution_chime_request = 1;
  for (int i = 0; i < 30; ++i) Steps().UpdateWarningChime();
  EXPECT_EQ(voices.Only("play").size(), 4u);
  EXPECT_EQ(+cw->outs_.caution_chime_request, 0);
}

TEST_F(EventSoundStepsTest, ClicksAlternateVoicesAndTheSameIdWithinTheGuardIsDropped) {
  PostSwitchSoundRequest(*sound, 4, {1, 2, 3});
  Steps().UpdateSwitchClicks();
  PostSwitchSoundRequest(*sound, 5, {1, 2, 3});
  Steps().UpdateSwitchClicks();
  PostSwitchSoundRequest(*sound, 5, {1, 2, 3});
  Steps().UpdateSwitchClicks();  // same id, guard running: dropped
  EXPECT_EQ(+sound->request_switch_sound, 0);
  // Clicks use two voices in turn and load the file for the id each time, so the second can start
  // while the first still sounds.
  const std::vector<FakeVoices::Call> loads = voices.Only("load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].sound, kClickVoiceB);
  EXPECT_EQ(loads[0].file, "electrics\\click_micro_single.wav");
  EXPECT_FLOAT_EQ(loads[0].level, 0.2f);
  EXPECT_EQ(loads[1].sound, kClickVoiceA);
  EXPECT_EQ(loads[1].file, "electrics\\click_rotary.wav");
  ASSERT_EQ(voices.Only("route").size(), 2u);
  EXPECT_EQ(voices.Only("route")[0].level, -1.0f);

  // 24 runs later the same id plays again.
  for (int i = 0; i < 23; ++i) Steps().UpdateSwitchClicks();
  // With the 23 runs before it, the next step is the 24th after the dropped request, and the guard
  // has run out.
  PostSwitchSoundRequest(*sound, 5, {1, 2, 3});
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(voices.Only("load").size(), 3u);

  // An id outside the table is consumed without sound.
  PostSwitchSoundRequest(*sound, 19, {1, 2, 3});
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(+sound->request_switch_sound, 0);
  EXPECT_EQ(voices.Only("load").size(), 3u);
}

TEST_F(EventSoundStepsTest, ClicksWaitWhileSwitchedOffOrOutsideTheCockpit) {
  PostSwitchSoundRequest(*sound, 4, {0, 0, 0});
  // Map 0 means clicks are off; neither this nor the outside view may consume the request, so it
  // is still there for later.
  Steps(0).UpdateSwitchClicks();
  sound->viewType = 2;
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(+sound->request_switch_sound, 4);
  EXPECT_TRUE(voices.calls.empty());
}

TEST_F(EventSoundStepsTest, SharedCockpitOffersMicroClicksAndPlaysTheOtherSeats) {
  shared->connected = 1;
  PostSwitchSoundRequest(*sound, 3, {1, 2, 3});
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(+sound->request_switch_sound_extern, 3);
  // The offer carries our identity, which lets each side tell its own click from the other's.
  // Without that, the next step would take our own offer for the other seat's.
  EXPECT_EQ(+sound->request_switch_sound_extern_hash_, kIdentity);
  // Our own offer comes back unchanged: nothing taken.
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(+sound->request_switch_sound_extern, 3);

  sound->request_switch_sound_extern_hash_ = 0x4321;  // the other seat's
  sound->request_switch_sound_extern = 9;
  Steps().UpdateSwitchClicks();
  EXPECT_EQ(+sound->request_switch_sound_extern, 0);
  EXPECT_EQ(voices.Only("load").back().file, "FlightControls\\parkbrake_on.wav");
}

TEST_F(EventSoundStepsTest, PowerLeverClicksOnBetaAndDetentEdges) {
  struct Step {
    double angle;
    uint16_t posted;
  };
  // The angles walk across two thresholds. Going below the beta limit posts 15 and coming back
  // posts 14, with the limit between 33 and 35. The detent posts 5 on entry, from 74 up to 76 and
  // from 90 down to 78, and nothing on leaving at 84. The first row clicks because a fresh state
  // counts the lever as above the beta limit.
  const Step steps[] = {{30, 15}, {33, 0}, {40, 14}, {35, 0}, {74, 0}, {76, 5}, {84, 0}, {90, 0}, {78, 5}};
  for (const Step& s : steps) {
    fadec->FADEC_engines[0].PL_in_dgr = s.angle;
    sound->request_switch_sound = 0;
    Steps().PostLeverClicks();
    EXPECT_EQ(+sound->request_switch_sound, s.posted) << "angle " << s.angle;
  }
}

TEST_F(EventSoundStepsTest, HandleClicksFollowParkBrakeGearFlapsAndConditionLevers) {
  controls->sensors.GearHandlePos = 0;
  Steps().PostLeverClicks();
  EXPECT_EQ(+sound->request_switch_sound, 11);
  controls->sensors.PBrake_handle = 0;
  Steps().PostLeverClicks();
  // The gear click, 11, was never consumed; the later request simply replaces it, as there is one
  // field for both.
  EXPECT_EQ(+sound->request_switch_sound, 10);
  EXPECT_DOUBLE_EQ(+sound->request_switch_pos.z, -1.7);
  sound->request_switch_sound = 0;
  fadec->FADEC_engines[1].CL_in_pos = 3;  // up to 900: no click
  Steps().PostLeverClicks();
  EXPECT_EQ(+sound->request_switch_sound, 0);
  fadec->FADEC_engines[1].CL_in_pos = 4;
  Steps().PostLeverClicks();
  EXPECT_EQ(+sound->request_switch_sound, 16);
}

TEST_F(EventSoundStepsTest, AutopilotDisconnectPlaysOnceOnTheFirstCockpitStepAfterDisengaging) {
  afcs->outputs.AP_engaged = 1;
  Steps().UpdateAutopilotDisconnect();
  // The outside step must not record the disengagement, or the change would be used up before the
  // cockpit view returns.
  sound->viewType = 2;
  afcs->outputs.AP_engaged = 0;
  Steps().UpdateAutopilotDisconnect();
  EXPECT_TRUE(voices.calls.empty());
  sound->viewType = 1;
  Steps().UpdateAutopilotDisconnect();
  Steps().UpdateAutopilotDisconnect();
  EXPECT_EQ(voices.Only("play").size(), 1u);
}

TEST_F(EventSoundStepsTest, ReverseHornSoundsAfterFourAirborneStepsWithALeverLow) {
  Steps().UpdateReverseHorn();  // on the ground: the count starts over
  fde->gearContactC = fde->gearContactL = fde->gearContactR = 0;
  // One lever at 20 is enough while the other stays at 40. The first three airborne steps are
  // silent, then the horn is played again on each step.
  fadec->FADEC_engines[1].PL_in_dgr = 20;
  std::vector<bool> sounding;
  for (int i = 0; i < 5; ++i) {
    voices.calls.clear();
    Steps().UpdateReverseHorn();
    sounding.push_back(voices.Only("play").size() == 1);
  }
  EXPECT_EQ(sounding, (std::vector<bool>{false, false, false, true, true}));
}

TEST_F(EventSoundStepsTest, WiperStrokesFollowTheSignOfTheMotionOnTheListenersSide) {
  antiice->outputs.WiperSpeedRight = 2.0f;  // the first officer's; the listener sits left
  Steps().UpdateWiperSounds();
  EXPECT_TRUE(voices.calls.empty());
  antiice->outputs.WiperSpeedLeft = -2.0f;
  Steps().UpdateWiperSounds();
  Steps().UpdateWiperSounds();  // unchanged: nothing more
  // The three calls come from the change of direction alone; the step with an unchanged speed adds
  // none. The negative speed stops the up stroke before starting the down stroke.
  ASSERT_EQ(voices.calls.size(), 3u);
  EXPECT_EQ(voices.calls[0].what + std::to_string(voices.calls[0].sound), "stop" + std::to_string(kWiperUpSound));
  EXPECT_EQ(voices.calls[2].what + std::to_string(voices.calls[2].sound), "play" + std::to_string(kWiperDownSound));
  antiice->outputs.WiperSpeedLeft = 0.0f;
  Steps().UpdateWiperSounds();
  EXPECT_EQ(voices.Only("mark").size(), 2u);
  EXPECT_EQ(voices.Only("stop").size(), 3u);
}

}  // namespace

namespace {

TEST_F(EventSoundStepsTest, GroundPowerSoundGoesOffStartingRunningStoppingWithItsCounter) {
  sound->viewType = 2;  // heard outside at full level
  struct Row {
    uint8_t requested;
    uint16_t counter;
    GpuSoundState state;
    std::set<int> played;  // sounds started on this step
  };
  // The rows form one run and must stay in order, because the state carries over. The counter
  // alone doesn't decide: 530 with the request gone is stopping, while 520 with the request is
  // running. The start and stop sounds play once on entering their state, whereas the running
  // sound is played again on each running step.
  const Row rows[] = {
      {1, 400, GpuSoundState::kOff, {}},
      {1, 440, GpuSoundState::kStarting, {kGpuStartSound}},
      {1, 500, GpuSoundState::kStarting, {}},
      {1, 520, GpuSoundState::kRunning, {kGpuRunningSound}},
      {1, 640, GpuSoundState::kRunning, {kGpuRunningSound}},
      // The running rule comes before the stopping one: the run sound is
      // kept up once more, then stopped for the stop sound.
      {0, 575, GpuSoundState::kStopping, {kGpuRunningSound, kGpuStopSound}},
      {0, 530, GpuSoundState::kStopping, {}},
      {0, 511, GpuSoundState::kOff, {}},
  };
  for (const Row& r : rows) {
    electrics->gpuRequested = r.requested;
    electrics->gpuTimer = r.counter;
    voices.calls.clear();
    Steps().UpdateApuAndGpuSounds();
    EXPECT_EQ(state.gpuState, r.state) << "counter " << r.counter;
    std::set<int> played = voices.Played();
    // The same step also handles the APU's two sounds, which are taken out so that the rows need
    // to list the GPU's alone.
    played.erase(kApuTurbineSound);
    played.erase(kApuNoiseSound);
    EXPECT_EQ(played, r.played) << "counter " << r.counter;
  }
}

}  // namespace
