/*
 * Walks each bed row once, counting booked cells and closing a free run at each of them, then
 * weighs the runs by the cube of their length and formats the result as an answer.
 */
#include "score_floor.h"

#include <algorithm>

namespace bench::roommove {

score_figures score(const std::vector<const bed_row*>& rows, int days, long long fill_colour)
{
    score_figures f;
    // Keeps both the cell and the run indexes in bounds: 0 becomes 1, 40 becomes 31.
    const size_t d = size_t(std::clamp(days, 1, score_days));
    for (const bed_row* r : rows) {
        long long run = 0;
        for (size_t i = 0; i < d; ++i) {
            if (!(*r)[i].day.isEmpty()) {
                ((*r)[i].bgcolor == fill_colour ? f.fill : f.occupied) += 1;
                if (run)
                    ++f.runs[size_t(run)];
                run = 0;
            } else {
                ++run;
            }
        }
        // A run still open at the window's end has no booked cell to close it.
        if (run)
            ++f.runs[size_t(run)];
    }
    for (long long i = 1; i <= (long long)d; ++i)
        f.sum += i * i * i * f.runs[size_t(i)];
    return f;
}

answer score_answer(long long occupied, long long fill, const std::array<long long, score_days + 1>& runs, const QByteArray& score)
{
    answer a;
    a.row("occupied", occupied).row("fill", fill);
    for (size_t i = 1; i < runs.size(); ++i)
        a.row("runs", int(i), runs[i]);
    return a.row("score", score);
}

answer score_answer(const score_figures& f)
{
    // Padding keeps the decimals in place: runs of 10 and 3 days sum to 1027, giving "1.027", not
    // "1.27".
    const QByteArray thousandths = QByteArray::number(f.sum % 1000).rightJustified(3, '0');
    return score_answer(f.occupied, f.fill, f.runs, QByteArray::number(f.sum / 1000) + '.' + thousandths);
}

}  // namespace bench::roommove
