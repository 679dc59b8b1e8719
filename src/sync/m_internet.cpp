#include "sync/m_internet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>

#include "framework/error_handler.h"
#include "framework/forms/drawn_run.h"
#include "framework/forms/m_warnings.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/net/http_client.h"
#include "platform/os/dial_line.h"
#include "engines/sync/http_settings.h"

using namespace engines::sync;

namespace channels {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

}  // namespace

m_internet::m_internet(bool autorun, QWidget* parent) : nelvform(s("m_internet"), parent), autorun_(autorun)
{
    // the run switches the house itself, connection by connection
    lorgfirm = false;
    const auto prompt = [](const char* name, nelvprompt*& out) {
        return forms::widget([name, &out](QWidget* p) -> QWidget* { return out = new nelvprompt(QString::fromLatin1(name), p); });
    };
    using forms::button;
    StatusDisplay = new QListWidget(this);
    StatusDisplay->setObjectName(s("StatusDisplay"));
    StatusDisplay->setSelectionMode(QAbstractItemView::SingleSelection);
    StatusDisplay->setFocusPolicy(Qt::ClickFocus);
    // room for a connection's lines ("Server: " and a host name, a count) without a scroll bar
    StatusDisplay->setMinimumSize(440, 160);
    // the last line is selected so that the list shows it, without a highlight
    QPalette quiet = StatusDisplay->palette();
    quiet.setColor(QPalette::Highlight, quiet.color(QPalette::Base));
    quiet.setColor(QPalette::HighlightedText, quiet.color(QPalette::Text));
    StatusDisplay->setPalette(quiet);
    build_.place(
        *this,
        forms::stack(
            {prompt("in_header", in_header), prompt("in_status", in_status), forms::fill(StatusDisplay).stretch(1),
             prompt("in_error", in_error),
             forms::row(QString(),
                        {forms::widget([this](QWidget* p) -> QWidget* {
                             Image1 = new QLabel(p);
                             Image1->setObjectName(s("Image1"));
                             Image1->setPixmap(p->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
                             Image1->setAlignment(Qt::AlignTop);
                             return Image1;
                         }),
                         forms::widget([this](QWidget* p) -> QWidget* {
                             ErrorDisplay = new QPlainTextEdit(p);
                             ErrorDisplay->setObjectName(s("ErrorDisplay"));
                             ErrorDisplay->setReadOnly(true);
                             ErrorDisplay->setMaximumHeight(60);
                             return ErrorDisplay;
                         }).stretch(1)}),
             forms::buttons({forms::stretch(), button("in_cmdok", in_cmdok), button("in_cmdcancel", in_cmdcancel),
                             button("in_cmdend", in_cmdend)})}));
    set_designed_size(520, 400);
}

m_internet::~m_internet() = default;

void m_internet::init()
{
    nelvform::init();
    for (nelvcmdbutton* b : {in_cmdok, in_cmdcancel, in_cmdend})
        b->init_texts(nelv1);
    in_cmdok->setDefault(true);
    in_cmdok->setEnabled(!framework::g().user.g_r01);
    in_cmdok->setVisible(true);
    in_cmdcancel->setVisible(true);
    in_cmdend->setVisible(false);
    connect(in_cmdok, &QPushButton::clicked, this, [this] { run(); });
    connect(in_cmdcancel, &QPushButton::clicked, this, [this] { close(); });
    connect(in_cmdend, &QPushButton::clicked, this, [this] { close(); });
    // read time-out and dial-up line from the general settings (60 s, no line when missing)
    bool ok = false;
    int timeout = framework::general_settings::text(session(), s("RasTimeout")).toInt(&ok);
    if (!ok || timeout <= 0)
        timeout = 60;
    dial_ = os::dial_line::for_entry(framework::general_settings::text(session(), s("RasPhone")), timeout);
    // the HTTP client of the runs: 5 s to connect, RasTimeout to read, the proxy settings;
    // its connections end with each pass and each run
    http_ = std::make_unique<net::http_client>();
    http_settings::apply(*http_, http_settings::read(session(), session().inst().root()));
    sync_run::options o;
    o.root = session().inst().root();
    o.autorun = autorun_;
    o.ui = this;
    o.dial = dial_.get();
    o.http = http_.get();
    o.close_connections = [this] { http_->close_all(); };
    run_ = std::make_unique<sync_run>(session(), nelv1, std::move(o));
    run_->display_fields_init();
}

int m_internet::run()
{
    if (!run_ || run_->running())
        return 0;
    int result = 0;
    try {
        result = run_->internet_do_all();
    } catch (const std::exception& e) {
        // the run let go of its locks and connections before this
        closable_ = true;
        framework::error_handler::raise(framework::error_from(e, s("m_internet")));
        return 0;
    }
    succeeded_ = result == 1;
    if (succeeded_) {
        in_cmdok->setVisible(false);
        in_cmdcancel->setVisible(false);
        in_cmdend->setVisible(true);
        // the header asked for a start; after the run it goes, leaving no empty line on top
        in_header->setText(QString());
        in_header->setVisible(false);
        in_cmdend->setFocus();
    }
    return result;
}

void m_internet::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    if (!autorun_) {
        // Enter starts, Escape cancels
        (in_cmdok->isEnabled() ? static_cast<QWidget*>(in_cmdok) : in_cmdcancel)->setFocus();
        return;
    }
    // one run, then the form is released whatever its result
    forms::run_when_drawn(*this, started_, [this] {
        run();
        close();
        deleteLater();
    });
}

void m_internet::closeEvent(QCloseEvent* e)
{
    if (!closable_ || (run_ && run_->running())) {
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

void m_internet::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (!run_ || !run_->running())
            close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // the start button while it shows, else the end button
        if (in_cmdok->isVisible() && in_cmdok->isEnabled())
            in_cmdok->click();
        else if (in_cmdend->isVisible())
            in_cmdend->click();
        return;
    }
    nelvform::keyPressEvent(e);
}

void m_internet::status_changed(const QStringList& lines)
{
    StatusDisplay->clear();
    StatusDisplay->addItems(lines);
    if (StatusDisplay->count() > 0) {
        StatusDisplay->setCurrentRow(StatusDisplay->count() - 1);
        StatusDisplay->scrollToBottom();
    }
}

void m_internet::error_changed(const QString& text)
{
    ErrorDisplay->setPlainText(text);
    ErrorDisplay->setVisible(!text.isEmpty());
    in_error->setVisible(!text.isEmpty());
    Image1->setVisible(!text.isEmpty());
}

void m_internet::buttons_enabled(bool on)
{
    closable_ = on;
    in_cmdok->setEnabled(on && !framework::g().user.g_r01);
    in_cmdcancel->setEnabled(on);
}

void m_internet::show_warnings(const QString& text) { m_warnings::show_text(text, QString(), s("m_internet")); }

void m_internet::save_failed(const QString& text)
{
    forms::messages::tell(s("Nelv - Please notify"), text, forms::notice_icon::none, this);
}

void m_internet::idle()
{
    // the window repaints while the run blocks; clicks and keys wait, so no second start
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace channels
