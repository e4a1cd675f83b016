/*
 * Finds or creates the air data block that other code shares through the registry, and describes
 * its fields in a table of name, type text and flags. GetAirdataSystemData returns a block already
 * registered under kAirdataBlockKey; otherwise it allocates one, writes the start values, builds
 * the table and registers block and header last, so a lookup does not meet a half-built block.
 * ReleaseAirdataSystemData looks the block up by the same key and undoes this.
 */
#include "blocks/AirdataSystemData.h"

#include "framework/CProp.h"

namespace {

// Entries 0..4 and 5..9 of the table: the same five variables of each computer.
void AddComputer(IcpTableBuilder& b, airdataDataADCType& adc, int side) {
  // Row is the side, column the position of the ICP_ADD call below, so a new entry goes at the
  // same place in both rows and in the calls. Side 1 and n[2] give "airData_->ADC[1].sensors".
  static const char* const kNames[2][5] = {
      {"airData_->ADC[0].controls.barometricCorrectionRotaryDelta",
       "airData_->ADC[0].controls.barometricCorrectionSTDPush", "airData_->ADC[0].sensors",
       "airData_->ADC[0].outputs", "airData_->ADC[0].PowerAvailable"},
      {"airData_->ADC[1].controls.barometricCorrectionRotaryDelta",
       "airData_->ADC[1].controls.barometricCorrectionSTDPush", "airData_->ADC[1].sensors",
       "airData_->ADC[1].outputs", "airData_->ADC[1].PowerAvailable"},
  };
  const char* const* n = kNames[side];
  ICP_ADD(b, adc.controls.barometricCorrectionRotaryDelta, 4, 0x0008, n[0], "signed char");
  ICP_ADD(b, adc.controls.barometricCorrectionSTDPush, 4, 0x0008, n[1], "unsigned char");
  // Sensors and outputs are described as whole packed structs of 41 and 77 bytes, so a changed
  // member also changes what these entries cover.
  ICP_ADD(b, adc.sensors, 4, 0x0001, n[2], "struct airdataDataSensorsType");
  ICP_ADD(b, adc.outputs, 4, 0x0002, n[3], "struct airdataDataOutputType");
  ICP_ADD(b, adc.PowerAvailable, 4, 0x0003, n[4], "unsigned char");
}

}  // namespace

// Repeated calls give the same pointer and do not reset the settings. Null means the allocation
// failed and nothing was registered.
AirdataSystemData* GetAirdataSystemData(CProp* registry) {
  if (auto* existing = registry->get<AirdataSystemData>(kAirdataBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<AirdataSystemData>(kAirdataBlockKey);
  if (!d) return nullptr;

  // Both sides start at standard pressure so the displays read a setting before
  // the air-data system has run; each record knows its own side.
  for (int side = 0; side < 2; ++side) {
    // The block arrives zeroed, and 0 hPa lies outside the 800..1200 range of this setting.
    d->ADC[side].outputs.barometric_correction = 1013.0;
    d->ADC[side].sideIndex = static_cast<uint8_t>(side);
  }

  IcpTableBuilder b;
  AddComputer(b, d->ADC[0], 0);
  AddComputer(b, d->ADC[1], 1);
  ICP_ADD(b, d->controls_pitotStaticIsolationValveSwitch, 4, 0x0008,
          "airData_->controls_pitotStaticIsolationValveSwitch", "unsigned char");
  ICP_ADD(b, d->output_pitotStaticIsolationValveLightNorm, 4, 0x0011,
          "airData_->output_pitotStaticIsolationValveLightNorm", "unsigned char");
  ICP_ADD(b, d->output_pitotStaticIsolationValveLightIsol, 4, 0x0012,
          "airData_->output_pitotStaticIsolationValveLightIsol", "unsigned char");
  ICP_ADD(b, d->controls_Operational_Test_Switch, 32, 0x0008, "airData_->controls_Operational_Test_Switch",
          "unsigned char");
  ICP_ADD(b, d->output_WarningTone, 4, 0x0001, "airData_->output_WarningTone", "unsigned char");
  // These three already lie inside the ADC[0].outputs entry and get one of their own as well;
  // ADC[1] has no separate entries for them.
  ICP_ADD(b, d->ADC[0].outputs.altitude, 32, 0x0000, "airData_->ADC[0].outputs.altitude", "double");
  ICP_ADD(b, d->ADC[0].outputs.IAS, 32, 0x0001, "airData_->ADC[0].outputs.IAS", "double");
  ICP_ADD(b, d->ADC[0].outputs.TAS, 32, 0x0002, "airData_->ADC[0].outputs.TAS", "double");
  ICP_ADD(b, d->ADC[0].ext_failed, 32, 0x1202, "airData_->ADC[0].ext_failed", "unsigned char");
  ICP_ADD(b, d->ADC[1].ext_failed, 32, 0x1202, "airData_->ADC[1].ext_failed", "unsigned char");
  ICP_ADD(b, d->ADC[0].outputs.barometric_correction, 32, 0x0881, "airData_->ADC[0].outputs.barometric_correction",
          "double");
  ICP_ADD(b, d->ADC[1].outputs.barometric_correction, 32, 0x0883, "airData_->ADC[1].outputs.barometric_correction",
          "double");
  b.Install(d->header, 0x5000);

  RegisterBlock(registry, kAirdataBlockKey, d, kAirdataIcpKey, &d->header);
  return d;
}

void ReleaseAirdataSystemData(CProp* registry) {
  auto* d = registry->get<AirdataSystemData>(kAirdataBlockKey);
  // Nothing registered means nothing to free.
  if (!d) return;
  ReleaseBlock(registry, kAirdataBlockKey, d, kAirdataIcpKey, &d->header);
}
