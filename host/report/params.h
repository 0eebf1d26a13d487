// Parameters and layout variables of a report (or of a data provider): one
// store of named texts, names matched without regard to case.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/object.h"
#include "host/core/variant.h"

namespace nrw {

class TnpqPowerParam;
class TnFraControle;   // a parameter's editor on the parameter form (host/report/form.h)

class TnpqParamItem : public TObject {
public:
  TnpqParamItem(TnpqPowerParam* owner, std::string name);

  const std::string& Name() const { return FName; }
  std::string GetValue() const { return FValue; }
  const std::string& Value() const { return FValue; }
  std::string AsString() const { return FValue; }
  void SetValue(const std::string& text);
  void SetAsString(const std::string& text) { SetValue(text); }
  void SetAsInteger(int64_t v);
  void SetAsDate(TDateTime d);       // dd/mm/yyyy
  void SetAsFloat(double v);
  bool IsBlank() const;

  // Form side (the parameter form is simulated by the command-line host).
  std::string Label;                 // caption on the form
  std::string Help;                  // one-line help text
  std::string Kind;                  // "int", "float", "date", "flag", "text", "list"
  std::string DefaultValue;
  bool Enabled = true;
  bool Required = false;
  bool Visible = true;                // shown on the form (EdVisibleField)
  bool Declared = false;             // declared by the report definition (not a layout variable)

private:
  TnpqPowerParam* FOwner;
  std::string FName;
  std::string FValue;
};

class TnpqPowerParam : public TObject {
public:
  TnpqPowerParam();
  ~TnpqPowerParam() override;

  // The text of a parameter or layout variable; '' when blank or absent.
  std::string GetValues(const std::string& name) const;
  // Sets one, creating a layout variable when absent.
  void SetValues(const std::string& name, const std::string& text);
  // The item, created (as a layout variable) when absent.
  TnpqParamItem* Param(const std::string& name);
  // The item, or nullptr when the report has no such name.
  TnpqParamItem* ParamUnCheck(const std::string& name) const;
  bool ParamExists(const std::string& name) const { return ParamUnCheck(name) != nullptr; }
  // Declares a parameter; tolerates a name declared before (the value stays).
  TnpqParamItem* AddParam(const std::string& name, const std::string& value = "");
  // Items in declaration order.
  std::vector<TnpqParamItem*> Items() const;
  int Count() const { return int(FOrder.size()); }
  void Clear();
  // Changes whenever items are removed, and no two parameter sets share
  // one (a print's set may be made anew at the address of the last): an
  // item pointer kept from before the same generation is still the item of
  // its name.
  uint64_t Geracao() const { return FGeracao; }

  // Fired when a value changes through SetValue (the simulated form uses it).
  std::function<void(TnpqParamItem*)> OnChange;

  // ---- form side: the editors of the parameter form, while one is open ----
  // The editor of a parameter, or nullptr when no form shows that parameter.
  TnFraControle* EdFindFieldControl(const std::string& name) const;
  // Enables or disables the parameter's field (its item when no editor shows it).
  void EdEnabledField(const std::string& name, bool enabled);
  // Shows or hides the parameter's field on the form (likewise).
  void EdVisibleField(const std::string& name, bool visible);
  // Makes the parameter's field required or optional (likewise).
  void EdRequiredField(const std::string& name, bool required);
  // Editors register themselves while they live (TnFraControle does it).
  void RegistrarEditor(const std::string& name, TnFraControle* editor);
  void RemoverEditor(const std::string& name, const TnFraControle* editor);

private:
  // Names hashed and compared without regard to ASCII case, so a lookup
  // builds no upper-case copy (captions look parameters up per printed line).
  struct TNomeHash {
    size_t operator()(const std::string& s) const noexcept;
  };
  struct TNomeIgual {
    bool operator()(const std::string& a, const std::string& b) const noexcept;
  };
  std::unordered_map<std::string, std::unique_ptr<TnpqParamItem>, TNomeHash, TNomeIgual> FItems;
  std::vector<TnpqParamItem*> FOrder;
  uint64_t FGeracao = NovaGeracao();
  static uint64_t NovaGeracao();
  std::map<std::string, TnFraControle*> FEditors;                  // key: upper-case name
  friend class TnpqParamItem;
};

// True when the text converts to the number 1 (" 1", "1", "01").
bool FlagSet(const std::string& text);

}  // namespace nrw
