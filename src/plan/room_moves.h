// room_moves: the moves of bookings on the bed plan. A booking dragged onto another row
// moves there (the confirmation, and the room-type question when the types differ); a
// booking dropped on another day of itself is selected (move mode: highlighted, a notice
// names it), and a click on a row's bed cell then moves it there. Every move is made and
// saved by a hidden reservation form; only a saved move enters the move history.
#pragma once

#include <optional>

#include <QPointer>
#include <QString>

#include "engines/availability/room_matrix.h"

class QLabel;

namespace plan {

class a_calendar;
class a_calendar06;

class room_moves {
public:
    room_moves(a_calendar06& grid, a_calendar& host);
    ~room_moves();

    // The booking picked up for a two-step move (movei blank: no move mode).
    struct selection {
        QString movei, mover, moven, movertype, movebedkey;
        int movep = 0;
        int movec = 0;   // the grabbed day 1..31
    };
    const selection& selected() const { return sel_; }
    bool move_mode() const { return !sel_.movei.trimmed().isEmpty(); }

    // A booked day (`row`, `day`) dropped on the cell (`target`, `column`): a selection when
    // the target row holds the same path on that day, else a move to its room or bed.
    void drop(int row, int day, int target, int column);
    // The second step: the bed cell of `row` clicked.
    void bed_click(int row);
    // The grid's Valid: the move mode ends, the notice goes.
    void end_move_mode();

    // The text of the notice while it shows, else empty.
    QString notice() const;

private:
    struct target_texts {
        QString text;                      // the question's message and the history's text
        bool ask3 = false;                 // the room-type question
        std::optional<QString> old_use;    // the old booking's rtypeused, when the question asked
        bool books_over = false;           // the target is taken on the path's days (named)
    };
    struct source {
        QString ident, room, name, rtype, bedkey;
        int position = 0;
    };
    // Asks for the move (confirmation row `confirm`, or the room-type question): false when
    // declined. `use` is the room-type use to pass.
    bool ask(const source& s, const engines::availability::room_matrix::row& target, const QString& confirm,
             std::optional<QString>& use, target_texts& t);
    void carry_out(const source& s, const engines::availability::room_matrix::row& target, const std::optional<QString>& use,
                   const target_texts& t);
    void select(const source& s, int day);
    // The line that names the bookings holding the target row on the path's days, or empty.
    QString clash(const source& s, const engines::availability::room_matrix::row& target) const;
    bool head_there(const QString& ident) const;
    std::optional<QString> rtypeused(const source& s) const;
    QString type_name(const QString& code) const;
    void show_notice(const QString& text);

    a_calendar06& grid_;
    a_calendar& host_;
    selection sel_;
    QPointer<QLabel> notice_;
};

}  // namespace plan
