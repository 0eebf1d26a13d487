/*
 * Looks for days on which a company's debits and credits disagree, and turns such findings,
 * companies without a branch and accounts outside the chart into notices or exceptions; small
 * helpers format registrations and split periods. The search gathers candidate days from one-sided
 * entries and opening balances, then sums those days row by row in memory. Notices go to the
 * report passed in, while an unknown account ends in a thrown exception. Apart from constant
 * tables the functions share no state, so they can be called in any order.
 */
#include "host/ledger/zhsfuncoes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"

namespace nrw {
namespace Zhsfuncoes_u {

int QtdNiveis(const std::string& classif) { return Nctbsfuncoes_u::CountLevels(classif); }

std::string RetirarUltimoNivelClassificacao(const std::string& classif) {
  std::string c = Trim(classif);
  std::size_t p = c.rfind('.');
  // With no dot the only level is the last one, so nothing remains; a caller climbing the levels
  // can stop at the empty text.
  return p == std::string::npos ? std::string() : c.substr(0, p);
}

std::string FormatarInscrFederal(int& tipo, const std::string& numero, int, bool) {
  std::string digitos;
  for (char c : numero)
    if (c >= '0' && c <= '9') digitos += c;
  // Without a single digit there is nothing to format, and `tipo` keeps the caller's value.
  if (digitos.empty()) return Trim(numero);
  // The digit count wins over the kind passed in: 14 digits with `tipo` 1 leave as kind 2. Any
  // other count keeps the caller's kind.
  if (digitos.size() == 11) tipo = 1;
  else if (digitos.size() == 14) tipo = 2;
  else if (digitos.size() == 12) tipo = 3;
  return FormatarInscricao(tipo, digitos);
}

std::string FormatarInscricaoEstadual(const std::string& numero) {
  std::string t = Trim(numero);
  return t.empty() ? "ISENTO" : t;
}

std::string GetMenuAction(const std::string& acao) {
  static const std::pair<const char*, const char*> menus[] = {
      {"actTnCtbDMOpcaoIFRS", "Contabilidade > Configurações > Opção pelo IFRS"},
      {"actTnCtbDMOpcaoMoedaFuncional", "Contabilidade > Configurações > Opção pela Moeda Funcional"},
      {"actTnCtbDMFiltroLctoCtb", "Contabilidade > Lançamentos > Filtro de Lançamentos"},
  };
  for (const auto& [nome, caminho] : menus)
    if (SameText(acao, nome)) return caminho;
  return acao;
}

namespace {
// A day's debit or credit sum of a company, checked where it is read.
int64_t Centavos(double v, int empresa, double dia, const char* lado) {
  // The description is passed as a lambda, so its text is put together only if the conversion
  // calls for it, not for every sum.
  return ValorEmCentavos(v, [&] {
    return "LCTOCTB e SALDOIMPLANTADO, empresa " + std::to_string(empresa) + ", dia " + DateToStr(dia) +
           ", soma dos " + lado + " (VALORLCTOCTB, VALORSALDO)";
  });
}

// Each piece starts with " and ", so the result must follow an existing where condition. A bound
// of zero or less adds nothing, and the time of day is cut so that both end days are included
// whole.
std::string CondicaoDatas(const std::string& coluna, TDateTime ini, TDateTime fim) {
  std::string s;
  if (ini > 0) s += " and " + coluna + " >= " + Nutil::ValorParaSQL(Variant::Date(DateOf(ini)), ftDate);
  if (fim > 0) s += " and " + coluna + " <= " + Nutil::ValorParaSQL(Variant::Date(DateOf(fim)), ftDate);
  return s;
}
}  // namespace

std::vector<TnDiferencaLcto> BuscarDiferencasLcto(int codigoEmpresa, TDateTime dataInicial, TDateTime dataFinal,
                                                  bool porFilial) {
  // Starts with a comma because it is appended to select lists and order by clauses; empty, it
  // leaves them by day alone.
  const std::string estab = porFilial ? ", CODIGOESTAB" : "";
  using TChave = std::pair<double, int>;  // (day, branch)
  struct TSoma { double Deb = 0, Cred = 0; };
  // Holds opening balances and entries together. The key order (day, then branch) becomes the
  // order of the result, and a missing key starts at zero on both sides.
  std::map<TChave, TSoma> dias;
  // Holds days without the branch, even in a search per branch: one suspect branch has the entries
  // of every branch of that day read.
  std::set<double> datas;  // days whose entries must be summed

  // Days with an entry missing one of its accounts.
  auto unilaterais = Nutildb::Query(
      "select DATALCTOCTB" + estab + " from LCTOCTB where CODIGOEMPRESA = :pCodigoEmpresa and CONTACTBDEB is null" +
          CondicaoDatas("DATALCTOCTB", dataInicial, dataFinal) + " union select DATALCTOCTB" + estab +
          " from LCTOCTB where CODIGOEMPRESA = :pCodigoEmpresa and CONTACTBCRED is null" +
          CondicaoDatas("DATALCTOCTB", dataInicial, dataFinal),
      Variant(codigoEmpresa));
  for (unilaterais->First(); !unilaterais->Eof(); unilaterais->Next())
    if (!unilaterais->Fields(0)->IsNull()) datas.insert(DateOf(unilaterais->Fields(0)->AsDateTime()));

  // Opening balances (SALDOIMPLANTADO, national currency), summed per day
  // (and branch); their days are summed with the day's entries when they do
  // not balance. The rows are read and summed here, not summed by the
  // statement, which would take an amount or a nature that is not a number
  // for nothing: read, such a value is refused naming its row.
  auto abertura = Nutildb::Query(
      "select DATASALDO" + estab + ", NATUREZASALDO, VALORSALDO from SALDOIMPLANTADO "
      "where CODIGOEMPRESA = :pCodigoEmpresa and CODIGOMOEDA in (0, 1)" +
          CondicaoDatas("DATASALDO", dataInicial, dataFinal) + " order by DATASALDO" + estab,
      Variant(codigoEmpresa));
  // Index of the first column after the day and the optional branch. For opening balances it is
  // the nature, with the amount next; for entries it is the debit flag, followed by the credit
  // flag and the amount.
  const int nc = porFilial ? 2 : 1;
  std::set<TChave> diasAbertura;
  for (abertura->First(); !abertura->Eof(); abertura->Next()) {
    if (abertura->Fields(0)->IsNull()) continue;
    const double dia = DateOf(abertura->Fields(0)->AsDateTime());
    const int filial = porFilial ? abertura->Fields(1)->AsInteger() : 0;
    // Only a negative nature is a credit; null, zero and positive ones go to the debit side.
    const bool credito = !abertura->Fields(nc)->IsNull() && abertura->Fields(nc)->AsInteger() < 0;
    TSoma& s = dias[{dia, filial}];
    (credito ? s.Cred : s.Deb) += abertura->Fields(nc + 1)->AsFloat();
    diasAbertura.insert({dia, filial});
  }
  // A day whose opening balances agree needs no entries read on their account: an entry with both
  // accounts adds the same to each side and cannot upset them, and one-sided entries have already
  // put their day in `datas`.
  for (const TChave& k : diasAbertura) {
    const TSoma& s = dias[k];
    // Compared as whole cents, because sums of doubles can differ in their last bits: 0.1 + 0.2 is
    // not exactly 0.3.
    if (Centavos(s.Deb, codigoEmpresa, k.first, "débitos") != Centavos(s.Cred, codigoEmpresa, k.first, "créditos"))
      datas.insert(k.first);
  }

  // Whole-day sums of the candidate days, a bounded list of days per query;
  // the entries' rows read and summed here, as the opening balances are.
  std::vector<double> lista(datas.begin(), datas.end());
  // The days are distinct, so none falls into two batches and is summed twice. 1,200 days make
  // queries of 500, 500 and 200.
  for (std::size_t i = 0; i < lista.size(); i += 500) {
    std::string in;
    for (std::size_t k = i; k < lista.size() && k < i + 500; ++k)
      in += (in.empty() ? "" : ", ") + Nutil::ValorParaSQL(Variant::Date(lista[k]), ftDate);
    auto linhas = Nutildb::Query(
        "select DATALCTOCTB" + estab +
            ", case when CONTACTBDEB is not null then 1 else 0 end, case when CONTACTBCRED is not null then 1 else 0 "
            "end, VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = :pCodigoEmpresa and DATALCTOCTB in (" + in +
            ") order by DATALCTOCTB" + estab + ", CHAVELCTOCTB",
        Variant(codigoEmpresa));
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
      const double dia = DateOf(linhas->Fields(0)->AsDateTime());
      const int filial = porFilial ? linhas->Fields(1)->AsInteger() : 0;
      const double valor = linhas->Fields(nc + 2)->IsNull() ? 0.0 : linhas->Fields(nc + 2)->AsFloat();
      // Adds to the opening sums already stored under this key, so the totals cover both sources.
      TSoma& s = dias[{dia, filial}];
      if (linhas->Fields(nc)->AsInteger() == 1) s.Deb += valor;
      if (linhas->Fields(nc + 1)->AsInteger() == 1) s.Cred += valor;
    }
  }

  std::vector<TnDiferencaLcto> out;
  for (const auto& [k, s] : dias) {
    // Days with balanced opening sums are still in the map and drop out here, as do candidate days
    // whose one-sided entries cancel out.
    const int64_t deb = Centavos(s.Deb, codigoEmpresa, k.first, "débitos"),
                  cred = Centavos(s.Cred, codigoEmpresa, k.first, "créditos");
    if (deb == cred) continue;
    TnDiferencaLcto d;
    d.DataSaldo = k.first;
    d.CodigoEstab = k.second;
    d.ValorDeb = double(deb) / 100.0;
    d.ValorCred = double(cred) / 100.0;
    // Subtracted in cents before dividing: 15000 and 14990 give 10, hence 0.10, with no residue
    // from subtracting doubles.
    d.Diferenca = double(deb - cred) / 100.0;
    out.push_back(d);
  }
  return out;
}

namespace {

// "Empresa: 0000 NOME", the company as the notices name it.
std::string EmpresaDoAviso(int codigoEmpresa, const Variant& nome) {
  return "Empresa: " + FormatFloat("0000", codigoEmpresa) + " " + (nome.IsNull() ? "" : nome.AsString());
}

}  // namespace

void VerificarDiferencasLcto(int codigoEmpresa, TnrwReport* report) {
  if (!report) return;
  // Branches are taken together, so a day on which they differ but the company as a whole agrees
  // gives no notice.
  std::vector<TnDiferencaLcto> dif = BuscarDiferencasLcto(codigoEmpresa, 0, 0, false);
  if (dif.empty()) return;
  Variant nome = nDMSQLDataSet::PegarValorCampo("EMPRESA", "NOMEEMPRESA", "CODIGOEMPRESA = :pCodigoEmpresa",
                                                Variant(codigoEmpresa));
  std::string texto = Format(Zhconsts::nCtbSDiferencasLancamentos, {Variant(EmpresaDoAviso(codigoEmpresa, nome))});
  // The list is in date order, so the five earliest days are spelled out; with eight, the closing
  // text counts the other three.
  const std::size_t mostrar = 5;
  for (std::size_t i = 0; i < dif.size() && i < mostrar; ++i)
    texto += (i ? ", " : "") + Format(Zhconsts::nCtbSDiferencaDia, {Variant(DateToStr(dif[i].DataSaldo)),
                                                                    Variant(FormatFloat("#,##0.00", dif[i].ValorDeb)),
                                                                    Variant(FormatFloat("#,##0.00", dif[i].ValorCred))});
  if (dif.size() > mostrar) texto += Format(Zhconsts::nCtbSDiferencasOutrosDias, {Variant(int(dif.size() - mostrar))});
  report->MsgMensagem(1, texto + ".");
}

void AvisarEmpresasSemFilial(const std::string& empresas, TnrwReport* report) {
  if (!report) return;
  std::string sql = "select E.CODIGOEMPRESA, E.NOMEEMPRESA from EMPRESA E where not exists (select 1 from ESTAB F "
                    "where F.CODIGOEMPRESA = E.CODIGOEMPRESA)";
  // The filter is joined to the where clause above, so it has to come before the order by added on
  // the next line.
  if (!Trim(empresas).empty()) sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, Trim(empresas), {1}, true, 1);
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(sql + " order by E.CODIGOEMPRESA");
  for (ds->First(); !ds->Eof(); ds->Next())
    report->MsgMensagem(1, Format(Zhconsts::nCtbSEmpresaSemFilial,
                                  {Variant(EmpresaDoAviso(ds->Fields(0)->AsInteger(), ds->Fields(1)->Value()))}));
}

void RecusarContaForaDoPlano(int64_t conta, const std::string& tabela, const std::string& chave,
                             const std::string& coluna, const std::string& objeto) {
  throw Exception("Valor " + std::to_string(conta) + " em " + tabela + (chave.empty() ? "" : ", chave " + chave) +
                  ", coluna " + coluna + " não é uma conta do plano de contas da empresa: corrija " + objeto +
                  " ou o plano de contas antes de imprimir.");
}

// Tries the sources in up to two passes, first limited to `chave` when it is not zero, then by
// account alone. The first row found throws through the other overload, which ends the search.
void RecusarContaForaDoPlano(int codigoEmpresa, int64_t conta, int64_t chave) {
  // Where an account's sums come from, in the order looked at: the table,
  // its key columns, the one that numbers an entry, the columns that hold
  // an account, the order of its rows.
  struct TFonte {
    const char* Tabela;
    const char* Chave;
    // Null where no single column numbers the row; the pass by key skips those tables.
    const char* Numero;
    std::vector<const char*> Colunas;
    const char* Ordem;
  };
  // The order decides which row is named: entries come before balances, so the message points to a
  // source row rather than a stored sum whenever one exists.
  static const TFonte kFontes[] = {
      {"LCTOCTB", "CODIGOEMPRESA, CHAVELCTOCTB", "CHAVELCTOCTB", {"CONTACTBDEB", "CONTACTBCRED"},
       "DATALCTOCTB, CHAVELCTOCTB"},
      {"ZERAMENTOCTBMOEDA", "CODIGOEMPRESA, CHAVEZERAMENTO", "CHAVEZERAMENTO", {"CONTACTBDEB", "CONTACTBCRED"},
       "DATAZERAMENTO, CHAVEZERAMENTO"},
      {"SALDOIMPLANTADO", "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO", nullptr, {"CONTACTB"},
       "DATASALDO, CODIGOESTAB, CODIGOMOEDA"},
      {"SALDOCTBMENSAL", "CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOESTAB", nullptr, {"CONTACTB"},
       "MESSALDO, CODIGOESTAB"},
      {"SALDOCTB", "CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO", nullptr, {"CONTACTB"},
       "DATASALDO, CODIGOESTAB, TIPOLANCAMENTO"},
  };
  // In the order of the statement's parameters; the pass without a key binds only the first two.
  const Variant valores = VarArrayOf({Variant(static_cast<long long>(codigoEmpresa)),
                                      Variant(static_cast<long long>(conta)), Variant(static_cast<long long>(chave))});
  // The entry of the key given first, where one was; then any row.
  for (int porChave = chave != 0 ? 1 : 0; porChave >= 0; --porChave)
    for (const TFonte& f : kFontes) {
      if (porChave && !f.Numero) continue;
      for (const char* coluna : f.Colunas) {
        std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
            "select " + std::string(f.Chave) + " from " + f.Tabela + " where CODIGOEMPRESA = :pCodigoEmpresa and " +
                coluna + " = :pConta" + (porChave ? " and " + std::string(f.Numero) + " = :pChave" : "") +
                " order by " + f.Ordem + " limit 1",
            porChave ? valores : VarArrayOf({valores[0], valores[1]}));
        if (ds->IsEmpty()) continue;
        std::string texto;
        for (int i = 0; i < ds->FieldCount(); ++i) {
          const TField* c = ds->Fields(i);
          // Dates are written year first, whatever the display format; the other key columns use
          // their plain text.
          texto += (i ? ", " : "") +
                   (c->DataType() == ftDate ? FormatDateTime("yyyy-mm-dd", c->AsDateTime()) : c->AsString());
        }
        RecusarContaForaDoPlano(conta, f.Tabela, "(" + texto + ")", coluna);
      }
    }
  // No table holds the account, so the refusal goes out without a key. It must stay last: the
  // function is declared noreturn and may not fall off its end.
  RecusarContaForaDoPlano(conta, "SALDOCTB", "", "CONTACTB");
}

int MonthsBetween(TDateTime dataInicial, TDateTime dataFinal) {
  int y1, m1, d1, y2, m2, d2;
  DecodeDate(dataInicial, y1, m1, d1);
  DecodeDate(dataFinal, y2, m2, d2);
  // Days of the month play no part. November 2023 to February 2024 is 24290 - 24287 + 1 = 4.
  return (y2 * 12 + m2) - (y1 * 12 + m1) + 1;
}

std::unique_ptr<TnClientDataSet> GerarDataPeriodo(TDateTime dataInicial, TDateTime dataFinal, int tipo) {
  if (tipo != 1 && tipo != 3) throw EConvertError("Tipo de período inválido: " + IntToStr(tipo) + ".");
  auto tabela = std::make_unique<TnClientDataSet>();
  tabela->FieldDefs().Add("DataInicial", ftDate);
  tabela->FieldDefs().Add("DataFinal", ftDate);
  tabela->CreateDataSet();
  tabela->SetLogChanges(false);
  // Times are cut so that a start later in the day than the end cannot lose the last day.
  const TDateTime inicio = DateOf(dataInicial), fim = DateOf(dataFinal);
  for (TDateTime d = inicio; d <= fim;) {
    // From 15/01/2024 to 10/03/2024, kind 3 gives 15/01 to 31/01, 01/02 to 29/02 and 01/03 to
    // 10/03. DateOf removes the time that the month's end carries, which would otherwise pass into
    // the next start.
    TDateTime ate = tipo == 1 ? d : std::min(fim, DateOf(EndOfTheMonth(d)));
    tabela->Append();
    tabela->Fields(0)->SetAsDateTime(d);
    tabela->Fields(1)->SetAsDateTime(ate);
    tabela->Post();
    // Each row starts the day after the previous one ends, so there are no gaps or overlaps and
    // the loop always advances.
    d = ate + 1;
  }
  // Appending leaves the cursor on the last row; the caller receives the table at the first.
  tabela->First();
  return tabela;
}

}  // namespace Zhsfuncoes_u
}  // namespace nrw
