/*
 * Takes one house through the migration: the report files are opened, the house is looked up, the
 * user is asked, and then the chosen steps run in a fixed order on one shared orka_context. A step
 * that fails sets a flag on the error file and the run goes on; the flag holds back only the
 * supplier and liability steps and decides the result. Steps get their export rows through the
 * context's load, and orka_batch groups written rows into transactions.
 */
#include "engines/takeover/orka_run.h"

#include <QDir>
#include <QFile>

#include "engines/takeover/orka_guests.h"
#include "engines/takeover/orka_import.h"
#include "engines/takeover/orka_postings.h"
#include "engines/takeover/orka_rooms.h"
#include "engines/takeover/orka_suppliers.h"
#include "framework/security_level.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::takeover {

// The two report files are declared before the folder member and so are built from work_folder
// before it is moved away; the member order must stay that way.
orka_context::orka_context(db::session& s, QString work_folder, orka_options options, orka_asker asker)
    : errors(work_folder, QStringLiteral("errors.txt")),
      extras(work_folder, QStringLiteral("extras-orka.txt")),
      s_(s),
      folder_(std::move(work_folder)),
      opt_(std::move(options)),
      ask_(std::move(asker))
{
}

void orka_context::fail(const QString& text)
{
    if (ask_.tell)
        ask_.tell(QStringLiteral("Fehler"), text, true);
    // Set even when no tell callback is given, so a run without a user interface still ends as
    // failed.
    errors.set_failed();
}

void orka_context::progress(const QString& text)
{
    if (ask_.progress)
        ask_.progress(text);
}

QString orka_context::export_folder() const { return QDir(folder_).filePath(QStringLiteral("orka")); }

std::optional<std::vector<QStringList>> orka_context::load(const QString& name, orka::drop rule)
{
    QFile f(QDir(export_folder()).filePath(name));
    // The failure is already reported here, so a caller only has to return on nullopt.
    if (!f.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Die Exportdatei orka\\%1 fehlt oder ist nicht lesbar!").arg(name));
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    std::vector<QStringList> rows = orka::read_tra(bytes);
    orka::drop_rows(rows, rule);
    return rows;
}

orka_batch::orka_batch(db::session& s, int rows) : s_(s), size_(rows) {}

// No save runs here: only rows already stored are committed. A commit that throws is caught, since
// an exception leaving a destructor would end the program.
orka_batch::~orka_batch()
{
    // an exception on the way: what the batch wrote stays, as every row is meant to
    if (open_)
        try {
            s_.commit();
        } catch (...) {
            s_.rollback();
        }
}

void orka_batch::row(const std::function<void()>& save)
{
    if (!open_) {
        s_.begin();
        open_ = true;
    }
    // The count runs on over the whole import. With the default 500, row 1 opens a transaction,
    // row 500 saves and commits it, and row 501 opens the next.
    if (++n_ % size_ == 0)
        finish(save);
}

void orka_batch::finish(const std::function<void()>& save)
{
    // After exactly 500 rows, or none, no transaction is open; one is begun so that save runs
    // inside a transaction here too.
    if (!open_) {
        s_.begin();
        open_ = true;
    }
    save();
    // Cleared before the commit, so that the destructor does not commit a second time when this
    // one throws.
    open_ = false;
    s_.commit();
}

QString orka_run::privacy_notice()
{
    return QStringLiteral("\n\nDer Ordner orka enthält personenbezogene Daten der Gäste: löschen Sie ihn, sobald die Übernahme "
                          "geprüft ist.");
}

bool orka_run::allowed(const QString& seclevel) { return framework::security_level::at_least(seclevel, u"30"); }

orka_run::end orka_run::run(db::session& s, const QString& work_folder, const framework::house_key& house,
                            const orka_options& options, const orka_asker& asker)
{
    const QString &org = house.org(), &firm = house.firm();
    orka_context c(s, work_folder, options, asker);
    QString why;
    if (!c.errors.open(&why) || !c.extras.open(&why)) {
        c.fail(QStringLiteral("Die Fehlerdatei kann nicht angelegt werden: ") + why);
        return end::failed;
    }
    bool found = false;
    s.read_cells(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(org), xbase::value(firm)},
                 [&](const db::session::cells& row) {
                     found = true;
                     c.orgc = row.text(0);
                     c.firmc = row.text(1);
                     return false;
                 });
    if (!found) {
        if (asker.tell)
            asker.tell(QStringLiteral("Fehler"), QStringLiteral("Das Haus muß in den Stammdaten bereits angelegt sein!"), true);
        return end::no_house;
    }
    c.org = org;
    c.firm = firm;
    if (c.orgc.trimmed().isEmpty()) {  // a house without a guest-file house keeps its guests itself
        c.orgc = org;
        c.firmc = firm;
    }
    // Without an ask callback the answer counts as no. Up to here the run has only read from the
    // database.
    if (!asker.ask || !asker.ask(QStringLiteral("Achtung"), QStringLiteral("Wollen Sie die ausgewählten Daten überschreiben?")))
        return end::cancelled;
    // The reservation import removes the house's bookings before the room steps replace the
    // rooms and meeting rooms they name: a booked room is never deleted.
    orka_import::prepared reservations;
    if (options.reser)
        reservations = orka_import::prepare(c);
    if (options.rooms)
        orka_rooms::rooms(c);
    if (options.crooms)
        orka_rooms::crooms(c);
    if (options.guests)
        orka_guests::guests(c);
    if (options.contacts)
        orka_guests::contacts(c);
    if (options.reser)
        orka_import::reser(c, std::move(reservations));
    // Runs even after a failed step. A false result only sets the flag, because the pass has
    // already shown its own message.
    if (options.update && asker.update_pass && !asker.update_pass(house, orka_import::house_idents(s, house)))
        c.errors.set_failed();
    // the supplier step only after a clean run so far
    if (options.suppliers && !c.failed())
        orka_suppliers::readsuppli(c);
    // The flag is read again, so a failure in the supplier step also keeps the liabilities out.
    if (options.liabilities && !c.failed() && !orka_postings::readlief(c))
        c.errors.set_failed();
    const bool failed = c.failed();
    if (asker.tell)
        asker.tell(QStringLiteral("Beendet"),
                   (failed ? QStringLiteral("Es sind Fehler aufgetreten.") : QStringLiteral("Die gewünschten Daten wurden konvertiert.")) +
                       privacy_notice(),
                   false);
    return failed ? end::failed : end::converted;
}

}  // namespace engines::takeover
