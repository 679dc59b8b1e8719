#include "engines/sync/dnr_download.h"

#include <QSet>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"
#include "engines/sync/web_service_answer.h"

namespace engines::sync {

namespace {

using web_service::element;
using xbase::value;

using xbase::s;

bool downloaded(const QString& ident) { return xbase::rtrim(ident).size() == 13; }

}  // namespace

int internet_one_upload_dn(run_context& run)
{
    run.status(status_line(run, s("907"), s("Do-not-rent list ...")));
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("passkey"), connection_field(run, "passkey"));
    const std::optional<element> root =
        web_service::post_for_answer(run, fields, {s("in_path_dn"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}});
    if (!root)
        return -1;
    // without a count the answer says nothing of the list: it is not taken as an empty one
    if (!root->has_attribute(s("count"))) {
        run.error(0, in_error::bad_answer, s("no count"));
        return -1;
    }
    long long count = 0;
    const std::vector<const element*> entries = web_service::counted_children(*root, &count);

    web_service::buffered_store store(run, {{s("s_dnr"), s("s_blacklist"), {}}});
    db::cursor& dnr = store.at(s("s_dnr"));
    const value now(os::clock::now_value());
    // the downloaded entries the list no longer holds are the ones left over
    QSet<long long> left;
    dnr.scan({}, [&](db::cursor& c) {
        if (downloaded(c.text(s("blackident"))))
            left.insert(c.recno());
        return true;
    });
    for (const element* e : entries) {
        const QString ident = xbase::alltrim(e->value(s("ident")));
        if (!downloaded(ident)) {
            // such an ident may be one of the installation's own entries: never written over
            run.warning(connection_field(run, "id") + s(": do-not-rent entry ") + xbase::alltrim(ident) +
                        s(" passed, its ident is not one of the list's"));
            continue;
        }
        if (dnr.seek_fields({value(ident)}, db::seek_mode::exact)) {
            dnr.replace(s("cdate"), now);
            left.remove(dnr.recno());
        } else {
            dnr.append({{dnr.index_of(s("blackident")), value(ident)}, {dnr.index_of(s("wdate")), now}});
        }
        for (const char* f : {"search1", "search2", "search3"})
            dnr.replace(s(f), value(e->value(s(f)).toUpper()));
        dnr.replace(s("blackinfo"), value::memo(e->value(s("blackinfo"))));
        dnr.replace(s("descript"), value(e->value(s("descript"))));
        dnr.replace(s("user"), value(s("*WEBDNR")));
    }
    for (const long long recno : left) {
        dnr.go_record(recno);
        dnr.mark_deleted();
    }
    if (!store.store(s("s_dnr"), std::nullopt))
        return -1;
    run.status_line(u' ' + web_service::status_text(run, s("908"), s("#1 entries"), QString::number(count)), 1);
    return int(count);
}

}  // namespace engines::sync
