#pragma once
// The pixel size an image file says it has, read from its header alone
// (JPEG, PNG, GIF, BMP), so that a picture too large to decode can be
// refused before any decoder allocates for it.
#include <cstdint>
#include <optional>
#include <string_view>

struct ImageSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The size in the header of `bytes`; nullopt for another format, a header
// cut short or damaged, or a side of 0.
std::optional<ImageSize> ImagePixelSize(std::string_view bytes);
