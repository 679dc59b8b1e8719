/*
 * Prepares and drives the takeover of the old cash program's export files into one house. The
 * calls build on each other: find_house sets the house, check_ready finds the export folder and
 * takes the table holds, and run_steps then works through the steps. State is passed on in
 * members: `path` is the folder that read_file reads from, `fileerror` stops the steps that
 * follow, and `notices` collects what the form has to show. The journal holds last as long as the
 * object, while the holds on the rewritten tables end with the run.
 */
#include "engines/takeover/cash_takeover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "engines/common/first_row.h"
#include "engines/money/desk_shift.h"
#include "engines/takeover/cash_files.h"
#include "engines/takeover/error_file.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"

namespace engines::takeover::cash {

namespace ds = engines::money::desk_shift;

namespace {

// Decodes as UTF-8 because the literals carry umlauts ("für", "Geldzählung"), which a Latin-1
// reading would garble.
QString l1(const char* t) { return QString::fromUtf8(t); }
// Starts with a blank because it is put straight behind a file path.
const QString tail_monthly() { return l1(" fehlt! Monatsabschluss alte Kasse mit neuen Programmen!"); }

}  // namespace

// Presets for the form, which may be changed before the run reads them. Only variant one ticks the
// supplier master; supplier_postings and account_l are not preset for any variant.
inputs defaults(variant v, const QDate& today)
{
    inputs in;
    // Tomorrow, carried over a month's end by QDate: on the last day of a month it is the first of
    // the next.
    in.departure = today.addDays(1);
    // Fills the three card arrays side by side, so one index stands for one card in all of them.
    // For variant two, index 0 gets karte "1723", kartealt "1723" and kartealt2 "17231"; an empty
    // text leaves that place unused.
    auto cards = [&](std::array<const char*, 5> k, std::array<const char*, 5> a, std::array<const char*, 5> b) {
        for (int i = 0; i < 5; ++i) {
            in.karte[i] = l1(k[i]);
            in.kartealt[i] = l1(a[i]);
            in.kartealt2[i] = l1(b[i]);
        }
    };
    switch (v) {
    case variant::one:
        in.bank = l1("1600.000"), in.transfer = l1("1800.000"), in.bankalt = l1("1600"), in.bankalt2 = l1("1601");
        cards({"", "", "", "", ""}, {"", "", "", "", ""}, {"", "", "", "", ""});
        in.account_ca = l1("1500.000"), in.account_s = l1("7064.120"), in.account_d = l1("7364.120");
        in.account_p = l1("1094.000"), in.account_c = l1("1420.000");
        in.suppliers = true;
        break;
    case variant::two:
        in.bank = l1("1100"), in.transfer = l1("1800"), in.bankalt = l1("1100"), in.bankalt2 = l1("1101");
        cards({"1723", "1724", "1725", "1726", ""}, {"1723", "1724", "1725", "1726", ""},
              {"17231", "17241", "17251", "17261", ""});
        in.account_ca = l1("1000"), in.account_s = l1("8604"), in.account_d = l1("4703");
        in.account_p = l1("1400"), in.account_c = l1("1200");
        break;
    case variant::three:
        in.bank = l1("1200"), in.transfer = l1("2000"), in.bankalt = l1("1200"), in.bankalt2 = l1("1201");
        cards({"1100", "1110", "1120", "1130", "1150"}, {"1100", "1110", "1120", "1130", "1150"},
              {"1101", "1111", "1121", "1131", "1151"});
        in.account_ca = l1("1000"), in.account_s = l1("8053"), in.account_d = l1("7302");
        in.account_p = l1("1920"), in.account_c = l1("1400");
        break;
    }
    return in;
}

QString caption_of(variant v)
{
    switch (v) {
    case variant::two: return l1("Konvertierung Vuv Kestrun");
    case variant::three: return l1("Konvertierung Vuv Brimsand");
    default: return {};
    }
}

QStringList packages_of(variant v)
{
    switch (v) {
    case variant::two: return {l1("customqv"), l1("customzk1"), l1("customzk2")};
    case variant::three: return {l1("customqv"), l1("customwy1")};
    default: return {l1("customqv"), l1("customvu1")};
    }
}

// A blank letter gives "cashdrv"; a drive letter is put in lower case, so K gives "cashdrv_k".
QString places::setting_of(QChar letter)
{
    return letter == u' ' ? l1("cashdrv") : l1("cashdrv_") + letter.toLower();
}

cash_takeover::cash_takeover(db::session& s, nelv& n, variant v, places where)
    : s_(s), n_(n), v_(v), where_(std::move(where))
{
    // The counters stay in this buffer until a posting stores them (with its own rows).
    if (!s_.is_open(l1("c_number"))) {
        // A cursor the session already has under this name is used as it stands; the order is set
        // only on one opened here.
        s_.open(l1("c_number"), l1("c_number"), db::buffering::table).set_order(l1("lkey"));
    }
}

cash_takeover::~cash_takeover()
{
    // The journal cursors are closed before their holds are let go, so the tables are not free for
    // others while this object still has them open. The c_number cursor is left to the session.
    for (const char* t : {"s_jhead", "s_journal"})
        if (s_.is_open(l1(t)))
            s_.close(l1(t));
    holds_.clear();
}

// Has to succeed before check_ready and run_steps, which work on house_. An unknown house returns
// before anything is set, so a house found earlier stays in force.
bool cash_takeover::find_house(const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    if (!engines::common::any_row(s_, l1("SELECT org FROM s_firm WHERE org = ? AND firm = ?"), {org, firm}))
        return false;
    house_ = house;
    // The counters are the house's: a pool of the house finds its own rows first.
    n_.set_house_scoped(true);
    n_.set_house(org, firm);
    n_.initpool();
    return true;
}

// The ending tells which export has to be repeated: the master one for the supplier file, the
// month-end one for the others. The blank between word and path is added here.
QString cash_takeover::missing_file_text(const QString& word, const QString& file_path, bool master)
{
    return l1("Datei ") + word + u' ' + file_path + (master ? l1(" fehlt! Aufruf nelvex.bat in \\qp\\p vergessen?") : tail_monthly());
}

QString cash_takeover::export_folder(QString* why)
{
    const auto row = engines::common::first_row(s_, l1("SELECT nelvpos_dr FROM s_firm WHERE org = ? AND firm = ?"), {house_.org(), house_.firm()});
    // A null, a value that is not text and an empty text all count as the blank letter. Of a
    // longer value only the first character matters, so "K:" is read as K.
    const QString dr = row && (*row)[0].is_text() ? (*row)[0].text() : QString();
    const QChar letter = dr.isEmpty() ? QChar(u' ') : dr.at(0);
    // Small letters are refused too. Past this test the letter is blank or A to Z, so the
    // setting's name is built from nothing else.
    if (letter != u' ' && !(letter >= u'A' && letter <= u'Z')) {
        *why = l1("Das Laufwerk der Kasse (nelvpos_dr) muss ein Buchstabe von A bis Z sein: ") + letter;
        return {};
    }
    const QString base = framework::general_settings::text(s_, places::setting_of(letter));
    // The setting must name a folder that exists now; an empty setting and a vanished folder give
    // the same notice, which names the setting to look at.
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        *why = l1("Kein Ordner für das Laufwerk ") + (letter == u' ' ? l1("(leer)") : QString(letter)) +
               l1(" eingestellt (Einstellung ") + places::setting_of(letter) + l1(")!");
        return {};
    }
    const QString folder = os::install_path::resolve(base, l1("qp\\w"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *why = l1("Exportordner fehlt: ") + QDir(base).filePath(l1("qp/w"));
        return {};
    }
    // The closing slash is part of the result: callers put the file name directly behind `path`.
    return QDir::cleanPath(folder) + u'/';
}

// Takes both journal tables or neither. When s_journal is refused, the hold on s_jhead already
// taken is given back, so a failed try blocks nobody. Once both are held, a further call returns
// at once and does not open the buffers a second time.
bool cash_takeover::hold_journal()
{
    if (!holds_.empty())
        return true;
    const std::pair<const char*, const char*> tables[] = {
        {"s_jhead", "Rechnungen werden von anderem Programmen/Benutzern verwendet!"},
        {"s_journal", "Journal wird von anderem Programmen/Benutzern verwendet!"},
    };
    for (const auto& [table, refusal] : tables) {
        auto h = db::table_hold::try_take(s_, l1(table), db::table_hold::kind::exclusive);
        if (!h) {
            notices.push_back({l1("Fehler"), l1(refusal)});
            holds_.clear();
            return false;
        }
        holds_.push_back(std::move(h));
    }
    // The postings' heads and lines wait in these buffers until the writer stores them.
    for (const auto& [table, refusal] : tables)
        s_.open(l1(table), l1(table), db::buffering::table);
    return true;
}

// Goes from plain lookups to holds, so a missing file or counter is reported before any table is
// taken. It stops at the first problem and so adds one notice per call. If a later table is
// refused, the journal holds stay with the object and only the run's holds are dropped.
bool cash_takeover::check_ready(const inputs& in)
{
    QString why;
    path = export_folder(&why);
    if (path.isEmpty()) {
        notices.push_back({l1("Fehler"), why});
        return false;
    }
    struct needed {
        const char* file;
        const char* word;
        bool wanted;
    };
    // A file belonging to an unticked step is not asked for: without `suppliers`, a missing
    // exhq.txt does not stop the run.
    const needed files[] = {
        {"exhq.txt", "Lieferantenstamm", in.suppliers},     {"exgeld.txt", "Geldzählung", true},
        {"exart.txt", "Artikelzählung", true},              {"exvzlg.txt", "VZLG/Ford.", true},
        {"exford.txt", "VZLG/Ford.", true},                 {"extrans.txt", "Transfers", true},
        {"exlief.txt", "Lieferantenbuchungen", in.supplier_postings}, {"exsaldo.txt", "Saldo", true},
    };
    for (const needed& f : files) {
        if (!f.wanted)
            continue;
        const QString p = os::install_path::resolve(path, l1(f.file));
        if (p.isEmpty() || !QFileInfo(p).isFile()) {
            notices.push_back({l1("Fehler"), missing_file_text(l1(f.word), path + l1(f.file), QLatin1String(f.file) == "exhq.txt")});
            return false;
        }
    }
    // Looks for the journal counter under blank pool and form, with the blanks made by the schema
    // to the columns' width. The field name is stored padded as well, hence the trailing blank in
    // the literal.
    if (!engines::common::any_row(s_, l1("SELECT pool FROM c_number WHERE pool = ? AND form = ? AND field = ?"),
                          {data::schema_loader::blank_of(l1("c_number"), l1("pool")),
                           data::schema_loader::blank_of(l1("c_number"), l1("form")), l1("journalno ")})) {
        notices.push_back({l1("Fehler"), l1("Nummernkreise defekt!")});
        return false;
    }
    if (!hold_journal())
        return false;
    QStringList rewritten = {l1("s_article"), l1("s_article_p"), l1("s_pricelist")};
    // The supplier table is held only when readsuppli will run.
    if (in.suppliers)
        rewritten.prepend(l1("s_suppli"));
    // Holds of an earlier check are dropped first, so that a repeated check does not meet its own.
    run_holds_.clear();
    for (const QString& table : rewritten) {
        auto h = db::table_hold::try_take(s_, table, db::table_hold::kind::alone);
        if (!h) {
            notices.push_back({l1("Fehler"), l1("Tabelle ") + table + l1(" wird von anderem Programmen/Benutzern verwendet!")});
            run_holds_.clear();
            return false;
        }
        run_holds_.push_back(std::move(h));
    }
    return true;
}

// Reads a whole export file for a step. check_ready has seen the file, but it can be gone or
// locked by now, so opening is tested again. On failure `bytes` is left as it was, a notice is
// added and `fileerror` is set, which keeps the later steps from running.
bool cash_takeover::read_file(const QString& name, const QString& word, QByteArray* bytes, bool master)
{
    const QString p = os::install_path::resolve(path, name);
    QFile f(p);
    if (p.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        notices.push_back({l1("Fehler"), missing_file_text(word, path + name, master)});
        fileerror = true;
        return false;
    }
    *bytes = f.readAll();
    return true;
}

// Keeps a pointer to `errors`, so the error file has to outlive the steps. The writer is made anew
// each time and begins without postings of an earlier run.
void cash_takeover::start(error_file& errors)
{
    errors_ = &errors;
    fileerror = false;
    writer_ = std::make_unique<posting_writer>(s_, n_, errors, house_);
}

// Steps report failure in two ways: the void ones set `fileerror` themselves, the bool ones have
// their result turned into it here. deljournal needs no test because start() has just cleared the
// flag.
void cash_takeover::run_steps(const inputs& in, error_file& errors)
{
    start(errors);
    deljournal(in);
    if (!fileerror && in.suppliers)
        readsuppli();
    if (!fileerror)
        readcash();
    if (!fileerror)
        readarticles();
    if (!fileerror)
        fileerror = !readdeposit(u'V', in);
    if (!fileerror)
        fileerror = !readdeposit(u'F', in);
    if (!fileerror)
        fileerror = !readtrans(in);
    if (!fileerror && in.supplier_postings)
        fileerror = !readlief(in);
    if (!fileerror)
        fileerror = !readsaldo(in);
    if (!fileerror)
        closepos();
    // Passes the failure on to the error file, whose flag the run's end message goes by.
    if (fileerror)
        errors.set_failed();
    // Given back after success and failure alike; the journal tables stay held until the object
    // goes.
    run_holds_.clear();
}

}  // namespace engines::takeover::cash
