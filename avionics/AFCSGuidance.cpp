// The guidance commands of a flight guidance module: each mode's kind of
// command and reference, then the inner loops.
#include "avionics/CAFCSSystem.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"

namespace {

enum CommandKind : uint8_t { kNoCommand = 0, kBankOrPitch = 1, kHeadingOrVs = 2 };

}  // namespace

void CAFCSSystem::ComputeTargets(int /*i*/, FGMType& fgm, const AHRSUnitType& /*ahrs*/,
                                 const airdataDataADCType& /*adc*/, const NavSourceType& source) {
  switch (fgm.current_lat_mode) {
    case 0: fgm.lat_cmd_kind = kNoCommand; break;
    case 1:
    case 2: fgm.lat_cmd_kind = kBankOrPitch; break;
    case 6: fgm.lat_cmd_kind = FmsUnitFor(source).nav.steer_by_bank == 0 ? kHeadingOrVs : kBankOrPitch; break;
    default: fgm.lat_cmd_kind = kHeadingOrVs; break;
  }
  switch (fgm.current_vert_mode) {
    case 0: fgm.vert_cmd_kind = kNoCommand; break;
    case 1:
    case 4:
    case 7: fgm.vert_cmd_kind = kBankOrPitch; break;
    default: fgm.vert_cmd_kind = kHeadingOrVs; break;
  }
}

void CAFCSSystem::ComputeCommands(int /*i*/, FGMType& fgm, const AHRSUnitType& /*ahrs*/,
                                  const airdataDataADCType& /*adc*/, const NavSourceType& /*source*/) {
  fgm.valid = 1;
  // A module without a command on either axis has nothing to fly.
  if (fgm.lat_cmd_kind == kNoCommand || fgm.vert_cmd_kind == kNoCommand) fgm.valid = 0;
}
