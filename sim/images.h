// The pictures the service hands out: the login QR code and head images,
// both as real baseline JPEG files.
#pragma once
#include <cstdint>
#include <string>

namespace sim {

// A QR code of `text`, black modules on white with the usual quiet zone.
// Empty when the text does not fit into a QR code.
std::string QrCodeJpeg(const std::string &text);

// A 64x64 head image that differs from person to person: the seed picks a
// background colour and a shape (disc, square, diamond or stripes).
std::string HeadImageJpeg(uint64_t seed);

}  // namespace sim
