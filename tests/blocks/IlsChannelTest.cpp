/*
 * Checks IsIlsChannel at both ends of the band and between: 10810 and 10815 have an odd tenths
 * digit and pass, 10820 has an even one and fails, and 10790 and 11210 have an odd one but lie
 * outside.
 */
#include "blocks/IlsChannel.h"

#include <gtest/gtest.h>

namespace {

TEST(IlsChannel, OddTenthsOfTheLocalizerBand) {
  struct Row {
    uint16_t freq;
    bool is_ils;
  } rows[] = {{10790, false}, {10800, false}, {10810, true}, {10815, true}, {10820, false}, {10850, true},
              {11060, false}, {11195, true},  {11200, false}, {11210, false}, {11410, false}};
  for (const Row& r : rows) EXPECT_EQ(IsIlsChannel(r.freq), r.is_ils) << r.freq;
}

}  // namespace
