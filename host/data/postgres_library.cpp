// The entry point of the PostgreSQL library (nrwpg): OpenConnection finds it
// by this unmangled name when it loads the library.
#include <memory>
#include <string>

#include "host/data/connection.h"

namespace nrw {
std::unique_ptr<TnConnection> OpenPostgresConnection(const std::string& uri, bool readOnly);
}

extern "C" __attribute__((visibility("default"))) nrw::TnConnection* nrwAbrirConexaoPostgres(const std::string* uri,
                                                                                             bool readOnly) {
  return nrw::OpenPostgresConnection(*uri, readOnly).release();
}
