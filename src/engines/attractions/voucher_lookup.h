// voucher_lookup: the reservation event that carries a presented voucher code, of any house
// of the installation the signed-on user may work in: the code typed (leading blanks
// dropped, letters made capitals, cut or padded to 10) against "R" + voucherid; package
// templates and codes withdrawn to oldvid are never found.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::attractions {

struct found_voucher {
    QString lkey, org, firm, ident, attract, attrd, voucherid, name2, name3;
    int position = 0;
    xbase::date regdate;
    xbase::datetime btime;
    long long numberat = 0;
};

class voucher_lookup {
public:
    // The code as it is looked up: upper case, padded as s_attrevent's voucherid.
    static QString key_of(const db::session& s, const QString& typed);
    static std::optional<found_voucher> find(db::session& s, const QString& typed);
};

}  // namespace engines::attractions
