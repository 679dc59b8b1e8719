// The Orka migration's run without widgets: the house check, the question, the steps in
// their order with their gates, the end message, and what every step shares (the house, the
// export folder, the two report files, the failure flag). The form w_hqorka gathers the
// options and answers the questions; tests drive it the same way.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/takeover/error_file.h"
#include "engines/takeover/orka_text.h"
#include "platform/xbase/date.h"

namespace engines::takeover {

struct orka_options {
    bool rooms = true, crooms = true, guests = true, contacts = true, reser = true;
    bool prepayments = true, receivables = true, update = false;
    bool suppliers = false, liabilities = false;
    xbase::date departure = xbase::date::from_ymd(2017, 1, 1);
    xbase::date cutoff{};
    bool four = false;  // room numbers of four digits
    QString leist1{}, leist2 = QStringLiteral("1518,1550,1501,1504,1509"),
                    leist3 = QStringLiteral("1511,1513,1540,1542,1502,1503,1505,1508"), leist4{};
};

// The user's side of a run: a notice (caption, text, a warning's exclamation or not) and
// the one question (true for OK).
struct orka_asker {
    std::function<void(const QString& caption, const QString& text, bool warning)> tell;
    std::function<bool(const QString& caption, const QString& text)> ask;
    // A progress line on the main window ("Ready: old data deleted!"); none: not shown.
    std::function<void(const QString& text)> progress{};
    // The update pass: every reservation of the house saved once more through a
    // hidden reservation form, the reservations in their record order; false after the
    // message of the first one it could not edit or save. None: the box does nothing.
    std::function<bool(const framework::house_key& house, const std::vector<QString>& idents)> update_pass{};
};

// What the steps share while a run works.
class orka_context {
public:
    orka_context(db::session& s, QString work_folder, orka_options options, orka_asker asker);

    db::session& session() { return s_; }
    const orka_options& options() const { return opt_; }
    // The target house and its guest-file house.
    QString org, firm, orgc, firmc;
    error_file errors;
    error_file extras;

    // A step that cannot do its work: "Fehler" with `text`, and the run's failure flag.
    void fail(const QString& text);
    void progress(const QString& text);
    bool failed() const { return errors.failed(); }
    // The rows of orka/<name> after `rule`; a missing or unreadable file fails the step
    // (nullopt) before it has changed anything.
    std::optional<std::vector<QStringList>> load(const QString& name, orka::drop rule);
    // The export folder orka of the working folder.
    QString export_folder() const;

    const orka_asker& asker() const { return ask_; }

private:
    db::session& s_;
    QString folder_;
    orka_options opt_;
    orka_asker ask_;
};

// Rows written at once, in transactions of a batch each, so that what a failed run wrote
// stays and a large file does not wait on a commit per row.
class orka_batch {
public:
    explicit orka_batch(db::session& s, int rows = 500);
    ~orka_batch();
    orka_batch(const orka_batch&) = delete;
    orka_batch& operator=(const orka_batch&) = delete;
    // After a row was written; `save` stores the batch's pending rows before each commit.
    void row(const std::function<void()>& save);
    void finish(const std::function<void()>& save);

private:
    db::session& s_;
    int size_, n_ = 0;
    bool open_ = false;
};

class orka_run {
public:
    enum class end { no_house, cancelled, converted, failed };
    // The migration of house `org`/`firm` from the export folder orka of `work_folder`,
    // errors.txt and extras-orka.txt written there. The user must hold level 30 (the form
    // checks it before).
    static end run(db::session& s, const QString& work_folder, const framework::house_key& house,
                   const orka_options& options, const orka_asker& asker);
    // The end message's second paragraph: the export files hold the guests' personal data.
    static QString privacy_notice();
    // Whether the signed-on user may run it.
    static bool allowed(const QString& seclevel);
};

}  // namespace engines::takeover
