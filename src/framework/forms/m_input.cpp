#include "framework/forms/m_input.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>

#include "data/schema_loader.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvprompt.h"
#include "platform/xbase/convert.h"

m_input::m_input(const QString& problem, bool preview_mode, QWidget* parent)
    : nelvform(QStringLiteral("m_input"), parent), preview(preview_mode), problem_(problem)
{
    modal = true;
    lorgfirm = false;
    auto* grid = new QGridLayout(this);
    probtype = new nelvprompt(QStringLiteral("probtype"), this);
    i_probtype = new nelvcombobox(QStringLiteral("i_probtype"), this);
    d_probtype = new nelvdescript(QStringLiteral("d_probtype"), this);
    text = new nelvprompt(QStringLiteral("text"), this);
    i_input = new nelveditbox(QStringLiteral("i_input"), this);
    auto* input = new nelvprompt(QStringLiteral("input"), this);
    input->hide();
    cmdok = new nelvcmdbutton(QStringLiteral("cmdok"), this);
    cmdclear = new nelvcmdbutton(QStringLiteral("cmdclear"), this);
    cmdcancel = new nelvcmdbutton(QStringLiteral("cmdcancel"), this);
    grid->addWidget(probtype, 0, 0);
    grid->addWidget(i_probtype, 0, 1);
    grid->addWidget(d_probtype, 0, 2);
    grid->addWidget(text, 1, 0);
    grid->addWidget(i_input, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdclear);
    buttons->addWidget(cmdcancel);
    buttons->addStretch();   // with the other two hidden, OK stands in the middle
    grid->addLayout(buttons, 2, 0, 1, 3);
    set_designed_size(420, 200);

    connect(i_probtype, &QComboBox::currentTextChanged, this, [this] { show_description(); });
    connect(cmdok, &QPushButton::clicked, this, &m_input::ok);
    connect(cmdclear, &QPushButton::clicked, this, &m_input::clear_problem);
    connect(cmdcancel, &QPushButton::clicked, this, &m_input::cancel);
    on_close([] { return true; }, [this] { closed_ = true; });
}

void m_input::init()
{
    nelvform::init();
    for (nelvcmdbutton* b : {cmdok, cmdclear, cmdcancel})
        b->init_texts(nelv1);
    i_probtype->fill();
    if (!problem_.trimmed().isEmpty()) {
        i_probtype->set_value(xbase::value(problem_.left(type_width())));
        i_input->set_value(xbase::value(problem_.mid(type_width())));
    } else {
        const xbase::value d = nelv1.default_value(QStringLiteral("probtype"), xbase::value(QString()));
        if (nelv1.default_st && d.is_text())
            i_probtype->set_value(d);
    }
    if (preview) {
        i_input->apply_edit_state(false, true);
        i_probtype->setEnabled(false);
        for (nelvcmdbutton* b : {cmdclear, cmdcancel}) {
            b->hide();
            b->setEnabled(false);
        }
    }
    show_description();
}

void m_input::show_description()
{
    d_probtype->set_value(xbase::value(i_probtype->description()));
    const bool free_text = xbase::rtrim(i_probtype->currentText()) == u"99";
    text->setVisible(free_text);
    i_input->setVisible(free_text);
    if (!preview)
        i_input->apply_edit_state(free_text, !free_text);
}

void m_input::choose(const QString& code)
{
    i_probtype->set_value(xbase::value(code));
    show_description();
}

void m_input::ok()
{
    status = true;
    w_probtype = xbase::rtrim(i_probtype->currentText());
    const xbase::value typed = i_input->value();
    message = w_probtype == u"99" ? (typed.is_text() ? typed.text() : QString()) : i_probtype->description();
    close();
}

void m_input::clear_problem()
{
    i_input->set_value(xbase::value(QString()));
    i_probtype->set_value(xbase::value(QString()));
    show_description();
}

void m_input::cancel()
{
    status = false;
    close();
}

QVariant m_input::result() const
{
    if (preview)
        return true;
    if (!status)
        return false;
    if (w_probtype.isEmpty())
        return QString();
    return xbase::rtrim(problem_text(w_probtype, message));
}

int m_input::type_width()
{
    static const int width = data::schema_loader::declared_width(QStringLiteral("s_rstatus"), QStringLiteral("probtype"));
    return width;
}

QString m_input::problem_text(const QString& type, const QString& text) { return xbase::padr(type, type_width()) + text; }

QVariant m_input::ask(const QString& problem, bool preview)
{
    m_input dialog(problem, preview);
    dialog.start();
    dialog.show_form();
    QEventLoop wait;
    connect(&dialog, &QObject::destroyed, &wait, &QEventLoop::quit);
    while (!dialog.closed_ && dialog.isVisible())
        wait.processEvents(QEventLoop::WaitForMoreEvents);
    return dialog.result();
}
