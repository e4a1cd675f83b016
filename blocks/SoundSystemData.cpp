/*
 * Builds, hands out and frees the sound block, and posts click requests into it. The exchange
 * table covers the volume, the click passed between seats and the announcement requests, while the
 * playing flags and the local click stay out of it.
 */
#include "blocks/SoundSystemData.h"

#include <atomic>

#include "framework/CProp.h"

void PostSwitchSoundRequest(SoundSystemData& sound, uint16_t sound_id, const sound3DPosType& where) {
  // The position goes in before the id, because a non-zero id signals that a click is ready; the
  // other order could play it at the previous control's place.
  sound.request_switch_pos.x = where.x;
  sound.request_switch_pos.y = where.y;
  sound.request_switch_pos.z = where.z;
  // The block is packed, so the address is built from the field's offset, 4, instead of by binding
  // a reference to the member. atomic_ref needs the result on an even address, so the block must
  // start on one.
  auto* id = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(&sound) +
                                         offsetof(SoundSystemData, request_switch_sound));
  // Release order keeps the three position writes ahead of the id for a reader that loads it with
  // acquire order.
  std::atomic_ref<uint16_t>(*id).store(sound_id, std::memory_order_release);
}

SoundSystemData* GetSoundSystemData(CProp* registry) {
  if (auto* existing = registry->get<SoundSystemData>(kSoundBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<SoundSystemData>(kSoundBlockKey);
  if (!d) return nullptr;

  soundInputsType& in = d->inputs;
  IcpTableBuilder b;
  ICP_ADD(b, d->globalVolume, 32, 0x0200, "Sound_->globalVolume", "unsigned char");
  ICP_ADD(b, d->request_switch_sound_extern_hash_, 4, 0x0C81, "Sound_->request_switch_sound_extern_hash_",
          "unsigned short");
  ICP_ADD(b, d->request_switch_sound_extern, 4, 0x0C81, "Sound_->request_switch_sound_extern", "unsigned short");
  ICP_ADD(b, d->request_switch_pos_extern, 4, 0x0C81, "Sound_->request_switch_pos_extern", "struct sound3DPosType");
  ICP_ADD(b, in.music_request_operation, 1, 0x0C01, "Sound_->inputs.music_request_operation", "unsigned char");
  ICP_ADD(b, in.cabin_announcement_request_operation, 4, 0x0C80,
          "Sound_->inputs.cabin_announcement_request_operation", "unsigned char");
  // A file name is tested for change through its operation byte: the name is
  // sent when a new request is posted, and always as a whole.
  ICP_ADD_ALT(b, in.cabin_request_fileName, 4, 0x0C80, "Sound_->inputs.cabin_request_fileName", "char [256]",
              in.cabin_announcement_request_operation);
  ICP_ADD(b, in.cockpit_announcement_request_operation, 4, 0x0C81,
          "Sound_->inputs.cockpit_announcement_request_operation", "unsigned char");
  // Posting the same file again can still count as a change: the channel clears the byte to 0, and
  // the new request sets it to 1.
  ICP_ADD_ALT(b, in.cockpit_request_fileName, 4, 0x0C81, "Sound_->inputs.cockpit_request_fileName", "char [256]",
              in.cockpit_announcement_request_operation);
  ICP_ADD(b, in.cockpitops_announcement_request_operation, 4, 0x0C82,
          "Sound_->inputs.cockpitops_announcement_request_operation", "unsigned char");
  ICP_ADD_ALT(b, in.cockpitops_announcement_request_fileName, 4, 0x0C82,
              "Sound_->inputs.cockpitops_announcement_request_fileName", "char [256]",
              in.cockpitops_announcement_request_operation);
  b.Install(d->header, 0xA400);

  RegisterBlock(registry, kSoundBlockKey, d, kSoundIcpKey, &d->header);
  return d;
}

void ReleaseSoundSystemData(CProp* registry) {
  auto* d = registry->get<SoundSystemData>(kSoundBlockKey);
  if (!d) return;
  // Pointers into the block, such as one kept for PostSwitchSoundRequest, are invalid after this
  // call.
  ReleaseBlock(registry, kSoundBlockKey, d, kSoundIcpKey, &d->header);
}
