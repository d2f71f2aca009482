#!/usr/bin/env bash
# Draws the window's pictures and the desktop files into resources/:
#   background.jpg            640 x 384 background: title artwork, the white
#                             panel behind the page area, the credit line
#   background-150.jpg        the same drawn at 150% (960 x 576)
#   background-200.jpg        and at 200% (1280 x 768), for high-DPI screens
#   program-<size>.png        the program icon for Linux, 16 to 256 pixels
#   program.ico               16, 32, 48 and 256 pixels for Windows builds
#   orbent-patcher.desktop    the desktop entry
#
# Uses Debian's ImageMagick 6 (package imagemagick), Perl and the Nanum fonts
# (package fonts-nanum). Running it again gives byte-identical files: metadata
# and time stamps are stripped.
#
# The credit line shows the group's name and homepage address, those of
# packaging/identity.conf here. A build with another identity draws the
# backgrounds alone again, into its own tree (cmake/identity.cmake):
#   ORBENT_GROUP_NAME=… ORBENT_HOMEPAGE_URL=https://… tools/make_assets.sh --backgrounds OUT
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
backgrounds_only=0
if [ "${1:-}" = "--backgrounds" ]; then
  backgrounds_only=1
  shift
fi
out="${1:-$root/resources}"
identity_value() {  # identity_value KEY: its value in the default identity file
  sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*\(.*[^[:space:]]\)[[:space:]]*$/\1/p" \
    "$root/packaging/identity.conf"
}
group_name="${ORBENT_GROUP_NAME:-$(identity_value name)}"
homepage_url="${ORBENT_HOMEPAGE_URL:-$(identity_value homepage)}"

# Debian's binary by its full path: a "convert" earlier in PATH may be another
# program of that name.
convert_bin="${CONVERT:-/usr/bin/convert}"
fonts=/usr/share/fonts/truetype/nanum
title_font="$fonts/NanumSquareRoundB.ttf"
bold_font="$fonts/NanumGothicBold.ttf"
text_font="$fonts/NanumGothic.ttf"
for f in "$convert_bin" "$title_font" "$bold_font" "$text_font"; do
  [ -e "$f" ] || { echo "make_assets.sh: missing $f (run scripts/setup)" >&2; exit 1; }
done

# The address as printed: without scheme and trailing slash, so it fits the
# 160-pixel hotspot.
shown_url="${homepage_url#*://}"
shown_url="${shown_url%/}"

mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

im() { "$convert_bin" "$@"; }
# Options that keep PNG output free of time stamps and other metadata.
png_clean=(-strip -define 'png:exclude-chunks=date,time')

# --- background -------------------------------------------------------------
# Layout in client pixels at 100%: the page area is 20,88 273x205; the
# hotspot that frames the credit line is 480,352 160x32. Each picture is drawn
# at its own scale, every coordinate, size and stroke multiplied, rather than
# enlarged from the 100% one: lines and letters stay sharp.

# Prints its arguments with every number multiplied by the scale $factor.
sc() { perl -pe 's/(\d+(?:\.\d+)?)/$1 * $ENV{factor}/ge' <<<"$*"; }

draw_background() {  # draw_background PERCENT FILE
  export factor
  factor="$(perl -e "print $1 / 100")"
  im -size "$(sc 640x384)" gradient:'#12304f-#2f7fa8' \
    \( -size "$(sc 640x384)" xc:none -fill 'rgba(255,255,255,0.07)' \
       -draw "$(sc 'circle 560,70 560,250')" -draw "$(sc 'circle 420,330 420,420')" \
       -fill 'rgba(255,255,255,0.10)' -draw "$(sc 'circle 610,300 610,340')" \) \
    -composite \
    -fill 'rgba(255,224,130,0.9)' \
    -draw "$(sc 'polygon 512,62 518,78 535,78 521,88 526,104 512,94 498,104 503,88 489,78 506,78')" \
    -fill 'rgba(255,255,255,0.85)' \
    -draw "$(sc 'circle 420,50 422,50')" -draw "$(sc 'circle 600,150 602,150')" \
    -draw "$(sc 'circle 360,120 361,120')" -draw "$(sc 'circle 470,240 471,240')" \
    -fill 'rgba(0,0,0,0.25)' -draw "$(sc 'roundrectangle 17,85 298,298 6,6')" \
    -fill '#e8f1f8' -draw "$(sc 'roundrectangle 14,82 298,298 6,6')" \
    -fill white -draw "$(sc 'rectangle 20,88 292,292')" \
    -font "$bold_font" -pointsize "$(sc 15)" -fill '#d7e8f5' \
    -annotate "$(sc +22+60)" 'Orbent Patcher' \
    -font "$title_font" -pointsize "$(sc 58)" -fill 'rgba(0,0,0,0.35)' \
    -annotate "$(sc +339+183)" '모라비네' \
    -fill white -annotate "$(sc +336+180)" '모라비네' \
    -font "$bold_font" -pointsize "$(sc 20)" -fill '#ffe082' \
    -annotate "$(sc +340+216)" '한글화 패치 v0.9' \
    -stroke '#ffe082' -strokewidth "$(sc 2)" -draw "$(sc 'line 340,228 600,228')" -stroke none \
    -font "$text_font" -pointsize "$(sc 13)" -fill '#d7e8f5' \
    -annotate "$(sc +340+252)" 'Game Boy Advance' \
    -font "$bold_font" -pointsize "$(sc 11)" -fill white \
    -annotate "$(sc +486+365)" "한글화 · $group_name" \
    -font "$text_font" -pointsize "$(sc 11)" -fill '#ffe082' \
    -annotate "$(sc +486+379)" "$shown_url" \
    -strip -interlace none -sampling-factor 2x2 -quality 90 \
    "$2"
}

# The names are those of src/ui_common/background_pictures.cpp.
draw_background 100 "$out/background.jpg"
draw_background 150 "$out/background-150.jpg"
draw_background 200 "$out/background-200.jpg"
if [ $backgrounds_only -eq 1 ]; then
  echo "make_assets.sh: wrote background{,-150,-200}.jpg to $out"
  exit 0
fi

# --- icon -------------------------------------------------------------------
# Drawn once at 256 pixels and scaled down, so the sizes match.
im -size 256x256 gradient:'#2f7fa8-#12304f' \
  \( -size 256x256 xc:black -fill white -draw 'roundrectangle 8,8 247,247 48,48' \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -fill '#ffe082' -stroke '#12304f' -strokewidth 4 \
  -draw 'polygon 128,28 154,100 230,100 169,146 192,222 128,176 64,222 87,146 26,100 102,100' \
  "${png_clean[@]}" "$work/icon-256.png"

for size in 16 32 48 64 128; do
  im "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" \
    "${png_clean[@]}" "PNG32:$out/program-$size.png"
done
im "$work/icon-256.png" "${png_clean[@]}" "PNG32:$out/program-256.png"
# Explorer's largest views take the 256-pixel image.
im "$out/program-16.png" "$out/program-32.png" "$out/program-48.png" \
  "$out/program-256.png" -strip "$out/program.ico"

# --- desktop entry ----------------------------------------------------------
cat > "$out/orbent-patcher.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Version=1.0
Name=Orbent Patcher
Comment=Patches a Game Boy Advance ROM into its Korean translation
Comment[ko]=게임보이 어드밴스 롬파일에 한글화 패치를 적용합니다
Exec=orbent-patcher %f
Icon=orbent-patcher
Terminal=false
Categories=Utility;
MimeType=application/x-gba-rom;
EOF

echo "make_assets.sh: wrote background{,-150,-200}.jpg, program-{16,32,48,64,128,256}.png, program.ico," \
  "orbent-patcher.desktop to $out"
