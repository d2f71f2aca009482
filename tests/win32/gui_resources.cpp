#include "gui_resources.h"

#include <windows.h>
// Needs windows.h first.
#include <winternl.h>

#include <cstdint>

namespace {

// One entry of the GDI handle table, as Wine lays it out (the 64-bit Windows
// layout, on every architecture).
struct GdiHandleEntry {
  uint64_t object;
  uint16_t process_id;
  uint16_t count;
  uint16_t unique;  // bits 0-6 the extended type, bit 7 set for a stock object
  uint8_t type;     // 0 for a free entry
  uint8_t flags;
  uint64_t user_pointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);

constexpr int kGdiHandleTableEntries = 0x10000;
constexpr uint16_t kStockFlag = 0x80;

// Where the PEB keeps the table's address.
#ifdef _WIN64
constexpr std::size_t kGdiSharedHandleTableOffset = 0xF8;
#else
constexpr std::size_t kGdiSharedHandleTableOffset = 0x94;
#endif

int CountGdiHandleTable() {
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic,
                                sizeof basic, nullptr) != 0) {
    return 0;
  }
  const auto* peb = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
  const auto* table =
      *reinterpret_cast<const GdiHandleEntry* const*>(peb + kGdiSharedHandleTableOffset);
  if (table == nullptr) return 0;
  int live = 0;
  for (int i = 0; i < kGdiHandleTableEntries; ++i) {
    if (table[i].type != 0 && (table[i].unique & kStockFlag) == 0) ++live;
  }
  return live;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// A top-level window and all its descendants.
BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  EnumChildWindows(window, CountChild, count);
  return TRUE;
}

}  // namespace

int LiveGdiObjects() {
  if (const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); n != 0) {
    return static_cast<int>(n);
  }
  return CountGdiHandleTable();
}

int LiveUserObjects() {
  if (const DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); n != 0) {
    return static_cast<int>(n);
  }
  int windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow,
                    reinterpret_cast<LPARAM>(&windows));
  return windows;
}
