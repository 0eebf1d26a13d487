// Hand-checked fixtures of the statements by layout, the funds statement and
// the statement by business activity.
#pragma once

namespace nrwtest {

// Company 11 (chart of company 10 of tests/dre_fixture.h, which must be
// loaded first): 2023 sales 400,00 and services 250,00; 2024 sales 900,00
// and cost 1.200,00.
// Funds layout 70 (its process 2):
//   1 ORIGENS (1.01 + 1.02)            2024   900,00   2023   650,00
//   1.01 Vendas (3.1.01)                      900,00          400,00
//   1.02 Serviços (3.1.02), rule 3              0,00          250,00
//   2 APLICAÇÕES (2.01)                     1.200,00            0,00
//   2.01 Custos (4.1)                       1.200,00            0,00
//   3 VARIAÇÃO (1 - 2)                       (300,00)         650,00
//   4 Serviços negativos (3.1.02), rule 5: never printed
// Layout 71 of kind value added (its process 3): a title-only line 0, the
// lines 1 RECEITAS (3.1) and 2 CUSTOS (4.1) and 3 VALOR (1 - 2).
inline const char* const kDemonstracoesLayout = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (11, 'Gama Origens Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (11, 1, 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGODRE, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4) values (11, 50, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA)
  select 11, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA from PLANOESPEC where CODIGOEMPRESA = 10;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (11, 1, 1, '2023-04-10', 1101, 3102, 250, 'LM'),
  (11, 2, 1, '2023-05-10', 1101, 3101, 400, 'LM'),
  (11, 3, 1, '2024-03-10', 1101, 3101, 900, 'LM'),
  (11, 4, 1, '2024-04-10', 4101, 1101, 1200, 'LM');
insert into CFGDRE (CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE) values (70, 'DOAR', '9.99', 3), (71, 'DVA', '9.99', 4);
insert into CFGDREPROCESSO (CODIGOEMPRESA, TIPOPROCESSO, CODIGODRE) values (11, 2, 70), (11, 3, 71);
insert into DRE (CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE,
  NATUREZACONTADRE, TIPOSALDOCONTACTB, IMPRIMIRCONTADRE, IMPCONTADREREGIME) values
  (70, 1, '1', 'ORIGENS', 1, '2', NULL, -1, 2, 1, 0),
  (70, 2, '1.01', 'Vendas', 2, '1', NULL, -1, 2, 1, 0),
  (70, 3, '1.02', 'Serviços', 2, '1', NULL, -1, 2, 3, 0),
  (70, 5, '2', 'APLICAÇÕES', 1, '2', NULL, 1, 2, 1, 0),
  (70, 6, '2.01', 'Custos', 2, '1', NULL, 1, 2, 1, 0),
  (70, 7, '3', 'VARIAÇÃO', 2, '2', NULL, -1, 2, 1, 0),
  (70, 8, '4', 'Serviços negativos', 2, '1', NULL, -1, 2, 5, 0),
  (71, 10, '0', 'GERAÇÃO DO VALOR', 2, '1', NULL, -1, 2, 7, 0),
  (71, 1, '1', 'RECEITAS', 2, '1', NULL, -1, 2, 1, 0),
  (71, 2, '2', 'CUSTOS', 2, '1', NULL, 1, 2, 1, 0),
  (71, 3, '3', 'VALOR', 2, '2', NULL, -1, 2, 1, 0);
insert into DRECONTA (CODIGODRE, CONTADRE, CLASSIFCONTA, OPERACAO) values
  (70, 2, '3.1.01', 1), (70, 3, '3.1.02', 1), (70, 6, '4.1', 1), (70, 8, '3.1.02', 1),
  (71, 1, '3.1', 1), (71, 2, '4.1', 1);
insert into DREDETALHE (CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO) values
  (70, 1, 2, 1), (70, 1, 3, 1), (70, 5, 6, 1), (70, 7, 1, 1), (70, 7, 5, 2), (71, 3, 1, 1), (71, 3, 2, 2);
)SQL";

// Business activities (chart of company 10 again):
//   company 14, branches 1 and 2, activities Alfa (1), Beta (2, ended
//   30/06/2024) and Gama (3); 2024: sales 1.000,00 of Alfa and 300,00 of
//   Beta (branch 1), a 500,00 administrative expense of Gama (branch 2) and
//   a 2.000,00 debit to sales of Gama (branch 1). Sales 3.1.01: Alfa
//   1.000,00, Beta 300,00, Gama (2.000,00), total (700,00).
//   company 15: one sale of 100,00 of activity 1 and eleven activities;
//   company 16: the same with twelve (the twelfth by description "Zeta 12").
inline const char* const kAtividades = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (14, 'Delta Atividades Ltda'), (15, 'Onze Atividades Ltda'),
  (16, 'Doze Atividades Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (14, 1, 'MATRIZ'), (14, 2, 'FILIAL'), (15, 1, 'MATRIZ'),
  (16, 1, 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGODRE, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4)
  select E.CODIGOEMPRESA, 50, 1, 2, 3, 3, 1, -1, -1, 1 from EMPRESA E where E.CODIGOEMPRESA in (14, 15, 16);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA)
  select E.CODIGOEMPRESA, P.CONTACTB, P.CLASSIFCONTA, P.DESCRCONTA, P.TIPOCONTA, P.NATURSALDO, P.SITUACAOCONTA
  from PLANOESPEC P, EMPRESA E where P.CODIGOEMPRESA = 10 and E.CODIGOEMPRESA in (14, 15, 16);
insert into ATIVDIFERENC (CODIGOEMPRESA, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL) values
  (14, 1, 'Alfa', '2020-01-01', '2030-12-31'), (14, 2, 'Beta', '2020-01-01', '2024-06-30'),
  (14, 3, 'Gama', '2020-01-01', '2030-12-31'),
  (15, 1, 'Zeta 01', '2020-01-01', '2030-12-31'), (15, 2, 'Zeta 02', '2020-01-01', '2030-12-31'),
  (15, 3, 'Zeta 03', '2020-01-01', '2030-12-31'), (15, 4, 'Zeta 04', '2020-01-01', '2030-12-31'),
  (15, 5, 'Zeta 05', '2020-01-01', '2030-12-31'), (15, 6, 'Zeta 06', '2020-01-01', '2030-12-31'),
  (15, 7, 'Zeta 07', '2020-01-01', '2030-12-31'), (15, 8, 'Zeta 08', '2020-01-01', '2030-12-31'),
  (15, 9, 'Zeta 09', '2020-01-01', '2030-12-31'), (15, 10, 'Zeta 10', '2020-01-01', '2030-12-31'),
  (15, 11, 'Zeta 11', '2020-01-01', '2030-12-31');
insert into ATIVDIFERENC (CODIGOEMPRESA, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL)
  select 16, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL from ATIVDIFERENC where CODIGOEMPRESA = 15;
insert into ATIVDIFERENC (CODIGOEMPRESA, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL) values
  (16, 12, 'Zeta 12', '2020-01-01', '2030-12-31');
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB, CODIGOATIVDIF) values
  (14, 1, 1, '2024-02-01', 1101, 3101, 1000, 'LM', 1),
  (14, 2, 1, '2024-02-02', 1101, 3101, 300, 'LM', 2),
  (14, 3, 2, '2024-02-03', 4201, 1101, 500, 'LM', 3),
  (14, 4, 1, '2024-02-04', 3101, 1101, 2000, 'LM', 3),
  (15, 1, 1, '2024-02-01', 1101, 3101, 100, 'LM', 1),
  (16, 1, 1, '2024-02-01', 1101, 3101, 100, 'LM', 1);
)SQL";

}  // namespace nrwtest
