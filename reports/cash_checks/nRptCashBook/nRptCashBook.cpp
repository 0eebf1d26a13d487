// Cash book (Livro Caixa): the legal book of the entries that move the
// company's cash accounts (the analytic accounts the account text selects),
// day by day, with each day's totals, the balance before and after it and
// the sums of both columns; book and folio numbered by the header object.
#include <cstdint>
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/books/utilmoeda.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/contaparcial.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/cash.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

namespace nrw {

class TnRptCashBook : public caixa::TnLivroCaixaBase {
public:
  using TnLivroCaixaBase::TnLivroCaixaBase;
  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
};

void TnRptCashBook::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  const TDateTime dataIni = DataEstrita(p, "pDataInicial");
  const TDateTime dataFim = DataEstrita(p, "pDataFinal");
  const bool quebraDiaria = InteiroEstrito(p, "pQuebraDiaria") == 1;
  const bool contraPartida = InteiroEstrito(p, "pEmiteContraPart") == 1;
  struct TFinal {
    TnRptCashBook* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  Preparar(InteiroEstrito(p, "pEmiteChave") == 1);

  FCodigoMoeda = MoedaEstrita(p, "pCodigoMoeda");
  caixa::NomearMoeda(Report, FCodigoMoeda);
  const int idioma = InteiroEstrito(p, "pCodigoIdioma", 0);
  const std::string contas = RepParam("pContaCtb");
  FContaCtb = std::make_unique<TnContaParcial>(contas, RepParam("pCodigoEmpresa"), idioma);
  TnClientDataSet* cdsContaCtb = FContaCtb->Tabela();

  std::unique_ptr<TnClientDataSet> curEmpresa = caixa::Empresas(RepParam("pCodigoEmpresa"));
  if (curEmpresa->IsEmpty()) return;
  balancetes::ConfigurarUsuario(Report);
  RepParam("pDescrConta", "");

  const std::string estab = Trim(RepParam("pCodigoEstab"));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, false, InteiroEstrito(p, "pInclLivroFol") == 1, InteiroEstrito(p, "pImpressaoIndividual", 1) == 1,
      InteiroEstrito(p, "pFrenteVerso") == 1, InteiroEstrito(p, "pImpFolhaInicial", 1) == 1, VarArrayOf({13, 13, 13}),
      14, InteiroEstrito(p, "pNumeroFolha", 2), InteiroEstrito(p, "pNumeroLivro", 1), estab, "", false);

  Report->MsgConfigurar({"Mensagem"});
  const caixa::TFiltroAtivo filtro = caixa::LerFiltroAtivo(Report, dataFim);

  caixa::TnDiaCaixa::TOpcoes opcoes;
  opcoes.QuebraDiaria = quebraDiaria;
  opcoes.ContraPartida = contraPartida;
  opcoes.ContaAntesChave = contraPartida;
  opcoes.CodigoIdioma = idioma;
  // Every entry at the rate of the period's last day.
  opcoes.Converter = [this, dataFim](double v) { return ConverterMoeda(v, dataFim); };
  caixa::TnDiaCaixa dias(Report, opcoes);

  for (curEmpresa->First(); !curEmpresa->Eof(); curEmpresa->Next()) {
    const int empresa = curEmpresa->Fields(0)->AsInteger();
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    RepParam("pControleCustoEmpresa", std::to_string(empresa));
    FContaCtb->BuscarDadosContasCtb(empresa);
    if (!cdsContaCtb->FindKey({Variant(static_cast<long long>(empresa))})) continue;
    const std::string lista = Nctbsfuncoes_u::PegarContasAnaliticas(empresa, contas);
    const int natureza = caixa::NaturezaPrimeiraConta(curNaturezaGrupoConta, empresa, lista);
    // The balance before the period, at the rate of the day before it.
    const caixa::TSomas somas = caixa::SomasAnteriores(empresa, lista, estab, dataIni, filtro);
    int64_t saldo = caixa::Centavos(
        (ConverterMoeda(somas.Debito(), dataIni - 1) - ConverterMoeda(somas.Credito(), dataIni - 1)) * natureza,
        [&] { return "livro caixa da empresa " + std::to_string(empresa) + ", saldo anterior a " + DateToStr(dataIni); });
    dias.Empresa(empresa, lista, natureza, estab, filtro, dataIni, dataFim);
    const caixa::TnDiaCaixa::TResultado r =
        dias.Imprimir(dataIni, dataFim, saldo, [&] { FCabecalho->Executar(empresa); });
    // Each printed company ends its last page.
    if (r != caixa::TnDiaCaixa::Vazio && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

}  // namespace nrw

using nrw::TnRptCashBook;
NRW_MAIN_BLOCK(TnRptCashBook)
