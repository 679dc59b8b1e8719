/*
 * Shows a house's reservation events on an embedded calendar, with a supplier choice above it and
 * two buttons for the supplier's order letter. The constructor wires the callbacks and fills the
 * page itself; later fills come through fillgrid, from the host or from a supplier choice. The
 * chosen supplier code is the shared state: the calendar's filter compares events with it and the
 * order buttons depend on it. When the host's house has changed, fillgrid rebuilds the supplier
 * list and clears the chosen code before it refreshes the calendar.
 */
#include "attractions/a_calendar20.h"

#include <QComboBox>
#include <QLabel>

#include "desk_api/page_host.h"
#include "desk_api/widgets/a_attrcal.h"
#include "desk_api/widgets/calendar_report.h"
#include "desk_api/widgets/openinres.h"
#include "engines/accounting/supplier_store.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/export_file_name.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"

namespace attractions {

a_calendar20::a_calendar20(desk_api::page_host& host, QWidget* page) : QWidget(page), host_(host)
{
    setObjectName(QStringLiteral("a_calendar20"));
    // A table already open in the session is left as it is; a missing one is opened under its own
    // name and ordered by lkey.
    db::session& s = host_.session();
    // the tables the page reads in the host's session
    for (const char* t : {"s_attrevent", "s_attract", "s_attrpack", "s_suppli"})
        if (!s.find(QString::fromLatin1(t)))
            s.open(QString::fromLatin1(t), QString::fromLatin1(t)).set_order(QStringLiteral("lkey"));
    A_attract_calendar1 = new a_attrcal(host_, QStringLiteral("A_attract_calendar1"), this);
    A_attract_calendar1->eventorder = QStringLiteral("reser");
    // The house is read at each call, so the calendar follows the host to another house without
    // new wiring. "R" selects reservation events; the package form uses "P" in the same place for
    // its templates.
    A_attract_calendar1->parentfields = [this] {
        const framework::house_key house = host_.form_house();
        return std::vector<xbase::value>{house.org(), house.firm(), QStringLiteral("R")};
    };
    A_attract_calendar1->infosource = QStringLiteral("s_reser");
    A_attract_calendar1->openres = true;
    A_attract_calendar1->moves = false;
    A_attract_calendar1->openinres = [this](const QString& key) { attractions::openinres(host_, key); };
    // Only the test for "no choice" trims. The comparison itself counts blanks, so supplier_ has
    // to hold the code as the list's item data carries it.
    A_attract_calendar1->filter = [this](const db::cursor& e) {
        if (supplier_.trimmed().isEmpty())
            return true;
        const QString supplier = engines::attractions::supplier_of(host_.session(), framework::house_key::of_row(e),
                                                          e.text(QStringLiteral("attract")));
        return supplier == supplier_;
    };
    i_suppli = new QComboBox(this);
    i_suppli->setObjectName(QStringLiteral("i_suppli"));
    d_suppli = new QLabel(this);
    d_suppli->setObjectName(QStringLiteral("d_suppli"));
    d_suppli->setTextFormat(Qt::PlainText);
    // The signal activated comes from the user's choice alone, so refilling the list in code does
    // not run choose_supplier.
    connect(i_suppli, &QComboBox::activated, this, [this](int index) { choose_supplier(i_suppli->itemData(index).toString()); });
    using namespace forms;
    cmdpvord = new nelvcmdbutton(QStringLiteral("cmdpvord"), this);
    cmdprord = new nelvcmdbutton(QStringLiteral("cmdprord"), this);
    for (nelvcmdbutton* b : {cmdpvord, cmdprord})
        b->init_texts(host_.nelv1);
    connect(cmdpvord, &QPushButton::clicked, this, [this] { print_order(QStringLiteral("V")); });
    // The preview button has the fixed mode "V", this one asks for the output mode at the moment
    // of the click, and its right-click menu passes the mode picked there.
    connect(cmdprord, &QPushButton::clicked, this, [this] { print_order(output_mode()); });
    output_menu::on_right_click(*cmdprord, host_.nelv1, [this](const QString& mode) { print_order(mode); });
    A_attract_calendar1->released = [this] { refresh_order_buttons(); };
    form_builder().place(*this, stack({row(QStringLiteral("suppli"), {widget(i_suppli), widget(d_suppli), stretch(), widget(cmdpvord), widget(cmdprord)}),
                                       fill(A_attract_calendar1)}));
    // One step past the last row leaves the cursor on no event, so an event left current by other
    // code does not count as the page's choice when the first fill starts.
    if (db::cursor* e = s.find(QStringLiteral("s_attrevent")))
        if (e->go_bottom())
            e->skip();
    // the host fills a grid it made on the next activation: this one shows at once
    fillgrid();
}

void a_calendar20::refill_suppliers()
{
    // The key is kept so that fillgrid can tell a change of house. It starts empty, which makes
    // the first fill build the list.
    house_ = host_.form_house().key();
    i_suppli->clear();
    host_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("showall"));
    // The first entry carries an empty code, which the filter takes as every supplier. The other
    // entries show trimmed text but keep the untrimmed code as their data.
    i_suppli->addItem(host_.nelv1.label(), QString());
    for (const auto& [suppli, match1] : engines::accounting::supplier_store::match_codes(host_.session(), framework::house_key(host_.corg, host_.cfirm)))
        i_suppli->addItem(suppli.trimmed() + QStringLiteral("  ") + match1.trimmed(), suppli);
    supplier_.clear();
    d_suppli->clear();
}

void a_calendar20::choose_supplier(const QString& code)
{
    supplier_ = code;
    // A blank code needs no lookup: it empties the name label and the report header.
    const QString name = code.trimmed().isEmpty() ? QString() : engines::accounting::supplier_store::match_of(host_.session(), framework::house_key(host_.corg, host_.cfirm), code);
    d_suppli->setText(name);
    if (code.trimmed().isEmpty())
        A_attract_calendar1->reportheader.clear();
    else {
        host_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("suppli"));
        A_attract_calendar1->reportheader = host_.nelv1.label() + u' ' + code.trimmed() + u' ' + name;
    }
    fillgrid();
    refresh_order_buttons();
}

// The order buttons follow the current event and the chosen supplier (and nothing else).
void a_calendar20::refresh_order_buttons()
{
    const db::cursor* e = host_.session().find(QStringLiteral("s_attrevent"));
    const bool on = (e && e->on_row()) || !supplier_.trimmed().isEmpty();
    cmdpvord->setEnabled(on);
    cmdprord->setEnabled(on);
}

bool a_calendar20::print_order(const QString& mode) { return print_order_letter(host_, mode); }

void a_calendar20::fillgrid()
{
    if (house_ != host_.form_house().key())
        refill_suppliers();
    // The rule sets a lower limit for the days shown. With a limit of 14 a host period of 7 nights
    // shows 14 and one of 21 stays 21; without the rule the limit is 0 and the host's number
    // stands.
    int minnights = 0;
    if (host_.nelv1.readcheck(QStringLiteral("minnights")))
        minnights = int(host_.nelv1.default_value(QStringLiteral("minnights"), xbase::value(xbase::decimal(0))).number().to_int());
    // Start and length are set before the refresh, so that it works on the new period.
    A_attract_calendar1->arrival = host_.first_day();
    A_attract_calendar1->nights = std::max(host_.nights(), minnights);
    A_attract_calendar1->refresh();
    refresh_order_buttons();
    cfrom = cto = cyear = crefresh = false;
    firstcall = false;
}

void a_calendar20::report(const QString& mode)
{
    print_calendar(host_, *A_attract_calendar1, mode, host_.windowTitle());
}

}  // namespace attractions
