// Rural producer's cash book (Livro Caixa do Produtor Rural): the cash book
// printed month by month, each month from the balance stored before it, the
// amounts, sums and balances in whole cents. The book may be one partner's
// (his share of the whole cents of every entry and of the balance, the half
// cent away from zero, with his registration; each month opens at the close
// the month before it printed) or
// group each day's entries by rural property; after each month it may print
// the month's trial balance by movement inside the book, the folios running
// on through it.
#include <cstdint>
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/contaparcial.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmreport.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/form.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/cash.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

namespace nrw {

class TnRptRuralCashBook : public caixa::TnLivroCaixaBase {
public:
  using TnLivroCaixaBase::TnLivroCaixaBase;
  std::string Versao() override { return "[versao: 1.1.16.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Item) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  // "pBasePerc" as its form control reads it while a form is open, else the parameter.
  std::string BasePerc();
  std::string TextoControle(const char* nome);
  // A negative currency code converts too.
  double Converter(double valor, TDateTime data) const { return ConverterMoeda(valor, data, true); }
  void ImprimirTotalizacaoMensal(int empresa, const std::string& ini, const std::string& fim, double percentual,
                                 const std::string& inicioCotas);
  // The trial balance prints inside the book: its pages follow the book's
  // last one (the back of that folio when the book ended on its front), and
  // the book goes on after the trial balance's last page.
};

std::string TnRptRuralCashBook::TextoControle(const char* nome) {
  TnpqPowerParam* p = Report->GetParams();
  if (TnFraControle* c = p->EdFindFieldControl(nome)) return Trim(c->GetAsString());
  return Trim(p->GetValues(nome));
}

std::string TnRptRuralCashBook::BasePerc() { return TextoControle("pBasePerc"); }

void TnRptRuralCashBook::DoParamChange(TObject*, TnpqParamItem* Item) {
  TnpqPowerParam* p = Report->GetParams();
  if (Item && SameText(Item->Name(), "pTotalizacaoMensal")) p->EdEnabledField("pNivel", TextoControle("pTotalizacaoMensal") == "1");
  const bool socio = BasePerc() == "1";
  p->EdEnabledField("pCodigoSocio", socio);
  p->EdRequiredField("pCodigoSocio", socio);
}

// The month's trial balance by movement, printed inside the book by the
// data module "nDmTrialBalanceMovement" with the book's header object
// ("pCabecalho"): its pages follow the book's last page and the book goes
// on after its last one, front and back without a gap.
void TnRptRuralCashBook::ImprimirTotalizacaoMensal(int empresa, const std::string& ini, const std::string& fim,
                                                   double percentual, const std::string& inicioCotas) {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("nDmTrialBalanceMovement"));
  TnDMReport* rep = dynamic_cast<TnDMReport*>(dm.get());
  if (!rep) throw Exception("Invalid class typecast");
  TnpqPowerParam* p = rep->ParamsRelatorio();
  const int livro = FCabecalho->NumeroLivro > 0 ? FCabecalho->NumeroLivro : FCabecalho->LivroAtual();
  const std::pair<const char*, std::string> valores[] = {
      {"pDataInicial", ini},
      {"pDataFinal", fim},
      {"pQuebraGrupo", "0"},
      {"pImpSintetica", "0"},
      {"pPularLinha", "1"},
      {"pImpSaldoZero", "0"},
      {"pImpNivel", Trim(RepParam("pNivel"))},
      {"pRelacionarFiliais", "0"},
      {"pIncluiCodReduz", "1"},
      {"pIncluiClassif", "1"},
      {"pTotalEmBaixo", "0"},
      {"pInclLivroFol", "1"},
      {"pNumeroLivro", std::to_string(livro)},
      // Where the trial balance's pages start comes with "pCabecalho".
      {"pNumeroFolha", std::to_string(FCabecalho->FolhaAtual() + 1)},
      {"pFrenteVerso", "1"},
      {"pImpFolhaInicial", "1"},
      {"pAssinCont", "0"},
      {"pCodigoCont", ""},
      {"pAssinSocio", "3"},
      {"pTamanhoBanda", "16"},
      {"pDetalharCliFornec", "0"},
      {"pUltMovim", "0"},
      {"pCodigoEmpresa", std::to_string(empresa)},
      {"pCodigoEstab", Trim(RepParam("pCodigoEstab"))},
      // A partner's share, 0 % too; blank outside partner mode.
      {"pPercentualCotas", BasePerc() == "1" ? FloatToStr(percentual) : std::string()},
      // A partner's share is carried from the book's first day, so each
      // month's trial balance opens at the close the month before printed.
      {"pInicioCotas", BasePerc() == "1" ? inicioCotas : std::string()},
      {"pCabecalho", std::to_string(FCabecalho->Handle())}};
  for (const auto& [nome, valor] : valores) p->SetValues(nome, valor);
  RepInterno(rep);
  // A trial balance without a page leaves the book as it is; after one, the
  // book's header object already follows its last page.
  if (rep->Relatorio()->PageCount() == 0) return;
  FCabecalho->SetLivroAtual(StrToInt(p->GetValues("pNumeroLivro")));
}

void TnRptRuralCashBook::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  const TDateTime dataIni = DataEstrita(p, "pDataInicial");
  const TDateTime dataFim = DataEstrita(p, "pDataFinal");
  std::unique_ptr<TnClientDataSet> periodos = Zhsfuncoes_u::GerarDataPeriodo(dataIni, dataFim, 3);
  const bool quebraDiaria = InteiroEstrito(p, "pQuebraDiaria") == 1;
  const bool contraPartida = InteiroEstrito(p, "pEmiteContraPart") == 1;
  const int codigoSocio = InteiroEstrito(p, "pCodigoSocio", 0);
  const bool chave = InteiroEstrito(p, "pEmiteChave") == 1;
  const std::string contas = RepParam("pContaCtb");
  FContaCtb = std::make_unique<TnContaParcial>(contas, RepParam("pCodigoEmpresa"), 0);
  const bool totalizacaoMes = InteiroEstrito(p, "pTotalizacaoMensal") == 1;

  struct TFinal {
    TnRptRuralCashBook* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  Preparar(chave);
  Report->MsgConfigurar({"Mensagem"});
  RepParam("pDescrConta", "");
  const int idioma = InteiroEstrito(p, "pCodigoIdioma", 0);
  FCodigoMoeda = MoedaEstrita(p, "pCodigoMoeda");
  caixa::NomearMoeda(Report, FCodigoMoeda);

  std::unique_ptr<TnClientDataSet> curEmpresas = caixa::Empresas(RepParam("pCodigoEmpresa"));
  if (curEmpresas->IsEmpty() || periodos->IsEmpty()) return;
  balancetes::ConfigurarUsuario(Report);
  const std::string estab = Trim(RepParam("pCodigoEstab"));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, true, true, true, true, VarArrayOf({13}), -1,
                                                      InteiroEstrito(p, "pNumeroFolha", 2),
                                                      InteiroEstrito(p, "pNumeroLivro", 1), estab, "", false);
  periodos->First();
  const caixa::TFiltroAtivo filtro = caixa::LerFiltroAtivo(Report, periodos->Fields(1)->AsDateTime());

  TDateTime dataConversao = 0;
  caixa::TnDiaCaixa::TOpcoes opcoes;
  opcoes.QuebraDiaria = quebraDiaria;
  opcoes.ContraPartida = contraPartida;
  opcoes.ContaAntesChave = contraPartida;
  opcoes.CodigoIdioma = idioma;
  opcoes.SomenteAnaliticas = false;
  const std::string base = BasePerc();
  opcoes.Imovel = base == "2";
  opcoes.RecuoContraPartida = base == "1" ? "" : "         ";
  opcoes.Converter = [this, &dataConversao](double v) { return Converter(v, dataConversao); };

  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    const int empresa = curEmpresas->Fields(0)->AsInteger();
    RepParam("pControleCustoEmpresa", std::to_string(empresa));
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    FContaCtb->BuscarDadosContasCtb(empresa);
    FCabecalho->Executar(empresa);
    // The partner's row: a company without him is passed over.
    double percentual = 100;
    TParteCotas cotas;
    std::string inscricao, nomeSocio;
    const bool modoSocio = BasePerc() == "1";
    if (modoSocio) {
      auto socio = Nutildb::Query(
          " select CodigoSocio, NomeSocio, TipoInscr, InscrFederal, PercentCotas from Socio where CodigoEmpresa = "
          ":pCodigoEmpresa and CodigoSocio = :pCodigoSocio order by 1 ",
          VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(codigoSocio))}));
      if (socio->IsEmpty()) continue;
      percentual = socio->FieldByName("PercentCotas")->AsFloat();
      try {
        cotas = TParteCotas(percentual);
      } catch (const Exception& e) {
        throw Exception("Empresa " + std::to_string(empresa) + ", sócio " + std::to_string(codigoSocio) + ": " +
                        e.what());
      }
      nomeSocio = socio->FieldByName("NomeSocio")->AsString();
      const std::string inscr = socio->FieldByName("InscrFederal")->AsString();
      // The registration with its mask, as the page header writes the company's.
      const int tipo = socio->FieldByName("TipoInscr")->AsInteger();
      if (!NomeTipoInscricao(tipo).empty()) inscricao = NomeTipoInscricao(tipo) + ": " + FormatarInscricao(tipo, inscr);
    }
    const std::string lista = Nctbsfuncoes_u::PegarContasAnaliticas(empresa, contas);
    bool imprimiu = false;
    if (FContaCtb->Tabela()->FindKey({Variant(static_cast<long long>(empresa))})) {
      const int natureza = caixa::NaturezaPrimeiraConta(curNaturezaGrupoConta, empresa, lista);
      caixa::TnDiaCaixa::TOpcoes o = opcoes;
      o.Cotas = cotas;
      caixa::TnDiaCaixa dias(Report, o);
      dias.Empresa(empresa, lista, natureza, estab, filtro, dataIni, dataFim);
      // A partner's share of each entry is rounded to the cent, so the share
      // of the stored balance may differ from the sum of the shares printed:
      // after the first month, his book opens each month at the close the
      // month before printed (amounts in reais; a converted book opens each
      // month at that month's rate).
      const bool continua = modoSocio && !Nutilmoeda_u::PrecisaConverter(FCodigoMoeda);
      bool temFechamento = false;
      int64_t fechamento = 0;
      caixa::TSomasPorMes somas(empresa, lista, estab, filtro);
      for (periodos->First(); !periodos->Eof(); periodos->Next()) {
        const TDateTime ini = periodos->Fields(0)->AsDateTime(), fim = periodos->Fields(1)->AsDateTime();
        RepParam("pDataInicial", DateToStr(ini));
        RepParam("pDataFinal", DateToStr(fim));
        dataConversao = fim;
        const caixa::TSomas s = somas.Antes(ini);
        const double total = (Converter(s.Debito(), fim) - Converter(s.Credito(), fim)) * natureza;
        auto onde = [&] {
          return "livro caixa da empresa " + std::to_string(empresa) + ", saldo anterior a " + DateToStr(ini);
        };
        int64_t saldo = caixa::Centavos(total, onde);
        if (modoSocio) {
          saldo = continua && temFechamento ? fechamento : cotas.De(saldo);
          if (!inscricao.empty()) RepParam("pCNPJ", inscricao);
          RepParam("pNomeSocio", nomeSocio);
        } else {
          RepParam("pCNPJ", "");
          RepParam("pNomeSocio", "");
        }
        // A cancel ends this month only; the next month follows.
        const caixa::TnDiaCaixa::TResultado r = dias.Imprimir(ini, fim, saldo, nullptr);
        // A cancelled month has no close of its own: the next one opens from the stored balance.
        temFechamento = r != caixa::TnDiaCaixa::Cancelado;
        fechamento = saldo;
        if (r == caixa::TnDiaCaixa::Vazio) continue;
        imprimiu = true;
        if (r == caixa::TnDiaCaixa::Impresso && totalizacaoMes)
          ImprimirTotalizacaoMensal(empresa, DateToStr(ini), DateToStr(fim), percentual, DateToStr(dataIni));
      }
    }
    if (imprimiu && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

}  // namespace nrw

using nrw::TnRptRuralCashBook;
NRW_MAIN_BLOCK(TnRptRuralCashBook)
