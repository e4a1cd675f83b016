/*
 * Sets up the state blocks of many aircraft systems in one registry, so a test can write the
 * inputs a system reads and check what it leaves behind. The constructor fetches a pointer to each
 * block through that registry, and the destructor releases them together. The setters and
 * accessors work directly on those blocks, with breakers found by row name in the electrical
 * block's table. Failed lookups of a breaker or a schedule slot record a test failure and still
 * return a usable value, so the test runs on.
 */
#include "tests/support/AvionicsTestBed.h"

#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/Scheduler.h"
#include "tests/support/BlockCleanup.h"

// Members initialise in their declaration order, not in the order of this list, so the registry
// must be declared ahead of the block pointers.
AvionicsBlocks::AvionicsBlocks()
    : electrics(GetElectricalSystemData(&registry)),
      pseu(GetPSEUSystemData(&registry)),
      fde(GetFDESystemData(&registry)),
      flight_controls(GetFlightControlsSystemData(&registry)),
      instructor(GetInstructorSystemData(&registry)),
      antiice(GetAntiiceSystemData(&registry)),
      efis(GetEFISSystemData(&registry)),
      shared_cockpit(GetSharedCockpitSystemData(&registry)),
      air_data(GetAirdataSystemData(&registry)),
      ahrs(GetAHRSSystemData(&registry)),
      hydraulics(GetHydraulicalSystemData(&registry)),
      fadec(GetFADECSystemData(&registry)),
      pcu(GetPCUSystemData(&registry)),
      egpws(GetEGPWSSystemData(&registry)),
      stall(GetStallSystemData(&registry)),
      fuel(GetFuelSystemData(&registry)),
      fdr(GetFDRSystemData(&registry)),
      fire(GetFireSystemData(&registry)),
      cabin(GetCabinSystemData(&registry)),
      air(GetAirSystemData(&registry)),
      states(GetStatesSystemData(&registry)),
      oil(GetOilSystemData(&registry)) {}

// The body runs before the members are destroyed, so the registry still exists while its blocks
// are released.
AvionicsBlocks::~AvionicsBlocks() { ReleaseAllBlocks(registry); }

electricsCBType& AvionicsBlocks::Breaker(const char* row_name, int cell) {
  static electricsCBType unknown;
  const IcpTableHeader& header = electrics->cbHeader;
  const IcpDescriptor* table = header.Table();
  for (int32_t i = 0; table && i < header.count; ++i) {
    if (!table[i].name || std::strcmp(table[i].name, row_name) != 0) continue;
    // The row's size is in bytes: a row of three breakers gives 3, so cells 0 to 2 are accepted
    // and 3 fails.
    const int cells = static_cast<int>(table[i].size / sizeof(electricsCBType));
    if (cell < 0 || cell >= cells) break;
    return static_cast<electricsCBType*>(table[i].address)[cell];
  }
  ADD_FAILURE() << "no breaker cell " << cell << " in row " << row_name;
  // Reset on each failure, so values written through an earlier bad reference don't carry over.
  unknown = {};
  return unknown;
}

void AvionicsBlocks::SetBreakerPowered(const char* row_name, int cell, bool is_powered) {
  electricsCBType& cb = Breaker(row_name, cell);
  // Closed even when is_powered is false: that state is a breaker pushed in without power, not a
  // pulled one.
  cb.closed = 1;
  cb.powered = is_powered ? 1 : 0;
}

uint8_t AvionicsBlocks::BreakerLoad(const char* row_name, int cell) { return Breaker(row_name, cell).load; }

void AvionicsBlocks::SetAdvisoryLights(uint8_t brightness, uint8_t test) {
  electrics->out.advcau_bright = brightness;
  electrics->out.adv_test = test;
}

void AvionicsBlocks::SetOnGround(bool is_on_ground) {
  pseu->outputs.WOW = is_on_ground ? 1 : 0;
  pseu->outputs.unpowered = 0;
}

FDESystemPositionType& AvionicsBlocks::Position() { return fde->position; }
FDEFlightInstrumentsData& AvionicsBlocks::Instruments() { return fde->flightInstrumentData; }
FDEEnvironmentalData& AvionicsBlocks::Environment() { return fde->environmentalData; }

uint8_t SchedulePhase(const char* class_name) {
  // The first slot with the name wins if a class is listed more than once.
  for (const SlotSchedule& s : kSlotSchedule)
    if (std::strcmp(s.class_name, class_name) == 0) return s.phase;
  ADD_FAILURE() << class_name << " has no slot in the schedule";
  return 0;
}
