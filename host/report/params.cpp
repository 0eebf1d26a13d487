#include "host/report/params.h"

#include <atomic>

#include "host/core/rtl.h"
#include "host/report/form.h"

namespace nrw {

TnpqParamItem::TnpqParamItem(TnpqPowerParam* owner, std::string name)
    : FOwner(owner), FName(std::move(name)) {}

void TnpqParamItem::SetValue(const std::string& text) {
  if (text == FValue) return;
  FValue = text;
  if (FOwner && FOwner->OnChange) FOwner->OnChange(this);
}
void TnpqParamItem::SetAsInteger(int64_t v) { SetValue(IntToStr(v)); }
void TnpqParamItem::SetAsDate(TDateTime d) { SetValue(DateToStr(d)); }
void TnpqParamItem::SetAsFloat(double v) { SetValue(FloatToStr(v)); }
bool TnpqParamItem::IsBlank() const {
  for (char c : FValue)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

namespace {
inline unsigned char MaiusculaAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
}  // namespace

size_t TnpqPowerParam::TNomeHash::operator()(const std::string& s) const noexcept {
  size_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ MaiusculaAscii(c)) * 1099511628211ull;
  return h;
}

bool TnpqPowerParam::TNomeIgual::operator()(const std::string& a, const std::string& b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MaiusculaAscii(static_cast<unsigned char>(a[i])) != MaiusculaAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

TnpqPowerParam::TnpqPowerParam() = default;
TnpqPowerParam::~TnpqPowerParam() = default;

std::string TnpqPowerParam::GetValues(const std::string& name) const {
  const TnpqParamItem* it = ParamUnCheck(name);
  if (!it || it->IsBlank()) return "";
  return it->GetValue();
}

void TnpqPowerParam::SetValues(const std::string& name, const std::string& text) { Param(name)->SetValue(text); }

TnpqParamItem* TnpqPowerParam::Param(const std::string& name) {
  if (TnpqParamItem* it = ParamUnCheck(name)) return it;
  auto item = std::make_unique<TnpqParamItem>(this, name);
  TnpqParamItem* raw = item.get();
  FItems[name] = std::move(item);
  FOrder.push_back(raw);
  return raw;
}

TnpqParamItem* TnpqPowerParam::ParamUnCheck(const std::string& name) const {
  auto it = FItems.find(name);
  return it == FItems.end() ? nullptr : it->second.get();
}

TnpqParamItem* TnpqPowerParam::AddParam(const std::string& name, const std::string& value) {
  bool existed = ParamExists(name);
  TnpqParamItem* it = Param(name);
  if (!existed) it->SetValue(value);
  return it;
}

std::vector<TnpqParamItem*> TnpqPowerParam::Items() const { return FOrder; }

uint64_t TnpqPowerParam::NovaGeracao() {
  static std::atomic<uint64_t> ultima{0};
  return ++ultima;
}

void TnpqPowerParam::Clear() {
  FOrder.clear();
  FItems.clear();
  FGeracao = NovaGeracao();
}

TnFraControle* TnpqPowerParam::EdFindFieldControl(const std::string& name) const {
  auto it = FEditors.find(UpperCase(name));
  return it == FEditors.end() ? nullptr : it->second;
}

void TnpqPowerParam::EdEnabledField(const std::string& name, bool enabled) {
  if (TnFraControle* ed = EdFindFieldControl(name)) ed->SetEnabled(enabled);
  else if (TnpqParamItem* it = ParamUnCheck(name)) it->Enabled = enabled;
}

void TnpqPowerParam::EdVisibleField(const std::string& name, bool visible) {
  if (TnFraControle* ed = EdFindFieldControl(name)) ed->Item()->Visible = visible;
  else if (TnpqParamItem* it = ParamUnCheck(name)) it->Visible = visible;
}

void TnpqPowerParam::EdRequiredField(const std::string& name, bool required) {
  if (TnFraControle* ed = EdFindFieldControl(name)) ed->SetRequired(required);
  else if (TnpqParamItem* it = ParamUnCheck(name)) it->Required = required;
}

void TnpqPowerParam::RegistrarEditor(const std::string& name, TnFraControle* editor) {
  FEditors[UpperCase(name)] = editor;
}

void TnpqPowerParam::RemoverEditor(const std::string& name, const TnFraControle* editor) {
  auto it = FEditors.find(UpperCase(name));
  if (it != FEditors.end() && it->second == editor) FEditors.erase(it);
}

bool FlagSet(const std::string& text) {
  int v;
  return TryStrToInt(Trim(text), v) && v == 1;
}

}  // namespace nrw
