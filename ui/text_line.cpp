#include "ui/text_line.h"

#include "text/emoji.h"
#include "text/gb18030.h"
#include "ui/emoji_font.h"

#include <usp10.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const wchar_t kEllipsis[] = L"...";
const int kEllipsisLength = 3;

UINT AlignFormat(LineAlign align) {
    switch (align) {
        case LineAlign::Top: return DT_TOP;
        case LineAlign::Middle: return DT_VCENTER;
        case LineAlign::Bottom: return DT_BOTTOM;
    }
    return DT_TOP;
}

// Where DrawTextW puts the top of a line of this height.
int LineTop(const RECT& rect, int height, LineAlign align) {
    switch (align) {
        case LineAlign::Top: return rect.top;
        case LineAlign::Middle: return rect.top + (rect.bottom - rect.top) / 2 - height / 2;
        case LineAlign::Bottom: return rect.bottom - height;
    }
    return rect.top;
}

// The device context's font with the emoji face, in its style and at the
// size of its letters (not of its line: emoji fonts have a tall one); emoji
// keep their own proportions.
HFONT CreateEmojiFontLike(HDC dc, const TEXTMETRICW& text) {
    LOGFONTW font{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
    lstrcpynW(font.lfFaceName, EmojiFontFace().c_str(), LF_FACESIZE);
    font.lfHeight = -(text.tmHeight - text.tmInternalLeading);
    font.lfWidth = 0;
    font.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&font);
}

// One run, laid out in its font. Emoji go through Uniscribe, which reads a
// surrogate pair as one character and shapes sequences as the font joins
// them; the rest is drawn as DrawTextW draws it.
class CRunLayout {
public:
    CRunLayout(HDC dc, std::wstring_view text, bool emoji) : m_dc(dc), m_text(text), m_starts(text.size() + 1, 0) {
        if (emoji && ScriptStringAnalyse(dc, text.data(), int(text.size()), int(text.size() * 3 / 2 + 16), -1,
                                         SSA_GLYPHS, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &m_analysis) == S_OK) {
            for (std::size_t i = 1; i < text.size(); ++i) {
                ScriptStringCPtoX(m_analysis, int(i), FALSE, &m_starts[i]);
            }
            m_starts[text.size()] = ScriptString_pSize(m_analysis)->cx;
        } else {
            SIZE size{};
            GetTextExtentExPointW(dc, text.data(), int(text.size()), 0, nullptr, m_starts.data() + 1, &size);
        }
    }
    ~CRunLayout() {
        if (m_analysis) {
            ScriptStringFree(&m_analysis);
        }
    }
    CRunLayout(const CRunLayout&) = delete;
    CRunLayout& operator=(const CRunLayout&) = delete;

    // Where unit i begins, from the run's left edge; Start(size) is its width.
    // Meaningful where a line may be cut.
    int Start(std::size_t i) const { return m_starts[i]; }

    // Draws the first `length` units with their top at y, clipped to `clip`.
    void Draw(int x, int y, std::size_t length, const RECT& clip) const {
        if (length == 0) {
            return;
        }
        if (m_analysis && length == m_text.size()) {
            ScriptStringOut(m_analysis, x, y, ETO_CLIPPED, &clip, 0, 0, FALSE);
        } else if (m_analysis) {
            CRunLayout shorter(m_dc, m_text.substr(0, length), true);  // shaped anew: a sequence may join
            shorter.Draw(x, y, length, clip);
        } else {
            ExtTextOutW(m_dc, x, y, ETO_CLIPPED, &clip, m_text.data(), UINT(length), nullptr);
        }
    }

private:
    HDC m_dc;
    std::wstring_view m_text;
    std::vector<int> m_starts;
    SCRIPT_STRING_ANALYSIS m_analysis = nullptr;
};

}  // namespace

void DrawTextLine(HDC dc, const std::string& text, const RECT& rect, LineAlign align) {
    const std::wstring wide = Gb18030ToWide(text);
    const std::wstring_view view(wide);
    const std::vector<TextRun> runs = SplitEmojiRuns(view);
    const bool withEmoji = std::any_of(runs.begin(), runs.end(), [](const TextRun& run) { return run.emoji; });
    if (!withEmoji || EmojiFontFace().empty()) {
        RECT bounds = rect;
        DrawTextW(dc, wide.c_str(), int(wide.size()), &bounds,
                  DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS | AlignFormat(align));
        return;
    }

    HGDIOBJ textFont = GetCurrentObject(dc, OBJ_FONT);
    TEXTMETRICW textMetrics{}, emojiMetrics{};
    GetTextMetricsW(dc, &textMetrics);
    HFONT emojiFont = CreateEmojiFontLike(dc, textMetrics);
    SelectObject(dc, emojiFont);
    GetTextMetricsW(dc, &emojiMetrics);

    // Each run measured in its font; starts[i] is where unit i begins.
    std::vector<std::unique_ptr<CRunLayout>> layouts;
    std::vector<int> starts(wide.size() + 1, 0);
    for (const TextRun& run : runs) {
        SelectObject(dc, run.emoji ? emojiFont : textFont);
        layouts.push_back(std::make_unique<CRunLayout>(dc, view.substr(run.begin, run.end - run.begin), run.emoji));
        for (std::size_t i = run.begin + 1; i <= run.end; ++i) {
            starts[i] = starts[run.begin] + layouts.back()->Start(i - run.begin);
        }
    }
    SelectObject(dc, textFont);

    // What does not fit gives way to "..." at the last place where a line may end.
    const int width = rect.right - rect.left;
    const bool cut = starts[wide.size()] > width;
    std::size_t shown = wide.size();
    if (cut) {
        SIZE ellipsis{};
        GetTextExtentPoint32W(dc, kEllipsis, kEllipsisLength, &ellipsis);
        shown = 0;
        for (std::size_t at = wide.size() - 1; at > 0; --at) {
            if (IsLineCutPoint(view, at) && starts[at] + ellipsis.cx <= width) {
                shown = at;
                break;
            }
        }
    }

    const int top = LineTop(rect, textMetrics.tmHeight, align);
    const int baseline = top + textMetrics.tmAscent;
    for (std::size_t i = 0; i < runs.size() && runs[i].begin < shown; ++i) {
        const TextRun& run = runs[i];
        SelectObject(dc, run.emoji ? emojiFont : textFont);
        const int left = rect.left + starts[run.begin];
        const int runTop = baseline - (run.emoji ? emojiMetrics.tmAscent : textMetrics.tmAscent);
        layouts[i]->Draw(left, runTop, std::min(run.end, shown) - run.begin, rect);
    }
    SelectObject(dc, textFont);
    if (cut) {
        ExtTextOutW(dc, rect.left + starts[shown], top, ETO_CLIPPED, &rect, kEllipsis,
                    kEllipsisLength, nullptr);
    }
    DeleteObject(emojiFont);
}
