/*
 * Checks the life of GDI handles and the state a device context carries. Objects are created,
 * selected into memory contexts, swapped out and deleted, and the tests follow who holds what: a
 * selected object cannot be deleted, so the previous object has to be put back, or the context
 * deleted, first. Two tests compare the count of live objects before and after, which exposes
 * anything left behind. The last test covers the modes and extents, including what a refused value
 * leaves in place.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"

namespace {

// Makes a 16 bit DIB section without a reference context. A negative height asks for rows stored
// from the top down, as GDI defines it. The pixel pointer is dropped because these tests need just
// the handle, which the caller has to delete.
gdi::HBITMAP MakeDib(int32_t width, int32_t height) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  void* bits = nullptr;
  return gdi::CreateDIBSection({}, &info, gdi::DIB_RGB_COLORS, &bits);
}

TEST(GdiObjects, SelectReturnsThePreviousObjectAndDeleteRefusesWhatIsSelected) {
  const size_t live_before = gdi::LiveObjectCount();
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  const gdi::HDC other = gdi::CreateCompatibleDC(dc);
  ASSERT_TRUE(dc);
  ASSERT_TRUE(other);
  EXPECT_EQ(gdi::GetObjectType(dc), gdi::OBJ_MEMDC);

  // A fresh context holds the stock 1 x 1 bitmap.
  const gdi::HGDIOBJ stock = gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP);
  gdi::BITMAP described;
  ASSERT_TRUE(gdi::GetObject(gdi::HandleAs<gdi::HBITMAP>(stock), &described));
  EXPECT_EQ(described.bmWidth, 1);
  EXPECT_EQ(described.bmHeight, 1);
  EXPECT_EQ(described.bmBits, nullptr);
  EXPECT_EQ(gdi::GetCurrentObject(other, gdi::OBJ_BITMAP), stock);

  const gdi::HBITMAP dib = MakeDib(245, -309);
  ASSERT_TRUE(dib);
  // Two contexts and the DIB make three; the stock bitmap the contexts share adds nothing to the
  // count.
  EXPECT_EQ(gdi::LiveObjectCount(), live_before + 3);
  const gdi::HGDIOBJ previous = gdi::SelectObject(dc, dib);
  EXPECT_EQ(previous, stock);
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP), dib);
  EXPECT_FALSE(gdi::DeleteObject(dib)) << "still selected";
  EXPECT_FALSE(gdi::SelectObject(other, dib)) << "a bitmap lives in one context at a time";
  // The refused selection left the other context with the bitmap it had.
  EXPECT_EQ(gdi::GetCurrentObject(other, gdi::OBJ_BITMAP), stock);
  EXPECT_EQ(gdi::SelectObject(dc, dib), dib) << "selecting it again into its own context is allowed";

  // Putting the old bitmap back hands out the DIB and ends its selection, which is what lets the
  // next call delete it.
  EXPECT_EQ(gdi::SelectObject(dc, previous), dib);
  EXPECT_TRUE(gdi::DeleteObject(dib));
  EXPECT_FALSE(gdi::DeleteObject(dib)) << "already deleted";
  EXPECT_EQ(gdi::GetObjectType(dib), 0u);
  EXPECT_FALSE(gdi::SelectObject(dc, dib));
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP), stock);

  EXPECT_TRUE(gdi::DeleteObject(stock)) << "deleting a stock object is harmless";
  // The call above reports success, yet the stock bitmap lives on, still selected in both
  // contexts.
  EXPECT_EQ(gdi::GetObjectType(stock), gdi::OBJ_BITMAP);

  EXPECT_TRUE(gdi::DeleteDC(dc));
  EXPECT_FALSE(gdi::DeleteDC(dc));
  EXPECT_TRUE(gdi::DeleteDC(other));
  EXPECT_EQ(gdi::LiveObjectCount(), live_before);
}

// The DIB is never deselected by hand here. Deleting its context has to end the selection,
// otherwise the second context would refuse it and the final delete would fail.
TEST(GdiObjects, DeletingAContextReleasesItsBitmapForDeletion) {
  const size_t live_before = gdi::LiveObjectCount();
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  const gdi::HBITMAP dib = MakeDib(4, -4);
  ASSERT_TRUE(gdi::SelectObject(dc, dib));
  ASSERT_TRUE(gdi::DeleteDC(dc));
  const gdi::HDC next = gdi::CreateCompatibleDC({});
  EXPECT_TRUE(gdi::SelectObject(next, dib)) << "free again once its context is gone";
  EXPECT_TRUE(gdi::DeleteDC(next));
  EXPECT_TRUE(gdi::DeleteObject(dib));
  EXPECT_EQ(gdi::LiveObjectCount(), live_before);
}

TEST(GdiObjects, BrushesMaySitInSeveralContextsAndAreFreedOnlyWhenDeselected) {
  const gdi::HDC first = gdi::CreateCompatibleDC({});
  const gdi::HDC second = gdi::CreateCompatibleDC({});
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(1, 2, 3));
  const gdi::HGDIOBJ white = gdi::GetStockObject(gdi::WHITE_BRUSH);
  // A brush, unlike a bitmap, is accepted by a second context while the first still holds it, so
  // deletion has to wait until both have let go.
  EXPECT_EQ(gdi::SelectObject(first, brush), white);
  EXPECT_EQ(gdi::SelectObject(second, brush), white);
  EXPECT_FALSE(gdi::DeleteObject(brush));
  gdi::SelectObject(first, white);
  EXPECT_FALSE(gdi::DeleteObject(brush)) << "still in the second context";
  gdi::SelectObject(second, white);
  EXPECT_TRUE(gdi::DeleteObject(brush));
  gdi::DeleteDC(first);
  gdi::DeleteDC(second);
  EXPECT_FALSE(gdi::GetStockObject(6));
}

TEST(GdiObjects, HandlesOfTheWrongTypeOrFromAnEarlierUseOfASlotAreRefused) {
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  const gdi::HBITMAP first = MakeDib(2, -2);
  ASSERT_TRUE(gdi::DeleteObject(first));
  const gdi::HBITMAP second = MakeDib(2, -2);  // takes the freed slot
  ASSERT_TRUE(second);
  // The stale handle must differ from the new one although the slot is the same, or old copies of
  // it would reach the new bitmap.
  EXPECT_NE(first, second);
  EXPECT_EQ(gdi::GetObjectType(first), 0u);
  EXPECT_FALSE(gdi::SelectObject(dc, first));

  // The conversion checks the type held in the handle: a bitmap passes as a bitmap and comes out
  // null as a brush.
  EXPECT_EQ(gdi::HandleAs<gdi::HBITMAP>(gdi::HGDIOBJ{second}), second);
  EXPECT_FALSE(gdi::HandleAs<gdi::HBRUSH>(gdi::HGDIOBJ{second}));
  EXPECT_FALSE(gdi::SelectObject(dc, gdi::HGDIOBJ{dc.value})) << "a context is not a drawing object";
  EXPECT_FALSE(gdi::DeleteObject(gdi::HGDIOBJ{dc.value}));
  EXPECT_FALSE(gdi::CreateCompatibleDC(gdi::HDC{second.value})) << "a bitmap is not a context";
  // The slot of the bitmap with the type byte of a brush.
  EXPECT_FALSE(gdi::DeleteObject(gdi::HGDIOBJ{(second.value & 0x00FFFFFF) | (gdi::OBJ_BRUSH << 24)}));
  // None of the refused calls above touched the bitmap.
  EXPECT_EQ(gdi::GetObjectType(second), gdi::OBJ_BITMAP);

  gdi::DeleteObject(second);
  gdi::DeleteDC(dc);
}

TEST(GdiContextModes, SettersReturnThePreviousModeAndRefuseUnknownOnes) {
  const gdi::HDC dc = gdi::CreateCompatibleDC({});
  EXPECT_EQ(gdi::GetBkMode(dc), gdi::OPAQUE);
  EXPECT_EQ(gdi::GetStretchBltMode(dc), gdi::BLACKONWHITE);
  EXPECT_EQ(gdi::GetMapMode(dc), gdi::MM_TEXT);

  // What a display surface sets up.
  EXPECT_EQ(gdi::SetBkMode(dc, gdi::TRANSPARENT), gdi::OPAQUE);
  EXPECT_EQ(gdi::SetMapMode(dc, gdi::MM_ANISOTROPIC), gdi::MM_TEXT);
  EXPECT_EQ(gdi::SetStretchBltMode(dc, gdi::HALFTONE), gdi::BLACKONWHITE);
  gdi::SIZE previous;
  // The out parameter receives the extent that was in force before the call, here the initial 1 x
  // 1.
  EXPECT_TRUE(gdi::SetWindowExtEx(dc, 1002, 1336, &previous));
  EXPECT_EQ(previous, (gdi::SIZE{1, 1}));
  EXPECT_TRUE(gdi::SetViewportExtEx(dc, 245, 309, &previous));
  EXPECT_EQ(previous, (gdi::SIZE{1, 1}));

  // Zero is the failure value of these setters, so it never stands for a previous mode.
  EXPECT_EQ(gdi::SetBkMode(dc, 7), 0);
  EXPECT_EQ(gdi::SetStretchBltMode(dc, 0), 0);
  EXPECT_EQ(gdi::SetMapMode(dc, 3), 0);
  // A zero extent is refused because extents are divisors: the window's when mapping to pixels,
  // the viewport's when mapping back.
  EXPECT_FALSE(gdi::SetWindowExtEx(dc, 0, 10, nullptr));
  EXPECT_FALSE(gdi::SetViewportExtEx(dc, 10, 0, nullptr));
  // Read after the whole run of refused calls, so the values must be those of the last accepted
  // ones.
  gdi::SIZE window;
  gdi::SIZE viewport;
  ASSERT_TRUE(gdi::GetWindowExtEx(dc, &window));
  ASSERT_TRUE(gdi::GetViewportExtEx(dc, &viewport));
  EXPECT_EQ(window, (gdi::SIZE{1002, 1336}));
  EXPECT_EQ(viewport, (gdi::SIZE{245, 309}));
  EXPECT_EQ(gdi::GetBkMode(dc), gdi::TRANSPARENT);
  EXPECT_EQ(gdi::GetStretchBltMode(dc), gdi::HALFTONE);
  EXPECT_EQ(gdi::GetMapMode(dc), gdi::MM_ANISOTROPIC);

  EXPECT_EQ(gdi::SetMapMode(dc, gdi::MM_TEXT), gdi::MM_ANISOTROPIC);
  ASSERT_TRUE(gdi::GetWindowExtEx(dc, &window));
  EXPECT_EQ(window, (gdi::SIZE{1, 1})) << "MM_TEXT is one unit per pixel again";

  gdi::DeleteDC(dc);
  EXPECT_EQ(gdi::SetBkMode(dc, gdi::TRANSPARENT), 0);
  EXPECT_EQ(gdi::GetMapMode(dc), 0);
}

}  // namespace
