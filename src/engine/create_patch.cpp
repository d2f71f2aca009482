/*
 * Makes a CPF patch by comparing two images and stores it in a file. ChangedStretches finds the
 * byte ranges to rewrite, and MakeCpfPatch cuts them into records between a header and an end
 * marker, wholly in memory. CreatePatchFile wraps this with files: it turns away unsuitable inputs
 * before reading their contents, and opens the output only once the patch is complete. A refusal
 * comes back in the result after a message to the user, while a failure is thrown.
 */
#include "orbent/create_patch.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "dump_check.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "output_clash.h"
#include "patch_file.h"
#include "platform_files.h"

namespace orbent {
namespace {

// A record stores its length in two bytes, so a longer stretch has to be split.
constexpr uint64_t kMaxRecordLength = std::numeric_limits<uint16_t>::max();
constexpr uint32_t kCpfMagic = 0x23465043;  // "CPF#" read as u32
// How often the comparison reports progress: often enough for a smooth bar,
// rarely enough to cost nothing.
constexpr size_t kProgressStep = 1 << 18;

static_assert(kMaxTargetSize < kCpfEndMarker,
              "no record may start at the offset that reads as the end marker");
// The worst case is one stretch over the whole image. Several stretches cannot cost more, because
// a gap left open between two of them is at least as long as the extra record header it causes.
static_assert(kCpfHeaderSize + 4 + kMaxTargetSize +
                      (kMaxTargetSize / kMaxRecordLength + 1) * kCpfRecordHeaderSize <=
                  kMaxPatchSize,
              "a patch made for the largest image must be one the program accepts");

// Lowest byte first: 0x0102 in two bytes gives 02 01. Higher bytes that do not fit are dropped
// silently, so callers must keep the value in range.
void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A stretch of the image that one or more records rewrite.
struct Stretch {
  // Offsets into the modified image, `end` excluded. A stretch may be longer than one record can
  // hold; MakeCpfPatch does the cutting.
  size_t begin;
  size_t end;
};

// The stretches where the image made from `original` differs from
// `modified`, with the gaps cheaper than a record header closed.
std::vector<Stretch> ChangedStretches(std::span<const uint8_t> original,
                                      std::span<const uint8_t> modified,
                                      ProgressSink& progress) {
  const size_t target = modified.size();
  // Past the end of the original the image counts as zeros, so an original of 4 bytes grown to 8
  // with zeros needs no record. Bytes of the original beyond the target are not looked at.
  const size_t kept = std::min(original.size(), target);
  // What the image holds at i before any record is written.
  auto differs = [&](size_t i) { return modified[i] != (i < kept ? original[i] : 0); };
  std::vector<Stretch> stretches;
  size_t next_report = kProgressStep;
  for (size_t i = 0; i < target;) {
    // Counted on from `i`, not from the previous mark, because one long stretch can carry `i` over
    // several steps at once.
    if (i >= next_report) {
      progress.SetPosition(static_cast<int32_t>(i));
      next_report = i + kProgressStep;
    }
    if (!differs(i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < target && differs(end)) ++end;
    // With a stretch ending at 10 and the next difference at 13, carrying the 3 unchanged bytes is
    // cheaper than another offset and length. They are equal in both images, so rewriting them
    // does no harm.
    if (!stretches.empty() && i - stretches.back().end < kCpfRecordHeaderSize) {
      stretches.back().end = end;
    } else {
      stretches.push_back({i, end});
    }
    i = end;
  }
  // Brings the bar to its maximum, also for an image too small to have reached a single step.
  progress.SetPosition(static_cast<int32_t>(target));
  return stretches;
}

}  // namespace

std::vector<uint8_t> MakeCpfPatch(std::span<const uint8_t> original,
                                  std::span<const uint8_t> modified,
                                  ProgressSink& progress) {
  // Record offsets and the target size are written in four bytes, and progress is cast to int32_t,
  // so the limit has to hold before anything else runs. CreatePatchFile tests it earlier, to
  // answer with a message instead.
  if (modified.size() > kMaxTargetSize) {
    throw std::length_error("the modified image is larger than the target size limit");
  }
  progress.SetMax(static_cast<int32_t>(modified.size()));
  const std::vector<Stretch> stretches = ChangedStretches(original, modified, progress);

  // The exact final size, so the vector is allocated once. The division rounds up: 65535 bytes
  // take one record, 70000 take two.
  size_t size = kCpfHeaderSize + 4;
  for (const Stretch& stretch : stretches) {
    uint64_t length = stretch.end - stretch.begin;
    size += length +
            (length + kMaxRecordLength - 1) / kMaxRecordLength * kCpfRecordHeaderSize;
  }
  std::vector<uint8_t> patch;
  patch.reserve(size);
  AppendLittleEndian(patch, kCpfMagic, 4);
  AppendLittleEndian(patch, modified.size(), 4);
  for (const Stretch& stretch : stretches) {
    // A stretch of 70000 bytes at 100 becomes a record at 100 with 65535 bytes and one at 65635
    // with 4465. Stretches are never empty, so neither is a record.
    for (size_t begin = stretch.begin; begin < stretch.end;) {
      size_t length =
          static_cast<size_t>(std::min<uint64_t>(stretch.end - begin, kMaxRecordLength));
      AppendLittleEndian(patch, begin, 4);
      AppendLittleEndian(patch, length, 2);
      patch.insert(patch.end(), modified.begin() + static_cast<ptrdiff_t>(begin),
                   modified.begin() + static_cast<ptrdiff_t>(begin + length));
      begin += length;
    }
  }
  // Stands where the next record's offset would, which is why no real offset may equal it.
  AppendLittleEndian(patch, kCpfEndMarker, 4);
  return patch;
}

std::string PatchIsInputMessage(const std::string& input_path) {
  return "패치를 저장할 파일이 입력 파일 중 하나와 같은 파일이거나 이름이 같습니다 (\"" +
         input_path + "\"). 패치는 다른 이름으로 저장해 주십시오.";
}

std::string ModifiedTooLargeMessage(const std::string& modified_path, uint64_t size) {
  return "\"" + modified_path + "\" 파일이 " + std::to_string(size) +
         "바이트로, 패치가 만들 수 있는 이미지의 한도인 " +
         std::to_string(kMaxTargetSize) + "바이트보다 큽니다.";
}

CreatePatchResult CreatePatchFile(const std::string& original_path,
                                  const std::string& modified_path,
                                  const std::string& patch_path, ProgressSink& progress,
                                  MessageSink& messages) {
  platform::RequireNotInUse(patch_path);
  CreatePatchResult result;
  {
    // This block ends the life of both input files before the output file is created.
    platform::ReadOnlyFile original = platform::ReadOnlyFile::Open(original_path);
    platform::ReadOnlyFile modified = platform::ReadOnlyFile::Open(modified_path);
    for (const platform::ReadOnlyFile* input : {&original, &modified}) {
      // /proc/version says it holds 0 bytes and reads as more: a patch made
      // from its size would not remake it.
      if (input->OnPseudoFileSystem()) {
        throw IoError(FileAction::kOpen, input->path(), FileFault::kPseudoFileSystem);
      }
      // Tested before any contents are read, by path as well as by file identity, so that the
      // patch cannot replace one of its own sources.
      if (ClashWithOutput(input->path(), input->identity(), patch_path) !=
          OutputClash::kNone) {
        messages.ShowMessage(PatchIsInputMessage(input->path()));
        result.refusal = CreatePatchRefusal::kPatchIsInput;
        return result;
      }
    }
    // Has to come before the reads below, which allocate as many bytes as the file is long.
    if (modified.size() > kMaxTargetSize) {
      messages.ShowMessage(ModifiedTooLargeMessage(modified_path, modified.size()));
      result.refusal = CreatePatchRefusal::kModifiedTooLarge;
      return result;
    }
    // The sizes were taken when the files were opened; a file cut or grown
    // meanwhile is not the one the patch would describe.
    auto read = [](const platform::ReadOnlyFile& file, uint64_t count) {
      std::vector<uint8_t> bytes(static_cast<size_t>(count));
      ReadFileStart(file, bytes);
      uint8_t beyond = 0;
      // One byte is tried past the end to notice growth. This makes sense only when the whole file
      // was asked for: after a shortened read of the original, more bytes are expected there.
      if (count == file.size() && file.ReadAt(count, {&beyond, 1}) != 0) {
        throw IoError(FileAction::kRead, file.path(), FileFault::kReadBeyondEnd);
      }
      return bytes;
    };
    const std::vector<uint8_t> target = read(modified, modified.size());
    // Only the part of the original that overlaps the target can affect the patch.
    const std::vector<uint8_t> kept =
        read(original, std::min(original.size(), modified.size()));
    result.patch = MakeCpfPatch(kept, target, progress);
    result.modified = FiguresOf(target);
    // Continues from `kept` through the rest of the original, so the figures describe the whole
    // file even when the patch needed only its start.
    result.original = FiguresOfFile(original, kept);
  }
  platform::AtomicFile out(patch_path);
  out.WriteAt(0, result.patch);
  out.Commit();
  return result;
}

}  // namespace orbent
