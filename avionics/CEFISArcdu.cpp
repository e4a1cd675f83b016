// The two radio control units: pages, line and front keys, knob editors and
// the commands they send to the radios, transponders, TCAS and the FMS.
#include <algorithm>
#include <atomic>

#include "avionics/CAudioSystem.h"
#include "avionics/CEFISSystem.h"
#include "blocks/AudioSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

constexpr uint16_t kDefaultCom = 18000;
constexpr uint16_t kDefaultNav = 10800;
constexpr uint16_t kDefaultAdf = 3180;
constexpr uint16_t kDefaultPresetAdf = 3200;
constexpr uint16_t kDefaultCode = 0x2455;
constexpr uint8_t kLastPage = 10;
constexpr uint8_t kLineKeys = 8;
constexpr uint8_t kAtcLine = 8;
constexpr uint8_t kPresets = 8;
constexpr uint16_t kLongPressPasses = 128;
constexpr uint16_t kShortPressPasses = 8;
constexpr uint16_t kHoldLimit = 250;
constexpr uint8_t kFrontKeyPasses = 16;
constexpr uint16_t kIdlePasses = 1280;
constexpr uint16_t kIndicatorPasses = 600;
constexpr uint16_t kIdentPasses = 500;
constexpr uint8_t kAdfTestPasses = 255;
constexpr uint8_t kNdbKind = 0x08;
constexpr uint8_t kAdfTestBit = 0x04;

// Front key codes.
enum : uint8_t {
  kKeyPageToggle = 1,
  kKeyPage = 2,
  kKeyDmeHold = 3,
  kKeyPreset = 4,
  kKeyBrightness = 5,
  kKeyPaFirst = 9,
  kKeyPaLast = 12,
};

template <class T>
T Load(T& value) {
  return std::atomic_ref<T>(value).load();
}
template <class T>
void Store(T& value, T v) {
  std::atomic_ref<T>(value).store(v);
}

int NavSlot(int index) { return index == 0 ? NavSystem_NAVSOURCE_NAV1 : NavSystem_NAVSOURCE_NAV2; }
int AdfSlot(int index) { return index == 0 ? NavSystem_NAVSOURCE_ADF1 : NavSystem_NAVSOURCE_ADF2; }

// A NAV frequency the editors can produce: 108.00 to 117.95 MHz.
bool IsNavFrequency(int v) { return v >= 10800 && v <= 11795 && v % 100 <= 95; }

}  // namespace

uint16_t CEFISSystem::StepNavFrequency(uint16_t frequency, int outer, int inner) {
  int mhz = frequency / 100 + outer;
  if (mhz <= 107) mhz = 117;
  if (mhz >= 118) mhz = 108;
  int hundredths = frequency % 100 + 5 * inner;
  if (hundredths >= 96) hundredths = 0;
  if (hundredths < 0) hundredths = 95;
  return static_cast<uint16_t>(mhz * 100 + hundredths);
}

// The low part wraps on its own, without carrying into the hundreds.
uint16_t CEFISSystem::StepAdfFrequency(uint16_t frequency, int outer, int inner, bool whole_khz) {
  int low = frequency % 1000;
  low = whole_khz ? (low + 10 * inner) / 10 * 10 : low + 5 * inner;
  if (low >= 1000) low = 0;
  if (low < 0) low = 995;
  int high = frequency / 1000 + outer;
  if (high <= 1) high = 12;
  if (high >= 13) high = 2;
  return static_cast<uint16_t>(high * 1000 + low);
}

// The inner knob steps the last digit carrying into the third, the outer
// knob the second carrying into the first; the pairs never carry into each
// other.
uint16_t CEFISSystem::StepCodeDigit(uint16_t code, int outer, int inner) {
  int digit[4];
  for (int k = 0; k < 4; ++k) digit[k] = (code >> (12 - 4 * k)) & 7;
  const auto step = [&](int low, int high, int detents) {
    int d = digit[low] + std::clamp(detents, -6, 6);
    if (d >= 8) {
      d -= 8;
      digit[high] = (digit[high] + 1) & 7;
    } else if (d < 0) {
      d += 8;
      digit[high] = (digit[high] + 7) & 7;
    }
    digit[low] = d;
  };
  step(3, 2, inner);
  step(1, 0, outer);
  return static_cast<uint16_t>(digit[0] << 12 | digit[1] << 8 | digit[2] << 4 | digit[3]);
}

void CEFISSystem::ResetARCDUs() {
  for (int i = 0; i < 2; ++i) {
    ARCDU_type& r = block_->ARCDUs[i];
    r.cntrl_mode = 1;
    r.arcdu_MIC_selector_cntr = 1;
    r.mode = 0;
    r.lineKeyEvent = 0;
    r.sideIndex = static_cast<uint8_t>(i);
    r.page = 1;
    r.stby_atc_code = kDefaultCode;
    for (int k = 0; k < 2; ++k) {
      if (r.stby_freq_nav[k] == 0) r.stby_freq_nav[k] = kDefaultNav;
      if (r.stby_freq_adf[k] == 0) r.stby_freq_adf[k] = kDefaultAdf;
    }
    for (int k = 0; k < 3; ++k)
      if (r.stby_freq_com[k] == 0) r.stby_freq_com[k] = kDefaultCom;
    for (int k = 0; k < kPresets; ++k) {
      r.presetCOM[k] = kDefaultCom;
      r.presetNAV[k] = kDefaultNav;
      r.presetADF[k] = kDefaultPresetAdf;
    }
    arcdu_sides_[i] = ArcduSide{};
  }
}

atcTransponderType* CEFISSystem::SelectedTransponder(int side) {
  const uint8_t t = block_->ARCDUs[side].selectedTransponder;
  return t < 2 ? &Nav_->atcTransponders[t] : nullptr;
}

uint16_t CEFISSystem::ArcduActive(ArcduLine line) const {
  switch (line.radio) {
    case ArcduRadio::Com: return Audio_->VHFReceiver[line.index].freq;
    case ArcduRadio::Vhf3: return Audio_->VHFReceiver[2].freq;
    case ArcduRadio::Nav: return Nav_->NavSources[NavSlot(line.index)].freq;
    case ArcduRadio::Adf: return Nav_->NavSources[AdfSlot(line.index)].freq;
    default: return 0;
  }
}

void CEFISSystem::SetArcduActive(ArcduLine line, uint16_t value) {
  switch (line.radio) {
    case ArcduRadio::Com: Audio_->VHFReceiver[line.index].freq = value; break;
    case ArcduRadio::Vhf3: Audio_->VHFReceiver[2].freq = value; break;
    case ArcduRadio::Nav: Nav_->NavSources[NavSlot(line.index)].freq = value; break;
    case ArcduRadio::Adf: Nav_->NavSources[AdfSlot(line.index)].freq = value; break;
    default: break;
  }
}

uint16_t CEFISSystem::ArcduStandby(const ARCDU_type& r, ArcduLine line) {
  switch (line.radio) {
    case ArcduRadio::Com: return r.stby_freq_com[line.index];
    case ArcduRadio::Vhf3: return r.stby_freq_com[2];
    case ArcduRadio::Nav: return r.stby_freq_nav[line.index];
    case ArcduRadio::Adf: return r.stby_freq_adf[line.index];
    case ArcduRadio::Atc: return r.stby_atc_code;
    default: return 0;
  }
}

void CEFISSystem::SetArcduStandby(ARCDU_type& r, ArcduLine line, uint16_t value) {
  switch (line.radio) {
    case ArcduRadio::Com: r.stby_freq_com[line.index] = value; break;
    case ArcduRadio::Vhf3: r.stby_freq_com[2] = value; break;
    case ArcduRadio::Nav: r.stby_freq_nav[line.index] = value; break;
    case ArcduRadio::Adf: r.stby_freq_adf[line.index] = value; break;
    case ArcduRadio::Atc: r.stby_atc_code = value; break;
    default: break;
  }
}

// The presets of radio n live in ARCDUs[n], whichever unit edits them.
uint8_t* CEFISSystem::ArcduPresetChannel(ArcduLine line) {
  ARCDU_type& owner = block_->ARCDUs[line.index];
  switch (line.radio) {
    case ArcduRadio::Com: return &owner.presetChannelCOM;
    case ArcduRadio::Nav: return &owner.presetChannelNAV;
    case ArcduRadio::Adf: return &owner.presetChannelADF;
    default: return nullptr;
  }
}

uint16_t CEFISSystem::ArcduPreset(ArcduLine line, int n) const {
  const ARCDU_type& owner = block_->ARCDUs[line.index];
  switch (line.radio) {
    case ArcduRadio::Com: return owner.presetCOM[n];
    case ArcduRadio::Nav: return owner.presetNAV[n];
    case ArcduRadio::Adf: return owner.presetADF[n];
    default: return 0;
  }
}

void CEFISSystem::SetArcduPreset(ArcduLine line, int n, uint16_t value) {
  ARCDU_type& owner = block_->ARCDUs[line.index];
  switch (line.radio) {
    case ArcduRadio::Com: owner.presetCOM[n] = value; break;
    case ArcduRadio::Nav: owner.presetNAV[n] = value; break;
    case ArcduRadio::Adf: owner.presetADF[n] = value; break;
    default: break;
  }
}

bool CEFISSystem::DmeHold(ArcduLine line) const {
  return line.radio == ArcduRadio::Nav && Nav_->NavSources[NavSlot(line.index)].dme_hold != 0;
}

void CEFISSystem::ToggleDmeHold(ArcduLine line) {
  if (line.radio != ArcduRadio::Nav) return;
  uint8_t& hold = Nav_->NavSources[NavSlot(line.index)].dme_hold;
  hold = hold == 0;
}

// Exchanges the unit's standby value with the active one; a NAV in DME hold
// keeps its frequency.
void CEFISSystem::SwapArcduLine(int side, ArcduLine line) {
  ARCDU_type& r = block_->ARCDUs[side];
  const uint16_t standby = ArcduStandby(r, line);
  if (line.radio == ArcduRadio::Atc) {
    atcTransponderType* t = SelectedTransponder(side);
    if (t == nullptr) return;
    SetArcduStandby(r, line, t->activeCode);
    t->activeCode = standby;
    return;
  }
  if (line.radio == ArcduRadio::None || DmeHold(line)) return;
  SetArcduStandby(r, line, ArcduActive(line));
  SetArcduActive(line, standby);
}

// A press of the selected line deselects and swaps it, any other selects.
// On the presets page a line stays selected.
void CEFISSystem::SelectArcduLine(int side, ArcduLine line, bool keep_selected) {
  ARCDU_type& r = block_->ARCDUs[side];
  const uint8_t key = r.lineKeyEvent;
  if (key == 0 || key > kLineKeys) return;
  if (key == r.selectedLine) {
    if (!keep_selected) r.selectedLine = 0;
    SwapArcduLine(side, line);
  } else {
    r.selectedLine = key;
  }
}

// The knobs on the selected line: a preset channel in use steps through the
// presets, else the line's editor turns the standby (the active frequency
// of a NAV in DME hold).
void CEFISSystem::EditArcduLine(int side, ArcduLine line) {
  const ArcduPass& p = arcdu_pass_;
  if (line.radio == ArcduRadio::None || (p.inner == 0 && p.outer == 0)) return;
  ARCDU_type& r = block_->ARCDUs[side];
  arcdu_sides_[side].knob_idle = 0;
  if (uint8_t* channel = ArcduPresetChannel(line); channel != nullptr && *channel != 0) {
    if (*channel > kPresets) return;
    const bool up = p.inner > 0 || p.outer > 0;
    *channel = up ? std::min<uint8_t>(*channel + 1, kPresets) : std::max<uint8_t>(*channel - 1, 1);
    SetArcduStandby(r, line, ArcduPreset(line, *channel - 1));
    return;
  }
  const bool hold = DmeHold(line);
  const uint16_t value = hold ? ArcduActive(line) : ArcduStandby(r, line);
  uint16_t stepped = value;
  switch (line.radio) {
    case ArcduRadio::Com:
    case ArcduRadio::Vhf3: stepped = CAudioSystem::StepComFrequency(value, p.outer, p.inner); break;
    case ArcduRadio::Nav: stepped = StepNavFrequency(value, p.outer, p.inner); break;
    case ArcduRadio::Adf: stepped = StepAdfFrequency(value, p.outer, p.inner, block_->ADF_1khz[side] != 0); break;
    case ArcduRadio::Atc: stepped = StepCodeDigit(value, p.outer, p.inner); break;
    default: break;
  }
  if (hold)
    SetArcduActive(line, stepped);
  else
    SetArcduStandby(r, line, stepped);
}

// Front key 4: the radio's preset channel on (1) or off (direct tuning).
void CEFISSystem::ToggleArcduPresetChannel(int side, ArcduLine line, bool load_first) {
  uint8_t* channel = ArcduPresetChannel(line);
  if (channel == nullptr) return;
  *channel = *channel == 0;
  if (*channel != 0 && load_first) SetArcduStandby(block_->ARCDUs[side], line, ArcduPreset(line, 0));
}

// A long press of line key 8 switches the selected transponder between
// standby and operation.
void CEFISSystem::ArcduLongPress(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  atcTransponderType* t = SelectedTransponder(side);
  if (r.longPressEvent != kAtcLine || t == nullptr) return;
  if (t->mode != 0) {
    t->mode = 0;
  } else if (t->mode_request != 0) {
    t->mode = 2;
    TCAS_->TCAS_mode = 2;
  } else {
    t->mode = 1;
    if (r.page != 1 && TCAS_->TCAS_mode != 0) TCAS_->TCAS_mode = 1;
  }
}

void CEFISSystem::ARCDUMainPage(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  ArcduSide& s = arcdu_sides_[side];
  static constexpr ArcduLine kLines[kLineKeys + 1] = {{},
                                                      {ArcduRadio::Com, 0},
                                                      {ArcduRadio::Nav, 0},
                                                      {ArcduRadio::Adf, 0},
                                                      {},
                                                      {ArcduRadio::Com, 1},
                                                      {ArcduRadio::Nav, 1},
                                                      {ArcduRadio::Adf, 1},
                                                      {ArcduRadio::Atc, 0}};
  if (s.indicator > 0 && --s.indicator == 0) r.indicatedLine = 0;

  const uint8_t key = r.lineKeyEvent;
  if (key >= 1 && key <= kLineKeys && key != 4) {
    // In mode 1 each unit tunes only its own side's radios; with the standby
    // head on, COM 1 belongs to it.
    const bool other_side = key <= 3 ? side == 1 : key <= 7 && side == 0;
    if ((r.mode == 1 && other_side) || (key == 1 && Audio_->SBYVHF_Mode != 0)) {
      r.indicatedLine = key;
      s.indicator = kIndicatorPasses;
    } else {
      SelectArcduLine(side, kLines[key]);
    }
  }
  const ArcduLine selected = r.selectedLine <= kLineKeys ? kLines[r.selectedLine] : ArcduLine{};
  if (arcdu_pass_.front_key == kKeyDmeHold) ToggleDmeHold(selected);
  if (arcdu_pass_.front_key == kKeyPreset) ToggleArcduPresetChannel(side, selected, false);
  // The ADF lines tune with this unit's own whole-kilohertz flag.
  EditArcduLine(side, selected);

  for (int k = 0; k < 2; ++k) {
    if (r.stby_freq_com[k] == 0) r.stby_freq_com[k] = kDefaultCom;
    if (r.stby_freq_nav[k] == 0) r.stby_freq_nav[k] = kDefaultNav;
    if (r.stby_freq_adf[k] == 0) r.stby_freq_adf[k] = kDefaultAdf;
  }
}

void CEFISSystem::ARCDUPage2(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const ArcduLine vhf3{ArcduRadio::Vhf3, 0};
  const ArcduLine atc{ArcduRadio::Atc, 0};
  if (r.lineKeyEvent == 1) SelectArcduLine(side, vhf3);
  if (r.lineKeyEvent == kAtcLine) SelectArcduLine(side, atc);
  if (r.selectedLine == 1) EditArcduLine(side, vhf3);
  if (r.selectedLine == kAtcLine) EditArcduLine(side, atc);
  if (r.stby_freq_com[2] == 0) r.stby_freq_com[2] = kDefaultCom;
  if (r.stby_atc_code == 0) r.stby_atc_code = kDefaultCode;
}

// TCAS and transponder settings; only the ATC line selects.
void CEFISSystem::ARCDUPage3(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const ArcduLine atc{ArcduRadio::Atc, 0};
  TCASSystemData& tcas = *TCAS_;
  atcTransponderType* t = SelectedTransponder(side);
  switch (r.lineKeyEvent) {
    case 1: tcas.TCAS_abs_altitude = tcas.TCAS_abs_altitude == 0; break;
    case 2:
      tcas.TCAS_altitude_window = tcas.TCAS_altitude_window == 0 ? 2 : tcas.TCAS_altitude_window == 2 ? 1 : 0;
      break;
    case 3: tcas.TCAS_mode = tcas.TCAS_mode == 2 ? 1 : tcas.TCAS_mode == 1 ? 0 : 2; break;
    case 5: tcas.TCAS_test_active = 10; break;
    case 6:
      if (t != nullptr) t->mode_request = t->mode_request == 0 ? 2 : t->mode_request == 2 ? 1 : 0;
      break;
    case 7:
      if (t != nullptr && t->mode != 0) {
        const uint8_t other = r.selectedTransponder == 0 ? 1 : 0;
        r.selectedTransponder = other;
        block_->ARCDUs[1 - side].selectedTransponder = other;
      }
      break;
    case kAtcLine: SelectArcduLine(side, atc); break;
    default: break;
  }
  if (r.selectedLine == kAtcLine) EditArcduLine(side, atc);
}

void CEFISSystem::ARCDUPageCom(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const int n = r.page - 4;
  if (n == 0 && Audio_->SBYVHF_Mode != 0) {
    r.page = 1;
    return;
  }
  const ArcduLine com{ArcduRadio::Com, n};
  const ArcduLine atc{ArcduRadio::Atc, 0};
  switch (r.lineKeyEvent) {
    case 1:
      if (r.mode != 1 || n == side) SelectArcduLine(side, com);
      break;
    case 3:
      r.radio_channel_editing = static_cast<uint8_t>(n);
      r.page = 10;
      break;
    case 6: {
      uint8_t& squelch = Audio_->VHFReceiver[n].control_squash;
      squelch = squelch == 0;
      break;
    }
    case kAtcLine: SelectArcduLine(side, atc); break;
    default: break;
  }
  if (arcdu_pass_.front_key == kKeyPreset) ToggleArcduPresetChannel(side, com, true);
  if (r.selectedLine == 1) EditArcduLine(side, com);
  if (r.selectedLine == kAtcLine) EditArcduLine(side, atc);
}

void CEFISSystem::ARCDUPageAdf(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const int n = r.page - 6;
  const ArcduLine adf{ArcduRadio::Adf, n};
  const ArcduLine atc{ArcduRadio::Atc, 0};
  NavSourceType& source = Nav_->NavSources[AdfSlot(n)];
  ArcduSide& s = arcdu_sides_[side];
  switch (r.lineKeyEvent) {
    case 1: SelectArcduLine(side, adf); break;
    case 2: {
      uint8_t& whole = block_->ADF_1khz[n];
      whole = whole == 0;
      if (whole != 0) {
        r.stby_freq_adf[n] = static_cast<uint16_t>(r.stby_freq_adf[n] / 10 * 10);
        source.freq = static_cast<uint16_t>(source.freq / 10 * 10);
      }
      break;
    }
    case 3:
      r.radio_channel_editing = static_cast<uint8_t>(4 + n);
      r.page = 10;
      break;
    case 5: source.adf_mode ^= 1; break;
    case 6: s.adf_test[n] = kAdfTestPasses; break;
    case 7: source.adf_mode ^= 2; break;
    case kAtcLine: SelectArcduLine(side, atc); break;
    default: break;
  }
  // The test runs while this page is shown.
  if (s.adf_test[n] > 0) {
    source.adf_mode |= kAdfTestBit;
    source.navsource_type |= kNdbKind;
    source.found = 1;
    if (--s.adf_test[n] == 0) source.adf_mode &= static_cast<uint8_t>(~kAdfTestBit);
  }
  if (arcdu_pass_.front_key == kKeyPreset) ToggleArcduPresetChannel(side, adf, false);
  if (r.selectedLine == 1) EditArcduLine(side, adf);
  if (r.selectedLine == kAtcLine) EditArcduLine(side, atc);
}

void CEFISSystem::ARCDUPageNav(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const int n = r.page - 8;
  const ArcduLine nav{ArcduRadio::Nav, n};
  const ArcduLine atc{ArcduRadio::Atc, 0};
  switch (r.lineKeyEvent) {
    case 1: SelectArcduLine(side, nav); break;
    case 2: {
      uint8_t& toggle = FMC_->FMC[n].nav.ARCDUNavToggle;
      toggle = toggle == 0;
      break;
    }
    case 3:
      r.radio_channel_editing = static_cast<uint8_t>(2 + n);
      r.page = 10;
      break;
    case 6: Nav_->MarkerBeaconSource.test_counter = 1; break;
    case 7: {
      uint8_t& sensitivity = Audio_->VHFReceiver[n].MKR_receiver_sensitivity;
      sensitivity = sensitivity == 0;
      break;
    }
    case kAtcLine: SelectArcduLine(side, atc); break;
    default: break;
  }
  if (arcdu_pass_.front_key == kKeyDmeHold) ToggleDmeHold(nav);
  if (arcdu_pass_.front_key == kKeyPreset) ToggleArcduPresetChannel(side, nav, false);
  if (r.selectedLine == 1) EditArcduLine(side, nav);
  if (r.selectedLine == kAtcLine) EditArcduLine(side, atc);
}

// The presets of one radio: line keys 2, 3, 6 and 7 pick a pair of presets,
// a further press of the pair's key the other of the two.
void CEFISSystem::ARCDUPage10(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  const ArcduLine atc{ArcduRadio::Atc, 0};
  static constexpr ArcduLine kRadios[6] = {{ArcduRadio::Com, 0}, {ArcduRadio::Com, 1}, {ArcduRadio::Nav, 0},
                                           {ArcduRadio::Nav, 1}, {ArcduRadio::Adf, 0}, {ArcduRadio::Adf, 1}};
  const uint8_t key = r.lineKeyEvent;
  if (key >= 1 && key <= kLineKeys) {
    SelectArcduLine(side, key == kAtcLine ? atc : ArcduLine{}, true);
    static constexpr int kPair[kLineKeys + 1] = {-1, -1, 0, 1, -1, -1, 2, 3, -1};
    const int pair = kPair[key];
    if (pair < 0) {
      r.N_channel_editing = 0;
    } else {
      const uint8_t odd = static_cast<uint8_t>(2 * pair + 1);
      r.N_channel_editing = r.N_channel_editing == odd ? odd + 1 : odd;
    }
  }
  if (r.selectedLine == kAtcLine) {
    EditArcduLine(side, atc);
    return;
  }
  const uint8_t n = r.N_channel_editing;
  const ArcduPass& p = arcdu_pass_;
  if (r.radio_channel_editing >= 6 || n == 0 || n > kPresets || (p.inner == 0 && p.outer == 0)) return;
  arcdu_sides_[side].knob_idle = 0;
  const ArcduLine radio = kRadios[r.radio_channel_editing];
  const uint16_t value = ArcduPreset(radio, n - 1);
  uint16_t stepped = value;
  switch (radio.radio) {
    case ArcduRadio::Com: stepped = CAudioSystem::StepComFrequency(value, p.outer, p.inner); break;
    case ArcduRadio::Nav: stepped = StepNavFrequency(value, p.outer, p.inner); break;
    default: stepped = StepAdfFrequency(value, p.outer, p.inner, block_->ADF_1khz[radio.index] != 0); break;
  }
  SetArcduPreset(radio, n - 1, stepped);
}

// Radios on a preset channel: the standby follows the preset, or the active
// frequency of a NAV in DME hold.
void CEFISSystem::UpdateArcduPresets(int side) {
  ARCDU_type& r = block_->ARCDUs[side];
  for (ArcduRadio radio : {ArcduRadio::Com, ArcduRadio::Nav, ArcduRadio::Adf}) {
    for (int index = 0; index < 2; ++index) {
      const ArcduLine line{radio, index};
      const uint8_t channel = *ArcduPresetChannel(line);
      if (channel == 0 || channel > kPresets) continue;
      const uint16_t preset = ArcduPreset(line, channel - 1);
      if (DmeHold(line))
        SetArcduActive(line, preset);
      else
        SetArcduStandby(r, line, preset);
    }
  }
}

// An ident lasts 500 passes; a transponder that is off takes none.
void CEFISSystem::UpdateArcduIdent(int side) {
  atcTransponderType* own = SelectedTransponder(side);
  atcTransponderType* other = SelectedTransponder(1 - side);
  const auto identing = [&] { return (own && own->ident != 0) || (other && other->ident != 0); };
  if (identing() && own && own->mode == 0) own->ident = 0;
  uint16_t& counter = arcdu_sides_[side].ident;
  if (!identing()) {
    counter = 0;
    return;
  }
  if (++counter >= kIdentPasses) {
    if (own) own->ident = 0;
    if (other) other->ident = 0;
    counter = 0;
  }
}

void CEFISSystem::UpdateARCDU(int side) {
  EFISSystemData& d = *block_;
  ARCDU_type& r = d.ARCDUs[side];
  ARCDU_type& other = d.ARCDUs[1 - side];
  ArcduSide& s = arcdu_sides_[side];
  ArcduPass& p = arcdu_pass_;
  auto& cb = electricsData_->CBs;

  // Power.
  electricsCBType& main_cell = side == 0 ? cb.LeftDC[2][7] : cb.Avionics[10][4];
  electricsCBType& second_cell = side == 0 ? cb.Avionics[4][5] : cb.Avionics[3][4];
  r.powered = main_cell.powered != 0 || second_cell.powered != 0;
  main_cell.load = second_cell.load = 0;

  // Mode knob: positions 0..3 give modes 3, 0 (off), 1, 2.
  static constexpr uint8_t kModes[4] = {3, 0, 1, 2};
  if (const uint8_t knob = Load(r.cntrl_mode); knob < 4) r.mode = kModes[knob];
  if (r.mode == 0) r.powered = 0;
  // The pass's inputs, each taken once.
  p = ArcduPass{};
  p.inner = AtomicTake(r.cntrl_tune_small);
  p.outer = AtomicTake(r.cntrl_tune_large);
  // A unit that is off takes no keys: none is left over for power-up.
  if (r.powered == 0) {
    r.mode = 0;
    r.page = 0;
    Store(r.cntrl_sidekey_input, uint8_t{0});
    Store(r.cntrl_key_pressed, uint8_t{0});
    s.held_key = 0;
    s.line_hold = 0;
    s.last_front = 0;
    return;
  }
  if (r.page == 0) r.page = 1;

  // Line keys: a release before 128 passes is a short press, holding key 8
  // for 128 passes a long one.
  uint8_t held = Load(r.cntrl_sidekey_input);
  if (held > kLineKeys) {
    held = 0;
    Store(r.cntrl_sidekey_input, held);
  }
  if (s.held_key != 0) {
    if (held == 0 && s.line_hold < kLongPressPasses) {
      r.lineKeyEvent = s.held_key;
    } else if (s.line_hold == kLongPressPasses) {
      r.longPressEvent = s.held_key;
      held = 0;
      Store(r.cntrl_sidekey_input, held);
    }
    s.held_key = 0;
  }

  // Front keys: a new code is this pass's event; the code is let go of
  // after 16 passes.
  const uint8_t code = Load(r.cntrl_key_pressed);
  if (code != s.last_front) {
    p.front_key = code;
    s.front_hold = kFrontKeyPasses;
    s.last_front = code;
  }
  if (code != 0 && (s.front_hold == 0 || --s.front_hold == 0)) Store(r.cntrl_key_pressed, uint8_t{0});

  if (p.front_key == kKeyBrightness) r.brightnessEdit = r.brightnessEdit == 0;
  if (r.brightnessEdit != 0) {
    EFISDisplayDataType& screen = side == 0 ? d.ARCDU1_ : d.ARCDU2_;
    screen.brightness = static_cast<uint8_t>(std::clamp(screen.brightness + (p.inner + p.outer) * 16, 32, 255));
    p.inner = p.outer = 0;
  }

  // Page keys.
  if (p.front_key == kKeyPageToggle) r.page = r.page == 2 ? 1 : 2;
  if (p.front_key == kKeyPage) {
    static constexpr uint8_t kLinePages[kLineKeys + 1] = {0, 4, 8, 6, 0, 5, 9, 7, 3};
    if (r.page == 1 && r.selectedLine <= kLineKeys && kLinePages[r.selectedLine] != 0)
      r.page = kLinePages[r.selectedLine];
    else if (r.page >= 3 && r.page <= kLastPage)
      r.page = 1;
  }
  if (r.page != r.previousPage) {
    r.selectedLine = 0;
    r.lineKeyEvent = 0;
    r.previousPage = r.page;
  }

  // A page number outside the table runs no page.
  switch (r.page) {
    case 1: ARCDUMainPage(side); break;
    case 2: ARCDUPage2(side); break;
    case 3: ARCDUPage3(side); break;
    case 4:
    case 5: ARCDUPageCom(side); break;
    case 6:
    case 7: ARCDUPageAdf(side); break;
    case 8:
    case 9: ARCDUPageNav(side); break;
    case 10: ARCDUPage10(side); break;
    default: break;
  }
  ArcduLongPress(side);

  // A selection without knob movement lapses; the other unit then takes
  // this unit's standby frequencies.
  if (r.selectedLine != 0) {
    if (s.knob_idle < UINT16_MAX) ++s.knob_idle;
  } else {
    s.knob_idle = 0;
  }
  if (s.knob_idle > kIdlePasses) {
    r.selectedLine = 0;
    for (int k = 0; k < 2; ++k) {
      other.stby_freq_nav[k] = r.stby_freq_nav[k];
      other.stby_freq_adf[k] = r.stby_freq_adf[k];
      other.stby_freq_com[k] = r.stby_freq_com[k];
    }
  }

  if (p.front_key >= kKeyPaFirst && p.front_key <= kKeyPaLast) {
    AudioPASystemType& pa = Audio_->audioPASystem;
    Store(side == 0 ? pa.inputs_LEFT_PA_MODE_SELECTOR_pressed : pa.inputs_RIGHT_PA_MODE_SELECTOR_pressed,
          static_cast<uint8_t>(p.front_key - kKeyPaFirst + 1));
  }

  // Remote tune from the FMS of this side (written on this thread), taken
  // once; a value outside the NAV band tunes nothing.
  FMCInterfaceType& fms = FMC_->FMC[side].interfce;
  const int16_t tune = fms.toARCDU_request_remote_tune;
  fms.toARCDU_request_remote_tune = 0;
  if (tune != 0 && IsNavFrequency(tune)) Nav_->NavSources[NavSlot(side)].freq = static_cast<uint16_t>(tune);

  r.lineKeyEvent = 0;
  r.longPressEvent = 0;

  // Line-key hold: keys 1..7 are let go of after 8 passes, so they always
  // give a short press.
  if (held != 0) {
    s.line_hold = static_cast<uint16_t>(std::min<int>(s.line_hold + 1, kHoldLimit));
    s.held_key = held;
    if (held < kLineKeys && s.line_hold > kShortPressPasses) Store(r.cntrl_sidekey_input, uint8_t{0});
  } else {
    s.line_hold = 0;
    s.held_key = 0;
  }

  UpdateArcduPresets(side);
  UpdateArcduIdent(side);
}
