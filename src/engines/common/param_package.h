// param_package: a parameter package, a folder that carries the master data of one house
// (articles with their alias rows, dated prices, suppliers and guest-report definitions)
// to another house of this or another installation. Its tables lie in the one database
// file "hqpar.db" of the folder, with the layouts of the live tables; rows of the first
// four kinds carry a blank house, report definitions keep their house range.
//
// The package file is always a file of its own, opened in a session of its own, so the
// exchange works alike whether the live data lie in files or on a database server. Only
// that one file is ever removed or written in the folder, and folders that hold the
// installation's program or data (or another installation's) are refused.
//
// Each section runs in one transaction: of the package when exporting, of the live
// tables when importing. A failure rolls its section back and ends the action; sections
// done before it stay.
#pragma once

#include <array>
#include <memory>

#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::common {

class param_package {
public:
    enum section : int { articles = 0, prices = 1, suppliers = 2, reports = 3 };
    static constexpr int section_count = 4;
    using ticks = std::array<bool, section_count>;

    // Why a folder cannot hold a package.
    enum class folder_state {
        usable,
        empty_text,       // no folder named
        missing,          // not an existing folder
        program_folder,   // the installation's own folder (or the programs')
        template_folder,  // "custom" of the program folder: never written by an exchange
        data_folder,      // holds, lies in or above a database folder of an installation
        linked_file,      // a package file of the folder is a link, or no file of its own
    };

    // The change window: a row belongs to it when the day of its creation stamp lies from
    // `from` to `to`, or its change stamp is set and its day lies there; an empty day is
    // earlier than every day.
    struct window {
        xbase::date from, to;
    };

    // Rows per section: of a selection (export), or of the package (import). For the
    // articles section `aliases` counts the alias rows beside the articles.
    struct counts {
        std::array<long long, section_count> rows{};
        std::array<long long, section_count> marked{};  // rows whose delete is "Y"
        long long aliases = 0;
        long long total() const;
        // One more row of `table` in `section` (an alias row of the articles counts as one).
        void count(int section, const QString& table, bool is_marked);
    };

    // `folder_text` absolute, or relative to the installation's folder. `program_folders`
    // are refused as packages besides the installation's own folder (the folder of the
    // running program by default).
    param_package(const QString& folder_text, std::shared_ptr<const db::installation> live,
                  QStringList program_folders = default_program_folders());

    static QStringList default_program_folders();
    // The package tables of a section, in the order they are written.
    static QStringList tables_of(section s);

    const QString& folder() const { return folder_; }  // absolute, cleaned; empty when no text
    QString file() const;                              // <folder>/hqpar.db
    folder_state check() const;
    // A sentence saying why the folder is refused (empty for a usable one).
    QString refusal() const;
    // The sentences of a refusal, one for each folder_state after `usable` in its order: %1
    // the folder as shown, %2 (where a sentence has it) the package file's name.
    using refusal_texts = std::array<const char*, 6>;
    // Why the folder is refused in the words of `texts` (empty for a usable one): for a folder
    // that serves as a package of another kind (the guest exchange).
    QString refusal(const refusal_texts& texts) const;
    // The package file is there and not empty.
    bool complete() const;

    // Export of `house` into the package: `renew` (a new package) makes the
    // package file anew when it is missing or not a package, and empties every ticked
    // section before it is written; otherwise (add) rows of the same key are overwritten
    // and others added. Throws db::error for a refused folder and any failure.
    counts export_rows(bool renew, const framework::house_key& house, const window& w, const ticks& t,
                       db::session& live) const;
    // What an export would write, without writing.
    counts selection(const framework::house_key& house, const window& w, const ticks& t,
                     db::session& live) const;
    // Import of the package into `house` by key: a package row marked "Y"
    // deletes the live row, every other overwrites or adds it.
    counts import_rows(const framework::house_key& house, const ticks& t, db::session& live) const;
    // The package's rows of the ticked sections.
    counts contents(const ticks& t) const;
    // The package's tables for an editor that works on them (the price list of a package):
    // the package file as it is; throws db::error for a refused folder or a missing package.
    std::shared_ptr<db::installation> edit_store() const { return open_store(false); }
    // The store an editor opened in package mode works on (the package of `folder`), or
    // nullptr with the reason in `refused` (a folder that holds no usable package). The
    // editor opens its tables in its own session: beside live files they are attached, beside
    // an installation on a database server they get a session of their own on the file.
    static std::shared_ptr<db::installation> editor_store(const std::shared_ptr<const db::installation>& live, const QString& folder,
                                                          QString& refused);

private:
    void require_usable() const;
    std::shared_ptr<db::installation> open_store(bool renew) const;

    QString folder_;
    std::shared_ptr<const db::installation> live_;
    QStringList programs_;
    std::shared_ptr<const db::schema> schema_;
};

}  // namespace engines::common
