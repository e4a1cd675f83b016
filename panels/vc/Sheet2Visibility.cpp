/*
 * Drives the lamp elements of the second cockpit sheet from two constant tables, whose rows pair
 * an element number with a function that fetches the current byte. RunEntries walks a table in
 * order, puts each byte through the shared Sheet2ChangeDetector and shows or hides the element
 * when a change is reported. Both update functions run their table first and then step the button
 * counts kept in the cockpit variables, clearing block inputs as the counts run out. Blocks are
 * looked up again at each call, and a missing one reads as 0, so its lamps go dark.
 */
#include "panels/vc/Sheet2Visibility.h"

#include <iterator>
#include <span>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/DisplayGauges.h"
#include "panels/vc/SheetFrame.h"
#include "platform/gauge/Gauge.h"

namespace {

// One entry: the lamp element, its value (0 while the block is not there)
// and, for the engage lamps, the side's bit.
struct LampEntry {
  int32_t element;
  // A lambda without captures converts to this plain pointer, so a row holds no block address: the
  // block is looked up when the value is fetched, not when the table is built.
  uint8_t (*value)();
  uint8_t mask = 0;  // 0: the whole byte
};

// The pointer is fetched once into b, so the null test and the load see the same block. The member
// path is pasted into a new lambda for each row, which an ordinary function argument could not do.
#define BYTE(block, member) [] { auto* b = ModuleBlocks().block; return b ? AtomicLoad(b->member) : uint8_t{0}; }
#define LAMP(element, block, member) LampEntry{element, BYTE(block, member)}
// The last argument is a bit value, not a bit position: a byte of 2 lights the rows with 2 and
// leaves those with 1 dark, and a byte of 3 lights both.
#define MASKED(element, block, member, bit) LampEntry{element, BYTE(block, member), bit}

// Row order is the order in which the detector is called, and the element numbers need not rise:
// 178 comes before 177. One byte may drive two elements, as StickPusher_Light does for 170 and
// 171, and then it has a row for each.
const LampEntry kFirstHalf[] = {
    LAMP(168, PCU_, PCUs[0].indications_.prop_groundrange_light),
    LAMP(169, PCU_, PCUs[1].indications_.prop_groundrange_light),
    LAMP(170, Stall_, StickPusher_Light),
    LAMP(171, Stall_, StickPusher_Light),
    LAMP(172, FlightControls_, FCECU.gaugedata.elev_trim_push_light),
    LAMP(178, FlightControls_, FCECU.gaugedata.elev_trim_off_light),
    LAMP(177, FlightControls_, FCECU.gaugedata.elev_trim_push_light),
    LAMP(183, FlightControls_, FCECU.gaugedata.elev_trim_off_light),
    LAMP(173, FlightControls_, FCECU.gaugedata.rudder_L_PCU_push_light),
    LAMP(179, FlightControls_, FCECU.gaugedata.rudder_L_PCU_off_light),
    LAMP(174, FlightControls_, FCECU.gaugedata.spoiler_1_push_light),
    LAMP(180, FlightControls_, FCECU.gaugedata.spoiler_1_off_light),
    LAMP(175, FlightControls_, FCECU.gaugedata.spoiler_2_push_light),
    LAMP(181, FlightControls_, FCECU.gaugedata.spoiler_2_off_light),
    LAMP(176, FlightControls_, FCECU.gaugedata.rudder_H_PCU_push_light),
    LAMP(182, FlightControls_, FCECU.gaugedata.rudder_H_PCU_off_light),
    LAMP(184, EGPWS_, GPWS_pullup_onscreen),
    LAMP(185, EGPWS_, GPWS_pullup_onscreen),
    LAMP(186, EGPWS_, GPWS_GS_onscreen),
    LAMP(187, EGPWS_, GPWS_GS_onscreen),
    MASKED(188, AFCS_, outputs.AP_engaged, 1),
    MASKED(189, AFCS_, outputs.YD_engaged, 1),
    LAMP(190, AFCS_, outputs.HSI_left_lt),
    MASKED(191, AFCS_, outputs.AP_engaged, 2),
    MASKED(192, AFCS_, outputs.YD_engaged, 2),
    LAMP(193, AFCS_, outputs.HSI_right_lt),
    LAMP(194, EGPWS_, GPWS_terrain_inhibit_status_L),
    LAMP(195, EGPWS_, GPWS_terrain_inhibit_status_R),
    LAMP(196, CautionWarning_, outs_.master_caution_light_blinking),
    LAMP(197, CautionWarning_, outs_.master_warning_light_blinking),
    LAMP(198, Fire_, outputs.EngineFire_glareshield_light),
    LAMP(199, Fire_, outputs.EngineFire_glareshield_light),
    LAMP(200, AFCS_, outputs.AP_diseng_indicator),
    LAMP(201, AFCS_, outputs.AP_diseng_indicator),
    LAMP(202, FlightControls_, FCECU.gaugedata.roll_inbd_adv_light),
    LAMP(203, FlightControls_, FCECU.gaugedata.roll_outbd_adv_light),
};
// A row added or removed here needs the count in the header changed with it, or the build stops.
static_assert(std::size(kFirstHalf) == kVCSheet2FirstHalfEntries);

// The row for element 271 is written out in full because its lamp depends on two blocks, while
// BYTE reads one member of one block. APU_BottleArm_light feeds two rows, 216 and 252.
const LampEntry kSecondHalf[] = {
    LAMP(204, electricsData_, APU.fuelValveOnLight),
    LAMP(205, Fuel_, systems[0].FireShutoffValveOpenLight),
    LAMP(206, Hydraulical_, outs_.Hyd_FSOV_1_open_light),
    LAMP(207, Fuel_, systems[1].FireShutoffValveOpenLight),
    LAMP(208, Hydraulical_, outs_.Hyd_FSOV_2_open_light),
    LAMP(209, electricsData_, APU.fuelValveOffLight),
    LAMP(210, Fuel_, systems[0].FireShutoffValveClosedLight),
    LAMP(211, Hydraulical_, outs_.Hyd_FSOV_1_closed_light),
    LAMP(212, Fuel_, systems[1].FireShutoffValveClosedLight),
    LAMP(213, Hydraulical_, outs_.Hyd_FSOV_2_closed_light),
    LAMP(214, Fire_, outputs.BaggageAft_VentInlt_light),
    LAMP(215, Fire_, outputs.BaggageAft_VentOutlt_light),
    LAMP(216, Fire_, outputs.APU_BottleArm_light),
    LAMP(217, Fire_, outputs.Engine_1_BottleArmingAft_light),
    LAMP(218, Fire_, outputs.Engine_1_BottleArmingFwd_light),
    LAMP(219, Fire_, outputs.Engine_2_BottleArmingAft_light),
    LAMP(220, Fire_, outputs.Engine_2_BottleArmingFwd_light),
    LAMP(221, electricsData_, lights.APU_Run_lt),
    LAMP(222, electricsData_, lights.APU_Fail_lt),
    LAMP(223, electricsData_, lights.APU_Starter_lt),
    LAMP(224, electricsData_, lights.APU_GenOn_lt),
    LAMP(225, electricsData_, lights.APU_GenWarn_lt),
    LAMP(226, electricsData_, lights.APU_BleedOpen_lt),
    LAMP(227, electricsData_, lights.APU_Oht_lt),
    LAMP(228, Antiice_, outputs.boot_inflation_L_lt[0]),
    LAMP(229, Antiice_, outputs.boot_inflation_L_lt[1]),
    LAMP(230, Antiice_, outputs.boot_inflation_R_lt[1]),
    LAMP(231, Antiice_, outputs.boot_inflation_R_lt[0]),
    LAMP(232, Antiice_, outputs.boot_inflation_L_lt[2]),
    LAMP(233, Antiice_, outputs.boot_inflation_L_lt[3]),
    LAMP(234, Antiice_, outputs.boot_inflation_L_lt[4]),
    LAMP(235, Antiice_, outputs.boot_inflation_L_lt[5]),
    LAMP(236, Antiice_, outputs.boot_inflation_R_lt[5]),
    LAMP(237, Antiice_, outputs.boot_inflation_R_lt[4]),
    LAMP(238, Antiice_, outputs.boot_inflation_R_lt[3]),
    LAMP(239, Antiice_, outputs.boot_inflation_R_lt[2]),
    LAMP(240, Antiice_, outputs.boot_inflation_L_lt[6]),
    LAMP(241, Antiice_, outputs.boot_inflation_R_lt[6]),
    LAMP(242, Antiice_, outputs.prop_advisory_L_lt),
    LAMP(243, Antiice_, outputs.prop_advisory_R_lt),
    LAMP(244, Antiice_, outputs.engine_intake_L_OPN_lt),
    LAMP(245, Antiice_, outputs.engine_intake_R_OPN_lt),
    LAMP(246, Antiice_, outputs.engine_intake_L_HTR_lt),
    LAMP(247, Antiice_, outputs.engine_intake_R_HTR_lt),
    LAMP(248, Antiice_, outputs.engine_intake_L_CLOSED_lt),
    LAMP(249, Antiice_, outputs.engine_intake_R_CLOSED_lt),
    LAMP(250, Fire_, outputs.handle1_light),
    LAMP(251, Fire_, outputs.handle2_light),
    LAMP(252, Fire_, outputs.APU_BottleArm_light),
    LAMP(253, Fire_, outputs.APU_FIRE_light),
    LAMP(254, Fire_, outputs.FaultA_L_light),
    LAMP(255, Fire_, outputs.FaultA_R_light),
    LAMP(256, Fire_, outputs.FaultB_L_light),
    LAMP(257, Fire_, outputs.FaultB_R_light),
    LAMP(258, Fire_, outputs.BaggageAft_Smoke_light),
    LAMP(259, Fire_, outputs.BaggageFwd_Smoke_light),
    LAMP(260, Fire_, outputs.BaggageAft_Extg_light),
    LAMP(261, Fire_, outputs.BaggageFwd_Extg_light),
    LAMP(262, Fire_, outputs.Baggage_bottle_AftArm_light),
    LAMP(263, Fire_, outputs.Baggage_bottle_ForwardArm_light),
    LAMP(264, Fire_, outputs.Baggage_bottle_AftLow_light),
    LAMP(265, Fire_, outputs.Baggage_bottle_ForwardLow_light),
    LAMP(266, Fire_, outputs.APU_BottleLow_light),
    LAMP(267, Fire_, outputs.APU_Fault_light),
    LAMP(268, Air_, logic.pressurepanel_FAULT_light),
    LAMP(269, FADEC_, outputs.light_SELECT),
    LAMP(270, FADEC_, outputs.light_START),
    LampEntry{271, [] { return VCSheet2FlapOverrideLamp(ModuleBlocks().electricsData_, ModuleBlocks().EGPWS_); }},
    LAMP(272, Audio_, light_pushback),
    LAMP(273, Audio_, light_test_only),
    LAMP(274, FDR_, ELT_test_indicator),
};
static_assert(std::size(kSecondHalf) == kVCSheet2SecondHalfEntries);

#undef MASKED
#undef LAMP
#undef BYTE

// The detector sees the whole byte, so a masked lamp is decided again
// whenever any bit of its byte changed.
void RunEntries(gauge::ElementHeader* first, std::span<const LampEntry> entries) {
  for (const LampEntry& entry : entries) {
    const uint8_t v = entry.value();
    // Changed is given the byte without its element, so only the order of the calls can tell it
    // which lamp is meant. The call therefore has to be made for each row on each pass, before the
    // row can be skipped.
    if (!Sheet2ChangeDetector.Changed(v)) continue;
    // When an engage byte goes from 1 to 3, both of its rows get here: the one with mask 1 still
    // gives 1 and stays shown, the one with mask 2 gives 2 and appears.
    const uint8_t lit = entry.mask != 0 ? static_cast<uint8_t>(v & entry.mask) : v;
    if (lit != 0)
      ClearGaugeElementFlags(first, entry.element, gauge::IMAGE_HIDDEN);
    else
      SetGaugeElementFlags(first, entry.element, gauge::IMAGE_HIDDEN);
  }
}

// The input is null while its block is not there, and then there is nothing to let go.
void Release(uint8_t* input) {
  if (input) AtomicStore(*input, 0);
}

// A held count goes down once per pass; coming down to 1 it lets go of the
// input it holds. A count that started at 1 steps to 0 without that.
void CountDownHeld(uint8_t& held, uint8_t* input) {
  // Stopping at 0 keeps the unsigned count from wrapping to 255. A count of 3 goes to 2, then to 1
  // with the release, then to 0.
  if (held == 0) return;
  --held;
  if (held == 1) Release(input);
}

}  // namespace

// The result is a brightness, but the lamp table only asks whether it is 0: with the override on,
// a change from 80 to 40 runs the row again and leaves the element shown.
uint8_t VCSheet2FlapOverrideLamp(const ElectricalSystemData* electrics, const EGPWSSystemData* egpws) {
  if (!electrics || !egpws) return 0;
  uint8_t lamp = 0;
  if (AtomicLoad(egpws->GPWS_flaps_override) != 0 || AtomicLoad(electrics->out.adv_test) != 0)
    lamp = AtomicLoad(electrics->out.advcau_bright);
  // An unpowered lamp stays dark, in the lamp test too.
  if (AtomicLoad(electrics->CBs.Avionics[1][2].powered) == 0) lamp = 0;
  return lamp;
}

void UpdateVCSheet2ElementsB(gauge::ElementHeader* first) {
  RunEntries(first, kFirstHalf);
  EGPWSSystemData* egpws = ModuleBlocks().EGPWS_;
  // Without the block both pointers are null, yet the counts below still run down, so an old press
  // is not left waiting for the block to appear.
  uint8_t* test = egpws ? &egpws->GPWS_test_button_pressed : nullptr;
  uint8_t* gs_cancel = egpws ? &egpws->GPWS_GS_cancel_button_pressed : nullptr;
  // The two test buttons have a count each but share one input, so the first count to come down to
  // 1 clears it. The two cancel buttons work the same way on theirs.
  CountDownHeld(GpwsButtonHoldFlags[kGpwsTest1], test);
  CountDownHeld(GpwsButtonHoldFlags[kGpwsTest2], test);
  CountDownHeld(GpwsButtonHoldFlags[kGpwsGsCancel1], gs_cancel);
  CountDownHeld(GpwsButtonHoldFlags[kGpwsGsCancel2], gs_cancel);
}

void UpdateVCSheet2Elements(gauge::ElementHeader* first) {
  RunEntries(first, kSecondHalf);
  // This count has no input to release here; it runs down to 0 and stays there.
  if (EngineStartButtonHold != 0) --EngineStartButtonHold;
  // Only the step down to 0 releases the starter, so that the pass never
  // fights the electrical system's own writes while the count stays 0.
  if (ApuStarterButtonState != 0 && --ApuStarterButtonState == 0)
    if (ElectricalSystemData* electrics = ModuleBlocks().electricsData_)
      Release(&electrics->control.APU_STARTER_SW);
}
