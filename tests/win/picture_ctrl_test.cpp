// The picture control and image decoding: a JPEG at its own size, a missing
// or broken file leaves the control empty, a GIF plays and loops on its own
// thread and stops with the control or once hidden; a head image decodes its
// first frame only.
#include "login/load_dlg.h"
#include "ui/dialog.h"
#include "ui/picture_ctrl.h"

#include "fixture_ids.h"
#include "res/resource.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A top-level window holding one static control at (10, 20), 5 x 5 pixels.
class PictureCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hidden: a shown top-level window takes Wine seconds to go away again.
        m_parent = CreateWindowExA(0, "STATIC", "picture test", WS_POPUP, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 10, 20, 5, 5, m_parent,
                                     reinterpret_cast<HMENU>(1000), nullptr, nullptr);
        ASSERT_TRUE(m_picture.SubclassWindow(child));
    }
    void TearDown() override { DestroyWindow(m_parent); }

    RECT ControlRect() const {
        RECT rect;
        GetWindowRect(m_picture.GetSafeHwnd(), &rect);
        MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void ExpectRect(LONG left, LONG top, LONG right, LONG bottom) const {
        RECT r = ControlRect();
        EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
                  std::vector<LONG>({left, top, right, bottom}));
    }

    HWND m_parent = nullptr;
    CPictureCtrl m_picture;
};

TEST_F(PictureCtrlTest, JpegFileIsShownAtItsOwnSizeFromTheSameTopLeft) {
    std::string path = WriteTempFile("head-blue.jpg", ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10)));
    ASSERT_TRUE(m_picture.Load(path));
    ASSERT_TRUE(m_picture.Draw());
    EXPECT_FALSE(m_picture.IsEmpty());
    EXPECT_EQ(m_picture.Image().FrameCount(), 1u);
    ExpectRect(10, 20, 10 + 64, 20 + 48);

    // What it paints is the picture, unscaled: blue with a red top-left corner.
    CMemoryCanvas canvas(80, 60, RGB(1, 2, 3));
    SendMessageA(m_picture.GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    COLORREF middle = canvas.Pixel(32, 24);
    EXPECT_LT(GetRValue(middle), 16);
    EXPECT_LT(GetGValue(middle), 16);
    EXPECT_GT(GetBValue(middle), 240);
    EXPECT_GT(GetRValue(canvas.Pixel(5, 5)), 240);
    EXPECT_LT(GetBValue(canvas.Pixel(5, 5)), 16);
    EXPECT_EQ(canvas.Pixel(70, 55), RGB(1, 2, 3));  // nothing beyond its own size
    DeleteFileA(path.c_str());
}

TEST_F(PictureCtrlTest, MissingOrBrokenFileLeavesTheControlEmpty) {
    struct Case {
        const char* name;
        std::string path;
    };
    std::string broken = WriteTempFile("broken.jpg", ResourceBytes(IDR_NOT_AN_IMAGE, MAKEINTRESOURCEA(10)));
    std::string empty = WriteTempFile("empty.jpg", "");
    std::string jpeg = ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10));
    std::string cut = WriteTempFile("cut.jpg", jpeg.substr(0, 20));
    std::vector<Case> cases = {
        {"missing file", "C:\\no such folder\\vesk.jpg"},
        {"text file", broken},
        {"empty file", empty},
        {"first bytes of a JPEG", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(m_picture.Load(c.path));
        EXPECT_TRUE(m_picture.IsEmpty());
        EXPECT_FALSE(m_picture.Draw());
        ExpectRect(10, 20, 15, 25);

        CImageFile image;
        EXPECT_FALSE(image.Load(c.path));
        CMemoryCanvas canvas(8, 8, RGB(1, 2, 3));
        image.Draw(canvas.dc(), 0, 0, 8, 8);  // an empty image draws nothing
        EXPECT_EQ(canvas.Pixel(4, 4), RGB(1, 2, 3));
    }
    // A failed load also drops the picture shown before.
    ASSERT_TRUE(m_picture.Load(MAKEINTRESOURCEA(IDR_THREE_FRAMES), "GIF"));
    EXPECT_FALSE(m_picture.Load(broken));
    EXPECT_TRUE(m_picture.IsEmpty());
    EXPECT_FALSE(m_picture.Load(MAKEINTRESOURCEA(4321), "GIF"));
    for (const std::string& path : {broken, empty, cut}) {
        DeleteFileA(path.c_str());
    }
}

TEST_F(PictureCtrlTest, AnimationPlaysEveryFrameAndStartsAgainAfterTheLast) {
    ASSERT_TRUE(m_picture.Load(MAKEINTRESOURCEA(IDR_THREE_FRAMES), "GIF"));
    const CImageFile& image = m_picture.Image();
    ASSERT_EQ(image.FrameCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.FrameDelayMs(i), 20);
    }
    // The frames are decoded as they are: red, green, blue.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (std::size_t i = 0; i < 3; ++i) {
        CMemoryCanvas canvas(30, 20, RGB(255, 255, 255));
        image.DrawFrame(i, canvas.dc(), 0, 0, 30, 20);
        EXPECT_EQ(canvas.Pixel(15, 10), colours[i]) << i;
    }

    // A head image needs its first frame only, however many the file has.
    const std::string bytes = ResourceBytes(IDR_THREE_FRAMES, "GIF");
    CImageFile first;
    ASSERT_TRUE(first.LoadFromMemory(bytes.data(), bytes.size(), CImageFile::Frames::FirstOnly));
    EXPECT_EQ(first.FrameCount(), 1u);
    CMemoryCanvas firstCanvas(30, 20, RGB(255, 255, 255));
    first.Draw(firstCanvas.dc(), 0, 0, 30, 20);
    EXPECT_EQ(firstCanvas.Pixel(15, 10), colours[0]);

    ASSERT_TRUE(m_picture.Draw());
    ExpectRect(10, 20, 40, 40);
    // Record the frames shown; the UI thread keeps handling messages meanwhile.
    std::vector<std::size_t> seen{m_picture.CurrentFrame()};
    PumpUntil([&] {
        std::size_t now = m_picture.CurrentFrame();
        if (now != seen.back()) {
            seen.push_back(now);
        }
        return seen.size() >= 8;
    });
    ASSERT_GE(seen.size(), 8u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3) << "step " << i;
    }

    // It paints the frame it is at (asked before and after painting, as the
    // playing thread moves on meanwhile).
    bool checked = false;
    for (int attempt = 0; attempt < 20 && !checked; ++attempt) {
        CMemoryCanvas canvas(30, 20, RGB(1, 2, 3));
        std::size_t before = m_picture.CurrentFrame();
        SendMessageA(m_picture.GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        if (m_picture.CurrentFrame() == before) {
            EXPECT_EQ(canvas.Pixel(15, 10), colours[before]);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);

    m_picture.UnLoad();
    EXPECT_TRUE(m_picture.IsEmpty());
    EXPECT_EQ(m_picture.CurrentFrame(), 0u);
    Sleep(60);
    EXPECT_EQ(m_picture.CurrentFrame(), 0u);  // the playing thread is gone
}

TEST_F(PictureCtrlTest, DestroyingThePlayingControlStopsItsThread) {
    auto picture = std::make_unique<CPictureCtrl>();
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, m_parent, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(picture->SubclassWindow(child));
    ASSERT_TRUE(picture->Load(MAKEINTRESOURCEA(IDR_THREE_FRAMES), "GIF"));
    ASSERT_TRUE(picture->Draw());
    Sleep(50);
    DestroyWindow(child);  // the window goes first, then the object
    EXPECT_EQ(picture->GetSafeHwnd(), nullptr);
    picture.reset();

    // And the object going first, while its window lives on.
    picture = std::make_unique<CPictureCtrl>();
    child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, m_parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(picture->SubclassWindow(child));
    ASSERT_TRUE(picture->Load(MAKEINTRESOURCEA(IDR_THREE_FRAMES), "GIF"));
    ASSERT_TRUE(picture->Draw());
    Sleep(50);
    picture.reset();
    EXPECT_EQ(CWindow::FromHandle(child), nullptr);
    PumpUntil([] { return false; }, 100);  // the window paints without its object
    DestroyWindow(child);
}

// The loading window plays the program's animation, 8 frames of half a
// second, filling 260 x 100 pixels from its top-left corner.
TEST(LoadDlg, PlaysTheLoadingAnimationOverItsWholeArea) {
    struct CParent : CDialogBase {
        CParent() : CDialogBase(IDD_LOGIN) {}
    } parent;
    ASSERT_TRUE(parent.Create(nullptr));
    CLoadDlg loading;
    ASSERT_TRUE(loading.Create(parent.GetSafeHwnd()));
    const CImageFile& image = loading.m_picture.Image();
    ASSERT_EQ(image.FrameCount(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(image.FrameDelayMs(i), 500) << i;
    }
    RECT rect;
    GetWindowRect(loading.m_picture.GetSafeHwnd(), &rect);
    MapWindowPoints(nullptr, loading.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({0, 0, 260, 100}));
    EXPECT_TRUE(PumpUntil([&] { return loading.m_picture.CurrentFrame() == 1; }, 2000));

    // Once seen and then hidden, as the loading thread hides it for good,
    // the drawing stops and its thread ends.
    parent.ShowWindow(SW_SHOW);
    loading.ShowWindow(SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return loading.m_picture.CurrentFrame() == 3; }, 3000));
    loading.ShowWindow(SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !loading.m_picture.Playing(); }, 1500));
    const std::size_t stopped = loading.m_picture.CurrentFrame();
    PumpUntil([] { return false; }, 700);
    EXPECT_EQ(loading.m_picture.CurrentFrame(), stopped);
    parent.DestroyWindow();
}

}  // namespace
