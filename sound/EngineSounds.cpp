/*
 * Makes the engine and propeller voices and connects the sound steps to the shared data blocks.
 * LoadEngineSounds has to run first: it fills the bank, puts an equaliser on each idle voice and
 * resets the filter state. After that UpdatePowerPlantSounds runs on every eighth pass, gathering
 * and filtering the inputs before the N1 and engine sounds are set from them. The inputs and the
 * filter state live in engine_sounds_ and last from pass to pass, while the voice port and the
 * step object are made anew for each call.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ErrorLog.h"
#include "platform/audio/Equaliser.h"
#include "sound/CSoundSystem.h"
#include "sound/EngineSoundSteps.h"

namespace {

// Upper bound of one chain: a larger count is cut to four rather than refused.
constexpr uint32_t kMaxEqualisers = 4;

// The power-plant steps' voice operations over the sound system's voice
// layer.
class EngineSoundVoices : public EngineVoicePort {
 public:
  explicit EngineSoundVoices(CSoundSystem& sound) : sound_(sound) {}

  void Play(int sound, float level, float ratio) override { sound_.PlaySound(Voice(sound), level, ratio); }
  void SetEqualiser(int sound, const audio::EqualiserParameters& parameters) override {
    SoundVoice* voice = Voice(sound);
    // The result is not looked at: a voice left without its equaliser plays
    // unshaped, and every value set here lies inside the effect's ranges.
    if (voice && voice->voice) (void)voice->voice->SetEffectParameters(0, &parameters, sizeof parameters);
  }

 private:
  // An index outside the bank gives null, so SetEqualiser tests the slot first and then the voice
  // in it, which may not have been created.
  SoundVoice* Voice(int sound) {
    return sound >= 0 && sound < kEngineSoundCount ? &sound_.engine_sounds_.bank[sound] : nullptr;
  }

  CSoundSystem& sound_;
};

// A NaN or infinity that entered a running filter would stay in it, so such a value is stopped
// here, before it is stored.
void Take(double& kept, double value) {
  if (std::isfinite(value)) kept = value;
}

// A null block leaves its inputs as they were, which is zero until the first good reading after a
// load. Propeller speed is an integer and needs no finite test.
void GatherEngineSoundInputs(const CSoundSystem& s, EngineSoundInputs& in) {
  if (s.FADEC_) {
    for (int e = 0; e < kEngineCount; ++e) {
      const auto& sensors = s.FADEC_->FADEC_engines[e].sensors;
      Take(in.nh_pct[e], sensors.Nh);
      in.prop_rpm[e] = sensors.prop_rpm;
      Take(in.prop_torque_pct[e], sensors.prop_trq);
    }
  }
  if (s.PCU_) {
    for (int e = 0; e < kEngineCount; ++e) Take(in.blade_angle_rad[e], s.PCU_->PCUs[e].outs_.real_prop_beta);
  }
  if (s.fdeData_) {
    for (int e = 0; e < kEngineCount; ++e) Take(in.excess_torque_ftlb[e], s.fdeData_->engine_Params[e].excessTorque);
    Take(in.cas_kt, s.fdeData_->flightInstrumentData.IAS_kt);
    Take(in.ax_fps2, s.fdeData_->position.ax_fps2);
  }
  if (s.Sound_) {
    in.view_type = AtomicLoad(s.Sound_->viewType);
    in.camera_class = AtomicLoad(s.Sound_->cameraClass);
    Take(in.listener_heading_rad, s.Sound_->listener_heading);
  }
}

}  // namespace

void CSoundSystem::LoadEngineSounds() {
  EngineSoundState& bank = engine_sounds_;
  for (SoundVoice& voice : bank.bank) voice = SoundVoice{};
  for (int e = 0; e < kEngineCount; ++e) {
    audio::Voice* target = group(e == 0 ? kLeftEngineGroup : kRightEngineGroup).voice;
    for (int i = 0; i < kEngineSoundsPerEngine; ++i) {
      const EngineSoundBankEntry& entry = EngineSoundBank[i];
      // A group whose voice could not be made is no send target: the voice
      // then goes to the output.
      CreateRoutedVoice(bank.bank[EngineSoundIndex(e, static_cast<EngineSound>(i))], entry.file, target, entry.flags,
                        0);
    }
  }
  // Filters and hold-offs restart with the new bank, so nothing carries over from the voices just
  // replaced.
  bank.steps = EngineStepState{};
  for (EngineChannelState& engine : bank.steps.engines) engine.equaliser = kIdleEqualiserAtLoad;
  // One effect per idle voice is enough, because SetEqualiser addresses effect 0 of the chain.
  for (const int idle : {EngineSoundIndex(0, kIdleInsideSound), EngineSoundIndex(1, kIdleInsideSound),
                         EngineSoundIndex(0, kIdleOutsideSound), EngineSoundIndex(1, kIdleOutsideSound)}) {
    if (bank.bank[idle].voice) (void)CreateEqualizerChain(bank.bank[idle], 1);
  }
  bank.inputs = EngineSoundInputs{};
}

// Builds the chain first and hands it over in one piece. A failed creation ends the loop but keeps
// the effects already made: with three asked for and the second failing, the voice gets one effect
// and effect_count is 1.
EffectChainDescription CSoundSystem::CreateEqualizerChain(SoundVoice& voice, uint32_t count) {
  EffectChainDescription description;
  if (!voice.voice) return description;
  std::vector<std::unique_ptr<audio::Effect>> chain;
  for (uint32_t i = 0; i < count && i < kMaxEqualisers; ++i) {
    std::unique_ptr<audio::Effect> effect;
    const audio::Result result = audio::CreateFX(&effect);
    if (result != audio::kOk || !effect) {
      // The voice then plays without (that) equaliser.
      LogBaseError("CSoundSystem:CreateFX fail: ", result != audio::kOk ? result : audio::kFail);
      break;
    }
    chain.push_back(std::move(effect));
  }
  if (chain.empty()) return description;
  description.effect_count = static_cast<uint32_t>(chain.size());
  // The voice takes the effects over: the sound system keeps no reference.
  (void)voice.voice->SetEffectChain(std::move(chain));
  return description;
}

// Passes 0, 8, 16 and so on do the work. Filtering goes first so that both sound steps see values
// of the same pass.
void CSoundSystem::UpdatePowerPlantSounds() {
  if (PassCounter() % EngineSoundSteps::kStepPasses != 0) return;
  FilterPowerPlantInputs();
  UpdateN1Sounds(ViewPitchFactor);
  UpdateEngineSounds(ViewPitchFactor);
}

void CSoundSystem::FilterPowerPlantInputs() {
  GatherEngineSoundInputs(*this, engine_sounds_.inputs);
  EngineSoundVoices voices(*this);
  EngineSoundSteps(engine_sounds_.inputs, engine_sounds_.steps, voices).FilterInputs();
}

// Gathers the inputs again rather than relying on the filter step, so a call made by itself also
// starts from current block values.
void CSoundSystem::UpdateN1Sounds(float p) {
  GatherEngineSoundInputs(*this, engine_sounds_.inputs);
  EngineSoundVoices voices(*this);
  EngineSoundSteps(engine_sounds_.inputs, engine_sounds_.steps, voices).UpdateN1Sounds(p);
}

void CSoundSystem::UpdateEngineSounds(float p) {
  GatherEngineSoundInputs(*this, engine_sounds_.inputs);
  EngineSoundVoices voices(*this);
  EngineSoundSteps(engine_sounds_.inputs, engine_sounds_.steps, voices).UpdateEngineSounds(p);
}
