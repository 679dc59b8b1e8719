/*
 * Replaces the house's suppliers numbered above 10 with the rows of the workbook o0002.xls. Each
 * supplier's number is derived from the account in column L and moved up while it is taken; rows
 * without a usable account are passed over. The new rows are collected on one cursor and saved
 * together, and only then is the supplier counter set to follow the last number given out.
 */
#include "engines/takeover/orka_suppliers.h"

#include <QDir>
#include <QSet>

#include "engines/common/workbook_reader.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace {

using xbase::value;

// Only leading blanks go; trailing ones stay, so code that needs both ends clean trims again.
QString left_trimmed(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    return t.mid(i);
}

QString col(const QStringList& row, const char16_t* name) { return left_trimmed(orka::cell(row, name)); }

// The counter "suppli" of the supplier master form set after the last supplier; a missing
// counter stays missing.
void set_counter(orka_context& c, long long last)
{
    nelv rules(c.session(), {QStringLiteral("s_suppli"), true, c.org, c.firm});
    rules.init();
    if (!rules.number(QStringLiteral("suppli")))
        return;
    db::cursor& n = rules.c_number();
    n.refresh_row();
    // The first seven characters of the counter's anumber are its increment. After last supplier
    // 123450, an increment of 5 makes the next number 123455, while a blank or unreadable one
    // makes it 123451.
    long long step = orka::whole_number(n.text(QStringLiteral("anumber")).left(7)).value_or(0);
    if (step <= 0)
        step = 1;  // a counter without an increment goes on by one
    n.replace(QStringLiteral("nnumber"), value(xbase::decimal(last + step)));
    n.replace(QStringLiteral("user"), value(QStringLiteral("*SYS")));
    n.replace(QStringLiteral("wdate"), value(os::clock::now_value()));
    n.replace(QStringLiteral("cdate"), value(xbase::datetime()));
    n.save_row(true);
}

}  // namespace

// K and five digits give the number times ten: "K12345" becomes 123450, which leaves 123451 to
// 123459 for further suppliers of the same account. Characters after the sixth are ignored. A
// blank account or one beginning K99999 sets `skipped`, so the caller can pass over it without a
// message; any other nullopt is an invalid account. `skipped` may be null.
std::optional<long long> orka_suppliers::base_number(const QString& account, bool* skipped)
{
    const QString a = account.trimmed();
    const bool skip = a.isEmpty() || a.startsWith(QLatin1String("K99999"));
    if (skipped)
        *skipped = skip;
    if (skip || a.size() < 6 || a[0] != u'K')
        return std::nullopt;
    for (int i = 1; i < 6; ++i)
        if (!a[i].isDigit())
            return std::nullopt;
    return a.mid(1, 5).toLongLong() * 10;
}

void orka_suppliers::readsuppli(orka_context& c)
{
    // The workbook is read before anything is deleted, so a missing or unreadable file leaves the
    // supplier master as it was.
    const QString file = QDir(c.export_folder()).filePath(QStringLiteral("o0002.xls"));
    const engines::common::workbook_sheet sheet = QFile::exists(file) ? engines::common::read_workbook_sheet(file, QString()) : engines::common::workbook_sheet{};
    if (!sheet.ok) {
        c.fail(QStringLiteral("Die Exportdatei orka\\o0002.xls fehlt oder ist nicht lesbar!"));
        return;
    }
    db::session& s = c.session();
    // The comparison is one of texts: numbers stand right-aligned in eight characters, so text
    // order agrees with numeric order. Suppliers up to 10 are kept.
    s.execute(QStringLiteral("DELETE FROM s_suppli WHERE org = ? AND firm = ? AND suppli > ?"),
              {value(c.org), value(c.firm), value(QStringLiteral("      10"))});
    db::cursor& r = s.open(QStringLiteral("s_suppli"), QStringLiteral("orka_suppli"));
    // Filled after the deletion with the numbers still in the table, so that an imported supplier
    // does not get the number of one that was kept.
    QSet<long long> taken;
    s.read_cells(QStringLiteral("SELECT suppli FROM s_suppli WHERE org = ? AND firm = ?"), {value(c.org), value(c.firm)},
                 [&](const db::session::cells& row) {
                     if (const auto n = orka::whole_number(row.text(0)))
                         taken.insert(*n);
                     return true;
                 });
    // Stays empty when no row is imported, and the counter is then left alone.
    std::optional<long long> last;
    for (const QStringList& row : sheet.rows) {
        bool skipped = false;
        const auto base = base_number(orka::cell(row, u"L"), &skipped);
        if (!base) {
            if (!skipped)
                c.errors.line(QStringLiteral("Lieferantenstamm-Übernahme - Konto ungültig: ") + orka::cell(row, u"L").trimmed());
            continue;
        }
        long long number = *base;
        // Two rows of K12345 get 123450 and 123451. An eleventh would get 123460, the base of
        // K12346, whose own first row then moves on to 123461.
        while (taken.contains(number))
            ++number;
        taken.insert(number);
        last = number;
        const QString g = orka::cell(row, u"G").trimmed();
        // An empty cell keeps this value without a message. "1067" becomes "01067"; a text, a
        // negative number or one above 99999 is reported and the supplier is still stored, with
        // 00000.
        QString zip = QStringLiteral("00000");
        if (!g.isEmpty()) {
            const auto z = orka::whole_number(g);
            if (z && *z >= 0 && *z <= 99999)
                zip = QString::number(*z).rightJustified(5, u'0');
            else
                c.errors.line(QStringLiteral("Lieferantenstamm-Übernahme - PLZ ungültig: ") + g);
        }
        const QString name1 = col(row, u"C"), city = col(row, u"F");
        const auto f = [&](const char* field) { return r.index_of(QString::fromLatin1(field)); };
        // The number is padded to eight characters as the deletion above expects; with another
        // alignment the next run would compare it wrongly.
        r.append({{f("org"), value(c.org)},
                  {f("firm"), value(c.firm)},
                  {f("suppli"), value(QString::number(number).rightJustified(8, u' '))},
                  {f("match2"), value(col(row, u"B").toUpper())},
                  {f("name1"), value(name1)},
                  {f("accountn"), value(name1)},
                  {f("match1"), value(name1.toUpper())},
                  {f("name2"), value(col(row, u"D"))},
                  {f("street"), value(col(row, u"E"))},
                  {f("city"), value(city)},
                  {f("zip"), value(zip)},
                  {f("phone"), value(col(row, u"H"))},
                  {f("fax"), value(col(row, u"I"))},
                  {f("salutation"), value(col(row, u"J"))},
                  {f("jbtext1"), value(col(row, u"K"))},
                  {f("bankcode"), value(col(row, u"N"))},
                  {f("account"), value(col(row, u"O"))},
                  {f("bank"), value(col(row, u"P"))},
                  {f("email"), value(col(row, u"S"))},
                  {f("nation1"), value(QStringLiteral("D  "))},
                  {f("zip_city_c"), value(QStringLiteral("01"))},
                  {f("zip_city"), value(zip.trimmed() + u' ' + city.trimmed())}});
    }
    // the step's rows in one go, over what other desks changed meanwhile
    r.save(true);
    s.close(QStringLiteral("orka_suppli"));
    // Moved on only after the rows are saved, so a save that throws leaves the counter unchanged.
    if (last)
        set_counter(c, *last);
}

}  // namespace engines::takeover
