// General settings (c_genera): one row per key, `field` (10 characters) -> `code`. Every
// reader takes the row whose key is exactly the sought key, so "pdf" never finds "pdfwebreg"
// and a key needs no trailing blank to keep it apart from a longer one. Rows marked deleted
// count as absent.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace framework {

class general_settings {
public:
    static constexpr int key_width = 10;

    // The stored value of `key` (the text as stored, padded to its width), nullopt when no
    // row carries the key. Throws db::error when the table cannot be read.
    static std::optional<QString> read(db::session& s, const QString& key);
    // The value without surrounding blanks, `fallback` when the row is missing.
    static QString text(db::session& s, const QString& key, const QString& fallback = {});
    // Stores `value` under `key` (a new row when none carries it) in the session's own
    // transaction; false when the write failed, with the reason in `error`.
    static bool write(db::session& s, const QString& key, const QString& value, QString* error = nullptr);
    // The key as stored: blanks at its end removed, then padded to the key width.
    static QString stored_key(const QString& key);
};

}  // namespace framework
