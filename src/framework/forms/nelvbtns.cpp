// The bar's state, its refresh operations and its start; the record actions are in
// nelvbtns_actions.cpp, the save in nelvbtns_save.cpp.
#include "framework/forms/nelvbtns.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

#include "framework/forms/bar_keys.h"
#include "framework/forms/form_control.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/house_copy.h"
#include "framework/forms/list_print.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

const char* const button_names[] = {"cmd1",    "cmd2",    "cmd3",    "cmdExit", "cmdAdd", "cmdEdit", "cmdCopy",
                                    "cmdDelete", "cmdTop", "cmdPrev", "cmdNext", "cmdEnd", "cmdpr2",  "cmdpv2"};

}  // namespace

nelvbtns::nelvbtns(nelvform& form, QWidget* container) : QWidget(container ? container : &form), form_(form)
{
    setObjectName(QStringLiteral("Nelvbtns1"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const char* n : button_names) {
        const QString name = QString::fromLatin1(n);
        QPushButton* b = make_button(name, name == QLatin1String("cmdAdd")    ? QStringLiteral("cmdSave")
                                           : name == QLatin1String("cmdEdit") ? QStringLiteral("cmdRev")
                                                                               : QString());
        row->addWidget(b);
        if (name == QLatin1String("cmdEnd")) {
            cmdFirm = new nelvcmdfirm(form_, this);
            cmdFirm->setAutoDefault(false);
            cmdFirm->setFocusPolicy(Qt::TabFocus);
            buttons_[QStringLiteral("cmdfirm")] = cmdFirm;
            row->addWidget(cmdFirm);
        }
    }
    row->addStretch(1);
    copyh = new house_copy(*this);
    connect(button(QStringLiteral("cmdAdd")), &QPushButton::clicked, this, [this] { cmdadd_click(); });
    connect(button(QStringLiteral("cmdEdit")), &QPushButton::clicked, this, [this] { cmdedit_click(); });
    connect(button(QStringLiteral("cmdCopy")), &QPushButton::clicked, this, [this] { cmdcopy_click(); });
    connect(button(QStringLiteral("cmdDelete")), &QPushButton::clicked, this, [this] { cmddelete_click(); });
    connect(button(QStringLiteral("cmdTop")), &QPushButton::clicked, this, [this] { cmdtop_click(); });
    connect(button(QStringLiteral("cmdPrev")), &QPushButton::clicked, this, [this] { cmdprev_click(); });
    connect(button(QStringLiteral("cmdNext")), &QPushButton::clicked, this, [this] { cmdnext_click(); });
    connect(button(QStringLiteral("cmdEnd")), &QPushButton::clicked, this, [this] { cmdend_click(); });
    connect(button(QStringLiteral("cmdExit")), &QPushButton::clicked, this, [this] { cmdexit_click(); });
    for (const char* n : {"cmd1", "cmd2", "cmd3"})
        button(QString::fromLatin1(n))->setEnabled(false);

    keys_ = new bar_keys(*this);
    form_.on_start([this] { init(); });
    form_.on_close([this] { return may_close(); }, [this] { destroy(); });
    new list_print(*this);  // cmdpr2, cmdpv2 and the layout variant
}

nelvbtns::~nelvbtns() = default;

nelvcmdbutton* nelvbtns::make_button(const QString& name, const QString& name2)
{
    auto* b = new nelvcmdbutton(name, this, name2);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    buttons_[name.toLower()] = b;
    return b;
}

QPushButton* nelvbtns::button(const QString& name) const
{
    const QString key = name.toLower();
    const auto it = buttons_.find(key);
    if (it == buttons_.end())
        return nullptr;
    if (ends_behind_ && (key == u"cmdtop" || key == u"cmdprev" || key == u"cmdnext" || key == u"cmdend"))
        const_cast<nelvbtns*>(this)->settle_ends();
    settle(key);
    return it->second;
}

bool nelvbtns::button_disabled(const QString& name) const
{
    const auto it = buttons_.find(name.toLower());
    return it != buttons_.end() && it->second->disabled;
}

// --- looks that wait ---------------------------------------------------------------
//
// A form worked on hidden (a check-in or a batch check-out through a hidden form of the pool)
// goes through edit mode and the save with every refresh of its bar, which changes the
// buttons' enabled states and faces and the first page's tab each time: Qt answers each change
// with change events, style and accessibility updates, for a bar nobody sees. Those looks wait
// and are applied once as the bar shows (as the form's grids wait, forms::set_worked_hidden);
// the bar's own state (edit mode, the ends, the key) is kept as always, but for the ends of a
// save while the controls' states are held (hold_control_states), which the show or whoever
// asks for them or the moves' buttons reads. A button asked for by name settles first, so code that reads a button's state (an edit allowed only while its
// button is enabled, the copies of the buttons elsewhere on a form) gets the bar's answer.
// The house button keeps its state at once: its own click checks it.

void nelvbtns::set_enabled(const QString& name, bool on)
{
    const QString key = name.toLower();
    const auto it = buttons_.find(key);
    if (it == buttons_.end())
        return;
    if (it->second != cmdFirm && forms::worked_hidden(form_)) {
        waiting_[key].enabled = on;
        return;
    }
    if (const auto w = waiting_.find(key); w != waiting_.end())
        w->second.enabled.reset();
    it->second->setEnabled(on);
}

void nelvbtns::settle(const QString& key) const
{
    const auto w = waiting_.find(key);
    if (w == waiting_.end())
        return;
    const waiting_look look = w->second;
    waiting_.erase(w);
    const auto b = buttons_.find(key);
    if (b == buttons_.end())
        return;
    if (look.enabled)
        b->second->setEnabled(*look.enabled);
    if (look.face != 0)
        b->second->show_face(look.face);
}

bool nelvbtns::topfile() const
{
    const_cast<nelvbtns*>(this)->settle_ends();
    return topfile_;
}

bool nelvbtns::endfile() const
{
    const_cast<nelvbtns*>(this)->settle_ends();
    return endfile_;
}

bool nelvbtns::states_wait() const { return states_held_ && forms::worked_hidden(form_); }

void nelvbtns::hold_control_states(bool on, bool settle)
{
    states_held_ = on;
    if (!on && settle && states_behind_)
        setallprop();
}

void nelvbtns::settle_all()
{
    settle_ends();
    if (states_behind_)
        setallprop();
    while (!waiting_.empty())
        settle(waiting_.begin()->first);
    if (const std::optional<bool> tab = std::exchange(waiting_tab_, std::nullopt))
        if (QTabWidget* p = form_.pageframe(); p && p->count() > 0)
            p->setTabEnabled(0, *tab);
}

void nelvbtns::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    settle_all();
}

void nelvbtns::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        buttonrefresh();
}

// Captions, tooltips and status texts of both faces, and the security rule, from the
// buttons' "BC" rows.
void nelvbtns::read_faces()
{
    for (auto& [key, b] : buttons_)
        b->init_texts(form_.nelv1);
    keys_->name_keys();
    // The form's own buttons show only when the form gives them a caption.
    for (const char* n : {"cmd1", "cmd2", "cmd3"})
        if (QPushButton* b = button(QString::fromLatin1(n)); b && (browse_only || b->text().trimmed().isEmpty()))
            b->hide();
    if (browse_only)
        for (const char* n : {"cmdAdd", "cmdEdit", "cmdCopy", "cmdDelete"})
            button(QString::fromLatin1(n))->hide();
}

void nelvbtns::show_face(const QString& name, bool second)
{
    const QString key = name.toLower();
    const auto it = buttons_.find(key);
    if (it == buttons_.end())
        return;
    if (forms::worked_hidden(form_)) {
        waiting_[key].face = second ? 2 : 1;
        return;
    }
    if (const auto w = waiting_.find(key); w != waiting_.end())
        w->second.face = 0;
    it->second->show_face(second ? 2 : 1);
}

std::vector<db::cursor*> nelvbtns::tables() const
{
    if (hooks.saved_tables)
        return hooks.saved_tables();
    std::vector<db::cursor*> list;
    db::session& s = form_.session();
    if (db::cursor* m = alias.isEmpty() ? nworkarea_ : s.find(alias))
        list.push_back(m);
    for (const QString& a : childalias)
        if (!a.trimmed().isEmpty())
            if (db::cursor* c = s.find(a.trimmed()))
                list.push_back(c);
    return list;
}

bool nelvbtns::read_only() const
{
    return browse_only || !nworkarea_ || nworkarea_->is_read_only();
}

bool nelvbtns::house_bound() const
{
    if (!form_.lorgfirm || every_house || !nworkarea_)
        return false;
    const int f = nworkarea_->field_index(QStringLiteral("org"));
    return f >= 0 && nworkarea_->def().field(f).type == xbase::kind::text;
}

bool nelvbtns::record_of_house(db::cursor& c) const
{
    if (c.eof() || c.bof())
        return false;
    return form_.form_house().holds(c);
}

bool nelvbtns::of_house() const
{
    return record_of_house(*nworkarea_);
}

void nelvbtns::leave_ends(bool house_ends)
{
    topfile_ = endfile_ = false;
    if (house_ends)
        orgtopfile_ = orgendfile_ = false;
}

// --- start and end -----------------------------------------------------------------

void nelvbtns::init()
{
    read_faces();
    initvars();
    copyh->init();
    buttonrefresh();
    navrefresh();
    fit_widths();
}

// Captions stay whole: a captioned button is never squeezed below its caption (both faces of a
// two-face button). When the bar is short of room the four moves, whose captions are signs,
// and the house button, which elides its name, give way first.
void nelvbtns::fit_widths()
{
    for (auto& [key, b] : buttons_) {
        if (b == cmdFirm)
            continue;
        const QFontMetrics fm = b->fontMetrics();
        const int text = std::max(fm.horizontalAdvance(b->caption1), fm.horizontalAdvance(b->caption2));
        b->setMinimumWidth(std::max(b->minimumWidth(), text + 16));
    }
    const QPushButton* p = button(QStringLiteral("cmdpr2"));
    for (const char* n : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd"}) {
        QPushButton* b = button(QString::fromLatin1(n));
        if (p && p->isHidden())
            b->setMinimumWidth(std::max(b->minimumWidth(), 48));
        else
            b->setMaximumWidth(std::max(b->minimumWidth(), 40));
    }
}

void nelvbtns::initvars()
{
    addmode_ = keymode_ = false;
    topfile_ = endfile_ = orgtopfile_ = orgendfile_ = false;
    db::session& s = form_.session();
    nworkarea_ = alias.isEmpty() ? s.selected() : s.find(alias);
    if (nworkarea_ && alias.isEmpty())
        alias = nworkarea_->alias();
    if (read_only()) {
        if (!browse_only)
            qCInfo(lc_forms) << "Die Tabelle ist schreibgeschützt. Sie werden sie nicht bearbeiten können.";
        editmode_ = false;
    }
    const auto& u = framework::g().user;
    set_enabled(QStringLiteral("cmdAdd"), !read_only() && !u.g_r01 && !button_disabled(QStringLiteral("cmdAdd")));
    set_enabled(QStringLiteral("cmdCopy"), !read_only() && !u.g_r03 && !button_disabled(QStringLiteral("cmdCopy")));
    set_enabled(QStringLiteral("cmdEdit"), !read_only() && !u.g_r02 && !button_disabled(QStringLiteral("cmdEdit")));
    set_enabled(QStringLiteral("cmdDelete"), !read_only() && !u.g_r04 && !button_disabled(QStringLiteral("cmdDelete")));
}

// --- refresh -----------------------------------------------------------------------

void nelvbtns::buttonrefresh()
{
    if (nworkarea_)
        form_.session().select(*nworkarea_);
    if (addmode_)
        form_.clear_focuscontrol();
    setallprop();
    if (addmode_ && form_.focuscontrol() && form_.focusobject() && form_.isVisible()) {
        if (forms::form_control* c = forms::control_of(form_.focusobject()))
            c->refresh();
        form_.focusobject()->setFocus();
    }
    const auto& u = framework::g().user;
    const bool browse = !editmode_;
    set_enabled(QStringLiteral("cmdExit"), browse);
    if (QTabWidget* p = form_.pageframe(); p && p->count() > 0) {
        // a first page that is shown loses its tab at once: the frame moves to another page
        if (forms::worked_hidden(form_) && p->currentIndex() != 0)
            waiting_tab_ = browse;
        else {
            waiting_tab_.reset();
            p->setTabEnabled(0, browse);
        }
    }
    set_enabled(QStringLiteral("cmdCopy"),
                browse && !read_only() && !button_disabled(QStringLiteral("cmdCopy")) && !u.g_r03);
    set_enabled(QStringLiteral("cmdDelete"),
                browse && !read_only() && !button_disabled(QStringLiteral("cmdDelete")) && !u.g_r04);
    set_enabled(QStringLiteral("cmdAdd"),
                !read_only() && (editmode_ || (!button_disabled(QStringLiteral("cmdAdd")) && !u.g_r01)));
    for (const char* n : {"cmd1", "cmd2", "cmd3"})
        if (button_disabled(QString::fromLatin1(n)))
            set_enabled(QString::fromLatin1(n), false);
    set_enabled(QStringLiteral("cmdFirm"), browse && form_.lorgfirm && !button_disabled(QStringLiteral("cmdFirm")) &&
                                               !u.g_r_firm && !form_.pastemode);
    set_enabled(QStringLiteral("cmdpv2"), browse);
    set_enabled(QStringLiteral("cmdpr2"), browse);
    copyh->refresh();
    setcaption();
    if (hooks.buttonrefresh)
        guarded(QStringLiteral("buttonrefresh"), hooks.buttonrefresh);
    emit buttons_refreshed();
}

void nelvbtns::focus_first_input()
{
    if (!form_.isVisible())
        return;
    // the focus of the form's window, also while another window is still active (a question
    // that has just closed): the input the bar's refresh gave it counts
    QWidget* focus = form_.window()->focusWidget();
    QWidget* page = form_.pageframe() ? form_.pageframe()->currentWidget() : nullptr;
    QWidget* first = nullptr;
    bool on_input = false;
    forms::walk_controls(page ? page : static_cast<QWidget*>(&form_), [&](forms::form_control& c) {
        QWidget* w = c.widget();
        if (w == this || isAncestorOf(w) || !forms::is_input_control(c) || c.kind() == forms::control_kind::command_button ||
            !w->isEnabled() || !w->isVisibleTo(&form_) || !(w->focusPolicy() & Qt::TabFocus))
            return true;
        if (focus && (w == focus || w->isAncestorOf(focus)))
            on_input = true;  // the user's place stays
        if (!first)
            first = w;
        return !on_input;
    });
    if (first && !on_input)
        first->setFocus(Qt::TabFocusReason);
}

void nelvbtns::setcaption()
{
    show_face(QStringLiteral("cmdAdd"), editmode_);
    show_face(QStringLiteral("cmdEdit"), editmode_);
}

void nelvbtns::setallprop(QWidget* container)
{
    const bool whole = container == nullptr;
    if (whole && controls_left_)
        return;  // the page the add's caller shows sets them, the key and the focus input
    // The states wait only as a whole (a part refreshed on its own is applied, and the whole
    // refresh that settles them later gives it the same states), and not in add mode, whose
    // save reads the key. The key and the focus input wait with them: the key is the one
    // the inputs hold, and their values wait too.
    if (whole && states_wait() && !addmode_) {
        states_behind_ = true;
        return;
    }
    if (whole) {
        primarykey_.clear();
        states_behind_ = false;
    }
    forms::walk_controls(whole ? static_cast<QWidget*>(&form_) : container, [&](forms::form_control& c) {
        if (c.widget() == this || isAncestorOf(c.widget()))
            return true;
        // the name is asked only where it decides: the object's name is no cheap read
        const auto named = [&c](QLatin1String n) { return c.name().compare(n, Qt::CaseInsensitive) == 0; };
        if (forms::is_input_control(c)) {
            const bool on = !c.disabled && editmode_ && (!c.keyfield || keymode_);
            c.apply_edit_state(on, false);
            if (c.keyfield && whole) {
                const xbase::value v = c.kind() == forms::control_kind::combo_box ? xbase::value(c.display_text())
                                                                                  : c.value();
                if (c.keylength == 999) {
                    if (v.is_date())
                        primarykey_ += xbase::dtos(v.as_date());
                } else if (v.is_text()) {
                    primarykey_ += xbase::padr(v.text(), std::max(30, int(v.text().size()))).left(c.keylength);
                }
            }
            if (c.focus || (c.keyfield && !form_.focuscontrol() && !named(QLatin1String("i_org")) && !named(QLatin1String("i_firm")))) {
                form_.set_focusobject(c.widget());
            }
        } else if (c.kind() == forms::control_kind::grid && c.name().contains(QLatin1String("i_"), Qt::CaseInsensitive)) {
            c.apply_edit_state(true, !editmode_);
        } else if (c.kind() == forms::control_kind::edit_box) {
            c.apply_edit_state(true, !editmode_ || c.disabled);
        }
        return true;
    });
}

// --- questions and notices -------------------------------------------------------------

bool nelvbtns::ask(const QString& row)
{
    return forms::messages::ask(form_.nelv1, row, &form_);
}

void nelvbtns::tell(const QString& row)
{
    forms::messages::tell(form_.nelv1, row, forms::notice_icon::information, &form_);
}

void nelvbtns::notify(const QString& caption, const QString& text)
{
    forms::messages::tell(caption, text, forms::notice_icon::warning, &form_, form_.form_name());
}

void nelvbtns::show_error_list(const QString& text)
{
    // The bar rings even when the bell is off.
    m_errormsg::show_messages(text, true, form_.form_name(), &form_);
}

void nelvbtns::close_error_list()
{
    m_errormsg::release_window();
}
