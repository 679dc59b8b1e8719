// Opening the installation at start: the three databases below the installation folder
// (the guest database in the shared folder when one is given), brought up to the schema.
// When the data folders are absent a new installation is created from the schema and the
// seed rows, with its first supervisor, whose password is asked for (or given on the
// command line) and stored only in the hash form; with `demo` the demonstration house, its
// rooms and reservations and a front-desk user are added.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace shell {

// A new installation that cannot be made (no password, a bad password).
class setup_error : public std::runtime_error {
public:
    explicit setup_error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct setup_options {
    QString root;           // installation folder
    QString shared_folder;  // folder of hqshared.db, empty = DATA_SHARED
    QString data_dir;       // schema and seed; empty = the installation's or the built-in one
    std::optional<QString> supervisor_password;
    // Asked when a new installation needs the password and none was given; nullopt = cancel.
    std::function<std::optional<QString>()> ask_password;
    bool demo = false;
};

struct setup_result {
    std::shared_ptr<db::installation> inst;
    bool created = false;
};

class installation_setup {
public:
    // The days the demo's rows move by when the demo is made on `made`: its bookings are
    // drawn as seen in the first days of January 2027 (its first guests arriving on the
    // 5th); made after 8 January 2027 they move on by whole weeks, so that the house shows
    // the same weekdays and the same stays ahead of the day, never in the past.
    static int demo_shift(const xbase::date& made);

    static constexpr const char* supervisor_code = "SUPERVISOR";
    static constexpr const char* supervisor_level = "30";
    static constexpr const char* demo_code = "DEMO";
    static constexpr const char* demo_level = "20";

    // Throws setup_error for a new installation without a usable password, db::error when
    // the databases cannot be opened or brought up to date.
    static setup_result open(const setup_options& o);
    // Why a password is not accepted for a new user; empty when it is.
    static QString password_problem(const QString& password);
    // Adds a user whose password is stored in the hash form.
    static void add_user(db::session& s, const QString& code, const QString& name, const QString& level,
                         const QString& password, const QString& org = {}, const QString& firm = {});
    // Moves the installation-wide counters "reg" and "guest" past the highest reservation and
    // guest number stored (rows brought in, as the demonstration's, never drew them), so that
    // the next number drawn is a new one. A counter never moves back.
    static void counters_past_rows(db::session& s);
};

}  // namespace shell
