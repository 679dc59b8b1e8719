/*
 * Drives derivations over a reservation's paths and keeps a failed one from leaving half-written
 * buffers. Both forms of allpath go through run_pass, which runs inside guarded and calls the
 * steps on each path of the head; steps given as text are compiled by call_text and found in the
 * table that register_methods fills. For the length of a pass the engine shares a cache of code
 * lookups and the day rows' guests with its jobs. arrdep builds its totals across such a pass and
 * so depends on path order. gc2block and checkblocks stand apart: they count a block's nights
 * without writing to the reservation.
 */
#include "engines/reservation/f_hq.h"

#include <map>

#include <QSet>

#include "engines/availability/fb_blocks.h"
#include "engines/availability/fb_config.h"
#include "engines/availability/fb_day_walk.h"
#include "engines/availability/fb_house.h"
#include "engines/common/buffer_guard.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq_board.h"
#include "engines/reservation/f_hq_days.h"
#include "engines/reservation/f_hq_history.h"
#include "engines/reservation/f_hq_invoice.h"
#include "engines/reservation/f_hq_prepay.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_hq_split.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines;
using namespace engines::reservation;
using xbase::decimal;

namespace {

// Alias of the work cursor that maps guest codes to blocks. It is looked up in the session, so
// engines on the same session share one mapping.
const QString map_alias = QStringLiteral("w_gctoblock");


// Makes an entry of the method table usable as a name in an expression. Reading the name without
// arguments also runs the method, so get() has the same side effects as an empty call().
class method_binding : public expr::binding {
public:
    explicit method_binding(std::function<xbase::value(const std::vector<xbase::value>&)> f) : f_(std::move(f)) {}
    xbase::value get() override { return f_({}); }
    xbase::value call(std::span<const xbase::value> args) override { return f_({args.begin(), args.end()}); }

private:
    std::function<xbase::value(const std::vector<xbase::value>&)> f_;
};

}  // namespace

// The context is borrowed: own_ctx_ stays null and the caller must keep ctx alive as long as the
// engine.
f_hq::f_hq(common::reservation_context& ctx) : ctx_(&ctx), s_(ctx.session()), nelv1_(ctx.config())
{
    make_jobs();
    register_methods();
}

// Relies on the member order of the class: own_ctx_ is declared before ctx_, so it exists when its
// pointer is taken, and before the jobs, so it is destroyed after them.
f_hq::f_hq(db::session& s, nelv* nelv1, const framework::globals& state)
    : own_ctx_(std::make_unique<common::reservation_context>(s, nelv1, QStringLiteral("f_hq"), state)), ctx_(own_ctx_.get()),
      s_(s), nelv1_(nelv1)
{
    make_jobs();
    register_methods();
}

// Defined here because the header only forward-declares the job classes, and unique_ptr needs
// their complete types to delete them.
f_hq::~f_hq() = default;

// Runs in the constructor bodies, when the context, session and configuration members are already
// set. A job receives the engine while the jobs below it in this list are still null, so its
// constructor must not reach for them.
void f_hq::make_jobs()
{
    invoice_ = std::make_unique<f_hq_invoice>(*this);
    split_ = std::make_unique<f_hq_split>(*this);
    days_ = std::make_unique<f_hq_days>(*this);
    board_ = std::make_unique<f_hq_board>(*this);
    prepay_ = std::make_unique<f_hq_prepay>(*this);
    history_ = std::make_unique<f_hq_history>(*this);
}

// --- the jobs' methods, as hosts and configuration call them on the engine ------------------

void f_hq::resdcreate() { days_->resdcreate(); }
void f_hq::roomstatus() { days_->roomstatus(); }
decimal f_hq::bedsarerooms() { return days_->bedsarerooms(); }

void f_hq::boardrecords() { board_->boardrecords(); }
void f_hq::boardtype(const QString& code, const decimal& quantity) { board_->boardtype(code, quantity); }
bool f_hq::boardcreate(const QString& mode) { return board_->boardcreate(mode); }

void f_hq::pinad() { prepay_->pinad(); }

void f_hq::history() { history_->history(); }
void f_hq::write_guest_st() { history_->write_guest_st(); }
void f_hq::write_guest_st2(const QString& sw, const QString& guest, const QString& staytype, const QString& type)
{
    history_->write_guest_st2(sw, guest, staytype, type);
}
void f_hq::delete_guest_st() { history_->delete_guest_st(); }

decimal f_hq::getjtax(const xbase::date& day, const QString& vat) { return invoice_->getjtax(day, vat); }
decimal f_hq::invoicetotal(const QString& alias, bool force) { return invoice_->invoicetotal(alias, force); }
QString f_hq::getartd(const QString& lang, const QString& alias) { return invoice_->getartd(lang, alias); }
void f_hq::invoiceptype() { invoice_->invoiceptype(); }
decimal f_hq::invoicepinad(const QString& mode, const QString& line) { return invoice_->invoicepinad(mode, line); }
void f_hq::invoicebalance() { invoice_->invoicebalance(); }

bool f_hq::splitrecords() { return split_->splitrecords(); }
void f_hq::invoicesplittax() { split_->invoicesplittax(); }

// Turns a failure in `body` into false plus last_error_. Only the three exception types below
// count as a failed derivation; another type passes through to the caller without a log record or
// a new message. On success the changes stay in the buffers and the old message is cleared, so
// last_error_ describes the latest guarded run.
bool f_hq::guarded(const QString& what, const std::function<void()>& body)
{
    common::buffer_guard guard(s_);
    try {
        body();
        last_error_.clear();
        return true;
    } catch (const derivation_error& e) {
        last_error_ = e.message();
    } catch (const expr::runtime_error& e) {
        last_error_ = QString::fromStdString(e.what());
    } catch (const expr::syntax_error& e) {
        last_error_ = QString::fromStdString(e.what());
    }
    // The buffers are put back on the failure path alone, and before logging, so the log call
    // already sees the form's rows as they were.
    guard.restore();
    derivation_error::log(*ctx_, what, last_error_);
    return false;
}

// Fills the table that call_text searches. The keys are matched exactly and are in lower case,
// like the words "this" and "thisform" there; a method without an entry here cannot be called from
// a configuration text.
void f_hq::register_methods()
{
    // An expression must yield a value, so a method without a result is wrapped to return true.
    // Arguments given to it are ignored.
    auto none = [](auto f) {
        return [f](const std::vector<xbase::value>&) {
            f();
            return xbase::value(true);
        };
    };
    // A missing argument, or one that is not text, becomes an empty string instead of an error.
    auto text_arg = [](const std::vector<xbase::value>& a, size_t i) {
        return i < a.size() && a[i].is_text() ? a[i].text() : QString();
    };
    methods_[QStringLiteral("arrdep")] = none([this] { arrdep(); });
    methods_[QStringLiteral("resdcreate")] = none([this] { resdcreate(); });
    methods_[QStringLiteral("roomstatus")] = none([this] { roomstatus(); });
    methods_[QStringLiteral("checkpath")] = none([this] { checkpath(); });
    methods_[QStringLiteral("history")] = none([this] { history(); });
    methods_[QStringLiteral("write_guest_st")] = none([this] { write_guest_st(); });
    methods_[QStringLiteral("delete_guest_st")] = none([this] { delete_guest_st(); });
    methods_[QStringLiteral("checkin")] = none([this] { checkin(); });
    methods_[QStringLiteral("sparebeds")] = none([this] { sparebeds(); });
    methods_[QStringLiteral("invoicertype")] = none([this] { invoicertype(); });
    methods_[QStringLiteral("invoiceboard")] = none([this] { invoiceboard(); });
    methods_[QStringLiteral("invoiceincl")] = none([this] { invoiceincl(); });
    methods_[QStringLiteral("invoiceinclpath")] = none([this] { invoiceinclpath(); });
    methods_[QStringLiteral("freeleadersp")] = none([this] { freeleadersp(); });
    methods_[QStringLiteral("invoiceroom")] = none([this] { invoiceroom(); });
    methods_[QStringLiteral("invoicefirm")] = none([this] { invoicefirm(); });
    methods_[QStringLiteral("invoicebillit")] = none([this] { invoicebillit(); });
    methods_[QStringLiteral("invoiceattract")] = none([this] { invoiceattract(); });
    methods_[QStringLiteral("bedsarerooms")] = [this](const std::vector<xbase::value>&) {
        return xbase::value(bedsarerooms());
    };
    methods_[QStringLiteral("boardrecords")] = none([this] { boardrecords(); });
    // a missing mode, or one that is not text, is "X"
    methods_[QStringLiteral("boardcreate")] = [this](const std::vector<xbase::value>& a) {
        // Runs boardcreate_run, as path_step::boardcreate does, so a step named by text and one
        // given in code take the same route.
        board_->boardcreate_run(!a.empty() && a[0].is_text() ? a[0].text() : QStringLiteral("X"));
        return xbase::value(true);
    };
    // Without an argument the two blanks ask for all types; an argument that is not text reaches
    // dates() as an empty string instead.
    methods_[QStringLiteral("dates")] = [this, text_arg](const std::vector<xbase::value>& a) {
        dates(a.empty() ? QStringLiteral("  ") : text_arg(a, 0));
        return xbase::value(true);
    };
    methods_[QStringLiteral("creditdue")] = none([this] { creditdue(); });
    methods_[QStringLiteral("expire")] = none([this] { expire(); });
    methods_[QStringLiteral("cancel")] = none([this] { cancel(); });
    methods_[QStringLiteral("wait")] = none([this] { wait(); });
    methods_[QStringLiteral("bdate")] = none([this] { bdate(); });
    methods_[QStringLiteral("pinad")] = none([this] { pinad(); });
    methods_[QStringLiteral("pricelist")] = none([this] { pricelist(); });
    methods_[QStringLiteral("attrboard")] = none([this] { attrboard(); });
    methods_[QStringLiteral("attrevents")] = none([this] { attrevents(); });
    // The caller of a text has no warnings string to pass, so the lines collect in w_incerrorm.
    // Without an argument the alias is empty, which stands for the current path.
    methods_[QStringLiteral("inclnights")] = [this, text_arg](const std::vector<xbase::value>& a) {
        inclnights(w_incerrorm, text_arg(a, 0).trimmed());
        return xbase::value(true);
    };
    methods_[QStringLiteral("inclboard")] = [this, text_arg](const std::vector<xbase::value>& a) {
        inclboard(w_incerrorm, text_arg(a, 0).trimmed());
        return xbase::value(true);
    };
    methods_[QStringLiteral("getslotstart")] = [this, text_arg](const std::vector<xbase::value>& a) {
        return xbase::value(xbase::decimal(getslotstart(text_arg(a, 0))));
    };
    methods_[QStringLiteral("getslotend")] = [this, text_arg](const std::vector<xbase::value>& a) {
        return xbase::value(xbase::decimal(getslotend(text_arg(a, 0))));
    };
    methods_[QStringLiteral("color")] = [this, text_arg](const std::vector<xbase::value>& a) {
        color(text_arg(a, 0));
        return xbase::value(true);
    };
}

// Runs a call text against the method table. The context is made at the first call and kept. For
// "THISFORM.f_hq.boardcreate('B')" the three name parts lead to the key "boardcreate", and 'B'
// arrives as its first argument. A name of another shape leaves `name` empty, which matches no
// key, so the resolver answers with null.
xbase::value f_hq::call_text(const QString& text)
{
    if (!eval_) {
        eval_ = std::make_unique<expr::context>(s_.settings());
        eval_->add_resolver([this](const expr::name_ref& n) -> expr::binding_ptr {
            const QStringList& p = n.parts;
            QString name;
            if (p.size() == 2 && p[0] == u"this")
                name = p[1];
            else if (p.size() == 3 && p[0] == u"thisform" && p[1] == u"f_hq")
                name = p[2];
            auto it = methods_.find(name);
            if (it == methods_.end())
                return nullptr;
            return std::make_shared<method_binding>(it->second);
        });
    }
    // Programs are cached by their exact text. If compiling throws, the new slot stays null, so
    // the next call with that text compiles it again and does not run a broken entry.
    auto& prog = programs_[text];
    if (!prog)
        prog = std::make_unique<expr::program>(expr::program::compile(text));
    return prog->run(*eval_);
}

// Control text of a code, or nullopt when the list lacks it or there is no configuration. Within a
// pass the answer comes from pass_codes_ after the first lookup; outside one each call asks the
// configuration again.
std::optional<QString> f_hq::code_control(const QString& list, const QString& code)
{
    if (pass_codes_)
        if (auto it = pass_codes_->find({list, code}); it != pass_codes_->end())
            return it->second;
    std::optional<QString> control;
    // control() takes no key, so it is read directly after the code() call that found the entry.
    if (nelv1_ && nelv1_->code(list, xbase::value(code)))
        control = nelv1_->control();
    // A missing code is stored too, as nullopt, so it is not searched for again on the next path.
    if (pass_codes_)
        pass_codes_->emplace(std::pair{list, code}, control);
    return control;
}

// Evaluates a configuration expression in a context separate from call_text's, one that is not
// given the table of named calls. Texts are compiled as expressions and cached in their own map
// for the same reason: the same text may mean something different in call_text.
xbase::value f_hq::evaluate(const QString& text)
{
    if (!config_eval_) {
        config_eval_ = std::make_unique<expr::context>(s_.settings());
        config_eval_->set_clock([] { return os::clock::now(); });
        // A bare name is a field of the current path, read at each evaluation.
        config_eval_->add_resolver([this](const expr::name_ref& n) -> expr::binding_ptr {
            if (n.parts.size() != 1)
                return nullptr;
            // Looked up with find() so that a closed s_reser_p, or a name that is not one of its
            // fields, is answered with null and left to the other resolvers.
            db::cursor* p = s_.find(QStringLiteral("s_reser_p"));
            if (!p || p->field_index(n.parts[0]) < 0)
                return nullptr;
            const QString field = n.parts[0];
            // The binding goes through ctx_ at each read and does not keep the cursor pointer
            // found above, which lets a cached program follow the walk from path to path.
            return expr::make_binding([this, field] { return ctx_->s_reser_p().get(field); });
        });
        config_eval_->add_resolver(framework::globals_resolver(state()));
        config_eval_->add_resolver(framework::fields_resolver(s_));
    }
    auto& prog = config_programs_[text];
    if (!prog)
        prog = std::make_unique<expr::program>(expr::program::compile_expression(text));
    return prog->run(*config_eval_);
}

f_hq::path_step f_hq::path_step::boardcreate(QString mode)
{
    return path_step([mode = std::move(mode)](f_hq& e) { e.board_->boardcreate_run(mode); });
}

// The warnings string is taken from the engine that runs the step, so the step itself holds no
// reference and can be made before the engine is known.
f_hq::path_step f_hq::path_step::inclnights()
{
    return path_step([](f_hq& e) { e.inclnights(e.w_incerrorm); });
}

f_hq::path_step f_hq::path_step::inclboard()
{
    return path_step([](f_hq& e) { e.inclboard(e.w_incerrorm); });
}

// invoiceincl has a default argument, so its member pointer takes a bool and does not fit
// path_step's constructor; hence this maker.
f_hq::path_step f_hq::path_step::invoiceincl()
{
    return path_step([](f_hq& e) { e.invoiceincl(); });
}

// All steps run on one path before the walk moves to the next. A step may therefore use what an
// earlier one wrote for the same path, but not what later paths will add.
bool f_hq::allpath(std::initializer_list<path_step> steps)
{
    return run_pass([&] {
        for (const path_step& step : steps)
            step(*this);
    });
}

bool f_hq::allpath(const QString& call1, const QString& call2, const QString& call3)
{
    const QString calls[] = {call1, call2, call3};
    return run_pass([&] {
        for (const QString& c : calls)
            if (!c.trimmed().isEmpty())
                call_text(c);
    });
}

// The common body of both allpath forms. An exception from `each` ends the walk, and guarded puts
// back the buffers of all paths already handled, not just the failing one.
bool f_hq::run_pass(const std::function<void()>& each)
{
    return guarded(QStringLiteral("allpath"), [&] {
        db::cursor& head = ctx_->s_reser();
        db::cursor& paths = ctx_->s_reser_p();
        // Without a current head there is nothing to derive: no step runs and the pass counts as
        // successful.
        if (!head.on_row())
            return;
        // The pass reads each path's rows and the configuration many times over: under one
        // read transaction the files are locked and checked once, not at every statement.
        const db::read_transaction reading(s_);
        // A path of the head: its org, firm and ident are the head's (the same widths),
        // compared where the path's cells are, without making its key for every path.
        const int path_fields[] = {paths.index_of(QStringLiteral("org")), paths.index_of(QStringLiteral("firm")),
                                   paths.index_of(QStringLiteral("ident"))};
        const QString head_fields[] = {head.text(QStringLiteral("org")), head.text(QStringLiteral("firm")),
                                       head.text(QStringLiteral("ident"))};
        auto of_head = [&] {
            for (int i = 0; i < 3; ++i)
                if (!paths.text_equals(path_fields[i], head_fields[i]))
                    return false;
            return true;
        };
        // Stays empty when the path cursor is off its rows or on another reservation's path; the
        // pointer is then not moved back at the end.
        QString remembered;
        if (paths.on_row() && of_head())
            remembered = path_key(paths);
        // resdcreate leaves the guests of every row it keeps here: the rows of the head's
        // paths, which after the pass are all its daily rows. A pass without it leaves none.
        f_hq_days::pass_days per_day;
        days_->keep_pass_days(&per_day);
        // Undoes the pass state on every way out, exceptions included. It is declared after
        // per_day and so destroyed before it: the days job must not keep a pointer to a local that
        // is gone. in_pass_ returns to its former value, not to false.
        struct reset {
            f_hq_days& days;
            bool& in_pass;
            bool was;
            ~reset() { days.keep_pass_days(nullptr); in_pass = was; }
        } reset_pass{*days_, in_pass_, in_pass_};
        in_pass_ = true;
        // configuration does not change within a pass: each code is looked up once
        pass_codes_.emplace();
        // Drops the cache even when a step throws, so a configuration change between two passes is
        // seen by the second.
        struct drop_codes {
            std::optional<std::map<std::pair<QString, QString>, std::optional<QString>>>& c;
            ~drop_codes() { c.reset(); }
        } drop{pass_codes_};
        // The head's paths read at once, not in windows that grow from two rows and read on
        // into the next reservations' paths. The walk ends at the head's last path without
        // reading the row after it: the cursor goes back to the head's path it stood on, or
        // stays at the end.
        paths.scan_key(engines::reservation::reservation_fields(head), [&](db::cursor&) {
            each();
            return true;
        });
        if (!remembered.isEmpty())
            paths.seek(remembered);
        // With one path there is no busiest day to find across paths. Otherwise this must come
        // after the walk, when per_day holds the guests of all the paths, and before reset_pass
        // lets go of it.
        if (head.number(QStringLiteral("count")) != decimal(1))
            days_->busiest_day(per_day);
    });
}

// Adds the current path to totals that live in the engine between calls. The path with count 1
// starts them and the one whose count equals the head's closes them, so it needs a full pass in
// count order; a single call on a middle path would add to the results of an earlier pass.
void f_hq::arrdep()
{
    // When deriving is not allowed only pathonlysplit is cleared; the totals keep the values of
    // the last pass.
    if (!ctx_->may_derive()) {
        pathonlysplit = false;
        return;
    }
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const decimal guests = p.number(QStringLiteral("number"));
    const decimal count = p.number(QStringLiteral("count"));
    const bool first = count == decimal(1);
    const bool last = count == head.number(QStringLiteral("count"));
    if (first) {
        arrivals = 0;
        overnights = 0;
        pathonlysplit = true;
        pathonlysplit2 = true;
        maxnumber = guests;
        pathnights = 0;
        pathnumber = guests;
    } else if (guests > maxnumber) {
        maxnumber = guests;
    }
    // Compared with the first path, so one differing path clears the flag for the rest of the
    // pass. pathonlysplit2 does not look at guest numbers.
    if (pathnumber != guests)
        pathonlysplit = false;
    const decimal nights = p.number(QStringLiteral("nights"));
    pathnights += nights;
    const decimal head_nights = days_->stay_into_head(first, last);
    // A provisional sum that treats each path's guests as new arrivals; the last path corrects it
    // if the paths turn out to follow one another.
    arrivals += guests;
    if (last) {
        if (first)
            pathonlysplit = pathonlysplit2 = false;
        // Consecutive paths add up to the head's nights, parallel ones exceed them. Paths of 3 and
        // 4 nights in a stay of 7 keep the flags; two paths of 7 nights each give 14 and clear
        // them.
        if (pathnights != head_nights)
            pathonlysplit = pathonlysplit2 = false;
        // The same guests move from path to path, so they arrive once. With 2 guests for 3 nights
        // and then 3 guests for 4 nights, arrivals falls from 5 to 3, while overnights stays 2*3 +
        // 3*4 = 18.
        if (pathonlysplit2)
            arrivals = maxnumber;
    }
    overnights += guests * nights;
    // Reset on each path, so after the pass it starts at the final maximum.
    maxnumberunused = maxnumber;
}

// Looks the code up in the session's work cursor, building that cursor first if it is not open.
// Later changes to the list guestcodeb have no effect until the cursor is closed and built anew.
QString f_hq::gc2block(const QString& guestcode)
{
    db::cursor* map = s_.find(map_alias);
    if (!map) {
        db::table_def layout(map_alias, QStringLiteral("temp"));
        // 11 characters: "#" and a guest number of 10 digits must not match its first 9.
        layout.add_field(db::field_def::text(QStringLiteral("guestcode"), 11));
        // As wide as s_quota.reg, because checkblocks uses the block text and the padded reg of an
        // allotment as the same map key.
        layout.add_field(db::field_def::text(QStringLiteral("block"), s_.width_of(QStringLiteral("s_quota"), QStringLiteral("reg"))));
        layout.add_tag(QStringLiteral("lkey"), QStringLiteral("guestcode"));
        map = &s_.create_work(map_alias, layout);
        map->set_order(QStringLiteral("lkey"));
        availability::fb_config cfg(nelv1_);
        // A guest code listed under several blocks belongs to the first one in list order: with
        // block A holding "x,y" and block B "y,z", y maps to A.
        QSet<QString> seen;
        for (const auto& e : cfg.code_list(QStringLiteral("guestcodeb"))) {
            const QString block = xbase::alltrim(e.code);
            for (const QString& item : xbase::alltrim(e.control).split(u',')) {
                const QString code = xbase::alltrim(item);
                if (code.isEmpty() || seen.contains(code))
                    continue;
                seen.insert(code);
                map->append();
                map->replace(0, xbase::value(code));
                map->replace(1, xbase::value(block));
            }
        }
        map->save();
    }
    // The stored codes are trimmed, so trailing blanks of the 10-character code are removed before
    // the exact search.
    if (map->seek(xbase::rtrim(guestcode), db::seek_mode::exact))
        return map->get_text(1);
    return availability::fb_blocks::no_block();
}

// Collects counts per block and night index in `tmp`, first from the allotments, then from the day
// rows, and finally adds up the columns of the one block that `guestcode` belongs to. Night
// indexes count from 0 at the arrival.
bool f_hq::checkblocks(const QString& guestcode, const xbase::date& arrival, const xbase::date& departure,
                       std::vector<block_night>& result)
{
    result.clear();
    availability::fb_config cfg(nelv1_);
    // Arrival on the 10th and departure on the 13th give 3 nights, indexes 0 to 2. A departure on
    // or before the arrival gives 0, which skips the counting and ends in the single empty row.
    const int nights = departure > arrival ? int(departure - arrival) : 0;
    const QString options = availability::fb_blocks::option_text(cfg);

    // The list's codes are the blocks; each control text holds a block's guest codes separated by
    // commas. Both sets hold trimmed text, so the lookups below trim their side as well.
    QSet<QString> block_list;
    QStringList controls;
    for (const auto& e : cfg.code_list(QStringLiteral("guestcodeb"))) {
        const QString code = xbase::alltrim(e.code);
        if (!code.isEmpty())
            block_list.insert(code);
        controls << xbase::alltrim(e.control);
    }
    QSet<QString> guest_codes;
    QStringList code_list;
    for (const QString& item : controls.join(u',').split(u',')) {
        const QString code = xbase::alltrim(item);
        if (!code.isEmpty()) {
            code_list << code;
            guest_codes.insert(code);
        }
    }

    struct tmp_row {
        availability::fb_blocks::sums avail{}, book{}, opt{};
    };
    std::map<std::pair<QString, int>, tmp_row> tmp;
    // Indexing creates the rows with zero sums, so a night without allotment or booking still
    // appears in the result.
    for (int k = 0; k < nights; ++k)
        for (const QString& code : code_list)
            tmp[{gc2block(code), k}];
    const QString selected = gc2block(guestcode);

    const availability::fb_house house = availability::fb_house::read_flags(s_);
    if (nights > 0) {
        availability::fb_blocks::allotment_days(
            s_, framework::house_key(house.org(), house.firm()), arrival, departure,
            [&](const QString& reg) { return block_list.contains(xbase::rtrim(reg)); },
            [&](const QString& reg, const xbase::date& day, const availability::fb_blocks::sums& slot_counts) {
                // Padded to the field's width to meet the key that gc2block returns; an unpadded
                // reg could open a second row for the same block, which the final selection would
                // miss.
                tmp_row& t = tmp[{s_.padded(QStringLiteral("s_quota"), QStringLiteral("reg"), reg), int(day - arrival)}];
                for (int c = 0; c < availability::fb_blocks::columns; ++c)
                    t.avail[size_t(c)] += slot_counts[size_t(c)];
            });

        // The day rows as this session sees them, the reservation being saved included.
        db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
        // The walk below uses the form's own s_reser_d cursor, so its order is remembered here and
        // put back once the walk is done.
        db::order_guard keep_order(&days, days.order());
        // Guest codes are read under the house's orgc and firmc, whereas allotments and day rows
        // use org and firm; the two keys are not interchangeable.
        availability::fb_blocks::guest_codes guests(s_, framework::house_key(house.orgc(), house.firmc()));
        std::map<std::pair<QString, int>, std::pair<availability::fb_blocks::sums, availability::fb_blocks::sums>> booked;
        availability::fb_day_walk walk(days);
        availability::fb_day_walk::options opt;
        opt.house = framework::house_key(house.org(), house.firm());
        opt.first = arrival;
        // The walk's last day is inclusive, and the departure day is not a night: for the 10th to
        // the 13th it ends on the 12th.
        opt.last = departure.add_days(-1);
        opt.release = false;
        opt.quota_one_only = true;
        opt.beds = false;
        // As many types as the sums have columns, since the loop in the callback reads r.rt up to
        // that count.
        opt.types = availability::fb_blocks::columns;
        // Requested because is_option below decides by r.regcode.
        opt.regcode = true;
        walk.run(opt, [&](const availability::fb_day_walk::row& r) {
            // Rows whose guest has no code, or a code that no block lists, do not count against a
            // block.
            const std::optional<QString> code = guests.code_of(r.guest_r);
            if (!code || !guest_codes.contains(xbase::rtrim(*code)))
                return;
            const QString block = gc2block(*code);
            if (block == availability::fb_blocks::no_block())
                return;
            auto& [book, opt_sums] = booked[{block, r.night}];
            // Each row counts on one side only, as an option or as a booking, depending on its
            // reservation type.
            availability::fb_blocks::sums& target = availability::fb_blocks::is_option(options, r.regcode) ? opt_sums : book;
            for (int c = 0; c < availability::fb_blocks::columns; ++c)
                target[size_t(c)] += r.rt[size_t(c)];
        });
        keep_order.restore();
        // whole() is applied to the finished sum of a block, night and column, not to single rows;
        // moving it into the walk could change the totals.
        for (const auto& [key, v] : booked) {
            tmp_row& t = tmp[key];
            for (int c = 0; c < availability::fb_blocks::columns; ++c) {
                t.book[size_t(c)] += availability::fb_blocks::whole(v.first[size_t(c)]);
                t.opt[size_t(c)] += availability::fb_blocks::whole(v.second[size_t(c)]);
            }
        }
    }

    // Keyed by night index, so the result comes out in date order.
    std::map<int, block_night> per_night;
    for (const auto& [key, t] : tmp) {
        // Rows of other blocks share `tmp` and are left out here, as is a day outside the stay.
        if (key.first != selected || key.second < 0 || key.second >= nights)
            continue;
        block_night& n = per_night[key.second];
        n.night = arrival.add_days(key.second);
        for (int c = 0; c < availability::fb_blocks::columns; ++c) {
            n.book += t.book[size_t(c)];
            n.avail += t.avail[size_t(c)];
            n.opt += t.opt[size_t(c)];
        }
    }
    for (auto& [k, n] : per_night)
        result.push_back(n);
    // The caller gets at least one row, with an empty date when no night matched, and can read the
    // first element without a check.
    if (result.empty())
        result.push_back(block_night{});
    return true;
}
