#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// One wing tank side with its auxiliary pump and fire shut-off valve.
struct FUELSysType {
  uint8_t side;  // 0 left, 1 right
  uint8_t unused_1;
  int32_t FuelTankTemperature;  // degrees C
  double FuelQuantity_Kgs;      // tank contents, kg
  uint8_t engineRunning;        // the engine's NH above 7 %
  uint8_t unused_15;
  uint8_t AuxFuelPumpOperating;
  uint8_t unused_17;
  uint8_t FireShutoffValveOpen;
  uint8_t AuxFuelPumpButton;      // cockpit push-button
  uint8_t AuxFuelPumpButtonCopy;  // the button as last seen with power
  uint8_t transferActive;         // transfer conditions met
  uint8_t AuxFuelPumplight;       // lamp brightness
  uint8_t fuelFeed;               // 1 while the engine's FADEC commands fuel on
  uint8_t FireShutoffValveOpenLight;    // lamp brightness
  uint8_t FireShutoffValveClosedLight;  // lamp brightness
  uint8_t lowFuel;                      // contents below 150 kg
};

// "Fuel System data": both tank sides and the cross-feed transfer.
struct FuelSystemData {
  FUELSysType systems[2];  // 0 left, 1 right
  uint8_t fuelTransferSwitch;   // 0 off, 1 right-to-left, 2 left-to-right
  uint8_t FuelPanelOpenSwitch;  // set: transfer inhibited
  uint8_t fuel_disbalance;      // tanks differ by more than 600 kg
  double fuel_to_transfer;      // kg into the left tank this pass (negative: into the right)
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(FUELSysType) == 27);
static_assert(offsetof(FUELSysType, FuelTankTemperature) == 2);
static_assert(offsetof(FUELSysType, FuelQuantity_Kgs) == 6);
static_assert(offsetof(FUELSysType, engineRunning) == 14);
static_assert(offsetof(FUELSysType, AuxFuelPumpOperating) == 16);
static_assert(offsetof(FUELSysType, FireShutoffValveOpen) == 18);
static_assert(offsetof(FUELSysType, AuxFuelPumpButton) == 19);
static_assert(offsetof(FUELSysType, AuxFuelPumpButtonCopy) == 20);
static_assert(offsetof(FUELSysType, transferActive) == 21);
static_assert(offsetof(FUELSysType, AuxFuelPumplight) == 22);
static_assert(offsetof(FUELSysType, fuelFeed) == 23);
static_assert(offsetof(FUELSysType, FireShutoffValveOpenLight) == 24);
static_assert(offsetof(FUELSysType, FireShutoffValveClosedLight) == 25);
static_assert(offsetof(FUELSysType, lowFuel) == 26);

static_assert(sizeof(FuelSystemData) == 75);
static_assert(offsetof(FuelSystemData, systems) == 0);
static_assert(offsetof(FuelSystemData, fuelTransferSwitch) == 54);
static_assert(offsetof(FuelSystemData, FuelPanelOpenSwitch) == 55);
static_assert(offsetof(FuelSystemData, fuel_disbalance) == 56);
static_assert(offsetof(FuelSystemData, fuel_to_transfer) == 57);
static_assert(offsetof(FuelSystemData, header) == 65);

inline constexpr const char* kFuelBlockKey = "Fuel System data";
inline constexpr const char* kFuelIcpKey = "ICP Fuel System";

FuelSystemData* GetFuelSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFuelSystemData(CProp* registry);
