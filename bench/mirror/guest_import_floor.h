// The raw floor of the guest import's guest pass (candidate condition "*SOUND .OR. *ZIP",
// silent): the source house's guests read from the source installation's guest file, each
// sought among the own links by its source key; for one without a link, the sound code of its
// last name worked out in plain code, and its candidates read through the guest file's sound
// index (every house) and the house's post-code index, each once; the matching tests on each
// candidate as the import runs them. Nothing is written: every candidate the tests leave open
// is skipped, as the silent pass skips it.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class guest_import_floor {
public:
    // `own_*` the files of the importing installation, `source_shared` the source's guest
    // file; org+firm the importing house, source_org+source_firm the source's guest house.
    guest_import_floor(const QString& own_shared, const QString& own_var, const QString& source_shared, const QByteArray& org,
                       const QByteArray& firm, const QByteArray& source_org, const QByteArray& source_firm);
    ~guest_import_floor();
    void run();
    // The last run's candidates: one line per source guest without a link, its number and
    // its candidates' numbers in order.
    answer candidates() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
