#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// What the head-up display and its control panel draw from.
struct HUDOutputType {
  uint8_t hudOn;  // computer power A and combiner deployed
  uint8_t HUDActiveMode;    // 0 primary, 1 IMC, 2 VMC, 3 clear
  uint8_t HUDStandbyMode;   // 0..2
  uint8_t HUDFlightRegime;  // 0 take-off roll, 1 climb-out, 2 airborne or approach, 3 landing roll
  uint8_t aiiiAvailable;
  uint8_t HUDCATIIIActive;
  uint8_t aiiiCoupled;
  uint8_t aiiiAirborne;
  uint8_t aiiiRollout;
  uint8_t takeoffArmed;
  uint8_t takeoffActive;
  uint8_t takeoffAligned;
  float runwayX[4];  // near left, far left, near right, far right
  float runwayY[4];
  uint8_t runwayVisible;
  float RWYAttDegrees;   // glide path angle, negative
  uint16_t RWYLength;    // ft
  int32_t RWYElevation;  // ft
  int32_t remainingRunway;  // ft, steps of 500
  int16_t speedReference;   // kt, 0 below 80
  uint8_t editingMode;
  uint8_t editLine;  // 0 none, 1 runway line, 2 glide path line
  uint8_t rwyLineElevationMode;
  uint8_t forceElevationIndication;
  uint16_t testMode;  // test countdown in runs
  uint8_t unusualAttitude;
  uint8_t excessiveBank;
  float fdLateralCue;
  float fdVerticalCue;
  uint8_t fdValid;
  float flareCue;
  uint8_t flareActive;
  uint8_t panelLamps[5];      // runway line, glide path line, clear mode, test, (always 0)
  uint8_t annunciators[12];
};

// The control panel's key code: 1 MODE, 2 STANDBY, 3 RUNWAY, 4 GS, 5 CLR,
// 6 BRIGHT, 7 DIM, 8 ENTER, 9 TEST, 10..19 digits 0..9. Only this byte is
// exchanged and saved.
struct HUDControlsType {
  uint8_t keyCode;
};

// "HGS System data".
struct HGSSystemData {
  HUDOutputType HUDOutput;
  HUDControlsType HUDControls;
  uint8_t hudDeployed;  // combiner deployed, written by the cockpit
  char editBuffer[8];   // digits being entered, zero-terminated
  uint16_t errorBlink;  // 64 after a rejected entry
  uint8_t panelRedraw;
  float slipIndication;  // filtered lateral acceleration
  uint8_t computerPowerA;
  uint8_t computerPowerB;
  uint8_t failure_AIIIFailExt;
  float sc_FD_x;
  float sc_FD_y;
  float sc_flareCmdDev;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(HUDOutputType) == 100);
static_assert(offsetof(HUDOutputType, HUDActiveMode) == 1);
static_assert(offsetof(HUDOutputType, HUDFlightRegime) == 3);
static_assert(offsetof(HUDOutputType, HUDCATIIIActive) == 5);
static_assert(offsetof(HUDOutputType, RWYAttDegrees) == 45);
static_assert(offsetof(HUDOutputType, RWYLength) == 49);
static_assert(offsetof(HUDOutputType, RWYElevation) == 51);
static_assert(offsetof(HUDOutputType, editingMode) == 61);
static_assert(offsetof(HUDOutputType, editLine) == 62);
static_assert(offsetof(HUDOutputType, rwyLineElevationMode) == 63);
static_assert(offsetof(HUDOutputType, forceElevationIndication) == 64);
static_assert(offsetof(HUDOutputType, testMode) == 65);
static_assert(offsetof(HUDOutputType, panelLamps) == 83);
static_assert(offsetof(HUDOutputType, annunciators) == 88);
static_assert(sizeof(HUDControlsType) == 1);
static_assert(sizeof(HGSSystemData) == 142);
static_assert(offsetof(HGSSystemData, HUDControls) == 100);
static_assert(offsetof(HGSSystemData, panelRedraw) == 112);
static_assert(offsetof(HGSSystemData, failure_AIIIFailExt) == 119);
static_assert(offsetof(HGSSystemData, sc_FD_x) == 120);
static_assert(offsetof(HGSSystemData, sc_FD_y) == 124);
static_assert(offsetof(HGSSystemData, sc_flareCmdDev) == 128);
static_assert(offsetof(HGSSystemData, header) == 132);

inline constexpr const char* kHGSBlockKey = "HGS System data";
inline constexpr const char* kHGSIcpKey = "ICP HGS System";

HGSSystemData* GetHGSSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseHGSSystemData(CProp* registry);
