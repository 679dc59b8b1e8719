/*
 * Answers questions about the guest file with single SELECTs on a session: which file a house
 * uses, what a guest is called, and where it is still in use. A house may keep its guests under
 * the key of another house, so guest_file_of gives the key that the other lookups expect as their
 * house. Nothing is written and nothing is kept between calls.
 */
#include "engines/guests/guest_file.h"

#include "engines/common/first_row.h"
#include "engines/common/house_row.h"

#include <vector>

#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::guests {

QString guest_file_of(db::session& s, const framework::house_key& house)
{
    QString file;
    // The callback returns false after the first row, which ends the reading. If no row comes,
    // `file` stays empty and the fallback below applies.
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(house.org()), xbase::value(house.firm())},
                [&](const std::vector<xbase::value>& r) {
                    file = framework::house_key(r[0].text(), r[1].text()).key();
                    return false;
                });
    // Blank orgc and firmc make a key of spaces at most, hence the trim before the test.
    return file.trimmed().isEmpty() ? house.key() : file;
}

guest_names names_of_guest(db::session& s, const QString& house, const QString& guest)
{
    guest_names out;
    // A blank number names nobody, so the query is spared and all names stay empty.
    if (guest.trimmed().isEmpty())
        return out;
    const framework::house_key here = framework::house_key::of_key(house);
    s.read_rows(QStringLiteral("SELECT name1, name2, name3, city FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                {xbase::value(here.org()), xbase::value(here.firm()), xbase::value(guest)},
                [&](const std::vector<xbase::value>& r) {
                    // name1 counts as missing when it holds only spaces: with name1 "  " and name2
                    // "Miller" the name is "Miller".
                    out.name = xbase::alltrim(r[0].text()).isEmpty() ? xbase::alltrim(r[1].text()) : xbase::alltrim(r[0].text());
                    out.name3 = xbase::alltrim(r[2].text());
                    out.city = xbase::alltrim(r[3].text());
                    return false;
                });
    return out;
}

namespace {

// The one text field read of guest `guest` (empty when missing or not a text).
QString guest_text(db::session& s, const QString& sql, const framework::house_key& house, const QString& guest)
{
    // The house and the number are bound in this order, so each statement passed in must ask for
    // org, firm and guest in the same order and select its one field first.
    const auto r = common::first_row(s, sql, {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(guest)});
    return r && (*r)[0].is_text() ? (*r)[0].text() : QString();
}

}  // namespace

QString guest_code_of(db::session& s, const framework::house_key& house, const QString& guest)
{
    return guest_text(s, QStringLiteral("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"), house, guest);
}

QString guest_name2_of(db::session& s, const framework::house_key& house, const QString& guest)
{
    return guest_text(s, QStringLiteral("SELECT name2 FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"), house, guest);
}

// Compares the number as given, without trimming or padding it.
bool guest_stored(db::session& s, const framework::house_key& house, const QString& guest)
{
    const QString &org = house.org(), &firm = house.firm();
    return common::any_row(s, QStringLiteral("SELECT guest FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                   {xbase::value(org), xbase::value(firm), xbase::value(guest)});
}

std::optional<guest_use> guest_in_use(db::session& s, const framework::house_key& house, const QString& guest, bool history)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto first_reg = [&s](const QString& sql, const std::vector<xbase::value>& params) { return common::first_row(s, sql, params); };
    // Reservations and inquiries are stored under the house they were made in, not under the guest
    // file. With two houses sharing one file, both are searched for the same guest number, and the
    // first hit ends the search.
    for (const framework::house_key& h : common::house_row::of_guest_file(s, framework::house_key(org, firm))) {
        const QString &ho = h.org(), &hf = h.firm();
        const std::vector<xbase::value> key{xbase::value(ho), xbase::value(hf), xbase::value(guest)};
        // Only the column name is put into the text, taken from this fixed list; the values are
        // bound. The order of the list decides which use is reported when a guest has several
        // roles.
        for (const char* role : {"guest_g", "guest_r", "guest_i"})
            if (const auto r = first_reg(QStringLiteral("SELECT reg FROM s_reser WHERE org = ? AND firm = ? AND %1 = ?").arg(QLatin1String(role)), key))
                return guest_use{QStringLiteral("msgbox05"), (*r)[0].text(), ho, hf};
        if (const auto r = first_reg(QStringLiteral("SELECT reg FROM s_inquiry WHERE org = ? AND firm = ? AND guest = ?"), key))
            return guest_use{QStringLiteral("msgbox051"), (*r)[0].text(), ho, hf};
    }
    // Stays are kept under the guest file itself, so one query outside the loop is enough. It
    // comes last, so a reservation or an inquiry is reported in preference to a stay.
    if (history)
        if (const auto r = first_reg(QStringLiteral("SELECT reg, orgc, firmc FROM s_guest_st WHERE org = ? AND firm = ? AND guest = ?"),
                                     {xbase::value(org), xbase::value(firm), xbase::value(guest)}))
            return guest_use{QStringLiteral("msgbox05"), (*r)[0].text(), (*r)[1].text(), (*r)[2].text()};
    return std::nullopt;
}

std::vector<std::pair<QString, QString>> guest_contacts(db::session& s, const framework::house_key& house, const QString& master)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<std::pair<QString, QString>> entries;
    // Returns true for each row so that the reading goes on to the end; a master without contacts
    // gives an empty list.
    s.read_rows(QStringLiteral("SELECT name2, guest FROM s_guest WHERE org = ? AND firm = ? AND guestma = ?"),
                {xbase::value(org), xbase::value(firm), xbase::value(master)},
                [&](const std::vector<xbase::value>& g) {
                    entries.emplace_back(g[0].text().trimmed(), g[1].text().trimmed());
                    return true;
                });
    return entries;
}

QStringList template_descriptions(db::session& s, const framework::house_key& house)
{
    QStringList out;
    s.read_rows(QStringLiteral("SELECT descript FROM s_roompa WHERE org = ? AND firm = ? ORDER BY descript"),
                {xbase::value(house.org()), xbase::value(house.firm())},
                [&](const std::vector<xbase::value>& r) {
                    // Only trailing spaces are cut, so a description with leading ones keeps them
                    // and is not taken for a "#SYSTEM#" row.
                    const QString d = xbase::rtrim(r[0].text());
                    if (!d.startsWith(QLatin1String("#SYSTEM#")))
                        out << d;
                    return true;
                });
    return out;
}

}  // namespace engines::guests
