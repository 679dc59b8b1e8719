// The rules of the export dialog that do not need its window: which types a caller may
// use, what a type change does to the file name, the target and extension of a type, the
// letter code in a letter's proposed name, the mail subject and the output path.
#pragma once

#include <optional>

#include <QString>

class export_rules {
public:
    // A type is allowed when its code occurs anywhere in the caller's "ftype2" control text.
    static bool type_allowed(const QString& type, const QString& allowed_control);
    // The converter target of a type: "PDF", "DOC", "XLS" (also "XLSFULL"), "PDF" for "QDS";
    // any other code is handed on as it is.
    static QString target_of(const QString& type);
    // The extension a type gives the file: the "ftype" entry's positions 1-10 (trimmed, lower
    // case) when it has them, else the code in lower case. A workbook (target "XLS") is
    // written as .xlsx, so it is named so: never "xls", which the import reads as the old format.
    static QString extension_of(const QString& type, const std::optional<QString>& ftype_control);
    // One sheet per page: the "ftype" entry exists and its position 21 is "Y".
    static bool sheet_per_page(const std::optional<QString>& ftype_control);
    // The name after a type change: everything after the last point replaced by the
    // extension; a name without a point stays as it is.
    static QString renamed(const QString& file, const QString& extension);
    // For caller "m_letter": the letter code after the first "-" of the proposed name.
    static QString letter_code(const QString& callid, const QString& proposed);
    // A letter's code as the letter queue stores it (s_spool.letter).
    static QString letter_of(const QString& code);
    // "<reg>" replaced by the trimmed reservation number, for "m_letter" and "s_reser11" only.
    static QString subject_with_reg(const QString& callid, const QString& subject, const QString& reg);
    // The export folder's setting: "exletter" for letters and the letter queue, else "ex".
    static QString folder_setting(const QString& callid);
    // The output path: the folder (trimmed, "\" added; "own\" when the setting is missing)
    // followed by the proposed name. The proposed name comes from captions and data, so only
    // its last part counts and it cannot climb out of the folder.
    static QString output_path(const std::optional<QString>& folder_setting, const QString& proposed);
    // The proposed name as a plain file name: the part after the last "\" or "/", ".." and
    // drive colons replaced by "_"; "export.pdf" when nothing is left.
    static QString plain_name(const QString& proposed);
    // Where the file of `path` lies: an absolute path as it stands (the user chose it), a
    // relative one below the program folder through the one path mapping; empty when a
    // relative path would leave that folder.
    static QString local_path(const QString& program_folder, const QString& path);
    // `path` when no file lies there, else the first of path's stem + "-2", "-3" ... + its
    // extension that is free: an export made at once never writes over an earlier one.
    static QString free_path(const QString& path);
    // The remote name of a cloud upload: folder + "/" + the file's stem, "_" turned to "-".
    static QString cloud_name(const QString& folder, const QString& file);
};
