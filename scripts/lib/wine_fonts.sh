# Fonts of our own Wine prefix, so that its windows and screenshots show what
# a user's Windows shows. The program asks for 微软雅黑 and 宋体, which Wine
# does not have: both are drawn with WenQuanYi Zen Hei whatever the code page
# (without it a non-Chinese code page shows boxes). Emoji come from Symbola,
# linked to that face under the names Wine gives it (English, and Chinese
# under a Chinese locale). Source it after common.sh.
WINE_FONTS_VERSION=1

set_wine_fonts() {
  local marker="$WINEPREFIX/.vesk-fonts" log="$STATE/wine-fonts.log" face
  [ "$(cat "$marker" 2>/dev/null)" = "$WINE_FONTS_VERSION" ] && return 0
  say "setting the fonts of $WINEPREFIX"
  local nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  : >"$log"
  for face in 微软雅黑 宋体; do
    wine reg add "$nt\\FontSubstitutes" /v "$face" /t REG_SZ /d "WenQuanYi Zen Hei" /f >>"$log" 2>&1 </dev/null \
      || { cat "$log"; fail "could not set the font substitutes"; }
  done
  for face in "WenQuanYi Zen Hei" 文泉驿正黑 文泉驛正黑; do
    wine reg add "$nt\\FontLink\\SystemLink" /v "$face" /t REG_MULTI_SZ /d "Symbola_hint.ttf,Symbola" /f \
      >>"$log" 2>&1 </dev/null || { cat "$log"; fail "could not link the emoji font"; }
  done
  printf '%s\n' "$WINE_FONTS_VERSION" >"$marker"
}
