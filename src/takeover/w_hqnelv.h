// w_hqnelv, w_hqnelv2, w_hqnelv3: the cash-program takeover, one form with three value
// sets (the caption, the account defaults, the supplier-master box). Started by name from
// the command window only, for administrators (level 30). "Konvertieren" runs the takeover
// of engines::takeover::cash::cash_takeover on the default house after asking what it deletes; its
// lines go to errors.txt in the program folder, shown at the end.
#pragma once

#include <memory>

#include "engines/takeover/cash_takeover.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"


namespace takeover {

class w_hqnelv : public nelvform {
    Q_OBJECT

public:
    explicit w_hqnelv(engines::takeover::cash::variant v, QWidget* parent = nullptr);
    ~w_hqnelv() override;

    // The run behind "Konvertieren"; true when it ended without error (the form then closes).
    bool convert();
    // What the inputs hold now.
    engines::takeover::cash::inputs inputs() const;
    engines::takeover::cash::variant variant() const { return variant_; }
    // The run state of the last run (nullptr before the first).
    const engines::takeover::cash::cash_takeover* run_state() const { return run_.get(); }

    nelvcombobox* i_org = nullptr;
    forms::house_code_picker* i_firm = nullptr;
    nelvcheckbox* Check1 = nullptr;
    nelvcheckbox* Check2 = nullptr;
    nelvcmdbutton* cmdRefresh = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    forms::form_builder build;

    void refresh_form() override;

protected:
    void init() override;

private:
    void put_defaults();
    bool fail(const QString& text);
    engines::takeover::cash::variant variant_;
    std::unique_ptr<engines::takeover::cash::cash_takeover> run_;
};

// The form name of a variant.
QString cash_form_name(engines::takeover::cash::variant v);

}  // namespace takeover
