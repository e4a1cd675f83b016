/*
 * Owns the life of the shared electrical block and describes its contents to the ICP exchange.
 * Compile-time checks first pin the byte layout that the tables and the situation files rely on.
 * GetElectricalSystemData creates the block once, fills in element and breaker defaults, builds a
 * main and a breaker table over its fields and registers the results; later calls return the same
 * block. ReleaseElectricalSystemData undoes this, breaker record first. Entries hold addresses
 * inside the block, so neither table may be used after the block is gone.
 */
#include "blocks/ElectricalSystemData.h"

#include <cstddef>
#include <initializer_list>

#include "framework/CProp.h"
#include "framework/ErrorLog.h"

// The layout is the exchange's and the situation files' format.
#define ELEC_AT(member, offset) static_assert(offsetof(ElectricalSystemData, member) == (offset))
// A failing check here means a member was added, removed, resized or reordered. Moving the
// expected number to match would silence the compiler but change the exchanged and stored format.
ELEC_AT(APU, 0);
ELEC_AT(APU.rpm, 0);
ELEC_AT(APU.spool, 8);
ELEC_AT(APU.state, 16);
ELEC_AT(APU.genMode, 20);
// A double right behind a single byte, at 21: the block is packed without padding, so values often
// lie at unaligned addresses.
ELEC_AT(APU.runningValue, 21);
ELEC_AT(APU.bleedAirOn, 29);
ELEC_AT(APU.fuelOn, 30);
ELEC_AT(APU.fail, 31);
ELEC_AT(APU.fuelValveOnLight, 32);
ELEC_AT(APU.fuelValveOffLight, 33);
ELEC_AT(APU.lampSequenceRequest, 34);
ELEC_AT(control, 35);
ELEC_AT(control.stbyBat, 35);
ELEC_AT(control.mainBusTie, 41);
ELEC_AT(control.busFaultReset, 42);
ELEC_AT(control.dcExtPower, 43);
ELEC_AT(control.acGen2, 46);
ELEC_AT(control.instlight_ovhd, 47);
ELEC_AT(control.instlight_rightmap, 61);
ELEC_AT(control.instlight_aux1, 63);
ELEC_AT(control.instlight_aux2, 65);
ELEC_AT(control.instlight_aux3, 67);
ELEC_AT(control.instlight_cb_cpt, 69);
ELEC_AT(control.instlight_cb_fo, 70);
ELEC_AT(control.dimmer_copy, 71);
ELEC_AT(control.unused, 83);
ELEC_AT(control.stormlight_sw, 93);
ELEC_AT(control.taxi_light_sw, 104);
ELEC_AT(control.APU_PWR_SW, 105);
ELEC_AT(control.APU_BLAIR_SW, 108);
ELEC_AT(out, 109);
// Element n stands at 109 + 96 * n, the same n that ElectricalElementAt takes. These checks sample
// the order at the ends of each group, for example K_EssentXfeed at 37 and the first relay CR2 at
// 38.
ELEC_AT(out.stbyBattery, 109 + 96 * 0);
ELEC_AT(out.DCextPower, 109 + 96 * 6);
ELEC_AT(out.LeftBatteryBus, 109 + 96 * 7);
ELEC_AT(out.MainBatteryBus, 109 + 96 * 11);
ELEC_AT(out.RightTRU, 109 + 96 * 19);
ELEC_AT(out.S3, 109 + 96 * 20);
ELEC_AT(out.K23, 109 + 96 * 33);
ELEC_AT(out.K26, 109 + 96 * 36);
ELEC_AT(out.K_EssentXfeed, 109 + 96 * 37);
ELEC_AT(out.CR2, 109 + 96 * 38);
ELEC_AT(out.CR_RE_RBB, 109 + 96 * 47);
ELEC_AT(out.F2, 109 + 96 * 48);
ELEC_AT(out.acA, 109 + 96 * 49);
ELEC_AT(out.acB, 109 + 96 * 63);
ELEC_AT(out.acC, 109 + 96 * 77);
ELEC_AT(out.acC.K7a, 109 + 96 * 90);
// First byte behind the 91 elements: 109 + 96 * 91 = 8845.
ELEC_AT(out.dcgen_starter_operating, 8845);
ELEC_AT(out.advcau_bright, 8847);
ELEC_AT(out.adv_test, 8848);
ELEC_AT(out.gpuConnected, 8849);
ELEC_AT(out.mainBatteryChargeInd, 8850);
ELEC_AT(out.auxBatteryChargeInd, 8854);
ELEC_AT(out.stbyBatteryChargeInd, 8858);
ELEC_AT(logic, 8862);
ELEC_AT(logic.dcGen2_sw_prev, 8866);
ELEC_AT(logic.LACGen_sw_prev, 8870);
ELEC_AT(logic.RACGen_sw_prev, 8874);
ELEC_AT(logic.LMainBus_fault, 8878);
ELEC_AT(logic.LMainBus_fault_count, 8880);
ELEC_AT(logic.RMainBus_fault, 8884);
ELEC_AT(logic.RMainBus_fault_count, 8886);
ELEC_AT(logic.LSecBus_fault, 8890);
ELEC_AT(logic.RSecBus_fault, 8896);
ELEC_AT(logic.DCGen2_fault, 8902);
ELEC_AT(logic.DCGen2_overload_count, 8908);
ELEC_AT(logic.DCGen1_fault, 8912);
ELEC_AT(logic.DCGen1_overload_count, 8918);
ELEC_AT(logic.RACGen_fault, 8922);
ELEC_AT(logic.RACGen_overload_count, 8924);
ELEC_AT(logic.RACGen_fault_count, 8928);
ELEC_AT(logic.LACGen_fault, 8932);
ELEC_AT(logic.LACGen_overload_count, 8934);
ELEC_AT(logic.LACGen_fault_count, 8938);
ELEC_AT(logic.RACBus_fault, 8942);
ELEC_AT(logic.LACBus_fault, 8948);
ELEC_AT(logic.LTRU_low, 8960);
ELEC_AT(logic.LTRU_low_count, 8964);
ELEC_AT(logic.LTRU_failed, 8968);
ELEC_AT(logic.RTRU_low, 8970);
ELEC_AT(logic.RTRU_low_count, 8974);
ELEC_AT(logic.RTRU_failed, 8978);
ELEC_AT(logic.LACGen_ext_failure, 8980);
ELEC_AT(logic.RACGen_ext_failure, 8982);
ELEC_AT(logic.LACBus_ext_failure, 8984);
ELEC_AT(logic.RACBus_ext_failure, 8986);
ELEC_AT(logic.ext_requestCBReset, 8988);
ELEC_AT(CBs, 8989);
ELEC_AT(CBs.Initialised, 8989);
// A breaker cell takes 4 bytes, so a DC grid of 11 rows by 18 columns takes 792 and RightDC
// follows at 8990 + 792 = 9782. Avionics has 12 by 16 cells (768 bytes) and each AC phase grid 8
// by 7 (224 bytes).
ELEC_AT(CBs.LeftDC, 8990);
ELEC_AT(CBs.RightDC, 9782);
ELEC_AT(CBs.Avionics, 10574);
ELEC_AT(CBs.ACVAR_a, 11342);
ELEC_AT(CBs.ACVAR_b, 11566);
ELEC_AT(CBs.ACVAR_c, 11790);
ELEC_AT(CBs.RCCB_a, 12014);
ELEC_AT(CBs.RCCB_b, 12018);
ELEC_AT(CBs.RCCB_c, 12022);
ELEC_AT(CBs.signature_LeftDC, 12026);
ELEC_AT(CBs.signature_RightDC, 12030);
ELEC_AT(CBs.signature_Avionics, 12034);
ELEC_AT(CBs.signature_AC, 12038);
// Seventeen doubles start here, which puts load_scale at 12042 + 17 * 8 = 12178.
ELEC_AT(CBs.LeftBatteryBus_g, 12042);
ELEC_AT(CBs.SbyBatteryBus_g, 12058);
ELEC_AT(CBs.Right_ACBus_C_g, 12170);
ELEC_AT(CBs.load_scale, 12178);
ELEC_AT(lights, 12186);
ELEC_AT(lights.RIGHTMAP_light, 12193);
ELEC_AT(lights.AUX1_light, 12194);
ELEC_AT(lights.STORM_light, 12197);
ELEC_AT(lights.CB_CPT_light, 12199);
ELEC_AT(lights.WINGINSP_light, 12201);
ELEC_AT(lights.ACOL_light_lower_white, 12203);
ELEC_AT(lights.ACOL_light_red, 12205);
ELEC_AT(lights.seat_belt_sound_trigger, 12211);
ELEC_AT(lights.APU_Run_lt, 12212);
ELEC_AT(lights.APU_Oht_lt, 12218);
ELEC_AT(sensors, 12219);
ELEC_AT(sensors.eng1_NL, 12227);
ELEC_AT(sensors.eng1_prop_rpm, 12235);
ELEC_AT(sensors.eng2_Nh, 12243);
ELEC_AT(sensors.eng2_NL, 12251);
ELEC_AT(sensors.eng2_prop_rpm, 12259);
ELEC_AT(sensors.eng1_starter, 12267);
ELEC_AT(sensors.eng2_starter, 12268);
ELEC_AT(gpuRequested, 12269);
ELEC_AT(gpuTimer, 12270);
// The two 10-byte headers close the block, behind all simulation data, so no record listed in the
// tables contains them.
ELEC_AT(mainHeader, 12272);
ELEC_AT(cbHeader, 12282);
#undef ELEC_AT

// The element layout is checked separately because the element template writes whole elements as
// 96-byte copies.
#define ELEMENT_AT(field, offset) static_assert(offsetof(ElectricalElement, field) == (offset))
ELEMENT_AT(Kind, 16);
ELEMENT_AT(State, 20);
ELEMENT_AT(SourceVoltage, 24);
ELEMENT_AT(SourceWeight, 32);
ELEMENT_AT(LinkGain, 40);
ELEMENT_AT(ComputeLoad, 48);
ELEMENT_AT(ComputeTemperature, 49);
// Follows the two flag bytes at 48 and 49 directly, so this double and the ones after it are not
// aligned to 8.
ELEMENT_AT(LoadDivisor, 50);
ELEMENT_AT(HeatFactor, 58);
ELEMENT_AT(Temperature, 66);
ELEMENT_AT(Voltage, 74);
ELEMENT_AT(Load, 82);
ELEMENT_AT(NodeIndex, 90);
// Two bytes long, so it ends the element at 96, the step used in all element offsets.
ELEMENT_AT(extFailure, 94);
#undef ELEMENT_AT

namespace {

// The two bases lie 0x200 = 512 apart. The main table has 246 entries and the breaker table 70, so
// numbering the main entries upward from its base stays below the breaker base.
constexpr uint16_t kMainIdBase = 0x1000;
constexpr uint16_t kCbIdBase = 0x1200;
// Used only to work out the size reported when a table cannot be installed; it does not steer any
// allocation.
constexpr int32_t kIcpEntryBytes = 23;  // one descriptor in the 32-bit table format

// One variable of a run: its address, size and name text.
struct RunVar {
  // Points into the live block, not at a copy, so the table sees current values and must not
  // outlast the block.
  const void* address;
  size_t size;
  const char* name;
};

// Adds a run in order; entry i carries flag_bits | phases[i].
void AddRun(IcpTableBuilder& b, std::initializer_list<RunVar> vars, uint8_t rate, uint16_t flag_bits,
            std::initializer_list<uint16_t> phases, const char* type) {
  // The phase list may be shorter than the run: once it is used up, the remaining entries get
  // flag_bits alone, and an empty list means that for the whole run. A count mismatch is not
  // reported, so a phase left out in the middle shifts every later one by a place.
  const uint16_t* phase = phases.begin();
  for (const RunVar& v : vars) {
    // In the first run of the main table, mainBusTie is the seventh entry and gets 0x8 | 2 = 0xA.
    // The cast is needed because | on two uint16_t values yields an int.
    const uint16_t flags = phase != phases.end() ? static_cast<uint16_t>(flag_bits | *phase++) : flag_bits;
    b.Add(v.address, v.size, rate, flags, v.name, type);
  }
}

// Names spell the member path, so each is formed from the path itself.
#define VAR(path) RunVar{&d->path, sizeof d->path, "electricsData_->" #path}
// These macros need a local variable d that points to the block. The name text is spelled from the
// argument, so renaming a member also renames its exported variable, while the prefix is fixed
// text and does not follow d.
#define ELEC(b, path, rate, flags, type) ICP_ADD(b, d->path, rate, flags, "electricsData_->" #path, type)
// Takes one path more: alt is the variable read by the change test in place of path itself.
#define ELEC_ALT(b, path, rate, flags, type, alt) \
  ICP_ADD_ALT(b, d->path, rate, flags, "electricsData_->" #path, type, d->alt)

// The 37 elements whose Voltage, Load and Temperature are exported, in order.
#define MEASURED_ELEMENTS(X)                                                                            \
  X(dcGen1) X(dcGen2) X(APU) X(DCextPower) X(LeftBatteryBus) X(stbyBattery) X(auxBattery) X(mainBattery) \
  X(LeftEssentialBus) X(RightEssentialBus) X(LeftMainBus) X(RightMainBus) X(LeftSecondaryBus)            \
  X(RightSecondaryBus) X(LeftTRU) X(RightTRU) X(acA.acGen1) X(acA.acGen2) X(acA.ACExtPower)              \
  X(acA.LeftACBus) X(acA.RightACBus) X(acA.LeftGalleyBus) X(acA.RightGalleyBus) X(acB.acGen1)            \
  X(acB.acGen2) X(acB.ACExtPower) X(acB.LeftACBus) X(acB.RightACBus) X(acB.LeftGalleyBus)                \
  X(acB.RightGalleyBus) X(acC.acGen1) X(acC.acGen2) X(acC.ACExtPower) X(acC.LeftACBus)                   \
  X(acC.RightACBus) X(acC.LeftGalleyBus) X(acC.RightGalleyBus)
// Each helper ends in a comma so the element list expands straight into a brace list, which allows
// a trailing comma. Voltage, Load and Temperature share one element order; adding an element in
// the middle therefore shifts the phases of all elements behind it in three runs.
#define VOLTAGE_VAR(element) VAR(out.element.Voltage),
#define LOAD_VAR(element) VAR(out.element.Load),
#define TEMPERATURE_VAR(element) VAR(out.element.Temperature),

// Only records addresses, sizes, flags and names; no value of the block is read or changed. The
// order of the calls is the order of the entries, so a new variable in the middle moves all later
// ones.
void BuildMainTable(IcpTableBuilder& b, ElectricalSystemData* d) {
  AddRun(b,
         {VAR(control.stbyBat), VAR(control.auxBat), VAR(control.mainBat), VAR(control.batMaster),
          VAR(control.dcGen1), VAR(control.dcGen2), VAR(control.mainBusTie)},
         64, 0x8, {0, 1, 2, 3, 0, 1, 2}, "unsigned char");
  // Stands alone because its rate is 16 and not 64; 0xb is 0x8 | 3, which carries on the phase
  // count of the run before it.
  ELEC(b, control.busFaultReset, 16, 0xb, "unsigned char");
  AddRun(b, {VAR(control.dcExtPower), VAR(control.acExtPower), VAR(control.acGen1), VAR(control.acGen2)}, 64,
         0x8, {0, 1, 2, 3}, "unsigned char");
  // These dimmers are two bytes each, unlike the switches around them, so the type text differs
  // and they cannot join a neighbouring run.
  AddRun(b,
         {VAR(control.instlight_ovhd), VAR(control.instlight_glareshield), VAR(control.instlight_center_fwd),
          VAR(control.instlight_center_aft), VAR(control.instlight_cptside), VAR(control.instlight_foside),
          VAR(control.instlight_leftmap), VAR(control.instlight_rightmap)},
         64, 0x8, {0, 0, 0, 0, 0, 1, 1, 1}, "unsigned short");
  AddRun(b,
         {VAR(control.stormlight_sw), VAR(control.domelight_sw), VAR(control.lightstest_sw),
          VAR(control.lightsbrightness_sw), VAR(control.emerg_lights_sw), VAR(control.winginsp_light_sw),
          VAR(control.acol_light_sw), VAR(control.posn_light_sw), VAR(control.logo_light_sw),
          VAR(control.approach_light_sw), VAR(control.flare_light_sw), VAR(control.taxi_light_sw)},
         64, 0x8, {1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3}, "unsigned char");
  AddRun(b,
         {VAR(lights.OH_light), VAR(lights.GLARESHIELD_light), VAR(lights.CENTER_FWD_light),
          VAR(lights.CENTER_AFT_light), VAR(lights.CPTSIDE_light), VAR(lights.FOSIDE_light),
          VAR(lights.LEFTMAP_light), VAR(lights.RIGHTMAP_light), VAR(lights.STORM_light), VAR(lights.DOME_light),
          VAR(lights.WINGINSP_light), VAR(lights.ACOL_light_white), VAR(lights.ACOL_light_red),
          VAR(lights.POSN_light), VAR(lights.LOGO_light), VAR(lights.APPROACH_light), VAR(lights.FLARE_light),
          VAR(lights.TAXI_light)},
         8, 0x10, {}, "unsigned char");
  ELEC(b, lights.seat_belt_sound_trigger, 8, 0x0, "unsigned char");
  AddRun(b, {VAR(lights.ACOL_light_lower_white), VAR(lights.ACOL_light_upper_white)}, 2, 0x0, {},
         "unsigned char");
  // The whole sensors record goes in as one variable here with phase 0, and once more further down
  // with phase 1.
  ELEC(b, sensors, 4, 0x0, "struct electricsTypeSensors");
  // Same order as the first 16 measured elements. Bit 0x1000 marks these failure inputs as it does
  // those of the AC side and the breaker table; dcGen1, for example, gets 0x1000 | 2 = 0x1002.
  AddRun(b,
         {VAR(out.dcGen1.extFailure), VAR(out.dcGen2.extFailure), VAR(out.APU.extFailure),
          VAR(out.DCextPower.extFailure), VAR(out.LeftBatteryBus.extFailure), VAR(out.stbyBattery.extFailure),
          VAR(out.auxBattery.extFailure), VAR(out.mainBattery.extFailure), VAR(out.LeftEssentialBus.extFailure),
          VAR(out.RightEssentialBus.extFailure), VAR(out.LeftMainBus.extFailure),
          VAR(out.RightMainBus.extFailure), VAR(out.LeftSecondaryBus.extFailure),
          VAR(out.RightSecondaryBus.extFailure), VAR(out.LeftTRU.extFailure), VAR(out.RightTRU.extFailure)},
         32, 0x1000, {2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, "unsigned short");
  ELEC(b, control.APU_PWR_SW, 64, 0x8, "unsigned char");
  // Kept out of the runs beside it since both its rate, 1, and its flags, 0x88, differ from
  // theirs.
  ELEC(b, control.APU_STARTER_SW, 1, 0x88, "unsigned char");
  AddRun(b, {VAR(control.APU_GEN_SW), VAR(control.APU_BLAIR_SW)}, 64, 0x8, {}, "unsigned char");
  ELEC(b, lights.APU_Run_lt, 8, 0x11, "unsigned char");
  ELEC(b, lights.APU_Fail_lt, 32, 0x12, "unsigned char");
  // The phase list {3, 0} gives 0x13 for the starter lamp and 0x10 for the generator lamp.
  AddRun(b, {VAR(lights.APU_Starter_lt), VAR(lights.APU_GenOn_lt)}, 8, 0x10, {3, 0}, "unsigned char");
  ELEC(b, lights.APU_GenWarn_lt, 32, 0x11, "unsigned char");
  ELEC(b, lights.APU_BleedOpen_lt, 8, 0x12, "unsigned char");
  ELEC(b, lights.APU_Oht_lt, 32, 0x13, "unsigned char");
  AddRun(b, {VAR(APU.fuelValveOnLight), VAR(APU.fuelValveOffLight)}, 32, 0x13, {}, "unsigned char");
  AddRun(b, {VAR(control.instlight_cb_cpt), VAR(control.instlight_cb_fo)}, 64, 0x8, {0, 1}, "unsigned char");
  AddRun(b, {VAR(lights.CB_CPT_light), VAR(lights.CB_FO_light)}, 8, 0x10, {2, 3}, "unsigned char");
  // acA.ACExtPower.Voltage (the 19th) carries phase 1 where the cycle would give 2.
  AddRun(b, {MEASURED_ELEMENTS(VOLTAGE_VAR)}, 8, 0x0,
         {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 1, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2,
          3, 0},
         "double");
  ELEC(b, sensors, 4, 0x1, "struct electricsTypeSensors");
  // The supply voltage of the external sources is listed apart from the measured voltages. On the
  // AC side only phase A has such an entry, so B and C are reached only through the whole out
  // record.
  ELEC(b, out.DCextPower.SourceVoltage, 16, 0x0, "double");
  ELEC(b, out.acA.ACExtPower.SourceVoltage, 8, 0x2, "double");
  AddRun(b, {MEASURED_ELEMENTS(LOAD_VAR)}, 8, 0x0,
         {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2,
          3, 0},
         "double");
  AddRun(b, {MEASURED_ELEMENTS(TEMPERATURE_VAR)}, 16, 0x0,
         {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2,
          3, 0},
         "double");
  // K23 is wired to nothing and has no State variable.
  AddRun(b,
         {VAR(out.S3.State), VAR(out.S4.State), VAR(out.K1.State), VAR(out.K2.State), VAR(out.K3.State),
          VAR(out.K4.State), VAR(out.K5.State), VAR(out.K6.State), VAR(out.K7.State), VAR(out.K8.State),
          VAR(out.K9.State), VAR(out.K21.State), VAR(out.K22.State), VAR(out.K24.State), VAR(out.K25.State),
          VAR(out.K26.State), VAR(out.F2.State)},
         8, 0x0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, "int");
  // Two neighbouring bytes sent as one entry; the [2] in the type text has to match the member's
  // size.
  ELEC(b, out.dcgen_starter_operating, 8, 0x0, "unsigned char [2]");
  // The state of K7a is not listed for any phase, and neither are the one-way relays or
  // K_EssentXfeed in the DC run above.
  AddRun(b,
         {VAR(out.acA.K1a.State), VAR(out.acA.K2a.State), VAR(out.acA.K3a.State), VAR(out.acA.K4a.State),
          VAR(out.acA.K5a.State), VAR(out.acA.K6a.State), VAR(out.acB.K1a.State), VAR(out.acB.K2a.State),
          VAR(out.acB.K3a.State), VAR(out.acB.K4a.State), VAR(out.acB.K5a.State), VAR(out.acB.K6a.State),
          VAR(out.acC.K1a.State), VAR(out.acC.K2a.State), VAR(out.acC.K3a.State), VAR(out.acC.K4a.State),
          VAR(out.acC.K5a.State), VAR(out.acC.K6a.State)},
         8, 0x0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, "int");
  // Phase A stands for the AC side here: the extFailure fields of acB and acC have no entry of
  // their own.
  AddRun(b,
         {VAR(out.acA.acGen1.extFailure), VAR(out.acA.acGen2.extFailure), VAR(out.acA.ACExtPower.extFailure),
          VAR(out.acA.LeftACBus.extFailure), VAR(out.acA.RightACBus.extFailure),
          VAR(out.acA.LeftGalleyBus.extFailure), VAR(out.acA.RightGalleyBus.extFailure)},
         8, 0x1000, {2, 3, 0, 1, 2, 3, 0}, "unsigned short");
  AddRun(b, {VAR(out.advcau_bright), VAR(out.adv_test)}, 8, 0x0, {}, "unsigned char");
}

// Each grid row is one variable whose change test reads the grid's signature,
// so a change anywhere in a grid shows up without checksumming every row.
void BuildBreakerTable(IcpTableBuilder& b, ElectricalSystemData* d) {
  // The type text is separate from the size, which comes from the member. If a grid changes its
  // number of columns, these strings must be changed by hand.
  constexpr const char* kDcRow = "struct electricsCBType [18]";
  constexpr const char* kAvionicsRow = "struct electricsCBType [16]";
  ELEC(b, CBs.Initialised, 64, 0x0, "unsigned char");
  // Rows are written out one by one because the macro turns the index into name text: in a loop
  // each name would end in the loop variable and not in a number. One entry covers a row of 18
  // cells, 72 bytes.
  ELEC_ALT(b, CBs.LeftDC[0], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[1], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[2], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[3], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[4], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[5], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[6], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[7], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[8], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[9], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.LeftDC[10], 64, 0x0, kDcRow, CBs.signature_LeftDC);
  ELEC_ALT(b, CBs.RightDC[0], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[1], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[2], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[3], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[4], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[5], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[6], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[7], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[8], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[9], 64, 0x0, kDcRow, CBs.signature_RightDC);
  ELEC_ALT(b, CBs.RightDC[10], 64, 0x0, kDcRow, CBs.signature_RightDC);
  // Avionics has twelve rows, 0 to 11, one more than the DC grids, and shorter ones of 16 cells or
  // 64 bytes.
  ELEC_ALT(b, CBs.Avionics[0], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[1], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[2], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[3], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[4], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[5], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[6], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[7], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[8], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[9], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[10], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  ELEC_ALT(b, CBs.Avionics[11], 64, 0x0, kAvionicsRow, CBs.signature_Avionics);
  // An AC grid is small enough to go as one 224-byte entry. The three grids and the three RCCB
  // cells share signature_AC, so a change in any of them has to alter that one signature to be
  // noticed.
  ELEC_ALT(b, CBs.ACVAR_a, 64, 0x2, "struct electricsCBType [8][7]", CBs.signature_AC);
  ELEC_ALT(b, CBs.ACVAR_b, 64, 0x2, "struct electricsCBType [8][7]", CBs.signature_AC);
  ELEC_ALT(b, CBs.ACVAR_c, 64, 0x2, "struct electricsCBType [8][7]", CBs.signature_AC);
  ELEC_ALT(b, CBs.RCCB_a, 64, 0x2, "struct electricsCBType", CBs.signature_AC);
  ELEC_ALT(b, CBs.RCCB_b, 64, 0x2, "struct electricsCBType", CBs.signature_AC);
  ELEC_ALT(b, CBs.RCCB_c, 64, 0x2, "struct electricsCBType", CBs.signature_AC);
  // RightBatteryBus_g is left out of the exchange.
  AddRun(b,
         {VAR(CBs.LeftBatteryBus_g), VAR(CBs.SbyBatteryBus_g), VAR(CBs.AuxBatteryBus_g),
          VAR(CBs.MainBatteryBus_g), VAR(CBs.LeftEssentialBus_g), VAR(CBs.RightEssentialBus_g),
          VAR(CBs.LeftMainBus_g), VAR(CBs.RightMainBus_g), VAR(CBs.LeftSecondaryBus_g),
          VAR(CBs.RightSecondaryBus_g), VAR(CBs.Left_ACBus_A_g), VAR(CBs.Left_ACBus_B_g),
          VAR(CBs.Left_ACBus_C_g), VAR(CBs.Right_ACBus_A_g), VAR(CBs.Right_ACBus_B_g),
          VAR(CBs.Right_ACBus_C_g)},
         64, 0x0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, "double");
  AddRun(b,
         {VAR(logic.LACGen_ext_failure), VAR(logic.RACGen_ext_failure), VAR(logic.LACBus_ext_failure),
          VAR(logic.RACBus_ext_failure)},
         64, 0x1000, {0, 1, 2, 3}, "unsigned short");
  // A request from outside, so it carries the same 0x1000 bit as the failure inputs above.
  ELEC(b, logic.ext_requestCBReset, 64, 0x1000, "unsigned char");
  // Whole records, never sent: they serve the situation files and look-ups by name.
  ELEC(b, APU, 64, 0x100, "struct electricTypeAPU");
  ELEC(b, control, 64, 0x101, "struct electricTypeControls");
  ELEC(b, out, 64, 0x102, "struct electricTypeOutputs");
  ELEC(b, logic, 64, 0x103, "struct electricsLogicStatesType");
  // Covers the same bytes as the single breaker entries above, signatures, bus values and
  // load_scale included. A field added inside one of these structs joins its whole record without
  // a new line here, but changes the record's size.
  ELEC(b, CBs, 64, 0x100, "struct electricsCBsType");
  ELEC(b, lights, 64, 0x101, "struct electricTypeLights");
  ELEC(b, sensors, 64, 0x102, "struct electricsTypeSensors");
  // The field behind it, gpuTimer, has no entry in either table.
  ELEC(b, gpuRequested, 64, 0x803, "unsigned char");
}

// Installs one record; a table that cannot be had is logged and the record
// stays empty (count 0, no table), so nothing reaches it.
bool InstallTable(IcpTableBuilder& b, IcpTableHeader& header, uint16_t id_base, const char* failure_message) {
  // On failure the size is only reported: with the 70 entries of the breaker table, 70 * 23 = 1610
  // bytes. The result tells the caller whether the record may be registered.
  if (b.Install(header, id_base)) return true;
  LogElectricalIcpError(failure_message, static_cast<int32_t>(b.size()) * kIcpEntryBytes);
  return false;
}

}  // namespace

// Has external linkage, unlike the helpers above, so other sources can log through it; it passes
// both arguments on unchanged.
void LogElectricalIcpError(const char* message, int32_t bytes) { LogBaseError(message, bytes); }

// Returns the registry's electrical block, creating it on the first call. Because the look-up
// comes first, a later call never resets breakers or element states. The result is null only when
// the block itself could not be allocated, and since nothing is registered in that case, the next
// call tries again.
ElectricalSystemData* GetElectricalSystemData(CProp* registry) {
  if (auto* existing = registry->get<ElectricalSystemData>(kElectricalBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<ElectricalSystemData>(kElectricalBlockKey);
  if (!d) return nullptr;

  // Defaults go in before the block is registered, so nobody can look it up with unrated breakers
  // or unnamed elements. What these two calls leave alone keeps the zeros of the allocation.
  WriteElectricalElementTemplate(d->out);
  FillBreakerRatings(d);
  // Set only once the ratings are in place, as FillBreakerRatings does not set it.
  d->CBs.Initialised = 1;

  // A failed table costs only its own record: the block is still returned, so
  // no caller meets null on the first call and a live block on later ones.
  IcpTableBuilder main_table;
  // The two tables are independent: if the main one fails, the breaker table is still built and
  // may still be registered.
  BuildMainTable(main_table, d);
  const bool has_main = InstallTable(main_table, d->mainHeader, kMainIdBase,
                                     "ElectricalSystem: Could not allocate enough memory for main ICP");
  IcpTableBuilder cb_table;
  BuildBreakerTable(cb_table, d);
  const bool has_cb = InstallTable(cb_table, d->cbHeader, kCbIdBase,
                                   "ElectricalSystem: Could not allocate enough memory for cb ICP");

  // A null key stands for a main record that was not installed, so the block is registered without
  // it.
  RegisterBlock(registry, kElectricalBlockKey, d, has_main ? kElectricalMainIcpKey : nullptr, &d->mainHeader);
  // RegisterBlock takes one header only, which is why the breaker record is added by a separate
  // call. Its key must be removed separately on release too.
  if (has_cb) registry->addObject(kElectricalCbIcpKey, &d->cbHeader);
  return d;
}

// Does nothing when the registry holds no block, so a second call in a row has no effect. Pointers
// obtained earlier from GetElectricalSystemData must not be used afterwards.
void ReleaseElectricalSystemData(CProp* registry) {
  auto* d = registry->get<ElectricalSystemData>(kElectricalBlockKey);
  if (!d) return;
  // Both tables go: the breaker record's table is as much the block's as the main one.
  if (registry->getObject(kElectricalCbIcpKey)) registry->removeObject(kElectricalCbIcpKey);
  // Runs whether or not the record was registered, since a table that failed to install leaves an
  // empty header. It must come before ReleaseBlock, because cbHeader lies inside the block being
  // given up.
  FreeIcpTable(d->cbHeader);
  ReleaseBlock(registry, kElectricalBlockKey, d, kElectricalMainIcpKey, &d->mainHeader);
}
