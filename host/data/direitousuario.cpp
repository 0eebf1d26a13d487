#include "host/data/direitousuario.h"

#include "host/core/variant.h"
#include "host/data/nutildb.h"

namespace nrw::nDMDireitoUsuario {

std::string PegarDireito(const std::string& nome) {
  if (!nDMConexao::HasConnection()) return "";
  const Variant nivel = nDMSQLDataSet::PegarValorCampo(
      "DIREITOUSUARIO", "NIVELDIREITO", "CODIGOUSUARIO = :pUsuario and NOMEDIREITO = :pDireito",
      VarArrayOf({Variant(static_cast<long long>(nDMConexao::CodigoUsuario())), Variant(nome)}));
  if (nivel.IsNull()) return "";
  const std::string s = nivel.AsString();
  return s.empty() ? s : s.substr(0, 1);
}

}  // namespace nrw::nDMDireitoUsuario
