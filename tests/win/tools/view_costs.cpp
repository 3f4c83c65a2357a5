// What a chat view costs under this system's rich edit: the time of one
// record put in at the end by the two ways of finding the end (the text's
// length, which the control counts by walking its paragraphs, and the end
// itself), with and without advanced typography; the time of a page of
// records put in at once (one RTF stream, or one insertion then a format per
// range); and the memory each record held takes. Prints figures; never fails
// on a slow machine.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/rtf_document.h"
#include "ui/emoji_font.h"
#include "ui/rich_edit.h"

namespace {

const int kSizes[] = {200, 1000, 2500};
const int kMost = 2500;

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The process's working set in KiB (Wine fills it from the system; its
// private figure stays 0).
long WorkingSetKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? long(counters.WorkingSetSize / 1024)
                                                                                     : 0;
}

std::string Header(int i) { return "红姐（2016-3-9 8:6:" + std::to_string(i % 60) + "）\r\n"; }
std::string Content(int i) { return "  第 " + std::to_string(i) + " 条消息，今天晚上一起吃饭吗？ok 😀\r\n"; }

CHARFORMATW Format(COLORREF colour, LONG height) {
    CHARFORMATW format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    format.yHeight = height;
    format.crTextColor = colour;
    lstrcpynW(format.szFaceName, L"宋体", LF_FACESIZE);
    return format;
}

struct View {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
    CRichEditCtrl edit;
    explicit View(bool typography) {
        RECT rect{10, 10, 580, 380};
        edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, rect, parent, 2222);
        if (!typography) {
            edit.SendMessage(EM_SETTYPOGRAPHYOPTIONS, 0, TO_ADVANCEDTYPOGRAPHY);
        }
        edit.SendMessage(WM_SETREDRAW, FALSE);
    }
    ~View() {
        edit.DestroyWindow();
        ::DestroyWindow(parent);
    }
};

// One record put in at the end as the view does, in one RTF stream: the
// selection found by the text's length, or put at the end itself.
void AppendRecord(CRichEditCtrl& edit, int i, bool byLength, const std::string& emojiFace) {
    if (byLength) {
        const long end = edit.TextLength();
        edit.SetSel(end, end);
    } else {
        edit.SetSel(-1, -1);
    }
    edit.ReplaceSelWithRtf(RtfDocument({{Header(i), RGB(255, 0, 0), 200, "宋体"}, {Content(i), RGB(0, 0, 0), 220, "宋体"}},
                                       emojiFace));
    edit.SendMessage(WM_VSCROLL, SB_BOTTOM);
}

void MeasureAppends(bool byLength, bool typography) {
    const std::string emojiFace = WideToGb18030(EmojiFontFace());
    const long before = WorkingSetKiB();
    View view(typography);
    std::printf("append, end found by %s, advanced typography %s (%s):", byLength ? "the text's length" : "itself",
                typography ? "asked" : "off", view.edit.TypographyOptions() & TO_ADVANCEDTYPOGRAPHY ? "on" : "refused");
    int done = 0;
    const double began = NowMs();
    for (const int size : kSizes) {
        for (; done < size - 100; ++done) {
            AppendRecord(view.edit, done, byLength, emojiFace);
        }
        const double start = NowMs();
        for (; done < size; ++done) {
            AppendRecord(view.edit, done, byLength, emojiFace);
        }
        std::printf(" %.2f ms per record at %d", (NowMs() - start) / 100, size);
    }
    std::printf("; %d records in %.2f s; %.1f KiB per record held\n", kMost, (NowMs() - began) / 1000,
                double(WorkingSetKiB() - before) / kMost);
}

std::vector<RtfRun> Runs(int count) {
    std::vector<RtfRun> runs;
    for (int i = 0; i < count; ++i) {
        runs.push_back({Header(i), RGB(255, 0, 0), 200, "宋体"});
        runs.push_back({Content(i), RGB(0, 0, 0), 220, "宋体"});
    }
    return runs;
}

void MeasureOneGo(int count) {
    const std::string emojiFace = WideToGb18030(EmojiFontFace());
    {
        const long before = WorkingSetKiB();
        View view(true);
        const double start = NowMs();
        const bool taken = view.edit.ReplaceSelWithRtf(RtfDocument(Runs(count), emojiFace));
        const double took = NowMs() - start;
        std::printf("%d records in one RTF stream: %.1f ms (%s), %ld characters; %.1f KiB per record held\n", count,
                    took, taken ? "taken" : "REFUSED", view.edit.TextLength(),
                    double(WorkingSetKiB() - before) / count);
    }
    {
        View view(true);
        const double start = NowMs();
        std::string text;
        std::vector<std::pair<long, long>> ranges;  // the pieces' [begin, end) in positions
        long at = 0;
        for (int i = 0; i < count; ++i) {
            for (const std::string& piece : {Header(i), Content(i)}) {
                text += piece;
                const long length = long(Gb18030ToWide(piece).size()) - 1;  // CR LF is one position
                ranges.emplace_back(at, at + length);
                at += length;
            }
        }
        view.edit.SetSel(0, 0);
        view.edit.ReplaceSel(text, false);
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            CHARFORMATW format = k % 2 ? Format(RGB(0, 0, 0), 220) : Format(RGB(255, 0, 0), 200);
            view.edit.SetSel(ranges[k].first, ranges[k].second);
            view.edit.SetSelectionCharFormat(format);
        }
        std::printf("%d records in one insertion and a format per range: %.1f ms\n", count, NowMs() - start);
    }
}

}  // namespace

int main() {
    CRichEditCtrl::InitRichEdit();
    for (const bool byLength : {true, false}) {
        for (const bool typography : {true, false}) {
            MeasureAppends(byLength, typography);
        }
    }
    for (const int count : {200, 2500}) {
        MeasureOneGo(count);
    }
    return 0;
}
