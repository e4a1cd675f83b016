/*
 * Builds the block shared by the two cockpit clocks, or returns the one already registered.
 * Helpers enter each clock's controls and outputs byte by byte, pairing fields with name lists by
 * position, and each whole clock is then entered as well. Digit windows are blanked before the
 * block is registered.
 */
#include "blocks/ClocksSystemData.h"

#include "framework/CProp.h"

namespace {

// The array reference accepts only a list of exactly three names, so a list of another length does
// not compile. Their order must stay mode, ET, CHR.
void AddControls(IcpTableBuilder& b, ClocksControlsType& c, const char* const (&names)[3]) {
  ICP_ADD(b, c.modeSwitchPos, 8, 0x0008, names[0], "unsigned char");
  ICP_ADD(b, c.ET_pressed, 8, 0x0008, names[1], "unsigned char");
  ICP_ADD(b, c.CHR_pressed, 8, 0x0008, names[2], "unsigned char");
}

void AddOutputs(IcpTableBuilder& b, ClocksOutputsType& o, const char* const (&names)[8]) {
  // The order here must match kOutputNames: entry i takes its address from this list and its name
  // from the other, so swapping two lines in one alone would mislabel both bytes.
  uint8_t* fields[8] = {&o.d1_left, &o.d1_right, &o.d2_left, &o.d2_right,
                        &o.dot_pos, &o.arrow_output_sec, &o.sc_upper, &o.sc_lower};
  for (int i = 0; i < 8; ++i) b.Add(fields[i], 1, 8, 0x0000, names[i], "unsigned char");
}

// First index is the clock, second the field in the order AddControls uses.
constexpr const char* kControlNames[2][3] = {
    {"Clocks_->clock[0].controls_.modeSwitchPos", "Clocks_->clock[0].controls_.ET_pressed",
     "Clocks_->clock[0].controls_.CHR_pressed"},
    {"Clocks_->clock[1].controls_.modeSwitchPos", "Clocks_->clock[1].controls_.ET_pressed",
     "Clocks_->clock[1].controls_.CHR_pressed"},
};

constexpr const char* kOutputNames[2][8] = {
    {"Clocks_->clock[0].outputs_.d1_left", "Clocks_->clock[0].outputs_.d1_right",
     "Clocks_->clock[0].outputs_.d2_left", "Clocks_->clock[0].outputs_.d2_right",
     "Clocks_->clock[0].outputs_.dot_pos", "Clocks_->clock[0].outputs_.arrow_output_sec",
     "Clocks_->clock[0].outputs_.sc_upper", "Clocks_->clock[0].outputs_.sc_lower"},
    {"Clocks_->clock[1].outputs_.d1_left", "Clocks_->clock[1].outputs_.d1_right",
     "Clocks_->clock[1].outputs_.d2_left", "Clocks_->clock[1].outputs_.d2_right",
     "Clocks_->clock[1].outputs_.dot_pos", "Clocks_->clock[1].outputs_.arrow_output_sec",
     "Clocks_->clock[1].outputs_.sc_upper", "Clocks_->clock[1].outputs_.sc_lower"},
};

}  // namespace

ClocksSystemData* GetClocksSystemData(CProp* registry) {
  if (auto* existing = registry->get<ClocksSystemData>(kClocksBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<ClocksSystemData>(kClocksBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  AddControls(b, d->clock[0].controls_, kControlNames[0]);
  AddControls(b, d->clock[1].controls_, kControlNames[1]);
  AddOutputs(b, d->clock[0].outputs_, kOutputNames[0]);
  AddOutputs(b, d->clock[1].outputs_, kOutputNames[1]);
  // Each entry spans all 79 bytes of a clock, so it takes in the timers and date as well as the
  // bytes entered above.
  ICP_ADD(b, d->clock[0], 64, 0x0100, "Clocks_->clock[0]", "struct ClocksType");
  ICP_ADD(b, d->clock[1], 64, 0x0102, "Clocks_->clock[1]", "struct ClocksType");
  b.Install(d->header, 0x8400);

  // Both clocks start with blank digit windows until their first powered pass.
  for (ClocksType& c : d->clock) {
    // Zero is a number the windows can show, so blank needs 255.
    c.outputs_.d1_left = 255;
    c.outputs_.d1_right = 255;
    c.outputs_.d2_left = 255;
    c.outputs_.d2_right = 255;
  }

  RegisterBlock(registry, kClocksBlockKey, d, kClocksIcpKey, &d->header);
  return d;
}

void ReleaseClocksSystemData(CProp* registry) {
  auto* d = registry->get<ClocksSystemData>(kClocksBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kClocksBlockKey, d, kClocksIcpKey, &d->header);
}
