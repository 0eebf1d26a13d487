/*
 * Turns the listing parameters into an SQL condition. Ler takes the values from the parameter
 * object, Condicao writes text to be appended to an existing where clause, and Marcadores supplies
 * the values of the two markers that text may hold. The document and the complement travel as
 * markers, while the amount bounds are written into the text itself.
 */
#include "host/providers/filtrolistagem.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/parametrosdp.h"

namespace nrw {
namespace Nfiltrolistagem_u {

namespace {
// "ab%c" -> "%AB!%C%": the complement text matched literally, case ignored.
std::string PadraoContem(const std::string& texto) {
  std::string s;
  for (char c : AnsiUpperCase(texto)) {
    // The escape character is escaped too, or a typed '!' would act on the character after it.
    if (c == '!' || c == '%' || c == '_') s += '!';
    s += c;
  }
  return "%" + s + "%";
}
}  // namespace

TnFiltroListagem TnFiltroListagem::Ler(const TnpqPowerParam& p) {
  namespace P = Nparametrosdp_u;
  TnFiltroListagem f;
  f.Hist = P::Intervalo(p, "pCodigoHist");
  f.Usuario = P::Intervalo(p, "pCodigoUsuario");
  f.Lote = P::Intervalo(p, "pCodigoLoteCtb");
  f.ValorMin = P::Texto(p, "pValorMin");
  f.ValorMax = P::Texto(p, "pValorMax");
  // A blank bound reads as 0 here, so Condicao tests the text instead: "0" is a bound, "" is none.
  f.VMin = P::Numero(p, "pValorMin", 0);
  f.VMax = P::Numero(p, "pValorMax", 0);
  f.Documento = P::Texto(p, "pNumDocumento");
  f.Complemento = P::Texto(p, "pComplementoHist");
  f.Origens = P::Texto(p, "pCodigoOrigLctoCtb");
  return f;
}

std::string TnFiltroListagem::Condicao(const std::string& a, const std::string& valor, const std::string& complemento,
                                       bool zeramento) const {
  std::string s;
  try {
    s += Nutilinclusao::FilterInterval({a + ".CODIGOHISTCTB"}, Hist, {1}, true);
    if (!zeramento) {
      s += Nutilinclusao::FilterInterval({a + ".CODIGOUSUARIO"}, Usuario, {1}, true);
      s += Nutilinclusao::FilterInterval({a + ".CODIGOLOTECTB"}, Lote, {1}, true);
    }
  } catch (const EConvertError& e) {
    throw Exception(e.GetMessage());
  }
  if (!ValorMin.empty()) s += " and " + Nutildb::ValorSql(valor) + " >= " + Nutil::ValorParaSQL(Variant(VMin), ftFloat);
  if (!ValorMax.empty()) s += " and " + Nutildb::ValorSql(valor) + " <= " + Nutil::ValorParaSQL(Variant(VMax), ftFloat);
  if (!Documento.empty() && !zeramento) s += " and " + a + ".NUMERODCTO = :pNumDocumento";
  // The column is uppercased because PadraoContem uppercases the text it is compared with.
  if (!Complemento.empty()) s += " and upper(" + complemento + ") like :pComplementoHist escape '!'";
  if (!Origens.empty()) s += Ncalculosaldoctb_u::CondicaoOrigens(Origens, a + ".CODIGOORIGLCTOCTB", nullptr);
  return s;
}

// Sets both values even when they are blank and Condicao wrote no marker for them.
void TnFiltroListagem::Marcadores(std::map<std::string, Variant>& valores) const {
  valores["PNUMDOCUMENTO"] = Variant(Documento);
  valores["PCOMPLEMENTOHIST"] = Variant(PadraoContem(Complemento));
}

// A batch counts as well; a user or batch of blanks alone does not.
bool TnFiltroListagem::ExigeDocumentoOuUsuario() const {
  return !Documento.empty() || !Trim(Usuario).empty() || !Trim(Lote).empty();
}

}  // namespace Nfiltrolistagem_u
}  // namespace nrw
