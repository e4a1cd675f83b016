#include "blocks/FADECSystemData.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/SaturatingCast.h"

namespace {

// Built-in curves, shorter ones with their last point repeated to eight.
// The lever calibrations map raw inputs 0..65535 (and a little beyond) to the
// lever angle in degrees and the condition-lever position 0..4.
constexpr LookupCurve kPowerLeverCurve = {
    {6368, 19904, 48592, 65456, 72000, 72000, 72000, 72000},
    {0, 20, 35, 80, 110, 110, 110, 110},
};
constexpr LookupCurve kConditionLeverCurve = {
    {216, 4136, 11000, 19336, 22856, 22856, 22856, 22856},
    {0, 1, 2, 3, 4, 4, 4, 4},
};
constexpr LookupCurve kTorqueTargetCurve = {
    {33.5, 35.5, 85, 100, 100, 100, 100, 100},
    {0, 0, 120, 120, 120, 120, 120, 120},
};
constexpr LookupCurve kNpRefCurve = {
    {0, 1, 2, 3, 4, 4, 4, 4},
    {0, 200, 850, 900, 1020, 1020, 1020, 1020},
};
constexpr LookupCurve kNpFactorCurve = {
    {0, 660, 850, 900, 1050, 1050, 1050, 1050},
    {0.25, 0.25, 1, 1, 1, 1, 1, 1},
};
constexpr LookupCurve kNhLimitCurve = {
    {-50, -16, 50, 50, 50, 50, 50, 50},
    {97.6, 97.7, 98.85, 98.85, 98.85, 98.85, 98.85, 98.85},
};
constexpr LookupCurve kITTLimitCurve = {
    {-50, -18, 12, 32.5, 50, 50, 50, 50},
    {822, 824, 838, 845, 845.8, 845.8, 845.8, 845.8},
};
constexpr LookupCurve kNTOPLimitCurve = {
    {-50, -16, 4, 30, 50, 50, 50, 50},
    {95.35, 96, 97.3, 98.2, 98.3, 98.3, 98.3, 98.3},
};

constexpr const char* kRatingNameTexts[FADECSystemData::kRatingNames] = {
    "----", "MTOP", "MCP", "NTOP", "RDC TOP", "MCL", "MCR", "XXX", ""};

constexpr const char* kSettingsSection = "ENGINECONTROLS";

using CalibrationKeys = const char* const[5];
constexpr CalibrationKeys kPL1Keys = {"PL1_REVERSE", "PL1_DISC", "PL1_FLTIDLE", "PL1_RATING", "PL1_MAX"};
constexpr CalibrationKeys kPL2Keys = {"PL2_REVERSE", "PL2_DISC", "PL2_FLTIDLE", "PL2_RATING", "PL2_MAX"};
constexpr CalibrationKeys kCL1Keys = {"CL1_FUELOFF", "CL1_START", "CL1_850", "CL1_900", "CL1_1020"};
constexpr CalibrationKeys kCL2Keys = {"CL2_FUELOFF", "CL2_START", "CL2_850", "CL2_900", "CL2_1020"};

// The calibration keys give the x points 0..4; the last one also fills 5..7 so
// the curve holds its end value. A key that is missing keeps the built-in
// point: a missing key read as 0 would map every positive raw input to the
// highest angle or position, so an absent or partial settings file would put
// the levers at full power.
void ReadCalibration(const SettingsTable* settings, const CalibrationKeys& keys, LookupCurve& curve) {
  if (settings) {
    for (int i = 0; i < 5; ++i) curve.x[i] = settings->GetDouble(kSettingsSection, keys[i], curve.x[i]);
  }
  for (int i = 5; i < 8; ++i) curve.x[i] = curve.x[4];
}

// A settings value stored in a byte: truncated toward zero, then kept to its
// low eight bits. Values past the 32-bit range saturate there first, so the
// conversion is defined for any input.
uint8_t TruncateToByte(double value) { return static_cast<uint8_t>(SaturatingCast<int32_t>(value)); }

}  // namespace

FADECSystemData* GetFADECSystemData(CProp* registry) {
  if (auto* existing = registry->get<FADECSystemData>(kFADECBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<FADECSystemData>(kFADECBlockKey);
  if (!d) return nullptr;

  // Each engine record starts with its engine index; record 0 keeps its zero.
  d->FADEC_engines[1].number = 1;

  IcpTableBuilder b;
  ICP_ADD(b, d->FADEC_engines[0].PL_in_dgr, 4, 0x0201, "FADEC_->FADEC_engines[0].PL_in_dgr", "double");
  ICP_ADD(b, d->FADEC_engines[0].CL_in_pos, 4, 0x0209, "FADEC_->FADEC_engines[0].CL_in_pos", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].sensors, 4, 0x0000, "FADEC_->FADEC_engines[0].sensors",
          "struct FADEC_engines_type_engine_sensors");
  ICP_ADD(b, d->FADEC_engines[0].out, 4, 0x0001, "FADEC_->FADEC_engines[0].out",
          "struct FADEC_engines_type_engine_out");
  ICP_ADD(b, d->FADEC_engines[0].int_system_mode, 32, 0x0002, "FADEC_->FADEC_engines[0].int_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].Nh_system_mode, 32, 0x0003, "FADEC_->FADEC_engines[0].Nh_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].prop_system_mode, 4, 0x0000, "FADEC_->FADEC_engines[0].prop_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].trq_bug, 4, 0x0001, "FADEC_->FADEC_engines[0].trq_bug", "double");
  ICP_ADD(b, d->FADEC_engines[0].engine_rating_procent, 4, 0x0002,
          "FADEC_->FADEC_engines[0].engine_rating_procent", "signed char");
  ICP_ADD(b, d->FADEC_engines[0].engine_rating_mode, 4, 0x0003, "FADEC_->FADEC_engines[0].engine_rating_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].engine_rating_mode_override_requested, 32, 0x0000,
          "FADEC_->FADEC_engines[0].engine_rating_mode_override_requested", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].Nh_USP, 32, 0x0001, "FADEC_->FADEC_engines[0].Nh_USP", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].Np_USP, 32, 0x0002, "FADEC_->FADEC_engines[0].Np_USP", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].bleed_mode, 32, 0x0003, "FADEC_->FADEC_engines[0].bleed_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].uptrim, 32, 0x0000, "FADEC_->FADEC_engines[0].uptrim", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].limits, 32, 0x0001, "FADEC_->FADEC_engines[0].limits",
          "struct FADEC_engines_type_limit");
  ICP_ADD(b, d->FADEC_engines[0].FADEC_electrical_power_available, 32, 0x0002,
          "FADEC_->FADEC_engines[0].FADEC_electrical_power_available", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].FADEC_starter_power_available, 32, 0x0003,
          "FADEC_->FADEC_engines[0].FADEC_starter_power_available", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].PL_in_dgr, 4, 0x0201, "FADEC_->FADEC_engines[1].PL_in_dgr", "double");
  ICP_ADD(b, d->FADEC_engines[1].CL_in_pos, 4, 0x0209, "FADEC_->FADEC_engines[1].CL_in_pos", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].sensors, 4, 0x0000, "FADEC_->FADEC_engines[1].sensors",
          "struct FADEC_engines_type_engine_sensors");
  ICP_ADD(b, d->FADEC_engines[1].out, 4, 0x0001, "FADEC_->FADEC_engines[1].out",
          "struct FADEC_engines_type_engine_out");
  ICP_ADD(b, d->FADEC_engines[1].int_system_mode, 32, 0x0002, "FADEC_->FADEC_engines[1].int_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].Nh_system_mode, 32, 0x0003, "FADEC_->FADEC_engines[1].Nh_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].prop_system_mode, 4, 0x0000, "FADEC_->FADEC_engines[1].prop_system_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].trq_bug, 4, 0x0001, "FADEC_->FADEC_engines[1].trq_bug", "double");
  ICP_ADD(b, d->FADEC_engines[1].engine_rating_procent, 4, 0x0002,
          "FADEC_->FADEC_engines[1].engine_rating_procent", "signed char");
  ICP_ADD(b, d->FADEC_engines[1].engine_rating_mode, 4, 0x0003, "FADEC_->FADEC_engines[1].engine_rating_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].engine_rating_mode_override_requested, 32, 0x0000,
          "FADEC_->FADEC_engines[1].engine_rating_mode_override_requested", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].Nh_USP, 32, 0x0001, "FADEC_->FADEC_engines[1].Nh_USP", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].Np_USP, 32, 0x0002, "FADEC_->FADEC_engines[1].Np_USP", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].bleed_mode, 32, 0x0003, "FADEC_->FADEC_engines[1].bleed_mode",
          "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].uptrim, 32, 0x0000, "FADEC_->FADEC_engines[1].uptrim", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].limits, 32, 0x0001, "FADEC_->FADEC_engines[1].limits",
          "struct FADEC_engines_type_limit");
  ICP_ADD(b, d->FADEC_engines[1].FADEC_electrical_power_available, 32, 0x0002,
          "FADEC_->FADEC_engines[1].FADEC_electrical_power_available", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[1].FADEC_starter_power_available, 32, 0x0003,
          "FADEC_->FADEC_engines[1].FADEC_starter_power_available", "unsigned char");
  ICP_ADD(b, d->outputs.light_SELECT, 4, 0x0013, "FADEC_->outputs.light_SELECT", "unsigned char");
  ICP_ADD(b, d->outputs.light_START, 4, 0x0013, "FADEC_->outputs.light_START", "unsigned char");
  ICP_ADD(b, d->start_selector, 4, 0x000A, "FADEC_->start_selector", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].controls.throttle, 4, 0x00A0, "FADEC_->FADEC_engines[0].controls.throttle",
          "int");
  ICP_ADD(b, d->FADEC_engines[0].controls.prop, 4, 0x00A0, "FADEC_->FADEC_engines[0].controls.prop", "int");
  ICP_ADD(b, d->FADEC_engines[1].controls.throttle, 4, 0x00A0, "FADEC_->FADEC_engines[1].controls.throttle",
          "int");
  ICP_ADD(b, d->FADEC_engines[1].controls.prop, 4, 0x00A2, "FADEC_->FADEC_engines[1].controls.prop", "int");
  ICP_ADD(b, d->controls.ignition1, 16, 0x000A, "FADEC_->controls.ignition1", "unsigned char");
  ICP_ADD(b, d->controls.ignition2, 16, 0x000A, "FADEC_->controls.ignition2", "unsigned char");
  ICP_ADD(b, d->controls.start_button_trigger, 16, 0x000A, "FADEC_->controls.start_button_trigger",
          "unsigned char");
  ICP_ADD(b, d->controls.start_selector_trigger, 16, 0x000A, "FADEC_->controls.start_selector_trigger",
          "unsigned char");
  ICP_ADD(b, d->controls.global_engine_rating_mode_override_requested, 16, 0x000A,
          "FADEC_->controls.global_engine_rating_mode_override_requested", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].FADEC_failure, 32, 0x1000, "FADEC_->FADEC_engines[0].FADEC_failure",
          "unsigned long");
  ICP_ADD(b, d->FADEC_engines[1].FADEC_failure, 32, 0x1001, "FADEC_->FADEC_engines[1].FADEC_failure",
          "unsigned long");
  ICP_ADD(b, d->QTGEngineControl, 4, 0x0680, "FADEC_->QTGEngineControl", "unsigned char");
  ICP_ADD(b, d->FADEC_engines[0].sensors.Nh, 32, 0x0000, "FADEC_->FADEC_engines[0].sensors.Nh", "double");
  ICP_ADD(b, d->FADEC_engines[0].sensors.FF, 32, 0x0001, "FADEC_->FADEC_engines[0].sensors.FF", "double");
  ICP_ADD(b, d->FADEC_engines[0].sensors.ITT, 32, 0x0002, "FADEC_->FADEC_engines[0].sensors.ITT", "double");
  ICP_ADD(b, d->FADEC_engines[0].sensors.prop_trq, 32, 0x0003, "FADEC_->FADEC_engines[0].sensors.prop_trq",
          "double");
  ICP_ADD(b, d->FADEC_engines[1].sensors.Nh, 32, 0x0000, "FADEC_->FADEC_engines[1].sensors.Nh", "double");
  ICP_ADD(b, d->FADEC_engines[1].sensors.FF, 32, 0x0001, "FADEC_->FADEC_engines[1].sensors.FF", "double");
  ICP_ADD(b, d->FADEC_engines[1].sensors.ITT, 32, 0x0002, "FADEC_->FADEC_engines[1].sensors.ITT", "double");
  ICP_ADD(b, d->FADEC_engines[1].sensors.prop_trq, 32, 0x0003, "FADEC_->FADEC_engines[1].sensors.prop_trq",
          "double");
  ICP_ADD(b, d->FADEC_engines[0].sensors.prop_rpm, 32, 0x0000, "FADEC_->FADEC_engines[0].sensors.prop_rpm",
          "short");
  ICP_ADD(b, d->FADEC_engines[0].sensors.NL, 32, 0x0000, "FADEC_->FADEC_engines[0].sensors.NL", "double");
  ICP_ADD(b, d->FADEC_engines[1].sensors.prop_rpm, 32, 0x0000, "FADEC_->FADEC_engines[1].sensors.prop_rpm",
          "short");
  ICP_ADD(b, d->FADEC_engines[1].sensors.NL, 32, 0x0000, "FADEC_->FADEC_engines[1].sensors.NL", "double");
  ICP_ADD(b, d->start_button, 4, 0x0C00, "FADEC_->start_button", "unsigned char");
  ICP_ADD(b, d->start_selector, 4, 0x0C00, "FADEC_->start_selector", "unsigned char");
  b.Install(d->header, 0x4000);

  d->PL_curve[0] = kPowerLeverCurve;
  d->PL_curve[1] = kPowerLeverCurve;
  d->CL_curve[0] = kConditionLeverCurve;
  d->CL_curve[1] = kConditionLeverCurve;
  d->trq_target_curve = kTorqueTargetCurve;
  d->Np_ref_curve = kNpRefCurve;
  d->Np_factor_curve = kNpFactorCurve;
  d->Nh_limit_curve = kNhLimitCurve;
  d->ITT_limit_curve = kITTLimitCurve;
  d->NTOP_limit_curve = kNTOPLimitCurve;

  // Each text is shorter than its field, so the zero-filled block pads it.
  for (int i = 0; i < FADECSystemData::kRatingNames; ++i)
    std::memcpy(d->rating_names[i], kRatingNameTexts[i], std::strlen(kRatingNameTexts[i]));

  // Read once, when the block is made; later calls return the block as it is.
  const SettingsTable* settings = GetSettings(registry);
  ReadCalibration(settings, kPL1Keys, d->PL_curve[0]);
  ReadCalibration(settings, kPL2Keys, d->PL_curve[1]);
  ReadCalibration(settings, kCL1Keys, d->CL_curve[0]);
  ReadCalibration(settings, kCL2Keys, d->CL_curve[1]);
  if (settings) {
    d->auto_differential_thrust_on_taxi =
        TruncateToByte(settings->GetDouble(kSettingsSection, "AUTO_DIFFERENTIAL_THRUST_ON_TAXI", 0.0));
  }

  RegisterBlock(registry, kFADECBlockKey, d, kFADECIcpKey, &d->header);
  return d;
}

void ReleaseFADECSystemData(CProp* registry) {
  auto* d = registry->get<FADECSystemData>(kFADECBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kFADECBlockKey, d, kFADECIcpKey, &d->header);
}
