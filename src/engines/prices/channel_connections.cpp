/*
 * Seals and opens the secrets of channel connections and configuration entries, and compares and
 * aligns the connection rows that share a server and channel house. The secrets pass through two
 * helpers, one per direction, which differ in the context they are given: row id and field, or
 * entry name. The block checks read stored rows, while the carrying step writes into a cursor that
 * the caller saves. A secret that cannot be sealed or opened comes back as an empty optional, with
 * the reason in `problem`.
 */
#include "engines/prices/channel_connections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "framework/key_file.h"
#include "framework/sealed_text.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/secret_file.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

using xbase::value;

namespace engines::prices {

namespace {

// Sealing and opening must build the same bytes, so the id is padded to its declared width and the
// field trimmed and lowered: "PASSKEY" and "passkey" give one context. Changing this layout would
// leave the stored secrets unopenable.
QByteArray context_of(const QString& id, const QString& field)
{
    // the connection's id as s_internet stores it: the context of every secret stored before
    static const int id_w = data::schema_loader::declared_width(QStringLiteral("s_internet"), QStringLiteral("id"));
    return (QStringLiteral("s_internet;") + xbase::padr(id, id_w) + u';' + field.trimmed().toLower()).toUtf8();
}

// The installation's channel pass phrase.
std::optional<QString> pass_phrase(const QString& root, bool make, QString& problem)
{
    // `make` is true when sealing and false when opening: a phrase made on the spot could not open
    // text sealed under an earlier one.
    return framework::key_file::pass_phrase(QDir(root).filePath(channel_credentials::key_file_name()), make, problem);
}

QString text_of(const db::cursor& c, const QString& field) { return c.text(field); }

// `clear` sealed under the channel pass phrase for `context`, as Base64 (made with the key
// file when there is none yet); empty for an empty text.
std::optional<QString> sealed(const QString& root, const QByteArray& clear, const QByteArray& context, const QString& what,
                              QString& problem)
{
    // Returns before the phrase is fetched, so a row without a credential does not cause a key
    // file to be made. The empty text means "none stored"; nullopt is kept for failure.
    if (clear.isEmpty())
        return QString();
    const auto phrase = pass_phrase(root, true, problem);
    if (!phrase)
        return std::nullopt;
    const QByteArray sealed = framework::sealed_text::seal(clear, *phrase, context);
    if (sealed.isEmpty()) {
        problem = QStringLiteral("the %1 cannot be sealed").arg(what);
        return std::nullopt;
    }
    return QString::fromLatin1(sealed.toBase64());
}

// The clear text of a stored sealed text for `context`; empty when nothing is stored, nothing
// when the key file is missing or the text does not open (then `problem` is `fails`).
std::optional<QByteArray> opened(const QString& root, const QString& stored, const QByteArray& context, const QString& fails,
                                 QString& problem)
{
    if (stored.trimmed().isEmpty())
        return QByteArray();
    const auto phrase = pass_phrase(root, false, problem);
    if (!phrase)
        return std::nullopt;
    // The trim drops column padding before the Base64 is decoded. `fails` replaces `problem` when
    // the phrase was there but the text did not open; without a phrase, `problem` stays as the key
    // file code left it.
    auto clear = framework::sealed_text::open(QByteArray::fromBase64(stored.trimmed().toLatin1()), *phrase, context);
    if (!clear)
        problem = fails;
    return clear;
}

}  // namespace

// Goes by blankness alone and opens nothing, so "***" does not tell whether the stored text would
// open.
QString channel_credentials::shown(const QString& stored) { return stored.trimmed().isEmpty() ? QString() : QStringLiteral("***"); }

void channel_credentials::wipe(QByteArray& clear) { framework::sealed_text::wipe(clear); }

std::optional<QString> channel_credentials::seal(const QString& root, const QString& id, const QString& field, const QByteArray& clear,
                                                 QString& problem)
{
    return sealed(root, clear, context_of(id, field), QStringLiteral("credential"), problem);
}

std::optional<QByteArray> channel_credentials::open(const QString& root, const db::cursor& row, const QString& field, QString& problem)
{
    // The context comes from the id of the row itself, so the cursor must stand on the row whose
    // secret is wanted.
    const QString id = row.text(QStringLiteral("id"));
    return opened(root, text_of(row, field), context_of(id, field),
                  QStringLiteral("the stored %1 of connection %2 does not open").arg(field, id.trimmed()), problem);
}

std::optional<QString> channel_credentials::seal_entry(const QString& root, const QString& entry, const QByteArray& clear,
                                                       QString& problem)
{
    return sealed(root, clear, (QStringLiteral("c_code;") + entry).toUtf8(), QStringLiteral("secret"), problem);
}

std::optional<QByteArray> channel_credentials::open_entry(const QString& root, const QString& entry, const QString& stored,
                                                          QString& problem)
{
    return opened(root, stored, (QStringLiteral("c_code;") + entry).toUtf8(),
                  QStringLiteral("the stored secret of %1 does not open").arg(entry), problem);
}

std::optional<QString> channel_credentials::reseal(const QString& root, const QString& stored, const QString& from_id, const QString& to_id,
                                                   const QString& field, QString& problem)
{
    // With equal ids the context would be the same, so the stored text stays valid and no key file
    // is needed.
    if (stored.trimmed().isEmpty() || xbase::text_exact_equal(from_id, to_id))
        return stored;
    auto clear = opened(root, stored, context_of(from_id, field),
                        QStringLiteral("the %1 copied from connection %2 does not open").arg(field, from_id.trimmed()), problem);
    if (!clear)
        return std::nullopt;
    auto out = seal(root, to_id, field, *clear, problem);
    // The result is held in `out` so that the clear bytes are overwritten before returning,
    // whether or not sealing worked.
    wipe(*clear);
    return out;
}

std::vector<channel_blocks::member> channel_blocks::block_of(db::session& s, const member& row)
{
    std::vector<member> out;
    s.read_rows(QStringLiteral("SELECT id, in_server, in_house, org, firm, reg FROM s_internet WHERE in_server = ? AND in_house = ? "
                               "ORDER BY id"),
                {value(s.padded(QStringLiteral("s_internet"), QStringLiteral("in_server"), row.in_server)),
                 value(s.padded(QStringLiteral("s_internet"), QStringLiteral("in_house"), row.in_house))},
                [&](const std::vector<value>& r) {
                    // Filled by position: the columns of the SELECT must keep the order of the
                    // fields in `member`.
                    member m{r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].text()};
                    // Without this test an edited row would be compared with its own stored state
                    // and could conflict with itself.
                    if (!xbase::text_exact_equal(m.id, row.id))
                        out.push_back(std::move(m));
                    return true;
                });
    return out;
}

// An empty list means both rows name the same house and allotment. If org and reg agree but firm
// is "1" in `row` and "2" in `other`, the list holds one entry, "firm_eq" with "2".
std::vector<channel_blocks::difference> channel_blocks::differences(const member& row, const member& other)
{
    std::vector<difference> out;
    if (!xbase::text_exact_equal(row.org, other.org))
        out.push_back({QStringLiteral("org_eq"), other.org});
    if (!xbase::text_exact_equal(row.firm, other.firm))
        out.push_back({QStringLiteral("firm_eq"), other.firm});
    if (!xbase::text_exact_equal(row.reg, other.reg))
        out.push_back({QStringLiteral("reg_eq"), other.reg});
    return out;
}

std::optional<channel_blocks::member> channel_blocks::conflict(db::session& s, const member& row)
{
    for (member& m : block_of(s, row))
        if (!differences(row, m).empty())
            return m;
    return std::nullopt;
}

int channel_blocks::carry(db::cursor& rows, const member& row, const QString& user)
{
    int changed = 0;
    const QString server = rows.padded(QStringLiteral("in_server"), row.in_server), house = rows.padded(QStringLiteral("in_house"), row.in_house);
    // Padded like the stored column because the scan below compares with a plain `!=`; an unpadded
    // id would not match and the row itself would be overwritten too.
    const QString id = rows.padded(QStringLiteral("id"), row.id);
    rows.set_order(QStringLiteral("block"));
    // (the block's rows keep their key: what is carried is outside it)
    rows.scan_key({server, house}, [&](db::cursor& r) {
        if (r.text(QStringLiteral("id")) != id) {
            r.replace(QStringLiteral("org"), value(row.org));
            r.replace(QStringLiteral("firm"), value(row.firm));
            r.replace(QStringLiteral("reg"), value(row.reg));
            r.replace(QStringLiteral("user"), value(user));
            r.replace(QStringLiteral("cdate"), value(os::clock::now_value()));
            // Counts the rows written, including those that already held the same house and
            // allotment. Nothing is saved here; the changes wait in the cursor's buffer.
            ++changed;
        }
        return true;
    });
    return changed;
}

bool channel_blocks::sends_over_http(const QString& in_stype)
{
    // "N" always goes over TLS, "W" is the socket line protocol; "A", "E", "H" and any other
    // family send their form posts by HTTP(S) as in_secure says.
    const QString t = in_stype.trimmed();
    // The test is for two exact letters after trimming: "N " gives false, while a blank or
    // lower-case family gives true.
    return t != u"N" && t != u"W";
}

}  // namespace engines::prices
