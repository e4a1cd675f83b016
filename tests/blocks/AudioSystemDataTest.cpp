/*
 * Checks the audio block that GetAudioSystemData creates: 118 descriptors, ids 0x4c00 to 0x4c75,
 * and zeros outside the 10-byte header. AudioCatalogue rebuilds the expected table in id order,
 * with Radio and RadioExtras adding the rows that repeat per receiver. CatalogueRows numbers rows
 * as they are added, so the calls must stay in this order, and an At call checks that the rows
 * before it ended where the catalogue says.
 */
#include "blocks/AudioSystemData.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"

namespace {

// The radios are listed freq, control_tx, control_squash, tx_flag, rx_flag:
// not their byte order.
void Radio(CatalogueRows& r, int radio, uint16_t freq_flags) {
  const std::string v = "VHFReceiver[" + std::to_string(radio) + "].";
  // Receiver records are 11 bytes long from offset 54: radio 0 is at 54, radio 1 at 65 and radio 2
  // at 76, which ends at 87, where the audioPASystem rows begin.
  const int base = 54 + 11 * radio;
  r.Row(v + "freq", "unsigned short", 2, 16, freq_flags, base);
  r.Row(v + "control_tx", "unsigned char", 1, 64, 0x8, base + 2);
  r.Row(v + "control_squash", "unsigned char", 1, 64, 0x9, base + 5);
  r.Row(v + "tx_flag", "unsigned char", 1, 64, 0x12, base + 3);
  r.Row(v + "rx_flag", "unsigned char", 1, 64, 0x13, base + 4);
}

// Kept apart from Radio because these rows have their own id ranges after the main rows of both
// receivers: 0x4c0a for radio 0 and 0x4c0d for radio 1. The third receiver gets no such rows.
void RadioExtras(CatalogueRows& r, int radio) {
  const std::string v = "VHFReceiver[" + std::to_string(radio) + "].";
  const int base = 54 + 11 * radio;
  r.Row(v + "MKR_receiver_sensitivity", "unsigned char", 1, 64, 0x8, base + 8);
  r.Row(v + "test_On", "unsigned char", 1, 64, 0x1, base + 6);
  r.Row(v + "unused4", "unsigned char", 1, 64, 0x2, base + 10);
}

// The catalogue of "ICP Audio System", transcribed in id order.
CatalogueRows AudioCatalogue() {
  CatalogueRows r("Audio_->", 0x4c00);
  r.At(0x4c00);
  Radio(r, 0, 0x880);
  r.At(0x4c05);
  Radio(r, 1, 0x880);
  r.At(0x4c0a);
  RadioExtras(r, 0);
  r.At(0x4c0d);
  RadioExtras(r, 1);
  r.At(0x4c10);
  {
    const char* names[] = {"Left_MIC_PTT", "Left_MIC_INPH", "Right_MIC_PTT", "Right_MIC_INPH",
                           "Observer_mic_sel_control"};
    for (int i = 0; i < 5; ++i) r.Row(std::string("controls.") + names[i], "unsigned char", 1, 64, 0x8, i);
  }
  // One row for the whole array: 14 values of 2 bytes from offset 5, which end at 33, where
  // Observer_volume starts.
  r.At(0x4c15).Row("controls.Observer_volume_control", "unsigned short [14]", 28, 64, 0x8, 5);
  r.At(0x4c16).Row("controls.Observer_INT_RAD_switch", "unsigned char", 1, 64, 0x8, 47);
  r.Row("controls.Observer_BOOM_MASK_switch", "unsigned char", 1, 64, 0x8, 48);
  r.Row("controls.Observer_VOR_MLS_switch", "unsigned char", 1, 64, 0x8, 49);
  r.At(0x4c19).Row("controls.Observer_volume", "unsigned char [14]", 14, 16, 0x0, 33);
  // Element by element from [1] to [13]; [0] has no entry of its own.
  r.At(0x4c1a);
  // Element i is at 5 + 2 * i and its flags go round 0x8, 0x9, 0xa, 0xb: [1] is at 7 with 0x8, [4]
  // at 13 with 0xb, and [5] at 15 with 0x8 again. The 13 rows take ids 0x4c1a to 0x4c26.
  for (int i = 1; i <= 13; ++i)
    r.Row("controls.Observer_volume_control[" + std::to_string(i) + "]", "unsigned short", 2, 64,
          static_cast<uint16_t>(0x8 + (i - 1) % 4), 5 + 2 * i);
  // Offsets 90 and 91 come before 87 to 89 because the order is that of the ids; sorting these
  // rows by offset would give them the wrong ids.
  r.At(0x4c27).Row("audioPASystem.controls_SEATBELT_SWITCH_position", "unsigned char", 1, 64, 0xa, 90);
  r.Row("audioPASystem.controls_NOSMOKING_SWITCH_position", "unsigned char", 1, 64, 0xb, 91);
  r.Row("audioPASystem.inputs_LEFT_PA_MODE_SELECTOR_pressed", "unsigned char", 1, 64, 0x8, 87);
  r.Row("audioPASystem.inputs_RIGHT_PA_MODE_SELECTOR_pressed", "unsigned char", 1, 64, 0x9, 88);
  r.Row("audioPASystem.inputs_FA_PA_MODE_SELECTOR_pressed", "unsigned char", 1, 64, 0xa, 89);
  r.At(0x4c2c).Row("audioPASystem.PA_selected_by_site", "unsigned char", 1, 32, 0x803, 102);
  r.At(0x4c2d).Row("audioPASystem.PA_mode", "unsigned char", 1, 16, 0x810, 92);
  r.At(0x4c2e).Row("audioPASystem.controls_SEATBELT_LIGHT", "unsigned char", 1, 32, 0x11, 93);
  r.Row("audioPASystem.controls_NOSMOKING_LIGHT", "unsigned char", 1, 32, 0x12, 94);
  r.Row("audioPASystem.tosoundsystem_H_sound_requested", "unsigned char", 1, 32, 0x1, 98);
  r.Row("audioPASystem.tosoundsystem_HL_sound_requested", "unsigned char", 1, 32, 0x1, 99);
  r.Row("audioPASystem.tosoundsystem_L_sound_requested", "unsigned char", 1, 32, 0x1, 100);
  r.Row("audioPASystem.tosoundsystem_PA_sound_HPN_requested", "unsigned char", 1, 32, 0x1, 101);
  r.Row("audioPASystem.light_PA", "unsigned char", 1, 32, 0x10, 95);
  r.Row("audioPASystem.light_CALL", "unsigned char", 1, 32, 0x11, 96);
  r.Row("audioPASystem.light_EMER", "unsigned char", 1, 32, 0x12, 97);
  r.At(0x4c37);
  Radio(r, 2, 0x1);  // the third radio's freq carries 0x1 where the others carry 0x880
  r.At(0x4c3c).Row("VHF3Volume_input", "unsigned short", 2, 64, 0xa, 546);
  r.At(0x4c3d).Row("VHF3Volume", "unsigned char", 1, 64, 0x1, 548);
  r.Row("VHF3Volume_act", "unsigned char", 1, 64, 0x3, 549);
  r.At(0x4c3f).Row("entertainment.microphoneSelectorOverrideToPA", "unsigned char", 1, 64, 0x0, 543);
  r.Row("entertainment.cockpitDoorPosition", "unsigned char", 1, 64, 0x0, 544);
  r.At(0x4c41);
  // Goes row by row with 8 columns each, and the flags change after every second row. The last
  // element, [5][7], is at 648 + 47 = 695 with flags 0x12 and id 0x4c41 + 47 = 0x4c70.
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col)
      r.Row("hw_intercom_volumes_net[" + std::to_string(row) + "][" + std::to_string(col) + "]", "unsigned char", 1,
            8, row < 2 ? 0x10 : row < 4 ? 0x11 : 0x12, 648 + 8 * row + col);
  r.At(0x4c71).Row("SBYVHF_Mode", "unsigned char", 1, 8, 0xa, 550);
  r.At(0x4c72).Row("controls.SBYVHF_Control", "unsigned char", 1, 8, 0xa, 50);
  r.At(0x4c73).Row("controls.SBYVHF_tune_small", "signed char", 1, 8, 0xa, 51);
  r.Row("controls.SBYVHF_tune_large", "signed char", 1, 8, 0xa, 52);
  r.At(0x4c75).Row("controls.SBYVHF_cntrl_xchg", "unsigned char", 1, 8, 0xa, 53);
  r.At(0x4c76);
  return r;
}

}  // namespace

TEST(AudioSystemData, IsCreatedOnceZeroFilledWithTheCataloguedDescriptors) {
  CProp reg;
  AudioSystemData* d = GetAudioSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const IcpDescriptor* table = d->header.Table();
  EXPECT_EQ(GetAudioSystemData(&reg), d);
  EXPECT_EQ(d->header.Table(), table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Audio System data"), d);
  EXPECT_EQ(reg.getObject("ICP Audio System"), &d->header);

  // Has to stay alive through ExpectIcpTable: the rows point at name strings that this object
  // owns.
  const CatalogueRows catalogue = AudioCatalogue();
  ASSERT_EQ(catalogue.rows().size(), 118u);
  ExpectIcpTable(d->header, d, sizeof *d, catalogue.rows());
  // The knob array is described whole and again from element 1: element 0
  // is reached only through the whole-array entry.
  EXPECT_EQ(d->header.Find(0x4c1a)->address, &d->controls.Observer_volume_control[1]);
  // One past the last id, 0x4c75, so the lookup has to find nothing.
  EXPECT_EQ(d->header.Find(0x4c76), nullptr);

  ExpectZeroExcept(d, sizeof *d, {{757, 10}});  // no defaults
  ReleaseAudioSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
