// Entries against management entries: for each company of the main query,
// every entry of the period whose debit or credit account is under
// cost-centre control (the account or a synthetic account above it listed in
// PLESPECCENCUS) is set against the sum of its management entries on that
// side; the entries whose sums differ print (all of them with
// "pListaLctoDif" 1), with the management sums and the differences. A
// difference is the entry's value minus the management sum: in parentheses
// when the management entries fall short, plain when they exceed it. Amounts
// may be converted into another currency at the entry's date, or read in the
// company's functional currency.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "frame/nrwBaseDllReg.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/centavos.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/cabecalho.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/entry_check.h"

using namespace nrw;

namespace {

// The company's entries of the period in key order, with the
// classifications of both accounts; the value column is the functional
// currency's when the company reports in it. The branch condition is the
// host's interval condition.
std::string SqlLancamentos(bool moedaFuncional, bool comInicio, bool comFim, const std::string& estab) {
  std::string sql = std::string("select L.CHAVELCTOCTB, L.DATALCTOCTB, L.") +
                    (moedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB") +
                    " as VALORLCTOCTB, L.VALORLCTOMOEDA, PD.CLASSIFCONTA as CLASSIFCONTADEB, "
                    "PC.CLASSIFCONTA as CLASSIFCONTACRED, L.CODIGOORIGLCTOCTB from LCTOCTB L "
                    "left join PLANOESPEC PD on L.CONTACTBDEB = PD.CONTACTB and L.CODIGOEMPRESA = PD.CODIGOEMPRESA "
                    "left join PLANOESPEC PC on L.CONTACTBCRED = PC.CONTACTB and L.CODIGOEMPRESA = PC.CODIGOEMPRESA "
                    "where L.CODIGOEMPRESA = :pCodigoEmpresa";
  if (comInicio) sql += " and L.DATALCTOCTB >= :pDataInicial";
  if (comFim) sql += " and L.DATALCTOCTB <= :pDataFinal";
  if (!estab.empty()) sql += Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, estab, {1}, true, 1);
  return sql + " order by L.CHAVELCTOCTB";
}

Variant ValoresLancamentos(int empresa, TDateTime inicial, TDateTime final) {
  std::vector<Variant> v{Variant(static_cast<long long>(empresa))};
  if (inicial != 0) v.push_back(Variant::Date(inicial));
  if (final != 0) v.push_back(Variant::Date(final));
  return VarArrayOf(v);
}

// The management sums of the company's period by entry key and nature, in
// memory: one grouped statement, looked up by key.
class TSomasGerenciais {
public:
  void Carregar(int empresa, TDateTime inicial, TDateTime final, bool moedaFuncional) {
    std::string sql = "select CHAVELCTOCTB, NATURLCTOCTB, sum(" +
                      Nutildb::ValorSql(moedaFuncional ? "VALORLCTOGERMOEDA" : "VALORLCTOGER") +
                      ") as VALORLCTOGER from LCTOGER where CODIGOEMPRESA = :pCodigoEmpresa";
    if (inicial != 0) sql += " and DATALCTOCTB >= :pDataInicial";
    if (final != 0) sql += " and DATALCTOCTB <= :pDataFinal";
    sql += " group by CHAVELCTOCTB, NATURLCTOCTB";
    Nutildb::TnLeituraEmBlocos leitura(sql, ValoresLancamentos(empresa, inicial, final));
    TnClientDataSet* ds = leitura.Tabela();
    TField* fChave = ds->FieldByName("CHAVELCTOCTB");
    TField* fNatur = ds->FieldByName("NATURLCTOCTB");
    TField* fValor = ds->FieldByName("VALORLCTOGER");
    for (; !leitura.Eof(); leitura.Next()) {
      if (fNatur->IsNull()) continue;
      const int natur = fNatur->AsInteger();
      if (natur != 1 && natur != -1) continue;
      FSomas[Chave(fChave->AsLargeInt(), natur)] = fValor->IsNull() ? 0.0 : fValor->AsFloat();
    }
  }
  bool Buscar(int64_t chave, int natureza, double& soma) const {
    auto it = FSomas.find(Chave(chave, natureza));
    if (it == FSomas.end()) return false;
    soma = it->second;
    return true;
  }

private:
  static int64_t Chave(int64_t chave, int natureza) { return chave * 2 + (natureza == 1 ? 1 : 0); }
  std::unordered_map<int64_t, double> FSomas;
};

// The accounts under cost-centre control: an account is controlled when it
// or a synthetic account above it is listed, level by level ("1.1" covers
// "1.1.01", not "1.10.01"). The answer is kept per classification.
class TContasControladas {
public:
  void Carregar(int empresa) {
    auto ds = Nutildb::Query(
        "select P.CLASSIFCONTA from PLESPECCENCUS L join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and "
        "L.CONTACTB = P.CONTACTB where P.CODIGOEMPRESA = :pCodigoEmpresa order by P.CLASSIFCONTA",
        Variant(static_cast<long long>(empresa)));
    for (ds->First(); !ds->Eof(); ds->Next())
      if (!Trim(ds->Fields(0)->AsString()).empty()) FListadas.push_back(Trim(ds->Fields(0)->AsString()));
  }
  bool Controla(const std::string& classif) {
    auto it = FRespostas.find(classif);
    if (it != FRespostas.end()) return it->second;
    bool sim = false;
    for (const std::string& raiz : FListadas)
      if (Nctbsfuncoes_u::ClassifSubordinada(Trim(classif), raiz)) sim = true;
    return FRespostas[classif] = sim;
  }

private:
  std::vector<std::string> FListadas;
  std::map<std::string, bool> FRespostas;
};

// Parentheses mark a positive difference (the management entries fall
// short); a negative one (they exceed the entry) prints plain.
const char* MascaraDiferenca(double diferenca) { return diferenca < 0 ? "#,##0.00" : "(#,##0.00)"; }

}  // namespace

class TnRptEntriesVsMgmtEntries : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.25.1]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void CarregarParametros();
  void PrepararFiltroLcto();
  bool VerificarMoedaFuncional(int empresa);
  double ConverterValor(double valor, TDateTime data) const;
  void ConferirEmpresa(int empresa);

  int FCodigoMoeda = 0;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::string FFiltroLctoCtb;
  bool FUsaFiltroLcto = false;
  TDateTime FDataFiltroIni = 0, FDataFiltroFim = 0;
  bool FListaLctoSemDif = false;
  bool FGerarSaldoMoedaFuncional = false;
  std::string FCodigoEstab;
};

void TnRptEntriesVsMgmtEntries::CarregarParametros() {
  TnpqPowerParam* params = Report->GetParams();
  FListaLctoSemDif = InteiroEstrito(params, "pListaLctoDif") == 1;
  FCodigoMoeda = InteiroOuPadrao(params, "pCodigoMoeda", 0);
  VerificarMoeda(params, "pCodigoMoeda", FCodigoMoeda);
  FDataInicial = DataOpcional(params, "pDataInicial");
  FDataFinal = DataOpcional(params, "pDataFinal");
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
}

void TnRptEntriesVsMgmtEntries::PrepararFiltroLcto() {
  FUsaFiltroLcto = false;
  if (!Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) return;
  FUsaFiltroLcto = true;
  Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  FDataFiltroIni = StrToDate(nDMDBXDataModel::GetValue("gFiltroLctoCtbDataInicial"));
  FDataFiltroFim = StrToDate(nDMDBXDataModel::GetValue("gFiltroLctoCtbDataFinal"));
  Nctbsfuncoes_u::CarregarFiltroLctoCtbAtivo(FDataFiltroIni, FDataFiltroFim, FFiltroLctoCtb);
}

bool TnRptEntriesVsMgmtEntries::VerificarMoedaFuncional(int empresa) {
  FGerarSaldoMoedaFuncional = false;
  if (FCodigoMoeda == 0) return true;
  try {
    FGerarSaldoMoedaFuncional = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
        empresa, FCodigoMoeda, FCodigoEstab, FDataInicial, FDataFinal);
  } catch (const std::exception& e) {
    Report->MsgMensagem(0, e.what());
    return false;
  }
  return true;
}

double TnRptEntriesVsMgmtEntries::ConverterValor(double valor, TDateTime data) const {
  if (FCodigoMoeda == 0 || FGerarSaldoMoedaFuncional) return valor;
  return Nutilmoeda_u::ControleMoeda().ConverterValorEmMoeda(valor, data);
}

void TnRptEntriesVsMgmtEntries::ImprimirInterno() {
  DataSet->First();
  if (DataSet->IsEmpty()) return;
  CarregarParametros();
  PrepararFiltroLcto();
  Report->MsgConfigurar({"Mensagem"});
  DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                          FCodigoEstab, "", false));
  // The amounts' currency, named on every page as the statements name it.
  RepParam("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));
  RepObjCaption("EtqPeriodo", [&] {
    conferencia::TParametros periodo;
    periodo.Inicial = FDataInicial;
    periodo.Final = FDataFinal;
    return conferencia::TextoPeriodo(periodo);
  }());
  TField* fEmpresa = DataSet->FieldByName("CODIGOEMPRESA");
  const int total = DataSet->RecordCount();
  for (; !DataSet->Eof(); DataSet->Next()) {
    const int empresa = fEmpresa->AsInteger();
    CabecalhoImpressao()->Executar(empresa);
    Report->CSLShowProgress(DataSet->RecNo(), total);  // the companies all print
    if (!VerificarMoedaFuncional(empresa)) continue;
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    ConferirEmpresa(empresa);
  }
}

void TnRptEntriesVsMgmtEntries::ConferirEmpresa(int empresa) {
  if (FCodigoMoeda != 0 && !FGerarSaldoMoedaFuncional) Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda);
  // The management sums of the period by key and nature, and the accounts
  // under cost-centre control, read once for the company.
  TSomasGerenciais somas;
  somas.Carregar(empresa, FDataInicial, FDataFinal, FGerarSaldoMoedaFuncional);
  TContasControladas controladas;
  controladas.Carregar(empresa);

  // The company's entries of the period in key order, a block at a time.
  Nutildb::TnLeituraEmBlocos leitura(
      SqlLancamentos(FGerarSaldoMoedaFuncional, FDataInicial != 0, FDataFinal != 0, FCodigoEstab),
      ValoresLancamentos(empresa, FDataInicial, FDataFinal));
  TnClientDataSet* ds = leitura.Tabela();
  TField* fChave = ds->FieldByName("CHAVELCTOCTB");
  TField* fData = ds->FieldByName("DATALCTOCTB");
  TField* fValor = ds->FieldByName("VALORLCTOCTB");
  TField* fClassifDeb = ds->FieldByName("CLASSIFCONTADEB");
  TField* fClassifCred = ds->FieldByName("CLASSIFCONTACRED");
  TField* fOrigem = ds->FieldByName("CODIGOORIGLCTOCTB");
  bool imprimiu = false;
  for (; !leitura.Eof(); leitura.Next()) {
    const TDateTime data = fData->AsDateTime();
    if (FUsaFiltroLcto && data >= FDataFiltroIni && data <= FDataFiltroFim &&
        Pos(AnsiUpperCase(fOrigem->AsString()), FFiltroLctoCtb) > 0)
      continue;
    for (const char* l : {"GerCred", "DifCred", "GerDeb", "DifDeb"}) RepObjCaption(l, "");
    const int64_t chave = fChave->AsLargeInt();
    // The entry's amount, its management sums and their difference, as
    // stored and as converted, within what an amount column holds: beyond
    // it each is refused naming the entry.
    const std::string coluna = FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB";
    auto onde = [&] { return "LCTOCTB, chave " + std::to_string(chave) + ", coluna " + coluna; };
    const double v = ConverterValor(fValor->IsNull() ? 0.0 : ValorNoLimite(fValor->AsFloat(), onde), data);
    ValorNoLimite(v, onde);
    bool marcado = false;
    // Credit side first, then debit: each compared side marks the entry
    // unless its sums agree (and the agreeing ones are not asked for).
    struct TLado {
      TField* Classif;
      int Natureza;
      const char* Ger;
      const char* Dif;
    };
    for (const TLado& lado : {TLado{fClassifCred, -1, "GerCred", "DifCred"}, TLado{fClassifDeb, 1, "GerDeb", "DifDeb"}}) {
      if (lado.Classif->IsNull() || !controladas.Controla(lado.Classif->AsString())) continue;
      bool ladoMarcado = true;
      double soma = 0;
      if (somas.Buscar(chave, lado.Natureza, soma)) {
        auto ondeGer = [&] {
          return std::string("soma de LCTOGER da chave ") + std::to_string(chave) + " a " +
                 (lado.Natureza == 1 ? "débito" : "crédito") + ", coluna " +
                 (FGerarSaldoMoedaFuncional ? "VALORLCTOGERMOEDA" : "VALORLCTOGER");
        };
        const double g = ValorNoLimite(ConverterValor(ValorNoLimite(soma, ondeGer), data), ondeGer);
        RepObjCaption(lado.Ger, FormatFloat("#,##0.00", g));
        const double d = ValorNoLimite(Nutil::RoundValor(v - g, 2), [&] {
          return std::string("diferença da chave ") + std::to_string(chave) + " a " +
                 (lado.Natureza == 1 ? "débito" : "crédito");
        });
        if (d != 0) RepObjCaption(lado.Dif, FormatFloat(MascaraDiferenca(d), std::abs(d)));
        else if (!FListaLctoSemDif) ladoMarcado = false;
      } else {
        RepObjCaption(lado.Dif, FormatFloat("(#,##0.00)", v));
      }
      marcado = marcado || ladoMarcado;
    }
    if (!marcado) continue;
    // A company's first line opens its own page: every line prints under its own company's header.
    if (!imprimiu && Report->PageCount() > 0) Report->SetCSLIsPageEnd(true);
    imprimiu = true;
    RepParam("pChaveLctoCtb", IntToStr(chave));
    RepParam("pValorLctoCtb", FormatFloat("#,##0.00", v));
    RepPrintSection(8);
  }
}

NRW_MAIN_BLOCK(TnRptEntriesVsMgmtEntries)
