// User rights: each user of the ledger holds, per named right, one level
// character (table DIREITOUSUARIO). Level "8" grants a right in full; what
// the other levels mean is up to the screen that asks.
#pragma once
#include <string>

namespace nrw::nDMDireitoUsuario {

// The level of the right `nome` for the connected user (nDMConexao's user),
// one character; '' when the user holds no row for it or no connection is
// open.
std::string PegarDireito(const std::string& nome);

}  // namespace nrw::nDMDireitoUsuario
