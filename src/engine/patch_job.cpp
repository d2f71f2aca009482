#include "orbent/patch_job.h"

#include <algorithm>
#include <future>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "dump_check.h"
#include "embedded_patch_copy.h"
#include "file_image_io.h"
#include "image_writer.h"
#include "large_buffer.h"
#include "orbent/cpf_patch.h"
#include "orbent/dump_record.h"
#include "orbent/errors.h"
#include "orbent/patch_store.h"
#include "orbent/rom_title.h"
#include "output_clash.h"
#include "patch_file.h"
#include "platform_files.h"
#include "rom_title_of_file.h"

namespace orbent {
namespace {

// The ROM as the job opened it, once: its title is checked and its bytes are
// patched from this one open file, so nothing can put another file in its
// place in between.
struct OpenedRom {
  std::optional<platform::ReadOnlyFile> file;  // nothing when it cannot be opened
  std::string title;                           // "" when it cannot be read
};

// Opens the ROM and reads its title. A ROM that cannot be opened or read,
// or is not a regular file, has the empty title, which is the wrong ROM's;
// with `unreadable_is_error` the IoError goes to the caller instead.
OpenedRom OpenRom(const std::string& rom_path, bool unreadable_is_error) {
  OpenedRom rom;
  try {
    rom.file.emplace(platform::ReadOnlyFile::Open(rom_path));
    rom.title = ReadRomTitle(*rom.file);
  } catch (const IoError&) {
    if (unreadable_is_error) throw;
    rom.file.reset();
    rom.title.clear();
  }
  return rom;
}

// Writes `bytes` as the new file `path` on a thread of its own, so that the
// job reads and checks the ROM meanwhile: on a machine of more than one core
// the file costs the job nothing. Where no thread can be started it is
// written here and now. The bytes must outlive the returned future, whose
// end (WaitFor, or its destruction) waits for the file.
std::future<void> WriteInTheBackground(const std::string& path,
                                       std::span<const uint8_t> bytes) {
  try {
    return std::async(std::launch::async,
                      [path, bytes] { platform::WriteNewFile(path, bytes); });
  } catch (const std::system_error&) {
    platform::WriteNewFile(path, bytes);
    return {};
  }
}

// Waits for a file being written, and throws what writing it threw.
void WaitFor(std::future<void>& written) {
  if (written.valid()) written.get();
}

}  // namespace

std::string OutputPathFor(const std::string& rom_path) {
  return DirectoryPart(rom_path) + std::string(PatchedRomFileName);
}

PatchJobResult RunPatchJobDetailed(const std::string& rom_path, ProgressSink& progress,
                                   MessageSink& messages,
                                   const PatchJobOptions& options) {
  // An output that another program holds open could not be replaced at the
  // end: say so before anything is read or made.
  platform::RequireNotInUse(OutputPathFor(rom_path));
  PatchJobResult result;
  std::optional<platform::PrivateTempDirectory> temp;
  std::string patch_path = options.patch_path;
  std::optional<PatchFile> patch_file;  // a patch the user named
  std::optional<LargeBuffer> embedded;  // the built-in one, where it is copied
  std::span<const uint8_t> patch_bytes;
  // The built-in patch's file, being written while the ROM is read and
  // checked; the job waits for it before it writes the output or removes
  // the temporary directory.
  std::future<void> patch_written;
  if (patch_path.empty()) {
    temp.emplace();
    patch_path = temp->FilePath(PatchTempFileName);
    // What ExtractResourceToFile does, from bytes made ready to be read
    // at memory speed (embedded_patch_copy.h). The file is written in one
    // call and never read back.
    if (std::optional<LargeBuffer> ready = ReadyEmbeddedPatch(EmbeddedPatch())) {
      embedded.emplace(std::move(*ready));
    }
    patch_bytes = embedded ? embedded->span() : EmbeddedPatch();
    patch_written = WriteInTheBackground(patch_path, patch_bytes);
  }
  // Nothing is left on disk by the time the user reads why; `text` is null
  // when the user has just given the answer, and needs no word more.
  auto refuse = [&](Refusal refusal, const char* text) {
    WaitFor(patch_written);
    if (temp) temp->Remove();
    if (text != nullptr) messages.ShowMessage(text);
    result.outcome = PatchJobOutcome::WrongRom;
    result.refusal = refusal;
    return result;
  };

  OpenedRom opened = OpenRom(rom_path, options.unreadable_rom_is_error);
  result.found_title = opened.title;
  // The right title comes only from a file that could be opened and read.
  if (result.found_title != ExpectedRomTitle)
    return refuse(Refusal::kWrongTitle, kWrongRomMessage);
  const platform::ReadOnlyFile& rom = *opened.file;

  result.output_path = OutputPathFor(rom_path);
  if (!options.patch_path.empty()) {
    patch_file.emplace(PatchFile::Read(patch_path));
    patch_bytes = patch_file->bytes();
    RequireCpfMagic(patch_bytes, patch_path);
  }
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  CpfPatch patch = ParseCpf(patch_bytes, patch_path);

  switch (ClashWithOutput(rom_path, rom.identity(), result.output_path)) {
    case OutputClash::kNone:
      break;
    case OutputClash::kSameName:
      return refuse(Refusal::kRomIsOutput, kRomIsOutputMessage);
    case OutputClash::kSameFile:
      return refuse(Refusal::kRomIsOutput, kRomIsOutputFileMessage);
  }
  if (!options.patch_path.empty() &&
      ClashWithOutput(patch_path, platform::IdentityOf(patch_path), result.output_path) !=
          OutputClash::kNone) {
    return refuse(Refusal::kPatchIsOutput, kPatchIsOutputMessage);
  }

  // With a record, the job knows which dump the patch was made from.
  result.record = options.patch_path.empty() ? EmbeddedDumpRecord() : options.dump_record;
  const std::optional<DumpRecord>& record = result.record;
  std::optional<Refusal> refusal;  // found once the ROM has been read
  {
    platform::AtomicFile out(result.output_path);
    HashingFileSink sink(out);
    std::optional<CheckedRomSource> checked;
    std::optional<FileImageSource> plain;
    std::optional<ImageWriter> image;
    std::optional<FileFigures> expected;  // what the output must read back as
    // The ROM as it is, one window at a time (image_writer.h).
    auto patch_as_it_is = [&] {
      image.reset();
      plain.emplace(rom);
      image.emplace(sink, *plain, patch.target_size,
                    WindowSizeFor(patch_bytes, patch.target_size));
    };
    if (record) {
      // The whole image in one window: the whole ROM is read, and its
      // CRC-32 taken, before a byte is written.
      const bool padded = MayBeTrimmedOriginal(*record, rom.size());
      checked.emplace(rom, padded ? record->original.size : rom.size(),
                      record->padding_byte);
      image.emplace(sink, *checked, patch.target_size,
                    std::max<uint64_t>(patch.target_size, 1));
      switch (MatchDump(*record, rom.size(), padded, checked->Crc32())) {
        case DumpMatch::kOriginal:
          expected = record->result;
          break;
        case DumpMatch::kTrimmedOriginal:
          expected = record->result;
          result.restored = true;
          break;
        case DumpMatch::kResult:
          refusal = Refusal::kAlreadyPatched;
          break;
        case DumpMatch::kOther:
          result.found = FiguresOfFile(rom);
          if (!messages.AskToPatchAnyway(
                  DifferentDumpFinding(*result.found, record->original))) {
            refusal = Refusal::kDifferentDump;
          } else if (padded) {
            patch_as_it_is();  // without the padding it was read with
          }
          break;
      }
    } else {
      patch_as_it_is();
    }
    // What counts is the title of the bytes about to be patched: the file
    // may have been rewritten in place since its title was read. The first
    // window has been read from the ROM as opened; a change made before that
    // shows in this later read too. The ROM is read rather than the image,
    // whose target may cut the header.
    if (!refusal) {
      result.found_title = ReadRomTitle(rom);
      if (result.found_title != ExpectedRomTitle) refusal = Refusal::kWrongTitle;
    }
    if (!refusal) {
      // Only a read-back needs what was written summed.
      sink.set_hashing(!expected && options.read_back);
      // Before the output's first byte: a job that ends from here on leaves
      // its patch file whole, as it was before the file was written aside.
      WaitFor(patch_written);
      WriteRecords(*image, patch_bytes, progress);
      if (options.read_back) ProveWritten(out, expected ? *expected : sink.Figures());
      out.Commit();
    }
  }  // an uncommitted file is gone here
  switch (refusal.value_or(Refusal::kNone)) {
    case Refusal::kWrongTitle:
      return refuse(Refusal::kWrongTitle, kWrongRomMessage);
    case Refusal::kAlreadyPatched:
      return refuse(Refusal::kAlreadyPatched, kAlreadyPatchedMessage);
    case Refusal::kDifferentDump:
      return refuse(Refusal::kDifferentDump, nullptr);
    default:
      break;
  }

  if (temp) temp->Remove();
  messages.ShowMessage(PatchSucceededText(
      result.output_path, result.restored ? record : std::optional<DumpRecord>()));
  result.outcome = PatchJobOutcome::Finished;
  return result;
}

PatchJobOutcome RunPatchJob(const std::string& rom_path, ProgressSink& progress,
                            MessageSink& messages) {
  return RunPatchJobDetailed(rom_path, progress, messages).outcome;
}

}  // namespace orbent
