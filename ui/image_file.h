#pragma once
// A decoded image (JPEG, GIF, PNG, BMP — whatever GDI+ reads), kept as
// pixels in memory, one buffer per frame, so that keeping thousands of images
// holds no GDI objects. Drawing stretches with the device context's own
// stretching mode (callers set HALFTONE). An empty image draws nothing.
#include <windows.h>

#include <string>
#include <vector>

class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;
    CImageFile(CImageFile&& other) noexcept;
    CImageFile& operator=(CImageFile&& other) noexcept;
    ~CImageFile() { Destroy(); }

    // Which frames of a multi-frame image are decoded: a head image needs
    // only its first, whatever the file holds.
    enum class Frames { All, FirstOnly };

    // path is the program's text (GB18030). False leaves the image empty.
    bool Load(const std::string& path, Frames frames = Frames::All);
    bool LoadFromMemory(const void* data, std::size_t size, Frames frames = Frames::All);
    // The first frame of the file scaled to width x height, and only that
    // kept. A file whose header gives no size or a side over `maxSide` is
    // refused before it is decoded (false: the image is empty).
    bool LoadScaled(const std::string& path, int width, int height, int maxSide);
    void Destroy();

    bool IsNull() const { return m_frames.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::size_t FrameCount() const { return m_frames.size(); }
    // How long frame i stays on screen, in milliseconds (0 for a still image).
    int FrameDelayMs(std::size_t frame) const;

    void Draw(HDC dc, int x, int y, int width, int height) const { DrawFrame(0, dc, x, y, width, height); }
    void DrawFrame(std::size_t frame, HDC dc, int x, int y, int width, int height) const;

    // A one-frame copy of frame 0 stretched to width x height with HALFTONE,
    // which draws 1:1 at that size like the original stretched there.
    CImageFile Scaled(int width, int height) const;

private:
    static bool ReadFileBytes(const std::string& path, std::vector<char>& bytes);

    struct Frame {
        std::vector<DWORD> pixels;  // top-down rows of BGRA, alpha premultiplied
        int delayMs;
    };
    std::vector<Frame> m_frames;
    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
};
