#pragma once
#include <cstdint>

// A VHF navigation frequency (10 kHz units) that belongs to a localizer:
// 108.00 to 111.95 MHz on the odd tenths (the 50 kHz steps between them
// included). VORs on the even tenths of that band are not ILS channels.
constexpr bool IsIlsChannel(uint16_t frequency) {
  if (frequency < 10800 || frequency >= 11200) return false;
  const int hundredths = frequency % 100;
  return hundredths != 0 && hundredths != 20 && hundredths != 40 && hundredths != 60 && hundredths != 80;
}
