// Bank and card entry statement (Extrato de Lançamentos Bancários / Cartão de
// Crédito): the bank entries (CONCBANCLCTO, "pTipoMovimento" 1) or card
// entries (OPENFINANCECONCCARTAOLCTO, 2) kept for reconciliation, by company,
// branch and ledger account: a heading per account, then one line per entry
// with date, the bank's description, document, amount (debit and credit
// columns, or one value column) and whether it is reconciled. Listing every
// entry ("pLancamentosConciliados" "1;0" or a blank) adds the balance before
// the period and the balance at the end of each day, on the account's side.
// An account whose lines fit on a page prints on one; a page that opens
// inside an account repeats its heading (with the column titles) marked
// " (continuação)". With --export each printed line is a row:
// company, branch, account, date, description, document, the debit and
// credit amounts, the balance where the line shows it and the mark.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "frame/nrwBaseDllReg.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/reconciliation.h"

namespace nrw {

class TnRptBankEntryStatement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.18.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  using TChave = std::tuple<int, int, long long>;  // company, branch, account
  // A printed line waiting for the next row, which tells whether it closes
  // its day (and then shows the balance).
  struct TLinha {
    std::array<std::string, 7> R;
    std::string Data;
    TChave Chave;
    int64_t Saldo = 0;  // cents
    // The export row's own values: the entry's day and its amount on its side.
    TDateTime Dia = 0;
    std::string Descricao, Documento;
    Variant Debito, Credito;
  };

  std::string Tabela() const { return FTipoMovimento == 1 ? "CONCBANCLCTO" : "OPENFINANCECONCCARTAOLCTO"; }
  std::string ColunaData() const { return FTipoMovimento == 1 ? "DATALCTOBANC" : "DATALCTO"; }
  std::string ColunaSequencia() const { return FTipoMovimento == 1 ? "SEQLCTOBANC" : "SEQLCTOCARTAO"; }
  std::string FiltroExtrato(const std::string& alias, bool datas) const;
  Variant ValoresFiltro() const;
  void DefinirColunas();
  void CarregarSaldosAnteriores();
  void CarregarPlano(int empresa);
  void Cabecalho(const TChave& chave, const std::string& nomeEstab);
  void ImprimirLinha(TLinha& l, bool mostraSaldo);
  // A line of the open account (section 9, R1 to R7 set).
  void Linha();
  // After the account's last line: the account's group closes.
  void FecharConta();
  std::string Saldo(int64_t centavos) const;
  // The account's balance plus `centavos`, refused beyond what its column
  // holds (naming the account and the day).
  void SomarAoSaldo(int64_t centavos, const TChave& chave, const std::string& dia);
  void Exportar(const TChave& chave, const Variant& dia, const std::string& descricao, const std::string& documento,
                const Variant& debito, const Variant& credito, const Variant& saldo, const std::string& conciliado);

  std::string FTipoConciliacoes;
  int FTipoMovimento = 1, FTipoValores = 1;
  bool FCompleto = false;
  std::string FEmpresas, FContas, FEstabs;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::map<TChave, int64_t> FSaldosAnteriores;  // cents, debit positive
  struct TConta {
    std::string Classif, Descr;
  };
  std::map<long long, TConta> FPlano;
  std::array<int, 10> FNaturezas{};
  int FNatureza = 0;
  int64_t FSaldo = 0;  // cents
  bool FCabecalhoImpresso = false;
};

// The conditions of the statement on its table's alias: company, account and
// branch intervals (left out when empty), the period (bound markers) and the
// reconciliation flags.
std::string TnRptBankEntryStatement::FiltroExtrato(const std::string& alias, bool datas) const {
  std::string w = " where 1 = 1";
  w += Nutilinclusao::FilterInterval({alias + ".CODIGOEMPRESA"}, FEmpresas, {1}, true);
  w += Nutilinclusao::FilterInterval({alias + ".CONTACTB"}, FContas, {1}, true);
  w += Nutilinclusao::FilterInterval({alias + ".CODIGOESTAB"}, FEstabs, {1}, true);
  if (!datas) return w;
  if (FDataInicial != 0) w += " and " + alias + "." + ColunaData() + " >= :pDataInicial";
  if (FDataFinal != 0) w += " and " + alias + "." + ColunaData() + " <= :pDataFinal";
  if (!Trim(FTipoConciliacoes).empty())
    w += Nutilinclusao::FilterInterval({alias + ".CONCILLCTOCTB"}, FTipoConciliacoes, {2}, true);
  return w;
}

Variant TnRptBankEntryStatement::ValoresFiltro() const {
  std::vector<Variant> v;
  if (FDataInicial != 0) v.push_back(Variant::Date(FDataInicial));
  if (FDataFinal != 0) v.push_back(Variant::Date(FDataFinal));
  if (v.empty()) return Variant();
  return VarArrayOf(v);
}

void TnRptBankEntryStatement::DefinirColunas() {
  if (FTipoValores == 1) {
    RepParam("pColuna1", "Débito");
    RepParam("pColuna2", "Crédito");
    RepParam("pColuna3", FCompleto ? "Saldo" : "");
  } else {
    RepParam("pColuna1", "Valor");
    RepParam("pColuna2", FCompleto ? "Saldo" : "");
    RepParam("pColuna3", " ");
  }
}

// The balance of every account before the period (debit positive): its
// latest implanted bank balance dated up to the period's first day
// (BANCOCONTASALDO) plus its entries from that date on, or all its entries
// before the period when it has none; read once, set-based.
void TnRptBankEntryStatement::CarregarSaldosAnteriores() {
  FSaldosAnteriores.clear();
  if (FDataInicial == 0) return;
  const Variant inicio = Variant::Date(FDataInicial);
  std::map<TChave, std::pair<TDateTime, int64_t>> implantados;
  auto conta = [](const TChave& k) {
    return "empresa " + std::to_string(std::get<0>(k)) + ", filial " + std::to_string(std::get<1>(k)) + ", conta " +
           std::to_string(std::get<2>(k));
  };
  std::unique_ptr<TnClientDataSet> imp = Nutildb::Query(
      "select B.CODIGOEMPRESA, B.CODIGOESTAB, B.CONTACTB, S.DATASALDO, S.VALOR from BANCOCONTA B inner join "
      "BANCOCONTASALDO S on S.CODIGOCONTABANCARIA = B.CODIGOCONTABANCARIA" +
          FiltroExtrato("B", false) + " and S.DATASALDO <= :pDataInicial order by S.DATASALDO",
      inicio);
  for (imp->First(); !imp->Eof(); imp->Next()) {
    const TChave k{imp->Fields(0)->AsInteger(), imp->Fields(1)->AsInteger(), imp->Fields(2)->AsLargeInt()};
    auto& [data, valor] = implantados[k];
    data = imp->Fields(3)->AsDateTime();
    auto onde = [&] { return "BANCOCONTASALDO, " + conta(k) + ", data " + DateToStr(data) + ", coluna VALOR"; };
    // summed over the branch's bank accounts of that date
    SomarCentavos(valor, ValorEmCentavos(imp->Fields(4)->AsFloat(), onde), onde);
    FSaldosAnteriores[k] = 0;
  }
  for (auto& [k, d] : implantados) FSaldosAnteriores[k] = d.second;
  std::unique_ptr<TnClientDataSet> mov = Nutildb::Query(
      "select L.CODIGOEMPRESA, L.CODIGOESTAB, L.CONTACTB, L." + ColunaData() +
          ", sum(case when L.NATURLCTO = -1 then -" + Nutildb::ValorSql("L.VALORLCTO") + " else " +
          Nutildb::ValorSql("L.VALORLCTO") + " end) from " + Tabela() + " L" +
          FiltroExtrato("L", false) + " and L." + ColunaData() + " < :pDataInicial group by L.CODIGOEMPRESA, " +
          "L.CODIGOESTAB, L.CONTACTB, L." + ColunaData(),
      inicio);
  for (mov->First(); !mov->Eof(); mov->Next()) {
    const TChave k{mov->Fields(0)->AsInteger(), mov->Fields(1)->AsInteger(), mov->Fields(2)->AsLargeInt()};
    auto it = implantados.find(k);
    if (it != implantados.end() && mov->Fields(3)->AsDateTime() < it->second.first) continue;
    auto onde = [&] {
      return "soma de " + Tabela() + ", " + conta(k) + ", dia " + DateToStr(mov->Fields(3)->AsDateTime()) +
             ", coluna VALORLCTO";
    };
    SomarCentavos(FSaldosAnteriores[k], ValorEmCentavos(mov->Fields(4)->AsFloat(), onde), onde);
  }
}

void TnRptBankEntryStatement::CarregarPlano(int empresa) {
  FPlano.clear();
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
      "select CONTACTB, CLASSIFCONTA, DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa" +
          Nutilinclusao::FilterInterval({"CONTACTB"}, FContas, {1}, true),
      Variant(static_cast<long long>(empresa)));
  for (ds->First(); !ds->Eof(); ds->Next())
    FPlano[ds->Fields(0)->AsLargeInt()] = {ds->Fields(1)->AsString(), ds->Fields(2)->AsString()};
  FNaturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
}

std::string TnRptBankEntryStatement::Saldo(int64_t centavos) const {
  const double v = double(centavos) / 100.0;
  return centavos >= 0 ? FormatFloat("#,##0.00", v) + " C" : FormatFloat("#,##0.00", -v) + " D";
}

void TnRptBankEntryStatement::SomarAoSaldo(int64_t centavos, const TChave& chave, const std::string& dia) {
  auto onde = [&] {
    return "saldo da conta " + std::to_string(std::get<2>(chave)) + " da filial " +
           std::to_string(std::get<1>(chave)) + " da empresa " + std::to_string(std::get<0>(chave)) + " em " + dia;
  };
  SomarCentavos(FSaldo, centavos, onde);
  ConferirSoma(FSaldo, onde);
}

namespace {

// An amount in cents as printed, and as the export writes it.
std::string Valor(int64_t centavos) { return Nrwutilapp::FormatValorCtb(double(centavos) / 100.0); }
Variant ValorExportado(int64_t centavos) { return Variant(double(centavos) / 100.0); }

}  // namespace

void TnRptBankEntryStatement::Exportar(const TChave& chave, const Variant& dia, const std::string& descricao,
                                       const std::string& documento, const Variant& debito, const Variant& credito,
                                       const Variant& saldo, const std::string& conciliado) {
  Report->ExportarLinha({Variant(static_cast<long long>(std::get<0>(chave))),
                         Variant(static_cast<long long>(std::get<1>(chave))), Variant(std::get<2>(chave)), dia,
                         Variant(descricao), Variant(documento), debito, credito, saldo, Variant(conciliado)});
}

void TnRptBankEntryStatement::Cabecalho(const TChave& chave, const std::string& nomeEstab) {
  const long long conta = std::get<2>(chave);
  auto it = FPlano.find(conta);
  if (it != FPlano.end()) {
    RepParam("R1", "Conta: " + it->second.Classif + "     " + std::to_string(conta) + "  " + it->second.Descr);
    FNatureza = concil::NaturezaGrupo(FNaturezas, it->second.Classif);
  } else {
    // An account the chart lacks: its code, and the debit side.
    RepParam("R1", "Conta: " + std::to_string(conta));
    FNatureza = 1;
  }
  RepParam("pEstab", "Estabelecimento: " + IntToStr(std::get<1>(chave)) + " - " + nomeEstab);
  if (FCabecalhoImpresso) RepPrintSection(10);
  // The account is a group the engine keeps: on one page when it fits one,
  // its heading repeated on a page that opens inside it, and kept with room
  // for the account's first three lines.
  Report->AbrirGrupo(1, {8, "R1", RepParam("R1"), {8, 1, 9, 3}});
  RepPrintSection(8);
  FCabecalhoImpresso = true;
  FSaldo = 0;
  if (!FCompleto) return;
  // The previous balance, on the account's side as the lines are.
  auto s = FSaldosAnteriores.find(chave);
  FSaldo = 0;
  SomarAoSaldo((s == FSaldosAnteriores.end() ? 0 : s->second) * FNatureza, chave,
               "início do período");
  for (int i = 1; i <= 7; ++i) RepParam("R" + IntToStr(i), " ");
  RepParam("R1", "");
  RepParam("R2", "Saldo Anterior...");
  if (FTipoValores == 1)
    RepParam(FSaldo >= 0 ? (FNatureza == 1 ? "R4" : "R5") : (FNatureza == 1 ? "R5" : "R4"),
             Valor(FSaldo));
  else
    RepParam("R5", Saldo(FSaldo));
  Linha();
  Exportar(chave, Variant(), "Saldo Anterior...", "", Variant(), Variant(), ValorExportado(FSaldo), "");
}

void TnRptBankEntryStatement::Linha() { RepPrintSection(9); }

void TnRptBankEntryStatement::FecharConta() { Report->FecharGrupos(); }

void TnRptBankEntryStatement::ImprimirLinha(TLinha& l, bool mostraSaldo) {
  if (mostraSaldo && FCompleto) {
    if (FTipoValores == 1)
      l.R[6] = Valor(l.Saldo);
    else
      l.R[4] = Saldo(l.Saldo);
  }
  for (int i = 0; i < 7; ++i) RepParam("R" + IntToStr(i + 1), l.R[std::size_t(i)]);
  Linha();
  Exportar(l.Chave, Variant::Date(l.Dia), l.Descricao, l.Documento, l.Debito, l.Credito,
           mostraSaldo && FCompleto ? ValorExportado(l.Saldo) : Variant(), l.R[5]);
}

void TnRptBankEntryStatement::ImprimirInterno() {
  // 1-2. What to list; a movement kind other than bank or card is refused.
  TnpqPowerParam* p = Report->GetParams();
  FTipoMovimento = StrToIntDef(Trim(RepParam("pTipoMovimento")), 1);
  if (FTipoMovimento != 1 && FTipoMovimento != 2)
    throw Exception("Movimento (pTipoMovimento) inválido: " + TextoParaMensagem(RepParam("pTipoMovimento")) +
                    ". Informe 1 (lançamentos bancários) ou 2 (cartão de crédito).");
  FTipoValores = StrToIntDef(Trim(RepParam("pTipoValores")), 1);
  // As typed: a single blank asks for the full listing, an empty text not.
  const TnpqParamItem* conciliados = p->ParamUnCheck("pLancamentosConciliados");
  FTipoConciliacoes = conciliados ? conciliados->Value() : "";
  FCompleto = FTipoConciliacoes == "1;0" || FTipoConciliacoes == " ";
  // A reconciliation mark is 1 or 0: any other value would select no entry.
  {
    const std::string t = Trim(FTipoConciliacoes);
    if (!t.empty() && t != "1" && t != "0" && t != "1;0" && t != "0;1")
      RecusarParametro(p, "pLancamentosConciliados", FTipoConciliacoes,
                       "Informe 1 (conciliados), 0 (não conciliados), 1;0 ou um espaço (todos com os saldos).");
  }
  auto intervalo = [&](const char* nome, const char* coluna, int tipo) {
    return ConverterParametro(p, nome, [&](const std::string& t) {
      Nutilinclusao::FilterInterval({coluna}, t, {tipo}, true);
      return t;
    });
  };
  FEmpresas = intervalo("pCodigoEmpresa", "CODIGOEMPRESA", 1);
  FContas = intervalo("pContaCtb", "CONTACTB", 1);
  FEstabs = intervalo("pCodigoEstab", "CODIGOESTAB", 1);
  intervalo("pLancamentosConciliados", "CONCILLCTOCTB", 2);
  FDataInicial = DataOpcional(p, "pDataInicial");
  FDataFinal = DataOpcional(p, "pDataFinal");
  RepParam("pDocumento", FTipoMovimento == 1 ? "Documento" : "Parcela/Qtd Parcela");
  RepParam("pTitulo", FTipoMovimento == 1 ? "Extrato de Lançamentos Bancários"
                                          : " Extrato de Lançamentos Cartão de Crédito");
  // 4. Line variables, captions, header object.
  for (int i = 1; i <= 7; ++i) RepParam("R" + IntToStr(i), " ");
  DefinirColunas();
  DefinirCabecalho(concil::CriarCabecalho(Report, FEstabs));
  if (FCompleto) CarregarSaldosAnteriores();
  // 5. The statement, read a block at a time in company, branch, account and
  // date order.
  Nutildb::TnLeituraEmBlocos leitura(
      "select B.CODIGOEMPRESA, B.CODIGOESTAB, B.CONTACTB, B." + ColunaData() +
          " DATALCTOBANC, B.NUMERODCTO, B.NATURLCTO, B.VALORLCTO, B.DESCRBANCO, E.NOMEEMPRESA, B.CONCILLCTOCTB, "
          "F.NOMEESTAB, B." + ColunaSequencia() + " SEQLCTO from " + Tabela() + " B inner join EMPRESA E on B.CODIGOEMPRESA = E.CODIGOEMPRESA inner join "
          "ESTAB F on B.CODIGOEMPRESA = F.CODIGOEMPRESA and B.CODIGOESTAB = F.CODIGOESTAB" +
          FiltroExtrato("B", true) + " order by 1, 2, 3, 4, B." + ColunaSequencia(),
      ValoresFiltro());
  TnClientDataSet* t = leitura.Tabela();
  TField* fEmp = t->FieldByName("CODIGOEMPRESA");
  TField* fEstab = t->FieldByName("CODIGOESTAB");
  TField* fConta = t->FieldByName("CONTACTB");
  TField* fData = t->FieldByName("DATALCTOBANC");
  TField* fDoc = t->FieldByName("NUMERODCTO");
  TField* fDescr = t->FieldByName("DESCRBANCO");
  TField* fConcil = t->FieldByName("CONCILLCTOCTB");
  TField* fNatur = t->FieldByName("NATURLCTO");
  TField* fValor = t->FieldByName("VALORLCTO");
  TField* fNomeEstab = t->FieldByName("NOMEESTAB");
  TField* fSeq = t->FieldByName("SEQLCTO");
  int empresaAnterior = -1;
  bool pendente = false;
  TLinha linha;
  int contador = 0;
  for (; !leitura.Eof(); leitura.Next()) {
    const TChave chave{fEmp->AsInteger(), fEstab->AsInteger(), fConta->AsLargeInt()};
    const std::string data = DateToStr(fData->AsDateTime());
    // The line before shows the balance when it closes its day or account.
    if (pendente) ImprimirLinha(linha, linha.Data != data || linha.Chave != chave);
    pendente = false;
    // The account printed whole before the header object turns to another company.
    if (contador > 0 && linha.Chave != chave) FecharConta();
    if (std::get<0>(chave) != empresaAnterior) {
      empresaAnterior = std::get<0>(chave);
      CabecalhoImpressao()->Executar(empresaAnterior);
      CarregarPlano(empresaAnterior);
    }
    if (contador == 0 || linha.Chave != chave) Cabecalho(chave, fNomeEstab->AsString());
    // 5.4-5.6. The entry.
    linha.R.fill(" ");
    linha.R[0] = data;
    linha.R[1] = fDescr->AsString();
    const std::string doc = Trim(fDoc->AsString());
    linha.R[2] = doc.empty() || doc == "0" ? " " : fDoc->AsString();
    const int64_t v = ValorEmCentavos(fValor->AsFloat(), [&] {
      return Tabela() + ", empresa " + fEmp->AsString() + ", filial " + fEstab->AsString() + ", conta " +
             fConta->AsString() + ", sequência " + fSeq->AsString() + ", coluna VALORLCTO";
    });
    const int natur = fNatur->IsNull() ? 0 : fNatur->AsInteger();
    if (FTipoValores == 1) {
      if (natur == 1) linha.R[3] = Valor(v);
      if (natur == -1) linha.R[4] = Valor(v);
    } else if (natur == 1 || natur == -1) {
      linha.R[3] = FormatFloat("#,##0.00", double(v) / 100.0) + (natur == FNatureza ? " C" : " D");
    }
    if (natur == 1 || natur == -1) SomarAoSaldo(natur == FNatureza ? v : -v, chave, data);
    linha.R[5] = Trim(fConcil->AsString()) == "1" ? "Sim" : "Não";
    linha.Dia = fData->AsDateTime();
    linha.Descricao = fDescr->AsString();
    linha.Documento = Trim(linha.R[2]);
    linha.Debito = natur == 1 ? ValorExportado(v) : Variant();
    linha.Credito = natur == -1 ? ValorExportado(v) : Variant();
    linha.Data = data;
    linha.Chave = chave;
    linha.Saldo = FSaldo;
    pendente = true;
    ++contador;
  }
  if (pendente) ImprimirLinha(linha, true);
  if (contador > 0) FecharConta();
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnRptBankEntryStatement)
