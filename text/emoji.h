#pragma once
// Which characters are drawn from an emoji font: the emoji themselves and the
// characters that join them into one picture (zero-width joiner, variation
// selector 16, skin tones, tags). Characters GBK holds (★, ♀, ☆ …) are not
// among them: the text's own font has them.
bool IsEmojiCodePoint(char32_t codePoint);
