/*
 * Runs the count of a cash desk at the opening or the end of a shift and books its balance.
 * choose_desk reads the desk's counter row into anumber_ and desk_rec_ and sets mode_, "C" for
 * closed and a blank for open. cedit_click opens a shift where needed and locks the row; the count
 * pages 2 to 4 then lead to the balance on page 5, where cmdcashd_click books, prints and closes.
 * mode_ keeps the state the count began in, even after the shift has been opened, and later steps
 * rely on that. counting_ marks the time the row is locked; the form does not close while it is
 * set.
 */
#include "money/s_eod.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "desk_api/desk_drawer.h"
#include "engines/common/code_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/fiscal_z.h"
#include "engines/money/journal_codes.h"
#include "engines/money/shift_events.h"
#include "engines/reservation/f_hq.h"
#include "framework/card_log.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_card_host.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/hooked.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/pause_markers.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using xbase::decimal;
namespace tc = engines::money::journal::transact;
namespace shift = engines::money::desk_shift;

namespace {

using xbase::s;

// The order is shared with the values array in show_balance, which pairs the two by index; a name
// added, dropped or moved here needs the same change there. The names also key balance_ and the
// prompts of the printed balance.
const char* const balance_fields[] = {"cashbeg", "cashdiffst", "cashcredit", "cashdebit", "cashsales",
                                      "cashcalc", "cashcount",  "cashplus",   "cashminus"};
// Index k belongs to page k + 2: "cash" is page 2, "stock" page 3, "stocksale" page 4.
// count_booked relies on this.
const char* const count_names[] = {"cash", "stock", "stocksale"};

const QString pause_marker = framework::pause_markers::desk_closed();
constexpr int comment_length = 512;  // of the balance's comment
// This file is just looked for, in the same folder where pause_marker is written; while it exists,
// pause_marker_blocks holds up the main button.
const QString running_marker = QStringLiteral("kovauto.txt");

}  // namespace

s_eod::s_eod(QWidget* parent)
    : nelvform(QStringLiteral("s_eod"), parent), build(*this, *(pages = new nelvpageframe(this)), QStringLiteral("c_number"))
{
    cmdexpert = false;
    // The counter table first: the form works on the desk's counter row.
    open_table(QStringLiteral("c_number"), QStringLiteral("c_number"), QStringLiteral("lkey"));
    // Table buffering keeps changes to these four pending, so a failed booking or an abandoned
    // count can drop them with revert_all.
    for (const char* t : {"s_jhead", "s_journal", "s_eod", "s_tse"})
        open_table(s(t), s(t)).set_buffering(db::buffering::table);
    session().at(s("s_eod")).set_order(s("lkey"));
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    // Made before the controls, because count pages receive the form itself; the signer follows in
    // init, once the house row can be read.
    booking_ = std::make_unique<engines::money::desk_booking>(session(), nelv1, framework::g());
    hq_ = std::make_unique<f_hq>(session(), &nelv1, framework::g());
    make_controls();
    set_designed_size(760, 520);
    // The first function refuses closing during a count, so counting_ has to be false before
    // close() is called. The second cleans up on the way out.
    on_close([this] { return !counting_; },
             [this] {
                 // Left with a closed desk (after an opening count, or nothing done): the
                 // pause the form set goes.
                 if (nokovauto_ == u"Y" && mode_ == u"C")
                     framework::pause_markers::remove(working_folder(), pause_marker);
                 // Gives back the lock on the desk row and the pending rows if the form goes while
                 // a count is still on.
                 if (counting_)
                     leave_counting();
             });
    // Escape is the exit button's (which closes the form while nothing is counted); Enter
    // stays the focused control's
    set_dialog_keys({.escape = [this] { cexit_click(); }, .buttons = false, .plain_escape = true});
}

// Defaulted here, where the types behind the unique_ptr members are complete.
s_eod::~s_eod() = default;

// What books through this object shares the signer that init sets on it.
engines::money::desk_booking& s_eod::booking() { return *booking_; }

// Creates the header shared by the pages, then the five pages in order. Page numbers are fixed
// knowledge elsewhere: 1 is the desk, 2 to 4 the counts, 5 the balance.
void s_eod::make_controls()
{
    using namespace forms;
    // What every page shows: the desk, its description, the shift, and the three buttons.
    auto* header = new QWidget(this);
    cEdit = new nelvcmdbutton(QStringLiteral("cEdit"), header);
    cExit = new nelvcmdbutton(QStringLiteral("cExit"), header);
    ccFirm = new nelvcmdfirm(*this, header);
    ccFirm->setObjectName(QStringLiteral("ccFirm"));
    d_posd = new nelvdescript(QStringLiteral("d_posd"), header);
    d_jdayno = new nelvdescript(QStringLiteral("d_jdayno"), header);
    jdaynob = new nelvprompt(QStringLiteral("jdaynob"), header);
    jdaynoe = new nelvprompt(QStringLiteral("jdaynoe"), header);
    form_builder().place(*header,
                         column({row(QStringLiteral("pos"), {widget([this](QWidget* p) -> QWidget* { return d_pos_ = new d_pos(p); })
                                                                 .width(60),
                                                             widget(d_posd).min_width(300)}),
                                 row(QStringLiteral("jdayno"), {widget(jdaynob), widget(jdaynoe), widget(d_jdayno).width(170)}),
                                 buttons({widget(cEdit), widget(cExit), stretch(), widget(ccFirm)})}));
    connect(cEdit, &QPushButton::clicked, this, [this] { cedit_click(); });
    connect(cExit, &QPushButton::clicked, this, [this] { cexit_click(); });
    // F2 is the main button (the caption's mnemonic stays its own); Escape is the dialog
    // key (keyPressEvent).
    auto* f2 = new QAction(this);
    f2->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works while the focus is anywhere inside this form, but not from another window.
    f2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(f2);
    connect(f2, &QAction::triggered, this, [this] {
        if (cEdit->isEnabled())
            cEdit->click();
    });
    cEdit->keys1 = {QKeySequence(Qt::Key_F2)};

    // Page 1: the desk selector and the export's notice.
    build.page(QStringLiteral("Page1"),
               stack({column({widget(QStringLiteral("poschg"),
                                     new forms::hooked<bound_combo>(QStringLiteral("x_posd"), nullptr, QString(),
                                                                    bound_combo::pick::confirms, bound_combo::entry::picked))
                                  .into(x_posd)
                                  .width(320)}),
                      widget([this](QWidget* p) -> QWidget* {
                          // Stays hidden until daily_export shows it through its busy callback.
                          tse = new QLabel(s("TSE Backup läuft. Bitte etwas Geduld. "), p);
                          tse->setObjectName(QStringLiteral("tse"));
                          tse->hide();
                          return tse;
                      }),
                      stretch()}));
    // activated comes from a choice by the user, not from setCurrentIndex, so choose_desk can set
    // the selector without calling itself again. Picking the desk already shown is ignored, as
    // choose_desk would reset its counts.
    connect(x_posd, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const QString desk = x_posd->itemData(i).toString();
        if (!desk.isEmpty() && desk != formpos_)
            choose_desk(desk);
    });

    // Pages 2 to 4: the count pages, by name; a page nobody made is empty with a way on.
    for (int k = 0; k < 3; ++k) {
        const QString name = s(count_names[k]);
        build.page(QStringLiteral("Page%1").arg(k + 2), stack({widget([this, k, name](QWidget* p) -> QWidget* {
                                                             // For a given k either counts_[k] or cmdnext[k] gets
                                                             // set. The other pointer stays null, and init,
                                                             // show_page and go_back test for that. k and name
                                                             // are captured by value, as the loop variables are
                                                             // gone when the button is clicked later.
                                                             counts_[k] = make_count_page(name, *this, p);
                                                             if (counts_[k])
                                                                 return counts_[k]->widget();
                                                             auto* empty = new QWidget(p);
                                                             cmdnext[k] = new nelvcmdbutton(QStringLiteral("cmdnext"), empty);
                                                             form_builder().place(*empty, stack({stretch(), buttons({widget(cmdnext[k])})}));
                                                             connect(cmdnext[k], &QPushButton::clicked, this, [this] { next_page(); });
                                                             return empty;
                                                         }).stretch(1)}));
    }

    // Page 5: the balance, each figure under its prompt with the currency beside it.
    std::vector<page_item> rows;
    for (const char* f : balance_fields) {
        // Two boxes are kept per figure: for "cashbeg" they are balance_["cashbeg"] and
        // balance_["currency_cashbeg"]. show_balance builds the same keys to fill them.
        auto* box = new nelvdescript(QStringLiteral("d_") + s(f));
        box->setAlignment(Qt::AlignRight);
        auto* currency = new nelvdescript(QStringLiteral("d_currency_") + s(f));
        balance_[s(f)] = box;
        balance_[QStringLiteral("currency_") + s(f)] = currency;
        rows.push_back(row(s(f), {widget(box).width(170), widget(currency).width(60)}));
    }
    cmdcashd = new nelvcmdbutton(QStringLiteral("cmdcashd"));
    // The lambda drops the checked flag of the clicked signal, which would otherwise arrive as the
    // ask argument.
    connect(cmdcashd, &QPushButton::clicked, this, [this] { cmdcashd_click(); });
    // The printer menu: its two printing entries book at once, without the questions and the
    // terminal's end of day.
    output_menu::on_printer_menu(*cmdcashd, nelv1, [this](const QString& mode) { cmdcashd_click(false, mode); });
    rows.push_back(forms::memo(QStringLiteral("cashtext")).unbound().height(70).into(i_cashtext));
    build.page(QStringLiteral("Page5"), stack({column(std::move(rows)), buttons({widget(cmdcashd)}), stretch()}));

    // Without tabs the user moves by the buttons, whose way through show_page refreshes the count
    // or the balance being entered.
    pages->tabBar()->hide();
    build.place(*this, stack({widget(header), fill(pages)}));
}

// Sets the form up for the workstation's desk. The order counts: the signer is in place before
// anything is booked, getstock before a page is chosen, and choose_desk comes after the selector
// has been filled, since it looks for its desk there.
void s_eod::init()
{
    nelvform::init();
    for (nelvcmdbutton* b : {cEdit, cExit, cmdcashd})
        b->init_texts(nelv1);
    for (nelvcmdbutton* b : cmdnext)
        if (b)
            b->init_texts(nelv1);
    // A German house signs every desk event of the form, the counts' too, on the desk's device.
    db::cursor* house = session().find(s("s_firm"));
    const bool german = house && house->on_row() && house->text(s("sigcreate")).trimmed() == u"6";
    // A signer already made is kept if init runs again. booking_ gets a bare pointer, so signer_
    // has to live as long as bookings are made.
    if (german && !signer_)
        signer_ = std::make_unique<engines::money::fiscal_de_signer>(nelv1, framework::g());
    // Houses with another sigcreate get a null signer.
    booking_->set_signer(german ? signer_.get() : nullptr);
    // Start: the stock articles, the desk of the workstation and its safe, the journal and
    // the desk's state.
    getstock();
    d_pos_->refresh();
    // Padded to the width of the journal's jposno field. The selector's item data is padded the
    // same way, so that desks can be compared as plain text.
    formpos_ = session().padded(s("s_journal"), s("jposno"), d_pos_->value().text().trimmed());
    x_posd->clear();
    const QString own = formpos_;
    x_posd->addItem(own + u' ' + nelv1.code_descript(s("posd"), xbase::value(own)).trimmed(), own);
    const QString safe = engines::common::posd_control(posd_control(own)).safe_desk();
    // A safe that is the desk itself adds no second entry; the selector then has one item and
    // stays disabled.
    const bool has_safe = !safe.isEmpty() && safe != own.trimmed();
    if (has_safe)
        x_posd->addItem(session().padded(s("s_journal"), s("jposno"), safe) + u' ' + nelv1.code_descript(s("posd"), xbase::value(safe)).trimmed(),
                        session().padded(s("s_journal"), s("jposno"), safe));
    x_posd->setCurrentIndex(0);
    // Choosing the safe needs both a second entry and the user's g_possafe "Y"; refresh_header
    // applies the same rule later.
    x_posd->setEnabled(has_safe && framework::g().user.g_possafe == u"Y");
    getjournal();
    choose_desk(formpos_);
    show_page(1);
}

// A desk without a code row gives an empty string, which the callers still parse as a control with
// nothing set.
QString s_eod::posd_control(const QString& desk)
{
    return nelv1.code(s("posd"), xbase::value(desk)) ? nelv1.control() : QString();
}

QString s_eod::working_folder() const { return session().inst().root(); }

// Makes another desk the form's own: its marker setting, the selector, the counts and the counter
// row are brought in line. It is not meant for the middle of a count, and refresh_header disables
// the selector then.
void s_eod::choose_desk(const QString& desk)
{
    formpos_ = session().padded(s("s_journal"), s("jposno"), desk.trimmed());
    const engines::common::posd_control posd(posd_control(formpos_));
    // "Y" makes pause_marker_blocks write the marker for this desk, and go_back and the close
    // handler remove it; with "N" these steps do nothing.
    nokovauto_ = posd.writes_pause_marker(formpos_.trimmed()) ? s("Y") : s("N");
    for (int i = 0; i < x_posd->count(); ++i)
        if (x_posd->itemData(i).toString() == formpos_)
            x_posd->setCurrentIndex(i);
    // The counts start again for the desk now chosen.
    for (count_page* c : counts_)
        if (c)
            c->reset();
    // Comes last, because it reads the counter row of the new formpos_ and refreshes the header
    // from it.
    getnumber();
}

// Counts the house's articles with stock "1" that are not disabled, have no "Y" in st_payment and
// an empty ar01. The result matters as zero or not: with zero, next_page and go_back pass over
// pages 3 and 4.
void s_eod::getstock()
{
    astock_ = 0;
    db::cursor& a = session().at(s("s_article"));
    db::order_guard keep(&a);
    a.set_order(s("lkey"));
    a.scan({}, [this](db::cursor& c) {
        if (form_house().holds(c) && c.text(s("stock")).trimmed() == u"1" &&
            c.text(s("st_payment")).trimmed() != u"Y" && c.text(s("ar01")).trimmed().isEmpty() &&
            c.text(s("disable")).trimmed() != u"Y")
            ++astock_;
        return true;
    });
}

// The lookup moves the counter cursor that the whole form shares, so the record it stood on is
// remembered and restored. A missing journal row gives two blanks, the width journal_ has
// otherwise.
void s_eod::getjournal()
{
    db::cursor& c = nelv1.c_number();
    const long long at = c.on_row() ? c.recno() : 0;
    journal_ = nelv1.number(shift::journal_row()) ? c.text(s("anumber")).left(2) : s("  ");
    if (at > 0)
        c.go_record(at);
}

// Reads the counter values without touching mode_. That is why it stands apart from getnumber:
// open_shift calls it after booking the opening, when the shift is open but the form must go on
// counting in "C".
void s_eod::getnumberopen()
{
    const xbase::value d = nelv1.default_value(s("jdayno"), xbase::value(decimal()));
    // Zero stands for no usable default, and jdayno_date_ then stays an empty date below.
    jdayno_default_ = nelv1.default_st && d.is_numeric() ? d.number().to_int() : 0;
    gledger_ = {};
    db::cursor& c = nelv1.c_number();
    if (nelv1.number(shift::ledger_row())) {
        const QString ymd = c.text(s("anumber")).left(8);
        // The first eight characters are read as a date: "20250131" gives year 2025, month 1, day
        // 31. A blank number leaves gledger_ empty.
        if (!ymd.trimmed().isEmpty())
            gledger_ = xbase::date::from_ymd(ymd.left(4).toInt(), ymd.mid(4, 2).toInt(), ymd.mid(6, 2).toInt());
    }
    // a desk's row the store could not make is no desk without a shift: the store's box says so
    if (const framework::outcome made = booking_->ensure_desk_row(formpos_.trimmed()); made.store_failed())
        forms::messages::tell(nelv1, made.told_as({}), this, form_name());
    // Cleared before the lookup, so a desk without a row is left with an empty number and record
    // 0. getnumber reads the first as closed, enter_counting the second as nothing to lock.
    anumber_.clear();
    desk_rec_ = 0;
    if (nelv1.number(shift::desk_row(formpos_.trimmed()))) {
        // as another workstation may have stored it since
        if (!c.has_pending())
            c.refresh_row();
        // Read after the refresh, which is skipped while the cursor has pending changes so that
        // these are not disturbed.
        anumber_ = c.text(s("anumber"));
        desk_rec_ = c.recno();
    }
    jdayno_date_ = jdayno_default_ > 0 ? shift::shift_day(shift::jdayno(anumber_)) : xbase::date();
}

// The one place that sets mode_. Calling it during an opening count would turn "C" into a blank,
// and the balance would then be booked as the end of the shift.
void s_eod::getnumber()
{
    getnumberopen();
    // A desk without its counter row yet counts as closed.
    mode_ = anumber_.isEmpty() || shift::is_closed(anumber_) ? s("C") : s(" ");
    refresh_header();
}

// Besides its answer it leaves the device configuration and the exclusion in members, which
// open_shift reads right afterwards. An excluded desk counts as configured even with an empty
// configuration.
bool s_eod::tseconfig()
{
    engines::money::fiscal_de de(nelv1, framework::g());
    de_exclude_ = de.excluded(formpos_.trimmed());
    de_tseconfig_ = de.config_of(formpos_.trimmed());
    return !de_tseconfig_.isEmpty() || de_exclude_;
}

// Column 0 is the caption, 1 the tool tip, 2 the status text. Without a label row the caption
// shows the row's name, "* cmdedit" for instance, and the other two are empty.
QString s_eod::button_text(const QString& row, int column)
{
    if (!nelv1.readlabel(s("BC"), row))
        return column == 0 ? s("* ") + row : QString();
    db::cursor& l = nelv1.c_label();
    // readlabel has placed the label cursor on the row, so the header and errorm fields belong to
    // the same label.
    return column == 0 ? nelv1.label() : xbase::rtrim(l.text(column == 1 ? s("header") : s("errorm")));
}

// Falls back to the name itself, so a figure without a prompt control still has a heading in the
// balance text.
QString s_eod::prompt_text(const QString& row)
{
    forms::form_control* p = forms::find_control(this, row);
    return p ? p->value().text().trimmed() : row;
}

void s_eod::refresh_header()
{
    d_posd->set_value(xbase::value(nelv1.code_descript(s("posd"), xbase::value(formpos_)).trimmed()));
    // Filled up to twelve characters, so a short number still gives fixed positions below:
    // "202501310102" is shown as "2025-01-31/01 02".
    const QString id = anumber_.leftJustified(12, u' ');
    // "XXXX-XX-XX/XX XX"
    d_jdayno->set_value(xbase::value(anumber_.isEmpty() ? QString()
                                                        : id.left(4) + u'-' + id.mid(4, 2) + u'-' + id.mid(6, 2) + u'/' +
                                                              id.mid(8, 2) + u' ' + id.mid(10, 2)));
    // The label follows the shift shown: after an opening the form still counts in "C",
    // but the shift it shows is open.
    const bool shown_closed = anumber_.isEmpty() || shift::is_closed(anumber_);
    jdaynob->setVisible(shown_closed);
    jdaynoe->setVisible(!shown_closed);
    // The button has three meanings: back during a count, open and count for a closed desk, count
    // for an open one. cedit_click decides by the same two members.
    const QString row = counting_ ? s("cmdrev") : mode_ == u"C" ? s("cmdeditc") : s("cmdedit");
    cEdit->setText(button_text(row, 0));
    cEdit->setToolTip(button_text(row, 1));
    cEdit->setStatusTip(button_text(row, 2));
    // g_r02 bars the user from starting a count, but during a count the button stays enabled,
    // since it is the way back out.
    cEdit->setEnabled(counting_ || !framework::g().user.g_r02);
    cExit->setEnabled(!counting_);
    ccFirm->setEnabled(!counting_);
    x_posd->setEnabled(!counting_ && x_posd->count() > 1 && framework::g().user.g_possafe == u"Y");
}

int s_eod::page() const { return pages->active_page(); }

// Null for pages 1 and 5, and also for a count page that nobody made; callers have to test the
// result.
count_page* s_eod::count(int p) const { return p >= 2 && p <= 4 ? counts_[p - 2] : nullptr; }

// Moves to page p, counted from 1, while QTabWidget::widget counts from 0. Reads counting_, so
// that flag must be right before the call. For the focus, p 1 and 5 are dealt with first, which
// keeps the index p - 2 within the three buttons.
void s_eod::show_page(int p)
{
    pages->set_active_page(p);
    // While counting, the desk page is closed.
    if (QWidget* w = pages->QTabWidget::widget(0))
        w->setEnabled(!counting_);
    // The count page's refresh builds its sheet (or, for the stock sale, computes it anew).
    if (count_page* c = count(p))
        c->refresh();
    // Worked out anew at each entry, because the user may have gone back and changed the cash
    // count.
    if (p == 5)
        refresh_balance();
    // The page's first control takes the focus: the count's booking button, the balance's
    // comment, the desk selector.
    if (p == 1)
        (x_posd->isEnabled() ? static_cast<QWidget*>(x_posd) : static_cast<QWidget*>(cEdit))->setFocus();
    else if (p == 5)
        cmdcashd->setFocus();
    else if (!count(p) && cmdnext[p - 2])
        cmdnext[p - 2]->setFocus();
    else if (QWidget* w = pages->QTabWidget::widget(p - 1))
        w->setFocus();
}

void s_eod::error_window(const QString& text)
{
    forms::messages::bell(true);
    m_errormsg::show_messages(text, true, s("s_eod"), this);
}

// True means the caller must stop. The marker is put down before the look for the running file, so
// a run that begins after the look can already find it. When the answer is true the marker stays,
// and the close handler removes it if the desk is closed.
bool s_eod::pause_marker_blocks()
{
    if (nokovauto_ != u"Y")
        return false;
    const QString folder = working_folder();
    if (!QFile::exists(QDir(folder).filePath(pause_marker)))
        framework::pause_markers::write(folder, pause_marker);
    if (!QFile::exists(QDir(folder).filePath(running_marker)))
        return false;
    forms::question q = forms::messages::notice_texts(nelv1, s("msgbox15"));
    // The text of msgbox15 is extended, and the answer is ignored, as the box just informs.
    q.message += s(" Kovauto is running.");
    q.caption += s(" - Kovauto");
    forms::messages::ask(q, this);
    return true;
}

// Applies to a house with sigcreate "6" while g_tseausfall is empty. A failed export is reported
// and the count goes on regardless.
void s_eod::daily_export()
{
    db::cursor* house = session().find(s("s_firm"));
    if (!house || !house->on_row() || house->text(s("sigcreate")).trimmed() != u"6" ||
        !framework::g().inst.g_tseausfall.isEmpty())
        return;
    const QDateTime now = os::clock::now();
    // 10800 seconds is three in the morning. The milliseconds are cut off, so 03:00:00 still
    // returns and 03:00:01 is the first second that exports.
    if (now.time().msecsSinceStartOfDay() / 1000 <= 10800)
        return;
    engines::money::fiscal_de de(nelv1, framework::g());
    engines::money::fiscal_de::form_state state = engines::money::fiscal_de::form_state::of(nelv1);
    state.busy = [this](bool shown) {
        tse->setVisible(shown);
        // Lets the notice be painted during the long export. User input is left out, so a second
        // click cannot enter cedit_click while the first is still at work.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString message;
    if (!de.export_day(message, state, formpos_.trimmed()))
        forms::messages::tell(s("Information"), s("TSE Backup ist fehlgeschlagen und wird nächstes Mal erneut versucht."),
                              forms::notice_icon::information, this, s("s_eod"));
    // Hides the notice even if the export ended without reporting that it was no longer busy.
    tse->hide();
}

// Starts a count from the desk page, or goes one step back during a count. Once past the checks, a
// start runs in the order opening, lock, drawer.
void s_eod::cedit_click()
{
    if (pause_marker_blocks())
        return;
    if (!counting_ && page() == 1)
        daily_export();
    if (counting_) {
        go_back();
        return;
    }
    // Browse: the desk's state read again; a change by another workstation is only shown.
    const QString before = mode_;
    // Dropping pending changes first lets getnumberopen refresh the row, which it skips while any
    // are pending.
    session().at(s("c_number")).revert_all();
    getnumber();
    // If the form showed an open desk and another workstation has closed it meanwhile, getnumber
    // has turned the button into the one for opening. The user sees that and has to click again.
    if (mode_ != before)
        return;
    // mode_ is still "C" after open_shift has succeeded, so the count that follows is booked as an
    // opening.
    if (mode_ == u"C" && !open_shift())
        return;
    // The count opens the drawer it counts, once it holds the desk; the count's own receipt
    // records it, so no "drawer opened" receipt stands before it in the shift (the drawer
    // button of the stand-alone count books one).
    if (enter_counting())
        open_drawer();
}

// True lets the caller go on. That includes a desk without a port or stored password and a
// workstation without the card driver: there is no terminal to ask.
bool s_eod::terminal_step(bool end_of_day)
{
    const engines::common::posd_control posd(posd_control(formpos_));
    const QString port = posd.terminal_port();
    if (port.isEmpty() || posd.stored_password().isEmpty() || !devices::card_driver_present(s("card")))
        return true;
    const framework::card_desk desk =
        framework::card_desk::of(port, posd.stored_password(), formpos_.trimmed(), session().inst().root());
    std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(s("card"));
    framework::card_request r;
    r.operation = end_of_day ? framework::card_operation::eod : framework::card_operation::signbox;
    r.currency = framework::g().inst.g_currency;
    r.password = desk.password;
    r.port = desk.port;
    const QString row = end_of_day ? s("msgbox48") : s("msgbox49");
    framework::card_prompt(nelv1, row, r);
    r.pause = framework::card_pause;
    forms::form_card_host host(*this);
    const framework::card_outcome o = framework::card_call(driver.get(), host, r);
    // Just an outcome marked as stopping holds up the shift; its message is shown, and the callers
    // book nothing.
    if (o.stops) {
        error_window(o.message);
        return false;
    }
    return true;
}

// Opens the shift in three steps: record the device's data in the s_tse buffer, sign on at the
// terminal, book the event. The booking comes last, so a failure in an earlier step leaves no
// shift opened. Each way out with false drops what is pending in s_tse once something may be
// there.
bool s_eod::open_shift()
{
    db::cursor* house = session().find(s("s_firm"));
    // The German signature device: configured (or the desk excluded), its data recorded.
    if (house && house->on_row() && house->text(s("sigcreate")).trimmed() == u"6" && framework::g().inst.g_tseausfall.isEmpty()) {
        if (!tseconfig()) {
            error_window(s("TSE nicht konfiguriert!"));
            return false;
        }
        // An excluded desk goes on without a device row.
        if (!de_exclude_) {
            QString message;
            engines::money::fiscal_de de(nelv1, framework::g());
            if (!de.store_info(de_tseconfig_, message, session().at(s("s_tse")))) {
                session().at(s("s_tse")).revert_all();
                error_window(message);
                return false;
            }
        }
    }
    // The device row is still just buffered here, so a refusal by the terminal can take it back.
    if (!terminal_step(false)) {
        session().at(s("s_tse")).revert_all();
        return false;
    }
    engines::money::shift_events events(session(), nelv1, *booking_);
    engines::money::shift_events::request r;
    r.desk = formpos_.trimmed();
    r.transact = tc::shift_start.toString();
    r.empty_line = true;
    // Tells the booking what to do on a closed desk, which is the state cedit_click calls this in.
    r.on_closed = engines::money::desk_event::closed_desk::open_shift;
    // The device's row recorded at this opening is stored with it, in its transaction.
    r.tables = {&session().at(s("s_tse"))};
    const engines::money::desk_outcome o = events.book(r);
    if (!o) {
        for (const char* t : {"s_jhead", "s_journal", "s_tse"})
            session().at(s(t)).revert_all();
        // msgbox15 is the fallback text when the outcome gives no reason of its own.
        forms::messages::tell(nelv1, o.failure(o.why().isEmpty() ? s("msgbox15") : QString()), this, form_name(),
                              forms::notice_icon::critical);
        // Reads the desk again, since the failure may mean that its state has changed.
        getnumber();
        return false;
    }
    // getnumberopen and not getnumber: the header shall show the new shift while mode_ stays "C"
    // for the opening count.
    getnumberopen();
    refresh_header();
    return true;
}

// Does nothing for a desk whose control names no drawer printer.
void s_eod::open_drawer()
{
    if (!engines::common::posd_control(posd_control(formpos_)).drawer_printer().isEmpty())
        desk_api::desk_drawer::open(nelv1, formpos_);
}

bool s_eod::enter_counting()
{
    db::cursor& c = nelv1.c_number();
    // Record 0 means the desk has no counter row, so there is nothing to lock and no count begins.
    if (!desk_rec_)
        return false;
    // The desk row stays locked for the whole count; while another workstation holds it
    // the cashier may try again.
    while (!c.lock(desk_rec_)) {
        if (!forms::messages::ask(nelv1, s("msgbox02"), this)) {
            getnumber();
            return false;
        }
    }
    // Set as soon as the lock is held and before the two calls below, as refresh_header and
    // show_page both take their state from it.
    counting_ = true;
    // The count starts with empty buffers, so nothing left from earlier is stored with its
    // receipts.
    for (const char* t : {"s_jhead", "s_journal"})
        session().at(s(t)).revert_all();
    // Puts the shared counter cursor back on the locked row.
    c.go_record(desk_rec_);
    refresh_header();
    show_page(2);
    return true;
}

// Ends a count without booking. It leaves mode_ and the display alone; go_back brings them up to
// date afterwards.
void s_eod::leave_counting()
{
    db::cursor& c = nelv1.c_number();
    // find instead of at, because this also runs from the close handler and passes over a table
    // that is not there. Pending changes go before the lock, so none remain on a row another
    // workstation may take.
    for (const char* t : {"s_jhead", "s_journal", "s_eod", "s_tse", "c_number"})
        if (db::cursor* cur = session().find(s(t)))
            cur->revert_all();
    if (desk_rec_)
        c.unlock(desk_rec_);
    counting_ = false;
}

// One page back, or out of the count from page 2. In "C" the question comes first, because the
// shift has already been booked as open and stays so.
void s_eod::go_back()
{
    const int p = page();
    if (p == 2) {
        if (mode_ == u"C") {
            forms::messages::bell(true);
            if (!forms::messages::ask(nelv1, s("msgbox30"), this))
                return;
        }
        leave_counting();
        // Sets mode_ from the stored row again. After an abandoned opening count it turns from "C"
        // to a blank, and the next count is one for the end of the shift.
        getnumber();
        for (count_page* c : counts_)
            if (c && c->filled())
                c->reset();
        // Has to happen here: with mode_ now blank, the close handler would leave the marker
        // lying. The next click writes it again.
        if (nokovauto_ == u"Y")
            framework::pause_markers::remove(working_folder(), pause_marker);
        refresh_header();
        show_page(1);
        return;
    }
    // Without stock articles page 5 leads back to page 2; with some, 5 leads to 4.
    show_page(p >= 3 && astock_ == 0 ? 2 : p - 1);
}

void s_eod::next_page()
{
    const int p = page();
    if (p < 2 || p > 4)
        return;
    // The counterpart of go_back: without stock articles page 2 leads straight to page 5.
    show_page(p == 2 && astock_ == 0 ? 5 : p + 1);
}

// Moves on just when the count that reports is the one on show. "cash" on page 2 leads onward,
// while a late "cash" on page 3 changes nothing.
void s_eod::count_booked(const QString& name)
{
    for (int k = 0; k < 3; ++k)
        if (name == QLatin1String(count_names[k]) && page() == k + 2)
            next_page();
}

void s_eod::refresh_balance()
{
    engines::money::shift_balance b(session(), nelv1, framework::g());
    // Without a cash page the counted amount is zero, and the balance is worked out against that.
    const decimal counted = counts_[0] ? counts_[0]->total() : decimal();
    figures_ = b.figures(journal_, formpos_, shift::jdayno(anumber_), counted, b.cash_condition());
    show_balance();
}

void s_eod::show_balance()
{
    const QString currency = framework::g().inst.g_currency.trimmed();
    // Same order as balance_fields; the loop pairs them by index over nine entries.
    const decimal values[] = {figures_.cashbeg, figures_.diffst, figures_.credit, figures_.debit,  figures_.sales,
                              figures_.calc(),  figures_.counted, figures_.plus(), figures_.minus()};
    for (int i = 0; i < 9; ++i) {
        // Indexes 7 and 8 are cashplus and cashminus, which stay blank at zero; a zero in the
        // other seven is still printed as a figure.
        const bool blank_zero = i >= 7 && values[i].is_zero();
        balance_[s(balance_fields[i])]->set_value(xbase::value(
            blank_zero ? QString() : xbase::transform(xbase::value(values[i]), s("99,999,999,999.99")).trimmed()));
        balance_[QStringLiteral("currency_") + s(balance_fields[i])]->set_value(xbase::value(currency));
    }
}

// Books the balance of either kind of count and returns true once it is stored. With ask false it
// leaves out the questions and the terminal step and goes straight to the booking.
bool s_eod::cmdcashd_click(bool ask, const QString& printer)
{
    // Fetches the figures once more, so what is booked does not depend on when the page was
    // opened.
    refresh_balance();
    if (ask) {
        const decimal d = figures_.difference();
        // Asks about a difference above 10 in either direction: 10.00 passes, 10.01 and -12.00
        // ask. Without a label for msgbox33 this question is left out, but msgbox31 below still
        // comes.
        if (d.abs() > decimal(10) && nelv1.readlabel(s("FC"), s("msgbox33"))) {
            forms::messages::bell(true);
            if (!forms::messages::ask(nelv1, s("msgbox33"), this))
                return false;
        }
        if (!forms::messages::ask(nelv1, s("msgbox31"), this))
            return false;
        // The terminal's end of day belongs to the end of a shift, not to an opening count. It
        // runs before the booking, so a refusal leaves the count open for another try.
        if (mode_ != u"C" && !terminal_step(true))
            return false;
    }
    // A choice from the printer menu wins. Otherwise g_printer "N" gives "N" and any other value
    // "Y".
    const QString choice = printer.isEmpty() ? (framework::g().inst.g_printer == u"N" ? s("N") : s("Y")) : printer;
    // Outside a count the desk row is not locked, so nothing may be booked.
    if (!counting_) {
        forms::messages::tell(nelv1, s("msgbox15"), forms::notice_icon::critical, this);
        return false;
    }
    const bool end = mode_ != u"C";
    QStringList prompts;
    for (const char* f : balance_fields)
        prompts << prompt_text(s(f));
    engines::money::shift_balance b(session(), nelv1, framework::g());
    engines::money::shift_balance::closing c;
    c.desk = formpos_.trimmed();
    c.end_of_shift = end;
    c.figures = figures_;
    // Cut to 512 characters before it goes into the balance text.
    const QString comment = i_cashtext->value().text().left(comment_length);
    c.text = engines::money::shift_balance::balance_text(prompts, figures_, framework::g().inst.g_currency.trimmed(), comment,
                                                  framework::g().inst.g_point, framework::g().inst.g_separator);
    c.jdayno_default = jdayno_default_;
    c.cutoff = gledger_;
    c.rates = hq_.get();
    const engines::money::desk_outcome o = b.book(*booking_, c);
    db::cursor& counters = nelv1.c_number();
    if (!o) {
        for (const char* t : {"s_jhead", "s_journal", "s_eod", "s_tse"})
            session().at(s(t)).revert_all();
        // A failed booking leaves counting_ set and the page open for another try. That needs the
        // desk row locked, so the lock is taken again if the booking gave it up.
        if (desk_rec_) {
            counters.go_record(desk_rec_);
            if (!counters.is_locked(desk_rec_))
                counters.lock(desk_rec_);
        }
        forms::messages::tell(nelv1, o.failure(s("msgbox15")), this, form_name(), forms::notice_icon::critical);
        return false;
    }
    // Booked: every lock of the counter table goes.
    counters.unlock_all();
    // Must be false before after_closing, whose close() is refused during a count.
    counting_ = false;
    // The shift report's work cursor: the difference line.
    db::cursor& x = session().create_work(s("x_journal"), s("s_journal"));
    // Filled from b, the same object that did the booking, and ready before after_closing, since
    // the shift report reads x_journal.
    x.append();
    for (const auto& [field, value] : b.difference_line)
        x.replace(field, value);
    after_closing(o.numbers, choice);
    return true;
}

// Printing and the report to the fiscal service come before close(), as they use the form's
// members and its open tables.
void s_eod::after_closing(const engines::money::desk_numbers& nb, const QString& printer)
{
    const bool end = mode_ != u"C";
    print_shift_report(printer, nb.jdayno);
    if (end)
        send_z_report(nb);
    // The form closes in the state it counted in: after an opening count `mode` is still
    // "C", so its pause marker goes with it.
    const QString org = corg, firm = cfirm, desk = formpos_;
    // At the end of a shift mode_ is still blank, so the close handler leaves the pause marker in
    // place for the desk that is now closed.
    close();
    // At the end of a shift the desk day report follows, when this desk has one.
    if (end && forms::form_registry::has(s("a_jpos"))) {
        const xbase::value args[] = {xbase::value(org), xbase::value(firm), xbase::value(desk)};
        if (nelvform* f = forms::form_registry::make(s("a_jpos"), args))
            f->show_form();
    }
}

// Goes from the special to the general. With g_pos "01" and formpos_ "09" it tries s_eod01,
// s_eod09 and then s_eod. An empty result means no layout was found.
QString s_eod::shift_report_layout() const
{
    const report::layout_finder finder(framework::program_folder());
    const QString language = framework::g().inst.g_language.trimmed();
    // each name in the user's language first, then without it
    for (const QString& base : {s("s_eod") + framework::g().run.g_pos.trimmed(), s("s_eod") + formpos_.trimmed(), s("s_eod")}) {
        const QString file = finder.find(s("reports\\"), base, language);
        if (!file.isEmpty())
            return file;
    }
    return {};
}

report::render_request s_eod::shift_report(const QString& jdayno) const
{
    // Gives the layout the form's values under the names it reads them by; a renamed property
    // would be missed there. The request shares ownership of this object.
    auto self = std::make_shared<report::exposed_object>(s("s_eod"));
    self->property_value(s("name"), xbase::value(s("s_eod")));
    self->property_value(s("formpos"), xbase::value(formpos_));
    self->property_value(s("journal"), xbase::value(journal_));
    self->property_value(s("mode"), xbase::value(mode_));
    self->property_value(s("payall"), xbase::value(figures_.payall));
    self->property_value(s("paycash"), xbase::value(figures_.paycash));
    // after an opening count the shift goes on
    self->property_value(s("current"), xbase::value(mode_ == u"C"));
    report::render_request r;
    r.session = &session();
    r.cursor = s("x_journal");
    r.folder = framework::program_folder();
    r.clock = [] { return os::clock::now(); };
    r.set(s("p_pos"), xbase::value(formpos_));
    r.set(s("p_journal"), xbase::value(journal_));
    // Keeps the date and the two digits after it: "202501310102" becomes "2025013101".
    r.set(s("p_jdayno"), xbase::value(jdayno.left(10)));
    r.expose(s("p_this"), self);
    return r;
}

void s_eod::print_shift_report(const QString& printer, const QString& jdayno)
{
    const QString file = shift_report_layout();
    // No layout means no printout; the shift is already booked and closing goes on.
    if (file.isEmpty())
        return;
    forms::report_output out;
    out.form = this;
    out.request = shift_report(jdayno);
    out.layouts = {file};
    out.callid = s("s_eod");
    out.run(printer == u"N" ? s("N") : s("Y"));
}

// Sends the closing report for sigcreate "4" or "5" if the desk has an entry in the matching code
// list. The booking is already stored, so leaving at any point here does not undo it.
void s_eod::send_z_report(const engines::money::desk_numbers& nb)
{
    db::cursor* house = session().find(s("s_firm"));
    const QString mode = house && house->on_row() ? house->text(s("sigcreate")).trimmed() : QString();
    if (mode != u"4" && mode != u"5")
        return;
    const QString list = mode == u"4" ? s("italy") : s("poland");
    if (!nelv1.code(list, xbase::value(formpos_)))
        return;
    const engines::money::fiscal_z::desk_service service = engines::money::fiscal_z::desk_service::parse(nelv1.control());
    if (service.mode == u"N")
        return;
    // Mode "A" asks first, and a refusal sends nothing. If msgbox94 has no label, the report goes
    // out without a question.
    if (service.mode == u"A" && nelv1.readlabel(s("FC"), s("msgbox94")) && !forms::messages::ask(nelv1, s("msgbox94"), this))
        return;
    const QString root = session().inst().root();
    if (mode == u"4")
        engines::money::fiscal_z::fiscal_it(engines::money::shift_balance::z_report_it(), s("http://") + service.address + s("/cgi-bin/fpmate.cgi"),
                                     root, formpos_.trimmed());
    else
        engines::money::fiscal_z::fiscal_pl(engines::money::shift_balance::z_report_pl(cfirm, formpos_, nb.receipt), service.address, root,
                                     formpos_.trimmed());
}

// The displays show what the form computed, not a code's description.
void s_eod::refresh_form()
{
    // The base class goes first, so that the form's own values are written over whatever it put
    // into the displays.
    nelvform::refresh_form();
    // Covers a refresh that comes before make_controls has created the displays.
    if (!d_posd)
        return;
    refresh_header();
    show_balance();
}

// Serves both the button and Escape. During a count it does nothing, and the way out is back
// through page 2.
void s_eod::cexit_click()
{
    if (!counting_)
        close();
}

}  // namespace money
