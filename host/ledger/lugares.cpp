#include "host/ledger/lugares.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw {
namespace Nlugares_u {

namespace {

// The rows of the entries and of the management parts that lack what a
// print needs, or hold a code that is no whole number (SQLite stores one
// past the schema's checks, and a join by code then drops the row). The
// same text is the partial index's condition and the check's, which SQLite
// uses the index for only when it reads the very same term.
const char* const kLctoIncompleto =
    "CODIGOESTAB IS NULL OR DATALCTOCTB IS NULL OR (CONTACTBDEB IS NULL AND CONTACTBCRED IS NULL) OR "
    "VALORLCTOCTB IS NULL OR CODIGOESTAB <> CAST(CODIGOESTAB AS INTEGER) OR "
    "CONTACTBDEB <> CAST(CONTACTBDEB AS INTEGER) OR CONTACTBCRED <> CAST(CONTACTBCRED AS INTEGER)";
const char* const kGerIncompleto =
    "DATALCTOCTB IS NULL OR CODIGOCENTROCUSTO IS NULL OR CONTACTB IS NULL OR NATURLCTOCTB IS NULL OR "
    "NATURLCTOCTB NOT IN (1, -1) OR VALORLCTOGER IS NULL OR "
    "CODIGOCENTROCUSTO <> CAST(CODIGOCENTROCUSTO AS INTEGER) OR CONTACTB <> CAST(CONTACTB AS INTEGER)";

// What the statements read, by the rows they stand for.
enum TFamilia { kPlano, kCentros, kLancamentos, kGerenciais, kImplantados, kImplantadosGer, kOrcamentos,
                kOrcamentosGer, kBancos, kFamilias };

struct TVigiada {
  const char* Tabela;
  TFamilia Familia;
};
const TVigiada kVigiadas[] = {
    {"PLANOESPEC", kPlano},          {"CENTROCUSTO", kCentros},
    {"LCTOCTB", kLancamentos},       {"SALDOCTB", kLancamentos},
    {"SALDOCTBMENSAL", kLancamentos}, {"SALDOCTBTOTAL", kLancamentos},
    {"LCTOGER", kGerenciais},        {"SALDOGERMENSAL", kGerenciais},
    {"SALDOIMPLANTADO", kImplantados}, {"SALDOIMPLANTADOGER", kImplantadosGer},
    {"ORCAMENTOCTB", kOrcamentos},   {"ORCAMENTOGER", kOrcamentosGer},
    {"BANCOCONTA", kBancos},         {"CONCBANCLCTO", kBancos},
    {"OPENFINANCECONCCARTAOLCTO", kBancos},
};

// A table whose rows are checked: its key (the company first) and what its
// row is called in a message.
struct TTabela {
  const char* Nome;
  std::vector<const char*> Chave;
  const char* Objeto;
};
const TTabela kLcto{"LCTOCTB", {"CODIGOEMPRESA", "CHAVELCTOCTB"}, "o lançamento"};
const TTabela kGer{"LCTOGER", {"CODIGOEMPRESA", "CHAVELCTOCTB", "SEQLCTOGER"}, "o lançamento gerencial"};
const TTabela kImpl{"SALDOIMPLANTADO", {"CODIGOEMPRESA", "CODIGOESTAB", "CODIGOMOEDA", "CONTACTB", "DATASALDO"},
                    "o saldo implantado"};
const TTabela kImplGer{"SALDOIMPLANTADOGER",
                       {"CODIGOEMPRESA", "CODIGOESTAB", "CODIGOMOEDA", "CONTACTB", "CODIGOCENTROCUSTO", "DATASALDO"},
                       "o saldo implantado gerencial"};
const TTabela kOrc{"ORCAMENTOCTB", {"CODIGOEMPRESA", "CODIGOTIPOORCAM", "CODIGOESTAB", "CONTACTB", "COMPETENCIA"},
                   "o orçamento"};
const TTabela kBanco{"BANCOCONTA", {"CODIGOCONTABANCARIA"}, "a conta bancária"};
const TTabela kExtrato{"CONCBANCLCTO", {"CODIGOEMPRESA", "CODIGOESTAB", "CONTACTB", "SEQLCTOBANC"},
                       "o lançamento bancário"};
const TTabela kCartao{"OPENFINANCECONCCARTAOLCTO", {"CODIGOEMPRESA", "CODIGOESTAB", "CONTACTB", "SEQLCTOCARTAO"},
                      "o lançamento do cartão"};
const TTabela kOrcGer{"ORCAMENTOGER",
                      {"CODIGOEMPRESA", "CODIGOTIPOORCAM", "CODIGOESTAB", "CODIGOCENTROCUSTO", "CONTACTB", "COMPETENCIA"},
                      "o orçamento gerencial"};

// Codes in runs of consecutive values, added in ascending order.
class TFaixas {
public:
  void Incluir(int64_t v) {
    if (!F.empty() && F.back().second + 1 == v) F.back().second = v;
    else if (F.empty() || F.back().second < v) F.push_back({v, v});
  }
  // Whether a run holds `v`, and its last code.
  bool Contem(int64_t v, int64_t& fim) const {
    auto it = std::upper_bound(F.begin(), F.end(), v, [](int64_t x, const auto& f) { return x < f.first; });
    if (it == F.begin()) return false;
    --it;
    if (v > it->second) return false;
    fim = it->second;
    return true;
  }
  bool Contem(int64_t v) const {
    int64_t fim;
    return Contem(v, fim);
  }
  // These codes and `v`.
  TFaixas Com(int64_t v) const {
    if (Contem(v)) return *this;
    TFaixas t;
    bool posto = false;
    for (const auto& [de, ate] : F) {
      if (!posto && v < de) {
        t.Incluir(v);
        posto = true;
      }
      for (int64_t c = de; c <= ate; ++c) t.Incluir(c);
    }
    if (!posto) t.Incluir(v);
    return t;
  }

private:
  std::vector<std::pair<int64_t, int64_t>> F;
};

// What a company's rows are checked against.
struct TEmpresa {
  bool PlanoLido = false, CentrosLidos = false, FiliaisLidas = false;
  TFaixas Analiticas, CentrosAnaliticos, Filiais;
};

std::string Juntar(const std::vector<std::string>& partes) {
  std::string s;
  for (const std::string& p : partes) s += (s.empty() ? "" : ", ") + p;
  return s;
}

[[noreturn]] void Recusar(const std::string& valor, const std::string& tabela, const std::string& chave,
                          const std::string& coluna, const std::string& motivo, const std::string& corrija) {
  throw Exception("Valor " + valor + " em " + tabela + ", chave " + chave + ", coluna " + coluna + " " + motivo +
                  ": corrija " + corrija + " antes de imprimir.");
}

// A value of a code column in a message: the number, or "nulo".
std::string Codigo(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "nulo"; }

}  // namespace

const std::vector<std::string>& IndicesDosLugares() {
  static const std::vector<std::string> indices = {
      "CREATE INDEX IX_LCTOCTB_ESTAB ON LCTOCTB (CODIGOEMPRESA, CODIGOESTAB)",
      std::string("CREATE INDEX IX_LCTOCTB_INCOMPLETO ON LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB) WHERE ") +
          kLctoIncompleto,
      "CREATE INDEX IX_LCTOGER_CONTA ON LCTOGER (CODIGOEMPRESA, CONTACTB)",
      "CREATE INDEX IX_LCTOGER_CENTRO ON LCTOGER (CODIGOEMPRESA, CODIGOCENTROCUSTO)",
      std::string("CREATE INDEX IX_LCTOGER_INCOMPLETO ON LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER) WHERE ") +
          kGerIncompleto,
      "CREATE INDEX IX_ORCAMENTOCTB_CONTA ON ORCAMENTOCTB (CODIGOEMPRESA, CONTACTB)",
      "CREATE INDEX IX_ORCAMENTOGER_CONTA ON ORCAMENTOGER (CODIGOEMPRESA, CONTACTB)",
      "CREATE INDEX IX_PLANOESPEC_TIPO ON PLANOESPEC (CODIGOEMPRESA, CONTACTB, TIPOCONTA, CLASSIFCONTA)",
      "CREATE INDEX IX_CENTROCUSTO_TIPO ON CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, TIPOCENTROCUSTO, "
      "CLASSIFCENTROCUSTO)",
  };
  return indices;
}

void CriarIndicesQueFaltam(TnConnection& conn, const std::string& arquivo) {
  namespace fs = std::filesystem;
  std::vector<std::string> faltam;
  try {
    // "CREATE INDEX name ON table (...": each one's name and table, and
    // which of them the file has, read in one statement.
    std::vector<std::pair<std::string, std::string>> pares;
    std::string lista;
    for (const std::string& indice : IndicesDosLugares()) {
      std::istringstream palavras(indice);
      std::string create, index, nome, on, tabela;
      palavras >> create >> index >> nome >> on >> tabela;
      pares.emplace_back(nome, tabela);
      lista += (lista.empty() ? "'" : ", '") + nome + "', '" + tabela + "'";
    }
    // A file that has them all, the common case, answers one count.
    std::string indices;
    for (const auto& par : pares) indices += (indices.empty() ? "'" : ", '") + par.first + "'";
    int64_t presentes = 0;
    LerLinhas(conn, "select count(*) from sqlite_master where type = 'index' and name in (" + indices + ")", Variant(),
              [&](const TnLinhaLida& l) { presentes = l.AsLargeInt(0); });
    if (presentes == int64_t(pares.size())) return;
    std::set<std::string> tem;
    auto nomes = conn.Query("select upper(name) from sqlite_master where upper(name) in (" + lista + ")", Variant());
    for (nomes->First(); !nomes->Eof(); nomes->Next()) tem.insert(nomes->Fields(0)->AsString());
    for (std::size_t i = 0; i < pares.size(); ++i)
      if (!tem.count(pares[i].first) && tem.count(pares[i].second))
        faltam.push_back("CREATE INDEX IF NOT EXISTS " + IndicesDosLugares()[i].substr(13));
  } catch (const std::exception&) {
    return;  // the print's own open says what is wrong with the file
  }
  std::error_code ec;
  const fs::path pasta = fs::absolute(arquivo, ec).parent_path();
  if (faltam.empty() || ec || ::access(arquivo.c_str(), W_OK) != 0 || ::access(pasta.c_str(), W_OK | X_OK) != 0)
    return;
  try {
    auto escrita = OpenConnection(arquivo);
    std::string script = "BEGIN IMMEDIATE;\n";
    for (const std::string& s : faltam) script += s + ";\n";
    escrita->ExecuteScript(script + "COMMIT;");
  } catch (const std::exception&) {
    // Left as it was (the transaction is rolled back with its connection):
    // the check reads the rows.
  }
}

struct TLugaresDaImpressao::TEstado {
  TnConnection* C = nullptr;
  std::string CondicaoEmpresas;  // of EMPRESA: "" every company
  bool EmpresasLidas = false;
  std::vector<int64_t> Empresas;
  std::map<int64_t, TEmpresa> Dados;
  std::array<bool, kFamilias> Feitas{};
  bool Desistiu = false;  // a table the check reads is missing
  std::map<std::string, std::unique_ptr<TnConnection::Statement>> Preparados;

  void Antes(const std::vector<std::string>& tabelas) {
    try {
      for (const std::string& t : tabelas)
        for (const TVigiada& v : kVigiadas)
          if (t == v.Tabela) Conferir(v.Familia);
    } catch (const ESQLError& e) {
      // A database without one of the tables the check reads: the print's
      // own statement says which table it lacks, as it would have.
      if (TabelaAusente(e.what()).empty()) throw;
      Desistiu = true;
    }
  }

  const std::vector<int64_t>& LerEmpresas() {
    if (!EmpresasLidas) {
      EmpresasLidas = true;
      if (!CondicaoEmpresas.empty() || Empresas.empty())
        LerLinhas(*C, "select CODIGOEMPRESA from EMPRESA" + CondicaoEmpresas + " order by CODIGOEMPRESA", Variant(),
                  [&](const TnLinhaLida& l) { Empresas.push_back(l.AsLargeInt(0)); });
    }
    return Empresas;
  }

  void Conferir(TFamilia f) {
    if (Desistiu || Feitas[std::size_t(f)]) return;
    Feitas[std::size_t(f)] = true;
    // The rows that name an account or a centre are placed by the chart's
    // and the centres' rows, checked first.
    const bool contas = f != kPlano && f != kCentros;
    const bool centros = f == kGerenciais || f == kImplantadosGer || f == kOrcamentosGer;
    if (contas) Conferir(kPlano);
    if (centros) Conferir(kCentros);
    for (int64_t e : LerEmpresas()) {
      TEmpresa& d = Dados[e];
      switch (f) {
        case kPlano: LerPlano(e, d); break;
        case kCentros: LerCentros(e, d); break;
        case kLancamentos: Lancamentos(e, d); break;
        case kGerenciais: Gerenciais(e, d); break;
        case kImplantados: Implantados(e, d, false); break;
        case kImplantadosGer: Implantados(e, d, true); break;
        case kOrcamentos: Orcamentos(e, d, false); break;
        case kOrcamentosGer: Orcamentos(e, d, true); break;
        case kBancos: Bancos(e, d); break;
        case kFamilias: break;
      }
    }
  }

  // ---- what the rows are placed by

  // A chart's rows (of the accounts or of the centres): the first without
  // classification or of a kind other than 1 (synthetic) or 2 (analytic) is
  // refused; the analytic codes are kept, in runs.
  void LerCadastro(const char* tabela, const char* codigo, const char* classif, const char* tipo, int64_t e,
                   TFaixas& analiticos, const std::string& tipos, const std::string& corrija, const char* objeto) {
    // Every row of the company, through an index that holds what is read
    // (IndicesDosLugares).
    struct TFalta {
      int64_t Codigo;
      bool Classificacao;
      std::optional<int64_t> Tipo;
    };
    std::optional<TFalta> falta;
    LerLinhas(*C,
              std::string("select ") + codigo + ", " + tipo + ", case when trim(coalesce(" + classif +
                  ", '')) = '' then 1 else 0 end from " + tabela + " where CODIGOEMPRESA = :pCodigoEmpresa order by " +
                  codigo,
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                if (falta) return;
                const int64_t c = l.AsLargeInt(0);
                const std::optional<int64_t> t = l.IsNull(1) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(1));
                if (l.AsLargeInt(2) == 1) falta = TFalta{c, true, t};
                else if (t == 2) analiticos.Incluir(c);
                else if (t != 1) falta = TFalta{c, false, t};
              });
    if (!falta) return;
    const std::string chave = "(" + std::to_string(e) + ", " + std::to_string(falta->Codigo) + ")";
    if (!falta->Classificacao)
      Recusar(Codigo(falta->Tipo), tabela, chave, tipo, "não é um tipo de " + tipos, corrija);
    auto ds = C->Query(std::string("select ") + classif + " from " + tabela + " where CODIGOEMPRESA = :pCodigoEmpresa and " +
                           codigo + " = :pCodigo",
                       VarArrayOf({Variant(static_cast<long long>(e)), Variant(static_cast<long long>(falta->Codigo))}));
    Recusar(ds->IsEmpty() || ds->Fields(0)->IsNull() ? "nulo" : "'" + TextoParaMensagem(ds->Fields(0)->AsString()) + "'",
            tabela, chave, classif, std::string("deixa ") + objeto + " sem classificação", corrija);
  }

  void LerPlano(int64_t e, TEmpresa& d) {
    if (d.PlanoLido) return;
    d.PlanoLido = true;
    LerCadastro("PLANOESPEC", "CONTACTB", "CLASSIFCONTA", "TIPOCONTA", e, d.Analiticas,
                "conta (1 sintética, 2 analítica)", "o plano de contas", "a conta");
  }

  void LerCentros(int64_t e, TEmpresa& d) {
    if (d.CentrosLidos) return;
    d.CentrosLidos = true;
    LerCadastro("CENTROCUSTO", "CODIGOCENTROCUSTO", "CLASSIFCENTROCUSTO", "TIPOCENTROCUSTO", e, d.CentrosAnaliticos,
                "centro de custo (1 sintético, 2 analítico)", "o cadastro de centros de custo", "o centro de custo");
  }

  // Whether `codigo` is a synthetic row (kind 1) of the company's chart
  // (or of its cost centres): asked only on the way to a refusal.
  bool Sintetico(const char* tabela, const char* coluna, const char* tipo, int64_t e, int64_t codigo) {
    auto ds = C->Query(std::string("select 1 from ") + tabela + " where CODIGOEMPRESA = :pCodigoEmpresa and " + coluna +
                           " = :pCodigo and " + tipo + " = 1",
                       VarArrayOf({Variant(static_cast<long long>(e)), Variant(static_cast<long long>(codigo))}));
    return !ds->IsEmpty();
  }
  bool ContaSintetica(int64_t e, int64_t conta) { return Sintetico("PLANOESPEC", "CONTACTB", "TIPOCONTA", e, conta); }
  bool CentroSintetico(int64_t e, int64_t centro) {
    return Sintetico("CENTROCUSTO", "CODIGOCENTROCUSTO", "TIPOCENTROCUSTO", e, centro);
  }

  void LerFiliais(int64_t e, TEmpresa& d) {
    if (d.FiliaisLidas) return;
    d.FiliaisLidas = true;
    LerLinhas(*C, "select CODIGOESTAB from ESTAB where CODIGOEMPRESA = :pCodigoEmpresa order by CODIGOESTAB",
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) { d.Filiais.Incluir(l.AsLargeInt(0)); });
  }

  // ---- the values of a column walked through an index

  // The first value of `coluna` in the company's rows of `t` whose columns
  // `fixas` hold the values given that `validos` does not hold, nulls left
  // out; none when every value is valid. The values are walked in order
  // through an index that begins with the company, the columns `fixas` and
  // `coluna`: one look-up for the first value and one after each run of
  // valid codes met. A value that is no whole number of 32 bits is refused
  // as it is read (TnConnection), naming its row.
  std::optional<int64_t> ForaDe(const TTabela& t, const std::string& coluna, int64_t e,
                                const std::vector<std::pair<std::string, int64_t>>& fixas, const TFaixas& validos) {
    TVarredura v = Varredura(t, coluna, e, fixas);
    for (std::optional<int64_t> x = v.Desde(INT64_MIN); x;) {
      int64_t fim;
      if (!validos.Contem(*x, fim)) return x;
      x = v.Desde(fim + 1);
    }
    return std::nullopt;
  }

  // The company's values of `coluna` in the rows of `t` whose columns `fixas`
  // hold the values given, in order: the first from a value on. A statement
  // prepared once for the run and run again for each value looked for.
  struct TVarredura {
    TnConnection::Statement* St;
    std::vector<Variant> Valores;  // the statement's; the last, the value to start from
    std::optional<int64_t> Desde(int64_t desde) {
      Valores.back() = Variant(static_cast<long long>(desde));
      Variant v;
      if (!St->FirstValue(Valores, v) || v.IsNull()) return std::nullopt;
      return v.AsInt64();
    }
  };
  TVarredura Varredura(const TTabela& t, const std::string& coluna, int64_t e,
                       const std::vector<std::pair<std::string, int64_t>>& fixas) {
    // The company read with the value: a value refused as it is read (no
    // whole number of 32 bits) is named by the row of this company that
    // holds it.
    std::string sql = "select " + coluna + ", CODIGOEMPRESA from " + t.Nome + " where CODIGOEMPRESA = :pCodigoEmpresa";
    TVarredura v;
    v.Valores.push_back(Variant(static_cast<long long>(e)));
    for (std::size_t i = 0; i < fixas.size(); ++i) {
      sql += " and " + fixas[i].first + " = :pFixa" + std::to_string(i);
      v.Valores.push_back(Variant(static_cast<long long>(fixas[i].second)));
    }
    sql += " and " + coluna + " >= cast(:pDesde as bigint) order by " + coluna + " limit 1";
    v.Valores.push_back(Variant());
    std::unique_ptr<TnConnection::Statement>& st = Preparados[sql];
    if (!st) st = C->Prepare(sql);
    v.St = st.get();
    return v;
  }

  // The key of the company's first row of `t` (in the key's order) whose
  // `coluna` holds `valor`, with the columns `fixas` as given: "(1, 17)".
  std::string Chave(const TTabela& t, const std::string& coluna, int64_t e, int64_t valor,
                    const std::vector<std::pair<std::string, int64_t>>& fixas = {}) {
    std::string lista, ordem;
    for (const char* c : t.Chave) lista += (lista.empty() ? "" : ", ") + std::string(c);
    std::string sql = "select " + lista + " from " + t.Nome + " where CODIGOEMPRESA = :pCodigoEmpresa and " + coluna +
                      " = :pValor";
    VariantArray valores{Variant(static_cast<long long>(e)), Variant(static_cast<long long>(valor))};
    for (std::size_t i = 0; i < fixas.size(); ++i) {
      sql += " and " + fixas[i].first + " = :pFixa" + std::to_string(i);
      valores.push_back(Variant(static_cast<long long>(fixas[i].second)));
    }
    auto ds = C->Query(sql + " order by " + lista + " limit 1", Variant(std::move(valores)));
    return ds->IsEmpty() ? "" : ChaveDaLinha(*ds);
  }

  static std::string ChaveDaLinha(TnClientDataSet& ds) {
    std::vector<std::string> partes;
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const TField* c = ds.Fields(i);
      partes.push_back(c->DataType() == ftDate || c->DataType() == ftDateTime ? FormatDateTime("yyyy-mm-dd", c->AsDateTime())
                                                                              : c->AsString());
    }
    return "(" + Juntar(partes) + ")";
  }

  // An account or a centre `valor` of `coluna` that no row of the chart or
  // of the centres places: refused naming the company's first row of `t`
  // that holds it.
  [[noreturn]] void RecusarConta(const TTabela& t, const std::string& coluna, int64_t e, int64_t valor,
                                 const std::vector<std::pair<std::string, int64_t>>& fixas = {}) {
    const std::string chave = Chave(t, coluna, e, valor, fixas);
    if (!ContaSintetica(e, valor)) Zhsfuncoes_u::RecusarContaForaDoPlano(valor, t.Nome, chave, coluna, t.Objeto);
    Recusar(std::to_string(valor), t.Nome, chave, coluna,
            "é uma conta sintética do plano de contas da empresa, que não recebe lançamentos",
            std::string(t.Objeto) + " ou o plano de contas");
  }
  [[noreturn]] void RecusarCentro(const TTabela& t, const std::string& coluna, int64_t e, int64_t valor,
                                  const std::vector<std::pair<std::string, int64_t>>& fixas = {}) {
    Recusar(std::to_string(valor), t.Nome, Chave(t, coluna, e, valor, fixas), coluna,
            CentroSintetico(e, valor) ? "é um centro de custo sintético da empresa, que não recebe lançamentos"
                                             : "não é um centro de custo da empresa",
            std::string(t.Objeto) + " ou o cadastro de centros de custo");
  }
  [[noreturn]] void RecusarFilial(const TTabela& t, const std::string& coluna, int64_t e, int64_t valor,
                                  const std::vector<std::pair<std::string, int64_t>>& fixas = {}) {
    Recusar(std::to_string(valor), t.Nome, Chave(t, coluna, e, valor, fixas), coluna, "não é uma filial da empresa",
            std::string(t.Objeto) + " ou o cadastro de filiais");
  }

  // ---- the tables

  // The entries and their stored sums (which count each entry's sides on
  // its account, branch and day): every entry has a date, an amount, a
  // branch of the company and an account at least, and each side's account
  // is an analytic one of the chart.
  void Lancamentos(int64_t e, TEmpresa& d) {
    LerFiliais(e, d);
    // The rows that lack a value, through their partial index.
    LerLinhas(*C,
              std::string("select CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB "
                          "from LCTOCTB where CODIGOEMPRESA = :pCodigoEmpresa and (") +
                  kLctoIncompleto + ") order by CHAVELCTOCTB limit 1",
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                const std::string chave = "(" + std::to_string(e) + ", " + std::to_string(l.AsLargeInt(0)) + ")";
                auto sem = [&](const char* coluna, const char* oque) {
                  Recusar("nulo", kLcto.Nome, chave, coluna, std::string("deixa o lançamento sem ") + oque,
                          kLcto.Objeto);
                };
                // A code read is refused here when it is no whole number.
                if (l.IsNull(1)) sem("CODIGOESTAB", "filial");
                l.AsLargeInt(1);
                if (l.IsNull(2)) sem("DATALCTOCTB", "data");
                if (l.IsNull(3) && l.IsNull(4))
                  throw Exception("Valores nulos em LCTOCTB, chave " + chave +
                                  ", colunas CONTACTBDEB e CONTACTBCRED deixam o lançamento sem conta: corrija o "
                                  "lançamento antes de imprimir.");
                if (!l.IsNull(3)) l.AsLargeInt(3);
                if (!l.IsNull(4)) l.AsLargeInt(4);
                if (l.IsNull(5)) sem("VALORLCTOCTB", "valor");
              });
    if (auto f = ForaDe(kLcto, "CODIGOESTAB", e, {}, d.Filiais)) RecusarFilial(kLcto, "CODIGOESTAB", e, *f);
    for (const char* lado : {"CONTACTBDEB", "CONTACTBCRED"})
      if (auto c = ForaDe(kLcto, lado, e, {}, d.Analiticas)) RecusarConta(kLcto, lado, e, *c);
  }

  void Gerenciais(int64_t e, TEmpresa& d) {
    LerLinhas(*C,
              std::string("select CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, "
                          "VALORLCTOGER from LCTOGER where CODIGOEMPRESA = :pCodigoEmpresa and (") +
                  kGerIncompleto + ") order by CHAVELCTOCTB, SEQLCTOGER limit 1",
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                const std::string chave = "(" + std::to_string(e) + ", " + std::to_string(l.AsLargeInt(0)) + ", " +
                                          std::to_string(l.AsLargeInt(1)) + ")";
                auto sem = [&](const char* coluna, const char* oque) {
                  Recusar("nulo", kGer.Nome, chave, coluna, std::string("deixa o lançamento gerencial sem ") + oque,
                          kGer.Objeto);
                };
                if (l.IsNull(2)) sem("DATALCTOCTB", "data");
                if (l.IsNull(3)) sem("CODIGOCENTROCUSTO", "centro de custo");
                l.AsLargeInt(3);
                if (l.IsNull(4)) sem("CONTACTB", "conta");
                l.AsLargeInt(4);
                const std::optional<int64_t> natureza =
                    l.IsNull(5) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(5));
                if (natureza != 1 && natureza != -1)
                  Recusar(Codigo(natureza), kGer.Nome, chave, "NATURLCTOCTB", "não é uma natureza (1 débito, -1 crédito)",
                          kGer.Objeto);
                if (l.IsNull(6)) sem("VALORLCTOGER", "valor");
              });
    if (auto c = ForaDe(kGer, "CODIGOCENTROCUSTO", e, {}, d.CentrosAnaliticos))
      RecusarCentro(kGer, "CODIGOCENTROCUSTO", e, *c);
    if (auto c = ForaDe(kGer, "CONTACTB", e, {}, d.Analiticas)) RecusarConta(kGer, "CONTACTB", e, *c);
  }

  // The opening balances, few rows a company: read whole.
  void Implantados(int64_t e, TEmpresa& d, bool gerencial) {
    LerFiliais(e, d);
    const TTabela& t = gerencial ? kImplGer : kImpl;
    const std::string centro = gerencial ? "CODIGOCENTROCUSTO, " : "";
    const std::string valor = gerencial ? "VALORSALDOGER" : "VALORSALDO";
    const std::string natureza = gerencial ? "NATURSALDOGER" : "NATUREZASALDO";
    struct TFalta {
      std::vector<std::string> Chave;
      std::string Valor, Coluna, Motivo, Corrija;
    };
    std::optional<TFalta> falta;
    LerLinhas(*C,
              "select CODIGOESTAB, CODIGOMOEDA, CONTACTB, " + centro + "DATASALDO, " + natureza + ", " + valor +
                  " from " + t.Nome + " where CODIGOEMPRESA = :pCodigoEmpresa order by CODIGOESTAB, CODIGOMOEDA, "
                  "CONTACTB, " + centro + "DATASALDO",
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                if (falta) return;
                const int n = gerencial ? 1 : 0;
                const int64_t filial = l.AsLargeInt(0), conta = l.AsLargeInt(2);
                std::vector<std::string> chave{std::to_string(e), std::to_string(filial),
                                               std::to_string(l.AsLargeInt(1)), std::to_string(conta)};
                if (gerencial) chave.push_back(std::to_string(l.AsLargeInt(3)));
                chave.push_back(FormatDateTime("yyyy-mm-dd", l.AsDateTime(3 + n)));
                const std::string objeto = t.Objeto;
                auto faltou = [&](std::string v, std::string coluna, std::string motivo, std::string corrija) {
                  falta = TFalta{chave, std::move(v), std::move(coluna), std::move(motivo), std::move(corrija)};
                };
                if (!d.Filiais.Contem(filial))
                  return faltou(std::to_string(filial), "CODIGOESTAB", "não é uma filial da empresa",
                                objeto + " ou o cadastro de filiais");
                if (!d.Analiticas.Contem(conta))
                  return faltou(std::to_string(conta), "CONTACTB",
                                ContaSintetica(e, conta)
                                    ? "é uma conta sintética do plano de contas da empresa, que não recebe lançamentos"
                                    : "não é uma conta do plano de contas da empresa",
                                objeto + " ou o plano de contas");
                if (gerencial && !d.CentrosAnaliticos.Contem(l.AsLargeInt(3)))
                  return faltou(std::to_string(l.AsLargeInt(3)), "CODIGOCENTROCUSTO",
                                CentroSintetico(e, l.AsLargeInt(3))
                                    ? "é um centro de custo sintético da empresa, que não recebe lançamentos"
                                    : "não é um centro de custo da empresa",
                                objeto + " ou o cadastro de centros de custo");
                const std::optional<int64_t> nat =
                    l.IsNull(4 + n) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(4 + n));
                if (nat != 1 && nat != -1)
                  return faltou(Codigo(nat), natureza, "não é uma natureza (1 débito, -1 crédito)", objeto);
                if (l.IsNull(5 + n)) return faltou("nulo", valor, "deixa " + objeto + " sem valor", objeto);
              });
    if (falta)
      Recusar(falta->Valor, t.Nome, "(" + Juntar(falta->Chave) + ")", falta->Coluna, falta->Motivo, falta->Corrija);
  }

  void Orcamentos(int64_t e, TEmpresa& d, bool gerencial) {
    LerFiliais(e, d);
    const TTabela& t = gerencial ? kOrcGer : kOrc;
    if (auto c = ForaDe(t, "CONTACTB", e, {}, d.Analiticas)) RecusarConta(t, "CONTACTB", e, *c);
    // The branches (and the centres) through the key, type by type (and
    // branch by branch): a company has few.
    TVarredura tipos = Varredura(t, "CODIGOTIPOORCAM", e, {});
    for (std::optional<int64_t> tipo = tipos.Desde(INT64_MIN); tipo; tipo = tipos.Desde(*tipo + 1)) {
      const std::pair<std::string, int64_t> doTipo{"CODIGOTIPOORCAM", *tipo};
      if (auto f = ForaDe(t, "CODIGOESTAB", e, {doTipo}, d.Filiais)) RecusarFilial(t, "CODIGOESTAB", e, *f, {doTipo});
      if (!gerencial) continue;
      // Centre 0 is a budget line of the account itself, not split among
      // centres (a listing shows its centre blank).
      const TFaixas centros = d.CentrosAnaliticos.Com(0);
      TVarredura filiais = Varredura(t, "CODIGOESTAB", e, {doTipo});
      for (std::optional<int64_t> f = filiais.Desde(INT64_MIN); f; f = filiais.Desde(*f + 1))
        if (auto c = ForaDe(t, "CODIGOCENTROCUSTO", e, {doTipo, {"CODIGOESTAB", *f}}, centros))
          RecusarCentro(t, "CODIGOCENTROCUSTO", e, *c, {doTipo, {"CODIGOESTAB", *f}});
    }
  }

  // The bank accounts (few a company: read whole) and the lines of the
  // bank and card statements, whose key begins with the branch and the
  // account: the branches, then each branch's accounts, and the lines
  // without a nature (1 debit, -1 credit) or an amount.
  void Bancos(int64_t e, TEmpresa& d) {
    LerFiliais(e, d);
    std::optional<std::pair<int64_t, std::pair<std::optional<int64_t>, std::optional<int64_t>>>> conta;
    LerLinhas(*C,
              "select CODIGOCONTABANCARIA, CODIGOESTAB, CONTACTB from BANCOCONTA where CODIGOEMPRESA = :pCodigoEmpresa "
              "order by CODIGOCONTABANCARIA",
              Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                if (conta) return;
                const std::optional<int64_t> filial =
                    l.IsNull(1) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(1));
                const std::optional<int64_t> c = l.IsNull(2) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(2));
                if (!filial || !d.Filiais.Contem(*filial) || !c || !d.Analiticas.Contem(*c))
                  conta = {l.AsLargeInt(0), {filial, c}};
              });
    if (conta) {
      const auto& [filial, c] = conta->second;
      const std::string chave = std::to_string(conta->first);
      if (!filial || !d.Filiais.Contem(*filial))
        Recusar(Codigo(filial), kBanco.Nome, chave, "CODIGOESTAB", "não é uma filial da empresa",
                std::string(kBanco.Objeto) + " ou o cadastro de filiais");
      if (!c) Recusar("nulo", kBanco.Nome, chave, "CONTACTB", "deixa a conta bancária sem conta contábil", kBanco.Objeto);
      if (!ContaSintetica(e, *c)) Zhsfuncoes_u::RecusarContaForaDoPlano(*c, kBanco.Nome, chave, "CONTACTB", kBanco.Objeto);
      Recusar(std::to_string(*c), kBanco.Nome, chave, "CONTACTB",
              "é uma conta sintética do plano de contas da empresa, que não recebe lançamentos",
              std::string(kBanco.Objeto) + " ou o plano de contas");
    }
    for (const TTabela* t : {&kExtrato, &kCartao}) {
      if (auto f = ForaDe(*t, "CODIGOESTAB", e, {}, d.Filiais)) RecusarFilial(*t, "CODIGOESTAB", e, *f);
      TVarredura filiais = Varredura(*t, "CODIGOESTAB", e, {});
      for (std::optional<int64_t> filial = filiais.Desde(INT64_MIN); filial; filial = filiais.Desde(*filial + 1))
        if (auto c = ForaDe(*t, "CONTACTB", e, {{"CODIGOESTAB", *filial}}, d.Analiticas))
          RecusarConta(*t, "CONTACTB", e, *c, {{"CODIGOESTAB", *filial}});
      LerLinhas(*C,
                "select " + std::string(t->Chave[1]) + ", " + t->Chave[2] + ", " + t->Chave[3] + ", NATURLCTO, " +
                    "case when VALORLCTO is null then 1 else 0 end from " + t->Nome +
                    " where CODIGOEMPRESA = :pCodigoEmpresa and (NATURLCTO is null or NATURLCTO not in (1, -1) or "
                    "VALORLCTO is null) order by " + t->Chave[1] + ", " + t->Chave[2] + ", " + t->Chave[3] + " limit 1",
                Variant(static_cast<long long>(e)), [&](const TnLinhaLida& l) {
                  const std::string chave = "(" + std::to_string(e) + ", " + std::to_string(l.AsLargeInt(0)) + ", " +
                                            std::to_string(l.AsLargeInt(1)) + ", " + std::to_string(l.AsLargeInt(2)) +
                                            ")";
                  const std::optional<int64_t> natureza =
                      l.IsNull(3) ? std::nullopt : std::optional<int64_t>(l.AsLargeInt(3));
                  if (natureza != 1 && natureza != -1)
                    Recusar(Codigo(natureza), t->Nome, chave, "NATURLCTO", "não é uma natureza (1 débito, -1 crédito)",
                            t->Objeto);
                  if (l.AsLargeInt(4) == 1)
                    Recusar("nulo", t->Nome, chave, "VALORLCTO", std::string("deixa ") + t->Objeto + " sem valor",
                            t->Objeto);
                });
    }
  }
};

TLugaresDaImpressao::TLugaresDaImpressao(TnConnection* conn, const std::string& empresas)
    : FConn(conn), F(std::make_shared<TEstado>()) {
  if (!FConn) return;
  F->C = FConn;
  std::vector<Nctbsfuncoes_u::TnFaixa> faixas;
  try {
    faixas = Nctbsfuncoes_u::LerIntervaloNumerico(Trim(empresas));
  } catch (const EConvertError&) {
    faixas.clear();  // a text the parameter's check lets by reads as every company
  }
  // Codes given one by one are the companies (the run refused a code no
  // company has before it began); a range is read from the companies.
  std::string cond;
  bool faixa = false;
  for (const Nctbsfuncoes_u::TnFaixa& f : faixas) {
    cond += (cond.empty() ? "" : " or ") + std::string("CODIGOEMPRESA between ") + std::to_string(f.De) + " and " +
            std::to_string(f.Ate);
    faixa = faixa || f.De != f.Ate;
  }
  if (!faixa && !faixas.empty()) {
    for (const Nctbsfuncoes_u::TnFaixa& f : faixas) F->Empresas.push_back(f.De);
    std::sort(F->Empresas.begin(), F->Empresas.end());
    F->Empresas.erase(std::unique(F->Empresas.begin(), F->Empresas.end()), F->Empresas.end());
  } else if (!cond.empty()) {
    F->CondicaoEmpresas = " where " + cond;
  }
  std::vector<std::string> tabelas;
  for (const TVigiada& v : kVigiadas) tabelas.push_back(v.Tabela);
  std::weak_ptr<TEstado> estado = F;
  FConn->Watch(std::move(tabelas), [estado](const std::vector<std::string>& lidas) {
    if (auto e = estado.lock()) e->Antes(lidas);
  });
}

TLugaresDaImpressao::~TLugaresDaImpressao() {
  if (FConn) FConn->Watch({}, nullptr);
}

}  // namespace Nlugares_u
}  // namespace nrw
