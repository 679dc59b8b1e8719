// A form as scripts see it: the handle `macrorunform` returns. Its members are the form's
// name, caption and house, every named control's `value` (set through the control's own
// steps, as a user's input would be), the record button bar's actions, `refresh` and
// `release`, and whatever the form itself adds (expr::exposes_members).
//
// The handle owns the form: when the last holder lets go, the form is closed.
#pragma once

#include <QPointer>

#include "platform/expr/exposed_object.h"

class nelvform;

namespace shell {

class form_object : public expr::exposed_object {
public:
    // Takes ownership of `form` (made hidden).
    static std::shared_ptr<form_object> make(nelvform* form);
    ~form_object() override;

    nelvform* form() const { return form_; }
    // Closes the form now (pending edits are discarded as in every unattended close).
    void close() const;

private:
    explicit form_object(nelvform* form);
    nelvform& alive() const;  // runtime_error once the form is closed

    QPointer<nelvform> form_;
};

}  // namespace shell
