// guest_target: the one way a form takes a guest from the guest form. A caller opens the
// guest form as a picker with a target (the box that is to receive the guest number); the
// picker asks the target whether it may paste and lets it write the number, which runs the
// box's own validation as typing would. The calling form may close meanwhile: the target
// then tells that its caller is gone and the picker stays idle.
#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "framework/forms/forms_fwd.h"

class QWidget;

namespace guests {

class guest_target {
public:
    virtual ~guest_target();
    // The calling form still exists.
    virtual bool alive() const = 0;
    // The calling form's guest-file house (corgc + cfirmc).
    virtual QString guest_house() const = 0;
    // The caller takes input now (its bar in edit mode, the cash input's entry code).
    virtual bool accepts_input() const = 0;
    // The target box is enabled.
    virtual bool enabled() const = 0;
    // What the box holds, for the positioning at opening; empty when it is not to be used.
    virtual QString position_value() const = 0;
    // Writes the chosen guest; false when this target refuses it (a contact of another
    // master): the picker then stays open.
    virtual bool paste(const QString& guest, const QString& guestma) = 0;
    // The calling form (nullptr once gone), for the minimise button and the placement.
    virtual nelvform* caller() const = 0;
};

// The target every form's guest box is: a control found by name on the calling form. The
// reservation form's boxes (i_guest_r, i_guest_g and their contact boxes i_guest_rco,
// i_guest_gco, found beside them) and the cash input f_pos_input (its entry-code selector
// f_pos_sort beside it) follow their own rules; any other box takes the number.
class control_target : public guest_target {
public:
    control_target(nelvform& caller, forms::form_control& box);
    bool alive() const override;
    QString guest_house() const override;
    bool accepts_input() const override;
    bool enabled() const override;
    QString position_value() const override;
    bool paste(const QString& guest, const QString& guestma) override;
    nelvform* caller() const override { return caller_.data(); }

private:
    forms::form_control* sibling(const QString& name) const;
    bool cash_input() const;
    bool cash_code_ok() const;
    bool type(forms::form_control& c, const QString& value);

    QPointer<nelvform> caller_;
    QPointer<QWidget> box_;
};

}  // namespace guests
