#pragma once

// The records of an accepted CPF patch handed out one by one, with progress:
// what the image writer builds an image from. Part of the CPF reader
// (orbent_cpf); private to the engine.

#include <cstdint>
#include <functional>
#include <span>

#include "orbent/sinks.h"

namespace orbent {

// Receives each record's data and the image offset it goes to.
using RecordVisitor = std::function<void(uint32_t offset, std::span<const uint8_t> data)>;

// Hands the records of `patch_bytes`, which ParseCpf has accepted, to `write`
// in file order, so a later record wins where two overlap. After each record
// the progress position is set to the patch offset of the next record (never
// for a patch without records).
void ApplyCpfRecords(std::span<const uint8_t> patch_bytes, const RecordVisitor& write,
                     ProgressSink& progress);

}  // namespace orbent
