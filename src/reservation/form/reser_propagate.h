// reser_propagate: what a stored change of a reservation tells the places outside its own
// tables, the form's afterupdaterows hook:
//   "U" after the save was written: the pick-up log, the stay-history mirror, the cash
//       program's record (vx62);
//   "P" after the billing page wrote a booked or voided bill: the pick-up log only;
//   "D" before a deletion is written, while every row of the reservation is there: all
//       three are worked out, and sent by settle() only once the deletion is stored; a
//       deletion whose write failed sends nothing.
// A reservation without number sends no cash-program record.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "engines/guests/stay_mirror.h"
#include "engines/prices/cash_record.h"
#include "engines/reservation/reser_pickup.h"

class QWidget;

namespace engines::reservation {
class reser_save;
}

namespace reservation {

class reser_propagate {
public:
    struct host {
        std::function<bool()> adding;  // the bar adds the reservation (its first save)
        std::function<bool()> quiet;   // hidden or unattended: messages go to the run log
        QWidget* parent = nullptr;     // messages open over it
    };

    reser_propagate(engines::reservation::reser_save& save, host h);

    void afterupdaterows(const QString& mode);
    // After a deletion's write (the bar's button refresh): sends what "D" worked out when
    // the reservation is no longer stored, drops it otherwise.
    void settle();
    bool deletion_pending() const { return deletion_.has_value(); }
    engines::reservation::reser_pickup& pickup() { return pickup_; }

private:
    struct outgoing {
        QString org, firm, ident, reg;
        engines::reservation::reser_pickup::change change;
        std::vector<engines::reservation::pickup_group> groups;
        bool mirror = false;
        QChar mirror_mode = u'U';
        std::vector<engines::guests::stay_row> stays;
        std::optional<engines::prices::cash_call> cash;
        bool cash_missing = false;
        QString cash_refused;  // the number does not fit the cash program: not sent
    };
    outgoing work_out(QChar mode);
    void send(outgoing& o, bool pickup_only);
    std::vector<engines::guests::stay_row> stay_rows(const QString& org, const QString& firm, const QString& ident);

    engines::reservation::reser_save& save_;
    host host_;
    engines::reservation::reser_pickup pickup_;
    std::optional<outgoing> deletion_;
};

}  // namespace reservation
