// m_rstatus2: a room's preset gender over a range of days, opened by the room plan on a free
// day of the room. It shows the room's stored gender of the first day; a blank choice
// stores 4 (none), so the days keep their entries.
#pragma once

#include "config/day_status_dialog.h"
#include "framework/forms/forms_fwd.h"

namespace config {

class m_rstatus2 : public day_status_dialog {
    Q_OBJECT

public:
    m_rstatus2(const xbase::date& day, const QString& room, const QString& orgfirm = {}, QWidget* parent = nullptr);

    QString room;  // 9 characters
    nelvcombobox* i_sex = nullptr;
    nelvdescript* d_sex = nullptr;

    void init() override;
    // The gender the choice stands for: its code as a number, 4 when blank or no number.
    int chosen() const;

protected:
    void write(const xbase::date& first, const xbase::date& last) override;
};

}  // namespace config
