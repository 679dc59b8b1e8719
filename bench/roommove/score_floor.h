// The raw floor of the room plan's score (bench_roommove): a plain loop over the bed view's
// cells of a window, the booked cells (fill-up beds apart) and the free runs of each length
// counted, the score the sum of the runs' lengths cubed, in thousandths.
#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::roommove {

// A cell of a bed row as the plan shows it: its text (empty: free) and its colour.
struct bed_cell {
    QString day;
    long long bgcolor = 0;
};
constexpr int score_days = 31;
using bed_row = std::array<bed_cell, score_days>;

struct score_figures {
    long long occupied = 0, fill = 0;
    std::array<long long, score_days + 1> runs{};   // free runs of exactly i days
    long long sum = 0;                               // of i³ × runs[i]
};

// The figures of the first `days` days of `rows`; `fill_colour` marks a fill-up bed.
score_figures score(const std::vector<const bed_row*>& rows, int days, long long fill_colour);

// The figures as an answer: the counts, the runs and the score "sum / 1000" with its three
// decimals.
answer score_answer(long long occupied, long long fill, const std::array<long long, score_days + 1>& runs, const QByteArray& score);
answer score_answer(const score_figures& f);

}  // namespace bench::roommove
