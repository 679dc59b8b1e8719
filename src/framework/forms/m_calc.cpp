/*
 * Keeps a running total in a small tool window. operand1 is the total so far, operand2 the number
 * being typed (unset when none is begun) and operation the sign between them. keyPressEvent()
 * turns keys into character codes for keypress(); handle_enterpressed() then works operand2 into
 * operand1 and adds a finished line to displaybuffer. Enter with no number begun writes the total
 * to the calling field and closes the window.
 */
#include "framework/forms/m_calc.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "framework/forms/form_control.h"
#include "framework/forms/nelv_calc_controls.h"
#include "framework/globals.h"
#include "platform/xbase/convert.h"

namespace {

// An empty setting falls back to "."; of a longer one only the first character counts.
QChar point() { return framework::g().inst.g_point.isEmpty() ? u'.' : framework::g().inst.g_point.at(0); }

}  // namespace

m_calc* m_calc::open_for(const QString& amount, forms::form_control* field)
{
    auto* c = new m_calc(amount, field);
    c->start();
    c->show();
    c->raise();
    c->activateWindow();
    return c;
}

m_calc::m_calc(const QString& amount, forms::form_control* field, QWidget* parent)
    : nelvform(QStringLiteral("m_calc"), parent)
{
    // With lorgfirm off, forms::house_refresh() is false for this form.
    lorgfirm = false;
    // The window deletes itself on closing, so the pointer open_for() returns must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlag(Qt::Tool, true);
    if (field)
        calling_textbox = field->widget();
    // Going through a number gives the amount its standard form: with "," as the point, "12,5"
    // becomes "12,50".
    operand1 = text_of(number_of(amount.trimmed()));

    calc_sum = new QLineEdit(this);
    calc_sum->setObjectName(QStringLiteral("calc_sum"));
    calc_sum->setReadOnly(true);
    calc_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    calc_sum->setFocusPolicy(Qt::NoFocus);
    calc_display = new QPlainTextEdit(this);
    calc_display->setObjectName(QStringLiteral("calc_display"));
    calc_display->setReadOnly(true);
    calc_display->setFocusPolicy(Qt::NoFocus);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    calc_display->setFont(mono);
    calc_sum->setFont(mono);
    calc_control = new nelv_calc_controls(*this, this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(calc_sum);
    v->addWidget(calc_display, 1);
    v->addWidget(calc_control);
    setFocusPolicy(Qt::StrongFocus);
    set_designed_size(200, 300);
    show_state();
}

QString m_calc::text_of(const xbase::decimal& d) const
{
    // Amounts wider than ten characters are shown whole rather than as stars.
    QString t = xbase::alltrim(xbase::str(d, 20, 2));
    t.replace(u'.', point());
    return t;
}

xbase::decimal m_calc::number_of(const QString& t) const
{
    QString plain = t;
    if (point() != u'.') {
        // The grouping dots must go before the point is replaced: "1.234,50" becomes "1234,50",
        // then "1234.50". The other way round the decimal point would be removed too.
        plain.remove(u'.');
        plain.replace(point(), u'.');
    }
    return xbase::val(plain);
}

QChar m_calc::sign() const
{
    static const char signs[] = {'+', '/', '*', '-'};
    // operation 1 to 4 stands for + / * -, the order used in keypress() and handle_enterpressed().
    return QLatin1Char(signs[std::clamp(operation, 1, 4) - 1]);
}

void m_calc::show_state()
{
    calc_sum->setText(operand1);
    calc_display->setPlainText(displaybuffer);
    // Setting the text scrolls back to the top, so the newest line is brought into view again.
    calc_display->verticalScrollBar()->setValue(calc_display->verticalScrollBar()->maximum());
}

void m_calc::keypress(int code)
{
    if (code >= 48 && code <= 57) {
        // The first digit opens operand2 and puts a sign and a blank on display. Those two
        // characters are the + 2 in the later chops, so display and operand2 must grow together.
        if (!operand2) {
            operand2 = QString();
            displaybuffer += sign();
            displaybuffer += u' ';
        }
        *operand2 += QChar(code);
        displaybuffer += QChar(code);
    } else if ((code == 44 || code == 46) && QChar(code) == point()) {
        if (decimalpoint)
            return;
        if (!operand2) {
            operand2 = QString();
            displaybuffer += sign();
            displaybuffer += u' ';
        }
        decimalpoint = true;
        *operand2 += QChar(code);
        displaybuffer += QChar(code);
    } else if (code == 43 || code == 45 || code == 42 || code == 47) {
        choose_operation(code == 43 ? 1 : code == 47 ? 2 : code == 42 ? 3 : 4);
        return;
    } else if (code == 13) {
        if (operand2)
            handle_enterpressed();
        else
            write_back();
        return;
    } else if (code == 127) {
        handle_backspace();
    } else if (code == 27) {
        reset();
    } else {
        return;
    }
    show_state();
}

void m_calc::choose_operation(int op)
{
    // A number already typed is worked in with the old sign before the new one takes over: 10,
    // then + 5, then * gives 15 first.
    if (operand2) {
        handle_enterpressed();
        handle_backspace();
        decimalpoint = false;
    }
    operation = op;
    operation_chosen_ = true;
    setcolors();
}

void m_calc::setcolors()
{
    calc_control->setcolors(operation_chosen_ ? operation : 0);
}

void m_calc::handle_enterpressed()
{
    if (!operand2)
        return;
    const xbase::decimal a = number_of(operand1);
    const xbase::decimal b = number_of(*operand2);
    xbase::decimal r;
    try {
        switch (operation) {
        case 2:
            // The exception ends in the catch below, which resets the calculator to zero.
            if (b.is_zero())
                throw std::domain_error("division by zero");
            r = a / b;
            break;
        case 3: r = a * b; break;
        case 4: r = a - b; break;
        default: r = a + b; break;
        }
        // Rounded here so that the next step goes on from the same two decimals that are shown.
        r = r.round(2);
    } catch (const std::exception&) {
        reset();
        return;
    }
    // The typed characters (sign, blank, digits) give way to the finished line.
    displaybuffer.chop(int(operand2->size()) + 2);
    // Padded to ten characters, so the amounts line up in the fixed-width font.
    QString operand = xbase::str(b, 10, 2);
    operand.replace(u'.', point());
    displaybuffer += sign() + operand + QLatin1Char('\n');
    operand1 = text_of(r);
    operand2.reset();
    decimalpoint = false;
    show_state();
}

void m_calc::handle_backspace()
{
    // Takes back the whole number, not one digit: "+ 12" is removed as 2 + 2 characters.
    if (operand2) {
        displaybuffer.chop(int(operand2->size()) + 2);
        operand2.reset();
    }
    decimalpoint = false;
    show_state();
}

void m_calc::reset()
{
    // The chosen operation outlasts a reset.
    operand1 = text_of(xbase::decimal(0));
    operand2.reset();
    displaybuffer.clear();
    decimalpoint = false;
    show_state();
}

void m_calc::write_back()
{
    // Without a control to write to, the total is dropped and the window just closes.
    if (forms::form_control* c = forms::control_of(calling_textbox.data()))
        forms::input(*c, xbase::value(number_of(operand1)));
    close();
}

void m_calc::keyPressEvent(QKeyEvent* e)
{
    int code = 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 13; break;
    case Qt::Key_Backspace: code = 127; break;
    case Qt::Key_Escape: code = 27; break;
    default:
        if (!e->text().isEmpty())
            code = e->text().at(0).unicode();
    }
    // Keys without text, such as Shift alone, leave the code at 0 and do nothing.
    if (code)
        keypress(code);
    e->accept();
}

void m_calc::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    // Losing activation closes the calculator without writing back; the visibility test ignores
    // changes while it is hidden.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}
