// outcome: what an engine's step returns, the one way it fails. Either it succeeded, or it
// was refused by a rule, carrying the "FC" text row that says so ("msgbox57") and the values
// for the row's marks, or the store failed, carrying the table layer's error. A form shows
// any of them with one call (`forms::messages::tell(nelv&, const outcome&, ...)`): a refusal
// as the row's caption and message, values filled; a store failure in the database box
// ("Nelv - Database", `store_failure_text`). The unattended program writes the same texts to
// its run log.
//
// A store error is never turned into "nothing found": an engine that catches a db::error it
// does not expect (anything but the unique key or the lock it handles) returns it here.
//
// Marks: value k (from 1) replaces "%sk%" and "#k" of the row's message.
//
// A reason: a second text row whose message follows the row's, its marks taking the same
// values ("msgbox15", the form's "nothing was booked", because "msgbox1511", "desk %s1%
// cannot book on itself"); the form keeps its own words and the engine says why.
#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "platform/db/error.h"

namespace framework {

class outcome {
public:
    outcome() = default;  // succeeded

    // Refused by a rule: the text row and the values of its marks.
    static outcome refusal(QString row, QStringList values = {})
    {
        outcome o;
        o.row_ = std::move(row);
        o.values_ = std::move(values);
        return o;
    }
    // The store failed. With a row, the form tells that row (its own words for the failure)
    // and the store's error goes with it for the log; without one, the database box.
    static outcome store_failure(const db::error& e, QString row = {})
    {
        outcome o;
        o.row_ = std::move(row);
        o.store_.emplace(e);
        return o;
    }

    bool ok() const { return row_.isEmpty() && !store_; }
    explicit operator bool() const { return ok(); }
    bool refused() const { return !row_.isEmpty() && !store_; }
    bool store_failed() const { return store_.has_value(); }

    // Empty for a pure store failure and for success.
    const QString& row() const { return row_; }
    const QStringList& values() const { return values_; }
    // The store's error, when it failed.
    const db::error* store_error() const { return store_ ? &*store_ : nullptr; }
    db::errc store_code() const { return store_ ? store_->code() : db::errc::usage; }

    // The same failure told by another row (a form's own words for an engine's failure, in
    // place of the engine's row and its reason); success stays success.
    outcome told_as(QString row) const
    {
        outcome o = *this;
        if (!ok()) {
            o.row_ = std::move(row);
            o.reason_.clear();
        }
        return o;
    }
    // The row whose message follows the row's.
    outcome& because(QString reason_row)
    {
        reason_ = std::move(reason_row);
        return *this;
    }
    const QString& reason() const { return reason_; }
    // Adds a value for the next mark.
    outcome& with(QString v)
    {
        values_ << std::move(v);
        return *this;
    }
    // `text` with its marks replaced by the values.
    QString filled(QString text) const;
    // What happened, for a log line: the row and its values, then the store's error.
    QString detail() const;

private:
    QString row_, reason_;
    QStringList values_;
    std::optional<db::error> store_;
};

// The text of the database box: the store's error number and cause, the key, the table.
QString store_failure_text(const db::error& e, const QString& table);
inline QString store_failure_caption() { return QStringLiteral("Nelv - Database"); }

}  // namespace framework
