/*
 * Finds the guests behind a caller's telephone number and opens their windows. The line's events
 * and the calls of poll and tick drive caller_id, which decides when a number is looked up, asks
 * the finder it was given and hands the guests to caller_actions. find_callers searches s_guest:
 * the number and the stored telephone fields go through the same configured expression and match
 * when their 20-character keys are equal. It reads through an index tag built on that expression
 * if there is one and walks the table otherwise.
 */
#include "engines/guests/caller_id.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <tuple>
#include <utility>

#include "framework/house_key.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/key_rows.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

caller_actions::~caller_actions() = default;

// A field without a row keeps the default of caller_settings. Numbers that cannot be read become
// 0: a showmax of "abc" gives 0, and caller_id::find then opens nothing and reports every guest
// through too_many.
caller_settings read_caller_settings(db::session& s)
{
    caller_settings c;
    s.read_rows(QStringLiteral("SELECT field, control FROM c_code WHERE pool = ' ' AND form = 'x_callerid' AND "
                               "code = ' '"),
                {}, [&](const std::vector<xbase::value>& r) {
                    const QString f = r[0].text().trimmed();
                    const QString v = r[1].text().trimmed();
                    if (f == QLatin1String("idxphone"))
                        c.idxphone = v;
                    else if (f == QLatin1String("idxphone2"))
                        c.idxphone2 = v;
                    else if (f == QLatin1String("idxorgfirm"))
                        c.all_houses = v == QLatin1String("Y");
                    else if (f == QLatin1String("showform") && !v.isEmpty())
                        c.showform = v.at(0).toUpper();
                    else if (f == QLatin1String("showmax"))
                        c.showmax = v.toInt();
                    else if (f == QLatin1String("showonring"))
                        c.showonring = v == QLatin1String("Y");
                    else if (f == QLatin1String("showtabgst"))
                        c.showtabgst = v.toInt();
                    else if (f == QLatin1String("showtabres"))
                        c.showtabres = v.toInt();
                    return true;
                });
    return c;
}

bool valid_caller_number(const QString& number)
{
    if (number.isEmpty() || number.size() > 32)
        return false;
    // Nothing is trimmed or dropped here: "+4930123" is valid, "+49 30123" is not because of its
    // blank.
    return std::all_of(number.begin(), number.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#';
    });
}

namespace {

// One compiled expression, run with the field bound to each value in turn.
class key_expression {
public:
    key_expression(const QString& expression, const QString& field)
        : field_(field.toLower()), tag_key_(phone_tag_key(expression))
    {
        // An expression that does not compile leaves p_ empty instead of throwing; valid() then
        // tells it and key() gives nullopt for every value.
        try {
            p_.emplace(expr::program::compile_expression(expression.trimmed()));
        } catch (const std::exception&) {
            p_.reset();
        }
    }
    bool valid() const { return p_.has_value(); }
    // The key of a phone tag built on this expression.
    const QString& tag_key() const { return tag_key_; }
    // Trimming, capitals and the width of 20 must stay in step with phone_tag_key, or a seek of
    // this key misses the tag's rows. A result that is no text, or an error while running, gives
    // nullopt, which never equals a wanted key.
    std::optional<QString> key(const QString& value)
    {
        if (!p_)
            return std::nullopt;
        try {
            ctx_.set_variable(field_, xbase::value(value));
            const xbase::value v = p_->run(ctx_);
            if (!v.is_text())
                return std::nullopt;
            return xbase::padr(v.text().trimmed().toUpper(), 20);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    QString field_;
    QString tag_key_;
    std::optional<expr::program> p_;
    expr::context ctx_;
};

// The compiled expressions of the last lookups, with their contexts: a window looks every
// call up in the same one or two (its settings for phone and phone2), and compiling one
// costs more than the seek of the number.
key_expression& kept_key_expression(const QString& expression, const QString& field)
{
    struct kept {
        QString expression, field;
        std::unique_ptr<key_expression> k;
    };
    // Each thread has its own list, so no lock is needed. The reference returned survives a
    // growing list, as the object sits behind a unique_ptr, but not the removal of its entry: four
    // later lookups of other expressions drop it.
    thread_local std::vector<kept> list;
    for (kept& e : list)
        if (e.expression == expression && e.field == field)
            return *e.k;
    if (list.size() >= 4)
        list.erase(list.begin());
    list.push_back({expression, field, std::make_unique<key_expression>(expression, field)});
    return *list.back().k;
}

}  // namespace

std::optional<QString> caller_key(const QString& expression, const QString& field, const QString& number)
{
    if (!valid_caller_number(number))
        return std::nullopt;
    key_expression k(expression, field);
    return k.key(number);
}

namespace {

bool phone_tag_name(const QString& name) { return name == QLatin1String("phone") || name == QLatin1String("phone2"); }

const QString guest_table = QStringLiteral("s_guest");
const QString lookup_alias = QStringLiteral("s_guest_callerid");

}  // namespace

// The expression "phone" gives PADR(UPPER(ALLTRIM(phone)), 20)+org+firm. The house stands last so
// that the first 20 characters alone find a number in every house. find_callers compares this text
// with the tag's key, so after a change here tags already built go unused until they are built
// again.
QString phone_tag_key(const QString& expression)
{
    return QStringLiteral("PADR(UPPER(ALLTRIM(%1)), 20)+org+firm").arg(expression.trimmed());
}

QString phone_tag(const db::session& s, const QString& name)
{
    for (const db::tag_def& t : s.inst().added_tags(guest_table))
        if (t.name == name.toLower())
            return t.key;
    return {};
}

bool may_build_phone_tags(const QString& seclevel) { return framework::security_level::at_least(seclevel, u"30"); }

// Returns an empty text on success and a message otherwise. The checks run before anything is
// changed; a db::error becomes a message, other exceptions go on to the caller.
QString build_phone_tag(db::session& s, const QString& name, const QString& expression, const QString& seclevel)
{
    const QString n = name.toLower();
    if (!may_build_phone_tags(seclevel))
        return QStringLiteral("Only security level 30 builds the index %1.").arg(n);
    if (!phone_tag_name(n))
        return QStringLiteral("The index %1 is not an index of the telephone fields.").arg(name);
    if (!key_expression(expression, n).valid())
        return QStringLiteral("The expression %1 cannot be read.").arg(expression.trimmed());
    try {
        db::tag_def t;
        t.name = n;
        t.key = phone_tag_key(expression);
        s.inst().add_tag(guest_table, t);
        s.forget_added_tags();
        if (s.find(lookup_alias))
            s.close(lookup_alias);  // opened again on the new tag
    } catch (const db::error& e) {
        return QStringLiteral("The index %1 was not built: %2").arg(n, e.cause());
    }
    return {};
}

// Gives an empty text on success, as build_phone_tag does. Lookups still work without the tag,
// since find_callers then walks the table.
QString remove_phone_tag(db::session& s, const QString& name, const QString& seclevel)
{
    const QString n = name.toLower();
    if (!may_build_phone_tags(seclevel))
        return QStringLiteral("Only security level 30 removes the index %1.").arg(n);
    if (!phone_tag_name(n))
        return QStringLiteral("The index %1 is not an index of the telephone fields.").arg(name);
    try {
        s.inst().remove_tag(guest_table, n);
        s.forget_added_tags();
        if (s.find(lookup_alias))
            s.close(lookup_alias);
    } catch (const db::error& e) {
        return QStringLiteral("The index %1 was not removed: %2").arg(n, e.cause());
    }
    return {};
}

// Both ways of searching give the guests in order of org, firm and guest. An invalid number, a
// blank expression or a blank key gives an empty list, the same as no match.
std::vector<found_guest> find_callers(db::session& s, const QString& expression, const QString& field,
                                      const QString& number, const framework::house_key& house, bool all_houses)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<found_guest> out;
    if (!valid_caller_number(number) || expression.trimmed().isEmpty())
        return out;
    key_expression& k = kept_key_expression(expression, field);
    const std::optional<QString> want = k.key(number);
    // A blank key would match every row whose field gives a blank key too, so it counts as no
    // number.
    if (!want || want->trimmed().isEmpty())
        return out;
    // This name is pasted into the statement's text below; mapping field to one of two fixed names
    // keeps it a column name whatever is passed in.
    const QString f = field.toLower() == QLatin1String("phone2") ? QStringLiteral("phone2") : QStringLiteral("phone");
    // Through the field's tag when it is built on this expression: a seek of the key (a value,
    // never a text of the statement) and the rows that carry it. The cursor stays open for the
    // next call; one that knew a tag since removed is opened again, and so is one opened
    // before another program built or changed a tag: asked after the read, so that on the
    // files a read of a file no commit reached since the last call needs no look at the
    // catalogue, and a read through a tag that moved is made again on the new tags.
    bool opened = false;  // a cursor opened in this call knows the tags as they are
    // The first round may use a cursor left from an earlier call; if its tags moved or its read
    // failed, it is closed and the second round opens a new one. When no round returns, the walk
    // below answers.
    for (int attempt = 0; attempt < 2; ++attempt) {
        db::cursor* c = s.find(lookup_alias);
        if (!c) {
            s.added_tags_moved(guest_table);  // the tags as they are now, read by the open below
            c = &s.open(guest_table, lookup_alias);
            opened = true;
        }
        const auto moved = [&] {
            if (opened || !s.added_tags_moved_after_read(guest_table))
                return false;
            out.clear();
            s.close(lookup_alias);
            return true;
        };
        const db::tag_def* tag = c->def().tag(f);
        if (!tag || tag->key.compare(k.tag_key(), Qt::CaseInsensitive) != 0)
            break;  // the walk, asked after it
        try {
            c->set_order(f);
            const int fi = c->index_of(f), oi = c->index_of(QStringLiteral("org")), ni = c->index_of(QStringLiteral("firm")),
                      gi = c->index_of(QStringLiteral("guest"));
            const QString start = all_houses ? *want : *want + framework::house_key(org, firm).key();
            // The run of the key read from the tag's index alone, up to the entry past it. A
            // row of the run is taken only when its fields give the key again: one written
            // beside the layer keeps its old key in the tag and is passed over.
            const long long n = db::read_key_rows(*c, start, {fi, oi, ni, gi}, [&](const std::vector<xbase::value>& r) {
                const QString& o = r[1].text();
                const QString& h = r[2].text();
                if ((all_houses || (o == org && h == firm)) && k.key(r[0].text()) == want)
                    out.push_back({o, h, r[3].text()});
                return true;
            });
            if (n < 0)
                break;  // house codes that are not whole fields: the walk compares them
        } catch (const db::error&) {
            // Rows taken before the error are dropped, or the retry or the walk would list them
            // twice.
            out.clear();
            s.close(lookup_alias);
            continue;
        }
        if (moved())
            continue;
        // The tag's key ends with the house and says nothing of guest, so the order is made here
        // to equal the walk's ORDER BY.
        std::sort(out.begin(), out.end(), [](const found_guest& a, const found_guest& b) {
            return std::tie(a.org, a.firm, a.guest) < std::tie(b.org, b.firm, b.guest);
        });
        return out;
    }
    const QString sql = QStringLiteral("SELECT org, firm, guest, ") + f + QStringLiteral(" FROM s_guest WHERE ") + f +
                        QStringLiteral(" <> ' '") +
                        (all_houses ? QString() : QStringLiteral(" AND org = ? AND firm = ?")) +
                        QStringLiteral(" ORDER BY org, firm, guest");
    std::vector<xbase::value> params;
    if (!all_houses)
        params = {xbase::value(org), xbase::value(firm)};
    s.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        if (k.key(r[3].text()) == want)
            out.push_back({r[0].text(), r[1].text(), r[2].text()});
        return true;
    });
    // The repeat goes one level deep at most: with the alias closed, the inner call opens its own
    // cursor, sets opened and skips this branch.
    if (!opened && s.added_tags_moved_after_read(guest_table)) {
        // another program built or changed a tag meanwhile: once more on a cursor that knows it
        s.close(lookup_alias);
        return find_callers(s, expression, field, number, house, all_houses);
    }
    return out;
}

std::vector<stay_row> stays_of(db::session& s, const found_guest& g)
{
    std::vector<stay_row> rows;
    s.read_rows(QStringLiteral("SELECT orgc, firmc, ident, position, arrival FROM s_guest_st WHERE org = ? AND firm = ? AND guest = ?"),
                {xbase::value(g.org), xbase::value(g.firm), xbase::value(g.guest)}, [&](const std::vector<xbase::value>& r) {
                    // orgc and firmc are joined into one house key, the form choose_stay compares
                    // with its houses. An arrival with a time loses the time, and a null one
                    // becomes the empty date.
                    rows.push_back({framework::house_key(r[0].text(), r[1].text()).key(), r[2].text(), int(r[3].number().to_int()),
                                    r[4].is_date() ? r[4].as_date() : r[4].is_null() ? xbase::date() : r[4].as_datetime().to_date()});
                    return true;
                });
    return rows;
}

// The user's row wins in whatever order the rows come: it overwrites a value from devicepos, while
// a devicepos row counts only as long as stored is empty. An empty pos matches no row.
QString stored_device(db::session& s, const QString& user, const QString& pos)
{
    QString stored;
    s.read_rows(QStringLiteral("SELECT field, code, control FROM c_code WHERE pool = ' ' AND form = 'x_callerid' "
                               "AND field IN ('deviceuser', 'devicepos')"),
                {}, [&](const std::vector<xbase::value>& r) {
                    const QString field = r[0].text().trimmed(), code = r[1].text().trimmed();
                    if (field == u"deviceuser" && code == user)
                        stored = r[2].text().left(3);
                    else if (field == u"devicepos" && stored.isEmpty() && !code.isEmpty() && code == pos)
                        stored = r[2].text().left(3);
                    return true;
                });
    return stored;
}

// Updates the row if there is one and leaves its descriptions alone, else inserts it with new
// ones. Failing writes have results of their own, but an error of the COUNT query is outside the
// try blocks and reaches the caller.
device_stored store_default_device(db::session& s, bool for_user, const QString& code, const QString& device, const QString& user)
{
    const QString field = for_user ? QStringLiteral("deviceuser") : QStringLiteral("devicepos");
    const xbase::value now(os::clock::now_value());
    const std::vector<xbase::value> key{xbase::value(QStringLiteral("x_callerid")), xbase::value(field), xbase::value(code)};
    bool exists = false;
    s.read_rows(QStringLiteral("SELECT COUNT(*) FROM c_code WHERE pool = ' ' AND form = ? AND field = ? AND code = ?"), key,
                [&](const std::vector<xbase::value>& r) {
                    exists = r[0].number().to_int() > 0;
                    return false;
                });
    try {
        if (exists) {
            s.execute(QStringLiteral("UPDATE c_code SET control = ?, cdate = ?, user = ? WHERE pool = ' ' AND form = ? AND "
                                     "field = ? AND code = ?"),
                      {xbase::value(device), now, xbase::value(user), key[0], key[1], key[2]});
            return device_stored::stored;
        }
    } catch (const std::exception&) {
        return device_stored::not_updated;
    }
    try {
        s.execute(QStringLiteral("INSERT INTO c_code (pool, form, field, code, control, wdate, user) VALUES (' ', ?, ?, ?, ?, ?, ?)"),
                  {key[0], key[1], key[2], xbase::value(device), now, xbase::value(user)});
    } catch (const std::exception&) {
        return device_stored::not_added;
    }
    const QString text = for_user ? QStringLiteral("Default device for user") : QStringLiteral("Default device for POS");
    try {
        // Runs after the insert into c_code, so descriptions_not_added means that the statement
        // for the device itself went through.
        for (const auto& [language, cnt] : {std::pair{QStringLiteral("D "), 0}, std::pair{QStringLiteral("E "), 1}})
            s.execute(QStringLiteral("INSERT INTO c_code_d (pool, form, field, code, language, descript, cnt, wdate, user) "
                                     "VALUES (' ', ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {key[0], key[1], key[2], xbase::value(language), xbase::value(text), xbase::value(cnt), now,
                       xbase::value(user)});
    } catch (const std::exception&) {
        return device_stored::descriptions_not_added;
    }
    return device_stored::stored;
}

// Takes the nearest arrival from today on, else the latest before today. With today 10 May and
// arrivals on 8 May (position 2), 12 May (position 0) and 20 May (position 3), the 12th is nearest
// but has position 0, so the 8th is returned and the 20th is never considered. An empty houses
// list lets every house count.
std::optional<stay_row> choose_stay(const std::vector<stay_row>& rows, const xbase::date& today,
                                    const QStringList& houses)
{
    const auto counts = [&](const stay_row& r) { return houses.isEmpty() || houses.contains(r.house); };
    const stay_row* next = nullptr;
    for (const stay_row& r : rows)
        if (counts(r) && !r.arrival.empty() && r.arrival >= today && (!next || r.arrival < next->arrival))
            next = &r;
    if (!next || next->position == 0) {
        next = nullptr;
        for (const stay_row& r : rows)
            if (counts(r) && r.arrival < today && (!next || r.arrival > next->arrival))
                next = &r;
    }
    // A latest past stay with position 0 gives nullopt, even if an earlier one has a position.
    if (!next || next->position == 0)
        return std::nullopt;
    return *next;
}

caller_id::caller_id(devices::telephone_line& line, caller_settings s, finder find, caller_actions& act)
    : line_(line), set_(std::move(s)), find_(std::move(find)), act_(act)
{
    // The listener captures this, so the object must stay alive and at its address as long as the
    // line can raise events.
    line_.set_listener([this](devices::telephone_line::event e, int call) { on_event(e, call); });
}

// A call can raise several events with the same number; number_ remembers the one handled, so they
// start one lookup. The end of the call clears it, and a second call from the same number is
// handled again.
void caller_id::on_event(devices::telephone_line::event e, int)
{
    using ev = devices::telephone_line::event;
    if (e == ev::call_ended || e == ev::disconnected) {
        number_.clear();
        waiting_ = false;
        return;
    }
    const QString n = line_.caller_number().trimmed();
    if (n.isEmpty() || n == number_)
        return;  // no number yet, or another event of the same call came first
    number_ = n;
    shown_ = 0;
    if (!valid_caller_number(n))
        return;  // shown, never looked up
    // Without showonring the lookup waits until poll sees the call answered.
    if (set_.showonring)
        look_up();
    else
        waiting_ = true;
}

void caller_id::poll()
{
    if (!waiting_)
        return;
    if (!line_.call_active()) {
        waiting_ = false;  // ended unanswered: nothing looked up
        return;
    }
    if (line_.connected_at().isValid()) {
        // Cleared before the lookup, so a poll that comes in while windows are being opened does
        // not start a second one.
        waiting_ = false;
        look_up();
    }
}

// Covers a call whose end raised no event: otherwise number_ would stay, and the next call from
// the same number would be taken for the old one.
void caller_id::tick()
{
    if (!line_.call_active()) {
        number_.clear();
        waiting_ = false;
    }
}

// A blank expression switches its field off. Both fields share shown_, so showmax limits the two
// together.
void caller_id::look_up()
{
    if (!set_.idxphone.trimmed().isEmpty())
        find(QStringLiteral("phone"));
    if (!set_.idxphone2.trimmed().isEmpty())
        find(QStringLiteral("phone2"));
}

void caller_id::find(const QString& field)
{
    for (const found_guest& g : find_(field, number_)) {
        // The loop goes on past the limit, so too_many is called for each guest left over: with
        // showmax 2 and four guests found, two are opened and two are reported, if both windows
        // open.
        if (shown_ >= set_.showmax) {
            act_.too_many(set_.showmax, number_);
            continue;
        }
        bool guest_form = false;
        if (set_.showform == u'G' || set_.showform == u'B') {
            guest_form = act_.open_guest(g, set_.showtabgst, shown_);
            if (guest_form)
                ++shown_;
        }
        // With B only the guest form is counted, so a guest with both windows takes one place of
        // showmax; with R the stay is counted, and only when open_stay returns true.
        if (set_.showform == u'R' || set_.showform == u'B')
            if (act_.open_stay(g, set_.showtabres, guest_form, shown_) && set_.showform == u'R')
                ++shown_;
    }
}

}  // namespace engines::guests
