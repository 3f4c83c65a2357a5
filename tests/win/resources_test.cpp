// The program's resources: dialog templates with their styles, control ids
// and Chinese texts (compiled from GBK), icons, cursor, bitmap, animation and
// manifest.
#include "ui/dialog.h"

#include "res/resource.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <cwctype>
#include <vector>

namespace {

// Checks the program's resources from two sides: as stored bytes and as what Windows makes of
// them. ReadTemplate pulls a dialog's bytes through CTemplateReader, strictly in stored order,
// into a DialogTemplate, and ExpectItems compares its controls, in order, with a list built by
// Item. Other tests create real windows through CTemplateWindow, or load the icons, cursor and
// bitmap, and ask the system for texts, sizes and pixels. The animation and manifest are searched
// as raw bytes. The tests share no changing state, so each can run alone.
std::wstring WindowTextW(HWND hwnd) {
    wchar_t buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

// A dialog template as stored (DLGTEMPLATEEX): the styles the window and its
// controls are asked for, before the system adds its own bits.
struct TemplateItem {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring className;  // or "#atom" for the predefined classes
    std::wstring text;       // or "#ordinal" for an icon or bitmap
};
// The position and help id are read but not kept. Face, point size and weight stay empty or 0 when
// the template carries no font block.
struct DialogTemplate {
    DWORD style = 0, exStyle = 0;
    short cx = 0, cy = 0;
    std::wstring title, face;
    WORD pointSize = 0, weight = 0;
    std::vector<TemplateItem> items;
};

// A cursor over the template's bytes. A read past the end clears m_ok for good and yields zeros,
// so callers can read on and test Ok() once at the end.
class CTemplateReader {
public:
    explicit CTemplateReader(const std::string& bytes) : m_bytes(bytes) {}
    bool Ok() const { return m_ok; }
    template <class T> T Take() {
        T value{};
        // A value that does not fit whole is not read at all: m_at stays where it is and the
        // caller gets zero.
        if (m_at + sizeof(T) > m_bytes.size()) {
            m_ok = false;
            return value;
        }
        // Copied rather than cast, as fields need not lie at an address aligned for T.
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring text;
        // Ends at the terminating zero, which is consumed too, or at the end of the bytes, where
        // Take's zero keeps the loop from running on.
        for (wchar_t c = Take<wchar_t>(); m_ok && c; c = Take<wchar_t>()) {
            text += c;
        }
        return text;
    }
    std::wstring StringOrOrdinal() {
        // The word 0xFFFF announces an ordinal in the next word: FF FF 89 00 gives "#137". The
        // casts matter because a signed char holding 0xFF would compare as -1. A lone zero word
        // falls through to String and gives an empty text.
        if (m_at + 2 <= m_bytes.size() && uint8_t(m_bytes[m_at]) == 0xFF && uint8_t(m_bytes[m_at + 1]) == 0xFF) {
            Take<WORD>();
            return L"#" + std::to_wstring(Take<WORD>());
        }
        return String();
    }
    // Rounds up to a multiple of four, counted from the start of the resource: 26 becomes 28, and
    // 28 stays.
    void AlignDword() { m_at = (m_at + 3) & ~std::size_t(3); }
    // Moves without a check of its own; after a jump past the end, the next Take fails.
    void Skip(std::size_t n) { m_at += n; }

private:
    // Only a reference, so the string must outlive the reader; ReadTemplate keeps it in a local
    // variable.
    const std::string& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The predefined classes may be stored as atoms or as names in any case.
std::wstring ClassName(std::wstring stored) {
    if (stored == L"#128") return L"BUTTON";
    if (stored == L"#129") return L"EDIT";
    if (stored == L"#130") return L"STATIC";
    for (wchar_t& c : stored) c = towupper(c);
    return stored;
}

// The reads below follow the stored layout field by field. Even values nobody needs must be taken,
// since dropping one would shift everything after it.
DialogTemplate ReadTemplate(int id) {
    std::string bytes = ResourceBytes(id, MAKEINTRESOURCEA(5));  // RT_DIALOG
    CTemplateReader in(bytes);
    DialogTemplate t;
    EXPECT_EQ(in.Take<WORD>(), 1);       // dlgVer
    EXPECT_EQ(in.Take<WORD>(), 0xFFFF);  // an extended template
    in.Take<DWORD>();                    // helpID
    t.exStyle = in.Take<DWORD>();
    t.style = in.Take<DWORD>();
    WORD count = in.Take<WORD>();
    // The dialog's x and y, passed over.
    in.Take<short>();
    in.Take<short>();
    t.cx = in.Take<short>();
    t.cy = in.Take<short>();
    EXPECT_EQ(in.StringOrOrdinal(), L"");  // no menu
    EXPECT_EQ(in.StringOrOrdinal(), L"");  // the dialog class
    t.title = in.String();
    // The font block is stored only with this style bit. Reading it without the bit would eat into
    // the first control.
    if (t.style & DS_SETFONT) {
        t.pointSize = in.Take<WORD>();
        t.weight = in.Take<WORD>();
        in.Take<WORD>();  // italic, charset
        t.face = in.String();
    }
    // The count comes from the data, so the loop also stops at the first failed read instead of
    // adding that many empty items.
    for (WORD i = 0; i < count && in.Ok(); ++i) {
        // Each control starts on a four-byte boundary, while the strings before it may end on any
        // even offset.
        in.AlignDword();
        TemplateItem item;
        in.Take<DWORD>();  // helpID
        item.exStyle = in.Take<DWORD>();
        item.style = in.Take<DWORD>();
        item.x = in.Take<short>();
        item.y = in.Take<short>();
        item.cx = in.Take<short>();
        item.cy = in.Take<short>();
        item.id = in.Take<DWORD>();
        item.className = ClassName(in.StringOrOrdinal());
        item.text = in.StringOrOrdinal();
        // The word gives the number of data bytes that follow it; they are skipped so that the
        // next control is found.
        in.Skip(in.Take<WORD>());  // creation data
        t.items.push_back(item);
    }
    EXPECT_TRUE(in.Ok());
    return t;
}

const wchar_t kButton[] = L"BUTTON";
const wchar_t kEdit[] = L"EDIT";
const wchar_t kStatic[] = L"STATIC";

void ExpectItems(const DialogTemplate& t, const std::vector<TemplateItem>& expected) {
    // An ASSERT leaves only this function, which is enough to keep the indexing below in range.
    // The caller's test goes on.
    ASSERT_EQ(t.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TemplateItem& got = t.items[i];
        const TemplateItem& want = expected[i];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.className, want.className);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, want.exStyle);
        // Compared as one list, so a failure prints the whole rectangle.
        EXPECT_EQ(std::vector<short>({got.x, got.y, got.cx, got.cy}),
                  std::vector<short>({want.x, want.y, want.cx, want.cy}));
    }
}

TemplateItem Item(DWORD id, const wchar_t* cls, const wchar_t* text, DWORD style, short x, short y, short cx,
                  short cy, DWORD exStyle = 0) {
    TemplateItem item;
    item.id = id;
    item.className = cls;
    item.text = text;
    item.style = style;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// Part of every control's expected style, because styles are compared exactly and these two bits
// are stored with the rest.
const DWORD kChild = WS_CHILD | WS_VISIBLE;

TEST(Resources, MainWindowTemplate) {
    DialogTemplate t = ReadTemplate(IDD_MAIN);
    EXPECT_EQ(t.style, 0x90080A48u);
    EXPECT_EQ(t.exStyle, DWORD(WS_EX_APPWINDOW));
    // Sizes and positions in a template are dialog units, scaled by the font, not pixels.
    EXPECT_EQ(t.cx, 150);
    EXPECT_EQ(t.cy, 301);
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.face, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 9);
    ExpectItems(t, {
        // Texts longer than their statics end in "…"; the nickname is drawn
        // by the program, its emoji in the emoji font.
        Item(IDC_NICKNAME, kStatic, L"", kChild | WS_GROUP | SS_OWNERDRAW, 60, 3, 49, 13),
        Item(IDC_SIGNATURE, kStatic, L"", kChild | WS_GROUP | SS_LEFT | SS_EDITCONTROL | SS_ENDELLIPSIS, 64, 21, 85,
             35),
        Item(IDC_MINIMIZE, kStatic, L"#137", kChild | SS_ICON | SS_NOTIFY, 109, 0, 20, 20, WS_EX_TRANSPARENT),
        Item(IDC_CLOSE, kStatic, L"#138", kChild | SS_ICON | SS_NOTIFY, 131, 0, 18, 18, WS_EX_TRANSPARENT),
    });
}

TEST(Resources, LoginLoadingChatAndHelpTemplates) {
    const DWORD kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    DialogTemplate login = ReadTemplate(IDD_LOGIN);
    EXPECT_EQ(login.style, kCaptioned);
    EXPECT_EQ(login.title, L"扫描二维码");
    EXPECT_EQ(std::vector<short>({login.cx, login.cy}), std::vector<short>({200, 213}));
    EXPECT_EQ(login.pointSize, 8);
    EXPECT_EQ(login.weight, 400);
    ExpectItems(login, {
        Item(IDC_QR_PICTURE, kStatic, L"", kChild | SS_BLACKFRAME | SS_NOTIFY, 0, 0, 200, 172),
        // Two lines: a refusal is shown in the service's own words, which may be long.
        Item(IDC_LOGIN_STATUS, kStatic, L"请用手机端微信扫描该二维码", kChild | WS_GROUP | SS_CENTER, 1, 182, 199, 19),
        Item(IDC_HOW_TO_SCAN, kStatic, L"如何扫描？", kChild | WS_GROUP | SS_CENTER | SS_NOTIFY, 159, 203, 41, 10),
        Item(IDC_ABOUT, kStatic, L"关于", kChild | WS_GROUP | SS_LEFT | SS_NOTIFY, 1, 202, 35, 10),
        Item(IDC_LOGIN_AGAIN, kStatic, L"", WS_CHILD | WS_GROUP | SS_CENTER | SS_NOTIFY, 70, 203, 60, 10),
    });

    DialogTemplate loading = ReadTemplate(IDD_LOADING);
    EXPECT_EQ(loading.style, DWORD(WS_CHILD | DS_SETFONT));
    EXPECT_EQ(std::vector<short>({loading.cx, loading.cy}), std::vector<short>({168, 65}));
    EXPECT_EQ(loading.weight, 400);
    ExpectItems(loading, {Item(IDC_LOADING_PICTURE, kStatic, L"", kChild | SS_BLACKFRAME, 0, 0, 88, 37)});

    DialogTemplate chat = ReadTemplate(IDD_CHAT);
    EXPECT_EQ(chat.style, 0x80CA08C8u);
    EXPECT_EQ(chat.title, L"Dialog");
    EXPECT_EQ(std::vector<short>({chat.cx, chat.cy}), std::vector<short>({273, 239}));
    EXPECT_EQ(chat.pointSize, 8);
    ExpectItems(chat, {
        Item(IDOK, kButton, L"发送(&S)", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 148, 218, 50, 14),
        Item(IDCANCEL, kButton, L"关闭(&C)", kChild | WS_TABSTOP | BS_PUSHBUTTON, 216, 218, 50, 14),
        Item(IDC_CHAT_INPUT, kEdit, L"",
             kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, 7, 173, 259, 38),
    });

    DialogTemplate help = ReadTemplate(IDD_HELP);
    EXPECT_EQ(help.style, kCaptioned);
    EXPECT_EQ(help.title, L"如何扫描");
    EXPECT_EQ(std::vector<short>({help.cx, help.cy}), std::vector<short>({293, 234}));
    ExpectItems(help, {Item(IDC_HELP_PICTURE, kStatic, L"#142", kChild | SS_BITMAP, 1, 0, 291, 234, WS_EX_TRANSPARENT)});
}

// A dialog of a template, created as a modeless window for inspection.
struct CTemplateWindow : CDialogBase {
    explicit CTemplateWindow(int id) : CDialogBase(id) {}
    // Runs when a test ends, also when a failed ASSERT returns early, so no window is left for a
    // later FindWindowA to meet.
    ~CTemplateWindow() override { DestroyWindow(); }
};

TEST(Resources, CreatedWindowsShowTheTextsIconsAndBitmap) {
    CTemplateWindow login(IDD_LOGIN);
    ASSERT_TRUE(login.Create(nullptr));
    HWND hwnd = login.GetSafeHwnd();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(WindowTextW(hwnd), L"扫描二维码");
    EXPECT_EQ(WindowTextW(GetDlgItem(hwnd, IDC_LOGIN_STATUS)), L"请用手机端微信扫描该二维码");
    // The ANSI side reads the texts in code page 936, and finds the window by its caption.
    EXPECT_EQ(login.GetWindowText(), "扫描二维码");
    char status[64] = {};
    GetDlgItemTextA(hwnd, IDC_HOW_TO_SCAN, status, sizeof status);
    EXPECT_STREQ(status, "如何扫描？");
    // The search by caption alone takes the first match, so another top-level window with this
    // title could make it fail.
    EXPECT_EQ(FindWindowA(nullptr, "扫描二维码"), hwnd);

    CTemplateWindow main(IDD_MAIN);
    ASSERT_TRUE(main.Create(nullptr));
    EXPECT_TRUE(IsWindowVisible(main.GetSafeHwnd()));
    for (int id : {IDC_MINIMIZE, IDC_CLOSE}) {
        // A handle here means the control resolved its stored ordinal, such as "#137", to a real
        // icon.
        EXPECT_NE(SendDlgItemMessageA(main.GetSafeHwnd(), id, STM_GETICON, 0, 0), 0) << id;
    }

    CTemplateWindow help(IDD_HELP);
    ASSERT_TRUE(help.Create(nullptr));
    // The control still shows this bitmap, so it is only measured and not deleted.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(help.GetSafeHwnd(), IDC_HELP_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 436);
    EXPECT_EQ(bm.bmHeight, 380);
}

// For colour icons: the size and depth come from the colour bitmap. On failure the size is 0 x 0
// and *bits is left as it was, so callers set it first.
SIZE IconSize(HICON icon, WORD* bits) {
    ICONINFO info{};
    SIZE size{};
    if (GetIconInfo(icon, &info)) {
        BITMAP bm{};
        GetObjectA(info.hbmColor, sizeof(bm), &bm);
        size = {bm.bmWidth, bm.bmHeight};
        *bits = bm.bmBitsPixel;
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    return size;
}

// The unread icon is the program's icon with a red dot in its top-right
// corner, and the same everywhere else.
TEST(Resources, UnreadIconAddsARedDotTopRight) {
    HMODULE module = GetModuleHandleA(nullptr);
    // Both icons go onto the same background at 64 x 64, so transparent pixels compare equal too.
    // The canvas keeps the picture after the icon is destroyed.
    const auto draw = [&](int id) {
        auto canvas = std::make_unique<CMemoryCanvas>(64, 64, RGB(1, 2, 3));
        HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 64, 64, 0));
        DrawIconEx(canvas->dc(), 0, 0, icon, 64, 64, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
        return canvas;
    };
    const auto plain = draw(IDI_APP);
    const auto unread = draw(IDI_APP_UNREAD);
    // Thresholds rather than one exact colour: (230, 40, 40) passes, while white fails on green
    // and blue.
    const auto red = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; };
    EXPECT_TRUE(red(unread->Pixel(50, 14)));
    EXPECT_FALSE(red(plain->Pixel(50, 14)));
    EXPECT_EQ(unread->Pixel(20, 40), plain->Pixel(20, 40));  // the green bubble, away from the dot
    EXPECT_EQ(unread->Pixel(42, 50), plain->Pixel(42, 50));  // the white one
}

TEST(Resources, IconCursorBitmapAnimationAndManifest) {
    HMODULE module = GetModuleHandleA(nullptr);
    struct {
        int id;
        LONG size;
    } icons[] = {{IDI_APP, 64}, {IDI_APP_UNREAD, 64}, {IDI_MINIMIZE, 25}, {IDI_CLOSE, 25}};
    for (const auto& icon : icons) {
        // Size 0 without LR_DEFAULTSIZE: the resource's own size.
        HICON handle = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(icon.id), IMAGE_ICON, 0, 0, 0));
        ASSERT_NE(handle, nullptr) << icon.id;
        WORD bits = 0;
        SIZE size = IconSize(handle, &bits);
        EXPECT_EQ(size.cx, icon.size) << icon.id;
        EXPECT_EQ(size.cy, icon.size) << icon.id;
        EXPECT_EQ(bits, 32) << icon.id;
        DestroyIcon(handle);
    }

    BITMAP bm{};
    // LoadCursorA returns a shared cursor, which must not be destroyed; only the mask copy from
    // GetIconInfo is deleted below.
    HCURSOR hand = LoadCursorA(module, MAKEINTRESOURCEA(IDC_POINTING_HAND));
    ASSERT_NE(hand, nullptr);
    ICONINFO cursor{};
    ASSERT_TRUE(GetIconInfo(hand, &cursor));
    EXPECT_FALSE(cursor.fIcon);
    EXPECT_EQ(cursor.xHotspot, 6u);
    EXPECT_EQ(cursor.yHotspot, 0u);
    EXPECT_EQ(cursor.hbmColor, nullptr);  // monochrome: the mask holds both halves
    GetObjectA(cursor.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    // Twice the cursor's height: 32 rows of AND mask above 32 rows of XOR mask.
    EXPECT_EQ(bm.bmHeight, 64);
    DeleteObject(cursor.hbmMask);

    // A DIB section keeps the resource's own colour depth; without the flag the bitmap could take
    // the screen's, and the 24 below would not hold.
    HBITMAP help = static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(IDB_HELP), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(help, nullptr);
    DIBSECTION dib{};
    GetObjectA(help, sizeof(dib), &dib);
    EXPECT_EQ(dib.dsBmih.biWidth, 436);
    EXPECT_EQ(dib.dsBmih.biHeight, 380);
    EXPECT_EQ(dib.dsBmih.biBitCount, 24);
    DeleteObject(help);

    std::string gif = ResourceBytes(IDR_LOADING_GIF, "GIF");
    // The 6-byte signature and the 7-byte screen descriptor, which cover the bytes read next.
    ASSERT_GE(gif.size(), 13u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    // Width and height are stored low byte first: 4 | 1 << 8 = 260. The casts keep bytes above 127
    // from turning negative.
    EXPECT_EQ(uint8_t(gif[6]) | uint8_t(gif[7]) << 8, 260);
    EXPECT_EQ(uint8_t(gif[8]) | uint8_t(gif[9]) << 8, 100);
    // Looping for ever: the NETSCAPE2.0 extension with a repeat count of 0.
    std::size_t loop = gif.find("NETSCAPE2.0");
    ASSERT_NE(loop, std::string::npos);
    ASSERT_LT(loop + 15, gif.size());
    // After the 11 characters of the name come the block length 3, the block id 1 and the two-byte
    // repeat count, so loop + 14 is the last byte read.
    EXPECT_EQ(gif[loop + 11], 3);
    EXPECT_EQ(gif[loop + 12], 1);
    EXPECT_EQ(gif[loop + 13], 0);
    EXPECT_EQ(gif[loop + 14], 0);

    // Type 24 is RT_MANIFEST. The checks are plain text searches, so a change of quotes or spacing
    // in these parts fails them even if the meaning stays.
    std::string manifest = ResourceBytes(1, MAKEINTRESOURCEA(24));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

}  // namespace
