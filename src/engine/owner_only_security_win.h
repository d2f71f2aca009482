#pragma once

// Who may use what the engine makes on Windows: the current user alone.
// Private to the Windows file layer.

#include <windows.h>

#include <string>

#include "orbent/errors.h"

namespace orbent::platform {

// A security descriptor that lets the current user alone in: protected from
// what the parent directory would hand down, and handed down itself to what
// is made inside. The user is named as the owner too: an administrator's
// files would otherwise belong to the Administrators group, and a later run
// reclaims only what is the user's own.
class OwnerOnlySecurity {
 public:
  // Throws IoError naming `shown_path` with `action` when the user's
  // identity cannot be read or the descriptor cannot be made.
  OwnerOnlySecurity(FileAction action, const std::string& shown_path);
  ~OwnerOnlySecurity();
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  // For the creating calls; valid for the object's life.
  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Whether the file or directory open at `handle` (with READ_CONTROL) belongs
// to the user this process runs as; false when either cannot be read.
bool IsOwnedByCurrentUser(HANDLE handle);

}  // namespace orbent::platform
