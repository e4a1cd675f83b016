/*
 * Provides the shared state of two attitude and heading reference units through the registry. The
 * first request allocates a zeroed block, fills its descriptor table with the help of one function
 * per group of variables, sets the start values and only then publishes both keys; later requests
 * return the running block as it is. Each helper takes a unit together with its number, which
 * UnitName works into the variable's registered name. Release removes the keys and frees the
 * block, but the name texts stay.
 */
#include "blocks/AHRSSystemData.h"

#include <mutex>
#include <set>
#include <string>

#include "framework/CProp.h"

namespace {

// "AHRS_->AHRS[unit]." + path. Descriptors keep pointers to their names for
// the life of the process; a set keeps each text once, at a fixed address.
const char* UnitName(int unit, const char* path) {
  // The lock lets several threads build names at once without corrupting the shared set.
  static std::mutex mutex;
  static std::set<std::string> names;
  std::lock_guard lock(mutex);
  // For unit 1 and path ext_failed this gives AHRS_->AHRS[1].ext_failed. insert yields the stored
  // element whether or not the text is new, and a std::set does not move its elements, so building
  // the table again after a release reuses the same pointers.
  return names.insert("AHRS_->AHRS[" + std::to_string(unit) + "]." + path).first->c_str();
}

// n serves only the name, so it has to be the index of u in AHRS[]; a mismatch would list one
// unit's storage under the other's name.
void AddSwitchesAndLamps(IcpTableBuilder& b, AHRSUnitType& u, int n) {
  ICP_ADD(b, u.controls.DGSlewLeft_Switch_pressed, 32, 0x0008, UnitName(n, "controls.DGSlewLeft_Switch_pressed"),
          "unsigned char");
  ICP_ADD(b, u.controls.DGSlewRight_Switch_pressed, 32, 0x0009, UnitName(n, "controls.DGSlewRight_Switch_pressed"),
          "unsigned char");
  ICP_ADD(b, u.controls.AlignSwitchPressed, 32, 0x0009, UnitName(n, "controls.AlignSwitchPressed"), "unsigned char");
  ICP_ADD(b, u.outputs.alignIndicator, 32, 0x0013, UnitName(n, "outputs.alignIndicator"), "unsigned char");
  ICP_ADD(b, u.outputs.slaveIndicator, 32, 0x0013, UnitName(n, "outputs.slaveIndicator"), "unsigned char");
  ICP_ADD(b, u.outputs.basicIndicator, 32, 0x0013, UnitName(n, "outputs.basicIndicator"), "unsigned char");
}

void AddOutputs(IcpTableBuilder& b, AHRSUnitType& u, int n) {
  ICP_ADD(b, u.outputs.Pitch_rad, 0, 0x0000, UnitName(n, "outputs.Pitch_rad"), "double");
  ICP_ADD(b, u.outputs.Bank_rad, 0, 0x0000, UnitName(n, "outputs.Bank_rad"), "double");
  ICP_ADD(b, u.outputs.THDG_rad, 0, 0x0000, UnitName(n, "outputs.THDG_rad"), "double");
  ICP_ADD(b, u.outputs.accel_Long, 0, 0x0000, UnitName(n, "outputs.accel_Long"), "double");
  ICP_ADD(b, u.outputs.accel_Lat, 0, 0x0000, UnitName(n, "outputs.accel_Lat"), "double");
  ICP_ADD(b, u.outputs.accel_Vert, 0, 0x0000, UnitName(n, "outputs.accel_Vert"), "double");
  ICP_ADD(b, u.outputs.vSpeed, 0, 0x0000, UnitName(n, "outputs.vSpeed"), "double");
  ICP_ADD(b, u.outputs.MHDG_rad, 0, 0x0000, UnitName(n, "outputs.MHDG_rad"), "double");
  ICP_ADD(b, u.outputs.att_Valid, 32, 0x0000, UnitName(n, "outputs.att_Valid"), "unsigned char");
  ICP_ADD(b, u.outputs.hdg_Valid, 32, 0x0000, UnitName(n, "outputs.hdg_Valid"), "unsigned char");
  ICP_ADD(b, u.outputs.vSpeed_Valid, 32, 0x0000, UnitName(n, "outputs.vSpeed_Valid"), "unsigned char");
  // Covers all 112 bytes of sensors in one entry; for unit 1 this is the only entry that includes
  // its sensed roll, pitch and yaw rates.
  ICP_ADD(b, u.sensors, 0, 0x0000, UnitName(n, "sensors"), "struct AHRSSensorsType");
}

void AddModes(IcpTableBuilder& b, AHRSUnitType& u, int n) {
  ICP_ADD(b, u.powerOnTestProgress, 64, 0x0100, UnitName(n, "powerOnTestProgress"), "int");
  ICP_ADD(b, u.OperationalTestProgress, 64, 0x0100, UnitName(n, "OperationalTestProgress"), "int");
  ICP_ADD(b, u.alignmentMode, 64, 0x0100, UnitName(n, "alignmentMode"), "int");
  ICP_ADD(b, u.DG_mode, 64, 0x0100, UnitName(n, "DG_mode"), "unsigned char");
  ICP_ADD(b, u.SLAVE_mode, 64, 0x0100, UnitName(n, "SLAVE_mode"), "unsigned char");
  ICP_ADD(b, u.BASIC_mode, 64, 0x0100, UnitName(n, "BASIC_mode"), "unsigned char");
}

}  // namespace

AHRSSystemData* GetAHRSSystemData(CProp* registry) {
  if (auto* existing = registry->get<AHRSSystemData>(kAHRSBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<AHRSSystemData>(kAHRSBlockKey);
  if (!d) return nullptr;

  AHRSUnitType& u0 = d->AHRS[0];
  AHRSUnitType& u1 = d->AHRS[1];
  IcpTableBuilder b;
  AddSwitchesAndLamps(b, u0, 0);
  AddSwitchesAndLamps(b, u1, 1);
  ICP_ADD(b, d->AHRS_mag_input_from_FS_rad, 0, 0x0000, "AHRS_->AHRS_mag_input_from_FS_rad", "double");
  ICP_ADD(b, u0.sensors.speed_Roll, 32, 0x0002, UnitName(0, "sensors.speed_Roll"), "double");
  ICP_ADD(b, u0.sensors.speed_Pitch, 32, 0x0001, UnitName(0, "sensors.speed_Pitch"), "double");
  ICP_ADD(b, u0.sensors.speed_Yaw, 32, 0x0003, UnitName(0, "sensors.speed_Yaw"), "double");
  AddOutputs(b, u0, 0);
  AddOutputs(b, u1, 1);
  for (int unit = 0; unit < 2; ++unit) {
    ICP_ADD(b, d->AHRS[unit].ext_failed, 32, 0x1000, UnitName(unit, "ext_failed"), "unsigned char");
    ICP_ADD(b, d->AHRS[unit].ext_flux_valve_fail, 32, 0x1000, UnitName(unit, "ext_flux_valve_fail"), "unsigned char");
  }
  AddModes(b, u0, 0);
  AddModes(b, u1, 1);
  b.Install(d->header, 0xA000);

  // Both units start their power-on test part-way; each unit carries its own
  // index so that it can find the other side.
  u0.powerOnTestProgress = 575;
  u1.powerOnTestProgress = 575;
  // Already 0 from the allocation; the 1 below is what tells the units apart.
  u0.sideIndex = 0;
  u1.sideIndex = 1;

  // Comes after the start values, so that a look-up by key does not find the block with its test
  // counters still at 0.
  RegisterBlock(registry, kAHRSBlockKey, d, kAHRSIcpKey, &d->header);
  return d;
}

void ReleaseAHRSSystemData(CProp* registry) {
  auto* d = registry->get<AHRSSystemData>(kAHRSBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kAHRSBlockKey, d, kAHRSIcpKey, &d->header);
}
