// Balance sheet analysis: for each company (or company and branch) the
// accounts of the asset and liability groups with their balance at the end
// of each of the three period columns and the percentage of each column
// (horizontal: against the first column; vertical: against the group's
// total), under a caption per group and closed by the group's total line;
// the recognition text follows the liabilities. The balances come from the
// balance provider, one run per period column.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/output/fontmetrics.h"
#include "host/report/baseanalisedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/tracking/account_tracking.h"
#include "reports/common/tracking/analysis_setup.h"

using namespace nrw;

namespace {

// Thrown when the provider was stopped: the run ends quietly.
struct TPararAnalise {};

const char* const kSqlEndereco =
    "select M.NomeMunic, E.SiglaEstado from ESTAB E join Municipio M on E.SiglaEstado = M.SiglaEstado and "
    "E.CodigoMunic = M.CodigoMunic join TipoLogradouro TL on TL.CodigoTipoLograd = E.CodigoTipoLograd where "
    "E.CodigoEmpresa = :pCodigoEmpresa and E.CodigoEstab = :pCodigoEstab";

// The prefix lists of "pClassifConta" and "pClassifContaExc": quotes
// removed, split at ";", blank items dropped.
std::vector<std::string> Prefixos(const std::string& texto) {
  std::vector<std::string> out;
  for (const std::string& p : Nutil::StrToStrArray(StringReplaceAll(Trim(texto), "'", ""), ";"))
    if (!Trim(p).empty()) out.push_back(Trim(p));
  return out;
}

// The integer digits the definition's value columns hold with the opening
// bracket, "(9.999.999.999,99"; a company whose figures are wider widens
// them.
constexpr int kDigitosDefinidos = 10;

// The heading a page repeats when it opens inside a side or a synthetic
// account.
constexpr int kSecaoContinuacao = 24;

bool CasaPrefixo(const std::vector<std::string>& prefixos, const std::string& classif) {
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  for (const std::string& p : prefixos)
    if (niveis >= Zhsfuncoes_u::QtdNiveis(p) && classif.compare(0, p.size(), p) == 0) return true;
  return false;
}

}  // namespace

class TnRptBalanceSheetAnalysis : public TnrwBaseAnaliseDll {
public:
  using TnrwBaseAnaliseDll::TnrwBaseAnaliseDll;
  ~TnRptBalanceSheetAnalysis() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    analise::DoParamChange(analise::TFormAnalise::Balanco, this, FOldCodEmpAtiva, FConf.FAction, Param);
  }
  void DoParamExit(TObject*, TnpqParamItem* Param) override { analise::DoParamExit(this, Param); }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseAnaliseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void CriarCursorDeDados(TnClientDataSet* cursor) override;

private:
  void LerParametros();
  void Preparar();
  void ImprimirLinhaEmpresa();
  bool CarregarColunas();
  void LerGrupos();
  bool LinhaImprime();
  void ImprimirCursor();
  void FimDeGrupo(const std::string& grupo, bool chegouAoFim, bool imprimiuNoGrupo);
  void Liberar() noexcept;

  // line and page routines
  void ImprimirValor(double v, int k) { Valor(v, "R", "p", k); }
  void ImprimirPercentual(double v, int k) {
    if (PercentualSemBase(k)) {
      Par("S" + IntToStr(k), "");
      Par("q" + IntToStr(k), "");
      return;
    }
    Valor(v, "S", "q", k);
  }
  void Valor(double v, const char* texto, const char* parenteses, int k);
  void ImprimirColunas();
  int DigitosDosValores();
  void LargurasDosValores(int digitos);
  std::string QuebrarEntrePalavras(const std::string& texto);
  void LimparVariaveisLinha();
  void AplicarEstiloLinha(int estilo);
  void AplicarNegritoLinha() { AplicarEstiloLinha(fsBold); }
  void LinhasHorizontais(bool visiveis);
  void QuebrarPagina();
  void VerificarEspacoPagina(int secao);
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // parameters
  int FImpNivel = 0, FNumeroLivro = 1, FNumeroFolha = 1, FTamanhoBanda = 16;
  std::string FCodigoEstab, FCodigoEmpresa;
  std::vector<std::string> FIncluir, FExcluir;
  bool FInclLogo = false, FDetalharCliFornec = false, FImpFolhaInicial = true, FEmitirBalanco = false,
       FInclLivroFolha = false, FCadaFilial = false, FListarZeradas = false, FImpressaoIndividual = true,
       FImpSintetica = false;

  // objects of the run
  demonstracoes::TnHandlersDemonstracao FHandlers{&Report};
  demonstracoes::TCursorEmpresas FEmpresas;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  balanco::TnGruposBalanco FGrupos;
  TnClientDataSet* cdsBalanco = nullptr;  // the provider's result (owned by it)
  TnClientDataSet* FEndereco = nullptr;
  std::vector<std::string> FOmitidas;
  std::array<int, 10> FTipoNatureza{};
  bool FAlturas = false, FTituloAlterado = false;
  TColor FCorZebra = clZebra;

  // cursor fields
  TField *cConta = nullptr, *cClassif = nullptr, *cTipo = nullptr, *cDescr = nullptr, *cMov = nullptr,
         *cSaldo = nullptr, *cDeb = nullptr, *cCred = nullptr, *cNatureza = nullptr;
  // provider fields
  TField *pConta = nullptr, *pClassif = nullptr, *pDescr = nullptr, *pSaldo = nullptr, *pTipo = nullptr,
         *pMov = nullptr, *pDeb = nullptr, *pCred = nullptr;

  // the company row being printed
  int FEmpresa = 0;
  std::string FEmpresaAnterior;
  std::string FGrupoAtivo, FGrupoPassivo, FDescrAtivo, FDescrPassivo;
  std::string FClassifConta, FDescricaoConta;
};

void TnRptBalanceSheetAnalysis::CriarCursorDeDados(TnClientDataSet* cursor) {
  TFieldDefs& d = cursor->FieldDefs();
  d.Add("CONTACTB", ftInteger);
  d.Add("CLASSIFCONTA", ftString, 30);
  d.Add("TIPOCONTA", ftSmallint);
  d.Add("DESCRCONTA", ftString, 50);
  d.Add("MOVIMENTACAO", ftFloat);
  d.Add("SALDOATUAL", ftFloat);
  d.Add("VALORDEB", ftFloat);
  d.Add("VALORCRED", ftFloat);
  d.Add("NATUREZA", ftSmallint);
}

// ---- line and page routines -------------------------------------------------

void TnRptBalanceSheetAnalysis::Valor(double v, const char* texto, const char* parenteses, int k) {
  analise::EscreverValor(Report->GetParams(), texto + IntToStr(k), parenteses + IntToStr(k), v, analise::Negativo(v));
}

void TnRptBalanceSheetAnalysis::ImprimirColunas() {
  for (int k = 1; k <= kColunas; ++k) {
    ImprimirValor(PegarValorColuna(k), k);
    ImprimirPercentual(PegarPercentualColuna(k), k);
  }
}

// The digits of the widest value of the company's columns (every row of the
// cursor, the groups' rows whose values the total lines print included).
int TnRptBalanceSheetAnalysis::DigitosDosValores() {
  TnClientDataSet* c = CursorDeDados;
  std::array<TField*, kColunas> valores{};
  for (int k = 1; k <= kColunas; ++k) valores[std::size_t(k - 1)] = c->FieldByName("VALOR" + IntToStr(k));
  TDigitosMaximos digitos(kDigitosDefinidos);
  for (c->First(); !c->Eof(); c->Next())
    for (TField* f : valores) digitos.Incluir(f->AsFloat());
  return digitos.Digitos();
}

// The value columns as the definition draws them while the company's
// figures are within what they hold; wider figures widen every value column
// (and its caption) to the widest one's text with its bracket in bold, the
// blocks of columns moving left from the right edge and the description
// (which wraps) and the heading's note on the amounts giving the room.
void TnRptBalanceSheetAnalysis::LargurasDosValores(int digitos) {
  const auto& secoes = Report->Definition().Sections;
  int extra = 0;
  if (digitos > kDigitosDefinidos)
    if (TnpqLabel* r1 = Report->LabelByName("Etq_R1"))
      for (const auto& [numero, secao] : secoes)
        for (const TDefObject& o : secao.Objects)
          if (o.Name == "Etq_R1") {
            TnpqFont negrito = r1->Font;
            negrito.Style = fsBold;
            const std::string texto = TextoMaisLargo("##,###,##0.00;(##,###,##0.00", digitos);
            extra = std::max(0, LarguraEmColunas(texto, negrito) - o.Width);
          }
  // Block k (1 to 3) of a line: its value moves left by the widening of
  // itself and of the blocks after it, its bracket and percentage by that of
  // the blocks after it.
  auto bloco = [](const std::string& nome, const char* prefixo) {
    return nome.size() == std::string(prefixo).size() + 1 && nome.compare(0, nome.size() - 1, prefixo) == 0 &&
                   nome.back() >= '1' && nome.back() <= '3'
               ? nome.back() - '0'
               : 0;
  };
  for (const auto& [numero, secao] : secoes) {
    for (const TDefObject& o : secao.Objects) {
      int left = o.Left, width = o.Width;
      if (int k = std::max({bloco(o.Name, "Etq_R"), bloco(o.Name, "TitE"), bloco(o.Name, "TitValor")}); k > 0) {
        left -= (kColunas + 1 - k) * extra;
        width += extra;
      } else if (int j = std::max({bloco(o.Name, "Etq_p"), bloco(o.Name, "Etq_S"), bloco(o.Name, "Etq_q"),
                                   bloco(o.Name, "TitPerc")});
                 j > 0) {
        left -= (kColunas - j) * extra;
      } else if (o.Name == "Etq_R0" || o.Name == "Etiqueta40") {
        width -= kColunas * extra;
      } else {
        continue;
      }
      for (int i = 0; i < Report->GetObjectCount(); ++i)
        if (TnpqObject* obj = Report->GetObjects(i); obj && obj->Name == o.Name && obj->Section == numero) {
          obj->Left = left;
          obj->Width = width;
        }
    }
  }
}

void TnRptBalanceSheetAnalysis::LimparVariaveisLinha() {
  Par("R0", "");
  for (int k = 1; k <= kColunas; ++k)
    for (const char* v : {"R", "S", "p", "q"}) Par(v + IntToStr(k), "");
}

void TnRptBalanceSheetAnalysis::AplicarEstiloLinha(int estilo) {
  auto estilizar = [&](const std::string& nome) {
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Font.Style = estilo;
  };
  estilizar("Etq_R0");
  for (int k = 1; k <= kColunas; ++k)
    for (const char* v : {"Etq_R", "Etq_p", "Etq_S", "Etq_q"}) estilizar(v + IntToStr(k));
}

void TnRptBalanceSheetAnalysis::LinhasHorizontais(bool visiveis) {
  for (const char* n : {"LinhaHorizontalD7", "LinhaHorizontalD8"})
    if (TnpqShape* s = Report->ShapeByName(n)) s->Visible = visiveis;
}

void TnRptBalanceSheetAnalysis::QuebrarPagina() {
  if (Report->CSLIsPageEnd()) return;
  RepPrintSection(22);
  FCorZebra = clZebra;
  Report->SetCSLIsPageEnd(true);
}

void TnRptBalanceSheetAnalysis::VerificarEspacoPagina(int secao) {
  std::vector<int> pares;
  if (secao == 8 || secao == 9)
    pares = FTamanhoBanda > 16 ? std::vector<int>{8, FTamanhoBanda / 16 + 1, 22, 1} : std::vector<int>{8, 2};
  else if (secao == 17 || secao == 18)
    pares = {secao, 2};
  else
    pares = {9, 2};
  if (!Report->NativeCanPrintSection(pares)) QuebrarPagina();
}

void TnRptBalanceSheetAnalysis::DoBeforeSection(int secao) {
  for (int k = 1; k <= kColunas; ++k) Par("E" + IntToStr(k), PegarDescricaoColuna(k));
  // The page header and its header sections open a page: no room test there.
  if (secao != 22 && secao != 1 && secao != 15 && secao != 16 && secao != kSecaoContinuacao)
    VerificarEspacoPagina(secao);
  if (secao == 8 || secao == 9 || secao == 12) {
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  } else if (secao >= 17 && secao <= 20) {
    FCorZebra = clBranco;
    Nrwutilapp::ZebrarSection(Report, 9, FCorZebra, true);
  }
}

void TnRptBalanceSheetAnalysis::DoAfterSection(int secao) {
  if (secao == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  if (secao == 11) RepPrintSection(23);
}

// ---- run ----------------------------------------------------------------------

void TnRptBalanceSheetAnalysis::LerParametros() {
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(RepParam(n)), padrao); };
  FImpNivel = inteiro("pImpNivel", 0);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
  FCodigoEmpresa = Trim(RepParam("pCodigoEmpresa"));
  FIncluir = Prefixos(RepParam("pClassifConta"));
  FExcluir = Prefixos(RepParam("pClassifContaExc"));
  FInclLogo = inteiro("pIncluirLogo", 0) == 1;
  FDetalharCliFornec = inteiro("pDetalharCliFornec", 0) != 0;
  FImpFolhaInicial = inteiro("pImpFolhaInicial", 1) == 1;
  FEmitirBalanco = inteiro("pEmitirBalanco", 0) == 1;
  FInclLivroFolha = inteiro("pInclLivroFol", 0) == 1;
  FCadaFilial = inteiro("pImpRelCadaFilial", 0) == 1;
  FListarZeradas = inteiro("pListarContasZeradas", 0) == 1;
  FImpressaoIndividual = inteiro("pImpressaoIndividual", 1) == 1;
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FImpSintetica = inteiro("pImpSintetica", 0) == 1;
}

void TnRptBalanceSheetAnalysis::Preparar() {
  demonstracoes::PreencherUsuarioEMoeda(Report, StrToIntDef(Trim(RepParam("pCodigoMoeda")), 0));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FInclLogo, FInclLivroFolha, FImpressaoIndividual, false,
                                                      FImpFolhaInicial, VarArrayOf({15, 15, 16}), -1, FNumeroFolha,
                                                      FNumeroLivro, "", "", FCadaFilial);
  FAlturas = demonstracoes::AplicarAlturaBanda(Report, FTamanhoBanda != 16, FTamanhoBanda, {8, 9, 12}, {8, 9, 12}, true);
  FTituloAlterado = true;
  Par("pTituloRelBalanco", AnsiUpperCase(RepParam("pTituloRelBalanco")));
  Par("pTipoRelatorio", "Demonstração " + GetLabelPeriodo() + " " + GetLabelTipoAnalise());
  for (const char* n : {"Etiqueta38", "Etiqueta40"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = true;
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pClassifConta", "");
  item("pListarContasMovimentoZero", "1");
  item("pValidarPeriodoIFRS", "0");
  item("pCodigoEstab", "");
  item("pConsiderarEntraBalanco", RepParam("pEmitirBalanco"));
  item("pCodigoIdioma", RepParam("pCodigoIdioma"));
  item("pCodigoMoeda", RepParam("pCodigoMoeda"));
  item("pReferReport", Report->HandleText());
  demonstracoes::AvisarFiltrosAtivos(Report, DataFinal, "");
}

// The balances of every column for the current company row; false when the
// provider was stopped.
bool TnRptBalanceSheetAnalysis::CarregarColunas() {
  TnClientDataSet* c = CursorDeDados;
  c->SetFiltered(false);
  c->SetFilter("");
  c->SetIndexFieldNames("CONTACTB");
  c->EmptyDataSet();
  TDateTime d = DataInicial;
  int k = 0;
  while (DataFinal > d) {
    ++k;
    FProvedor->Param("pDataInicial")->SetAsString(DateToStr(d));
    FProvedor->Param("pDataFinal")->SetAsString(DateToStr(EndOfTheMonth(IncMonth(d, MesesPorColuna - 1))));
    FProvedor->Executar();
    d = IncMonth(d, MesesPorColuna);
    cdsBalanco = FProvedor->ClientDataSet();
    if (!pConta) {
      pConta = cdsBalanco->FieldByName("CONTACTB");
      pClassif = cdsBalanco->FieldByName("CLASSIFCONTA");
      pDescr = cdsBalanco->FieldByName("DESCRCONTA");
      pSaldo = cdsBalanco->FieldByName("SALDOATUAL");
      pTipo = cdsBalanco->FieldByName("TIPOCONTA");
      pMov = cdsBalanco->FieldByName("MOVIMENTO");
      pDeb = cdsBalanco->FieldByName("DEBITO");
      pCred = cdsBalanco->FieldByName("CREDITO");
    }
    if (FProvedor->Interrompido) return false;
    balanco::IncluirResultadoNaoEncerrado(cdsBalanco, FEmpresa);
    cdsBalanco->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB");
    for (cdsBalanco->First(); !cdsBalanco->Eof(); cdsBalanco->Next()) {
      const int conta = pConta->AsInteger();
      if (c->FindKey({Variant(static_cast<long long>(conta))}))
        c->Edit();
      else
        c->Append();
      const std::string classif = pClassif->AsString();
      cConta->SetAsInteger(conta);
      cClassif->SetAsString(classif);
      cTipo->SetAsInteger(pTipo->AsInteger());
      cDescr->SetAsString(pDescr->AsString());
      // The group's nature as the providers take it (configuration, else the
      // group root's nature, else debit).
      const int grupo = StrToIntDef(classif.substr(0, 1), 1);
      cNatureza->SetAsInteger(grupo >= 1 && grupo <= 9 ? FTipoNatureza[std::size_t(grupo)] : 1);
      cSaldo->SetAsFloat(pSaldo->AsFloat());
      cMov->SetAsFloat(pMov->AsFloat());
      cDeb->SetAsFloat(pDeb->AsFloat());
      cCred->SetAsFloat(pCred->AsFloat());
      SomarValorColuna(k, pSaldo->AsFloat());
      c->Post();
    }
  }
  return true;
}

void TnRptBalanceSheetAnalysis::LerGrupos() {
  FGrupoAtivo.clear();
  FGrupoPassivo.clear();
  FDescrAtivo.clear();
  FDescrPassivo.clear();
  std::string campos;
  for (int i = 1; i <= 9; ++i) campos += std::string(i > 1 ? ", " : "") + "TIPOGRUPO" + IntToStr(i);
  const Variant tipos =
      nDMSQLDataSet::PegarValorCampo("CFGPLANOESPEC", campos, "CODIGOEMPRESA = " + IntToStr(FEmpresa));
  if (tipos.IsNull() || !tipos.IsArray()) return;
  for (std::size_t i = 0; i < tipos.Array().size() && i < 9; ++i) {
    const int tipo = Nutil::VarToIntDef(tipos[i], 0);
    if (tipo == 1)
      FGrupoAtivo = IntToStr(int(i) + 1);
    else if (tipo == 2)
      FGrupoPassivo = IntToStr(int(i) + 1);
  }
}

// The print rules of a cursor row, in their order.
bool TnRptBalanceSheetAnalysis::LinhaImprime() {
  const std::string classif = Trim(cClassif->AsString());
  if (classif == FGrupoAtivo || classif == FGrupoPassivo) return false;
  if (!FIncluir.empty() && !CasaPrefixo(FIncluir, classif)) return false;
  if (!FExcluir.empty() && CasaPrefixo(FExcluir, classif)) return false;
  if (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(classif) > FImpNivel) return false;
  if (FEmitirBalanco) {
    const int tipoBalanco = balanco::TipoBalancoLinha(cConta->AsFloat());
    if (tipoBalanco != Nutilctb_u::kBalancoEntra && tipoBalanco != Nutilctb_u::kBalancoResultado)
      return false;
  }
  if (!FDetalharCliFornec && cTipo->AsInteger() == 2 && Nrwutilapp::ContaNaLista(FOmitidas, classif)) return false;
  const double saldo = cSaldo->AsFloat();
  if (FListarZeradas) return !(cDeb->AsFloat() == 0 && cCred->AsFloat() == 0 && saldo == 0);
  if (saldo != 0) return true;
  if (cTipo->AsInteger() == 2) return false;
  return balanco::TemDescendenteComSaldo(CursorDeDados, cClassif, cSaldo);
}

void TnRptBalanceSheetAnalysis::ImprimirCursor() {
  TnClientDataSet* c = CursorDeDados;
  const int total = c->RecordCount();
  int contador = 0;
  bool primeiraDoGrupo = true;
  bool imprimiuNoGrupo = false;
  c->First();
  while (!c->Eof()) {
    const std::string classif = Trim(cClassif->AsString());
    if (LinhaImprime()) {
      FCabecalho->Executar(FEmpresa);
      LimparVariaveisLinha();
      if (primeiraDoGrupo) {
        const std::string grupo = classif.substr(0, 1);
        if (!FGrupoAtivo.empty() && grupo == FGrupoAtivo) {
          FDescricaoConta = FDescrAtivo;
          FClassifConta = FGrupoAtivo;
          Par("R1", Trim(FDescrAtivo));
        } else if (!FGrupoPassivo.empty() && grupo == FGrupoPassivo) {
          FDescricaoConta = FDescrPassivo;
          FClassifConta = FGrupoPassivo;
          Par("R1", Trim(FDescrPassivo));
        }
        if (grupo == FGrupoAtivo || grupo == FGrupoPassivo) {
          // The asset or liability side: a group whose heading a page it
          // goes on to repeats.
          Report->AbrirGrupo(1, {kSecaoContinuacao, "pTituloContinuacao", Trim(RepParam("R1"))}, false);
          LinhasHorizontais(false);
          RepPrintSection(11);
          LinhasHorizontais(true);
        }
      }
      primeiraDoGrupo = false;
      // A line closes the groups of the synthetic accounts of its level and
      // below; a synthetic account opens one, named on the pages its lines
      // go on to (its line is no marked heading: this report's own fit test
      // before each line may end a page under it).
      const int nivel = Zhsfuncoes_u::QtdNiveis(classif);
      Report->FecharGrupo(1 + nivel);
      AplicarEstiloLinha(nivel == 2 && (FInclLivroFolha || FInclLogo) ? fsBold : 0);
      Par("R0", std::string(Utf8Length(classif), ' ') + cDescr->AsString());
      ImprimirColunas();
      const bool sintetica = cTipo->AsInteger() == 1;
      if (sintetica) {
        RepPrintSection(9);
        AplicarNegritoLinha();
        Report->AbrirGrupo(1 + nivel, {kSecaoContinuacao, "pTituloContinuacao", RepParam("R0")}, false);
      }
      RepPrintSection(8);
      imprimiuNoGrupo = true;
    }
    Report->CSLShowProgress(++contador, total);
    const std::string grupo = Trim(Nrwutilapp::PegarGrupoClassif(classif));
    c->Next();
    if (!c->Eof() && Trim(Nrwutilapp::PegarGrupoClassif(Trim(cClassif->AsString()))) == grupo) continue;
    const bool fim = c->Eof();
    FimDeGrupo(grupo, fim, imprimiuNoGrupo);
    primeiraDoGrupo = true;
    imprimiuNoGrupo = false;
  }
}

// A letter-spaced caption broken into lines that fit the total's box, only
// where its words part (two blanks or more): a word's letters stay on one
// line, and the line grows the band.
std::string TnRptBalanceSheetAnalysis::QuebrarEntrePalavras(const std::string& texto) {
  TnpqLabel* rotulo = Report->LabelByName("Etq_R0");
  if (!rotulo || rotulo->Width <= 0) return texto;
  const int largura = rotulo->Width;
  auto cabe = [&](const std::string& l) {
    return TnrwReport::TextWidth(l, rotulo->Font) <= largura && Utf8Length(l) * kTextColumnUnits <= largura;
  };
  if (cabe(texto)) return texto;
  // Pieces: each word with the blanks before it.
  std::vector<std::string> pecas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] == ' ') ++j;
    std::size_t k = j;
    while (k < texto.size() && !(texto[k] == ' ' && k + 1 < texto.size() && texto[k + 1] == ' ')) ++k;
    pecas.push_back(texto.substr(i, k - i));
    i = k;
  }
  std::string out, linha;
  for (const std::string& p : pecas) {
    if (!linha.empty() && !cabe(linha + p)) {
      out += (out.empty() ? "" : "\n") + linha;
      linha = Trim(p);
    } else {
      linha += linha.empty() && !out.empty() ? Trim(p) : p;
    }
  }
  return out + (out.empty() ? "" : "\n") + linha;
}

void TnRptBalanceSheetAnalysis::FimDeGrupo(const std::string& grupo, bool chegouAoFim, bool imprimiuNoGrupo) {
  TnClientDataSet* c = CursorDeDados;
  // The side's total closes its synthetic accounts' groups; the side's own
  // ends after it.
  Report->FecharGrupo(2);
  if (imprimiuNoGrupo) {
    LimparVariaveisLinha();
    AplicarEstiloLinha(fsBold);
    Par("R0", QuebrarEntrePalavras("   T O T A L  D O  " + Nrwutilapp::PorEspacosEntreLetras(FDescricaoConta)));
    const TnClientDataSet::TBookmark volta = chegouAoFim ? 0 : c->GetBookmark();
    if (!FClassifConta.empty() && c->FindKey({Variant(FClassifConta)})) ImprimirColunas();
    if (chegouAoFim) {
      c->Last();
      c->Next();
    } else {
      c->GotoBookmark(volta);
    }
    RepPrintSection(9);
    RepPrintSection(8);
    LimparVariaveisLinha();
  }
  if (imprimiuNoGrupo && !FGrupoPassivo.empty() && grupo == FGrupoPassivo)
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), 9, 18, 19, DateToStr(DataFinal), true, true,
                                      22, "MemoRec", "DataRec");
  Report->FecharGrupos();
  FClassifConta.clear();
  FDescricaoConta.clear();
  if (!Report->CSLIsPageEnd()) QuebrarPagina();
}

void TnRptBalanceSheetAnalysis::ImprimirLinhaEmpresa() {
  FEmpresa = FEmpresas.Campo(FEmpresas.ixCodigoEmpresa)->AsInteger();
  std::string estab;
  bool novaEmpresa = false;
  if (!analise::IniciarLinhaEmpresa(Report, FEmpresas,
                                    {FCadaFilial, FInclLivroFolha, FInclLogo, FNumeroLivro, FNumeroFolha, FCodigoEstab},
                                    FCabecalho.get(), FEmpresaAnterior, estab, novaEmpresa))
    return;
  FProvedor->Param("pCodigoEstab")->SetValue(estab);
  const std::string codigo = IntToStr(FEmpresa);
  FOmitidas.clear();
  if (!FDetalharCliFornec) FOmitidas = Nrwutilapp::OmitirContasClienteFornec(FEmpresa);
  if (FEmitirBalanco) Nutilctb_u::ControleCTB().SetCodigoEmpresa(FEmpresa);
  // The branch's town: the branch printed, or the one branch typed; the
  // head office for a list, a range or no branch.
  int filial = 1;
  if (!TryStrToInt(Trim(estab), filial) || filial < 1) filial = 1;
  const Variant valores = VarArrayOf({Variant(static_cast<long long>(FEmpresa)), Variant(static_cast<long long>(filial))});
  if (!FEndereco)
    FEndereco = Nutildb::ExecutarSQL(kSqlEndereco, valores);
  else
    Nutildb::RefreshSQL(FEndereco, valores);
  Par("pNomeMunic", FEndereco->IsEmpty() ? std::string()
                                         : FEndereco->Fields(0)->AsString() + " (" + Trim(FEndereco->Fields(1)->AsString()) + ")");
  FProvedor->Param("pCodigoEmpresa")->SetValue(codigo);
  FTipoNatureza = Nctbsfuncoes_u::NaturezasGrupos(FEmpresa);
  FEmpresaAnterior = codigo;
  if (!CarregarColunas()) throw TPararAnalise{};
  TnClientDataSet* c = CursorDeDados;
  if (c->IsEmpty()) return;
  TotalizarAnalise();
  LargurasDosValores(DigitosDosValores());
  LerGrupos();
  c->SetIndexFieldNames("CLASSIFCONTA");
  c->SetFilter(FGrupos.FiltroGruposBalanco(cdsBalanco ? cdsBalanco->Filter() : std::string(), FEmpresa));
  c->SetFiltered(true);
  if (!FGrupoAtivo.empty() && c->FindKey({Variant(FGrupoAtivo)})) FDescrAtivo = cDescr->AsString();
  if (!FGrupoPassivo.empty() && c->FindKey({Variant(FGrupoPassivo)})) FDescrPassivo = cDescr->AsString();
  if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(c);
  ImprimirCursor();
}

void TnRptBalanceSheetAnalysis::Liberar() noexcept {
  try {
    if (FTituloAlterado) {
      Par("pTituloRelBalanco",
          Nutil::CapitalizeCaption(AnsiLowerCase(Nrwutilapp::TiraEspacosEntreLetras(RepParam("pTituloRelBalanco")))));
      FTituloAlterado = false;
    }
    FHandlers.Remover();
    Nutildb::DestruirSQL(FEndereco);
    cdsBalanco = nullptr;
    // The provider's fields go with it: a second run reads its own.
    pConta = pClassif = pDescr = pSaldo = pTipo = pMov = pDeb = pCred = nullptr;
    FProvedor.reset();
    FCabecalho.reset();
    FEmpresas.Dados.reset();
    if (FAlturas) {
      Nrwutilapp::AjustarSectionsHeigth(Report, {8, 9, 12}, 16, true);
      FAlturas = false;
    }
    FCorZebra = clZebra;
  } catch (...) {
  }
}

void TnRptBalanceSheetAnalysis::ImprimirInterno() {
  TnrwBaseAnaliseDll::ImprimirInterno();
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  FHandlers.InstalarAntes([this](int s) { DoBeforeSection(s); });
  analise::DefinirTipoAnalise(this);
  TnClientDataSet* c = CursorDeDados;
  c->SetIndexFieldNames("CONTACTB");
  cConta = c->FieldByName("CONTACTB");
  cClassif = c->FieldByName("CLASSIFCONTA");
  cTipo = c->FieldByName("TIPOCONTA");
  cDescr = c->FieldByName("DESCRCONTA");
  cMov = c->FieldByName("MOVIMENTACAO");
  cSaldo = c->FieldByName("SALDOATUAL");
  cDeb = c->FieldByName("VALORDEB");
  cCred = c->FieldByName("VALORCRED");
  cNatureza = c->FieldByName("NATUREZA");
  try {
    LerParametros();
    analise::DefinirPeriodo(this);
    FEmpresas = demonstracoes::AbrirCursorEmpresas(FCadaFilial, FConf.cdsConfLivroFolha.get(), FCodigoEmpresa,
                                                   FCodigoEstab);
    if (!FEmpresas.Dados || FEmpresas.Dados->IsEmpty()) {
      Liberar();
      return;
    }
    Preparar();
    for (FEmpresas.Dados->First(); !FEmpresas.Dados->Eof(); FEmpresas.Dados->Next()) ImprimirLinhaEmpresa();
  } catch (const TPararAnalise&) {
    // The user stopped the provider: the run ends quietly.
  } catch (...) {
    Liberar();
    throw;
  }
  Liberar();
}

NRW_MAIN_BLOCK(TnRptBalanceSheetAnalysis)
