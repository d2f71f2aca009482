#pragma once

// Making a CPF patch: the records that turn one image (the original the
// players have) into another (the translated one).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orbent/dump_record.h"
#include "orbent/sinks.h"

namespace orbent {

// The CPF file that turns `original` into `modified` exactly when applied as
// ApplyPatch applies it: the image starts as `original`'s bytes, cut or grown
// with zeros to modified.size() (the target size), and the records are
// written over it in file order. So `modified` may be shorter, longer or as
// long as `original`.
//
// The records cover the bytes where that starting image and `modified`
// differ, in ascending order without overlap. Two stretches of changed bytes
// are joined into one when the unchanged bytes between them are fewer than a
// record's header, which is what a second record would cost; a joined stretch
// longer than a record can hold (65,535 bytes) is cut into full records and
// one shorter remainder. Identical images give a patch without records.
//
// Progress: the maximum is the target size, the position the image offset
// compared so far. `modified` may be at most kMaxTargetSize bytes long
// (std::length_error otherwise). Throws std::bad_alloc.
std::vector<uint8_t> MakeCpfPatch(std::span<const uint8_t> original,
                                  std::span<const uint8_t> modified,
                                  ProgressSink& progress);

// Why CreatePatchFile made nothing.
enum class CreatePatchRefusal {
  kNone,
  kPatchIsInput,      // the patch would replace the original or the modified file
  kModifiedTooLarge,  // the modified file is larger than kMaxTargetSize
};

struct CreatePatchResult {
  CreatePatchRefusal refusal = CreatePatchRefusal::kNone;
  std::vector<uint8_t> patch;  // the bytes now at the patch path, when made
  // The inputs' figures as they were read, when made: what a build with
  // this patch and ORIGINAL records (the original and the result).
  FileFigures original;
  FileFigures modified;
};

// The texts shown for the refusals.
std::string PatchIsInputMessage(const std::string& input_path);
std::string ModifiedTooLargeMessage(const std::string& modified_path, uint64_t size);

// Makes the patch that turns the file at `original_path` into the file at
// `modified_path` (MakeCpfPatch) and writes it at `patch_path`.
//
// Refuses, showing the reason through `messages`, before reading anything
// and leaving `patch_path` alone:
//  - kPatchIsInput when `patch_path` may be either input: the same file
//    through whatever links, or a name in the same folder that a disk
//    ignoring letter case or normalisation takes for it;
//  - kModifiedTooLarge when the modified file asks for an image larger than
//    kMaxTargetSize.
// Both inputs are only read, each once; the original's bytes beyond the
// image only to take its figures.
//
// The patch is made beside `patch_path`, flushed to disk and put in its
// place, replacing a file there (its permission bits kept). Throws IoError
// (an input missing, unreadable or not a regular file; an input in /proc or
// /sys, whose size says nothing of its bytes, or one whose bytes read differ
// from its size; a check that the patch is neither input that cannot be made;
// a write that failed) or std::bad_alloc; on every throw the file at
// `patch_path` is as it was.
CreatePatchResult CreatePatchFile(const std::string& original_path,
                                  const std::string& modified_path,
                                  const std::string& patch_path, ProgressSink& progress,
                                  MessageSink& messages);

}  // namespace orbent
