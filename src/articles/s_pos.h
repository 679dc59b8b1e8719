// s_pos: the link settings of the outside cash program's cash points, one record per cash
// point (its cash number the key, unique over the installation): the house its walk-ins
// become reservations of, their reservation type and match-code prefix, the guest they are
// booked on (blank: each walk-in a guest of its own) and the last document read, which can
// be set back so that the next read starts after it. Bound to no house: it lists the cash
// points of every house. Page 1 the list, page 2 the record, the record button bar below.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"
#include "framework/house_key.h"

class QLineEdit;

namespace articles {

class s_pos : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_pos(QWidget* parent = nullptr);

    forms::house_code_picker* firm_picker = nullptr;  // i_firm
    QLineEdit* d_name = nullptr;   // the default guest's name (name1, else name2); city as tooltip
    QLineEdit* d_name3 = nullptr;  // and its name3

    nelvcmdbutton* f_button_g = nullptr;  // the guest button beside the default guest box

    // The guest-file house of the link record's house (orgc + firmc), the house
    // whose guests the default guest box takes.
    QString guest_house() const;
    // What the guest form asks of its caller: the guest-file house of the form's house (the
    // one the guest button set), so that a guest is pasted only from that guest file.
    QString corgc() const override;
    QString cfirmc() const override;

    // The guest button: the form's house becomes the link record's house and the guest form
    // opens on that house's guest file in paste mode for the default guest box; while that
    // window is open, it is brought forward instead. Answers the guest window.
    nelvform* guest_button();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_guest();
    void upper_prefix();
    QString guest_file_of(const QString& org, const QString& firm) const;
    // The guest-file house of the form's house (blank while the form has none).
    framework::house_key form_guest_house() const;
};

}  // namespace articles
