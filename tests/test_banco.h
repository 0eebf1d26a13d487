// A database of its own for one in-process test (the providers run on the
// application's connection): a SQLite file, or a PostgreSQL schema dropped
// at the end.
#pragma once
#include <memory>
#include <string>

#include "db/demo_generator.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "tests/test_support.h"

namespace nrwtest {

class TBanco {
public:
  explicit TBanco(const std::string& engine) {
    if (engine == "postgresql") {
      Pg = std::make_unique<PgSchema>("nrwprov");
      Conn = nrw::OpenConnection(Pg->Uri());
    } else {
      Conn = nrw::OpenConnection(Dir / "banco.sqlite", true);
    }
    nrw::nDMConexao::SetConnection(Conn.get());
  }
  ~TBanco() {
    nrw::nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  void CriarEsquema() { nrw::CreateSchema(*Conn); }
  nrw::TnConnection& operator*() { return *Conn; }

  TempDir Dir;
  std::unique_ptr<PgSchema> Pg;  // declared before Conn: dropped after it closes
  std::unique_ptr<nrw::TnConnection> Conn;
};

// An existing database (a file or a URI) as the application's connection
// for one test's scope.
class TConexaoAtual {
public:
  explicit TConexaoAtual(const std::string& db) : Conn(nrw::OpenConnection(db)) {
    nrw::nDMConexao::SetConnection(Conn.get());
  }
  ~TConexaoAtual() { nrw::nDMConexao::SetConnection(nullptr); }
  nrw::TnConnection* operator->() { return Conn.get(); }

  std::unique_ptr<nrw::TnConnection> Conn;
};

// True for the PostgreSQL variant of a test when no cluster is configured.
inline bool PularPostgres(const std::string& engine) { return engine == "postgresql" && !PgSchema::Available(); }

}  // namespace nrwtest
