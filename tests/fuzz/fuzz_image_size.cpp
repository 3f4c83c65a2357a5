// Arbitrary bytes as an image file's header: a size is given only with both
// sides above zero, and never by reading past the bytes (the sanitizers see to that).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files/image_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<ImageSize> found = ImagePixelSize(std::string_view(reinterpret_cast<const char*>(data), size));
    if (found && (found->width == 0 || found->height == 0)) {
        __builtin_trap();
    }
    return 0;
}
