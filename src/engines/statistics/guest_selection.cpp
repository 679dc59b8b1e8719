/*
 * Turns a report definition into one SELECT, runs it and leaves the rows under the caller's alias.
 * run() sends the pickup join codes to run_pickup() and the others to the builder, where the join
 * code picks the tables, the FROM text, the conditions and the columns. The order of steps is
 * fixed: tables are registered before a free condition or column list is resolved, and columns are
 * named before the sort text is read. Conditions and their values grow in parallel, because
 * placeholders are bound by position. A database error while the statement runs becomes a
 * query_error carrying the SQL.
 */
#include "engines/statistics/guest_selection.h"

#include <QRegularExpression>

#include "data/schema_loader.h"
#include "engines/guests/guest_exchange.h"
#include "engines/statistics/pickup_stats.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::statistics {

namespace {

using xbase::value;

// A field the definition lacks comes back as a default value, which text(), day() and whole() turn
// into an empty text, an empty date or 0, as they do for a value of another type. So a missing
// criterion behaves like a blank one instead of failing.
value get(const definition& d, const char* f)
{
    const auto it = d.find(QLatin1String(f));
    return it == d.end() ? value() : it->second;
}
QString text(const definition& d, const char* f)
{
    const value v = get(d, f);
    return v.is_text() ? v.text() : QString();
}
xbase::date day(const definition& d, const char* f)
{
    const value v = get(d, f);
    return v.is_date() ? v.as_date() : xbase::date();
}
long long whole(const definition& d, const char* f)
{
    const value v = get(d, f);
    return v.is_numeric() ? v.number().to_int() : 0;
}

// The 21 guest criteria: the guest's field and the definition's range of the same name.
const char* const guest_criteria[] = {"nation1", "zip", "guestcode", "note", "state", "abc", "catclass",
                                      "stays", "last_stay", "first_inq", "birth", "user01", "user02", "user03",
                                      "user04", "user05", "user06", "user07", "user08", "user09", "user10"};

// One column of the result. Its place in cols_ matters: ORDER BY refers to it by position, and the
// params are bound in that order.
struct column {
    QString expr;   // SQL
    QString base;   // name before the suffix
    QString name;   // the result's name
    std::vector<value> params;  // bound in the expression
};

// Serves one build(): conditions are appended to the members, so a second call would add them
// again. The schema, request and definition are held by reference and must outlive the builder.
class builder {
public:
    builder(const db::schema& schema, const selection_request& r) : schema_(schema), r_(r), def_(r.def)
    {
        std::tie(a1_, a2_) = guest_selection::range(def_, QStringLiteral("arrival"), r.today);
        std::tie(d1_, d2_) = guest_selection::range(def_, QStringLiteral("departure"), r.today);
    }

    selection_statement build()
    {
        const QString join = guest_selection::join_of(def_);
        QString order = order_text(join);
        QStringList appended;  // ordering columns the join type adds
        if (join == u"05") {
            guests_of_houses();
        } else if (join == u"06" || join == u"07") {
            history(join == u"06");
            appended << QStringLiteral("stayyear") << QStringLiteral("staymonth");
            // The look-arounds keep the replacement to the bare word: "zip, last_stay" becomes
            // "zip, stayyear, staymonth", while s_guest.last_stay is left as written.
            order.replace(QRegularExpression(QStringLiteral("(?<![\\w.])last_stay(?![\\w.])"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("stayyear, staymonth"));
        } else if (join == u"10" || join == u"12" || join == u"14") {
            reservations(join);
        } else if (join == u"20" || join == u"22" || join == u"24") {
            paths(join);
            // Path and reservation both have an arrival and a departure, so the bare words are
            // tied to the path's: "arrival DESC" becomes "s_reser_p.arrival DESC". An output type
            // with its own column list has to name s_reser_p.arrival, since the appended order
            // would otherwise find no column and build() would throw.
            order.replace(QRegularExpression(QStringLiteral("(?<![\\w.])arrival(?![\\w.])"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("s_reser_p.arrival"));
            order.replace(QRegularExpression(QStringLiteral("(?<![\\w.])departure(?![\\w.])"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("s_reser_p.departure"));
            appended << QStringLiteral("s_reser_p.arrival");
        } else if (join == u"40") {
            inquiries();
            // The sort text has the same source as for the reservation joins, so arrival is read
            // as the inquiry date, the field the arrival range limits here, and s_reser.match1 as
            // the inquiry's, because s_reser is not joined.
            order.replace(QRegularExpression(QStringLiteral("(?<![\\w.])arrival(?![\\w.])"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("inquiry"));
            order.replace(QRegularExpression(QStringLiteral("(?<![\\w.])s_reser\\.match1(?![\\w])"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("s_inquiry.match1"));
        } else if (join == u"50") {
            journal_lines();
        } else if (join == u"60") {
            activities();
        } else if (join == u"99") {
            table(QStringLiteral("s_firm"));
            from_ = QStringLiteral(" FROM s_firm");
            all_columns(QStringLiteral("s_firm"));
            // The same value is bound to both placeholders, so the condition is never true: the
            // result has the columns of s_firm and no rows.
            where_ << QStringLiteral("s_firm.org = ? AND s_firm.org <> ?");
            params_ << value(QStringLiteral("\x7f\x7f\x7f")) << value(QStringLiteral("\x7f\x7f\x7f"));
        } else {
            table(QStringLiteral("s_guest"));
            from_ = QStringLiteral(" FROM s_guest");
            all_columns(QStringLiteral("s_guest"));
        }
        if (join != u"99")
            guest_ranges();
        // The output type's own column list replaces what the join type lists.
        if (join != u"99" && !r_.type_columns.trimmed().isEmpty()) {
            // Names are resolved against the tables the join registered, so a column of another
            // table is refused. The expression is spelled table.field as in all_columns(), because
            // result_name() compares that text.
            cols_.clear();
            for (const order_item& c : guest_filter::columns(r_.type_columns, scope_, false))
                cols_.push_back({c.column.table + u'.' + c.column.field, c.column.field, {}, {}});
        }
        // Has to come after the last change to cols_ and before the order is read, which looks the
        // columns up by these names.
        name_columns();

        // Order: the sort code's text with the join type's columns appended; without a sort
        // code the appended columns alone.
        QString order_sql;
        QString full = order.trimmed();
        if (!appended.isEmpty())
            full += (full.isEmpty() ? QString() : QStringLiteral(", ")) + appended.join(QStringLiteral(", "));
        if (!full.isEmpty()) {
            QStringList parts;
            // A qualified name has to lead to a result column with that very expression. A bare
            // one may be a result name such as org_b, or a base name: org picks org_a, the first
            // copy, when no column is called plain org.
            for (const name_item& o : guest_filter::names(full, true)) {
                QString name;
                if (!o.qualifier.isEmpty()) {
                    name = result_name(scope_.resolve_column(o.qualifier, o.name, full));
                } else {
                    // a bare name: the result's column of that name, else the first copy of it
                    for (const column& c : cols_)
                        if (c.name == o.name) {
                            name = c.name;
                            break;
                        }
                    for (const column& c : cols_)
                        if (name.isEmpty() && c.base == o.name)
                            name = c.name;
                }
                if (name.isEmpty()) {
                    if (join == u"07" && (o.name == u"stayyear" || o.name == u"staymonth"))
                        continue;  // each guest stands once: the history's month is not in its row
                    throw query_error(full, QStringLiteral("the order names %1, which is not in the result").arg(o.name));
                }
                // by position: a result name may also be a field of several joined tables
                int at = 0;
                // The loop needs no end test, since name was copied from an entry of cols_. SQL
                // counts from 1: the third column, descending, gives "3 DESC".
                while (cols_[size_t(at)].name != name)
                    ++at;
                parts << QString::number(at + 1) + (o.descending ? QStringLiteral(" DESC") : QString());
            }
            if (!parts.isEmpty())
                order_sql = QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        }

        selection_statement st;
        QStringList select;
        // Values of the select list go into st.params first and those of WHERE last, as their
        // placeholders appear in the text; from_ has none. Swapped, the contact columns' defaults
        // would be bound to conditions.
        for (const column& c : cols_) {
            select << c.expr + QStringLiteral(" AS ") + c.name;
            st.columns << c.name;
            st.params.insert(st.params.end(), c.params.begin(), c.params.end());
        }
        // DISTINCT is what lets join "07" list a guest once: the join to the history yields a row
        // per stay, but by default only guest columns are selected, so three stays collapse into
        // one row.
        st.sql = QStringLiteral("SELECT DISTINCT ") + select.join(QStringLiteral(", ")) + from_;
        if (!where_.isEmpty())
            st.sql += QStringLiteral(" WHERE ") + where_.join(QStringLiteral(" AND "));
        st.sql += order_sql;
        st.params.insert(st.params.end(), params_.begin(), params_.end());
        return st;
    }

private:
    void table(const QString& name, const QString& alias = {})
    {
        // all_columns() relies on this check: it uses the schema's answer for the name directly,
        // so table() has to come first.
        const db::table_def* t = schema_.find(name);
        if (!t)
            throw query_error(name, QStringLiteral("no table %1").arg(name));
        if (alias.isEmpty())
            scope_.add(name, t);
    }
    // A join's own columns: a guest's bank and card details never go into a result by
    // default (its CSV and workbook exports write every column); an output type that names
    // them in its own column list still gets them.
    void all_columns(const QString& table)
    {
        const bool guests = table == u"s_guest";
        for (const db::field_def& f : schema_.find(table)->fields())
            if (!guests || !engines::guests::guest_exchange::private_fields().contains(f.name, Qt::CaseInsensitive))
                cols_.push_back({table + u'.' + f.name, f.name, {}, {}});
    }
    void cond(const QString& sql, std::initializer_list<value> p)
    {
        // A piece of SQL and its values are added together, one value per question mark and in the
        // same order; build() joins the pieces with AND.
        where_ << sql;
        for (const value& v : p)
            params_ << v;
    }
    void text_range(const QString& col, const char* lo, const char* hi)
    {
        // Both bounds are applied in every case: an empty upper bound is not read as unlimited, it
        // admits nothing above the empty text. In a range from "A" to "C", "CA" is out because it
        // sorts after "C".
        cond(col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" <= ?"), {value(text(def_, lo)), value(text(def_, hi))});
    }
    void number_range(const QString& col, const char* lo, const char* hi)
    {
        // A missing bound counts as 0, so a definition with neither admits only 0. For nights 2 to
        // 5, a stay of 5 is included.
        cond(col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" <= ?"),
             {value(xbase::decimal(whole(def_, lo))), value(xbase::decimal(whole(def_, hi)))});
    }
    void date_range(const QString& col, const xbase::date& lo, const xbase::date& hi)
    {
        cond(col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" <= ?"), {value(lo), value(hi)});
    }
    // The calendar date of a date-time column in [lo, hi]; an empty upper bound admits only
    // the empty date-time.
    void day_range(const QString& col, const xbase::date& lo, const xbase::date& hi)
    {
        // The upper bound is moved to the end of its day: 2024-03-05 becomes 23:59:59 of that day,
        // so an arrival at 14:30 is still in; compared with midnight it would drop out.
        const xbase::datetime from = lo.empty() ? xbase::datetime() : xbase::datetime::from_parts(lo);
        const xbase::datetime to = hi.empty() ? xbase::datetime() : xbase::datetime::from_parts(hi, 23, 59, 59);
        cond(col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" <= ?"), {value(from), value(to)});
    }
    // A range of one house is an equality, which the house-first key indexes serve.
    void houses(const QString& org_col, const QString& firm_col)
    {
        // org and firm are tested separately, each as equality or range: org A to A with firm 01
        // to 05 gives org = ? AND firm >= ? AND firm <= ?. Trailing blanks are ignored when the
        // two ends are compared.
        for (const auto& [col, lo, hi] : {std::tuple{org_col, "org", "org2"}, std::tuple{firm_col, "firm", "firm2"}}) {
            if (xbase::rtrim(text(def_, lo)) == xbase::rtrim(text(def_, hi)))
                cond(col + QStringLiteral(" = ?"), {value(text(def_, lo))});
            else
                text_range(col, lo, hi);
        }
    }
    void free_condition()
    {
        // The names in the text are looked up in scope_, so the join methods register their tables
        // before calling this. An empty text returns early, as an empty piece would leave an AND
        // with nothing beside it.
        const sql_condition c = guest_filter::condition(text(def_, "sql"), scope_);
        if (c.sql.isEmpty())
            return;
        where_ << c.sql;
        for (const value& v : c.params)
            params_ << v;
    }
    void guest_ranges()
    {
        // The upper bound's field is the name with 2 added: zip runs to zip2, user01 to user012.
        // The type in the schema, not the definition's value, picks the comparison, so every
        // listed name must be a field of s_guest.
        for (const char* f : guest_criteria) {
            const QByteArray hi = QByteArray(f) + '2';
            const db::table_def* g = schema_.find(QStringLiteral("s_guest"));
            const db::field_def& fd = g->field(g->field_index(QLatin1String(f)));
            const QString col = QStringLiteral("s_guest.") + QLatin1String(f);
            if (fd.type == xbase::kind::date)
                date_range(col, day(def_, f), day(def_, hi.constData()));
            else if (fd.type == xbase::kind::number)
                number_range(col, f, hi.constData());
            else
                text_range(col, f, hi.constData());
        }
    }
    // The house row of the record's house, and the guest of that house's guest file.
    QString guest_link(const QString& rec, const QString& number)
    {
        // Guests are found under the house's orgc and firmc, so several houses can share one guest
        // file: a record of house A/01 whose s_firm row says A/00 finds its guest under A/00.
        // These are inner joins, so a record without a house row or guest drops out of the result.
        return QStringLiteral(" JOIN s_firm ON s_firm.org = %1.org AND s_firm.firm = %1.firm"
                              " JOIN s_guest ON s_guest.org = s_firm.orgc AND s_guest.firm = s_firm.firmc AND s_guest.guest = %2")
            .arg(rec, number);
    }
    void reservation_conditions()
    {
        // Shared by the joins that reach the guest through s_reser without paths. The free
        // condition is part of it, so the other tables must be registered by then too; the journal
        // and activity joins add their own conditions afterwards.
        day_range(QStringLiteral("s_reser.arrival"), a1_, a2_);
        day_range(QStringLiteral("s_reser.departure"), d1_, d2_);
        text_range(QStringLiteral("s_reser.regcode"), "regcode", "regcode2");
        number_range(QStringLiteral("s_reser.nights"), "nights", "nights2");
        houses(QStringLiteral("s_reser.org"), QStringLiteral("s_reser.firm"));
        free_condition();
    }
    static QString guest_field(const QString& join)
    {
        // A reservation carries three guest numbers, and the join code says which one links the
        // guest: 10 and 20 follow guest_r, 12 and 22 guest_g, while 14 and 24 fall through to
        // guest_i.
        if (join == u"10" || join == u"20")
            return QStringLiteral("guest_r");
        if (join == u"12" || join == u"22" || join == u"60")
            return QStringLiteral("guest_g");
        return QStringLiteral("guest_i");
    }
    // The contact person's six columns: the contact's where the reservation names one (empty
    // when it names a guest that does not exist), else the linked guest's.
    void contact_columns(const QString& contact_field)
    {
        // Appends to from_, so the FROM text with s_reser and s_firm must be set already. The
        // outer join keeps a reservation whose contact number is blank or unknown; an inner join
        // would drop it.
        from_ += QStringLiteral(" LEFT JOIN s_guest s_contact ON s_contact.org = s_firm.orgc AND s_contact.firm = s_firm.firmc"
                                " AND s_contact.guest = s_reser.") +
                 contact_field;
        const QString none = QStringLiteral("s_reser.") + contact_field + QStringLiteral(" = '          '");
        const auto pick = [&](const QString& name, const QString& own, const QString& theirs, const value& empty) {
            // Three cases: with a blank contact number the linked guest's value is taken; with a
            // contact found, the contact's; with a number that finds no guest, the outer join
            // gives null and COALESCE puts in the bound empty value. That question mark sits in
            // the select list, hence the column's own params.
            cols_.push_back({QStringLiteral("CASE WHEN %1 THEN %2 ELSE COALESCE(%3, ?) END").arg(none, own, theirs), name, {}, {empty}});
        };
        // Blanks round both parts are trimmed: salut1 "Mr " and name2 "Smith" give "Mr Smith", and
        // an empty salut1 gives "Smith" because the outer LTRIM removes the joining blank.
        pick(QStringLiteral("contactname"), QStringLiteral("SUBSTR(s_guest.name3, 1, 40)"),
             QStringLiteral("SUBSTR(LTRIM(RTRIM(LTRIM(s_contact.salut1)) || ' ' || TRIM(s_contact.name2)), 1, 40)"), value(QString()));
        pick(QStringLiteral("contactsalutation"), QStringLiteral("s_guest.salutation"), QStringLiteral("s_contact.salutation"), value(QString()));
        pick(QStringLiteral("contactbirth"), QStringLiteral("s_guest.birth"), QStringLiteral("s_contact.birth"), value(xbase::date()));
        pick(QStringLiteral("contactemail"), QStringLiteral("s_guest.email"), QStringLiteral("s_contact.email"), value(QString()));
        pick(QStringLiteral("contactphone"), QStringLiteral("s_guest.phone"), QStringLiteral("s_contact.phone"), value(QString()));
        pick(QStringLiteral("contactphone2"), QStringLiteral("s_guest.phone2"), QStringLiteral("s_contact.phone2"), value(QString()));
    }

    void guests_of_houses()
    {
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        from_ = QStringLiteral(" FROM s_guest JOIN s_firm ON s_firm.org = s_guest.org AND s_firm.firm = s_guest.firm");
        houses(QStringLiteral("s_guest.org"), QStringLiteral("s_guest.firm"));
        cond(QStringLiteral("s_guest.adr_lock <> 'Y'"), {});
        free_condition();
        all_columns(QStringLiteral("s_guest"));
    }
    void history(bool rows)
    {
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_guest_st"));
        table(QStringLiteral("s_firm"));
        from_ = QStringLiteral(" FROM s_guest JOIN s_guest_st ON s_guest_st.org = s_guest.org AND s_guest_st.firm = s_guest.firm"
                               " AND s_guest_st.guest = s_guest.guest"
                               " JOIN s_firm ON s_firm.org = s_guest_st.orgc AND s_firm.firm = s_guest_st.firmc");
        // The history is compared by year and month, so the bounds are cut to six characters:
        // 2024-03-15 becomes 202403 and the range takes in the whole of March. An empty date
        // becomes six blanks, which sort before the digits.
        const auto ym = [](const xbase::date& d) { return d.empty() ? QString(6, u' ') : xbase::dtos(d).left(6); };
        cond(QStringLiteral("(s_guest_st.stayyear || s_guest_st.staymonth) >= ? AND (s_guest_st.stayyear || s_guest_st.staymonth) <= ?"),
             {value(ym(a1_)), value(ym(a2_))});
        text_range(QStringLiteral("s_guest_st.regcode"), "regcode", "regcode2");
        // Stays are linked to the guest by org and firm, but the house range goes by orgc and
        // firmc, the house of the stay.
        houses(QStringLiteral("s_guest_st.orgc"), QStringLiteral("s_guest_st.firmc"));
        free_condition();
        all_columns(QStringLiteral("s_guest"));
        if (rows)
            all_columns(QStringLiteral("s_guest_st"));
    }
    void reservations(const QString& join)
    {
        table(QStringLiteral("s_reser"));
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        // The reservations are read by their arrival: left to itself, the planner takes the
        // guest criteria's ranges for selective and walks the whole guest file by one of its
        // indexes, looking up each guest's reservations.
        from_ = QStringLiteral(" FROM s_reser INDEXED BY arrival") +
                guest_link(QStringLiteral("s_reser"), QStringLiteral("s_reser.") + guest_field(join));
        // INDEXED BY makes SQLite reject a statement that cannot use the named index, so s_reser
        // needs an index called arrival and the conditions added here must keep it usable.
        reservation_conditions();
        // The order of these two lists decides the suffixes: with s_reser first, org_a and firm_a
        // are the reservation's house, which queue_letters() looks up, and org_b is the guest
        // file's.
        all_columns(QStringLiteral("s_reser"));
        all_columns(QStringLiteral("s_guest"));
        if (r_.contact && join != u"14")
            contact_columns(join == u"10" ? QStringLiteral("guest_rco") : QStringLiteral("guest_gco"));
    }
    void paths(const QString& join)
    {
        table(QStringLiteral("s_reser"));
        table(QStringLiteral("s_reser_p"));
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        // the paths by their arrival, for the reason the reservations are (the house on the
        // path, which its arrival index begins with)
        from_ = QStringLiteral(" FROM s_reser_p INDEXED BY arrival JOIN s_reser ON s_reser.org = s_reser_p.org AND s_reser.firm = s_reser_p.firm"
                               " AND s_reser.ident = s_reser_p.ident") +
                guest_link(QStringLiteral("s_reser"), QStringLiteral("s_reser.") + guest_field(join));
        houses(QStringLiteral("s_reser_p.org"), QStringLiteral("s_reser_p.firm"));
        day_range(QStringLiteral("s_reser_p.arrival"), a1_, a2_);
        text_range(QStringLiteral("s_reser.regcode"), "regcode", "regcode2");
        day_range(QStringLiteral("s_reser_p.departure"), d1_, d2_);
        number_range(QStringLiteral("s_reser_p.nights"), "nights", "nights2");
        free_condition();
        static const char* const path_columns[] = {
            "checkio", "arrival", "departure", "position", "count", "nights", "number", "beds", "bedsbooked", "split",
            "n1", "n2", "n3", "n4", "n5", "n6", "b1", "b2", "b3", "b4", "b5", "b6", "children1", "children2",
            "children3", "children4", "children8", "children9", "boardtype", "boardstart", "board1", "board2",
            "board3", "board4", "pathinfo", "rtr1", "rtr2", "rtr3", "rtr4", "rtr5", "rtr6", "rtr7", "rtr8",
            "rti1", "rti2", "rti3", "rti4", "rti5", "rti6", "rti7", "rti8", "st_hqrtype", "st_hqbed", "incl"};
        // Listing the path's columns first gives its arrival the suffix _a and the reservation's a
        // later one. The reservation's house and ident are not in this list; they come with
        // s_reser below.
        for (const char* c : path_columns)
            cols_.push_back({QStringLiteral("s_reser_p.") + QLatin1String(c), QLatin1String(c), {}, {}});
        const bool contact = r_.contact && join != u"24";
        // The two branches list the same tables in a different order, which changes the names:
        // org_a is the reservation's with contact columns and the guest's without them.
        if (contact) {
            all_columns(QStringLiteral("s_reser"));
            all_columns(QStringLiteral("s_guest"));
            contact_columns(join == u"20" ? QStringLiteral("guest_rco") : QStringLiteral("guest_gco"));
        } else {
            all_columns(QStringLiteral("s_guest"));
            all_columns(QStringLiteral("s_reser"));
        }
    }
    void inquiries()
    {
        table(QStringLiteral("s_inquiry"));
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        from_ = QStringLiteral(" FROM s_inquiry JOIN s_firm ON s_firm.org = s_inquiry.org AND s_firm.firm = s_inquiry.firm"
                               " JOIN s_guest ON s_guest.org = s_inquiry.org AND s_guest.firm = s_inquiry.firm"
                               " AND s_guest.guest = s_inquiry.guest");
        // The definition's arrival range limits the inquiry date and its regcode range the
        // catcode; the departure range is not used. The guest is joined through the inquiry's own
        // org and firm.
        date_range(QStringLiteral("s_inquiry.inquiry"), a1_, a2_);
        text_range(QStringLiteral("s_inquiry.catcode"), "regcode", "regcode2");
        houses(QStringLiteral("s_inquiry.org"), QStringLiteral("s_inquiry.firm"));
        free_condition();
        all_columns(QStringLiteral("s_inquiry"));
        all_columns(QStringLiteral("s_guest"));
        all_columns(QStringLiteral("s_firm"));
    }
    void journal_lines()
    {
        table(QStringLiteral("s_journal"));
        table(QStringLiteral("s_reser"));
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        // the reservations by their arrival, each one's lines by its identity (not the whole
        // journal, filtered by the reservations it belongs to)
        from_ = QStringLiteral(" FROM s_journal JOIN s_reser INDEXED BY arrival ON s_reser.org = s_journal.org AND s_reser.firm = s_journal.firm"
                               " AND s_reser.ident = s_journal.ident") +
                guest_link(QStringLiteral("s_reser"), QStringLiteral("s_reser.guest_i"));
        reservation_conditions();
        // These ranges apply even when the definition leaves them blank: an empty wdate2 admits
        // only reservations with an empty wdate.
        day_range(QStringLiteral("s_reser.wdate"), day(def_, "wdate1"), day(def_, "wdate2"));
        day_range(QStringLiteral("s_reser.cdate"), day(def_, "cdate1"), day(def_, "cdate2"));
        text_range(QStringLiteral("s_reser.reg"), "reg", "reg2");
        text_range(QStringLiteral("s_journal.jselect"), "jselect", "jselect2");
        all_columns(QStringLiteral("s_journal"));
        all_columns(QStringLiteral("s_reser"));
        all_columns(QStringLiteral("s_guest"));
    }
    void activities()
    {
        table(QStringLiteral("s_reser_a"));
        table(QStringLiteral("s_reser"));
        table(QStringLiteral("s_guest"));
        table(QStringLiteral("s_firm"));
        // as the journal lines: the reservations by their arrival, then their activities
        from_ = QStringLiteral(" FROM s_reser_a JOIN s_reser INDEXED BY arrival ON s_reser.org = s_reser_a.org AND s_reser.firm = s_reser_a.firm"
                               " AND s_reser.ident = s_reser_a.ident") +
                guest_link(QStringLiteral("s_reser"), QStringLiteral("s_reser.guest_g"));
        reservation_conditions();
        date_range(QStringLiteral("s_reser_a.regdate"), day(def_, "regdate"), day(def_, "regdate2"));
        text_range(QStringLiteral("s_reser_a.article"), "article", "article2");
        all_columns(QStringLiteral("s_reser_a"));
        all_columns(QStringLiteral("s_reser"));
        all_columns(QStringLiteral("s_guest"));
        if (r_.contact)
            contact_columns(QStringLiteral("guest_gco"));  // the customer's contact: the customer is the linked guest
    }

    QString order_text(const QString& join) const
    {
        if (!r_.sort_found)
            return {};
        // One sort text carries two orders: the first 40 characters serve the joins on guests, the
        // next 50 the rest. run_pickup() cuts out the second part the same way.
        const bool guests = join == u"05" || join == u"06" || join == u"07";
        return (guests ? r_.sort_control.left(40) : r_.sort_control.mid(40, 50)).trimmed();
    }
    void name_columns()
    {
        std::map<QString, int> seen, count;
        // Counting comes first, because the first copy of a name needs its suffix too: org twice
        // gives org_a and org_b, while a name found once stays plain. After 26 letters the number
        // is used, so the 27th copy ends in _26.
        for (const column& c : cols_)
            ++count[c.base];
        for (column& c : cols_) {
            if (count[c.base] > 1) {
                const int k = seen[c.base]++;
                c.name = c.base + u'_' + (k < 26 ? QString(QChar(u'a' + k)) : QString::number(k));
            } else {
                c.name = c.base;
            }
        }
    }
    QString result_name(const column_scope::column& c) const
    {
        // Compares the expression's text, so a computed column such as contactname is not found by
        // table and field. An empty answer makes build() refuse the order.
        const QString expr = c.table + u'.' + c.field;
        for (const column& k : cols_)
            if (k.expr == expr)
                return k.name;
        return {};
    }

    const db::schema& schema_;
    const selection_request& r_;
    const definition& def_;
    xbase::date a1_, a2_, d1_, d2_;
    column_scope scope_;
    QString from_;
    QStringList where_;
    QList<value> params_;
    std::vector<column> cols_;
};

// run_pickup() fills these fields by number, so their order is fixed: 4 to 6 are the amounts, 7 to
// 9 the bookings, 10 to 15 the same with the prefix pre, then 16 and 17. A field added in between
// shifts the rest.
db::table_def pickup_layout(const QString& alias)
{
    db::table_def t(alias, QStringLiteral("temp"));
    using db::field_def;
    t.add_field(field_def::text(QStringLiteral("org"), 3));
    t.add_field(field_def::text(QStringLiteral("firm"), 3));
    t.add_field(field_def::date(QStringLiteral("regdate")));
    t.add_field(field_def::text(QStringLiteral("servicemonth"), 6));
    for (const char* p : {"", "pre"}) {
        for (const char* c : {"new", "mod", "cxl"})
            t.add_field(field_def::number(QLatin1String(p) + QStringLiteral("amount") + QLatin1String(c), 13, 2));
        for (const char* c : {"new", "mod", "cxl"})
            t.add_field(field_def::number(QLatin1String(p) + QStringLiteral("bookings") + QLatin1String(c), 8, 0));
    }
    t.add_field(field_def::date(QStringLiteral("preregdate")));
    t.add_field(field_def::text(QStringLiteral("preservicemonth"), 6));
    return t;
}

// Join 70 selects stored s_pickup rows directly; 72 and 74 have their rows computed by
// pickup_stats, put into a work table and selected from there. It works for one house: org2 and
// firm2 are not read.
long long run_pickup(db::session& s, const selection_request& r, const QString& alias)
{
    const definition& d = r.def;
    const QString join = guest_selection::join_of(d);
    auto [a1, a2] = guest_selection::range(d, QStringLiteral("arrival"), r.today);
    const auto [d1, d2] = guest_selection::range(d, QStringLiteral("departure"), r.today);
    pickup_stats::default_range(a1, a2, r.today);
    column_scope scope;
    scope.add(QStringLiteral("s_pickup"), s.inst().tables().find(QStringLiteral("s_pickup")));
    const sql_condition free = guest_filter::condition(text(d, "sql"), scope);
    const QString order = r.sort_found ? r.sort_control.mid(40, 50).trimmed() : QString();
    if (join == u"70") {
        QStringList cols;
        for (const db::field_def& f : s.inst().tables().find(QStringLiteral("s_pickup"))->fields())
            cols << f.name;
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM s_pickup WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ?");
        const QString pickups = QStringLiteral("s_pickup");
        std::vector<value> params{value(s.padded(pickups, QStringLiteral("org"), text(d, "org"))),
                                  value(s.padded(pickups, QStringLiteral("firm"), text(d, "firm"))), value(a1), value(a2)};
        if (!free.sql.isEmpty()) {
            // The free condition stands between the regdate and jben_date tests, so its values are
            // inserted at that point as well; appended at the end they would be bound to the wrong
            // placeholders.
            sql += QStringLiteral(" AND ") + free.sql;
            params.insert(params.end(), free.params.begin(), free.params.end());
        }
        sql += QStringLiteral(" AND jben_date >= ? AND jben_date <= ? AND regcode >= ? AND regcode <= ?");
        params.insert(params.end(), {value(d1), value(d2), value(s.padded(pickups, QStringLiteral("regcode"), text(d, "regcode"))),
                                       value(s.padded(pickups, QStringLiteral("regcode"), text(d, "regcode2")))});
        QStringList parts;
        for (const order_item& o : guest_filter::columns(order, scope, true))
            parts << o.column.field + (o.descending ? QStringLiteral(" DESC") : QString());
        if (!parts.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        try {
            return s.query(alias, sql, params).reccount();
        } catch (const db::error& e) {
            throw query_error(sql, QString::fromUtf8(e.what()));
        }
    }
    pickup_request p;
    p.house = framework::house_key(text(d, "org"), text(d, "firm"));
    p.a1 = a1;
    p.a2 = a2;
    p.d1 = d1;
    p.d2 = d2;
    p.regcode1 = text(d, "regcode");
    p.regcode2 = text(d, "regcode2");
    p.free = free;
    p.by_month = join == u"74";
    const std::vector<pickup_row> rows = pickup_stats::rows(s, p);
    const QString work = QStringLiteral("w_query2");
    const db::table_def layout = pickup_layout(work);
    db::cursor& w = s.remake_work(work, layout);
    for (const pickup_row& row : rows) {
        std::vector<std::pair<int, value>> f{{0, value(row.org)}, {1, value(row.firm)}, {2, value(row.regdate)}, {3, value(row.servicemonth)}};
        for (int c = 0; c < 3; ++c) {  // new, changed (mod), cancelled (cxl)
            // For c = 1 the four fields are 5, 8, 11 and 14: amountmod, bookingsmod, preamountmod
            // and prebookingsmod.
            f.push_back({4 + c, value(row.amount[c])});
            f.push_back({7 + c, value(xbase::decimal(row.bookings[c]))});
            f.push_back({10 + c, value(row.preamount[c])});
            f.push_back({13 + c, value(xbase::decimal(row.prebookings[c]))});
        }
        f.push_back({16, value(row.preregdate)});
        f.push_back({17, value(row.preservicemonth)});
        w.append(f);
    }
    w.save();
    // Here the sort text is resolved against the work table, so it can name columns such as
    // amountnew; without a sort text the rows go by regdate and servicemonth.
    column_scope stat;
    stat.add(work, &w.def());
    QStringList parts;
    for (const order_item& o : guest_filter::columns(order.isEmpty() ? QStringLiteral("regdate, servicemonth") : order, stat, true))
        parts << o.column.field + (o.descending ? QStringLiteral(" DESC") : QString());
    QStringList cols;
    for (const db::field_def& f : layout.fields())
        cols << f.name;
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + work +
                        QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    long long n = 0;
    try {
        n = s.query(alias, sql).reccount();
    } catch (const db::error& e) {
        // The work table is only a step towards the result under alias, so it is closed here
        // before the error goes on, and below after a good run.
        s.close(work);
        throw query_error(sql, QString::fromUtf8(e.what()));
    }
    s.close(work);
    return n;
}

}  // namespace

definition definition_of(const db::cursor& c)
{
    definition d;
    const db::table_def& t = c.def();
    for (int i = 0; i < t.field_count(); ++i)
        d[t.field(i).name] = c.get(i);
    return d;
}

xbase::date guest_selection::bound(const xbase::date& fixed, const QString& mode, long long offset, const xbase::date& today)
{
    // T counts days from today, W from the Monday of today's week; other modes keep the fixed date
    // and ignore the offset. On a Wednesday dow is 4, (4 + 5) % 7 = 2, so two days back is Monday;
    // on a Sunday dow is 1, which gives 6 and the Monday before. W with offset 6 is that week's
    // Sunday.
    const QString m = mode.trimmed().toUpper();
    if (m == u"T")
        return today.add_days(offset);
    if (m == u"W")
        return today.add_days(-((today.dow() + 5) % 7) + offset);  // dow 1 = Sunday, 2 = Monday
    return fixed;
}

std::pair<xbase::date, xbase::date> guest_selection::range(const definition& d, const QString& which, const xbase::date& today)
{
    const QString st = which == u"arrival" ? QStringLiteral("arrst") : QStringLiteral("depst");
    const QString mo = which == u"arrival" ? QStringLiteral("arrmo") : QStringLiteral("depmo");
    // The two ends are worked out independently, the upper one from the same field names with 2
    // added. With arrst "T" and arrmo 0, arrst2 "T" and arrmo2 7, a run on 5 March covers 5 to 12
    // March.
    const auto b = [&](const QString& f, const QString& s, const QString& o) {
        return bound(day(d, f.toLatin1().constData()), text(d, s.toLatin1().constData()), whole(d, o.toLatin1().constData()), today);
    };
    return {b(which, st, mo), b(which + u'2', st + u'2', mo + u'2')};
}

QString guest_selection::join_of(const definition& d)
{
    // The width is read from the schema on the first call and kept for the process. A definition
    // without reportjoin gives blanks, which match none of the codes, so the builder reads s_guest
    // alone.
    static const int width = data::schema_loader::declared_width(QStringLiteral("r_guest"), QStringLiteral("reportjoin"));
    return xbase::padr(text(d, "reportjoin"), width);
}

selection_statement guest_selection::statement(const db::schema& schema, const selection_request& r)
{
    // Needs only the schema, no session. The pickup codes are unknown to the builder and would end
    // in its last branch, which is why run() takes them out first.
    return builder(schema, r).build();
}

long long guest_selection::run(db::session& s, const selection_request& r, const QString& alias)
{
    const QString join = join_of(r.def);
    if (join == u"70" || join == u"72" || join == u"74")
        return run_pickup(s, r, alias);
    // Built outside the try block: a query_error for a refused text already carries that text and
    // passes to the caller unchanged, while a db::error from running the statement is wrapped with
    // the SQL.
    const selection_statement st = statement(s.inst().tables(), r);
    try {
        return s.query(alias, st.sql, st.params).reccount();
    } catch (const db::error& e) {
        throw query_error(st.sql, QString::fromUtf8(e.what()));
    }
}

}  // namespace engines::statistics
