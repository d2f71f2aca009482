#!/usr/bin/env bash
# orbent-patch on a real exFAT volume, as players have on the SD cards of
# their flash carts: the FUSE driver ignores letter case in names but gives
# each spelling its own inode number, so only the name rule keeps a dump
# named like the output from being replaced by it.
# And a disk that gives back other bytes than it was given, on this machine's
# disk and on the card: FLIP_READ_BACK, loaded ahead of the program, flips a
# bit of what the program reads back of the file it is making.
#   case_insensitive_disk_test.sh ORBENT_PATCH MAKE_DEMO_ROM FLIP_READ_BACK
# Exits 77 (skipped) with the reason where the machine cannot mount one:
# the image needs a loop device and /dev/fuse, which take root here.
set -euo pipefail
patcher=$1
make_rom=$2
flip_read_back=$3

skip() { echo "skipped: $*"; exit 77; }

# 0. Where ICU (the name rule) or libgcrypt (the checksums that tell the
#    dump and prove what was written) cannot be loaded (another file of its
#    name first on the library path), the program does not start, and a dump
#    named like the output stays as it was: on this machine's own disk, which
#    any user may try, before the card that takes root.
local_work=$(mktemp -d)
trap 'rm -rf "$local_work"' EXIT
"$make_rom" "$local_work/demo.gba" >/dev/null
cp "$local_work/demo.gba" "$local_work/모라비네 (K) [V0.9].GBA"
mkdir "$local_work/broken"
for library in libicuuc libgcrypt; do
  linked=$(ldd "$patcher" | awk -v name="$library" 'index($1, name) == 1 {print $1}')
  [ -n "$linked" ] || { echo "FAIL: the program does not link $library"; exit 1; }
  rm -f "$local_work/broken"/*
  : > "$local_work/broken/$linked"
  set +e
  LD_LIBRARY_PATH="$local_work/broken" "$patcher" "$local_work/모라비네 (K) [V0.9].GBA" \
    >/dev/null 2>&1
  status=$?
  set -e
  [ "$status" -ne 0 ] || { echo "FAIL: started without $library and reported success"; exit 1; }
  cmp -s "$local_work/demo.gba" "$local_work/모라비네 (K) [V0.9].GBA" ||
    { echo "FAIL: without $library the dump was changed"; exit 1; }
  [ "$(ls -A "$local_work" | LC_ALL=C sort | tr '\n' '|')" = "broken|demo.gba|모라비네 (K) [V0.9].GBA|" ] ||
    { echo "FAIL: without $library the folder holds $(ls -A "$local_work")"; exit 1; }
done

# 0b. A disk that returns other bytes than it was given: the job fails with
#     the reason, names the folder, and leaves nothing; the dump stays.
# The folder as the program shows it is left to the caller (a name that is
# not UTF-8 is shown escaped): read_back_err holds what it printed.
read_back_err=""
expect_read_back_refused() {  # expect_read_back_refused FOLDER
  local status
  set +e
  read_back_err=$(LD_PRELOAD="$flip_read_back" "$patcher" --force "$1/demo.gba" 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 3 ] || { echo "FAIL: read back other bytes: exit $status, expected 3"; exit 1; }
  grep -qF "폴더에 쓴 패치된 파일을 다시 읽어 확인하지 못했습니다: 디스크가 쓴 것과 다른 바이트를" \
    <<<"$read_back_err" || { echo "FAIL: read back other bytes, not told so: $read_back_err"; exit 1; }
  [ "$(ls -A "$1" | tr '\n' '|')" = "demo.gba|" ] ||
    { echo "FAIL: read back other bytes, left $(ls -A "$1")"; exit 1; }
}
rm -rf "${local_work:?}"/*
"$make_rom" "$local_work/demo.gba" >/dev/null
cp "$local_work/demo.gba" "$local_work/kept.gba"
mkdir "$local_work/disk"
mv "$local_work/demo.gba" "$local_work/disk/"
expect_read_back_refused "$local_work/disk"
grep -qF "\"$local_work/disk/\" 폴더에" <<<"$read_back_err" ||
  { echo "FAIL: read back other bytes, the folder is not named: $read_back_err"; exit 1; }
cmp -s "$local_work/kept.gba" "$local_work/disk/demo.gba" ||
  { echo "FAIL: read back other bytes, the dump was changed"; exit 1; }
rm -rf "$local_work"
trap - EXIT

[ "$(id -u)" -eq 0 ] || skip "mounting an exFAT image through a loop device needs root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
for tool in mkfs.exfat mount.exfat-fuse losetup; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d)
# Mounted under a folder named in CP949 ("카드"), not UTF-8, as a Korean
# system of old names it: the rule compares the names it can and the bytes
# of the rest.
mnt="$work/$(printf '\xc4\xab\xb5\xe5')"
loop=""
cleanup() {
  # A driver that died leaves its mount point unreadable, but still mounted.
  umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
  [ -z "$loop" ] || losetup -d "$loop" || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$mnt" "$work/tmp"
export TMPDIR="$work/tmp"
truncate -s 64M "$work/sd.img"
mkfs.exfat -L SDCARD "$work/sd.img" >/dev/null
loop=$(losetup -f --show "$work/sd.img") || skip "no free loop device"
mount.exfat-fuse -o uid=0,gid=0 "$loop" "$mnt" >/dev/null 2>&1 ||
  skip "the FUSE exFAT driver cannot mount here"

"$make_rom" "$work/demo.gba" >/dev/null
output_name='모라비네 (K) [v0.9].gba'
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The card must stay readable: a write that crashed the driver fails at once.
card() { ls -A "$mnt" 2>/dev/null || { echo "FAIL: the exFAT driver went away"; exit 1; }; }

# The reference: the same ROM patched on this machine's own disk.
cp "$work/demo.gba" "$work/ref.gba"
# --force: whatever dump the build records, the demo ROM is patched.
"$patcher" --force "$work/ref.gba" >/dev/null 2>&1 || fail "reference patch"
reference=$(sha256sum < "$work/$output_name")

# 1. Dumps named like the output in other spellings are refused and kept.
for name in '모라비네 (K) [V0.9].GBA' '모라비네 (k) [v0.9].Gba' '모라비네 (K) [v0.9].gba'; do
  card >/dev/null; rm -f "$mnt"/*
  cp "$work/demo.gba" "$mnt/$name"
  if inode_rom=$(stat -c %i "$mnt/$name") && inode_out=$(stat -c %i "$mnt/$output_name") &&
     [ "$name" != "$output_name" ] && [ "$inode_rom" = "$inode_out" ]; then
    echo "note: this driver gives both spellings one inode ($inode_rom)"
  fi
  set +e
  err=$("$patcher" "$mnt/$name" 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 3 ] || fail "$name: exit $status, expected 3"
  grep -q '패치된 파일의 이름' <<<"$err" || fail "$name: not told why: $err"
  cmp -s "$work/demo.gba" "$mnt/$name" || fail "$name: the dump was changed"
  [ "$(card)" = "$name" ] || fail "$name: left $(ls -A "$mnt")"
done

# 2. A patch file named like the output is refused and kept.
card >/dev/null; rm -f "$mnt"/*
cp "$work/demo.gba" "$mnt/rom.gba"
printf 'CPF#\x00\x10\x00\x00#EOF' > "$mnt/모라비네 (K) [V0.9].GBA"
set +e
"$patcher" --patch "$mnt/모라비네 (K) [V0.9].GBA" "$mnt/rom.gba" >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 3 ] || fail "patch named like the output: exit $status, expected 3"
[ "$(stat -c %s "$mnt/모라비네 (K) [V0.9].GBA")" -eq 12 ] || fail "the patch file was replaced"

# 3. An ordinary dump is patched there to the same bytes as on the local disk,
#    also over an earlier output, and nothing else is left on the card; the
#    output was read back through the driver before it was put in place.
card >/dev/null; rm -f "$mnt"/*
cp "$work/demo.gba" "$mnt/rom.gba"
for run in first again; do
  "$patcher" --force "$mnt/rom.gba" >/dev/null 2>&1 || fail "$run patch on exFAT failed"
  [ "$(sha256sum < "$mnt/$output_name")" = "$reference" ] || fail "$run output differs"
  [ "$(card | LC_ALL=C sort | tr '\n' '|')" = "rom.gba|$output_name|" ] ||
    fail "$run: the card holds $(card | tr '\n' ' ')"
done
[ -z "$(ls -A "$TMPDIR")" ] || fail "temporary files left: $(ls -A "$TMPDIR")"
# Where the build records the demo ROM (the stand-in), the dump trimmed of
# its padding is made whole and gives the same bytes.
crc32_of() { gzip -c "$1" | tail -c 8 | head -c 4 | od -An -tx4 --endian=little | tr -d ' ' | tr a-f A-F; }
if "$patcher" --info 2>/dev/null | grep -q "$(crc32_of "$work/demo.gba")"; then
  card >/dev/null; rm -f "$mnt"/*
  "$make_rom" --trimmed "$mnt/trimmed.gba" >/dev/null
  "$patcher" "$mnt/trimmed.gba" >/dev/null 2>&1 || fail "the trimmed dump was not patched"
  [ "$(sha256sum < "$mnt/$output_name")" = "$reference" ] || fail "trimmed: output differs"
fi

# 3c. A card that returns other bytes than it was given: nothing is left.
card >/dev/null; rm -f "$mnt"/*
cp "$work/demo.gba" "$mnt/demo.gba"
expect_read_back_refused "$mnt"
cmp -s "$work/demo.gba" "$mnt/demo.gba" || fail "read back other bytes: the dump was changed"

# 4. Two spellings of one folder on the card: --create and --patch each
#    refuse to write over their input through the other.
card >/dev/null; rm -rf "${mnt:?}"/*
mkdir "$mnt/sub"
cp "$work/demo.gba" "$mnt/sub/x.gba"
cp "$work/demo.gba" "$mnt/sub/game.gba"
printf 'CPF#\x00\x10\x00\x00#EOF' > "$mnt/sub/$output_name"
set +e
"$patcher" --create "$mnt/sub/x.gba" "$work/ref.gba" -o "$mnt/SUB/x.gba" >/dev/null 2>&1
status_create=$?
"$patcher" --patch "$mnt/sub/$output_name" "$mnt/SUB/game.gba" >/dev/null 2>&1
status_patch=$?
set -e
[ "$status_create" -eq 3 ] || fail "--create over its input by another spelling: exit $status_create"
cmp -s "$work/demo.gba" "$mnt/sub/x.gba" || fail "--create replaced its input"
[ "$status_patch" -eq 3 ] || fail "--patch over itself by another spelling: exit $status_patch"
[ "$(stat -c %s "$mnt/sub/$output_name")" -eq 12 ] || fail "--patch replaced the patch file"

# 5. Where ICU cannot be loaded (another file of its name first on the
#    library path), the program does not start, and the dump stays.
card >/dev/null; rm -rf "${mnt:?}"/*
cp "$work/demo.gba" "$mnt/모라비네 (K) [V0.9].GBA"
icu=$(ldd "$patcher" | awk '/libicuuc/ {print $1}')
[ -n "$icu" ] || fail "the program does not link ICU"
mkdir "$work/broken"
: > "$work/broken/$icu"
set +e
LD_LIBRARY_PATH="$work/broken" "$patcher" "$mnt/모라비네 (K) [V0.9].GBA" >/dev/null 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "started without ICU and reported success"
cmp -s "$work/demo.gba" "$mnt/모라비네 (K) [V0.9].GBA" || fail "without ICU the dump was changed"
[ "$(card)" = "모라비네 (K) [V0.9].GBA" ] || fail "without ICU: left $(ls -A "$mnt")"

[ "$failures" -eq 0 ] || exit 1
echo "exFAT through FUSE: all cases hold"
