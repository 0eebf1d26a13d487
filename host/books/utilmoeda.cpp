/*
 * Converts amounts between reais and a currency at the rate of a day, without rounding.
 * TnUtilCotacao, positioned by code and day, takes its rate from a per-currency cache, while
 * TnUtilMoeda loads a table of its own at each DadosMoeda and hands out a positioned TnUtilCotacao
 * for a day. Both paths end in the same conversion methods, so a controller must be positioned
 * before it converts.
 */
#include "host/books/utilmoeda.h"

#include <map>
#include <memory>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw {
namespace Nutilmoeda_u {

namespace {

// Rate tables kept per currency for the database that is open: a different
// connection (or database) starts the cache afresh.
struct TCacheTabelas {
  const TnConnection* Conexao = nullptr;
  std::string Banco;
  std::map<int, std::shared_ptr<TnTabelaCotacao>> Tabelas;

  // Shared ownership keeps a table alive for its holder even after a change of database clears the
  // map.
  std::shared_ptr<TnTabelaCotacao> Tabela(int codigoMoeda) {
    TnConnection* c = nDMConexao::Connection();
    // The name is compared too, since the same connection object can be pointed at another
    // database.
    if (c != Conexao || c->DisplayName() != Banco) {
      Tabelas.clear();
      Conexao = c;
      Banco = c->DisplayName();
    }
    auto& t = Tabelas[codigoMoeda];
    if (!t) {
      auto nova = std::make_shared<TnTabelaCotacao>();
      nova->Carregar(codigoMoeda);
      // Stored only once loaded: if Carregar raises, the entry stays null and the next call tries
      // again.
      t = nova;
    }
    return t;
  }
};

TCacheTabelas& Cache() {
  static TCacheTabelas cache;
  return cache;
}

std::string SemCotacao(int codigoMoeda, const std::string& nome, TDateTime dia) {
  return "A moeda " + std::to_string(codigoMoeda) + (nome.empty() ? "" : " (" + nome + ")") +
         " não possui cotação em " + DateToStr(dia) + ".";
}

}  // namespace

TnUtilCotacao& TnUtilCotacao::DadosCotacao(int codigoMoeda, TDateTime data) {
  FCodigoMoeda = codigoMoeda;
  FDia = DateOf(data);
  // Emptied before the lookup, so if loading the table raises, a later conversion is refused
  // instead of using the previous currency's rate.
  FCotacao = TnCotacao();
  FNome.clear();
  if (!PrecisaConverter(codigoMoeda)) return *this;
  auto tabela = Cache().Tabela(codigoMoeda);
  FNome = tabela->Nome();
  FCotacao = tabela->Cotacao(FDia);
  return *this;
}

double TnUtilCotacao::ConverterValorEmMoeda(double valorReais) const {
  // Must precede the rate test, because a position on reais has Encontrada false and Valor 0.
  if (!PrecisaConverter(FCodigoMoeda)) return valorReais;
  if (!FCotacao.Encontrada) throw Exception(SemCotacao(FCodigoMoeda, FNome, FDia));
  // At a rate of 5.25, 10.50 reais give 2.00.
  return valorReais / FCotacao.Valor;
}

double TnUtilCotacao::ConverterValorEmReais(double valorMoeda) const {
  if (!PrecisaConverter(FCodigoMoeda)) return valorMoeda;
  if (!FCotacao.Encontrada) throw Exception(SemCotacao(FCodigoMoeda, FNome, FDia));
  return valorMoeda * FCotacao.Valor;
}

TnUtilMoeda& TnUtilMoeda::DadosMoeda(int codigoMoeda) {
  FCodigoMoeda = codigoMoeda;
  FNome = "Real";
  FSigla = "R$";
  FTabela = TnTabelaCotacao();
  // Only code 0 skips the query; the national currency's code is still looked up and must be
  // registered, though no rates are loaded for it.
  if (codigoMoeda == 0) return *this;
  auto ds = Nutildb::Query("select NOMEMOEDA, SIGLAMOEDA from MOEDA where CODIGOMOEDA = :pCodigoMoeda",
                           Variant(codigoMoeda));
  if (ds->IsEmpty()) throw Exception("Moeda " + std::to_string(codigoMoeda) + " não cadastrada.");
  FNome = Trim(ds->FieldByName("NOMEMOEDA")->AsString());
  FSigla = Trim(ds->FieldByName("SIGLAMOEDA")->AsString());
  if (PrecisaConverter(codigoMoeda)) FTabela.Carregar(codigoMoeda);
  return *this;
}

std::string TnUtilMoeda::GetTextoValoresExpressosEmMoeda() const {
  // The national currency is named in the plural; others as registered.
  const std::string nome = Nacional() ? "Reais" : FNome;
  const std::string sigla = Nacional() && FSigla.empty() ? "R$" : FSigla;
  return "Valores expressos em " + nome + (sigla.empty() ? "" : " (" + sigla + ")");
}

// The result holds its own copy of the rate, so repositioning this controller later does not alter
// it.
TnUtilCotacao TnUtilMoeda::GetCotacao(TDateTime data) const {
  TnUtilCotacao c;
  c.FCodigoMoeda = FCodigoMoeda;
  c.FNome = FNome;
  c.FDia = DateOf(data);
  if (PrecisaConverter(FCodigoMoeda)) c.FCotacao = FTabela.Cotacao(c.FDia);
  return c;
}

double TnUtilMoeda::ConverterValorEmMoeda(double valorReais, TDateTime data, bool* desatualizada) const {
  TnUtilCotacao c = GetCotacao(data);
  double v = c.ConverterValorEmMoeda(valorReais);
  // Set only after the conversion succeeds, and only to true, so one flag can gather the outcome
  // of many amounts.
  if (desatualizada && c.Desatualizada()) *desatualizada = true;
  return v;
}

TnUtilMoeda& ControleMoeda() {
  static TnUtilMoeda controle;
  return controle;
}

std::string TextoValoresExpressosParametro(const TnpqPowerParam* params, int codigoMoeda,
                                           const std::string& parametro) {
  VerificarMoeda(params, parametro, codigoMoeda);
  try {
    // This leaves the shared controller positioned on the currency for whoever uses it next.
    return ControleMoeda().DadosMoeda(codigoMoeda).GetTextoValoresExpressosEmMoeda();
  } catch (const EDatabaseError&) {
    // Database errors keep their own type; other exceptions are raised again with the parameter's
    // name in front.
    throw;
  } catch (const Exception& e) {
    throw Exception("Parâmetro \"" + parametro + "\": " + e.what());
  }
}

}  // namespace Nutilmoeda_u

namespace Nutilcotacao_u {
// Holds its position apart from ControleMoeda, so positioning one does not move the other.
Nutilmoeda_u::TnUtilCotacao& ControleCotacao() {
  static Nutilmoeda_u::TnUtilCotacao controle;
  return controle;
}
}  // namespace Nutilcotacao_u

}  // namespace nrw
