/*
 * Makes a security descriptor that names the current user as owner and sole entry, and tells
 * whether an open file has that owner. Both take the SID from the process token, so the owner set
 * at creation is the one looked for later.
 */
#include "owner_only_security_win.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "win_errors.h"
#include "win_handle.h"

namespace orbent::platform {
namespace {

// The current user's identity as the process token has it (a TOKEN_USER),
// or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> CurrentUser() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
    return std::nullopt;
  }
  Handle token(raw_token);
  // The first call has no buffer and is expected to fail; it only leaves the needed byte count in
  // `size`, which stays 0 if even that cannot be told.
  DWORD size = 0;
  ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  if (size == 0 ||
      !::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size)) {
    return std::nullopt;
  }
  return buffer;
}

// The SID lies inside the buffer, so `token_user` must outlive the pointer.
PSID SidOf(std::vector<uint8_t>& token_user) {
  return reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid;
}

}  // namespace

OwnerOnlySecurity::OwnerOnlySecurity(FileAction action, const std::string& shown_path) {
  std::optional<std::vector<uint8_t>> user = CurrentUser();
  wchar_t* sid = nullptr;
  if (!user || !::ConvertSidToStringSidW(SidOf(*user), &sid)) {
    ThrowLastError(action, shown_path);
  }
  // O: sets the owner, and D:P starts an access list that inherits nothing. Its one entry allows
  // (A) full access (FA), passed on to files (OI) and folders (CI).
  std::wstring sddl =
      L"O:" + std::wstring(sid) + L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
  ::LocalFree(sid);
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
    ThrowLastError(action, shown_path);
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() { ::LocalFree(descriptor_); }

bool IsOwnedByCurrentUser(HANDLE handle) {
  std::optional<std::vector<uint8_t>> user = CurrentUser();
  if (!user) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // `owner` points into `descriptor`, so the comparison must come before the free.
  bool same = owner != nullptr && ::IsValidSid(owner) && ::EqualSid(owner, SidOf(*user));
  ::LocalFree(descriptor);
  return same;
}

}  // namespace orbent::platform
