// The raw floors of the cash link's imports (bench_articles (c), (d)): the rows the code stored
// in its installation, read back raw, written into another installation as they stand.
//   walk-ins   per walk-in one transaction over hqshared and hqvar (its guest, head, path,
//              day rows, board rows and room booking, the link record's document number and the
//              guest counter's raise), atomic across the two files as the import's commit is.
//   articles   the articles and their prices in one write transaction on hqvar.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

// An installation's files ("hqvar", "hqshared", "hqfix" and their paths).
using installation_files = std::vector<std::pair<QByteArray, QString>>;

class walkin_floor {
public:
    // `from` the code's installation, `to` the floor's.
    walkin_floor(const installation_files& from, const installation_files& to);
    ~walkin_floor();
    // The walk-ins stored in `from`, learnt.
    void learn();
    void run();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

class article_floor {
public:
    article_floor(const installation_files& from, const installation_files& to);
    ~article_floor();
    void learn();
    void run();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// The rows of the tables either import writes, of an installation, for the two sides' answers.
answer import_rows(const installation_files& of, bool walkins);

}  // namespace bench
