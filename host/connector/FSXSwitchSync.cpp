// Keeping the host's own copies of cockpit states in step with the blocks,
// once per host frame: trims, handles, radios in the host's encodings, the
// transponder, the clock, the autopilot link, markers, wind, pushback, exits,
// a slave seat's throttles, the control axes and the top-of-descent pause.
// Most states go out as host key events; what the pilot changes on the host's
// side comes back through its token variables.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/gauges/PanelServiceCalls.h"

namespace {

// Host key events.
constexpr uint32_t kFlapEvents[] = {0x1003B, 0x1003D, 0x1003F, 0x10041, 0x10043};
constexpr uint32_t kGearDownEvent = 0x10220;
constexpr uint32_t kGearUpEvent = 0x1021F;
constexpr uint32_t kTransmitterOneEvent = 0x103A0;
constexpr uint32_t kTransmitterTwoEvent = 0x1039F;
constexpr uint32_t kTransponderEvent = 0x100B3;
constexpr uint32_t kClockYearEvent = 0x1021E;
constexpr uint32_t kClockDayOfYearEvent = 0x1021D;
constexpr uint32_t kClockHoursEvent = 0x1021B;
constexpr uint32_t kClockMinutesEvent = 0x1021C;
constexpr uint32_t kClockSecondsZeroEvent = 0x1007D;
constexpr uint32_t kAutopilotOnEvent = 0x10100;
constexpr uint32_t kAutopilotOffEvent = 0x100FF;
constexpr uint32_t kVerticalSpeedEvent = 0x101F4;
constexpr uint32_t kAltitudeEvent = 0x1024C;
constexpr uint32_t kAirspeedEvent = 0x101F5;
constexpr uint32_t kAltitudeArmEvent = 0x10118;
constexpr uint32_t kExitSelectEvent = 0x10355;
constexpr uint32_t kFirstExitEvent = 0x10002;
constexpr uint32_t kPauseEvent = 0x10102;
constexpr uint32_t kAileronAxisEvent = 0x1009F;
constexpr uint32_t kElevatorAxisEvent = 0x1009E;
constexpr uint32_t kRudderAxisEvent = 0x100A0;

// Host token variables.
constexpr int32_t kTokenAutopilotMaster = 103;
constexpr int32_t kTokenAltitudeArm = 108;
constexpr int32_t kTokenAltitude = 109;
constexpr int32_t kTokenAirspeed = 116;
constexpr int32_t kTokenVerticalSpeed = 120;
constexpr int32_t kTokenHeading = 855;
constexpr int32_t kTokenCourse1 = 45;
constexpr int32_t kTokenCourse2 = 54;
constexpr int32_t kTokenMarker = 354;
constexpr int32_t kTokenWindSpeed = 343;
constexpr int32_t kTokenViewZoom = 337;
constexpr int32_t kTokenWindDirection = 344;
constexpr int32_t kTokenWindThird = 346;
struct HostStateKeptOn {
  int32_t token;
  uint32_t event;
};
constexpr HostStateKeptOn kKeptOn[2] = {{364, 0x102C1}, {740, 0x1048D}};

constexpr uint8_t kFlapHoldOff = 5;
constexpr uint8_t kGearHoldOff = 32;
constexpr uint32_t kDoorSettleUpdates = 750;
constexpr int kDoorOpenAbove_pct = 50;
constexpr double kMaxBugStep_dgr = 120.0;
constexpr double kWindSmoothing = 300.0;
constexpr double kKnotsPerMetrePerSecond = 1.94384449;
constexpr float kTopOfDescentBelow = 0.03333333333333333f;
constexpr size_t kVnavArrivalOffset = 390;

// Four decimal digits in binary-coded decimal, units lowest.
uint32_t Bcd4(uint32_t n) {
  return (n % 10) + 16 * ((n / 10) % 10) + 256 * ((n / 100) % 10) + 4096 * ((n / 1000) % 10);
}

double WrapDegrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

// Signed angle from b to a, above -180 up to 180 degrees, in the host's
// binary angle units: computed in 64 bits and wrapped as an unsigned 32-bit
// difference, so no value can overflow.
double AngleDifference(double a_dgr, double b_dgr) {
  constexpr double kUnitsPerDegree = 182.04 * 65536.0;
  const int64_t a = static_cast<int64_t>(std::trunc(WrapDegrees(a_dgr) * kUnitsPerDegree));
  const int64_t b = static_cast<int64_t>(std::trunc(WrapDegrees(b_dgr) * kUnitsPerDegree));
  const uint32_t diff = static_cast<uint32_t>(static_cast<uint64_t>(a - b) & 0xFFFFFFFFu);
  // The units are not exact in degrees: a whole-degree turn comes out a few
  // millionths short, which the bug step's truncation would lose.
  const double d = std::round(diff / 11930173.44 * 1e6) / 1e6;
  return d > 180.0 ? d - 360.0 : d;
}

// The lever angle a curve gives, taken back to its raw input: the curve with
// its axes exchanged.
double RawInputForAngle(const LookupCurve& curve, double angle) {
  LookupCurve backwards;
  std::memcpy(backwards.x, curve.y, sizeof backwards.x);
  std::memcpy(backwards.y, curve.x, sizeof backwards.y);
  return backwards.Evaluate(angle);
}

// A host token that is not finite is not taken: the value held before stands,
// so no filter, comparison or integer field ever sees it.
double TokenOr(int32_t token_id, double held) {
  TakeFinite(held, ReadHostToken(token_id));
  return held;
}

int DayOfYear(int year, int month, int day) {
  static constexpr int kLeap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  static constexpr int kCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return (year % 4 == 0 ? kLeap : kCommon)[month - 1] + day;
}

}  // namespace

void FSXConnector::SyncHostSwitches() {
  FSXSwitchSyncState& s = switch_sync_;
  FlightControlsSystemData& fc = *FlightControlsData_;
  SharedCockpitSystemData& shared = *SharedCockpitData_;
  const bool connected = shared.connected != 0;
  const bool repositioning = RepositionState() != 0;
  switch_cache_.Restart();

  // 2. The module's trims go out through the write list. The write values
  // always hold the trims the module holds, also those it took from the host:
  // filled only on the module's own changes they would keep their start value
  // 0 after a start in flight, and the first write after the reposition would
  // take the host's trim away.
  write_.aileronTrim_pct = fc.aileronTrim_effect * 100.0;
  write_.rudderTrim_pct = fc.out.rudderTrim_cmd * 100.0;
  if (s.moduleAileronTrim != fc.aileronTrim_effect) {
    s.moduleAileronTrim = fc.aileronTrim_effect;
    s.aileronTrimEcho.Sent(write_.aileronTrim_pct);
  }
  if (s.moduleRudderTrim != fc.out.rudderTrim_cmd) {
    s.moduleRudderTrim = fc.out.rudderTrim_cmd;
    s.rudderTrimEcho.Sent(write_.rudderTrim_pct);
  }

  // 3-4. Handles, for a partner seat whose host must show them.
  if (connected && fc.sensors.FlapsInput != s.flapIndexSent && applied_.flapHoldOff == 0) {
    const uint8_t index = fc.sensors.FlapsInput;
    if (index < std::size(kFlapEvents)) TriggerHostKeyEvent(kFlapEvents[index], 1);
    applied_.flapHoldOff = kFlapHoldOff;
    s.flapIndexSent = index;
  }
  if (connected && fc.sensors.GearHandlePos != s.gearHandleSent) {
    if (s.gearHoldOff == 0) {
      TriggerHostKeyEvent(fc.sensors.GearHandlePos != 0 ? kGearDownEvent : kGearUpEvent, 1);
      s.gearHoldOff = kGearHoldOff;
      s.gearHandleSent = fc.sensors.GearHandlePos;
    } else {
      --s.gearHoldOff;
    }
  }

  // 5. Radios. NAV in 10 kHz, ADF in 0.1 kHz shifted into the host's upper
  // digits, COM without the leading 1 of 1xx.xx MHz.
  enum Encoding { kNav, kAdf, kCom };
  struct Radio {
    uint16_t source;
    uint32_t event;
    Encoding encoding;
  };
  const ARCDU_type* arcdu = EFISdata_->ARCDUs;
  const NavSourceType* nav = NavData_->NavSources;
  const Radio radios[] = {
      {nav[NavSystem_NAVSOURCE_NAV1].freq, 0x100AC, kNav}, {nav[NavSystem_NAVSOURCE_NAV2].freq, 0x100AD, kNav},
      {arcdu[0].stby_freq_nav[0], 0x1038F, kNav},         {arcdu[1].stby_freq_nav[0], 0x1038F, kNav},
      {arcdu[0].stby_freq_nav[1], 0x10393, kNav},         {arcdu[1].stby_freq_nav[1], 0x10393, kNav},
      {nav[NavSystem_NAVSOURCE_ADF1].freq, 0x103AF, kAdf}, {nav[NavSystem_NAVSOURCE_ADF2].freq, 0x103FC, kAdf},
      {AudioData_->VHFReceiver[0].freq, 0x100AB, kCom},    {AudioData_->VHFReceiver[1].freq, 0x1038A, kCom},
      {arcdu[0].stby_freq_com[0], 0x10343, kCom},         {arcdu[1].stby_freq_com[0], 0x10343, kCom},
      {arcdu[0].stby_freq_com[1], 0x1038B, kCom},         {arcdu[1].stby_freq_com[1], 0x1038B, kCom},
  };
  // Every radio keeps its own cache slot, also while it reads 0: a skipped
  // slot would shift the later ones and send their frequencies again.
  for (const Radio& radio : radios) {
    const uint32_t n = radio.source;
    if (!SwitchVarChanged(radio.source) || n == 0) continue;
    const uint32_t parameter = radio.encoding == kNav   ? Bcd4(n)
                               : radio.encoding == kAdf ? Bcd4(n) * 4096
                                                        : Bcd4(n / 10 + 10000);
    TriggerHostKeyEvent(radio.event, static_cast<int32_t>(parameter));
    s.passCounter = 1;
  }

  // 6. Transmitter selection.
  const uint8_t transmitter = arcdu[0].arcdu_MIC_channel;
  if (SwitchVarChanged(transmitter)) {
    TriggerHostKeyEvent(transmitter == 1 ? kTransmitterOneEvent : kTransmitterTwoEvent, 1);
    s.passCounter = 1;
  }

  // 8. Transponder code, as stored (four octal digits, one per nibble).
  const uint16_t code = NavData_->atcTransponders[arcdu[0].selectedTransponder != 0 ? 1 : 0].activeCode;
  if (SwitchVarChanged(code) && code != 0) {
    TriggerHostKeyEvent(kTransponderEvent, code);
    s.passCounter = 1;
  }

  // 9. Clock set by the clocks system.
  StatesSystemData& states = *StatesData_;
  // The clocks system hands the request over with a release store of this byte.
  if (std::atomic_ref<uint8_t>(states.clockSetPending).load() != 0) {
    const StatesTimeType& t = states.clockSetRequest;
    const int day = std::clamp<int>(t.day_of_the_month, 1, 31);
    const int month = std::clamp<int>(t.month + 1, 1, 12);  // the request counts months from 0
    TriggerHostKeyEvent(kClockYearEvent, t.year);
    TriggerHostKeyEvent(kClockDayOfYearEvent, DayOfYear(t.year, month, day));
    TriggerHostKeyEvent(kClockHoursEvent, t.hours);
    TriggerHostKeyEvent(kClockMinutesEvent, t.minutes);
    TriggerHostKeyEvent(kClockSecondsZeroEvent, 1);
    std::atomic_ref<uint8_t>(states.clockSetPending).store(0);
  }

  // 10. Two host states the module needs switched on.
  for (int i = 0; i < 2; ++i) {
    if (s.hostStateMirror[i] != 0) continue;
    TriggerHostKeyEvent(kKeptOn[i].event, 1);
    s.passCounter = 1;
    s.hostStateMirror[i] = 1;
  }

  // 11. Autopilot link.
  AFCSSystemData& afcs = *AFCSData_;
  if (afcs.host_sync != 0) {
    const uint8_t engaged = afcs.outputs.AP_engaged;
    if (engaged != s.autopilotSent) {
      TriggerHostKeyEvent(engaged != 0 ? kAutopilotOnEvent : kAutopilotOffEvent, 1);
      s.autopilotSent = engaged;
      s.hostMasterSeen = engaged != 0 ? 1 : 0;
    } else {
      const double master = TokenOr(kTokenAutopilotMaster, s.hostMasterSeen);
      if (master != s.hostMasterSeen) {
        // The pilot switched the host's autopilot: ask ours to follow and
        // leave everything else to the next frame.
        if (!repositioning && ((master == 0.0) == (engaged != 0))) afcs.inputs.mode_button = 11;
        s.hostMasterSeen = ByteOf(master);
        return;
      }
    }

    // b. Vertical speed.
    const int32_t vs = afcs.FGM[0].current_vertcmd_vspeed;
    if (s.verticalSpeedSent != vs) {
      TriggerHostKeyEvent(kVerticalSpeedEvent, vs);
      s.verticalSpeedSent = vs;
      s.hostVerticalSpeedSeen = vs;
    } else {
      const double token = TokenOr(kTokenVerticalSpeed, s.hostVerticalSpeedSeen);
      if (token != s.hostVerticalSpeedSeen) {
        if (token == -s.hostVerticalSpeedSeen) {
          // The host answers a descent rate without its sign: send ours again.
          TriggerHostKeyEvent(kVerticalSpeedEvent, vs);
        } else {
          if (!repositioning) {
            afcs.FGM[0].current_vertcmd_vspeed = afcs.FGM[1].current_vertcmd_vspeed = Int32Of(token);
          }
          s.hostVerticalSpeedSeen = token;
        }
      }
    }

    // c. Selected altitude, in hundreds of feet in the bugs.
    EFISBugsPositionsType& bugs_block = EFISdata_->bugs;
    const double altitude_arm = TokenOr(kTokenAltitudeArm, s.hostModeButtonSeen[2]);
    if (s.altitudeSent_ft != Int32Of(bugs_block.sel_altitude * 100.0)) {
      s.altitudeSent_ft = Int32Of(bugs_block.sel_altitude * 100.0);
      TriggerHostKeyEvent(kAltitudeEvent, s.altitudeSent_ft);
      s.hostAltitudeSeen = s.altitudeSent_ft;
    } else {
      const double token = TokenOr(kTokenAltitude, s.hostAltitudeSeen);
      if (token != s.hostAltitudeSeen) {
        if (!repositioning && altitude_arm == 0.0) bugs_block.sel_altitude = Int32Of(std::floor(token / 100.0 + 0.5));
        s.hostAltitudeSeen = token;
        s.altitudeSent_ft = Int32Of(bugs_block.sel_altitude * 100.0);
      }
    }

    // d. Airspeed.
    const int32_t ias = afcs.FGM[0].ias_to_maintain;
    if (s.airspeedSent != ias) {
      TriggerHostKeyEvent(kAirspeedEvent, ias);
      s.airspeedSent = ias;
      s.hostAirspeedSeen = ias;
    } else {
      const double token = TokenOr(kTokenAirspeed, s.hostAirspeedSeen);
      if (token != s.hostAirspeedSeen) {
        if (!repositioning) afcs.FGM[0].ias_to_maintain = afcs.FGM[1].ias_to_maintain = Int32Of(token);
        s.hostAirspeedSeen = token;
      }
    }

    // e-f. Heading and courses: the host's knob turns become bug steps of at
    // most 120 degrees per frame; the rest follows on the next frames.
    struct Bug {
      int32_t token;
      double* seen;
      int32_t bug;
      int8_t* delta;
    };
    const Bug bugs[] = {
        {kTokenHeading, &s.hostHeadingSeen, EFISdata_->bugs.HDG_L_bug, &EFISdata_->HDG_L_bug_delta},
        {kTokenCourse1, &s.hostCourseSeen[0], EFISdata_->bugs.CRS_L_bug, &EFISdata_->CRS_L_bug_delta},
        {kTokenCourse2, &s.hostCourseSeen[1], EFISdata_->bugs.CRS_R_bug, &EFISdata_->CRS_R_bug_delta},
    };
    for (const Bug& bug : bugs) {
      const double token = TokenOr(bug.token, *bug.seen);
      if (token == *bug.seen) continue;
      if (repositioning) {
        *bug.seen = token;
        continue;
      }
      const double d = AngleDifference(token, bug.bug);
      *bug.delta = static_cast<int8_t>(std::trunc(std::clamp(d, -kMaxBugStep_dgr, kMaxBugStep_dgr)));
      if (std::fabs(d) < kMaxBugStep_dgr) *bug.seen = token;
    }

    // g. Mode buttons pressed on the host's panel.
    struct ModeButton {
      int32_t token;
      uint8_t code;  // 0: the altitude-select arming
      uint32_t event;
    };
    static constexpr ModeButton kModeButtons[7] = {{105, 7, 0x1011B},        {106, 6, 0x10117},
                                                   {kTokenAltitudeArm, 0, kAltitudeArmEvent},
                                                   {112, 8, 0x10116},        {113, 9, 0x1011A},
                                                   {119, 2, 0x10235},        {114, 12, 0x10216}};
    for (int i = 0; i < 7; ++i) {
      const ModeButton& button = kModeButtons[i];
      const double token =
          button.token == kTokenAltitudeArm ? altitude_arm : TokenOr(button.token, s.hostModeButtonSeen[i]);
      if (token == s.hostModeButtonSeen[i]) continue;
      if (button.code != 0) {
        if (!repositioning) afcs.inputs.mode_button = button.code;
        TriggerHostKeyEvent(button.event, 1);
      } else {
        if (!repositioning) {
          const uint8_t arm = afcs.FGM[0].ALTSEL_armed == 0 && afcs.inputs.selected_altitude != 0 ? 1 : 0;
          afcs.FGM[0].ALTSEL_armed = afcs.FGM[1].ALTSEL_armed = arm;
        }
        TriggerHostKeyEvent(button.event, 1);
        TriggerHostKeyEvent(kAltitudeEvent, Int32Of(bugs_block.sel_altitude * 100.0));
      }
      s.hostModeButtonSeen[i] = 0.0;
    }
  }

  // 12. Every 16th pass the kept-on states are read back; markers on four of 16.
  s.passCounter = static_cast<uint16_t>((s.passCounter + 1) % 16);
  if (s.passCounter == 0) {
    for (int i = 0; i < 2; ++i) s.hostStateMirror[i] = ByteOf(TokenOr(kKeptOn[i].token, s.hostStateMirror[i]));
  }
  if ((s.passCounter & 4) != 0) {
    const double marker = ReadHostToken(kTokenMarker);
    MarkerBeaconSourceType& markers = NavData_->MarkerBeaconSource;
    markers.OM_from_FS_flag = marker == 1.0 ? 1 : 0;
    markers.MM_from_FS_flag = marker == 2.0 ? 1 : 0;
    markers.IM_from_FS_flag = marker == 3.0 ? 1 : 0;
  }

  // 13. Wind, smoothed over about 300 frames so that the host's steps do not
  // jolt the flight model.
  FDEEnvironmentalData& env = fdeData_->environmentalData;
  const double wind_speed = TokenOr(kTokenWindSpeed, env.windSpeed_kt);
  const double wind_direction = TokenOr(kTokenWindDirection, env.windDirection_dgr);
  const double wind_third = TokenOr(kTokenWindThird, env.verticalWind_kt / kKnotsPerMetrePerSecond);
  if (repositioning) {
    env.windSpeed_kt = wind_speed;
    env.windDirection_dgr = wind_direction;
  } else {
    env.windSpeed_kt = (env.windSpeed_kt * kWindSmoothing + wind_speed) / (kWindSmoothing + 1.0);
    if (env.windSpeed_kt > 0.1) {
      env.windDirection_dgr += AngleDifference(wind_direction, env.windDirection_dgr) / kWindSmoothing;
    }
  }
  env.windDirection_dgr = WrapDegrees(env.windDirection_dgr);
  env.verticalWind_kt = wind_third * kKnotsPerMetrePerSecond;
  SetHostWindSpeed(wind_speed);

  // 14-15. View zoom, then the camera and sound listener.
  if (Sound_) Sound_->viewZoom = TokenOr(kTokenViewZoom, Sound_->viewZoom);
  ReadHostInternalValue();

  // 16. Pushback from the host's tug.
  if (!repositioning) {
    const int32_t state = received_.pushbackState;
    if (state == 3) s.pushbackSeen = 1;
    if (s.pushbackSeen != 0) {
      uint8_t pushback = 0;
      if (state == 0 || state == 4) pushback = 3;
      if (state == 1 || state == 2) pushback = static_cast<uint8_t>(state);
      Cabin_->hostPushbackInput = pushback;
    }
  }

  // 17. Exits shared with a cockpit partner through one status byte: bit 0x80
  // marks a published mask.
  const uint32_t now = UpdateCount();
  const uint8_t status = shared.doorStatus;
  uint8_t exits = 0;
  for (int k = 0; k < 4; ++k) {
    if (received_.exitOpen_pct[k] > kDoorOpenAbove_pct) exits |= static_cast<uint8_t>(1u << k);
  }
  if ((status & 0x80) == 0 || status == 0 || status == s.doorStatusSeen) {
    if (now - s.lastDoorChange > kDoorSettleUpdates && exits != s.doorMaskPublished) {
      shared.doorStatus = static_cast<uint8_t>(exits | 0x80);
      s.doorMaskPublished = exits;
      s.lastDoorChange = now;
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      if (((status >> k) & 1) == ((exits >> k) & 1)) continue;
      TriggerHostKeyEvent(kExitSelectEvent, 0);
      TriggerHostKeyEvent(kFirstExitEvent + static_cast<uint32_t>(k), 1);
    }
    s.lastDoorChange = now;
  }
  s.doorStatusSeen = shared.doorStatus;

  // 18. An engine-side slave shows the master's power levers on its host.
  write_.throttleWriteEnable = 0;
  if (connected && shared.ENGStatus == 'S') {
    write_.throttleWriteEnable = 1;
    for (int e = 0; e < 2; ++e) {
      const double raw = RawInputForAngle(FADECData_->PL_curve[e], shared.SCPower.power_lever_angle[e]);
      write_.throttleLever_pct[e] = std::trunc(raw) * 100.0 / 65535.0;
    }
  }

  // 19. Axes our own input layer reads go to the host as axis events.
  struct Axis {
    uint8_t by_host;
    uint16_t value;
    uint32_t event;
  };
  const Axis axes[3] = {{ailerons_by_host_, fc.sensors.Aileron0_ADC, kAileronAxisEvent},
                        {elevators_by_host_, fc.sensors.Elevator0_ADC, kElevatorAxisEvent},
                        {rudders_by_host_, fc.sensors.Rudder0_ADC, kRudderAxisEvent}};
  for (int i = 0; i < 3; ++i) {
    if (axes[i].by_host != 0 || axes[i].value == s.axisSent[i]) continue;
    TriggerHostKeyEvent(axes[i].event, 16384 - axes[i].value / 2);
    s.axisSent[i] = axes[i].value;
  }

  // 20. Pause at the top of descent, for a seat that flies the aircraft.
  if (FMC_->pause_option != 0 && (!connected || shared.FCSStatus == 'M')) {
    uint8_t p = 0;
    for (const FMCUnitType& unit : FMC_->FMC) {
      uint8_t first = 0;
      float arrival = 0.0f;
      std::memcpy(&first, &unit.vnav, 1);
      std::memcpy(&arrival, reinterpret_cast<const uint8_t*>(&unit.vnav) + kVnavArrivalOffset, sizeof arrival);
      if (first == 1 && arrival < kTopOfDescentBelow) p = 1;
    }
    if (p == 1 && s.topOfDescentPause == 0) TriggerHostKeyEvent(kPauseEvent, 1);
    s.topOfDescentPause = p;
  } else {
    s.topOfDescentPause = 0;
  }
}
