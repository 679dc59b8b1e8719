// The floor of the postings case: the same postings written with the sqlite3 API alone into
// the installation's hqvar file: per posting one commit that raises the journal and desk
// counters, the heads and lines inserted by prepared statements in one commit per 256
// postings, on the raw kit's writer (the layer's page cache, journal and sync). Nothing of the
// project.
#pragma once

#include <string>

namespace bench_takeover {

struct posting_tally {
    long long heads = 0;
    long long lines = 0;
    long long last_posting = 0;  // nnumber2 of the journal counter
    long long receipts = 0;      // sum of the desks' nnumber
};

// `postings` postings of two lines over `desks` desks (001, 002, ...).
void postings_floor(const std::string& file, int postings, int desks);
// What the file holds after either side.
posting_tally tally(const std::string& file);

}  // namespace bench_takeover
