#pragma once
// The module's panel bitmaps are not shipped: each bitmap resource is stood
// in for by a generated picture of the resource's size, a flat tint derived
// from the resource id inside a darker one-pixel frame, so that elements and
// layer records can be told apart in a saved picture.
#include <cstdint>
#include <vector>

namespace gauge {
struct ElementHeader;
}

// RGB555 pixels (bit 15 set: opaque), width x height, rows packed.
std::vector<uint16_t> MakePlaceholderPixels(int32_t resource_id, int32_t width, int32_t height);

// The same picture as 24 bits (rows top first, bytes blue, green, red, each
// row padded to a multiple of 4 bytes): each 5-bit channel times 8. The
// element layer's day pictures and light maps are these when the panel
// bitmaps are not installed.
std::vector<uint8_t> MakePlaceholderPicture24(int32_t resource_id, int32_t width, int32_t height);
// Writes that picture into out, which holds its padded rows.
void WritePlaceholderPicture24(uint8_t* out, int32_t resource_id, int32_t width, int32_t height);

// Gives the element an image of the resource's size holding its placeholder,
// as the host does when it loads an element's bitmap. The pixels stay owned
// here, one buffer per element, reused (and refilled) when the element is
// loaded again. Rows are padded to 4 bytes as in a DIB.
void LoadElementBitmap(gauge::ElementHeader& element, int32_t resource_id, int32_t width, int32_t height);

// Paints a rectangle of the element's image with colour: a screen element
// marks its see-through window this way (0x8421).
void PaintElementRect(gauge::ElementHeader& element, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint16_t colour);

// Leaves a rectangle of a resource's placeholder open (black and without
// bit 15, so that the element layer and the host draw nothing there): the
// placeholder of a bezel or an instrument face shows the screen or the
// readout under its middle, as the panel art does.
void SetPlaceholderOpening(int32_t resource_id, int32_t x, int32_t y, int32_t width, int32_t height);
