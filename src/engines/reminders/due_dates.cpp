#include "engines/reminders/due_dates.h"

#include <algorithm>
#include <vector>
#include <map>

#include "data/schema_loader.h"
#include "engines/availability/f_freebeds.h"
#include "engines/common/keyed_reads.h"
#include "engines/prices/cash_balance.h"
#include "engines/prices/cash_program.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/field_def.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::reminders {

namespace {

using xbase::s;

const QString dates_alias = QStringLiteral("dd_dates");
const QString write_alias = QStringLiteral("dd_dates1");
const QString firm_alias = QStringLiteral("dd_firm");
const QString reser_alias = QStringLiteral("dd_reser");

// A filter's run is bounded far below what a configuration script may take: it runs per row.
constexpr int64_t filter_steps = 20000;
constexpr int64_t filter_memory = 1 << 20;

bool is_prepayment(const QString& type) { return type == u"10" || type == u"15" || type == u"17"; }

xbase::decimal larger_of_zero(const xbase::decimal& d) { return d < xbase::decimal(0) ? xbase::decimal(0) : d; }

}  // namespace

due_dates::context due_dates::context::signed_on(const framework::globals& g, bool automode,
                                                 const xbase::decimal& euroround)
{
    context c;
    c.automode = automode;
    c.euroround = euroround;
    c.user = g.user.g_user;
    c.seclevel = g.user.g_seclevel;
    c.limitfirm = g.user.g_limitfirm;
    c.user_house = framework::house_key(g.user.g_userorg, g.user.g_userfirm);
    c.house = framework::house_key(g.inst.g_org, g.inst.g_firm);
    c.r_firm = g.user.g_r_firm;
    c.cash_link = !g.inst.g_nelvpos_pa.trimmed().isEmpty();
    c.now = os::clock::now_value();
    c.today = os::clock::today();
    c.state = &g;
    return c;
}

xbase::decimal due_dates::open_prepayment(int kind, const amounts& a, const xbase::decimal& received, const QString& received_c,
                                          const exchange_fn& exchange)
{
    const xbase::decimal r1 = exchange(received, received_c, a.pinad1c);
    if (kind == 1)
        return larger_of_zero(a.pinad1 - r1);
    if (kind == 2) {
        const xbase::decimal w = a.pinad1 - r1;
        return w < xbase::decimal(0) ? larger_of_zero(a.pinad2 + exchange(w, a.pinad1c, a.pinad2c)) : a.pinad2;
    }
    const xbase::decimal w = a.pinad1 + exchange(a.pinad2, a.pinad2c, a.pinad1c) - r1;
    return w < xbase::decimal(0) ? larger_of_zero(a.pinad3 + exchange(w, a.pinad1c, a.pinad3c)) : a.pinad3;
}

struct due_dates::state {
    db::cursor* dates = nullptr;
    db::cursor* firm = nullptr;
    db::cursor* reser = nullptr;
    std::unique_ptr<f_freebeds> freebeds;
};

due_dates::due_dates(db::session& ss, nelv& config) : s_(ss), config_(config), d_(std::make_unique<state>())
{
    auto open = [&](const QString& table, const QString& alias, const QString& order) -> db::cursor& {
        db::cursor& c = s_.is_open(alias) ? s_.at(alias) : s_.open(table, alias);
        c.set_order(order);
        return c;
    };
    d_->dates = &open(s("s_dates"), dates_alias, s("termdate"));
    d_->firm = &open(s("s_firm"), firm_alias, s("lkey"));
    d_->reser = &open(s("s_reser"), reser_alias, s("lkey"));
}

// The cursor a write finds its row in, opened by the first write (most fills write nothing).
db::cursor& due_dates::writer()
{
    if (!s_.is_open(write_alias))
        s_.open(s("s_dates"), write_alias, db::buffering::row).set_order(s("lkey"));
    return s_.at(write_alias);
}

due_dates::~due_dates()
{
    for (const QString& a : {dates_alias, write_alias, firm_alias, reser_alias})
        if (s_.is_open(a))
            s_.close(a);
}

std::vector<xbase::value> due_dates::lkey_of(const row& r) { return {r.org, r.firm, r.ident, r.datetype, r.termdate}; }

namespace {

// The user's filter over the due rows: for the user, else the security level, else the blank
// code. It reads the row, its reservation and its house, never changes them, and runs within
// bounds far below a configuration script's: it runs per row.
class row_filter {
public:
    // `position` puts a cursor on the row looked at before the filter first reads it.
    row_filter(nelv& config, const due_dates::context& c, db::session& session, db::cursor& dates, db::cursor& reser, db::cursor& firm,
               std::function<void(db::cursor*)> position)
    {
        for (const QString& who : {c.user, c.seclevel, QString()})
            if (config.code(s("user"), xbase::value(who))) {
                condition_ = xbase::rtrim(config.control());
                break;
            }
        if (condition_.trimmed().isEmpty())
            return;
        expr::syntax_error error(0, QString());
        program_ = expr::program::try_compile(condition_, expr::program::mode::expression, &error);
        if (program_.empty()) {
            broken_ = true;
            error_ = error.message();
        }
        eval_ = std::make_unique<expr::context>(session.settings());
        eval_->set_step_limit(filter_steps);
        eval_->set_memory_limit(filter_memory);
        eval_->set_macros(false);
        eval_->set_type_function(false);
        eval_->set_clock([] { return os::clock::now(); });
        db::cursor* const row_c = &dates;
        db::cursor* const reser_c = &reser;
        db::cursor* const firm_c = &firm;
        eval_->add_resolver([row_c, reser_c, firm_c, position](const expr::name_ref& nr) -> expr::binding_ptr {
            db::cursor* src = nullptr;
            QString field;
            if (nr.parts.size() == 1) {
                src = row_c;
                field = nr.parts[0];
            } else if (nr.parts.size() == 2) {
                field = nr.parts[1];
                if (nr.parts[0].compare(s("s_dates"), Qt::CaseInsensitive) == 0)
                    src = row_c;
                else if (nr.parts[0].compare(s("s_reser"), Qt::CaseInsensitive) == 0)
                    src = reser_c;
                else if (nr.parts[0].compare(s("s_firm"), Qt::CaseInsensitive) == 0)
                    src = firm_c;
            }
            if (!src || src->field_index(field) < 0)
                return nullptr;
            // read only: the filter sees the rows, it never changes them
            return expr::make_binding([src, field, position] {
                position(src);
                return src->eof() || src->bof() ? src->def().field(src->field_index(field)).blank() : src->get(field);
            });
        });
        if (c.state)
            eval_->add_resolver(framework::globals_resolver(*c.state));
    }

    bool holds()
    {
        if (!eval_)
            return true;
        if (broken_) {
            ++failures_;
            return false;
        }
        try {
            const xbase::value v = program_.run(*eval_);
            return v.is_logical() && v.logical();
        } catch (const expr::runtime_error& e) {
            failed(QString::fromStdString(e.what()));
        } catch (const db::error& e) {
            failed(QString::fromStdString(e.what()));
        }
        return false;
    }

    bool broken() const { return broken_; }
    // whether there is a condition to hold (it may read the row's house)
    bool active() const { return eval_ != nullptr; }
    int failures() const { return failures_; }

    // One run-log line for the rows the filter failed on.
    void log() const
    {
        if (failures_ > 0 || broken_)
            framework::run_log::write(s("a_dates"), QStringLiteral("the user filter \"%1\" failed on %2 due dates and left them out: %3")
                                                        .arg(condition_.trimmed())
                                                        .arg(failures_)
                                                        .arg(error_));
    }

private:
    void failed(const QString& why)
    {
        if (error_.isEmpty())
            error_ = why;
        ++failures_;
    }

    QString condition_, error_;
    expr::program program_;
    std::unique_ptr<expr::context> eval_;
    bool broken_ = false;
    int failures_ = 0;
};

}  // namespace

// One fill's walk over the due rows: which rows the user sees, and for each kind of row
// whether it is still open, settled, or settled long enough ago to be closed.
class due_dates::walk {
public:
    walk(due_dates& dd, const context& c, fill_result& out)
        : dd_(dd), c_(c), out_(out), d_(*dd.d_), dates_(*d_.dates), firm_(*d_.firm), reser_(*d_.reser),
          own_(c.user_house.key()), deflt_(c.house.key()), has_own_(!c.user_house.blank())
    {
    }

    // The rows due of one house (its key) or of every house (an empty text); the settled old ones after
    // the walk, each under its reservation's and its own lock (a lock refused leaves it open).
    void run(const QString& house)
    {
        row_filter filter(dd_.config_, c_, dd_.s_, dates_, reser_, firm_, [this](db::cursor* c) { position(c); });
        out_.filter_broken = filter.broken();
        {
            // the walk reads the files in one read transaction (locked and checked once, one state seen),
            // the configuration's kept lookups (type names, exchange rates) checked once too
            db::read_transaction walk(dd_.s_);
            nelv::call lookups(dd_.config_);
            size_t read = 0;
            due_rows due = read_due(house, read);
            read_first_paths(due);
            out_.rows.reserve(out_.rows.size() + read);  // a due row lists at most one row
            for (std::vector<due_row>& block : due)
                for (due_row& d : block)
                    step(d, house, filter);
        }
        for (const row& r : to_close_) {
            if (dd_.close(r) == outcome::written)
                ++out_.closed;
            else
                ++out_.close_refused;
        }
        out_.filter_failures = filter.failures();
        filter.log();
    }

private:
    // A due row as the walk reads it, with what its type's rule needs of its reservation
    // (found when `with_head`): the amounts and currencies of its prepayment, of a credit row
    // its credit, of a waiting-list row the guest; the others are left empty.
    struct due_row {
        long long recno = 0;
        QString org, firm, ident, datetype, remindl, terminfo;
        xbase::datetime termdate;
        bool autoctrl = false, with_head = false;
        xbase::date remindd;
        QString match1, match2, reg, guest_r, guest_i, pinadc, pinad1c, pinad2c, pinad3c, creditc;
        xbase::datetime arrival;
        xbase::date departure, creditdue;
        xbase::decimal pinad, pinad1, pinad2, pinad3, creditopen;
    };
    // Rows of about 700 bytes each, thousands of them, kept in blocks as they come: a
    // vector's growth would move every row read so far and touch fresh pages, and a deque
    // takes an allocation of its own for each row of that size.
    static constexpr size_t rows_a_block = 64;
    using due_rows = std::vector<std::vector<due_row>>;

    // The open rows due now in the order of the list (the termdate order, of one house its
    // dueopen order: both list the open rows only), each with its reservation: one read that
    // joins them. `read` counts
    // them and the first open row due later, where a walk in that order stops.
    due_rows read_due(const QString& house, size_t& count)
    {
        // the tags read hold the open rows only (closed is false on every row); a row without a
        // reservation reads its head's columns as null
        const QString select = s("SELECT d._recno, d.org, d.firm, d.ident, d.datetype, d.termdate, d.autoctrl, d.remindd, "
                                 "d.remindl, d.terminfo, r.match1, r.reg, r.guest_r, r.departure, r.creditdue, r.pinad, "
                                 "r.pinadc, r.pinad1, r.pinad1c, r.pinad2, r.pinad2c, r.pinad3, r.pinad3c, r.creditopen, r.creditc%2 "
                                 "FROM s_dates d INDEXED BY %1 LEFT JOIN s_reser r ON r.org = d.org AND r.firm = d.firm AND r.ident = d.ident ")
                                   .arg(house.isEmpty() ? s("termdate") : s("dueopen"), dd_.read_heads ? s(", r.match2, r.arrival, r.guest_i") : QString());
        std::vector<xbase::value> params;
        QString where;
        if (house.isEmpty()) {
            where = s("WHERE d.termdate <= ? ");
        } else {
            where = s("WHERE d.org = ? AND d.firm = ? AND d.termdate <= ? ");
            const framework::house_key here = framework::house_key::of_key(house);
            params = {xbase::value(here.org()), xbase::value(here.firm())};
        }
        params.emplace_back(c_.now);
        const QString order = house.isEmpty() ? s("ORDER BY d.termdate, d.datetype, d.org, d.firm, d.ident, d._recno")
                                              : s("ORDER BY d.termdate, d._recno");
        due_rows rows;
        // the cells taken by position, each made once into the row and only where the row's
        // type reads it
        count = 0;
        dd_.s_.read_cells(select + where + order, params, [&](const db::session::cells& v) {
            if (rows.empty() || rows.back().size() == rows_a_block)
                rows.emplace_back().reserve(rows_a_block);
            due_row& d = rows.back().emplace_back();
            ++count;
            d.recno = v.number(0).to_int();
            d.org = v.text(1);
            d.firm = v.text(2);
            d.ident = v.text(3);
            d.datetype = v.text(4);
            d.termdate = v.datetime(5);
            d.autoctrl = v.logical(6);
            d.remindd = v.date(7);
            d.remindl = v.text(8);
            d.terminfo = v.text(9);
            d.with_head = !v.null(10) && !d.ident.trimmed().isEmpty();
            if (d.with_head) {
                d.match1 = v.text(10);
                d.reg = v.text(11);
                d.departure = v.date(13);
                if (is_prepayment(d.datetype)) {
                    // the received amount, then the prepayments up to the row's
                    d.pinad = v.number(15);
                    d.pinadc = v.text(16);
                    d.pinad1 = v.number(17);
                    d.pinad1c = v.text(18);
                    if (d.datetype != u"10") {
                        d.pinad2 = v.number(19);
                        d.pinad2c = v.text(20);
                    }
                    if (d.datetype == u"17") {
                        d.pinad3 = v.number(21);
                        d.pinad3c = v.text(22);
                    }
                } else if (d.datetype == u"20") {
                    d.creditdue = v.date(14);
                    d.creditopen = v.number(23);
                    d.creditc = v.text(24);
                } else if (d.datetype == u"30") {
                    d.guest_r = v.text(12);
                }
                if (dd_.read_heads) {
                    d.match2 = v.text(25);
                    d.arrival = v.datetime(26);
                    d.guest_i = v.text(27);
                }
            }
            return true;
        });
        out_.read += static_cast<long long>(count);
        // the first open row due later (the index gives the least due time at once)
        bool later = false;
        dd_.s_.read_rows(s("SELECT MIN(d.termdate) FROM s_dates d INDEXED BY %1 ").arg(house.isEmpty() ? s("termdate") : s("dueopen"))
                             + where.replace(s("termdate <= ?"), s("termdate > ?")),
                         params,
                         [&](const std::vector<xbase::value>& v) {
                             later = !v[0].is_null();
                             return false;
                         });
        out_.read += later ? 1 : 0;
        return rows;
    }

    // The first path (in the path key's order) of each waiting-list row's reservation, for
    // the room test: one read of the houses' paths for all of them.
    struct first_path {
        QString position;   // as the key orders it
        xbase::date arrival;
        long long nights = 0;
        xbase::decimal beds;
    };
    void read_first_paths(const due_rows& due)
    {
        std::map<QString, std::vector<QString>> by_house;
        for (const std::vector<due_row>& block : due)
            for (const due_row& d : block)
                if (d.with_head && d.datetype == u"30")
                    by_house[framework::house_key(d.org, d.firm).key()].push_back(d.ident);
        for (const auto& [key, idents] : by_house) {
            const framework::house_key key_house = framework::house_key::of_key(key);
            const QString org = key_house.org(), firm = key_house.firm();
            common::read_by_keys(dd_.s_, s("SELECT org, firm, ident, position, arrival, nights, beds FROM s_reser_p WHERE org = ? AND firm = ? AND ident IN (%1)"),
                         {xbase::value(org), xbase::value(firm)}, idents, 64, [&](const std::vector<xbase::value>& v) {
                             first_path p;
                             p.position = xbase::str(v[3].number(), 3, 0);
                             p.arrival = v[4].is_datetime() ? v[4].as_datetime().to_date() : v[4].is_date() ? v[4].as_date() : xbase::date();
                             p.nights = v[5].is_null() ? 0 : v[5].number().to_int();
                             p.beds = v[6].is_null() ? xbase::decimal(0) : v[6].number();
                             const QString path_key = v[0].text() + v[1].text() + v[2].text();
                             auto it = first_paths_.find(path_key);
                             if (it == first_paths_.end())
                                 first_paths_.emplace(path_key, std::move(p));
                             else if (p.position < it->second.position)
                                 it->second = std::move(p);
                             return true;
                         });
        }
    }

    // A cursor the user's filter reads, put on the row it looks at when it first reads it:
    // the due row, its reservation (none: past the end, a blank row) or its house.
    void position(db::cursor* c)
    {
        if (!at_)
            return;
        if (c == &dates_ && !dates_on_) {
            dates_on_ = true;
            dates_.go_record(at_->recno);
        } else if (c == &reser_ && !reser_on_) {
            reser_on_ = true;
            if (!(at_->with_head && reser_.seek_fields({at_->org, at_->firm, at_->ident}, db::seek_mode::exact)) && !reser_.eof()) {
                reser_.go_bottom();
                reser_.skip(1);
            }
        } else if (c == &firm_) {
            house_cursor_on(framework::house_key(at_->org, at_->firm).key());
        }
    }

    // The row read, listed when the user may see it and it is still open (its texts move
    // into the listed row; its reservation's amounts stay for the rules).
    void step(due_row& d, const QString& house, row_filter& filter)
    {
        const QString key = framework::house_key(d.org, d.firm).key();
        if ((!house.isEmpty() && key != house) || !admitted(key, d))
            return;
        head_ = &d;
        reservation_ = d.with_head;
        at_ = &d;
        dates_on_ = reser_on_ = false;
        const bool holds = filter.holds();
        at_ = nullptr;
        if (!holds)
            return;

        row r;
        if (!d.ident.trimmed().isEmpty())
            r.text = reservation_ ? shown_text(d.match1, d.reg) : s("/");
        r.org = std::move(d.org);
        r.firm = std::move(d.firm);
        r.ident = std::move(d.ident);
        r.datetype = std::move(d.datetype);
        r.termdate = d.termdate;
        r.autoctrl = d.autoctrl;
        r.remindd = d.remindd;
        r.remindl = std::move(d.remindl);
        r.terminfo = std::move(d.terminfo);
        r.recno = d.recno;
        if (d.with_head)
            r.head = {true, std::move(d.match1), std::move(d.match2), d.reg, std::move(d.guest_i), d.arrival};
        departure_ = reservation_ ? d.departure : xbase::date();
        if (!still_open(r, key))
            return;
        r.datetyped = r.datetype == u"95" ? r.terminfo : type_name(r.datetype);
        out_.rows.push_back(std::move(r));
    }

    // The row's text: the match code without its trailing blanks, "/", the reservation's
    // number without its blanks, made in one piece.
    static QString shown_text(const QString& match1, const QString& reg)
    {
        qsizetype end = match1.size();
        while (end > 0 && match1[end - 1] == u' ')
            --end;
        QString t(end + 1 + reg.size(), Qt::Uninitialized);
        QChar* out = std::copy(match1.cbegin(), match1.cbegin() + end, t.data());
        *out++ = u'/';
        out = std::copy_if(reg.cbegin(), reg.cend(), out, [](QChar c) { return c != u' '; });
        t.truncate(out - t.constData());
        return t;
    }

    // A type's name, looked up once a fill (a fill lists thousands of rows of a few types).
    const QString& type_name(const QString& type)
    {
        auto it = type_names_.find(type);
        if (it == type_names_.end())
            it = type_names_.emplace(type, dd_.config_.code_descript(s("datetype"), xbase::value(type))).first;
        return it->second;
    }

    // The house keeps due dates, and the user may see it.
    // What the walk needs of a house, read once a fill (the rows of all houses come mixed in
    // due order, a few houses for thousands of rows).
    struct house_info {
        bool listed = false;   // it keeps due dates and the user may see it
        QString nelvpos_st, nelvpos_no, nelvpos_dr, account_p, account_c;
        long long showf_b = 0;
    };

    const house_info& house_of(const QString& key)
    {
        auto it = houses_.find(key);
        if (it != houses_.end())
            return it->second;
        house_info h;
        if (firm_.seek(key, db::seek_mode::exact)) {
            h.listed = firm_.text(s("term_st")) == u"Y" && framework::house_access::allowed(c_.limitfirm, key)
                       && !(c_.r_firm && key != own_ && (has_own_ || key != deflt_));
            h.nelvpos_st = firm_.text(s("nelvpos_st"));
            h.nelvpos_no = firm_.text(s("nelvpos_no"));
            h.nelvpos_dr = firm_.text(s("nelvpos_dr"));
            h.account_p = firm_.text(s("account_p"));
            h.account_c = firm_.text(s("account_c"));
            h.showf_b = firm_.number(s("showf_b")).to_int();
        }
        firm_at_ = key;
        return houses_.emplace(key, std::move(h)).first->second;
    }

    // The house cursor on the row's house, for a user filter that reads it.
    void house_cursor_on(const QString& key)
    {
        if (firm_at_ == key)
            return;
        firm_.seek(key, db::seek_mode::exact);
        firm_at_ = key;
    }

    // The house keeps due dates, and the user may see it.
    bool admitted(const QString& key, const due_row& d)
    {
        house_ = &house_of(key);
        return house_->listed && !(c_.automode && !d.autoctrl);
    }

    bool still_open(row& r, const QString& key)
    {
        if (is_prepayment(r.datetype))
            return reservation_ && prepayment_open(r);
        if (r.datetype == u"20")
            return reservation_ && credit_open(r);
        if (r.datetype == u"30" && reservation_)
            return waiting_open(r, key);
        return true;
    }

    // A settled row is not listed; an old one is closed after the walk.
    void settle(const row& r, bool old_enough)
    {
        if (old_enough)
            to_close_.push_back(r);
    }

    // Whether the house's balances come from the cash program (asked once a fill).
    bool linked()
    {
        if (!program_asked_) {
            program_asked_ = true;
            if (c_.cash_link && dd_.ask_cash_program) {
                prices::cash_program& p = prices::cash_program_for(dd_.s_.inst().root());
                if (p.available(s("vx58")))
                    program_ = &p;
            }
        }
        return program_ && house_->nelvpos_st == u"1";
    }

    auto balance(bool prepayment)
    {
        return prices::ask_balance(*program_, {c_.user, c_.seclevel, house_->nelvpos_no, house_->nelvpos_dr,
                                       prepayment ? house_->account_p : house_->account_c, prepayment, head_->reg,
                                       dd_.s_.inst().root()},
                           s("a_dates"));
    }

    // The open amount of a row whose amount nobody knows is listed, never closed.
    bool open_amount(row& r, const std::optional<xbase::decimal>& open, bool old_enough)
    {
        if (!open) {
            r.amount_unknown = true;
            return true;
        }
        r.openamount = *open;
        if (*open > c_.euroround)
            return true;
        settle(r, old_enough);
        return false;
    }

    bool prepayment_open(row& r)
    {
        const int kind = r.datetype == u"10" ? 1 : r.datetype == u"15" ? 2 : 3;
        amounts a;
        a.pinad = head_->pinad;
        a.pinadc = head_->pinadc;
        a.pinad1 = head_->pinad1;
        a.pinad2 = head_->pinad2;
        a.pinad3 = head_->pinad3;
        a.pinad1c = head_->pinad1c;
        a.pinad2c = head_->pinad2c;
        a.pinad3c = head_->pinad3c;
        r.openac = kind == 1 ? a.pinad1c : kind == 2 ? a.pinad2c : a.pinad3c;
        const auto exchange = [this](const xbase::decimal& v, const QString& from, const QString& to) { return rate(from, to).apply(v); };
        std::optional<xbase::decimal> open;
        if (linked()) {
            if (const auto b = balance(true))
                open = open_prepayment(kind, a, b->amount, b->currency, exchange);
        } else {
            open = open_prepayment(kind, a, a.pinad, a.pinadc, exchange);
        }
        return open_amount(r, open, c_.today - departure_ > 31);
    }

    // The exchange rate between two currencies, looked up once a fill.
    const nelv::exchange_rate& rate(const QString& from, const QString& to)
    {
        auto it = rates_.find({from, to});
        if (it == rates_.end())
            it = rates_.emplace(std::pair{from, to}, dd_.config_.rate_of(from, to)).first;
        return it->second;
    }

    bool credit_open(row& r)
    {
        std::optional<xbase::decimal> open;
        if (linked()) {
            if (const auto b = balance(false)) {
                open = b->amount;
                r.openac = b->currency;
            } else {
                r.openac = s("    ");
            }
        } else {
            open = head_->creditopen;
            r.openac = head_->creditc;
        }
        return open_amount(r, open, c_.today - head_->creditdue > 61 && c_.today - departure_ > 61);
    }

    // A waiting-list row: settled once the stay is over; left out while its beds are not free.
    bool waiting_open(row& r, const QString& key)
    {
        if (departure_ <= c_.today) {
            settle(r, true);
            return false;
        }
        const auto path = first_paths_.find(key + r.ident);
        if (path == first_paths_.end())
            return true;
        const long long nights = path->second.nights;
        if (nights > house_->showf_b)
            return true;
        if (!dd_.waiting_test) {
            ++out_.waiting_untested;
            return true;
        }
        return path->second.beds <= lowest_free(r, path->second.arrival, nights);
    }

    xbase::decimal lowest_free(const row& r, const xbase::date& arrival, long long nights)
    {
        db::session& ss = dd_.s_;
        if (!d_.freebeds) {
            for (const char* t : {"s_room", "s_closed", "s_reser_d"})
                if (!ss.is_open(s(t)))
                    ss.open(s(t)).set_order(s("lkey"));
            if (!ss.is_open(s("s_firm")))
                ss.open(s("s_firm")).set_order(s("lkey"));
            d_.freebeds = std::make_unique<f_freebeds>(ss, &dd_.config_);
        }
        ss.at(s("s_firm")).seek(framework::house_key(r.org, r.firm).key(), db::seek_mode::exact);
        f_freebeds& fb = *d_.freebeds;
        fb.i_org = r.org;
        fb.i_firm = r.firm;
        fb.i_arrival = arrival;
        fb.i_nights = int(nights);
        fb.i_beds = xbase::decimal(0);
        fb.i_ident = data::schema_loader::blank_of(s("s_reser"), s("ident"));
        fb.i_position = 0;
        fb.i_guestlist = false;
        fb.i_quota = s("1");
        fb.i_guest_r = head_->guest_r;
        fb.calculate();
        xbase::decimal lowest;
        bool first = true;
        for (const xbase::value& v : fb.o_free_array) {
            const xbase::decimal f = f_freebeds::figure(v);
            if (first || f < lowest)
                lowest = f;
            first = false;
        }
        return lowest;
    }

    due_dates& dd_;
    const context& c_;
    fill_result& out_;
    state& d_;
    db::cursor &dates_, &firm_, &reser_;
    const QString own_, deflt_;
    const bool has_own_;
    prices::cash_program* program_ = nullptr;
    bool program_asked_ = false;
    std::vector<row> to_close_;
    std::map<QString, QString> type_names_;
    std::map<QString, house_info> houses_;
    std::map<QString, first_path> first_paths_;   // by house + reservation
    std::map<std::pair<QString, QString>, nelv::exchange_rate> rates_;
    const house_info* house_ = nullptr;   // the row's
    QString firm_at_;                      // the house the house cursor is on
    // the row under the walk
    bool reservation_ = false;
    xbase::date departure_;
    const due_row* head_ = nullptr;        // the row with its reservation's fields
    const due_row* at_ = nullptr;          // the row the user's filter looks at
    bool dates_on_ = false, reser_on_ = false;   // the filter's cursors put on it
};

due_dates::fill_result due_dates::fill(const context& c, const std::optional<framework::house_key>& house)
{
    fill_result out;
    walk(*this, c, out).run(house ? house->key() : QString());
    return out;
}

namespace {

due_dates::write_result written_as(due_dates::outcome what)
{
    due_dates::write_result w;
    w.what = what;
    if (what == due_dates::outcome::refused)
        w.failure = framework::outcome::refusal(s("msgbox02"));
    else if (what == due_dates::outcome::missing)
        w.failure = framework::outcome::refusal(s("msgbox03"));
    return w;
}

// A lock or a writer another desk held past the wait is "in use, try again"; anything else
// the store refused is its error.
due_dates::write_result store_failed(const db::error& e)
{
    if (e.code() == db::errc::locked || e.code() == db::errc::busy)
        return written_as(due_dates::outcome::refused);
    return {due_dates::outcome::store_failed, framework::outcome::store_failure(e)};
}

}  // namespace

due_dates::write_result due_dates::write(row& r, const std::function<bool(db::cursor&)>& change)
{
    db::cursor& w = writer();
    const write_result result = locked_write(r, "a due date", false, [&](db::cursor& c, db::cursor*) {
        if (!change(c))
            return written_as(outcome::not_allowed);
        c.save_row(true);  // at once, over whatever this row held
        return written_as(outcome::written);
    });
    if (result.what == outcome::missing)
        return result;
    if (result.what != outcome::written)
        w.refresh_row();
    r.closed = w.logical(s("closed"));
    r.autoctrl = w.logical(s("autoctrl"));
    r.terminfo = w.text(s("terminfo"));
    return result;
}

due_dates::write_result due_dates::locked_write(const row& r, const char* what, bool head_too,
                                                const std::function<write_result(db::cursor& w, db::cursor* head)>& change)
{
    db::cursor& w = writer();
    w.set_order(s("lkey"));
    if (!w.seek_fields(lkey_of(r), db::seek_mode::exact))
        return written_as(outcome::missing);
    db::cursor& reser = *d_->reser;
    const bool head = !r.ident.trimmed().isEmpty() && reser.seek_fields({r.org, r.firm, r.ident}, db::seek_mode::exact);
    if (head && !reser.lock())
        return written_as(outcome::refused);
    write_result result = written_as(outcome::refused);
    if (w.lock()) {
        try {
            w.refresh_row();
            result = change(w, head ? &reser : nullptr);
        } catch (const db::error& e) {
            w.revert_row();
            if (head && head_too)
                reser.revert_row();
            result = store_failed(e);
            framework::run_log::write(s("a_dates"), QStringLiteral("%1 could not be written: %2")
                                                         .arg(QString::fromLatin1(what), QString::fromStdString(e.what())));
        }
        w.unlock();
    }
    if (head)
        reser.unlock();
    return result;
}

due_dates::write_result due_dates::set_closed(row& r, bool closed)
{
    if (r.datetype != u"95") {
        r.closed = false;
        return written_as(outcome::not_allowed);
    }
    return write(r, [&](db::cursor& w) {
        w.replace(s("closed"), xbase::value(closed));
        return true;
    });
}

due_dates::write_result due_dates::set_autoctrl(row& r, bool on)
{
    return write(r, [&](db::cursor& w) {
        w.replace(s("autoctrl"), xbase::value(on));
        return true;
    });
}

due_dates::write_result due_dates::set_terminfo(row& r, const QString& text)
{
    return write(r, [&](db::cursor& w) {
        w.replace(s("terminfo"), xbase::value(text));
        return true;
    });
}

due_dates::write_result due_dates::set_reminded(row& r, const xbase::date& day,
                                                const std::function<QString(const QString&)>& level_of,
                                           const QString& user, const xbase::datetime& now)
{
    QString level;
    const write_result o = write(r, [&](db::cursor& w) {
        level = level_of(w.text(s("remindl")));
        w.replace(s("remindd"), xbase::value(day));
        w.replace(s("remindl"), xbase::value(level));
        w.replace(s("user"), xbase::value(user));
        w.replace(s("cdate"), xbase::value(now));
        return true;
    });
    if (o == outcome::written) {
        r.remindd = day;
        r.remindl = level;
    }
    return o;
}

QString due_dates::reservation_field(const QString& datetype)
{
    static const std::map<QString, QString> fields = {{s("05"), s("st_confd")},  {s("10"), s("pinad1d")}, {s("15"), s("pinad2d")},
                                                      {s("17"), s("pinad3d")},   {s("20"), s("creditdue")}, {s("25"), s("expire")}};
    const auto it = fields.find(datetype);
    return it == fields.end() ? QString() : it->second;
}

due_dates::write_result due_dates::remind(row& r, const xbase::date& day, const xbase::datetime& newdate,
                                     const std::function<QString(const QString&)>& level_of, const QString& user,
                                     const xbase::datetime& now)
{
    QString level;
    const write_result result = locked_write(r, "a reminder", true, [&](db::cursor& w, db::cursor* head) {
        db::transaction_guard guard(s_, s("s_dates"));
        level = level_of(w.text(s("remindl")));
        w.replace(s("remindd"), xbase::value(day));
        w.replace(s("remindl"), xbase::value(level));
        w.replace(s("termdate"), xbase::value(newdate));
        w.replace(s("user"), xbase::value(user));
        w.replace(s("cdate"), xbase::value(now));
        w.save_row(true);
        const QString field = reservation_field(r.datetype);
        if (head && !field.isEmpty()) {
            head->refresh_row();
            head->replace(field, xbase::value(newdate.to_date()));
            head->save_row(true);
        }
        guard.commit();
        return written_as(outcome::written);
    });
    if (result == outcome::written) {
        r.remindd = day;
        r.remindl = level;
        r.termdate = newdate;
    }
    return result;
}

due_dates::write_result due_dates::close(const row& r)
{
    row copy = r;
    // the walk's cursor stays where it is: the row is found again by its key in a cursor of its own
    return write(copy, [&](db::cursor& w) {
        w.replace(s("closed"), xbase::value(true));
        return true;
    });
}

}  // namespace engines::reminders
