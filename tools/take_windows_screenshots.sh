#!/usr/bin/env bash
# Photographs the three pages of the Windows window, orbent-patcher.exe, under
# a virtual X server (Xvfb) and Wine, with its title bar, and writes
# docs/screenshots/windows-terms.png, windows-notice.png and windows-patch.png.
#
# Usage: tools/take_windows_screenshots.sh [path/to/orbent-patcher-screenshots.exe]
# The default program is build/windows/src/win32/orbent-patcher-screenshots.exe,
# the window built to open at the page it is told (built by
# scripts/test-windows). Needs wine, xvfb, xauth, imagemagick and fonts-nanum
# (scripts/setup --windows). Wine's prefix for the pictures is its own,
# build/windows/wine-screenshots, drawn through X (the tests' prefix has the
# null display driver).
#
# Without a window manager a window has no title bar; Wine's own desktop
# (`wine explorer /desktop=NAME,WxH`) draws one. That build opens at a later
# page when ORBENT_PATCHER_SCREENSHOT_PAGE holds that page's caption; the
# program users get ignores it.
#
# ORBENT_SCREENSHOT_SCALE=2 (or 1.5) photographs the window at that scale
# (Wine's screen set to 96 DPI times it), into ORBENT_SCREENSHOT_DIR
# (default: the README's docs/screenshots).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "${1:-$root/build/windows/src/win32/orbent-patcher-screenshots.exe}")"
out="${ORBENT_SCREENSHOT_DIR:-$root/docs/screenshots}"
scale="${ORBENT_SCREENSHOT_SCALE:-1}"
[ -f "$exe" ] || { echo "take_windows_screenshots.sh: no program at $exe; build it first" >&2; exit 1; }

scaled() { echo "$1 * $scale / 1" | bc; }
desktop_w="$(scaled 800)" desktop_h="$(scaled 520)"
if [ -z "${ORBENT_SCREENSHOTS_UNDER_XVFB:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 ${desktop_w}x${desktop_h}x24" \
    env ORBENT_SCREENSHOTS_UNDER_XVFB=1 "$0" "$exe"
fi

source "$root/scripts/wine-session"
wine_session_start "$root/build/windows/wine-screenshots"
trap wine_session_end EXIT
mkdir -p "$out"
# The screen's DPI, which the window scales itself to.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
  /d "$(scaled 96)" /f >/dev/null 2>&1
wineserver -w

import_bin=/usr/bin/import  # Debian's ImageMagick

# The window is centred on Wine's plain desktop; the picture is the window
# with its frame, trimmed out of the desktop's colour.
shoot() {  # shoot NAME CAPTION
  local name="$1" caption="$2" pid
  ORBENT_PATCHER_SCREENSHOT_PAGE="$caption" \
    wine explorer /desktop="orbent,${desktop_w}x${desktop_h}" "$exe" &
  pid=$!
  # Wine's desktop, then the window and its first paint: wait until the
  # screen holds something at least as wide as the window.
  local tries=0 width=0
  until [ "$width" -ge "$(scaled 640)" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 60 ]; then
      echo "take_windows_screenshots.sh: the window did not appear" >&2
      return 1
    fi
    sleep 1
    "$import_bin" -window root "$WINEPREFIX/shot.png"
    width="$(convert "$WINEPREFIX/shot.png" -trim -format '%w' info: 2>/dev/null || echo 0)"
  done
  sleep 2  # let the first paint finish
  "$import_bin" -window root "$WINEPREFIX/shot.png"
  convert "$WINEPREFIX/shot.png" -trim +repage -strip \
    -define png:exclude-chunks=date,time "$out/windows-$name.png"
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "take_windows_screenshots.sh: wrote $out/windows-$name.png"
}

shoot terms "이용약관"
shoot notice "주의사항"
shoot patch "패치"
