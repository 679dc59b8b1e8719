#include "framework/forms/form_control.h"

#include <algorithm>
#include <memory>
#include <climits>
#include <optional>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <QChildEvent>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "framework/error_handler.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

Q_LOGGING_CATEGORY(lc_forms, "hq.forms")

namespace forms {

form_control::~form_control() = default;

QString form_control::name() const
{
    return widget()->objectName();
}

QString form_control::display_text() const
{
    const xbase::value v = value();
    if (v.is_null())
        return {};
    return v.is_text() ? v.text() : xbase::to_text(v);
}

namespace {

// The control a kept walk visits and the form it lives on, as the walk's list knows it: its
// form() asks no widget while it is being visited.
struct walked {
    const form_control* control = nullptr;
    nelvform* form = nullptr;
};
walked visited;

}  // namespace

nelvform* form_control::form() const
{
    if (this == visited.control)
        return visited.form;
    QWidget* w = const_cast<QWidget*>(widget())->parentWidget();
    if (found_form_) {
        size_t i = 0;
        while (i < found_path_.size() && w == found_path_[i]) {
            w = w->parentWidget();
            ++i;
        }
        // still a form: one that is being destroyed is none any more, as the walk finds
        if (i == found_path_.size() && w == found_form_.data())
            if (auto* f = qobject_cast<nelvform*>(w))
                return f;
    }
    found_path_.clear();
    for (; w; w = w->parentWidget()) {
        if (auto* f = qobject_cast<nelvform*>(w)) {
            found_form_ = f;
            return f;
        }
        found_path_.push_back(w);
    }
    found_form_ = nullptr;
    found_path_.clear();
    return nullptr;
}

const form_control::source_parts& form_control::parts() const
{
    if (parts_.from == control_source)  // the first time too: blank parts are an empty binding's
        return parts_;
    source_parts p;
    p.from = control_source;
    p.bound = !control_source.trimmed().isEmpty();
    const int dot = int(control_source.indexOf(u'.'));
    p.has_alias = dot >= 0;
    if (p.has_alias)
        p.alias = control_source.left(dot).trimmed();
    p.field = (dot < 0 ? control_source : control_source.mid(dot + 1)).trimmed().toLower();
    parts_ = std::move(p);
    found_cursors_ = 0;  // another alias, another field
    found_index_ = -1;
    return parts_;
}

db::cursor* form_control::source_cursor() const
{
    nelvform* f = form();
    const source_parts& p = parts();
    if (!f || !p.bound)
        return nullptr;
    if (!p.has_alias)
        return f->selected();
    db::session& s = f->session();
    const unsigned long long opened = s.cursors_number();
    if (found_session_ != &s || found_cursors_ != opened || found_cursors_ == 0) {
        found_cursor_ = f->cursor(p.alias);
        found_session_ = &s;
        found_cursors_ = opened;
    }
    return found_cursor_;
}

QString form_control::source_field() const { return parts().field; }

xbase::value form_control::value_in(db::cursor& c) const
{
    if (c.eof() || c.bof())
        return xbase::value::null();
    const QString& field = parts().field;
    const db::table_def& def = c.def();
    // The name kept shares the definition's characters: while the definition's name there
    // still holds them, it is the name that was found (a name changed takes characters of
    // its own).
    int f = found_index_;
    if (found_def_ != &def || f < 0 || f >= def.field_count() || def.field(f).name.constData() != found_name_.constData()) {
        f = def.field_index(field);
        found_def_ = &def;
        found_index_ = f;
        found_name_ = f < 0 ? QString() : def.field(f).name;
    }
    return f < 0 ? xbase::value::null() : c.get(f);
}

xbase::value form_control::source_value() const
{
    db::cursor* c = source_cursor();
    return c ? value_in(*c) : xbase::value::null();
}

void form_control::show_value(xbase::value v)
{
    if (!keeps_shown_) {
        set_value(v);
    } else if (!showing_ || !(v == shown_) || look() != shown_look_) {
        set_value(v);
        // after the widget's own change signals, which forget what it showed
        shown_ = std::move(v);
        shown_look_ = look();
        showing_ = true;
    }
}

void form_control::refresh()
{
    if (db::cursor* c = source_cursor())
        show_value(value_in(*c));
    on_refresh();
}

std::optional<QString> number_range_refusal(const db::field_def& f, const xbase::value& v)
{
    if (f.type != xbase::kind::number || !v.is_numeric())
        return std::nullopt;
    const auto nines = [&](bool negative) {
        const int digits = std::max(0, f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - (negative ? 1 : 0));
        QString t = QString(std::max(digits, 1), digits > 0 ? u'9' : u'0');
        if (f.decimals > 0)
            t += u'.' + QString(f.decimals, u'9');
        return xbase::decimal::parse(t).value_or(xbase::decimal());
    };
    const xbase::decimal n = v.number().round(f.decimals), high = nines(false), low = -nines(true);
    if (n <= high && n >= low)
        return std::nullopt;
    const QString picture = QStringLiteral("999,999,999,999,999") + (f.decimals > 0 ? u'.' + QString(f.decimals, u'9') : QString());
    return QStringLiteral("The value must lie between %1 and %2.")
        .arg(xbase::transform(xbase::value(low), picture).trimmed(), xbase::transform(xbase::value(high), picture).trimmed());
}

bool form_control::write_source()
{
    db::cursor* c = source_cursor();
    if (!c)
        return true;
    if (c->eof() || c->bof())
        return false;
    const int f = c->field_index(source_field());
    if (f < 0)
        return false;
    // a number beyond its field is refused here, in words, before the store refuses it
    if (const std::optional<QString> range = number_range_refusal(c->def().field(f), value()))
        return refuse(*range);
    try {
        c->replace(f, value());
    } catch (const db::error& e) {
        return refuse(e);
    }
    return true;
}

QString form_control::rule_field() const
{
    if (!control_source.trimmed().isEmpty())
        return source_field();
    const QString n = name();
    if (!n.startsWith(QLatin1String("i_"), Qt::CaseInsensitive))
        return {};
    return n.mid(2).left(10).toLower();
}

bool form_control::refuse(const QString& message)
{
    nelvform* f = form();
    if (f) {
        nelv& n = f->nelv1;
        const QString field = rule_field();
        if (!field.isEmpty() && !n.field_in_error(QStringLiteral("i_") + field))
            n.add_finding(field, message, n.errorp);
        if (!field.isEmpty())
            set_in_error(true);
    }
    QString text = message;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QStringLiteral("\r\n");
    m_errormsg::show_messages(text, false, f ? f->form_name() : name(), f ? static_cast<QWidget*>(f) : widget());
    // the user goes on typing where the value was refused: the list does not keep the focus
    if (QWidget* top = widget()->window(); top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    return false;
}

bool form_control::refuse(const std::exception& ex)
{
    const auto* e = dynamic_cast<const db::error*>(&ex);
    if (!e || !e->expected()) {
        framework::error_handler::raise(framework::error_from(ex, name()));
        return false;
    }
    return refuse(e->cause().isEmpty() ? e->message() : e->cause());
}

void form_control::apply_edit_state(bool enabled, bool /*read_only*/)
{
    widget()->setEnabled(enabled);
}

void form_control::set_in_error(bool on)
{
    if (on == in_error_)
        return;
    in_error_ = on;
    QWidget* w = widget();
    if (on) {
        const long long c = framework::g().inst.g_errorcol;  // BGR as the settings store it
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)));
        w->setPalette(p);
    } else {
        w->setPalette(QPalette());
    }
}

void form_control::show_error_mark(const nelv& n)
{
    set_in_error(!n.errorf.isEmpty() && n.field_in_error(name()));
}

form_control* control_of(QObject* o)
{
    // The cast from a widget to its control crosses the class tree, which the runtime walks
    // at every call: a page's refresh asks it of every widget of the page. In an object of
    // one class the control part stands at one distance from the object part, so that
    // distance is kept per class (by the class's type information) once a cast found it.
    if (!o)
        return nullptr;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> distance;
    constexpr std::ptrdiff_t none = PTRDIFF_MAX;
    const std::type_info* t = &typeid(*o);
    auto it = distance.find(t);
    if (it == distance.end()) {
        form_control* c = dynamic_cast<form_control*>(o);
        it = distance.emplace(t, c ? reinterpret_cast<char*>(c) - reinterpret_cast<char*>(o) : none).first;
    }
    return it->second == none ? nullptr : reinterpret_cast<form_control*>(reinterpret_cast<char*>(o) + it->second);
}

namespace {

// Children in the order the bar visits them; a page frame gives its pages in tab order
// (its stacked widget's own order may differ after pages were moved).
QList<QObject*> walk_children(QObject* o)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
        QList<QObject*> pages;
        for (int i = 0; i < tabs->count(); ++i)
            pages.append(tabs->widget(i));
        return pages;
    }
    return o->children();
}

// Whether the walk goes on into a control's widgets: a grid's, a combo box's and a spinner's
// inner widgets are no controls of the form.
bool holds_controls(const form_control& c)
{
    const control_kind k = c.kind();
    return k != control_kind::grid && k != control_kind::combo_box && k != control_kind::spinner;
}

bool walk(QObject* o, const std::function<bool(form_control&)>& visit)
{
    // A copy of the children, shared with the object's own list while neither changes: read
    // through a const list, not detached into a list of its own at the loop's begin.
    const QList<QObject*> children = walk_children(o);
    for (QObject* child : children) {
        // (a widget deleting its children holds a null in its list for each one gone)
        if (!child || !child->isWidgetType())
            continue;
        if (form_control* c = control_of(child)) {
            if (!visit(*c))
                return false;
            if (!holds_controls(*c))
                continue;
        }
        if (!walk(child, visit))
            return false;
    }
    return true;
}

}  // namespace

void walk_controls(QObject* root, const std::function<bool(form_control&)>& visit)
{
    if (root)
        walk(root, visit);
}

namespace {

// The controls below one root in the walk's order, as the walk of the widgets found them.
// The list is watched: every widget the walk entered or passed tells it of a child widget
// added, of any child removed and of being raised or lowered among its siblings (the events
// Qt sends for each; the root's and a page's own place count for nothing), and a page
// frame's pages are compared at each use (a tab inserted, removed or moved leaves its pages'
// parents as they were).
class kept_walk final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ChildAdded:
            // a widget below one, and not the timers, layouts and actions widgets make
            if (static_cast<QChildEvent*>(e)->child()->isWidgetType())
                stale_ = true;
            break;
        case QEvent::ChildRemoved:  // a widget being destroyed no longer says it is one
            stale_ = true;
            break;
        case QEvent::ZOrderChange:
            // a raise moves the widget among its parent's children; the walk takes the root's
            // and a page frame's pages in their own order (the page turn raises its page)
            if (watched != root_ && !is_page(watched))
                stale_ = true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

    void walk(QWidget* root, const std::function<bool(form_control&)>& visit)
    {
        if (stale_ || !frames_hold())
            build(root);
        // (a visit that adds or removes controls marks the list for the next walk, which may
        // be one the visit runs itself; a control destroyed meanwhile is passed over)
        const std::shared_ptr<const std::vector<entry>> controls = controls_;
        nelvform* const root_form = form_at(root);
        const walked outer = visited;
        struct restore {
            const walked& outer;
            ~restore() { visited = outer; }
        } restore_outer{outer};
        for (const entry& e : *controls) {
            // a widget being destroyed is passed over from the moment its control part is gone
            // (its class is then the widget's base): a walk its destruction sets off (an
            // event a base's destructor sends, a child's destructor) comes before the list is
            // told, and a widget deleting its children tells it nothing
            const QWidget* const w = e.widget.data();
            if (!w || typeid(*w) != *e.type)
                continue;
            // a form below root is watched as the controls are: while its controls stand, it
            // does; one being destroyed is no form any more, as form()'s climb finds
            visited = {e.control, e.form ? qobject_cast<nelvform*>(e.form) : root_form};
            if (!visit(*e.control))
                return;
        }
    }

private:
    struct entry {
        QPointer<QWidget> widget;
        form_control* control;
        QWidget* form;  // the form below root the control lives on; nullptr: root's form
        const std::type_info* type;  // the widget's class when the list was taken
    };

    // The form `w` is or lives on, climbed once a walk (root's parents are not watched).
    static nelvform* form_at(QWidget* w)
    {
        for (; w; w = w->parentWidget())
            if (auto* f = qobject_cast<nelvform*>(w))
                return f;
        return nullptr;
    }
    struct frame {
        QPointer<QTabWidget> tabs;
        std::vector<QWidget*> pages;
    };

    // A page of one of the page frames the walk entered.
    bool is_page(const QObject* o) const
    {
        for (const frame& f : frames_)
            if (std::find(f.pages.begin(), f.pages.end(), o) != f.pages.end())
                return true;
        return false;
    }

    bool frames_hold() const
    {
        for (const frame& f : frames_) {
            if (!f.tabs || f.tabs->count() != int(f.pages.size()))
                return false;
            for (int i = 0; i < f.tabs->count(); ++i)
                if (f.tabs->widget(i) != f.pages[size_t(i)])
                    return false;
        }
        return true;
    }

    void build(QWidget* root)
    {
        auto controls = std::make_shared<std::vector<entry>>();
        frames_.clear();
        stale_ = false;
        root_ = root;
        root->installEventFilter(this);
        enter(root, nullptr, *controls);
        controls_ = std::move(controls);
    }

    void enter(QObject* o, QWidget* form, std::vector<entry>& controls)
    {
        if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
            frame f{tabs, {}};
            for (int i = 0; i < tabs->count(); ++i)
                f.pages.push_back(tabs->widget(i));
            frames_.push_back(f);
        }
        const QList<QObject*> children = walk_children(o);
        for (QObject* child : children) {
            if (!child || !child->isWidgetType())  // (nulls: as walk's)
                continue;
            auto* w = static_cast<QWidget*>(child);
            w->installEventFilter(this);
            if (form_control* c = control_of(child)) {
                controls.push_back({w, c, form, &typeid(*w)});
                if (!holds_controls(*c))
                    continue;
            }
            enter(child, qobject_cast<nelvform*>(w) ? w : form, controls);
        }
    }

    std::shared_ptr<const std::vector<entry>> controls_;
    std::vector<frame> frames_;
    const QObject* root_ = nullptr;
    bool stale_ = true;
};

// The roots that keep a list of their controls, each with its list.
std::unordered_map<const QWidget*, kept_walk*>& kept_walks()
{
    static std::unordered_map<const QWidget*, kept_walk*> kept;
    return kept;
}

}  // namespace

void walk_kept_controls(QWidget* root, const std::function<bool(form_control&)>& visit)
{
    if (!root)
        return;
    kept_walk*& k = kept_walks()[root];
    if (!k) {
        k = new kept_walk;
        QObject::connect(root, &QObject::destroyed, k, [k, root] {
            kept_walks().erase(root);
            k->deleteLater();
        });
    }
    k->walk(root, visit);
}

void refresh_controls(QWidget* root)
{
    walk_kept_controls(root, [](form_control& c) {
        c.refresh();
        return true;
    });
}

form_control* find_control(QObject* root, const QString& name)
{
    form_control* found = nullptr;
    const auto named = [&](form_control& c) {
        if (c.name().compare(name, Qt::CaseInsensitive) == 0)
            found = &c;
        return !found;
    };
    // a root whose refreshes keep its list of controls is sought through the list, in the
    // same order, rather than by a walk of every widget below it
    auto* const widget = root && root->isWidgetType() ? static_cast<QWidget*>(root) : nullptr;
    if (widget && kept_walks().count(widget))
        walk_kept_controls(widget, named);
    else
        walk_controls(root, named);
    return found;
}

form_control* kept_control::find(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (widget_ && root->isAncestorOf(widget_) && widget_->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return control_;
    control_ = find_control(root, name);
    widget_ = control_ ? control_->widget() : nullptr;
    return control_;
}

bool is_input_control(const form_control& c)
{
    switch (c.kind()) {
    case control_kind::check_box:
    case control_kind::text_box:
    case control_kind::spinner:
    case control_kind::combo_box:
    case control_kind::object:
    case control_kind::command_button: {
        const QString name = c.name();
        if (!c.input_name_checked_ || name != c.input_name_) {
            c.input_named_ = name.contains(QLatin1String("i_"), Qt::CaseInsensitive);
            c.input_name_ = name;
            c.input_name_checked_ = true;
        }
        return c.input_named_;
    }
    default:
        return false;
    }
}

QTabWidget* find_page_frame(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QTabWidget* t : root->findChildren<QTabWidget*>())
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

namespace {

bool reachable(form_control& c)
{
    const QWidget* w = c.widget();
    return w->isEnabled() && !w->isHidden();
}

}  // namespace

bool enter(form_control& c)
{
    if (!reachable(c) || !c.when())
        return false;
    c.got_focus();
    return true;
}

void set(form_control& c, const xbase::value& v)
{
    c.set_value(v);
    c.interactive_change();
}

bool rule_holds(form_control& c)
{
    if (!is_input_control(c))
        return true;
    const control_kind k = c.kind();
    if (k != control_kind::text_box && k != control_kind::combo_box && k != control_kind::spinner)
        return true;
    nelvform* f = c.form();
    const QString field = c.rule_field();
    if (!f || field.isEmpty())
        return true;
    nelv& n = f->nelv1;
    if (!n.readcheck(field))
        return true;
    const db::cursor& rule = n.c_check();
    const QString type = xbase::alltrim(rule.text(QStringLiteral("checktype")));
    const bool range = xbase::alltrim(rule.text(QStringLiteral("range"))) == QLatin1String("Y");
    if (type != QLatin1String("IL") && type != QLatin1String("NL") && !range)
        return true;
    const xbase::value v = c.rule_value();
    if (v.is_null() || (v.is_text() && xbase::alltrim(v.text()).isEmpty()) || (v.is_date() && v.as_date().empty()) ||
        (v.is_datetime() && v.as_datetime().empty()))
        return true;
    // the form's own findings of its last save stay as they are
    const QString m = n.errorm, fs = n.errorf, p = n.errorp;
    n.clear_errors();
    n.check(field, v);
    const bool broken = n.error_st;
    QString message = n.errorm;
    n.errorm = m;
    n.errorf = fs;
    n.errorp = p;
    if (!broken)
        return true;
    while (message.endsWith(u'\n') || message.endsWith(u'\r'))
        message.chop(1);
    return c.refuse(message);
}

bool confirm(form_control& c)
{
    if (const QString why = c.refusal(); !why.isEmpty())
        return c.refuse(why);
    if (!rule_holds(c))
        return false;
    if (!c.write_source())
        return false;
    if (!c.valid())
        return false;
    // taken: a mark of an earlier refusal goes
    if (c.in_error())
        if (nelvform* f = c.form(); f && !c.rule_field().isEmpty()) {
            QStringList kept;
            for (const QString& x : f->nelv1.errorf.split(u';', Qt::SkipEmptyParts))
                if (x.trimmed().compare(c.rule_field(), Qt::CaseInsensitive) != 0)
                    kept << x;
            f->nelv1.errorf = kept.isEmpty() ? QString() : kept.join(u';') + u';';
            c.set_in_error(false);
        }
    c.lost_focus();
    return true;
}

bool input(form_control& c, const xbase::value& v)
{
    if (!enter(c))
        return false;
    set(c, v);
    return confirm(c);
}

}  // namespace forms
