#pragma once

// How a job tells the ROM it was given from the dump the translation was
// made from (the build's DumpRecord), at no more cost than the one read of
// the ROM the job makes anyway, and proves what it wrote. Private to the
// engine.

#include <cstdint>
#include <span>

#include "dump_match.h"
#include "file_hash.h"
#include "file_image_io.h"
#include "orbent/dump_record.h"
#include "platform_files.h"

namespace orbent {

// The ROM as the image writer reads it, its CRC-32 taken on the way, so that
// the check costs no read of its own. Served at `served_size`: the ROM's own
// size, or the original's for a ROM that may be it trimmed, whose missing
// end then reads as `padding_byte`.
class CheckedRomSource final : public ImageSource {
 public:
  CheckedRomSource(const platform::ReadOnlyFile& rom, uint64_t served_size,
                   uint8_t padding_byte);
  uint64_t size() const override { return served_size_; }
  void ReadExactly(uint64_t offset, std::span<uint8_t> out) override;
  // The CRC-32 of everything served: what the writer has not asked for (a
  // ROM longer than the image) is read now. Once, after the writer has
  // read what it needs.
  uint32_t Crc32();

 private:
  const platform::ReadOnlyFile& rom_;
  uint64_t served_size_;
  uint8_t padding_byte_;
  FileHash hash_{/*with_sha1=*/false};
  uint64_t hashed_to_ = 0;  // everything before it has been hashed, in order
};

// The figures of the whole `file`, SHA-1 included, whose first bytes `start`
// already holds: only the rest is read. A file that is not the size it had
// when it was opened throws IoError (FileFault::kReadBeyondEnd). For a ROM
// only to show the user that it is not the right dump.
FileFigures FiguresOfFile(const platform::ReadOnlyFile& file,
                          std::span<const uint8_t> start = {});

// The file being made, its CRC-32 taken as it is written, to prove the
// read-back of a file that no record describes. The image writer writes in
// ascending order, each byte once; were that ever not so, the sum would be
// of no use, and Crc32 says so by throwing std::logic_error.
class HashingFileSink final : public ImageSink {
 public:
  explicit HashingFileSink(platform::AtomicFile& file) : file_(file) {}
  // Whether to take the CRC-32 (the default): not needed when the result's
  // is known. Set before the first write.
  void set_hashing(bool hashing) { hashing_ = hashing; }
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override;
  FileFigures Figures();

 private:
  platform::AtomicFile& file_;
  FileHash hash_{/*with_sha1=*/false};
  bool hashing_ = true;
  bool in_order_ = true;
};

// Reads the flushed file back from the disk and throws IoError
// (FileAction::kVerifyIn, FileFault::kReadBackDiffers) unless it has the
// size and CRC-32 of `expected`.
void ProveWritten(platform::AtomicFile& file, const FileFigures& expected);

}  // namespace orbent
