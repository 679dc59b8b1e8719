/*
 * Runs the registration form for the travellers of one reservation. Two working copies hold the
 * edited data: w_guest has the main guest's single row, w_part the further travellers, and the
 * inputs and the grid write straight into them. opening() checks the settings and ends in
 * loaddata(), which fills both copies from the store, a web import or the customer's record;
 * scans, workbooks and later web imports write into the same cursors. rows_ holds the travellers
 * behind the grid, so a new children count goes through partrecs() and show_further(). Saving
 * checks both copies, stores them, sends the stored data to the web service and closes.
 */
#include "travellers/m_part.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QDoubleSpinBox>

#include "engines/common/workbook_reader.h"
#include "engines/travellers/scan_answer.h"
#include "engines/travellers/scan_dialogue.h"
#include "engines/travellers/scan_fill.h"
#include "engines/travellers/traveller_import.h"
#include "engines/travellers/traveller_store.h"
#include "framework/device_secrets.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/net/http_post.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "travellers/m_scandoc.h"

namespace travellers {

namespace {

using xbase::s;

using engines::travellers::traveller;
namespace rules = engines::travellers::traveller_rules;

const QString w_guest = QStringLiteral("w_guest");
const QString w_part = QStringLiteral("w_part");

// The layouts of the two working copies: the registration's fields, dates as days.
QString work_layout(const QString& name, const QStringList& fields)
{
    // Type, width and decimals by field name. An unknown name gives an empty type, so a field
    // added to main_fields() or further_fields() needs an entry here as well.
    static const QHash<QString, QString> types = {
        {s("jpurpose"), s("C 1")},  {s("doctype"), s("C 1")},   {s("docnum"), s("C 20")},   {s("docissu"), s("D")},
        {s("docexp"), s("D")},      {s("lastname"), s("C 40")}, {s("lastname2"), s("C 40")}, {s("firstname"), s("C 20")},
        {s("strnum"), s("C 10")},   {s("street"), s("C 40")},   {s("zip"), s("C 8")},        {s("city"), s("C 25")},
        {s("nation1"), s("C 3")},   {s("nation2"), s("C 3")},   {s("gender"), s("C 1")},     {s("birth"), s("D")},
        {s("birthplace"), s("C 25")}, {s("vplate"), s("C 20")}, {s("vnation"), s("C 3")},    {s("children"), s("N 3 0")},
        {s("number"), s("N 4 0")},  {s("room"), s("C 6")},      {s("arrival"), s("D")},      {s("departure"), s("D")},
        {s("pcheckio"), s("C 1")},  {s("puser01"), s("C 10")},  {s("puser02"), s("C 30")},   {s("puser03"), s("D")},
        {s("email"), s("C 64")}};
    // The traveller's number `no` goes in front of the listed fields, because rows are found by
    // it. With lastname as the first field the text for w_part reads "table w_part", "field no N 3
    // 0", "field lastname C 40", each on its own line.
    QString t = s("table ") + name + s("\nfield no N 3 0\n");
    for (const QString& f : fields)
        t += s("field ") + f + u' ' + types.value(f) + u'\n';
    return t;
}

// The empty value in the field's own type, which show_further() puts where a traveller has no
// value or a null.
xbase::value blank_of(const db::cursor& c, const QString& field) { return c.def().field(c.field_index(field)).blank(); }

}  // namespace

// Order matters here: the working copies must exist before the builder binds inputs and grid to
// them and before listeners are attached. Button texts and the grid's start wait for on_start().
m_part::m_part(const guest_of_reservation& g, QWidget* parent) : guest_form(s("m_part"), g, parent)
{
    open_table(s("s_reser_p"), {}, s("lkey"));
    session().create_work(w_guest, db::table_def::parse(work_layout(w_guest, rules::main_fields()), s("hqvar")));
    session().create_work(w_part, db::table_def::parse(work_layout(w_part, rules::further_fields()), s("hqvar")));
    // w_guest gets its only row now, so that each later replace() and get() has a row to work on.
    // w_part stays empty until show_further() fills it.
    session().at(w_guest).append();
    session().select(w_guest);

    using namespace forms;
    // Entering an input of the main guest makes traveller 1 the target of the next scan; a click
    // on a grid row sets that row's number instead.
    const auto scan_target = [this] {
        scancntr = 1;
        refresh_scan_button();
    };
    const auto in = [&scan_target](const QString& f) { return text(f).entered(scan_target); };
    form_builder b(*this, nullptr, w_guest);
    // The number of persons has no input: it comes from the reservation or the stored
    // registration. Only the children are counted by hand, and that input reports to
    // children_changed() rather than changing the scan target.
    b.place(*this,
            stack({columns(column({in(s("lastname")), in(s("lastname2")), in(s("firstname")), picker(s("gender")).entered(scan_target),
                                   in(s("birth")), in(s("birthplace")), in(s("nation2")), in(s("nation1")), in(s("email"))}),
                           column({picker(s("doctype")).entered(scan_target), in(s("docnum")), in(s("docissu")), in(s("docexp")),
                                   in(s("street")), in(s("strnum")), in(s("zip")), in(s("city")), in(s("vplate")), in(s("vnation"))})),
                   columns(column({picker(s("jpurpose")).entered(scan_target), in(s("room")), in(s("arrival")), in(s("departure"))}),
                           column({in(s("pcheckio")), picker(s("puser01")).entered(scan_target), in(s("puser02")), in(s("puser03")),
                                   count(s("children")).into(i_children).valid([this] { children_changed(); })})),
                   widget([this](QWidget* p) -> QWidget* {
                       grid = new nelvgridbase(s("grdpart"), w_part, p, s("m_part_grid"));
                       grid->add(s("no"), s("w_part.no"), 30);
                       // Email and the two surname columns start at width 120, the others at 80. A
                       // width of 1 or less later means hidden, see column_hidden().
                       for (const QString& f : rules::further_fields())
                           grid->add(f, w_part + u'.' + f, f == u"email" || f.startsWith(s("lastname")) ? 120 : 80);
                       // Typing in the grid changes w_part but not rows_, so partrecs() has to
                       // copy the grid back before it rebuilds the rows.
                       grid->model_().set_editable(true);
                       return grid;
                   }).stretch(1),
                   buttons({make<nelvcmdbutton>(s("cmdScan")).into(cmdScan), make<nelvcmdbutton>(s("cmdImport")).into(cmdImport),
                            make<nelvcmdbutton>(s("cmdimport2")).into(cmdimport2),
                            make<nelvcmdbutton>(s("cmdopenweb")).into(cmdopenweb), stretch(), make<nelvcmdbutton>(s("cmdSave")).into(cmdSave),
                            make<nelvcmdbutton>(s("cmdQuit")).into(cmdQuit)})}));
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdsave_click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdquit_click(); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { scan(); });
    connect(cmdimport2, &QPushButton::clicked, this, [this] { importweb(1); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { importexcel(); });
    // Opening the web page is a normal save with a flag up: cmdsave_click() looks at it after
    // storing and before closing. The flag is taken down at once, so a save stopped by a check
    // does not make the next plain save open the page.
    connect(cmdopenweb, &QPushButton::clicked, this, [this] {
        open_after_save_ = true;
        cmdsave_click();
        open_after_save_ = false;
    });
    connect(grid, &forms::grid_view::clicked, this, [this](const QModelIndex&) {
        db::cursor& w = session().at(w_part);
        if (w.on_row()) {
            scancntr = int(w.get_integer(w.field_index(s("no"))));
            refresh_scan_button();
        }
    });
    // a further traveller's surname "." is the main guest's
    session().at(w_part).listen([this](const db::cursor_event& e) {
        db::cursor& w = session().at(w_part);
        if (e.kind != db::event_kind::field_replaced || e.field != w.field_index(s("lastname")))
            return;
        if (w.text(s("lastname")).trimmed() == u".")
            w.replace(s("lastname"), session().at(w_guest).get(s("lastname")));
    });
    // a birth date typed with two digits: 20yy up to this year's, else 19yy (the program
    // reads 00..59 as 20yy, which puts a birth after today)
    const auto born = [this](const QString& alias) {
        db::cursor& c = session().at(alias);
        const xbase::date b = c.day(s("birth"));
        const int year = os::clock::today().year();
        // With today in 2025, a birth read as 2048 becomes 1948, while 2025 itself stays because
        // only years are compared. Years after 2059 are left alone. The replace() triggers the
        // listener again, but the corrected year is no longer above this year's, so it stops
        // there.
        if (!b.empty() && b.year() > year && b.year() <= 2059)
            c.replace(s("birth"), xbase::value(xbase::date::from_qdate(QDate(b.year(), b.month(), b.day()).addYears(-100))));
    };
    for (const QString& alias : {w_guest, w_part})
        session().at(alias).listen([this, alias, born](const db::cursor_event& e) {
            if (e.kind == db::event_kind::field_replaced && e.field == session().at(alias).field_index(s("birth")))
                born(alias);
        });
    // A nationality entered for the main guest is handed down to the further travellers. loading_
    // holds this back while loaddata() fills the row, as those values are not the clerk's entries.
    session().at(w_guest).listen([this](const db::cursor_event& e) {
        db::cursor& g = session().at(w_guest);
        if (e.kind == db::event_kind::field_replaced && !loading_ &&
            (e.field == g.field_index(s("nation1")) || e.field == g.field_index(s("nation2"))))
            copy_nation(g.def().field(e.field).name);
    });
    on_start([this] {
        for (nelvcmdbutton* x : {cmdSave, cmdQuit, cmdScan, cmdImport, cmdimport2, cmdopenweb})
            x->init_texts(nelv1);
        // the web buttons of an installation without their texts stay out of sight
        for (nelvcmdbutton* x : {cmdimport2, cmdopenweb})
            x->setVisible(!x->text().startsWith(u'*'));
        // refresh_scan_button() builds each new caption from this one, so it is taken only after
        // init_texts() has set the button's text.
        scan_caption_ = cmdScan->text();
        grid->start();
    });
    set_designed_size(1000, 620);
    set_dialog_keys({.escape = [this] { cmdquit_click(); }, .enter = [this] { cmdsave_click(); }, .buttons = true,
                     .plain_escape = true});
}

m_part::~m_part() = default;

// False only when the field's label row exists and its "invisible" rule applies; a field without a
// label row counts as shown. label_rule_applies() refers to the label that readlabel() has just
// read, so the order of the two calls is fixed.
bool m_part::fldenabled(const QString& field)
{
    return !(nelv1.readlabel(s("LA"), field) && nelv1.label_rule_applies(s("invisible")));
}

// The grid's counterpart of fldenabled(). A missing grid or column counts as not hidden.
bool m_part::column_hidden(const QString& field)
{
    // the grid took the column's width from its text row
    const forms::grid_column* c = grid ? grid->column_named(field) : nullptr;
    return c && c->width <= 1;
}

// Counts all persons, the main guest and the children included. Children get no entry of their
// own: with 4 persons and 1 child the highest traveller number is 4 - 1 = 3, the main guest being
// number 1.
int m_part::number() const { return int(session().at(w_guest).get_integer(session().at(w_guest).field_index(s("number")))); }
int m_part::children() const { return int(session().at(w_guest).get_integer(session().at(w_guest).field_index(s("children")))); }

bool m_part::msgbox(const QString& name, const QString& v1, const QString& v2)
{
    return forms::messages::ask_filled(nelv1, name, v1, v2, this, form_name());
}

// Returns false when the form cannot open and nothing is said about it, such as a reservation that
// is not found. Where a message was shown it returns true with `closing` set, so callers must look
// at both.
bool m_part::opening()
{
    db::cursor* found = take_caller_house();
    if (!found)
        return false;
    db::cursor& house = *found;
    setWindowTitle(caption().replace(u'%', creg.trimmed()) + s(" (") + corg + u'/' + cfirm + u' ' +
                   house.text(s("descript")).trimmed() + u')');
    // the installation-wide scanner row
    if (!nelv1.code(s("scandoc"), xbase::value(QString()))) {
        msgbox(s("msgbox01"));
        closing = true;
        return true;
    }
    const engines::travellers::scan_settings set = engines::travellers::scan_settings::parse(nelv1.control());
    scannermanufacturer = set.kind;
    if (set.off())
        return false;
    if (!set.kind.toUpper().startsWith(s("ZEB"))) {
        msgbox(s("msgbox11"));
        closing = true;
        return true;
    }
    db::cursor& r = session().at(s("s_reser"));
    if (!r.seek_fields({corg, cfirm, cident}, db::seek_mode::exact))
        return false;
    // A scanner row with three fields or fewer leaves the button off, and scan() then does nothing
    // either.
    cmdScan->setEnabled(set.field_count > 3);
    // Invisible fields are hidden and "disabled" ones locked. checkdata() skips only the hidden
    // ones, so a locked field must still hold a valid value.
    for (const QString& f : rules::main_fields()) {
        QWidget* input = findChild<QWidget*>(s("i_") + f);
        if (!input)
            continue;
        if (!fldenabled(f))
            input->hide();
        else if (nelv1.readlabel(s("LA"), f) && nelv1.label_rule_applies(s("disabled")))
            input->setEnabled(false);
    }
    chldstr = set.children_list;
    match2 = set.copy_match2;
    // children1 to children9 of the reservation's first s_reser_p row. Without such a row all nine
    // stay zero.
    std::array<int, 9> counters{};
    db::cursor& p = session().at(s("s_reser_p"));
    if (p.seek_fields({corg, cfirm, cident}))
        for (int i = 0; i < 9; ++i)
            counters[size_t(i)] = int(p.number(s("children%1").arg(i + 1)).to_int());
    // The children list from the scanner row decides which counters make up the number of
    // children. If that gives no result, the clerk is told and the form goes on with 0.
    const std::optional<int> kids = rules::children_count(chldstr, counters);
    chldval = kids.value_or(0);
    if (!kids)
        msgbox(s("msgbox02"));
    // An absent "scanmap" row gives an empty element name, which take_scan() passes on as it is.
    const auto mapped = [this](const char* code) {
        return nelv1.code(s("scanmap"), xbase::value(s(code))) ? nelv1.control().trimmed() : QString();
    };
    scanmapn1 = mapped("nation1");
    scanmapn2 = mapped("nation2");
    // Each web button works only if the installation has a "scanweb" row for it.
    cmdopenweb->setEnabled(bool(web_row("open")));
    cmdimport2->setEnabled(bool(web_row("import")));
    // The setting is in seconds; the requests multiply it by 1000, so "30" gives 30000 ms. Text
    // that is no number reads as 0 and, like zero or less, leaves the preset value in place.
    if (const std::optional<QString> t = framework::general_settings::read(session(), s("RasTimeout")); t && t->trimmed().toInt() > 0)
        rastimeout = t->trimmed().toInt();
    // Must come last: it uses chldval and match2, and its web import also needs rastimeout.
    loaddata();
    return true;
}

// A stored registration is shown again and its counts are compared with the reservation. Without
// one, the rows are laid out from the reservation's counts and filled by the web import or else
// from the customer's record, then by defaults. Each way out must reset loading_, or copy_nation()
// would stay switched off.
void m_part::loaddata()
{
    db::cursor& r = session().at(s("s_reser"));
    const int persons = int(r.number(s("number")).to_int());
    loading_ = true;
    engines::travellers::traveller_store store(session());
    const engines::travellers::traveller_store::loaded l = store.load(form_house(), cident);
    // Kept for savedata(), where it shows whether someone else has stored travellers since this
    // read.
    stamp_ = l.stamp;
    db::cursor& g = session().at(w_guest);
    rows_.clear();
    for (const traveller& t : l.further)
        rows_.rows().push_back(t);
    // Fields that are absent or null in the store keep the blank of the new row.
    if (l.main) {
        for (const QString& f : rules::main_fields())
            if (l.main->fields.contains(f) && !l.main->get(f).is_null())
                g.replace(f, l.main->get(f));
        // Compares the stored counts with the reservation's present ones. An empty message means
        // nothing has to change; otherwise the returned counts replace the stored ones, and the
        // rows are adjusted only if rows_follow says so.
        const rules::recount c = rules::on_load(persons, chldval, number(), children());
        if (!c.message.isEmpty()) {
            g.replace(s("number"), xbase::value(c.number));
            g.replace(s("children"), xbase::value(c.children));
            if (c.rows_follow)
                rows_.partrecs(c.number - c.children);
            msgbox(c.message, QString::number(c.number), QString::number(c.children));
        }
    } else {
        // With no person on the reservation there is nobody to register, so the form tells the
        // clerk and closes.
        if (persons < 1) {
            msgbox(s("msgbox08"), QString::number(persons), creg.trimmed());
            closing = true;
            loading_ = false;
            return;
        }
        g.replace(s("number"), xbase::value(persons));
        g.replace(s("children"), xbase::value(chldval));
        rows_.partrecs(persons - chldval);
        // The rows must be in w_part before the import, because take_import() fills existing rows
        // and adds none.
        show_further();
        const std::optional<engines::travellers::registration_web::service> imp = web_row("import");
        if (imp && imp->flag == u"Y" && importweb(2)) {
            // Leaves before the show_further() at the end, which would refill the grid from rows_
            // and so wipe out the travellers just imported. An import that fails falls through to
            // the customer's record.
            accepted_children_ = children();
            loading_ = false;
            refresh_form();
            return;
        }
        // the customer's data for a new registration
        db::cursor& house = session().at(s("s_firm"));
        db::cursor& c = session().at(s("s_guest"));
        // Customers are kept under the house named by orgc and firmc of the current house row,
        // which can differ from the reservation's own house.
        if (c.seek_fields({house.get(s("orgc")), house.get(s("firmc")), cguest}, db::seek_mode::exact)) {
            // The customer's match2 serves as the document number. Under the same setting
            // savedata() hands the entered number back to the store for this customer.
            if (match2)
                g.replace(s("docnum"), c.get(s("match2")));
            // A filled name3 wins over the customer's own name fields and is split into surname
            // and first name.
            if (!c.text(s("name3")).trimmed().isEmpty()) {
                const rules::name_parts n = rules::split_name(c.text(s("name3")));
                g.replace(s("lastname"), xbase::value(n.lastname));
                g.replace(s("firstname"), xbase::value(n.firstname));
            } else {
                g.replace(s("lastname"), c.get(s("lastname")));
                g.replace(s("firstname"), c.get(s("firstname")));
            }
            const rules::street_parts a = rules::split_street(c.text(s("street")));
            g.replace(s("street"), xbase::value(a.street));
            g.replace(s("strnum"), xbase::value(a.strnum));
            for (const char* f : {"zip", "city", "nation1", "nation2", "birth", "email"})
                g.replace(s(f), c.get(s(f)));
        }
        // Defaults go only into fields still empty, and only if their type matches. The two counts
        // are left out because the rows were laid out from them above.
        for (const QString& f : rules::main_fields()) {
            if (f == u"children" || f == u"number")
                continue;
            const xbase::value v = g.get(f);
            if (v.empty()) {
                const xbase::value d = nelv1.default_value(f, v);
                if (nelv1.default_st && d.type() == v.type())
                    g.replace(f, d);
            }
        }
    }
    // The count children_changed() compares with and goes back to. It is set before the refresh,
    // so a refresh that fires the input's check finds nothing changed.
    accepted_children_ = children();
    loading_ = false;
    show_further();
    refresh_form();
}

// Replaces the whole content of w_part with the travellers in rows_, so anything typed since must
// have been copied there first. Each row is `no` followed by further_fields() in order, the same
// order work_layout() gave the table.
void m_part::show_further()
{
    db::cursor& w = session().at(w_part);
    std::vector<std::vector<xbase::value>> rows;
    for (const traveller& t : rows_.rows()) {
        std::vector<xbase::value> row{xbase::value(t.no)};
        for (const QString& f : rules::further_fields())
            row.push_back(t.fields.contains(f) && !t.get(f).is_null() ? t.get(f) : blank_of(w, f));
        rows.push_back(std::move(row));
    }
    w.refill(std::move(rows));
    w.go_top();
    if (grid)
        grid->refresh_grid();
}

// Reads the travellers as the grid has them now. Although const, it moves w_part's position and
// leaves it at the end, so a caller that needs a certain row must go there again.
std::vector<traveller> m_part::further() const
{
    std::vector<traveller> out;
    db::cursor& w = session().at(w_part);
    for (w.go_top(); !w.eof(); w.skip()) {
        traveller t;
        t.no = int(w.get_integer(w.field_index(s("no"))));
        for (const QString& f : rules::further_fields())
            t.set(f, w.get(f));
        out.push_back(std::move(t));
    }
    return out;
}

traveller m_part::main_guest() const
{
    traveller t;
    t.no = 1;
    db::cursor& g = session().at(w_guest);
    for (const QString& f : rules::main_fields())
        t.set(f, g.get(f));
    return t;
}

// `highest` is the last traveller number that gets a row. With 4 persons, going from 1 to 2
// children lowers it from 3 to 2: traveller 3 leaves the grid, but what was typed for him is there
// again if the count goes back to 1.
void m_part::partrecs(int highest)
{
    // what was typed into the grid first, so that set-aside rows keep it
    for (const traveller& t : further())
        if (traveller* r = rows_.find(t.no))
            *r = t;
    rows_.partrecs(highest);
    show_further();
}

// Sets the children count together with the rows that depend on it. A refused count leaves w_guest
// and the grid as they are and returns false; for "msgbox06" with 3 persons the message is given 3
// and 2.
bool m_part::set_children(int kids)
{
    const QString refusal = rules::children_refusal(kids, number());
    if (!refusal.isEmpty()) {
        if (refusal == u"msgbox06")
            msgbox(refusal, QString::number(number()), QString::number(number() - 1));
        else
            msgbox(refusal);
        return false;
    }
    session().at(w_guest).replace(s("children"), xbase::value(kids));
    accepted_children_ = kids;
    partrecs(number() - kids);
    return true;
}

void m_part::children_changed()
{
    // the spinner wrote its value: a refused count is undone
    const int kids = children();
    // Leaving the input without a change ends here, so the grid is not rebuilt for nothing.
    if (kids == accepted_children_)
        return;
    if (!set_children(kids)) {
        session().at(w_guest).replace(s("children"), xbase::value(accepted_children_));
        refresh_form();
    }
}

// Fills only rows whose nationality is still blank; one that is already there stays. A hidden
// column is not filled, since the clerk could not see or correct it.
void m_part::copy_nation(const QString& field)
{
    if (column_hidden(field))
        return;
    const xbase::value v = session().at(w_guest).get(field);
    db::cursor& w = session().at(w_part);
    for (w.go_top(); !w.eof(); w.skip())
        if (w.text(field).trimmed().isEmpty())
            w.replace(field, v);
    w.go_top();
    if (grid)
        grid->refresh_grid();
}

// Checks the current row of `alias`, so for w_part the caller has to stand on the right row.
// Fields the clerk cannot see are left out, as he could not correct them. The messages gather in
// nelv1.errorm, which is why it is cleared first; without any, an error window left from an
// earlier check is released.
bool m_part::checkdata(const QString& alias, const QString& heading)
{
    nelv1.clear_errors();
    db::cursor& c = session().at(alias);
    const QStringList& names = alias == w_guest ? rules::main_fields() : rules::further_fields();
    for (const QString& f : names)
        if (alias == w_guest ? fldenabled(f) : !column_hidden(f))
            nelv1.check(f, c.get(f));
    if (nelv1.errorm.isEmpty()) {
        m_errormsg::release_window();
        return true;
    }
    QString text = heading + s("\r\n") + QString(50, u'-') + s("\r\n") + nelv1.errorm;
    if (text.endsWith(s("\r\n")))
        text.chop(2);
    m_errormsg::show_messages(text, true, form_name(), this);
    return false;
}

// Stores the registration in one or two attempts. The first carries the stamp from the last read;
// if the store reports other writers, they are named in the question, and only a yes leads to the
// second attempt with overwrite set.
bool m_part::savedata()
{
    engines::travellers::traveller_store store(session());
    engines::travellers::traveller_store::request r;
    r.house = form_house();
    r.ident = cident;
    r.user = framework::g().user.g_user;
    r.main = main_guest();
    r.further = further();
    r.read_stamp = stamp_;
    db::cursor& house = session().at(s("s_firm"));
    if (match2)
        r.copy_to = engines::travellers::traveller_store::customer{framework::house_key::of_row(house, "orgc", "firmc"), cguest, r.main.text(s("docnum"))};
    engines::travellers::traveller_store::result res = store.save(r);
    if (res.what == engines::travellers::traveller_store::outcome::changed_meanwhile) {
        // another writer stored travellers since they were read: the clerk decides
        if (!msgbox(s("msgbox23"), res.others.join(s(", "))))
            return false;
        r.overwrite = true;
        res = store.save(r);
    }
    // Judges whichever attempt came last. The clerk sees the same message for each failure, and
    // the details go to the log only when the store itself failed.
    if (res.what != engines::travellers::traveller_store::outcome::saved) {
        if (res.failure.store_failed())
            qWarning().noquote() << form_name() << res.failure.detail();
        msgbox(s("msgbox03"));
        return false;
    }
    // Takes the new stamp, so that a further save from this form does not take its own write for
    // someone else's.
    stamp_ = store.stamp(form_house(), cident);
    return true;
}

// Stops at the first traveller with errors and leaves w_part on that row. Nothing is stored until
// the main guest and every further traveller have passed.
void m_part::cmdsave_click()
{
    QString heading = nelv1.readlabel(s("FC"), s("msgbox09")) ? nelv1.label() : s("Errors for main guest");
    if (!checkdata(w_guest, heading))
        return;
    const QString further_heading = nelv1.readlabel(s("FC"), s("msgbox10")) ? nelv1.label() : s("Errors for guest No");
    db::cursor& w = session().at(w_part);
    for (w.go_top(); !w.eof(); w.skip())
        if (!checkdata(w_part, further_heading + u' ' + QString::number(w.get_integer(w.field_index(s("no"))))))
            return;
    // When the form is not on screen, the checks are all that runs: it closes without storing or
    // sending.
    if (!isVisible()) {
        close();
        return;
    }
    if (!savedata())
        return;
    // Has to follow savedata(), because it sends what it reads back from the store. Its outcome
    // does not hold up closing, as the registration is already stored.
    saveweb();
    if (open_after_save_)
        openweb();
    close();
}

void m_part::cmdquit_click() { close(); }

// Puts the scan target between the brackets of the original caption: "Scan (1)" becomes "Scan (2)"
// when scancntr is 2. A caption without a pair of brackets is shown unchanged.
void m_part::refresh_scan_button()
{
    if (!cmdScan)
        return;
    QString t = scan_caption_;
    const qsizetype open = t.indexOf(u'('), shut = t.indexOf(u')', open + 1);
    if (open >= 0 && shut > open)
        t = t.left(open + 1) + QString::number(scancntr) + t.mid(shut);
    cmdScan->setText(t);
}

// Asks before scanning over a traveller who already has a document number. The button's state is
// tested here too, since the method can be called without a click.
void m_part::scan()
{
    if (!cmdScan->isEnabled())
        return;
    db::cursor& w = session().at(w_part);
    const bool main = scancntr == 1;
    QString present;
    if (main)
        present = session().at(w_guest).text(s("docnum")).trimmed();
    else if (w.locate([this](const db::cursor& c) { return c.get_integer(c.field_index(s("no"))) == scancntr; }))
        present = w.text(s("docnum")).trimmed();
    if (!present.isEmpty() && !msgbox(s("msgbox12"), QString::number(scancntr)))
        return;
    const QString answer = m_scandoc::run({corg, cfirm, cident, creg, cguest});
    if (!answer.isEmpty())
        take_scan(answer);
}

void m_part::take_scan(const QString& answer)
{
    // The answer is checked against this reservation's number, and one that is not accepted
    // changes nothing.
    const engines::travellers::scan_result r = engines::travellers::scan_result::parse(answer, creg);
    if (!r.accepted(creg))
        return;
    const bool main = scancntr == 1;
    db::cursor& c = session().at(main ? w_guest : w_part);
    // The row can be gone by now, for instance after the children count was raised; the scan is
    // then dropped. locate() also puts the cursor on the row that the replacements below write to.
    if (!main && !c.locate([this](const db::cursor& x) { return x.get_integer(x.field_index(s("no"))) == scancntr; }))
        return;
    traveller t;
    t.no = scancntr;
    engines::travellers::scan_fill::mapping m;
    m.nation1_element = scanmapn1;
    m.nation2_element = scanmapn2;
    // Looks up a nationality by its first three characters; an empty text or a code not in the
    // list gives no value. `list` is kept as a bare pointer, which holds because both calls pass
    // string literals.
    const auto lookup = [this](const char* list) {
        return [this, list](const QString& v) -> std::optional<QString> {
            if (v.isEmpty() || !nelv1.code(s(list), xbase::value(v.left(3))))
                return std::nullopt;
            return nelv1.control().trimmed();
        };
    };
    m.docissu_hidden = main ? !fldenabled(s("docissu")) : column_hidden(s("docissu"));
    m.nation1 = lookup("scanmapn1");
    m.nation2 = lookup("scanmapn2");
    // Starts from the present values, so that fields the scan does not touch are written back
    // unchanged.
    for (const QString& f : main ? rules::main_fields() : rules::further_fields())
        t.set(f, c.get(f));
    engines::travellers::scan_fill::apply(r, t, main, m);
    for (const QString& f : main ? rules::main_fields() : rules::further_fields())
        if (c.field_index(f) >= 0 && t.fields.contains(f))
            c.replace(f, t.get(f));
    // Moves on to the next traveller, so a group can be scanned in one go. With 4 persons and 1
    // child the target goes from 1 to 2 to 3 and stays at 3.
    if (scancntr < number() - children())
        ++scancntr;
    refresh_form();
    refresh_scan_button();
}

}  // namespace travellers

namespace travellers {

// Returns the web service set up under `code` ("send", "import" or "open"), or nothing if its row
// is missing or cannot be read. Callers take nothing to mean that the service is not in use.
std::optional<engines::travellers::registration_web::service> m_part::web_row(const char* code)
{
    if (!nelv1.code(s("scanweb"), xbase::value(s(code))))
        return std::nullopt;
    std::optional<engines::travellers::registration_web::service> row = engines::travellers::registration_web::service::parse(nelv1.control());
    // a password still kept in the clear goes into the device file now
    if (row && !row->password.isEmpty() && row->password != u"*") {
        // The row parsed above still holds its password, so this call goes on with that one and
        // does not need the device file.
        QString problem;
        engines::travellers::registration_web::service::seal_stored_passwords(session(), problem);
    }
    // the list keeps a mark; the password lies in the installation's device file
    if (row && row->password == u"*")
        row->password = framework::device_secrets::value(session().inst().root(), engines::travellers::registration_web::service::secret_name(s(code)));
    return row;
}

// Reads the current row of s_reser, so the cursor must still stand on the reservation that
// opening() found.
engines::travellers::registration_web::reservation m_part::web_reservation()
{
    db::cursor& r = session().at(s("s_reser"));
    using res = engines::travellers::registration_web::reservation;
    static const db::record_fields<res> fields{
        {"org", &res::org}, {"firm", &res::firm}, {"ident", &res::ident}, {"reg", &res::reg}, {"match2", &res::match2},
        {"regcode", &res::regcode}, {"number", &res::number}, {"count", &res::count}, {"arrival", &res::arrival},
        {"departure", &res::departure}};
    res w = fields.read(r);
    db::cursor& p = session().at(s("s_reser_p"));
    // Limits the cursor to this reservation's rows, each of which becomes one path. The limit has
    // to be lifted again, or later searches in s_reser_p would see only these rows.
    p.set_scope(p.key_of({corg, cfirm, cident}));
    for (p.go_top(); !p.eof(); p.skip())
        w.paths.push_back({int(p.number(s("position")).to_int()), int(p.number(s("number")).to_int()), p.stamp(s("arrival")),
                           p.stamp(s("departure"))});
    p.clear_scopes();
    return w;
}

// Appends one line with the time to m_part.log in the current working directory; an empty text
// gives an empty line. If the file cannot be opened the line is lost, so logging never stops the
// clerk's work.
void m_part::outlog(const QString& text)
{
    QFile log(QDir::current().filePath(s("m_part.log")));
    if (!log.open(QIODevice::Append))
        return;
    log.write((text.isEmpty() ? QString() : QDateTime::currentDateTime().toString(s("yyyy-MM-ddThh:mm:ss")) + s(": ") + text).toUtf8() +
              "\r\n");
}

namespace {

// A status above 0 means that a server answered, so its status line tells more; otherwise the
// exchange itself failed and only the error text is there.
QString exchange_error(const net::http_answer& a)
{
    return a.status > 0 ? s("Server response: ") + a.status_line : s("HTTP error: ") + a.error;
}

}  // namespace

void m_part::saveweb()
{
    const std::optional<engines::travellers::registration_web::service> row = web_row("send");
    if (!row)
        return;
    const engines::travellers::registration_web::reservation r = web_reservation();
    outlog(s("SaveWeb for %1/%2/%3/%4 (org/firm/ident/reg)").arg(corg, cfirm, cident, creg.trimmed()));
    engines::travellers::traveller_store store(session());
    // Reads the travellers from the store and not from the form, so the service gets exactly what
    // was saved.
    const engines::travellers::traveller_store::loaded l = store.load(form_house(), cident);
    net::http_request q;
    q.url = QUrl(row->url);
    q.login = row->login;
    q.password = row->password;
    q.body = engines::travellers::registration_web::send_message(r, l.main.value_or(traveller{}), l.further);
    q.read_ms = rastimeout * 1000;
    // The same message is sent until the server accepts it or the clerk declines another try. Only
    // the last error is logged.
    while (true) {
        const net::http_answer a = net::http_post(q);
        if (a.ok())
            return;
        if (!msgbox(s("msgbox13"))) {
            outlog(s("Error: ") + exchange_error(a));
            return;
        }
    }
}

// Mode 1 is the button: the clerk may repeat a failed request. Mode 2 is the automatic import in
// loaddata(): one attempt, and a failed request returns false without a message so that the
// customer's record is used instead.
bool m_part::importweb(int mode)
{
    const std::optional<engines::travellers::registration_web::service> row = web_row("import");
    if (!row)
        return false;
    outlog(s("ImportWeb for %1/%2/%3/%4 (org/firm/ident/reg)").arg(corg, cfirm, cident, creg.trimmed()));
    net::http_request q;
    q.url = QUrl(row->url);
    q.login = row->login;
    q.password = row->password;
    q.body = engines::travellers::registration_web::import_request(web_reservation(), framework::g().run.g_pos);
    q.read_ms = rastimeout * 1000;
    while (true) {
        const net::http_answer a = net::http_post(q);
        if (a.ok())
            return take_import(a.body, mode);
        if (mode != 1)
            return false;
        if (!msgbox(s("msgbox15"))) {
            outlog(s("Error: ") + exchange_error(a));
            return false;
        }
    }
}

// An answer for another reservation, or one whose main guest cannot be read, is turned down before
// anything is written to the form.
bool m_part::take_import(const QByteArray& body, int mode)
{
    using engines::travellers::registration_web::imported;
    const imported in = engines::travellers::registration_web::read_answer(body, web_reservation());
    if (in.what == imported::failure::mismatch) {
        outlog(s("Reservation mismatch: requested %1, returned %2").arg(creg.trimmed(), in.reg));
        msgbox(s("msgbox16"), creg.trimmed(), in.reg);
        return false;
    }
    if (in.what == imported::failure::unreadable || in.what == imported::failure::guest) {
        outlog(s("Could not parse main guest's data."));
        msgbox(s("msgbox17"), s("main guest's"));
        return false;
    }
    db::cursor& g = session().at(w_guest);
    for (const QString& f : rules::main_fields())
        if (in.main && in.main->fields.contains(f))
            g.replace(f, in.main->get(f));
    if (in.what == imported::failure::participants) {
        outlog(s("Could not parse main participants' data."));
        msgbox(s("msgbox17"), s("participants'"));
        return false;
    }
    db::cursor& w = session().at(w_part);
    // The highest traveller number that has a row, beginning with 1 for the main guest. If the
    // answer goes up to 5 and the rows up to 3, the message at the end is given 3 and 5 - 3 = 2.
    int held = 1;
    for (w.go_top(); !w.eof(); w.skip()) {
        const int no = int(w.get_integer(w.field_index(s("no"))));
        held = std::max(held, no);
        // Travellers are matched by number, not by their order in the answer. One without a row
        // here is left out.
        for (const traveller& t : in.further)
            if (t.no == no)
                for (const QString& f : rules::further_fields())
                    w.replace(f, t.get(f));
    }
    w.go_top();
    refresh_form();
    if (mode == 2)
        msgbox(s("msgbox19"));
    if (in.highest > held)
        msgbox(s("msgbox20"), QString::number(held), QString::number(in.highest - held));
    return true;
}

void m_part::openweb()
{
    const std::optional<engines::travellers::registration_web::service> row = web_row("open");
    if (!row)
        return;
    // With "Y" as the login of the "open" row, the clerk is asked first and can decline.
    if (row->login == u"Y" && !msgbox(s("msgbox14")))
        return;
    outlog(s("OpenWeb for %1/%2/%3/%4 (org/firm/ident/reg)").arg(corg, cfirm, cident, creg.trimmed()));
    const QUrl url = engines::travellers::registration_web::open_url(row->url, web_reservation());
    // only a web page goes to the browser
    if (url.scheme() == u"https" || url.scheme() == u"http")
        QDesktopServices::openUrl(url);
}

}  // namespace travellers

namespace travellers {

// Returns a reference to one function shared by all these forms, so a driver can assign its own in
// place of the file dialogue. A cancelled choice is an empty string.
std::function<QString(QWidget*)>& m_part::choose_workbook()
{
    static std::function<QString(QWidget*)> f = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), s("Workbooks (*.xls *.xlsx)"));
    };
    return f;
}

void m_part::importexcel()
{
    const QString file = choose_workbook() ? choose_workbook()(this) : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    import_workbook(file);
}

// Reads the sheet "Guest" into w_guest and then "Group" into w_part. If "Group" cannot be read,
// the main guest's data stay in the form and are shown, although the result is false.
bool m_part::import_workbook(const QString& file)
{
    outlog(s("ImportXLS for %1/%2/%3/%4 (org/firm/ident/reg)").arg(corg, cfirm, cident, creg.trimmed()));
    const xbase::settings& dates = session().settings();
    const engines::common::workbook_sheet guest = engines::common::read_workbook_sheet(file, s("Guest"));
    if (!guest.ok) {
        forms::messages::tell(s("Error"), guest.error, forms::notice_icon::critical, this, form_name());
        return false;
    }
    traveller main = main_guest();
    const traveller before = main;
    if (const long long dropped = engines::travellers::traveller_import::fill_main(guest.rows, main, dates); dropped > 0)
        outlog(s("Sheet Guest: %1 control characters dropped").arg(dropped));
    for (const QString& f : rules::main_fields())
        if (!fldenabled(f))
            main.set(f, before.get(f));   // hidden fields keep their values
    db::cursor& g = session().at(w_guest);
    // The two counts are not taken from the sheet: written directly they would bypass
    // set_children(), and the grid's rows would no longer fit them.
    for (const QString& f : rules::main_fields())
        if (main.fields.contains(f) && f != u"children" && f != u"number")
            g.replace(f, main.get(f));
    const engines::common::workbook_sheet group = engines::common::read_workbook_sheet(file, s("Group"));
    if (!group.ok) {
        refresh_form();
        forms::messages::tell(s("Error"), group.error, forms::notice_icon::critical, this, form_name());
        return false;
    }
    std::vector<traveller> rows = further();
    // Only visible columns are offered for filling. A hidden field keeps the value further() read
    // from the grid and is written back unchanged below.
    QStringList columns;
    for (const QString& f : rules::further_fields())
        if (!column_hidden(f))
            columns << f;
    const engines::travellers::traveller_import::outcome o = engines::travellers::traveller_import::fill_further(group.rows, rows, dates, columns);
    if (o.controls_dropped > 0)
        outlog(s("Sheet Group: %1 control characters dropped").arg(o.controls_dropped));
    db::cursor& w = session().at(w_part);
    for (w.go_top(); !w.eof(); w.skip())
        for (const traveller& t : rows)
            if (t.no == int(w.get_integer(w.field_index(s("no")))))
                for (const QString& f : rules::further_fields())
                    w.replace(f, t.get(f));
    w.go_top();
    refresh_form();
    // The sheet held more travellers than the grid has rows; the message gives how many were taken
    // and how many skipped.
    if (o.over)
        msgbox(s("msgbox20"), QString::number(o.taken), QString::number(o.skipped));
    return true;
}

}  // namespace travellers
