#include "framework/forms/nelvform.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/house_access.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"

#include <utility>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include "framework/forms/data_environment.h"
#include "framework/forms/form_control.h"
#include "framework/forms/grid_view.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

std::shared_ptr<const db::installation>& default_installation()
{
    static std::shared_ptr<const db::installation> inst;
    return inst;
}

QPointer<QMdiArea>& host_area()
{
    static QPointer<QMdiArea> area;
    return area;
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

}  // namespace

void nelvform::set_installation(std::shared_ptr<const db::installation> inst)
{
    default_installation() = std::move(inst);
}

std::shared_ptr<const db::installation> nelvform::installation()
{
    return default_installation();
}

void nelvform::set_mdi_area(QMdiArea* area)
{
    host_area() = area;
}

QMdiArea* nelvform::mdi_area()
{
    return host_area();
}

nelvform::nelvform(const QString& name, QWidget* parent) : nelvform(name, default_installation(), parent) {}

nelvform::nelvform(const QString& name, std::shared_ptr<const db::installation> inst, QWidget* parent)
    : QWidget(parent),
      session_(std::make_unique<db::session>(std::move(inst), framework::session_options())),
      s_(session_.get()),
      nelv1(*s_, nelv::owner_info{name, true, {}, {}})
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

nelvform::nelvform(const QString& name, nelvform& opener, QWidget* parent)
    : QWidget(parent), s_(&opener.session()), nelv1(*s_, nelv::owner_info{name, true, {}, {}}), opener_(&opener)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    opener.borrowers_.emplace_back(this);
}

namespace {

// Qt's pixmap cache keeps the key text of a pixmap it let go at its bound until that key is
// asked for again, and the styles key their pixmaps by the widget's palette: the keys of a
// closed form's widgets are never asked again and would stay for the program's life (a few
// kilobytes a form). Every 16th form that goes empties the cache, pixmaps and keys; the
// windows still open draw theirs again at their next paint.
void forget_pixmaps_of_closed_forms()
{
    static int closed = 0;
    if (++closed % 16 == 0 && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QPixmapCache::clear(); });
}

}  // namespace

nelvform::~nelvform()
{
    // The widgets go after this, in QWidget's destructor; the focus leaving one of them then
    // must run none of the form's handlers, whose form is half gone (the members of the form
    // and of its derived class are destroyed by then).
    for (QObject* o : findChildren<QObject*>())
        QObject::disconnect(o, nullptr, this, nullptr);
    forget_pixmaps_of_closed_forms();
    // Dialogs in this form's session go before it closes.
    for (QPointer<nelvform>& b : std::exchange(borrowers_, {}))
        if (b) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(b->parentWidget()))
                sub->deleteLater();
            delete b.data();
        }
    if (started_)
        qApp->removeEventFilter(this);
    // The grids let go of their cursors before the data session closes them.
    for (forms::grid_view* g : findChildren<forms::grid_view*>())
        g->release_source();
}

db::cursor& nelvform::open_table(const QString& table, const QString& alias, const QString& order)
{
    return open_table(table, alias, order, s_->options().default_buffering);
}

db::cursor& nelvform::open_table(const QString& table, const QString& alias, const QString& order, db::buffering b)
{
    db::cursor* before = s_->selected();
    db::cursor& c = s_->open(table, alias.isEmpty() ? table : alias, b);
    if (!order.isEmpty())
        c.set_order(order);
    // A form opens on the first record of its order (the bar moves on from there).
    if (c.eof())
        c.go_top();
    // The first table opened stays the selected one: the form's main table.
    if (before)
        s_->select(*before);
    else
        s_->select(c);
    return c;
}

void nelvform::open_data_environment(std::span<const environment_table> tables)
{
    for (const environment_table& t : tables) {
        try {
            open_table(t.table, t.alias, t.order, t.buffering);
        } catch (const db::error& e) {
            forms::data_environment_error(e, form_name());
        }
    }
}

db::cursor* nelvform::cursor(const QString& alias) const
{
    return s_->find(alias);
}

db::cursor* nelvform::selected() const
{
    return s_->selected();
}

void nelvform::attach_grid(form_grid* g)
{
    if (std::find(grids_.begin(), grids_.end(), g) == grids_.end())
        grids_.push_back(g);
}

void nelvform::detach_grid(form_grid* g)
{
    grids_.erase(std::remove(grids_.begin(), grids_.end(), g), grids_.end());
    waiting_grids_.erase(std::remove(waiting_grids_.begin(), waiting_grids_.end(), g), waiting_grids_.end());
}

bool nelvform::on_other_page(const form_grid* g, const QTabWidget* frame) const
{
    const auto* w = dynamic_cast<const QWidget*>(g);
    if (!frame || !w)
        return false;
    for (const QWidget* at = w; at && at != this; at = at->parentWidget()) {
        if (at == frame)
            return false;
        const int page = frame->indexOf(at);
        if (page >= 0)
            return page != frame->currentIndex();
    }
    return false;
}

void nelvform::refresh_waiting_grids()
{
    if (waiting_grids_.empty())
        return;
    const QTabWidget* frame = pageframe();
    const std::vector<form_grid*> waiting = waiting_grids_;
    for (form_grid* g : waiting)
        if (!on_other_page(g, frame)) {
            waiting_grids_.erase(std::remove(waiting_grids_.begin(), waiting_grids_.end(), g), waiting_grids_.end());
            g->refresh_grid();
        }
}

void nelvform::set_designed_size(int width, int height)
{
    designed_ = QSize(width, height);
    resize(designed_);
}

void nelvform::start()
{
    if (started_)
        return;
    started_ = true;
    if (!designed_.isValid())
        designed_ = size();
    // the texts of the bar, the grids' columns, the pages and the controls: each table's
    // kept lookups checked against its file once for the whole start
    const nelv::call lookups(nelv1);
    load();
    emit_started();
    init();
    qApp->installEventFilter(this);
}

void nelvform::emit_started()
{
    for (forms::grid_view* g : findChildren<forms::grid_view*>())
        g->start();
    // Members start between load and init, as the bar and the grids expect the house to be
    // set and the caption to come after their first positioning.
    for (const auto& f : start_hooks_)
        f();
}

void nelvform::on_start(std::function<void()> f)
{
    start_hooks_.push_back(std::move(f));
}

QWidget* nelvform::placement_host() const
{
    if (QMdiArea* a = mdi_area())
        return a->viewport();
    return nullptr;
}

void nelvform::load()
{
    grids_.clear();
    waiting_grids_.clear();
    nelv1.set_house_scoped(lorgfirm);
    if (opener_) {
        // The opener's house; its house row stays where the opener put it.
        corg = opener_->corg;
        cfirm = opener_->cfirm;
        nelv1.set_house(corg, cfirm);
    } else if (lorgfirm) {
        const auto& u = framework::g().user;
        const auto& i = framework::g().inst;
        if (!blank(u.g_userorg)) {
            corg = u.g_userorg;
            cfirm = u.g_userfirm;
        } else {
            corg = i.g_org;
            cfirm = i.g_firm;
        }
        nelv1.set_house(corg, cfirm);
        position_house_row();
    }
    nelv1.init();
    if (!modal)
        setMinimumSize(designed_.width() / 2, designed_.height() / 2);

    // Cascade: each new form a step further down and right, back to the corner after the
    // configured number of steps or when no form is open.
    auto& r = framework::g().run;
    const auto& in = framework::g().inst;
    QMdiArea* area = mdi_area();
    if (area && area->subWindowList().isEmpty())
        r.g_cas1 = 0;
    if (r.g_cas1 >= in.g_cas2 * in.g_cas3)
        r.g_cas1 = 0;
    int top = r.g_cas1, left = r.g_cas1;
    if (QWidget* host = placement_host()) {
        if (top + height() + 24 > host->height())
            top = std::max(0, host->height() - height() - 24);
        if (left + width() + 24 > host->width())
            left = std::max(0, host->width() - width() - 24);
    }
    move(left, top);
    r.g_cas1 += in.g_cas2;
}

bool nelvform::house_table_open() const
{
    db::cursor* f = s_->find(QStringLiteral("s_firm"));
    return f && f->on_row();
}

bool nelvform::house_caption_applies() const
{
    // a house typed on the form names itself; hidden house keys (filled from the form's house) do not
    const forms::form_control* firm = forms::find_control(const_cast<nelvform*>(this), QStringLiteral("i_firm"));
    return lorgfirm && house_table_open() && !form_name().toLower().startsWith(QLatin1String("m_")) &&
           (!firm || firm->widget()->isHidden());
}

QString nelvform::house_description() const
{
    db::cursor* f = s_->find(QStringLiteral("s_firm"));
    return f ? xbase::rtrim(f->text(QStringLiteral("descript"))) : QString();
}

void nelvform::position_house_row()
{
    db::cursor* f = s_->find(QStringLiteral("s_firm"));
    if (!f)
        return;
    const QString order = f->order();
    if (order.compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        f->set_order(QStringLiteral("lkey"));
    f->seek(form_house().key());
    if (order.compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        f->set_order(order);
}

void nelvform::init()
{
    const bool row = nelv1.readlabel(QStringLiteral("FC"), QString());
    if (row) {
        const QString label = nelv1.label();
        QString caption = windowTitle();
        if (caption.startsWith(QLatin1String(" @"))) {
            caption = label + caption;
        } else {
            caption = label;
            if (house_caption_applies())
                caption += QStringLiteral(" @") + house_description();
        }
        setWindowTitle(caption);
    } else {
        setWindowTitle(QStringLiteral("*** ") + form_name());
    }
    if (!initialize_)
        lorgfirmrefresh_ = false;
    // The form's own size, read before the buttons and prompts move the text cursor on.
    int form_w = 0, form_h = 0;
    if (row && !modal) {
        db::cursor& l = nelv1.c_label();
        form_w = int(l.get_integer(l.index_of(QStringLiteral("widthform"))));
        form_h = int(l.get_integer(l.index_of(QStringLiteral("height"))));
    }
    // Buttons and prompts read their texts when the form starts.
    if (!initialize_) {
        for (nelvcmdbutton* b : findChildren<nelvcmdbutton*>())
            b->init_texts(nelv1);
        for (nelvprompt* p : findChildren<nelvprompt*>())
            p->start_prompt();
        // page captions too, also on forms bound to no house (which have no house refresh)
        for (nelvpageframe* p : findChildren<nelvpageframe*>())
            p->read_texts();
    }

    if (row && !modal) {
        const int w = form_w, h = form_h;
        QSize sz = designed_;
        if (w > 1)
            sz.setWidth(w);
        if (h > 1)
            sz.setHeight(h);
        const xbase::decimal zoom = framework::g().inst.g_zoom;
        if (zoom != xbase::decimal(1) && zoom > xbase::decimal(0)) {
            const double z = zoom.to_double();
            sz = QSize(int(sz.width() * z + 0.5), int(sz.height() * z + 0.5));
        }
        if (sz != size()) {
            resize(sz);
            // Pull the edges in so the form stays inside the main window.
            if (QWidget* host = placement_host()) {
                int left = x(), top = y();
                if (left + width() + 24 > host->width())
                    left = std::max(0, host->width() - width() - 24);
                if (top + height() + 24 > host->height())
                    top = std::max(0, host->height() - height() - 24);
                move(left, top);
            }
        }
    }

    if (!initialize_) {
        initialize_ = true;
        // A house whose data lie in an installation of its own: the house button moves the
        // form there, with the same checks as any switch.
        if (lorgfirm)
            if (auto* firm = findChild<nelvcmdfirm*>(QStringLiteral("cmdFirm")))
                if (!(session().inst_ptr() == installation()
                          ? framework::house_access::folder_of_house(session(), form_house().key())
                          : framework::house_access::folder_of_house(installation(), form_house().key()))
                         .isEmpty())
                    firm->switch_to(form_house().key(), true);
    }
}

void nelvform::apply_caption_house()
{
    if (!house_caption_applies())
        return;
    QString caption = windowTitle();
    const int at = caption.indexOf(u'@');
    if (at < 0)
        caption += QStringLiteral(" @") + house_description();
    else
        caption = xbase::rtrim(caption.left(at)) + QStringLiteral(" @") + house_description();
    setWindowTitle(caption);
}

void nelvform::refresh_form()
{
    if (initialize_ && lorgfirm && lorgfirmrefresh_) {
        init();
        apply_caption_house();
    } else if (!initialize_) {
        apply_caption_house();
    }
    // Every control shows its field again, and the fields named in the collected errors
    // show the error colour; the controls and grids read one state of the files under one
    // lock (a write on the way, a grid's work rows, ends it).
    const db::read_transaction reading(session());
    const nelv::call lookups(nelv1);
    refresh_controls(this);
    // A grid on a page that is not shown fills itself again when its page comes (a room
    // grid's refill is a count of the whole house): nothing paints or reads it meanwhile.
    // So do the grids of a form worked on hidden, until it shows (forms::set_worked_hidden).
    // A house being shown refreshes every grid, as their captions follow the house.
    const std::vector<form_grid*> grids = grids_;
    for (form_grid* g : grids)
        refresh_grid(*g);
}

void nelvform::refresh_controls(QWidget* under)
{
    // (inside refresh_form's read transaction, or in one of its own)
    const db::read_transaction reading(session());
    const nelv::call lookups(nelv1);
    forms::walk_kept_controls(under, [this](forms::form_control& c) {
        c.refresh();
        if (forms::is_input_control(c))
            c.show_error_mark(nelv1);
        return true;
    });
}

void nelvform::refresh_grid(form_grid& g)
{
    const bool wait = !lorgfirmrefresh_ && std::find(grids_.begin(), grids_.end(), &g) != grids_.end() &&
                      (forms::worked_hidden(*this) || on_other_page(&g, pageframe()));
    const auto at = std::find(waiting_grids_.begin(), waiting_grids_.end(), &g);
    if (wait) {
        if (at == waiting_grids_.end())
            waiting_grids_.push_back(&g);
        return;
    }
    if (at != waiting_grids_.end())
        waiting_grids_.erase(at);
    g.refresh_grid();
}

QWidget* nelvform::bar_widget() const
{
    // The one found before, while it is still this form's and keeps its name.
    if (bar_ && isAncestorOf(bar_) && bar_->objectName().compare(QLatin1String("Nelvbtns1"), Qt::CaseInsensitive) == 0)
        return bar_;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->objectName().compare(QLatin1String("Nelvbtns1"), Qt::CaseInsensitive) == 0)
            return bar_ = w;
    return nullptr;
}

QTabWidget* nelvform::pageframe() const
{
    if (frame_ && isAncestorOf(frame_) && frame_->objectName().compare(QLatin1String("Nelvpageframe1"), Qt::CaseInsensitive) == 0)
        return frame_;
    return frame_ = forms::find_page_frame(const_cast<nelvform*>(this));
}

int nelvform::active_page() const
{
    QTabWidget* p = pageframe();
    return p ? p->currentIndex() + 1 : 0;
}

void nelvform::set_active_page(int page)
{
    QTabWidget* p = pageframe();
    if (!p || page < 1 || page > p->count())
        return;
    if (auto* frame = qobject_cast<nelvpageframe*>(p))
        frame->change_page(page);
    else
        p->setCurrentIndex(page - 1);
}

int nelvform::page_count() const
{
    QTabWidget* p = pageframe();
    return p ? p->count() : 0;
}

QString nelvform::house_row_text(const QString& field) const
{
    db::cursor* f = s_->find(QStringLiteral("s_firm"));
    if (!lorgfirm || !f || f->eof() || f->bof())
        return QStringLiteral("   ");
    return f->text(field);
}

QString nelvform::cfirmc() const
{
    return house_row_text(QStringLiteral("firmc"));
}

QString nelvform::corgc() const
{
    return house_row_text(QStringLiteral("orgc"));
}

namespace {

QAbstractButton* bar_button(QWidget* bar, const char* name)
{
    if (!bar)
        return nullptr;
    // the record bar's own lookup: a button whose look waited takes it first
    if (auto* record_bar = qobject_cast<nelvbtns*>(bar))
        return record_bar->button(QString::fromLatin1(name));
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (b->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

bool press(QWidget* bar, const char* name, bool take_focus = true)
{
    QAbstractButton* b = bar_button(bar, name);
    if (!b || !b->isEnabled())
        return false;
    if (take_focus)
        b->setFocus();
    b->click();
    return true;
}

bool typing_widget(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// Ctrl+PgDown 1, Ctrl+PgUp -1, any other key 0.
int page_key_step(const QKeyEvent& e)
{
    if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return 0;
    return e.key() == Qt::Key_PageDown ? 1 : e.key() == Qt::Key_PageUp ? -1 : 0;
}

// The form whose pages the page keys of `w` step: the nearest of its window that has more
// than one page (a form placed inside another leaves them to that one when it has none).
const nelvform* page_keys_form(QWidget* w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const auto* f = dynamic_cast<const nelvform*>(w); f && f->page_count() > 1)
            return f;
    return nullptr;
}

}  // namespace

bool nelvform::keypress(int key, Qt::KeyboardModifiers mods)
{
    QWidget* bar = bar_widget();
    if (!bar || !pageframe() || active_page() != 1 || bar->isHidden())
        return false;
    (void)mods;
    switch (key) {
    case Qt::Key_Home:
        press(bar, "cmdTop");
        return false;
    case Qt::Key_End:
        press(bar, "cmdEnd");
        return false;
    case Qt::Key_Delete:
        if (!typing_widget(QApplication::focusWidget()))
            press(bar, "cmdDelete");
        return false;
    // The arrows leave the focus in the list, so that the user goes on moving or typing
    // there.
    case Qt::Key_Up:
        press(bar, "cmdPrev", false);
        return true;
    case Qt::Key_Down:
        press(bar, "cmdNext", false);
        return true;
    default:
        return false;
    }
}

void nelvform::step_page(int step)
{
    QTabWidget* p = pageframe();
    if (!p || !p->isEnabled())
        return;
    const int n = p->count();
    for (int i = 1, page = p->currentIndex(); i < n; ++i) {
        page = (page + step + n) % n;
        if (!p->isTabEnabled(page) || !p->isTabVisible(page))
            continue;
        if (auto* frame = qobject_cast<nelvpageframe*>(p))
            frame->set_active_page(page + 1);
        else
            p->setCurrentIndex(page);
        return;
    }
}

bool nelvform::eventFilter(QObject* watched, QEvent* e)
{
    // The page keys go to the form before the focused control, so that no grid or box takes
    // them for its own paging: claimed at the shortcut test, acted on at the press.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (const int step = page_key_step(*static_cast<QKeyEvent*>(e)); step && page_keys_form(w) == this) {
            e->accept();
            if (e->type() == QEvent::KeyPress)
                step_page(step);
            return true;
        }
    }
    // The frame's close box: the frame closes the form and itself.
    if (e->type() == QEvent::Close && watched == parentWidget() && qobject_cast<QMdiSubWindow*>(watched))
        frame_closing_ = true;
    // A key goes first to its receiver, then up the parents while they ignore it: the form
    // looks at it once, on its way to the receiver. Its release ends it.
    if (e->type() == QEvent::KeyRelease)
        last_key_ = nullptr;
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && e != last_key_) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w)) {
            last_key_ = e;
            auto* k = static_cast<QKeyEvent*>(e);
            if (keypress(k->key(), k->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void nelvform::work_in_house_folder(const QString& orgfirm)
{
    const std::shared_ptr<const db::installation> own = installation();
    const QString folder = framework::house_access::folder_of_house(own, orgfirm);
    if (!folder.isEmpty()) {
        swap_db(folder);
        localdb_ = false;
    } else if (!localdb_ && own) {
        swap_db(own->root());
        localdb_ = true;
    }
}

void nelvform::show_house_change(const std::function<void()>& show)
{
    lorgfirmrefresh_ = true;
    show();
    lorgfirmrefresh_ = false;
}

void nelvform::swap_db(const QString& folder)
{
    for (form_grid* g : grids_)
        g->release_source();
    QStringList keep;
    if (framework::g().run.g_shared)
        keep << QStringLiteral("s_guest") << QStringLiteral("s_guest_st");
    s_->swap_db(folder, keep);
    for (form_grid* g : grids_)
        g->restore_source();
}

void nelvform::show_form() { show_form(mdi_area()); }

void nelvform::show_form(QMdiArea* area)
{
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
        show();
        return;
    }
    if (area) {
        // A form sized by its text row or its designed size keeps that size in its frame (at
        // least what its layout needs); the frame alone would take the layout's size.
        const bool sized = testAttribute(Qt::WA_Resized);
        const QSize own = size().expandedTo(centred ? minimumSizeHint() : sizeHint());
        QMdiSubWindow* sub = area->addSubWindow(this);
        if (sized)
            sub->resize(own + (sub->sizeHint() - sizeHint()).expandedTo(QSize(0, 0)));
        // a form hidden before it had its frame (a pooled form kept out of sight) shows
        // with it, not as an empty frame
        if (isHidden())
            show();
        sub->installEventFilter(this);  // to tell the frame's close box from the form's own close
        sub->show();
        if (centred) {
            // the frame around exactly the form's own size, in the middle of the area
            const QMargins m = sub->contentsMargins();
            const QRect room = area->viewport()->rect();
            const QSize frame = (own + QSize(m.left() + m.right(), m.top() + m.bottom())).boundedTo(room.size());
            sub->setGeometry(QRect(room.center() - QPoint(frame.width() / 2, frame.height() / 2), frame));
        }
        for (nelvcmdbutton* b : findChildren<nelvcmdbutton*>())
            b->follow_window();
    } else {
        show();
    }
    fit_window();
    if (QTabWidget* pages = pageframe(); pages && !pages->property("fits_window").toBool()) {
        pages->setProperty("fits_window", true);
        // a page made on first showing has its size only once laid out
        connect(pages, &QTabWidget::currentChanged, this, [this] { QMetaObject::invokeMethod(this, [this] { fit_window(); }, Qt::QueuedConnection); });
    }
}

void nelvform::bring_to_front()
{
    show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        window()->activateWindow();
        return;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void nelvform::fit_window()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* w = sub ? static_cast<QWidget*>(sub) : this;
    if (!w->isVisible() || w->isMaximized() || w->isMinimized() || (!sub && !w->isWindow()))
        return;
    QRect room;
    if (sub && sub->mdiArea())
        room = sub->mdiArea()->viewport()->rect();
    else if (QScreen* screen = w->screen())
        room = screen->availableGeometry();
    if (room.isEmpty())
        return;
    // a centred form keeps its designed size: only what its layout cannot do without
    const QSize size = w->size().expandedTo(centred ? w->minimumSizeHint() : w->sizeHint()).boundedTo(room.size());
    if (size != w->size())
        w->resize(size);
    QRect frame = sub ? w->geometry() : w->frameGeometry();
    const QPoint at(std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())),
                    std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        w->move(w->pos() + (at - frame.topLeft()));
}

void nelvform::keyPressEvent(QKeyEvent* e)
{
    if (!dialog_keys_ || !forms::take_dialog_key(*this, e, *dialog_keys_))
        QWidget::keyPressEvent(e);
}

void nelvform::closeEvent(QCloseEvent* e)
{
    if (!close_allowed()) {
        e->ignore();
        return;
    }
    for (auto f : close_hooks_)
        f();
    e->accept();
    // Closed by itself (its Close button, code), not through its frame: the frame goes too,
    // or an empty frame stays behind in the main window. The form leaves the frame first, so
    // that whoever owns the form still has it.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (std::exchange(frame_closing_, false) || !sub)
        return;
    sub->setWidget(nullptr);
    setParent(nullptr);
    sub->close();
}

bool nelvform::close_allowed()
{
    for (const auto& f : close_checks_)
        if (!f())
            return false;
    return true;
}

void nelvform::on_close(std::function<bool()> may_close, std::function<void()> closing)
{
    if (may_close)
        close_checks_.push_back(std::move(may_close));
    if (closing)
        close_hooks_.push_back(std::move(closing));
}
