/*
 * Takes guests and their stays over from other installations into one house. run goes through the
 * sources: guest_pass reads a source's guests into memory, passes over those already linked and
 * looks for candidates for the others, which the match tests accept or reject. A guest is then
 * linked, inserted, counted as skipped or put to the caller. Afterwards fix_guestma and calc_stays
 * work from the links, and import_history_rows needs them to find the local guest of a stay. A
 * pass that fails or is stopped ends the run before these steps. The reason of a failure is kept
 * in problem_.
 */
#include "engines/guest_import.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include "data/schema_loader.h"
#include "engines/guest_numbers.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace guests {

namespace {

// Names are compared exactly, case included. The pointer leads into the row and holds only while
// that row lives unchanged.
const xbase::value* find(const import_row& r, const QString& f)
{
    for (const auto& [n, v] : r)
        if (n == f)
            return &v;
    return nullptr;
}

// A field that is missing or not text reads as an empty string, so comparisons built on this do
// not tell the two apart.
QString text(const import_row& r, const QString& f)
{
    const xbase::value* v = find(r, f);
    return v && v->is_text() ? v->text() : QString();
}

// The returned function keeps a reference to the row, so the row must outlive it; guest_pass
// leaves its rows in place while the tests run.
guest_fields fields_of(const import_row& r)
{
    return [&r](const QString& f) { return text(r, f); };
}

// The values are copied out, so the row stays usable after the cursor moves or its session ends.
import_row row_of(const db::cursor& c)
{
    import_row r;
    r.reserve(size_t(c.field_count()));
    for (int i = 0; i < c.field_count(); ++i)
        r.emplace_back(c.def().field(i).name, c.get(i));
    return r;
}

// The words of the candidate condition: the index that answers each, and how a candidate
// meets it.
struct word {
    const char* name;
    const char* tag;  // order of s_guest
    bool any_house;
};
const word words[] = {{"*SOUND", "soundl", true},   {"*STREET", "street", false}, {"*EMAIL", "email", false},
                      {"*MATCH1", "match1", false}, {"*MATCH2", "match2", false}, {"*ZIP", "zip", false},
                      {"*NATION1", "nation1", false}, {"*CRMID", "crmid", true}};

QString var_of(const word& w) { return QStringLiteral("w_") + QString::fromLatin1(w.name + 1).toLower(); }

// The key a word seeks for a source guest, and whether a candidate meets the word.
QString seek_key(const word& w, const import_row& src, const QString& house)
{
    // The key must have the form of the index named by the word's tag: soundex and crmid are
    // sought over all houses, the other keys start with the six characters of the house.
    const QString n = QString::fromLatin1(w.name);
    if (n == u"*SOUND")
        return xbase::soundex(text(src, QStringLiteral("lastname")));
    if (n == u"*CRMID")
        return text(src, QStringLiteral("crmid"));
    if (n == u"*STREET")
        return house + xbase::upper(text(src, QStringLiteral("street")));
    if (n == u"*EMAIL")
        return house + xbase::lower(text(src, QStringLiteral("email")));
    if (n == u"*MATCH1")
        return house + xbase::upper(text(src, QStringLiteral("match1")));
    if (n == u"*MATCH2")
        return house + xbase::upper(text(src, QStringLiteral("match2")));
    if (n == u"*ZIP")
        return house + text(src, QStringLiteral("zip"));
    return house + xbase::upper(text(src, QStringLiteral("nation1")));
}

// Has two uses in find_candidates: the first candidate that does not meet a word ends that word's
// range, and the results for all used words become the variables of the condition.
bool meets(const word& w, const import_row& c, const import_row& src, const QString& house)
{
    const QString n = QString::fromLatin1(w.name);
    const auto same = [&](const char* f) { return text(c, QString::fromLatin1(f)) == text(src, QString::fromLatin1(f)); };
    const bool here = text(c, QStringLiteral("org")) + text(c, QStringLiteral("firm")) == house;
    if (n == u"*SOUND")
        return xbase::soundex(text(c, QStringLiteral("lastname"))) == xbase::soundex(text(src, QStringLiteral("lastname")));
    // A candidate with a blank crmid or email does not meet that word, so two guests without one
    // are not taken for the same.
    if (n == u"*CRMID")
        return !text(c, QStringLiteral("crmid")).trimmed().isEmpty() && same("crmid");
    if (n == u"*STREET")
        return here && xbase::upper(text(c, QStringLiteral("street"))) == xbase::upper(text(src, QStringLiteral("street")));
    if (n == u"*EMAIL")
        return here && !text(c, QStringLiteral("email")).trimmed().isEmpty() &&
               xbase::lower(text(c, QStringLiteral("email"))) == xbase::lower(text(src, QStringLiteral("email")));
    if (n == u"*MATCH1")
        return here && same("match1");
    if (n == u"*MATCH2")
        return here && same("match2");
    if (n == u"*ZIP")
        return here && same("zip");
    return here && same("nation1");
}

// The condition with every word replaced by its variable (without regard to case).
QString with_variables(QString text, std::vector<const word*>& used)
{
    for (const word& w : words) {
        // The look-ahead keeps longer names whole: *ZIP is not found in *ZIPCODE. "*SOUND AND
        // *ZIP" becomes "w_sound AND w_zip", and both words go into used.
        const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(w.name)) + QStringLiteral("(?![A-Za-z0-9_])"),
                                    QRegularExpression::CaseInsensitiveOption);
        if (text.contains(re)) {
            used.push_back(&w);
            text.replace(re, var_of(w));
        }
    }
    return text;
}

// A condition compiled once and run over many rows: only the fields it names are bound.
class row_condition {
public:
    explicit row_condition(const QString& text) : text_(text.trimmed())
    {
        if (text_.isEmpty())
            return;
        // Compiling at construction lets guest_pass report a faulty condition before any guest is
        // read.
        program_ = expr::program::compile_expression(text_);
        const QString lower = text_.toLower();
        // Each word-like piece is taken as a name, function names and words in quoted text too. At
        // worst that binds a field more than needed. The pieces are lower case, and holds compares
        // them exactly with the row's field names.
        static const QRegularExpression name(QStringLiteral("[a-z_][a-z0-9_]*"));
        for (auto it = name.globalMatch(lower); it.hasNext();)
            names_ << it.next().captured(0);
        names_.removeDuplicates();
    }
    bool holds(const import_row& row, const std::vector<std::pair<QString, bool>>& flags = {}) const
    {
        if (text_.isEmpty())
            return true;
        expr::context ctx(framework::settings().values);
        for (const auto& [n, v] : row)
            if (names_.contains(n))
                ctx.set_variable(n, v);
        for (const auto& [n, v] : flags)
            ctx.set_variable(n, xbase::value(v));
        const xbase::value v = program_->run(ctx);
        // A result that is not logical counts as not met.
        return v.is_logical() && v.logical();
    }

private:
    QString text_;
    std::optional<expr::program> program_;
    QStringList names_;
};

// The candidates of a source guest: the index ranges of the words, narrowed by the rest.
std::vector<import_row> find_candidates(db::session& s_, const QString& house, const import_row& src, const row_condition& rest,
                                        const std::vector<const word*>& used)
{
    // link uses the same cursor and changes its order and position, so the order is set anew for
    // each word below.
    db::cursor* g = s_.find(QStringLiteral("imp_guest"));
    if (!g)
        g = &s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_guest"));
    std::vector<import_row> out;
    std::vector<long long> seen;
    for (const word* w : used) {
        const QString key = seek_key(*w, src, house);
        if (key.trimmed().isEmpty() || key == house)
            continue;  // an empty value draws nobody
        g->set_order(QString::fromLatin1(w->tag));
        for (bool on = g->seek(key, db::seek_mode::exact); on && !g->eof(); on = g->skip(1)) {
            import_row c = row_of(*g);
            if (!meets(*w, c, src, house))
                break;  // past the key's range
            // A guest found by several words is judged once, at the first word that reaches it.
            if (std::find(seen.begin(), seen.end(), g->recno()) != seen.end())
                continue;
            seen.push_back(g->recno());
            std::vector<std::pair<QString, bool>> flags;
            // All used words are worked out, not just the one that drew the row, because the
            // condition may join them in other ways than by or.
            for (const word* u : used)
                flags.emplace_back(var_of(*u), meets(*u, c, src, house));
            if (rest.holds(c, flags))
                out.push_back(std::move(c));
        }
    }
    return out;
}

}  // namespace

// The house is padded to three and three characters, the form in which it is compared and put into
// keys.
guest_import::guest_import(db::session& own, nelv& n, QString corg, QString cfirm, std::function<bool(const QString&)> allowed)
    : s_(own), n_(n), corg_(xbase::padr(corg, 3)), cfirm_(xbase::padr(cfirm, 3)), allowed_(std::move(allowed))
{
}

// Fixed in width and filled with zeros, month 3 as 03, which is the form stamp_of tries first.
QString guest_import::stamp_text(const xbase::datetime& t)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t.to_date().year(), 4, 10, QChar(u'0'))
        .arg(t.to_date().month(), 2, 10, QChar(u'0'))
        .arg(t.to_date().day(), 2, 10, QChar(u'0'))
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'));
}

xbase::datetime guest_import::stamp_of(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QDateTime iso = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (iso.isValid())
        return xbase::datetime::from_qdatetime(iso);
    // an older row in the display form of its time
    return xbase::ctot(t, framework::settings().values);
}

bool guest_import::checkpath(const QString& folder) const
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    // An error while looking counts as no installation, so one bad folder drops a single source,
    // not the whole list.
    try {
        return db::installation::exists(folder);
    } catch (const db::error&) {
        return false;
    }
}

std::vector<import_source> guest_import::sources()
{
    std::vector<import_source> out;
    s_.read_rows(QStringLiteral("SELECT org, firm, orgc, firmc, descript, fuser12, fuser11 FROM s_firm ORDER BY org, firm"), {},
                 [&](const std::vector<xbase::value>& r) {
                     const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(r[5].text().trimmed()));
                     if (r[5].text().trimmed().isEmpty() || !QDir::isAbsolutePath(folder))
                         return true;
                     // allowed_ is asked before the folder itself is looked at; without such a
                     // function every folder is admitted.
                     if ((allowed_ && !allowed_(folder)) || !checkpath(folder))
                         return true;
                     out.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text().trimmed(), folder, r[6].text()});
                     return true;
                 });
    return out;
}

// No row gives an empty optional, a blank row an empty text, and guest_pass tells them apart: a
// missing condition ends the pass, a blank selection accepts every guest, and a blank candidate
// condition is refused because it names no word.
std::optional<QString> guest_import::condition(const QString& code)
{
    std::optional<QString> out;
    s_.read_rows(QStringLiteral("SELECT control FROM c_code WHERE field = 'sql' AND code = ? AND delete <> 'Y' ORDER BY pool"),
                 {xbase::value(xbase::padr(code, 15))}, [&](const std::vector<xbase::value>& r) {
                     out = r[0].text().trimmed();
                     return false;
                 });
    return out;
}

bool guest_import::linked(const QString& org, const QString& firm, const QString& guest)
{
    bool any = false;
    s_.read_rows(QStringLiteral("SELECT guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                 {xbase::value(org), xbase::value(firm), xbase::value(guest)}, [&](const std::vector<xbase::value>&) {
                     any = true;
                     return false;
                 });
    return any;
}

// Leaves the saving to store, which writes the link together with the guest. insert and link call
// this first, since store expects imp_link to be open.
void guest_import::append_link(const QString& org, const QString& firm, const QString& guest, const import_row& src)
{
    db::cursor* a = s_.find(QStringLiteral("imp_link"));
    if (!a)
        a = &s_.open(QStringLiteral("s_guest_a"), QStringLiteral("imp_link"));
    a->append();
    const auto take = [&](const char* to, const char* from) {
        if (const xbase::value* v = find(src, QString::fromLatin1(from)))
            a->replace(QString::fromLatin1(to), *v);
    };
    a->replace(QStringLiteral("org"), xbase::value(org));
    a->replace(QStringLiteral("firm"), xbase::value(firm));
    a->replace(QStringLiteral("guest"), xbase::value(guest));
    take("suborg", "org");
    take("subfirm", "firm");
    take("subguest", "guest");
    take("subuser", "user");
    take("subcdate", "cdate");
    take("subwdate", "wdate");
    take("subname3", "name3");
    take("sublaststay", "last_stay");
    take("subguestma", "guestma");
    const xbase::value* stays = find(src, QStringLiteral("stays"));
    // From 900 upward the number of stays is taken as 0: 899 stays 899, 900 becomes 0.
    const long long n = stays && stays->is_numeric() ? stays->number().to_int() : 0;
    a->replace(QStringLiteral("substays"), xbase::value(n < 900 ? n : 0LL));
    // The master still has its number from the source here, so the link is marked for fix_guestma.
    a->replace(QStringLiteral("fix_gma"), xbase::value(!text(src, QStringLiteral("guestma")).trimmed().isEmpty()));
    a->replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
    a->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
}

bool guest_import::store(db::cursor& g)
{
    // the guest and its link, or neither
    try {
        // On an error the guard goes out of scope uncommitted before the handler runs. The handler
        // then drops the pending rows of both cursors, so that the next save does not write them.
        db::transaction_guard t(s_, QStringLiteral("s_guest, s_guest_a"));
        g.save(true);
        s_.at(QStringLiteral("imp_link")).save(true);
        t.commit();
        return true;
    } catch (const db::error& e) {
        g.revert_all();
        s_.at(QStringLiteral("imp_link")).revert_all();
        problem_ = e.message();
        return false;
    }
}

QString guest_import::insert(const import_row& src)
{
    db::cursor* g = s_.find(QStringLiteral("imp_new"));
    if (!g)
        g = &s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_new"));
    db::cursor& check = s_.find(QStringLiteral("imp_check")) ? *s_.find(QStringLiteral("imp_check"))
                                                               : s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_check"));
    // imp_check is a cursor apart from imp_new, so drawing a number does not move the cursor that
    // takes the new row.
    check.set_order(QStringLiteral("lkey"));
    const drawn_number number = draw_guest_number(n_, check, corg_, cfirm_);
    if (!number) {
        problem_ = QStringLiteral("Invalid key generated!");
        return {};
    }
    // These fields are set below or not taken over. guestma is left out because it holds a number
    // of the source, which means nothing here until fix_guestma has translated it.
    static const QStringList blank{QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("guest"), QStringLiteral("user"),
                                   QStringLiteral("cdate"), QStringLiteral("wdate"), QStringLiteral("guestma"), QStringLiteral("crmid"),
                                   QStringLiteral("pkey")};
    g->append();
    // Fields that the own s_guest does not have are passed over, so the two tables may differ in
    // structure.
    for (const auto& [f, v] : src)
        if (!blank.contains(f) && g->field_index(f) >= 0)
            g->replace(f, v);
    g->replace(QStringLiteral("org"), xbase::value(corg_));
    g->replace(QStringLiteral("firm"), xbase::value(cfirm_));
    g->replace(QStringLiteral("guest"), xbase::value(number.number));
    g->replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
    g->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    append_link(corg_, cfirm_, number.number, src);
    if (!store(*g))
        return {};
    return corg_ + cfirm_ + number.number;
}

// The candidate is a copied row, so its guest is sought again before writing; when it is no longer
// found, the result is an empty string.
QString guest_import::link(const import_row& c, const import_row& src)
{
    const QString org = text(c, QStringLiteral("org")), firm = text(c, QStringLiteral("firm")), guest = text(c, QStringLiteral("guest"));
    db::cursor* g = s_.find(QStringLiteral("imp_guest"));
    if (!g)
        g = &s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_guest"));
    g->set_order(QStringLiteral("lkey"));
    if (!g->seek(org + firm + guest, db::seek_mode::exact))
        return {};
    // user01 to user14 are overwritten only where the source has text; the local guest's other
    // fields are left as they are.
    for (int i = 1; i <= 14; ++i) {
        const QString f = QStringLiteral("user%1").arg(i, 2, 10, QChar(u'0'));
        if (!text(src, f).trimmed().isEmpty())
            g->replace(f, xbase::value(text(src, f)));
    }
    append_link(org, firm, guest, src);
    if (!store(*g))
        return {};
    return org + firm + guest;
}

// Returns -1 for a failure or a stop, 0 when source guests were gone through and 1 when there were
// none.
int guest_import::guest_pass(const import_source& src, const import_options& o, const ask_fn& ask)
{
    skipped_ = 0;
    const auto cand = condition(QStringLiteral("0"));
    const auto sel = condition(QStringLiteral("1"));
    if (!cand) {
        problem_ = QStringLiteral("SQL0: WHERE clause not found in c_code");
        return -1;
    }
    if (!sel) {
        problem_ = QStringLiteral("SQL1: WHERE clause not found in c_code");
        return -1;
    }
    std::vector<const word*> used;
    std::optional<row_condition> rest, selection;
    try {
        rest.emplace(with_variables(*cand, used));
        selection.emplace(*sel);
    } catch (const std::exception& e) {
        problem_ = QStringLiteral("SQL: ") + QString::fromUtf8(e.what());
        return -1;
    }
    if (used.empty()) {
        // without a word the candidates would be a scan of the whole file per source guest
        problem_ = QStringLiteral("SQL0: the candidate condition names none of the indexed words");
        return -1;
    }
    // the source, read only through SELECTs of a session of its own
    std::vector<import_row> source_guests;
    // All selected rows are taken into memory, so the foreign session is closed before anything is
    // written or asked.
    try {
        auto inst = data::schema_loader::open(src.folder);
        db::session other(inst);
        const xbase::datetime since = stamp_of(src.fuser11);
        QString sql = QStringLiteral("SELECT * FROM s_guest WHERE org = ? AND firm = ?");
        std::vector<xbase::value> params{xbase::value(src.orgc), xbase::value(src.firmc)};
        // With a stamp only guests changed after it are read, without one all guests of that
        // house.
        if (!since.empty()) {
            sql += QStringLiteral(" AND wdate > ?");
            params.emplace_back(since);
        }
        db::cursor& c = other.query(QStringLiteral("imp_source"), sql + QStringLiteral(" ORDER BY guest"), params);
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1)) {
            import_row r = row_of(c);
            if (selection->holds(r))
                source_guests.push_back(std::move(r));
        }
    } catch (const db::error& e) {
        problem_ = e.message();
        return -1;
    }
    // Loaded by the first pass and kept for the further sources; run clears both, so that changed
    // tests take effect at the next run.
    if (!tests_available_ && tests_.empty()) {
        std::vector<std::pair<QString, QString>> codes;
        s_.read_rows(QStringLiteral("SELECT code, control FROM c_code WHERE field = 'matchtest' AND delete <> 'Y' ORDER BY code"), {},
                     [&](const std::vector<xbase::value>& r) {
                         codes.emplace_back(xbase::rtrim(r[0].text()), r[1].text());
                         return true;
                     });
        tests_ = import_match::read_tests(codes, tests_available_);
    }
    int count = 0;
    bool aborted = false;
    for (const import_row& g : source_guests) {
        // A guest linked by an earlier run or source is passed over but still counted below, so
        // reading it again does not insert it twice.
        if (!linked(text(g, QStringLiteral("org")), text(g, QStringLiteral("firm")), text(g, QStringLiteral("guest")))) {
            std::vector<import_row> cs = find_candidates(s_, corg_ + cfirm_, g, *rest, used);
            // Starts as a present but empty text, which means go on. Only ask can turn it into an
            // empty optional, and that aborts the pass.
            std::optional<QString> result = QString();
            // With show_every the tests are not applied: each guest goes to ask with its
            // candidates, even when there are none, or is only counted as skipped when silent.
            if (o.show_every) {
                if (o.silent)
                    ++skipped_;
                else
                    result = ask ? ask(g, cs) : std::optional<QString>(QString());
            } else if (!cs.empty()) {
                std::vector<import_match::candidate> mc;
                for (const import_row& c : cs)
                    mc.push_back({fields_of(c), false});
                // mc has the order of cs, so the accepted index and the rejected marks apply to cs
                // as well.
                const int accepted = import_match::apply(tests_, tests_available_, mc, fields_of(g));
                std::vector<import_row> left;
                for (size_t i = 0; i < cs.size(); ++i)
                    if (!mc[i].rejected)
                        left.push_back(cs[i]);
                // An accepted candidate is linked even if others are left. When three candidates
                // are all rejected, the guest is inserted; when one is left undecided, the guest
                // is skipped or asked about.
                if (accepted >= 0)
                    link(cs[size_t(accepted)], g);
                else if (left.empty())
                    insert(g);
                else if (o.silent)
                    ++skipped_;
                else
                    result = ask ? ask(g, left) : std::optional<QString>(QString());
            } else {
                insert(g);
            }
            if (!result) {
                aborted = true;
                break;
            }
        }
        ++count;
        // the silent limit N stops after N-1 source guests (after the first when N is 1)
        if (o.silent && count + 1 >= qMax(1, o.stop_after)) {
            // With a limit of 5 this is reached at count 4, with 1 or less at count 1. The stop
            // counts as aborted, so the pass returns -1.
            aborted = true;
            break;
        }
    }
    if (aborted)
        return -1;
    return count != 0 ? 0 : 1;
}

// Turns master numbers of the sources into local ones. If a guest's link names source master 815,
// and the link of that 815 leads to local guest 1234, the guest's guestma becomes 1234.
void guest_import::fix_guestma()
{
    struct pending {
        QString org, firm, guest, suborg, subfirm, subguestma;
    };
    // The list is read in full first, as the loop below queries and updates the table it comes
    // from.
    std::vector<pending> list;
    s_.read_rows(QStringLiteral("SELECT org, firm, guest, suborg, subfirm, subguestma FROM s_guest_a WHERE fix_gma = ? AND subguestma <> ' '"),
                 {xbase::value(true)}, [&](const std::vector<xbase::value>& r) {
                     list.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].text()});
                     return true;
                 });
    for (const pending& p : list) {
        QString master;
        s_.read_rows(QStringLiteral("SELECT guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                     {xbase::value(p.suborg), xbase::value(p.subfirm), xbase::value(p.subguestma)}, [&](const std::vector<xbase::value>& r) {
                         master = r[0].text();
                         return false;
                     });
        if (master.isEmpty())
            continue;  // its master has no link yet: the next run tries again
        db::transaction_guard t(s_, QStringLiteral("s_guest, s_guest_a"));
        // The mark is cleared only when the guest row was updated, and in the same transaction, so
        // that both change or neither.
        if (s_.execute(QStringLiteral("UPDATE s_guest SET guestma = ? WHERE org = ? AND firm = ? AND guest = ?"),
                       {xbase::value(master), xbase::value(p.org), xbase::value(p.firm), xbase::value(p.guest)}) > 0)
            s_.execute(QStringLiteral("UPDATE s_guest_a SET fix_gma = ? WHERE org = ? AND firm = ? AND guest = ?"),
                       {xbase::value(false), xbase::value(p.org), xbase::value(p.firm), xbase::value(p.guest)});
        t.commit();
    }
}

void guest_import::calc_stays()
{
    // the guests of the form's house that have links: stays and last stay from their links
    db::transaction_guard t(s_, QStringLiteral("s_guest"));
    std::vector<std::pair<QString, std::pair<long long, xbase::value>>> sums;
    s_.read_rows(QStringLiteral("SELECT guest, SUM(substays), MAX(sublaststay) FROM s_guest_a WHERE org = ? AND firm = ? GROUP BY guest"),
                 {xbase::value(corg_), xbase::value(cfirm_)}, [&](const std::vector<xbase::value>& r) {
                     sums.push_back({r[0].text(), {r[1].is_numeric() ? r[1].number().to_int() : 0, r[2]}});
                     return true;
                 });
    // Links with 3 and 5 stays give 8. Guests without links are not in the sums and keep their
    // values; a maximum that is not a date is written as an empty date.
    for (const auto& [guest, v] : sums)
        s_.execute(QStringLiteral("UPDATE s_guest SET stays = ?, last_stay = ? WHERE org = ? AND firm = ? AND guest = ?"),
                   {xbase::value(v.first), v.second.is_date() ? v.second : xbase::value(xbase::date()), xbase::value(corg_),
                    xbase::value(cfirm_), xbase::value(guest)});
    t.commit();
}

int guest_import::run(const import_options& o, const ask_fn& ask)
{
    // Taken before the sources are read, so a row changed while the run goes on has a later time
    // than the stamp stored at the end.
    const xbase::datetime start = os::clock::now_value();
    tests_.clear();
    tests_available_ = false;
    // Becomes the status of the last source gone through; it is still -1 after the loop when there
    // was no source.
    int status = -1;
    std::vector<import_source> read;
    for (const import_source& src : sources()) {
        status = guest_pass(src, o, ask);
        // Returning here leaves the stamps of all sources as they were, so the next run reads the
        // same guests again and passes over the linked ones.
        if (status == -1)
            return -1;
        read.push_back(src);
    }
    if (status == -1)
        return -1;
    fix_guestma();
    calc_stays();
    // The stamp moves on only for a source whose history gave at least one row; otherwise the next
    // run starts from the old one.
    for (const import_source& src : read)
        if (import_history_rows(src))
            s_.execute(QStringLiteral("UPDATE s_firm SET fuser11 = ? WHERE org = ? AND firm = ?"),
                       {xbase::value(stamp_text(start)), xbase::value(src.org), xbase::value(src.firm)});
    return status;
}

bool guest_import::import_history_rows(const import_source& src)
{
    std::vector<import_row> rows;
    try {
        auto inst = data::schema_loader::open(src.folder);
        db::session other(inst);
        const xbase::datetime since = stamp_of(src.fuser11);
        db::cursor& c = other.query(QStringLiteral("imp_history"), QStringLiteral("SELECT * FROM s_guest_st WHERE wdate > ? ORDER BY wdate"),
                                    {xbase::value(since.empty() ? xbase::datetime::from_seconds(1) : since)});
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
            rows.push_back(row_of(c));
    } catch (const db::error& e) {
        problem_ = e.message();
        return false;
    }
    db::cursor* st = s_.find(QStringLiteral("imp_st"));
    if (!st)
        st = &s_.open(QStringLiteral("s_guest_st"), QStringLiteral("imp_st"));
    st->set_order(QStringLiteral("ident"));
    // org, firm, guest and user are not in the list: the first three come from the link, the last
    // from the source's user with a mark.
    static const QStringList copied{QStringLiteral("stayyear"), QStringLiteral("staymonth"), QStringLiteral("orgc"), QStringLiteral("firmc"),
                                    QStringLiteral("reg"), QStringLiteral("arrival"), QStringLiteral("departure"), QStringLiteral("total"),
                                    QStringLiteral("number"), QStringLiteral("regcode"), QStringLiteral("boardtype"), QStringLiteral("staytype"),
                                    QStringLiteral("room"), QStringLiteral("infoh"), QStringLiteral("ruser05h"), QStringLiteral("ident"),
                                    QStringLiteral("position"), QStringLiteral("type"), QStringLiteral("cdate"), QStringLiteral("wdate")};
    for (const import_row& r : rows) {
        QString local;
        s_.read_rows(QStringLiteral("SELECT org, firm, guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                     {xbase::value(text(r, QStringLiteral("org"))), xbase::value(text(r, QStringLiteral("firm"))),
                      xbase::value(text(r, QStringLiteral("guest")))},
                     [&](const std::vector<xbase::value>& l) {
                         local = l[0].text() + l[1].text() + l[2].text();
                         return false;
                     });
        const xbase::value* pos = find(r, QStringLiteral("position"));
        const long long position = pos && pos->is_numeric() ? pos->number().to_int() : 0;
        // A stay whose guest has no link is skipped, and so is a position outside 0 to 999, which
        // would not fit the three characters of the key.
        if (local.isEmpty() || position > 999 || position < 0)
            continue;
        const QString key = text(r, QStringLiteral("orgc")) + text(r, QStringLiteral("firmc")) + text(r, QStringLiteral("ident")) +
                            QString::number(position).rightJustified(3, u' ') + text(r, QStringLiteral("type"));
        // A row found under the key is overwritten, so a stay that is read again does not appear
        // twice.
        if (!st->seek(key, db::seek_mode::exact))
            st->append();
        for (const QString& f : copied)
            if (const xbase::value* v = find(r, f))
                st->replace(f, *v);
        st->replace(QStringLiteral("org"), xbase::value(local.left(3)));
        st->replace(QStringLiteral("firm"), xbase::value(local.mid(3, 3)));
        st->replace(QStringLiteral("guest"), xbase::value(local.mid(6)));
        // The source's user fills nine characters and a star follows as the tenth.
        st->replace(QStringLiteral("user"), xbase::value(xbase::padr(text(r, QStringLiteral("user")), 9) + u'*'));
        // Each row is saved by itself: one that fails is reverted and its reason kept, while the
        // rest go on.
        try {
            st->save_row(true);
        } catch (const db::error& e) {
            st->revert_row();
            problem_ = e.message();
        }
    }
    return !rows.empty();
}

}  // namespace guests
