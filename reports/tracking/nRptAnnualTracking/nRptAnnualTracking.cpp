// Annual tracking (Acompanhamento Anual): for each company of the main query,
// every account of its chart with one amount per calendar year of a range of
// years (the balance, the debits, the credits or the movement), the lines
// wrapped after "pMax_Col" years, negative amounts in brackets (the closing
// bracket in a label of its own beside the amount), totals of synthetic
// accounts below their subtree on request, a page per group on request and
// the signature block of each company. The balances come from one run of
// the balance provider per company and year.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/output/fontmetrics.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/routines.h"
#include "reports/common/tracking/account_tracking.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

using namespace nrw;
namespace ac = nrw::acompanhamento;

namespace {
std::string Col(const char* prefixo, int k) { return prefixo + IntToStr(k); }

// The integer digits a year column holds whatever the figures,
// "(99.999.999.999,99" (twelve months of a group that moves billions a
// month); a company whose figures are wider widens its columns.
constexpr int kDigitosAno = 11;

// A year typed as a date ("01/01/2023") or as the year alone ("2023"); 0
// when it is neither.
TDateTime DataDoAno(const std::string& texto) {
  const std::string t = Trim(texto);
  TDateTime d = 0;
  if (TryStrToDateTime(t, d)) return DateOf(d);
  int ano = 0;
  if (t.size() == 4 && TryStrToInt(t, ano) && ano >= 1) return EncodeDate(ano, 1, 1);
  return 0;
}
}  // namespace

class TnRptAnnualTracking : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptAnnualTracking() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.112.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }

private:
  struct TAno {
    TDateTime Inicio = 0, Fim = 0;
  };
  void LerParametros();
  void PosicionarColunas(int digitos);
  int DigitosDaEmpresa() const;
  void CriarProvedor();
  void ImprimirEmpresa();
  void ImprimirLinhas();
  void ImprimirValores(const ac::TLinhaPivo& l);
  void ImprimirTotal(const ac::TLinhaPivo& l, bool primeira);
  void ImprimirAssinaturas(int empresa);
  void LimparLinha();
  std::string FormatarValorAno(double v, int col);
  void DoAfterSection(int secao);
  void Liberar();

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  void Visivel(const std::string& n, bool v) {
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = v;
  }
  void Posicao(const std::string& n, int left) {
    if (TnpqLabel* l = Report->LabelByName(n)) l->Left = left;
  }
  void Largura(const std::string& n, int width) {
    if (TnpqLabel* l = Report->LabelByName(n)) l->Width = width;
  }

  int AMax_Col = 6;
  int FMaxColPedido = 6;  // "pMax_Col" as given; a company's layout may lower AMax_Col
  // The description of an account's lines, one part a line.
  ac::TDescricaoEmPartes FDescr;
  int AIntervalo = 0;
  std::string FOldCodEmpAtiva;
  std::string FTitulosCabecalho[3];
  std::vector<TAno> AIntervaloDatas;

  // ---- options of the run ----
  TDateTime FInicio = 0, FFim = 0;
  int FNivel = 0, FListar = 1, FNumeroLivro = 1, FNumeroFolha = 1, FAssinSocio = 3;
  std::string FCampoValor, FCodigoEstab, FContas, FClassifInc, FClassifExc, FCodigoCont, FCodigoOrigLctoCtb;
  bool FQuebraGrupo = false, FImpSintetica = false, FPularLinha = false, FImpSaldoZero = false, FImpContaCtb = false,
       FImpClassif = false, FTotalEmBaixo = false, FImpIndiv = false, FInclLivroFol = false, FFrenteVerso = false,
       FAssinCont = false, FImpFolhaInicial = true;

  // ---- objects of the run ----
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FDM;
  std::unique_ptr<TnClientDataSet> FClone;
  std::unique_ptr<ac::TPivo> FPivo;
  ac::TTotaisAbaixo FTotais;
};

void TnRptAnnualTracking::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto flag = [&](const char* n, int padrao = 0) { return inteiro(n, padrao) == 1; };
  int y, m, d;
  DecodeDate(DataDoAno(p->GetValues("pAnoInicial")), y, m, d);
  FInicio = EncodeDate(y, 1, 1);
  DecodeDate(DataDoAno(p->GetValues("pAnoFinal")), y, m, d);
  FFim = EncodeDate(y, 12, 31);
  FNivel = inteiro("pImpNivel", 0);
  FListar = inteiro("pListar", 1);
  VerificarOpcao(Report->GetParams(), "pListar", FListar, 1, 4, ac::kListarAceitos);
  FCampoValor = ac::CampoValor(FListar);
  FCodigoEstab = Trim(p->GetValues("pCodigoEstab"));
  FContas = ConverterParametro(Report->GetParams(), "pContaCtb", [](const std::string& t) {
    return Nutilinclusao::FilterInterval({"ContaCtb"}, t, {1}, false);
  });
  FClassifInc = ConverterParametro(Report->GetParams(), "pClassifContaInc",
                                   [](const std::string& t) { return Nrwutilapp::IncluiExcluiGruposClassif(1, t); });
  FClassifExc = ConverterParametro(Report->GetParams(), "pClassifContaExc",
                                   [](const std::string& t) { return Nrwutilapp::IncluiExcluiGruposClassif(2, t); });
  AMax_Col = FMaxColPedido = inteiro("pMax_Col", 6);
  FQuebraGrupo = flag("pQuebraGrupo");
  FImpSintetica = flag("pImpSintetica");
  FPularLinha = flag("pPularLinha");
  FImpSaldoZero = flag("pImpSaldoZero");
  FImpContaCtb = flag("pIncluiCodReduz");
  FImpClassif = flag("pIncluiClassif");
  FTotalEmBaixo = flag("pTotalEmBaixo");
  FImpIndiv = flag("pImpressaoIndividual");
  FInclLivroFol = flag("pInclLivroFol");
  FFrenteVerso = flag("pFrenteVerso");
  FAssinCont = flag("pAssinCont");
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FCodigoCont = Trim(p->GetValues("pCodigoCont"));
  FCodigoOrigLctoCtb = Trim(p->GetValues("pCodigoOrigLctoCtb"));
  Par("pDataFinal", DateToStr(FFim));
}

void TnRptAnnualTracking::PosicionarColunas(int digitos) {
  AMax_Col = FMaxColPedido;
  const bool cod = FImpContaCtb;
  for (const char* n : {"pTipoConta", "pCabTipoConta"}) Posicao(n, cod ? 72 : 30);
  for (const char* n : {"pDescrConta", "pCabDescrConta"}) {
    Posicao(n, cod ? 96 : 54);
    Largura(n, cod ? 186 : 228);
  }
  for (const char* n : {"pConta", "pCabContaCtb"}) Visivel(n, cod);
  // The year columns hold an amount of `digitos` integer digits with its
  // opening bracket (the closing one in a label beside it) and a blank
  // column before it, placed from the printable right edge of the page; the
  // description takes the room left (it wraps). When the years of a line
  // would leave the description narrower than its minimum, fewer years go
  // on a line ("pMax_Col" is lowered for the company: captions and lines
  // follow it).
  TnpqLabel* d1 = Report->LabelByName("D1");
  const int valor =
      LarguraEmColunas(TextoMaisLargo("##,###,##0.00;(##,###,##0.00", digitos), d1 ? d1->Font : TnpqFont());
  const int passo = valor + 12;
  const int direita = ac::LarguraImpressa(Report->PageSetup());
  const int descrLeft = cod ? 96 : 54;
  int colocadas = AIntervalo >= AMax_Col ? AMax_Col : AIntervalo;
  if (colocadas < 1 || colocadas > 6) {
    FDescr.Lembrar(Report->LabelByName("pDescrConta"));
    return;
  }
  auto primeiraColuna = [&](int n) { return direita - n * passo + 4; };
  while (colocadas > 1 && primeiraColuna(colocadas) - kTextColumnUnits - descrLeft < ac::kDescricaoMinima) --colocadas;
  const int definidas = AMax_Col;
  if (AIntervalo > colocadas) AMax_Col = colocadas;
  const int primeira = primeiraColuna(colocadas);
  for (const char* n : {"pDescrConta", "pCabDescrConta"}) Largura(n, primeira - kTextColumnUnits - descrLeft);
  int left = primeira;
  for (int k = 1; k <= colocadas; ++k, left += passo) {
    for (const char* prefixo : {"C", "D"}) {
      Posicao(Col(prefixo, k), left);
      Largura(Col(prefixo, k), valor);
      Visivel(Col(prefixo, k), true);
    }
    Posicao(Col("p", k), left + valor);
    Visivel(Col("p", k), true);
  }
  // The definition's columns past those placed (it draws six) stay hidden.
  for (int k = colocadas + 1; k <= std::max(definidas, 6); ++k)
    for (const char* prefixo : {"C", "D", "p"}) Visivel(Col(prefixo, k), false);
  FDescr.Lembrar(Report->LabelByName("pDescrConta"));
}

void TnRptAnnualTracking::CriarProvedor() {
  FDM.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FDM->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", "");
  item("pClassifConta", "");
  item("pCodigoHistCtb", "");
  item("pCodigoMoeda", "0");
  item("pFiltroOrigemLcto", FCodigoOrigLctoCtb);
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "0");
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pReferReport", Report->HandleText());
}

void TnRptAnnualTracking::Liberar() {
  FDM.reset();
  FCabecalho.reset();
  FClone.reset();
  FPivo.reset();
  FTotais.Limpar();
}

void TnRptAnnualTracking::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  LerParametros();
  if (FFim < FInicio) throw Exception("Período inválido!, verifique...");
  AIntervalo = Zhsfuncoes_u::MonthsBetween(FInicio, FFim) / 12;
  AIntervaloDatas.clear();
  for (int k = 0; k < AIntervalo; ++k) {
    int y, m, d;
    DecodeDate(FInicio, y, m, d);
    AIntervaloDatas.push_back({EncodeDate(y + k, 1, 1), EncodeDate(y + k, 12, 31)});
  }
  balancetes::ConfigurarUsuario(Report);

  struct TFinal {
    TnRptAnnualTracking* R;
    ~TFinal() {
      R->Report->OnAfterSection = nullptr;
      R->Liberar();
    }
  } final{this};
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, FImpIndiv, FFrenteVerso,
                                                      FImpFolhaInicial, VarArrayOf({14, 14}), -1, FNumeroFolha,
                                                      FNumeroLivro, FCodigoEstab, "", false);
  Par("pAnoInicial", FormatDateTime("yyyy", FInicio));
  Par("pAnoFinal", FormatDateTime("yyyy", FFim));
  Par("pTipoMovim", ac::TextoTipoMovim(FListar));
  FTitulosCabecalho[0] = "Conta";
  FTitulosCabecalho[1] = "S";
  FTitulosCabecalho[2] = FImpClassif ? "Classificação" : "Descrição";
  PosicionarColunas(kDigitosAno);
  Report->MsgConfigurar({"Mensagem"});
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  FPivo = std::make_unique<ac::TPivo>(AIntervalo);
  CriarProvedor();
  if (!FCodigoOrigLctoCtb.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FFim))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  while (!DataSet->Eof()) {
    ImprimirEmpresa();
    DataSet->Next();
    // A company that printed nothing leaves the page as it is.
    if (!DataSet->Eof() && !FPivo->Linhas().empty()) Report->SetCSLIsPageEnd(true);
  }
}

void TnRptAnnualTracking::ImprimirEmpresa() {
  const int empresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  FPivo->Limpar();
  FTotais.Limpar();
  FDM->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  const std::string filtro = ac::MontarFiltroContas(FContas, FClassifInc, FClassifExc);
  for (int k = 0; k < AIntervalo; ++k) {
    FDM->Param("pDataInicial")->SetValue(DateToStr(AIntervaloDatas[std::size_t(k)].Inicio));
    FDM->Param("pDataFinal")->SetValue(DateToStr(AIntervaloDatas[std::size_t(k)].Fim));
    FDM->Executar();
    // A year cut short by a cancel in the provider would print wrong
    // figures: the company is passed over and the run goes on.
    if (FDM->Interrompido) {
      FPivo->Limpar();
      return;
    }
    TnClientDataSet* r = FDM->ClientDataSet();
    if (!r || r->IsEmpty()) continue;
    ac::FiltrarSaldos(r, filtro);
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(r);
    if (!FImpSaldoZero) FClone.reset(Nutildb::CloneCDS(r));
    FPivo->Preencher(r, FCampoValor, FImpSaldoZero, FClone.get(), [k](TnClientDataSet*) { return k; });
  }
  if (FPivo->Linhas().empty()) return;
  FPivo->Ordenar();
  PosicionarColunas(DigitosDaEmpresa());
  if (FTotalEmBaixo)
    for (const ac::TLinhaPivo& l : FPivo->Linhas())
      if (l.Tipo == 1 && (FNivel <= 0 || Zhsfuncoes_u::QtdNiveis(l.Classif) <= FNivel)) FTotais.Incluir(l);
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  ImprimirLinhas();
  ImprimirAssinaturas(empresa);
}

// The digits of the company's widest year figure among the lines within
// the level limit (accounts and the totals below, which repeat synthetic
// accounts), at least those every company's columns hold.
int TnRptAnnualTracking::DigitosDaEmpresa() const {
  TDigitosMaximos digitos(kDigitosAno);
  for (const ac::TLinhaPivo& l : FPivo->Linhas())
    if (FNivel <= 0 || Zhsfuncoes_u::QtdNiveis(l.Classif) <= FNivel)
      for (double v : l.Valores) digitos.Incluir(v);
  return digitos.Digitos();
}

std::string TnRptAnnualTracking::FormatarValorAno(double v, int col) {
  if (v >= 0) {
    Par(Col("p", col), "");
    return FormatFloat("##,###,##0.00", v);
  }
  Par(Col("p", col), ")");
  return "(" + FormatFloat("##,###,##0.00", -v);
}

void TnRptAnnualTracking::LimparLinha() {
  for (const char* n : {"pConta", "pTipoConta", "pDescrConta"}) Par(n, "");
  for (int k = 1; k <= AMax_Col; ++k) {
    Par(Col("D", k), "");
    Par(Col("p", k), "");
  }
}

void TnRptAnnualTracking::ImprimirValores(const ac::TLinhaPivo& l) {
  // An account's lines stay together on one page (the description's further
  // parts add rows of their own to the last line).
  const int linhas = (AIntervalo + AMax_Col - 1) / AMax_Col;
  if (linhas > 1) {
    const int extras = std::max(0, int(FDescr.Partes()) - linhas);
    if (Report->AlturaAtual(8) * linhas + extras * 14 > Report->RemainingHeight()) Report->SetCSLIsPageEnd(true);
  }
  int col = 1;
  for (int k = 1; k <= AIntervalo; ++k) {
    Par(Col("D", col), FormatarValorAno(l.Valores[std::size_t(k - 1)], col));
    ++col;
    if (col > AMax_Col || k == AIntervalo) {
      Par("pDescrConta", FDescr.Proxima(k == AIntervalo));
      RepPrintSection(8);
      LimparLinha();
      col = 1;
    }
  }
}

void TnRptAnnualTracking::ImprimirTotal(const ac::TLinhaPivo& l, bool primeira) {
  if (!primeira) RepPrintSection(9);
  LimparLinha();
  FDescr.Definir(Report, ac::DescricaoTotal(l.Classif, l.Descr));
  ImprimirValores(l);
}

void TnRptAnnualTracking::ImprimirLinhas() {
  std::vector<ac::TLinhaPivo>& linhas = FPivo->Linhas();
  const int total = int(linhas.size());
  std::string g;
  auto grupo = [](const ac::TLinhaPivo& l) { return Trim(Nrwutilapp::PegarGrupoClassif(l.Classif)); };
  // After every row, printed or passed over: the totals of the subtrees that
  // end there, then the page end of a new group.
  auto proxima = [&](std::size_t i) {
    if (FTotalEmBaixo)
      FTotais.AposLinha(linhas[i], i + 1 < linhas.size() ? &linhas[i + 1] : nullptr,
                        [&](const ac::TLinhaPivo& t, bool primeira) { ImprimirTotal(t, primeira); });
    if (FQuebraGrupo && i + 1 < linhas.size() && grupo(linhas[i + 1]) != g) Report->SetCSLIsPageEnd(true);
  };
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const ac::TLinhaPivo& l = linhas[i];
    Report->CSLShowProgress(int(i) + 1, total);  // a cancel is not consulted: the run goes on
    if (FNivel > 0 && Zhsfuncoes_u::QtdNiveis(l.Classif) > FNivel) {
      if (FQuebraGrupo) g = grupo(l);
      proxima(i);
      continue;
    }
    LimparLinha();
    Par("pConta", FloatToStr(l.Conta));
    if (l.Tipo == 1) {
      Par("pTipoConta", "S");
      if (FPularLinha) RepPrintSection(9);
    }
    FDescr.Definir(Report, ac::DescricaoConta(l.Classif, l.Descr, FImpClassif));
    if (FTotalEmBaixo && l.Tipo == 1) {
      Par("pDescrConta", FDescr.Proxima(true));
      RepPrintSection(8);
      LimparLinha();
    } else {
      ImprimirValores(l);
    }
    if (FQuebraGrupo) g = grupo(l);
    proxima(i);
  }
}

void TnRptAnnualTracking::ImprimirAssinaturas(int empresa) {
  ac::ImprimirAssinaturas(Report, empresa, DataSet->FieldByName("NOMEEMPRESA")->AsString(), FAssinSocio, FAssinCont,
                          FFim, true, FCodigoCont);
}

void TnRptAnnualTracking::DoAfterSection(int secao) {
  if (secao != 1) return;
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
  auto titulos = [&](bool com) {
    Par("pCabContaCtb", com ? FTitulosCabecalho[0] : "");
    Par("pCabTipoConta", com ? FTitulosCabecalho[1] : "");
    Par("pCabDescrConta", com ? FTitulosCabecalho[2] : "");
    for (int k = 1; k <= AMax_Col; ++k) Par(Col("C", k), "");
  };
  titulos(true);
  int col = 1;
  for (int k = 1; k <= AIntervalo; ++k) {
    Par(Col("C", col), FormatDateTime("yyyy", AIntervaloDatas[std::size_t(k - 1)].Inicio));
    ++col;
    if (col > AMax_Col || k == AIntervalo) {
      RepPrintSection(10);
      titulos(false);
      col = 1;
    }
  }
  RepPrintSection(11);
}

NRW_MAIN_BLOCK(TnRptAnnualTracking)
