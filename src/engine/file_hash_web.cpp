// The figures in the web page, where neither libgcrypt nor the system's own
// digests are at hand (the browser's are asynchronous): the CRC-32 by
// slicing (crc32_slicing.h), and the SHA-1 that Boost's name-based UUIDs are
// made with, header-only, which only a ROM that is not the right dump needs.

#include <boost/uuid/detail/sha1.hpp>
#include <optional>

#include "crc32_slicing.h"
#include "file_hash.h"

namespace orbent {

struct FileHash::State {
  uint32_t crc = 0;
  std::optional<boost::uuids::detail::sha1> sha1;
};

FileHash::FileHash(bool with_sha1) : state_(std::make_unique<State>()) {
  if (with_sha1) state_->sha1.emplace();
}

FileHash::~FileHash() = default;

void FileHash::Update(std::span<const uint8_t> bytes) {
  state_->crc = Crc32Update(state_->crc, bytes);
  if (state_->sha1) state_->sha1->process_bytes(bytes.data(), bytes.size());
  size_ += bytes.size();
}

FileFigures FileHash::Finish() {
  FileFigures figures;
  figures.size = size_;
  figures.crc32 = state_->crc;
  if (state_->sha1) {
    // Five words, each written most significant byte first.
    unsigned int words[5];
    state_->sha1->get_digest(words);
    for (size_t i = 0; i < 20; ++i) {
      figures.sha1[i] = static_cast<uint8_t>(words[i / 4] >> (24 - 8 * (i % 4)));
    }
  }
  return figures;
}

}  // namespace orbent
