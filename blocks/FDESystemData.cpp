#include "blocks/FDESystemData.h"

#include <cstddef>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpRecordFloats.h"

namespace {

double FlightControlsSetting(const SettingsTable* settings, const char* key, double default_value) {
  return settings ? settings->GetDouble("FLIGHTCONTROLS", key, default_value) : default_value;
}

}  // namespace

FDESystemData* GetFDESystemData(CProp* registry) {
  if (auto* existing = registry->get<FDESystemData>(kFDEBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<FDESystemData>(kFDEBlockKey);
  if (!d) return nullptr;

  // A new block asks the bridge for a reposition from the host.
  d->commendReposition = 2;

  IcpTableBuilder b;
  ICP_ADD(b, d->position, 0, 0x0400, "fdeData_->position", "struct FDESystemPositionType");
  ICP_ADD(b, d->position_loopback, 0, 0x0000, "fdeData_->position_loopback", "struct FDESystemPositionType");
  ICP_ADD(b, d->reportedAGL_m, 0, 0x0400, "fdeData_->reportedAGL_m", "double");
  ICP_ADD(b, d->commendReposition, 0, 0x0400, "fdeData_->commendReposition", "unsigned char");
  ICP_ADD(b, d->commendReposition_confirmation, 0, 0x0400, "fdeData_->commendReposition_confirmation",
          "unsigned char");
  ICP_ADD(b, d->vision_GS, 0, 0x0400, "fdeData_->vision_GS", "double");
  ICP_ADD(b, d->vision_TS, 0, 0x0400, "fdeData_->vision_TS", "double");
  ICP_ADD(b, d->RealflapsPosition_grad, 8, 0x0000, "fdeData_->RealflapsPosition_grad", "double");
  ICP_ADD(b, d->flightInstrumentData, 0, 0x0000, "fdeData_->flightInstrumentData",
          "struct FDEFlightInstrumentsData");
  ICP_ADD(b, d->main_RunCyclesControl, 4, 0x0682, "fdeData_->main_RunCyclesControl", "unsigned short");
  ICP_ADD(b, d->holdPosition, 4, 0x0283, "fdeData_->holdPosition", "unsigned char");
  ICP_ADD(b, d->holdPositionAndOrientation, 4, 0x0283, "fdeData_->holdPositionAndOrientation",
          "unsigned char");
  ICP_ADD(b, d->holdVelocities, 4, 0x0283, "fdeData_->holdVelocities", "unsigned char");
  ICP_ADD(b, d->prop_J[0], 32, 0x0000, "fdeData_->prop_J [0]", "double");
  ICP_ADD(b, d->prop_J[1], 32, 0x0001, "fdeData_->prop_J [1]", "double");
  ICP_ADD(b, d->prop_Thrust[0], 32, 0x0002, "fdeData_->prop_Thrust [0]", "double");
  ICP_ADD(b, d->prop_Thrust[1], 32, 0x0003, "fdeData_->prop_Thrust [1]", "double");
  ICP_ADD(b, d->engine_Params[0], 32, 0x0100, "fdeData_->engine_Params [0]", "struct FDEEngineParamsData");
  ICP_ADD(b, d->engine_Params[1], 32, 0x0100, "fdeData_->engine_Params [1]", "struct FDEEngineParamsData");
  ICP_ADD(b, d->prop_Beta_dgr[0], 32, 0x0002, "fdeData_->prop_Beta_dgr [0]", "double");
  ICP_ADD(b, d->prop_Beta_dgr[1], 32, 0x0002, "fdeData_->prop_Beta_dgr [1]", "double");
  ICP_ADD(b, d->ForceZeroElevation_FSI, 32, 0x0680, "fdeData_->ForceZeroElevation_FSI", "unsigned char");
  ICP_ADD(b, d->flightInstrumentData.WDA_rad, 32, 0x0683, "fdeData_->flightInstrumentData.WDA_rad", "double");
  ICP_ADD(b, d->transportDelayTestRequested, 32, 0x0683, "fdeData_->transportDelayTestRequested",
          "unsigned char");
  ICP_ADD(b, d->transportDelayTimeMs, 32, 0x0683, "fdeData_->transportDelayTimeMs", "double");
  ICP_ADD(b, d->solar_zenith_angle_rad, 64, 0x0080, "fdeData_->solar_zenith_angle_rad", "double");
  ICP_ADD(b, d->solar_azimuth_angle_rad, 64, 0x0081, "fdeData_->solar_azimuth_angle_rad", "double");
  ICP_ADD(b, d->environmentalData, 64, 0x0083, "fdeData_->environmentalData", "struct FDEEnvironmentalData");
  ICP_ADD(b, d->GS, 8, 0x0583, "fdeData_->GS", "double");
  ICP_ADD(b, d->FSI_apply_pushback_speed_active, 64, 0x0680, "fdeData_->FSI_apply_pushback_speed_active",
          "unsigned char");
  ICP_ADD(b, d->FSI_apply_pushback_speed, 64, 0x0681, "fdeData_->FSI_apply_pushback_speed", "double");
  ICP_ADD(b, d->pilot_acceleration_Z, 64, 0x0581, "fdeData_->pilot_acceleration_Z", "double");
  b.Install(d->header, 0x2000, "FdeSystem: could not dedicate memory to ICP");
  // The flight model's records are doubles throughout, but for the
  // environment's weather bytes.
  const auto doubles = [](const char* type, size_t size) {
    IcpRecordFloatsBuilder().Doubles(0, size / sizeof(double)).Register(type, size);
  };
  doubles("struct FDESystemPositionType", sizeof(FDESystemPositionType));
  doubles("struct FDEEngineParamsData", sizeof(FDEEngineParamsData));
  doubles("struct FDEFlightInstrumentsData", sizeof(FDEFlightInstrumentsData));
  IcpRecordFloatsBuilder()
      .Doubles(offsetof(FDEEnvironmentalData, OAT_C), 8)
      .Doubles(offsetof(FDEEnvironmentalData, relativeLateralWind_mps), 2)
      .Register("struct FDEEnvironmentalData", sizeof(FDEEnvironmentalData));

  // Read once when the block is made; the flight-model bridge applies them.
  const SettingsTable* settings = GetSettings(registry);
  d->elevatorEffectiveness = FlightControlsSetting(settings, "ELEVATOR_EFFECTIVENESS", 1.0);
  d->aileronsEffectiveness = FlightControlsSetting(settings, "AILERONS_EFFECTIVENESS", 1.0);
  d->ruddersEffectiveness = FlightControlsSetting(settings, "RUDDERS_EFFECTIVENESS", 1.0);
  d->pedalsSteeringEffectiveness = FlightControlsSetting(settings, "PEDALS_STEERING_EFFECTIVENESS", 1.0);
  d->yawDueToPropwash = FlightControlsSetting(settings, "YAW_DUE_TO_PROPWASH", 1.0);
  d->turbulenceFactor = FlightControlsSetting(settings, "TURBULENCE_FACTOR", 1.0);
  d->autoRudderFactor = FlightControlsSetting(settings, "AUTO_RUDDER_FACTOR", 0.5);

  RegisterBlock(registry, kFDEBlockKey, d, kFDEIcpKey, &d->header);
  return d;
}

void ReleaseFDESystemData(CProp* registry) {
  auto* d = registry->get<FDESystemData>(kFDEBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kFDEBlockKey, d, kFDEIcpKey, &d->header);
}
