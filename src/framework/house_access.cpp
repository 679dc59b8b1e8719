/*
 * Decides which houses and folders a limit list admits, and finds the installation folder of
 * another house. The list checks work on text alone. The folder search looks the house up in
 * s_firm, then passes the field fuser12 through installation_folder(), which returns a canonical
 * path or, when any check fails, an empty string.
 */
#include "framework/house_access.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/store_settings.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace framework {

bool house_access::allowed(const QString& limitfirm, const QString& orgfirm)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    const QString wanted = house_key::of_key(orgfirm).key().toUpper();
    const int width = house_key::width();
    bool any = false;
    for (QString e : limitfirm.split(separators, Qt::SkipEmptyParts)) {
        // a piece without separators may hold several houses one after the other
        e = xbase::rtrim(e);
        // With a width of 6, "001001001002" is read as "001001" and "001002". Only blanks at the
        // end were removed, so one in front counts as a character of the first house; a short last
        // piece is padded.
        for (int i = 0; i < e.size(); i += width) {
            const QString house = xbase::padr(e.mid(i, width), width);
            if (house.trimmed().isEmpty())
                continue;
            any = true;
            if (house.toUpper() == wanted)
                return true;
        }
    }
    // A list that names no house, such as "" or ",;", limits nothing.
    return !any;
}

bool house_access::folder_allowed(const QString& limitpath, const QString& folder)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    // Brings both sides to one form: "C:/Data/Hotel/" and "c:/data/hotel" compare equal. A lone
    // "/" is kept as it is.
    const auto key = [](QString f) {
        f = QDir::cleanPath(QDir::fromNativeSeparators(f.trimmed()));
        while (f.size() > 1 && f.endsWith(u'/'))
            f.chop(1);
        return f.toLower();
    };
    bool any = false;
    for (const QString& e : limitpath.split(separators, Qt::SkipEmptyParts)) {
        if (e.trimmed().isEmpty())
            continue;
        any = true;
        if (key(e) == key(folder))
            return true;
    }
    return !any;
}

bool house_access::allowed_for_user(const QString& orgfirm)
{
    return allowed(g().user.g_limitfirm, orgfirm);
}

QString house_access::installation_folder(const QString& fuser12, const QString& own_root)
{
    const QString raw = QDir::fromNativeSeparators(fuser12.trimmed());
    if (raw.isEmpty())
        return {};
    const QFileInfo folder(raw);
    // A relative name would depend on the working folder of whoever runs the program.
    if (!folder.isAbsolute())
        return {};
    // Empty when the folder does not exist. Links are resolved here and for own_root below, so the
    // comparison at the end recognises the same folder under two names.
    const QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    // the three databases a form's tables move to: its files, or its server database
    if (db::store_settings::read(canonical).server) {
        try {
            if (!db::installation::exists(canonical))
                return {};
        } catch (const db::error&) {
            return {};  // a server that cannot be reached holds no house for the form
        }
    } else {
        for (const char* file : {"DATA_VAR/hqvar.db", "DATA_FIX/hqfix.db", "DATA_SHARED/hqshared.db"})
            if (!QFileInfo(QDir(canonical).filePath(QString::fromLatin1(file))).isFile())
                return {};
    }
    // The program's own installation gives an empty result, as a failed check does; callers cannot
    // tell the two apart.
    const QString own = QFileInfo(own_root).canonicalFilePath();
    if (!own.isEmpty() && own == canonical)
        return {};
    return canonical;
}

QString house_access::folder_of_house(const std::shared_ptr<const db::installation>& own, const QString& orgfirm)
{
    if (!own || orgfirm.trimmed().isEmpty())
        return {};
    // This session lasts only for the lookup; the overload below works in a session the caller
    // already has.
    db::session s(own);
    return folder_of_house(s, orgfirm);
}

QString house_access::folder_of_house(db::session& s, const QString& orgfirm)
{
    if (orgfirm.trimmed().isEmpty())
        return {};
    const QString alias = QStringLiteral("s_firm_own");
    // Must be asked before open(), since afterwards the alias is found in either case.
    const bool was_open = s.find(alias) != nullptr;
    db::cursor& f = s.open(QStringLiteral("s_firm"), alias);
    // Closes the cursor on every way out, exceptions included, but only if this call opened it.
    struct closing {
        db::session& s;
        const QString& alias;
        bool keep;
        ~closing()
        {
            if (!keep)
                s.close(alias);
        }
    } after{s, alias, was_open};
    // Declared after the closing guard and so destroyed before it, while the cursor is still open.
    db::order_guard order(f);
    f.set_order(QStringLiteral("lkey"));
    if (!f.seek(house_key::of_key(orgfirm).key(), db::seek_mode::exact))
        return {};
    return installation_folder(f.text(QStringLiteral("fuser12")), s.inst_ptr()->root());
}

}  // namespace framework
