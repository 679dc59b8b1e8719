// sheet_import: guests made from the rows of a spreadsheet (the first sheet of a .xls,
// .xlsx, .ods or .csv file), without a screen. A mapping gives every target (the master key,
// the name parts of an organisation or an individual, the guest fields) an expression of the
// evaluator in which "(n)" stands for column n of the row: the column's value is bound as a
// variable of the run, never pasted into the text, and the evaluator reaches nothing but the
// two functions offered here (`getguestwithkey`, `get_code`). The mapping is kept per file
// name in code list "gimport".
//
// An import numbers every row from the guest counter of the chosen house (a row whose number
// cannot be drawn is not stored and is named in `messages`), stamps each guest's `user` with
// the import's stamp and pushes it to the mirror while "mysql" is set. Its undo removes
// exactly the guests it made (their numbers are kept), tells the mirror of their deletion and
// puts the counter back only while the counter still holds the value the import left, so
// numbers another desk drew meanwhile are never handed out twice.
#pragma once

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"

#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "framework/globals.h"
#include "platform/xbase/plain_text.h"
#include "platform/xbase/value.h"

namespace engines::guests {

class sheet_import {
public:
    enum class kind { organisations = 1, individuals = 2, mixed = 3 };
    struct target {
        QString fieldname;  // "masterkey", "org_main", ..., or a field of s_guest
        QString expr;
    };

    sheet_import(db::session& s, const framework::globals& state);
    ~sheet_import();

    // The file's name part: no folder or extension, blanks as "_", padded or cut to the code
    // of a mapping row (c_code's code) less its row number's digits.
    static constexpr int row_digits = 3;
    static QString name_part(const QString& file);
    // The mapping rows of a kind, without expressions.
    std::vector<target> targets(kind k) const;
    // `targets(k)` with the expressions saved for `file`.
    std::vector<target> saved_mapping(const QString& file, kind k);
    // Stores the rows with an expression under the file's name part and the row's position
    // (from 1); a row without one removes its saved row.
    void save_mapping(const QString& file, const std::vector<target>& rows);

    // Reads the first sheet of the file, from row `row_start` (1 and up); a text file in
    // UTF-8, UTF-16 or the installation's code page (engines/workbook_reader.h), whose rows
    // that encoding cannot read are refused by the import. False with the reader's words in
    // `error` when it cannot be read.
    bool load(const QString& file, int row_start, QString* error = nullptr);
    bool loaded() const { return loaded_; }
    void clear();
    const std::vector<QStringList>& rows() const { return rows_; }
    int columns() const { return columns_; }

    // The expression's value for a row (0 = the first remaining one); "Error evaluating
    // expression: " and the expression when it cannot be evaluated; an empty text without a
    // loaded sheet or an expression.
    xbase::value evaluate(const QString& expression, int row);
    // The same as a display text: NULL, the text, a whole number, a date in the display form.
    QString example(const QString& expression, int row);

    struct outcome {
        int added = 0;
        QStringList messages;  // rows not stored, with the reason; the control characters dropped
        long long controls_dropped = 0;
    };
    // Every row becomes a guest of the house (`rule`: the mixed kind's test, true for an
    // organisation).
    outcome import(kind k, const QString& rule, const std::vector<target>& mapping, const framework::house_key& house,
                   const QString& zip_city_c);
    // The stamp of the last import (empty when there is none or it was undone).
    const QString& stamp() const { return stamp_; }
    bool can_undo() const { return !stamp_.isEmpty() && noted_.has_value() && !numbers_.isEmpty(); }
    // Removes the guests of the last import; false when nothing was undone. `counter_back`
    // tells whether the counter went back.
    bool undo(bool* counter_back = nullptr);
    const QStringList& numbers() const { return numbers_; }

    // The zip/city line of the format for a row's nation, zip, city and state.
    QString zip_city(const QString& format, const QString& nation, const QString& zip, const QString& city, const QString& state);

private:
    struct compiled;
    compiled& program_of(const QString& expression);
    xbase::value run(compiled& p, int row);
    xbase::value get_code(const QString& field, const QString& text);
    bool store_guest(int row, kind k, const QString& rule, const std::vector<target>& mapping, const QString& zip_city_c,
                     nelv& n, outcome& out);

    db::session& s_;
    const framework::globals& state_;
    std::vector<QStringList> rows_;
    QSet<int> unreadable_;   // rows whose bytes the file's encoding did not read
    QString encoding_;
    int columns_ = 0;
    bool loaded_ = false;
    std::vector<std::unique_ptr<compiled>> programs_;
    std::unique_ptr<expr::context> ctx_;
    std::vector<xbase::value*> cells_;  // the columns' variables in ctx_
    int bound_row_ = -1;
    QHash<QString, compiled*> by_text_;
    QHash<QString, QString> master_keys_;  // while an import runs
    bool importing_ = false;
    QHash<QString, std::vector<std::pair<QString, QString>>> descriptions_;  // field -> (code, description)
    framework::house_key house_;
    std::optional<std::vector<std::pair<int, xbase::value>>> defaults_;  // of the import's house
    QString stamp_;
    std::optional<long long> noted_;  // the counter before the import's first number
    std::optional<long long> left_;   // the counter the import left
    bool chain_ = true;               // every number drawn right after the one before
    QStringList numbers_;
    xbase::control_filter plain_;   // of the running import
};

}  // namespace engines::guests
