#include "sound/CSoundSystem.h"

#include <cmath>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/CockpitInterfaceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ErrorLog.h"
#include "framework/SettingsTable.h"

namespace {

// The listener cone: full volume within 150 degrees ahead, 0.75 behind.
constexpr audio::Cone kListenerCone{2.6179938f, 5.7595868f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};

}  // namespace

CSoundSystem::CSoundSystem(CProp* registry) : BlockSystem(registry, 0) {
  // Blocks in the order the sound system has always fetched them: whichever
  // system comes first creates a block.
  Sound_ = block_;
  airData_ = GetAirdataSystemData(registry);
  fdeData_ = GetFDESystemData(registry);
  electricsData_ = GetElectricalSystemData(registry);
  FADEC_ = GetFADECSystemData(registry);
  FlightControls_ = GetFlightControlsSystemData(registry);
  PCU_ = GetPCUSystemData(registry);
  StatesData_ = GetStatesSystemData(registry);
  CautionWarning_ = GetCautionWarningSystemData(registry);
  EGPWS_ = GetEGPWSSystemData(registry);
  TCAS_ = GetTCASSystemData(registry);
  Stall_ = GetStallSystemData(registry);
  AFCS_ = GetAFCSSystemData(registry);
  Fire_ = GetFireSystemData(registry);
  PSEU_ = GetPSEUSystemData(registry);
  FDR_ = GetFDRSystemData(registry);
  Nav_ = GetNavSystemData(registry);
  NavData_ = GetNavDataSystemData(registry);
  Audio_ = GetAudioSystemData(registry);
  Cabin_ = GetCabinSystemData(registry);
  EFISdata_ = GetEFISSystemData(registry);
  Air_ = GetAirSystemData(registry);
  CockpitInterface_ = GetCockpitInterfaceSystemData(registry);
  Antiice_ = GetAntiiceSystemData(registry);
  Hydraulical_ = GetHydraulicalSystemData(registry);
  SharedCockpit_ = GetSharedCockpitSystemData(registry);

  settings_ = GetSettings(registry);
  if (StatesData_) {
    const char* folder = StatesData_->installFolder;
    aircraft_folder_.assign(folder, strnlen(folder, StatesSystemData::kInstallFolderChars));
  }
  startup_countdown_ = kStartupUpdates;
  global_focus_ = static_cast<uint8_t>(SoundSetting("GlobalFocus"));
  // Until the host interface reports a view, an outside view is assumed.
  if (Sound_) Sound_->viewType = 2;
  // The music channel draws its first track from the module's generator,
  // which the states system seeds at start; seeding it again here would
  // change the other systems' draws.
  constructed = 1;
}

// The cockpit-interface block is freed with the sound system, so that no
// registry name outlives it.
CSoundSystem::~CSoundSystem() {
  if (startup_countdown_ == 0) {
    FreeMusicList();
    ReleaseVoices();
    if (main_output_.voice) main_output_.voice->DestroyVoice();
    if (headphone_output_.voice && headphone_output_.voice != main_output_.voice)
      headphone_output_.voice->DestroyVoice();
    main_output_.voice = nullptr;
    headphone_output_.voice = nullptr;
    engine_.reset();
    startup_countdown_ = kStartupUpdates;
  }
  ReleaseCockpitInterfaceSystemData(registry_);
}

int32_t CSoundSystem::SoundSetting(const char* key) const {
  return settings_ ? settings_->GetRoundedOr("SOUND", key, 0) : 0;
}

void CSoundSystem::InitAudio(uint8_t win7_compatibility) {
  // The apartment choice of the original platform has no counterpart here;
  // the flag is taken and has no effect.
  (void)win7_compatibility;
  engine_ = audio::XAudio2Create();
  if (!engine_) {
    LogBaseError("CSoundSystem:XAudio2Create fail; ", audio::kFail);
    return;
  }
  for (auto& slot : voices_) slot = nullptr;
  voice_count_ = 0;
  for (auto& slot : group_table_) slot = nullptr;
  group_count_ = 0;
  positioned_.listener_cone = kListenerCone;
  positioned_.listener = audio::Listener{};
  positioned_.listener.front = {0, 0, -1};
  positioned_.listener.top = {0, 1, 0};
  positioned_.listener.position = {0, 0, 0};
  positioned_.listener.cone = &positioned_.listener_cone;
  positioned_.last_view_type = 255;
  ViewPitchFactor = 1.0f;
}

void CSoundSystem::Update() {
  if (startup_countdown_ == 1) {
    InitAudio(static_cast<uint8_t>(SoundSetting("Win7CompatibilityMode")));
    // Without an engine nothing more is set up: no outputs, groups or voices,
    // and every later call on them finds nothing to do.
    if (engine_) {
      SelectDevice();
      if (engine_) {
        LoadRouting();
        LoadBank();
      }
    }
    startup_countdown_ = 0;
  } else if (startup_countdown_ > 0) {
    --startup_countdown_;
    return;
  }
  if (!Sound_) return;

  // Voices play on in the mixer whatever the sound work does; one update is
  // one tick of the module's clock.
  if (engine_) engine_->Advance(kTickMilliseconds);

  const uint8_t view_type = AtomicLoad(Sound_->viewType);
  if (view_type == 0) return;

  if (!pause_seen_) {
    const float speed =
        AtomicLoad(Sound_->speedPitchFlag) != 0 && fdeData_ ? static_cast<float>(fdeData_->GS) : 0.0f;
    Update3D(static_cast<float>(Sound_->listener_x), static_cast<float>(Sound_->listener_y),
             static_cast<float>(Sound_->listener_z), static_cast<float>(Sound_->listener_pitch),
             static_cast<float>(Sound_->listener_heading), static_cast<float>(Sound_->listener_bank),
             Sound_->listener_distance, view_type, speed);
  }

  UpdateEventSounds();
  UpdateRadioAudio();
  UpdateCabinAudio();
  UpdateDynamicsSounds();
  UpdatePowerPlantSounds();

  // Silence while the host is paused, and for 63 updates after the last
  // paused one, so the sounds do not blare for the frames it takes the
  // systems to settle after a pause.
  pause_seen_ = AtomicLoad(Sound_->hostPaused) != 0 ? 1 : 0;
  if (pause_seen_) hold_counter_ = 64;
  const uint8_t muted = hold_counter_ != 0 ? 1 : 0;
  if (muted != muted_) {
    SetOutputMuted(main_output_, muted != 0);
    SetOutputMuted(headphone_output_, muted != 0);
    muted_ = muted;
  }
  if (hold_counter_ != 0) --hold_counter_;
}
