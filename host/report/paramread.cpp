#include "host/report/paramread.h"

#include "host/core/exception.h"
#include "host/core/object.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramcheck.h"

namespace nrw {

namespace {

const char* const kMotivoInteiro = "Informe um número inteiro.";
const char* const kMotivoData = "Informe uma data válida no formato dd/mm/aaaa.";
const char* const kMotivoGrupos = "Informe grupos de classificação separados por ponto e vírgula (ex.: 1.1;3).";

}  // namespace

TDefParam DefinicaoDoParametro(const TnpqPowerParam* params, const std::string& nome) {
  TDefParam d;
  d.Name = nome;
  if (const TnpqParamItem* it = params ? params->ParamUnCheck(nome) : nullptr) {
    d.Name = it->Name();
    d.Label = it->Label;
  }
  return d;
}

void RecusarParametro(const TnpqPowerParam* params, const std::string& nome, const std::string& valor,
                      const std::string& motivo) {
  throw EConvertError(MensagemValorInvalido(DefinicaoDoParametro(params, nome), valor, motivo));
}

int InteiroEstrito(const TnpqPowerParam* params, const std::string& nome) {
  const std::string valor = params->GetValues(nome);
  int n = 0;
  if (!TryStrToInt(Trim(valor), n)) RecusarParametro(params, nome, valor, kMotivoInteiro);
  return n;
}

int InteiroEstrito(const TnpqPowerParam* params, const std::string& nome, int padrao) {
  return Trim(params->GetValues(nome)).empty() ? padrao : InteiroEstrito(params, nome);
}

int InteiroOuPadrao(const TnpqPowerParam* params, const std::string& nome, int padrao) {
  return StrToIntDef(Trim(params->GetValues(nome)), padrao);
}

bool FlagEstrita(const TnpqPowerParam* params, const std::string& nome) { return InteiroEstrito(params, nome) == 1; }

bool FlagEstrita(const TnpqPowerParam* params, const std::string& nome, int padrao) {
  return InteiroEstrito(params, nome, padrao) == 1;
}

double NumeroEstrito(const TnpqPowerParam* params, const std::string& nome, double padrao) {
  const std::string valor = params->GetValues(nome);
  if (Trim(valor).empty()) return padrao;
  double numero = 0;
  std::string motivo;
  if (!LerNumero(valor, numero, motivo)) RecusarParametro(params, nome, valor, motivo);
  return numero;
}

TDateTime DataEstrita(const TnpqPowerParam* params, const std::string& nome) {
  const std::string valor = params->GetValues(nome);
  const std::string texto = Trim(valor);
  TDateTime d = 0;
  if (texto.empty() || !TryStrToDateTime(texto, d)) RecusarParametro(params, nome, valor, kMotivoData);
  return d;
}

TDateTime DataOpcional(const TnpqPowerParam* params, const std::string& nome) {
  return Trim(params->GetValues(nome)).empty() ? TDateTime(0) : DataEstrita(params, nome);
}

void VerificarOrdemDoPeriodo(const TnpqPowerParam* params, const std::string& nomeInicio, const std::string& nomeFim,
                             TDateTime inicio, TDateTime fim, const std::string& motivo) {
  if (inicio <= fim) return;
  RecusarParametro(params, nomeFim, params->GetValues(nomeFim),
                   "Anterior a " + ParametroCitado(params, nomeInicio) + ". " + motivo);
}

void VerificarDiaAnterior(const TnpqPowerParam* params, const std::string& nome, TDateTime data) {
  if (data != 0 && data < EncodeDate(1, 1, 2))
    RecusarParametro(params, nome, params->GetValues(nome),
                     "O saldo anterior é o do dia anterior: informe uma data a partir de 02/01/0001.");
}

std::string ParametroCitado(const TnpqPowerParam* params, const std::string& nome) {
  return NomeDoParametro(DefinicaoDoParametro(params, nome)) + " '" + TextoParaMensagem(params->GetValues(nome)) + "'";
}

void VerificarOpcao(const TnpqPowerParam* params, const std::string& nome, int valor, int minimo, int maximo,
                    const std::string& aceitos) {
  if (valor >= minimo && valor <= maximo) return;
  RecusarParametro(params, nome, IntToStr(valor), "Valores aceitos: " + aceitos + ".");
}

int OpcaoEstrita(const TnpqPowerParam* params, const std::string& nome, int minimo, int maximo,
                 const std::string& aceitos) {
  const int valor = InteiroEstrito(params, nome);
  VerificarOpcao(params, nome, valor, minimo, maximo, aceitos);
  return valor;
}

std::string ConverterParametro(const TnpqPowerParam* params, const std::string& nome,
                               const std::function<std::string(const std::string&)>& montar) {
  const std::string valor = params->GetValues(nome);
  try {
    return montar(Trim(valor));
  } catch (const EConvertError& e) {
    RecusarParametro(params, nome, valor, e.what());
  }
}

std::string GruposClassifEstrito(const TnpqPowerParam* params, int tipo, const std::string& nome) {
  const std::string valor = params->GetValues(nome);
  try {
    return Nrwutilapp::IncluiExcluiGruposClassif(tipo, Trim(valor));
  } catch (const EConvertError&) {
    RecusarParametro(params, nome, valor, kMotivoGrupos);
  }
}

void VerificarGruposClassif(const TnpqPowerParam* params, const std::string& nome) {
  GruposClassifEstrito(params, 1, nome);
}

TnClientDataSet* TabelaDoParametro(const TnpqPowerParam* params, const std::string& nome) {
  const int referencia = InteiroEstrito(params, nome, 0);
  if (referencia == 0) return nullptr;
  TnClientDataSet* tabela = HandleRegistry::ResolveAs<TnClientDataSet>(referencia);
  if (!tabela || !tabela->Active())
    RecusarParametro(params, nome, params->GetValues(nome),
                     "Não é a referência de uma tabela em memória aberta (Endereço: " + IntToHex(referencia, 8) + ").");
  return tabela;
}

}  // namespace nrw
