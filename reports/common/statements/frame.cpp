/*
 * Holds the shared steps that financial statements run around their own line printing, from the
 * parameter form to the closing block. On the form, a parameter change is looked up in a static
 * table and turned into enabled and required fields. In a run, a cursor of companies or branches
 * is opened first, its fields are taken once, and each row then sets branch, book and folio on the
 * header. Amounts are rounded to cents before their sign is judged, and a closing parenthesis
 * travels separately through a report variable. Band heights and section handlers change the
 * report itself, so each has a counterpart that undoes it after the run.
 */
#include "reports/common/statements/frame.h"

#include <cmath>
#include <map>
#include <set>

#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/layout_lines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

namespace nrw::demonstracoes {

namespace {

using D = TDemonstracao;

// What a change of one parameter does on one statement's form.
enum class TReacao {
  AcaoLivroFolha,       // the F6 action enabled by the book-and-folio test
  PeriodoAnterior,      // previous-period dates enabled and required
  LivroFolhaRetrato,    // the book-and-folio fields of the portrait equity statement
  Reconhecimento,       // the every-page switch of the recognition text
  NotaIFRS,             // the note index required from the IFRS adoption on
};

struct TLinhaTabela {
  D Demonstracao;
  const char* Parametro;
  TReacao Reacao;
};

// The table of the form reactions, in the order they apply.
const std::vector<TLinhaTabela>& Tabela() {
  // Built once, on the first call. A statement and parameter pair that is not listed has no
  // reaction: RetainedEarnings and FundsStatement have no row, so a change there only goes through
  // the steps of DoParamChange outside the table.
  static const std::vector<TLinhaTabela> t = {
      {D::IncomeStatementFiscalYear, "pInclLivroFol", TReacao::AcaoLivroFolha},
      {D::IncomeStatementFiscalYear, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::IncomeStatementQuarterly, "pInclLivroFol", TReacao::AcaoLivroFolha},
      {D::IncomeStatementQuarterly, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::AccountingStatement, "pInclLivroFol", TReacao::AcaoLivroFolha},
      {D::AccountingStatement, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::DeclarationNbcTg1002, "pInclLivroFol", TReacao::AcaoLivroFolha},
      {D::DeclarationNbcTg1002, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::StatementByActivity, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::StatementByActivity, "pInclPeriodoAnt", TReacao::PeriodoAnterior},
      {D::ExplanatoryNotes, "pInclLivroFol", TReacao::AcaoLivroFolha},
      {D::ExplanatoryNotes, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::ExplanatoryNotes, "pDataInicial", TReacao::NotaIFRS},
      {D::EquityChangesPortrait, "pInclLivroFol", TReacao::LivroFolhaRetrato},
      {D::EquityChangesPortrait, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
      {D::EquityChangesPortrait, "pInclPeriodoAnt", TReacao::PeriodoAnterior},
      {D::EquityChangesPortrait, "pImpReconhecimento", TReacao::Reconhecimento},
      {D::EquityChanges, "pImpRelCadaFilial", TReacao::AcaoLivroFolha},
  };
  return t;
}

// The required mark follows the enabled state, so a field switched off does not stay compulsory.
// With `exigir` false the required mark is left as it was.
void Habilitar(TnpqPowerParam* p, const char* nome, bool ativo, bool exigir) {
  p->EdEnabledField(nome, ativo);
  if (exigir) p->EdRequiredField(nome, ativo);
}

void Reagir(TReacao r, TnpqPowerParam* p, TAction* acao) {
  auto eUm = [&](const char* n) { return catalogo::TextoEditor(p, n) == "1"; };
  switch (r) {
    case TReacao::AcaoLivroFolha:
      // Not every form passes an action, hence the null test. The state is worked out afresh from
      // the whole form, so it does not matter which of the listed parameters changed.
      if (acao) acao->Enabled = catalogo::TConfLivroFolha::HabilitarConfiguracaoLivroFolha(p);
      break;
    case TReacao::PeriodoAnterior: {
      const bool on = eUm("pInclPeriodoAnt");
      Habilitar(p, "pDataInicialPerAnt", on, true);
      Habilitar(p, "pDataFinalPerAnt", on, true);
      break;
    }
    case TReacao::LivroFolhaRetrato: {
      const bool on = eUm("pInclLivroFol");
      Habilitar(p, "pFrenteVerso", on, true);
      p->EdEnabledField("pNumeroLivro", on);
      p->EdEnabledField("pNumeroFolha", on);
      p->EdRequiredField("pNumeroLivro", on);
      p->EdRequiredField("pNumeroFolha", on);
      break;
    }
    case TReacao::Reconhecimento:
      // Any text at all in the recognition option counts as on, unlike the switches tested through
      // eUm, which need exactly "1".
      Habilitar(p, "pImpReconhecimentoTodasFolhas", !catalogo::TextoEditor(p, "pImpReconhecimento").empty(), true);
      break;
    case TReacao::NotaIFRS: {
      Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
      // The option object is told the company before it is asked anything, as its answers are read
      // for that company. A blank or non-numeric code becomes 0.
      ifrs.SetCodigoEmpresa(StrToIntDef(Trim(catalogo::TextoEditor(p, "pCodigoEmpresa")), 0));
      // A missing or unreadable date becomes 0, which the next test takes as no date.
      const TDateTime data = StrToDateDef(catalogo::TextoEditor(p, "pDataInicial"), 0);
      // Sets the required mark both ways: with an adoption date of 01/01/2010, a start of
      // 31/12/2009 clears it and 01/01/2010 sets it. Without a valid date, or when the company has
      // not opted, the mark keeps its last state.
      if (ifrs.GetEhOptanteIFRS() && data != 0) p->EdRequiredField("pIndiceNotaExplica", data >= ifrs.GetDATAOPCAO());
      break;
    }
  }
}

}  // namespace

bool TemAssinaturaDigital(TDemonstracao d) {
  switch (d) {
    case D::AccountingStatement:
    case D::DeclarationNbcTg1002:
    case D::ExplanatoryNotes:
    case D::EquityChangesPortrait:
    case D::EquityChanges:
    case D::RetainedEarnings:
    case D::FundsStatement: return true;
    default: return false;
  }
}

void ConfigurarAssinaturaDigital(TnpqPowerParam* p) {
  // The host keeps no user rights: nobody holds the right to generate digital
  // signatures, so both switches stay disabled at the signature line.
  const bool direito = false;
  // The right is tested first, so while it is false the two options are not even read. Were it
  // true, an empty option would count as 1 and enable its switch.
  const bool contador = direito && StrToIntDef(catalogo::TextoEditor(p, "pAssinCont"), 1) == 1;
  const bool socio = direito && StrToIntDef(catalogo::TextoEditor(p, "pAssinSocio"), 1) != 3;
  p->EdEnabledField("pGerarAssinaturaContador", contador);
  p->EdEnabledField("pGerarAssinaturaSocio", socio);
  // Enabling comes first and the value after it: a switch that is off is forced to 1, so an
  // earlier choice does not survive in a disabled field. A form without the control is skipped.
  for (auto [nome, ativo] : {std::pair{"pGerarAssinaturaContador", contador}, std::pair{"pGerarAssinaturaSocio", socio}})
    if (!ativo)
      if (TnFraControle* ed = p->EdFindFieldControl(nome)) ed->SetAsInteger(1);
}

void DoParamChange(TDemonstracao d, TnpqPowerParam* params, std::string& FOldCodEmpAtiva, TAction* acao,
                   const TnpqParamItem* Param) {
  // Runs before the table, so the reactions below read the form with the old company's branch,
  // book and folio already cleared.
  catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(params, FOldCodEmpAtiva, true);
  if (Param) {
    // The loop does not stop at the first match, so a parameter given several rows for one
    // statement would have them applied in table order.
    for (const TLinhaTabela& l : Tabela())
      if (l.Demonstracao == d && SameText(Param->Name(), l.Parametro)) Reagir(l.Reacao, params, acao);
    // Refreshed on a change of any parameter, not just "pAssinCont", because the state is read
    // from the form each time.
    if (d == D::EquityChangesPortrait) params->EdEnabledField("pCodigoCont", catalogo::TextoEditor(params, "pAssinCont") == "1");
  }
  // Stands outside the test of Param, so the switches are also set when the form calls without a
  // changed parameter.
  if (TemAssinaturaDigital(d)) ConfigurarAssinaturaDigital(params);
}

Nassinaturaconfiguracao_u::TRecParams PreencherParamsAssinatura(TDemonstracao d, TnrwReport* report,
                                                                const TDadosAssinatura& dados) {
  TnpqPowerParam* p = report->GetParams();
  Nassinaturaconfiguracao_u::TRecParams r;
  r.Report = report;
  int s1 = 0, s2 = 0, s3 = 0;
  // The numbers are section indexes of each statement's own layout and must change with it.
  // IncomeStatementFiscalYear and StatementByActivity have no case here and end in the exception,
  // before any parameter is read.
  switch (d) {
    case D::ExplanatoryNotes:
    case D::EquityChangesPortrait:
    case D::EquityChanges:
    case D::DeclarationNbcTg1002: s1 = 14, s2 = 18, s3 = 20; break;
    case D::RetainedEarnings:
    case D::FundsStatement: s1 = 13, s2 = 18, s3 = 19; break;
    case D::IncomeStatementQuarterly: s1 = 14, s2 = 15, s3 = 17; break;
    case D::AccountingStatement: s1 = 10, s2 = 18, s3 = 17; break;
    default: throw Exception("A demonstração não tem configuração de assinaturas própria.");
  }
  r.SecaoEspaco = s1;
  r.SecaoAssinaturas = s2;
  r.SecaoFechamento = s3;
  r.OpcaoSocio = InteiroEstrito(p, "pAssinSocio");
  r.ImprimirContador = dados.AssinCont;
  // The quarterly statement takes the date its caller worked out and never reads "pDataFinal"
  // here, so a bad text in that parameter raises nothing on this path.
  r.DataAssinatura = d == D::IncomeStatementQuarterly
                         ? dados.DataFinal
                         : DataEstrita(p, "pDataFinal");
  r.ImprimirRegistro = true;
  r.CodigoContador = dados.CodigoCont;
  r.UmaPorLinha = false;
  // The quarterly statement fixes both signature types at 1 and ignores those in `dados`.
  r.TipoAssinaturaContador = d == D::IncomeStatementQuarterly ? 1 : dados.TipoAssinaturaContador;
  r.TipoAssinaturaSocio = d == D::IncomeStatementQuarterly ? 1 : dados.TipoAssinaturaSocio;
  return r;
}

TEmpresaAssinatura EmpresaAssinatura(const std::string& FOldCodEmpresa, const std::string& FOldNomeEmpresa,
                                     TnClientDataSet* cur) {
  TEmpresaAssinatura e;
  // The tests run in this order because each needs the one before: a null or closed cursor must
  // not be asked for rows.
  const bool temCursor = cur && cur->Active() && !cur->IsEmpty() && !cur->Eof();
  // Code and name are chosen separately: a remembered code "7" with an empty remembered name gives
  // 7 and the name of the cursor's row. A remembered code that is not a number gives 0, without
  // falling back to the cursor.
  e.Codigo = !FOldCodEmpresa.empty() ? StrToIntDef(FOldCodEmpresa, 0)
             : temCursor             ? cur->FieldByName("CODIGOEMPRESA")->AsInteger()
                                     : 0;
  e.Nome = !FOldNomeEmpresa.empty() ? FOldNomeEmpresa
           : temCursor              ? cur->FieldByName("NOMEEMPRESA")->AsString()
                                    : std::string();
  return e;
}

void ImprimirAssinaturasEmpresa(TnControleAssinaturas& controle, const TEmpresaAssinatura& e) {
  // The qualifier reaches the three-argument function of the outer namespace, which the function
  // of the same name here hides from plain lookup.
  nrw::ImprimirAssinaturasEmpresa(controle, e.Codigo, e.Nome);
}

void ImprimirAssinaturasEmpresaRotina(TnrwReport* report, int secEspaco, int secAssinaturas, int opcaoSocio,
                                      const TEmpresaAssinatura& e, bool assinCont, TDateTime dataFinal,
                                      const std::string& codigoCont, const std::vector<std::string>& visiveis) {
  const std::string msg = Nrwutilapp::ImprimeAssinaturas(report, secEspaco, secAssinaturas, opcaoSocio, e.Codigo,
                                                         assinCont, DateToStr(dataFinal), false, codigoCont, true, false);
  const std::string aviso = AvisoAssinaturaEmpresa(e.Codigo, e.Nome, msg);
  if (!aviso.empty()) report->MsgMensagem(1, aviso);
  // Done after the engine routine so that its own handling of the labels does not have the last
  // word. Names the report lacks are skipped.
  for (const std::string& n : visiveis)
    if (TnpqLabel* l = report->LabelByName(n)) l->Visible = true;
}

// ---- amounts

namespace {
const char* kMascara = "##,###,##0.00";
// Rounds half away from zero, so the sign tests see the amount as it prints: -0.004 becomes zero
// and gets no parenthesis, while -0.006 becomes -0.01 and does.
double Centavos(double v) { return std::round(v * 100.0) / 100.0; }
}  // namespace

// A nature other than 1 or -1 is never contrary, whatever the amount.
bool ContrarioNatureza(double valor, int natureza) {
  const double v = Centavos(valor);
  return (natureza == 1 && v > 0) || (natureza == -1 && v < 0);
}

// The minus sign is dropped in both cases and the nature alone decides the parentheses. With
// nature 1 and column 3, 150 gives "(" before the figure and ")" in "p3", while -150 prints as
// plain 150 and leaves "p3" untouched.
std::string FormatarValorParentesesDRE(TnpqPowerParam* vars, double valor, int natureza, int coluna) {
  const std::string texto = FormatFloat(kMascara, std::fabs(Centavos(valor)));
  if (!ContrarioNatureza(valor, natureza)) return texto;
  vars->SetValues("p" + std::to_string(coluna), ")");
  return "(" + texto;
}

std::string FormatarValorParentesesContabil(TnpqPowerParam* vars, int natureza, int coluna, double valor) {
  const std::string texto = FormatFloat(kMascara, std::fabs(Centavos(valor)));
  const bool par = ContrarioNatureza(valor, natureza);
  // Written on every call, so a ")" left in the same column by an earlier line is cleared when
  // this amount needs none.
  vars->SetValues("pP" + std::to_string(coluna), par ? ")" : "");
  return par ? Format("(%s", {Variant(texto)}) : texto;
}

std::string FormatarValorParentesesOrigens(TnpqPowerParam* vars, double valor, int coluna) {
  const double v = Centavos(valor);
  if (v < 0) {
    vars->SetValues("pP" + std::to_string(coluna), ")");
    return Format("(%s", {Variant(FormatFloat(kMascara, -v))});
  }
  vars->SetValues("pP" + std::to_string(coluna), " ");
  return FormatFloat(kMascara, v);
}

std::string FormatarValorParentesesLucros(double valor) {
  const double v = Centavos(valor);
  return v < 0 ? "(" + FormatFloat("#,##0.00", -v) : FormatFloat("#,##0.00", v);
}

// ---- the common road

std::string TituloSemEspacamento(const std::string& titulo) {
  // The joined title is spaced out again and compared with what was typed. "D R E" becomes "DRE",
  // which spaces back to "D R E", so "DRE" is returned. A title that does not come back identical
  // was not purely letter-spaced and is returned with only its ends trimmed.
  const std::string t = Trim(titulo);
  const std::string junto = Nrwutilapp::TiraEspacosEntreLetras(t);
  return Nrwutilapp::PorEspacosEntreLetras(junto) == t ? junto : t;
}

std::string SqlEmpresasFiliais() {
  // The always-true condition lets callers append further conditions directly. INDICE -2 keeps
  // these rows from being taken for company rows in EstabDaLinha, and the zeros in LIVRO and FOLHA
  // make it use the run's own book and folio.
  return "select E.CODIGOEMPRESA ,E.NOMEEMPRESA ,E.LOGOTIPOEMPRESA ,F.CODIGOESTAB ,CAST (0 as integer) LIVRO ,CAST (0 "
         "as integer) FOLHA ,CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F on E.CODIGOEMPRESA = "
         "F.CODIGOEMPRESA where 0 = 0 ";
}

std::string SqlEmpresas(const std::string& colunaEstab) {
  return "select CODIGOEMPRESA ,NOMEEMPRESA ,LOGOTIPOEMPRESA ,CAST (0 as integer) " + colunaEstab + " from EMPRESA ";
}

// The result owns the dataset through Dados, whichever way it was obtained. Every field taken from
// it is valid only while that cursor lives.
TCursorEmpresas AbrirCursorEmpresas(bool cadaFilial, TnClientDataSet* conf, const std::string& codigoEmpresa,
                                    const std::string& codigoEstab, const std::string& colunaEstab) {
  TCursorEmpresas c;
  c.PorFilial = cadaFilial;
  if (cadaFilial) {
    c.Dados.reset(catalogo::ClonarLinhasLivroFolha(conf, Trim(codigoEmpresa), Trim(codigoEstab)));
    // No clone means the dialog has no rows for these texts. The query below then supplies the
    // branches, and Clone stays false so that the query's order is kept.
    c.Clone = c.Dados != nullptr;
  }
  if (!c.Dados) {
    std::string sql;
    if (cadaFilial) {
      sql = SqlEmpresasFiliais();
      if (!Trim(codigoEmpresa).empty())
        sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, Trim(codigoEmpresa), {1}, true, 1);
      if (!Trim(codigoEstab).empty())
        sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, Trim(codigoEstab), {1}, true, 1);
      // Keeps the branches of one company on consecutive rows, so a caller can tell a new company
      // by comparing with the row before.
      sql += " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
    } else {
      // The branch interval goes to the provider: checked here, before anything prints.
      if (!Trim(codigoEstab).empty()) Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, Trim(codigoEstab), {1}, true, 0);
      sql = SqlEmpresas(colunaEstab);
      if (!Trim(codigoEmpresa).empty())
        sql += " where " + Nutilinclusao::FilterInterval({"CODIGOEMPRESA"}, Trim(codigoEmpresa), {1}, false, 0);
      sql += " order by CODIGOEMPRESA";
    }
    c.Dados.reset(Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true));
  }
  // The clone keeps the dialog's rows in the dialog's order.
  if (c.Clone) c.Dados->SetIndexFieldNames("");
  // A column the cursor lacks gives -1, which Campo turns into a null field instead of an error.
  auto pos = [&](const char* n) {
    TField* f = c.Dados->FindField(n);
    return f ? f->Index() : -1;
  };
  c.ixCodigoEmpresa = pos("CODIGOEMPRESA");
  c.ixNomeEmpresa = pos("NOMEEMPRESA");
  c.ixLogoEmpresa = pos("LOGOTIPOEMPRESA");
  // Per branch the column is CODIGOESTAB in both the clone and the query. Per company it carries
  // the name the caller chose.
  c.ixCodigoEstab = cadaFilial ? pos("CODIGOESTAB") : pos(colunaEstab.c_str());
  c.ixLivro = pos("LIVRO");
  c.ixFolha = pos("FOLHA");
  c.ixIndice = pos("INDICE");
  return c;
}

// The fields follow the cursor as it moves, so one set serves the whole run, but they belong to
// the dataset and must not outlive it.
TCamposFilial CamposFilial(const TCursorEmpresas& empresas) {
  TCamposFilial c;
  c.Estab = empresas.Campo(empresas.ixCodigoEstab);
  c.Livro = empresas.Campo(empresas.ixLivro);
  c.Folha = empresas.Campo(empresas.ixFolha);
  c.Indice = empresas.Campo(empresas.ixIndice);
  return c;
}

TCamposFilial CamposFilial(TnClientDataSet* empresas) {
  TCamposFilial c;
  c.Estab = empresas->FindField("CODIGOESTAB");
  c.Livro = empresas->FindField("LIVRO");
  c.Folha = empresas->FindField("FOLHA");
  c.Indice = empresas->FindField("INDICE");
  return c;
}

bool EstabDaLinha(const TCamposFilial& campos, bool cadaFilial, bool livroFolha, int numeroLivro, int numeroFolha,
                  const std::string& codigoEstab, TnCabecalhoRelatorio* cabecalho, std::string& estab) {
  // The run's text is assigned before the row is judged, so `estab` holds it even when the
  // function returns false.
  estab = codigoEstab;
  if (cadaFilial) {
    const int indice = campos.Indice ? campos.Indice->AsInteger() : -2;
    // Leaves before the header is touched, so a skipped row does not change the branch, book or
    // folio of the row printed before it.
    if (indice == 0 || indice == -1) return false;
    if (livroFolha) {
      const int livro = campos.Livro ? campos.Livro->AsInteger() : 0;
      const int folha = campos.Folha ? campos.Folha->AsInteger() : 0;
      // Book and folio fall back independently: a row with book 3 and folio 0, in a run typed with
      // book 1 and folio 25, prints book 3, folio 25.
      cabecalho->NumeroLivro = livro != 0 ? livro : numeroLivro;
      cabecalho->NumeroFolha = folha != 0 ? folha : numeroFolha;
    }
    estab = campos.Estab ? Trim(campos.Estab->AsString()) : std::string();
  }
  cabecalho->SetCodigoEstab(estab);
  return true;
}

void IniciarEmpresa(TnrwReport* report, const TCursorEmpresas& empresas, int empresa, bool logo) {
  report->GetParams()->SetValues("pControleCustoEmpresa", IntToStr(empresa));
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, report);
  TField* campoLogo = empresas.Campo(empresas.ixLogoEmpresa);
  if (logo && campoLogo)
    if (TnpqImage* img = report->ImageByName("ImgLogoEmpresa"))
      img->SetImage(Nrwutilapp::CarregarLogoEmpresa(report, campoLogo));
}

void IniciarPaginaEmpresa(TnrwReport* report, TnCabecalhoRelatorio& cabecalho, int empresa) {
  // The page is closed before the header loads the new company. The page count test avoids ending
  // a page when nothing has been printed yet.
  if (report->PageCount() > 0 && !report->CSLIsPageEnd()) report->SetCSLIsPageEnd(true);
  cabecalho.Executar(empresa);
}

void PreencherUsuarioEMoeda(TnrwReport* report, int codigoMoeda) {
  balancetes::ConfigurarUsuario(report);
  report->GetParams()->SetValues("pValoresExpressos", TextoValoresExpressos(report->GetParams(), codigoMoeda));
}

const char* const kMsgBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";

bool AplicarAlturaBanda(TnrwReport* report, bool aplicar, int tamanho, const std::vector<int>& secoesLinha,
                        const std::vector<int>& secoesAjuste, bool grafico) {
  // Sets the line sections back to 16 in case they were changed before. The adjusted sections are
  // not touched, and false tells the caller there is nothing to restore.
  if (!aplicar) {
    for (int s : secoesLinha)
      if (TnpqSection* sec = report->GetSections(s)) sec->Height = 16;
    return false;
  }
  // This is only a notice: a height of 12 is still applied as 12.
  if (tamanho < 16) report->MsgMensagem(1, kMsgBanda);
  for (int s : secoesLinha)
    if (TnpqSection* sec = report->GetSections(s)) sec->Height = tamanho;
  Nrwutilapp::AjustarSectionsHeigth(report, secoesAjuste, tamanho, grafico);
  return true;
}

// Meant for a run where AplicarAlturaBanda returned true, with the same section lists and
// `grafico` value, since it goes over the same sections again with 16.
void RestaurarAlturaBanda(TnrwReport* report, const std::vector<int>& secoesLinha,
                          const std::vector<int>& secoesAjuste, bool grafico) {
  for (int s : secoesLinha)
    if (TnpqSection* sec = report->GetSections(s)) sec->Height = 16;
  Nrwutilapp::AjustarSectionsHeigth(report, secoesAjuste, 16, grafico);
}

void AvisarFiltrosAtivos(TnrwReport* report, TDateTime dataFinal, const std::string& filtroOrigem) {
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(dataFinal) || !Trim(filtroOrigem).empty())
    report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
}

void AvisarCodigosInexistentes(TnrwReport* report) {
  TnpqPowerParam* p = report->GetParams();
  // A parameter the statement does not have reads as empty, the same as one left blank.
  auto texto = [&](const char* n) { return p->ParamExists(n) ? Trim(p->GetValues(n)) : std::string(); };
  std::vector<Nctbsfuncoes_u::TnFaixa> empresas, estabs;
  try {
    empresas = Nctbsfuncoes_u::LerIntervaloNumerico(texto("pCodigoEmpresa"));
    estabs = Nctbsfuncoes_u::LerIntervaloNumerico(texto("pCodigoEstab"));
  } catch (const EConvertError&) {
    // A text that does not convert ends the check without a notice and before any query.
    return;
  }
  auto unicos = [](const std::vector<Nctbsfuncoes_u::TnFaixa>& faixas) {
    std::vector<int64_t> out;
    // A single code is a range whose ends coincide: 5 to 5 is checked, 1 to 9 is not.
    for (const auto& f : faixas)
      if (f.De == f.Ate) out.push_back(f.De);
    return out;
  };
  const std::vector<int64_t> codigosEmpresa = unicos(empresas), codigosEstab = unicos(estabs);
  if (codigosEmpresa.empty() && codigosEstab.empty()) return;
  // Ordered by code, so the branch notices below come out in company order.
  std::map<int64_t, std::string> nomes;
  auto e = Nutildb::Query("select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA", Variant());
  for (e->First(); !e->Eof(); e->Next()) nomes[e->Fields(0)->AsLargeInt()] = e->Fields(1)->AsString();
  for (int64_t c : codigosEmpresa)
    if (!nomes.count(c))
      report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", double(c)) + " - Empresa não cadastrada!");
  if (codigosEstab.empty()) return;
  // Keyed by company and branch together, because the same branch code can exist in one company
  // and be missing in another.
  std::set<std::pair<int64_t, int64_t>> filiais;
  auto f = Nutildb::Query("select CODIGOEMPRESA, CODIGOESTAB from ESTAB", Variant());
  for (f->First(); !f->Eof(); f->Next()) filiais.insert({f->Fields(0)->AsLargeInt(), f->Fields(1)->AsLargeInt()});
  for (const auto& [empresa, nome] : nomes) {
    // An empty company text selects every company. A typed company that does not exist is not in
    // `nomes`, so it gets its own notice above and none about branches.
    if (!empresas.empty() && !Nctbsfuncoes_u::FaixaContem(empresas, empresa)) continue;
    for (int64_t c : codigosEstab)
      if (!filiais.count({empresa, c}))
        report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", double(empresa)) + " " + nome + " - Estabelecimento " +
                                   FormatFloat("0000", double(c)) + " não cadastrado!");
  }
}

void TnHandlersDemonstracao::InstalarAntes(std::function<void(int)> antes) {
  TnrwReport* r = Alvo();
  // The report keeps the callback until Remover, so whatever it captures by reference must live
  // that long.
  r->OnBeforeSection = [antes = std::move(antes)](TObject*, int secao) { antes(secao); };
  // The handle is kept instead of the pointer, because the report may be freed before this object.
  FAntes = r->Handle();
}

void TnHandlersDemonstracao::InstalarDepois(std::function<void(int)> depois) {
  TnrwReport* r = Alvo();
  r->OnAfterSection = [depois = std::move(depois)](TObject*, int secao) { depois(secao); };
  FDepois = r->Handle();
}

void TnHandlersDemonstracao::Remover() {
  // Resolving the handle gives null when the report is gone, and then there is nothing to clear.
  if (FAntes)
    if (TnrwReport* r = HandleRegistry::ResolveAs<TnrwReport>(FAntes)) r->OnBeforeSection = nullptr;
  if (FDepois)
    if (TnrwReport* r = HandleRegistry::ResolveAs<TnrwReport>(FDepois)) r->OnAfterSection = nullptr;
  // Zeroed handles make a second call harmless, such as the destructor running after an explicit
  // Remover.
  FAntes = FDepois = 0;
}

TBlocoFechamento BlocoFechamento(const TSecoesFechamento& secoes, int linhasTermo, const std::string& texto,
                                 const std::string& dataFinal, bool grafico, bool assinaturas) {
  TBlocoFechamento b;
  // A flat list read two by two, section then lines: Termo 10, Branco 9 and DataTermo 11 with 5
  // lines of text give {10, 5, 9, 4, 11, 2}.
  b.ParesFechamento = {secoes.Termo, linhasTermo, secoes.Branco, 4, secoes.DataTermo, 2};
  b.ParesAssinatura = {secoes.EspacoAssinatura, 1, secoes.Assinaturas, 2};
  // The order here differs from the pairs above: the blank section comes first, then the text, the
  // date and the closing one, as ImprimeReconhecimento receives them.
  b.SecA = secoes.Branco;
  b.SecB = secoes.Termo;
  b.SecC = secoes.DataTermo;
  b.SecD = secoes.Fechamento;
  b.Texto = texto;
  b.DataFinal = dataFinal;
  b.Grafico = grafico;
  b.Assinaturas = assinaturas;
  return b;
}

void ImprimirBlocoFechamento(TnrwReport* report, TnCabecalhoRelatorio& cabecalho, const TBlocoFechamento& b,
                             bool& imprimindoReconhecimento, const std::function<void()>& totais,
                             const std::function<void()>& quebrarPagina, const std::function<void()>& assinar) {
  // The totals print before the fit test because they use up space on the page that the test
  // measures. An empty `totais` or `assinar` is skipped, but `quebrarPagina` is called without a
  // test and must be set.
  if (totais) totais();
  // Clears the caller's flag in its destructor, so an exception from printing or from a callback
  // cannot leave it set.
  struct TFlag {
    bool& F;
    ~TFlag() { F = false; }
  } flag{imprimindoReconhecimento};
  imprimindoReconhecimento = true;
  if (!report->NativeCanPrintSection(b.ParesFechamento)) quebrarPagina();
  cabecalho.ImprimeReconhecimento(b.Texto, b.SecA, b.SecB, b.SecC, b.DataFinal, true, b.Grafico, b.SecD, "MemoRec",
                                  "DataRec");
  if (b.Assinaturas) {
    // Measured only now, after the recognition has taken its space. A page already ending is not
    // broken again, which would end it twice.
    if (!report->NativeCanPrintSection(b.ParesAssinatura) && !report->CSLIsPageEnd()) quebrarPagina();
    if (assinar) assinar();
  }
}

}  // namespace nrw::demonstracoes
