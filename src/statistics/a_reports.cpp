/*
 * Runs the journal report dialog around a single-row work cursor, w_reports, to which the input
 * controls are bound and from which the layout variables are read. The chosen report code sets the
 * layout name and the selection kind, which decides whether an item list, a filter text or neither
 * is shown. Before rendering, the chosen items are written to a second work cursor for the
 * layouts' statements; expose() offers the same items and the checked filter as properties. Code
 * that changes the row through set_field() must refresh the affected controls itself.
 */
#include "statistics/a_reports.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "engines/prices/guest_prices.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/filter_expression.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace statistics {

namespace {

using xbase::s;
using xbase::value;

const QString row_alias = QStringLiteral("w_reports");
// The chosen list items, one row each, for the layouts' statements (IN (SELECT item FROM ...)).
const QString chosen_alias = QStringLiteral("w_reportsel");

QString text_of(const value& v) { return v.is_text() ? v.text() : QString(); }
xbase::date date_of(const value& v) { return v.is_date() ? v.as_date() : xbase::date(); }

// An empty first date stays an empty datetime and does not become midnight of some day.
xbase::datetime day_start(const xbase::date& d) { return d.empty() ? xbase::datetime() : xbase::datetime::from_parts(d); }
// The last second of the day; an empty last date means no upper bound.
xbase::datetime day_end(const xbase::date& d)
{
    // A last date of 31 May becomes 31 May 23:59:59, so entries made during that day still fall
    // within the range. An empty one becomes 31 December 9999, 23:59:59.
    return xbase::datetime::from_parts(d.empty() ? xbase::date::from_ymd(9999, 12, 31) : d, 23, 59, 59);
}

QLabel* plain_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

// start() is called once the constructor has returned, so virtual calls made from it reach the
// overrides of a_reports. The dialog is created without a parent, so no parent widget will delete
// it.
a_reports* a_reports::make()
{
    auto* f = new a_reports();
    f->start();
    return f;
}

a_reports::a_reports(QWidget* parent) : report_dialog(QStringLiteral("a_reports"), parent)
{
    lorgfirm = true;
    open_table(s("s_jhead"), {}, s("ident"));
    open_table(s("s_journal"), {}, s("journal"));
    open_table(s("s_reser"), {}, s("depart"));
    open_table(s("s_eod"), {}, s("jdayno"));
    open_table(s("c_user"), {}, s("lkey"));
    open_table(s("s_tse"), {}, s("lkey"));
    // The work cursor has to exist before the form is built, because the controls below are bound
    // to its fields by name.
    db::cursor& row = session().create_work(
        row_alias, db::table_def::parse(s("table w_reports\nfield jreportr C 3\nfield journal C 10\nfield journal2 C 10\n"
                                          "field journalno N 8 0\nfield journalno2 N 8 0\nfield journalpno N 12 0\nfield journalpno2 N 12 0\n"
                                          "field pos C 3\nfield pos2 C 3\nfield jinvno N 8 0\nfield jinvno2 N 8 0\n"
                                          "field jinv_date D\nfield jinv_date2 D\nfield jben_date D\nfield jben_date2 D\n"
                                          "field datesel1 C 3\nfield datesel2 C 3\nfield filter C 200\n"),
                                        s("temp")));
    session().create_work(chosen_alias, db::table_def::parse(s("table w_reportsel\nfield item C 8\n"), s("temp")));
    // The one row of the form. Lower bounds stay blank or zero and most upper bounds get the
    // highest value their field can hold, such as 99999999 for eight digits, so untouched ranges
    // exclude nothing. The journal codes are not preset here; house_step() fills them.
    row.append();
    row.replace(s("journalno2"), value(xbase::decimal(99999999)));
    row.replace(s("journalpno2"), value(*xbase::decimal::parse(s("999999999999"))));
    row.replace(s("pos2"), value(s("zzz")));
    row.replace(s("jinvno2"), value(xbase::decimal(99999999)));
    row.replace(s("jinv_date2"), value(xbase::date::from_ymd(9999, 12, 31)));
    row.replace(s("jben_date2"), value(xbase::date::from_ymd(9999, 12, 31)));
    row.replace(s("datesel1"), value(s("01")));
    row.replace(s("datesel2"), value(s("01")));
    row.save();

    using namespace forms;
    // One grid line for a range: the label and the lower field share the name a, the upper field
    // is b.
    const auto pair = [](const char* a, const char* b, int width) {
        return std::vector<page_item>{label(s(a)), text(s(a)).width(width), text(s(b)).width(width)};
    };
    // The label pointer is taken by reference because the label is created later, when the builder
    // calls the widget function; d must therefore be a member, not a local variable. The number
    // `which` tells period_chosen() which pair of dates to fill.
    const auto dates = [this](const char* a, const char* b, const char* sel, QLabel*& d, int which) {
        return std::vector<page_item>{
            label(s(a)), text(s(a)).width(110), text(s(b)).width(110),
            picker(s(sel)).width(70).no_description().valid([this, which] { period_chosen(which); }).then<QWidget>([](QWidget* w) {
                w->setFocusPolicy(Qt::ClickFocus);  // outside the tab order
            }),
            widget([&d, sel](QWidget* p) -> QWidget* { return d = plain_label(p, sel == QByteArray("datesel1") ? "d_datesel1" : "d_datesel2"); })};
    };
    form_builder(*this, nullptr, row_alias)
        .place(*this,
               stack({grid({{label(s("org")), widget(i_org), widget(d_org).span(3)},
                            {label(s("firm")), widget(i_firm), widget(d_firm).span(3)},
                            {label(s("jreportr")), picker(s("jreportr")).width(90).valid([this] { report_chosen(); }).span(4)},
                            pair("journal", "journal2", 110),
                            pair("journalno", "journalno2", 110),
                            pair("journalpno", "journalpno2", 130),
                            pair("pos", "pos2", 60),
                            pair("jinvno", "jinvno2", 110),
                            dates("jinv_date", "jinv_date2", "datesel1", d_datesel1, 1),
                            dates("jben_date", "jben_date2", "datesel2", d_datesel2, 2),
                            {widget([this](QWidget* p) -> QWidget* { return selitems = plain_label(p, "selitems"); }),
                             widget([this](QWidget* p) -> QWidget* { return selection = new i_selitems(s("i_selitems"), p); }).height(120).span(4)},
                            {widget([this](QWidget* p) -> QWidget* { return filter = plain_label(p, "filter"); }),
                             text(s("filter")).into(i_filter).span(4)}})
                          .column_stretch({0, 0, 0, 0, 1}),
                      stretch(), buttons({widget(cmdPrint), widget(cmdPreview), stretch(), widget(cmdClose)})}));
    set_designed_size(640, 600);
    on_start([this] {
        // Captions are looked up by object name, in lower case for buttons. Where no caption is
        // found, the existing text stays.
        for (QPushButton* b : {cmdPrint, cmdPreview, cmdClose})
            if (nelv1.readlabel(s("BC"), b->objectName().toLower()) && !nelv1.label().isEmpty())
                b->setText(nelv1.label());
        for (QLabel* l : {selitems, filter})
            if (nelv1.readlabel(s("LA"), l->objectName()))
                l->setText(nelv1.label());
        // The default report is used just when the field is still blank, so a code already in the
        // row is kept.
        if (text_of(field(s("jreportr"))).trimmed().isEmpty()) {
            const value d = nelv1.default_value(s("jreportr"), value(QString()));
            if (nelv1.default_st)
                set_field(s("jreportr"), d);
        }
        // set_field() writes the row and nothing more, so the layout name and the visible controls
        // have to be brought in line with the code here, before the form is refreshed.
        report_chosen();
        refresh_form();
        cmdPrint->setDefault(true);
        if (QWidget* w = findChild<QWidget*>(s("i_jreportr")))
            w->setFocus();
    });
    set_dialog_keys({.default_button = cmdPrint});
}

// Yields an empty value when the work cursor does not exist, so reading is possible before the row
// has been created; set_field() needs the cursor.
value a_reports::field(const QString& name) const
{
    const db::cursor* c = const_cast<a_reports*>(this)->cursor(row_alias);
    return c ? c->get(name) : value();
}

void a_reports::set_field(const QString& name, const value& v)
{
    db::cursor& c = session().at(row_alias);
    c.replace(name, v);
    c.save();
}

bool a_reports::guard() const
{
    if (!report_dialog::guard())
        return false;
    // The filter is judged just for kind "F". Text typed earlier for such a report remains in the
    // row when another report is chosen, and must not block that one.
    if (reportsel != u"F")
        return true;
    // a filter the layout would not apply is said so, never printed as if nothing were typed
    QString why;
    // checked_filter() returns empty both for a blank and for a refused text, so the typed text is
    // tested as well: blank passes, refused stops the report with the reason.
    if (!xbase::alltrim(text_of(field(s("filter")))).isEmpty() && checked_filter(&why).isEmpty()) {
        auto& self = const_cast<a_reports&>(*this);
        forms::question q = forms::messages::notice_texts(self.nelv1, s("msgbox47"));
        forms::messages::tell(q.caption, q.message.trimmed() + u' ' + why, forms::notice_icon::warning, &self, form_name());
        return false;
    }
    return true;
}

void a_reports::report_chosen()
{
    const QString code = text_of(field(s("jreportr")));
    // Both are cleared before the lookup, so an unknown code does not leave the layout or
    // selection kind of the previous report in force.
    base_.clear();
    reportsel.clear();
    if (nelv1.code(s("jreportr"), value(code))) {
        // The control text has fixed columns: the first ten characters are the layout name, the
        // twelfth is the kind. "dayjournal F" gives the layout "dayjournal" and kind "F"; a text
        // shorter than twelve characters gives an empty kind, and neither list nor filter is
        // shown.
        const QString control = nelv1.control();
        base_ = xbase::rtrim(control.left(10));
        reportsel = control.mid(11, 1).trimmed();
    }
    const bool list = !reportsel.isEmpty() && reportsel != u"F";
    // The list is rebuilt just when its kind changes. Switching between two reports of the same
    // kind keeps the items already chosen.
    if (list && selection->content != reportsel) {
        // a list of another kind: read afresh, nothing chosen
        selection->content = reportsel;
        selection->clear();
        selection->fill(&nelv1);
    }
    selection->setVisible(list);
    selitems->setVisible(list);
    filter->setVisible(reportsel == u"F");
    i_filter->setVisible(reportsel == u"F");
}

void a_reports::period_chosen(int which)
{
    const QString code = text_of(field(which == 1 ? s("datesel1") : s("datesel2")));
    QLabel* d = which == 1 ? d_datesel1 : d_datesel2;
    if (!nelv1.code(s("datesel"), value(code)))
        return;  // an unknown period changes no date
    // The description is shown even if no date range can be derived from the code; in that case
    // the dates keep their values.
    d->setText(nelv1.code_descript(s("datesel"), value(code)).trimmed());
    const auto period = engines::prices::guest_prices::datesel(nelv1.control(), os::clock::today());
    if (!period)
        return;
    // The period replaces both ends of the range, including dates typed by hand.
    set_field(which == 1 ? s("jinv_date") : s("jben_date"), value(period->first));
    set_field(which == 1 ? s("jinv_date2") : s("jben_date2"), value(period->second));
    // The controls do not learn of the new row values from set_field(), so they are told to read
    // them again. A control that is not found is passed over.
    for (const char* f : {"i_jinv_date", "i_jinv_date2", "i_jben_date", "i_jben_date2"})
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(f)))
            c->refresh();
}

// Turns the list's quoted codes into plain ones of fixed width: "'4000'" becomes "4000" followed
// by four blanks. The other users of the selection, from before_render() to expose(), build on
// this result, so they agree on count and order.
QStringList a_reports::chosen_items() const
{
    QStringList out;
    if (!selection)
        return out;
    for (const QString& q : selection->reportselitems()) {
        QString code = q;
        // The length test excludes a lone quote character, which both starts and ends with a quote
        // but is no pair.
        if (code.startsWith(u'\'') && code.endsWith(u'\'') && code.size() >= 2)
            code = code.mid(1, code.size() - 2);
        // The marker for an empty choice is compared after unquoting and before padding; it is not
        // a code and must not be counted as an item.
        if (code == i_selitems::nothing_chosen())
            continue;
        out << xbase::padr(code, i_selitems::code_width);
    }
    return out;
}

QString a_reports::reportselitems() const
{
    const QStringList items = chosen_items();
    // With nothing chosen the quoted marker is returned, so the text is never an empty list.
    if (items.isEmpty())
        return u'\'' + i_selitems::nothing_chosen() + u'\'';
    QStringList quoted;
    for (const QString& i : items)
        quoted << u'\'' + i + u'\'';
    return quoted.join(u',');
}

QString a_reports::checked_filter(QString* why) const
{
    const QString text = xbase::alltrim(text_of(field(s("filter"))));
    // A field may be written alone or with its table name in front, so both spellings are admitted
    // for each field of the two tables. A table without a definition contributes no names, and
    // conditions on its fields are then refused.
    QStringList fields;
    for (const char* t : {"s_jhead", "s_journal"})
        if (const db::table_def* def = const_cast<a_reports*>(this)->session().inst().tables().find(QString::fromLatin1(t)))
            for (const db::field_def& f : def->fields()) {
                fields << f.name << QString::fromLatin1(t) + u'.' + f.name;
            }
    return report::filter_expression::check(text, fields, why) ? text : QString();
}

std::vector<std::pair<QString, value>> a_reports::variables() const
{
    const xbase::date jben1 = date_of(field(s("jben_date"))), jben2 = date_of(field(s("jben_date2")));
    xbase::datetime jben_from = day_start(jben1);
    // An empty first benefit date combined with a real last date gets 31 December 1900 as its
    // lower bound. If the last date is empty too, or is the open end 31 December 9999, the lower
    // bound stays empty.
    if (jben1.empty() && !jben2.empty() && jben2 != xbase::date::from_ymd(9999, 12, 31))
        jben_from = xbase::datetime::from_parts(xbase::date::from_ymd(1900, 12, 31));
    // Cuts or pads a code to exactly n characters. The journal fields hold ten characters, but the
    // layouts receive two: "7" arrives as "7" and one blank.
    const auto code = [&](const char* f, int n) { return value(xbase::padr(text_of(field(s(f))).left(n), n)); };
    return {{s("p_this"), value(form_name())},
            {s("p_journal"), code("journal", 2)},
            {s("p_journal2"), code("journal2", 2)},
            {s("p_journalno"), field(s("journalno"))},
            {s("p_journalno2"), field(s("journalno2"))},
            {s("p_journalpno"), field(s("journalpno"))},
            {s("p_journalpno2"), field(s("journalpno2"))},
            {s("p_pos"), code("pos", 3)},
            {s("p_pos2"), code("pos2", 3)},
            {s("p_jinvno"), field(s("jinvno"))},
            {s("p_jinvno2"), field(s("jinvno2"))},
            {s("p_jinv_date"), value(day_start(date_of(field(s("jinv_date")))))},
            {s("p_jinv_date2"), value(day_end(date_of(field(s("jinv_date2")))))},
            {s("p_jben_date"), value(jben_from)},
            {s("p_jben_date2"), value(day_end(jben2))}};
}

void a_reports::before_render()
{
    // The cursor is made anew for each rendering, so rows of an earlier choice cannot remain. With
    // nothing chosen it stays empty, and an IN condition over it matches no row.
    db::cursor& chosen = session().remake_work(chosen_alias, db::table_def::parse(s("table w_reportsel\nfield item C 8\n"), s("temp")));
    for (const QString& item : chosen_items()) {
        chosen.append();
        chosen.replace(s("item"), value(item));
    }
    chosen.save();
}

QStringList a_reports::file_name_parts() const
{
    return {text_of(field(s("jreportr"))).trimmed(), text_of(field(s("journal"))).trimmed(), text_of(field(s("journal2"))).trimmed()};
}

void a_reports::house_step()
{
    // A call that comes before the constructor has created the work cursor has no row to fill and
    // does nothing.
    if (!cursor(row_alias))
        return;
    const bool found = cursor(s("s_firm")) && cursor(s("s_firm"))->on_row();
    // The journal code comes from the house's number record "journalno". Without a current house
    // or such a record it is two blanks. Both ends of the range get the same code, which narrows
    // the report to that one journal until the user widens it.
    const QString journal = found && nelv1.number(s("journalno")) ? xbase::rtrim(nelv1.c_number().text(s("anumber"))) : s("  ");
    set_field(s("journal"), value(journal));
    set_field(s("journal2"), value(journal));
    set_field(s("datesel1"), value(s("01")));
    set_field(s("datesel2"), value(s("01")));
    // the list of the chosen report holds this house's accounts or articles, as stored now
    if (selection && !reportsel.isEmpty() && reportsel != u"F")
        selection->refill(&nelv1);
}

// The properties are functions evaluated at each access, so a layout sees the selection as it is
// at that moment, not as it was when the object was exposed. They capture this dialog, which must
// outlive the exposed object's use.
void a_reports::expose(report::exposed_object& o)
{
    o.property(s("reportsel"), [this] { return value(reportsel); });
    o.property(s("reportselitems"), [this] { return value(reportselitems()); });
    o.property(s("reportselcount"), [this] { return value(xbase::decimal(static_cast<long long>(chosen_items().size()))); });
    o.add_method(s("reportselitem"), [this](std::span<const value> args) {
        const QStringList items = chosen_items();
        // Positions count from 1: with two items chosen, 1 and 2 return them, while 0, 3, a
        // missing or a non-numeric argument returns an empty text instead of reading outside the
        // list.
        const long long n = !args.empty() && args[0].is_numeric() ? args[0].number().to_int() : 0;
        return value(n >= 1 && n <= items.size() ? items[n - 1] : QString());
    });
    // Layouts get the text through the check, so a refused filter reaches them as empty; for kind
    // "F", guard() has reported the refusal beforehand.
    o.property(s("filter"), [this] { return value(checked_filter()); });
}

}  // namespace statistics
