#pragma once
#include <cstdint>

struct AudioSystemData;
struct EFISSystemData;
struct FDESystemData;
struct NavSystemData;
struct SoundSystemData;

// The values the module keeps in step with the host through the offset link:
// transponder standby and ident, both engines' fuel flow and the camera class
// go out once per host frame that brought new data; four radio
// transmit/receive flags come back every 64 ticks. Everything runs on the
// host's thread.

// Offsets of the exchange area and the buffer handed to the link.
inline constexpr uint32_t kOffsetTransponderStandby = 0x7B91;  // 1 byte
inline constexpr uint32_t kOffsetTransponderIdent = 0x7B93;    // 1 byte
inline constexpr uint32_t kOffsetEngine1FuelFlow = 0x0918;     // double, lb/h
inline constexpr uint32_t kOffsetEngine2FuelFlow = 0x09B0;     // double, lb/h
inline constexpr uint32_t kOffsetZeroDouble = 0x2FAA;          // double, always 0.0
inline constexpr uint32_t kOffsetCameraClass = 0x0A48;         // double
inline constexpr uint32_t kOffsetCom1Receive = 0x7B95;         // 1 byte each
inline constexpr uint32_t kOffsetCom1Transmit = 0x7B96;
inline constexpr uint32_t kOffsetCom2Receive = 0x7B99;
inline constexpr uint32_t kOffsetCom2Transmit = 0x7B9A;
inline constexpr uint32_t kOffsetLinkBufferSize = 0x8000;
inline constexpr uint32_t kRadioFlagsReadTicks = 64;

// Module start: opens the link once; a failure leaves the exchange off until
// the module is unloaded, without a message.
void OffsetLinkExchangeOpen();
// Module stop: closes the link when it was open.
void OffsetLinkExchangeClose();
bool IsOffsetLinkExchangeOpen();

// The per-frame exchange over the module's blocks and the base object's tick
// count; returns at once while the link is off.
void OffsetLinkExchange();

// The blocks one exchange reads and the one it writes.
struct OffsetLinkBlocks {
  const EFISSystemData* efis;
  const NavSystemData* nav;
  const FDESystemData* fde;
  const SoundSystemData* sound;
  AudioSystemData* audio;
};
// The exchange over given blocks; tick_count is null when no base object
// exists, which skips the radio flags.
void OffsetLinkExchangeWith(const OffsetLinkBlocks& blocks, const uint32_t* tick_count);
