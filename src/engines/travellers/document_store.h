// document_store: the files attached to reservations, guests and suppliers (s_auto). A row
// names its file by folder and name; the file stays in the file system. Paths that come from
// rows, dialogs or the scanner are checked before anything touches them: a file is used only
// inside one of the store's folders (the document folder "docput", the export folders, the
// scanner's output folder; relative names below the program folder), never through "..",
// never through a link, and a document opens or prints only when its extension is on the
// "oleext" list and it carries no execute bit.
//
// Adding copies the file to its final name first, then writes the row, and removes the copy
// when the row cannot be written; an existing target is replaced only when the caller says
// so. Removing locks the row, marks it deleted and writes it, and only then deletes the file.
// Positions are drawn under a name lock of the house, kind and reservation, so two desks
// filing at once get two positions.
#pragma once

#include "framework/house_key.h"

#include <optional>

#include <QString>
#include <QStringList>

#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::travellers {

class document_store {
public:
    // `program_folder`: where relative folders of the rows are found; `folders`: the folders
    // the store may read, write and delete in (absolute, or relative to the program folder).
    document_store(db::session& s, QString program_folder, QStringList folders);

    // The full name of `folder` + `name` as the rules allow it; empty when refused.
    QString checked(const QString& folder, const QString& name) const;
    // The folder as a row stores it: relative to the program folder when below it (with "\"
    // between parts and at the end), else absolute.
    QString stored_folder(const QString& absolute_folder) const;
    // A file that may be handed to the desktop: checked, existing, no link, not executable,
    // its extension (first three letters, lower case) one of `extensions`.
    QString openable(const QString& folder, const QString& name, const QStringList& extensions) const;
    // The extensions a document may have to be handed to the desktop: the codes of list
    // "oleext", right-trimmed.
    QStringList openable_extensions() const;

    // 1 + the highest position of the non-deleted rows of the house, kind and reservation
    // (all rows of the kind when `ident1` is blank).
    long long next_position(const framework::house_key& house, const QString& kind, const QString& ident1);

    struct document {
        framework::house_key house;
        QString kind = QStringLiteral("RG"), ident1, ident2, reg;
        xbase::date oledate{};
        QString title{}, type{}, user{};
    };
    enum class outcome { added, removed, target_exists, refused_path, source_missing, copy_failed, write_failed, locked };
    struct result {
        outcome what = outcome::write_failed;
        long long position = 0;
        QString file;    // the document's full file name
        // write_failed: the store's error; locked: "msgbox13" (the row held elsewhere)
        framework::outcome failure;
    };
    // Files `source` (full name) as `target_name` in `target_folder` (a folder of the store);
    // when source and target are the same file nothing is copied.
    result add(const document& d, const QString& source, const QString& target_folder, const QString& target_name,
               bool replace_existing = false);
    // A file already in place (the scanner's results): the row only; `position` given when
    // the caller counts on from a base.
    result attach(const document& d, const QString& folder, const QString& name, std::optional<long long> position = {});
    // The row `recno` of s_auto removed; its file too when `delete_file`.
    result remove(long long recno, bool delete_file);

private:
    bool inside(const QString& absolute) const;
    result write_row(const document& d, const QString& stored_folder, const QString& name, std::optional<long long> position);

    db::session& s_;
    QString program_;
    QStringList folders_;   // absolute, cleaned
};

}  // namespace engines::travellers
