#include <cstddef>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/FmsSensors.h"
#include "framework/CStatesSystem.h"

namespace {

constexpr const char* kAdcInputFail = "ADC INPUT FAIL";
constexpr const char* kAltitudeInvalid = "ALTITUDE INVALID";
constexpr const char* kAhrsInputFail = "AHRS INPUT FAIL";

// The IRS breaker: row 2, column 11 of the avionics grid.
constexpr int kIrsBreakerRow = 2;
constexpr int kIrsBreakerColumn = 11;
static_assert(offsetof(ElectricalSystemData, CBs.Avionics[kIrsBreakerRow][kIrsBreakerColumn]) == 10746);

}  // namespace

electricsCBType* CFMSSystem::IrsBreaker() const {
  if (!electricalData) return nullptr;
  return &electricalData->CBs.Avionics[kIrsBreakerRow][kIrsBreakerColumn];
}

void CFMSSystem::UpdateFmsSensors(FMCUnitType& unit) {
  UpdateIrs(unit);
  UpdateGps(unit);
  UpdateFmsPosition(unit);
  CopySensorValues(unit);
  CheckSensorMessages(unit);
}

void CFMSSystem::UpdateIrs(FMCUnitType& unit) {
  electricsCBType* cell = IrsBreaker();
  if (cell) cell->load = 0;  // the IRS draws nothing from the breaker's budget
  const FDESystemPositionType& pos = fdeData->position;
  const IrsInputs in{
      .cell_powered = cell && cell->powered != 0,
      .on_ground = pseuData && pseuData->outputs.WOW != 0,
      .magnetic_heading_rad = fdeData->flightInstrumentData.magHeading_rad,
      .bank_rad = pos.bank_rad,
      .pitch_rad = pos.pitch_rad,
      .latitude_rad = pos.latitude_rad,
      .longitude_rad = pos.longitude_rad,
      .ground_speed_kt = fdeData->GS,
  };
  StepIrs(unit.sensorData.IRS_, irsAlignCounter[UnitIndex(unit)], in);
}

void CFMSSystem::UpdateGps(FMCUnitType& unit) {
  const FDESystemPositionType& pos = fdeData->position;
  const GpsInputs in{
      .unit_powered = unit.eventState.POWER_avail != 0,
      // Bit 4 of the changed bits: the pass count became a multiple of 16.
      .is_filter_pass = (fmsChangedBits & 0x10) != 0,
      .sample_seconds = unit.sensorData.gmtSeconds,
      .track_rad = fdeData->flightInstrumentData.track_rad,
      .true_heading_rad = pos.heading_rad,
      .latitude_rad = pos.latitude_rad,
      .longitude_rad = pos.longitude_rad,
      .ground_speed_kt = fdeData->GS,
  };
  StepGps(unit.sensorData.GPS_, in);
}

// The FMS position is the flight model's own; the IRS and GPS serve the pages
// and the navigation-performance checks.
void CFMSSystem::UpdateFmsPosition(FMCUnitType& unit) {
  unit.sensorData.latitude = fdeData->position.latitude_rad;
  unit.sensorData.longitude = fdeData->position.longitude_rad;
  unit.nav.anpValue = SelectActualNavPerformance(block_->FMC[0].sensorData.GPS_, block_->FMC[1].sensorData.GPS_);
}

void CFMSSystem::CopySensorValues(FMCUnitType& unit) {
  FMCSensorDataType& s = unit.sensorData;
  s.magneticHeading = fdeData->flightInstrumentData.magHeading_rad;
  s.track = s.GPS_.track;
  s.bank = fdeData->position.bank_rad;
  s.pitch = fdeData->position.pitch_rad;
  s.trueAirspeed = fdeData->flightInstrumentData.TAS_kt;
  s.groundSpeed = fdeData->GS;
  if (airData) s.altitude = airData->ADC[UnitIndex(unit)].outputs.altitude;
  // Taken after the GPS step, which so sees the previous pass's seconds.
  // The record is rewritten byte by byte on another thread: copied whole.
  if (statesData) s.gmtSeconds = ReadGmtTime(*statesData).time_sec;
}

void CFMSSystem::CheckSensorMessages(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  if (airData) {
    const uint8_t adc_failed = airData->ADC[u].outputs.invalid;
    if (!adc_failed) {
      ClearFmsMessage(unit, kAdcInputFail);
      ClearFmsMessage(unit, kAltitudeInvalid);
    } else if (!lastAdcFailed[u]) {
      // Once per failure, not on every failed pass.
      PostFmsMessage(unit, kAdcInputFail);
      PostFmsMessage(unit, kAltitudeInvalid);
    }
    lastAdcFailed[u] = adc_failed;
  }
  // The heading message stays until the pilot clears it on the message page.
  if (ahrsRecord[u]) {
    const uint8_t heading_valid = ahrsRecord[u]->outputs.hdg_Valid;
    if (!heading_valid && lastAhrsHeadingValid[u]) PostFmsMessage(unit, kAhrsInputFail);
    lastAhrsHeadingValid[u] = heading_valid;
  }
}
