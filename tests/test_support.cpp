/*
 * Gives tests whole-file access, a demo ROM, expected patch results and nested directories, using
 * calls that work alike on each system. File names pass through PathOf, which each system defines
 * for itself. Expected images and sizes come from the reference reader in fixtures, so they do not
 * rest on the engine's own patching.
 */
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "orbent/dump_record.h"
#include "orbent/patch_store.h"

namespace orbent::testing {
namespace fs = std::filesystem;

// The parts that differ per system (scratch directories, the temporary
// directory's variable, listing directories, running programs and
// children) are in test_support_posix.cpp and test_support_win.cpp.

Bytes ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // Looks at the entry itself without following it, so a symbolic link whose target is gone still
  // counts as existing.
  return fs::exists(fs::symlink_status(PathOf(path), ignored));
}

std::optional<Bytes> RomTheBuildAccepts() {
  Bytes demo = fixtures::MakeDemoRom();
  const std::optional<DumpRecord> record = EmbeddedDumpRecord();
  if (record && FiguresOf(demo) != record->original) return std::nullopt;
  return demo;
}

Bytes ApplyByHand(const Bytes& patch, const Bytes& image) {
  return fixtures::ReferenceImage(fixtures::ReadCpfReference(patch), patch, image);
}

uint64_t BuiltInTargetSize() {
  return fixtures::ReadCpfReference(EmbeddedPatch()).target_size;
}

std::string DeepDirectory(std::string base, size_t length) {
  std::error_code error;
  fs::create_directory(PathOf(base), error);
  // An existing base makes create_directory return false without an error, so only the error
  // counts here; in the loop each directory must be new.
  if (error) return {};
  while (base.size() < length) {
    // At least one letter and the separator, and at most 200 bytes to stay within usual name
    // limits. From 50 bytes to a length of 500 the parts are 200, 200 and 50.
    size_t part = std::clamp<size_t>(length - base.size(), 2, 200);
    base += std::string(part - 1, 'd') + kSeparator;
    if (!fs::create_directory(PathOf(base), error)) return {};
  }
  return base;
}

void OpenUpForEveryone(const std::string& path) {
  fs::permissions(PathOf(path), fs::perms::all, fs::perm_options::replace);
}

}  // namespace orbent::testing
