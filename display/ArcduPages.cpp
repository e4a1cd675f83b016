// The ARCDU's radio fields and its ten pages: the main page with all six
// radios, the audio page with VHF3 and the volume bars, and the detail pages
// (TCAS/ATC, COM, ADF, NAV and the stored channels).
#include <cstdio>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/IlsChannel.h"
#include "blocks/NavSystemData.h"
#include "display/ArcduDisplay.h"
#include "display/ArcduDrawing.h"
#include "display/DrawingRoutines.h"

using namespace arcdu;

namespace {

// NAV frequencies are held in hundredths of a MHz, so 11200 is 112.000 on the screen. The audio
// page compares with >=, which makes 112.00 itself a VOR.
constexpr uint16_t kVorBandStart = 11200;  // NAV channels from 112.00 MHz on are VORs

// Returned by value so that a caller can pass .text straight to a drawing call. The buffer lives
// until the end of that full expression, so the pointer must not be kept beyond it.
struct Label {
  char text[16];
};

// COM frequencies are whole kHz: 118275 divided by 1000.0 prints as "118.275".
Label ComText(uint32_t khz) {
  Label l{};
  std::snprintf(l.text, sizeof l.text, "%6.3f", khz / 1000.0);
  return l;
}

// Takes hundredths of a MHz, so the third decimal prints as 0: 11030 gives "110.300".
Label NavText(uint16_t value) {
  Label l{};
  std::snprintf(l.text, sizeof l.text, "%6.3f", value / 100.0);
  return l;
}

// ADF frequencies are in tenths of a kHz. 4125 prints as "412.5"; with whole_khz set, 4120 prints
// as "412", without the decimal point.
Label AdfText(uint16_t value, bool whole_khz) {
  Label l{};
  std::snprintf(l.text, sizeof l.text, whole_khz ? "%3.0f" : "%4.1f", value / 10.0);
  return l;
}

// "CH" and the channel's first digit: channel 10 shows as "CH1".
Label ChannelText(int channel) {
  Label l{};
  std::snprintf(l.text, sizeof l.text, "CH%1d", channel);
  // Index 3 lies just past the first digit. Channels 1 to 8, which the channel page passes, keep
  // their full text.
  l.text[3] = '\0';
  return l;
}

// The label column of a field: white letters, or black on a white box while
// highlighted.
void FieldLabel(const ArcduCanvas& c, const char* letters, char digit, int32_t x0, int32_t y0, int32_t box_dy,
                int32_t box_h, bool highlighted) {
  // x0 and y0 are page coordinates, so the label is drawn from an unshifted origin.
  c.drawing.Translate(c.graphics, 0, 0);
  // The box has to go down before the letters, which would otherwise be painted over.
  if (highlighted) Box(c, x0 + 1, y0 + box_dy, 12, box_h, kWhite);
  const uint32_t colour = highlighted ? kBlack : kWhite;
  const float x = static_cast<float>(x0 + 8);
  // Four rows 12 units apart: the first three take the letters, the last takes the radio's digit.
  const float ys[4] = {static_cast<float>(y0 - 5), static_cast<float>(y0 + 7), static_cast<float>(y0 + 19),
                       static_cast<float>(y0 + 31)};
  LetterColumn(c, letters, ys, 3, x, colour);
  const char one[2] = {digit, '\0'};
  Text(c, kSmall, one, x, ys[3], colour, kCentre);
}

// A standby value, black on a cyan box when selected, else cyan.
void Standby(const ArcduCanvas& c, int cell, const char* text, float x, float y, uint8_t alignment, bool selected,
             int32_t bx, int32_t by, int32_t bw, int32_t bh) {
  // The caller passes the box because its place and width differ between the COM, NAV and ADF
  // fields. It is filled first so that the black text lands on it.
  if (selected) Box(c, bx, by, bw, bh, kCyan);
  Text(c, cell, text, x, y, selected ? kBlack : kCyan, alignment);
}

// The radio letters of a detail page again, black on a white box at the top
// of the left or right cell.
void RadioLabelBox(const ArcduCanvas& c, int32_t x, const char* letters, const float* ys, char digit, float digit_y) {
  // x is the left edge of the cell, 0 or 100 on the pages here. Detail pages call this after
  // drawing their field, so for the left cell it repaints the label column that the field has just
  // drawn.
  Box(c, x + 1, 1, 12, 48, kWhite);
  LetterColumn(c, letters, ys, 3, static_cast<float>(x + 8), kBlack);
  const char one[2] = {digit, '\0'};
  Text(c, kSmall, one, static_cast<float>(x + 8), digit_y, kBlack, kCentre);
}

// Puts pen and transforms into a known state before the grid, so nothing left by an earlier
// drawing shifts the page. Pages that take a radio number check it before calling this, and so
// draw nothing at all for a bad one.
void PageStart(const ArcduCanvas& c) {
  ResetPenAndTransforms(c);
  GridLines(c);
}

// Closes a page with the parts shared by all of them. Selection number 8 belongs to the ATC field;
// the main page uses 1 to 3 and 5 to 7 for the radios.
void PageEnd(const ArcduCanvas& c) {
  DrawArcduSideLabels(c);
  DrawArcduAtcField(c, c.snapshot.selectedField == 8);
}

// True while this field is the blinking one and the drawing unit is in the lit half of its own
// phase. Fields count in fours per side: VHF1 is 1, NAV1 2, ADF1 3, then VHF2 5, NAV2 6 and ADF2
// 7.
bool Blinks(const ArcduCanvas& c, int field) {
  return c.snapshot.blinkingField == field && c.snapshot.blinkPhase[c.unit] != 0;
}

}  // namespace

// Draws one VHF radio with its cell's top left corner at x0, y0. "selected" boxes the standby
// value, while "highlighted" inverts the label column; the two are independent. The main, audio
// and COM pages share this method.
void DrawArcduComField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted) {
  // radio is zero-based and indexes com[], so VHF3 is 2. Anything outside 0 to 2 draws nothing.
  if (radio < 0 || radio > 2) return;
  const ArcduSnapshot::Com& com = c.snapshot.com[radio];
  FieldLabel(c, "VHF", static_cast<char>('1' + radio), x0, y0, -1, 49, highlighted);
  const float right = static_cast<float>(x0 + 100);
  // This replaces the volume, both frequencies and TX/RX for radio 0. The label and the stored
  // channel are still drawn.
  if (radio == 0 && c.snapshot.sbyCtl != 0) {
    // The standby head tunes VHF1: no values of its own here.
    Text(c, kLarge, "SBY CTL", right, static_cast<float>(y0), kGreen, kRight);
  } else {
    DrawBarIndicator(c.drawing, c.graphics, x0 + 16, y0 + 15, com.volume, com.on);
    Text(c, kLarge, ComText(com.active).text, right, static_cast<float>(y0 - 5), kGreen, kRight);
    Standby(c, kMedium, ComText(com.standby).text, right, static_cast<float>(y0 + 27), kRight, selected, x0 + 30,
            y0 + 31, 68, 16);
    // TX and RX share one place, so transmitting takes precedence when both flags are set.
    if (com.tx != 0)
      Text(c, kSmall, "TX", static_cast<float>(x0 + 56), static_cast<float>(y0 + 13), kGreen, kRight);
    else if (com.rx != 0)
      Text(c, kSmall, "RX", static_cast<float>(x0 + 56), static_cast<float>(y0 + 13), kGreen, kRight);
  }
  // The channel of radio i is kept in record i, whichever unit draws.
  if (radio < 2) {
    // Channel 0 draws no label. VHF3 is kept out by the test above, since records 0 and 1 are the
    // ones used for the two sides.
    if (const uint8_t channel = c.efis.ARCDUs[radio].presetChannelCOM; channel != 0)
      Text(c, kSmall, ChannelText(channel).text, right, static_cast<float>(y0 + 13), kCyan, kRight);
  }
}

// Draws one NAV radio. DME hold changes the whole layout: the selection moves from the standby to
// the active frequency, the standby turns green inside an outline, and the channel label makes
// room for "DME".
void DrawArcduNavField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted) {
  if (radio < 0 || radio > 1) return;
  const ArcduSnapshot::Nav& nav = c.snapshot.nav[radio];
  // The letters follow the active frequency, not the standby, so they change when the two are
  // swapped.
  FieldLabel(c, IsIlsChannel(nav.active) ? "ILS" : "VOR", static_cast<char>('1' + radio), x0, y0, -2, 50,
             highlighted);
  DrawBarIndicator(c.drawing, c.graphics, x0 + 16, y0 + 15, nav.volume, nav.on);
  const bool hold = nav.dmeHold != 0;

  // During DME hold the knobs tune the active frequency, so a selection boxes it.
  const bool active_boxed = selected && hold;
  // Filled before the active frequency is written, as the text is drawn on top in black.
  if (active_boxed) Box(c, x0 + 30, y0 + 1, 68, 16, kCyan);
  // The selection box decides first, because black must be used on cyan. Without it, a known
  // station is green and an unknown one white.
  const uint32_t active_colour = active_boxed ? kBlack : nav.stationKnown != 0 ? kGreen : kWhite;
  Text(c, kLarge, NavText(nav.active).text, static_cast<float>(x0 + 101), static_cast<float>(y0 - 5), active_colour,
       kRight);

  const float right = static_cast<float>(x0 + 100);
  // In hold the standby value goes through Text, not Standby, so a selection never boxes it here;
  // the active value has the box instead.
  if (hold)
    Text(c, kMedium, NavText(nav.standby).text, right, static_cast<float>(y0 + 27), kGreen, kRight);
  else
    Standby(c, kMedium, NavText(nav.standby).text, right, static_cast<float>(y0 + 27), kRight, selected, x0 + 30,
            y0 + 30, 68, 17);

  if (hold) {
    // An outline round the held frequency, open at the top right for "DME".
    GraphicalSubsystem& d = c.drawing;
    // The top edge stops at x0 + 62 while the right edge stands at x0 + 97. The gap between them
    // leaves space for the "DME" text, which ends at x0 + 101.
    d.DrawLine(c.graphics, x0 + 32, y0 + 30, x0 + 62, y0 + 30, kGreen);
    d.DrawLine(c.graphics, x0 + 97, y0 + 32, x0 + 97, y0 + 47, kGreen);
    d.DrawLine(c.graphics, x0 + 97, y0 + 47, x0 + 32, y0 + 47, kGreen);
    d.DrawLine(c.graphics, x0 + 32, y0 + 47, x0 + 32, y0 + 30, kGreen);
    Text(c, kSmall, "DME", static_cast<float>(x0 + 101), static_cast<float>(y0 + 14), kGreen, kRight);
  }
  if (const uint8_t channel = c.efis.ARCDUs[radio].presetChannelNAV; channel != 0) {
    // "DME" occupies the right end of this row during hold, so the channel label ends at x0 + 64
    // instead of x0 + 100.
    if (hold)
      Text(c, kSmall, ChannelText(channel).text, static_cast<float>(x0 + 64), static_cast<float>(y0 + 12), kCyan,
           kRight);
    else
      Text(c, kSmall, ChannelText(channel).text, right, static_cast<float>(y0 + 13), kCyan, kRight);
  }
}

// Draws one ADF radio. Its frequencies are left-aligned, unlike the COM and NAV ones, so the first
// digit stays in place when the decimal is dropped.
void DrawArcduAdfField(const ArcduCanvas& c, int radio, int32_t x0, int32_t y0, bool selected, bool highlighted) {
  if (radio < 0 || radio > 1) return;
  const ArcduSnapshot::Adf& adf = c.snapshot.adf[radio];
  FieldLabel(c, "ADF", static_cast<char>('1' + radio), x0, y0, -2, 50, highlighted);
  DrawBarIndicator(c.drawing, c.graphics, x0 + 16, y0 + 15, adf.volume, adf.on);
  // One flag sets the format of both frequencies and the width of the selection box: 46 units for
  // text such as "412", 56 for "412.5".
  const bool whole = adf.wholeKhz != 0;
  const float left = static_cast<float>(x0 + 28);
  Text(c, kLarge, AdfText(adf.active, whole).text, left, static_cast<float>(y0 - 5), kGreen);
  Standby(c, kMedium, AdfText(adf.standby, whole).text, left, static_cast<float>(y0 + 27), kLeft, selected, x0 + 28,
          y0 + 31, whole ? 46 : 56, 16);
  if (const uint8_t channel = c.efis.ARCDUs[radio].presetChannelADF; channel != 0)
    Text(c, kSmall, ChannelText(channel).text, static_cast<float>(x0 + 90), static_cast<float>(y0 + 13), kCyan,
         kRight);
}

// Draws an outlined bar 4 wide and 30 high, filled from the bottom according to the volume.
// "active" changes the colour alone, so a radio that is off still shows its setting.
void DrawArcduVolumeBar(const ArcduCanvas& c, int32_t x, int32_t y, uint8_t volume, bool active) {
  GraphicalSubsystem& d = c.drawing;
  d.Translate(c.graphics, static_cast<float>(x), static_cast<float>(y));
  const uint32_t colour = active ? kGreen : kWhite;
  d.DrawLine(c.graphics, 0, 0, 4, 0, colour);
  d.DrawLine(c.graphics, 4, 0, 4, 30, colour);
  d.DrawLine(c.graphics, 4, 30, 0, 30, colour);
  d.DrawLine(c.graphics, 0, 30, 0, 0, colour);
  // Scales 0 to 255 onto the fill's top edge. Volume 255 gives 0 and a full 30 units; 128 gives
  // 127 * 29 >> 8 = 14 and 16 units; 0 gives 28, so a 2 unit stub remains.
  const int32_t top = ((255 - volume) * 29) >> 8;
  d.FillRect(c.graphics, 0, top, 4, 30 - top, colour);
  // Puts the origin back, since the caller goes on in page coordinates with the next bar's
  // letters.
  d.Translate(c.graphics, 0, 0);
}

// Lays the six radios out in two columns at x 0 and 100 and three rows at y 1, 51 and 101. The
// numbers compared with selectedField must match those given to Blinks for the same radio.
void DrawArcduMainPage(const ArcduCanvas& c) {
  PageStart(c);
  c.drawing.Translate(c.graphics, 0, 0);
  const uint8_t selected = c.snapshot.selectedField;
  DrawArcduComField(c, 0, 0, 1, selected == 1, Blinks(c, 1));
  DrawArcduComField(c, 1, 100, 1, selected == 5, Blinks(c, 5));
  DrawArcduNavField(c, 0, 0, 51, selected == 2, Blinks(c, 2));
  DrawArcduNavField(c, 1, 100, 51, selected == 6, Blinks(c, 6));
  DrawArcduAdfField(c, 0, 0, 101, selected == 3, Blinks(c, 3));
  DrawArcduAdfField(c, 1, 100, 101, selected == 7, Blinks(c, 7));
  PageEnd(c);
}

void DrawArcduAudioPage(const ArcduCanvas& c) {
  const ArcduSnapshot& s = c.snapshot;
  PageStart(c);
  // VHF3 has no place on the main page, so it is shown here as field 1 with its label permanently
  // highlighted.
  DrawArcduComField(c, 2, 0, 1, s.selectedField == 1, true);

  struct Bar {
    float label_x;
    const char* label;
    int32_t bar_x;
    uint8_t volume, on;
  };
  const char* nav1 = s.nav[0].active >= kVorBandStart ? "VOR1" : "ILS1";
  const char* nav2 = s.nav[1].active >= kVorBandStart ? "VOR2" : "ILS2";
  // The table is rebuilt from the snapshot on each call. In every entry the bar stands 6 units
  // right of its letter column, and a pair should be moved together.
  const Bar bars[10] = {
      {8, "VHF1", 14, s.com[0].volume, s.com[0].on},     {27, "VHF2", 33, s.com[1].volume, s.com[1].on},
      {46, nav1, 52, s.nav[0].volume, s.nav[0].on},      {65, nav2, 71, s.nav[1].volume, s.nav[1].on},
      {84, "DME1", 90, s.nav[0].dmeVolume, s.nav[0].dmeOn}, {107, "DME2", 113, s.nav[1].dmeVolume, s.nav[1].dmeOn},
      {126, "ADF1", 132, s.adf[0].volume, s.adf[0].on},  {145, "ADF2", 151, s.adf[1].volume, s.adf[1].on},
      {164, "MKR", 170, s.mkrVolume, s.mkrOn},           {183, "SPKR", 189, s.spkrVolume, s.spkrOn},
  };
  static constexpr float kRows[4] = {96, 108, 120, 132};
  // The letters and the bar overlap in height: rows run from 96 to 132, the bar from 118 to 148.
  for (const Bar& bar : bars) {
    LetterColumn(c, bar.label, kRows, 4, bar.label_x, kWhite);
    DrawArcduVolumeBar(c, bar.bar_x, 118, bar.volume, bar.on != 0);
  }
  PageEnd(c);
}

void DrawArcduTcasAtcPage(const ArcduCanvas& c) {
  const ArcduSnapshot& s = c.snapshot;
  PageStart(c);
  Box(c, 51, 0, 98, 17, kWhite);
  Text(c, kLarge, "TCAS/ATC", 100, -4, kBlack, kCentre);

  // Text position and box are separate, as the box sits about 3 units lower than the text's y.
  struct Row {
    const char* label;
    float x, y;
    int32_t bx, by, bw;
    bool active;
  };
  // atcMode 0 marks the right-hand SBY and keeps both ATC1 and ATC2 unmarked, whichever unit
  // atcUnit names.
  const bool atc_on = s.atcMode != 0;
  // Rows that test the same field form a group of alternatives. With tcasMode 2, for example,
  // TA/RA is marked while TA ONLY and SBY are not.
  const Row rows[] = {
      {"REL", 4, 11, 4, 14, 38, s.tcasAltitudeMode == 0},
      {"ABS", 4, 29, 4, 32, 38, s.tcasAltitudeMode != 0},
      {"ABOVE", 4, 46, 4, 49, 67, s.tcasRangeMode == 1},
      {"NORM", 4, 62, 4, 65, 55, s.tcasRangeMode == 0},
      {"BELOW", 4, 79, 4, 82, 67, s.tcasRangeMode == 2},
      {"TA/RA", 4, 96, 4, 99, 67, s.tcasMode == 2},
      {"TA ONLY", 4, 112, 4, 115, 91, s.tcasMode == 1},
      {"SBY", 4, 129, 4, 132, 43, s.tcasMode == 0},
      {"TEST", 150, 11, 140, 14, 53, s.tcasTest != 0},
      {"ALT1", 150, 46, 140, 49, 53, s.atcAltSource == 1},
      {"OFF", 150, 62, 140, 65, 41, s.atcAltSource == 0},
      {"ALT2", 150, 79, 140, 82, 53, s.atcAltSource == 2},
      {"ATC1", 150, 96, 150, 99, 53, s.atcUnit == 0 && atc_on},
      {"SBY", 150, 112, 150, 115, 41, !atc_on},
      {"ATC2", 150, 129, 150, 132, 53, s.atcUnit == 1 && atc_on},
  };
  for (const Row& r : rows) Option(c, r.label, r.x, r.y, r.bx, r.by, r.bw, 17, r.active, kSmall);

  // Read now rather than from the snapshot: the air data computers' state.
  if (c.airData) {
    // The flags stand beside the altitude sources: computer 0 next to ALT1, computer 1 next to
    // ALT2. Without air data neither is drawn.
    if (c.airData->ADC[0].outputs.invalid != 0) Text(c, kSmall, "FAIL", 112, 47, kRed);
    if (c.airData->ADC[1].outputs.invalid != 0) Text(c, kSmall, "FAIL", 112, 79, kRed);
  }
  PageEnd(c);
}

void DrawArcduComPage(const ArcduCanvas& c, int radio) {
  if (radio < 0 || radio > 2) return;
  const ArcduSnapshot& s = c.snapshot;
  PageStart(c);
  // The radio's own blink number is kept although the field is drawn in the first cell: radios 0,
  // 1 and 2 give 1, 5 and 9. The selection is always field 1 on this page.
  DrawArcduComField(c, radio, 0, 1, s.selectedField == 1, Blinks(c, 4 * radio + 1));
  static constexpr float kRows[3] = {-5, 8, 20};
  RadioLabelBox(c, 0, "VHF", kRows, static_cast<char>('1' + radio), radio == 2 ? 34.0f : 32.0f);
  Text(c, kMedium, "CHANNELS", 50, 115, kWhite, kCentre);
  Text(c, kMedium, "SQUELCH", 149, 49, kWhite, kCentre);
  // Both options are drawn from one flag, so exactly one of ON and OFF is marked.
  const bool off = s.com[radio].squelchOff != 0;
  Option(c, "ON", 108, 78, 109, 81, 28, 17, !off);
  Option(c, "OFF", 155, 78, 154, 81, 42, 17, off);
  PageEnd(c);
}

void DrawArcduAdfPage(const ArcduCanvas& c, int radio) {
  if (radio < 0 || radio > 1) return;
  const ArcduSnapshot& s = c.snapshot;
  const ArcduSnapshot::Adf& adf = s.adf[radio];
  PageStart(c);
  // 4 * radio + 3 gives 3 for ADF1 and 7 for ADF2, the numbers the main page uses.
  DrawArcduAdfField(c, radio, 0, 1, s.selectedField == 1, Blinks(c, 4 * radio + 3));
  static constexpr float kRows[3] = {-4, 8, 20};
  RadioLabelBox(c, 0, "ADF", kRows, static_cast<char>('1' + radio), 32);

  Option(c, "0.5 KHZ", 9, 48, 9, 52, 70, 17, adf.wholeKhz == 0);
  Option(c, "1 KHZ", 26, 77, 26, 81, 52, 17, adf.wholeKhz != 0);
  Option(c, "ADF", 155, -1, 155, 2, 39, 17, adf.ant == 0);
  Option(c, "ANT", 155, 27, 155, 31, 39, 17, adf.ant != 0);
  Option(c, "BFO ON", 114, 98, 114, 102, 70, 17, adf.bfo != 0);
  Option(c, "BFO OFF", 114, 127, 114, 131, 80, 17, adf.bfo == 0);
  Option(c, "TEST", 173, 64, 147, 67, 56, 17, adf.test != 0, kMedium, kCentre);
  Text(c, kMedium, "CHANNELS", 50, 114, kWhite, kCentre);

  // The outcome of the last test, shown once it has ended.
  if (adf.test == 0) {
    // The OK timer is tested first and wins if both are running. With both at 0 nothing is shown.
    if (s.adfOkTimer[radio] != 0)
      Text(c, kSmall, "OK", 123, 65, kGreen, kCentre);
    else if (s.adfFailTimer[radio] != 0)
      Text(c, kSmall, "FAIL", 123, 65, kRed, kCentre);
  }
  PageEnd(c);
}

void DrawArcduNavPage(const ArcduCanvas& c, int radio) {
  if (radio < 0 || radio > 1) return;
  const ArcduSnapshot& s = c.snapshot;
  const ArcduSnapshot::Nav& nav = s.nav[radio];
  PageStart(c);
  DrawArcduNavField(c, radio, 0, 1, s.selectedField == 1, true);

  // "FMS" and "AUTO TUNE" are two lines of one option, so they take the same flag.
  const bool auto_tune = nav.fmsAutoTune != 0;
  Option(c, "FMS", 49, 56, 31, 59, 34, 17, auto_tune, kSmall, kCentre);
  Option(c, "AUTO TUNE", 50, 73, 3, 75, 93, 17, auto_tune, kSmall, kCentre);
  Option(c, "HI", 120, 128, 120, 131, 23, 17, nav.markerSensitivity != 0);
  Option(c, "LO", 163, 128, 163, 131, 27, 17, nav.markerSensitivity == 0);
  Text(c, kMedium, "CHANNELS", 50, 113, kWhite, kCentre);
  // Read now rather than from the snapshot: the marker receiver's lamp test.
  const bool marker_test = c.nav && c.nav->MarkerBeaconSource.test_counter != 0;
  Option(c, "MKR TEST", 150, 64, 102, 68, 94, 17, marker_test, kMedium, kCentre);
  Text(c, kMedium, "MKR SENS", 150, 100, kWhite, kCentre);

  static constexpr float kRows[3] = {-4, 8, 20};
  // The right cell is labelled as the DME of the same radio. Its volume indicator at 116, 16 has
  // the same offset from the cell as in a radio field at 100, 1.
  RadioLabelBox(c, 100, "DME", kRows, static_cast<char>('1' + radio), 32);
  DrawBarIndicator(c.drawing, c.graphics, 116, 16, nav.dmeVolume, nav.dmeOn);
  PageEnd(c);
}

void DrawArcduChannelPage(const ArcduCanvas& c) {
  PageStart(c);
  const ARCDU_type& own = c.efis.ARCDUs[c.unit];
  // Numbers the radios 0 to 5 in the order of kRadios. With 6 or more no name is boxed and no
  // channel rows are drawn.
  const uint8_t editing = own.radio_channel_editing;
  struct Radio {
    const char* label;
    float x, y;
    int32_t bw;
  };
  static constexpr Radio kRadios[6] = {{"VHF1", 3, -2, 47},      {"VHF2", 103, -2, 47}, {"VOR1/ILS1", 3, 14, 87},
                                       {"VOR2/ILS2", 103, 14, 87}, {"ADF1", 3, 30, 47},   {"ADF2", 103, 30, 47}};
  for (int k = 0; k < 6; ++k) {
    const Radio& r = kRadios[k];
    const bool chosen = editing == k;
    if (chosen) Box(c, static_cast<int32_t>(r.x), static_cast<int32_t>(r.y) + 2, r.bw, 17, kWhite);
    Text(c, kSmall, r.label, r.x, r.y, chosen ? kBlack : kWhite);
  }
  if (editing < 6) {
    // Side 1's radios keep their presets in record 0, side 2's in record 1.
    const ARCDU_type& owner = c.efis.ARCDUs[editing % 2];
    // Read member by member: the packed record leaves the tables unaligned.
    const auto preset = [&](int k) -> uint16_t {
      // 0 and 1 read the COM table, 2 and 3 NAV, 4 and 5 ADF. VOR2/ILS2 is 3, so it reads
      // presetNAV of record 1.
      return editing < 2 ? owner.presetCOM[k] : editing < 4 ? owner.presetNAV[k] : owner.presetADF[k];
    };
    // Channels count from 1 but the tables from 0. Which channel is selected comes from the
    // drawing unit's own record, even when the presets belong to the other side's.
    for (int k = 1; k <= 8; ++k) DrawArcduChannelRow(c, k, preset(k - 1), editing, k == own.N_channel_editing);
  }
  PageEnd(c);
}

// Draws channels 1 to 4 in the left column and 5 to 8 in the right. kind is the radio number 0 to
// 5 and decides how value is read.
void DrawArcduChannelRow(const ArcduCanvas& c, int k, uint16_t value, int kind, bool selected) {
  c.drawing.Translate(c.graphics, 0, 0);
  int32_t x0 = k <= 4 ? 0 : 103;
  static constexpr int32_t kRowY[4] = {126, 60, 76, 110};
  // Channels 1, 2 and 3 take y 60, 76 and 110, and 4 wraps to index 0 for 126; 5 to 8 repeat this.
  // Adding 4 before the second remainder keeps the index in 0 to 3 for a negative k too.
  const int32_t y = kRowY[((k % 4) + 4) % 4];
  Text(c, kSmall, ChannelText(k).text, static_cast<float>(x0), static_cast<float>(y - 2), kWhite);
  Label text{};
  if (kind == 0 || kind == 1) {
    // 118275 kHz does not fit in 16 bits, so COM presets hold the kHz above 100 MHz: 18275 prints
    // as "118.275".
    std::snprintf(text.text, sizeof text.text, "%6.3f", value / 1000.0 + 100);
  } else if (kind == 4 || kind == 5) {
    text = AdfText(value, c.efis.ADF_1khz[kind - 4] != 0);
    // Moves the shorter ADF text right. The channel label is already drawn, so it stays in line
    // with the other kinds.
    x0 += 10;
  } else {
    text = NavText(value);
  }
  int32_t length = 0;
  while (text.text[length] != '\0') ++length;
  // The box follows the text at 8 units a character plus 4: "118.275" has 7 characters and gets
  // 60.
  if (selected) Box(c, x0 + 34, y, 8 * length + 4, 17, kCyan);
  Text(c, kSmall, text.text, static_cast<float>(x0 + 34), static_cast<float>(y - 2), selected ? kBlack : kCyan);
}
