// reser_copy: the reservation form's copies, in place of the bar's own expert copy between
// houses:
//   cmdexpert         a new reservation in the same house with the head and the child rows
//                     of the current one (paths not checked in, room bookings kept, no
//                     locked price agreement, travellers after the question "msgbox86");
//                     right-click shows the copy buttons in the place of cmd2 and back;
//   cmdcopyh          takes the current reservation into memory (head, paths, room
//                     bookings, board rows, activities, conference rooms, price agreements,
//                     due dates), which outlives a switch of house, also into another
//                     installation's;
//   cmdpasteh         pastes it once as a new reservation of the form's current house (the
//                     head, paths, board rows and price agreements).
// Both end in add mode through the bar's own add: the reservation gets its number, derived
// rows and invoice at its save, which checks it like any other (rooms that are full refuse
// the copy's room bookings); reverting leaves nothing behind.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/xbase/value.h"

namespace reservation {

class s_reser;

class reser_copy : public QObject {
    Q_OBJECT
public:
    explicit reser_copy(s_reser& form);

    // Takes the bar's cmdexpert, cmdcopyh and cmdpasteh over (after the bar's init).
    void install();
    // Visibility and enabled states, after every button refresh of the bar.
    void refresh();

    void cmdexpert_click();
    void cmdexpert_rightclick();
    void cmdcopyh_click();
    void cmdpasteh_click();
    // The bar's Copy: a new reservation of this house from the current one, as the expert
    // copy makes it (stays, rooms, board and terms, not checked in, without bills and the
    // card pre-authorisation), its travellers left out without a question.
    void cmdcopy_click();
    bool copyable() const { return usable(); }
    // The bar is adding a copy (its head and rows come from the source).
    bool copying() const { return source_.has_value(); }

    // A copy waits to be pasted.
    bool has_copy() const { return held_.has_value(); }
    // The copy's description: house, ": ", number, " ", match code.
    const QString& tag() const { return tag_; }

    // The bar's add during a copy: the head from the source (before uniquekeybefore draws
    // the identity) and the child rows (in place of the first path). False outside a copy.
    bool fill_head();
    bool add_children();

private:
    // Rows of one table by field name (the copy may land in another installation's
    // tables), the names once.
    struct rows_of {
        QString table;
        std::vector<QString> names;
        std::vector<std::vector<xbase::value>> rows;
    };
    struct reservation_copy {
        rows_of head;
        std::vector<rows_of> children;
    };
    // The current reservation's head and the child rows of `tables` (price agreements
    // without the locked ones).
    reservation_copy take(const std::vector<const char*>& tables) const;
    void start(reservation_copy source, bool expert);
    bool usable() const;

    s_reser& form_;
    std::optional<reservation_copy> source_;  // while the bar adds the copy
    bool expert_ = false;
    std::optional<reservation_copy> held_;    // taken by cmdcopyh
    QString tag_;
};

}  // namespace reservation
