/*
 * Draws the 200 x 200 pictures of the two ARCDU units and keeps their redraw times. A render call
 * tests whether the slot is due, clears the target, picks the normal page or the self test from
 * the unit's display flags, and then stores the draw tick. Both pictures first copy the block
 * values into one module-wide snapshot, and the page routines get that snapshot through an
 * ArcduCanvas. Since both units share it, a snapshot must be taken for the right unit just before
 * drawing. The blink phases and ADF test timers step with these snapshots, so their pace depends
 * on how often pictures are drawn.
 */
#include "display/ArcduDisplay.h"

#include <cstddef>
#include <cstring>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "display/ArcduDrawing.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplaySurface.h"
#include "display/DrawingRoutines.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiPlusGraphics.h"

using namespace arcdu;

namespace {

constexpr int32_t kWindowSize = 200;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint8_t kPictureBit = 0x01;
constexpr uint8_t kSelfTestBit = 0x20;
constexpr gdiplus::TextRenderingHint kAntiAlias = 4;

// ADF test: the needle must point at exactly 90 degrees while the test runs;
// the outcome then shows for 100 snapshots after it ends.
constexpr double kAdfTestBearing = 90.0;
constexpr uint8_t kAdfResultSnapshots = 100;
constexpr uint8_t kAdfAntBit = 0x01, kAdfBfoBit = 0x02, kAdfTestBit = 0x04;
// The blink phase turns when the EFIS pass counter has moved on by more than
// this many passes since the last turn.
constexpr uint32_t kBlinkPasses = 8;
constexpr uint16_t kKhzOffset = 100;  // COM: the block holds kHz - 100000

// Each draw overwrites the copied values, whichever unit it is for. Blink state is indexed by
// unit, but the ADF timers are indexed by receiver, so draws of both units and of all their slots
// count them down together.
ArcduSnapshot g_snapshot{};

struct Blocks {
  GraphicalSubsystem* drawing;
  const FontsSubsystem* fonts;
  EFISSystemData* efis;
  AudioSystemData* audio;
  NavSystemData* nav;
  TCASSystemData* tcas;
  FMCSystemData* fmc;
  AirdataSystemData* airData;
};

Blocks Fetch() {
  // The initialisers are positional and must stay in the member order of Blocks.
  const DisplayBlockPointers& b = DisplayBlocks();
  return {LoadDisplayPointer(b.graphics), b.fonts, b.EFISdata_, b.Audio_, b.Nav_, b.TCAS_, b.FMC_, b.airData_};
}

// Fonts and airData are left out on purpose: Text draws nothing without fonts, and the canvas
// allows a null airData. The other pointers are dereferenced without further tests once this
// returns true.
bool IsComplete(const Blocks& b) { return b.drawing && b.efis && b.audio && b.nav && b.tcas && b.fmc; }

DisplayRedrawRow ArcduRow(EFISSystemData& efis, uint8_t unit) {
  // The cells are reached by byte offset into the table. Any unit other than 0 selects the second
  // row, so callers have to reject units above 1 themselves.
  auto* table = reinterpret_cast<unsigned char*>(&efis.DisplayRedrawTable);
  if (unit == 0)
    return {table + offsetof(DisplayRedrawTableType, ARCDU1_interval), table + offsetof(DisplayRedrawTableType, ARCDU1_lastDraw)};
  return {table + offsetof(DisplayRedrawTableType, ARCDU2_interval), table + offsetof(DisplayRedrawTableType, ARCDU2_lastDraw)};
}

bool IsArcduRedrawDue(uint8_t unit, uint8_t slot) {
  const Blocks b = Fetch();
  // The slot has to be checked before it indexes the lastDraw cells, which exist for slots 0 to 3
  // only.
  if (!IsComplete(b) || slot >= kArcduSlotCount) return false;
  const DisplayRedrawRow row = ArcduRow(*b.efis, unit);
  // The four slots of a unit share interval cell 0 but have a last-draw cell each, so drawing the
  // popup does not delay a panel showing the same unit.
  return IsRedrawDue(*b.drawing, DisplayRedrawRow::Cell(row.interval, 0), DisplayRedrawRow::Cell(row.lastDraw, slot),
                     DisplayTickCount());
}

const EFISDisplayDataType& DisplayRecord(const EFISSystemData& efis, uint8_t unit) {
  return unit == 0 ? efis.ARCDU1_ : efis.ARCDU2_;
}

// The GDI+ state every ARCDU picture starts from.
void PrepareGraphics(GraphicalSubsystem& drawing, gdi::HDC dc, gdiplus::Graphics* graphics, int background_mode) {
  if (graphics) graphics->SetTextRenderingHint(kAntiAlias);
  gdiplus::Pen& pen = *drawing.pen;
  UseRoundedPen(pen);
  // Rotation and origin are put back to zero because the drawing object is shared and would
  // otherwise carry over the transforms of the previous picture.
  drawing.SetRotation(graphics, 0, 0, 0, 0);
  drawing.Translate(graphics, 0, 0);
  gdi::SetBkMode(dc, background_mode);
}

// Reduces a 16-bit volume to the byte the bars use: 0x8000 becomes 128 and 0xFFFF becomes 255.
uint8_t HighByte(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

void StepAdfTimers(ArcduSnapshot& s, const NavSystemData& nav) {
  for (int i = 0; i < 2; ++i) {
    const NavSourceType& source = nav.NavSources[i == 0 ? NavSystem_NAVSOURCE_ADF1 : NavSystem_NAVSOURCE_ADF2];
    uint8_t& ok = s.adfOkTimer[i];
    uint8_t& fail = s.adfFailTimer[i];
    if ((source.adf_mode & kAdfTestBit) != 0) {
      // A pass is latched: once the valid pointer has read exactly 90, ok stays at 100 until the
      // test bit clears, even if the needle moves away afterwards.
      if (ok == 0 && source.pointer_valid != 0 && source.pointer == kAdfTestBearing) ok = kAdfResultSnapshots;
      // While the test runs exactly one of the two timers is non-zero. Fail is held at 100 until
      // the needle passes, then drops to 0 at once.
      fail = ok != 0 ? 0 : kAdfResultSnapshots;
    } else {
      // After the test the remaining timer loses one per snapshot. The zero checks keep the bytes
      // from wrapping to 255.
      if (ok != 0) --ok;
      if (fail != 0) --fail;
    }
  }
}

}  // namespace

ArcduSnapshot& ArcduSnapshotState() { return g_snapshot; }
void ResetArcduSnapshot() { g_snapshot = ArcduSnapshot{}; }

bool IsArcdu1RedrawDue(uint8_t slot) { return IsArcduRedrawDue(0, slot); }
bool IsArcdu2RedrawDue(uint8_t slot) { return IsArcduRedrawDue(1, slot); }

bool RenderArcduUnit(uint8_t unit, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t slot,
                     uint8_t variant) {
  // The unit is tested first because the due test would take any unit above 1 for the second one.
  // A true due test also shows that the required blocks exist, which the code below relies on.
  if (unit > 1 || !IsArcduRedrawDue(unit, slot)) return false;
  const Blocks b = Fetch();
  BeginScreenPicture(*b.drawing, dc, surface, variant, kWindowSize, kWindowSize);
  const DisplayRedrawRow row = ArcduRow(*b.efis, unit);
  // In mode 0 only the cleared background remains, and the interval cell keeps its old value.
  if (b.efis->ARCDUs[unit].mode != 0) {
    const EFISDisplayDataType& record = DisplayRecord(*b.efis, unit);
    // The brightness byte is 0..255 by its type; no boost in any place.
    b.drawing->brightness = record.brightness;
    b.drawing->alphaMask = kOpaque;
    // The normal picture wins over the self test when both are asked for.
    if (record.formatFlags & kPictureBit)
      DisplayRedrawRow::SetCell(row.interval, 0, DrawArcduPage(dc, graphics, unit, variant));
    else if (record.formatFlags & kSelfTestBit)
      DisplayRedrawRow::SetCell(row.interval, 0, DrawArcduSelfTest(dc, graphics, unit, variant));
  }
  // The tick is stored for a dark unit too, so a unit that is off is paced by its last interval
  // just like one that draws.
  DisplayRedrawRow::SetCell(row.lastDraw, slot, DisplayTickCount());
  StoreDisplayDrawBusy(0);
  return true;
}

void TakeArcduSnapshot(uint8_t unit) {
  const Blocks b = Fetch();
  if (!IsComplete(b) || unit > 1) return;
  ArcduSnapshot& s = g_snapshot;
  const ARCDU_type& r = b.efis->ARCDUs[unit];
  const AudioSystemData& audio = *b.audio;
  const NavSystemData& nav = *b.nav;
  // The volumes and switch states read through these two helpers belong to the given unit, so the
  // two units can show different audio settings.
  const auto volume = [&](int reg) { return HighByte(r.cntrl_sound_volume[reg]); };
  const auto on = [&](int reg) { return r.sound_volume_act[reg]; };

  s.selectedField = r.selectedLine;
  s.blinkingField = r.indicatedLine;
  s.micSource = r.arcdu_MIC_channel;
  s.emer = r.arcu_NORM_EMER_sw;
  s.dimBrt = r.brightnessEdit;
  s.fmsTune = r.cntrl_mode == 0;

  for (int i = 0; i < 3; ++i) {
    const VHFReceiverType& vhf = audio.VHFReceiver[i];
    ArcduSnapshot::Com& com = s.com[i];
    // The unsigned factor makes the sum 32 bits wide, as a value above 65535 needs: a stored 18500
    // gives 18500 + 100000 = 118500 kHz, shown as 118.500 MHz.
    com.active = vhf.freq + kKhzOffset * 1000u;
    com.standby = r.stby_freq_com[i] + kKhzOffset * 1000u;
    com.squelchOff = vhf.control_squash;
    com.tx = vhf.tx_flag;
    com.rx = vhf.rx_flag;
  }
  s.com[0].volume = volume(ARCDU_SOUND_REG_VHF1);
  s.com[0].on = on(ARCDU_SOUND_REG_VHF1);
  s.com[1].volume = volume(ARCDU_SOUND_REG_VHF2);
  s.com[1].on = on(ARCDU_SOUND_REG_VHF2);
  // The third radio's volume and switch come from the audio block and not from the unit's
  // registers, so both units show the same values for it.
  s.com[2].volume = audio.VHF3Volume;
  s.com[2].on = audio.VHF3Volume_act;
  s.sbyCtl = audio.SBYVHF_Mode;

  static constexpr int kNavSource[2] = {NavSystem_NAVSOURCE_NAV1, NavSystem_NAVSOURCE_NAV2};
  static constexpr int kHeldDme[2] = {NavSystem_NAVSOURCE_DME1, NavSystem_NAVSOURCE_DME2};
  static constexpr int kNavReg[2] = {ARCDU_SOUND_REG_VORILS1, ARCDU_SOUND_REG_VORILS2};
  static constexpr int kDmeReg[2] = {ARCDU_SOUND_REG_DME1, ARCDU_SOUND_REG_DME2};
  static constexpr int kAdfSource[2] = {NavSystem_NAVSOURCE_ADF1, NavSystem_NAVSOURCE_ADF2};
  static constexpr int kAdfReg[2] = {ARCDU_SOUND_REG_ADF1, ARCDU_SOUND_REG_ADF2};
  for (int i = 0; i < 2; ++i) {
    const NavSourceType& source = nav.NavSources[kNavSource[i]];
    ArcduSnapshot::Nav& n = s.nav[i];
    n.active = source.freq;
    n.dmeHold = source.dme_hold;
    // A position of exactly 0, 0 counts as no station; one non-zero coordinate is enough to count
    // as known.
    n.stationKnown = source.station_lat != 0 || source.station_lon != 0;
    // During DME hold the standby place shows the frequency of the separate DME source, and the
    // unit's own standby value is left untouched in its record.
    n.standby = n.dmeHold != 0 ? nav.NavSources[kHeldDme[i]].freq : r.stby_freq_nav[i];
    n.volume = volume(kNavReg[i]);
    n.on = on(kNavReg[i]);
    n.dmeVolume = volume(kDmeReg[i]);
    n.dmeOn = on(kDmeReg[i]);
    n.markerSensitivity = audio.VHFReceiver[i].MKR_receiver_sensitivity;
    n.fmsAutoTune = b.fmc->FMC[i].nav.ARCDUNavToggle;

    const NavSourceType& adf_source = nav.NavSources[kAdfSource[i]];
    ArcduSnapshot::Adf& a = s.adf[i];
    a.active = adf_source.freq;
    a.standby = r.stby_freq_adf[i];
    a.ant = (adf_source.adf_mode & kAdfAntBit) != 0;
    a.bfo = (adf_source.adf_mode & kAdfBfoBit) != 0;
    a.test = (adf_source.adf_mode & kAdfTestBit) != 0;
    a.volume = volume(kAdfReg[i]);
    a.on = on(kAdfReg[i]);
    a.wholeKhz = b.efis->ADF_1khz[i];
  }
  s.mkrVolume = volume(ARCDU_SOUND_REG_MKR);
  s.mkrOn = on(ARCDU_SOUND_REG_MKR);
  s.servIntVolume = volume(ARCDU_SOUND_REG_SERV_INT);
  s.servIntOn = on(ARCDU_SOUND_REG_SERV_INT);
  s.spkrVolume = volume(ARCDU_SOUND_REG_SPKR);
  s.spkrOn = on(ARCDU_SOUND_REG_SPKR);

  const TCASSystemData& tcas = *b.tcas;
  s.tcasAltitudeMode = tcas.TCAS_abs_altitude;
  // Despite its name, tcasRangeMode holds the altitude window: 0 NORM, 1 ABOVE, 2 BELOW.
  s.tcasRangeMode = tcas.TCAS_altitude_window;
  s.tcasMode = tcas.TCAS_mode;
  s.tcasTest = tcas.TCAS_test_active;

  s.atcUnit = r.selectedTransponder;
  // Only 0 and 1 may index the transponders. For another value the four fields below keep what an
  // earlier snapshot left in them.
  if (s.atcUnit < 2) {
    const atcTransponderType& t = nav.atcTransponders[s.atcUnit];
    s.atcActiveCode = t.activeCode;
    s.atcMode = t.mode;
    s.atcAltSource = t.mode_request;
    s.atcIdent = t.ident;
  }
  s.atcStandbyCode = r.stby_atc_code;

  StepAdfTimers(s, nav);

  // Measured as a difference, so the phase keeps turning when the pass
  // counter starts again lower (a loaded situation) or wraps.
  const uint32_t now = b.efis->TimerThreadTimer;
  // Unsigned subtraction covers both cases. With a last turn at 100, pass 108 gives 8 and waits,
  // while 109 gives 9 and turns. If the counter restarts at 5 after a turn at 1000, the difference
  // wraps to a huge number and the phase turns at once.
  if (now - s.lastToggle[unit] > kBlinkPasses) {
    s.lastToggle[unit] = now;
    s.blinkPhase[unit] = s.blinkPhase[unit] == 0;
  }
}

uint32_t DrawArcduPage(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t) {
  const Blocks b = Fetch();
  if (!IsComplete(b) || unit > 1) return kArcduPageInterval;
  PrepareGraphics(*b.drawing, dc, graphics, gdi::TRANSPARENT);
  // Has to come before the page routine, since the canvas only refers to the shared snapshot,
  // which may still hold the other unit's values.
  TakeArcduSnapshot(unit);
  const ArcduCanvas c{*b.drawing, b.fonts, graphics, *b.efis, g_snapshot, unit, b.airData, b.nav};
  switch (b.efis->ARCDUs[unit].page) {
    case 1: DrawArcduMainPage(c); break;
    case 2: DrawArcduAudioPage(c); break;
    case 3: DrawArcduTcasAtcPage(c); break;
    case 4: DrawArcduComPage(c, 0); break;
    case 5: DrawArcduComPage(c, 1); break;
    case 6: DrawArcduAdfPage(c, 0); break;
    case 7: DrawArcduAdfPage(c, 1); break;
    case 8: DrawArcduNavPage(c, 0); break;
    case 9: DrawArcduNavPage(c, 1); break;
    case 10: DrawArcduChannelPage(c); break;
    default: break;
  }
  // Page routines may leave the pen width or origin changed, so both are restored for whatever
  // draws next with the shared object.
  ResetPenAndTransforms(c);
  return kArcduPageInterval;
}

uint32_t DrawArcduSelfTest(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t) {
  const Blocks b = Fetch();
  if (!IsComplete(b) || unit > 1) return kArcduPageInterval;
  // Unlike the normal page, the self test draws its text with an opaque background mode.
  PrepareGraphics(*b.drawing, dc, graphics, gdi::OPAQUE);
  // Taken although nothing of it is shown: the blink and ADF timers run on.
  TakeArcduSnapshot(unit);
  const ArcduCanvas c{*b.drawing, b.fonts, graphics, *b.efis, g_snapshot, unit, b.airData, b.nav};
  Text(c, kLarge, "TEST", 100, 70, kWhite, kCentre);
  Text(c, kLarge, "IN", 100, 100, kWhite, kCentre);
  Text(c, kLarge, "PROGRESS", 100, 130, kWhite, kCentre);
  ResetPenAndTransforms(c);
  return kArcduPageInterval;
}

void DrawArcduSideLabels(const ArcduCanvas& c) {
  const ArcduSnapshot& s = c.snapshot;
  GraphicalSubsystem& d = c.drawing;
  if (s.spkrOn != 0) {
    // Moves the origin so the loudspeaker can be drawn in small local coordinates: a 6 x 6 square
    // with a horn opening to x = 15. On the window it spans x 78 to 93 and y 179 to 197.
    d.Translate(c.graphics, 78, 185);
    d.DrawLine(c.graphics, 0, 0, 6, 0, kGreen);
    d.DrawLine(c.graphics, 6, 0, 6, 6, kGreen);
    d.DrawLine(c.graphics, 6, 6, 0, 6, kGreen);
    d.DrawLine(c.graphics, 0, 6, 0, 0, kGreen);
    d.DrawLine(c.graphics, 6, 0, 15, -6, kGreen);
    d.DrawLine(c.graphics, 15, -6, 15, 12, kGreen);
    d.DrawLine(c.graphics, 15, 12, 6, 6, kGreen);
    // The text and bar below use window coordinates, so the origin must be back at 0, 0 first.
    d.Translate(c.graphics, 0, 0);
  }
  static constexpr float kIntRows[3] = {150, 162, 174};
  LetterColumn(c, "INT", kIntRows, 3, 8, kWhite);
  DrawBarIndicator(d, c.graphics, 16, 165, s.servIntVolume, s.servIntOn);

  // Brightness editing takes the place of the microphone label; the two are never shown together.
  if (s.dimBrt != 0) {
    d.DrawRect(c.graphics, 27, 152, 95 - 27, 167 - 152, kWhite);
    Text(c, kSmall, "DIM/BRT", 27, 152, kWhite);
  } else {
    // Stays null for sources without a label, such as 2 to 4, and the cell is then left empty.
    const char* mic = nullptr;
    switch (s.micSource) {
      case 0: mic = "VHF1"; break;
      case 1: mic = "VHF2"; break;
      case 5: mic = "INT"; break;
      case 6: mic = "PA"; break;
      default: break;
    }
    if (mic) Text(c, kSmall, mic, 27, 149, kGreen);
  }
  // EMER has priority over FMS TUNE, as both start at the same spot. With neither set, the lower
  // part of the cell stays blank.
  if (s.emer != 0) {
    Text(c, kSmall, "EMER", 27, 165, kRed);
  } else if (s.fmsTune != 0) {
    Text(c, kSmall, "FMS", 27, 165, kGreen);
    Text(c, kSmall, "TUNE", 27, 181, kGreen);
  }
}

void DrawArcduAtcField(const ArcduCanvas& c, bool selected) {
  const ArcduSnapshot& s = c.snapshot;
  static constexpr float kRows[3] = {146, 158, 170};
  LetterColumn(c, "ATC", kRows, 3, 108, kWhite);
  Text(c, kSmall, s.atcUnit == 0 ? "1" : "2", 108, 182, kWhite, kCentre);

  // One character per nibble, highest first, drawn as two pairs.
  const auto pairs = [](uint16_t code, char (&high)[3], char (&low)[3]) {
    // The shift binds tighter than the mask, so each line isolates one nibble: code 0x1234 gives
    // "12" and "34". Nibbles above 9 would print the characters after '9', not letters.
    high[0] = static_cast<char>('0' + (code >> 12 & 0xF));
    high[1] = static_cast<char>('0' + (code >> 8 & 0xF));
    low[0] = static_cast<char>('0' + (code >> 4 & 0xF));
    low[1] = static_cast<char>('0' + (code & 0xF));
    high[2] = low[2] = '\0';
  };
  char high[3], low[3];
  pairs(s.atcActiveCode, high, low);
  Text(c, kLarge, high, 128, 146, kGreen);
  Text(c, kLarge, low, 158, 146, kGreen);

  // Mode 0 shows SBY, mode 1 shows ON, and from 2 upward ALT is added beside ON.
  Text(c, kSmall, s.atcMode == 0 ? "SBY" : "ON", 129, 164, kGreen);
  if (s.atcMode >= 2) Text(c, kSmall, "ALT", 158, 164, kGreen);

  // The buffers can be reused here because the active code has already been drawn from them.
  pairs(s.atcStandbyCode, high, low);
  // The box must be filled before the digits, which then turn black to stay readable on cyan.
  if (selected) Box(c, 128, 181, 54, 16, kCyan);
  const uint32_t standby = selected ? kBlack : kCyan;
  Text(c, kMedium, high, 128, 179, standby);
  Text(c, kMedium, low, 158, 179, standby);

  if (s.atcIdent != 0) Text(c, kSmall, "ID", 201, 180, kGreen, kRight);
}
