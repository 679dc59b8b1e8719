// f_hq_board: the board rows of the reservation engine (s_reser_bo, order lkey). It keeps a
// path's rows to its stay, lays out a board type's meals for a number of persons, fills the
// rows' meals from each day's board type, and gives the main rows a package's board per
// night. The layout of the board type read last is its state.
#pragma once

#include <array>

#include <QChar>
#include <QString>

#include "engines/reservation/f_hq_job.h"
#include "platform/xbase/decimal.h"

class f_hq_board : public f_hq_job {
public:
    explicit f_hq_board(f_hq& hq);

    // Meal layout of a board type for `quantity` persons with board, as boardtype() leaves
    // it: per meal slot 1..6 (index 0..5) its kind, and per row kind (0 main row, 1..4
    // special meals 1..4) the meal type (6 characters) and count.
    struct board_layout {
        std::array<QChar, 6> w_a{};
        std::array<std::array<QString, 6>, 5> w_t;
        std::array<std::array<xbase::decimal, 6>, 5> w_q;
        int departext = 0;
    };
    board_layout board;

    // The path's rows match its stay: a main row per day from arrival through departure,
    // special rows while board1..board4 are above 0, hand rows only inside the stay; none
    // without boardstore "Y" or without both dates. Contents stay as they are.
    void boardrecords();
    // Fills `board` for board type `code` (the current head and path give store,
    // boardinfo and the special-meal counts).
    void boardtype(const QString& code, const xbase::decimal& quantity);
    // Fills the contents of the path's rows from each day's board type; `mode` "A", "B",
    // "G", "9" or "X" says which held values are replaced. Creates and removes no row.
    // False when a special-meal expression of code list "children" failed: the buffers
    // are then as before the call.
    bool boardcreate(const QString& mode = QStringLiteral("X"));
    // The same unguarded, for a step of a pass (the pass guards it).
    void boardcreate_run(const QString& mode);
    // The main rows of the current path take a package's board per night (`boards`: two
    // characters a night, night 1 first), the nights counted from the path's own arrival.
    void package_board(const QString& boards);
};
