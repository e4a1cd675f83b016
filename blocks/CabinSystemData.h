#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Door flags written by the host interface; not 0 = open.
struct CabinDataInputsType {
  uint8_t DoorFWDPAX_open;
  uint8_t DoorAFTPAX_open;
  uint8_t DoorFWDBAGGAGE_open;
  uint8_t DoorAFTBAGGAGE_open;
  uint8_t DoorEMERGEXIT_open;
  uint8_t DoorSERVICE_open;
};

// Pose outputs for the crew of the three-dimensional cockpit: gestures use
// -50..50, the brace pose is hand -75, hand 125 marks an inactive crew.
struct CabinFCAnimationType {
  int8_t out_CPT_HAND_POS;
  int8_t out_CPT_HEAD_POS;
  int8_t out_FO_HAND_POS;
  int8_t out_FO_HEAD_POS;
};

// "Cabin System data".
struct CabinSystemData {
  CabinDataInputsType inputs;
  uint8_t crewPhase;          // 0 none, 3 taxi, 4 cruise, 5 take-off
  uint8_t phaseGesture;
  uint8_t phaseLastGesture;
  uint8_t phaseFrame;
  uint8_t reactionTrigger;    // 0 none, 1 switch, 2 start selector, 3 start light or light-up, 4 gear handle
  uint8_t reactionGesture;
  uint8_t reactionLastGesture;
  uint8_t reactionFrame;
  uint8_t idleCategory;       // 0..6
  uint8_t idleGesture;
  uint8_t idleLastGesture;
  uint8_t idleFrame;
  uint8_t pilotFlyingSide;    // 0 or 1
  CabinFCAnimationType FC_animation;
  uint8_t pushbackStatusInput;  // effective pushback input, not 0 while wanted
  uint8_t pushBackInProgress;   // 1 from the request until the script is removed
  uint8_t hostPushbackInput;    // from the host's pushback state
  uint8_t fms_pushbackinput;    // from the CDU's services page
  uint8_t entertainment_auto_announcements;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(CabinDataInputsType) == 6);
static_assert(sizeof(CabinFCAnimationType) == 4);
static_assert(offsetof(CabinSystemData, crewPhase) == 6);
static_assert(offsetof(CabinSystemData, reactionTrigger) == 10);
static_assert(offsetof(CabinSystemData, idleCategory) == 14);
static_assert(offsetof(CabinSystemData, pilotFlyingSide) == 18);
static_assert(offsetof(CabinSystemData, FC_animation) == 19);
static_assert(offsetof(CabinSystemData, pushbackStatusInput) == 23);
static_assert(offsetof(CabinSystemData, pushBackInProgress) == 24);
static_assert(offsetof(CabinSystemData, hostPushbackInput) == 25);
static_assert(offsetof(CabinSystemData, fms_pushbackinput) == 26);
static_assert(offsetof(CabinSystemData, entertainment_auto_announcements) == 27);
static_assert(offsetof(CabinSystemData, header) == 28);
static_assert(sizeof(CabinSystemData) == 38);

inline constexpr const char* kCabinBlockKey = "Cabin System data";
inline constexpr const char* kCabinIcpKey = "ICP Cabin System";

CabinSystemData* GetCabinSystemData(CProp* registry);
void ReleaseCabinSystemData(CProp* registry);
