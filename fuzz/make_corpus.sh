#!/usr/bin/env bash
# Writes the seed inputs of cpf_fuzz into fuzz/corpus/ and those of
# create_fuzz into fuzz/create_corpus/ (the files are committed; run this
# again after changing a seed here).
#
# A seed is what cpf_fuzz reads: the patch length as u16 little-endian, the
# patch, then the content of the image file. Patches are written as hex below:
# "CPF#", the u32 target size, records of (u32 offset, u16 length, data) and
# the end marker "#EOF"; every integer little-endian.
set -euo pipefail
cd "$(dirname "$0")"

out=corpus
rm -rf "$out" create_corpus
mkdir -p "$out" create_corpus

# Writes the bytes given as hex digits (spaces ignored).
hex() {
  local digits=${1//[[:space:]]/}
  local i
  for ((i = 0; i < ${#digits}; i += 2)); do
    printf "\\x${digits:i:2}"
  done
}

# seed NAME PATCH_HEX [IMAGE_HEX]: one input file.
seed() {
  local patch=${2//[[:space:]]/}
  local length=$((${#patch} / 2))
  {
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))"
    hex "$patch"
    hex "${3:-}"
  } >"$out/$1"
}

magic="43504623"      # "CPF#"
target16="10000000"   # target size 16
eof="23454f46"        # "#EOF"
image16="00112233445566778899aabbccddeeff"

# Well-formed patches.
seed empty_patch_image_equal "$magic $target16 $eof" "$image16"
seed one_record_image_shorter "$magic $target16 04000000 0300 aabbcc $eof" "0102030405060708"
seed overlapping_records "$magic $target16 02000000 0400 01020304 04000000 0400 a1a2a3a4 $eof" "$image16"
seed zero_length_records "$magic $target16 10000000 0000 00000000 0000 $eof"
seed end_marker_then_junk_image_longer \
  "$magic $target16 00000000 0100 55 $eof ffffffff 1000 0102" "$image16 $image16"
seed record_ends_at_target_size "$magic $target16 0c000000 0400 deadbeef $eof" "$image16"
seed zero_target_size "$magic 00000000 00000000 0000 $eof" "$image16"
seed big_target_parse_only "$magic 0000c000 0000bf00 0200 abcd $eof"
# "#EOF" in the place of a record's offset ends the list even with a record's
# worth of bytes after it.
seed end_marker_as_offset "$magic $target16 $eof 0400 01020304 $eof" "$image16"
# Records that go back, overlap and jump: in small windows they reach into
# windows already written and cross several at once.
seed descending_overlapping_records "$magic $target16 0b000000 0500 0102030405 \
  07000000 0500 1112131415 03000000 0500 2122232425 00000000 0400 31323334 $eof" "$image16"
seed records_jump_around "$magic 20000000 18000000 0300 a1a2a3 02000000 0600 b1b2b3b4b5b6 \
  1c000000 0400 c1c2c3c4 0a000000 0900 d1d2d3d4d5d6d7d8d9 00000000 0100 e1 $eof" "$image16"

# Malformed patches: each must be refused.
seed empty_file ""
seed shorter_than_12_bytes "$magic $target16 23454f"
seed no_end_marker "$magic $target16 00000000 0200 abcd"
seed record_header_cut "$magic $target16 00000000 03"
seed record_data_cut "$magic $target16 00000000 0800 010203"
seed end_marker_cut "$magic $target16 00000000 0100 55 23454f"
seed record_past_target_size "$magic $target16 0e000000 0400 01020304 $eof" "$image16"
seed offset_wraps_u32 "$magic ffffffff ffffffff 0200 abcd $eof"

# Many short overlapping records (target size 256) for the fuzzer to mutate.
records=""
for ((i = 0; i < 40; ++i)); do
  records+=" $(printf %02x $((i * 3)))000000 0500 7e7e7e7e$(printf %02x "$i")"
done
seed many_records "$magic 00010000 $records $eof" "$image16"

# create_fuzz reads the original's length as u16 little-endian, the original,
# then the modified image: two images, given here as hex.
create_seed() {  # create_seed NAME ORIGINAL_HEX MODIFIED_HEX
  local original=${2//[[:space:]]/}
  local length=$((${#original} / 2))
  {
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))"
    hex "$original"
    hex "$3"
  } >"create_corpus/$1"
}

create_seed both_empty "" ""
create_seed equal "$image16" "$image16"
create_seed one_byte "$image16" "00112233445566ff8899aabbccddeeff"
create_seed gap_of_5_joined "$image16" "ff1122334455ff778899aabbccddeeff"
create_seed gap_of_6_apart "$image16" "ff112233445566ff8899aabbccddeeff"
create_seed shorter "$image16" "0011223344ff"
create_seed longer_zeros_and_not "$image16" "$image16 0000000000ab000000"
create_seed from_nothing "" "000000ab0000000000000000cd"
create_seed to_nothing "$image16" ""
# One run longer than a record can hold: 65,537 changed bytes.
create_seed run_past_record_limit "" ""
head -c 65537 /dev/zero | tr '\0' '\377' >>create_corpus/run_past_record_limit
