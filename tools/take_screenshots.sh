#!/usr/bin/env bash
# Photographs the window's three pages under a virtual X server (Xvfb) and
# writes docs/screenshots/terms.png, notice.png and patch.png.
#
# Usage: tools/take_screenshots.sh [path/to/orbent-patcher-screenshots]
# The default program is build/release/src/qt/orbent-patcher-screenshots, the
# window built to open at the page it is told (built by
# scripts/test or scripts/run). Needs the packages xvfb, xauth and imagemagick
# (scripts/setup).
#
# That build opens at a later page when ORBENT_PATCHER_SCREENSHOT_PAGE holds
# that page's caption; the program users get ignores it.
#
# ORBENT_SCREENSHOT_SCALE=2 (or 1.5) photographs the window at that scale
# (Qt's QT_SCALE_FACTOR), into ORBENT_SCREENSHOT_DIR (default: the README's
# docs/screenshots).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "${1:-$root/build/release/src/qt/orbent-patcher-screenshots}")"
out="${ORBENT_SCREENSHOT_DIR:-$root/docs/screenshots}"
scale="${ORBENT_SCREENSHOT_SCALE:-1}"
[ -x "$exe" ] || { echo "take_screenshots.sh: no program at $exe; build it first" >&2; exit 1; }

scaled() { echo "$1 * $scale / 1" | bc; }
screen_w="$(scaled 1024)" screen_h="$(scaled 768)"
window_w="$(scaled 640)" window_h="$(scaled 384)"
if [ -z "${ORBENT_SCREENSHOTS_UNDER_XVFB:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 ${screen_w}x${screen_h}x24" \
    env ORBENT_SCREENSHOTS_UNDER_XVFB=1 "$0" "$exe"
fi

mkdir -p "$out"
import_bin=/usr/bin/import  # Debian's ImageMagick
# No window manager runs: the window is its bare client area, centred on the
# screen as the program places it.
crop="${window_w}x${window_h}+$(((screen_w - window_w) / 2))+$(((screen_h - window_h) / 2))"

window_painted() {
  local mean
  mean="$("$import_bin" -window root -crop "$crop" +repage -format '%[fx:mean]' info:)"
  [ "$mean" != "0" ]
}

shoot() {  # shoot NAME CAPTION
  local name="$1" caption="$2" pid tries=0
  ORBENT_PATCHER_SCREENSHOT_PAGE="$caption" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
    "$exe" &
  pid=$!
  until window_painted; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "take_screenshots.sh: the window did not appear" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
  sleep 1  # let the first paint finish
  "$import_bin" -window root -crop "$crop" +repage -strip \
    -define png:exclude-chunks=date,time "$out/$name.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "take_screenshots.sh: wrote $out/$name.png"
}

shoot terms "이용약관"
shoot notice "주의사항"
shoot patch "패치"
