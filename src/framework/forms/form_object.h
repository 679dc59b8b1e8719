// A form as scripts see it (the handle `macrorunform` returns, `thisform` of a document
// automation script). Its members are the form's
// name, caption and house, every named control's `value` (set through the control's own
// steps, as a user's input would be), the record button bar's actions, `refresh` and
// `release`, and whatever the form itself adds (expr::exposes_members).
//
// A handle that owns its form (one opened for a macro) closes it when the last holder lets
// go; one over a form that others own (the form hosting a script) leaves it open.
#pragma once

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "platform/expr/exposed_object.h"

namespace forms {

class form_object : public expr::exposed_object {
public:
    enum class ownership { owned, borrowed };
    static std::shared_ptr<form_object> make(nelvform* form, ownership own);
    ~form_object() override;

    nelvform* form() const { return form_; }
    // Closes the form now (pending edits are discarded as in every unattended close); an
    // owned form is deleted with it.
    void close() const;

private:
    form_object(nelvform* form, ownership own);
    nelvform& alive() const;  // runtime_error once the form is closed

    QPointer<nelvform> form_;
    ownership own_;
};

}  // namespace forms
