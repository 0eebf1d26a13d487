// The demo's standard charts, report definitions and statement layouts, and
// the budgets drawn from the actual movement.
#include "db/demo_internal.h"

namespace nrw::demogen {

// ---- standard charts and their definitions -------------------------------------------

void TGenerator::StandardCharts() {
  auto& cad = Ins("CADPLANOPADRAO", "CODIGOPADRAO, DESCRPLANO");
  cad({VInt(1), "Plano Padrão - Comércio, Indústria e Serviços"});
  cad({VInt(2), "Plano Padrão - Atividade Rural"});
  auto& plano = Ins("PLANOPADRAO", "CODIGOPADRAO, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, EMITIRBALANCO");
  for (int chart = 1; chart <= 2; ++chart)
    for (const TAccount& a : Chart)
      if (a.Charts & unsigned(chart))
        plano({VInt(chart), VInt(a.Code), a.Classif, a.Descr, VInt(a.Tipo), VInt(a.Natur), VInt(a.Ctrl), VInt(a.Emitir)});
  // History groups allowed on the accounts the usual entries touch.
  auto& plpad = Ins("PLPADGRUPOHIST", "CODIGOPADRAO, CONTACTB, CODIGOGRUPOHISTCTB");
  for (int chart = 1; chart <= 2; ++chart) {
    std::set<std::pair<int, int>> rel;
    unsigned kinds = chart == 1 ? (kCom | kInd | kCon) : kRur;
    for (int t = 0; t < kTemplateCount; ++t) {
      if (!(kTemplates[t].Kinds & kinds)) continue;
      int group = kHistories[kTemplates[t].History - 1].Group;
      for (const char* slot : {kTemplates[t].Debit, kTemplates[t].Credit})
        if (slot[0] != '@') rel.insert({Code(slot), group});
    }
    for (const auto& [acct, group] : rel) plpad({VInt(chart), VInt(acct), VInt(group)});
  }
  Definitions("CODIGOPADRAO", 1, "PLPAD", false);
  Definitions("CODIGOPADRAO", 2, "PLPAD", false);
}

// Ratios, revenues and audit rules of a chart (standard: PLPAD*, company: PLESP*).
void TGenerator::Definitions(const std::string& keyColumn, int key, const std::string& prefix, bool company) {
  const std::string origin = company ? ", ORIGEMDADO" : "";
  auto head = [&](std::vector<Variant> v, int origemDado) {
    if (company) v.push_back(VInt(origemDado));
    return v;
  };
  // Ratios: numerator lines TIPOINDICE 2, denominator lines 1.
  auto& ind = Ins(prefix + "INDICE", keyColumn + ", CODIGOINDICE, DESCRINDICE, TIPORESULTADO, NUMERODECIMAL, OBSERVACAO" + origin);
  auto& indSeq = Ins(prefix + "INDICESEQ", keyColumn + ", CODIGOINDICE, TIPOINDICE, SEQ, CONTACTB, TIPOSALDO, OPERACAO");
  // Saldo 0: the balance kind by the account's group (current balance for
  // groups 1 and 2, movement otherwise); any other value is the line's own.
  struct TLine { int Tipo; const char* Classif; int Operacao; int Saldo = 0; };
  struct TRatio { const char* Descr; int Result; int Decimals; const char* Obs; std::vector<TLine> Lines; int Origem; };
  const std::vector<TRatio> ratios = {
      {"Liquidez Corrente", 1, 2, "Para cada R$ 1,00 de dívida de curto prazo a empresa dispõe de [INDICE] de ativos circulantes.",
       {{2, "1.1", 1}, {1, "2.1", 1}}, 1},
      {"Liquidez Seca", 1, 2, "Liquidez sem considerar os estoques: [INDICE].", {{2, "1.1", 1}, {2, "1.1.04", 2}, {1, "2.1", 1}}, 1},
      {"Endividamento Geral", 2, 2, nullptr, {{2, "2.1", 1}, {2, "2.2", 1}, {1, "1", 1}}, 1},
      {"Margem Bruta", 2, 2, "Margem bruta sobre a receita bruta.", {{2, "3.1", 1}, {2, "3.2", 2}, {2, "4.1", 2}, {1, "3.1", 1}}, 2},
      {"Participação das Despesas Financeiras", 2, 4, nullptr, {{2, "4.3", 1}, {1, "3.1", 1}}, 0},
      // Ratio lines on the average balance (6) and on the previous balance (1).
      {"Giro do Ativo", 1, 2, "O ativo girou [indice] vezes no período.", {{2, "3.1", 1, 2}, {1, "1", 1, 6}}, 1},
      {"Variação do Patrimônio Líquido", 2, 2, nullptr, {{2, "2.3", 1, 5}, {2, "2.3", 2, 1}, {1, "2.3", 1, 1}}, 1},
  };
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    const TRatio& r = ratios[i];
    ind(head({VInt(key), VInt(int(i) + 1), r.Descr, VInt(r.Result), VInt(r.Decimals), r.Obs ? Variant(r.Obs) : Variant()}, r.Origem));
    std::map<int, int> seq;
    for (const TLine& l : r.Lines)
      indSeq({VInt(key), VInt(int(i) + 1), VInt(l.Tipo), VInt(++seq[l.Tipo]), VInt(Code(l.Classif)),
              VInt(l.Saldo ? l.Saldo : l.Classif[0] <= '2' ? 5 : 2), VInt(l.Operacao)});
  }
  // Revenues, each computing what it is named for: the net revenue is the gross
  // operating revenue less every deduction (the income statement's net
  // revenue), the financial income the whole of its group, the services their
  // gross revenue.
  auto& rec = Ins(prefix + "RECEITA", keyColumn + ", CODIGORECEITA, CODIGOGRURECEITA, DESCRRECEITA" + origin);
  auto& recSeq = Ins(prefix + "RECEITASEQ", keyColumn + ", CODIGORECEITA, SEQ, CONTACTB, TIPOSALDO, OPERACAO");
  struct TRevenue { int Group; const char* Descr; std::vector<std::pair<const char*, int>> Lines; int Origem; };
  const std::vector<TRevenue> revenues = {
      {1, "Receita Líquida de Vendas", {{"3.1", 1}, {"3.2", 2}}, 1},
      {3, "Receita de Serviços", {{"3.1.01.003", 1}}, 1},
      {2, "Receitas Financeiras", {{"3.3.01", 1}}, 2},
      {2, "Variação Cambial Líquida", {{"3.3.01.004", 1}, {"4.3.01.004", 2}}, 0},
  };
  for (std::size_t i = 0; i < revenues.size(); ++i) {
    const TRevenue& r = revenues[i];
    rec(head({VInt(key), VInt(int(i) + 1), VInt(r.Group), r.Descr}, r.Origem));
    int seq = 0;
    for (const auto& [classif, op] : r.Lines) recSeq({VInt(key), VInt(int(i) + 1), VInt(++seq), VInt(Code(classif)), VInt(2), VInt(op)});
  }
  // Audit rules: origin lines (1) against confront lines (2).
  auto& regra = Ins(prefix + "REGRAAUDCTB", keyColumn + ", CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA" + origin);
  auto& regraSeq = Ins(prefix + "REGRAAUDCTBSEQ", keyColumn + ", CODIGOREGRAAUDCTB, SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO");
  struct TRule { const char* Descr; int Group; std::vector<std::tuple<int, const char*, int, int>> Lines; int Origem; };
  const std::vector<TRule> rules = {
      {"Disponível igual à soma de caixa, bancos e aplicações", 1,
       {{1, "1.1.01", 5, 1}, {2, "1.1.01.001", 5, 1}, {2, "1.1.01.002", 5, 1}, {2, "1.1.01.003", 5, 1}, {2, "1.1.01.004", 5, 1}}, 1},
      {"ICMS sobre vendas apropriado igual ao ICMS a recolher", 2, {{1, "3.2.01.001", 3, 1}, {2, "2.1.04.001", 4, 1}}, 1},
      {"Salários apropriados iguais aos salários a pagar", 3, {{1, "4.2.01.001", 3, 1}, {2, "2.1.02.001", 4, 1}}, 2},
      {"Recolhimentos de INSS não superam a provisão", 3, {{1, "2.1.03.001", 3, 1}, {2, "4.2.01.004", 2, 1}}, 0},
      // A line that subtracts (operation 2): the sides are equal.
      {"Disponível menos caixa igual a bancos e aplicações", 1,
       {{1, "1.1.01", 5, 1}, {1, "1.1.01.001", 5, 2}, {2, "1.1.01.002", 5, 1}, {2, "1.1.01.003", 5, 1}, {2, "1.1.01.004", 5, 1}}, 1},
      // Sides that differ: what came into the available funds against what left.
      {"Entradas no disponível iguais às saídas", 1, {{1, "1.1.01", 3, 1}, {2, "1.1.01", 4, 1}}, 2},
  };
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const TRule& r = rules[i];
    regra(head({VInt(key), VInt(int(i) + 1), r.Descr, VInt(r.Group)}, r.Origem));
    int seq = 0;
    for (const auto& [tipo, classif, saldo, op] : r.Lines)
      regraSeq({VInt(key), VInt(int(i) + 1), VInt(++seq), VInt(tipo), VInt(Code(classif)), VInt(saldo), VInt(op)});
  }
}

// Statement layouts: a balance sheet, an income statement, a funds statement
// and the statements by layout (value added, direct and indirect cash flow,
// retained earnings, comprehensive income), each company choosing them.
void TGenerator::Statements() {
  auto& cfg = Ins("CFGDRE", "CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE");
  cfg({VInt(1), "Balanço Patrimonial", "9.99.999", VInt(1)});
  cfg({VInt(2), "Demonstração do Resultado do Exercício", "99.99", VInt(2)});
  cfg({VInt(3), "Demonstração das Origens e Aplicações de Recursos", "9.99", VInt(3)});
  auto& dre = Ins("DRE",
                  "CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE, "
                  "NATUREZACONTADRE, TIPOSALDOCONTACTB, CALCULARCONTADRE, IMPRIMIRCONTADRE, IMPCONTADREREGIME");
  auto& det = Ins("DREDETALHE", "CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO");
  auto& map = Ins("DRECONTA", "CODIGODRE, CONTADRE, CLASSIFCONTA, OPERACAO");
  // Line kinds: '1' fed by accounts (DRECONTA), '2' computed from other lines
  // (DREDETALHE), '3' a formula over line numbers written [n].
  struct TLine {
    int Line;
    const char* Classif;
    const char* Descr;
    char Kind;
    int Nature;
    std::vector<std::pair<const char*, int>> Accounts;  // classification, operation
    std::vector<std::pair<int, int>> Lines;             // line, operation
    const char* Formula;
    int Print = 1;   // IMPRIMIRCONTADRE
    int Regime = 0;  // IMPCONTADREREGIME
    int Saldo = 0;   // TIPOSALDOCONTACTB of the line (0: the layout's)
  };
  auto emit = [&](int code, int saldo, const std::vector<TLine>& lines) {
    for (const TLine& l : lines) {
      bool synthetic = false;
      for (const TLine& o : lines)
        if (StartsWith(o.Classif, std::string(l.Classif) + ".")) synthetic = true;
      dre({VInt(code), VInt(l.Line), l.Classif, l.Descr, VInt(synthetic ? 1 : 2), std::string(1, l.Kind),
           l.Formula ? Variant(l.Formula) : Variant(), VInt(l.Nature), VInt(l.Saldo ? l.Saldo : saldo), VInt(1), VInt(l.Print),
           VInt(l.Regime)});
      for (const auto& [classif, op] : l.Accounts) map({VInt(code), VInt(l.Line), classif, VInt(op)});
      for (const auto& [line, op] : l.Lines) det({VInt(code), VInt(l.Line), VInt(line), VInt(op)});
    }
  };
  emit(1, 5,
       {{1, "1", "ATIVO", '2', 1, {}, {{2, 1}, {8, 1}}, nullptr},
        {2, "1.01", "ATIVO CIRCULANTE", '1', 1, {{"1.1", 1}}, {}, nullptr},
        {3, "1.01.001", "Disponível", '1', 1, {{"1.1.01", 1}}, {}, nullptr},
        {4, "1.01.002", "Clientes", '1', 1, {{"1.1.02", 1}}, {}, nullptr},
        {5, "1.01.003", "Outros Créditos", '1', 1, {{"1.1.03", 1}}, {}, nullptr},
        {6, "1.01.004", "Estoques", '1', 1, {{"1.1.04", 1}}, {}, nullptr},
        {7, "1.01.005", "Despesas Antecipadas", '1', 1, {{"1.1.05", 1}}, {}, nullptr},
        {8, "1.02", "ATIVO NÃO CIRCULANTE", '1', 1, {{"1.2", 1}}, {}, nullptr},
        {9, "1.02.001", "Realizável a Longo Prazo", '1', 1, {{"1.2.01", 1}}, {}, nullptr},
        {10, "1.02.002", "Investimentos", '1', 1, {{"1.2.02", 1}}, {}, nullptr},
        {11, "1.02.003", "Imobilizado", '1', 1, {{"1.2.03", 1}}, {}, nullptr},
        {12, "1.02.004", "Intangível", '1', 1, {{"1.2.04", 1}}, {}, nullptr},
        {20, "2", "PASSIVO E PATRIMÔNIO LÍQUIDO", '2', -1, {}, {{21, 1}, {25, 1}, {27, 1}}, nullptr},
        {21, "2.01", "PASSIVO CIRCULANTE", '1', -1, {{"2.1", 1}}, {}, nullptr},
        {22, "2.01.001", "Fornecedores", '1', -1, {{"2.1.01", 1}}, {}, nullptr},
        {23, "2.01.002", "Obrigações Trabalhistas e Sociais", '1', -1, {{"2.1.02", 1}, {"2.1.03", 1}}, {}, nullptr},
        {24, "2.01.003", "Obrigações Tributárias e Outras", '1', -1, {{"2.1.04", 1}, {"2.1.05", 1}, {"2.1.06", 1}}, {}, nullptr},
        {25, "2.02", "PASSIVO NÃO CIRCULANTE", '1', -1, {{"2.2", 1}}, {}, nullptr},
        {26, "2.02.001", "Empréstimos e Financiamentos", '1', -1, {{"2.2.01", 1}}, {}, nullptr},
        {27, "2.03", "PATRIMÔNIO LÍQUIDO", '2', -1, {}, {{28, 1}, {29, 1}, {30, 1}, {31, 1}}, nullptr},
        {28, "2.03.001", "Capital Social", '1', -1, {{"2.3.01", 1}}, {}, nullptr},
        {29, "2.03.002", "Reservas", '1', -1, {{"2.3.02", 1}}, {}, nullptr},
        {30, "2.03.003", "Lucros ou Prejuízos Acumulados", '1', -1, {{"2.3.03", 1}}, {}, nullptr},
        {31, "2.03.004", "Resultado do Exercício", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr}});
  emit(2, 2,
       {{20, "00", "OPERAÇÕES CONTINUADAS", '1', -1, {}, {}, nullptr, 7},
        {1, "01", "RECEITA OPERACIONAL BRUTA", '1', -1, {{"3.1", 1}}, {}, nullptr},
        {2, "01.01", "Venda de Mercadorias e Produtos", '1', -1, {{"3.1.01.001", 1}, {"3.1.01.002", 1}}, {}, nullptr},
        {3, "01.02", "Prestação de Serviços", '1', -1, {{"3.1.01.003", 1}}, {}, nullptr},
        {21, "01.03", "Venda da Produção Rural", '1', -1, {{"3.1.01.004", 1}}, {}, nullptr, 2},
        {4, "02", "DEDUÇÕES DA RECEITA BRUTA", '1', 1, {{"3.2", 1}}, {}, nullptr},
        {5, "03", "RECEITA OPERACIONAL LÍQUIDA", '2', -1, {}, {{1, 1}, {4, 2}}, nullptr},
        {6, "04", "CUSTOS DAS VENDAS E SERVIÇOS", '1', 1, {{"4.1", 1}}, {}, nullptr},
        {7, "05", "LUCRO BRUTO", '2', -1, {}, {{5, 1}, {6, 2}}, nullptr},
        {8, "06", "DESPESAS OPERACIONAIS", '1', 1, {{"4.2", 1}}, {}, nullptr},
        {9, "06.01", "Despesas com Pessoal", '1', 1, {{"4.2.01", 1}}, {}, nullptr},
        {10, "06.02", "Despesas Administrativas", '1', 1, {{"4.2.02", 1}}, {}, nullptr},
        {11, "06.03", "Despesas Comerciais", '1', 1, {{"4.2.03", 1}}, {}, nullptr},
        {12, "06.04", "Despesas Tributárias", '1', 1, {{"4.2.04", 1}}, {}, nullptr},
        {13, "07", "RESULTADO FINANCEIRO", '2', -1, {}, {{14, 1}, {15, 2}}, nullptr},
        {14, "07.01", "Receitas Financeiras", '1', -1, {{"3.3", 1}}, {}, nullptr},
        {15, "07.02", "Despesas Financeiras", '1', 1, {{"4.3", 1}}, {}, nullptr},
        {16, "08", "RESULTADO ANTES DOS TRIBUTOS SOBRE O LUCRO", '2', -1, {}, {{7, 1}, {8, 2}, {13, 1}}, nullptr},
        {17, "09", "TRIBUTOS SOBRE O LUCRO", '1', 1, {{"4.4", 1}}, {}, nullptr},
        {22, "09.01", "IRPJ e CSLL - Lucro Real", '1', 1, {{"4.4", 1}}, {}, nullptr, 1, 1},
        {23, "09.02", "Tributos do Simples Nacional", '1', 1, {{"4.4", 1}}, {}, nullptr, 1, 3},
        {18, "10", "RESULTADO LÍQUIDO DO EXERCÍCIO", '2', -1, {}, {{16, 1}, {17, 2}}, nullptr},
        {19, "11", "MARGEM LÍQUIDA (%)", '3', -1, {}, {}, "([18] / [5]) * 100"}});
  // Funds: sources less applications is the change in working capital
  // (current assets less current liabilities). The acquisitions of fixed and
  // intangible assets are their gross movement (depreciation apart), so the
  // depreciation added back is counted once; the dividends proposed leave
  // equity for a current liability, so they are an application and the
  // equity movement line adds them back (line 7 is not printed).
  emit(3, 2,
       {{1, "1", "ORIGENS DE RECURSOS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, nullptr},
        {2, "1.01", "Resultado Líquido do Exercício", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {3, "1.02", "Depreciações e Amortizações", '1', -1, {{"1.2.03.009", 1}, {"1.2.04.002", 1}}, {}, nullptr},
        {4, "1.03", "Empréstimos de Longo Prazo", '1', -1, {{"2.2", 1}}, {}, nullptr},
        {5, "1.04", "Aumento de Capital", '1', -1, {{"2.3.01", 1}}, {}, nullptr},
        {6, "1.05", "Outras Variações do Patrimônio Líquido", '3', -1, {}, {}, "[7] + [13]"},
        {10, "2", "APLICAÇÕES DE RECURSOS", '2', 1, {}, {{11, 1}, {12, 1}, {13, 1}, {14, 1}}, nullptr},
        {11, "2.01", "Aquisições de Imobilizado", '1', 1, {{"1.2.03", 1}, {"1.2.03.009", 2}}, {}, nullptr},
        {12, "2.02", "Aquisições de Intangível", '1', 1, {{"1.2.04", 1}, {"1.2.04.002", 2}}, {}, nullptr},
        {13, "2.03", "Dividendos Propostos", '1', 1, {{"2.1.06.003", 1}}, {}, nullptr, 1, 0, 4},
        {14, "2.04", "Realizável a Longo Prazo e Investimentos", '1', 1, {{"1.2.01", 1}, {"1.2.02", 1}}, {}, nullptr},
        {20, "3", "VARIAÇÃO DO CAPITAL CIRCULANTE LÍQUIDO", '2', -1, {}, {{1, 1}, {10, 2}}, nullptr},
        {7, "9", "Movimento de Reservas e Lucros Acumulados", '1', -1, {{"2.3.02", 1}, {"2.3.03", 1}}, {}, nullptr, 0}});

  // The statements by layout. Every account line shows its natural side; in
  // the cash flows every line is the cash effect (credit side positive) of
  // the period's movement of its accounts, each account outside cash in one
  // line, so the last line is the change in cash (1.1.01).
  cfg({VInt(4), "Demonstração do Valor Adicionado", "9.99", VInt(4)});
  cfg({VInt(5), "Demonstração dos Fluxos de Caixa - Método Direto", "9.99", VInt(5)});
  cfg({VInt(6), "Demonstração dos Fluxos de Caixa - Método Indireto", "9.99", VInt(6)});
  cfg({VInt(7), "Demonstração dos Lucros ou Prejuízos Acumulados", "9.99", VInt(7)});
  cfg({VInt(8), "Demonstração do Resultado Abrangente", "9.99", VInt(8)});
  // Value added: what the company generated, then how it was distributed;
  // the distribution adds up to the value added, each part on the credit
  // side (the expenses subtracted), so the printed lines add up.
  emit(4, 2,
       {{30, "0", "GERAÇÃO DO VALOR ADICIONADO", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "RECEITAS", '1', -1, {{"3.1", 1}}, {}, nullptr},
        {2, "2", "INSUMOS ADQUIRIDOS DE TERCEIROS", '1', 1, {{"4.1", 1}, {"4.2.02", 1}, {"4.2.03", 1}}, {}, nullptr},
        {3, "3", "VALOR ADICIONADO BRUTO", '2', -1, {}, {{1, 1}, {2, 2}}, nullptr},
        {4, "4", "VALOR ADICIONADO RECEBIDO EM TRANSFERÊNCIA", '1', -1, {{"3.3", 1}}, {}, nullptr},
        {5, "5", "VALOR ADICIONADO TOTAL A DISTRIBUIR", '2', -1, {}, {{3, 1}, {4, 1}}, nullptr},
        {10, "6", "DISTRIBUIÇÃO DO VALOR ADICIONADO", '2', -1, {}, {{11, 1}, {12, 1}, {13, 1}, {14, 1}}, nullptr},
        {11, "6.01", "Pessoal", '1', -1, {{"4.2.01", 2}}, {}, nullptr},
        {12, "6.02", "Impostos, Taxas e Contribuições", '1', -1, {{"3.2", 2}, {"4.2.04", 2}, {"4.4", 2}}, {}, nullptr},
        {13, "6.03", "Remuneração de Capitais de Terceiros", '1', -1, {{"4.3", 2}}, {}, nullptr},
        {14, "6.04", "Remuneração de Capitais Próprios", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr}});
  // Cash flows: the investing and financing activities are common to both methods.
  const std::vector<TLine> investimento = {
      {10, "2", "FLUXO DE CAIXA DAS ATIVIDADES DE INVESTIMENTO", '2', -1, {}, {{11, 1}, {12, 1}}, nullptr},
      {11, "2.01", "Aquisições de Imobilizado e Intangível", '1', -1,
       {{"1.2.03", 1}, {"1.2.04", 1}, {"1.2.03.009", 2}, {"1.2.04.002", 2}}, {}, nullptr},
      {12, "2.02", "Investimentos e Realizável a Longo Prazo", '1', -1, {{"1.2.01", 1}, {"1.2.02", 1}}, {}, nullptr},
      {20, "3", "FLUXO DE CAIXA DAS ATIVIDADES DE FINANCIAMENTO", '2', -1, {}, {{21, 1}, {22, 1}}, nullptr},
      {21, "3.01", "Empréstimos e Financiamentos", '1', -1, {{"2.1.05", 1}, {"2.2", 1}}, {}, nullptr},
      // Every equity account once: what moves between them (reserves formed
      // out of retained earnings, dividends proposed) nets out against the
      // other lines; a year-end closing is left out of every movement.
      {22, "3.02", "Capital e Reservas", '1', -1, {{"2.3.01", 1}, {"2.3.02", 1}, {"2.3.03", 1}}, {}, nullptr},
      {30, "4", "AUMENTO (REDUÇÃO) LÍQUIDO DE CAIXA E EQUIVALENTES", '2', -1, {}, {{1, 1}, {10, 1}, {20, 1}}, nullptr}};
  std::vector<TLine> direto = {
      {40, "0", "ATIVIDADES OPERACIONAIS PELO MÉTODO DIRETO", '1', -1, {}, {}, nullptr, 7},
      {1, "1", "FLUXO DE CAIXA DAS ATIVIDADES OPERACIONAIS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, nullptr},
      {2, "1.01", "Recebimentos de Clientes", '1', -1, {{"3.1", 1}, {"1.1.02", 1}, {"2.1.06.002", 1}}, {}, nullptr},
      {3, "1.02", "Pagamentos a Fornecedores e Empregados", '1', -1,
       {{"4.1", 1}, {"4.2.01", 1}, {"4.2.02", 1}, {"4.2.03", 1}, {"1.1.03", 1}, {"1.1.04", 1}, {"1.1.05", 1},
        {"1.2.03.009", 1}, {"1.2.04.002", 1}, {"2.1.01", 1}, {"2.1.02", 1}, {"2.1.03", 1}, {"2.1.06.001", 1},
        {"2.1.06.004", 1}},
       {}, nullptr},
      {4, "1.03", "Tributos Pagos", '1', -1, {{"3.2", 1}, {"4.2.04", 1}, {"4.4", 1}, {"2.1.04", 1}}, {}, nullptr},
      {5, "1.04", "Juros, Dividendos e Outros", '1', -1, {{"3.3", 1}, {"4.3", 1}, {"5", 1}, {"2.1.06.003", 1}}, {}, nullptr}};
  std::vector<TLine> indireto = {
      {40, "0", "ATIVIDADES OPERACIONAIS PELO MÉTODO INDIRETO", '1', -1, {}, {}, nullptr, 7},
      {1, "1", "FLUXO DE CAIXA DAS ATIVIDADES OPERACIONAIS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, nullptr},
      {2, "1.01", "Resultado Líquido do Período", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
      {3, "1.02", "Depreciações e Amortizações", '1', -1, {{"1.2.03.009", 1}, {"1.2.04.002", 1}}, {}, nullptr},
      {4, "1.03", "Variação de Clientes", '1', -1, {{"1.1.02", 1}}, {}, nullptr},
      {5, "1.04", "Variação de Outros Créditos, Estoques e Despesas Antecipadas", '1', -1,
       {{"1.1.03", 1}, {"1.1.04", 1}, {"1.1.05", 1}}, {}, nullptr},
      {6, "1.05", "Variação de Fornecedores, Obrigações e Outras Contas a Pagar", '1', -1,
       {{"2.1", 1}, {"2.1.05", 2}}, {}, nullptr}};
  direto.insert(direto.end(), investimento.begin(), investimento.end());
  indireto.insert(indireto.end(), investimento.begin(), investimento.end());
  emit(5, 2, direto);
  emit(6, 2, indireto);
  // Retained earnings: the balance of 2.3.03 at the start with the result
  // not yet closed then, the period's result, the other credits and the
  // debits of 2.3.03 (the year-end closing left out of both), and the
  // balance at the end, the result not yet closed included.
  emit(7, 2,
       {{20, "0", "LUCROS OU PREJUÍZOS ACUMULADOS", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "SALDO NO INÍCIO DO PERÍODO", '1', -1, {{"2.3.03", 1}, {"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr, 1, 0, 1},
        {5, "2", "Resultado Líquido do Período", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {2, "3", "Outras Adições", '1', -1, {{"2.3.03", 1}}, {}, nullptr, 1, 0, 4},
        {3, "4", "Destinações e Prejuízos do Período", '1', 1, {{"2.3.03", 1}}, {}, nullptr, 1, 0, 3},
        {4, "5", "SALDO NO FIM DO PERÍODO", '2', -1, {}, {{1, 1}, {5, 1}, {2, 1}, {3, 2}}, nullptr}});
  // Comprehensive income: the result and the other comprehensive income.
  emit(8, 2,
       {{20, "0", "RESULTADO ABRANGENTE DO PERÍODO", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "RESULTADO LÍQUIDO DO PERÍODO", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {2, "2", "OUTROS RESULTADOS ABRANGENTES", '1', -1, {}, {}, nullptr},
        {3, "2.01", "Ajustes de Avaliação Patrimonial", '1', -1, {}, {}, nullptr},
        {4, "2.02", "Ajustes Acumulados de Conversão", '1', -1, {}, {}, nullptr},
        {5, "3", "RESULTADO ABRANGENTE TOTAL", '2', -1, {}, {{1, 1}, {2, 1}}, nullptr}});
}

void TGenerator::Budgets(const TCompanyDef& co) {
  // Plans close to what happened: the actual movement of each month give or
  // take 15% (the revised budget of the second year, 5%), in whole reais.
  auto& orc = Ins("ORCAMENTOCTB", "CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO");
  auto plan = [&](int64_t actual, double spread) {
    double v = double(actual < 0 ? -actual : actual) * (1.0 + (CR.Unit() * 2.0 - 1.0) * spread);
    return std::max<int64_t>(100, std::llround(v / 100.0) * 100);
  };
  // Company 1's fixed budget cases (see demo_generator.h): an expense
  // account booked without any budget, and one budgeted in months it does
  // not move. The plans are still drawn for the unbudgeted account, so every
  // other budget keeps its value.
  const bool casos = co.Code == 1;
  const int semOrcamento = casos ? Code(kDemoContaSemOrcamento) : -1;
  for (const auto& [key, actual] : Actual) {
    const auto [estab, acct, month] = key;
    Variant comp = VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1);
    const Variant v1 = VMoney(plan(actual, 0.15));
    if (acct != semOrcamento) orc({VInt(co.Code), VInt(1), VInt(estab), VInt(acct), comp, v1});
    if (month >= 12) {
      const Variant v2 = VMoney(plan(actual, 0.05));
      if (acct != semOrcamento) orc({VInt(co.Code), VInt(2), VInt(estab), VInt(acct), comp, v2});
    }
  }
  if (casos) {
    const int conta = Code(kDemoContaOrcadaSemMovimento);
    for (int month = 12; month < 24; ++month) {
      bool move = false;
      for (const TBranch& b : co.Branches) move = move || Actual.count({b.Code, conta, month});
      if (!move)
        orc({VInt(co.Code), VInt(1), VInt(1), VInt(conta), VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1),
             VMoney(kDemoOrcamentoSemMovimento)});
    }
  }
  auto& ger = Ins("ORCAMENTOGER", "CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO");
  for (const auto& [key, actual] : ActualCentre) {
    const auto [estab, centre, acct, month] = key;
    const Variant v = VMoney(plan(actual, 0.15));
    if (acct != semOrcamento)
      ger({VInt(co.Code), VInt(1), VInt(estab), VInt(centre), VInt(acct), VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1),
           v});
  }
}

}  // namespace nrw::demogen
