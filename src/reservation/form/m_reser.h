// m_reser: the reservation summary, a small modal window showing one reservation read-only:
// number, type, dates, persons (by group when split), the reservation guest with address
// and guest code, customer and invoice recipient, package, paths, confirmation and
// allocation states and the option's expiry. Lists and plans open it in place of the
// reservation form when the user's preference says so. It reads the reservation from the
// installation that holds the house's data (the house's fuser12), writes nothing, and
// closes with its close box, a click on its fields, Escape or Enter.
#pragma once

#include <span>

#include "framework/forms/nelvform.h"
#include "platform/xbase/value.h"

namespace reservation {

class m_reser : public nelvform {
    Q_OBJECT
public:
    explicit m_reser(QWidget* parent = nullptr);

    // Made as the registry makes it: org, firm (3 characters each) and the reservation's
    // ident (17); nullptr when that reservation is not in the house's data. Without
    // arguments the summary stands on no reservation.
    static nelvform* make(std::span<const xbase::value> args);

    // Points the tables at the installation that holds house org + firm (6 characters).
    void swap_database(const QString& orgfirm);
    // Stands on the reservation; false when it is not there.
    bool show_reservation(const QString& orgfirm, const QString& ident);

    void refresh_form() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void show_guests();
    bool placed_ = false;
};

}  // namespace reservation
