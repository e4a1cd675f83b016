/*
 * Creates, on first request, the block in which an instructor station exchanges its settings, and
 * takes it down again. The getter asks the registry first, so later calls return the same block;
 * otherwise it allocates zeroed memory, describes the exchanged fields in a descriptor table, sets
 * the start values and registers block and table. The release function undoes this through the
 * same two keys.
 */
#include "blocks/InstructorSystemData.h"

#include "framework/CProp.h"

InstructorSystemData* GetInstructorSystemData(CProp* registry) {
  if (auto* existing = registry->get<InstructorSystemData>(kInstructorBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<InstructorSystemData>(kInstructorBlockKey);
  if (!d) return nullptr;

  // A variable's id is the base given to Install plus its place in this list: VisionSwitch gets
  // 0xF000 and flight_freeze, the sixteenth entry, 0xF00F. Inserting or moving an entry renumbers
  // those after it, so new ones belong at the end.
  IcpTableBuilder b;
  ICP_ADD(b, d->VisionSwitch, 32, 0x0200, "Instructor_->VisionSwitch", "unsigned char");
  ICP_ADD(b, d->reposition, 32, 0x0200, "Instructor_->reposition", "struct repositionType");
  ICP_ADD(b, d->Volume, 32, 0x0200, "Instructor_->Volume", "unsigned char");
  ICP_ADD(b, d->Visibility_feet, 32, 0x0200, "Instructor_->Visibility_feet", "int");
  ICP_ADD(b, d->CloudLayer1_base, 32, 0x0200, "Instructor_->CloudLayer1_base", "int");
  ICP_ADD(b, d->CloudLayer1_top, 32, 0x0201, "Instructor_->CloudLayer1_top", "int");
  ICP_ADD(b, d->CloudLayer1_coverage, 32, 0x0201, "Instructor_->CloudLayer1_coverage", "int");
  ICP_ADD(b, d->CloudLayer2_base, 32, 0x0201, "Instructor_->CloudLayer2_base", "int");
  ICP_ADD(b, d->CloudLayer2_top, 32, 0x0201, "Instructor_->CloudLayer2_top", "int");
  ICP_ADD(b, d->CloudLayer2_coverage, 32, 0x0202, "Instructor_->CloudLayer2_coverage", "int");
  ICP_ADD(b, d->WindDirectionDegrees, 32, 0x0202, "Instructor_->WindDirectionDegrees", "int");
  ICP_ADD(b, d->WindSpeed, 32, 0x0202, "Instructor_->WindSpeed", "int");
  ICP_ADD(b, d->vision_eyepoint_angle, 32, 0x0200, "Instructor_->vision_eyepoint_angle", "double");
  ICP_ADD(b, d->vision_eyepoint_offset, 32, 0x0201, "Instructor_->vision_eyepoint_offset", "double");
  ICP_ADD(b, d->vision_direction, 32, 0x0202, "Instructor_->vision_direction", "unsigned char");
  ICP_ADD(b, d->flight_freeze, 32, 0x0203, "Instructor_->flight_freeze", "unsigned char");
  ICP_ADD(b, d->engineQuickStartRequest, 32, 0x0200, "Instructor_->engineQuickStartRequest", "unsigned char");
  ICP_ADD(b, d->MonthOfTheYear, 32, 0x0200, "Instructor_->MonthOfTheYear", "unsigned char");
  ICP_ADD(b, d->InstructorWindEnable, 32, 0x0200, "Instructor_->InstructorWindEnable", "unsigned char");
  ICP_ADD(b, d->temperature_override_c, 32, 0x0281, "Instructor_->temperature_override_c", "double");
  ICP_ADD(b, d->empty_weight_set, 32, 0x0282, "Instructor_->empty_weight_set", "double");
  ICP_ADD(b, d->set_delta_qnh, 32, 0x0282, "Instructor_->set_delta_qnh", "double");
  ICP_ADD(b, d->SL_temperature_override_c, 32, 0x0282, "Instructor_->SL_temperature_override_c", "double");
  ICP_ADD(b, d->current_position_from_fde, 32, 0x0003, "Instructor_->current_position_from_fde",
          "struct fde_position_from_ins_type");
  ICP_ADD(b, d->variationAtAirplane_dgr, 64, 0x0000, "Instructor_->variationAtAirplane_dgr", "double");
  ICP_ADD(b, d->HGSVisibilityOverwrite, 64, 0x1000, "Instructor_->HGSVisibilityOverwrite", "unsigned char");
  // Three entries describe the same byte under the same name, yet each takes its own id, 0xF01A to
  // 0xF01C; a lookup by name stops at the first.
  ICP_ADD(b, d->emptypadding, 64, 0x0001, "Instructor_->emptypadding", "unsigned char");
  ICP_ADD(b, d->emptypadding, 64, 0x0002, "Instructor_->emptypadding", "unsigned char");
  ICP_ADD(b, d->emptypadding, 64, 0x0003, "Instructor_->emptypadding", "unsigned char");
  b.Install(d->header, 0xF000);

  // 255 means no view request is pending.
  d->VisionSwitch = 255;
  // Zeroed memory would start this at 0, so its non-zero start value is written before the block
  // becomes reachable through the registry.
  d->vision_direction = 1;

  RegisterBlock(registry, kInstructorBlockKey, d, kInstructorIcpKey, &d->header);
  return d;
}

void ReleaseInstructorSystemData(CProp* registry) {
  auto* d = registry->get<InstructorSystemData>(kInstructorBlockKey);
  // Nothing is found under the key before creation or after a release, so a repeated call does
  // nothing.
  if (!d) return;
  ReleaseBlock(registry, kInstructorBlockKey, d, kInstructorIcpKey, &d->header);
}
