/*
 * Loads image files into memory as 32-bit premultiplied pixels, one array per frame, and draws or
 * rescales them with GDI. A file is read whole, decoded by GDI+ from a memory stream and copied
 * out frame by frame, after which neither the file nor the GDI+ bitmap is needed. Loading first
 * clears the object, and a failed load leaves it empty. LoadScaled checks the size found in the
 * file's bytes before decoding, then keeps only a copy at the drawn size.
 */
#include "ui/image_file.h"

#include "files/image_size.h"
#include "text/gb18030.h"
#include "ui/gdiplus_session.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A GIF frame without a usable delay is shown for a tenth of a second, as
// browsers do.
const int kDefaultFrameDelayMs = 100;

BITMAPINFO DibInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Copies the active frame of a GDI+ bitmap; false if it cannot be read.
bool CopyFrame(Gdiplus::Bitmap& source, int width, int height, std::vector<DWORD>* pixels) {
    Gdiplus::Rect rect(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (source.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        return false;
    }
    pixels->resize(std::size_t(width) * height);
    for (int row = 0; row < height; ++row) {
        // Row by row, because the locked rows lie Stride bytes apart, which need not equal width *
        // 4 and is negative for a bottom-up bitmap.
        std::memcpy(pixels->data() + std::size_t(row) * width,
                    static_cast<const char*>(data.Scan0) + std::ptrdiff_t(row) * data.Stride,
                    std::size_t(width) * 4);
    }
    source.UnlockBits(&data);
    return true;
}

std::vector<int> FrameDelays(Gdiplus::Bitmap& image, std::size_t frames) {
    std::vector<int> delays(frames, 0);
    if (frames < 2) {
        return delays;
    }
    UINT size = image.GetPropertyItemSize(PropertyTagFrameDelay);
    std::vector<char> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    // GetPropertyItem writes the header and the values it points to into this one buffer. Without
    // the property the size is 0 and every frame takes the default delay.
    bool known = size >= sizeof(Gdiplus::PropertyItem) &&
                 image.GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok;
    for (std::size_t i = 0; i < frames; ++i) {
        LONG hundredths = 0;
        // The list may be shorter than the frame count: a length of 12 bytes holds three delays,
        // and frame 3 onwards gets the default.
        if (known && (i + 1) * sizeof(LONG) <= item->length) {
            hundredths = static_cast<const LONG*>(item->value)[i];
        }
        // 0 and 1 count as no usable delay: 1 gives 100 ms, while 2 gives 20 ms and 5 gives 50 ms.
        delays[i] = hundredths > 1 ? int(hundredths * 10) : kDefaultFrameDelayMs;
    }
    return delays;
}

}  // namespace

CImageFile::CImageFile(CImageFile&& other) noexcept { *this = std::move(other); }

CImageFile& CImageFile::operator=(CImageFile&& other) noexcept {
    if (this != &other) {
        // Emptied before the swap, so that `other` receives no frames and, with its size zeroed
        // below, ends up empty.
        Destroy();
        m_frames.swap(other.m_frames);
        m_width = other.m_width;
        m_height = other.m_height;
        m_hasAlpha = other.m_hasAlpha;
        other.m_width = other.m_height = 0;
    }
    return *this;
}

void CImageFile::Destroy() {
    m_frames.clear();
    m_width = m_height = 0;
    m_hasAlpha = false;
}

bool CImageFile::ReadFileBytes(const std::string& path, std::vector<char>& bytes) {
    // Read the whole file first: the decoder then never holds the file open.
    // A new image may be moved over it meanwhile (FILE_SHARE_DELETE).
    HANDLE file = CreateFileW(Gb18030ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    // The limit of 1 GiB keeps the size within the DWORD that ReadFile takes; an empty file counts
    // as unreadable.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30);
    if (read) {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        read = ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(file);
    return read;
}

bool CImageFile::Load(const std::string& path, Frames wanted) {
    Destroy();
    std::vector<char> bytes;
    return ReadFileBytes(path, bytes) && LoadFromMemory(bytes.data(), bytes.size(), wanted);
}

bool CImageFile::LoadScaled(const std::string& path, int width, int height, int maxSide) {
    Destroy();
    std::vector<char> bytes;
    if (width <= 0 || height <= 0 || !ReadFileBytes(path, bytes)) {
        return false;
    }
    const std::optional<ImageSize> size = ImagePixelSize(std::string_view(bytes.data(), bytes.size()));
    // A side equal to maxSide passes: with 2048, a side of 2048 is decoded and one of 2049 is
    // refused before memory is spent on its pixels.
    if (!size || size->width > std::uint32_t(maxSide) || size->height > std::uint32_t(maxSide)) {
        return false;
    }
    CImageFile decoded;
    if (!decoded.LoadFromMemory(bytes.data(), bytes.size(), Frames::FirstOnly)) {
        return false;
    }
    *this = decoded.Scaled(width, height);
    return !IsNull();
}

bool CImageFile::LoadFromMemory(const void* data, std::size_t size, Frames wanted) {
    Destroy();
    if (!data || size == 0 || size > UINT(-1) || !EnsureGdiplus()) {
        return false;
    }
    IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), UINT(size));
    if (!stream) {
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromStream(stream));
    // The bitmap holds its own reference to the stream and may read from it until it is destroyed.
    stream->Release();
    if (!image || image->GetLastStatus() != Gdiplus::Ok) {
        return false;
    }
    int width = int(image->GetWidth());
    int height = int(image->GetHeight());
    if (width <= 0 || height <= 0) {
        return false;
    }

    std::size_t frames = 1;
    GUID dimension = Gdiplus::FrameDimensionPage;
    if (image->GetFrameDimensionsCount() > 0) {
        image->GetFrameDimensionsList(&dimension, 1);
        frames = std::max<UINT>(1, image->GetFrameCount(&dimension));
    }
    // Also keeps FrameDelays from looking up delays, and skips SelectActiveFrame below, so the
    // frame copied is the one active after opening.
    if (wanted == Frames::FirstOnly) {
        frames = 1;
    }
    std::vector<int> delays = FrameDelays(*image, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        if (frames > 1 && image->SelectActiveFrame(&dimension, UINT(i)) != Gdiplus::Ok) {
            Destroy();
            return false;
        }
        Frame decoded{{}, delays[i]};
        if (!CopyFrame(*image, width, height, &decoded.pixels)) {
            Destroy();
            return false;
        }
        m_frames.push_back(std::move(decoded));
    }
    // Set only once every frame is copied; the failures above drop the frames already gathered.
    m_width = width;
    m_height = height;
    m_hasAlpha = (image->GetFlags() & Gdiplus::ImageFlagsHasAlpha) != 0;
    return true;
}

int CImageFile::FrameDelayMs(std::size_t frame) const {
    return frame < m_frames.size() ? m_frames[frame].delayMs : 0;
}

void CImageFile::DrawFrame(std::size_t frame, HDC dc, int x, int y, int width, int height) const {
    if (frame >= m_frames.size() || width <= 0 || height <= 0) {
        return;
    }
    const BITMAPINFO info = DibInfo(m_width, m_height);
    const DWORD* pixels = m_frames[frame].pixels.data();
    // Without alpha the array goes straight to the device; SRCCOPY does not blend, so the fourth
    // byte of a pixel has no effect.
    if (!m_hasAlpha) {
        StretchDIBits(dc, x, y, width, height, 0, 0, m_width, m_height, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // Blending needs the pixels in a bitmap of their own, for this drawing only.
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        return;
    }
    // One copy is enough: 32-bit rows have no padding, and both sides are top-down with the same
    // size.
    std::memcpy(bits, pixels, m_frames[frame].pixels.size() * sizeof(DWORD));
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    // AC_SRC_ALPHA expects colours already multiplied by their alpha, which is the format
    // CopyFrame asks GDI+ for.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, source, 0, 0, m_width, m_height, blend);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

CImageFile CImageFile::Scaled(int width, int height) const {
    CImageFile copy;
    if (IsNull() || width <= 0 || height <= 0) {
        return copy;
    }
    const BITMAPINFO info = DibInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        return copy;
    }
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(target, bitmap);
    SetStretchBltMode(target, HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    Draw(target, 0, 0, width, height);
    // GDI may batch drawing calls; the flush makes sure they have reached `bits` before the pixels
    // are read directly.
    GdiFlush();
    const DWORD* scaled = static_cast<const DWORD*>(bits);
    // The pixels are copied out because `bits` goes away with the bitmap; the copy is one still
    // frame with delay 0.
    copy.m_frames.push_back({std::vector<DWORD>(scaled, scaled + std::size_t(width) * height), 0});
    SelectObject(target, old);
    DeleteDC(target);
    DeleteObject(bitmap);
    copy.m_width = width;
    copy.m_height = height;
    copy.m_hasAlpha = m_hasAlpha;
    return copy;
}
