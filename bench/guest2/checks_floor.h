// The raw floors of the guest file's checks (bench_guest2_checks), each on the raw kit:
//   blacklist_floor   the entries a key hits, by GLOB per row in record-key order, their
//                     ident, description and warning taken;
//   caller_floor      a caller's guests: by the setting's expression per row (replace()),
//                     or by a read of the phone tag's index with the number's key bound (and,
//                     with `versions`, the file's data version asked after it, as the lookup
//                     asks to notice a tag another program built or removed); and the tag's
//                     builds: CREATE INDEX over the same expression, or a key column added,
//                     computed in every row and indexed in one transaction.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::guest2 {

class blacklist_floor {
public:
    explicit blacklist_floor(const QString& hqvar);
    // The hits of `key`: ident|description|warning, a line each, in record-key order.
    const answer& hits(const QByteArray& key);
    const answer& last() const { return hits_; }

private:
    raw_db db_;
    sqlite3_stmt* glob_;
    answer hits_;
};

class caller_floor {
public:
    caller_floor(const QString& hqshared, const QByteArray& org, const QByteArray& firm);

    // The guests whose phone without blanks and dashes is `number`: org|firm|guest, in order.
    const answer& by_expression(const QByteArray& number);
    // The same through the tag's index (its key column _k_phone_1), the key padded to 20.
    const answer& by_tag(const QByteArray& key20, bool versions);
    const answer& last() const { return found_; }

    // The tag's index built over the expression, or as a key column computed and indexed.
    void build_index();
    void build_key_column();
    // Whatever either build left, taken away.
    void drop_builds();
    // The guests the floor's index gives for `key20` (the build compared by what it finds).
    answer through_index(const QByteArray& key20);

private:
    raw_writer db_;
    sqlite3_stmt *phone_, *has_column_;
    sqlite3_stmt* tagged_ = nullptr;
    QByteArray org_, firm_;
    unsigned version_ = 0;
    answer found_;
};

}  // namespace bench::guest2
