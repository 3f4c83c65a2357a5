// The contact list: row operations, rows of 40 pixels drawn through the
// reflected owner-draw request, and the drawing of one row read back pixel by
// pixel from a memory device context.
#include "contacts/wx_list_ctrl.h"
#include "ui/dialog.h"
#include "unread/unread_messages.h"

#include "fixture_ids.h"
#include "res/resource.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const COLORREF kNormalBack = RGB(245, 245, 245);
const COLORREF kSelectedBack = RGB(150, 200, 0);
const COLORREF kFocusFrame = RGB(0, 128, 0);

// The list as the main window sets it up, in a hidden parent dialog.
class CCountingList : public CWXListCtrl {
public:
    int drawn = 0;
    void DrawItem(const DRAWITEMSTRUCT* draw) override {
        ++drawn;
        CWXListCtrl::DrawItem(draw);
    }
};

class WXListCtrlTest : public ::testing::Test {
protected:
    struct CParent : CDialogBase {
        CParent() : CDialogBase(IDD_LOGIN) {}
    };

    void SetUp() override {
        ASSERT_TRUE(m_parent.Create(nullptr));
        RECT rect{0, 0, 260, 300};
        ASSERT_TRUE(m_list.CreateContactList(rect, m_parent.GetSafeHwnd(), IDC_CONTACT_LIST));
        m_head = WriteTempFile("1001.jpg", ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10)));
        m_broken = WriteTempFile("1002.jpg", ResourceBytes(IDR_NOT_AN_IMAGE, MAKEINTRESOURCEA(10)));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        DeleteFileA(m_head.c_str());
        DeleteFileA(m_broken.c_str());
    }

    void AddRow(const std::string& column0, const std::string& uin, const std::string& userName,
                const std::string& headPath = std::string()) {
        const int before = m_list.GetItemCount();
        m_list.FillRows({{column0, uin, userName, headPath}});
        ASSERT_EQ(m_list.GetItemCount(), before + 1);
    }

    // Draws row `row` with `state` into a fresh canvas of the list's client size.
    std::unique_ptr<CMemoryCanvas> DrawRow(int row, UINT state, RECT* rowRect) {
        RECT client;
        GetClientRect(m_list.GetSafeHwnd(), &client);
        auto canvas = std::make_unique<CMemoryCanvas>(client.right, client.bottom, RGB(1, 2, 3));
        m_list.GetItemRect(row, rowRect, LVIR_BOUNDS);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_LISTVIEW;
        draw.CtlID = IDC_CONTACT_LIST;
        draw.itemID = UINT(row);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = state;
        draw.hwndItem = m_list.GetSafeHwnd();
        draw.hDC = canvas->dc();
        draw.rcItem = *rowRect;
        m_list.DrawItem(&draw);
        return canvas;
    }

    CParent m_parent;
    CCountingList m_list;
    std::string m_head, m_broken;
};

TEST_F(WXListCtrlTest, RowsKeepTheirTextsInInsertionOrder) {
    const std::string longName(700, 'x');
    AddRow("小明||||老板", "1001", "@abc");
    AddRow(longName + "||||", "1002", "@def");
    EXPECT_EQ(m_list.GetItemCount(), 2);
    EXPECT_EQ(m_list.GetItemText(0, 0), "小明||||老板");
    EXPECT_EQ(m_list.GetItemText(0, 1), "1001");
    EXPECT_EQ(m_list.GetItemText(0, 2), "@abc");
    EXPECT_EQ(m_list.GetItemText(1, 0), longName + "||||");  // longer than a first buffer
    EXPECT_EQ(m_list.GetItemText(1, 2), "@def");
    EXPECT_EQ(m_list.GetItemText(5, 0), "");  // no such row

    // Another thread reads the rows through the control's messages while
    // this thread handles them.
    std::atomic<bool> done{false};
    std::string read;
    std::thread reader([&] {
        read = m_list.GetItemText(m_list.GetItemCount() - 1, 1);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    reader.join();
    EXPECT_EQ(read, "1002");
}

// The control holds only the number of rows: thousands fill in one go, their
// texts are read through the control as before, and a new session's rows
// replace the old ones with nothing of them left.
TEST_F(WXListCtrlTest, ThousandsOfRowsFillAtOnceAndASessionsRowsGoWhole) {
    std::vector<ContactRow> rows;
    for (int i = 0; i < 10000; ++i) {
        rows.push_back({"名" + std::to_string(i) + "||||", std::to_string(1000 + i), "@u" + std::to_string(i), ""});
    }
    rows.push_back({"again||||", "1", "@u5", ""});  // a user name a second time: the first row stays its row
    m_list.FillRows(rows);
    ASSERT_EQ(m_list.GetItemCount(), 10001);
    EXPECT_EQ(m_list.GetItemText(9999, 0), "名9999||||");
    EXPECT_EQ(m_list.GetItemText(10000, 1), "1");
    EXPECT_EQ(m_list.GetItemText(10001, 1), "");
    EXPECT_EQ(m_list.FindRowOfUserName("@u5"), 5);

    m_list.RemoveAllRows();
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_list.RowAt(0), nullptr);
    EXPECT_EQ(m_list.FindRowOfUserName("@u5"), -1);
    AddRow("新||||", "7", "@new");
    EXPECT_EQ(m_list.GetItemText(0, 0), "新||||");
    EXPECT_EQ(m_list.FindRowOfUserName("@new"), 0);
    EXPECT_EQ(m_list.FindRowOfUserName("@u0"), -1);
}

TEST_F(WXListCtrlTest, RowsAre40PixelsHighAndPaintedThroughTheReflectedRequest) {
    AddRow("Alice||||", "1001", "@a");
    AddRow("Bob||||", "1002", "@b");
    // The list view asked its parent for the row height (RemeasureItems in the
    // set-up); the parent handed the request to the list object.
    RECT row0, row1;
    ASSERT_TRUE(m_list.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(m_list.GetItemRect(1, &row1, LVIR_BOUNDS));
    EXPECT_EQ(row0.bottom - row0.top, 40);
    EXPECT_EQ(row1.top, row0.bottom);

    MEASUREITEMSTRUCT measure{ODT_LISTVIEW, IDC_CONTACT_LIST, 0, 0, 17, 0};
    m_list.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 40u);

    // Painting the list draws every row through DrawItem (the list view
    // paints into a given device context).
    CMemoryCanvas canvas(260, 300, RGB(1, 2, 3));
    SendMessageA(m_list.GetSafeHwnd(), WM_PAINT, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    EXPECT_EQ(m_list.drawn, 2);
    EXPECT_EQ(canvas.Pixel(200, row1.top + 20), kNormalBack);
}

// The rows of ink (pixels of neither background) in the text part of a row.
struct InkBand {
    int top = -1, bottom = -1;
    bool white = false, dark = false;
};

InkBand FindInk(const CMemoryCanvas& canvas, const RECT& rowRect, COLORREF back) {
    InkBand band;
    for (int y = rowRect.top + 1; y < rowRect.bottom - 1; ++y) {
        for (int x = rowRect.left + 46; x < rowRect.left + 239; ++x) {
            COLORREF c = canvas.Pixel(x, y);
            if (c == back) {
                continue;
            }
            if (band.top < 0) {
                band.top = y - rowRect.top;
            }
            band.bottom = y - rowRect.top;
            band.white |= c == RGB(255, 255, 255);
            band.dark |= GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60;
        }
    }
    return band;
}

TEST_F(WXListCtrlTest, RowDrawing) {
    struct Case {
        const char* name;
        std::string column0;
        bool withHead;  // the row's head file is the blue JPEG, else a missing one
        UINT state;
        COLORREF back;
        bool remarkLine;
    };
    const Case cases[] = {
        {"nickname only, not selected", "Alice||||", false, 0, kNormalBack, false},
        {"with remark name, head image", "Alice||||Boss", true, 0, kNormalBack, true},
        {"selected", "Alice||||", true, ODS_SELECTED, kSelectedBack, false},
        {"selected with focus", "Alice||||Boss", false, ODS_SELECTED | ODS_FOCUS, kSelectedBack, true},
        {"nickname with the separator twice", "A||||B||||", false, 0, kNormalBack, true},
        {"emoji nickname, selected", Utf8ToGb18030(u8"孙涛👍🏽||||"), true, ODS_SELECTED, kSelectedBack, false},
        {"emoji in both names", Utf8ToGb18030(u8"🐱||||老板😀"), false, 0, kNormalBack, true},
    };
    for (const Case& c : cases) {
        AddRow(c.column0, "1", "@u", c.withHead ? m_head : "C:\\no such folder\\none.jpg");
    }
    // Head images are decoded away from this thread: asked for at a row's
    // first drawing, drawn once they have come.
    ASSERT_TRUE(PumpUntil([&] {
        RECT rowRect;
        return DrawRow(1, 0, &rowRect)->Pixel(18, (rowRect.top + rowRect.bottom) / 2) != kNormalBack;
    }));

    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        RECT rowRect;
        auto canvas = DrawRow(row, c.state, &rowRect);
        const int middle = (rowRect.top + rowRect.bottom) / 2;

        // The background fills the row, right of the text too.
        EXPECT_EQ(canvas->Pixel(rowRect.left + 238, middle), c.back);
        EXPECT_EQ(canvas->Pixel(rowRect.left + 40, rowRect.top + 1), c.back);

        // The head image: 2 pixels below the top and above the bottom, right edge at x = 36.
        COLORREF head = canvas->Pixel(18, middle);
        if (c.withHead) {
            EXPECT_LT(GetRValue(head), 30);
            EXPECT_LT(GetGValue(head), 30);
            EXPECT_GT(GetBValue(head), 220);
            EXPECT_EQ(canvas->Pixel(36, middle), c.back);
            EXPECT_EQ(canvas->Pixel(18, rowRect.top + 1), c.back);
            EXPECT_EQ(canvas->Pixel(18, rowRect.bottom - 2), c.back);
        } else {
            EXPECT_EQ(head, c.back);  // nothing drawn where the image would be
        }

        // The focus frame runs along the row's edges.
        const bool focus = c.state & ODS_FOCUS;
        EXPECT_EQ(canvas->Pixel(rowRect.left + 120, rowRect.top) == kFocusFrame, focus);
        EXPECT_EQ(canvas->Pixel(rowRect.left + 120, rowRect.bottom - 1) == kFocusFrame, focus);
        EXPECT_EQ(canvas->Pixel(rowRect.right - 1, middle) == kFocusFrame, focus);

        // Nickname at the top and remark name at the bottom, or the nickname
        // alone in the middle; white text on the selected row.
        InkBand ink = FindInk(*canvas, rowRect, c.back);
        ASSERT_GE(ink.top, 0);
        if (c.remarkLine) {
            EXPECT_LT(ink.top, 8);
            EXPECT_GT(ink.bottom, 31);
        } else {
            EXPECT_GE(ink.top, 8);
            EXPECT_LE(ink.bottom, 31);
            EXPECT_LE(std::abs(ink.top - (39 - ink.bottom)), 6);
        }
        const bool selected = c.state & ODS_SELECTED;
        EXPECT_EQ(ink.white, selected);
        EXPECT_EQ(ink.dark, !selected);

        // The device context's colours are left as they were.
        EXPECT_EQ(GetBkColor(canvas->dc()), RGB(255, 255, 255));
        EXPECT_EQ(GetTextColor(canvas->dc()), RGB(0, 0, 0));
    }
}

// The red badge of a row with unread messages: at the row's right end, its
// size from the row's height, the count in white; the names stop before it.
TEST_F(WXListCtrlTest, RowWithUnreadMessagesShowsTheirCountInARedBadge) {
    const std::string longName(60, 'W');
    AddRow("Alice||||", "1", "@a");
    AddRow(longName + "||||", "2", "@b");
    AddRow("Carol||||", "3", "@c");
    UnreadMessages unread;
    unread.Arrive("@a", "Alice", "hi", 0, false);
    for (int i = 0; i < 120; ++i) {
        unread.Arrive("@b", "W", "hi", 0, false);
    }
    m_list.m_pUnread = &unread;
    RECT client;
    GetClientRect(m_list.GetSafeHwnd(), &client);

    struct Badge {
        int left = -1, right = -1, top = -1, bottom = -1;
        bool white = false;
    };
    const auto findBadge = [&](const CMemoryCanvas& canvas, const RECT& row) {
        Badge badge;
        for (int y = row.top; y < row.bottom; ++y) {
            for (int x = row.left; x < canvas.width(); ++x) {
                if (canvas.Pixel(x, y) != kUnreadBadgeColour) {
                    continue;
                }
                badge.left = badge.left < 0 ? x : std::min(badge.left, x);
                badge.right = std::max(badge.right, x + 1);
                badge.top = badge.top < 0 ? y : badge.top;
                badge.bottom = y + 1;
            }
        }
        for (int y = std::max(badge.top, 0); y < badge.bottom; ++y) {
            for (int x = std::max(badge.left, 0); x < badge.right; ++x) {
                badge.white |= canvas.Pixel(x, y) == RGB(255, 255, 255);
            }
        }
        return badge;
    };

    RECT row;
    auto one = DrawRow(0, 0, &row);
    const Badge small = findBadge(*one, row);
    ASSERT_GE(small.left, 0) << "no badge";
    EXPECT_EQ(small.bottom - small.top, 18) << "9/20 of the 40-pixel row";
    EXPECT_EQ(small.right - small.left, 18) << "round for one digit";
    EXPECT_EQ((small.top + small.bottom) / 2, (row.top + row.bottom) / 2);
    // A fifth of the row's height from the row's right end, or the client
    // area's when the row reaches under the scroll bar.
    const int rowEnd = std::min(row.right, client.right);
    EXPECT_EQ(rowEnd - small.right, 8);
    EXPECT_TRUE(small.white) << "the count in white";
    EXPECT_EQ(one->Pixel(small.left - 2, (row.top + row.bottom) / 2), kNormalBack);

    auto many = DrawRow(1, ODS_SELECTED, &row);
    const Badge wide = findBadge(*many, row);

    EXPECT_GT(wide.right - wide.left, 18) << "\"99+\" needs a wider badge";
    EXPECT_EQ(rowEnd - wide.right, 8);
    // The long name is cut before the badge.
    for (int x = wide.left - 4; x < wide.left; ++x) {
        for (int y = row.top + 1; y < row.bottom - 1; ++y) {
            ASSERT_EQ(many->Pixel(x, y), kSelectedBack) << x << "," << y;
        }
    }

    auto none = DrawRow(2, 0, &row);
    EXPECT_LT(findBadge(*none, row).left, 0) << "no unread messages, no badge";

    // A list narrower than its rows (a scroll bar takes its right part): the
    // badge stays in sight.
    MoveWindow(m_list.GetSafeHwnd(), 0, 0, 200, 300, FALSE);
    GetClientRect(m_list.GetSafeHwnd(), &client);
    auto narrow = DrawRow(0, 0, &row);
    ASSERT_GT(row.right, client.right);
    EXPECT_EQ(client.right - findBadge(*narrow, row).right, 8);
}

TEST_F(WXListCtrlTest, OnlyTheRowsOfTheContactAreDrawnAgain) {
    for (const char* user : {"@a", "@b", "@a", "@c"}) {
        AddRow("Name||||", "1", user);
    }
    ShowWindow(m_parent.GetSafeHwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(m_list.GetSafeHwnd());
    ASSERT_FALSE(GetUpdateRect(m_list.GetSafeHwnd(), nullptr, FALSE));
    m_list.RedrawContactRows("@a");
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(m_list.GetSafeHwnd(), region, FALSE);
    for (int row = 0; row < 4; ++row) {
        RECT rect;
        m_list.GetItemRect(row, &rect, LVIR_BOUNDS);
        const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        EXPECT_EQ(PtInRegion(region, middle.x, middle.y) != FALSE, row == 0 || row == 2) << row;
    }
    DeleteObject(region);
    ShowWindow(m_parent.GetSafeHwnd(), SW_HIDE);
}

// Head images are decoded away from the window's thread: a row first shows
// the empty image area in its background, and its image once decoded.
TEST_F(WXListCtrlTest, HeadImagesShowOnceDecodedAndAFileThatGivesNoneShowsTheBackground) {
    const std::string wide = WriteTempFile("1003.jpg", ResourceBytes(IDR_WIDE_JPG, MAKEINTRESOURCEA(10)));
    AddRow("Alice||||", "1", "@a", m_broken);
    AddRow("Bob||||", "2", "@b", m_head);
    AddRow("Carol||||", "3", "@c");  // no head-image file
    AddRow("Dave||||", "4", "@d", wide);  // decodes, but far larger than a head image is decoded
    RECT rowRect;
    const auto imageMiddle = [&](int row) {
        auto canvas = DrawRow(row, 0, &rowRect);
        return canvas->Pixel(18, (rowRect.top + rowRect.bottom) / 2);
    };
    for (int row : {0, 3, 1}) EXPECT_EQ(imageMiddle(row), kNormalBack) << row;  // asked for, in this order
    // Decoded in the order asked: once Bob's shows, the others have been tried.
    ASSERT_TRUE(PumpUntil([&] { return imageMiddle(1) != kNormalBack; }));
    for (int row : {0, 2, 3}) EXPECT_EQ(imageMiddle(row), kNormalBack) << row;

    // The head image kept between drawings looks as the file stretched into
    // the image rectangle with HALFTONE, every time.
    auto first = DrawRow(1, 0, &rowRect);
    auto second = DrawRow(1, 0, &rowRect);
    RECT label;
    m_list.GetSubItemRect(1, 0, LVIR_LABEL, &label);
    CMemoryCanvas direct(first->width(), first->height(), RGB(1, 2, 3));
    CImageFile head;
    ASSERT_TRUE(head.Load(m_head));
    SetStretchBltMode(direct.dc(), HALFTONE);
    head.Draw(direct.dc(), label.left, label.top + 2, 36 - label.left, label.bottom - label.top - 4);
    for (int y = label.top + 2; y < label.bottom - 2; ++y) {
        for (int x = label.left; x < 36; ++x) {
            ASSERT_EQ(first->Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
            ASSERT_EQ(second->Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
        }
    }
    DeleteFileA(wide.c_str());
}

// A file that gave no image is not decoded again at every drawing; a new
// image landing in it is, and replaces what the row showed once decoded.
TEST_F(WXListCtrlTest, AFileThatGaveNoImageIsDecodedAgainOnlyWhenANewOneLands) {
    const std::string sentinel = WriteTempFile("1004.jpg", ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10)));
    AddRow("Alice||||", "1", "@a", m_broken);
    AddRow("Bob||||", "2", "@b", sentinel);
    RECT rowRect;
    const auto imageMiddle = [&](int row) {
        auto canvas = DrawRow(row, 0, &rowRect);
        return canvas->Pixel(18, (rowRect.top + rowRect.bottom) / 2);
    };
    EXPECT_EQ(imageMiddle(0), kNormalBack);
    EXPECT_EQ(imageMiddle(1), kNormalBack);
    ASSERT_TRUE(PumpUntil([&] { return imageMiddle(1) != kNormalBack; }));

    // A good image in the file, without a word of it: still the background,
    // however often the row is drawn.
    WriteTempFile("1002.jpg", ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10)));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(imageMiddle(0), kNormalBack);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(imageMiddle(0), kNormalBack);

    m_list.HeadImageLanded(0);
    EXPECT_TRUE(PumpUntil([&] { return imageMiddle(0) != kNormalBack; }));

    // The next image to land: the one drawn so far stays until it has been decoded.
    const COLORREF blue = imageMiddle(0);
    WriteTempFile("1002.jpg", ResourceBytes(IDR_THREE_FRAMES, "GIF"));
    m_list.HeadImageLanded(0);
    EXPECT_EQ(imageMiddle(0), blue);
    EXPECT_TRUE(PumpUntil([&] { return GetRValue(imageMiddle(0)) > 200; })) << "its first frame, red";
    DeleteFileA(sentinel.c_str());
}

}  // namespace
