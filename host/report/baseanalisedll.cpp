/*
 * Fills a cursor of three period columns and turns its amounts into percentages and totals.
 * ImprimirInterno builds the cursor and caches its field indexes, GerarDatas derives the column
 * dates, SomarValorColuna adds up amounts by column or by date, and TotalizarAnalise rewrites the
 * rows in a final pass. The methods share the cursor, the period kind and DataFinal, where zero
 * means that no dates are set. SetPeriodo comes before GerarDatas, which comes before adding by
 * date; an amount added after the totals leaves them stale until they are computed again.
 */
#include "host/report/baseanalisedll.h"

#include <cmath>
#include <map>
#include <vector>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"

namespace nrw {

namespace {

// Each result divides 12, so periods tile the calendar year exactly; the integer divisions in
// GerarDatas and PegarDescricaoColuna depend on that. It is never zero.
int MesesDoPeriodo(TPeriodo p) {
  switch (p) {
    case tpBimestral: return 2;
    case tpTrimestral: return 3;
    case tpSemestral: return 6;
    case tpAnual: return 12;
    default: return 1;
  }
}

double Percentual(double valor, double base) { return base == 0 ? 0.0 : valor / base * 100.0; }

}  // namespace

TnrwBaseAnaliseDll::TnrwBaseAnaliseDll(TnrwReport* report) : TnrwBaseDll(report) {}
TnrwBaseAnaliseDll::~TnrwBaseAnaliseDll() = default;

void TnrwBaseAnaliseDll::CriarCursorDeDados(TnClientDataSet*) {}

// The indexes are looked up by name after creation, because the number of fields the derived class
// puts first is not fixed. A second call frees the previous cursor, so field pointers taken from
// it must not be kept.
void TnrwBaseAnaliseDll::ImprimirInterno() {
  FCursor = std::make_unique<TnClientDataSet>();
  CursorDeDados = FCursor.get();
  CriarCursorDeDados(CursorDeDados);
  TFieldDefs& defs = CursorDeDados->FieldDefs();
  for (int k = 1; k <= kColunas; ++k) defs.Add("VALOR" + IntToStr(k), ftFloat);
  for (int k = 1; k <= kColunas; ++k) defs.Add("PERCENTUAL" + IntToStr(k), ftFloat);
  defs.Add("VALORTOTAL", ftFloat);
  CursorDeDados->CreateDataSet();
  CursorDeDados->SetnLogChanges(false);
  for (int k = 0; k < kColunas; ++k) {
    ixValor[k] = CursorDeDados->FieldByName("VALOR" + IntToStr(k + 1))->Index();
    ixPercentual[k] = CursorDeDados->FieldByName("PERCENTUAL" + IntToStr(k + 1))->Index();
  }
  ixTotal = CursorDeDados->FieldByName("VALORTOTAL")->Index();
}

// ---- kind, period and dates ----

void TnrwBaseAnaliseDll::SetAnalise(int analise) {
  TipoAnalise = analise == taVertical ? taVertical : taHorizontal;
}

void TnrwBaseAnaliseDll::SetPeriodo(int periodo) {
  // The range is tested before the cast, so FPeriodo only ever receives a declared enum value
  // here.
  FPeriodo = periodo >= tpMensal && periodo <= tpAnual ? static_cast<TPeriodo>(periodo) : tpMensal;
  MesesPorColuna = static_cast<uint8_t>(MesesDoPeriodo(FPeriodo));
}

// The text is built from the current FPeriodo, so it has to be called again after the period
// changes.
void TnrwBaseAnaliseDll::TrocarTipoDeDadoData() {
  if (TnpqParamItem* item = Report->GetParams()->ParamUnCheck("pDataBase"))
    item->Help = "Data base: a terceira coluna é o período " + AnsiLowerCase(GetLabelPeriodo()) +
                 " que a contém; as duas primeiras, os períodos anteriores.";
}

void TnrwBaseAnaliseDll::GerarDatas() {
  MesesPorColuna = static_cast<uint8_t>(MesesDoPeriodo(FPeriodo));
  // Zeroed first, so a text that is not a date leaves the dates unset: ColunaDaData then answers 0
  // and the captions are empty.
  DataInicial = 0;
  DataFinal = 0;
  TDateTime base = 0;
  if (!TryStrToDateTime(Trim(RepParam("pDataBase")), base)) return;
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(base, ano, mes, dia);
  const int m = MesesPorColuna;
  // Integer division takes the month back to the start of its period: August in quarters gives (8
  // - 1) / 3 * 3 + 1 = 7, so July.
  const TDateTime terceira = EncodeDate(ano, (mes - 1) / m * m + 1, 1);
  // Every column lies within the calendar (years 1 to 9999), or the date is
  // refused naming its parameter.
  TDateTime inicio = 0, fim = 0;
  // The throw lands in the handler below, so a base year past the limit and a conversion error
  // from the date arithmetic share one refusal.
  try {
    // The analyses also read the year after the base's period.
    if (ano > 9998) throw EConvertError("");
    // For a base in August 2024 and quarters, the start is July less 6 months, 01/01/2024, and the
    // end is 30/09/2024. The floor drops the time of day that EndOfTheMonth carries.
    inicio = IncMonth(terceira, -(kColunas - 1) * m);
    fim = std::floor(EndOfTheMonth(IncMonth(terceira, m - 1)));
  } catch (const EConvertError&) {
    RecusarParametro(Report->GetParams(), "pDataBase", RepParam("pDataBase"),
                     "Os períodos da análise saem do calendário (anos 1 a 9999).");
  }
  int anoInicio = 0, mesInicio = 0, diaInicio = 0;
  DecodeDate(inicio, anoInicio, mesInicio, diaInicio);
  if (anoInicio < 1) return;  // no calendar before year 1
  // The members are set together and last, so no early exit leaves one date without the other.
  DataInicial = inicio;
  DataFinal = fim;
}

// There is no check on k or on unset dates; callers test DataFinal and the column range first.
TDateTime TnrwBaseAnaliseDll::InicioColuna(int k) const { return IncMonth(DataInicial, (k - 1) * MesesPorColuna); }
TDateTime TnrwBaseAnaliseDll::FimColuna(int k) const {
  return std::floor(EndOfTheMonth(IncMonth(InicioColuna(k), MesesPorColuna - 1)));
}

// ---- values ----

void TnrwBaseAnaliseDll::SomarValorColuna(int coluna, double valor) {
  if (coluna < 1 || coluna > kColunas || !CursorDeDados) return;
  TField* f = CursorDeDados->Fields(ixValor[coluna - 1]);
  // Null counts as zero, so the first amount on a new row needs no preparation. Posting is left to
  // the caller.
  f->SetAsFloat((f->IsNull() ? 0.0 : f->AsFloat()) + valor);
}

int TnrwBaseAnaliseDll::ColunaDaData(TDateTime data) const {
  if (DataFinal == 0) return 0;
  // Column ends are midnight values, so an amount stamped in the afternoon of a period's last day
  // would match no column without this floor.
  const TDateTime dia = std::floor(data);
  for (int k = 1; k <= kColunas; ++k)
    if (dia >= InicioColuna(k) && dia <= FimColuna(k)) return k;
  return 0;
}

void TnrwBaseAnaliseDll::SomarValorColuna(TDateTime data, double valor) {
  // A date outside the columns becomes column 0, which the other overload discards.
  SomarValorColuna(ColunaDaData(data), valor);
}

double TnrwBaseAnaliseDll::PegarValorColuna(int coluna) const {
  if (coluna < 1 || coluna > kColunas || !CursorDeDados) return 0;
  TField* f = CursorDeDados->Fields(ixValor[coluna - 1]);
  return f->IsNull() ? 0.0 : f->AsFloat();
}

double TnrwBaseAnaliseDll::PegarPercentualColuna(int coluna) const {
  if (coluna < 1 || coluna > kColunas || !CursorDeDados) return 0;
  TField* f = CursorDeDados->Fields(ixPercentual[coluna - 1]);
  return f->IsNull() ? 0.0 : f->AsFloat();
}

// Reads the Null that Totalizar leaves. PegarPercentualColuna flattens it to 0, so this test is
// what tells a missing base from a true 0%.
bool TnrwBaseAnaliseDll::PercentualSemBase(int coluna) const {
  if (coluna < 1 || coluna > kColunas || !CursorDeDados) return true;
  return CursorDeDados->Fields(ixPercentual[coluna - 1])->IsNull();
}

double TnrwBaseAnaliseDll::PegarValorTotal() const {
  if (!CursorDeDados) return 0;
  TField* f = CursorDeDados->Fields(ixTotal);
  return f->IsNull() ? 0.0 : f->AsFloat();
}

// In horizontal analysis the values 200, 250 and 150 give 100, 125 and 75 with a total of 600. In
// vertical analysis a null reference makes the base zero, so the row's percentages are cleared
// while its total is still written.
void TnrwBaseAnaliseDll::Totalizar(const std::function<const double*(TnClientDataSet*)>& referencia) {
  TnClientDataSet* c = CursorDeDados;
  if (!c) return;
  c->SetSavePoint();
  for (c->First(); !c->Eof(); c->Next()) {
    double v[kColunas];
    double total = 0;
    for (int k = 0; k < kColunas; ++k) total += v[k] = PegarValorColuna(k + 1);
    const double* ref = referencia ? referencia(c) : nullptr;
    c->Edit();
    for (int k = 0; k < kColunas; ++k) {
      // A percentage whose base is zero has no value (Null): it prints blank.
      // The base is a sum of amounts: one that prints 0,00 (months that
      // cancel out leave a binary residue) is zero.
      const double base = TipoAnalise == taVertical ? (ref ? ref[k] : 0.0) : v[0];
      if (Nutil::RoundValor(base, 2) == 0)
        c->Fields(ixPercentual[k])->Clear();
      else
        c->Fields(ixPercentual[k])->SetAsFloat(Percentual(v[k], base));
    }
    c->Fields(ixTotal)->SetAsFloat(total);
    c->Post();
  }
  c->RestoreSavePoint();
}

void TnrwBaseAnaliseDll::TotalizarAnalise() {
  TnClientDataSet* c = CursorDeDados;
  if (!c) return;
  if (TipoAnalise != taVertical) {
    Totalizar(nullptr);
    return;
  }
  // The group rows' values, by classification, then each row against its group.
  using TValores = std::vector<double>;
  // Two passes are needed because a row may come before its group's row in the cursor; the map
  // must be complete before the first percentage is computed.
  std::map<std::string, TValores> grupos;
  TField* classif = c->FindField("CLASSIFCONTA");
  if (classif) {
    c->SetSavePoint();
    for (c->First(); !c->Eof(); c->Next()) {
      const std::string cl = Trim(classif->AsString());
      // A group row is one whose classification is its own group; blank classifications are
      // skipped.
      if (cl.empty() || cl != Nrwutilapp::PegarGrupoClassif(cl)) continue;
      TValores& g = grupos[cl];
      // Assigns rather than adds: if two rows carry the same group classification, the later one
      // wins.
      g.assign(kColunas, 0.0);
      for (int k = 0; k < kColunas; ++k) g[std::size_t(k)] = PegarValorColuna(k + 1);
    }
    c->RestoreSavePoint();
  }
  // Reads the classification of the row Totalizar stands on. The returned pointer stays valid
  // because the map no longer changes during this pass.
  Totalizar([&](TnClientDataSet*) -> const double* {
    if (!classif) return nullptr;
    auto it = grupos.find(Nrwutilapp::PegarGrupoClassif(Trim(classif->AsString())));
    return it == grupos.end() ? nullptr : it->second.data();
  });
}

void TnrwBaseAnaliseDll::TotalizarAnalise(double valorChave, const std::string& campoChave) {
  TnClientDataSet* c = CursorDeDados;
  if (!c) return;
  if (TipoAnalise != taVertical) {
    Totalizar(nullptr);
    return;
  }
  double ref[kColunas] = {0, 0, 0};
  bool achou = false;
  TField* chave = c->FindField(campoChave);
  c->SetSavePoint();
  for (c->First(); !c->Eof(); c->Next()) {
    // The key is compared exactly, without tolerance, and the search stops at the first match, so
    // later duplicates are ignored.
    if (valorChave == 0 || (chave && !chave->IsNull() && chave->AsFloat() == valorChave)) {
      for (int k = 0; k < kColunas; ++k) ref[k] = PegarValorColuna(k + 1);
      achou = true;
      break;
    }
  }
  c->RestoreSavePoint();
  // Every row gets the same reference, copied out beforehand because the cursor moves on. If no
  // row matched, all percentages stay blank.
  Totalizar([&](TnClientDataSet*) -> const double* { return achou ? ref : nullptr; });
}

// ---- captions ----

std::string TnrwBaseAnaliseDll::PegarDescricaoColuna(int coluna) const {
  if (DataFinal == 0 || coluna < 1 || coluna > kColunas) return "";
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(InicioColuna(coluna), ano, mes, dia);
  const std::string a = IntToStr(ano);
  // The period's number within its year: a quarter starting in July gives (7 - 1) / 3 + 1 = 3,
  // shown as "3º Trim".
  const int ordem = (mes - 1) / MesesPorColuna + 1;
  switch (FPeriodo) {
    case tpBimestral: return IntToStr(ordem) + "º Bim/" + a;
    case tpTrimestral: return IntToStr(ordem) + "º Trim/" + a;
    case tpSemestral: return IntToStr(ordem) + "º Sem/" + a;
    case tpAnual: return a;
    default: return FormatDateTime("mm/yyyy", InicioColuna(coluna));
  }
}

std::string TnrwBaseAnaliseDll::GetLabelPeriodo() const {
  switch (FPeriodo) {
    case tpBimestral: return "Bimestral";
    case tpTrimestral: return "Trimestral";
    case tpSemestral: return "Semestral";
    case tpAnual: return "Anual";
    default: return "Mensal";
  }
}

std::string TnrwBaseAnaliseDll::GetLabelTipoAnalise() const {
  return TipoAnalise == taVertical ? "Vertical" : "Horizontal";
}

}  // namespace nrw
