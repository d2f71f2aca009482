/*
 * Computes sizes and checksums of files while their bytes pass through. The ROM source and the
 * output sink each feed a running hash, which is right only if bytes arrive in ascending order
 * without gaps. The source makes up for skipped parts by reading them in Crc32, whereas the sink
 * cannot and refuses its figures. The free functions hash a file in pieces, to describe it or to
 * compare what was written.
 */
#include "dump_check.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "orbent/errors.h"

namespace orbent {

CheckedRomSource::CheckedRomSource(const platform::ReadOnlyFile& rom,
                                   uint64_t served_size, uint8_t padding_byte)
    : rom_(rom), served_size_(served_size), padding_byte_(padding_byte) {}

// With a 100-byte file, 20 bytes asked at 90 are 10 from the file and 10 of padding.
void CheckedRomSource::ReadExactly(uint64_t offset, std::span<uint8_t> out) {
  std::span<uint8_t> rest = out;
  if (offset < rom_.size()) {
    const size_t from_file =
        static_cast<size_t>(std::min<uint64_t>(rest.size(), rom_.size() - offset));
    FileImageSource(rom_).ReadExactly(offset, rest.first(from_file));
    rest = rest.subspan(from_file);
  }
  std::fill(rest.begin(), rest.end(), padding_byte_);
  // Hashed while it is fresh in the processor's cache.
  if (offset == hashed_to_) {
    // Only a read that starts exactly where hashing stopped counts. After reads of 0 to 10 and 20
    // to 30, `hashed_to_` stays 10 and Crc32 reads on from there.
    hash_.Update(out);
    hashed_to_ += out.size();
  }
}

uint32_t CheckedRomSource::Crc32() {
  // Only a ROM longer than the image has bytes left to read: most have none,
  // and need no buffer.
  std::vector<uint8_t> buffer;
  if (hashed_to_ < served_size_) {
    buffer.resize(
        static_cast<size_t>(std::min<uint64_t>(served_size_ - hashed_to_, 1 << 20)));
  }
  while (hashed_to_ < served_size_) {
    const size_t now =
        static_cast<size_t>(std::min<uint64_t>(buffer.size(), served_size_ - hashed_to_));
    // Reading at `hashed_to_` makes ReadExactly hash the bytes and advance it, which is what ends
    // this loop.
    ReadExactly(hashed_to_, std::span(buffer.data(), now));
  }
  return hash_.Finish().crc32;
}

FileFigures FiguresOfFile(const platform::ReadOnlyFile& file,
                          std::span<const uint8_t> start) {
  FileHash hash(/*with_sha1=*/true);
  hash.Update(start);
  // `start` must not be longer than the file, or this unsigned subtraction wraps around.
  std::vector<uint8_t> buffer(
      static_cast<size_t>(std::min<uint64_t>(file.size() - start.size(), 1 << 20)));
  for (uint64_t offset = start.size(); offset < file.size();) {
    const size_t now =
        static_cast<size_t>(std::min<uint64_t>(buffer.size(), file.size() - offset));
    FileImageSource(file).ReadExactly(offset, std::span(buffer.data(), now));
    hash.Update(std::span(buffer.data(), now));
    offset += now;
  }
  uint8_t beyond = 0;
  if (file.ReadAt(file.size(), {&beyond, 1}) != 0) {
    throw IoError(FileAction::kRead, file.path(), FileFault::kReadBeyondEnd);
  }
  return hash.Finish();
}

void HashingFileSink::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  file_.WriteAt(offset, bytes);
  if (!hashing_) return;
  // A gap or a rewrite spoils the hash for good; the bytes still reach the file.
  if (offset != hash_.size()) in_order_ = false;
  if (in_order_) hash_.Update(bytes);
}

FileFigures HashingFileSink::Figures() {
  // Also thrown when hashing was switched off, since the hash then covers nothing.
  if (!hashing_ || !in_order_)
    throw std::logic_error("the image was not written in order");
  return hash_.Finish();
}

void ProveWritten(platform::AtomicFile& file, const FileFigures& expected) {
  FileHash hash(/*with_sha1=*/false);
  file.ReadBack([&hash](std::span<const uint8_t> bytes) { hash.Update(bytes); });
  const FileFigures found = hash.Finish();
  // SHA-1 is not computed here, so `expected` needs only its size and CRC-32 filled in.
  if (found.size != expected.size || found.crc32 != expected.crc32) {
    throw IoError(FileAction::kVerifyIn, file.folder(), FileFault::kReadBackDiffers);
  }
}

}  // namespace orbent
