// house_key: a house (org and firm) as one value. Both parts are kept padded or cut to the
// widths s_firm declares for them, so that two keys of one house are equal however they were
// made, and key() is the text every table's key begins with for that house.
#pragma once

#include <QHashFunctions>
#include <QString>

#include "platform/db/db_fwd.h"

namespace framework {

class house_key {
public:
    // The blank house: both parts all blanks.
    house_key();
    house_key(const QString& org, const QString& firm);

    // The org and firm fields (or the fields named) of the cursor's current row.
    static house_key of_row(const db::cursor& c, const char* org_field = "org", const char* firm_field = "firm");
    // The house a key text begins with (its first org and firm widths).
    static house_key of_key(const QString& key);
    // The program's default house (g_org, g_firm).
    static house_key program();
    // The signed-on user's own house (g_userorg, g_userfirm).
    static house_key user();

    const QString& org() const { return org_; }
    const QString& firm() const { return firm_; }
    QString key() const { return org_ + firm_; }
    // Both parts are blanks.
    bool blank() const;
    // The key text `key` begins with this house.
    bool heads(const QString& key) const;
    // The current row of `c` belongs to this house (its org and firm fields).
    bool holds(const db::cursor& c) const;

    static int org_width();
    static int firm_width();
    static int width() { return org_width() + firm_width(); }

    friend bool operator==(const house_key& a, const house_key& b) { return a.org_ == b.org_ && a.firm_ == b.firm_; }
    friend bool operator!=(const house_key& a, const house_key& b) { return !(a == b); }
    friend bool operator<(const house_key& a, const house_key& b) { return a.org_ < b.org_ || (a.org_ == b.org_ && a.firm_ < b.firm_); }
    friend size_t qHash(const house_key& h, size_t seed = 0) { return qHashMulti(seed, h.org_, h.firm_); }

private:
    QString org_, firm_;
};

}  // namespace framework
