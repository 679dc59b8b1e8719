/*
 * Closes the current journal number of the house it was given. Code and number are read once, when
 * the form starts, and those values are handed to the closing engine, so the number closed is the
 * one on the screen. The desks are listed again at each attempt, because openstatus, which is
 * filled with the list, helps decide whether the closing may go on.
 */
#include "money/a_journal_closing.h"

#include <QLabel>
#include <QTreeWidget>

#include "engines/money/desk_shift.h"
#include "engines/money/journal_closing.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/desk_state_list.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

}  // namespace

// Missing arguments become empty codes. The form is started but not shown; that is left to the
// caller.
a_journal_closing* a_journal_closing::make(std::span<const xbase::value> args)
{
    const QString org = args.size() > 0 ? args[0].text() : QString();
    const QString firm = args.size() > 1 ? args[1].text() : QString();
    auto* f = new a_journal_closing(org, firm);
    f->start();
    return f;
}

a_journal_closing::a_journal_closing(const QString& org, const QString& firm, QWidget* parent)
    : nelvform(QStringLiteral("a_journal_closing"), parent)
{
    lorgfirm = false;
    // Both codes are padded to their field widths in s_firm before they are set as the house.
    corg = session().padded(s("s_firm"), s("org"), org);
    cfirm = session().padded(s("s_firm"), s("firm"), firm);
    nelv1.set_house(corg, cfirm);
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_jhead"), {}, s("lkey"));
    open_table(s("s_journal"), {}, s("journal"));
    using namespace forms;
    const auto shown = [](const char* name, QLabel*& out) {
        return widget([name](QWidget* p) -> QWidget* {
                   auto* l = new QLabel(p);
                   l->setObjectName(QString::fromLatin1(name));
                   // Plain text keeps Qt from reading characters such as "<" as markup.
                   l->setTextFormat(Qt::PlainText);
                   return l;
               })
            .into(out);
    };
    form_builder(*this, nullptr, {})
        .place(*this,
               stack({forms::grid({{label(s("journal")), shown("d_journal", d_journal)},
                                   {label(s("journalno")), shown("d_journalno", d_journalno)}})
                          .column_stretch({0, 1}),
                      widget([this](QWidget* parent) -> QWidget* { return i_pos = make_desk_state_list(nelv1, parent); })
                          .stretch(1),
                      buttons({forms::make<nelvcmdbutton>(s("cmdjournal")).into(cmdjournal), stretch(),
                               forms::make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));
    connect(cmdjournal, &QPushButton::clicked, this, [this] { close_number(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    on_start([this] {
        for (nelvcmdbutton* b : {cmdjournal, cmdClose})
            b->init_texts(nelv1);
        if (db::cursor* f = cursor(s("s_firm")))
            f->seek(form_house().key(), db::seek_mode::exact);
        read_journal();
        fill_desks();
        cmdjournal->setDefault(true);
        cmdjournal->setFocus();
    });
    set_designed_size(560, 360);
    set_dialog_keys({.default_button = cmdjournal});
}

// Without a journal row the code is two blanks and the number 0, shown as an empty label and "0".
void a_journal_closing::read_journal()
{
    if (nelv1.number(engines::money::desk_shift::journal_row())) {
        journal = nelv1.c_number().text(s("anumber")).left(2);
        journalno = nelv1.c_number().number(s("nnumber")).to_int();
    } else {
        journal = s("  ");
        journalno = 0;
    }
    d_journal->setText(journal.trimmed());
    d_journalno->setText(QString::number(journalno));
}

void a_journal_closing::fill_desks()
{
    // the desks' rows as stored now: another workstation may have closed a desk meanwhile
    nelv1.c_number().refresh();
    openstatus = fill_desk_state_list(*i_pos, nelv1, session().at(s("s_jhead")), journal);
}

// The checks run before the question, so the user is asked only when nothing stands against the
// closing. Each early return leaves the number open, and a "no" to the question ends without a
// message.
bool a_journal_closing::close_number()
{
    // Must come before the test of openstatus below, which would otherwise judge the desks as they
    // were when the form opened.
    fill_desks();
    engines::money::journal_closing closing(session(), nelv1, framework::g());
    // The outcome is true when the engine has no objection, so in spite of its name the branch
    // runs when refused is false.
    if (const framework::outcome refused = closing.refusal(journal, journalno); !refused) {
        forms::messages::tell(nelv1, refused, this, form_name(), forms::notice_icon::information);
        return false;
    }
    // With openstatus "XX" and the text row present the closing stops here; without the row the
    // same two open desks let it go on to the question.
    if (!openstatus.isEmpty() && nelv1.readlabel(s("FC"), s("msgbox43"))) {
        forms::messages::tell(nelv1, s("msgbox43"), forms::notice_icon::information, this);
        return false;
    }
    if (!forms::messages::ask(nelv1, s("msgbox16"), this))
        return false;
    const engines::money::closing_outcome o = closing.close(journal, journalno, caption());
    if (!o) {
        forms::messages::tell(nelv1, o.failure, this, form_name());
        // The list is brought up to date after the failure, and the button stays enabled for
        // another try.
        fill_desks();
        return false;
    }
    // the form keeps showing the closed number, whose reports the journal window prints now
    fill_desks();
    // Keeps the same number from being closed a second time in this form. The focus moves on, as a
    // disabled button cannot hold it.
    cmdjournal->setEnabled(false);
    cmdClose->setFocus();
    return true;
}

}  // namespace money
