// The figures in the web page, where neither libgcrypt nor the system's own
// digests are at hand (the browser's are asynchronous): Boost's CRC-32, the
// zip one, and the SHA-1 Boost's name-based UUIDs are made with. Both are
// header-only, so the page carries no library of its own for them.

#include <boost/crc.hpp>
#include <boost/uuid/detail/sha1.hpp>
#include <optional>

#include "file_hash.h"

namespace orbent {

struct FileHash::State {
  boost::crc_32_type crc;
  std::optional<boost::uuids::detail::sha1> sha1;
};

FileHash::FileHash(bool with_sha1) : state_(std::make_unique<State>()) {
  if (with_sha1) state_->sha1.emplace();
}

FileHash::~FileHash() = default;

void FileHash::Update(std::span<const uint8_t> bytes) {
  state_->crc.process_bytes(bytes.data(), bytes.size());
  if (state_->sha1) state_->sha1->process_bytes(bytes.data(), bytes.size());
  size_ += bytes.size();
}

FileFigures FileHash::Finish() {
  FileFigures figures;
  figures.size = size_;
  figures.crc32 = state_->crc.checksum();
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
