// f_hq: the reservation engine of every form that edits reservations or invoices. It
// works on the current rows of the host form's cursors (named by its reservation_context:
// the current s_reser row is the head, the current s_reser_p row the path of a per-path
// method, the current s_firm row the house, the current s_jhead row the invoice head) and
// writes only into their buffers; the host saves them in one transaction. The user and the
// installation's settings it and its jobs read are the context's state (state()).
//
// The entry point of the engine: configuration and allpath call its methods by name, and
// it makes one of each job and forwards to it. Jobs with state of their own are classes
// of their own over the engine's context (f_hq_job.h): f_hq_invoice (VAT, invoice totals,
// payments), f_hq_split (package split, component, discount and tourist-tax lines),
// f_hq_days (daily rows, allocation states), f_hq_board (board rows and their meal plan),
// f_hq_prepay (prepayments) and f_hq_history (change log, stay history); a host that needs
// only one of them may call it directly (invoice_lines(), package_split(), ...).
// Sources of the class itself: f_hq.cpp (object, path driver, block check, the jobs'
// forwards), f_hq_records.cpp (path checks, colour, check-in, spare beds), f_hq_terms.cpp
// (term dates and reminder rows), f_hq_pricelist.cpp (cancellation fee and default price
// records), f_hq_attract.cpp (time slots, meal-bound attraction events), f_hq_package.cpp
// (fitting a stay to a package), f_hq_price.cpp (price lookup), f_hq_auto.cpp (automatic
// invoice and its stay positions), f_hq_variants.cpp (article chain and variants),
// f_hq_positions.cpp and f_hq_stay.cpp (the generators), f_hq_flex.cpp (flexible prices),
// f_hq_meetings.cpp (conference rooms, activities, attraction events).
//
// Failures: a call text or configuration expression that does not run, and a head the
// engine refuses, end the derivation they occur in with the form's buffers as they were
// before it; the error record goes to the installation's log folder and last_error() holds
// the message for the host to show. The program goes on.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "engines/common/dated_values.h"
#include "engines/common/reservation_context.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

struct f_hq_price_record;

struct f_hq_wanted;
class f_hq_invoice;
class f_hq_split;
class f_hq_days;
class f_hq_board;
class f_hq_prepay;
class f_hq_history;

class f_hq {
public:
    struct block_night {
        xbase::date night;  // empty in the single row of a check that counted nothing
        xbase::decimal book, avail, opt;
    };

    explicit f_hq(engines::common::reservation_context& ctx);
    // An engine with a context of its own: the session's cursors, no button bar, the state
    // the caller runs under (outliving the engine; a form passes the program's own).
    f_hq(db::session& s, nelv* nelv1, const framework::globals& state);
    f_hq(db::session& s, nelv* nelv1, framework::globals&& state) = delete;
    ~f_hq();
    f_hq(const f_hq&) = delete;
    f_hq& operator=(const f_hq&) = delete;

    engines::common::reservation_context& context() { return *ctx_; }
    // The installation, user and runtime variables the engine and its jobs run under (the
    // context's).
    const framework::globals& state() const { return ctx_->state(); }
    // The jobs, for a caller that needs only one of them.
    f_hq_invoice& invoice_lines() { return *invoice_; }
    f_hq_split& package_split() { return *split_; }
    f_hq_days& daily_rows() { return *days_; }
    f_hq_board& board_rows() { return *board_; }
    f_hq_prepay& prepayments() { return *prepay_; }
    f_hq_history& stay_history() { return *history_; }
    // Message of the last derivation that failed (empty when the last one succeeded).
    const QString& last_error() const { return last_error_; }

    // --- properties of the last pass --------------------------------------------------
    xbase::decimal arrivals;        // arrivals of the reservation (arrdep)
    xbase::decimal overnights;      // guest nights of the reservation (arrdep)
    xbase::decimal pathnights;      // nights of the paths seen so far in the pass
    xbase::decimal pathnumber;      // guests of the first path of the pass
    xbase::decimal maxnumber;       // largest path guest number of the pass
    xbase::decimal maxnumberunused; // arrivals still to assign to consecutive paths
    bool pathonlysplit = false;     // paths of equal guests that together are the stay
    bool pathonlysplit2 = false;    // as above, guests may differ
    QString language;               // language of the invoice recipient
    QString nettax;                 // net-tax definition of the last getjtax

    // --- path driver (per-path methods run for every path in key order) ----------------
    // One step of a pass: a member of the engine run on the current path. A member without
    // arguments is a step as it is (&f_hq::resdcreate); the members that take some have a
    // maker here. A step that fails fails the pass.
    class path_step {
    public:
        path_step(void (f_hq::*member)()) : run_([member](f_hq& e) { (e.*member)(); }) {}
        static path_step boardcreate(QString mode = QStringLiteral("X"));
        // the package fittings of the current path, their warnings added to w_incerrorm
        static path_step inclnights();
        static path_step inclboard();
        static path_step invoiceincl();  // the current path's nights, not the whole stay
        // A caller's own step on the current path.
        static path_step of(std::function<void(f_hq&)> run) { return path_step(std::move(run)); }
        void operator()(f_hq& e) const { run_(e); }

    private:
        explicit path_step(std::function<void(f_hq&)> run) : run_(std::move(run)) {}
        std::function<void(f_hq&)> run_;
    };
    // Runs the steps in order for every path of the current head. Puts the path pointer back
    // and, after a pass that rebuilt the daily rows of several paths, gives the head the
    // guests of its busiest day. False when a step failed: the buffers are then as before
    // the call.
    bool allpath(std::initializer_list<path_step> steps);
    // The same for the call texts configuration gives by name ("THIS.resdcreate()",
    // "THISFORM.f_hq.boardcreate('B')"), each a name of the engine's table of named calls;
    // an empty text is skipped.
    bool allpath(const QString& call1, const QString& call2 = {}, const QString& call3 = {});
    // Head dates and nights, arrivals, guest nights and the split flags (per path; guarded).
    void arrdep();
    // --- daily rows and allocation state: f_hq_days (f_hq_days.h) ----------------------
    // A single-path resdcreate leaves the head counting that path again; the next full pass
    // through allpath makes the totals right. Hotels store bedsarerooms as the path's beds.
    xbase::decimal bedsarerooms();
    void resdcreate();
    void roomstatus();

    // --- board rows and meal plan: f_hq_board (f_hq_board.h) ---------------------------
    void boardrecords();
    void boardtype(const QString& code, const xbase::decimal& quantity);  // fills board_rows().board
    bool boardcreate(const QString& mode = QStringLiteral("X"));

    // --- term dates and reminder rows (s_dates, order lkey) ------------------------------
    // Reminder rows of `datetype` ("05", "10", "15", "17", "20", "25", "30", or "  " for
    // all) follow their source dates; leaves s_dates on the reservation's first row.
    void dates(const QString& datetype = QStringLiteral("  "));
    void creditdue();
    void expire();
    void cancel();
    void wait();
    // creditdue, expire, cancel and wait in turn, as a page derives the head's terms: under
    // one read transaction, so the files are locked once and the reminder rows' repeated
    // seeks are answered from what the first one read.
    void term_dates();
    void bdate();

    // --- prepayments (per path, through allpath in count order): f_hq_prepay -------------
    void pinad();

    // --- price records (s_reser_pr) ---------------------------------------------------------
    // The cancellation-fee record of a voided stay and the reservation type's default
    // records of a reservation without any.
    void pricelist();
    // The default records of `regcode` (list regcode_ar) for a reservation without any.
    void pricelist_defaults(const QString& regcode);

    // --- time slots and attraction events -----------------------------------------------------
    int getslotstart(const QString& time);
    int getslotend(const QString& time);
    QString getslots;  // the slot boundaries, ",08:00,10:00,...," once read
    // Meal-bound attraction events of the current path follow its board rows.
    void attrboard();
    // The path's events keep their day offset when its arrival moves.
    void attrevents();

    // --- package fitting ---------------------------------------------------------------------
    // Fit the target (the current path, or the current row of cursor `alias`) to the
    // package on the current row of s_incl; changes are reported as lines of `warnings`.
    void inclnights(QString& warnings, const QString& alias = {});
    void inclboard(QString& warnings, const QString& alias = {});
    // Does the target's stay break a rule of that package (fewer nights than its least, more
    // than its most, not a multiple of its fixed count, or an arrival on another weekday)?
    // Zero and blank rules do not apply; the weekday is the one-character text "1" (Monday)
    // to "7" (Sunday), anything else names no day.
    bool package_broken(const QString& alias = {});
    QString w_incerrorm;  // the warning lines of package fittings run through allpath

    // --- path checks, change log, colour --------------------------------------------------
    void checkpath();                          // per path; field rules under form_name()
    void history();                            // per path; f_hq_history
    void color(const QString& guestcode);      // head colours from guest code or state

    // --- guest stay history: f_hq_history ---------------------------------------------
    void write_guest_st();                     // per path
    void write_guest_st2(const QString& sw, const QString& guest, const QString& staytype, const QString& type);
    void delete_guest_st();                    // the path's rows of the three roles

    // --- check-in state and spare beds ----------------------------------------------------
    void checkin();                            // per path; only with check-in per room
    void sparebeds();                          // per path

    // --- VAT, invoice totals, article texts, payments: f_hq_invoice (f_hq_invoice.h) ----
    xbase::decimal getjtax(const xbase::date& day, const QString& vat);  // leaves nettax
    xbase::decimal invoicetotal(const QString& alias, bool force = false);
    QString getartd(const QString& lang, const QString& alias);
    void invoiceptype();
    xbase::decimal invoicepinad(const QString& mode, const QString& line);
    void invoicebalance();

    // --- price lookup --------------------------------------------------------------------
    // Unit price (and, in one guest-price mode, discount) of the current line of
    // "w_journal" or "s_journal": the reservation's price agreements, the dated price, the
    // guest's, rate codes' and guest type's special prices.
    void invoicegetprice(const QString& alias);
    // The guest-price row found by the lookup applied to a line: the new price.
    xbase::decimal invoicegetguestdiscount(const xbase::date& day, const xbase::decimal& price, const QString& alias);
    QString invoicegetguesttype();             // guest code of the reservation
    void invoicegetrate();                     // rateentry from the guarantee (reservation form only)
    QString getptype(const QString& article);  // text of a payment-type article
    QString rateentry;                         // rate code of the guarantee

    // --- automatic invoice ---------------------------------------------------------------
    // Works out the reservation's wanted positions, subtracts what the engine wrote before
    // and writes the differences into the open head (opened when needed). Guarded: false
    // with last_error() set when it could not finish; the buffers are then as before.
    bool invoice();
    // invoice(), then the head that was current is current again.
    bool invoicecall();
    // A position of `quantity` units of `article` on `day` with the children's rules.
    void invoiceposition(const QString& article, const xbase::date& day, const xbase::decimal& quantity,
                         const QString& room = {}, const xbase::decimal& persons = xbase::decimal(-99));
    void invoiceposition2(const xbase::date& day, const QString& article, const xbase::decimal& quantity,
                          const xbase::decimal& arrivals, const QString& room = {},
                          const xbase::decimal& persons = xbase::decimal(-99));
    // Variant of the current s_article record for the mode ("B", "R", "I", "C", "O", "N",
    // "K", "A"); may leave a discount text in `discount`.
    QString invoicearticle(const QString& mode, const xbase::date& day, const xbase::decimal& quantity,
                           const xbase::decimal& rooms);
    QString invoicefirstday(const QString& article, const QString& replacement, const xbase::date& day);
    // Generators, per path: room types and board.
    void invoicertype();
    void invoicertype2(const xbase::decimal& count, const QString& rtype);
    void invoiceboard();
    void invoiceboardtype(bool firsttime);
    // Packages: the path's own, and the reservation's per path or (whole stay) once.
    void invoiceincl(bool whole_stay = false);
    void invoiceinclpath();
    // Free places of group leaders into the path's child groups 8 and 9.
    void freeleadersp();
    void freeleaders();
    // Room articles of the path's room bookings, the house article and tourist taxes, and
    // the positions the reservation's price records ask for.
    void invoiceroom();
    void invoicefirm();
    void invoicefirmtax();
    void invoicebillit();
    xbase::decimal invoicebillitroom();
    xbase::decimal roomsperpath = xbase::decimal(9999);
    // Conference-room bookings and activity bookings of the reservation, attraction events
    // of the current path.
    void invoicecroom();
    void invoiceactiv();
    void invoiceattract();
    // Flexible prices: the reservation's agreed price of an article on a day (in the
    // record's currency; 0 when none), the variant an article's formula file gives ("*none"
    // without a file), and the price of an open line kept as a price record.
    xbase::decimal invoicearticleflexprice(const xbase::date& day, const QString& article);
    QString invoicearticleflexformula(const QString& mode, const xbase::date& day, const xbase::decimal& quantity,
                                      const xbase::decimal& rooms, const QString& article);
    void invoicewritepr2(const QString& article, const xbase::date& day, const xbase::decimal& price, const QString& currency);

    // --- package split and component lines: f_hq_split (f_hq_split.h) -------------------
    // The split of one package line and its prices are the job's own, run by these two.
    bool splitrecords();
    void invoicesplittax();

    // A notice of the last run that stopped short on purpose (the bill counter at its
    // limit); empty otherwise. The host shows it once.
    const QString& last_notice() const { return last_notice_; }

    xbase::decimal children[9];  // child counters of the generators (groups 1..9)
    QString discount;            // discount text of the last variant resolution
    QChar touristtax = u'I';     // "I" not yet known, "Y" the house has a tourist tax, " " none

    // --- block check -----------------------------------------------------------------------
    // Per night of the stay (arrival .. departure - 1): units of the guest code's block
    // booked, available in the block's allotments and held as options, as the session
    // sees its day rows (unsaved ones included). The house is the current s_firm row.
    // Always true.
    bool checkblocks(const QString& guestcode, const xbase::date& arrival, const xbase::date& departure,
                     std::vector<block_night>& result);
    // Block of a guest code (10 characters), or the no-block value. The mapping is built
    // once per session (work cursor w_gctoblock) and kept while it stays open.
    QString gc2block(const QString& guestcode);

private:
    friend class f_hq_invoice;
    friend class f_hq_split;
    friend class f_hq_days;
    friend class f_hq_board;
    friend class f_hq_prepay;

    struct invoice_run;
    struct gp_row;
    // Walks from `start` through variants and split articles; `step` runs for every article
    // reached, with s_article on it.
    // `on_split` runs before the walk moves on to a split article.
    void article_chain(const QString& start, const QString& mode, const xbase::date& day, const xbase::decimal& quantity,
                       const xbase::decimal& rooms, const std::function<void()>& step,
                       const std::function<void()>& on_split = {}, bool missing_goes_to_split = false);
    void package_positions(const QString& package, const xbase::date& first, long long nights);
    void free_places(const QString& list);
    // Whether the current s_article record may be billed beside the packages of the
    // reservation (and, per path, of the current path).
    bool admitted(bool per_path);
    bool package_adds(const QString& package);
    struct balance_position {
        QString article;
        xbase::decimal jquantity, pricea, amount;
    };
    // The sums per article of the reservation's lines whose article keeps a balance; a walk
    // over the lines that runs anyway adds each line (add_balance_line) and hands its sums
    // to balance_positions, which otherwise walks the lines itself.
    struct balance_sums;
    void add_balance_line(balance_sums& sums, const framework::house_key& house);
    std::vector<balance_position> balance_positions(balance_sums* walked = nullptr);
    // The automatic billing's walk over the reservation's lines: one line taken off what a
    // generating run wants, or an open line of an earlier run emptied (f_hq_auto.cpp).
    struct billed_lines;
    void take_billed_line(billed_lines& walk);
    class invoice_writer;
    void write_invoice();
    void total_invoice(const QString& head_prefix);
    // The price of a price-record position in a head's currency.
    xbase::decimal record_price(const f_hq_wanted& w, const QString& currency);
    void notice(const QString& what, const QString& text);
    const std::vector<f_hq_price_record>& price_records();
    // Control text of a code (nullopt when missing); read once per run of the invoice.
    std::optional<QString> control_of(const QString& list, const QString& code);
    std::optional<xbase::date> stopyield_;
    std::vector<std::array<xbase::decimal, 9>> night_children_;  // per night of invoicertype
    std::array<std::array<xbase::decimal, 9>, 6> wa_ch_{};       // per meal slot of a board day  // the day flexible prices stop being kept
    using method = std::function<xbase::value(const std::vector<xbase::value>&)>;
    // Runs `body` with the buffers guarded: on a failure they are put back, the error is
    // logged and false returned.
    bool guarded(const QString& what, const std::function<void()>& body);
    // The pass of allpath: `each` runs on every path of the current head.
    bool run_pass(const std::function<void()>& each);
    void register_methods();
    xbase::value call_text(const QString& text);
    // The reservation type is new in this edit or differs from the one read.
    bool regcode_changed() const;
    // Configuration expressions (special-meal counts, payment terms): the current path's
    // fields by their bare names, the globals and the session's cursors.
    xbase::value evaluate(const QString& text);
    std::optional<QString> code_control(const QString& list, const QString& code);
    // The reminder rows of the automatic types in `types` (bit i: the i-th of "05", "10",
    // "15", "17", "20", "25", "30") follow their source dates, as dates() does for one type:
    // several types from one walk of the head's rows; leaves s_dates on the head's first row.
    void keep_dates(unsigned types);
    // While a derivation holds the reminder rows, dates() notes the types it is asked for and
    // their rows follow all at once when the hold lets go (one walk where each type would
    // seek its own): for a derivation that sets several source dates and reads no reminder
    // row meanwhile. A hold inside another leaves the outer one to keep them.
    class dates_hold {
    public:
        explicit dates_hold(f_hq& hq);
        ~dates_hold();  // a hold that was not let go (a failure) keeps nothing
        dates_hold(const dates_hold&) = delete;
        dates_hold& operator=(const dates_hold&) = delete;
        void release();

    private:
        f_hq& hq_;
        bool mine_;
    };
    std::optional<unsigned> held_dates_;

    std::unique_ptr<engines::common::reservation_context> own_ctx_;
    engines::common::reservation_context* ctx_;
    db::session& s_;
    nelv* nelv1_;
    // the jobs, made once the context is known
    void make_jobs();
    std::unique_ptr<f_hq_invoice> invoice_;
    std::unique_ptr<f_hq_split> split_;
    std::unique_ptr<f_hq_days> days_;
    std::unique_ptr<f_hq_board> board_;
    std::unique_ptr<f_hq_prepay> prepay_;
    std::unique_ptr<f_hq_history> history_;
    QString last_error_;
    std::map<QString, method> methods_;
    std::unique_ptr<expr::context> eval_;
    std::map<QString, std::unique_ptr<expr::program>> programs_;
    bool in_pass_ = false;            // inside an allpath pass
    bool in_firmtax_ = false;         // inside the tourist-tax positions (never per path)
    std::unique_ptr<invoice_run> run_;  // the wanted positions of the running invoice
    std::unique_ptr<gp_row> gp_;      // guest-price row and list price of the last lookup
    QString last_notice_;
    // Code lookups of the running allpath pass (list, code) -> control text.
    std::optional<std::map<std::pair<QString, QString>, std::optional<QString>>> pass_codes_;
    std::unique_ptr<expr::context> config_eval_;
    std::map<QString, std::unique_ptr<expr::program>> config_programs_;
};
