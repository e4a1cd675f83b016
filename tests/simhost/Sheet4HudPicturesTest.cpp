// The pictures the host_vc_sheet4_hud run wrote of the fourth cockpit sheet:
// the HUD drawn once switched on, the sprites of two avionics breakers and
// one AC breaker appearing when pulled, and the one pushed back going. Run
// by the host_vc_sheet4_hud_pictures test, which names the picture folder;
// skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "panels/vc/Sheet4Breakers.h"
#include "tests/support/Picture.h"

namespace {

RgbPicture Read(const std::string& path) {
  RgbPicture picture;
  EXPECT_TRUE(ReadPng(path, &picture)) << path;
  return picture;
}

// HUD green: the green channel well up and above the other two.
int HudPixels(const RgbPicture& p) {
  constexpr int32_t kLeft = 1, kTop = 13, kWidth = 1022, kHeight = 613;
  if (p.width < kLeft + kWidth || p.height < kTop + kHeight) return 0;
  int n = 0;
  for (int32_t y = kTop; y < kTop + kHeight; ++y)
    for (int32_t x = kLeft; x < kLeft + kWidth; ++x) {
      const uint8_t* c = p.At(x, y);
      n += c[1] >= 64 && c[1] > c[0] && c[1] > c[2];
    }
  return n;
}

// Whether anything shows over the middle part of the breaker's sprite (the
// sheet is black where the layer is transparent).
bool SpriteShown(const RgbPicture& p, const BreakerSpritePosition& at) {
  int lit = 0;
  for (int32_t y = at.y + 4; y < at.y + 16; ++y)
    for (int32_t x = std::max(at.x + 4, 0); x < at.x + 26; ++x) {
      if (x >= p.width || y >= p.height) return false;
      const uint8_t* c = p.At(x, y);
      lit += c[0] + c[1] + c[2] > 0;
    }
  return lit > 100;
}

TEST(Sheet4HudPictures, TheHudShowsAndPulledBreakersAppearAndGo) {
  const char* folder = std::getenv("KVZ_VC_SHEET4_PICTURES");
  if (!folder) GTEST_SKIP() << "run by host_vc_sheet4_hud_pictures, after host_vc_sheet4_hud";
  const std::string at = std::string(folder) + "/VC_sheet4_gauges@";
  const RgbPicture hud = Read(at + "hud.png");
  const RgbPicture pulled = Read(at + "pulled.png");
  const RgbPicture pushed = Read(at + "pushed.png");
  ASSERT_EQ(hud.width, 1024);
  ASSERT_EQ(hud.height, 1024);
  EXPECT_GT(HudPixels(hud), 2000) << "the HUD's symbols";

  const BreakerSpritePosition avionics_1_1 = BreakerSpritePositions.Avionics[1][1];
  const BreakerSpritePosition avionics_3_5 = BreakerSpritePositions.Avionics[3][5];
  const BreakerSpritePosition ac_6_1 = BreakerSpritePositions.AC[6][1];
  const BreakerSpritePosition closed = BreakerSpritePositions.Avionics[3][6];
  for (const BreakerSpritePosition& p : {avionics_1_1, avionics_3_5, ac_6_1, closed})
    EXPECT_FALSE(SpriteShown(hud, p)) << "nothing pulled yet at " << p.x << ", " << p.y;
  EXPECT_TRUE(SpriteShown(pulled, avionics_1_1));
  EXPECT_TRUE(SpriteShown(pulled, avionics_3_5));
  EXPECT_TRUE(SpriteShown(pulled, ac_6_1));
  EXPECT_FALSE(SpriteShown(pulled, closed));
  EXPECT_FALSE(SpriteShown(pushed, avionics_1_1)) << "pushed back in";
  EXPECT_TRUE(SpriteShown(pushed, avionics_3_5));
  EXPECT_TRUE(SpriteShown(pushed, ac_6_1));
}

}  // namespace
