/*
 * Builds the block of both flight-management units on first request and fills an exchange table
 * with pointers into it. Later calls get the same block back from the registry, and release looks
 * it up there again. Many bytes are entered more than once, as part of a whole record and again as
 * a single field under different numbers, so one entry can't stand in for the other.
 */
#include "blocks/FMCSystemData.h"

#include "framework/CProp.h"

namespace {

// The exchange tests a screen for change through its four handshake bytes
// redraw, page_changed, frame_ready and message_pending, not its 746 bytes.
constexpr size_t kInterfaceChangeBytes = 4;

// Enters the whole 746-byte screen but points the change test at redraw. Only the first address
// and a length of 4 are passed, so redraw to message_pending (offsets 737 to 740) must stay
// adjacent and in that order. A change to the text alone, with none of these four bytes changed,
// does not show in the test.
void AddInterface(IcpTableBuilder& b, FMCInterfaceType& interfce, const char* name) {
  b.Add(&interfce, sizeof interfce, 4, 0x0002, name, "struct FMCInterfaceType", &interfce.redraw,
        kInterfaceChangeBytes);
}

}  // namespace

FMCSystemData* GetFMCSystemData(CProp* registry) {
  if (auto* existing = registry->get<FMCSystemData>(kFMCBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<FMCSystemData>(kFMCBlockKey);
  // Nothing has been registered yet, so a failed allocation leaves no entry behind and a later
  // call tries again.
  if (!d) return nullptr;
  FMCUnitType& u0 = d->FMC[0];
  FMCUnitType& u1 = d->FMC[1];

  IcpTableBuilder b;
  ICP_ADD(b, u0.sensorData, 4, 0x0000, "FMC_->FMC[0].sensorData", "struct FMCSensorDataType");
  ICP_ADD(b, u0.eventState, 4, 0x0001, "FMC_->FMC[0].eventState", "struct FMCEventStateType");
  AddInterface(b, u0.interfce, "FMC_->FMC[0].interfce");
  ICP_ADD(b, u0.coursors, 4, 0x0003, "FMC_->FMC[0].coursors", "struct FMCCoursorsType");
  // This byte is also the last one of the eventState entry above, at offset 147 of 148.
  ICP_ADD(b, u0.eventState.FMS_screen_blink_trigger, 1, 0x0000, "FMC_->FMC[0].eventState.FMS_screen_blink_trigger",
          "unsigned char");
  ICP_ADD(b, u1.sensorData, 4, 0x0000, "FMC_->FMC[1].sensorData", "struct FMCSensorDataType");
  ICP_ADD(b, u1.eventState, 4, 0x0001, "FMC_->FMC[1].eventState", "struct FMCEventStateType");
  AddInterface(b, u1.interfce, "FMC_->FMC[1].interfce");
  ICP_ADD(b, u1.coursors, 4, 0x0003, "FMC_->FMC[1].coursors", "struct FMCCoursorsType");
  ICP_ADD(b, u1.eventState.FMS_screen_blink_trigger, 1, 0x0000, "FMC_->FMC[1].eventState.FMS_screen_blink_trigger",
          "unsigned char");
  // Unlike the blink triggers, the two heading inputs carry different numbers, 0x0000 and 0x0001,
  // so the lines are not plain copies of each other.
  ICP_ADD(b, u0.sensorData.IRS_.manualHDG_input, 64, 0x0000, "FMC_->FMC[0].sensorData.IRS_.manualHDG_input",
          "unsigned short");
  ICP_ADD(b, u1.sensorData.IRS_.manualHDG_input, 64, 0x0001, "FMC_->FMC[1].sensorData.IRS_.manualHDG_input",
          "unsigned short");
  // At offset 742 this flag lies just past the four tested bytes, so a change to it does not trip
  // the screen's change test.
  ICP_ADD(b, u0.interfce.vector_in_redraw, 1, 0x0080, "FMC_->FMC[0].interfce.vector_in_redraw", "unsigned char");
  ICP_ADD(b, u1.interfce.vector_in_redraw, 1, 0x0080, "FMC_->FMC[1].interfce.vector_in_redraw", "unsigned char");
  ICP_ADD(b, u0.nav.FMCToChunk, 4, 0x0000, "FMC_->FMC[0].nav.FMCToChunk", "int");
  ICP_ADD(b, u1.nav.FMCToChunk, 4, 0x0000, "FMC_->FMC[1].nav.FMCToChunk", "int");
  // Also part of the screen record but outside its tested bytes, at offset 744.
  ICP_ADD(b, u0.interfce.toARCDU_request_remote_tune, 16, 0x0000,
          "FMC_->FMC[0].interfce.toARCDU_request_remote_tune", "short");
  ICP_ADD(b, u1.interfce.toARCDU_request_remote_tune, 16, 0x0001,
          "FMC_->FMC[1].interfce.toARCDU_request_remote_tune", "short");
  // Whole records for the situation files only: never sent to a connector.
  ICP_ADD(b, u0.num, 64, 0x0100, "FMC_->FMC[0].num", "unsigned char");
  ICP_ADD(b, u0.nav, 64, 0x0100, "FMC_->FMC[0].nav", "struct FMCNavType");
  ICP_ADD(b, u0.vnav, 64, 0x0100, "FMC_->FMC[0].vnav", "struct tFMS_vnav_type");
  ICP_ADD(b, u0.mainFlightPlan, 64, 0x0100, "FMC_->FMC[0].mainFlightPlan", "struct tFMS_flight_plan");
  ICP_ADD(b, u0.fuel, 64, 0x0100, "FMC_->FMC[0].fuel", "struct FMC_fuel_type");
  ICP_ADD(b, u0.landingPageData, 64, 0x0100, "FMC_->FMC[0].landingPageData", "struct FMC_landingpage_type");
  // Unit 1 repeats the six records of unit 0 with 0x0102 in place of 0x0100; a record added for
  // one unit needs its partner here.
  ICP_ADD(b, u1.num, 64, 0x0102, "FMC_->FMC[1].num", "unsigned char");
  ICP_ADD(b, u1.nav, 64, 0x0102, "FMC_->FMC[1].nav", "struct FMCNavType");
  ICP_ADD(b, u1.vnav, 64, 0x0102, "FMC_->FMC[1].vnav", "struct tFMS_vnav_type");
  ICP_ADD(b, u1.mainFlightPlan, 64, 0x0102, "FMC_->FMC[1].mainFlightPlan", "struct tFMS_flight_plan");
  ICP_ADD(b, u1.fuel, 64, 0x0102, "FMC_->FMC[1].fuel", "struct FMC_fuel_type");
  ICP_ADD(b, u1.landingPageData, 64, 0x0102, "FMC_->FMC[1].landingPageData", "struct FMC_landingpage_type");
  ICP_ADD(b, d->start_activator, 64, 0x0100, "FMC_->start_activator", "unsigned char");
  ICP_ADD(b, u0.sensorData.IRS_.ControlKnob, 32, 0x0009, "FMC_->FMC[0].sensorData.IRS_.ControlKnob",
          "unsigned char");
  ICP_ADD(b, u1.sensorData.IRS_.ControlKnob, 32, 0x000B, "FMC_->FMC[1].sensorData.IRS_.ControlKnob",
          "unsigned char");
  ICP_ADD(b, u0.eventState.key_press_input, 2, 0x0580, "FMC_->FMC[0].eventState.key_press_input", "unsigned char");
  ICP_ADD(b, u1.eventState.key_press_input, 2, 0x0580, "FMC_->FMC[1].eventState.key_press_input", "unsigned char");
  ICP_ADD(b, u0.eventState.POWER_avail, 64, 0x0782, "FMC_->FMC[0].eventState.POWER_avail", "unsigned char");
  ICP_ADD(b, u1.eventState.POWER_avail, 64, 0x0782, "FMC_->FMC[1].eventState.POWER_avail", "unsigned char");
  // These five fuel fields also lie inside the whole fuel record entered above with 0x0100 or
  // 0x0102.
  ICP_ADD(b, u0.fuel.alternate_fuel_lbs, 64, 0x0780, "FMC_->FMC[0].fuel.alternate_fuel_lbs", "int");
  ICP_ADD(b, u0.fuel.hold_fuel_lbs, 64, 0x0780, "FMC_->FMC[0].fuel.hold_fuel_lbs", "int");
  ICP_ADD(b, u0.fuel.extra_fuel_lbs, 64, 0x0780, "FMC_->FMC[0].fuel.extra_fuel_lbs", "int");
  ICP_ADD(b, u0.fuel.fuel_onboard_lbs, 64, 0x0780, "FMC_->FMC[0].fuel.fuel_onboard_lbs", "double");
  ICP_ADD(b, u0.fuel.fuel_onboard_confirmed, 64, 0x0780, "FMC_->FMC[0].fuel.fuel_onboard_confirmed",
          "unsigned char");
  ICP_ADD(b, u1.fuel.alternate_fuel_lbs, 64, 0x0780, "FMC_->FMC[1].fuel.alternate_fuel_lbs", "int");
  ICP_ADD(b, u1.fuel.hold_fuel_lbs, 64, 0x0780, "FMC_->FMC[1].fuel.hold_fuel_lbs", "int");
  ICP_ADD(b, u1.fuel.extra_fuel_lbs, 64, 0x0780, "FMC_->FMC[1].fuel.extra_fuel_lbs", "int");
  ICP_ADD(b, u1.fuel.fuel_onboard_lbs, 64, 0x0780, "FMC_->FMC[1].fuel.fuel_onboard_lbs", "double");
  ICP_ADD(b, u1.fuel.fuel_onboard_confirmed, 64, 0x0780, "FMC_->FMC[1].fuel.fuel_onboard_confirmed",
          "unsigned char");
  // Comes after the last entry has been added. The callsign filters and the pause option have no
  // entry in this table.
  b.Install(d->header, 0x3800);

  RegisterBlock(registry, kFMCBlockKey, d, kFMCIcpKey, &d->header);
  return d;
}

void ReleaseFMCSystemData(CProp* registry) {
  // Release removes the registry name, so a second call finds no block and returns at once.
  // Pointers handed out earlier, and the table's pointers into the units, are dead afterwards.
  auto* d = registry->get<FMCSystemData>(kFMCBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kFMCBlockKey, d, kFMCIcpKey, &d->header);
}
