/*
 * Reads the tour pages of one language from s_entrance and shows them in two windows. m_entrance
 * loads the pages once, steps through them with cmdforth and cmdback over the index current_, and
 * moves to the second page of frame_ after the last one. There exit checks the chosen house,
 * writes the settings in one transaction, copies what was stored into the globals and closes.
 * m_new uses the same reader and the same HTML conversion for a single page and changes no
 * setting.
 */
#include "shell/m_entrance.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextBrowser>

#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace shell {

// Uses the session's s_entrance cursor if it is already open and opens it otherwise, so a second
// call does not open the table again. A language without rows gives an empty vector, which
// has_pages and has_page_ report to the caller.
std::vector<entrance_page> entrance_pages(db::session& s, const QString& language)
{
    std::vector<entrance_page> out;
    db::cursor& c = s.is_open(QStringLiteral("s_entrance")) ? s.at(QStringLiteral("s_entrance"))
                                                           : s.open(QStringLiteral("s_entrance"));
    c.set_order(QStringLiteral("lkey"));
    c.scan_key({language}, [&](db::cursor& row) {
        // Only the header loses its trailing blanks; page and text are passed on as stored.
        out.push_back({row.get(QStringLiteral("page")).text(), xbase::rtrim(row.get(QStringLiteral("header")).text()),
                       row.get(QStringLiteral("text")).text()});
        return true;
    });
    return out;
}

QString entrance_html(const QString& text)
{
    // The page is data: escaped first, so nothing in it becomes markup but its addresses.
    QString html = text.toHtmlEscaped();
    // Works on text that is already escaped: a quote has become &quot; and so cannot end the href
    // early, and an & in an address has become &amp;, which HTML reads back as &. Escaping after
    // this step would destroy the anchors made here.
    static const QRegularExpression link(QStringLiteral("(https?://[^\\s<>\"]+)"));
    html.replace(link, QStringLiteral("<a href=\"\\1\">\\1</a>"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

m_entrance::m_entrance(std::shared_ptr<const db::installation> inst, QWidget* parent)
    : shell_dialog(QStringLiteral("m_entrance"), std::move(inst), false, parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    // The pages are kept for the life of the window; refresh_form shows them again but does not
    // read them anew.
    pages_ = entrance_pages(session(), framework::g().inst.g_language);

    using namespace forms;
    // the tour's pages, then the choice of its end
    page_item tour = stack({make<nelvtextbox>(QStringLiteral("Text1")).into(text1_).then<nelvtextbox>([](nelvtextbox* w) {
                                w->setReadOnly(true);
                            }),
                            widget([this](QWidget* page) -> QWidget* {
                                edit1_ = new QTextBrowser(page);
                                edit1_->setObjectName(QStringLiteral("Edit1"));
                                edit1_->setOpenExternalLinks(true);
                                return edit1_;
                            }).stretch(1)});
    std::vector<page_item> choices{make<nelvprompt>(QStringLiteral("entchoose"))};
    for (const char* name : {"cmdent2", "cmdent3", "cmdent4"}) {
        // The seventh character of the button name is the choice: cmdent2 gives "2", cmdent3 gives
        // "3", and cmdent4 gives the blank that keeps the house.
        const QString choice = name[6] == '4' ? QStringLiteral(" ") : QString(QChar(name[6]));
        choices.push_back(make<nelvcmdbutton>(QString::fromLatin1(name)).then<nelvcmdbutton>([this, choice](nelvcmdbutton* b) {
            connect(b, &QPushButton::clicked, this, [this, choice] { exit(choice); });
        }));
    }
    choices.push_back(row(QString(), {make<nelvcheckbox>(QStringLiteral("i_entask")).into(ask_),
                                      make<nelvprompt>(QStringLiteral("entask")).stretch(1)}));
    choices.push_back(stretch());
    // The order in the deck matters: the tour is index 0 and the choices are index 1, the numbers
    // that on_choice_page, cmdforth and cmdback use.
    form_builder().place(*this, stack({deck({std::move(tour), stack(std::move(choices))})
                                           .named(QStringLiteral("Nelvpageframe1"))
                                           .into(frame_)
                                           .stretch(1),
                                       buttons({make<nelvcmdbutton>(QStringLiteral("cmdback")).into(back_),
                                                make<nelvcmdbutton>(QStringLiteral("cmdforth")).into(forth_)})}));
    // The connections and show_page use the pointers filled through into(), so they have to follow
    // the placing of the layout.
    connect(back_, &QPushButton::clicked, this, [this] { cmdback(); });
    connect(forth_, &QPushButton::clicked, this, [this] { cmdforth(); });
    set_designed_size(560, 380);
    setMinimumSize(520, 360);
    show_page();
}

bool m_entrance::on_choice_page() const
{
    return frame_->currentIndex() == 1;
}

void m_entrance::refresh_form()
{
    shell_dialog::refresh_form();
    show_page();
}

// Fills the tour page from current_, which the two step methods keep within pages_. With no pages
// the boxes stay as they are, and only the Back button and the check box are set.
void m_entrance::show_page()
{
    if (!pages_.empty()) {
        const entrance_page& p = pages_[size_t(current_)];
        text1_->setText(p.header);
        edit1_->setHtml(entrance_html(p.text));
        edit1_->moveCursor(QTextCursor::Start);
    }
    back_->setEnabled(current_ > 0);
    // The stored flag, unchanged when its row is missing.
    if (const auto stored = framework::general_settings::read(session(), QStringLiteral("entrance")))
        ask_->setChecked(stored->trimmed() == u"Y");
}

void m_entrance::cmdforth()
{
    if (on_choice_page())
        return;
    // With three pages and current_ at 2, 3 >= 3 opens the choice page. current_ stays at 2, so
    // Back returns to the last page read. With no pages, 1 >= 0 leads there at once.
    if (current_ + 1 >= int(pages_.size())) {
        frame_->setCurrentIndex(1);
        forth_->setEnabled(false);
        return;
    }
    ++current_;
    show_page();
}

void m_entrance::cmdback()
{
    // cmdforth switches this button off on the choice page, so each step back switches it on
    // again.
    forth_->setEnabled(true);
    edit1_->moveCursor(QTextCursor::Start);
    // Leaving the choice page only turns the deck back; the tour page behind it is still filled.
    if (on_choice_page()) {
        frame_->setCurrentIndex(0);
        return;
    }
    if (current_ > 0) {
        --current_;
        show_page();
    }
}

// Tells two outcomes apart: false means there is no such row and nothing was written, while a
// failed write throws, so that exit rolls back the rows written before it.
bool m_entrance::write_setting(const QString& key, const QString& value)
{
    // A missing row is not created: the setting then stays as the installation has it.
    if (!framework::general_settings::read(session(), key))
        return false;
    QString problem;
    if (!framework::general_settings::write(session(), key, value, &problem))
        throw std::runtime_error(problem.toStdString());
    return true;
}

// Looks for the exact combined key of org and firm in s_firm, using the session's open cursor if
// there is one. The order is set first because the seek runs on it.
bool m_entrance::house_exists(const QString& org, const QString& firm)
{
    db::cursor* found = session().find(QStringLiteral("s_firm"));
    db::cursor& houses = found ? *found : session().open(QStringLiteral("s_firm"));
    houses.set_order(QStringLiteral("lkey"));
    houses.refresh();
    return houses.seek(framework::house_key(org, firm).key(), db::seek_mode::exact);
}

// The house is checked before the transaction starts, so a refusal has nothing to undo. The
// globals and the closing come after the commit.
void m_entrance::exit(const QString& choice)
{
    const QString ask = ask_->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    QString org, firm;
    if (choice == u"2" || choice == u"3") {
        // Choice "2" stands for house 001/002 and choice "3" for 002/001. A blank leaves both
        // empty, which skips the check and the two house settings below.
        org = choice == u"2" ? QStringLiteral("001") : QStringLiteral("002");
        firm = choice == u"2" ? QStringLiteral("002") : QStringLiteral("001");
        // A default house that the installation lacks would leave every form without its
        // house: the choice is refused and the tour stays on its choice page.
        if (!house_exists(org, firm)) {
            forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgnohouse"));
            q.message += QStringLiteral(" (%1/%2)").arg(org, firm);
            forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
            return;
        }
    }
    // All rows or none, over other users' changes; the globals follow what was stored.
    bool org_written = false, firm_written = false, ask_written = false;
    session().begin();
    try {
        if (!org.isEmpty()) {
            org_written = write_setting(QStringLiteral("org"), org);
            firm_written = write_setting(QStringLiteral("firm"), firm);
        }
        ask_written = write_setting(QStringLiteral("entrance"), ask);
        session().commit();
    } catch (...) {
        // The error goes on to the caller after the rollback; the globals are untouched and the
        // window has not been finished.
        session().rollback();
        throw;
    }
    // Each global changes only if its own row was written, so a missing row leaves both the table
    // and the running value as they were.
    auto& inst = framework::g().inst;
    if (org_written)
        inst.g_org = org;
    if (firm_written)
        inst.g_firm = firm;
    if (ask_written)
        inst.g_entrance = ask;
    // The guest-file house follows the default house.
    framework::g().run.g_orgc = inst.g_org;
    framework::g().run.g_firmc = inst.g_firm;
    finish(true);
}

// Carries the form name m_entrance rather than its own, which is how it comes to share that form's
// texts.
m_new::m_new(std::shared_ptr<const db::installation> inst, QWidget* parent)
    : nelvform(QStringLiteral("m_entrance"), std::move(inst), parent)
{
    lorgfirm = false;
    auto* text1 = new nelvtextbox(QStringLiteral("Text1"), this);
    text1->setReadOnly(true);
    auto* edit1 = new QTextBrowser(this);
    edit1->setObjectName(QStringLiteral("Edit1"));
    edit1->setOpenExternalLinks(true);
    auto* close = new nelvcmdbutton(QStringLiteral("cmdclose"), this);
    forms::form_builder().place(*this, forms::stack({forms::widget(text1), forms::widget(edit1).stretch(1),
                                                     forms::widget(close).align(Qt::AlignRight)}));
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // Takes the first page in key order whose code begins with 4: "4" or "41" would match, "14"
    // would not. Without a match the boxes stay empty and has_page_ stays false, for the caller to
    // test.
    for (const entrance_page& p : entrance_pages(session(), framework::g().inst.g_language))
        if (p.page.startsWith(u'4')) {
            text1->setText(p.header);
            edit1->setHtml(entrance_html(p.text));
            has_page_ = true;
            break;
        }
    set_designed_size(520, 360);
}

}  // namespace shell
