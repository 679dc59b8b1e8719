// letter_queue: the letter print queue without a window. The list is a snapshot of s_spool:
// grouped, one entry per letter, language and house (its number of letters the sum of
// `count`, copies not counted), or in detail, one entry per letter, language, house and
// reservation (its copies one entry). An entry remembers the record numbers of the rows it
// was made of, so that printing renders exactly those rows (copied into the caller's private
// work cursor) and a removal deletes exactly those: rows another desk queues after the list
// was made stay queued. Rows written by another user are removed only with `others` (the
// user may see every user's letters).
//
// Works on the session's cursor `s_spool` (table buffering: the removal saves it, forced).
#pragma once

#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::correspondence {

class letter_queue {
public:
    struct filter {
        bool grouped = true;
        QString user;        // blank: every user's letters
        bool all_houses = true;
        framework::house_key house;  // the one house otherwise
    };
    struct entry {
        QString org, firm, letter, language, ident, reg, guest, user;
        xbase::datetime wdate;
        long long sum_count = 0;
        std::vector<long long> rows;   // record numbers in s_spool
        std::vector<QString> users;    // the writer of each row
    };

    explicit letter_queue(db::session& s);

    std::vector<entry> list(const filter& f) const;
    // Copies the entry's rows (those still stored) into `work`, a cursor of s_spool's layout
    // emptied first; gives how many.
    long long copy_rows(const entry& e, db::cursor& work) const;
    // Deletes the entry's rows (of `user` alone unless `others`) and saves s_spool; gives how
    // many were deleted.
    int remove(const std::vector<const entry*>& entries, const QString& user, bool others) const;

private:
    db::session& s_;
};

}  // namespace engines::correspondence
