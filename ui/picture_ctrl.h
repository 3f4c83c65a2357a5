#pragma once
// A static control that shows a picture at its own pixel size, scaled by the
// system DPI (ui/dpi.h): a still image, or a multi-frame GIF played endlessly
// on a thread of its own, each frame for its own delay. A picture that cannot
// be loaded leaves the control as it was.
#include "ui/image_file.h"
#include "ui/static_ctrl.h"

#include <atomic>
#include <thread>

class CPictureCtrl : public CStaticCtrl {
public:
    CPictureCtrl() = default;
    ~CPictureCtrl() override;

    // A file path, the program's text (GB18030).
    bool Load(const std::string& path);
    // A resource of the program, e.g. Load(MAKEINTRESOURCEA(134), "GIF").
    bool Load(const char* name, const char* type);
    // Resizes the control to the (scaled) picture (its top-left corner stays), shows
    // the first frame and, for an animation, starts playing it.
    bool Draw();
    // Stops playing and releases the picture; the control is empty again.
    void UnLoad();

    bool IsEmpty() const { return m_image.IsNull(); }
    const CImageFile& Image() const { return m_image; }
    // The frame on screen now.
    std::size_t CurrentFrame() const { return m_frame; }
    // Whether the playing thread runs: from Draw of an animation until the
    // control, once seen, is hidden, or the picture goes.
    bool Playing() const { return m_playing; }

protected:
    const MessageMap& GetMessageMap() const override;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnPrintClient(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    void StopPlaying();
    void Play();
    void PaintFrame(HDC dc) const;

    CImageFile m_image;
    std::atomic<std::size_t> m_frame{0};
    std::atomic<bool> m_playing{false};
    std::thread m_player;
    HANDLE m_stop = nullptr;  // set to end the playing thread
};
