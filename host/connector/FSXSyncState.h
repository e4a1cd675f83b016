#pragma once
// State the connector keeps to move values between the host and the blocks
// only on a change: positional change caches, the last values applied from the
// host and the last values sent to it, and the hold-off counts that keep the
// module from answering its own echo.
#include <cstdint>

// A change test by call position: each pass restarts at position 0 and every
// call compares its key with the one the same position saw in the last pass.
// A slot holds key + 0x1234, so a slot still 0 never matches a key of 0.
struct FSXChangeCache {
  static constexpr int kSlots = 128;
  uint16_t slots[kSlots] = {};
  uint16_t position = 0;

  void Restart() { position = 0; }
  bool Changed(uint16_t key) {
    if (position > kSlots - 1) position = kSlots - 1;
    const uint16_t stored = static_cast<uint16_t>(key + 0x1234u);
    const bool changed = slots[position] != stored;
    slots[position] = stored;
    ++position;
    return changed;
  }
};

// A trim the module wrote to the host: until the host's packets bring that
// value back, what they carry is an older write of the module's own, not a
// change the host made. A host that never echoes it is believed again after a
// number of packets.
struct FSXTrimEcho {
  static constexpr uint8_t kPacketsToWait = 30;
  double sent_pct = 0.0;
  uint8_t packets_left = 0;

  void Sent(double pct) {
    sent_pct = pct;
    packets_left = kPacketsToWait;
  }
  // Whether a received value is the host's own trim change; `applied` is the
  // host's value last seen.
  bool IsHostChange(double received_pct, double& applied_pct) {
    const bool changed = received_pct != applied_pct;
    applied_pct = received_pct;
    if (packets_left == 0) return changed;
    if (received_pct == sent_pct) packets_left = 0;
    else --packets_left;
    return false;
  }
};

// Host controls as last applied to the blocks.
struct FSXAppliedInputs {
  double propellerLever_pct[2] = {};
  double throttleLever_pct[2] = {};
  double aileronPosition = 0.0;
  double elevatorPosition = 0.0;
  double rudderPosition = 0.0;
  double spoilerHandle_pct = 0.0;
  double brakeLeft = 0.0;
  double brakeRight = 0.0;
  double brakeParking = 0.0;
  double gearHandle = 0.0;
  int32_t flapsHandleIndex = 0;
  double hostRudderTrim_pct = 0.0;   // last received
  double hostAileronTrim_pct = 0.0;  // last received
  double moduleElevatorTrim = 0.0;   // last module trim seen
  uint8_t parkingBrakeHoldOff = 0;
  uint8_t flapHoldOff = 0;  // set by the switch synchronisation
};

// What the switch synchronisation sent last and saw of the host last.
struct FSXSwitchSyncState {
  double moduleAileronTrim = 0.0;
  double moduleRudderTrim = 0.0;
  FSXTrimEcho aileronTrimEcho;
  FSXTrimEcho rudderTrimEcho;
  uint8_t flapIndexSent = 0;
  uint8_t gearHandleSent = 0;
  uint8_t gearHoldOff = 0;
  uint16_t passCounter = 0;         // 0..15
  uint8_t hostStateMirror[2] = {};  // the two host states kept switched on
  // Autopilot link.
  uint8_t autopilotSent = 0;
  uint8_t hostMasterSeen = 0;
  double hostVerticalSpeedSeen = 0.0;
  double hostAltitudeSeen = 0.0;
  double hostAirspeedSeen = 0.0;
  double hostHeadingSeen = 0.0;
  double hostCourseSeen[2] = {};
  double hostModeButtonSeen[7] = {};
  int32_t verticalSpeedSent = 0;
  int32_t altitudeSent_ft = 0;
  int32_t airspeedSent = 0;
  uint8_t pushbackSeen = 0;
  // Exits shared with a cockpit partner.
  uint8_t doorMaskPublished = 0;
  uint8_t doorStatusSeen = 0;
  uint32_t lastDoorChange = 0;
  uint16_t axisSent[3] = {};  // aileron, elevator, rudder
  uint8_t topOfDescentPause = 0;
};
