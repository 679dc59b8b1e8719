/*
 * Validates the mode first, then the server settings and the presence of source files, and opens
 * the installation after that. A copy in either direction continues into the same comparison that
 * check mode runs alone, so exit code 0 after a copy means both sides were compared and hold the
 * same rows. A bad mode gives 2; a failed precondition, a difference or an exception gives 1.
 */
#include "shell/store_copy_command.h"

#include "data/schema_loader.h"
#include "platform/db/error.h"
#include "platform/db/store_copy.h"

namespace shell {

int store_copy_command::run(const QString& root, const QString& mode, bool replace, QTextStream& out, QTextStream& err)
{
    const bool check = mode == QLatin1String("check");
    if (!check && mode != QLatin1String("to-server") && mode != QLatin1String("from-server")) {
        err << "--store-copy takes to-server, from-server or check\n";
        return 2;
    }
    try {
        const db::store_settings server = db::store_settings::read(root);
        if (!server.server) {
            err << "There is no " << db::store_settings::file_name() << " in " << root << " naming a database server.\n";
            return 1;
        }
        // Just to-server reads the files as its source, so the other two modes are not refused
        // when they are absent.
        if (mode == QLatin1String("to-server") && !db::installation::has_files(root)) {
            err << "There is no installation in " << root << " to copy.\n";
            return 1;
        }
        const QString dir = data::schema_loader::data_dir(root);
        db::installation inst(root, data::schema_loader::load(dir));
        if (!check) {
            db::copy_options o;
            o.replace = replace;
            QString last;
            o.progress = [&](const db::copy_progress& p) {
                // Prints at a change of table and at its last row: with reports at 1000, 2000 and
                // 3000 of 3000 rows, the lines for 1000 and 3000 appear.
                if (p.table != last || p.table_done == p.table_rows) {
                    out << p.table << ": " << p.table_done << " of " << p.table_rows << " rows\n";
                    out.flush();
                    last = p.table;
                }
                return true;
            };
            const db::copy_report r = db::store_copy::copy(
                inst, server, mode == QLatin1String("to-server") ? db::copy_direction::to_server : db::copy_direction::from_server, o);
            out << r.rows << " rows copied in " << r.tables.size() << " tables.\n";
        }
        const std::vector<db::store_difference> d = db::store_copy::check(inst, server);
        for (const db::store_difference& x : d)
            out << x.table << ": " << x.what << "\n";
        out << (d.empty() ? "The files and the server hold the same rows.\n" : "The files and the server differ.\n");
        return d.empty() ? 0 : 1;
    } catch (const db::error& e) {
        err << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace shell
