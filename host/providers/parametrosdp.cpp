/*
 * Converts provider parameters from text to typed values. The readers start from Texto, so blanks
 * around a value do not matter, and they decide for themselves what an empty text means before
 * converting. Conversion failures are turned into exceptions that carry the parameter's name.
 */
#include "host/providers/parametrosdp.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/ledger/zhconsts.h"
#include "host/report/paramcheck.h"
#include "host/report/report.h"

namespace nrw {
namespace Nparametrosdp_u {

namespace {
// Being noreturn, it lets the readers go straight on to use the converted value after the check.
[[noreturn]] void Invalido(const char* nome, const std::string& texto) {
  throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant(nome), Variant(TextoParaMensagem(texto))}));
}
}  // namespace

std::string Texto(const TnpqPowerParam& p, const char* nome) { return Trim(p.GetValues(nome)); }

bool Flag(const TnpqPowerParam& p, const char* nome, bool padrao) {
  std::string t = Texto(p, nome);
  if (t.empty()) return padrao;
  return FlagSet(t);
}

int Inteiro(const TnpqPowerParam& p, const char* nome, int padrao) {
  std::string t = Texto(p, nome);
  if (t.empty()) return padrao;
  int v = 0;
  if (!TryStrToInt(t, v)) Invalido(nome, t);
  return v;
}

double Numero(const TnpqPowerParam& p, const char* nome, double padrao) {
  std::string t = Texto(p, nome);
  if (t.empty()) return padrao;
  double v = 0;
  std::string motivo;
  if (!LerNumero(t, v, motivo)) Invalido(nome, t);
  return v;
}

TnData Data(const TnpqPowerParam& p, const char* nome, bool inicial) {
  TnData d;
  std::string t = Texto(p, nome);
  if (t.empty()) return d;
  TDateTime v = 0;
  try {
    v = StrToDate(t);
  } catch (const EConvertError&) {
    Invalido(nome, t);
  }
  // Only an initial date treats year 1 as open; a final date of 01/01/0001 is kept as a real
  // bound.
  if (inicial && YearOf(v) <= 1) return d;
  d.Informada = true;
  d.Valor = DateOf(v);
  return d;
}

TDateTime DataObrigatoria(const TnpqPowerParam& p, const char* nome) {
  // Passing false means a year 1 date counts as informed here.
  const TnData d = Data(p, nome, false);
  if (!d.Informada) throw Exception(std::string("Parâmetro \"") + nome + "\" não informado.");
  return d.Valor;
}

std::string Intervalo(const TnpqPowerParam& p, const char* nome) {
  std::string t = Texto(p, nome);
  try {
    // Run only for its check, with a dummy field name; the filter it builds is dropped and the
    // caller gets the text itself.
    Nutilinclusao::FilterInterval({"X"}, t, {1}, false);
  } catch (const EConvertError& e) {
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant(nome), Variant(e.GetMessage())}));
  }
  return t;
}

TnrwReport* Relatorio(const TnpqPowerParam& p, const char* nome) {
  std::string t = Texto(p, nome);
  if (t.empty()) return nullptr;
  int64_t h = 0;
  try {
    h = StrToInt64(t);
  } catch (const EConvertError&) {
    Invalido(nome, t);
  }
  if (h == 0) return nullptr;
  // The range is checked before narrowing to 32 bits: 4294967297 would otherwise become 1 and
  // could resolve to another report.
  if (h < INT32_MIN || h > INT32_MAX) Invalido(nome, t);
  TnrwReport* r = HandleRegistry::ResolveAs<TnrwReport>(int32_t(h));
  if (!r) throw Exception(Format(Zhconsts::nCtbSDPReferenciaRelatorio, {Variant(TextoParaMensagem(t))}));
  return r;
}

}  // namespace Nparametrosdp_u
}  // namespace nrw
