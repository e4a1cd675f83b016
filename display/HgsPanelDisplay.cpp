#include "display/HgsPanelDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/VectorCanvas.h"

namespace hgs_panel {

// The HGS computer's power-B byte: its loss resets the panel's modes and entry.
bool PanelPowered(const HGSSystemData& hgs) { return hgs.computerPowerB != 0; }
// AIII available (not engaged) is the armed state the panel shows.
bool HUDCATIIIArmed(const HUDOutputType& out) { return out.aiiiAvailable != 0; }
// Either NO AIII annunciator: at or above 500 ft, or below.
bool HUDNoAIII(const HUDOutputType& out) { return out.annunciators[2] != 0 || out.annunciators[10] != 0; }
bool TOActive(const HUDOutputType& out) { return out.takeoffActive != 0; }
// Take-off guidance available but not yet active is what the standby line offers.
bool TOAvailable(const HUDOutputType& out) { return out.takeoffArmed != 0; }
// Take-off guidance lost at or above 80 kt.
bool HUDTOWarning(const HUDOutputType& out) { return out.annunciators[6] != 0; }

}  // namespace hgs_panel

namespace {

using namespace hgs_panel;

// Texts are formatted into a buffer of this size and cut there.
constexpr size_t kTextBuffer = 32;
constexpr int kEntryChars = sizeof(HGSSystemData::editBuffer);
// The cursor stops under the eighth character of an entry.
constexpr int kCursorLastPlace = 7;
constexpr uint16_t kBlinkBit = 8;

const char* ActiveModeText(uint8_t mode) {
  static constexpr const char* kTexts[] = {"PRI", "IMC", "VMC", "CLR"};
  return mode < 4 ? kTexts[mode] : "";
}

const char* StandbyModeText(uint8_t mode) {
  static constexpr const char* kTexts[] = {"PRI", "IMC", "VMC"};
  return mode < 3 ? kTexts[mode] : "";
}

struct Line {
  char text[kTextBuffer] = {};
};

template <class... Args>
Line Format(const char* format, Args... args) {
  Line line;
  std::snprintf(line.text, sizeof line.text, format, args...);
  return line;
}

}  // namespace

void RenderHgsPanel(VectorCanvas* canvas, int32_t, int32_t) {
  if (canvas == nullptr) return;
  HGSSystemData* hgs = DisplayBlocks().HGS_;
  const EFISSystemData* efis = DisplayBlocks().EFISdata_;
  canvas->Clear();
  if (hgs == nullptr || efis == nullptr || !PanelPowered(*hgs)) return;

  const uint32_t colour = VectorCanvas::ScaleColour(kGreen, efis->HGSPanel_brightness);
  canvas->SetWorldWindow(-kWorldWidth / 2.0, -kWorldHeight / 2.0, 1, 1);
  canvas->lineWidth = 2;
  if (canvas->fontIndex == -1) canvas->fontIndex = canvas->AddFont(kFontName);
  canvas->textHeight = 21;

  const HUDOutputType& out = hgs->HUDOutput;
  const bool editing = out.editingMode != 0;
  const bool blink = (hgs->errorBlink & kBlinkBit) != 0;
  // The entry is read within its eight characters, terminated or not.
  const std::string entry(hgs->editBuffer, strnlen(hgs->editBuffer, kEntryChars));
  const std::string shown_entry = blink ? std::string() : entry;

  // Line 1: the active mode.
  const char* active = ActiveModeText(out.HUDActiveMode);
  if (HUDTOWarning(out)) {
    active = "NO TO";
  } else if (out.HUDActiveMode == 1) {
    if (out.HUDCATIIIActive != 0) active = "Aqqq";
    else if (HUDNoAIII(out)) active = "NO Aqqq";
    else if (HUDCATIIIArmed(out)) canvas->DrawText(66, 27, "Aqqq", colour, 0);
  } else if (out.HUDActiveMode == 0 && TOActive(out)) {
    active = "TO";
  }
  canvas->DrawText(10, 27, active, colour, 0);

  // Line 2: the standby mode.
  const char* standby = StandbyModeText(out.HUDStandbyMode);
  if (out.HUDStandbyMode == 1) {
    if (out.HUDCATIIIActive != 0) standby = "Aqqq";
    else if (HUDCATIIIArmed(out)) canvas->DrawText(66, 54, "Aqqq", colour, 0);
  } else if (out.HUDStandbyMode == 0 && TOAvailable(out)) {
    standby = "TO";
  }
  canvas->DrawText(10, 54, standby, colour, 0);

  // Line 3: runway length or elevation.
  const bool keying_runway = editing && out.editLine == 1;
  const char* runway_prefix = out.rwyLineElevationMode == 0 ? "LNr" : "ELr";
  if (out.rwyLineElevationMode == 0) {
    Line line;
    if (keying_runway) line = Format("%s%s", runway_prefix, shown_entry.c_str());
    else if (out.editLine == 1) line = Format("LNr%d", static_cast<int>(out.RWYLength));
    else line = Format("L %d'", static_cast<int>(out.RWYLength));
    canvas->DrawText(10, 81, line.text, colour, 0);
  } else {
    Line line;
    if (keying_runway) line = Format("%s%s", runway_prefix, shown_entry.c_str());
    else if (out.forceElevationIndication != 0) line = Format("E %d'", static_cast<int>(out.RWYElevation));
    else line = Format("ELr%d", static_cast<int>(out.RWYElevation));
    canvas->DrawText(10, 82, line.text, colour, 0);
  }

  // Line 4: glide path angle.
  const bool keying_angle = editing && out.editLine == 2;
  const double angle = out.RWYAttDegrees;
  Line angle_line;
  if (keying_angle) angle_line = Format("r%s", blink ? "" : ("-" + entry).c_str());
  else if (out.editLine == 2) angle_line = Format("r-%1.2f", std::fabs(angle));
  else angle_line = Format("%-1.2fs", angle);
  canvas->DrawText(10, 109, angle_line.text, colour, 0);

  // The cursor under the next character to key (the eighth stays under the
  // last place), set after the line's text up to it as the face draws it:
  // the face's blanks, signs and points are narrower than its digits.
  if (keying_runway || keying_angle) {
    const size_t position = std::min(entry.size(), static_cast<size_t>(kCursorLastPlace));
    const std::string keyed = (keying_runway ? runway_prefix : "r-") + entry.substr(0, position);
    const double x = 10 + canvas->TextAdvance(keyed.c_str());
    if (keying_runway) canvas->DrawText(x, 84, "_", colour, 0);
    else canvas->DrawText(x, 111, "_", colour, 0);
  }

  if (hgs->panelRedraw != 0) --hgs->panelRedraw;
}
