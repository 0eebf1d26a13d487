// The accounting audit's report class, shared by its units: the audit rules
// (nRptAccountingAudit.cpp) and the balance control (controle_saldo.cpp).
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"

namespace nrw {

class TnRptAccountingAudit : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptAccountingAudit() override;

  std::string Versao() override { return "[versao: 1.1.21.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

  // The codes of the company's accounts under monthly balance control, each
  // followed by ";" ("" when there are none).
  std::string ValidarGerarMensal();

  // A ";"-separated list cut into chunks of at most `tamanho` items, each
  // joined again by ";" without a trailing separator.
  static std::vector<std::string> DividirLista(const std::string& lista, int tamanho);

  // Caption of a coded value: kind 1 balance kind, 2 operation, 3 control period.
  static std::string DescricaoTipo(int tipo, int valor);

private:
  // One line of an audit rule.
  struct TLinhaRegra {
    int Seq = 0;
    long long Conta = 0;
    std::string Descr;
    int TipoSaldo = 0;
    int Operacao = 0;
  };
  // An account under balance control moved in the period.
  struct TContaControle {
    std::string Classif, Descr;
    int Natureza = 1;
    int Controle = 3;
  };
  // A day's or a month's balance of a controlled account.
  struct TSaldoControle {
    long long Conta = 0;
    TDateTime Data = 0;
    double SaldoAnterior = 0, Debito = 0, Credito = 0, SaldoAtual = 0;
  };

  void DoAfterSection(int secao);
  void Liberar();
  void CarregarLinhas();
  void ExecutarProvedorA(int empresa);
  // Values the side's line into the variables of section 13 and its total.
  void ValorarLinha(const TLinhaRegra* linha, int empresa, int regra, const char* prefixo, const char* variavelValor,
                    double& total);

  // Balance control.
  void CriarProvedorB();
  void PrepararControle(int empresa);
  void ImprimirControleSaldo();
  std::vector<TSaldoControle> GerarSaldosMensais(TDateTime inicio, TDateTime fim, const std::string& lista,
                                                 const std::string& agrupar);
  void ImprimirPassagem(std::vector<TSaldoControle>& saldos, int secaoTitulo, const std::string& tipo, bool diario);

  int FTipoCabecalho = 1;
  int FTipoCabDiaMem = 0;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;

  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::string FCodigoEstab, FTipoRelatorio;
  bool FControlaSaldo = false;
  std::unique_ptr<TnDMPowerParam> FProvedorA, FProvedorB;
  // The lines of every printed rule by (company, rule), origin side [0] and
  // confront side [1], in their sequence.
  std::map<std::pair<int, int>, std::array<std::vector<TLinhaRegra>, 2>> FLinhas;

  int FEmpresaControle = 0;
  std::map<long long, TContaControle> FContasControle;
  std::array<int, 10> FNaturezas{};
};

}  // namespace nrw
