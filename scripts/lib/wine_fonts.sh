# Fonts of our own Wine prefix, so that its windows and screenshots show what
# a user's Windows shows. The program asks for 微软雅黑 and 宋体, which Wine
# does not have, and its dialogs, menus and captions use MS Shell Dlg and
# Tahoma: all of them are drawn with WenQuanYi Micro Hei, whatever the code
# page (without it a non-Chinese code page shows boxes). Micro Hei is
# smoothed at every size. WenQuanYi Zen Hei asks to be drawn unsmoothed from
# 9 to 16 pixels, and drawn so it loses strokes ("关于" reads "关十", "王"
# has two bars): it serves only for the characters Micro Hei lacks. Emoji
# come from Symbola, linked to both faces under the names Wine gives them
# (English, and Chinese under a Chinese locale). Text is smoothed in
# grey-scale. The title-bar buttons' glyphs come from Marlett (fonts-wine),
# which a prefix made before it was installed lacks. The program is the same
# without any of this. Source it after common.sh.
#
# Wine rewrites the font settings of the prefix whenever a program starts
# under another code page or another DPI than the last (the tests switch
# both), so these are set again before every run, in the code page and at
# the DPI that run uses: set_wine_fonts after the DPI is set, never once for
# good.

# A REG_MULTI_SZ value as a .reg file writes it: hex(7) of its UTF-16 text.
reg_multi_sz() {
  local joined="" part
  for part in "$@"; do joined+="$part"$'\n'; done
  printf '%s\n' "$joined" | tr '\n' '\0' | iconv -f UTF-8 -t UTF-16LE \
    | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//; s/^/hex(7):/'
}

write_wine_fonts_reg() {
  local nt='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion' face
  local emoji='Symbola_hint.ttf,Symbola'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s\\FontSubstitutes]\r\n' "$nt"
  for face in 微软雅黑 宋体 SimSun "MS Shell Dlg" "MS Shell Dlg 2"; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
  done
  printf '"Tahoma"=-\r\n\r\n[%s\\FontLink\\SystemLink]\r\n' "$nt"  # a substitute of an earlier version
  for face in "WenQuanYi Micro Hei" 文泉驿微米黑 文泉驛微米黑; do
    printf '"%s"=%s\r\n' "$face" "$(reg_multi_sz "$emoji" 'wqy-zenhei.ttc,WenQuanYi Zen Hei')"
  done
  for face in "WenQuanYi Zen Hei" 文泉驿正黑 文泉驛正黑; do
    printf '"%s"=%s\r\n' "$face" "$(reg_multi_sz "$emoji")"
  done
  printf '"Tahoma"=%s\r\n' "$(reg_multi_sz 'wqy-microhei.ttc,WenQuanYi Micro Hei' "$emoji" \
    'wqy-zenhei.ttc,WenQuanYi Zen Hei')"
  printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"FontSmoothing"="2"\r\n"FontSmoothingType"=dword:00000001\r\n'
}

set_wine_fonts() {
  local reg="$STATE/wine-fonts.reg" log="$STATE/wine-fonts.log"
  # UTF-16 with a byte-order mark, as the registry editor writes its files.
  { printf '\xff\xfe'; write_wine_fonts_reg | iconv -f UTF-8 -t UTF-16LE; } >"$reg"
  wine reg import "$(wine_path "$reg")" >"$log" 2>&1 </dev/null \
    || { cat "$log"; fail "could not set the fonts of $WINEPREFIX"; }
  [ -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] \
    || cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" \
    || fail "no Marlett font (package fonts-wine; run scripts/setup)"
}

# The prefix's system DPI for the programs started from now on (96: the
# default). Set it before set_wine_fonts: the first program started at a new
# DPI rewrites the font settings.
set_wine_dpi() {
  local desktop='HKCU\Control Panel\Desktop' log="$STATE/wine-dpi.log"
  case "$1" in
    96) wine reg delete "$desktop" /v LogPixels /f >"$log" 2>&1 </dev/null || true ;;
    [0-9]|[0-9][0-9]|[0-9][0-9][0-9])
      wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >"$log" 2>&1 </dev/null \
        || { cat "$log"; fail "could not set the DPI of $WINEPREFIX"; } ;;
    *) fail "not a DPI: $1 (96 is 100 %, 144 is 150 %)" ;;
  esac
}
