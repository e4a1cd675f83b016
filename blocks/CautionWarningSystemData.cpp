/*
 * Sets up the shared caution and warning block once and hands the same block to later callers. Its
 * table lists the input and output groups whole, then single bytes that get settings of their own.
 * Counters, light states and sums have no entry.
 */
#include "blocks/CautionWarningSystemData.h"

#include "framework/CProp.h"

CautionWarningSystemData* GetCautionWarningSystemData(CProp* registry) {
  if (auto* existing = registry->get<CautionWarningSystemData>(kCautionWarningBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<CautionWarningSystemData>(kCautionWarningBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->ins_, 16, 0x0000, "CautionWarning_->ins_", "struct CautionWarning_InputsDataType");
  ICP_ADD(b, d->outs_, 0, 0x0002, "CautionWarning_->outs_", "struct CautionWarning_OutputsDataType");
  // The reset buttons lie outside ins_ and outs_, at offset 300, so without their own entries the
  // table would not cover them.
  ICP_ADD(b, d->controls_.master_caution_reset_button, 4, 0x0008,
          "CautionWarning_->controls_.master_caution_reset_button", "unsigned char");
  ICP_ADD(b, d->controls_.master_warning_reset_button, 4, 0x000A,
          "CautionWarning_->controls_.master_warning_reset_button", "unsigned char");
  // Both master light bytes also lie inside outs_, at its offsets 100 and 101, so two entries
  // cover each.
  ICP_ADD(b, d->outs_.master_caution_light_blinking, 0, 0x0011,
          "CautionWarning_->outs_.master_caution_light_blinking", "unsigned char");
  ICP_ADD(b, d->outs_.master_warning_light_blinking, 0, 0x0013,
          "CautionWarning_->outs_.master_warning_light_blinking", "unsigned char");
  // The two oil-pressure conditions leave the builder already excluded, so no
  // connector collection is needed to keep them out of the exchange.
  ICP_ADD(b, d->ins_.CL_N1_ENG_OIL_PRESS, 64, 0x8001, "CautionWarning_->ins_.CL_N1_ENG_OIL_PRESS", "unsigned char");
  // Light 93 is row 6, column 9 (6 x 14 + 9).
  ICP_ADD(b, d->ins_.CL_N2_ENG_OIL_PRESS, 64, 0x8003, "CautionWarning_->ins_.CL_N2_ENG_OIL_PRESS", "unsigned char");
  b.Install(d->header, 0xB000);

  RegisterBlock(registry, kCautionWarningBlockKey, d, kCautionWarningIcpKey, &d->header);
  return d;
}

void ReleaseCautionWarningSystemData(CProp* registry) {
  auto* d = registry->get<CautionWarningSystemData>(kCautionWarningBlockKey);
  // Without a block there is no header to pass on.
  if (!d) return;
  ReleaseBlock(registry, kCautionWarningBlockKey, d, kCautionWarningIcpKey, &d->header);
}
