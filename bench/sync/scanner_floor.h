// The floor of the scanner case: one pass over the answer's text, as the scanner reads it (a tag
// from '<' to '>', a text from its first non-blank character to the next '<', "&lt;" and "&gt;"
// turned back), that keeps each booking's entries as views into the text, START before an
// element's first child and STOP after its last, one entry per element with text. No entry is
// allocated: the views and the stack of open names live in buffers kept for the whole pass.
// Nothing of the project.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace bench_sync {

struct scan_tally {
    long long bookings = 0;  // -1 when the text is not a well-formed list
    long long entries = 0;   // of every booking when it is handed on
};

// One pass; with `records`, each booking's entries as "key=value" lines, one text a booking
// (for the answer the code's is compared with, not timed).
scan_tally scan_floor(QStringView answer, std::vector<QByteArray>* records = nullptr);

}  // namespace bench_sync
