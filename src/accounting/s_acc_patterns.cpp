// s_acc: the booking patterns in the head of the form: the list of the house's patterns, a
// pattern loaded through the inputs' own handling, the input saved as a pattern, a pattern
// deleted.
#include "accounting/s_acc.h"

#include <functional>

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStackedWidget>

#include "accounting/combo_codes.h"
#include "engines/accounting/accounting_patterns.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;

}  // namespace

// Builds an editable box whose drop-down is a table, because the usual list view would show the
// name but not the amount beside it.
forms::page_item s_acc::pattern_row()
{
    using namespace forms;
    return row(s("pattern"), {widget([this](QWidget* p) -> QWidget* {
                                  i_pattern = new QComboBox(p);
                                  i_pattern->setObjectName(s("i_pattern"));
                                  i_pattern->setEditable(true);
                                  // By default Qt adds a typed text to an editable box's list on
                                  // Enter; here the list must hold saved patterns only.
                                  i_pattern->setInsertPolicy(QComboBox::NoInsert);
                                  // no completion into the box: a typed beginning stays what
                                  // was typed, so that Delete never takes it for the pattern
                                  // it begins
                                  i_pattern->setCompleter(nullptr);
                                  i_pattern->setMinimumWidth(260);
                                  i_pattern->setModel(new QStandardItemModel(0, 2, i_pattern));
                                  auto* view = new QTableView(i_pattern);
                                  view->setSelectionBehavior(QAbstractItemView::SelectRows);
                                  view->horizontalHeader()->hide();
                                  view->verticalHeader()->hide();
                                  view->horizontalHeader()->setStretchLastSection(true);
                                  view->setShowGrid(false);
                                  i_pattern->setView(view);
                                  // reached by the mouse or its prompt's key, not by Tab
                                  i_pattern->setFocusPolicy(Qt::ClickFocus);
                                  return i_pattern;
                              }),
                              make<nelvcmdbutton>(s("cmdpaadd")).into(cmdpaadd), make<nelvcmdbutton>(s("cmdpadel")).into(cmdpadel),
                              stretch()});
}

// One choice can reach pattern_chosen several ways, through activated, Enter and the input being
// left. That is harmless because pattern_chosen ignores a name it has already taken.
void s_acc::wire_patterns()
{
    connect(i_pattern, &QComboBox::activated, this, [this] { pattern_chosen(); });
    // Enter, on the list or its input, loads the pattern and goes no further (not to the
    // form's default button)
    for (QObject* target : std::initializer_list<QObject*>{i_pattern, i_pattern->lineEdit()})
        target->installEventFilter(new enter_takes(i_pattern, [this] { pattern_chosen(); }));
    connect(i_pattern->lineEdit(), &QLineEdit::editingFinished, this, [this] { pattern_chosen(); });
    connect(cmdpaadd, &QPushButton::clicked, this, [this] { save_pattern(); });
    connect(cmdpadel, &QPushButton::clicked, this, [this] { delete_pattern(); });
    for (nelvcmdbutton* b : {cmdpaadd, cmdpadel})
        b->setFocusPolicy(Qt::NoFocus);
}

// Lists the house's patterns anew and leaves the box empty. The box's signals are blocked
// meanwhile, so the rebuilding is not taken for a choice.
void s_acc::fill_patterns()
{
    i_pattern->blockSignals(true);
    // two columns: the name (what the box shows and finds) and the amount
    auto* model = qobject_cast<QStandardItemModel*>(i_pattern->model());
    model->clear();
    // clear() drops the columns as well as the rows, so the two columns are set up again.
    model->setColumnCount(2);
    const std::vector<engines::accounting::accounting_patterns::listed> list =
        patterns_ ? patterns_->list(form_house()) : std::vector<engines::accounting::accounting_patterns::listed>{};
    const auto add = [model](const QString& name, const QString& amount) {
        auto* n = new QStandardItem(name);
        // The name is also kept as user data, the role findData searches by default; save_pattern
        // relies on it to select the pattern just saved.
        n->setData(name, Qt::UserRole);
        auto* a = new QStandardItem(amount);
        a->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({n, a});
    };
    // The blank first row lets the clerk go back to no pattern; with no patterns there is nothing
    // to go back from, and the list stays empty.
    if (!list.empty())
        add(QString(), QString());
    for (const auto& p : list)
        add(p.name, xbase::transform(value(p.amount), s("999,999,999,999.99")).trimmed());
    // Qt makes the first row current when rows enter an empty box, so the selection is taken back
    // explicitly. Forgetting pattern_before_ lets the same pattern be chosen and loaded again.
    i_pattern->setCurrentIndex(-1);
    i_pattern->setEditText(QString());
    i_pattern->blockSignals(false);
    pattern_before_.clear();
    pattern_buttons();
}

void s_acc::pattern_buttons()
{
    // Delete only for a pattern the box names whole
    const QString name = i_pattern->currentText();
    cmdpadel->setEnabled(!name.trimmed().isEmpty() && patterns_ && patterns_->exists(form_house(), name));
}

// Trailing blanks don't count: "Rent" and "Rent  " are the same choice and load once. A name that
// no pattern has leaves the inputs as they are.
void s_acc::pattern_chosen()
{
    const QString name = i_pattern->currentText();
    if (xbase::rtrim(name) == xbase::rtrim(pattern_before_))
        return;
    // Remembered before the pattern is loaded, so that a further signal for the same choice
    // returns above instead of overwriting what was typed since.
    pattern_before_ = name;
    pattern_buttons();
    if (name.trimmed().isEmpty() || !patterns_)
        return;
    if (const std::optional<engines::accounting::accounting_pattern> p = patterns_->find(form_house(), name))
        load_pattern(*p);
}

// Does nothing while load_pattern is at work, so the input steps it runs can't wipe the name of
// the pattern being loaded, nor before the pattern row is built.
void s_acc::clear_pattern()
{
    if (loading_pattern_ || !i_pattern)
        return;
    i_pattern->setCurrentIndex(-1);
    i_pattern->setEditText(QString());
    pattern_before_.clear();
    pattern_buttons();
}

// Fills only inputs that are open after the type is applied, and runs each one's own step after
// its value as if the clerk had typed it. The order matters: the type opens inputs, and account 1
// resets the split rows. Screen updates and clear_pattern are held off until the end.
void s_acc::load_pattern(const engines::accounting::accounting_pattern& p)
{
    const engines::accounting::accounting_entry& e = p.entry;
    loading_pattern_ = true;
    setUpdatesEnabled(false);
    // the type first, so that its rules open the inputs the pattern may fill
    set_code(*i_atransact, e.atransact);
    apply_type();
    const auto open = [](QWidget* w) { return w->isEnabled(); };
    if (open(i_account1)) {
        set_code(*i_account1, e.account1);
        account1_changed();
    }
    if (open(i_vat) && i_vat->isVisible())
        i_vat->set_value(value(e.vat));
    if (open(i_amount)) {
        i_amount->set_value(value(e.amount));
        amount_left();
    }
    // A pattern without a currency keeps the one already in the input.
    if (open(i_currency) && !e.currency.trimmed().isEmpty())
        i_currency->set_value(value(e.currency));
    if (open(i_account2)) {
        set_code(*i_account2, e.account2);
        account2_changed();
    }
    // A reference already typed for this booking takes precedence over the pattern's.
    if (open(i_jrefno) && i_jrefno->text().trimmed().isEmpty())
        i_jrefno->set_value(value(e.jrefno));
    if (open(i_reg)) {
        i_reg->set_value(value(e.reg));
        reservation_left();
    }
    if (open(i_suppli)) {
        i_suppli->set_value(value(e.suppli));
        supplier_left();
    }
    if (open(i_project))
        i_project->set_value(value(e.project));
    if (open(i_article)) {
        i_article->set_value(value(e.article));
        article_changed(false);
    }
    // Set after the account, reservation, supplier and article steps have run, so the pattern's
    // text is the one that stands.
    if (open(i_jbtext))
        i_jbtext->set_value(value(e.jbtext));
    if (open(i_duedays))
        i_duedays->set_value(value(decimal(e.duedays)));
    if (open(i_autopay))
        i_autopay->set_value(value(e.autopay));
    if (Nelvpageframe1->currentIndex() == 1) {
        // the split rows after account 1 has reset them
        if (open(i_gross))
            set_code(*i_gross, e.net ? s("2") : s("1"));
        if (open(i_discount))
            i_discount->set_value(value(e.discount));
        for (size_t k = 0; k < e.split_account.size(); ++k) {
            QComboBox& account = *i_split_account[k];
            // A row without an account keeps its account, while its VAT and amount are still taken
            // from the pattern.
            if (open(&account) && !e.split_account[k].isEmpty()) {
                set_code(account, e.split_account[k]);
                // The signal is emitted by hand so that the loaded account is handled like a
                // chosen one. An index of -1 means the code is not in the list, and there is
                // nothing to announce. VAT and amount follow, so the pattern's figures are set
                // last.
                if (account.currentIndex() >= 0)
                    emit account.activated(account.currentIndex());
            }
            if (open(i_split_vat[k]))
                i_split_vat[k]->set_value(value(e.split_vat[k]));
            if (open(i_split_amount[k]))
                i_split_amount[k]->set_value(value(e.split_amount[k]));
        }
        // One pass after all rows, the discount and the net or gross choice are in place.
        recalc();
    }
    setUpdatesEnabled(true);
    loading_pattern_ = false;
}

// The booking text serves as the pattern's name, so an entry without one is refused with a
// message. Saving under a name the house already has replaces that pattern only after a yes.
void s_acc::save_pattern()
{
    if (!patterns_)
        return;
    engines::accounting::accounting_pattern p;
    p.entry = entry();
    p.creditdeb = type_.text(engines::money::atransact_control::creditdeb);
    if (p.entry.jbtext.trimmed().isEmpty()) {
        forms::messages::tell(nelv1, s("msgbox53"), forms::notice_icon::information, this);
        return;
    }
    if (patterns_->exists(form_house(), p.entry.jbtext) && !forms::messages::ask(nelv1, s("msgbox54"), this))
        return;
    const framework::outcome saved = patterns_->save(form_house(), p);
    // Refilling empties the box whether or not saving worked, so the selection is restored
    // afterwards.
    fill_patterns();
    if (saved) {
        i_pattern->setCurrentIndex(i_pattern->findData(p.entry.jbtext.trimmed()));
        // The saved name counts as already chosen; otherwise leaving the box would load the
        // pattern over the inputs it was just made from.
        pattern_before_ = i_pattern->currentText();
    }
    pattern_buttons();
    forms::messages::tell(nelv1, saved, this, form_name());
}

// The question comes last in the condition, so it is asked only for a name that exists. Inputs
// filled from the pattern stay as they are.
void s_acc::delete_pattern()
{
    if (!patterns_)
        return;
    const QString name = i_pattern->currentText();
    if (name.trimmed().isEmpty() || !patterns_->exists(form_house(), name) || !forms::messages::ask(nelv1, s("msgbox01"), this))
        return;
    const framework::outcome removed = patterns_->remove(form_house(), name);
    // After a failed removal the name stays in the box, ready for another try.
    if (removed)
        fill_patterns();
    // another workstation holds the pattern: said, not left silent
    forms::messages::tell(nelv1, removed, this, form_name());
}

}  // namespace accounting
