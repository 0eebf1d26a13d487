// Rural producer's cash book (Livro Caixa do Produtor Rural): the cash book
// printed month by month, each month from the balance stored before it, the
// amounts, sums and balances in whole cents. The book may be one partner's
// (his share of the whole cents of every entry and of each cash account's
// balance, the half cent away from zero, with his registration and his
// percentage; each month opens at the close the month before it printed) or
// group each day's entries by rural property; after each month it may print
// the month's trial balance by movement inside the book, the folios running
// on through it, a partner's with his share taken as the book takes it, so
// that the book and its trial balances agree to the cent.
#include <cstdint>
#include <map>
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
#include "host/providers/gerarsaldoctbindividual.h"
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
  // The partner of a partner's book in one company: his share, his name and
  // his registration as the pages show them.
  struct TSocio {
    TParteCotas Cotas;
    std::string Nome, Inscricao;
  };
  // The partner's row in each company of the run that has him, read before
  // anything prints; a percentage left blank or beyond 0 to 100 refuses the
  // run, naming company and partner.
  std::map<int, TSocio> LerSocios(const std::string& empresas, int codigoSocio);
  // `cadeia` carries a partner's balances from one month's trial balance to
  // the next; `contas` are the book's cash accounts.
  void ImprimirTotalizacaoMensal(int empresa, const std::string& ini, const std::string& fim, const TSocio* socio,
                                 const std::string& inicioCotas, const std::string& contas, const TnCadeiaCotas& cadeia);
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
                                                   const TSocio* socio, const std::string& inicioCotas,
                                                   const std::string& contas, const TnCadeiaCotas& cadeia) {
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
      // The folio is not handed: the trial balance's pages follow the book's
      // last page through "pCabecalho" (the back of a folio whose front ended
      // the book), which no folio number tells.
      {"pNumeroLivro", std::to_string(livro)},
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
      // A partner's share, 0 % too, as stored (the fewest digits that read
      // back as the same number); blank outside partner mode.
      {"pPercentualCotas", socio ? socio->Cotas.TextoExato() : std::string()},
      // A partner's share is carried from the book's first day, so each
      // month's trial balance opens at the close the month before printed:
      // the cash accounts' entry by entry, as the book prints them (so that
      // the book and its trial balance agree to the cent), every other
      // account's month by month, as its own lines show it.
      {"pInicioCotas", socio ? inicioCotas : std::string()},
      {"pContasCotasPorLancamento", socio ? contas : std::string()},
      {"pCadeiaCotas", socio ? cadeia.HandleText() : std::string()},
      {"pCabecalho", std::to_string(FCabecalho->Handle())},
      // Whose share the trial balance's pages show.
      {"pNomeSocio", socio ? socio->Nome : std::string()},
      {"pInscricaoSocio", socio ? socio->Inscricao : std::string()}};
  for (const auto& [nome, valor] : valores) p->SetValues(nome, valor);
  RepInterno(rep);
  // A trial balance without a page leaves the book as it is; after one, the
  // book's header object already follows its last page.
  if (rep->Relatorio()->PageCount() == 0) return;
  FCabecalho->SetLivroAtual(StrToInt(p->GetValues("pNumeroLivro")));
}

std::map<int, TnRptRuralCashBook::TSocio> TnRptRuralCashBook::LerSocios(const std::string& empresas,
                                                                        int codigoSocio) {
  std::string sql =
      "select CODIGOEMPRESA, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, PERCENTCOTAS from SOCIO where CODIGOSOCIO = "
      ":pCodigoSocio ";
  if (!Trim(empresas).empty()) sql += Nutilinclusao::FilterInterval({"CODIGOEMPRESA"}, Trim(empresas), {1}, true, 3);
  auto ds = Nutildb::Query(sql + " order by 1", Variant(static_cast<long long>(codigoSocio)));
  std::map<int, TSocio> socios;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int empresa = ds->Fields(0)->AsInteger();
    const std::string quem = "Empresa " + std::to_string(empresa) + ", sócio " + std::to_string(codigoSocio) + ": ";
    // A blank percentage is no share: the book would print every amount
    // 0,00 as though the partner held nothing.
    if (ds->Fields(4)->IsNull()) throw Exception(quem + "Percentual das cotas não informado.");
    TSocio s;
    try {
      s.Cotas = TParteCotas(ds->Fields(4)->AsFloat());
    } catch (const Exception& e) {
      throw Exception(quem + e.what());
    }
    s.Nome = ds->Fields(1)->AsString();
    // The registration with its mask, as the page header writes the company's.
    const int tipo = ds->Fields(2)->AsInteger();
    if (!NomeTipoInscricao(tipo).empty())
      s.Inscricao = NomeTipoInscricao(tipo) + ": " + FormatarInscricao(tipo, ds->Fields(3)->AsString());
    socios.emplace(empresa, std::move(s));
  }
  return socios;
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
  const std::string base = BasePerc();
  const bool modoSocio = base == "1";
  const std::map<int, TSocio> socios = modoSocio ? LerSocios(RepParam("pCodigoEmpresa"), codigoSocio)
                                                 : std::map<int, TSocio>();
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
  opcoes.Imovel = base == "2";
  opcoes.RecuoContraPartida = base == "1" ? "" : "         ";
  opcoes.Converter = [this, &dataConversao](double v) { return Converter(v, dataConversao); };

  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    const int empresa = curEmpresas->Fields(0)->AsInteger();
    RepParam("pControleCustoEmpresa", std::to_string(empresa));
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    FContaCtb->BuscarDadosContasCtb(empresa);
    FCabecalho->Executar(empresa);
    // The partner's row: a company without him is passed over, and says so
    // (a run where no company has him prints no page, and this is why).
    const TSocio* socio = nullptr;
    if (modoSocio) {
      auto it = socios.find(empresa);
      if (it == socios.end()) {
        Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " + curEmpresas->Fields(1)->AsString() +
                                   " - Não tem o sócio " + std::to_string(codigoSocio) +
                                   ": nenhum livro do sócio foi impresso para ela.");
        continue;
      }
      socio = &it->second;
    }
    const std::string lista = Nctbsfuncoes_u::PegarContasAnaliticas(empresa, contas);
    bool imprimiu = false;
    if (FContaCtb->Tabela()->FindKey({Variant(static_cast<long long>(empresa))})) {
      const int natureza = caixa::NaturezaPrimeiraConta(curNaturezaGrupoConta, empresa, lista);
      caixa::TnDiaCaixa::TOpcoes o = opcoes;
      if (socio) o.Cotas = socio->Cotas;
      caixa::TnDiaCaixa dias(Report, o);
      dias.Empresa(empresa, lista, natureza, estab, filtro, dataIni, dataFim);
      // A partner's share of each entry is rounded to the cent, so the share
      // of the stored balance may differ from the sum of the shares printed:
      // after the first month, his book opens each month at the close the
      // month before printed (amounts in reais; a converted book opens each
      // month at that month's rate).
      const bool converte = Nutilmoeda_u::PrecisaConverter(FCodigoMoeda);
      const bool continua = modoSocio && !converte;
      bool temFechamento = false;
      int64_t fechamento = 0;
      caixa::TSomasPorMes somas(empresa, lista, estab, filtro);
      TnCadeiaCotas cadeia;
      for (periodos->First(); !periodos->Eof(); periodos->Next()) {
        const TDateTime ini = periodos->Fields(0)->AsDateTime(), fim = periodos->Fields(1)->AsDateTime();
        RepParam("pDataInicial", DateToStr(ini));
        RepParam("pDataFinal", DateToStr(fim));
        dataConversao = fim;
        const caixa::TSomas s = somas.Antes(ini);
        auto onde = [&] {
          return "livro caixa da empresa " + std::to_string(empresa) + ", saldo anterior a " + DateToStr(ini);
        };
        int64_t saldo = 0;
        if (!socio) {
          const double total = (Converter(s.Debito(), fim) - Converter(s.Credito(), fim)) * natureza;
          saldo = caixa::Centavos(total, onde);
          RepParam("pCNPJ", "");
          RepParam("pNomeSocio", "");
        } else {
          if (continua && temFechamento) {
            saldo = fechamento;
          } else {
            // The share of each cash account's balance, then their sum: the
            // book opens where the accounts of its trial balance add up.
            for (const auto& [conta, sc] : somas.PorConta()) {
              const int64_t c = converte ? caixa::Centavos((Converter(sc.Debito(), fim) - Converter(sc.Credito(), fim)) *
                                                               natureza, onde)
                                         : (sc.Deb - sc.Cred) * natureza;
              caixa::SomarImpresso(saldo, socio->Cotas.De(c), onde);
            }
          }
          // Whose book, and his share.
          const std::string parte = "Participação nas cotas: " + socio->Cotas.Texto() + " %";
          RepParam("pCNPJ", socio->Inscricao.empty() ? parte : socio->Inscricao + " – " + parte);
          RepParam("pNomeSocio", socio->Nome);
        }
        // A cancel ends this month only; the next month follows.
        const caixa::TnDiaCaixa::TResultado r = dias.Imprimir(ini, fim, saldo, nullptr);
        // A cancelled month has no close of its own: the next one opens from the stored balance.
        temFechamento = r != caixa::TnDiaCaixa::Cancelado;
        fechamento = saldo;
        if (r == caixa::TnDiaCaixa::Vazio) continue;
        imprimiu = true;
        if (r == caixa::TnDiaCaixa::Impresso && totalizacaoMes)
          ImprimirTotalizacaoMensal(empresa, DateToStr(ini), DateToStr(fim), socio, DateToStr(dataIni), lista, cadeia);
      }
    }
    if (imprimiu && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

}  // namespace nrw

using nrw::TnRptRuralCashBook;
NRW_MAIN_BLOCK(TnRptRuralCashBook)
