/*
 * Edits the suppliers of a house, and also serves as the picker for another form's supplier input
 * or as a package's supplier editor. The options given at construction decide between these uses:
 * a target input makes it a picker. load settles the house, init fills the print period and moves
 * to the number in the target, and paste hands the chosen number back and closes. Saving runs
 * through the bar's hooks, which draw numbers, guard the bank data and report a changed IBAN.
 * just_added_ and iban_read_ carry state from one hook to the next.
 */
#include "accounting/s_suppli.h"

#include <QMimeData>
#include <QPushButton>

#include "desk_api/widgets/supplier_button.h"
#include "engines/accounting/supplier_store.h"
#include "engines/prices/guest_prices.h"
#include "framework/error_handler.h"
#include "framework/forms/column_drag.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/list_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/select_column.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using engines::accounting::supplier_store;
using xbase::s;

namespace {

const QString k_supp = QStringLiteral("s_suppli");
// A second alias on the same table. The number routines search through it, so the row being edited
// under the first alias does not move.
const QString k_check = QStringLiteral("s_suppli1");

// Opened while the package form left a folder in g_custom (and not as a picker), the form
// is the package's supplier editor.
QString name_for_mode(const s_suppli::options& o)
{
    return !o.target && !framework::g().run.g_custom.trimmed().isEmpty() ? QStringLiteral("s_suppli_c") : k_supp;
}

}  // namespace

s_suppli::s_suppli(QWidget* parent) : s_suppli(options{}, parent) {}

// The base class is initialised before the members, so name_for_mode still sees o intact; it is
// moved into opts_ afterwards. The tables are opened before the pages are built, since the columns
// and inputs are bound to their fields, and the hooks come last because they use the bar and the
// inputs.
s_suppli::s_suppli(options o, QWidget* parent)
    : package_editor(name_for_mode(o), k_supp, k_supp, parent), Zip1(session()),
      opts_(std::move(o))
{
    open_tables();
    KeyCheck = k_check;
    // Stays true for the form's life, even when the target is dropped later; paste_allowed
    // therefore tests both.
    pastemode = opts_.target != nullptr;
    bank_right_ = supplier_store::bank_right(nelv1, framework::g().user.g_user);

    make_bar();
    build_list();
    build_pages();
    place_pages();
    install_hooks();
    set_designed_size(860, 600);
}

s_suppli::~s_suppli() = default;

void s_suppli::open_tables()
{
    // The edited alias is buffered, so changes wait for the save. The check alias is unbuffered
    // and reads the table itself, on the same tag.
    open_package({{k_supp, k_supp, s("lkey"), db::buffering::table}, {k_check, k_supp, s("lkey"), db::buffering::none}});
    session().select(k_supp);
}

// --- pages ------------------------------------------------------------------------------

void s_suppli::build_list()
{
    using namespace forms;
    make_list_page();
    // The select column comes first, which makes the number column index 1, the column the drag
    // further down is bound to. A column added ahead of it would be dragged instead.
    forms::add_select_column(*this, *grid);
    build.add_column(s("suppli"), s("lkey")).setProperty("tag", desk_api::supplier_drag_tag());
    for (const char* f : {"match1", "match2", "nation1"})
        build.add_column(s(f), s(f)).upper = true;
    build.add_column(s("zip"), s("zip"));
    for (const char* f : {"note", "city", "name1", "name2"})
        build.add_column(s(f));
    build.add_column(s("street"), s("street")).upper = true;
    for (const char* f : {"country", "user01", "user02"})
        build.add_column(s(f));
    build.add_stamp_columns();
    // the number column drags the supplier to the supplier inputs of the house
    new forms::column_drag(*grid, 1, [this]() -> QMimeData* {
        // No drag starts from a blank number or while a record is being edited, when the number
        // may not be saved yet. The house key travels with the number, so that the receiving input
        // can tell whether the supplier is of its own house.
        const QString number = text("suppli");
        return number.trimmed().isEmpty() || bar->editmode() ? nullptr : desk_api::make_supplier_drag(house().key(), number);
    });
}

void s_suppli::build_pages()
{
    using namespace forms;
    build.page(s("Page2"), stack({address_rows(), stretch()}));

    // the number and both names at the top of pages 3 and 4, read-only
    const auto heading = [](int page) {
        // The same three fields stand on two pages, so the page number goes into the control names
        // to keep them apart: x_suppli3 and x_suppli4, x_name1_3 and x_name1_4.
        auto off = [](QWidget* w) { w->setEnabled(false); };
        return row(s("suppli"), {forms::text(s("suppli")).named(QStringLiteral("x_suppli%1").arg(page)).width(100).then(off),
                                 forms::text(s("name1")).named(QStringLiteral("x_name1_%1").arg(page)).then(off).stretch(1),
                                 forms::text(s("name2")).named(QStringLiteral("x_name2_%1").arg(page)).then(off).stretch(1)});
    };
    // The gate asks for the bank right, and the masking runs after each refresh because a refresh
    // puts the full value back into the input.
    const auto bank = [this](page_item i) {
        return std::move(i).gate([this] { return bank_right_; }).refreshed([this] { mask_bank_data(); });
    };
    build.page(s("Page3"),
               stack({heading(3),
                      columns(column({memo(s("memo")).height(120), forms::text(s("note")), picker(s("user01")), picker(s("user02")),
                                      picker(s("user03")), picker(s("user04"))}),
                              column({bank(forms::text(s("iban")).into(i_iban)), bank(forms::text(s("bic")).into(i_bic).width(140))})),
                      stretch()}));

    // Makes an unbound date input and stores its pointer through the reference, so the member
    // passed in is set when the page is built. The value kind makes its value a date and not text.
    const auto day = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).width(120).then<nelvtextbox>([](nelvtextbox* w) {
            w->value_kind = xbase::kind::date;
        });
    };
    build.page(s("Page4"),
               stack({heading(4),
                      columns(column({picker(s("user05")), picker(s("user06")), picker(s("user07")), picker(s("user08")),
                                      picker(s("abc")), picker(s("delete"))}),
                              column({forms::text(s("user11")), forms::text(s("user12")), forms::text(s("user13")),
                                      forms::text(s("user14")), stamps()})),
                      row(s("datesel"), {make<nelvcombobox>(s("x_datesel")).into(x_datesel).min_width(120).then<nelvcombobox>([](nelvcombobox* b) {
                                             b->alias = s("-");  // writes into no table
                                         }),
                                         day("d_summary1", d_summary1), day("d_summary2", d_summary2), stretch()}),
                      stretch()}));
    // activated fires when the user chooses an entry, not when code sets one. The default period
    // set in init therefore leaves the default dates alone.
    connect(x_datesel, &QComboBox::activated, this, [this] { choose_period(x_datesel->currentText()); });
}

// --- the bar's hooks ---------------------------------------------------------------------

void s_suppli::install_hooks()
{
    bar->hooks.filldefault = [this] {
        db::cursor& c = *cursor(k_supp);
        // A nation that is already there stays; the home country fills only a blank.
        if (c.text(s("nation1")).trimmed().isEmpty())
            c.replace(s("nation1"), xbase::value(framework::g().inst.g_home));
    };
    bar->hooks.added = [this] {
        pages->set_active_page(forms::record_page);
        if (i_name1)
            i_name1->setFocus();
    };
    bar->hooks.addchildbefore = [this](const QString& mode) {
        // An edit remembers the IBAN as it stood before any change, for the comparison in
        // after_save; add and copy start with none.
        iban_read_ = mode == u"E" ? text("iban") : QString();
        if (mode == u"C")
            copy_numbering();
    };
    bar->hooks.uniquekey = [this] { uniquekey(); };
    bar->hooks.checkall = [this] { checkall(); };
    bar->hooks.afterupdaterows = [this](const QString& what) { after_save(what); };
    bar->hooks.buttonrefresh = [this] {
        // cmd1 pastes in picker mode and takes its caption and tooltip from the "cmdpaste" row
        // while pasting is allowed, else from "cmd1". If the row is missing, the former texts
        // stay.
        const bool on = paste_allowed();
        if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1")))) {
            b1->setEnabled(on && !bar->editmode());
            const QString row = on ? s("cmdpaste") : s("cmd1");
            if (nelv1.readlabel(s("BC"), row)) {
                b1->setText(xbase::rtrim(nelv1.c_label().text(s("label"))));
                b1->setToolTip(xbase::rtrim(nelv1.c_label().text(s("header"))));
            }
        }
        if (!opts_.caller)
            opts_.target = nullptr;  // the caller is gone: no paste for the rest of the form's life
        const auto& u = framework::g().user;
        const bool on_row = cursor(k_supp) && cursor(k_supp)->on_row();
        // Each of the two needs a current row, a user flag that is not set, no package mode and a
        // registered form. cmd2 is off during any editing, while cmd3 is off only when adding, so
        // it stays usable while an existing supplier is edited.
        if (QPushButton* b2 = bar->button(s("cmd2")))
            b2->setEnabled(on_row && !bar->editmode() && !u.g_r06 && !package_mode() && forms::form_registry::has(s("m_auto")));
        if (QPushButton* b3 = bar->button(s("cmd3")))
            b3->setEnabled(on_row && !bar->addmode() && !u.g_r08 && !package_mode() && forms::form_registry::has(s("m_mail")));
        // the package editor works in the package's blank house, a picker in its caller's
        if ((package_mode() || opts_.target) && bar->cmdFirm)
            bar->cmdFirm->setEnabled(false);
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
    connect(bar->button(s("cmd2")), &QPushButton::clicked, this, [this] {
        // The called form reads its arguments by position, so order and count matter.
        const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm), xbase::value(s("SU")), xbase::value(text("suppli")),
                                     xbase::value(s("   ")), xbase::value(s("   "))};
        if (nelvform* f = forms::form_registry::make(s("m_auto"), args))
            f->show_form();
    });
    connect(bar->button(s("cmd3")), &QPushButton::clicked, this, [this] {
        const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm), xbase::value(text("suppli")), xbase::value(s("S"))};
        if (nelvform* f = forms::form_registry::make(s("m_mail"), args))
            f->show_form();
    });
    // Add in picker mode: after a new supplier's save, with g_addins "Y", it is pasted at once
    if (QPushButton* add = bar->button(s("cmdAdd")))
        connect(add, &QPushButton::clicked, this, [this] {
            // after_save sets just_added_ when the new row is saved. A bar still in edit mode
            // means that a record is being added or the save did not go through, so there is
            // nothing to paste. The flag is cleared before paste, which keeps a later click from
            // pasting the same supplier again.
            if (bar->editmode() || !opts_.target || framework::g().inst.g_addins != u"Y" || !just_added_)
                return;
            just_added_ = false;
            paste();
        });
    if (auto* lp = bar->findChild<list_print*>())
        lp->variables = [this] { return print_variables(); };
}

void s_suppli::uniquekey()
{
    if (!text("suppli").trimmed().isEmpty())
        return;  // a typed number stays
    db::cursor& check = *cursor(k_check);
    const framework::house_key here = house();
    const supplier_store::drawn d = supplier_store::draw_number(nelv1, check, here);
    // The finding is attached to the number field. Its text comes from the message table, with the
    // English sentence for an empty message.
    if (!d) {
        // no supplier without its number
        const forms::question q = forms::messages::notice_texts(nelv1, s("msgbox10"));
        nelv1.add_finding(s("suppli"), q.message.trimmed().isEmpty() ? s("No supplier number could be drawn.") : q.message.trimmed(),
                          s("2"));
        return;
    }
    // put pads the number to the field's width and writes only in edit mode; the refresh then
    // shows it.
    put("suppli", d.number);
    refresh_form();
}

void s_suppli::copy_numbering()
{
    db::cursor& check = *cursor(k_check);
    const framework::house_key here = house();
    const std::optional<QString> n =
        supplier_store::copy_number(nelv1, check, here, text("suppli"));
    if (!n)
        return;  // no counter: the copy keeps the number until the user types another
    db::cursor& c = *cursor(k_supp);
    // Written straight to the row, since put does nothing unless the bar is already in edit mode.
    // Only the number input is refreshed, not the whole form.
    c.replace(s("suppli"), xbase::value(*n));
    if (i_suppli)
        i_suppli->refresh();
}

void s_suppli::checkall()
{
    if (bank_right_)
        return;
    // without the bank right the bank data stay as they were read
    db::cursor& c = *cursor(k_supp);
    // Looks at the buffered row and not at the inputs, so a bank field changed by any other way
    // than typing is caught too. A field that this table does not have gives a negative index and
    // is passed over.
    for (const QString& f : supplier_store::bank_fields()) {
        const int i = c.field_index(f);
        if (i >= 0 && c.field_changed(i))
            nelv1.add_finding(f, s("Bank data may be changed only with the bank right."), s("2"));
    }
}

void s_suppli::after_save(const QString& what)
{
    if (what != u"U")
        return;
    // Set at each save, so a saved edit turns it off again and only a fresh add can lead to the
    // automatic paste.
    just_added_ = bar->addmode();
    const QString now = text("iban");
    // A new supplier has no former IBAN to compare with, so only the edit of an existing one goes
    // on to the note.
    if (bar->addmode() || !supplier_store::iban_changed(iban_read_, now))
        return;
    // a changed bank account is noted and shown: it decides where money goes
    const QString note = supplier_store::iban_note(form_house(), text("suppli"), iban_read_, now, framework::g().user.g_user);
    // The record is written before the message opens, so it exists however the user deals with the
    // message.
    framework::append_error_record(framework::interactive_log_file(), {0, note, QString(), s("s_suppli"), 0});
    // The new IBAN becomes the one to compare with, so another save without a further change
    // reports nothing.
    iban_read_ = now;
    if (nelv1.readlabel(s("FC"), s("msgbox20")))
        forms::messages::tell(nelv1, s("msgbox20"), forms::notice_icon::warning, this);
    else
        forms::messages::tell(windowTitle(), note, forms::notice_icon::warning, this);
}

void s_suppli::mask_bank_data()
{
    if (bank_right_)
        return;
    // without the bank right the numbers are shown masked
    for (nelvtextbox* b : {i_iban, i_account})
        if (b)
            b->setText(supplier_store::masked(b->text()));
}

// --- the form's start ----------------------------------------------------------------------

void s_suppli::load()
{
    nelvform::load();
    // The package editor works in its own house, so none of the choices below may replace it.
    if (stand_on_package_house())
        return;
    // the guest-file house of the installation, then the user's own
    const auto& g = framework::g();
    // The steps run from weakest to strongest, and a later one wins. Each counts only when both
    // halves are filled: with "A"/"01" for the installation and "B" with a blank firm for the
    // user, the house stays "A"/"01" and no mixed pair can arise.
    if (!g.run.g_orgc.trimmed().isEmpty() && !g.run.g_firmc.trimmed().isEmpty()) {
        // Padded to the field widths, because corg and cfirm go into seeks and house keys.
        corg = session().padded(s("s_suppli"), s("org"), g.run.g_orgc);
        cfirm = session().padded(s("s_suppli"), s("firm"), g.run.g_firmc);
    }
    if (!g.user.g_userorgc.trimmed().isEmpty() && !g.user.g_userfirmc.trimmed().isEmpty()) {
        corg = session().padded(s("s_suppli"), s("org"), g.user.g_userorgc);
        cfirm = session().padded(s("s_suppli"), s("firm"), g.user.g_userfirmc);
    }
    // a picker shows its caller's house
    if (!opts_.org.trimmed().isEmpty() && !opts_.firm.trimmed().isEmpty()) {
        corg = session().padded(s("s_suppli"), s("org"), opts_.org);
        cfirm = session().padded(s("s_suppli"), s("firm"), opts_.firm);
    }
    // Comes after the last change of corg and cfirm, so that the defaults read in init are those
    // of the final house.
    nelv1.set_house(corg, cfirm);
    position_house_row();
}

void s_suppli::init()
{
    // the period of the print: the rules' defaults, not applied
    const xbase::value sel = nelv1.default_value(s("datesel"), xbase::value(QString()));
    // The list has to be filled before a default can be selected in it.
    x_datesel->fill();
    if (sel.is_text() && !sel.text().trimmed().isEmpty())
        x_datesel->set_value(sel);
    for (auto [name, box] : {std::pair{"summary1", d_summary1}, std::pair{"summary2", d_summary2}}) {
        // A default that is missing or not a date becomes an empty date.
        const xbase::value v = nelv1.default_value(s(name), xbase::value(xbase::date()));
        box->set_value(v.is_date() ? v : xbase::value(xbase::date()));
    }
    // Done before the base class starts the form, so a picker comes up on the supplier named in
    // the target.
    position_on_target();
    nelvform::init();
    if (refuse_package())
        return;
    if ((package_mode() || opts_.target) && bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
    // A picker whose caller is embedded in another window and has no minimize button gets none
    // either.
    if (opts_.caller && !opts_.caller->isWindow() && !(opts_.caller->windowFlags() & Qt::WindowMinimizeButtonHint))
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

void s_suppli::refresh_form()
{
    nelvform::refresh_form();
    reset_address();
}

void s_suppli::position_on_target()
{
    if (!opts_.target)
        return;
    const xbase::value v = opts_.target->value();
    const QString typed = v.is_text() ? v.text().trimmed() : QString();
    db::cursor& c = *cursor(k_supp);
    // Under another order the three seek values would not match the index key, so the position is
    // left as it is.
    if (typed.isEmpty() || c.order() != u"lkey")
        return;
    // on the supplier, else on the next number after it
    c.seek_fields({xbase::value(corg), xbase::value(cfirm), c.right_aligned(s("suppli"), typed)});
    // Past the last number there is no row to show, so the navigation is not refreshed.
    if (!c.eof())
        bar->navrefresh();
}

// --- picker ------------------------------------------------------------------------------

bool s_suppli::paste_allowed() const
{
    if (!pastemode || !opts_.target || !opts_.caller)
        return false;
    // A supplier number has a meaning only within its house, so a picker moved to another house
    // may not paste.
    if (framework::house_key(opts_.caller->corg, opts_.caller->cfirm) != house())
        return false;
    // a caller with a record bar takes a supplier only while it is being edited
    auto* caller_bar = qobject_cast<nelvbtns*>(opts_.caller->bar_widget());
    // A caller without a record bar can take a supplier at any time.
    return !caller_bar || opts_.target->widget()->isEnabled();
}

bool s_suppli::paste()
{
    // The target is asked again here, because paste_allowed does not look at its state when the
    // caller has no record bar.
    if (!paste_allowed() || bar->editmode() || !opts_.target->widget()->isEnabled())
        return false;
    const QString number = text("suppli");
    if (!cursor(k_supp)->on_row())
        return false;
    forms::set(*opts_.target, xbase::value(number.trimmed()));
    // set puts the number into the input and confirm completes it, so the order of the two
    // matters. The form closes last, since both still need opts_.
    forms::confirm(*opts_.target);
    close();
    return true;
}

// --- print -------------------------------------------------------------------------------

void s_suppli::choose_period(const QString& code)
{
    // code does two things: it tells whether the entry exists, and it leaves its row in
    // nelv1.control(), from which datesel works out the period below.
    if (code.trimmed().isEmpty() || !nelv1.code(s("datesel"), xbase::value(code)))
        return;  // a code without a row leaves the dates
    const auto period = engines::prices::guest_prices::datesel(nelv1.control(), os::clock::today());
    // Both dates change together or not at all.
    if (!period)
        return;
    d_summary1->set_value(xbase::value(period->first));
    d_summary2->set_value(xbase::value(period->second));
}

std::vector<std::pair<QString, xbase::value>> s_suppli::print_variables() const
{
    const QString name1 = text("name1");
    return {{s("p_org"), xbase::value(corg)},
            {s("p_firm"), xbase::value(cfirm)},
            {s("p_suppli"), xbase::value(text("suppli"))},
            {s("p_name"), xbase::value(name1.trimmed().isEmpty() ? text("name2") : name1)},
            {s("p_summary1"), d_summary1->value()},
            {s("p_summary2"), d_summary2->value()}};
}

// --- small helpers ---------------------------------------------------------------------------

framework::house_key s_suppli::house() const
{
    // Built from corg and cfirm at each call, so it follows a change of house without anything to
    // update.
    return framework::house_key(corg, cfirm);
}

QString s_suppli::text(const char* field) const
{
    db::cursor* c = cursor(k_supp);
    // The field's text is returned as stored, with any padding, so callers trim it where blanks
    // matter.
    return c && c->on_row() ? c->text(QString::fromLatin1(field)) : QString();
}

bool s_suppli::editing() const { return bar && bar->editmode(); }

// Returns true only if the row was changed; without a current row, outside edit mode or with an
// equal value nothing is written.
bool s_suppli::put(const char* field, const QString& value)
{
    db::cursor* c = cursor(k_supp);
    if (!c || !c->on_row() || !editing())
        return false;
    const QString f = QString::fromLatin1(field);
    const int width = c->def().field(c->index_of(f)).width;
    // Brings the value to the stored width before the comparison: in a field six wide "12" gets
    // four blanks and "12345678" is cut to "123456". An unpadded value would differ from the
    // stored text and mark the field as changed for nothing.
    const QString v = width > 0 ? xbase::padr(value.left(width), width) : value;
    if (c->text(f) == v)
        return false;
    c->replace(f, xbase::value(v));
    return true;
}

}  // namespace accounting
