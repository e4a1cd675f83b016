#include "scripting/CCabinSystem.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blocks/AirSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/IcpChecksum.h"
#include "framework/Random.h"
#include "platform/win32/RegularFile.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/LiveryPaths.h"

namespace {

constexpr int8_t k = kCrewPoseKeep;

constexpr int8_t kGesture1[][4] = {{0, 33, k, k}, {-50, 0, 0, -33}, {-50, 0, -50, 0}, {0, 0, -50, 0},
                                   {0, 0, 0, 0},  {0, 0, -50, -33}, {0, 0, 0, 0},     {0, 0, 0, 0}};
constexpr int8_t kGesture2[][4] = {{25, k, -25, k}, {25, 0, 0, k}, {0, 0, 0, k},
                                   {0, 0, 25, 0},   {0, 0, 25, 0}, {0, 0, 25, 0}};
constexpr int8_t kGesture3[][4] = {{0, 0, 0, k},   {-50, 12, -25, 12}, {-50, 0, -25, 12},
                                   {0, 0, -25, 0}, {0, 0, -25, 12},    {0, 0, -25, 12},
                                   {0, 0, 0, 0},   {0, 0, 0, 0},       {0, 0, 0, -12}};
constexpr int8_t kGesture4[][4] = {{-10, 15, 0, k}, {0, 0, 0, -25}, {0, 0, 0, 0},   {0, 0, -25, 0},
                                   {0, 0, -25, 0},  {0, 0, -25, 0}, {0, 0, -25, 0}, {0, 0, 0, 0}};
constexpr int8_t kGesture5[][4] = {
    {-10, k, 0, -25}, {0, 15, 0, -50},  {0, 25, 0, 0},     {0, 25, 0, 0},     {0, 0, 0, 0},     {0, 0, 0, -15},
    {-10, 25, 0, 0},  {0, 0, 0, -15},   {0, 25, 0, -15},   {0, 25, 0, -15},   {-10, 25, 0, 0},  {-10, 0, 0, 0},
    {0, 0, 0, -15},   {0, -25, 0, -35}, {0, -25, 0, -45},  {-10, 0, 0, -45},  {0, 0, 0, 0},     {0, 0, 0, -15},
    {-10, 25, 0, 0},  {0, 0, 0, -15},   {0, 25, 0, -15},   {0, 25, 0, -15},   {0, 25, 0, -5},   {-10, 0, 0, 0},
    {-10, 0, 0, 0},   {0, 0, 0, -15}};
constexpr int8_t kGesture6[][4] = {{-50, 0, k, k}, {-50, 0, k, k}};
constexpr int8_t kGesture7[][4] = {{-25, 0, k, k}, {-25, 0, k, k}};
constexpr int8_t kGesture8[][4] = {{25, 0, k, k}};
constexpr int8_t kGesture9[][4] = {{50, 0, k, k}, {50, 0, k, k}};
constexpr int8_t kGesture10[][4] = {{k, k, -50, 0}, {k, k, -50, 0}};
constexpr int8_t kGesture11[][4] = {{k, k, -25, 0}, {k, k, -25, 0}};
constexpr int8_t kGesture12[][4] = {{k, k, 25, 0}};
constexpr int8_t kGesture13[][4] = {{k, k, 50, 0}, {k, k, 50, 0}};
constexpr int8_t kGesture17[][4] = {{0, 0, k, k}};
constexpr int8_t kGesture19[][4] = {{k, k, 0, 0}};
constexpr int8_t kGesture20[][4] = {{50, 0, 0, 0}, {50, 10, 0, -10}, {0, 0, 0, 0}, {0, 0, 0, 0}};
constexpr int8_t kGesture21[][4] = {{50, 0, 0, k}, {50, 10, 0, -10}, {0, 0, 0, 0}, {0, 0, 0, 0}};
constexpr int8_t kGesture22[][4] = {{k, k, k, k}};
constexpr int8_t kGesture23[][4] = {{0, -50, 0, 5}, {0, -50, 0, -10}};
constexpr int8_t kGesture24[][4] = {{0, 10, 0, 50}, {0, 10, 25, -10}};

template <size_t N>
constexpr CrewGesture G(const int8_t (&frames)[N][4]) {
  static_assert(N <= CrewGesture::kMaxFrames);
  return {static_cast<uint8_t>(N), frames};
}

// Records 0 ("none"), 14, 15, 16 and 18 are never requested: they hold no
// frames, so a slot that somehow names one is freed on its next step.
constexpr CrewGesture kNoGesture{0, nullptr};
constexpr CrewGesture kGestures[kCrewGestureCount] = {
    kNoGesture,     G(kGesture1),  G(kGesture2),  G(kGesture3),  G(kGesture4),  G(kGesture5),  G(kGesture6),
    G(kGesture7),   G(kGesture8),  G(kGesture9),  G(kGesture10), G(kGesture11), G(kGesture12), G(kGesture13),
    kNoGesture,     kNoGesture,    kNoGesture,    G(kGesture17), kNoGesture,    G(kGesture19), G(kGesture20),
    G(kGesture21),  G(kGesture22), G(kGesture23), G(kGesture24)};

constexpr double kPoweredBus_v = 20.0;     // below this the left essential bus counts as unpowered
constexpr int32_t kHalfDraw = 16384;       // a draw below it: one of two equally likely choices
constexpr int32_t kStepDrawLimit = 5461;   // a draw at most this steps the gestures: one update in six
constexpr double kSlowForSide_kt = 30.0;   // below this the pilot flying is drawn again
constexpr double kTaxiMin_kt = 1.0;
constexpr double kTaxiMax_kt = 40.0;
constexpr double kCruiseIas_kt = 210.0;
constexpr double kTakeOffTorque_pct = 70.0;
constexpr double kLightUpNhMin_pct = 3.0;  // an engine's Nh inside this band: it is lighting up
constexpr double kLightUpNhMax_pct = 12.0;
constexpr double kTillerFollow = 0.3;      // beyond this deflection the head follows the tiller exactly
constexpr double kTillerHeadScale = 50.0;
constexpr int kHeadLimit = 50;
constexpr double kOneG_fps2 = 32.1611;
constexpr double kCaptainBraceG_fps2 = 6.0;
constexpr double kFoBraceG_fps2 = 5.0;
constexpr double kCaptainBracePitch_rad = 1.1344640137963142;  // 65 degrees
constexpr double kCaptainBraceBank_rad = 1.1868238913561442;   // 68 degrees
constexpr double kFoBracePitch_rad = 1.0471975511965976;       // 60 degrees
constexpr double kFoBraceBank_rad = 1.1344640137963142;        // 65 degrees
constexpr int8_t kBraceHand = -75;
constexpr int8_t kInactiveHand = 125;
constexpr double kMovingFast_kt = 20.0;
constexpr uint32_t kInactiveAfter = 20;    // override evaluations unpowered on the ground while moving
constexpr double kPushbackCancel_kt = 30.0;

constexpr const char* kLiveryAnnouncements = "/announcement/announcements.mgs";
constexpr const char* kDefaultAnnouncements = "/sound/announcement/default/announcements.mgs";
constexpr const char* kPushbackScript = "/scriptLib/default_pushback.mgs";

bool CanRead(const std::string& path) {
  std::FILE* f = win32::OpenRegularFile(path);
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The captain's head from the tiller: the deflection scaled to the head's
// range, with any offset added, truncated toward zero and held to -50..50.
// A tiller value that is not a finite number counts as centred.
int8_t HeadFromTiller(double head) {
  if (!std::isfinite(head)) head = 0.0;
  if (head > kHeadLimit) head = kHeadLimit;
  if (head < -kHeadLimit) head = -kHeadLimit;
  return static_cast<int8_t>(std::trunc(head));
}

}  // namespace

const CrewGesture& CrewGestureRecord(uint8_t gesture) {
  return gesture < kCrewGestureCount ? kGestures[gesture] : kNoGesture;
}

CCabinSystem::CCabinSystem(CProp* registry) : CCabinSystem(registry, ModuleRandom()) {}

CCabinSystem::CCabinSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 32),
      random_(random),
      Fire_(GetFireSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      Audio_(GetAudioSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      Scripting_(GetScriptingSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      StatesData_(GetStatesSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)),
      Interface_(GetInterfaceSystemData(registry)),
      isScriptRunning_(&IsScriptRunning) {
  if (block_) {
    ResetCrewPoses();
    // The setting comes from a file: a value that is not a number leaves the
    // announcements manual, others are held to the byte.
    double setting = 0.0;
    if (const SettingsTable* settings = GetSettings(registry))
      setting = settings->GetDouble("SOUND", "entertainment_auto_announcements", 0.0);
    if (!std::isfinite(setting)) setting = 0.0;
    setting = std::round(setting);
    if (setting < 0.0) setting = 0.0;
    if (setting > 255.0) setting = 255.0;
    block_->entertainment_auto_announcements = static_cast<uint8_t>(setting);
  }
  constructed = 1;
}

void CCabinSystem::ResetCrewPoses() {
  block_->FC_animation.out_CPT_HAND_POS = -25;
  block_->FC_animation.out_FO_HAND_POS = -50;
  crewActive = 0;
  movingFast = 0;
}

void CCabinSystem::Update() {
  if (!block_ || !electricsData_ || !FADEC_ || !Air_ || !Audio_ || !fdeData_ || !FlightControls_ || !PSEU_ ||
      !Scripting_ || !EFISdata_ || !StatesData_)
    return;
  RequestAnnouncementsScript();
  UpdateCrewAnimation();
  UpdatePushback();
}

int32_t CCabinSystem::Draw() { return random_.Next(); }

void CCabinSystem::UpdateCrewAnimation() {
  SelectIdleGesture();
  SelectReactionGesture();
  SelectPhaseGesture();
  ApplyPoseOverrides();
  if (Draw() > kStepDrawLimit) return;

  // Each slot in turn writes its frame over the rest pose, so the reaction
  // wins over the idle gesture and the phase pose over both.
  CabinSystemData& d = *block_;
  d.FC_animation = CabinFCAnimationType{};
  StepGesture(d.idleGesture, d.idleLastGesture, d.idleFrame);
  StepGesture(d.reactionGesture, d.reactionLastGesture, d.reactionFrame);
  StepGesture(d.phaseGesture, d.phaseLastGesture, d.phaseFrame);
  ApplyPoseOverrides();
}

void CCabinSystem::StepGesture(uint8_t& gesture, uint8_t& last_gesture, uint8_t& frame) {
  if (gesture == 0) return;
  const CrewGesture& g = CrewGestureRecord(gesture);
  if (frame >= g.frameCount) {
    frame = 0;
    last_gesture = gesture;
    gesture = 0;
    return;
  }
  const int8_t* values = g.frames[frame];
  int8_t* outputs[4] = {&block_->FC_animation.out_CPT_HAND_POS, &block_->FC_animation.out_CPT_HEAD_POS,
                        &block_->FC_animation.out_FO_HAND_POS, &block_->FC_animation.out_FO_HEAD_POS};
  for (int i = 0; i < 4; ++i)
    if (values[i] != kCrewPoseKeep) *outputs[i] = values[i];
  ++frame;
}

void CCabinSystem::SelectIdleGesture() {
  CabinSystemData& d = *block_;
  if (d.idleGesture != 0) return;

  uint8_t category = 2;
  if (!(electricsData_->out.LeftEssentialBus.Voltage < kPoweredBus_v)) {
    int32_t v = DrawPercent();
    // After a hand-and-head gesture another of them follows four times in five.
    const uint8_t last = d.idleLastGesture;
    if (last >= 1 && last <= 4 && v < 80) v = 45;
    category = v < 30 ? 0 : v < 60 ? 1 : v < 65 ? 2 : v < 85 ? 3 : v < 90 ? 4 : v < 95 ? 5 : 6;
  }
  d.idleCategory = category;

  switch (category) {
    case 1: {
      const int32_t v = DrawPercent();
      d.idleGesture = v < 25 ? 1 : v < 50 ? 2 : v < 75 ? 3 : 4;
      break;
    }
    case 2: d.idleGesture = 5; break;
    case 3: d.idleGesture = Draw() < kHalfDraw ? 6 : 10; break;
    case 4: d.idleGesture = Draw() < kHalfDraw ? 7 : 11; break;
    case 5: d.idleGesture = Draw() < kHalfDraw ? 8 : 12; break;
    case 6: d.idleGesture = Draw() < kHalfDraw ? 9 : 13; break;
    default: break;
  }
  d.idleLastGesture = 0;
}

void CCabinSystem::SelectReactionGesture() {
  CabinSystemData& d = *block_;
  d.reactionTrigger = 0;
  if (d.reactionGesture != 0) return;

  uint8_t trigger = 0;
  auto detect = [&trigger](auto& baseline, auto value, uint8_t cause) {
    if (baseline == value) return;
    baseline = value;
    trigger = cause;
  };
  detect(electricControlsSum, IcpChecksum(&electricsData_->control, sizeof electricsData_->control), 1);
  detect(paSwitchesSum,
         static_cast<uint16_t>(Audio_->audioPASystem.controls_SEATBELT_SWITCH_position +
                               Audio_->audioPASystem.controls_NOSMOKING_SWITCH_position),
         1);
  detect(airControlsSum, IcpChecksum(&Air_->controls, sizeof Air_->controls), 1);
  const uint8_t selector = FADEC_->start_selector;
  detect(lastStartSelector, static_cast<uint16_t>(selector), 2);
  detect(lastStartLight, static_cast<uint16_t>(FADEC_->outputs.light_START), 3);
  for (const FADEC_engines_type& engine : FADEC_->FADEC_engines) {
    const double nh = engine.sensors.Nh;
    if (nh > kLightUpNhMin_pct && nh < kLightUpNhMax_pct) trigger = 3;
  }
  detect(lastGearHandle, FlightControls_->sensors.GearHandlePos, 4);
  d.reactionTrigger = trigger;

  switch (trigger) {
    case 1: d.reactionGesture = Draw() < kHalfDraw ? 8 : 12; break;
    case 2:
      if (selector == 1) d.reactionGesture = 23;
      if (selector == 2) d.reactionGesture = 24;
      break;
    case 3:
      if (selector == 1) d.reactionGesture = 20;
      if (selector == 2) d.reactionGesture = 21;
      break;
    case 4: d.reactionGesture = d.pilotFlyingSide == 0 ? 10 : 6; break;
    default: break;
  }
}

void CCabinSystem::SelectPhaseGesture() {
  CabinSystemData& d = *block_;
  const double gs = fdeData_->GS;
  const double ias = fdeData_->flightInstrumentData.IAS_kt;
  const FlightControlsSensorsType& controls = FlightControls_->sensors;

  d.crewPhase = 0;
  if (gs < kSlowForSide_kt) d.pilotFlyingSide = static_cast<uint8_t>(Draw() & 1);
  if (gs > kTaxiMin_kt && gs < kTaxiMax_kt) d.crewPhase = 3;
  if (ias > kCruiseIas_kt && controls.GearHandlePos == 0 && controls.FlapsInput == 0 &&
      Audio_->audioPASystem.controls_SEATBELT_SWITCH_position == 0)
    d.crewPhase = 4;
  if ((FADEC_->FADEC_engines[0].sensors.prop_trq > kTakeOffTorque_pct ||
       FADEC_->FADEC_engines[1].sensors.prop_trq > kTakeOffTorque_pct) &&
      controls.FlapsInput != 0)
    d.crewPhase = 5;

  switch (d.crewPhase) {
    case 3: d.phaseGesture = 22; break;
    // In cruise the pilot not flying rests a hand: the first officer's while
    // the captain flies, else the captain's.
    case 4: d.phaseGesture = d.pilotFlyingSide == 0 ? 10 : 6; break;
    case 5: d.phaseGesture = d.pilotFlyingSide == 0 ? 17 : 19; break;
    default: break;
  }
}

void CCabinSystem::ApplyPoseOverrides() {
  CabinSystemData& d = *block_;
  CabinFCAnimationType& pose = d.FC_animation;

  if (d.phaseGesture == 22) {
    // Taxiing: the captain steers, hand on the tiller, and looks where it
    // points; near the centre the look wanders a little.
    pose.out_CPT_HAND_POS = 0;
    pose.out_CPT_HEAD_POS = 0;
    const double tiller = FlightControls_->sensors.Tiller;
    const double t = tiller * kTillerHeadScale;
    if (std::fabs(tiller) > kTillerFollow || Draw() > kHalfDraw) {
      pose.out_CPT_HEAD_POS = HeadFromTiller(t);
    } else {
      pose.out_CPT_HEAD_POS = HeadFromTiller(t + (Draw() % 10) - 10);
    }
  }

  // Brace under a hard load or an extreme attitude; the first officer
  // braces a little earlier than the captain.
  const FDESystemPositionType& position = fdeData_->position;
  const double excess_g = std::fabs(std::fabs(position.az_fps2) - kOneG_fps2);
  const double pitch = std::fabs(position.pitch_rad);
  const double bank = std::fabs(position.bank_rad);
  if (excess_g > kCaptainBraceG_fps2 || pitch > kCaptainBracePitch_rad || bank > kCaptainBraceBank_rad) {
    pose.out_CPT_HAND_POS = kBraceHand;
    pose.out_CPT_HEAD_POS = 0;
  }
  if (excess_g > kFoBraceG_fps2 || pitch > kFoBracePitch_rad || bank > kFoBraceBank_rad) {
    pose.out_FO_HAND_POS = kBraceHand;
    pose.out_FO_HEAD_POS = 0;
  }

  // Moving on the ground without power: the aircraft is being towed with
  // nobody in the seats.
  crewActive = 1;
  const double gs = fdeData_->GS;
  movingFast = gs > kMovingFast_kt ? 1 : 0;
  if (electricsData_->out.LeftEssentialBus.Voltage < kPoweredBus_v && PSEU_->outputs.WOW != 0 && movingFast) {
    if (unpoweredMoveCount < UINT32_MAX) ++unpoweredMoveCount;
  } else {
    unpoweredMoveCount = 0;
  }
  if (unpoweredMoveCount > kInactiveAfter) {
    crewActive = 0;
    pose.out_CPT_HAND_POS = kInactiveHand;
    pose.out_FO_HAND_POS = kInactiveHand;
  }
}

bool CCabinSystem::PostScriptRequest(uint8_t command, int32_t key, const std::string& file) {
  auto pending = std::atomic_ref<uint8_t>(Scripting_->requestCommand);
  if (pending.load(std::memory_order_acquire) != 0) return false;
  size_t length = file.size();
  if (length > kRequestFileChars) {
    LogBaseError(("CCabinSystem: script path too long for its request: " + file).c_str());
    length = 0;
  }
  std::memcpy(Scripting_->requestFile, file.data(), length);
  Scripting_->requestFile[length] = '\0';
  Scripting_->requestKey = key;
  pending.store(command, std::memory_order_release);
  return true;
}

void CCabinSystem::RequestAnnouncementsScript() {
  if (announcementsRequested) return;
  if (EFISdata_->ARCDUs[0].mode == 0 || AircraftTitle(*StatesData_).empty()) return;

  // Without a livery code the file stays empty, so the request loads nothing
  // and only the list request below takes effect.
  std::string file;
  if (!LiveryCode(*StatesData_).empty()) {
    LiveryFilePath(*StatesData_, kLiveryAnnouncements, file);
    if (file.size() > kRequestFileChars || !CanRead(file)) InstallFilePath(*StatesData_, kDefaultAnnouncements, file);
  }
  const uint8_t command = block_->entertainment_auto_announcements != 0 ? 1 : 5;
  if (!PostScriptRequest(command, AnnouncementsScriptKey, file)) return;
  Scripting_->listRequestKey = AnnouncementsScriptKey;
  announcementsRequested = 1;
}

void CCabinSystem::UpdatePushback() {
  CabinSystemData& d = *block_;
  if (fdeData_->GS > kPushbackCancel_kt) {
    d.pushbackStatusInput = 0;
    d.hostPushbackInput = 0;
    d.fms_pushbackinput = 0;
  }
  d.pushbackStatusInput = d.hostPushbackInput != 0 ? d.hostPushbackInput : d.fms_pushbackinput;

  if (d.pushbackStatusInput != 0 && pushbackRequested == 0) {
    std::string file;
    InstallFilePath(*StatesData_, kPushbackScript, file);
    if (!PostScriptRequest(1, PushbackScriptKey, file)) return;
    pushbackRequested = d.pushbackStatusInput;
    d.pushBackInProgress = 1;
    pushbackEndCount = 0;
  } else if (d.pushbackStatusInput == 0 && pushbackRequested != 0) {
    if (pushbackEndCount < UINT16_MAX) ++pushbackEndCount;
    const bool running = isScriptRunning_ && isScriptRunning_(registry_, PushbackScriptKey);
    if (pushbackEndCount > kPushbackEndUpdates || !running) {
      if (!PostScriptRequest(3, PushbackScriptKey, std::string())) return;
      pushbackEndCount = 0;
      d.pushBackInProgress = 0;
      pushbackRequested = 0;
    }
  }
}
