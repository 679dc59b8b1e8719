// s_pos: the link settings of the outside cash program's cash points, one record per cash
// point (its cash number the key, unique over the installation): the house its walk-ins
// become reservations of, their reservation type and match-code prefix, the guest they are
// booked on (blank: each walk-in a guest of its own) and the last document read, which can
// be set back so that the next read starts after it. Bound to no house: it lists the cash
// points of every house. Page 1 the list, page 2 the record, the record button bar below.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvform.h"

class QLineEdit;
class nelvbtns;
class nelvgrid;
class nelvpageframe;

namespace forms {
class house_code_picker;
}

namespace articles {

class s_pos : public nelvform {
    Q_OBJECT

public:
    explicit s_pos(QWidget* parent = nullptr);

    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;
    nelvbtns* bar = nullptr;
    forms::house_code_picker* firm_picker = nullptr;  // i_firm
    QLineEdit* d_name = nullptr;   // the default guest's name (name1, else name2); city as tooltip
    QLineEdit* d_name3 = nullptr;  // and its name3

    // The guest-file house of the link record's house (orgc + firmc, 6 characters), the house
    // whose guests the default guest box takes.
    QString guest_house() const;

    forms::form_builder build;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_guest();
};

}  // namespace articles
