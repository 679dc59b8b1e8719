/*
 * Lets the user choose a house and two sections, then overwrites that house's article master and
 * prices with the cash program's data. The constructor creates a one-row work table and builds the
 * controls on it; refresh_form() puts the default house into that row, and import() reads the
 * choice back from it. The row therefore carries the state between the methods. import() makes its
 * checks first, asks once, and leaves the conversion to engines::prices::article_import, whose
 * result it only reports.
 */
#include "articles/w_article.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "engines/common/house_row.h"
#include "engines/prices/article_import.h"
#include "engines/prices/cash_program.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace articles {

namespace {

const QString alias = QStringLiteral("w_article");

}  // namespace

w_article::w_article(QWidget* parent) : nelvform(QStringLiteral("w_article"), parent), build(*this, nullptr, alias, QString())
{
    lorgfirm = false;
    // the form's one row: the house and the two sections chosen
    db::cursor& w = session().create_work(alias, db::table_def::parse(QStringLiteral("table w_article\n"
                                                                                      "field org C 3\n"
                                                                                      "field firm C 3\n"
                                                                                      "field articles L\n"
                                                                                      "field prices L\n"),
                                                                       QStringLiteral("hqfix")));
    // The row has to exist before the replace() calls below, which fill the current row. The field
    // names are also the names given to the controls further down, so a renamed field must be
    // renamed there, in refresh_form() and in import().
    w.append();
    const auto& g = framework::g();
    w.replace(QStringLiteral("org"), xbase::value(g.inst.g_org));
    w.replace(QStringLiteral("firm"), xbase::value(g.inst.g_firm));
    w.replace(QStringLiteral("articles"), xbase::value(true));
    w.replace(QStringLiteral("prices"), xbase::value(true));
    session().select(alias);

    cmdstart = new nelvcmdbutton(QStringLiteral("cmdstart"), this);
    cmdclose = new nelvcmdbutton(QStringLiteral("cmdclose"), this);
    using namespace forms;
    // Set by into(org) while the form is built; needed only for the connect below, so it is no
    // member.
    nelvcombobox* org = nullptr;
    // The order inside the firm row matters: the widget lambda reads firm_picker->description_box
    // when the builder runs it, so the picker that fills firm_picker must stand before it. The
    // description box is placed separately, which is why the picker is built with
    // no_description().
    build.place(*this, stack({column({picker(QStringLiteral("org")).into(org),
                                      row(QStringLiteral("firm"),
                                          {picker(QStringLiteral("firm"))
                                               .as([](const QString& name, QWidget* page) {
                                                   return new house_code_picker(name, QStringLiteral("i_org"), page);
                                               })
                                               .no_description()
                                               .into(firm_picker),
                                           widget([this](QWidget*) -> QWidget* { return firm_picker->description_box; }).stretch(1)}),
                                      check(QStringLiteral("articles")), check(QStringLiteral("prices"))}),
                              widget([this](QWidget* p) -> QWidget* {
                                  note = new QLabel(p);
                                  note->setObjectName(QStringLiteral("d_note"));
                                  note->setWordWrap(true);
                                  note->setText(QStringLiteral("Hinweis: Alle Reservierungsprogramme müssen vor dem Laden von Daten beendet werden!"));
                                  return note;
                              }),
                              stretch(), buttons({cmdstart, cmdclose})}));
    // currentTextChanged also fires when the program changes the text, not just on a user's
    // choice, so the house picker follows a refresh that brings another organisation too.
    connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    cmdstart->setDefault(true);
    connect(cmdstart, &QPushButton::clicked, this, [this] { import(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(520, 300);
    set_dialog_keys({.default_button = cmdstart, .buttons = false, .plain_escape = true});
}

// Writes the default house into the row first and lets the base class refresh afterwards, so the
// controls show the new values. A house the user had chosen is replaced; the two ticks keep their
// state.
void w_article::refresh_form()
{
    if (db::cursor* w = cursor(alias)) {
        const auto& g = framework::g();
        w->replace(QStringLiteral("org"), xbase::value(g.inst.g_org));
        w->replace(QStringLiteral("firm"), xbase::value(g.inst.g_firm));
    }
    nelvform::refresh_form();
}

bool w_article::import()
{
    using forms::messages;
    using forms::notice_icon;
    const auto& g = framework::g();
    // The level is compared as text, character by character: "20" is refused, "30" and "45" pass.
    // This ranks correctly only while levels have the same number of digits.
    if (g.user.g_seclevel < QLatin1String("30")) {
        messages::tell(QStringLiteral("Fehler"), QStringLiteral("Only users of security level 30 or higher may import articles and prices."),
                       notice_icon::warning, this, form_name());
        return false;
    }
    db::cursor& w = *cursor(alias);
    // Copied out of the row before any dialog opens, so the house and sections named in the
    // question are exactly those passed to the import.
    const QString org = w.text(QStringLiteral("org")), firm = w.text(QStringLiteral("firm"));
    const bool articles = w.logical(QStringLiteral("articles")), prices = w.logical(QStringLiteral("prices"));
    // The stored description comes first; the picker's name is used only when that is blank. The
    // name serves the question text alone and does not decide whether the import may run.
    QString house = xbase::alltrim(engines::common::house_row::text(session(), framework::house_key(org, firm), "descript"));
    if (house.isEmpty() && !firm_picker->house_name(org, firm).isEmpty())
        house = firm_picker->house_name(org, firm);
    // A house that is not stored ends the action here, before the question, even if the picker
    // knows a name for it.
    if (!engines::common::house_row::stored(session(), framework::house_key(org, firm))) {
        messages::tell(QStringLiteral("Fehler"), QStringLiteral("Das Haus muß in den Stammdaten angelegt sein!"), notice_icon::warning, this,
                       form_name());
        return false;
    }
    // With neither section ticked there is nothing to import, and the action ends without a
    // message.
    if (!articles && !prices)
        return false;
    // what will be overwritten, then the question
    forms::question q;
    q.source = form_name();
    q.caption = QStringLiteral("Achtung");
    // One arg() call with all five texts fills the places in a single pass, so a percent sign in a
    // house name is not taken for a placeholder. The blank ending "Artikelstamm " separates the
    // sections: both ticked give "Artikelstamm Preise", prices alone give "Preise".
    q.message = QStringLiteral("%1 %2 %3\n%4%5\n\nWollen Sie die ausgewählten Daten überschreiben?")
                    .arg(org, firm, house, articles ? QStringLiteral("Artikelstamm ") : QString(), prices ? QStringLiteral("Preise") : QString());
    q.buttons = {QStringLiteral("OK"), QStringLiteral("Abbrechen")};
    q.icon = notice_icon::question;
    if (!messages::ask(q, this))
        return false;
    engines::prices::cash_program& p = engines::prices::cash_program_for(session().inst().root());
    const engines::prices::article_import_result r = engines::prices::article_import(session(), p, framework::g()).run(framework::house_key(org, firm), articles, prices);
    // Messages are shown whether or not the import failed; r.failed alone decides the outcome. An
    // import can thus report warnings and still end with the counts below and a closed form.
    for (const QString& m : r.messages)
        messages::tell(QStringLiteral("Fehler"), m, notice_icon::warning, this, form_name());
    if (r.failed) {
        messages::tell(QStringLiteral("Beendet"), QStringLiteral("Es sind Fehler aufgetreten."), notice_icon::information, this, form_name());
        return false;
    }
    messages::tell(QStringLiteral("Beendet"),
                   QStringLiteral("Die gewünschten Daten wurden konvertiert.\n%1 Artikel (%2 neu), %3 Preise (%4 neu)")
                       .arg(r.articles)
                       .arg(r.new_articles)
                       .arg(r.prices)
                       .arg(r.new_prices),
                   notice_icon::information, this, form_name());
    close();
    return true;
}

}  // namespace articles
