#include "reminders/a_dates.h"

#include <QPointer>

#include "framework/house_key.h"
#include "platform/expr/exposed_object.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "desk_api/reser_menu.h"
#include "framework/forms/edit_menu.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/dialog_keys.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/field_def.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "reminders/dates_grid.h"
#include "reminders/dates_output.h"

namespace reminders {

namespace {

using xbase::s;

const QString work = QStringLiteral("w_dat");

}  // namespace

const QString& a_dates::reminder_form()
{
    static const QString name = QStringLiteral("m_reminder");
    return name;
}

a_dates::a_dates(bool automode_on, QWidget* parent) : nelvform(QStringLiteral("a_dates"), parent), automode(automode_on)
{
    lorgfirm = true;
    // the tables the fill and the waiting-list test read; the engine adds its own aliases
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_room"), {}, s("lkey"));
    open_table(s("s_closed"), {}, s("lkey"));
    open_table(s("s_reser_d"), {}, s("lkey"));
    open_table(s("s_reser"), {}, s("lkey"));
    if (!session().find(work))
        session().create_work(work, s("w_dates"),
                              {db::field_def::text(s("firmdescr"), 44), db::field_def::number(s("rowno"), 8, 0)});
    session().select(work);
    // the boxes under the list follow its current row, whoever moves it
    session().at(work).listen([this](const db::cursor_event& e) {
        if (e.kind == db::event_kind::moved && x_closed)
            show_current();
    });

    using namespace forms;
    form_builder(*this, nullptr, work)
        .place(*this,
               stack({buttons({picker(s("datetype")).unbound().no_description().named(s("x_datetype")).into(x_datetype).width(60),
                               stretch(), make<nelvcmdbutton>(s("cmdRefresh")).into(cmdRefresh),
                               make<nelvcmdbutton>(s("cmdRemind")).into(cmdRemind), make<nelvcmdbutton>(s("cmdpr")).into(cmdpr),
                               make<nelvcmdbutton>(s("cmdpv")).into(cmdpv)}),
                      widget([this](QWidget* p) -> QWidget* { return grid = new dates_grid(p, s("a_dates1"), work, false); })
                          .stretch(1),
                      forms::row(s("edits"), {check(s("closed")).unbound().named(s("x_closed")).into(x_closed),
                                              check(s("autoctrl")).unbound().named(s("x_autoctrl")).into(x_autoctrl),
                                              text(s("terminfo")).unbound().named(s("x_terminfo")).into(x_terminfo).stretch(1)}),
                      buttons({stretch(), make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));

    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { fillgrid(); });
    connect(cmdRemind, &QPushButton::clicked, this, [this] { remind(); });
    connect_print_button(*this, *cmdpr, [this](const QString& mode) { user(mode); });
    connect(cmdpv, &QPushButton::clicked, this, [this] { user(s("V")); });
    connect(x_closed, &QCheckBox::clicked, this, [this](bool on) { set_closed(on); });
    connect(x_autoctrl, &QCheckBox::clicked, this, [this](bool on) { set_autoctrl(on); });
    connect(x_terminfo, &QLineEdit::editingFinished, this, [this] {
        const engines::due_dates::row* r = current();
        if (r && x_terminfo->isModified() && xbase::rtrim(x_terminfo->text()) != xbase::rtrim(r->terminfo))
            set_terminfo(x_terminfo->text());
        x_terminfo->setModified(false);
    });
    connect(x_datetype, &QComboBox::activated, this, [this] { filter_type(x_datetype->value().is_text() ? x_datetype->value().text() : QString()); });
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 4)
            open_reservation();
        else if (i.column() == 7 && cmdRemind->isEnabled())
            remind();
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (grid->columnAt(at.x()) != 4) {
            // the text cells: the edit menu (the check boxes have none)
            if (const QModelIndex cell = grid->indexAt(at); cell.column() != 5 && cell.column() != 6)
                forms::edit_menu::popup015_cell(*grid, cell, grid->viewport()->mapToGlobal(at));
            return;
        }
        const engines::due_dates::row* r = current();
        if (!r || r->ident.trimmed().isEmpty())
            return;
        desk_api::reser_menu::caller c;
        c.form = this;
        c.where = grid->viewport()->mapToGlobal(at);
        const QString keep_org = corg, keep_firm = cfirm;
        corg = r->org;
        cfirm = r->firm;
        desk_api::reser_menu::popup020(c, r->ident, 0, false, QString(), std::nullopt, false, false, false);
        corg = keep_org;
        cfirm = keep_firm;
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(s("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (autoclose) {
            move(-10000, -10000);   // out of sight, then released
            close();
        }
    });

    on_start([this] {
        const xbase::value round = nelv1.default_value(s("euroround"), xbase::value(xbase::decimal(0)));
        if (round.is_numeric() && round.number() != xbase::decimal(0))
            euroround = round.number();
        for (nelvcmdbutton* b : {cmdClose, cmdRefresh, cmdRemind, cmdpr, cmdpv})
            b->init_texts(nelv1);
        // hiding the print button hides the preview and the type box with it
        if (cmdpr->isHidden()) {
            cmdpv->hide();
            x_datetype->hide();
        }
        // the boxes under the list say what they are
        if (nelv1.readlabel(s("LA"), s("closed")))
            x_closed->setText(nelv1.label());
        if (nelv1.readlabel(s("LA"), s("autoctrl")))
            x_autoctrl->setText(nelv1.label());
        const bool may_edit = !framework::g().user.g_r02;
        x_closed->setEnabled(may_edit);
        x_autoctrl->setEnabled(may_edit);
        x_terminfo->setEnabled(may_edit);
        grid->start();
        const xbase::value type = nelv1.default_value(s("datetype"), xbase::value(QString()));
        type_filter_ = type.is_text() ? xbase::rtrim(type.text()) : QString();
        x_datetype->set_value(xbase::value(type_filter_));
        fillgrid();
        cmdClose->setFocus();
        QTimer::singleShot(0, cmdClose, [b = cmdClose] { b->setFocus(); });   // once the window shows
        Timer1->start();
    });
    set_designed_size(980, 460);
}

a_dates::~a_dates() = default;

void a_dates::fillgrid()
{
    if (!engine_)
        engine_ = std::make_unique<engines::due_dates>(session(), nelv1);
    const QString keep_org = corg, keep_firm = cfirm;
    setUpdatesEnabled(false);
    engines::due_dates::fill_result r = engine_->fill(engines::due_dates::context::signed_on(framework::g(), automode, euroround));
    rows_ = std::move(r.rows);
    corg = keep_org;
    cfirm = keep_firm;
    if (firstcall_ && automode && rows_.empty()) {
        autoclose = true;
        setProperty("autoclose", true);   // whoever opens the form releases it unseen
    }
    firstcall_ = false;
    show_rows();
    setUpdatesEnabled(true);
}

void a_dates::show_rows()
{
    // the houses' descriptions, read once per showing
    std::map<QString, QString> houses;
    db::cursor& firm = session().at(s("s_firm"));
    std::vector<std::vector<xbase::value>> out;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const engines::due_dates::row& r = rows_[i];
        if (!type_filter_.isEmpty() && !r.datetype.startsWith(type_filter_))
            continue;
        auto h = houses.find(framework::house_key(r.org, r.firm).key());
        if (h == houses.end())
            h = houses.emplace(framework::house_key(r.org, r.firm).key(), firm.seek(framework::house_key(r.org, r.firm).key(), db::seek_mode::exact) ? xbase::rtrim(firm.text(s("descript"))) : QString()).first;
        out.push_back({xbase::value(r.org), xbase::value(r.firm), xbase::value(r.ident), xbase::value(r.text.left(80)),
                       xbase::value(r.datetype), xbase::value(r.datetyped.left(80)), xbase::value(r.termdate), xbase::value(r.closed),
                       xbase::value(r.autoctrl), xbase::value(r.remindd), xbase::value(r.remindl), xbase::value(r.terminfo),
                       xbase::value(r.openamount),
                       // a balance the cash program could not give is shown as unknown, never as paid
                       xbase::value(r.amount_unknown ? s("????") : r.openac), xbase::value(xbase::datetime()),
                       xbase::value((r.firm + u' ' + h->second).left(44)), xbase::value(xbase::decimal(static_cast<long long>(i)))});
    }
    db::cursor& w = session().at(work);
    w.refill(std::move(out));
    w.go_top();
    grid->refresh_grid();
    show_current();
}

const engines::due_dates::row* a_dates::current() const
{
    db::cursor* w = cursor(work);
    if (!w || w->eof() || w->bof())
        return nullptr;
    const long long i = w->number(s("rowno")).to_int();
    return i >= 0 && size_t(i) < rows_.size() ? &rows_[size_t(i)] : nullptr;
}

void a_dates::show_current()
{
    const engines::due_dates::row* r = current();
    const bool may_edit = !framework::g().user.g_r02;
    x_closed->setChecked(r && r->closed);
    x_autoctrl->setChecked(r && r->autoctrl);
    x_terminfo->setText(r ? xbase::rtrim(r->terminfo) : QString());
    x_terminfo->setModified(false);
    x_closed->setEnabled(may_edit && r && r->datetype == u"95");
    x_autoctrl->setEnabled(may_edit && r);
    x_terminfo->setEnabled(may_edit && r);
    // the reminder dialog belongs to the correspondence forms: off while none is registered
    cmdRemind->setEnabled(may_edit && r && !r->ident.trimmed().isEmpty() && forms::form_registry::has(reminder_form()));
}

void a_dates::filter_type(const QString& code)
{
    const QString wanted = xbase::rtrim(code);
    if (wanted == type_filter_)
        return;
    type_filter_ = wanted;
    show_rows();
}

void a_dates::told(engines::due_dates::outcome o)
{
    if (o == engines::due_dates::outcome::refused)
        forms::messages::tell(nelv1, s("msgbox02"), forms::notice_icon::warning, this);
    else if (o == engines::due_dates::outcome::missing)
        forms::messages::tell(nelv1, s("msgbox03"), forms::notice_icon::warning, this);
}

engines::due_dates::outcome a_dates::set_closed(bool on)
{
    const engines::due_dates::row* c = current();
    if (!c || framework::g().user.g_r02) {
        show_current();
        return engines::due_dates::outcome::not_allowed;
    }
    engines::due_dates::row& r = rows_[size_t(c - rows_.data())];
    const auto o = engine_->set_closed(r, on);
    told(o);
    // the row stays listed with its new value until the next fill
    session().at(work).replace(s("closed"), xbase::value(r.closed));
    grid->refresh_grid();
    show_current();
    return o;
}

engines::due_dates::outcome a_dates::set_autoctrl(bool on)
{
    const engines::due_dates::row* c = current();
    if (!c || framework::g().user.g_r02) {
        show_current();
        return engines::due_dates::outcome::not_allowed;
    }
    engines::due_dates::row& r = rows_[size_t(c - rows_.data())];
    const auto o = engine_->set_autoctrl(r, on);
    told(o);
    session().at(work).replace(s("autoctrl"), xbase::value(r.autoctrl));
    grid->refresh_grid();
    show_current();
    return o;
}

engines::due_dates::outcome a_dates::set_terminfo(const QString& text)
{
    const engines::due_dates::row* c = current();
    if (!c || framework::g().user.g_r02) {
        show_current();
        return engines::due_dates::outcome::not_allowed;
    }
    engines::due_dates::row& r = rows_[size_t(c - rows_.data())];
    const auto o = engine_->set_terminfo(r, text);
    told(o);
    session().at(work).replace(s("terminfo"), xbase::value(r.terminfo));
    if (r.datetype == u"95")
        session().at(work).replace(s("datetyped"), xbase::value(r.terminfo));
    grid->refresh_grid();
    show_current();
    return o;
}

void a_dates::open_reservation()
{
    const engines::due_dates::row* r = current();
    if (!r || r->ident.trimmed().isEmpty())
        return;
    desk_api::reser_menu::caller c;
    c.form = this;
    // the reservation is sought under the row's house, then the form's house comes back
    const QString keep_org = corg, keep_firm = cfirm;
    corg = r->org;
    cfirm = r->firm;
    desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, r->ident, 0, false, QString());
    corg = keep_org;
    cfirm = keep_firm;
}

void a_dates::remind()
{
    const engines::due_dates::row* r = current();
    if (!r || r->ident.trimmed().isEmpty() || framework::g().user.g_r02 || !forms::form_registry::has(reminder_form()))
        return;
    // the dialog receives the row's values and tells the list when it has reminded the row
    const size_t at = size_t(r - rows_.data());
    const std::vector<xbase::value> key = engines::due_dates::lkey_of(*r);
    auto list = std::make_shared<expr::exposed_object>(s("a_dates"));
    QPointer<a_dates> self(this);
    list->add_method(s("reminded"), [self, at, key](std::span<const xbase::value> args) {
        if (self && at < self->rows_.size() && engines::due_dates::lkey_of(self->rows_[at]) == key && !args.empty() &&
            args[0].is_datetime()) {
            engines::due_dates::row& row = self->rows_[at];
            row.remindd = os::clock::today();
            row.termdate = args[0].as_datetime();
            row.remindl = s("X");
            self->show_rows();
        }
        return xbase::value();
    });
    const std::vector<xbase::value> values{r->org,      r->firm,     r->ident,      r->datetype, r->datetyped,
                                           r->termdate, r->remindl,  r->remindd,    r->openamount, r->openac,
                                           expr::handle_of(list)};
    if (nelvform* f = forms::form_registry::make(reminder_form(), values))
        f->show_form();
}

void a_dates::user(const QString& mode)
{
    print_dates(*this, QStringLiteral("r_dates"), work, mode);
    grid->refresh_grid();
}

bool a_dates::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Activated = true;   // the list is filled again by the refresh button only
    return nelvform::event(e);
}

void a_dates::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        fillgrid();
        return;
    }
    if (!forms::take_dialog_key(*this, e, {.default_button = cmdClose}))
        nelvform::keyPressEvent(e);
}

}  // namespace reminders
