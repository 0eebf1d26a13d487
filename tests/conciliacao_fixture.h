// The customers-and-suppliers movement table a reconciliation screen hands
// the reconciliation report, read from tests/conciliacao_clientes_fornecedores.csv
// (";"-separated, a header of column names with their kinds after ":").
#pragma once
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "tests/test_support.h"

namespace nrwtest {

// The caller's table, read from the CSV ("NAME:kind" headers).
inline std::unique_ptr<nrw::TnClientDataSet> TabelaDoCsv(
    const std::function<bool(const std::vector<std::string>&)>& manter = [](const std::vector<std::string>&) { return true; }) {
  using namespace nrw;
  std::ifstream in(SourceDir() + "/tests/conciliacao_clientes_fornecedores.csv");
  auto campos = [](const std::string& l) {
    std::vector<std::string> v;
    std::string c;
    std::istringstream s(l);
    while (std::getline(s, c, ';')) v.push_back(c);
    // std::getline yields no field after a final separator: "a;b;" gives only a and b, so the
    // empty third is added here.
    if (!l.empty() && l.back() == ';') v.push_back("");
    return v;
  };
  std::string linha;
  std::getline(in, linha);
  auto t = std::make_unique<TnClientDataSet>();
  std::vector<std::string> tipos;
  for (const std::string& h : campos(linha)) {
    const std::string nome = h.substr(0, h.find(':')), tipo = h.substr(h.find(':') + 1);
    // A kind other than int, date or float becomes a string column, and only "text" sets a size,
    // 100.
    t->FieldDefs().Add(nome, tipo == "int" ? ftInteger : tipo == "date" ? ftDate : tipo == "float" ? ftCurrency : ftString,
                       tipo == "text" ? 100 : 0);
    // Kept in column order, so tipos[i] is the kind of field i in each row below.
    tipos.push_back(tipo);
  }
  // The columns come from the definitions added above, so this stands between the header loop and
  // the first appended row.
  t->CreateDataSet();
  while (std::getline(in, linha)) {
    std::vector<std::string> v = campos(linha);
    // Short rows gain empty fields and long ones lose the excess, so `manter` sees one text per
    // column and tipos[i] stays in range.
    v.resize(tipos.size());
    // The filter sees the raw texts, and a row it rejects is never converted.
    if (!manter(v)) continue;
    std::vector<Variant> valores;
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Tested before the kinds, because std::stoll throws on an empty text; an empty string
      // column gets the empty Variant too.
      if (v[i].empty()) valores.push_back(Variant());
      else if (tipos[i] == "int") valores.push_back(Variant(static_cast<long long>(std::stoll(v[i]))));
      else if (tipos[i] == "date") valores.push_back(Variant::Date(StrToDate(v[i])));
      else if (tipos[i] == "float") valores.push_back(Variant(StrToFloat(v[i])));
      else valores.push_back(Variant(v[i]));
    }
    t->AppendRecord(valores);
  }
  return t;
}

}  // namespace nrwtest
