// Ledger by cost centre (Razão Gerencial): the management ledger that crosses
// the chart of accounts with the cost centres, each account with its centres
// below it ("pTipoMesclarPlano" 2) or each centre with its accounts. For each
// group its heading and previous balance; for each sub-group its heading,
// previous balance, entry lines with the sub-group's running balance (from
// the previous balance above them to the closing balance below), and
// closing balance at the period's end; day or group totals on request; signatures per company.
// Every printed entry and balance line is also a row of the export table
// that replaces the report's main query.
//
// The rows come from the management ledger provider, one company at a time,
// or, with "pClientRefer", from a dataset the caller prepared (passed by its
// handle), of which each company prints the rows of its own CODIGOEMPRESA.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/books/caller_rows.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/mgmt_ledger_columns.h"
#include "reports/common/books/routines.h"

using namespace nrw;

namespace {

const char* const kMascara = "#,##0.00";
const TColor kCorFimPagina = TColor(0xDDDDDD);

std::string Valor(double v) { return FormatFloat(kMascara, v); }

// Mask of a balance by its nature: the first part formats positive values and zero.
std::string DefinirMascaraNatureza(int natureza) { return natureza == 1 ? "#,##0.00D;#,##0.00C" : "#,##0.00C;#,##0.00D"; }

bool Contem(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// Account and centre of a balance line's export row.
struct TRecCabecalho {
  std::string Conta, Centro, ClassifConta, ClassifCentro;
};

}  // namespace

class TnRptLedgerCostCenter : public livros::TnLivroRazaoGer {
public:
  using TnLivroRazaoGer::TnLivroRazaoGer;

  std::string Versao() override { return "[versao: 1.1.30.0]"; }
  void ImprimirInterno() override;

private:
  // ---- pages and layout ----
  void AjustarColunas();
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void EncerrarPagina();
  void ImprimirSecao(int secao);
  void ImprimirLinhaEntrada();
  void ImprimirCabecalhoGrupo(const std::string& texto, const std::string& marca);
  void ImprimirCabecalhoSubGrupo(const std::string& texto);
  void FecharGrupo();

  // ---- export ----
  void CriarDadosExportacao();
  void ExportarLancamento();
  void ExportarSaldo(const TRecCabecalho& rec);

  // ---- lines ----
  void ImprimirGrupo();
  void ImprimirSubGrupo();
  void ImprimirLancamento();
  void VerificarTotais();
  void ImprimirTotal(const std::string& legenda);
  void ColunasSaldo(double saldo, int natureza);
  void ImprimirSaldoAtualDetalhe();
  void ImprimirSaldoAtualGrupo();
  void LimparVariaveis();
  void Fechar();

  bool Grupo(int nivelConta) const;  // the "pListarSaldo" level prints at the group level
  int NivelDetalhe() const { return FTipoMescla == 2 ? 1 : 2; }
  std::string ChaveGrupo() const;
  // The caption of the group's closing line, told apart from the sub-groups'.
  std::string LegendaSaldoGrupo() const {
    return FTipoMescla == 2 ? "Saldo Atual da Conta..." : "Saldo Atual do Centro de Custo...";
  }

  // ---- parameters ----
  int FTipoMescla = 0;
  bool FGrafico = false;
  bool FImpSeqLcto = false;
  int FImpContaFilial = 0;
  int FListarSaldo = 0;
  int ATipoTotal = 0;
  TDateTime ADataIni = 0, ADataFim = 0;

  // ---- state of the walk ----
  TRecCabecalho FRecGrupo, FRecDetalhe;
  std::string FOldCabecalho, FOldDetalhe;
  int FOldCodigoEstab = 0;
  double ASaldoAntDet = 0, ASaldoAntCab = 0, ATotalDeb = 0, ATotalCred = 0;
  bool AImpTotalDia = false;
  int ANaturDet = 0, ANaturCad = 0;
  std::string AMaskCad, AMaskDet;
  TColor FCorZebra = 0;
  int FEmpresa = 0;
  bool FCancelado = false;
  int FContador = 0, FTotal = 0;

  // ---- objects of the run ----
  struct TCamposExportacao {
    TField *Empresa, *Conta, *ClassifConta, *Centro, *ClassifCentro, *Data, *Estab, *Historico, *Debito, *Credito,
        *Saldo, *Tipo;
  } E{};
};

// ---------------------------------------------------------------- pages and layout

// The optional columns follow the date one after the other; the history
// takes its width (300 with the sequence column, else 378) but never
// reaches the amount columns (a text column short of the debit one).
void TnRptLedgerCostCenter::AjustarColunas() {
  const int inicio = 68, limite = 420;
  int x = inicio;
  auto coluna = [&](const char* valor, const char* titulo, bool visivel, int largura) {
    for (const char* n : {valor, titulo})
      if (TnpqLabel* l = Report->LabelByName(n)) {
        l->Visible = visivel;
        l->Left = x;
        l->Width = largura;
      }
    if (visivel) x += largura + 6;
  };
  coluna("R3A", "Etiqueta6", FImpSeqLcto, 46);
  coluna("R4A", "Etiqueta3", FImpContaFilial == 1, 62);
  coluna("R5A", "pContaCentro", FImpContaFilial == 1, 40);
  const int largura = std::min(FImpSeqLcto ? 300 : 378, limite - x);
  for (const char* n : {"Etiqueta9", "Memorando1"})
    if (TnpqLabel* l = Report->LabelByName(n)) {
      l->Left = x;
      l->Width = largura;
    }
}

void TnRptLedgerCostCenter::DoBeforeSection(int secao) {
  if (secao == 1) Report->SetPageHeaderHeight(112);
  if (!FGrafico) return;
  if (secao == 8 || secao == 9 || secao == 11 || secao == 13 || secao == 14 || secao == 22)
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
}

std::string TnRptLedgerCostCenter::ChaveGrupo() const {
  return FTipoMescla == 2 ? C.ContaCtb->AsString() : C.CodigoCentroCusto->AsString();
}

// After the page header, the header object's lines; the engine then repeats
// the heading of the group and sub-group a page opens inside, each marked
// "(continuação)".
void TnRptLedgerCostCenter::DoAfterSection(int secao) {
  if (secao != 1) return;
  CabecalhoImpressao()->ImpressaoCabecalho();
}

// A company's last page: the engine closes it (in the graphic layout with the
// sheet's closing rule, section 21, as every page).
void TnRptLedgerCostCenter::EncerrarPagina() {
  if (Report->CSLIsPageEnd()) return;
  Report->FecharGrupos();
  if (FGrafico) FCorZebra = kCorFimPagina;
  Report->SetCSLIsPageEnd(true);
}

// The group's closing lines are out: the engine has placed it, and the room
// between two groups (section 10) follows where it fits.
void TnRptLedgerCostCenter::FecharGrupo() {
  Report->FecharGrupo(1);
  if (Report->NativeCanPrintSection(10)) RepPrintSection(10);
}

void TnRptLedgerCostCenter::ImprimirSecao(int secao) {
  if (FGrafico) livros::AplicarEstiloSection(Report, secao, fsBold);
  RepPrintSection(secao);
  if (FGrafico) livros::AplicarEstiloSection(Report, secao, 0);
}

// The entry line; a history longer than its column goes on, word by word,
// on lines of their own that carry nothing else, on the same page.
void TnRptLedgerCostCenter::ImprimirLinhaEntrada() {
  std::vector<std::string> linhas = Nutil::StrToStrArray(Par("R2A"), "\n");
  if (linhas.empty()) linhas.push_back("");
  livros::QuebrarNaLargura(linhas, Report->LabelByName("Memorando1"));
  // The lines of one entry: a group the engine keeps on one page.
  if (linhas.size() > 1) Report->AbrirGrupo(3, {});
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    Par("R2A", linhas[i]);
    if (i > 0)
      for (const char* n : {"R1A", "R3A", "R4A", "R5A", "R6A", "R7A", "R13A"}) Par(n, "");
    RepPrintSection(8);
  }
  if (linhas.size() > 1) Report->FecharGrupo(3);
}

// A group heading (section 9) too long for its line goes on, word by word,
// on further lines; the continuation mark shows on the first.
void TnRptLedgerCostCenter::ImprimirCabecalhoGrupo(const std::string& texto, const std::string& marca) {
  std::vector<std::string> linhas{texto};
  livros::QuebrarNaLargura(linhas, Report->LabelByName("R8A"));
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    RepObjCaption("R8A", linhas[i]);
    RepObjCaption("R9A", i == 0 ? marca : "");
    ImprimirSecao(9);
  }
  RepObjCaption("R8A", "");
  RepObjCaption("R9A", "");
}

// A sub-group heading (section 22, its text in "R23"), broken the same way.
void TnRptLedgerCostCenter::ImprimirCabecalhoSubGrupo(const std::string& texto) {
  std::vector<std::string> linhas{texto};
  livros::QuebrarNaLargura(linhas, Report->LabelByName("SubGrupo"));
  for (const std::string& l : linhas) {
    Par("R23", l);
    ImprimirSecao(22);
  }
  Par("R23", "");
}

// ---------------------------------------------------------------- export

void TnRptLedgerCostCenter::CriarDadosExportacao() {
  DataSet->Close();
  TFieldDefs& d = DataSet->FieldDefs();
  d.Clear();
  d.Add("CODIGOEMPRESA", ftInteger);
  if (FTipoMescla == 1) {
    d.Add("CODIOGOCENTROCUSTO", ftInteger);
    d.Add("ClassifCentroCusto", ftString, 30);
    d.Add("CONTACTB", ftFloat);
    d.Add("ClassifConta", ftString, 30);
  } else {
    d.Add("CONTACTB", ftInteger);
    d.Add("ClassifConta", ftString, 30);
    d.Add("CODIOGOCENTROCUSTO", ftInteger);
    d.Add("ClassifCentroCusto", ftString, 30);
  }
  d.Add("DATA", ftDate);
  d.Add("CodigoEstab", ftInteger);
  d.Add("HISTORICO", ftString, 300);
  d.Add("DEBITO", ftString, 300);
  d.Add("CREDITO", ftString, 300);
  d.Add("SALDO", ftString, 300);
  d.Add("TIPO", ftString, 1);
  DataSet->CreateDataSet();
  DataSet->SetLogChanges(false);
  auto f = [&](const char* n) { return DataSet->FieldByName(n); };
  E = {f("CODIGOEMPRESA"), f("CONTACTB"), f("ClassifConta"), f("CODIOGOCENTROCUSTO"), f("ClassifCentroCusto"), f("DATA"),
       f("CodigoEstab"), f("HISTORICO"), f("DEBITO"), f("CREDITO"), f("SALDO"), f("TIPO")};
}

void TnRptLedgerCostCenter::ExportarLancamento() {
  const bool debito = C.NaturezaLctoGer->AsInteger() == 1;
  const double v = C.ValorLctoGer->AsFloat();
  DataSet->Append();
  E.Empresa->SetAsInteger(FEmpresa);
  if (!C.ContaCtb->IsNull()) E.Conta->SetValue(C.ContaCtb->Value());
  E.ClassifConta->SetAsString(C.ClassifConta->AsString());
  if (!C.CodigoCentroCusto->IsNull()) E.Centro->SetAsInteger(C.CodigoCentroCusto->AsInteger());
  E.ClassifCentro->SetAsString(C.ClassifCentroCusto->AsString());
  if (!C.CodigoEstab->IsNull()) E.Estab->SetAsInteger(C.CodigoEstab->AsInteger());
  E.Data->SetValue(C.Data->Value());
  E.Historico->SetAsString(C.Historico->AsString());
  E.Debito->SetAsString(Valor(debito ? v : 0));
  E.Credito->SetAsString(Valor(debito ? 0 : v));
  // The balance the line prints, its side that of the balance itself.
  E.Saldo->SetAsString(Valor(std::fabs(ASaldoAntDet)));
  E.Tipo->SetAsString(Contem(Par("R7A"), 'D') ? "D" : "C");
  DataSet->Post();
}

void TnRptLedgerCostCenter::ExportarSaldo(const TRecCabecalho& rec) {
  auto texto = [&](const std::string& v) { return Trim(v).empty() ? Valor(0) : v; };
  const std::string saldo = Par("R14A");
  std::string absoluto = saldo;
  if (!absoluto.empty() && (absoluto.back() == 'D' || absoluto.back() == 'C')) absoluto.pop_back();
  DataSet->Append();
  E.Empresa->SetAsInteger(FEmpresa);
  if (!rec.Centro.empty()) E.Centro->SetAsInteger(StrToInt(rec.Centro));
  E.ClassifCentro->SetAsString(rec.ClassifCentro);
  if (!rec.Conta.empty()) E.Conta->SetAsInteger(StrToInt(rec.Conta));
  E.ClassifConta->SetAsString(rec.ClassifConta);
  if (FOldCodigoEstab != 0) E.Estab->SetAsInteger(FOldCodigoEstab);
  E.Data->SetValue(Variant::Date(StrToDate(Par("R11A"))));
  E.Historico->SetAsString(Par("R12A"));
  E.Debito->SetAsString(texto(Par("R15A")));
  E.Credito->SetAsString(texto(Par("R16")));
  E.Saldo->SetAsString(texto(absoluto));
  E.Tipo->SetAsString(Contem(saldo, 'D') ? "D" : "C");
  DataSet->Post();
}

// ---------------------------------------------------------------- lines

// Empties the variables of the lines ("R1" to "R22" and "R1A" to "R22A"
// of which the lines use these).
void TnRptLedgerCostCenter::LimparVariaveis() {
  static const char* const kVariaveis[] = {"R1A",  "R2A",  "R3A",  "R4A",  "R5A", "R6A", "R7A", "R10A",
                                           "R11A", "R12A", "R13A", "R14A", "R15A", "R16", "R21", "R22"};
  for (const char* v : kVariaveis) Par(v, "");
}

// The group level prints balance lines for "pListarSaldo" 2 or 3 with
// accounts first, 1 or 3 with centres first.
bool TnRptLedgerCostCenter::Grupo(int nivel) const { return nivel == 3 || nivel == (FTipoMescla == 2 ? 2 : 1); }

void TnRptLedgerCostCenter::ColunasSaldo(double saldo, int natureza) {
  if ((natureza == 1 && saldo >= 0) || (natureza == -1 && saldo < 0)) Par("R15A", Valor(std::fabs(saldo)));
  else if (natureza == 1 || natureza == -1) Par("R16", Valor(std::fabs(saldo)));
}

void TnRptLedgerCostCenter::ImprimirTotal(const std::string& legenda) {
  if (ATipoTotal == 0 || (ATipoTotal == 2 && AImpTotalDia)) return;
  Par("R21", ATipoTotal == 1 ? legenda : "***Total do Dia:");
  if (ATotalDeb != 0) Par("R10A", Valor(ATotalDeb));
  if (ATotalCred != 0) Par("R22", Valor(ATotalCred));
  ImprimirSecao(11);
  LimparVariaveis();
  ATotalDeb = ATotalCred = 0;
}

// The sub-group's closing line, dated at the period's end (the balance it
// shows is the balance on that day).
void TnRptLedgerCostCenter::ImprimirSaldoAtualDetalhe() {
  Par("R11A", DateToStr(ADataFim));
  Par("R12A", "Saldo Atual...");
  ColunasSaldo(ASaldoAntDet, ANaturDet);
  Par("R14A", FormatFloat(AMaskDet, ASaldoAntDet));
  if (FListarSaldo == NivelDetalhe()) Par("R15A", "");
  if (FListarSaldo == NivelDetalhe() || FListarSaldo == 3) {
    ExportarSaldo(FRecDetalhe);
    ImprimirSecao(13);
  }
  LimparVariaveis();
}

void TnRptLedgerCostCenter::ImprimirSaldoAtualGrupo() {
  Par("R11A", DateToStr(ADataFim));
  Par("R12A", LegendaSaldoGrupo());
  ColunasSaldo(ASaldoAntCab, ANaturCad);
  if (FListarSaldo != 3) Par("R15A", "");
  Par("R14A", FormatFloat(AMaskCad, ASaldoAntCab));
  ExportarSaldo(FRecGrupo);
  RepPrintSection(12);
  ImprimirSecao(13);
}

// Group heading (kind 1) and its previous balance (the next row).
void TnRptLedgerCostCenter::ImprimirGrupo() {
  const bool contas = FTipoMescla == 2;
  if (!FOldCabecalho.empty()) {
    ImprimirTotal(contas ? "***Total do Centro de Custo:" : "***Total da Conta:");
    ImprimirSaldoAtualDetalhe();
    // The sub-group closes with its group: a page that opens on the group's
    // closing line names both.
    if (Grupo(FListarSaldo)) ImprimirSaldoAtualGrupo();
    FecharGrupo();
    LimparVariaveis();
  }
  {
    // A group the engine keeps on one page when it fits one; its heading
    // begins a page when it does not fit here with its balance line, the
    // first sub-group's heading and balance, and an entry.
    const std::string titulo = C.Historico->AsString();
    std::vector<std::string> linhas{titulo};
    livros::QuebrarNaLargura(linhas, Report->LabelByName("R8A"));
    TnrwReport::TTituloDeGrupo grupo(
        9, "", titulo, {9, int(linhas.size()), 13, Grupo(FListarSaldo) ? 1 : 0, 12, 1, 22, 1, 13, 1, 8, 1});
    grupo.Imprimir = [this](const std::string& t) {
      ImprimirCabecalhoGrupo(t, "");
      RepPrintSection(12);
    };
    Report->AbrirGrupo(1, std::move(grupo));
    ImprimirCabecalhoGrupo(titulo, "");
  }
  LimparVariaveis();
  cdsRazGer->Next();
  if (cdsRazGer->Eof()) return;
  // The group's balance row carries the group's own dimension only.
  FRecGrupo = TRecCabecalho{};
  if (contas) FRecGrupo.Conta = C.ContaCtb->AsString(), FRecGrupo.ClassifConta = C.ClassifConta->AsString();
  else FRecGrupo.Centro = C.CodigoCentroCusto->AsString(), FRecGrupo.ClassifCentro = C.ClassifCentroCusto->AsString();
  ANaturCad = C.NaturezaLctoGer->AsInteger();
  ASaldoAntCab = contas ? C.ValorLctoCtb->AsFloat() : C.ValorLctoGer->AsFloat();
  AMaskCad = DefinirMascaraNatureza(ANaturCad);
  Par("R11A", C.Data->IsNull() ? DateToStr(ADataIni - 1) : DateToStr(C.Data->AsDateTime()));
  Par("R12A", "Saldo Anterior...");
  const std::string saldo = C.Saldo->AsString();
  if (Contem(saldo, 'D')) Par("R15A", Valor(std::fabs(ASaldoAntCab)));
  else if (Contem(saldo, 'C')) Par("R16", Valor(std::fabs(ASaldoAntCab)));
  Par("R14A", saldo);
  if (FListarSaldo != 3) Par("R15A", "");
  if (Grupo(FListarSaldo)) {
    ExportarSaldo(FRecGrupo);
    ImprimirSecao(13);
  }
  RepPrintSection(12);
  LimparVariaveis();
  FOldDetalhe.clear();
  AImpTotalDia = false;
  FOldCabecalho = ChaveGrupo();
  FOldCodigoEstab = C.CodigoEstab->IsNull() ? 0 : C.CodigoEstab->AsInteger();
  cdsRazGer->Next();
}

// Sub-group heading (kind 2) and its previous balance (the next row).
void TnRptLedgerCostCenter::ImprimirSubGrupo() {
  const bool contas = FTipoMescla == 2;
  if (!FOldDetalhe.empty()) {
    ImprimirTotal(contas ? "***Total do Centro de Custo:" : "***Total da Conta:");
    ImprimirSaldoAtualDetalhe();
    RepPrintSection(12);
  }
  const std::string titulo = Trim(C.Historico->AsString());
  {
    std::vector<std::string> linhas{titulo};
    livros::QuebrarNaLargura(linhas, Report->LabelByName("SubGrupo"));
    TnrwReport::TTituloDeGrupo sub(22, "R23", titulo, {22, int(linhas.size()), 13, 1, 8, 1});
    sub.Imprimir = [this](const std::string& t) { ImprimirCabecalhoSubGrupo(t); };
    Report->AbrirGrupo(2, std::move(sub));
  }
  ImprimirCabecalhoSubGrupo(titulo);
  LimparVariaveis();
  cdsRazGer->Next();
  if (cdsRazGer->Eof()) return;
  FRecDetalhe = TRecCabecalho{C.ContaCtb->AsString(), C.CodigoCentroCusto->AsString(), C.ClassifConta->AsString(), C.ClassifCentroCusto->AsString()};
  ANaturDet = C.NaturezaLctoGer->AsInteger();
  ASaldoAntDet = contas ? C.ValorLctoCtb->AsFloat() : C.ValorLctoGer->AsFloat();
  AMaskDet = DefinirMascaraNatureza(ANaturDet);
  Par("R11A", C.Data->IsNull() ? DateToStr(ADataIni - 1) : DateToStr(C.Data->AsDateTime()));
  Par("R12A", "Saldo Anterior...");
  const std::string saldo = C.Saldo->AsString();
  if (Contem(saldo, 'D')) Par("R15A", Valor(std::fabs(ASaldoAntDet)));
  else if (Contem(saldo, 'C')) Par("R16", Valor(std::fabs(ASaldoAntDet)));
  Par("R14A", saldo);
  if (FListarSaldo == NivelDetalhe()) Par("R15A", "");
  if (FListarSaldo == NivelDetalhe() || FListarSaldo == 3) {
    ExportarSaldo(FRecDetalhe);
    ImprimirSecao(13);
  }
  LimparVariaveis();
  AImpTotalDia = false;
  FOldDetalhe = contas ? C.CodigoCentroCusto->AsString() : C.ContaCtb->AsString();
  cdsRazGer->Next();
}

void TnRptLedgerCostCenter::ImprimirLancamento() {
  Par("R1A", C.Data->IsNull() ? std::string() : DateToStr(C.Data->AsDateTime()));
  Par("R2A", Trim(C.Historico->AsString()));
  if (FImpSeqLcto) Par("R3A", C.Sequencia->AsString());
  if (FImpContaFilial == 1) {
    Par("R5A", FTipoMescla == 2 ? C.CodigoCentroCusto->AsString() : C.ContaCtb->AsString());
    Par("R4A", C.Filial->AsString());
  }
  const double v = C.ValorLctoGer->AsFloat();
  if (C.NaturezaLctoGer->AsInteger() == 1) {
    Par("R6A", Valor(v));
    if (ATipoTotal != 0) ATotalDeb += v;
    ASaldoAntCab += ANaturCad == 1 ? v : -v;
    ASaldoAntDet += ANaturDet == 1 ? v : -v;
  } else {
    Par("R13A", Valor(v));
    if (ATipoTotal != 0) ATotalCred += v;
    ASaldoAntCab += ANaturCad == -1 ? v : -v;
    ASaldoAntDet += ANaturDet == -1 ? v : -v;
  }
  // The sub-group's own running balance: from its previous balance to its closing one.
  Par("R7A", FormatFloat(AMaskDet, ASaldoAntDet));
  ExportarLancamento();
  ImprimirLinhaEntrada();
  LimparVariaveis();
  VerificarTotais();
}

void TnRptLedgerCostCenter::VerificarTotais() {
  const std::string seq = C.Sequencia->AsString();
  const std::string data = C.Data->AsString();
  cdsRazGer->Next();
  if (!cdsRazGer->Eof()) {
    if (ATipoTotal == 2 && !Trim(seq).empty() && data != C.Data->AsString()) {
      Par("R21", "***Total do Dia:");
      if (ATotalDeb != 0) Par("R10A", Valor(ATotalDeb));
      if (ATotalCred != 0) Par("R22", Valor(ATotalCred));
      ImprimirSecao(11);
      LimparVariaveis();
      AImpTotalDia = true;
      ATotalDeb = ATotalCred = 0;
    }
  }
}

// The end of the company's rows: the last totals and both closing lines.
void TnRptLedgerCostCenter::Fechar() {
  if (ATipoTotal != 0 && !AImpTotalDia) {
    Par("R21", ATipoTotal == 2 ? "***Total do Dia:" : (FTipoMescla == 2 ? "***Total do Centro de Custo:" : "***Total da Conta:"));
    if (ATotalDeb != 0) Par("R10A", Valor(ATotalDeb));
    if (ATotalCred != 0) Par("R22", Valor(ATotalCred));
    ImprimirSecao(11);
    LimparVariaveis();
    ATotalDeb = ATotalCred = 0;
  }
  Par("R11A", DateToStr(ADataFim));
  Par("R12A", "Saldo Atual...");
  ColunasSaldo(ASaldoAntDet, ANaturDet);
  Par("R14A", FormatFloat(AMaskDet, ASaldoAntDet));
  ExportarSaldo(FRecDetalhe);
  ImprimirSecao(13);
  LimparVariaveis();
  Par("R11A", DateToStr(ADataFim));
  Par("R12A", LegendaSaldoGrupo());
  ColunasSaldo(ASaldoAntCab, ANaturCad);
  Par("R14A", FormatFloat(AMaskCad, ASaldoAntCab));
  RepPrintSection(12);
  ExportarSaldo(FRecGrupo);
  ImprimirSecao(13);
  FecharGrupo();
  LimparVariaveis();
}

// ---------------------------------------------------------------- run

void TnRptLedgerCostCenter::ImprimirInterno() {
  struct TFinal {
    TnRptLedgerCostCenter* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(Par(n)), padrao); };

  // 1-2. Parameters; the strict ones fail here, before anything is printed.
  FRecGrupo = FRecDetalhe = TRecCabecalho{};
  FImpContaFilial = inteiro("pContaFilial", 0);
  FListarSaldo = inteiro("pListarSaldo", 0);
  ADataIni = StrToDateDef(Trim(Par("pDataInicial")), 0);
  VerificarDiaAnterior(Report->GetParams(), "pDataInicial", ADataIni);
  ADataFim = StrToDateDef(Trim(Par("pDataFinal")), 0);
  FTipoMescla = inteiro("pTipoMesclarPlano", 0);
  const bool impFolhaInicial = StrToInt(Trim(Par("pImpFolhaInicial"))) == 1;
  ATipoTotal = inteiro("pTotalDebCred", 0);
  FImpSeqLcto = StrToInt(Trim(Par("pChaveLcto"))) == 1;
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  const std::string estab = Trim(Par("pCodigoEstab"));
  const int ordem = inteiro("pOrdem", 1);
  const int assinSocio = inteiro("pAssinSocio", 3);
  const bool assinCont = inteiro("pAssinCont", 0) == 1;
  FGrafico = inteiro("pGrafico", 0) == 1;
  // In the graphic layout every page closes with the sheet's rule (section
  // 21) under its last line, the room for it kept at the foot.
  if (FGrafico) Report->ReservarPe({21, 1}, 21);
  const std::string condEmpresas = CondicaoEmpresas(empresas);

  // 3-5. Export table, caller's rows, title and columns.
  CriarDadosExportacao();
  AbrirChamador();
  // The provider converts to the currency: one the database does not know is
  // refused before anything prints (a caller's rows come converted).
  if (!FChamador.Ativo()) VerificarMoeda(Report->GetParams(), "pCodigoMoeda", inteiro("pCodigoMoeda", 0));
  AjustarTitulo(FTipoMescla, FGrafico,
                {"RAZÃO - PLANO CONTÁBIL x CENTRO CUSTO", "Razão - Plano Contábil x Centro Custo",
                 "RAZÃO - CENTRO CUSTO x PLANO CONTÁBIL", "Razão - Centro Custo x Plano Contábil"});
  AjustarColunas();

  // 6-8. Header object, section events, notices.
  DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(
      Report, false, inteiro("pInclLivroFol", 0) == 1, inteiro("pImpressaoIndividual", 0) == 1,
      inteiro("pFrenteVerso", 0) == 1, impFolhaInicial, VarArrayOf({17, 17}), 18, inteiro("pNumeroFolha", 1),
      inteiro("pNumeroLivro", 1), estab, "", false));
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->MsgConfigurar({"Mensagem"});
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(ADataIni)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // 9. Companies.
  AbrirEmpresas(condEmpresas);

  // 10. Provider.
  if (!FChamador.Ativo()) {
    CriarProvedor(estab, ordem);
    auto par = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
    for (const char* n : {"pCodigoMoeda", "pCodigoIdioma"}) par(n, Par(n));
    for (const char* n : {"pValorMin", "pValorMax", "pNumDocumento", "pCodigoHist", "pComplementoHist", "pCodigoUsuario",
                          "pCodigoOrigLctoCtb", "pCodigoLoteCtb"})
      par(n, "");
    par("pListarSaldo", IntToStr(FListarSaldo));
  }

  // 11. The companies, each on pages of its own.
  bool impresso = false;
  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    FEmpresa = curEmpresas->FieldByName("CODIGOEMPRESA")->AsInteger();
    if (!LinhasDaEmpresa(FEmpresa) || cdsRazGer->IsEmpty()) continue;
    C.Vincular(cdsRazGer);
    if (!C.Saldo) C.Saldo = cdsRazGer->FieldByName("Saldo");  // the ledger shows the balance
    Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
    Par("pControleCustoEmpresa", IntToStr(FEmpresa));
    // The header object does not end pages: a company's book begins on a page of its own.
    if (impresso) EncerrarPagina();
    impresso = true;
    CabecalhoImpressao()->Executar(FEmpresa);

    ASaldoAntCab = ATotalDeb = ATotalCred = 0;
    ANaturCad = FOldCodigoEstab = 0;
    FOldCabecalho.clear();
    FOldDetalhe.clear();
    FContador = 0;
    FTotal = cdsRazGer->RecordCount();
    cdsRazGer->First();
    bool cancelado = false;
    while (!cdsRazGer->Eof()) {
      if (Report->CSLShowProgress(++FContador, FTotal)) {
        cancelado = true;
        break;
      }
      const int ordemLinha = C.Ordem->IsNull() ? 0 : C.Ordem->AsInteger();
      if (ordemLinha == 4 || ordemLinha == 5) VerificarTotais();
      else if (ordemLinha == 1) ImprimirGrupo();
      else if (ordemLinha == 2) ImprimirSubGrupo();
      else ImprimirLancamento();
    }
    // The closing lines of the last sub-group and group (also when its last
    // rows were a heading and a balance without entries); a cancel ends
    // the company's rows without them.
    if (!cancelado && !FOldCabecalho.empty()) Fechar();
    Report->FecharGrupos();
    cdsRazGer->Last();
    cdsRazGer->Next();  // no current row while the closing sections print
    if (assinSocio == 1 || assinSocio == 2 || assinCont) {
      const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 19, 20, assinSocio, FEmpresa, assinCont,
                                                             Par("pDataFinal"), true, "", false, false);
      if (!msg.empty())
        Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", FEmpresa) + " " +
                                   curEmpresas->FieldByName("NOMEEMPRESA")->AsString() + " - " + msg);
    }
  }
}

NRW_MAIN_BLOCK(TnRptLedgerCostCenter)
