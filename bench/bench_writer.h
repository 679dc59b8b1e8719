// Fixture rows written through the table layer in batches of 20,000: a benchmark's house
// filled as the programs would store it, without one save per row.
#pragma once

#include <vector>

#include <QString>

#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/value.h"

namespace bench {

struct batch_writer {
    fixtures::house_fixture& h;
    db::cursor& c;
    std::vector<int> idx;
    int pending = 0;
    long long total = 0;
    // `fields` in the order add() takes the values; `alias` tells apart two writers of one
    // table.
    batch_writer(fixtures::house_fixture& hh, const QString& table, const std::vector<const char*>& fields, const QString& alias = {})
        : h(hh), c(hh.session().open(table, QStringLiteral("gen_") + table + alias))
    {
        for (const char* f : fields)
            idx.push_back(c.field_index(QString::fromLatin1(f)));
    }
    void add(const std::vector<xbase::value>& v)
    {
        c.append();
        for (size_t i = 0; i < v.size(); ++i)
            c.replace(idx[i], v[i]);
        ++total;
        if (++pending == 20000)
            flush();
    }
    void flush()
    {
        if (pending)
            h.session().save({&c});
        pending = 0;
    }
};

}  // namespace bench
