// The cash-program takeover: the month-end state of the old cash program's export files
// (cash_files.h) written into the default house, in one run of fixed steps:
//   deljournal  the house preparation: the journal emptied, counters, packages, house
//               settings, other houses gone, reservations, guests, codes, articles, prices;
//   readsuppli  the supplier master (when asked for);
//   readcash    money counts; readarticles  goods counts;
//   readdeposit prepayments ("V") and receivables ("F"); readtrans  cash transfers;
//   readlief    supplier postings (when asked for); readsaldo  balances carried forward;
//   closepos    the desks of the money counts closed.
// Each step runs only while no step before it failed (`fileerror`). Before the preparation
// deletes anything, check_ready() makes sure of every file and counter the run needs; what a
// step writes is written at once (a failed run keeps it), and the next run starts over.
// Messages the form shows (caption "Fehler") are gathered in `notices`; lines for errors.txt
// go to the run's error file.
#pragma once

#include "framework/house_key.h"

#include <array>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "engines/takeover/journal_posting.h"

namespace db {
class table_hold;
}

namespace engines::takeover {

class error_file;

namespace cash {

// The three value sets of the form (w_hqnelv, w_hqnelv2, w_hqnelv3).
enum class variant { one = 1, two = 2, three = 3 };

// What the form's inputs hold when the run reads them.
struct inputs {
    QDate departure;  // "Rechnung ab Abreisedatum:"
    QString bank, transfer, bankalt, bankalt2;
    std::array<QString, 5> karte, kartealt, kartealt2;
    QString account_ca, account_s, account_d, account_p, account_c, account_l;
    bool suppliers = false;          // Check1 "Lieferantenstamm:"
    bool supplier_postings = false;  // Check2 "Lief. Buchungen:"
};
inputs defaults(variant v, const QDate& today);
QString caption_of(variant v);  // empty for the first (its caption is the text table's)
QStringList packages_of(variant v);

// An exclamation box for the form.
struct notice {
    QString caption;
    QString text;
};

// Where the run finds its files.
struct places {
    // The folder a drive letter of the house's nelvpos_dr stands for (A-Z), and the one of a
    // blank letter: general settings "cashdrv_<letter>" and "cashdrv".
    static QString setting_of(QChar letter);
    QString program_folder;  // the configuration packages' folders lie here
};

class cash_takeover {
public:
    cash_takeover(db::session& s, nelv& n, variant v, places where);
    ~cash_takeover();
    cash_takeover(const cash_takeover&) = delete;
    cash_takeover& operator=(const cash_takeover&) = delete;

    // Run state (the form's properties).
    bool fileerror = false;
    long long a_cash = 0;  // cents
    long long a_bank = 0;  // cents
    QStringList apos;
    QString path;  // the export folder
    std::vector<notice> notices;

    // The house of the run (must exist in s_firm); false when it does not. The configuration
    // lookups then work on the house and its pool.
    bool find_house(const framework::house_key& house);
    // Before anything changes: the export folder from the house's nelvpos_dr, every file the
    // ticked steps read, the journal counter, the journal tables to itself and the tables the
    // run rewrites away from every other program (suppliers, articles, prices) for the run.
    // False with a notice naming what is missing or held; nothing has changed then.
    bool check_ready(const inputs& in);
    // The steps after the question, in their order, each while fileerror is clear.
    void run_steps(const inputs& in, error_file& errors);
    // The run's error file and posting writer, before the first step (run_steps does it).
    void start(error_file& errors);

    // The steps one by one (tests call them; run_steps calls them in order).
    void deljournal(const inputs& in);
    void readsuppli();
    void readcash();
    void readarticles();
    bool readdeposit(QChar mode, const inputs& in);
    bool readtrans(const inputs& in);
    bool readlief(const inputs& in);
    bool readsaldo(const inputs& in);
    void closepos();

    // The message of a missing export file.
    static QString missing_file_text(const QString& word, const QString& file_path, bool master);
    // The folder named by the house's nelvpos_dr: empty with `why` when it is not configured.
    QString export_folder(QString* why);

private:
    bool read_file(const QString& name, const QString& word, QByteArray* bytes, bool master = false);
    bool hold_journal();
    void prepare_house(const inputs& in);
    void prepare_reservations(const inputs& in);
    void prepare_codes();
    void prepare_articles();
    bool post_saldo(long long cents, const QString& account);
    QString forward_account(const QString& account, bool* found);
    fields house_fields();

    db::session& s_;
    nelv& n_;
    variant v_;
    places where_;
    framework::house_key house_;
    error_file* errors_ = nullptr;
    std::unique_ptr<posting_writer> writer_;
    std::vector<std::unique_ptr<db::table_hold>> holds_;       // the journal tables, while the form lives
    std::vector<std::unique_ptr<db::table_hold>> run_holds_;   // the tables the run rewrites, for the run
};

}  // namespace cash
}  // namespace engines::takeover
