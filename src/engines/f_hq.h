// f_hq: the reservation engine of every form that edits reservations or invoices. It
// works on the current rows of the host form's session and saves nothing.
//
// So far: the block check of a new reservation (checkblocks) with its guest-code
// mapping (gc2block).
#pragma once

#include <vector>

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class nelv;
namespace db { class session; }

class f_hq {
public:
    struct block_night {
        xbase::date night;  // empty in the single row of a check that counted nothing
        xbase::decimal book, avail, opt;
    };

    explicit f_hq(db::session& s, nelv* nelv1 = nullptr);

    // Per night of the stay (arrival .. departure - 1): units of the guest code's block
    // booked, available in the block's allotments and held as options, as the session
    // sees its day rows (unsaved ones included). The house is the current s_firm row.
    // Always true.
    bool checkblocks(const QString& guestcode, const xbase::date& arrival, const xbase::date& departure,
                     std::vector<block_night>& result);

    // Block of a guest code (10 characters), or the no-block value. The mapping is built
    // once per session (work cursor w_gctoblock) and kept while it stays open.
    QString gc2block(const QString& guestcode);

private:
    db::session& s_;
    nelv* nelv1_;
};
