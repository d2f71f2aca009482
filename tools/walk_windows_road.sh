#!/usr/bin/env bash
# Walks the whole road with the real Windows window under Xvfb and Wine, the
# way a user with only the keyboard does, and checks the result against the
# Linux build:
#   1. orbent-patcher.exe alone in an empty folder with a Korean name;
#   2. terms scrolled to their end (Ctrl+End), 동의함; 확인; 찾아보기, the ROM
#      typed into the real file dialog; 패치; the message box dismissed;
#   3. the window has closed and the patched ROM is byte for byte the one the
#      Linux orbent-patch makes from the same demo ROM.
#
# Usage: tools/walk_windows_road.sh [orbent-patcher.exe] [linux orbent-patch] [make-demo-rom]
# Defaults: build/windows/src/win32/orbent-patcher.exe,
# build/release/src/cli/orbent-patch and build/release/tools/make-demo-rom.
# Needs wine, xvfb, xauth and xdotool (scripts/setup --windows).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "${1:-$root/build/windows/src/win32/orbent-patcher.exe}")"
linux_patch="$(realpath "${2:-$root/build/release/src/cli/orbent-patch}")"
demo_rom="$(realpath "${3:-$root/build/release/tools/make-demo-rom}")"

if [ -z "${ORBENT_ROAD_UNDER_XVFB:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    env ORBENT_ROAD_UNDER_XVFB=1 "$0" "$exe" "$linux_patch" "$demo_rom"
fi

source "$root/scripts/wine-session"
wine_session_start "$root/build/windows/wine-road"
trap wine_session_end EXIT

work="$(mktemp -d)"
folder="$work/한글 폴더"
mkdir -p "$folder" "$work/rom" "$work/linux"
cp "$exe" "$folder/orbent-patcher.exe"
"$demo_rom" "$work/rom/demo.gba" >/dev/null
cp "$work/rom/demo.gba" "$work/linux/demo.gba"

key() { sleep 1; xdotool key --delay 100 "$@"; }

# Started from its own folder, so the dialog opens there and "..\rom" is the
# ROM's folder.
started=$(date +%s.%N)
(cd "$folder" && wine explorer /desktop=road,800x600 "$folder/orbent-patcher.exe") &
pid=$!
desktop=""
for _ in $(seq 60); do
  desktop="$(xdotool search --name 'road' 2>/dev/null | head -1 || true)"
  [ -n "$desktop" ] && break
  sleep 0.5
done
[ -n "$desktop" ] || { echo "walk_windows_road.sh: Wine's desktop did not appear" >&2; exit 1; }
sleep 3
xdotool windowfocus --sync "$desktop"

key ctrl+End            # the terms to their end: 동의함 and 동의안함 unlock
key Tab Return          # 동의함
key Tab Return          # 확인
key Tab Tab Return      # 찾아보기: the file dialog
sleep 2
xdotool type --delay 50 '..\rom\demo.gba'
key Return              # the dialog closes, the path is in the field
key Tab Return          # 패치
sleep 8                 # the job
key Return              # "패치 성공" dismissed; the window closes

for _ in $(seq 30); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "walk_windows_road.sh: the window is still open" >&2
  exit 1
fi
ended=$(date +%s.%N)

"$linux_patch" "$work/linux/demo.gba" >/dev/null
output="모라비네 (K) [v0.9].gba"
cmp "$work/rom/$output" "$work/linux/$output"
echo "walk_windows_road.sh: the Windows window wrote the Linux build's bytes" \
  "($(stat -c %s "$work/rom/$output") bytes; road walked in $(echo "$ended - $started" | bc) s)"
ls -A "$folder"
rm -rf "$work"
