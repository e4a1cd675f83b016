#pragma once
#include "blocks/ASNSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/AntiiceControls.h"
#include "systems/AntiiceIcing.h"
#include "systems/AntiiceState.h"

struct ElectricalSystemData;
struct PSEUSystemData;
struct FDESystemData;
struct FADECSystemData;
struct AirSystemData;
struct StallSystemData;
struct SharedCockpitSystemData;

// Ice protection: the icing, precipitation and mist model every 128 passes,
// the de-ice controls every 16 and the wipers on every pass. It reads the
// outside weather engine's icing data, so it fetches that block during
// construction; the weather engine's block is therefore registered before the
// joystick block that shares its id base.
class CAntiiceSystem : public BlockSystem<AntiiceSystemData, GetAntiiceSystemData, ReleaseAntiiceSystemData> {
 public:
  explicit CAntiiceSystem(CProp* registry);
  void Update() override;

 private:
  void UpdateIcing();
  void UpdatePropDeice();
  void UpdateHeaters();
  void UpdateAirframeDeice();
  void UpdateIntakeDoors();
  void UpdateWipers();
  AntiiceControlInputs GatherControlInputs() const;

  // Fetched in this order after the own block; the PSEU and stall blocks
  // are held but not read.
  ElectricalSystemData* electricsData_;  // breaker loads are written
  const PSEUSystemData* PSEU_;
  const FDESystemData* fdeData_;
  const FADECSystemData* FADEC_;
  const AirSystemData* Air_;
  const StallSystemData* Stall_;
  SharedCockpitSystemData* SharedCockpit_;  // a master seat hands its icing on
  ASNSystemData* ASN_;

  // Air network nodes the icing and the boot gauges read, -1 when absent.
  int atmosphere_node_ = -1;
  int boot_node_[2] = {-1, -1};
  int flight_deck_node_ = -1;

  AntiiceState state_;
};
