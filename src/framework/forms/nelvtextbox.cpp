#include "framework/forms/nelvtextbox.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QRegularExpression>
#include <QValidator>

#include <QKeyEvent>

#include "framework/forms/edit_menu.h"
#include "framework/forms/m_calendar.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelv_calendar_container.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/user_steps.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/xbase/plain_text.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

// What is typed, pasted or dropped into the box loses its control characters at once.
class plain_input : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString kept = nelvtextbox::without_controls(input);
        if (kept.size() != input.size()) {
            pos = int(nelvtextbox::without_controls(input.left(pos)).size());
            input = kept;
        }
        return Acceptable;
    }
};

}  // namespace

nelvtextbox::nelvtextbox(const QString& name, QWidget* parent, const QString& source) : QLineEdit(parent)
{
    setObjectName(name);
    control_source = source;
    setValidator(new plain_input(this));
    keep_shown();
    connect(this, &QLineEdit::textChanged, this, [this] { forget_shown(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { forget_shown(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { forget_shown(); });
}

quint64 nelvtextbox::look() const
{
    // The box's own shape and the display settings its dates and numbers follow.
    const framework::display_settings set = framework::settings();
    quint64 k = quint64(value_kind) | quint64(date_only) << 4 | quint64(blank_zero) << 5 | quint64(set_up_) << 6
                | quint64(decimals & 0x1f) << 7 | quint64(alignright & 0xff) << 12 | quint64(set.values.date_format & 0xf) << 20
                | quint64(set.values.century) << 24 | quint64(set.seconds) << 25 | quint64(set.twelve_hours) << 26;
    return k | quint64(set.values.date_mark.unicode()) << 27 | quint64(set.values.point.unicode()) << 43;
}

nelvtextbox::~nelvtextbox() { calendar_kill(); }

bool nelvtextbox::is_date_box() const
{
    return value_kind == xbase::kind::date || value_kind == xbase::kind::datetime;
}

void nelvtextbox::setup()
{
    set_up_ = true;
    if (db::cursor* c = source_cursor()) {
        const int f = c->field_index(source_field());
        if (f >= 0) {
            const db::field_def& d = c->def().field(f);
            value_kind = d.type;
            decimals = d.decimals;
            field_width = d.type == xbase::kind::text ? d.width : 0;
        }
    }
    // One more than the field holds; the key guard keeps typing within the width.
    const int width = typed_width > 0 && (field_width == 0 || typed_width < field_width) ? typed_width : field_width;
    setMaxLength(width > 0 ? width + 1 : 32767);
    calendar_enable();
    if (alignright != 0 || value_kind == xbase::kind::number || value_kind == xbase::kind::integer ||
        value_kind == xbase::kind::currency)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

xbase::value nelvtextbox::value() const
{
    const framework::display_settings set = framework::settings();
    const QString t = text();
    switch (value_kind) {
    case xbase::kind::number:
    case xbase::kind::currency:
        return xbase::value(xbase::val(t, set.values));
    case xbase::kind::integer:
        return xbase::value::integer(xbase::val(t, set.values).to_int());
    case xbase::kind::date:
        if (t == shown_text_ && (shown_value_.is_date() || shown_value_.is_datetime()))
            return shown_value_.is_date() ? shown_value_ : xbase::value(shown_value_.as_datetime().to_date());
        return xbase::value(xbase::ctod(t, set.values));
    case xbase::kind::datetime:
        if (t == shown_text_ && (shown_value_.is_date() || shown_value_.is_datetime())) {
            const xbase::datetime kept = shown_value_.is_datetime() ? shown_value_.as_datetime()
                                                                    : xbase::datetime::from_parts(shown_value_.as_date());
            return xbase::value(date_only && !kept.empty() ? xbase::datetime::from_parts(kept.to_date()) : kept);
        }
        if (date_only) {
            const xbase::date d = xbase::ctod(t, set.values);
            return xbase::value(d.empty() ? xbase::datetime() : xbase::datetime::from_parts(d));
        }
        return xbase::value(xbase::ctot(t, set.values));
    default:
        return xbase::value(without_controls(t));
    }
}

void nelvtextbox::set_value(const xbase::value& v)
{
    if (!set_up_)
        setup();
    QString t;
    if (v.is_date()) {
        value_kind = xbase::kind::date;
        t = v.as_date().empty() ? QString() : framework::date_text(v.as_date());
    } else if (v.is_datetime()) {
        value_kind = xbase::kind::datetime;
        if (v.as_datetime().empty())
            t.clear();
        else
            t = date_only ? framework::date_text(v.as_datetime().to_date()) : framework::datetime_text(v.as_datetime());
    } else if (v.is_numeric()) {
        if (value_kind == xbase::kind::text)
            value_kind = v.type();
        if (!(blank_zero && v.number().is_zero())) {
            t = xbase::alltrim(xbase::str(v.number(), 30, decimals));
            const QChar point = framework::settings().values.point;
            if (point != u'.')
                t.replace(u'.', point);
        }
    } else if (v.is_text()) {
        // A right-aligned code shows without its leading blanks (the box aligns it), so that a
        // box holding a full-width blank number still takes what is typed; leaving it pads
        // the code again.
        t = without_controls(alignright != 0 ? xbase::alltrim(v.text()) : xbase::rtrim(v.text()));
    }
    if (v.is_date() || v.is_datetime()) {
        shown_value_ = v;
        shown_text_ = t;
    } else {
        shown_value_ = xbase::value();
        shown_text_.clear();
    }
    // The box laid out again for the text it shows already would change nothing a user sees:
    // it is left alone where setting it would also drop no edit, undo step or selection.
    if (t != text() || !inputMask().isEmpty() || isModified() || isUndoAvailable() || isRedoAvailable() || hasSelectedText())
        setText(t);
    setCursorPosition(0);
}

void nelvtextbox::on_refresh()
{
    if (!set_up_)
        setup();
    if (nelvform* f = form())
        show_error_mark(f->nelv1);
}

void nelvtextbox::alignr()
{
    if (alignright == 0 || value_kind != xbase::kind::text)
        return;
    const QString t = QString(33, u' ') + xbase::alltrim(text());
    setText(t.right(alignright));
}

namespace {

// The text row `name` of the box's form (its own or the installation's), else `fallback`,
// followed by what was typed.
QString refused(const nelvtextbox& box, const char* name, const QString& fallback)
{
    nelvform* f = box.form();
    QString message = fallback;
    if (f && f->nelv1.readlabel(QStringLiteral("FC"), QString::fromLatin1(name)))
        message = xbase::rtrim(f->nelv1.c_label().text(QStringLiteral("errorm")));
    return message + QStringLiteral(" (") + box.text().trimmed() + u')';
}

}  // namespace

QString nelvtextbox::without_controls(const QString& t) { return xbase::without_controls(t); }

QString nelvtextbox::refusal() const
{
    if (is_date_box()) {
        // Blanks and the format's separators are the empty date; anything else must read as
        // a date (and a time) of the calendar.
        const QString t = text();
        if (std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return {};
        const xbase::value v = value();
        if ((v.is_date() && !v.as_date().empty()) || (v.is_datetime() && !v.as_datetime().empty()))
            return {};
        return refused(*this, "msgdate", QStringLiteral("Please type a date of the calendar."));
    }
    if (value_kind != xbase::kind::number && value_kind != xbase::kind::currency && value_kind != xbase::kind::integer)
        return {};
    const framework::display_settings set = framework::settings();
    QString t = text().trimmed();
    if (t.isEmpty())
        return {};
    if (!set.values.separator.isNull() && set.values.separator != set.values.point)
        t.remove(set.values.separator);
    if (set.values.point != u'.')
        t.replace(set.values.point, u'.');
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    if ((value_kind == xbase::kind::integer ? whole : number).match(t).hasMatch())
        return {};
    return refused(*this, "msgnumber", QStringLiteral("Please type a number."));
}

xbase::value nelvtextbox::rule_value() const
{
    // a right-aligned code is judged as the field will keep it
    if (alignright != 0 && value_kind == xbase::kind::text)
        return xbase::value((QString(33, u' ') + xbase::alltrim(text())).right(alignright));
    return value();
}

bool nelvtextbox::valid()
{
    if (alignright != 0 && value_kind == xbase::kind::text) {
        alignr();
        // The aligned text is what the field keeps; the box shows it as a refresh does.
        const bool ok = write_source();
        setText(xbase::alltrim(text()));
        return ok;
    }
    return true;
}

xbase::value nelvtextbox::hot_key_value(QChar letter) const
{
    if (!is_date_box())
        return xbase::value::null();
    const bool german = framework::g().inst.g_language == QLatin1String("D ");
    const QString keys = german ? QStringLiteral("jhmg") : QStringLiteral("ntwy");
    const int which = keys.indexOf(letter.toLower());
    if (which < 0)
        return xbase::value::null();
    const bool datetime = value_kind == xbase::kind::datetime;
    if (which == 0)
        return !datetime   ? xbase::value(os::clock::today())
               : date_only ? xbase::value(xbase::datetime::from_parts(os::clock::today()))
                           : xbase::value(os::clock::now_value());
    const int shift = which == 1 ? 0 : which == 2 ? 1 : -1;
    const xbase::date day = os::clock::hotel_day(framework::g().inst.g_hotelday).add_days(shift);
    return datetime ? xbase::value(xbase::datetime::from_parts(day)) : xbase::value(day);
}

bool nelvtextbox::refuses_typing(const QKeyEvent* e) const
{
    // an input mask holds its own places (and its literals, "999%"), and takes no more
    if (maxLength() <= 0 || maxLength() >= 32767 || !inputMask().isEmpty())
        return false;
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127)
        return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // a typed key replaces the selected text, so a box with a selection is never full
    if (hasSelectedText())
        return false;
    const bool full_at_caret = cursorPosition() >= maxLength() - 1;
    const bool full = xbase::rtrim(text()).size() >= maxLength() - 1;
    return full_at_caret || full;
}

void nelvtextbox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backspace && cursorPosition() == 0 && !hasSelectedText()) {
        e->accept();
        return;
    }
    if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const xbase::value hot = hot_key_value(e->text().at(0));
        if (!hot.is_null()) {
            e->accept();
            forms::set(*this, hot);
            // As if Tab was pressed: Valid and the next box's entry run as usual.
            focusNextChild();
            return;
        }
        if (refuses_typing(e)) {
            e->accept();
            forms::messages::bell();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void nelvtextbox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    select = true;
    forms::user_steps::focus_in(*this, e);
}

void nelvtextbox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (forms::user_steps::focus_out(*this, e))
        setCursorPosition(0);
}

void nelvtextbox::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (!select)
        return;
    select = false;
    if (is_date_box() && xbase::alltrim(text()).isEmpty())
        setCursorPosition(0);
    else if (alignright != 0 || value_kind == xbase::kind::number || value_kind == xbase::kind::integer ||
             value_kind == xbase::kind::currency || field_width == 1)
        selectAll();  // a one-character code is typed over, as the box has no room beside it
}

void nelvtextbox::calendar_enable()
{
    if (is_date_box() && calendar_enabled) {
        if (!calendar_button) {
            calendar_button = new nelv_calendar_container(this);
            place_strip();
            calendar_button->show();
        }
    } else if (calendar_button) {
        delete calendar_button;
        calendar_button = nullptr;
        setTextMargins(0, 0, 0, 0);
    }
}

void nelvtextbox::place_strip()
{
    if (!calendar_button)
        return;
    // The strip sits inside the box's right end, so that the form's layouts place the two
    // as one.
    const int h = height();
    const int w = calendar_button->width_for(h);
    calendar_button->setGeometry(QLineEdit::width() - w, 0, w, h);
    setTextMargins(0, 0, w, 0);
}

void nelvtextbox::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    place_strip();
}

void nelvtextbox::calendar_button_pressed()
{
    if (calendar) {
        calendar->show();
        calendar->raise();
        calendar->activateWindow();
        return;
    }
    m_calendar::open_for(this, prompt_text(), value());
}

void nelvtextbox::calendar_kill()
{
    if (calendar_enabled && calendar)
        calendar->close();
}

QString nelvtextbox::prompt_text() const
{
    QWidget* host = parentWidget();
    if (!host)
        return {};
    const QString field = objectName().mid(2);
    forms::form_control* p = forms::find_control(host, field);
    if (!p || p->widget() == this)
        return {};
    QString t = xbase::alltrim(p->display_text());
    if (t.endsWith(u':'))
        t.chop(1);
    return t;
}

// The right click offers the editing commands of the Edit pad on this field.
void nelvtextbox::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    forms::edit_menu::popup015(QStringLiteral(" "), this, e->globalPos());
}
