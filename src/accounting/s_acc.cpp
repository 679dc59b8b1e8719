/*
 * Runs the form for entering and booking one accounting movement at a time. The constructor builds
 * the inputs and connects their signals; choosing a house creates the engine objects and loads the
 * types, and choosing a type decides which inputs are open and which accounts are listed. Account
 * 1 then selects the page below: last booking, split rows, open items or receivables. entry()
 * gathers the inputs into one record, which recalc() uses for the split totals and check() hands
 * to the engine for booking. Lookups go through nelv1, whose current code row is shared, so
 * control() has to be read straight after code().
 */
#include "accounting/s_acc.h"
#include "framework/forms/form_registry.h"

#include "accounting/combo_codes.h"

#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTableWidget>

#include "engines/accounting/accounting_header.h"
#include "engines/accounting/accounting_open_items.h"
#include "engines/accounting/accounting_patterns.h"
#include "engines/accounting/accounting_receivables.h"
#include "engines/money/account_balances.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/focus_hook.h"
#include "framework/forms/m_calc.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/dialog_keys.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "framework/general_procedures.h"

namespace accounting {

using engines::money::account_control;
using engines::accounting::accounting_inputs;
using engines::money::atransact_control;
using xbase::decimal;

namespace {

using xbase::s;
const QString record = QStringLiteral("s_acc");
const QString split_account = QStringLiteral("*SPLIT");

// Reads an input as a number whatever type its value has: a numeric value is used as it is, text
// goes through val, and any other type is parsed as an empty string. A null box gives a default
// decimal, so callers need no check of their own.
decimal number_of(const nelvtextbox* b)
{
    if (!b)
        return decimal();
    const xbase::value v = b->value();
    return v.is_numeric() ? v.number() : xbase::val(v.is_text() ? v.text() : QString());
}

// Gives the trimmed text of an input. When the value is not text, such as a date or a number, the
// displayed text is used instead, which lets apply_type test a date input for emptiness with the
// same helper.
QString text_of(const nelvtextbox* b)
{
    if (!b)
        return {};
    const xbase::value v = b->value();
    return v.is_text() ? v.text().trimmed() : b->text().trimmed();
}

QString money(const decimal& v)
{
    return QLocale(QLocale::English).toString(v.round(2).to_double(), 'f', 2);
}

}  // namespace

// Builds the whole form, but leaves the engine objects uncreated: they come with house_chosen,
// which the start handler calls. Slots that can run earlier need a null check, as recalc and check
// have.
s_acc::s_acc(QWidget* parent) : nelvform(QStringLiteral("s_acc"), parent)
{
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_jhead"), {}, s("ident"));
    open_table(s("s_journal"), {}, s("journal"));
    // The journal table is opened a second time under the name s_journal2, in account order,
    // beside the first opening in journal order.
    open_table(s("s_journal"), s("s_journal2"), s("account"));
    // One character decides how the account lists are sorted: "2" sorts by name in fill_accounts,
    // any other value keeps the order of the code scan. An empty setting counts as "1".
    ac_order = framework::general_settings::text(session(), s("ac_order")).left(1);
    if (ac_order.isEmpty())
        ac_order = s("1");
    // The work record is created just when the session has none under this name, and gets one row
    // at once. The form builder below is given this record's name, so this has to come first.
    if (!session().find(record)) {
        session().create_work(record, s("s_accpa"));  // the booking patterns' fields
        session().at(record).append();
    }
    // The returned callback creates the widget later, when the layout is built. The captured
    // reference leads to the form's own pointer member, not to a local, so it is still valid then
    // and the member is set as the widget comes into being.
    const auto combo = [](QComboBox*& out, const char* name, int width = 0) {
        return forms::widget([&out, name, width](QWidget* p) -> QWidget* {
            out = new QComboBox(p);
            out->setObjectName(s(name));
            if (width)
                out->setMinimumWidth(width);
            return out;
        });
    };
    const auto shown = [](QLabel*& out, const char* name, int width = 0) {
        return forms::widget([&out, name, width](QWidget* p) -> QWidget* {
            out = new QLabel(p);
            out->setObjectName(s(name));
            // Descriptions come from data; plain text keeps Qt from guessing that one containing
            // angle brackets is rich text.
            out->setTextFormat(Qt::PlainText);
            if (width)
                out->setMinimumWidth(width);
            return out;
        });
    };
    using namespace forms;
    // The order of the pages in the deck is a contract: 0 is the last booking, 1 the split rows, 2
    // the open items and 3 the receivables. show_page, entry and check use these numbers directly,
    // so a page moved or inserted here must be changed there too.
    form_builder(*this, nullptr, record)
        .place(*this,
               stack({grid(house_pickers::rows(i_org, i_firm, d_org, d_firm,
                                               {{label(s("pos")), shown(d_pos, "d_pos")}}))
                          .column_stretch({0, 0, 1}),
                      pattern_row(),
                      columns(column({row(s("atransact"), {combo(i_atransact, "i_atransact", 170), shown(d_atransact, "d_atransact"),
                                                           shown(i_creditdeb, "i_creditdeb")}),
                                      text(s("jben_date")).into(i_jben_date), text(s("jinvno")).into(i_jinvno),
                                      row(s("account1"), {combo(i_account1, "i_account1", 200), shown(d_account1_a, "d_account1_a", 150)}),
                                      row(s("account2"), {combo(i_account2, "i_account2", 200), shown(d_account2_a, "d_account2_a", 150)}),
                                      text(s("vat")).into(i_vat).width(60),
                                      text(s("amount")).into(i_amount).width(140).valid([this] { amount_left(); }),
                                      text(s("currency")).into(i_currency).width(60)}),
                              column({text(s("reg")).into(i_reg),
                                      text(s("jbtext")).into(i_jbtext).min_width(260).entered([this] { i_jbtext->selectAll(); }),
                                      supplier_row(),
                                      text(s("jrefno")).into(i_jrefno), text(s("duedays")).into(i_duedays).width(60),
                                      text(s("autopay")).into(i_autopay).width(40)})),
                      header_extras(), last_booking(),
                      deck({stack({shown(d_last, "d_last"), stretch()}),
                            split_page(),
                            stack({widget([this](QWidget* p) -> QWidget* {
                                       // Eight columns, of which the last, index 7, holds the
                                       // amount to settle. The click, edit and context menu
                                       // handlers all test for that index.
                                       s_acc_grid = new QTableWidget(0, 8, p);
                                       s_acc_grid->setObjectName(s("s_acc_grid"));
                                       return s_acc_grid;
                                   }).stretch(1),
                                   row(s("total"), {shown(d_marked, "d_marked")})}),
                            receivables_page()})
                          .into(Nelvpageframe1)
                          .stretch(1),
                      buttons({stretch(), make<nelvcmdbutton>(s("cmdPrint")).into(cmdPrint),
                               make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));

    // A new organisation invalidates the house, so the house list is refilled with nothing
    // selected and house_chosen runs with an empty code. That also replaces the engine objects and
    // reloads the types.
    connect(i_org, &QComboBox::activated, this, [this] {
        corg = session().padded(s("s_firm"), s("org"), forms::house_pickers::code_of(*i_org));
        d_org->setText(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed());
        forms::house_pickers::fill_houses(*i_firm, corg, QString());
        i_firm->setCurrentIndex(-1);
        house_chosen(QString());
    });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(forms::house_pickers::code_of(*i_firm)); });
    wire_account_lists();
    wire_split();
    connect(i_amount, &QLineEdit::editingFinished, this, [this] { amount_left(); });
    connect(i_jinvno, &QLineEdit::editingFinished, this, [this] { receipt_left(); });
    connect(i_reg, &QLineEdit::editingFinished, this, [this] { reservation_left(); });
    connect(i_suppli, &QLineEdit::editingFinished, this, [this] { supplier_left(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { book_and_print(); });
    // a right click: the printer menu books without asking, with or without the printer dialog
    output_menu::on_printer_menu(*cmdPrint, nelv1, [this](const QString& mode) { book_and_print(mode, false); },
                                 [this] { return !cfirm.trimmed().isEmpty(); });
    wire_header();
    wire_patterns();
    wire_receivables();
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    s_acc_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    s_acc_grid->verticalHeader()->hide();
    s_acc_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(s_acc_grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == 7)
            mark(r);
    });
    // cellChanged fires for changes made by code as well as by typing. filling_ is set while
    // fillgrid and show_marks write cells, and without that test each written amount would come
    // back here as if the clerk had entered it.
    connect(s_acc_grid, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (c == 7 && !filling_)
            mark_typed(r, s_acc_grid->item(r, c)->text());
    });
    // indexAt gives an invalid index for a click below the last row, hence the check before the
    // column is looked at. A right click on the settle column takes the row's mark away.
    connect(s_acc_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = s_acc_grid->indexAt(at);
        if (i.isValid() && i.column() == 7)
            unmark(i.row());
    });

    on_start([this] {
        cmdPrint->init_texts(nelv1);
        cmdClose->init_texts(nelv1);
        header_texts();
        receivables_texts();
        int column = 0;
        // These names label the columns from left to right and must stay in step with the cells
        // list in fillgrid. A name with no label row is shown as it stands.
        for (const char* header : {"jben_date", "suppli", "name1", "jbtext", "jrefno", "eamount", "eopen", "amount"}) {
            const bool found = nelv1.readlabel(s("LA"), s(header));
            s_acc_grid->setHorizontalHeaderItem(column++, new QTableWidgetItem(found ? nelv1.label() : s(header)));
        }
        // The entry mode is carried in the item data, not in the text shown: "1" here and "2"
        // below. entry() sets its net flag when the data is "2", and a missing description leaves
        // the bare code visible.
        i_gross->addItem(nelv1.code_descript(s("gross"), xbase::value(s("1"))).trimmed().isEmpty()
                             ? s("1")
                             : nelv1.code_descript(s("gross"), xbase::value(s("1"))).trimmed(),
                         s("1"));
        i_gross->addItem(nelv1.code_descript(s("gross"), xbase::value(s("2"))).trimmed().isEmpty()
                             ? s("2")
                             : nelv1.code_descript(s("gross"), xbase::value(s("2"))).trimmed(),
                         s("2"));
        // The start house is put into the boxes by code, which does not emit activated, so
        // house_chosen has to be called explicitly. It creates the engine objects and fills the
        // type list before the focus goes there.
        corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
        house_chosen(forms::house_pickers::code_of(*i_firm));
        i_atransact->setFocus();
    });
    wire_suppliers();
    set_designed_size(960, 760);
    set_dialog_keys({.default_button = cmdClose});
}

// Defined in this file, where the engine types held through unique_ptr are complete, as their
// deletion requires.
s_acc::~s_acc() = default;

void s_acc::wire_account_lists()
{
    // a choice runs its change only when it differs from the value last applied
    connect(i_atransact, &QComboBox::activated, this, [this] {
        if (code_of(i_atransact) != type_before_)
            apply_type();
    });
    connect(i_account1, &QComboBox::activated, this, [this] {
        if (code_of(i_account1) != account1_before_)
            account1_changed();
    });
    connect(i_account2, &QComboBox::activated, this, [this] { account2_changed(); });
    // the account lists take a typed code as typed (no keyboard search that picks another
    // account); one the list does not hold stays for the account check to refuse
    for (QComboBox* box : {i_account1, i_account2}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        // Leaving the input and pressing Enter can both lead to account_typed for the same text.
        // Once the text matches the chosen entry, the repeated call returns at its first test, so
        // the change is not applied twice.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { account_typed(*box); });
        // Enter, on the list or its input, takes the code and goes on (never to the form's
        // default button)
        for (QObject* target : std::initializer_list<QObject*>{box, box->lineEdit()})
            target->installEventFilter(new enter_takes(box, [this, box] {
                account_typed(*box);
                focusNextChild();
            }));
    }
}

// Switches the form to a house. The engine objects are all replaced, so open item marks and cached
// balances of the previous house do not carry over. The steps depend on each other: the house is
// set first, then the objects are made, then the journal is read, and last the type is applied,
// which uses all of these.
void s_acc::house_chosen(const QString& firm)
{
    forms::house_pickers::choose(*this, firm, *d_firm);
    // The booking engine in the next line is constructed on this object, so the desk has to be
    // created before it.
    desk_ = std::make_unique<engines::money::desk_booking>(session(), nelv1, framework::g());
    engine_ = std::make_unique<engines::accounting::accounting_booking>(session(), nelv1, *desk_);
    open_items_ = std::make_unique<engines::accounting::accounting_open_items>(session(), nelv1, framework::g());
    header_ = std::make_unique<engines::accounting::accounting_header>(session(), nelv1);
    patterns_ = std::make_unique<engines::accounting::accounting_patterns>(session(), framework::g());
    balances_ = std::make_unique<engines::money::account_balances::balance_cache>(nelv1, framework::g());
    receivables_ = std::make_unique<engines::accounting::accounting_receivables>(session());
    // The engine calls this during a booking when it needs a decision. The result is the clerk's
    // answer; a question whose text row is absent counts as answered with true, so the booking
    // goes on. Any extra text is added after the message with a space between.
    engine_->ask = [this](const QString& row, const QString& extra) {
        // without its text row the question is not asked
        if (!nelv1.readlabel(s("FC"), row))
            return true;
        forms::question q = forms::messages::msgbox_texts(nelv1, row);
        if (!extra.isEmpty())
            q.message += u' ' + extra;
        forms::messages::bell();
        return forms::messages::ask(q, this);
    };
    fill_desks();
    fill_patterns();
    // Without a house there is no journal to look up, so an empty journal number is used. Both
    // parts are stored before apply_type runs, because the balances and the open items are read
    // for this journal.
    const engines::money::account_balances::journal_number j =
        cfirm.trimmed().isEmpty() ? engines::money::account_balances::journal_number{} : engines::money::account_balances::current_journal(nelv1);
    journal = j.journal;
    journalno = j.number;
    fill_types();
    // No type is selected after a change of house. Running apply_type with the empty code then
    // sets the inputs from an empty control, instead of leaving them as the previous type had
    // them.
    i_atransact->setCurrentIndex(-1);
    apply_type();
}

// Lists the types that are neither deleted nor disabled and that their control offers at the
// current desk. The codes are collected first and described afterwards, so no description lookup
// runs while the code cursor is being scanned.
void s_acc::fill_types()
{
    i_atransact->clear();
    db::cursor& c = nelv1.c_code();
    db::order_guard keep(&c);
    c.set_order(s("lkey"));
    std::vector<std::pair<QString, QString>> found;
    // the installation-wide entries of the list (blank pool and form)
    c.scan_key({QString(), QString(), s("atransact")}, [&](db::cursor& r) {
        if (r.text(s("delete")) != u"Y" && r.text(s("disable")) != u"Y" && atransact_control(r.text(s("control"))).offered_at(pos))
            found.emplace_back(r.text(s("code")).trimmed(), QString());
        return true;
    });
    for (auto& [code, name] : found) {
        name = nelv1.code_descript(s("atransact"), xbase::value(code)).trimmed();
        i_atransact->addItem(name.isEmpty() ? code : code + s(" - ") + name, code);
    }
}

// Fills one account list for the chosen type. With first set, an account is taken if it may stand
// as account 1 with that type, otherwise if it may be the counter account. The bare code goes into
// the item data, and keep is the code to select again afterwards.
void s_acc::fill_accounts(QComboBox& box, bool first, const QString& keep)
{
    box.clear();
    const QString type = session().padded(s("s_jhead"), s("atransact"), code_of(i_atransact));
    db::cursor& c = nelv1.c_code();
    std::vector<QString> codes;
    {
        // The guard lives in its own block so that the cursor's order is put back before the
        // descriptions are read below.
        db::order_guard order(&c);
        c.set_order(s("lkey"));
        c.scan_key({QString(), QString(), s("account")}, [&](db::cursor& r) {
            if (r.text(s("delete")) == u"Y" || r.text(s("disable")) == u"Y")
                return true;
            const account_control a(r.text(s("control")));
            if (first ? a.first_with(type) : a.counter_with(type))
                codes.push_back(r.text(s("code")).trimmed());
            return true;
        });
    }
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& code : codes)
        entries.emplace_back(code, nelv1.code_descript(s("account"), xbase::value(code)).trimmed());
    // Sorting by name ignores case. The sort is stable, so accounts with equal names stay in the
    // order in which the scan found them.
    if (ac_order == u"2")
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
    for (const auto& [code, name] : entries)
        box.addItem(name.isEmpty() ? code : code + s(" - ") + name, code);
    set_code(box, keep);
}

// Brings the form into line with the chosen type. Inputs the type does not use are closed and also
// emptied, so that entry() cannot pick up a leftover value from an earlier type. The account
// handlers run last, because the chosen accounts narrow further what the type has opened.
void s_acc::apply_type()
{
    clear_pattern();
    const QString code = code_of(i_atransact);
    type_before_ = code;
    // code() makes the type's row current and control() then reads from it. An empty or unknown
    // code gives a control built from an empty string.
    type_ = atransact_control(!code.isEmpty() && nelv1.code(s("atransact"), xbase::value(code)) ? nelv1.control() : QString());
    d_atransact->setText(code.isEmpty() ? QString() : nelv1.code_descript(s("atransact"), xbase::value(code)).trimmed());
    inputs_ = accounting_inputs::of_type(type_);
    const QString direction = QString(type_.direction());
    i_creditdeb->setText(direction.trimmed().isEmpty() ? QString() : direction_mark(direction));
    i_jben_date->setEnabled(inputs_.jben_date);
    // Today is just a default: a date already in the input is kept when the clerk changes to
    // another type that uses one.
    if (inputs_.jben_date && text_of(i_jben_date).isEmpty())
        i_jben_date->set_value(xbase::value(os::clock::today()));
    if (!inputs_.jben_date)
        i_jben_date->set_value(xbase::value(xbase::date()));
    i_jinvno->setEnabled(inputs_.jinvno);
    // The receipt number is reset even when the new type accepts one, since a receipt is looked up
    // by the type's direction and the old number need not fit the new type.
    i_jinvno->set_value(xbase::value(decimal()));
    i_amount->setEnabled(inputs_.amount);
    if (!inputs_.amount)
        i_amount->set_value(xbase::value(decimal()));
    i_currency->setEnabled(inputs_.currency);
    // receipt_left may have put a receipt's currency here. A type without receipt number therefore
    // goes back to g_currency, while one with it keeps the currency unless the input is empty.
    if (text_of(i_currency).isEmpty() || !inputs_.jinvno)
        i_currency->set_value(xbase::value(framework::g().inst.g_currency));
    i_reg->setEnabled(inputs_.reg);
    if (!inputs_.reg)
        i_reg->set_value(xbase::value(QString()));
    i_jbtext->setEnabled(inputs_.jbtext);
    if (!inputs_.jbtext)
        i_jbtext->set_value(xbase::value(QString()));
    i_suppli->setEnabled(inputs_.suppli);
    // the picker button opens and closes with its input
    if (i_button_g2)
        i_button_g2->setEnabled(inputs_.suppli && forms::form_registry::has(s("s_suppli")));
    if (!inputs_.suppli)
        i_suppli->set_value(xbase::value(QString()));
    i_vat->setVisible(inputs_.vat);
    // the VAT prompt goes with its input
    if (QWidget* prompt = i_vat->parentWidget()->findChild<QWidget*>(s("vat"), Qt::FindDirectChildrenOnly))
        prompt->setVisible(inputs_.vat);
    i_vat->setEnabled(inputs_.vat);

    // the accounts: the type's defaults, the lists the type offers
    fill_accounts(*i_account1, true, type_.text(atransact_control::account1).trimmed());
    i_account1->setEnabled(inputs_.account1);
    // The type's own default for account 2 wins. If it has none and the input is open, the account
    // chosen now is offered for reselection; its code is read before fill_accounts clears the
    // list. With the input closed and no default, nothing is kept.
    const QString default2 = type_.text(atransact_control::account2).trimmed();
    fill_accounts(*i_account2, false, default2.isEmpty() && inputs_.account2 ? code_of(i_account2) : default2);
    i_account2->setEnabled(inputs_.account2);
    apply_type_extras();
    // Filling a list by code does not emit activated, so both handlers are called by hand. They
    // apply the accounts' VAT and due day rules and draw the balances and the page.
    account1_changed();
    account2_changed();
}

// Applies an account typed into one of the editable lists. The list's text and its chosen index
// can differ while the clerk types, so the two are compared first and the change handler runs just
// for a code that is not the chosen one.
void s_acc::account_typed(QComboBox& box)
{
    const int chosen = box.currentIndex();
    if (chosen >= 0 && box.currentText() == box.itemText(chosen))
        return;  // an entry of the list, applied when it was chosen
    // the code as typed, or the code of a shown entry ("4100 - Rent")
    const QString code = box.currentText().section(s(" - "), 0, 0).trimmed();
    // Typing "4100" while "4100 - Rent" is chosen finds the same entry, so the full text is
    // restored and no change runs. This matters for the split account, where a change would empty
    // all nine rows.
    const int at = box.findData(code);
    if (at == chosen && at >= 0) {
        box.setEditText(box.itemText(at));  // the entry already chosen, shown whole again
        return;
    }
    set_code(box, code);
    if (&box == i_account1)
        account1_changed();
    else
        account2_changed();
}

// Applies what account 1 implies: its VAT code and lock, a fresh set of split rows if it is the
// split account, its balance and the page to show. account1_before_ is updated first, so choosing
// the same entry again is not taken for a change.
void s_acc::account1_changed()
{
    const QString code = code_of(i_account1);
    account1_before_ = code;
    if (!code.isEmpty() && nelv1.code(s("account"), xbase::value(account_control::key(code))) && inputs_.vat) {
        const account_control c(nelv1.control());
        if (c.sets_vat())
            i_vat->set_value(xbase::value(c.vat_code()));
        // The VAT input is open when the type uses VAT and the account does not fix the code.
        // inputs_.vat itself is left alone, which is why entry() also asks the widget whether it
        // is enabled.
        i_vat->setEnabled(!c.vat_fixed() && inputs_.vat);
    }
    if (account_control::key(code) == account_control::key(split_account)) {
        // the split rows start afresh: the accounts account 1 offers, no amounts
        for (int k = 0; k < 9; ++k) {
            fill_accounts(*i_split_account[size_t(k)], true, QString());
            // The split account is taken out of the row lists, so a split row cannot be split
            // again.
            const int star = i_split_account[size_t(k)]->findData(split_account);
            if (star >= 0)
                i_split_account[size_t(k)]->removeItem(star);
            i_split_account[size_t(k)]->setCurrentIndex(-1);
            // An empty remembered code makes the next account chosen in this row count as new, so
            // split_account_chosen applies its VAT rules. The default VAT codes come from vat01 to
            // vat09, one for each row.
            split_before_[size_t(k)].clear();
            const xbase::value vat = nelv1.default_value(QStringLiteral("vat0%1").arg(k + 1), xbase::value(QString()));
            i_split_vat[size_t(k)]->set_value(vat.is_text() ? vat : xbase::value(QString()));
            i_split_vat[size_t(k)]->setEnabled(true);
            i_split_amount[size_t(k)]->set_value(xbase::value(decimal()));
        }
        recalc();
    }
    show_balance(*i_account1, *d_account1_a, true);
    show_page();
}

// Lets account 2 decide about the reference, due days and automatic payment inputs by way of
// inputs_. An unknown account while a type is chosen leaves inputs_ as it was; with no type
// chosen, an empty control is applied.
void s_acc::account2_changed()
{
    const QString code = code_of(i_account2);
    const bool found = !code.isEmpty() && nelv1.code(s("account"), xbase::value(account_control::key(code)));
    if (found || code_of(i_atransact).isEmpty())
        inputs_.apply_account2(found ? account_control(nelv1.control()) : account_control(), found);
    i_jrefno->setEnabled(inputs_.jrefno);
    if (!inputs_.jrefno)
        i_jrefno->set_value(xbase::value(QString()));
    i_duedays->setEnabled(inputs_.duedays);
    i_autopay->setEnabled(inputs_.autopay);
    if (!inputs_.duedays) {
        i_duedays->set_value(xbase::value(decimal()));
        i_autopay->set_value(xbase::value(QString()));
    }
    show_balance(*i_account2, *d_account2_a, false);
}

// Shows the balance as it would stand after the amount being entered, with a linked account's
// balance added in. Each change of the amount, the type or the account therefore needs a new call.
void s_acc::show_balance(QComboBox& box, QLabel& shown, bool first)
{
    const QString code = code_of(&box);
    if (!balances_ || code.isEmpty() || !nelv1.code(s("account"), xbase::value(account_control::key(code)))) {
        shown.clear();
        return;
    }
    const account_control c(nelv1.control());
    const engines::money::account_balances::account_sum own = balances_->of(journal, journalno, account_control::key(code));
    decimal b = own.balance;
    if (!c.linked_account().trimmed().isEmpty())
        b += balances_->of(journal, journalno, account_control::key(c.linked_account())).balance;
    const decimal entered = number_of(i_amount);
    // The amount is added on the debited side and subtracted on the other. With a debit type, a
    // balance of 100.00 and an amount of 150.00, account 1 shows 250.00 with the D mark. As
    // account 2 it comes to -50.00, shown as 50.00 with the C mark, or as -50.00 with the D mark
    // if it is a balance account.
    b += (type_.debit() == first) ? entered : -entered;
    bool debit = true;
    if (!c.balance_account() && b < decimal()) {
        b = -b;
        debit = false;
    }
    const QString mark = direction_mark(debit ? s("D") : s("C"));
    shown.setText(money(b) + u' ' + own.currency.trimmed() + u' ' + mark);
}

QString s_acc::direction_mark(const QString& direction)
{
    // the abbreviation of the direction's description, else the code itself
    QString abbr;
    if (nelv1.code(s("creditdeb"), xbase::value(direction)) && nelv1.readcode_d())
        abbr = nelv1.c_code_d().text(s("abbr")).trimmed();
    return abbr.isEmpty() ? direction : abbr;
}

// Chooses the page from account 1 and the type. Open items are read again on each call, but the
// receivables just when their page comes up or showpage4 differs from showpage4change.
void s_acc::show_page()
{
    const QString code = code_of(i_account1);
    const bool listed = !code.isEmpty() && nelv1.code(s("account"), xbase::value(account_control::key(code)));
    const account_control c(listed ? nelv1.control() : QString());
    const engines::accounting::accounting_page page = engines::accounting::choose_page(code, listed ? &c : nullptr, type_);
    const int index = page == engines::accounting::accounting_page::split        ? 1
                      : page == engines::accounting::accounting_page::open_items ? 2
                      : page == engines::accounting::accounting_page::receivables ? 3
                                                                      : 0;
    // Worked out before the page is turned; afterwards the current index would already be 3 and a
    // newly opened receivables page would not be filled.
    const bool refill4 = index == 3 && (Nelvpageframe1->currentIndex() != 3 || showpage4 != showpage4change);
    Nelvpageframe1->setCurrentIndex(index);
    if (page == engines::accounting::accounting_page::open_items)
        fillgrid();
    if (refill4)
        fill_receivables();
}

// The amount is emptied before the lookup, so a number that matches no receipt leaves zero and not
// the amount of the receipt entered before. Both balances include the amount and are redrawn
// either way.
void s_acc::receipt_left()
{
    i_amount->set_value(xbase::value(decimal()));
    if (const auto r = header_->receipt_to_pay(journal, pos, number_of(i_jinvno), type_.direction())) {
        i_amount->set_value(xbase::value(r->amount));
        i_currency->set_value(xbase::value(r->currency));
    }
    show_balance(*i_account1, *d_account1_a, true);
    show_balance(*i_account2, *d_account2_a, false);
}

// Replaces the input with the reservation's own number and takes its text for the booking. If
// nothing is found, the booking text is cleared for a typed number but kept for a blank input,
// where the clerk may have written it.
void s_acc::reservation_left()
{
    const QString input = i_reg->value().is_text() ? i_reg->value().text() : QString();
    const engines::accounting::accounting_header::reservation r = header_->find_reservation(form_house(), input);
    if (r.found) {
        i_reg->set_value(xbase::value(r.reg));
        i_jbtext->set_value(xbase::value(r.text));
    } else if (!input.trimmed().isEmpty()) {
        i_jbtext->set_value(xbase::value(QString()));
    }
    show_reservation_balance();
}

void s_acc::supplier_left()
{
    const QString typed = text_of(i_suppli);
    // Due days and automatic payment are taken over when the supplier changes. Leaving the input
    // again with the same supplier keeps whatever the clerk has altered there since.
    const bool changed = typed != supplier_before_;
    supplier_before_ = typed;
    const engines::accounting::accounting_header::supplier sup = header_->find_supplier(form_house(), typed);
    if (sup.found) {
        i_suppli->set_value(xbase::value(sup.number));
        // The number as found replaces what was typed, and has to be remembered in that form:
        // otherwise the next time the input is left would look like a change.
        supplier_before_ = sup.number.trimmed();
        i_jbtext->set_value(xbase::value(sup.name1));
        // the supplier's text and name in the reservation displays until they are next refreshed
        d_pinad1->setText(sup.jbtext1);
        d_reg_a->setText(sup.name1);
        if (changed && i_duedays->isEnabled())
            i_duedays->set_value(xbase::value(decimal(sup.duedays)));
        if (changed && i_autopay->isEnabled())
            i_autopay->set_value(xbase::value(sup.autopay));
    } else {
        if (!typed.isEmpty())
            i_jbtext->set_value(xbase::value(QString()));
        d_pinad1->clear();
        d_reg_a->clear();
        i_duedays->set_value(xbase::value(decimal()));
        i_autopay->set_value(xbase::value(QString()));
    }
}

// Reads the open items for account 1 and the type's direction again and rebuilds the grid from
// them. Grid row r stands for element r of open_items_->rows(), and the mark handlers pass the row
// number on as that index, so the rows must not be sorted in the grid.
void s_acc::fillgrid()
{
    if (!open_items_)
        return;
    open_items_->fill(journal, journalno, account_control::key(code_of(i_account1)), type_.direction());
    filling_ = true;
    const auto& rows = open_items_->rows();
    s_acc_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const engines::accounting::accounting_open_items::row& o = rows[size_t(r)];
        const QStringList cells{o.due.empty() ? QString() : framework::date_text(o.due),
                                o.suppli.trimmed(), o.name1, o.text, o.jrefno.trimmed(), money(o.value), money(o.open), money(o.pay)};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 7)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 6)
                item->setForeground(Qt::red);
            if (c == 7)
                item->setForeground(Qt::blue);
            s_acc_grid->setItem(r, c, item);
        }
    }
    filling_ = false;
    show_marks();
}

// Copies the amounts to settle from open_items_ back into the grid. The marks are held there and
// not in the cells, so after each click, entry or removal the column and the total are written
// again, which also puts a typed amount into the usual format.
void s_acc::show_marks()
{
    filling_ = true;
    const auto& rows = open_items_->rows();
    for (int r = 0; r < int(rows.size()) && r < s_acc_grid->rowCount(); ++r)
        if (QTableWidgetItem* item = s_acc_grid->item(r, 7))
            item->setText(money(rows[size_t(r)].pay));
    filling_ = false;
    d_marked->setText(money(open_items_->marked()) + u' ' + framework::g().inst.g_currency.trimmed());
}

void s_acc::mark(int row)
{
    // The header amount is converted from the currency entered into g_currency before it is passed
    // on with the clicked row. The currency code is padded to its column width for the lookup.
    const decimal header = nelv1.exchange(number_of(i_amount), session().padded(s("s_jhead"), s("currency"), text_of(i_currency)), framework::g().inst.g_currency);
    open_items_->click(size_t(row), header);
    show_marks();
}

void s_acc::mark_typed(int row, const QString& text)
{
    // Commas are removed so that an amount typed or left in the displayed form can be parsed:
    // "1,234.50" is read as 1234.50.
    open_items_->enter(size_t(row), xbase::val(QString(text).remove(u',')));
    show_marks();
}

void s_acc::unmark(int row)
{
    open_items_->clear(size_t(row));
    show_marks();
}

// The split page: nine rows of account (and its name), VAT code (and its rate), amount with
// its calculator, and what the row books; below them the entry mode, the discount with the
// total before it and its amount, the total and what remains to reach the header amount.
forms::page_item s_acc::split_page()
{
    using namespace forms;
    const auto display = [](QLabel*& out, const QString& name, int width, bool right) {
        // The name is captured by value, because callers pass a temporary string put together for
        // each row, which is gone by the time a stored callback would use it.
        return widget([&out, name, width, right](QWidget* p) -> QWidget* {
            out = new QLabel(p);
            out->setObjectName(name);
            out->setTextFormat(Qt::PlainText);
            out->setMinimumWidth(width);
            if (right)
                out->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return out;
        });
    };
    std::vector<std::vector<page_item>> rows;
    rows.push_back({label(s("account1")), space(0), label(s("vat")), space(0), label(s("amount")), space(0), label(s("total"))});
    for (int k = 0; k < 9; ++k) {
        // Rows are stored from 0 to 8, but object names and the reference passed to recalc count
        // from 1, so the first row is i_account11 and calls recalc(1). The callbacks copy k, i and
        // n, since they outlive the loop.
        const size_t i = size_t(k);
        const QString n = QString::number(k + 1);
        rows.push_back({widget([this, i, n](QWidget* p) -> QWidget* {
                            i_split_account[i] = new QComboBox(p);
                            i_split_account[i]->setObjectName(s("i_account1") + n);
                            i_split_account[i]->setMinimumWidth(200);
                            return i_split_account[i];
                        }),
                        display(d_split_account[i], s("d_account1") + n, 150, false),
                        text(s("vat0") + n).into(i_split_vat[i]).width(60).entered([this, k] { recalc(k + 1); }),
                        display(d_split_rate[i], s("d_vat0") + n, 70, true),
                        text(s("amount") + n)
                            .into(i_split_amount[i])
                            .width(120)
                            .entered([this, k] { recalc(k + 1); })
                            .valid([this, k] { recalc(k + 1); }),
                        make<nelvcmdbutton>(s("i_calc") + n).into(i_split_calc[i]).width(60),
                        display(d_split_total[i], s("d_total") + n, 100, true)});
    }
    return stack({grid(std::move(rows)),
                  row(s("gross"), {widget([this](QWidget* p) -> QWidget* {
                      i_gross = new QComboBox(p);
                      i_gross->setObjectName(s("i_gross"));
                      i_gross->setMinimumWidth(160);
                      return i_gross;
                  })}),
                  row(s("discount"), {text(s("discount")).into(i_discount).width(80),
                                      display(d_discount2, s("d_discount2"), 100, true), display(d_discount, s("d_discount"), 100, true),
                                      stretch()}),
                  row(s("total"), {display(d_total, s("d_total"), 0, false), label(s("open")), display(d_open, s("d_open"), 0, false)}),
                  stretch()});
}

void s_acc::wire_split()
{
    connect(i_gross, &QComboBox::activated, this, [this] { recalc(); });
    connect(i_discount, &QLineEdit::editingFinished, this, [this] { recalc(1); });
    for (int k = 0; k < 9; ++k) {
        const size_t i = size_t(k);
        connect(i_split_account[i], &QComboBox::activated, this, [this, k] { split_account_chosen(k); });
        forms::on_focus_in(i_split_account[i], [this, k] { recalc(k + 1); });
        connect(i_split_amount[i], &QLineEdit::editingFinished, this, [this, k] { recalc(k + 1); });
        connect(i_split_vat[i], &QLineEdit::editingFinished, this, [this, k] { recalc(k + 1); });
        // the calculator starts with the row's amount and writes its result back through the
        // amount's own steps
        i_split_calc[i]->setFocusPolicy(Qt::NoFocus);
        // The row is recalculated before the calculator opens, and a closed amount opens none. The
        // start value is written without grouping commas, unlike the amounts that money() formats
        // for display.
        connect(i_split_calc[i], &QPushButton::clicked, this, [this, i, k] {
            recalc(k + 1);
            if (i_split_amount[i]->isEnabled())
                m_calc::open_for(QString::number(number_of(i_split_amount[i]).to_double(), 'f', 2), i_split_amount[i]);
        });
    }
}

void s_acc::split_account_chosen(int k)
{
    // the account's VAT default and lock apply to its row, once per account chosen
    const size_t i = size_t(k);
    const QString code = code_of(i_split_account[i]);
    // Choosing the same account again must not overwrite a VAT code the clerk has since typed into
    // the row, so the rules run just for a different code.
    if (code == split_before_[i])
        return;
    split_before_[i] = code;
    if (nelv1.code(s("account"), xbase::value(account_control::key(code)))) {
        const account_control c(nelv1.control());
        if (c.sets_vat())
            i_split_vat[i]->setText(c.vat_code().trimmed());
        i_split_vat[i]->setEnabled(!c.vat_fixed());
    }
    recalc(k + 1);
}

// Recomputes the split page from a fresh entry(), the same record that check() books, so the
// display and the booking start from the same inputs. It writes to labels and not to inputs, and
// so does not set off further recalculation. Before a house is chosen there is no engine and
// nothing happens.
void s_acc::recalc(int reference)
{
    if (!engine_)
        return;
    const engines::accounting::accounting_split::result r = engine_->split_totals(entry(), reference);
    for (int k = 0; k < 9; ++k) {
        const size_t i = size_t(k);
        d_split_total[i]->setText(money(r.total[i]));
        // the row's rate as the page reads it, and its account's name
        const decimal rate = engines::accounting::accounting_split::page_rate(nelv1, text_of(i_split_vat[i]));
        // page_rate counts in hundredths of a percent: a result of 1900 is divided by 100 and
        // shown as "19.00 %".
        d_split_rate[i]->setText(money(rate / decimal(100)) + s(" %"));
        const QString account = code_of(i_split_account[i]);
        d_split_account[i]->setText(account.isEmpty() ? QString()
                                                       : nelv1.code_descript(s("account"), xbase::value(account_control::key(account))).trimmed());
    }
    d_total->setText(money(r.sum));
    d_open->setText(money(r.remaining));
    // A zero here means that no discount applies, and the label is left blank in place of "0.00".
    d_discount2->setText(r.before_discount.is_zero() ? QString() : money(r.before_discount));
    d_discount->setText(r.discount_amount.is_zero() ? QString() : money(r.discount_amount));
}

// Takes a snapshot of all inputs without changing any of them. Codes come from the item data of
// the lists, not from their text, and a date input without a date gives an empty one.
engines::accounting::accounting_entry s_acc::entry() const
{
    engines::accounting::accounting_entry e;
    e.desk = pos;
    e.atransact = code_of(i_atransact);
    e.jmatch = d_atransact->text();
    // Starts from what the type allows, then takes account 1 and VAT from the widgets as they
    // stand now, because the chosen account can close the VAT input without changing inputs_.
    e.open = inputs_;
    e.open.account1 = i_account1->isEnabled();
    e.open.vat = inputs_.vat && i_vat->isEnabled();
    e.account1 = code_of(i_account1);
    e.account2 = code_of(i_account2);
    e.vat = text_of(i_vat);
    e.currency = session().padded(s("s_jhead"), s("currency"), text_of(i_currency));
    e.jrefno = text_of(i_jrefno);
    e.reg = i_reg->value().is_text() ? i_reg->value().text() : QString();
    e.jbtext = text_of(i_jbtext);
    e.suppli = text_of(i_suppli);
    e.autopay = text_of(i_autopay);
    e.project = text_of(i_project);
    e.article = text_of(i_article);
    const xbase::value day = i_jben_date->value();
    e.jben_date = day.is_date() ? day.as_date() : xbase::date();
    e.jinvno = number_of(i_jinvno);
    e.amount = number_of(i_amount);
    e.duedays = number_of(i_duedays).to_int();
    for (int k = 0; k < 9; ++k) {
        e.split_account[size_t(k)] = code_of(i_split_account[size_t(k)]);
        e.split_vat[size_t(k)] = text_of(i_split_vat[size_t(k)]);
        e.split_amount[size_t(k)] = number_of(i_split_amount[size_t(k)]);
    }
    // Marked items are handed over just while the open items page is showing, so marks left from
    // an earlier account do not get into another kind of booking. The index must match the deck's
    // order.
    e.open_items_page = Nelvpageframe1->currentIndex() == 2;
    if (e.open_items_page && open_items_)
        e.settle = open_items_->settle();
    e.net = code_of(i_gross) == u"2";
    e.discount = number_of(i_discount);
    return e;
}

// Books the entry, not merely checks it, and returns whether that succeeded. After a refusal the
// inputs are left standing for correction; after a booking they are prepared for the next one.
bool s_acc::check()
{
    if (!engine_)
        return false;
    // Done before the snapshot is taken, so that entry() reads the form as it stands afterwards.
    clear_pattern();
    const engines::accounting::accounting_entry e = entry();
    const engines::accounting::accounting_outcome o = engine_->book(e);
    if (!o) {
        // Error messages are listed in the error window. If there are none but the outcome carries
        // a failure, a window still open from an earlier attempt is closed first, so that its old
        // messages do not stand beside the new one.
        if (!o.errors.isEmpty()) {
            m_errormsg::show_messages(o.errors, true, s("s_acc"));
        } else if (!o.failure) {
            if (m_errormsg* w = m_errormsg::find())
                w->close();
            forms::messages::tell(nelv1, o.failure, this, form_name());
        }
        if (o.refill)
            fillgrid();
        show_balance(*i_account1, *d_account1_a, true);
        show_balance(*i_account2, *d_account2_a, false);
        show_reservation_balance();
        return false;
    }
    const bool on_open_items = e.open_items_page;
    if (m_errormsg* w = m_errormsg::find())
        w->close();
    // The receipt number is padded to eight digits, so 42 at the desk appears as 00000042 after
    // the slash. The account texts are read from the lists, which means this has to happen before
    // account 1 is cleared below.
    d_last->setText(pos.trimmed() + u'/' + QString::number(o.numbers.receipt).rightJustified(8, u'0') + s("   ") +
                    money(e.amount) + u' ' + e.currency.trimmed() + s("   ") + i_account1->currentText() + s(" / ") +
                    i_account2->currentText());
    show_last(o, e);
    // ready for the next booking: the type, account 2, currency, dates and VAT stay
    i_amount->set_value(xbase::value(decimal()));
    i_jinvno->set_value(xbase::value(decimal()));
    i_reg->set_value(xbase::value(QString()));
    i_jbtext->set_value(xbase::value(QString()));
    i_suppli->set_value(xbase::value(QString()));
    i_duedays->set_value(xbase::value(decimal()));
    i_autopay->set_value(xbase::value(QString()));
    i_discount->set_value(xbase::value(decimal()));
    i_project->set_value(xbase::value(QString()));
    i_article->set_value(xbase::value(QString()));
    article_changed(false);
    // The grid is refilled while account 1 is still selected, since fillgrid reads its code; after
    // the clearing further down it would look for an empty account.
    if (on_open_items)
        fillgrid();
    // While batch_ is set the receivables are not read again after each booking.
    if (Nelvpageframe1->currentIndex() == 3 && !batch_)
        fill_receivables();
    // the reservation just booked shows its balance as it now stands
    show_reservation_balance(e.reg, e.account1, e.account2);
    // An account 1 that the clerk can choose is cleared for the next booking, whereas one closed
    // by the type stays. Setting the index does not emit activated, so the handler is called
    // directly to update the page and the remembered code.
    if (i_account1->isEnabled()) {
        i_account1->setCurrentIndex(-1);
        account1_changed();
    }
    show_balance(*i_account1, *d_account1_a, true);
    show_balance(*i_account2, *d_account2_a, false);
    // the next booking starts where the clerk types first
    for (QWidget* w : std::initializer_list<QWidget*>{i_account1, i_amount, i_atransact})
        if (w->isEnabled()) {
            w->setFocus();
            break;
        }
    return true;
}

QString s_acc::code_of_account(bool first) const { return code_of(first ? i_account1 : i_account2); }

decimal s_acc::number_of_amount() const { return number_of(i_amount); }

void s_acc::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+S books as the book button does (the input being typed is taken first)
    if (e->matches(QKeySequence::Save)) {
        // Moving the focus makes the input being edited emit editingFinished, so its handler has
        // run, for instance filling in a supplier or an amount, before the booking reads the form.
        cmdPrint->setFocus();
        book_and_print();
        return;
    }
    nelvform::keyPressEvent(e);
}

}  // namespace accounting
