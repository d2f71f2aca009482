// The embedded patch on Windows: a real resource of the executable
// (embedded_patch.rc.in), found by type and name like any other, so the
// bytes are mapped with the image and never copied.

#include <windows.h>

// <windows.h> maps FindResource to FindResourceW; the engine's function of the
// same name is meant here.
#undef FindResource

#include <algorithm>
#include <string>

#include "embedded_patch_copy.h"
#include "embedded_resource.h"

namespace orbent {
namespace {

// Resource types and names are plain ASCII identifiers.
std::wstring WidenAscii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

ResourceBytes FindResource(std::string_view type, std::string_view name) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info =
      ::FindResourceW(module, WidenAscii(name).c_str(), WidenAscii(type).c_str());
  if (info == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  if (loaded == nullptr) return {};
  const auto* bytes = static_cast<const uint8_t*>(::LockResource(loaded));
  if (bytes == nullptr) return {};
  return {true, std::span<const uint8_t>(bytes, ::SizeofResource(module, info))};
}

// The resource is read through the image's mapping: Windows offers no cheaper
// road to it.
std::optional<LargeBuffer> ReadyEmbeddedPatch(std::span<const uint8_t> resource) {
  LargeBuffer copy(resource.size());
  std::copy(resource.begin(), resource.end(), copy.data());
  return copy;
}

}  // namespace orbent
