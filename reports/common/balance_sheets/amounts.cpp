/*
 * Prepares balance sheet figures: prints amounts and note references, builds the row filter for
 * the balance groups, and works out the result not yet closed into equity. The two small classes
 * each keep one query table, run on first use and refreshed afterwards for another company. The
 * free functions work directly on the caller's table and move its cursor, and some also change its
 * filter. The open result is summed from the result groups in whole cents, turned to the liability
 * group's sign, and then either returned or added as a row of its own. The asset and liability
 * totals can be compared at the end.
 */
#include "reports/common/balance_sheets/amounts.h"

#include <array>
#include <cmath>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw::balanco {

// The sign is tested after rounding, so -0.004 gets no parenthesis. For a negative amount the
// returned text has only the opening parenthesis; the closing one goes to the separate item, and
// without that item it is not printed.
std::string FormatarValor(double valor, TnpqParamItem* parenteses) {
  double centavos = Nutil::RoundValor(valor, 2);
  if (centavos < 0) {
    if (parenteses) parenteses->SetValue(")");
    return "(" + FormatFloat(kMascaraValor, std::fabs(centavos));
  }
  // Clears the ")" that an earlier negative amount may have left in the item.
  if (parenteses) parenteses->SetValue("");
  // A negative amount that rounds to zero prints as a plain zero.
  return FormatFloat(kMascaraValor, centavos == 0 ? 0.0 : centavos);
}

// ---- explanatory-note references ----

TnNotasExplicativas::~TnNotasExplicativas() { Nutildb::DestruirSQL(FTabela); }

// A blank interval loads nothing, and descriptions then stay without notes. The interval enters
// the SQL text on the first load only; later calls just bind another company, so one object serves
// one interval.
void TnNotasExplicativas::CarregarIndicesNotas(int empresa, const std::string& intervalo) {
  if (Trim(intervalo).empty()) return;
  Variant valores(VariantArray{Variant(static_cast<long long>(empresa))});
  if (FTabela) {
    Nutildb::RefreshSQL(FTabela, valores);
  } else {
    // The interval is checked and quoted by FilterInterval before any query runs.
    std::string faixa =
        Nutilinclusao::FilterInterval({"SEQUENCIA"}, intervalo, {1}, true, 1);
    FTabela = Nutildb::ExecutarSQL(
        "select CONTACTB, SEQINDICE from RELACNOTAEXPLINDICEPLESPEC where CODIGOEMPRESA = "
        ":pCODIGOEMPRESA " + faixa + " order by CONTACTB, SEQINDICE",
        valores, true, false, -1, "", nullptr, true);
  }
  // The range set in DescricaoComNotas works on the leading index field, so CONTACTB must come
  // first; SEQINDICE then gives the order of the notes.
  FTabela->SetIndexFieldNames("CONTACTB;SEQINDICE");
  FCampoConta = FTabela->FieldByName("CONTACTB");
  FCampoIndice = FTabela->FieldByName("SEQINDICE");
  FTabela->First();
}

// Appends the account's note numbers: "Caixa" with notes 3 and 5 becomes "Caixa (3)(5)". Without a
// loaded table, or without notes, the description comes back unchanged. Although const, it moves
// the cursor of the held table.
std::string TnNotasExplicativas::DescricaoComNotas(const std::string& descricao,
                                                   double contaCtb) const {
  std::string resultado = descricao;
  if (!FTabela || !FCampoConta || !FCampoIndice) return resultado;
  Variant conta(static_cast<long long>(std::llround(contaCtb)));
  // Lifts the range on every way out, so the next account does not search inside this one's rows.
  struct Faixa {
    TnClientDataSet* T;
    ~Faixa() { T->CancelRange(); }
  } faixa{FTabela};
  FTabela->SetRange({conta}, {conta});
  bool primeira = true;
  for (FTabela->First(); !FTabela->Eof(); FTabela->Next()) {
    resultado += primeira ? " (" : "(";
    resultado += FCampoIndice->AsString() + ")";
    primeira = false;
  }
  return resultado;
}

// ---- asset and liability groups ----

TnGruposBalanco::~TnGruposBalanco() { Nutildb::DestruirSQL(FContasAtivoPassivo); }

// Builds a condition on the first digit of the classification. With groups 1 and 2 in use and 3 of
// type 3, an empty filter gives "(ClassifConta like '1%' or ClassifConta like '2%') and (0 = 0)".
std::string TnGruposBalanco::FiltroGruposBalanco(const std::string& filtro, int empresa) {
  Variant valores(VariantArray{Variant(static_cast<long long>(empresa))});
  if (FContasAtivoPassivo) {
    Nutildb::RefreshSQL(FContasAtivoPassivo, valores);
  } else {
    std::string sql = " select ";
    for (int n = 1; n <= 9; ++n) {
      std::string g = IntToStr(n);
      if (n > 1) sql += ", ";
      // Type 3, the result groups, becomes null, so the loop below drops these together with the
      // groups that have no type.
      sql += "case when (TipoGrupo" + g + " = 3) then null else TipoGrupo" + g + " end as G" + g;
    }
    sql += " from CfgPlanoEspec where CodigoEmpresa = :pCodigoEmpresa order by CodigoEmpresa ";
    FContasAtivoPassivo = Nutildb::ExecutarSQL(sql, valores, false, true, -1, "", nullptr, true);
  }
  FContasAtivoPassivo->First();
  std::string resultado;
  if (!FContasAtivoPassivo->Eof()) {
    for (int n = 1; n <= 9; ++n) {
      std::string g = IntToStr(n);
      if (Trim(FContasAtivoPassivo->FieldByName("G" + g)->AsString()).empty()) continue;
      if (!resultado.empty()) resultado += " or ";
      resultado += "ClassifConta like '" + g + "%'";
    }
  }
  // The neutral "0 = 0" keeps the SQL valid when there is no filter, and the parentheses keep an
  // "or" inside the caller's filter from widening the group condition. With no usable group, "1=2"
  // selects no row.
  std::string f = filtro.empty() ? "0 = 0" : filtro;
  if (resultado.empty()) return "(1=2) and (" + f + ")";
  return "(" + resultado + ") and (" + f + ")";
}

// ---- synthetic rows ----

void ZerarContasSinteticas(TnClientDataSet* dados) {
  // The filter on TIPOCONTA 1 is still set on return, so the caller sees only the synthetic rows
  // until it changes it.
  dados->SetFiltered(false);
  dados->SetFilter("TIPOCONTA = 1");
  dados->SetFiltered(true);
  TField* campos[] = {dados->FieldByName("Movimento"), dados->FieldByName("SaldoAnterior"),
                      dados->FieldByName("SaldoAtual"), dados->FieldByName("Debito"),
                      dados->FieldByName("Credito")};
  // The rows are marked first: a table sorted on an amount moves a row when
  // it is posted, and a plain walk would then skip or repeat rows.
  std::vector<TnClientDataSet::TBookmark> linhas;
  linhas.reserve(dados->RecordCount());
  for (dados->First(); !dados->Eof(); dados->Next()) linhas.push_back(dados->GetBookmark());
  for (TnClientDataSet::TBookmark b : linhas) {
    if (!dados->GotoBookmark(b)) continue;
    dados->Edit();
    for (TField* c : campos) c->SetAsFloat(0);
    dados->Post();
  }
  dados->First();
}

// Looks below the current row for a nonzero balance; the row's own balance does not count. The
// table must be in classification order, because the first row outside the prefix ends the search.
// The save point puts the cursor back on every exit.
bool TemDescendenteComSaldo(TnClientDataSet* dados, TField* classif, TField* saldo) {
  dados->SetSavePoint();
  struct TVolta {
    TnClientDataSet* D;
    ~TVolta() { D->RestoreSavePoint(); }
  } volta{dados};
  const std::string raiz = Trim(classif->AsString());
  for (dados->Next(); !dados->Eof(); dados->Next()) {
    if (!StartsText(raiz, Trim(classif->AsString()))) return false;
    if (saldo->AsFloat() != 0) return true;
  }
  return false;
}

// ---- the result not yet closed ----

int TipoBalancoLinha(double contaCtb) {
  // The added result row has a reserved number instead of a chart account, so it is answered
  // before the chart is asked.
  if (contaCtb == kContaResultadoNaoEncerrado) return Nutilctb_u::kBalancoResultado;
  return Nutilctb_u::ControleCTB().DadosConta(contaCtb).TipoBalanco;
}

namespace {

// Group types and natures of the chart, and the liability group ("" when none).
struct TGruposResultado {
  // Indexed by group digit 1 to 9. Entry 0 stays 0, so a classification of group 0 is never taken
  // for a result group.
  int Tipo[10] = {0};
  std::array<int, 10> Natureza{};
  std::string Passivo;
};

// Without a configuration row or a group of type 2, Passivo stays empty and the natures stay 0;
// both callers stop on that before using them. If several groups have type 2, the last one counts.
TGruposResultado LerGruposResultado(int empresa) {
  TGruposResultado g;
  std::string campos;
  for (int n = 1; n <= 9; ++n) campos += (n > 1 ? ", " : "") + std::string("TIPOGRUPO") + IntToStr(n);
  auto cfg = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                            Variant(static_cast<long long>(empresa)));
  if (cfg->IsEmpty()) return g;
  for (int n = 1; n <= 9; ++n) {
    g.Tipo[n] = cfg->Fields(n - 1)->IsNull() ? 0 : cfg->Fields(n - 1)->AsInteger();
    if (g.Tipo[n] == 2) g.Passivo = IntToStr(n);
  }
  if (!g.Passivo.empty()) g.Natureza = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  return g;
}

// Debit-positive cents of the result groups' analytic rows, before and at the end.
void SomarResultado(TnClientDataSet* dados, const TGruposResultado& g, long long& anterior, long long& atual) {
  anterior = atual = 0;
  TField* fClassif = dados->FieldByName("CLASSIFCONTA");
  TField* fTipo = dados->FieldByName("TIPOCONTA");
  TField* fAnt = dados->FindField("SALDOANTERIOR");
  TField* fSaldo = dados->FieldByName("SALDOATUAL");
  TField* fEstab = dados->FindField("CODIGOESTAB");
  for (dados->First(); !dados->Eof(); dados->Next()) {
    // Only analytic rows count, since titles already contain their amounts. Where the table has a
    // CODIGOESTAB column, only rows with 0 in it are taken.
    if (fTipo->AsInteger() != 2 || (fEstab && fEstab->AsInteger() != 0)) continue;
    const int n = Nctbsfuncoes_u::GrupoClassificacao(Trim(fClassif->AsString()));
    if (g.Tipo[n] != 3) continue;
    auto onde = [&](TField* f) { return "saldo da conta " + Trim(fClassif->AsString()) + ", " + f->FieldName(); };
    // A table without SALDOANTERIOR leaves the earlier sum at 0.
    if (fAnt) anterior += ValorEmCentavos(fAnt->AsFloat(), [&] { return onde(fAnt); }) * g.Natureza[std::size_t(n)];
    atual += ValorEmCentavos(fSaldo->AsFloat(), [&] { return onde(fSaldo); }) * g.Natureza[std::size_t(n)];
  }
}

}  // namespace

// Sums the rows the table shows under its current filter and leaves the cursor at the end. A null
// table or a chart without a liability group gives zeros.
TResultadoAberto ResultadoNaoEncerrado(TnClientDataSet* dados, int empresa) {
  TResultadoAberto r;
  if (!dados) return r;
  const TGruposResultado g = LerGruposResultado(empresa);
  if (g.Passivo.empty()) return r;
  long long anterior = 0, atual = 0;
  SomarResultado(dados, g, anterior, atual);
  // A closing entry would carry the same debit-positive balance into equity.
  const int sinal = g.Natureza[std::size_t(StrToInt(g.Passivo))];
  // With nature -1 for revenue and liabilities and 1 for expenses, revenue of 500.00 and expenses
  // of 300.00 sum to -20000 cents; times -1 this gives 200.00, a profit that increases the
  // liability side.
  r.Anterior = double(anterior * sinal) / 100.0;
  r.Atual = double(atual * sinal) / 100.0;
  return r;
}

// Adds the open result as an analytic row under equity and raises the titles above it; returns the
// amount, or 0 when no row was added. Call it once per loaded table: the result groups keep their
// balances, so a second call would add the amount again. The caller's index is restored, but its
// filter is not.
double IncluirResultadoNaoEncerrado(TnClientDataSet* dados, int empresa) {
  if (!dados) return 0;
  const TGruposResultado g = LerGruposResultado(empresa);
  if (g.Passivo.empty()) return 0;
  auto pl = Nutildb::Query(
      "select P.CLASSIFCONTA from DEFPLANOESPEC D join PLANOESPEC P on P.CODIGOEMPRESA = D.CODIGOEMPRESA and "
      "P.CONTACTB = D.CONTACTB where D.CODIGOEMPRESA = :pCodigoEmpresa and D.TIPOCONTA = 7",
      Variant(static_cast<long long>(empresa)));
  std::string pai = pl->IsEmpty() ? std::string() : Trim(pl->Fields(0)->AsString());
  // The configured account is used only if it lies in the liability group; otherwise the group's
  // root stands in until a better title is found below.
  if (pai.empty() || Nctbsfuncoes_u::GrupoClassificacao(pai) != StrToInt(g.Passivo)) pai = g.Passivo;

  const std::string indice = dados->GetIndexFieldNames();
  struct TVolta {
    TnClientDataSet* D;
    std::string I;
    ~TVolta() { D->SetIndexFieldNames(I); }
  } volta{dados, indice};
  dados->SetFiltered(false);
  dados->SetFilter("");
  // FindKey below searches by classification and needs this index.
  dados->SetIndexFieldNames("CLASSIFCONTA");
  long long anterior = 0, atual = 0;
  SomarResultado(dados, g, anterior, atual);
  if (atual == 0) return 0;
  // Without the equity account: the last title one level below the
  // liability group's root (equity closes the group in a chart).
  if (pai == g.Passivo) {
    const std::string raiz = pai + ".";
    std::string ultimo;
    for (dados->First(); !dados->Eof(); dados->Next()) {
      const std::string c = Trim(dados->FieldByName("CLASSIFCONTA")->AsString());
      if (dados->FieldByName("TIPOCONTA")->AsInteger() != 1 || c.rfind(raiz, 0) != 0 ||
          c.find('.', raiz.size()) != std::string::npos)
        continue;
      // The longer text wins before the alphabetical order is asked, so "2.10" comes after "2.9".
      if (c.size() > ultimo.size() || (c.size() == ultimo.size() && c > ultimo)) ultimo = c;
    }
    if (!ultimo.empty()) pai = ultimo;
  }
  const double valor = double(atual * g.Natureza[std::size_t(StrToInt(g.Passivo))]) / 100.0;
  TField* fClassif = dados->FieldByName("CLASSIFCONTA");
  TField* fTipo = dados->FieldByName("TIPOCONTA");
  TField* fSaldo = dados->FieldByName("SALDOATUAL");
  // The widest classification one level below the parent.
  std::string ultimoFilho;
  const std::string prefixo = pai + ".";
  for (dados->First(); !dados->Eof(); dados->Next()) {
    const std::string c = Trim(fClassif->AsString());
    if (c.rfind(prefixo, 0) != 0) continue;
    std::string filho = c.substr(0, c.find('.', prefixo.size()));
    if (filho.size() > ultimoFilho.size() || (filho.size() == ultimoFilho.size() && filho > ultimoFilho)) ultimoFilho = filho;
  }
  // The new level: the last one's number plus one, as wide as it ("2.3.03"
  // gives "2.3.04"; no account below the parent gives "<pai>.01").
  std::string nivel = "01";
  if (!ultimoFilho.empty()) {
    const std::string ultimo = ultimoFilho.substr(prefixo.size());
    long long n = 0;
    bool numero = !ultimo.empty() && ultimo.size() < 18;
    for (char ch : ultimo) numero = numero && ch >= '0' && ch <= '9';
    if (numero) n = std::stoll(ultimo);
    // "03" gives 4, padded to "04"; "99" gives "100", one digit wider. A level that is not a
    // number gets a "9" appended instead.
    nivel = IntToStr(int(n + 1));
    while (nivel.size() < ultimo.size()) nivel = "0" + nivel;
    if (!numero) nivel = ultimo + "9";
  }
  const std::string classif = prefixo + nivel;
  // Every title above the new row takes the amount.
  for (std::string acima = pai; !acima.empty(); acima = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(acima)) {
    // A level without a row is skipped and the climb goes on: from "2.3" to "2", where the missing
    // dot ends it.
    if (!dados->FindKey({Variant(acima)})) continue;
    dados->Edit();
    fSaldo->SetAsFloat(Nutil::RoundValor(fSaldo->AsFloat() + valor, 2));
    dados->Post();
    if (acima.find('.') == std::string::npos) break;
  }
  dados->Append();
  // Numeric fields start at 0 rather than null. This must come before the assignments below, which
  // it would otherwise wipe out; SALDOANTERIOR and the movement columns stay 0 in this row.
  for (int i = 0; i < dados->FieldCount(); ++i) {
    TField* f = dados->Fields(i);
    if (f->DataType() == ftFloat || f->DataType() == ftInteger) f->SetAsFloat(0);
  }
  fClassif->SetAsString(classif);
  dados->FieldByName("CONTACTB")->SetAsFloat(kContaResultadoNaoEncerrado);
  dados->FieldByName("DESCRCONTA")->SetAsString(kDescrResultadoNaoEncerrado);
  fTipo->SetAsInteger(2);
  fSaldo->SetAsFloat(valor);
  dados->Post();
  return valor;
}

// Reports a difference between the two sides as a message and changes nothing. A blank description
// on either side skips the check. Totals are compared in whole cents, and the difference is shown
// without a sign: 1,000.00 against 999.90 gives 0.10 either way round.
void ConferirTotaisDoBalanco(TnrwReport& report, int empresa, const std::string& nomeEmpresa, TDateTime data,
                             const std::string& descrAtivo, double ativo, const std::string& descrPassivo,
                             double passivo) {
  if (Trim(descrAtivo).empty() || Trim(descrPassivo).empty()) return;
  auto centavos = [](double v) { return ValorEmCentavos(v, [] { return std::string("total do balanço"); }); };
  const int64_t a = centavos(ativo), p = centavos(passivo);
  if (a == p) return;
  auto texto = [](int64_t c) { return FormatFloat("#,##0.00", double(c) / 100.0); };
  report.MsgMensagem(0, "Empresa: " + FormatFloat("0000", empresa) + " " + nomeEmpresa + " - O balanço em " +
                            DateToStr(data) + " não fecha: " + AnsiUpperCase(Trim(descrAtivo)) + " " + texto(a) + ", " +
                            AnsiUpperCase(Trim(descrPassivo)) + " " + texto(p) + ", diferença de " +
                            texto(a > p ? a - p : p - a) +
                            ". Confira os lançamentos da empresa (o relatório Diferenças de Lançamentos lista os "
                            "dias em que débitos e créditos diferem).");
}

}  // namespace nrw::balanco
