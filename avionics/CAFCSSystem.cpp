#include "avionics/CAFCSSystem.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"

namespace {

constexpr uint8_t kModuleBreakerLoad = 20;

// The breaker cell of a module: FGM 1 (and the AFCS itself) on cell 7 of
// avionics row 7, FGM 2 on cell 7 of row 6.
electricsCBType& ModuleBreaker(ElectricalSystemData& e, int i) { return e.CBs.Avionics[i == 0 ? 7 : 6][7]; }

}  // namespace

CAFCSSystem::CAFCSSystem(CProp* registry)
    : BlockSystem(registry, 4),
      StatesData_(GetStatesSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      Stall_(GetStallSystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      FMC_(GetFMCSystemData(registry)),
      SharedCockpit_(GetSharedCockpitSystemData(registry)),
      HGS_(GetHGSSystemData(registry)) {
  AFCSSystemData& d = *block_;
  d.autopitchDisconnect = d.pitchChannelFSIDisconnect = d.rollChannelFSIDisconnect = 0;
  d.QTG_AP_limits_force_OFF = d.QTG_YD_force_OFF = 0;
  // Rounded half up and held to the byte, whatever the file says.
  const double sync = StatesData_->settings.GetDouble("EFIS", "AFCS_FSX_SYNC", 0.0);
  d.host_sync = SaturatingCast<uint8_t>(std::floor(sync + 0.5));
  disconnectHoldCount = 0;
  constructed = 1;
  d.initialised = 0;
  d.owner = AFCSOwnerHandles::Register(this);
}

CAFCSSystem::~CAFCSSystem() {
  AFCSOwnerHandles::Release(block_->owner);
  block_->owner = 0;
  block_->initialised = 0;
}

double CAFCSSystem::AngleDiff(double a_deg, double b_deg) {
  auto into_circle = [](double deg) {
    if (deg >= 360.0) deg -= 360.0;
    if (deg < 0.0) deg += 360.0;
    return deg;
  };
  return BinaryAngleDifference_deg(into_circle(a_deg), into_circle(b_deg));
}

void CAFCSSystem::Update() {
  AFCSSystemData& d = *block_;
  std::atomic_ref<uint8_t> load_pending(d.situation_load_pending);
  // A saved situation is being loaded and the aircraft repositioned: nothing
  // to fly until it stands.
  if (load_pending.load() != 0 && fdeData_->commendReposition != 0) return;

  if (d.initialised == 0) {
    Init();
    d.outputs.AP_diseng_warning = 0;
    rollServoGain = 0.75;
    savedSide = 1;
    yawDamperGain = 0.5;
    d.initialised = 1;
  }
  LatchButton();
  UpdateFGMs();
  UpdateAutopilot();
  AutoTrim();
  YawDamper();
  UpdateLamps();
  ReleaseButtons();
  SyncSharedCockpit();
  load_pending.store(0);
}

void CAFCSSystem::Init() {
  AFCSSystemData& d = *block_;
  for (int i = 0; i < 2; ++i) {
    FGMType& fgm = d.FGM[i];
    fgm.index = static_cast<uint8_t>(i);
    // No mode has this value, so the first mode of each axis is highlighted.
    fgm.prev_lat_mode = fgm.prev_vert_mode = 25;
    moduleAhrsIndex[i] = static_cast<uint8_t>(i);
    altitudeCaptured[i] = 0;
    hdgSelBoostTimer[i] = 0;
    rollGain[i] = 0.0;
    turnRateError[i] = 0.0;
    filteredAirspeed[i] = 0.0;
    bankCompensation[i] = 0.0;
  }
  // The selected altitude is the EFIS's to write, its start value too.
}

void CAFCSSystem::UpdateFGMs() {
  AFCSSystemData& d = *block_;
  wheelSteps = d.inputs.pitch_wheel_delta;
  // FGM 2 sees the event even when FGM 1 consumed it.
  const uint8_t event = buttonEvent;
  UpdateFGM(0);
  buttonEvent = event;
  UpdateFGM(1);
  EFISdata_->headingBugTurnDirection = 0;

  FGMType& fgm1 = d.FGM[0];
  FGMType& fgm2 = d.FGM[1];
  if (fgm1.valid) {
    fgm2.FD_lat_cmd = fgm1.FD_lat_cmd;
    fgm2.FD_vert_cmd = fgm1.FD_vert_cmd;
    fgm2.bank_cmd = fgm1.bank_cmd;
    fgm2.pitch_cmd = fgm1.pitch_cmd;
  }
  if (!(fgm1.valid && fgm2.valid)) {
    if (fgm1.valid) d.outputs.FGMMaster = 0;
    if (fgm2.valid) d.outputs.FGMMaster = 1;
  }
  d.outputs.BC_source = backCourseSource[0] != 0 ? backCourseSource[0] : backCourseSource[1];
  // Both modules have applied this pass's steps.
  d.inputs.pitch_wheel_delta = 0;
}

void CAFCSSystem::UpdateFGM(int i) {
  AFCSSystemData& d = *block_;
  FGMType& fgm = d.FGM[i];
  uint8_t side = d.outputs.HSISEL_side_indicator / 2 != 0 ? 1 : 0;
  if (d.outputs.dual_coupled) side = static_cast<uint8_t>(i);

  // The side's PFD selections. A selection outside its array (from a
  // situation file or the exchange) falls back to the side's own unit and
  // receiver.
  const EFIS_PFD_DataType& pfd = side == 0 ? EFISdata_->PFD1_ : EFISdata_->PFD2_;
  const uint8_t ahrs_index = pfd.ahrsSource < 2 ? pfd.ahrsSource : side;
  const uint8_t adc_index = pfd.adcSource < 2 ? pfd.adcSource : side;
  const AHRSUnitType& ahrs = AHRS_->AHRS[ahrs_index];
  moduleAhrsIndex[i] = ahrs_index;
  const airdataDataADCType& adc = airData_->ADC[adc_index];
  const NavSourceType& source = PfdSource(side);
  const int32_t heading_bug = side == 0 ? EFISdata_->bugs.HDG_L_bug : EFISdata_->bugs.HDG_R_bug;

  fgm.side = side;
  electricsCBType& breaker = ModuleBreaker(*electricsData_, i);
  fgm.valid = breaker.powered != 0 && fgm.failed == 0 && ahrs.outputs.vSpeed_Valid != 0 &&
                      ahrs.outputs.att_Valid != 0 && ahrs.outputs.hdg_Valid != 0 && adc.outputs.invalid == 0
                  ? 1
                  : 0;
  ModuleBreaker(*electricsData_, 0).load = kModuleBreakerLoad;
  ModuleBreaker(*electricsData_, 1).load = kModuleBreakerLoad;

  if (fgm.valid) {
    UpdateModes(i, fgm, ahrs, adc, source, heading_bug, EFISdata_->headingBugTurnDirection);
    ComputeTargets(i, fgm, ahrs, adc, source);
    if (fdeData_->commendReposition == 0) ComputeCommands(i, fgm, ahrs, adc, source);
  }
  if (!fgm.valid) {
    // A module without sensors or without a command starts again from no
    // mode. Its failure byte belongs to whoever injected the failure, so it
    // survives the clearing.
    const uint8_t failed = fgm.failed;
    std::memset(&fgm, 0, sizeof fgm);
    fgm.index = static_cast<uint8_t>(i);
    fgm.failed = failed;
    d.outputs.AP_engaged = 0;
  }
}

const FMCUnitType& CAFCSSystem::FmsUnitFor(const NavSourceType& source) const {
  return FMC_->FMC[source.slot_index == 7 ? 0 : 1];
}

const NavSourceType& CAFCSSystem::PfdSource(int side) const {
  const EFIS_PFD_DataType& pfd = side == 0 ? EFISdata_->PFD1_ : EFISdata_->PFD2_;
  const int own_slot = side == 0 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2;
  return Nav_->NavSources[pfd.NAVSource < NavSystemData::kSourceCount ? pfd.NAVSource : own_slot];
}

// The servos and the yaw damper close their loops on the unit the master
// module flies on, which is its side's selection: after a reversion to the
// other AHRS that is not the unit numbered like the module.
const AHRSUnitType& CAFCSSystem::MasterUnit() const {
  const uint8_t master = block_->outputs.FGMMaster;
  return AHRS_->AHRS[moduleAhrsIndex[master < 2 ? master : 0]];
}

bool CAFCSSystem::IsMasterUnitValid() const { return MasterUnit().outputs.att_Valid != 0; }
