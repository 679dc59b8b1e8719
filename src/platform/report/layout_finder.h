// Where layouts are found: below the program folder in "reports\" (reports, lists, calendars),
// "letters\" (letters and reminders) and the folder of the "labels" setting (user lists and
// labels), always through the one path mapping (names without regard to case, nothing
// outside the folder). A layout is tried with the user's language code first, then without.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/report/layout.h"

namespace report {

class layout_finder {
public:
    explicit layout_finder(QString program_folder) : root_(std::move(program_folder)) {}

    // "reports\" + base + language (trimmed) + ".hqr", then "reports\" + base + ".hqr".
    static QStringList candidates(const QString& folder, const QString& base, const QString& language,
                                  layout_kind kind = layout_kind::report);
    // The first candidate that exists, as an absolute path; empty when none does.
    QString first_existing(const QStringList& relative_candidates) const;
    // The same for report names without extension, in their order, each asked once.
    QString first_report(const QStringList& names) const;
    QString find(const QString& folder, const QString& base, const QString& language,
                 layout_kind kind = layout_kind::report) const;
    // The layout files of a folder (reports and labels), sorted by name without regard to
    // case; empty when the folder does not exist.
    QStringList folder_layouts(const QString& relative_folder) const;
    // The relative path with the layout extension, as messages name a missing layout.
    static QString with_extension(const QString& name, layout_kind kind = layout_kind::report);

    // Copies the layouts of `source` (its folders reports, letters, labels) into the same
    // folders below `program_folder` where no layout of that name exists: installations adapt
    // their layouts, so a shipped layout never replaces one. Returns the files copied.
    static int install_missing(const QString& source, const QString& program_folder);

    const QString& root() const { return root_; }

private:
    QString root_;
};

}  // namespace report
