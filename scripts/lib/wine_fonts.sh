# Fonts of our own Wine prefix, so that its windows and screenshots show what
# a user's Windows shows. The program asks for 微软雅黑 and 宋体, which Wine
# does not have: both are drawn with WenQuanYi Zen Hei whatever the code page
# (without it a non-Chinese code page shows boxes). Emoji come from Symbola,
# linked to that face under the names Wine gives it (English, and Chinese
# under a Chinese locale). Wine's defaults draw small Chinese text in dialogs
# and menus from Zen Hei's bitmap sizes, with strokes missing ("关于" reads
# "关十"): the dialog face is WenQuanYi Micro Hei (outlines only), the menu
# and caption face Tahoma links to it for Chinese (and to Symbola), and text
# is smoothed in grey-scale. The title-bar buttons' glyphs come from Marlett
# (fonts-wine), which a prefix made before it was installed lacks. The
# program is the same without any of this. Source it after common.sh.
WINE_FONTS_VERSION=3

set_wine_fonts() {
  local marker="$WINEPREFIX/.vesk-fonts" log="$STATE/wine-fonts.log" face
  [ "$(cat "$marker" 2>/dev/null)" = "$WINE_FONTS_VERSION" ] && return 0
  say "setting the fonts of $WINEPREFIX"
  local nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  : >"$log"
  local substitute
  for face in 微软雅黑 宋体 SimSun "MS Shell Dlg" "MS Shell Dlg 2"; do
    case "$face" in 微软雅黑|宋体) substitute="WenQuanYi Zen Hei" ;; *) substitute="WenQuanYi Micro Hei" ;; esac
    wine reg add "$nt\\FontSubstitutes" /v "$face" /t REG_SZ /d "$substitute" /f >>"$log" 2>&1 </dev/null \
      || { cat "$log"; fail "could not set the font substitutes"; }
  done
  for face in "WenQuanYi Zen Hei" 文泉驿正黑 文泉驛正黑 "WenQuanYi Micro Hei" 文泉驿微米黑 文泉驛微米黑; do
    wine reg add "$nt\\FontLink\\SystemLink" /v "$face" /t REG_MULTI_SZ /d "Symbola_hint.ttf,Symbola" /f \
      >>"$log" 2>&1 </dev/null || { cat "$log"; fail "could not link the emoji font"; }
  done
  wine reg delete "$nt\\FontSubstitutes" /v Tahoma /f >>"$log" 2>&1 </dev/null || true  # set by an earlier version
  wine reg add "$nt\\FontLink\\SystemLink" /v Tahoma /t REG_MULTI_SZ \
    /d 'wqy-microhei.ttc,WenQuanYi Micro Hei\0Symbola_hint.ttf,Symbola' /f >>"$log" 2>&1 </dev/null \
    || { cat "$log"; fail "could not link the menu font"; }
  local desktop='HKCU\Control Panel\Desktop'
  { wine reg add "$desktop" /v FontSmoothing /t REG_SZ /d 2 /f &&
    wine reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 1 /f; } >>"$log" 2>&1 </dev/null \
    || { cat "$log"; fail "could not set the font smoothing"; }
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" \
    || fail "no Marlett font (package fonts-wine; run scripts/setup)"
  printf '%s\n' "$WINE_FONTS_VERSION" >"$marker"
}
