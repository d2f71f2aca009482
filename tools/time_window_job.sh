#!/usr/bin/env bash
# Times the patch job as a user meets it, the window's against the command
# line's, on the same demo ROM:
#   window        from the key press on 패치 to the patched ROM on disk (the
#                 job writes it beside the ROM and renames it into place once
#                 it is complete), the real program driven with xdotool under
#                 Xvfb;
#   command line  from the start of orbent-patch to the same file.
# Each is run five times; every time is printed, in seconds, then the median.
#
# Usage: tools/time_window_job.sh linux|windows
#   linux    build/release: the Qt window (its screenshot build, which opens
#            at the patch page) and orbent-patch
#   windows  build/windows: orbent-patcher-screenshots.exe and
#            orbent-patch.exe under Wine, in Wine's own desktop, with a Wine
#            session kept running so that neither pays for Wine's start
# Needs xvfb, xauth and xdotool, and wine for windows (scripts/setup
# --windows); the demo ROM comes from build/release/tools/make-demo-rom.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
platform="${1:-}"
case "$platform" in
  linux | windows) ;;
  *) echo "usage: tools/time_window_job.sh linux|windows" >&2; exit 2 ;;
esac

if [ -z "${ORBENT_TIMING_UNDER_XVFB:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    env ORBENT_TIMING_UNDER_XVFB=1 "$0" "$platform"
fi

runs=5
work="$(mktemp -d)"
cleanup() {
  if [ "$platform" = windows ]; then wine_session_end; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/rom"
rom="$work/rom/demo.gba"
output="$work/rom/모라비네 (K) [v0.9].gba"
"$root/build/release/tools/make-demo-rom" "$rom" >/dev/null

now() { date +%s.%N; }
# Seconds from $1 until the output exists, looked for every 5 ms.
wait_for_output() {
  local tries=0
  until [ -e "$output" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 12000 ] || { echo "time_window_job.sh: no output after 60 s" >&2; return 1; }
    sleep 0.005
  done
  echo "$(now) - $1" | bc
}

if [ "$platform" = linux ]; then
  cli=("$root/build/release/src/cli/orbent-patch")
  window_exe="$root/build/release/src/qt/orbent-patcher-screenshots"
  start_window() {
    ORBENT_PATCHER_SCREENSHOT_PAGE="패치" QT_QPA_PLATFORM=xcb "$window_exe" &
    window_pid=$!
  }
  window_name="Orbent Patcher"
  rom_as_typed="$rom"
else
  source "$root/scripts/wine-session"
  wine_session_start "$root/build/windows/wine-timing"
  # A session that outlives each program: neither side waits for Wine's
  # start-up services.
  wine_session_keep
  sleep 3
  cli=(wine "$root/build/windows/src/cli/orbent-patch.exe")
  window_exe="$root/build/windows/src/win32/orbent-patcher-screenshots.exe"
  start_window() {
    ORBENT_PATCHER_SCREENSHOT_PAGE="패치" \
      wine explorer /desktop=timing,800x600 "$window_exe" >/dev/null 2>&1 &
    window_pid=$!
  }
  window_name="timing"
  rom_as_typed="$(winepath -w "$rom")"
fi

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

cli_times=()
for i in $(seq "$runs"); do
  rm -f "$output"
  started="$(now)"
  "${cli[@]}" "$rom" >/dev/null 2>&1
  cli_times+=("$(wait_for_output "$started")")
  echo "command line, run $i: ${cli_times[-1]} s"
done

window_times=()
for i in $(seq "$runs"); do
  rm -f "$output"
  start_window
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name "$window_name" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "time_window_job.sh: the window did not appear" >&2; exit 1; }
  sleep 2
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 200 Tab Tab space  # 찾아보기: the file dialog
  sleep 2
  xdotool type --delay 20 "$rom_as_typed"
  xdotool key Return  # the path is in the field, 패치 enabled
  sleep 2
  xdotool key Tab  # 패치
  sleep 0.5
  started="$(now)"
  xdotool key space
  window_times+=("$(wait_for_output "$started")")
  echo "window, run $i: ${window_times[-1]} s"
  sleep 1
  kill "$window_pid" 2>/dev/null || true
  if [ "$platform" = windows ]; then
    wine taskkill /f /im "$(basename "$window_exe")" >/dev/null 2>&1 || true
  fi
  wait "$window_pid" 2>/dev/null || true
done

echo "median: command line $(printf '%s\n' "${cli_times[@]}" | median) s," \
  "window $(printf '%s\n' "${window_times[@]}" | median) s"
