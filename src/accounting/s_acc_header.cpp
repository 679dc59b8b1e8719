// s_acc: the header's desk list and status, project and article, the calculator and money
// count, the reservation's balance displays, the last booking's displays and the receipt.
#include "accounting/s_acc.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

#include "desk_api/popup_values.h"
#include "engines/accounting/accounting_header.h"
#include "engines/accounting/accounting_receivables.h"
#include "engines/money/desk_movement.h"
#include "engines/money/desk_shift.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/i_article.h"
#include "framework/forms/m_calc.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using xbase::decimal;

namespace {

using xbase::s;

// Labels are plain text, so a name from the tables that holds markup characters shows as it
// stands. A width of 0 leaves the minimum width to the layout.
QLabel* display(QWidget* p, const char* name, int width = 0)
{
    auto* l = new QLabel(p);
    l->setObjectName(s(name));
    l->setTextFormat(Qt::PlainText);
    if (width)
        l->setMinimumWidth(width);
    return l;
}

// The picture pads to its full width, hence the trim. It holds twelve digits before the point, so
// 1234.5 shows as 1,234.50.
QString shown_money(const decimal& v) { return xbase::transform(xbase::value(v), s("999,999,999,999.99")).trimmed(); }

// Prompts have no members in the form, so they are looked up by object name among its children. A
// name that isn't found changes nothing.
void show_prompt(QWidget& form, const char* name, bool on)
{
    for (nelvprompt* p : form.findChildren<nelvprompt*>())
        if (p->objectName() == QLatin1String(name))
            p->setVisible(on);
}

}  // namespace

// The widgets are stored in the form's members as the builder makes them, so these members are
// null before that. A typed article goes to article_changed(false) from here; the picker's choice
// is connected in wire_header.
forms::page_item s_acc::header_extras()
{
    using namespace forms;
    return grid({{label(s("posd")),
                  row(QString(), {widget([this](QWidget* p) -> QWidget* {
                                      i_posd = new QComboBox(p);
                                      i_posd->setObjectName(s("i_posd"));
                                      i_posd->setMinimumWidth(140);
                                      return i_posd;
                                  }),
                                  widget([this](QWidget* p) -> QWidget* { return d_posd = display(p, "d_posd", 120); }),
                                  widget([this](QWidget* p) -> QWidget* { return posd_stat = display(p, "posd_stat", 20); })}),
                  label(s("project")), text(s("project")).into(i_project).width(90)},
                 {label(s("article")),
                  row(QString(), {text(s("article")).into(i_article).width(90).valid([this] { article_changed(false); }),
                                  make<::i_article>(s("i_article1")).fixed_width(170).into(i_article1),
                                  widget([this](QWidget* p) -> QWidget* { return d_article = display(p, "d_article", 120); }),
                                  make<nelvcmdbutton>(s("cmdorderar")).into(cmdorderar)}),
                  label(s("creditopen")),
                  row(QString(), {widget([this](QWidget* p) -> QWidget* { return d_reg_a = display(p, "d_reg_a", 140); }),
                                  label(s("pinad")), label(s("pinad1")),
                                  widget([this](QWidget* p) -> QWidget* { return d_pinad1 = display(p, "d_pinad1", 140); })})},
                 {stretch(),
                  buttons({make<nelvcmdbutton>(s("i_calc")).into(i_calc), make<nelvcmdbutton>(s("cmdcount")).into(cmdcount), stretch()})
                      .span(3)}})
        .column_stretch({0, 1, 0, 1});
}

forms::page_item s_acc::last_booking()
{
    using namespace forms;
    return row(s("lastposd"), {widget([this](QWidget* p) -> QWidget* { return d_lastposd = display(p, "d_lastposd", 110); }),
                               widget([this](QWidget* p) -> QWidget* { return d_lastamount = display(p, "d_lastamount", 120); }),
                               widget([this](QWidget* p) -> QWidget* { return d_lastaccount1 = display(p, "d_lastaccount1", 160); }),
                               widget([this](QWidget* p) -> QWidget* { return d_lastaccount2 = display(p, "d_lastaccount2", 160); }),
                               stretch()});
}

// Runs after header_extras has been built, since the members are dereferenced here. The combo
// boxes are connected through activated, which Qt emits for a user's choice and not for
// setCurrentIndex; fill_desks can therefore select a desk without starting desk_changed.
void s_acc::wire_header()
{
    connect(i_posd, &QComboBox::activated, this, [this] { desk_changed(); });
    connect(i_article1, &QComboBox::activated, this, [this] { article_changed(true); });
    desk_api::popup_values::order_button(*cmdorderar, nelv1, [this] {
        // by article number or by match code, keeping the chosen article
        i_article1->order(framework::g().inst.g_ar_order);
        // The article is set again from the typed input, not from the picker, because i_article
        // holds the number whichever way it was chosen.
        i_article1->set_article(session().padded(s("s_article"), s("article"), i_article->text().trimmed()));
    });
    connect(i_calc, &QPushButton::clicked, this, [this] { calc_button(); });
    connect(cmdcount, &QPushButton::clicked, this, [this] { count_button(); });
    // Without focus of their own these buttons leave the cursor in the input being edited, and Tab
    // passes them by.
    for (nelvcmdbutton* b : {i_calc, cmdcount, cmdorderar})
        b->setFocusPolicy(Qt::NoFocus);
}

void s_acc::header_texts()
{
    for (nelvcmdbutton* b : {i_calc, cmdcount, cmdorderar})
        b->init_texts(nelv1);
    // Enabled says whether the count form can be made at all; whether the button is shown is
    // decided separately, by each applied type in apply_type_extras.
    cmdcount->setEnabled(forms::form_registry::can_make(s("s_count")));
}

// Offers the desk, the safe or both, and makes one of them the form's desk. With desk 01 and safe
// 99, posacc "Y" lists both and selects 01; any other posacc lists 99 alone. Without a safe, 01 is
// listed in either case.
void s_acc::fill_desks()
{
    // the workstation's desk and its safe: both offered when the house books on the desk
    // itself, else the safe alone (or the desk when it has none)
    const QString desk = engines::money::desk_movement::workstation_desk(nelv1, framework::g());
    const xbase::value posacc = nelv1.default_value(s("posacc"), xbase::value(QString()));
    // A default that is not text counts as no, as does any text other than "Y" after trimming.
    const bool on_desk = posacc.is_text() && posacc.text().trimmed() == u"Y";
    const QString safe = engines::money::desk_movement::safe_of(nelv1, desk);
    i_posd->clear();
    const auto add = [this](const QString& code) {
        const QString name = nelv1.code_descript(s("posd"), xbase::value(code)).trimmed();
        // The item's data is the code padded to the width of s_jhead.jposno. pos is padded the
        // same way below, otherwise findData would not match it.
        i_posd->addItem(name.isEmpty() ? code.trimmed() : code.trimmed() + s(" - ") + name, session().padded(s("s_jhead"), s("jposno"), code));
    };
    if (on_desk || safe.isEmpty())
        add(desk);
    // A workstation whose desk is itself the safe would list the same code twice; the trimmed
    // comparison keeps it to one item.
    if (!safe.isEmpty() && (!on_desk || safe.trimmed() != desk.trimmed()))
        add(safe);
    pos = session().padded(s("s_jhead"), s("jposno"), on_desk || safe.isEmpty() ? desk : safe);
    i_posd->setCurrentIndex(i_posd->findData(pos));
    // The choice opens only when there are two desks to choose from and the user's g_possafe is
    // "Y"; otherwise the list just shows the desk in use.
    i_posd->setEnabled(i_posd->count() == 2 && framework::g().user.g_possafe == u"Y");
    show_desk();
}

// Shows what belongs to pos, so it is called after each change of pos. The state is "C" for a
// closed desk and empty for an open one, for a blank desk or house, or when no number row is
// found.
void s_acc::show_desk()
{
    d_pos->setText(pos.trimmed());
    d_posd->setText(nelv1.code_descript(s("posd"), xbase::value(pos)).trimmed());
    QString state;
    if (!pos.trimmed().isEmpty() && !cfirm.trimmed().isEmpty() && nelv1.number(engines::money::desk_shift::desk_row(pos))) {
        // The row is refreshed before it is read, because another workstation may have closed or
        // opened the desk since.
        nelv1.c_number().refresh_row();
        state = engines::money::desk_shift::is_closed(nelv1.c_number().text(s("anumber"))) ? s("C") : QString();
    }
    posd_stat->setText(state);
}

// The types are listed again for the new desk and none stays selected. setCurrentIndex emits no
// activated, so apply_type is called by hand to bring the inputs in line with the empty choice.
void s_acc::desk_changed()
{
    pos = session().padded(s("s_jhead"), s("jposno"), i_posd->currentData().toString());
    show_desk();
    fill_types();
    i_atransact->setCurrentIndex(-1);
    apply_type();
}

// Works from type_ and inputs_, which must already hold the new type's rules. An input that the
// type closes is also emptied, so that a project or article from the previous type does not remain
// in it.
void s_acc::apply_type_extras()
{
    // the money count is offered where the house's organisation counts at its desks or the
    // type asks for it (amount slot "C")
    cmdcount->setVisible(corg.trimmed() == u"WOJ" || type_.text(engines::money::atransact_control::inp4) == u"C");
    i_project->setEnabled(inputs_.project);
    if (!inputs_.project)
        i_project->set_value(xbase::value(QString()));
    const bool article = inputs_.article;
    for (QWidget* w : std::initializer_list<QWidget*>{i_article, i_article1, cmdorderar})
        w->setEnabled(article);
    // Both flags are set before article_changed hands the article to the picker. They exclude each
    // other, as article_mode holds one letter; with any other letter both are off.
    i_article1->usepackage = inputs_.article_mode == u'P';
    i_article1->usepayment = inputs_.article_mode == u'C';
    if (!article)
        i_article->set_value(xbase::value(QString()));
    article_changed(false);
    // A type without receivables has no mode. The "*" below equals neither "A" nor "D", so it
    // can't pass for the mode of an earlier fill.
    showpage4 = type_.receivables() ? type_.text(engines::money::atransact_control::inp8) : QString();
    showpage4change = QStringLiteral("*");  // an applied type fills the receivables again
    show_reservation_balance();
}

// Keeps the typed number and the picker on the same article: from_picker names the side that was
// changed, and the other side follows. The number is padded to the article field's width for the
// picker and the name lookup, and trimmed for the input.
void s_acc::article_changed(bool from_picker)
{
    const QString number =
        session().padded(s("s_article"), s("article"), from_picker ? i_article1->article() : i_article->text().trimmed());
    if (from_picker)
        i_article->set_value(xbase::value(number.trimmed()));
    else
        i_article1->set_article(number);
    d_article->setText(header_ ? header_->article_name(form_house(), number) : QString());
}

// Shows both account balances again for the amount; the split totals are worked out only while the
// split page, index 1, is in front.
void s_acc::amount_left()
{
    show_balance(*i_account1, *d_account1_a, true);
    show_balance(*i_account2, *d_account2_a, false);
    if (Nelvpageframe1->currentIndex() == 1)
        recalc();
}

// Takes reservation and accounts from the inputs. A reservation value that is not text is passed
// on as empty.
void s_acc::show_reservation_balance()
{
    show_reservation_balance(i_reg->value().is_text() ? i_reg->value().text() : QString(), code_of_account(true),
                             code_of_account(false));
}

// With the reservation input closed, or no header engine, nothing is looked up and the default
// balance is shown, which replaces the texts of the previous reservation. The prompts pinad and
// pinad1 go together; creditopen has its own condition.
void s_acc::show_reservation_balance(const QString& reg, const QString& account1, const QString& account2)
{
    engines::accounting::accounting_header::reservation_balance b;
    if (header_ && i_reg->isEnabled())
        b = header_->balance_of(form_house(), reg, account1, account2);
    d_pinad1->setText(b.requested);
    d_reg_a->setText(b.shown);
    show_prompt(*this, "pinad1", b.prepaid);
    show_prompt(*this, "pinad", b.prepaid);
    show_prompt(*this, "creditopen", b.credit);
}

void s_acc::calc_button()
{
    if (!i_amount->isEnabled())
        return;
    // The calculator starts with the current amount as text with two decimals and a point,
    // whatever the locale: 12.5 is passed as 12.50.
    m_calc::open_for(QString::number(number_of_amount().to_double(), 'f', 2), i_amount);
}

void s_acc::count_button()
{
    // the money count of the form's desk; a counted total comes back into the amount and the
    // currency through their own steps
    if (i_amount->isEnabled())
        open_count(*this, pos);
}

void s_acc::take_count(const xbase::decimal& total, const QString& currency) { put_count(*i_amount, *i_currency, total, currency); }

// The account texts are read from the boxes, not from the entry, so this must run before the
// inputs are cleared for the next booking. Receipt 123 at desk 01 shows as 01/00000123; a number
// longer than eight digits is not cut.
void s_acc::show_last(const engines::accounting::accounting_outcome& o, const engines::accounting::accounting_entry& e)
{
    d_lastposd->setText(pos.trimmed() + u'/' + QString::number(o.numbers.receipt).rightJustified(8, u'0'));
    d_lastamount->setText(shown_money(e.amount) + u' ' + e.currency.trimmed());
    d_lastaccount1->setText(i_account1->currentText());
    d_lastaccount2->setText(i_account2->currentText());
    // the lines just booked, for the receipt
    db::cursor* w = session().find(s("w_journal"));
    // print_receipt closes w_journal, so it is usually made anew here with the structure of
    // s_journal. When it is still open, its rows are replaced.
    if (!w)
        w = &session().create_work(s("w_journal"), s("s_journal"));
    // The outcome is const, so its lines are copied first and the copy is moved into the cursor.
    std::vector<std::vector<xbase::value>> rows = o.lines;
    w->refill(std::move(rows));
    booked_lines_ = true;
}

// The result tells whether the booking was made, not whether a receipt was printed. No house, a
// declined question or a failed check each end the command before anything is printed.
bool s_acc::book_and_print(const QString& printer, bool ask)
{
    if (cfirm.trimmed().isEmpty())
        return false;
    if (ask && !forms::messages::ask(nelv1, s("msgbox31"), this))
        return false;
    if (!check())
        return false;
    // An empty printer means the user's own setting.
    print_receipt(printer.isEmpty() ? framework::g().inst.g_printer : printer);
    return true;
}

// Prints the booking that show_last left in w_journal, once: the flag is taken back first, so a
// second call does nothing until another booking is made.
void s_acc::print_receipt(const QString& printer)
{
    if (!booked_lines_)
        return;
    booked_lines_ = false;
    auto host = std::make_shared<report::exposed_object>(s("s_acc"));
    // The values are captured now, so the report gets the desk, journal and receipt number as they
    // stand at this call, even if the form moves on.
    host->property(s("pos"), [v = xbase::value(pos)] { return v; });
    host->property(s("journal"), [v = xbase::value(journal)] { return v; });
    host->property(s("lastposd"), [v = xbase::value(d_lastposd->text())] { return v; });
    forms::report_output::desk_receipt(*this, s("reports\\s_acc"), pos, host, printer);
    // The cursor is closed only after the receipt has been put out, since it holds the booked
    // lines. s_acc is then selected again, so that the form's own work area is the current one.
    if (db::cursor* w = session().find(s("w_journal")))
        session().close(w->alias());
    session().select(s("s_acc"));
}

}  // namespace accounting
