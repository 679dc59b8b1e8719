/*
 * Shows two folder paths through a one-record work table and, on the button, reports which
 * component files lie in the program's activex folder. The record must be in place before the
 * bound text boxes are built on its fields. A click passes the level check, then the folder scan,
 * then the message.
 */
#include "admin/w_activex.h"

#include <QDir>

#include "admin/admin_level.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace admin {

namespace {

const QString alias = QStringLiteral("w_activex");

}  // namespace

w_activex::w_activex(QWidget* parent) : nelvform(QStringLiteral("w_activex"), parent), build(*this, nullptr, alias, QString())
{
    lorgfirm = false;
    db::cursor& w = session().create_work(alias, db::table_def::parse(QStringLiteral("table w_activex\n"
                                                                                     "field winpath C 120\n"
                                                                                     "field hqeactive C 120\n"),
                                                                      QStringLiteral("hqfix")));
    // The record has to be appended first, since the two replaces write into the current one.
    w.append();
    w.replace(QStringLiteral("hqeactive"), (framework::program_folder() + QStringLiteral("activex\\")).toUpper());
    // If SystemRoot is not set, the variable reads as empty and the path is just "\SYSTEM32\". It
    // is only displayed.
    w.replace(QStringLiteral("winpath"), (qEnvironmentVariable("SystemRoot") + QStringLiteral("\\system32\\")).toUpper());
    session().select(alias);
    cmdReg = new nelvcmdbutton(QStringLiteral("cmdReg"), this);
    cmdClose = new nelvcmdbutton(QStringLiteral("cmdClose"), this);
    using namespace forms;
    build.place(*this, stack({column({text(QStringLiteral("winpath")).into(i_winpath), text(QStringLiteral("hqeactive")).into(i_hqeactive)}),
                              stretch(), buttons({cmdReg, cmdClose})}));
    // The source folder is the program's own: shown, not typed.
    i_hqeactive->setReadOnly(true);
    cmdReg->setDefault(true);
    connect(cmdReg, &QPushButton::clicked, this, [this] { cmdreg_click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(520, 180);
    set_dialog_keys({.default_button = cmdReg});
}

void w_activex::init()
{
    nelvform::init();
    refresh_form();
}

QStringList w_activex::components() const
{
    QStringList out;
    QDir dir(framework::program_folder() + QStringLiteral("activex"));
    // A missing folder gives an empty list, the same as a folder without components.
    if (!dir.exists())
        return out;
    // Compares the last three letters in any case, so "GRID.OCX" and "grid.dll" both count.
    // Subfolders are not entered.
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort))
        if (name.endsWith(QLatin1String("ocx"), Qt::CaseInsensitive) || name.endsWith(QLatin1String("dll"), Qt::CaseInsensitive))
            out << name;
    return out;
}

// Returns the text it showed. An empty result means that the level check refused or that nothing
// was found; in the latter case no message appears here.
QString w_activex::cmdreg_click()
{
    if (!admin_level(this, "w_activex"))
        return {};
    const QStringList found = components();
    if (found.isEmpty())
        return {};
    const QString text = QStringLiteral("These components need no registration on this system; nothing was copied:\n") + found.join(u'\n');
    forms::messages::tell(QStringLiteral("Information"), text, forms::notice_icon::information, this, form_name());
    return text;
}

}  // namespace admin
