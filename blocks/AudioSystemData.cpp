/*
 * Creates, describes and releases the shared audio block: radios, microphone and observer
 * controls, passenger address state and intercom volumes. BuildDescriptors adds the entries in a
 * fixed sequence, with helpers for the repeated radio groups and generated names for array
 * elements; GetAudioSystemData then installs the table in the block's header and registers both.
 * The name helpers keep their strings in function-local statics, so a block created after a
 * release uses the same strings again.
 */
#include "blocks/AudioSystemData.h"

#include <array>
#include <string>

#include "framework/CProp.h"

namespace {

// Generated descriptor names live as long as the process: descriptors keep
// pointers to them.
const char* ObserverVolumeControlName(int index) {
  // Built once, on the first call, and not changed afterwards, so the c_str() pointers stay valid.
  // Index 4 gives "Audio_->controls.Observer_volume_control[4]"; the index is not checked and must
  // be 0..13.
  static const auto names = [] {
    std::array<std::string, 14> n;
    for (int i = 0; i < 14; ++i) n[i] = "Audio_->controls.Observer_volume_control[" + std::to_string(i) + "]";
    return n;
  }();
  return names[index].c_str();
}

// Same scheme in two dimensions, with row 0..5 and column 0..7: (2, 5) gives
// "Audio_->hw_intercom_volumes_net[2][5]". The first call makes all 48 strings.
const char* IntercomNetName(int row, int column) {
  static const auto names = [] {
    std::array<std::array<std::string, 8>, 6> n;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c)
        n[r][c] = "Audio_->hw_intercom_volumes_net[" + std::to_string(r) + "][" + std::to_string(c) + "]";
    return n;
  }();
  return names[row][column].c_str();
}

// The radios' entries come in the order freq, control_tx, control_squash,
// tx_flag, rx_flag, which is not their byte order.
void AddRadio(IcpTableBuilder& b, VHFReceiverType& radio, uint16_t freq_flags, const char* freq,
              const char* control_tx, const char* control_squash, const char* tx_flag, const char* rx_flag) {
  // Only the frequency's flags differ between the radios, 0x0880 for the first two and 0x0001 for
  // the third. The names come in as literals because a string assembled locally would be gone
  // while the descriptor still points to it.
  ICP_ADD(b, radio.freq, 16, freq_flags, freq, "unsigned short");
  ICP_ADD(b, radio.control_tx, 64, 0x0008, control_tx, "unsigned char");
  ICP_ADD(b, radio.control_squash, 64, 0x0009, control_squash, "unsigned char");
  ICP_ADD(b, radio.tx_flag, 64, 0x0012, tx_flag, "unsigned char");
  ICP_ADD(b, radio.rx_flag, 64, 0x0013, rx_flag, "unsigned char");
}

// Three further fields that receivers 0 and 1 get but receiver 2 does not. They are separate from
// AddRadio because they follow the basic entries of both radios.
void AddRadioExtras(IcpTableBuilder& b, VHFReceiverType& radio, const char* sensitivity, const char* test,
                    const char* unused4) {
  ICP_ADD(b, radio.MKR_receiver_sensitivity, 64, 0x0008, sensitivity, "unsigned char");
  ICP_ADD(b, radio.test_On, 64, 0x0001, test, "unsigned char");
  ICP_ADD(b, radio.unused4, 64, 0x0002, unused4, "unsigned char");
}

// The sequence of calls is the sequence of entries, so a field added in the middle shifts those
// behind it. In the knob loop below the flags cycle through four values: i = 1 gives 0x0008, i = 4
// gives 0x000B and i = 5 starts again at 0x0008.
void BuildDescriptors(IcpTableBuilder& b, AudioSystemData* d) {
  AudioControlsType& c = d->controls;
  AudioPASystemType& pa = d->audioPASystem;

  AddRadio(b, d->VHFReceiver[0], 0x0880, "Audio_->VHFReceiver[0].freq", "Audio_->VHFReceiver[0].control_tx",
           "Audio_->VHFReceiver[0].control_squash", "Audio_->VHFReceiver[0].tx_flag",
           "Audio_->VHFReceiver[0].rx_flag");
  AddRadio(b, d->VHFReceiver[1], 0x0880, "Audio_->VHFReceiver[1].freq", "Audio_->VHFReceiver[1].control_tx",
           "Audio_->VHFReceiver[1].control_squash", "Audio_->VHFReceiver[1].tx_flag",
           "Audio_->VHFReceiver[1].rx_flag");
  AddRadioExtras(b, d->VHFReceiver[0], "Audio_->VHFReceiver[0].MKR_receiver_sensitivity",
                 "Audio_->VHFReceiver[0].test_On", "Audio_->VHFReceiver[0].unused4");
  AddRadioExtras(b, d->VHFReceiver[1], "Audio_->VHFReceiver[1].MKR_receiver_sensitivity",
                 "Audio_->VHFReceiver[1].test_On", "Audio_->VHFReceiver[1].unused4");

  ICP_ADD(b, c.Left_MIC_PTT, 64, 0x0008, "Audio_->controls.Left_MIC_PTT", "unsigned char");
  ICP_ADD(b, c.Left_MIC_INPH, 64, 0x0008, "Audio_->controls.Left_MIC_INPH", "unsigned char");
  ICP_ADD(b, c.Right_MIC_PTT, 64, 0x0008, "Audio_->controls.Right_MIC_PTT", "unsigned char");
  ICP_ADD(b, c.Right_MIC_INPH, 64, 0x0008, "Audio_->controls.Right_MIC_INPH", "unsigned char");
  ICP_ADD(b, c.Observer_mic_sel_control, 64, 0x0008, "Audio_->controls.Observer_mic_sel_control", "unsigned char");
  // One entry for the whole array of 14 knobs. A new array length means changing this type text,
  // the loop below and the name helper together.
  ICP_ADD(b, c.Observer_volume_control, 64, 0x0008, "Audio_->controls.Observer_volume_control",
          "unsigned short [14]");
  ICP_ADD(b, c.Observer_INT_RAD_switch, 64, 0x0008, "Audio_->controls.Observer_INT_RAD_switch", "unsigned char");
  ICP_ADD(b, c.Observer_BOOM_MASK_switch, 64, 0x0008, "Audio_->controls.Observer_BOOM_MASK_switch",
          "unsigned char");
  ICP_ADD(b, c.Observer_VOR_MLS_switch, 64, 0x0008, "Audio_->controls.Observer_VOR_MLS_switch", "unsigned char");
  ICP_ADD(b, c.Observer_volume, 16, 0x0000, "Audio_->controls.Observer_volume", "unsigned char [14]");
  // The knobs are described a second time one by one, from [1]: element [0]
  // has no entry of its own.
  for (int i = 1; i < 14; ++i)
    ICP_ADD(b, c.Observer_volume_control[i], 64, static_cast<uint16_t>(0x0008 + (i - 1) % 4),
            ObserverVolumeControlName(i), "unsigned short");

  ICP_ADD(b, pa.controls_SEATBELT_SWITCH_position, 64, 0x000A,
          "Audio_->audioPASystem.controls_SEATBELT_SWITCH_position", "unsigned char");
  ICP_ADD(b, pa.controls_NOSMOKING_SWITCH_position, 64, 0x000B,
          "Audio_->audioPASystem.controls_NOSMOKING_SWITCH_position", "unsigned char");
  ICP_ADD(b, pa.inputs_LEFT_PA_MODE_SELECTOR_pressed, 64, 0x0008,
          "Audio_->audioPASystem.inputs_LEFT_PA_MODE_SELECTOR_pressed", "unsigned char");
  ICP_ADD(b, pa.inputs_RIGHT_PA_MODE_SELECTOR_pressed, 64, 0x0009,
          "Audio_->audioPASystem.inputs_RIGHT_PA_MODE_SELECTOR_pressed", "unsigned char");
  ICP_ADD(b, pa.inputs_FA_PA_MODE_SELECTOR_pressed, 64, 0x000A,
          "Audio_->audioPASystem.inputs_FA_PA_MODE_SELECTOR_pressed", "unsigned char");
  ICP_ADD(b, pa.PA_selected_by_site, 32, 0x0803, "Audio_->audioPASystem.PA_selected_by_site", "unsigned char");
  ICP_ADD(b, pa.PA_mode, 16, 0x0810, "Audio_->audioPASystem.PA_mode", "unsigned char");
  ICP_ADD(b, pa.controls_SEATBELT_LIGHT, 32, 0x0011, "Audio_->audioPASystem.controls_SEATBELT_LIGHT",
          "unsigned char");
  ICP_ADD(b, pa.controls_NOSMOKING_LIGHT, 32, 0x0012, "Audio_->audioPASystem.controls_NOSMOKING_LIGHT",
          "unsigned char");
  ICP_ADD(b, pa.tosoundsystem_H_sound_requested, 32, 0x0001, "Audio_->audioPASystem.tosoundsystem_H_sound_requested",
          "unsigned char");
  ICP_ADD(b, pa.tosoundsystem_HL_sound_requested, 32, 0x0001,
          "Audio_->audioPASystem.tosoundsystem_HL_sound_requested", "unsigned char");
  ICP_ADD(b, pa.tosoundsystem_L_sound_requested, 32, 0x0001, "Audio_->audioPASystem.tosoundsystem_L_sound_requested",
          "unsigned char");
  ICP_ADD(b, pa.tosoundsystem_PA_sound_HPN_requested, 32, 0x0001,
          "Audio_->audioPASystem.tosoundsystem_PA_sound_HPN_requested", "unsigned char");
  ICP_ADD(b, pa.light_PA, 32, 0x0010, "Audio_->audioPASystem.light_PA", "unsigned char");
  ICP_ADD(b, pa.light_CALL, 32, 0x0011, "Audio_->audioPASystem.light_CALL", "unsigned char");
  ICP_ADD(b, pa.light_EMER, 32, 0x0012, "Audio_->audioPASystem.light_EMER", "unsigned char");

  // The third radio comes after the passenger address entries instead of beside the first two.
  AddRadio(b, d->VHFReceiver[2], 0x0001, "Audio_->VHFReceiver[2].freq", "Audio_->VHFReceiver[2].control_tx",
           "Audio_->VHFReceiver[2].control_squash", "Audio_->VHFReceiver[2].tx_flag",
           "Audio_->VHFReceiver[2].rx_flag");
  // The input is two bytes wide but VHF3Volume and VHF3Volume_act are one byte each, so an input
  // above 255 does not fit them unscaled.
  ICP_ADD(b, d->VHF3Volume_input, 64, 0x000A, "Audio_->VHF3Volume_input", "unsigned short");
  ICP_ADD(b, d->VHF3Volume, 64, 0x0001, "Audio_->VHF3Volume", "unsigned char");
  ICP_ADD(b, d->VHF3Volume_act, 64, 0x0003, "Audio_->VHF3Volume_act", "unsigned char");
  ICP_ADD(b, d->entertainment.microphoneSelectorOverrideToPA, 64, 0x0000,
          "Audio_->entertainment.microphoneSelectorOverrideToPA", "unsigned char");
  ICP_ADD(b, d->entertainment.cockpitDoorPosition, 64, 0x0000, "Audio_->entertainment.cockpitDoorPosition",
          "unsigned char");
  // Adds 48 entries row by row. r / 2 is integer division, so rows 0 and 1 get 0x0010, rows 2 and
  // 3 get 0x0011, rows 4 and 5 get 0x0012. Unlike with the knobs, the first element is included
  // and the array has no entry as a whole.
  for (int r = 0; r < 6; ++r)
    for (int col = 0; col < 8; ++col)
      ICP_ADD(b, d->hw_intercom_volumes_net[r][col], 8, static_cast<uint16_t>(0x0010 + r / 2), IntercomNetName(r, col),
              "unsigned char");
  ICP_ADD(b, d->SBYVHF_Mode, 8, 0x000A, "Audio_->SBYVHF_Mode", "unsigned char");
  ICP_ADD(b, c.SBYVHF_Control, 8, 0x000A, "Audio_->controls.SBYVHF_Control", "unsigned char");
  // The two tuning fields are signed, and the type text has to say so: a byte holding -1 would
  // read as 255 when taken as unsigned.
  ICP_ADD(b, c.SBYVHF_tune_small, 8, 0x000A, "Audio_->controls.SBYVHF_tune_small", "signed char");
  ICP_ADD(b, c.SBYVHF_tune_large, 8, 0x000A, "Audio_->controls.SBYVHF_tune_large", "signed char");
  ICP_ADD(b, c.SBYVHF_cntrl_xchg, 8, 0x000A, "Audio_->controls.SBYVHF_cntrl_xchg", "unsigned char");
}

}  // namespace

AudioSystemData* GetAudioSystemData(CProp* registry) {
  if (auto* existing = registry->get<AudioSystemData>(kAudioBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<AudioSystemData>(kAudioBlockKey);
  if (!d) return nullptr;

  // No defaults: the audio system writes its own at construction.
  IcpTableBuilder b;
  BuildDescriptors(b, d);
  // The extra argument is the message for a table that gets no memory; it names the audio system
  // as the place.
  b.Install(d->header, 0x4C00, "AudioSystem: could not dedicate memory to ICP");

  RegisterBlock(registry, kAudioBlockKey, d, kAudioIcpKey, &d->header);
  return d;
}

void ReleaseAudioSystemData(CProp* registry) {
  auto* d = registry->get<AudioSystemData>(kAudioBlockKey);
  if (!d) return;
  // Both keys must leave together with the block, or the ICP key would lead to a header in freed
  // memory. The generated names stay.
  ReleaseBlock(registry, kAudioBlockKey, d, kAudioIcpKey, &d->header);
}
