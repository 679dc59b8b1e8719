/*
 * Runs the occupancy dialog from a single row in a temporary table, w_stat, which holds the user's
 * choices as well as the computed results. The inputs are bound to that row, and the figures, the
 * layout variables and the export file name are all derived from it. The constructor creates the
 * row and the form, then leaves defaults and first values to the start step. A changed date
 * updates the day count, a chosen statistic decides the layout base and whether a file name is
 * offered, and Refresh writes the figures back into the row. Statistics whose code begins with
 * "01" are read again before rendering.
 */
#include "statistics/a_stat.h"

#include <QComboBox>
#include <QLabel>

#include "engines/statistics/stat_occupancy.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using namespace engines::statistics;

namespace statistics {

namespace {

using xbase::s;
using xbase::value;

const QString row_alias = QStringLiteral("w_stat");
// Order matters: read01 pairs the figure at index i with the name at index i. Reordering the names
// would put numbers under the wrong prompts, and a ninth figure would run past the end.
const char* const figure_fields[] = {"stat_10", "stat_20", "stat_15", "stat_25", "stat_30", "stat_40", "stat_35", "stat_45"};
// The choices that belong to a house's configuration. take_defaults and house_step work through
// this list, so the dates, the statistic and the file name survive a change of house.
const char* const range_fields[] = {"regcode1", "regcode2", "st_conf1", "st_conf2", "guestcode1", "guestcode2"};

// A value of another type, such as the empty one field() returns without a row, becomes blank text
// here and an empty date below.
QString text_of(const value& v) { return v.is_text() ? v.text() : QString(); }
xbase::date date_of(const value& v) { return v.is_date() ? v.as_date() : xbase::date(); }

}  // namespace

a_stat* a_stat::make()
{
    // The constructor only registers its start step through on_start, so the object must be
    // complete before start() is called.
    auto* f = new a_stat();
    f->start();
    return f;
}

a_stat::a_stat(QWidget* parent) : report_dialog(QStringLiteral("a_stat"), parent)
{
    open_table(s("s_reser_d"), {}, s("regdate"));
    open_table(s("s_reser"), {}, s("lkey"));
    open_table(s("s_reser_p"), {}, s("lkey"));
    open_table(s("s_guest"), {}, s("lkey"));
    open_table(s("c_pool"), {}, s("lkey"));
    // The row has to exist before the form builder binds inputs to its alias. The figures are
    // character fields because they are stored ready for display; only stat_d is numeric.
    db::cursor& row = session().create_work(
        row_alias, db::table_def::parse(s("table w_stat\nfield stat_f D\nfield stat_t D\nfield stat_d N 8 0\n"
                                          "field regcode1 C 2\nfield regcode2 C 2\nfield st_conf1 C 1\nfield st_conf2 C 1\n"
                                          "field guestcode1 C 10\nfield guestcode2 C 10\nfield statreport C 3\nfield excel C 60\n"
                                          "field stat_10 C 14\nfield stat_20 C 14\nfield stat_15 C 14\nfield stat_25 C 14\n"
                                          "field stat_30 C 14\nfield stat_40 C 14\nfield stat_35 C 14\nfield stat_45 C 14\n"),
                                        s("temp")));
    // The one row of the table. Nothing in this class moves the cursor, so field() and set_field()
    // can work on the current row without searching.
    row.append();
    row.save();

    using namespace forms;
    const auto date_input = [this](const char* f) {
        return text(s(f)).width(110).valid([this] { fill_days(); });
    };
    // Output boxes: they cannot be edited or take the focus, and change only when the code writes
    // the row and refreshes the control.
    const auto shown = [](const char* f) {
        return text(s(f)).width(130).then<nelvtextbox>([](nelvtextbox* t) {
            t->setReadOnly(true);
            t->setFocusPolicy(Qt::NoFocus);
            t->setAlignment(Qt::AlignRight);
        });
    };
    // The prompt of the low field stands for both ends of the range.
    const auto range = [](const char* low, const char* high) {
        return std::vector<page_item>{label(s(low)), picker(s(low)).width(90), picker(s(high)).width(90)};
    };
    // Built by hand to keep the pointer, since statistic_chosen shows and hides this prompt
    // together with its input.
    const auto excel_prompt = widget([this](QWidget* p) -> QWidget* {
        excel = new QLabel(p);
        excel->setObjectName(s("excel"));
        excel->setTextFormat(Qt::PlainText);
        return excel;
    });
    form_builder(*this, nullptr, row_alias)
        .place(*this,
               stack({grid({{label(s("org")), widget(i_org), widget(d_org).span(2)},
                            {label(s("firm")), widget(i_firm), widget(d_firm).span(2)},
                            {label(s("stat_f")), date_input("stat_f"), label(s("stat_t")), date_input("stat_t")},
                            {label(s("stat_d")), shown("stat_d")},
                            range("regcode1", "regcode2"),
                            range("st_conf1", "st_conf2"),
                            range("guestcode1", "guestcode2"),
                            {label(s("statreport")), picker(s("statreport")).width(90).into(i_statreport).valid([this] { statistic_chosen(); }).span(3)},
                            {excel_prompt, text(s("excel")).into(i_excel).span(3)}})
                          .column_stretch({0, 0, 0, 1}),
                      group(s("stat_fig"), {grid({{label(s("stat_10")), shown("stat_10"), label(s("stat_20")), shown("stat_20")},
                                                  {label(s("stat_15")), shown("stat_15"), label(s("stat_25")), shown("stat_25")},
                                                  {label(s("stat_30")), shown("stat_30"), label(s("stat_40")), shown("stat_40")},
                                                  {label(s("stat_35")), shown("stat_35"), label(s("stat_45")), shown("stat_45")}})}),
                      stretch(),
                      buttons({forms::make<nelvcmdbutton>(s("cmdRefresh")).into(cmdRefresh), widget(cmdPrint), widget(cmdPreview), stretch(),
                               widget(cmdClose)})}));
    // The builder sets cmdRefresh through into(), so the button can be connected only after
    // place() has run. read01 makes no check of its own; guard() is asked here.
    connect(cmdRefresh, &QPushButton::clicked, this, [this] {
        if (guard())
            read01();
    });
    set_designed_size(620, 520);
    // Order matters: the defaults fill the row first, the day count and the statistic are then
    // worked out from it, and refresh_form brings the finished row to the inputs.
    on_start([this] {
        cmdRefresh->init_texts(nelv1);
        for (QPushButton* b : {cmdPrint, cmdPreview, cmdClose})
            if (nelv1.readlabel(s("BC"), b->objectName().toLower()) && !nelv1.label().isEmpty())
                b->setText(nelv1.label());
        take_defaults(false);
        // a default "st..." names the day's file: "st" + yymmdd
        const QString ex = xbase::rtrim(text_of(field(s("excel"))));
        // dtos gives yyyymmdd and mid(2) drops the century, so on 5 March 2024 the default "st"
        // becomes "st240305". The test ignores case and looks at the beginning only: "Stat"
        // becomes "Stat240305".
        if (ex.startsWith(s("st"), Qt::CaseInsensitive))
            set_field(s("excel"), value(ex + xbase::dtos(os::clock::today()).mid(2)));
        fill_days();
        statistic_chosen();
        refresh_form();
        cmdRefresh->setDefault(true);
        if (QWidget* w = findChild<QWidget*>(s("i_stat_f")))
            w->setFocus();
    });
    set_dialog_keys({.default_button = cmdRefresh});
}

value a_stat::field(const QString& name) const
{
    // The cast is needed because the cursor lookup is not const; the row is only read. Without an
    // open row the result is an empty value, not an error.
    const db::cursor* c = const_cast<a_stat*>(this)->cursor(row_alias);
    return c ? c->get(name) : value();
}

// Needs the row to be open, unlike field(). Each change is saved at once, but the control on
// screen is not refreshed; callers do that.
void a_stat::set_field(const QString& name, const value& v)
{
    db::cursor& c = session().at(row_alias);
    c.replace(name, v);
    c.save();
}

// With false, at the start, every default is taken. With true, after a change of house, only blank
// range fields are filled, so what the user entered stays.
void a_stat::take_defaults(bool only_empty)
{
    const auto take = [&](const char* f, const value& blank) {
        if (only_empty && !text_of(field(s(f))).trimmed().isEmpty())
            return;
        // default_st belongs to the latest default_value call, so it is tested before another
        // default is asked for. When it is false the field keeps its content.
        const value d = nelv1.default_value(s(f), blank);
        if (nelv1.default_st)
            set_field(s(f), d);
    };
    for (const char* f : range_fields)
        take(f, value(QString()));
    if (!only_empty) {
        take("statreport", value(QString()));
        take("excel", value(QString()));
        for (const char* f : {"stat_f", "stat_t"}) {
            const value d = nelv1.default_value(s(f), value(xbase::date()));
            // A default that is not a date is ignored, leaving the date as it was.
            if (nelv1.default_st && d.is_date())
                set_field(s(f), d);
        }
    }
}

// Counted from the two dates on every call, so callers never depend on stat_d having been updated.
int a_stat::days() const { return stat_occupancy::days(date_of(field(s("stat_f"))), date_of(field(s("stat_t")))); }

void a_stat::fill_days()
{
    set_field(s("stat_d"), value(xbase::decimal(days())));
    if (forms::form_control* c = forms::find_control(this, s("i_stat_d")))
        c->refresh();
}

// Reads the choices from the row and the house from the two pickers, has the engine sum and format
// them, and stores the figures as text. The choices themselves are not changed.
void a_stat::read01()
{
    occupancy_ranges r;
    r.regcode1 = text_of(field(s("regcode1")));
    r.regcode2 = text_of(field(s("regcode2")));
    r.st_conf1 = text_of(field(s("st_conf1")));
    r.st_conf2 = text_of(field(s("st_conf2")));
    r.guestcode1 = text_of(field(s("guestcode1")));
    r.guestcode2 = text_of(field(s("guestcode2")));
    // The codes are padded to the widths of the s_firm fields before they are joined, so that a
    // short code still forms a key of the stored shape.
    const QString org = session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), forms::house_pickers::code_of(*i_org));
    const QString firm = session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), forms::house_pickers::code_of(*i_firm));
    const auto sums = stat_occupancy::read01(session(), framework::house_key(org, firm), date_of(field(s("stat_f"))), date_of(field(s("stat_t"))), r);
    const auto shown = stat_occupancy::figures(sums, days(), session().settings());
    for (size_t i = 0; i < shown.size(); ++i) {
        set_field(QLatin1String(figure_fields[i]), value(shown[i]));
        if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + QLatin1String(figure_fields[i])))
            c->refresh();
    }
}

// Splits the control text of the chosen code by position: the first ten characters are the layout
// base, the eleventh is a flag. "r_stat02", two blanks and "Y" give the base "r_stat02" and show
// the file name input.
void a_stat::statistic_chosen()
{
    const QString code = text_of(field(s("statreport")));
    bool offers_file = false;
    // Cleared before the lookup, so an unknown code falls back to the standard layout instead of
    // keeping the previous one.
    base_.clear();
    if (nelv1.code(s("statreport"), value(code))) {
        const QString control = nelv1.control();
        base_ = xbase::rtrim(control.left(10));
        offers_file = control.mid(10, 1) == u"Y";
    }
    // Hiding the input does not empty the field; variables() still passes its content as p_excel.
    excel->setVisible(offers_file);
    i_excel->setVisible(offers_file);
}

QString a_stat::layout_base() const { return base_.isEmpty() ? s("r_stat01") : base_; }

// The names are what the layouts refer to, so renaming one breaks them. Row values go out as
// stored, while the nights are counted afresh.
std::vector<std::pair<QString, value>> a_stat::variables() const
{
    return {{s("p_this"), value(form_name())},
            {s("p_nights"), value(xbase::decimal(days()))},
            {s("p_from"), field(s("stat_f"))},
            {s("p_to"), field(s("stat_t"))},
            {s("p_guestcode1"), field(s("guestcode1"))},
            {s("p_guestcode2"), field(s("guestcode2"))},
            {s("p_regcode1"), field(s("regcode1"))},
            {s("p_regcode2"), field(s("regcode2"))},
            {s("p_st_conf1"), field(s("st_conf1"))},
            {s("p_st_conf2"), field(s("st_conf2"))},
            {s("p_excel"), field(s("excel"))},
            {s("p_exchange"), value(exchange)}};
}

QStringList a_stat::file_name_parts() const
{
    // Code "01" for January 2024 gives "01", "20240101" and "20240131". An empty date gives an
    // empty part, and the list keeps its three places.
    return {text_of(field(s("statreport"))).remove(u' '), xbase::dtos(date_of(field(s("stat_f")))).trimmed(),
            xbase::dtos(date_of(field(s("stat_t")))).trimmed()};
}

void a_stat::house_step()
{
    // the range lists of the configuration now in use (another installation's after a switch)
    if (!cursor(row_alias))
        return;
    // The lists are refilled before the defaults are taken. The figures are not read again here;
    // that waits for Refresh or before_render.
    for (const char* f : range_fields)
        if (auto* b = findChild<nelvcombobox*>(QStringLiteral("i_") + QLatin1String(f)))
            b->fill();
    take_defaults(true);
    fill_days();
}

void a_stat::before_render()
{
    select(s("c_pool"));
    // A prefix test, because statreport is three characters wide and a two-character code may
    // carry a trailing blank.
    if (text_of(field(s("statreport"))).startsWith(s("01")))
        read01();
}

}  // namespace statistics
