// nelv: the configuration-access object. Every form holds one as `nelv1`, the main window
// one more; engines and the unattended program use it as forms do. It is the one way in
// which code reads the configuration tables of its data session:
//
//   c_label   texts and display rules       c_check / c_check_d  field rules, messages
//   c_code    code lists, control strings   c_code_d             code descriptions
//   c_pool    configuration pools           c_number             counters (hqvar)
//
// A lookup leaves the table's cursor on the row it found, so the caller reads further
// columns directly (`n.c_code().get_text("control")`); after a failed lookup only the
// result flag counts. The tables are opened in the owner's session under their own names,
// order `lkey`, when a lookup first needs them (a form that opened them already keeps its
// cursors).
//
// Results are left in public flags and texts (read_label, read_code, error_st, errorm ...),
// as the forms read them. Keys are lower-cased and cut or padded to their widths here;
// callers pass field names as the tables name them.
//
// What the lookups find is kept, hits and misses alike, per table while the table's file
// stays as it was and its cursor holds no changes in its buffer; it is checked against the
// file once per read transaction or `nelv::call`, else at each lookup.
//
// Rule expressions ("EX" rules, "*f" defaults) run in the sandboxed evaluator against
// `w_value`, the global variables, the read-only fields of the session's cursors and
// whatever the owner registers with set_resolver(). One that fails to compile or to run
// counts as a failed rule; it is logged and never ends the program.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace expr {
struct name_ref;
class binding;
}  // namespace expr

class nelv {
public:
    // The form that holds the object.
    struct owner_info {
        QString form_name;       // the form's name; "screen" for the main window's object
        bool lorgfirm = false;   // house-scoped form: pools apply
        QString corg;            // the form's house
        QString cfirm;
        framework::house_key house() const { return {corg, cfirm}; }
    };

    // A list control that combobox() fills (code combo boxes implement it).
    class list_target {
    public:
        virtual ~list_target() = default;
        virtual void clear() = 0;
        virtual int count() const = 0;  // items held
        // Sets the text of one column (1 or 2) of item `item` (1-based); a second call for
        // the same item fills the other column.
        virtual void add_item(int item, int column, const QString& text) = 0;
        virtual bool reverse() const { return false; }  // code and description swapped
    };

    // What a counter draw gave: the value, or why there is none, so that the caller can
    // say "in use, try again" rather than only that it failed.
    struct draw_result {
        enum class failure {
            none,
            missing,    // no such counter, and none to be created
            locked,     // the counter's row (or its creation) stayed locked by another user
            conflict,   // the row changed under the draw
            duplicate,  // created by another workstation at the same time under another key
            error,      // any other failure of the store (logged)
        };
        std::optional<xbase::decimal> value;
        QString text;     // a text counter's new text (draw_request::next_text)
        failure why = failure::none;
        QString message;  // the store's message where there is one
        explicit operator bool() const { return value.has_value(); }
        const xbase::decimal* operator->() const { return &*value; }
    };

    // A counter draw (see draw()).
    struct draw_request {
        QString column = QStringLiteral("nnumber");  // nnumber, nnumber2 .. nnumber6
        xbase::decimal step = 1;
        // > 0: the step is VAL() of the first `step_chars` characters of `anumber`
        // ("guest": 7); a step read as 0 counts as 1.
        int step_chars = 0;
        // Create a missing row (blank pool and form, the name cut to 10) with this value.
        std::optional<xbase::decimal> create_with;
        QString create_anumber;  // anumber of a created row
        // A text counter: instead of raising `column`, `anumber` as stored is handed over
        // and replaced by what this returns (the result's `text`; its value is the
        // untouched `column`).
        std::function<QString(const QString& stored)> next_text;
    };

    // While one lives, each table's kept lookups are checked against its file once, at the
    // table's first lookup, not at every lookup: for a call that makes many (a form's
    // refresh, an engine's pass over a path's fields). Another desk's change saved meanwhile
    // counts from the next call on; this desk's own writes and buffers count at once.
    // Calls nest.
    class call {
    public:
        explicit call(nelv& n) : call(&n) {}
        explicit call(nelv* n);  // null: no object, nothing to do
        ~call();
        call(const call&) = delete;
        call& operator=(const call&) = delete;

    private:
        nelv* n_;
    };

    nelv(db::session& s, owner_info owner);
    ~nelv();
    nelv(const nelv&) = delete;
    nelv& operator=(const nelv&) = delete;

    db::session& session() const { return s_; }
    const owner_info& owner() const { return owner_; }
    // The form name its rules and texts are found under, for a form that checks a record
    // under another form's rules for a whole save (the guest form's contact persons).
    void set_form_name(const QString& name) { owner_.form_name = name; }
    // The form part of keys: the form name lower-cased, cut or padded to 10.
    QString form_key() const;
    // The form changed house: corg/cfirm, then setpool() while pooling is in use.
    void set_house(const QString& org, const QString& firm);
    // Whether the owner works on one house at a time (forms decide it before they start).
    void set_house_scoped(bool on) { owner_.lorgfirm = on; }

    // --- pools ---------------------------------------------------------------------
    void init();                                  // Init: initpool() on house-scoped forms
    void initpool();
    void setpool();
    void readpool(const QString& field = {});

    // --- texts, rules and codes ----------------------------------------------------
    bool readlabel(const QString& section, const QString& field = {});
    // A column ("label", "header") of `form`'s text row `field` of `section`, as that form
    // reads it (another form's prompt or column heading named in a message or a list of
    // this one), trimmed on the right; empty when there is none.
    QString form_text(const QString& form, const QString& section, const QString& field, const char* column = "label");
    bool readcheck(const QString& field = {});
    bool readcheck_d();
    bool code(const QString& field, const xbase::value& value);
    bool readcode_d(const QString& language = {});
    // The description, as stored, or a single blank when the code or its text is missing.
    QString code_descript(const QString& field, const xbase::value& value, const QString& language = {});
    // Mode "SR" starts the walk over the field's list, "NR" moves on; false at its end.
    bool code_list(const QString& mode, const QString& field);
    // The `control` of each code the walk above gives, in its order, in one pass over the list
    // (no description read, the walk's place left as it was).
    QStringList code_list_controls(const QString& field);
    // Prefix length 4711 appends to what the control holds.
    void combobox(const QString& field, list_target& control, const QString& prefix = {},
                  int prefix_length = 0, const QString& language = {});
    // A menu entry's text when the signed-on user may see it, else empty.
    QString popup(const QString& section, const QString& key);
    // The security rule of a text row's `disabled` or `invisible` column: "Y" applies to
    // every user, another character to the levels whose first character does not sort after
    // it ("2": levels "10" to "29", not "30"), blank to nobody.
    static bool security_applies(const QString& rule, const QString& seclevel);
    // That rule in `column` of the row readlabel() found, for the signed-on user; it counts
    // only when the row's applyprops is "Y". False after a failed lookup.
    bool label_rule_applies(const QString& column);

    // Convenience readers of the rows the last lookups left current (empty when none).
    QString label() const;    // c_label.label without trailing blanks
    // A column of the text row the last lookup of c_label found (readlabel()), as that
    // lookup read it, without moving c_label onto the row as c_label() does (a form's
    // controls read several columns of each of their rows); nothing when no row is kept for
    // it (a failed lookup, the cursor moved since or holding changes in its buffer, a column
    // the table lacks).
    std::optional<xbase::value> found_label(const char* column);
    QString control() const;  // c_code.control as stored
    QString descript() const; // c_code_d.descript as stored (the row readcode_d found)

    // --- validation and defaults ----------------------------------------------------
    bool check(const QString& field, const xbase::value& value);  // sets error_st; true = passed
    // The same check with the rules of `form` (a form that runs the rules of its parts under
    // their own names, as the reservation form does for its paths).
    bool check(const QString& field, const xbase::value& value, const QString& form);
    bool check_c(const QString& value);            // range checks against the current rule;
    bool check_n(const xbase::decimal& value);     // each sets error_st and returns true
    bool check_t(const xbase::datetime& value);    // when the value lies outside
    // The rule's default (`default` of the rules); sets default_st.
    xbase::value default_value(const QString& field, const xbase::value& value);
    // A date keyword ("*month", "*dow2", "*qfp" ...) from the calendar date.
    xbase::date getdate(const QString& keyword) const;
    void clear_errors();                           // empties errorm, errorf, errorp
    // The gathered messages as one text to show: errorm without its last line end.
    QString findings() const;
    // One finding: the message as a line of errorm, the fields to mark (one or several
    // joined by ";", none when blank) in errorf, and the page, which replaces the gathered
    // one when it sorts before it or none is gathered yet (a blank page sorts first). An
    // empty message only marks the fields.
    void add_finding(const QString& fields, const QString& message, const QString& page = {});
    // A control shows the error colour when its field name (its own name without "i_",
    // lower case, at most 10 characters) followed by ";" occurs in errorf, in any case.
    bool field_in_error(const QString& control_name) const;

    // --- counters and exchange ------------------------------------------------------
    bool number(const QString& name);              // sets read_number; c_number on the row
    // Draws from counter `name` under the row's record lock: re-reads the row, stores the
    // value plus the step at once and returns the value before the raise, or why there is
    // none (missing, locked, conflict, duplicate key).
    draw_result draw(const QString& name, const draw_request& request);
    draw_result draw(const QString& name);  // nnumber, step 1, no create
    xbase::decimal exchange(const xbase::decimal& amount, const QString& source, const QString& target);
    // The rate exchange() converts by, for a caller that converts many amounts between the
    // same currencies: code "exchange" source + target, else target + source the other
    // way; none (the amount unconverted) for one currency or no usable rate.
    struct exchange_rate {
        bool found = false;
        bool divide = false;
        xbase::decimal rate;
        int decimals = 2;
        xbase::decimal apply(const xbase::decimal& amount) const;
    };
    exchange_rate rate_of(const QString& source, const QString& target);
    xbase::decimal exchangedouble(const xbase::decimal& amount, const QString& source,
                                  const QString& base, const QString& target);

    // For a caller that keeps what it derives from the code lists, their descriptions, rules
    // and pools read through this object: changes whenever their kept lookups would be read
    // again and with the object's form, house and pool; 0 while a cursor of those tables
    // holds changes in its buffer (nothing may be kept then). The language is the caller's
    // to compare.
    unsigned long long config_state();

    // --- cursors of the configuration tables (opened on first use) -------------------
    db::cursor& c_label();
    db::cursor& c_check();
    db::cursor& c_check_d();
    db::cursor& c_code();
    db::cursor& c_code_d();
    db::cursor& c_pool();
    db::cursor& c_number();

    // Names the owner makes visible to rule expressions (form properties); asked after
    // w_value and the global variables, before the session's cursor fields.
    using resolver = std::function<std::shared_ptr<expr::binding>(const expr::name_ref&)>;
    void set_resolver(resolver r);

    // --- state (the last call's results) --------------------------------------------
    bool pool_st = false;        // the pool table held a row when the object started
    bool pool_field_st = false;  // some pool row names a field
    QString cpool = QString(6, u' ');
    bool cpool_st = false;
    QString wpool = QString(6, u' ');
    bool wpool_st = false;

    bool read_label = false;
    bool read_check = false;
    bool read_check_d = false;
    bool read_code = false;
    bool read_code_d = false;
    bool read_number = false;
    bool error_st = false;
    bool default_st = false;

    QString errorm;  // one message per failed check, each followed by CR LF
    QString errorf;  // field names, each followed by ";"
    QString errorp;  // the page to show

private:
    struct impl;
    db::session& s_;
    owner_info owner_;
    std::unique_ptr<impl> d_;
};
