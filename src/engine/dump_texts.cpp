// The texts a job shows about the dump it was given.

#include <cstdio>
#include <optional>
#include <string>

#include "orbent/dump_record.h"
#include "orbent/patch_job.h"

namespace orbent {

namespace {

// Both files go through this one layout, so the user can compare the two lines figure by figure.
std::string FiguresLine(const char* which, const FileFigures& figures) {
  return std::string(which) + ": " + SizeText(figures.size) + "바이트, CRC32 " +
         Crc32Text(figures.crc32) + ", SHA-1 " + Sha1Text(figures.sha1);
}

}  // namespace

std::string DifferentDumpFinding(const FileFigures& found, const FileFigures& needed) {
  return "선택하신 롬파일은 제목은 맞지만, 이 번역이 만들어진 롬파일과 내용이 "
         "다릅니다.\n" +
         FiguresLine("선택하신 파일", found) + "\n" + FiguresLine("필요한 파일", needed) +
         "\n"
         "다른 판이나 다른 지역의 롬, 잘못 추출된 롬, 또는 다른 패치가 이미 적용된 "
         "롬일 수 있습니다. 이대로 패치하면 게임이 제대로 실행되지 않을 수 있습니다.";
}

// Names the size and fill byte from the record, not the length the ROM had.
std::string RestoredPaddingNote(const DumpRecord& record) {
  char byte[8];
  // Four characters and the terminator fit in the 8 bytes; a padding byte of 255 reads "0xFF". The
  // conversion to unsigned gives %X the type it expects.
  std::snprintf(byte, sizeof byte, "0x%02X", unsigned{record.padding_byte});
  return "롬파일 끝의 빈 영역이 잘려 있어, 원래 크기(" + SizeText(record.original.size) +
         "바이트)까지 " + byte + "로 채운 뒤 패치했습니다.";
}

// `restored_from` is set only for a ROM that was padded back; without it the text ends after the
// output place.
std::string PatchSucceededText(const std::string& output_place,
                               const std::optional<DumpRecord>& restored_from) {
  std::string text = std::string(kPatchSucceededMessage) + "\n" + output_place;
  if (restored_from) text += "\n" + RestoredPaddingNote(*restored_from);
  return text;
}

}  // namespace orbent
