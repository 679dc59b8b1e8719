// s_cc: the card log shown read-only, a house-scoped form over s_cc in its order of writing,
// opening on the house's last row. Page 1 the list (a head's journal, journal number and
// posting number only for a row with a receipt number), page 2 the row with its card data
// and detail text opened under the installation's pass phrases (framework::card_log::read;
// without them the details stay empty). The bar offers navigation, house, print, preview
// and exit only.
#pragma once

#include <optional>

#include "framework/card_log.h"
#include "framework/forms/config_editor.h"

namespace money {

class s_cc : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_cc(QWidget* parent = nullptr);

    // The current row as page 2 shows it, read once per row.
    const framework::card_record& shown();
    // What page 2's box of `field` shows of it (ccdate, amount, cccardno, ccexpire,
    // ccaccount, ccbank, ccdetail2).
    QString shown_text(const QString& field);

    // The amount as the log shows it: mask 9999,999,999.99, blank when 0 (page 2).
    static QString amount_text(const xbase::decimal& amount, bool blank_zero);

private:
    void put(const QString& field);
    std::optional<framework::card_keys> keys_;
    framework::card_record shown_;
};

}  // namespace money
