/*
 * Turns the rows of a finished selection into an export file name, delimited text, queued letters
 * or marketing history rows. The methods share no state but the cursor they are given: each walk
 * begins with go_top() and, when it finishes, ends with another, so the outputs can follow one
 * another on one result. delimited() builds on names() and row(), which leave out the same
 * columns. The letter queue is a single process-wide slot, but queue_letters() uses the function
 * passed to it, not the slot.
 */
#include "engines/statistics/guest_report_output.h"

#include "engines/guests/guest_mirror.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::statistics {

namespace {

using xbase::value;

// The slot is a function-local static, so it is constructed on first use, even when another file's
// static initialiser installs the queue. It holds an empty function until set_letter_queue() is
// called.
newspool_fn& queue_fn()
{
    static newspool_fn f;
    return f;
}

QString quoted(const QString& t)
{
    QString q = t;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Null and the empty date or date-time leave nothing between the commas, while an empty text still
// gives a pair of quotes, so a reader can tell the two apart. Texts lose their trailing blanks
// before they are quoted.
QString field_text(const value& v)
{
    switch (v.type()) {
    case xbase::kind::text: return quoted(xbase::rtrim(v.text()));
    case xbase::kind::date: return v.as_date().empty() ? QString() : v.as_date().to_qdate().toString(Qt::ISODate);
    case xbase::kind::datetime:
        return v.as_datetime().empty() ? QString() : v.as_datetime().to_qdatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case xbase::kind::logical: return v.logical() ? QStringLiteral("true") : QStringLiteral("false");
    case xbase::kind::null: return QString();
    default: return v.is_numeric() ? v.number().normalized().to_qstring() : quoted(xbase::to_text(v));
    }
}

// Names are lowered before the test, so the predicates compare against lower-case literals. The
// first fitting column in table order wins; -1 means none.
int find_column(const db::table_def& t, const std::function<bool(const QString&)>& fits)
{
    for (int i = 0; i < t.field_count(); ++i)
        if (fits(t.field(i).name.toLower()))
            return i;
    return -1;
}

}  // namespace

void set_letter_queue(newspool_fn f) { queue_fn() = std::move(f); }
const newspool_fn& letter_queue() { return queue_fn(); }

QString guest_report_output::export_path(const QString& folder, const QString& fileout, const QString& extension, QString* why)
{
    QString name = fileout.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QStringLiteral(".."))) {
        if (why)
            *why = QStringLiteral("The export file must be a file name without folder: %1").arg(name);
        return {};
    }
    // Any dot counts as an extension: with csv, "list" becomes "list.csv" and "list.txt" stays.
    // With xlsx, "list.xls" becomes "list.xlsx".
    if (!name.contains(u'.'))
        name += u'.' + extension;
    // a workbook is written as .xlsx: named ".xls" the spreadsheet import would read it as
    // the old format and refuse it
    else if (extension == u"xlsx" && name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        name += u'x';
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(u'/') && !f.endsWith(u'\\'))
        f += u'/';
    return f + name;
}

QStringList guest_report_output::names(const db::cursor& result)
{
    QStringList out;
    for (const db::field_def& f : result.def().fields())
        if (f.type != xbase::kind::memo)
            out << f.name;
    return out;
}

// Reads the cursor's current row. The memo test has to match the one in names(), or values would
// stand under the wrong headings.
std::vector<value> guest_report_output::row(const db::cursor& result)
{
    std::vector<value> out;
    const db::table_def& t = result.def();
    for (int i = 0; i < t.field_count(); ++i)
        if (t.field(i).type != xbase::kind::memo)
            out.push_back(result.get(i));
    return out;
}

QByteArray guest_report_output::delimited(db::cursor& result, bool with_names)
{
    QString text;
    if (with_names)
        text += names(result).join(u',') + QStringLiteral("\r\n");
    for (bool ok = result.go_top(); ok && !result.eof(); ok = result.skip()) {
        QStringList fields;
        for (const value& v : row(result))
            fields << field_text(v);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    result.go_top();
    return text.toUtf8();
}

int guest_report_output::queue_letters(db::session& s, db::cursor& result, const QString& letter, const QString& user_language,
                                       const newspool_fn& newspool)
{
    // The suffixed names exist only in a result where org and firm come from more than one table,
    // as guest_selection names its columns. A result without them queues nothing and returns 0.
    const db::table_def& t = result.def();
    const int org = t.field_index(QStringLiteral("org_a")), firm = t.field_index(QStringLiteral("firm_a")),
              ident = t.field_index(QStringLiteral("ident"));
    if (org < 0 || firm < 0 || ident < 0 || !newspool)
        return 0;
    int queued = 0;
    for (bool ok = result.go_top(); ok && !result.eof(); ok = result.skip()) {
        const QString o = result.get_text(org), f = result.get_text(firm), id = result.get_text(ident);
        QString orgc, firmc, reg, guest;
        bool house = false, reservation = false;
        s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {value(o), value(f)},
                    [&](const std::vector<value>& r) {
                        house = true;
                        orgc = r[0].text();
                        firmc = r[1].text();
                        return false;
                    });
        // The reservation picks the recipient: st_lett_cu "2" takes guest_g (r[2]), any other
        // value guest_r (r[3]). The indexes follow the SELECT list, so a change there moves them.
        s.read_rows(QStringLiteral("SELECT reg, st_lett_cu, guest_g, guest_r FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                    {value(o), value(f), value(id)}, [&](const std::vector<value>& r) {
                        reservation = true;
                        reg = r[0].text();
                        guest = r[1].text().trimmed() == u"2" ? r[2].text() : r[3].text();
                        return false;
                    });
        if (!house || !reservation)
            continue;  // the reservation or its house is gone: no letter
        // The guest is looked up under orgc and firmc, the house whose guest file the row's house
        // uses, whereas the letter below is queued for the row's own house.
        QString language = user_language;
        s.read_rows(QStringLiteral("SELECT language FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                    {value(orgc), value(firmc), value(guest)}, [&](const std::vector<value>& r) {
                        language = r[0].text();
                        return false;
                    });
        newspool(framework::house_key(o, f), s.padded(QStringLiteral("s_spool"), QStringLiteral("letter"), letter), language, id, reg, guest);
        ++queued;
    }
    result.go_top();
    return queued;
}

std::optional<int> guest_report_output::create_history(db::session& s, db::cursor& result, const QString& repident,
                                                       const QString& descript, const QString& user, const xbase::datetime& now,
                                                       const framework::globals& state)
{
    const db::table_def& t = result.def();
    // The first column starting with org or firm is taken, so org and org_a both serve. Without a
    // reg column the history rows get an empty text for it; the other three are required.
    const int org = find_column(t, [](const QString& n) { return n.startsWith(QStringLiteral("org")); });
    const int firm = find_column(t, [](const QString& n) { return n.startsWith(QStringLiteral("firm")); });
    const int guest = find_column(t, [](const QString& n) { return n == u"guest" || n == u"guest_a" || n == u"guest_b"; });
    const int reg = find_column(t, [](const QString& n) { return n == u"reg" || n == u"reg_a" || n == u"reg_b"; });
    if (org < 0 || firm < 0 || guest < 0)
        return std::nullopt;
    // The clock without its first three digits: 2024-03-05 14:30:15 gives 40305143015, and the
    // first row of a run then has the ident 40305143015000001.
    const QString stamp = xbase::ttoc1(now).mid(3, 11);
    const QString year = xbase::dtos(now.to_date()).left(4), month = xbase::dtos(now.to_date()).mid(4, 2);
    const QString action = xbase::alltrim(repident).left(2).toUpper();
    // The run's rows are numbered after those another run wrote in the same second, under a
    // lock on the name, so that two desks never write the same ident.
    const QString lock = QStringLiteral("s_guest_st marketing");
    // The lock is held from reading the highest ident until after the commit; released earlier,
    // another run could read a maximum that lacks these rows.
    s.lock_name(QStringLiteral("hqshared"), lock);
    long long seq = 0;
    // MAX over no rows gives null, which is not a text, so seq stays 0. A highest ident ending in
    // 000007 sets seq to 7 and the next row gets 000008; the zero padding keeps text order equal
    // to number order.
    s.read_rows(QStringLiteral("SELECT MAX(ident) FROM s_guest_st WHERE ident >= ? AND ident <= ?"),
                {value(stamp + QStringLiteral("000000")), value(stamp + QStringLiteral("999999"))}, [&](const std::vector<value>& r) {
                    if (r[0].is_text())
                        seq = r[0].text().mid(11, 6).toLongLong();
                    return false;
                });
    db::cursor& st = s.open(QStringLiteral("s_guest_st"), QStringLiteral("w_history_st"));
    int written = 0;
    std::vector<std::vector<value>> keys;  // orgc, firmc and ident of the rows written, for the mirror
    try {
        db::transaction_guard tx(s, QStringLiteral("s_guest_st"));
        for (bool ok = result.go_top(); ok && !result.eof(); ok = result.skip()) {
            const QString o = result.get_text(org), f = result.get_text(firm);
            const QString ident = stamp + QStringLiteral("%1").arg(++seq, 6, 10, QChar(u'0'));
            keys.push_back({o, f, ident});
            st.append({{st.def().field_index(QStringLiteral("org")), value(o)},
                       {st.def().field_index(QStringLiteral("firm")), value(f)},
                       {st.def().field_index(QStringLiteral("orgc")), value(o)},
                       {st.def().field_index(QStringLiteral("firmc")), value(f)},
                       {st.def().field_index(QStringLiteral("guest")), value(result.get_text(guest))},
                       {st.def().field_index(QStringLiteral("reg")), reg >= 0 ? result.get(reg) : value(QString())},
                       {st.def().field_index(QStringLiteral("stayyear")), value(year)},
                       {st.def().field_index(QStringLiteral("staymonth")), value(month)},
                       {st.def().field_index(QStringLiteral("arrival")), value(now.to_date())},
                       {st.def().field_index(QStringLiteral("departure")), value(now.to_date())},
                       {st.def().field_index(QStringLiteral("regcode")), value(action)},
                       {st.def().field_index(QStringLiteral("infoh")), value::memo(xbase::alltrim(descript))},
                       {st.def().field_index(QStringLiteral("user")), value(user)},
                       {st.def().field_index(QStringLiteral("ident")), value(ident)},
                       {st.def().field_index(QStringLiteral("wdate")), value(now)}});
            ++written;
        }
        st.save();
        tx.commit();
    } catch (...) {
        // By now the guard has been destroyed without a commit. The bare throw passes on the
        // original exception once the cursor and the lock are given back.
        s.close(QStringLiteral("w_history_st"));
        s.unlock_name(QStringLiteral("hqshared"), lock);
        result.go_top();
        throw;
    }
    s.unlock_name(QStringLiteral("hqshared"), lock);
    // then the mirror, row by row, once they are stored
    engines::guests::guest_mirror* m = engines::guests::mirror();
    // open() stands last in the test, so the mirror is not opened for a run that wrote nothing.
    // The rows are committed already, so trouble here does not take them back. push_stay() is
    // given the cursor, hence the seek to the row first.
    if (m && !state.inst.g_mysql.trimmed().isEmpty() && written > 0 && m->open()) {
        st.set_order(QStringLiteral("ident"));
        for (const std::vector<value>& k : keys)
            if (st.seek_fields(k))
                m->push_stay(st, u'I');
        m->close();
    }
    s.close(QStringLiteral("w_history_st"));
    result.go_top();
    return written;
}

}  // namespace engines::statistics
