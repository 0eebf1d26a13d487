// Libraries that sit beside the host library (libnrwhost.so) and are loaded
// only when a print needs them (the PostgreSQL access, the PDF drawing), so
// that other prints never map what they pull in.
#pragma once
#include <string>

namespace nrw {

// Loads `file` from the host library's folder (once; later calls find it
// loaded) and answers the address of its unmangled entry point. Raises
// Exception "Não foi possível carregar <what> (<path>): <reason>" when the
// library cannot be loaded, "<incomplete>: <path>" when it has no entry.
void* SiblingLibraryEntry(const std::string& file, const char* entry, const std::string& what,
                          const std::string& incomplete);

}  // namespace nrw
