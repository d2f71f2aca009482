#pragma once

// The size, CRC-32 and SHA-1 of bytes handed over in order, as a file is
// read. One implementation per system: libgcrypt (file_hash_gcrypt.cpp), the
// system's own on Windows (file_hash_win.cpp). Private to the engine.

#include <cstdint>
#include <memory>
#include <span>

#include "orbent/dump_record.h"

namespace orbent {

class FileHash {
 public:
  // Without `with_sha1` only the size and the CRC-32 are taken (Finish
  // leaves sha1 zero): the CRC-32 is what a job compares, and costs a
  // fraction of the SHA-1, which is only shown.
  explicit FileHash(bool with_sha1);
  ~FileHash();
  FileHash(const FileHash&) = delete;
  FileHash& operator=(const FileHash&) = delete;

  void Update(std::span<const uint8_t> bytes);
  uint64_t size() const { return size_; }
  // The figures of everything handed over. Once, last.
  FileFigures Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
  uint64_t size_ = 0;
};

}  // namespace orbent
