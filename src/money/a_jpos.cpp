/*
 * Prints the day reports of one desk and closes its shift. Choosing a desk sets formpos, reads the
 * desk's counter into counter_text and decides whether the closing button is offered. Printing and
 * closing both rest on these two values: guard compares the typed shift with the counter, and
 * close_day uses it to see whether the shift is closed already. A caller can also fix house and
 * desk, after which their boxes stay locked.
 */
#include "money/a_jpos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

#include "engines/common/code_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_day.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "framework/card_log.h"
#include "framework/error_handler.h"
#include "framework/forms/combo_box.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

// The terminal's prompts while its end of day runs go to the form's caption.
class day_card_host : public devices::card_host {
public:
    // Holds a reference, so the form must outlive the terminal call.
    explicit day_card_host(QWidget& form) : form_(form) {}
    // Lets waiting events such as repaints run while the terminal works. User input is held back,
    // so no click can start something else on the form in the middle of it.
    void status(const QString&) override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    // With an automatic start or a hidden form there is nobody to answer a prompt.
    bool unattended() const override { return framework::g().run.g_autostart || !form_.isVisible(); }

private:
    QWidget& form_;
};

}  // namespace

a_jpos* a_jpos::make(std::span<const xbase::value> args)
{
    auto* f = new a_jpos();
    f->start();
    // House and desk are fixed only when all three arguments are text; otherwise the user chooses
    // them in the window.
    if (args.size() >= 3 && args[0].is_text() && args[1].is_text() && args[2].is_text())
        f->fix(args[0].text(), args[1].text(), args[2].text());
    return f;
}

a_jpos::a_jpos(QWidget* parent) : journal_report_form(QStringLiteral("a_jpos"), QStringLiteral("jreportp"), parent)
{
    using forms::button;
    using forms::label;
    const auto desk_box = [this] { return forms::combo_box(QStringLiteral("x_posd")).into(x_posd); };
    forms::form_builder(*this, nullptr, work)
        .place(*this,
               forms::stack({forms::grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm, {{label(s("posd")), desk_box(), forms::row(QString(), {description("d_posd", d_posd), description("posd_stat", posd_stat, 30)})},
                                          {label(s("jdayno")), forms::text(s("jdayno")).into(i_jdayno).width(120)},
                                          {label(s("jreportp")), forms::row(QString(), {forms::picker(s("jreportp")).width(90).valid([this] { report_changed(); })}).span(2)},
                                          {selection_prompt(), selection_list().span(2)}}))
                                 .column_stretch({0, 0, 1}),
                             forms::stretch(),
                             forms::buttons({button("cmdPrint", cmdPrint), button("cmdPreview", cmdPreview), button("cmdjpos", cmdjpos),
                                             forms::stretch(), button("cmdClose", cmdClose)}),
                             forms::widget([this](QWidget* parent) -> QWidget* {
                                 desk_display = new d_pos(parent);
                                 desk_display->setObjectName(QStringLiteral("d_pos"));
                                 desk_display->setVisible(false);
                                 return desk_display;
                             })}));
    wire();
    connect(x_posd, &QComboBox::activated, this, [this] { desk_changed(x_posd->currentData().toString()); });
    connect(cmdjpos, &QPushButton::clicked, this, [this] { close_day(); });
    set_designed_size(560, 420);
    on_start([this] {
        start_houses();
        opening_ = false;
        if (i_jdayno)
            i_jdayno->setFocus();
    });
}

a_jpos::~a_jpos() = default;

// Goes from organisation to house to desk, because house_step fills the desk box anew and would
// drop a desk chosen earlier.
void a_jpos::fix(const QString& org, const QString& firm, const QString& desk)
{
    corg = session().padded(s("s_firm"), s("org"), org);
    forms::house_pickers::fill_organisations(nelv1, *i_org, corg);
    organisation_changed(corg);
    forms::house_pickers::fill_houses(*i_firm, corg, session().padded(s("s_firm"), s("firm"), firm));
    house_chosen(session().padded(s("s_firm"), s("firm"), firm));
    const int i = x_posd->findData(session().padded(s("s_journal"), s("jposno"), desk));
    // fill_desks offers only certain desks, so a desk it left out is added with its bare code.
    if (i < 0)
        x_posd->addItem(session().padded(s("s_journal"), s("jposno"), desk), session().padded(s("s_journal"), s("jposno"), desk));
    x_posd->setCurrentIndex(x_posd->findData(session().padded(s("s_journal"), s("jposno"), desk)));
    // Setting the index in code does not send activated, so the change of desk has to be made by
    // hand.
    desk_changed(session().padded(s("s_journal"), s("jposno"), desk));
    // Also read by fill_desks, which would otherwise enable the desk box again at its next run.
    fixed_ = true;
    for (QWidget* w : {static_cast<QWidget*>(i_org), static_cast<QWidget*>(i_firm), static_cast<QWidget*>(x_posd)})
        w->setEnabled(false);
    // desk_changed returns early when the desk was chosen already, so the shift is read here for
    // that case too.
    read_shift();
}

bool a_jpos::german() const
{
    const db::cursor* f = cursor(s("s_firm"));
    // Without a row in s_firm the answer is false.
    return f && f->on_row() && f->text(s("sigcreate")).trimmed() == u"6";
}

void a_jpos::house_step()
{
    // The code must be known before fill_desks, which looks for the desks booked under it.
    journal = nelv1.number(engines::money::desk_shift::journal_row()) ? nelv1.c_number().text(s("anumber")).left(2) : s("  ");
    fill_desks();
}

// Lists the own desk first, then the other desks of the journal and the safe desk last, each of
// these once. With own desk "01", safe desk "09" and journal desks "01", "02" and "09" the box
// holds "01", "02", "09".
void a_jpos::fill_desks()
{
    desk_display->refresh();
    // A property that is not set gives an empty string, which is padded to the field width like
    // any other desk.
    const QString own = session().padded(s("s_journal"), s("jposno"), property("formpos").toString());
    const QSignalBlocker quiet(x_posd);
    x_posd->clear();
    const auto add = [this](const QString& desk) {
        const QString name = nelv1.code_descript(s("posd"), xbase::value(desk)).trimmed();
        x_posd->addItem(name.isEmpty() ? desk : desk + s(" - ") + name, desk);
    };
    add(own);
    // Other desks are offered only if the own desk has a row in the code list, for its control
    // text names the safe desk.
    if (nelv1.code(s("posd"), xbase::value(own))) {
        const QString safe = engines::common::posd_control(nelv1.control()).safe_desk();
        for (const QString& desk : engines::money::desk_day::journal_desks(session().at(s("s_jhead")), journal))
            if (desk != own && desk.trimmed() != safe)
                add(desk);
        if (!safe.isEmpty() && session().padded(s("s_journal"), s("jposno"), safe) != own)
            add(session().padded(s("s_journal"), s("jposno"), safe));
    }
    // Another desk can be chosen only if none was fixed, there is more than one and the user has
    // the "Y" for it.
    x_posd->setEnabled(!fixed_ && x_posd->count() > 1 && framework::g().user.g_possafe == u"Y");
    x_posd->setCurrentIndex(0);
    // Emptied so that desk_changed does not take the same desk for no change: under a new house
    // its shift may be another.
    formpos.clear();
    desk_changed(own);
}

void a_jpos::desk_changed(const QString& desk)
{
    const QString code = session().padded(s("s_journal"), s("jposno"), desk);
    // Choosing the same desk again leaves a typed shift alone. Code that needs a fresh reading
    // empties formpos first or calls read_shift itself.
    if (code == formpos)
        return;
    formpos = code;
    d_posd->setText(xbase::rtrim(nelv1.code_descript(s("posd"), xbase::value(formpos))).trimmed());
    read_shift();
    closing_button();
}

// Takes the counter from the desk's row, or an empty text when there is no house, no valid desk or
// no row. The shift box is overwritten with its first ten characters, so a shift typed before is
// lost.
void a_jpos::read_shift()
{
    const bool house = cursor(s("s_firm")) && !cursor(s("s_firm"))->eof();
    counter_text = house && engines::money::desk_shift::is_desk(formpos) && nelv1.number(engines::money::desk_shift::desk_row(formpos))
                       ? nelv1.c_number().text(s("anumber"))
                       : QString();
    db::cursor& set = session().at(work);
    set.replace(s("jdayno"), counter_text.left(10));
    set.save();
    if (forms::form_control* c = forms::find_control(this, s("i_jdayno")))
        c->refresh();
    // The state is worked out from the whole counter text, not just from the ten characters in the
    // box.
    posd_stat->setText(engines::money::desk_shift::shift_state(counter_text).trimmed());
}

void a_jpos::closing_button()
{
    // the text table's rules for the user first, then the house's fiscal mode
    bool shown = true, enabled = true;
    if (nelv1.readlabel(s("BC"), s("cmdjpos"))) {
        shown = !nelv1.label_rule_applies(s("invisible"));
        enabled = !nelv1.label_rule_applies(s("disabled"));
    }
    // In a German house only desks that fiscal_de excludes keep the button. This step can only
    // take the button away; it does not bring back one hidden by a text rule.
    if (german() && !engines::money::fiscal_de(nelv1, framework::g()).excluded(formpos))
        shown = enabled = false;
    cmdjpos->setVisible(shown);
    cmdjpos->setEnabled(shown && enabled);
}

QString a_jpos::typed_shift() const
{
    // Padded to the width of jdayno in s_journal, so comparison and report variables get the shift
    // in the form of that field.
    return session().padded(s("s_journal"), s("jdayno"), session().at(work).text(s("jdayno")));
}

// Reads the counter again without read_shift, which would overwrite the typed shift. A shift that
// is not printable yet is refused only while the text row "msgbox23" exists; without it the output
// goes ahead with current set to true.
bool a_jpos::guard()
{
    if (cfirm.trimmed().isEmpty())
        return false;
    const QString typed = typed_shift();
    // the comparison value read again; the typed shift stays
    counter_text = engines::money::desk_shift::is_desk(formpos) && nelv1.number(engines::money::desk_shift::desk_row(formpos))
                       ? nelv1.c_number().text(s("anumber"))
                       : QString();
    current = !engines::money::desk_day::shift_printable(typed, counter_text);
    if (!current)
        return true;
    if (!nelv1.readlabel(s("FC"), s("msgbox23")))
        return true;
    forms::messages::tell(nelv1, s("msgbox23"), forms::notice_icon::information, this);
    return false;
}

std::vector<std::pair<QString, xbase::value>> a_jpos::variables() const
{
    // The reports get the typed shift, which may be an earlier one than the desk's counter.
    return {{s("p_pos"), xbase::value(formpos)},
            {s("p_jdayno"), xbase::value(typed_shift())},
            {s("p_journal"), xbase::value(journal)}};
}

QStringList a_jpos::file_name_parts() const { return {report_code(), formpos.trimmed()}; }

void a_jpos::expose(report::exposed_object& self) const
{
    self.property(s("formpos"), [this] { return xbase::value(formpos); });
    self.property(s("journal"), [this] { return xbase::value(journal); });
    self.property(s("localdb"), [this] { return xbase::value(localdb()); });
}

// True means that the closing may go on, which includes a desk without a code row, port, password
// or driver, where there is no terminal to settle. False comes only from a failure that has been
// reported.
bool a_jpos::terminal_end_of_day()
{
    if (!nelv1.code(s("posd"), xbase::value(formpos)))
        return true;
    const engines::common::posd_control posd(nelv1.control());
    const QString port = posd.terminal_port();
    if (port.isEmpty() || posd.stored_password().isEmpty() || !devices::card_driver_present(s("card")))
        return true;
    const framework::card_desk desk = framework::card_desk::of(port, posd.stored_password(), formpos, session().inst().root());
    std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(s("card"));
    framework::card_request r;
    r.operation = framework::card_operation::eod;
    r.currency = framework::g().inst.g_currency;
    r.password = desk.password;
    r.port = desk.port;
    framework::card_prompt(nelv1, s("msgbox48"), r);
    r.pause = framework::card_pause;
    day_card_host host(*this);
    // reported here rather than by the call: an end of day that answers 5 counts as done
    const framework::card_outcome o = framework::card_call(driver.get(), host, r);
    raise();
    activateWindow();
    // All three conditions are needed to stop. A failed call with result 7 and stops set ends
    // here, while the same result without stops, or a result of 5, goes on to the sign-on.
    if (!o.ok && o.result != 5 && o.stops) {
        forms::messages::bell(true);
        framework::error_handler::report(caption(), o.message);
        return false;
    }
    // Copied from the first request, so it uses the same port and password.
    framework::card_request sign = r;
    sign.operation = framework::card_operation::sign;
    framework::card_call(driver.get(), host, sign);  // signed on again; its answer is not looked at
    return true;
}

void a_jpos::close_day()
{
    // Judged by the counter as last read, by read_shift or by guard.
    if (engines::money::desk_shift::is_closed(counter_text)) {
        forms::messages::tell(nelv1, s("msgbox21"), forms::notice_icon::information, this);
        return;
    }
    if (!forms::messages::ask(nelv1, s("msgbox22"), this))
        return;
    // Comes before the shift is closed, so a terminal failure leaves the shift as it was.
    if (!terminal_end_of_day())
        return;
    engines::money::desk_booking booking(session(), nelv1, framework::g());
    engines::money::desk_day::day_closing closing(session(), nelv1, booking);
    const engines::money::desk_day::closing_outcome o = closing.close(formpos, german());
    if (!o) {
        // A failure of "msgbox15" with a reason text goes to the error handler. With an empty
        // reason, or with another failure, the user gets the ordinary message.
        if (const QString reason = forms::messages::reason_text(nelv1, o.told); o.why() == u"msgbox15" && !reason.isEmpty())
            framework::error_handler::report(caption(), reason);
        else
            forms::messages::tell(nelv1, o.told.told_as(o.why()), this, form_name());
        read_shift();
        return;
    }
    // Both outcomes read the shift again, so box, state and counter_text follow what is stored
    // now.
    read_shift();
}

}  // namespace money
