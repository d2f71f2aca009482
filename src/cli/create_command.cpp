#include "create_command.h"

#include <cstdio>

#include "exit_codes.h"
#include "orbent/create_patch.h"
#include "patch_info.h"
#include "terminal_text.h"

namespace orbent::cli {

int CreatePatch(const std::string& original_path, const std::string& modified_path,
                const std::string& patch_path, ConsoleProgress& progress,
                ConsoleWriter& out) {
  CollectedMessages messages;
  CreatePatchResult result =
      CreatePatchFile(original_path, modified_path, patch_path, progress, messages);
  progress.EndLine();
  if (result.refusal != CreatePatchRefusal::kNone) {
    for (const std::string& text : messages.texts) {
      out.WriteLine(stderr, "orbent-patch: " + OnOneLine(text));
    }
    return kExitError;
  }
  out.WriteLine(stdout, "패치를 만들었습니다.");
  // What a build with this patch and ORIGINAL records, for the group to
  // publish beside it: the figures --info will print.
  out.WriteLine(stdout, DescribePatch(result.patch, OnOneLine(patch_path)) +
                            DescribeFigures("original", result.original) +
                            DescribeFigures("result", result.modified));
  return kExitOk;
}

}  // namespace orbent::cli
