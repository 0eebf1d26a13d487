// The management fixture shared by the provider and the book tests.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrwtest {

// Company 20, branches 1 and 2. Accounts: 1101 Caixa (not under cost-centre
// control), 3101 Vendas (group 3, credit), 4101 Salários and 4102 Aluguel
// (group 4, debit) under 4100 and 4000. Centres: 1 "1" Administração
// (synthetic) with 2 "1.01" Financeiro and 3 "1.02" Pessoal; 4 "2" Comercial
// (synthetic) with 5 "2.01" Loja. CFGCENTROCUSTO gives group 1 debit and
// leaves group 2 to the centres' own nature (credit).
// Opening balance 31/12/2023: 4101 / centre 2, 100,00 D, branch 1.
// January: salaries 1.000,00 (600 centre 2, 400 centre 3, branch 1); sale
// 500,00 (centre 5, branch 2). February: rent 300,00 (centre 2, branch 1);
// sale returned 50,00 (centre 5, branch 2); salaries 200,00 (centre 3,
// branch 2, origin FP). March: a sale reversed for 600,00 (centre 5, branch
// 2), which turns the credit balance of 3101 into a debit one.
inline const char* const kFixtureGer = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (20, 'Gerencial Fixture Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (20, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP'), (20, 2, 'Filial', 'FILIAL', '11222333000262', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO3, NATURGRUPO4) values (20, 1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (20, 1000, '1', 'ATIVO', 1, 1), (20, 1101, '1.1.01', 'Caixa', 2, 1),
  (20, 3000, '3', 'RECEITAS', 1, -1), (20, 3100, '3.1', 'RECEITAS OPERACIONAIS', 1, -1),
  (20, 3101, '3.1.01', 'Vendas', 2, -1),
  (20, 4000, '4', 'DESPESAS', 1, 1), (20, 4100, '4.1', 'DESPESAS OPERACIONAIS', 1, 1),
  (20, 4101, '4.1.01', 'Salários', 2, 1), (20, 4102, '4.1.02', 'Aluguel', 2, 1);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (20, 3101), (20, 4101), (20, 4102);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (20, 1, '1', 'Administração', 1, 1), (20, 2, '1.01', 'Financeiro', 2, 1), (20, 3, '1.02', 'Pessoal', 2, 1),
  (20, 4, '2', 'Comercial', 1, -1), (20, 5, '2.01', 'Loja', 2, -1);
insert into CFGCENTROCUSTO (CODIGOEMPRESA, NATURGRUPO1) values (20, 1);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Folha'), (2, 'Venda'), (3, 'Aluguel');
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (20, 1, 1, '2024-01-10', 4101, 1101, 1000, 1, 'janeiro', 'LM'),
  (20, 2, 2, '2024-01-20', 1101, 3101, 500, 2, 'NF 1', 'LM'),
  (20, 3, 1, '2024-02-05', 4102, 1101, 300, 3, 'fevereiro', 'LM'),
  (20, 4, 2, '2024-02-15', 3101, 1101, 50, 2, 'devolução NF 1', 'LM'),
  (20, 5, 2, '2024-02-20', 4101, 1101, 200, 1, 'complemento', 'FP'),
  (20, 6, 2, '2024-03-10', 3101, 1101, 600, 2, 'estorno', 'LM');
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB,
  VALORLCTOGER) values
  (20, 1, 1, '2024-01-10', 2, 4101, 1, 600), (20, 1, 2, '2024-01-10', 3, 4101, 1, 400),
  (20, 2, 1, '2024-01-20', 5, 3101, -1, 500),
  (20, 3, 1, '2024-02-05', 2, 4102, 1, 300),
  (20, 4, 1, '2024-02-15', 5, 3101, 1, 50),
  (20, 5, 1, '2024-02-20', 3, 4101, 1, 200),
  (20, 6, 1, '2024-03-10', 5, 3101, 1, 600);
insert into SALDOIMPLANTADOGER (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO,
  VALORSALDOGER, NATURSALDOGER) values (20, 1, 1, 4101, 2, '2023-12-31', 100, 1);
)SQL";



// Company 22: a copy of company 20 under another name, for runs of two companies.
inline const char* const kCopiaEmpresa22 = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (22, 'Segunda Gerencial Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO)
  select 22, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO from ESTAB where CODIGOEMPRESA = 20;
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO3, NATURGRUPO4) values (22, 1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select 22, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 20;
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA)
  select 22, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA from CENTROCUSTO
  where CODIGOEMPRESA = 20;
insert into CFGCENTROCUSTO (CODIGOEMPRESA, NATURGRUPO1) values (22, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB)
  select 22, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST,
  CODIGOORIGLCTOCTB from LCTOCTB where CODIGOEMPRESA = 20;
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER)
  select 22, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER from LCTOGER
  where CODIGOEMPRESA = 20;
)SQL";

// The printed sections of a run in order, with the texts of their visible
// objects ("" for an object the section does not show).
struct TLinha {
  int Pagina = 0, Secao = 0;
  std::map<std::string, std::string> T;
  std::string operator[](const std::string& n) const {
    auto it = T.find(n);
    return it == T.end() ? "" : it->second;
  }
};

inline std::vector<TLinha> Linhas(const nrw::TPrintLog& log) {
  std::vector<TLinha> out;
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections) {
      TLinha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      for (const nrw::TPrintObject& o : s.Objects)
        if (o.Visible) l.T[o.Name] = o.Text;
      out.push_back(std::move(l));
    }
  return out;
}

}  // namespace nrwtest
