/*
 * Parsing gives a default ParsedFile, so its form is Invalid, for any bytes; writing gives an
 * empty vector.
 */
#include "backup/registry_file.h"

namespace vorlane::backup {

ParsedFile parse_registry_file(std::span<const std::uint8_t>) { return {}; }

HeapVector<std::uint8_t> write_registry_file(const RegistryTree&, const BackupNote&) { return {}; }

} // namespace vorlane::backup
