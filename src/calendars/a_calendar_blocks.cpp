/*
 * Draws the block availability bars and keeps a copy of their figures for printing. The block
 * chooser and setRtype each change one input, raise the matching flag and call fillgrid, which
 * asks calendar_days for the figures, refills the chart and bars together, and lowers the flags.
 * output copies bars into a work cursor without asking again, so a print shows what the last fill
 * drew.
 */
#include "calendars/a_calendar_blocks.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "engines/calendars/calendar_days.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelv_vbars.h"
#include "framework/forms/nelvprompt.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace calendars {

namespace {
using xbase::s;
}  // namespace

a_calendar_blocks::a_calendar_blocks(desk_api::page_host& host, QWidget* page) : QWidget(page), host_(host)
{
    setObjectName(s("a_calendar_blocks"));
    Nelv_vbars1 = new nelv_vbars(s("Nelv_vbars1"), this);
    Nelv_vbars1->setBarNamesShown(true);
    Nelv_vbars1->barNumbersShown = true;
    Nelv_vbars1->setGridLinesShown(true);
    Nelv_vbars1->setBarSpacing(5);
    i_guestcodeb = new QComboBox(this);
    i_guestcodeb->setObjectName(s("i_guestcodeb"));
    d_guestcodeb = new QLabel(this);
    d_guestcodeb->setObjectName(s("d_guestcodeb"));
    d_guestcodeb->setTextFormat(Qt::PlainText);
    // The blocks of the list, blank first for all of them; the chooser writes no field.
    nelv& n = host_.nelv1;
    // The item text is the code and the item data its description: findText looks up codes,
    // currentData feeds the label. The blank entry has to stay at index 0, the fallback for the
    // start choice.
    i_guestcodeb->addItem(QString(), QString());
    for (bool on = n.code_list(s("SR"), s("guestcodeb")); on; on = n.code_list(s("NR"), s("guestcodeb"))) {
        const QString code = n.c_code().text(s("code")).trimmed();
        i_guestcodeb->addItem(code, n.descript().trimmed());
    }
    const xbase::value d = n.default_value(s("guestcodeb"), xbase::value(QString()));
    // A default that is not text searches for the empty string and finds the blank entry; a code
    // missing from the list gives -1, which becomes 0 below. Both show all blocks.
    const int start = i_guestcodeb->findText(d.is_text() ? d.text().trimmed() : QString());
    // Set before the signal is connected, so the start choice causes no refill of its own; the
    // label has to be set by hand for the same reason.
    i_guestcodeb->setCurrentIndex(std::max(0, start));
    d_guestcodeb->setText(i_guestcodeb->currentData().toString());
    connect(i_guestcodeb, &QComboBox::currentIndexChanged, this, [this](int) {
        d_guestcodeb->setText(i_guestcodeb->currentData().toString());
        cguesttype = true;
        fillgrid();
    });
    auto* prompt = new nelvprompt(s("guestcodeb"), this);
    forms::form_builder().place(*this, forms::stack({forms::row(prompt, {forms::widget(i_guestcodeb), forms::widget(d_guestcodeb),
                                                                         forms::stretch()}),
                                                     forms::fill(Nelv_vbars1)})
                                           .margins(0, 0, 0, 0));
    prompt->start_prompt();
    fillgrid();
}

a_calendar_blocks::~a_calendar_blocks() = default;

// The refill comes from the combo box's change signal. An unknown code keeps the present choice,
// and choosing the current block again refills nothing.
void a_calendar_blocks::choose_block(const QString& code)
{
    const int i = i_guestcodeb->findText(code.trimmed());
    if (i >= 0)
        i_guestcodeb->setCurrentIndex(i);
}

// Only the first character counts, in upper case: "b2" gives "B", while "0", "G" and an empty code
// give the blank. An unchanged type returns before a query is run.
void a_calendar_blocks::setRtype(const QString& code)
{
    const QChar c = code.isEmpty() ? u' ' : code.at(0).toUpper();
    const QString t = (c >= u'1' && c <= u'9') || (c >= u'A' && c <= u'F') ? QString(c) : s(" ");
    if (t == rtype_)
        return;
    rtype_ = t;
    crtype = true;
    fillgrid();
}

void a_calendar_blocks::fillgrid()
{
    // With no flag raised the bars count as current, so a caller has to raise one to force a
    // refill.
    if (!firstcall && !cfrom && !cto && !cyear && !cguesttype && !crtype)
        return;
    engines::calendars::calendar_days days(host_.session(), &host_.nelv1, host_.first_day(), host_.nights(), host_.guest_r());
    const std::vector<engines::calendars::calendar_days::block_day> figures =
        days.blocks(framework::house_key(host_.corg, host_.cfirm), rtype_, i_guestcodeb->currentText());
    // Up to 12 days the month joins the bar's name: 3 nights count as 7 and 5 March reads "05
    // Mar"; with 14 nights it reads "05".
    const bool short_window = std::max(host_.nights(), 7) <= 12;
    bars.clear();
    Nelv_vbars1->clear();
    const QLocale english(QLocale::English);
    for (const auto& f : figures) {
        QString name = QStringLiteral("%1").arg(f.day.day(), 2, 10, QChar(u'0'));
        if (short_window)
            name += u' ' + english.monthName(f.day.month(), QLocale::ShortFormat);
        bars.push_back({name, f.avail, f.book, f.opt});
        const int b = Nelv_vbars1->addNewBar(name);
        Nelv_vbars1->updateBarData(b, f.avail, f.book, f.opt);
    }
    // Lowered last: if the query throws, the flags stay up and the next call tries again.
    cfrom = cto = cyear = firstcall = cguesttype = crtype = false;
}

std::unique_ptr<desk_api::page_report> a_calendar_blocks::output()
{
    db::session& ses = host_.session();
    const QString alias = s("w_blockchart");
    db::cursor& c = ses.remake_work(
        alias, db::table_def::parse(s("table w_blockchart\nfield name C 12\nfield avail N 8 0\nfield book N 8 0\nfield opt N 8 0\n"), s("temp")));
    for (const bar& b : bars) {
        c.append();
        c.replace(s("name"), b.name);
        c.replace(s("avail"), xbase::value(xbase::decimal::from_double(b.avail, 0)));
        c.replace(s("book"), xbase::value(xbase::decimal::from_double(b.book, 0)));
        c.replace(s("opt"), xbase::value(xbase::decimal::from_double(b.opt, 0)));
    }
    c.go_top();
    // its own export id: the chart's exports are told apart from the housekeeping board's
    return std::make_unique<desk_api::page_report>(host_, *this, s("r_calendar_blocks"), s("a_calender_blocks"), alias);
}

void a_calendar_blocks::report(const QString& mode) { output()->run(mode); }

}  // namespace calendars
