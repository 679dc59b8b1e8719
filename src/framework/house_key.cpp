/*
 * Makes house values from rows, key texts and program globals. Each factory ends in the
 * two-argument constructor, which brings both parts to the declared widths, so the comparisons can
 * work on plain text.
 */
#include "framework/house_key.h"

#include "data/schema_loader.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace framework {

namespace {

struct widths {
    int org, firm;
};

// The declared widths of s_firm's org and firm, read once from the program's declarations.
const widths& declared()
{
    // Read at the first call, so the declarations must be loadable before any key is made; if
    // reading throws, the next call tries again.
    static const widths w = [] {
        return widths{data::schema_loader::declared_width(QStringLiteral("s_firm"), QStringLiteral("org")),
                      data::schema_loader::declared_width(QStringLiteral("s_firm"), QStringLiteral("firm"))};
    }();
    return w;
}

}  // namespace

int house_key::org_width() { return declared().org; }
int house_key::firm_width() { return declared().firm; }

house_key::house_key() : org_(org_width(), u' '), firm_(firm_width(), u' ') {}

house_key::house_key(const QString& org, const QString& firm)
    : org_(xbase::padr(org, org_width())), firm_(xbase::padr(firm, firm_width()))
{
}

house_key house_key::of_row(const db::cursor& c, const char* org_field, const char* firm_field)
{
    return {c.text(QLatin1String(org_field)), c.text(QLatin1String(firm_field))};
}

// With widths 3 and 3, "001002X" gives org "001" and firm "002"; a key of just "001" gives a blank
// firm.
house_key house_key::of_key(const QString& key) { return {key.left(org_width()), key.mid(org_width(), firm_width())}; }

house_key house_key::program() { return {g().inst.g_org, g().inst.g_firm}; }

house_key house_key::user() { return {g().user.g_userorg, g().user.g_userfirm}; }

bool house_key::blank() const { return org_.trimmed().isEmpty() && firm_.trimmed().isEmpty(); }

bool house_key::heads(const QString& key) const
{
    // A key that lost its trailing blanks is too short and is refused, even when this house's firm
    // is blank.
    return key.size() >= org_.size() + firm_.size() && QStringView(key).left(org_.size()) == org_ &&
           QStringView(key).mid(org_.size(), firm_.size()) == firm_;
}

bool house_key::holds(const db::cursor& c) const { return of_row(c) == *this; }

}  // namespace framework
