#include "orbent/dump_record.h"

namespace orbent {

// kEmbeddedDumpRecord, written by the build (describe-dump).
#include "dump_record.inc"

std::optional<DumpRecord> EmbeddedDumpRecord() { return kEmbeddedDumpRecord; }

}  // namespace orbent
