#include "host/connector/Metar.h"

#include <cstring>
#include "framework/Units.h"

namespace {

using units::kFeetPerMetre;
constexpr uint16_t kDefaultSurfaceDepth_ft = 3000;  // turbulence reported without a depth
constexpr size_t kMaxDepthDigits = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

// Turbulence letter of the surface layer or of a cloud layer; false for a
// letter that names none.
bool TurbulenceFromLetter(char c, uint8_t& code) {
  switch (c) {
    case 'N': code = 0; return true;
    case 'O':
    case 'L': code = kTurbulenceLight; return true;
    case 'M': code = kTurbulenceModerate; return true;
    case 'H': code = kTurbulenceHeavy; return true;
    case 'S': code = kTurbulenceSevere; return true;
    default: return false;
  }
}

// Index of c in letters plus offset, or -1.
int LetterCode(char c, const char* letters, int offset) {
  if (c == '\0') return -1;
  const char* at = std::strchr(letters, c);
  return at ? static_cast<int>(at - letters) + offset : -1;
}

// The surface wind word: "...KT&D" followed by the depth in metres, a
// turbulence letter and one more letter.
void ParseSurfaceWord(std::string_view word, MetarObservation& obs) {
  const size_t n = word.size();
  if (n < 6) return;
  const size_t at = word.find("KT&D");
  if (at == std::string_view::npos || at > n - 6) return;
  const size_t first = at + 4;
  const size_t last = n - 3;
  // The metres are converted digit by digit from the units up, truncating the
  // running sum each time, which is how the host's own figures come out.
  uint32_t depth_ft = 0;
  double place = 1.0;
  for (size_t k = 0; k < kMaxDepthDigits && last >= first + k && IsDigit(word[last - k]); ++k) {
    depth_ft = static_cast<uint32_t>(depth_ft + (word[last - k] - '0') * place * kFeetPerMetre);
    place *= 10.0;
  }
  obs.surfaceLayerDepth_ft = static_cast<uint16_t>(depth_ft);
  uint8_t turbulence = 0;
  if (TurbulenceFromLetter(word[n - 2], turbulence)) obs.surfaceTurbulence = turbulence;
  if (obs.surfaceTurbulence != 0 && obs.surfaceLayerDepth_ft == 0) obs.surfaceLayerDepth_ft = kDefaultSurfaceDepth_ft;
}

void ParseSurfaceLayer(std::string_view text, MetarObservation& obs) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && (IsWordChar(text[end]) || text[end] == '&')) ++end;
    ParseSurfaceWord(text.substr(i, end - i), obs);
    i = end;
  }
}

// A layer begins with coverage digit, cloud type, three digits of base, '&'.
bool IsLayerStart(std::string_view text, size_t i) {
  return IsDigit(text[i]) && CloudTypeFromLetters(text[i + 1], text[i + 2]) != 255 && IsDigit(text[i + 3]) &&
         IsDigit(text[i + 4]) && IsDigit(text[i + 5]) && text[i + 6] == '&';
}

int16_t ThreeDigits(std::string_view text, size_t i) {
  return static_cast<int16_t>((text[i] - '0') * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0'));
}

void ParseCloudLayers(std::string_view text, MetarObservation& obs) {
  obs.layerCount = 0;
  const size_t L = text.size();
  size_t i = 0;
  while (i + 8 < L) {
    if (!IsLayerStart(text, i)) {
      ++i;
      continue;
    }
    WeatherCloudLayer layer{};
    layer.cloudType = CloudTypeFromLetters(text[i + 7], text[i + 8]);
    layer.coverage = static_cast<uint8_t>(text[i] - '0');
    layer.base = ThreeDigits(text, i + 3);
    // After the top's three digits an optional cloud-shape letter, then the
    // optional turbulence, precipitation and icing letters.
    size_t j = i + 12;
    const auto at = [&](size_t k) { return k < L ? text[k] : '\0'; };
    if (at(j) == 'F' || at(j) == 'R' || at(j) == 'A') ++j;
    if (uint8_t turbulence = 0; j < L && TurbulenceFromLetter(text[j], turbulence)) {
      layer.turbulence = turbulence;
      ++j;
    }
    bool has_rate = false;
    if (const int rate = LetterCode(at(j), "VLMHD", 1); rate > 0) {
      layer.precipRate = static_cast<uint8_t>(rate);
      has_rate = true;
      ++j;
    }
    if (has_rate) {
      if (const int type = LetterCode(at(j), "NRFHS", 0); type >= 0) {
        layer.precipType = static_cast<uint8_t>(type);
        ++j;
      }
    }
    if (layer.precipRate != 0 || layer.precipType != 0) {
      if (j + 2 < L && IsDigit(text[j]) && IsDigit(text[j + 1]) && IsDigit(text[j + 2])) {
        layer.precipBase = ThreeDigits(text, j);
        j += 3;
      }
    }
    if (const int icing = LetterCode(at(j), "NTLMS", 0); icing >= 0) {
      layer.icing = static_cast<uint8_t>(icing);
      ++j;
    }
    if (obs.layerCount < MetarObservation::kMaxLayers) obs.layers[obs.layerCount++] = layer;
    i = j;
  }
}

}  // namespace

uint8_t CloudTypeFromLetters(char first, char second) {
  static constexpr char kTypes[][3] = {"CI", "CS", "CC", "AS", "AC", "SC", "NS", "ST", "CU", "CB"};
  for (size_t k = 0; k < std::size(kTypes); ++k) {
    if (kTypes[k][0] == first && kTypes[k][1] == second) return static_cast<uint8_t>(k + 1);
  }
  return 255;
}

void ParseMetarText(std::string_view text, MetarObservation& obs) {
  std::memset(obs.station, 0, sizeof obs.station);
  std::memcpy(obs.station, text.data(), text.size() < kStationChars ? text.size() : kStationChars);
  ParseSurfaceLayer(text, obs);
  ParseCloudLayers(text, obs);
}
