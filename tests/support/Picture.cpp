#include "tests/support/Picture.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/graphics/Rgb555.h"
#include "platform/win32/FileReplacer.h"

bool ReadPng(const std::string& path, RgbPicture* out, uint32_t* stored_format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (stored_format != nullptr) *stored_format = image.format;
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (ok) *out = std::move(picture);
  return ok;
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3)
    return false;
  win32::FileReplacer file(path);
  if (!file.file()) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&image, file.file(), 0, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written && file.Commit();
}

RgbPicture PictureFromRgb555(int32_t width, int32_t height, int32_t stride_bytes, const void* pixels) {
  RgbPicture picture;
  if (width <= 0 || height <= 0 || pixels == nullptr) return picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(static_cast<size_t>(width) * height * 3);
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint16_t pixel;
      std::memcpy(&pixel, bytes + static_cast<size_t>(y) * stride_bytes + static_cast<size_t>(x) * 2, sizeof pixel);
      uint8_t* out = picture.At(x, y);
      out[0] = gdi::Expand5To8(pixel >> 10);
      out[1] = gdi::Expand5To8(pixel >> 5);
      out[2] = gdi::Expand5To8(pixel);
    }
  }
  return picture;
}
