/*
 * Keeps two process-wide callbacks through which tests make file operations fail or alter bytes
 * read back. With none set, operations report no fault and bytes pass unchanged.
 */
#include "fault_injection.h"

#include <cstring>
#include <utility>

#include "platform_files.h"

namespace orbent::platform {
namespace {

// A static inside the function exists from the first call on, whatever order other globals are
// initialised in.
FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

ReadBackFilter& Filter() {
  static ReadBackFilter filter;
  return filter;
}

}  // namespace

void SetReadBackFilterForTesting(ReadBackFilter filter) { Filter() = std::move(filter); }

void FilterReadBack(uint64_t offset, std::span<uint8_t> bytes) {
  if (Filter()) Filter()(offset, bytes);
}

void SetFaultHookForTesting(FaultHook hook) { Hook() = std::move(hook); }

int InjectedFault(std::string_view operation, const std::string& path) {
  return Hook() ? Hook()(operation, path) : 0;
}

void ThrowInjected(FileAction action, const std::string& path, int fault) {
  // The number is treated like a real errno: ENOSPC arrives as kDiskFull.
  throw IoError(action, path, FaultFromErrno(fault), fault, std::strerror(fault));
}

void FailIfInjected(std::string_view operation, FileAction action,
                    const std::string& path) {
  if (int fault = InjectedFault(operation, path)) ThrowInjected(action, path, fault);
}

}  // namespace orbent::platform
