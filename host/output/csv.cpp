#include "host/output/csv.h"

namespace nrw {

namespace {
std::string Quote(const std::string& s) {
  if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}
}  // namespace

void WriteCSV(TnClientDataSet& ds, std::ostream& out) {
  WriteCSVHeader(ds, out);
  WriteCSVRows(ds, out);
}

void WriteCSVHeader(TnClientDataSet& ds, std::ostream& out) {
  for (int i = 0; i < ds.FieldCount(); ++i) out << (i ? ";" : "") << Quote(ds.Fields(i)->FieldName());
  out << "\n";
}

void WriteCSVRows(TnClientDataSet& ds, std::ostream& out) {
  ds.First();
  while (!ds.Eof()) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
      TField* f = ds.Fields(i);
      out << (i ? ";" : "") << (f->DataType() == ftBlob ? std::string() : Quote(f->AsString()));
    }
    out << "\n";
    ds.Next();
  }
}

}  // namespace nrw
